#pragma once
// The level's doubly linked node lists (visible, hidden, collision): small
// records {node, next, previous} in a list {head, tail}.

class YSceneNode;

struct YRenderRecord {
    YSceneNode* node = nullptr;
    YRenderRecord* next = nullptr;
    YRenderRecord* previous = nullptr;
};

class YRecordList {
public:
    YRenderRecord* PushFront(YRenderRecord* r)
    {
        r->next = head;
        r->previous = nullptr;
        if (head)
            head->previous = r;
        head = r;
        if (!tail)
            tail = r;
        return r;
    }
    bool Remove(YRenderRecord* r)
    {
        if (r->previous)
            r->previous->next = r->next;
        else
            head = r->next;
        if (r->next)
            r->next->previous = r->previous;
        else
            tail = r->previous;
        r->next = r->previous = nullptr;
        return true;
    }

    YRenderRecord* head = nullptr;
    YRenderRecord* tail = nullptr;
};
