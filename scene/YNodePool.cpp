/*
 * Serves node records by popping the newest freed one or cutting the next slot from a page, so a
 * record's address stays fixed for the pool's life.
 */
#include "scene/YNodePool.h"

#include "scene/YSceneNode.h"

YNodePool::YNodePool(YSceneHost* host, YNodeRegistry* registry) : m_host(host), m_registry(registry) {}

const YSceneLinks YNodePool::kNoLinks{};

YNodePool::~YNodePool() = default;

YSceneNode* YNodePool::Alloc(bool withSwitch)
{
    YSceneNode* node;
    if (m_free) {
        node = m_free;
        m_free = node->poolNext;
        --m_freeCount;
    } else {
        const int32_t slot = m_slots++;
        // Slots go out in order: slot 256 is the first beyond one page and adds page 1.
        if (slot >= Capacity())
            m_pages.emplace_back(new YSceneNode[kNodesPerPage]);
        node = &m_pages[static_cast<size_t>(slot / kNodesPerPage)][slot % kNodesPerPage];
    }
    node->Init(this, withSwitch);
    return node;
}

void YNodePool::Free(YSceneNode*& node)
{
    if (!node)
        return;
    YSceneNode* n = node;
    node = nullptr;
    n->Release();
    n->pool = nullptr;
    n->visual = nullptr;
    n->poolNext = m_free;
    m_free = n;
    ++m_freeCount;
}
