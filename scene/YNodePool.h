#pragma once
// YNodePool: the scene nodes of the application. Hands out node records in
// pages of 256 and keeps freed records in a free list, newest first; pages
// are only given back when the pool is destroyed. The pool knows the
// application (its host) and the node registry that its nodes leave when
// they are freed. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/YSceneLinks.h"

class YNodeRegistry;
class YSceneHost;
class YSceneNode;

class YNodePool {
public:
    static constexpr int32_t kNodesPerPage = 256;

    explicit YNodePool(YSceneHost* host = nullptr, YNodeRegistry* registry = nullptr);
    ~YNodePool();
    YNodePool(const YNodePool&) = delete;
    YNodePool& operator=(const YNodePool&) = delete;

    void SetHost(YSceneHost* host) { m_host = host; }
    void SetRegistry(YNodeRegistry* registry) { m_registry = registry; }
    YSceneHost* Host() const { return m_host; }
    YNodeRegistry* Registry() const { return m_registry; }
    /// The scene's parts the nodes reach; the record must outlive the pool's
    /// use of it. Null stands for none.
    void SetLinks(const YSceneLinks* links) { m_links = links ? links : &kNoLinks; }
    const YSceneLinks& Links() const { return *m_links; }

    /// A node from the free list or a new record, initialised.
    YSceneNode* Alloc(bool withSwitch);
    /// Releases the node, puts it in front of the free list and clears the
    /// caller's pointer; null does nothing.
    void Free(YSceneNode*& node);

    int32_t PageCount() const { return static_cast<int32_t>(m_pages.size()); }
    int32_t Capacity() const { return PageCount() * kNodesPerPage; }
    int32_t SlotCount() const { return m_slots; }
    int32_t FreeCount() const { return m_freeCount; }
    /// Nodes handed out and not freed.
    int32_t LiveCount() const { return m_slots - m_freeCount; }

private:
    static const YSceneLinks kNoLinks;

    YSceneHost* m_host;
    const YSceneLinks* m_links = &kNoLinks;
    YNodeRegistry* m_registry;
    std::vector<std::unique_ptr<YSceneNode[]>> m_pages;
    int32_t m_slots = 0;
    YSceneNode* m_free = nullptr;
    int32_t m_freeCount = 0;
};
