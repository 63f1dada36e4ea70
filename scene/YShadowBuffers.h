#pragma once
// YShadowBuffers: the shadow geometry of the view being drawn, and the
// scratch the receiving meshes share while they clip their faces into it.
// Owned by the shadow manager; the receivers append triangles (three
// vertices each, no indices) at vertexCount and never beyond limit.
// Main thread only.

#include <cstdint>
#include <vector>

struct YShadowBuffers {
    static constexpr int32_t kMaxVertices = 15000;
    /// Most vertices one face may need while it is clipped by the six
    /// sides and triangulated: a receiver checks this much room first.
    static constexpr int32_t kFaceWorstCase = 21;
    /// A receiver stops once a face has taken the count above this many
    /// vertices below the limit.
    static constexpr int32_t kFullMargin = 12;

    YShadowBuffers()
        : positions(size_t(kMaxVertices) * 3), uvs(size_t(kMaxVertices) * 2), colors(size_t(kMaxVertices) * 4, 1.0f)
    {}

    std::vector<float> positions;  ///< 3 per vertex, world space
    std::vector<float> uvs;        ///< 2 per vertex
    std::vector<float> colors;     ///< 4 per vertex; receivers write only alpha
    int32_t vertexCount = 0;
    /// The receivers' bound for this caster: kMaxVertices, or less where the
    /// caster needs room to copy what they append.
    int32_t limit = kMaxVertices;

    // Scratch of one receiving call, left empty by it.
    std::vector<uint32_t> vertexBits;   ///< one bit per mesh vertex: projected
    std::vector<uint32_t> touched;      ///< vertices whose bits are set
    std::vector<float> projected;       ///< s, t, depth per mesh vertex
    std::vector<float> worldPositions;  ///< 3 per mesh vertex
    std::vector<uint8_t> outcodes;      ///< per mesh vertex
};
