/*
 * Gives nodes stable numbers: Register takes the newest freed slot or extends the table and stores
 * the number in the node, which Unregister later goes by.
 */
#include "scene/YNodeRegistry.h"

#include "scene/YSceneNode.h"

int32_t YNodeRegistry::Register(YSceneNode* node)
{
    if (node->registryIndex != -1)
        return node->registryIndex;
    int32_t index;
    if (m_freeHead >= 0) {
        index = m_freeHead;
        m_freeHead = SlotAt(index).nextFree;
    } else {
        index = m_count++;
        if (index >= Capacity())
            m_pages.emplace_back(new Slot[kPageSize]);
    }
    Slot& s = SlotAt(index);
    s.node = node;
    s.nextFree = -1;
    node->registryIndex = index;
    return index;
}

void YNodeRegistry::Unregister(YSceneNode* node)
{
    const int32_t index = node->registryIndex;
    if (index == -1)
        return;
    // The node loses its index first, so one outside the table is dropped without touching a slot.
    node->registryIndex = -1;
    if (index < 0 || index >= m_count)
        return;
    Slot& s = SlotAt(index);
    s.node = nullptr;
    s.nextFree = m_freeHead;
    m_freeHead = index;
}

YSceneNode* YNodeRegistry::At(int32_t i) const
{
    if (i < 0 || i >= m_count)
        return nullptr;
    // Null for a freed slot too.
    return SlotAt(i).node;
}
