/*
 * Holds and frees the entry subtrees of a switch node and computes an entry's weight by distance;
 * SetEntryCount has to run before SetEntry, which ignores an index outside the array.
 */
#include "scene/YSwitchAttachment.h"

#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"

YSwitchAttachment::~YSwitchAttachment()
{
    for (YSwitchEntry& e : m_entries) {
        if (e.node && m_pool)
            m_pool->Free(e.node);
    }
}

void YSwitchAttachment::SetEntryCount(int32_t n)
{
    // The terminator needs a slot of its own, so n = 10 makes 11 entries and, from empty, a
    // capacity of 20.
    const int32_t total = n + 1;
    while (total > m_capacity)
        m_capacity += kGrowthStep;
    m_entries.reserve(static_cast<size_t>(m_capacity));
    m_entries.resize(static_cast<size_t>(total));
}

void YSwitchAttachment::SetEntry(YSceneNode* switchNode, int32_t index, YSceneNode* node, float fullFrom,
                                 float fullUntil, float fadeInStart, float fadeOutEnd)
{
    if (index < 0 || index >= Count())
        return;
    YSwitchEntry& e = Entry(index);
    e.node = node;
    e.fullFrom = fullFrom;
    e.fullUntil = fullUntil;
    e.fadeInStart = fadeInStart;
    e.fadeOutEnd = fadeOutEnd;
    e.weight = index == 0 ? 1.0f : 0.0f;
    if (node) {
        node->SetOpacity(e.weight);
        node->parent = switchNode;
    }
}

float YSwitchAttachment::DistanceWeight(const YSwitchEntry& e, float t)
{
    if (t < e.fadeInStart)
        return 0.0f;
    // Here fadeInStart <= t < fullFrom, so the divisor is positive. A fade from 10 to 20 gives
    // 0.55 at t = 15.
    if (t < e.fullFrom)
        return (t - e.fadeInStart) * 1.1f / (e.fullFrom - e.fadeInStart);
    if (t < e.fullUntil)
        return 1.1f;
    if (t < e.fadeOutEnd)
        return (1.0f - (t - e.fullUntil) / (e.fadeOutEnd - e.fullUntil)) * 1.1f;
    return 0.0f;
}
