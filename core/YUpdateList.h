#pragma once
// Update lists: objects filed by category in doubly linked lists. Every
// filed object carries a YUpdateLink; category -1 is in no list.

#include <cstdint>

struct YUpdateLink {
    YUpdateLink* next = nullptr;
    YUpdateLink* prev = nullptr;
    int32_t category = -1;
};

struct YUpdateList {
    YUpdateLink* first = nullptr;
    YUpdateLink* last = nullptr;
};

/// Unlinks obj from list, fixing first and last.
void UpdateListRemove(YUpdateList& list, YUpdateLink* obj);
/// Links obj in front of list.
void UpdateListAppend(YUpdateList& list, YUpdateLink* obj);
