/*
 * Links and unlinks objects in constant time, adding at the front; the category field is left to
 * the caller.
 */
#include "core/YUpdateList.h"

void UpdateListRemove(YUpdateList& list, YUpdateLink* obj)
{
    if (obj->prev)
        obj->prev->next = obj->next;
    else if (list.first == obj)
        list.first = obj->next;
    if (obj->next)
        obj->next->prev = obj->prev;
    else if (list.last == obj)
        list.last = obj->prev;
    // Cleared so that removing obj again changes nothing.
    obj->next = obj->prev = nullptr;
}

void UpdateListAppend(YUpdateList& list, YUpdateLink* obj)
{
    obj->prev = nullptr;
    obj->next = list.first;
    if (list.first)
        list.first->prev = obj;
    else
        list.last = obj;
    list.first = obj;
}
