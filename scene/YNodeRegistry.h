#pragma once
// YNodeRegistry: numbers the nodes of the level and the race world. A table
// of node pointers in pages of 256; freed slots are reused, newest freed
// first. Slot i is entry i mod 256 of page i / 256.

#include <cstdint>
#include <memory>
#include <vector>

class YSceneNode;

class YNodeRegistry {
public:
    static constexpr int32_t kPageSize = 256;

    /// The node's index; a node that has one keeps it.
    int32_t Register(YSceneNode* node);
    /// Gives the node's slot back (nothing for index -1).
    void Unregister(YSceneNode* node);
    /// The node in slot i, or null.
    YSceneNode* At(int32_t i) const;

    int32_t PageCount() const { return static_cast<int32_t>(m_pages.size()); }
    int32_t EntryCount() const { return m_count; }
    int32_t Capacity() const { return PageCount() * kPageSize; }

private:
    struct Slot {
        YSceneNode* node = nullptr;
        int32_t nextFree = -1;  ///< while free: the next free slot, -1 ends
    };
    Slot& SlotAt(int32_t i) const { return m_pages[static_cast<size_t>(i / kPageSize)][i % kPageSize]; }

    std::vector<std::unique_ptr<Slot[]>> m_pages;
    int32_t m_count = 0;
    int32_t m_freeHead = -1;
};
