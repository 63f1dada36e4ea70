#pragma once
// YAiGraphView: the ghost of one driving recording: a marker object in the
// level that moves along the recording, and a short glowing ribbon of the
// recorded line around it (up to 60 samples, two vertices each, one strip).
// Main thread only.

#include <cstdint>
#include <vector>

#include "render/YRendQueueTypes.h"

class YLevel;
class YSceneNode;
class YView;
struct YDriveRecord;

class YAiGraphView {
public:
    static constexpr int32_t kSamples = 60;
    static constexpr int32_t kVertices = 2 * kSamples;

    /// main: a local driver's own ghost ("sv_aigraph_main"), else
    /// "sv_aigraph"; without that object the ghost has no marker.
    YAiGraphView(YLevel& level, bool main);
    ~YAiGraphView();
    YAiGraphView(const YAiGraphView&) = delete;
    YAiGraphView& operator=(const YAiGraphView&) = delete;

    void Show(bool show);
    /// The marker at the recording's place at the race step, unturned.
    void Place(const YDriveRecord& r, int32_t step);
    /// The ribbon around the step, seen from the view's camera, queued with
    /// the material; false when there is nothing to draw.
    bool Draw(const YDriveRecord& r, int32_t step, YView& view, int32_t material);

    YSceneNode* node = nullptr;

private:
    YLevel& m_level;
    float m_positions[3 * kVertices] = {};
    float m_uv[2 * kVertices] = {};
    uint16_t m_indices[kVertices] = {};
    std::vector<uint8_t> m_colors;  ///< white: 4 bytes or 4 floats a vertex
    YRangeRecord m_strip;
    YPrimGroup m_primitive;
};
