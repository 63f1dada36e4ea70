#pragma once
// The path search's working set (ai/YAiManager_path.cpp): path entries of
// a driver's plan, search nodes from a pool kept between searches, and the
// binary min-heap of nodes by cost + estimate. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

struct YRouteSegment;

/// One entry of a planned path. A line entry runs tFrom 0 to tTo 1.
struct YPathEntry {
    static constexpr int32_t kLine = -1;      ///< a fallback line or a zero-cost stop
    static constexpr int32_t kGoalLine = -2;  ///< a line to the goal

    int32_t kind = kLine;  ///< a segment index (>= 0) or a line kind
    float cost = 0.0f;     ///< as found by the search
    float tFrom = 0.0f;
    float tTo = 0.0f;
    float start[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
    float length = 0.0f;

    bool IsLine() const { return kind < 0; }
};

struct YPathNode {
    int32_t heapIndex = -1;
    int32_t link = 0;  ///< link index; a goal node holds the goal's located value
    float estimate = 0.0f;
    float cost = 0.0f;
    float edge = 0.0f;
    YPathNode* parent = nullptr;
    YRouteSegment* segment = nullptr;
    float tFrom = 0.0f, tTo = 0.0f;
};

/// Nodes in pages of 512, reset (not freed) at every search.
class YPathNodePool {
public:
    static constexpr int32_t kPage = 512;
    YPathNode* New();
    void Reset() { used = 0; }
    int32_t Used() const { return used; }

private:
    std::vector<std::unique_ptr<YPathNode[]>> pages;
    int32_t used = 0;
};

class YPathHeap {
public:
    virtual ~YPathHeap() = default;
    /// Sign of (cost + estimate) of node i minus that of node j.
    virtual int32_t Compare(int32_t i, int32_t j) const;
    /// Swaps two places, storing the new positions in the nodes.
    virtual void Swap(int32_t i, int32_t j);

    void SiftUp(int32_t i);
    void SiftDown(int32_t i);
    void Push(YPathNode* n);
    /// The least node (heapIndex -1 now), or null when empty.
    YPathNode* Pop();
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(items.size()); }
    YPathNode* At(int32_t i) const { return items[i]; }

private:
    std::vector<YPathNode*> items;
};
