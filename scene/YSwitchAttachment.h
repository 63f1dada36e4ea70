#pragma once
// YSwitchAttachment (kind 9): turns its node into a switch that shows one or
// several entry subtrees, chosen by camera distance (level of detail with
// fading) or by a value set from outside (threshold switches).
//
// The entry array always ends in a terminator without node; walks go over
// the count - 1 real entries, from the last down. Entry nodes are not
// children: their parent is the switch node and they share its world
// matrix. The attachment owns them and frees them through the node pool.

#include <cstdint>
#include <vector>

#include "scene/YNodeAttachment.h"
#include "scene/YSceneNode.h"

class YNodePool;

struct YSwitchEntry {
    YSceneNode* node = nullptr;
    float fullFrom = 0.0f;
    float fullUntil = 0.0f;
    float fadeInStart = 0.0f;
    float fadeOutEnd = 0.0f;
    float weight = 0.0f;
};

class YSwitchAttachment : public YNodeAttachment {
public:
    static constexpr int32_t kGrowthStep = 10;

    explicit YSwitchAttachment(YNodePool* pool) : m_pool(pool) {}
    /// Frees every entry node through the pool.
    ~YSwitchAttachment() override;

    int32_t Kind() const override { return kAttachSwitch; }
    YNodeAttachment* Clone() const override { return nullptr; }

    /// n real entries and the terminator; new entries are empty.
    void SetEntryCount(int32_t n);
    /// Stores an entry with weight 1 for index 0, else 0; a node gets that
    /// opacity over its subtree and the switch node as parent.
    void SetEntry(YSceneNode* switchNode, int32_t index, YSceneNode* node, float fullFrom, float fullUntil,
                  float fadeInStart, float fadeOutEnd);
    /// Entries including the terminator.
    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    /// Real entries (the terminator left out).
    int32_t RealCount() const { return Count() > 0 ? Count() - 1 : 0; }
    YSwitchEntry& Entry(int32_t i) { return m_entries[static_cast<size_t>(i)]; }
    const YSwitchEntry& Entry(int32_t i) const { return m_entries[static_cast<size_t>(i)]; }
    int32_t Capacity() const { return m_capacity; }
    /// Distance switching: the weight of an entry at scaled distance t
    /// (0 .. 1.1, fading in and out over the entry's ranges).
    static float DistanceWeight(const YSwitchEntry& e, float t);

    uint8_t currentIndex = 0;

private:
    YNodePool* m_pool;
    std::vector<YSwitchEntry> m_entries;
    int32_t m_capacity = 0;
};

// Visits the real entries of a switch node from the last down.
template <typename F>
void YSceneNode::ForEachEntry(F f) const
{
    if (!IsSwitch())
        return;
    YSwitchAttachment* sw = FindSwitch();
    if (!sw)
        return;
    for (int32_t i = sw->RealCount() - 1; i >= 0; --i) {
        if (YSceneNode* e = sw->Entry(i).node)
            f(e);
    }
}
