// YRaceWorld: the pick-up items and the triggers in the race: the cars'
// touches of the trigger volumes and the items' and triggers' part of the
// start state.
#include "race/YRaceWorld.h"

#include "race/YItemLists.h"
#include "vehicles/YCar.h"

void YRaceWorld::TouchTriggers()
{
    for (YEntity* e : cars) {
        auto* car = static_cast<YCar*>(e);
        if ((car->flags & YEntity::kDormant) || car->rescue.outOfPlay)
            continue;
        triggers.TouchVolumesAt(car->state.pos);
    }
}

// The start state's second part, in memory only: per kind 0..20 every
// item's two bytes (all-items order), then the trigger records' state.
// The kinds' counts and arrays are kept beside it.
void YRaceWorld::SaveItemState()
{
    m_itemState.clear();
    m_itemCounts.clear();
    m_itemAll.clear();
    m_itemSelected.clear();
    if (items) {
        for (int k = 0; k < YItemLists::kKinds; ++k) {
            const YItemLists::Counts& c = items->counts[k];
            m_itemCounts.push_back(c);
            m_itemAll.push_back(items->allItems[k]);
            m_itemSelected.push_back(items->selectedItems[k]);
            for (int32_t i = 0; i < c.total && i < static_cast<int32_t>(items->allItems[k].size()); ++i) {
                YItemNode* it = items->allItems[k][static_cast<size_t>(i)];
                uint8_t b[2];
                uint8_t* p = b;
                it->WriteState(p);
                m_itemState.insert(m_itemState.end(), b, b + 2);
            }
        }
    }
    const size_t at = m_itemState.size();
    m_itemState.resize(at + static_cast<size_t>(triggers.StateSize()));
    uint8_t* p = m_itemState.data() + at;
    triggers.WriteState(p);
}

bool YRaceWorld::ResetItemState()
{
    const uint8_t* p = m_itemState.data();
    const uint8_t* end = p + m_itemState.size();
    if (items && m_itemCounts.size() == static_cast<size_t>(YItemLists::kKinds)) {
        for (int k = 0; k < YItemLists::kKinds; ++k) {
            items->counts[k] = m_itemCounts[static_cast<size_t>(k)];
            items->allItems[k] = m_itemAll[static_cast<size_t>(k)];
            items->selectedItems[k] = m_itemSelected[static_cast<size_t>(k)];
            const YItemLists::Counts& c = items->counts[k];
            for (int32_t i = 0; i < c.total && i < static_cast<int32_t>(items->allItems[k].size()); ++i) {
                if (end - p < 2)
                    return false;
                items->allItems[k][static_cast<size_t>(i)]->ReadState(p);
            }
        }
    }
    return triggers.ReadState(p, static_cast<size_t>(end - p));
}
