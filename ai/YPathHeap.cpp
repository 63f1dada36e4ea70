/*
 * Supplies search nodes from reusable pages and orders them in an array-based binary min-heap. The
 * heap holds pointers to nodes it does not own, and each node's heapIndex follows its place
 * through every swap, with -1 meaning that it was taken out.
 */
#include "ai/YPathHeap.h"

YPathNode* YPathNodePool::New()
{
    const int32_t page = used / kPage, slot = used % kPage;
    // Growing the vector moves only the page pointers, so nodes already handed out keep their
    // addresses. After a Reset the same slots are handed out again, overwritten with defaults.
    if (page >= static_cast<int32_t>(pages.size()))
        pages.push_back(std::make_unique<YPathNode[]>(kPage));
    ++used;
    YPathNode* n = &pages[page][slot];
    *n = YPathNode{};
    return n;
}

int32_t YPathHeap::Compare(int32_t i, int32_t j) const
{
    const float d = (items[i]->cost + items[i]->estimate) - (items[j]->cost + items[j]->estimate);
    return d > 0.0f ? 1 : d < 0.0f ? -1 : 0;
}

void YPathHeap::Swap(int32_t i, int32_t j)
{
    YPathNode* a = items[i];
    items[i] = items[j];
    items[j] = a;
    items[i]->heapIndex = i;
    items[j]->heapIndex = j;
}

void YPathHeap::SiftUp(int32_t i)
{
    while (i > 0) {
        const int32_t p = (i - 1) / 2;
        if (Compare(i, p) >= 0)
            return;
        Swap(i, p);
        i = p;
    }
}

void YPathHeap::SiftDown(int32_t i)
{
    const int32_t count = Count();
    int32_t c1 = 2 * i + 1, c2 = 2 * i + 2;
    while (c2 < count) {
        // The smaller child must be the one to rise, or it would end up above a smaller sibling; a
        // tie takes the right one.
        const int32_t c = Compare(c1, c2) >= 0 ? c2 : c1;
        if (Compare(c, i) >= 0)
            return;
        Swap(c, i);
        i = c;
        c1 = 2 * i + 1;
        c2 = 2 * i + 2;
    }
    // With an even count the last parent has only a left child, which the loop above does not
    // compare.
    if (c1 < count && Compare(c1, i) < 0)
        Swap(c1, i);
}

void YPathHeap::Push(YPathNode* n)
{
    items.push_back(n);
    n->heapIndex = Count() - 1;
    SiftUp(n->heapIndex);
}

YPathNode* YPathHeap::Pop()
{
    if (items.empty())
        return nullptr;
    YPathNode* top = items[0];
    // A single item is handled apart because after pop_back there would be no items[0] left to
    // place.
    if (items.size() == 1) {
        items.clear();
    } else {
        items[0] = items.back();
        items.pop_back();
        items[0]->heapIndex = 0;
        SiftDown(0);
    }
    top->heapIndex = -1;
    return top;
}

void YPathHeap::Clear()
{
    for (YPathNode* n : items)
        n->heapIndex = -1;
    items.clear();
}
