/*
 * Gathers the world matrices of the checkpoint and start items into one flat vector, checkpoints
 * first. Each rebuild replaces all the points, so pointers into the old list must not be kept.
 */
#include "race/YRescuePointList.h"

#include "race/YItemLists.h"
#include "race/YItemNode.h"
#include "race/YItemRecord.h"

void YRescuePointList::Rebuild(const YItemLists& items)
{
    points.clear();
    auto add = [this](const YItemNode* item) {
        YRescuePoint p;
        p.matrix = item->world;
        points.push_back(p);
    };
    const std::vector<YItemNode*>& checkpoints = items.Selected(kItemCheckpoint);
    if (!checkpoints.empty()) {
        // Null entries in the selection are passed over.
        for (const YItemNode* item : checkpoints)
            if (item)
                add(item);
    } else {
        for (const YItemNode* item = items.Head(kItemCheckpoint); item; item = item->nextInKind)
            add(item);
    }
    for (int kind : {kItemStart, kItemRandomStart})
        for (const YItemNode* item = items.Head(kind); item; item = item->nextInKind)
            add(item);
}
