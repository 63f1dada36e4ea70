#pragma once
// YTyreTracks: the dark marks skidding wheels leave on the ground. One strip
// per car wheel: a ribbon of vertex pairs laid on the ground plane under the
// wheel, cut into segments that start when a mark begins and end when it
// stops. The car adds a point every step its wheel touches the ground; the
// terrain material under the wheel gives the mark's strength and colour.
// Each view draws the strips with a fade towards 75 units from the camera.
// At most 30 segments a strip and a budget of segments in all: the oldest
// give way. Owned by the application. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YMath.h"
#include "render/YRendQueueTypes.h"

class YSceneHost;
class YTerrainMaterials;
class YView;

/// The wheel's ground under a mark: the plane n . x = d, the terrain
/// material (bits 0-4) and the contact's last word (negative: the plane is
/// not taken over).
struct YTrackGround {
    float normal[3] = {};
    float d = 0.0f;
    uint8_t contact = 0;
    uint8_t material = 0;
    int32_t lastWord = 0;
};

class YTyreTracks {
public:
    static constexpr int kMaxVertices = 500;
    static constexpr int kMaxSegments = 30;
    /// An open segment closes once it holds this many vertices.
    static constexpr int kSegmentVertices = 83;

    struct Segment {
        float time = 0.0f;
        float weight = 0.0f;
        YBox box;
        int32_t firstVertex = 0;
        int32_t vertexCount = 0;
        int32_t visible = 0;
    };
    struct Strip {
        bool floatColours = false;
        int32_t state = 1;  ///< 1 closed, 0 open
        float lastPosition[3] = {};
        YTrackGround ground;
        int32_t trackType = 0;
        int32_t vertexCount = 0;
        float smoothed = 0.0f;
        int32_t alpha = 0;
        float colour[3] = {};
        uint8_t packed[4] = {0, 0, 0, 255};
        int32_t segmentCount = 0;
        bool pending = false;
        float saved[2][3] = {};
        float leftOffset = 0.0f, rightOffset = 0.0f;
        Segment segments[kMaxSegments];
        float positions[kMaxVertices * 3] = {};
        float uvs[kMaxVertices * 2] = {};
        float floatColors[kMaxVertices * 4] = {};
        uint8_t byteColors[kMaxVertices * 4] = {};
        float floatAlphas[kMaxVertices] = {};
        uint8_t byteAlphas[kMaxVertices] = {};
    };

    YTyreTracks(YSceneHost* host, const YTerrainMaterials* materials = nullptr);
    ~YTyreTracks();
    YTyreTracks(const YTyreTracks&) = delete;
    YTyreTracks& operator=(const YTyreTracks&) = delete;

    void SetTerrainMaterials(const YTerrainMaterials* materials) { m_materials = materials; }
    /// active := "tracks"/"active" (default 1).
    void ReadSettings();
    /// The "track" texture and both materials; every strip deleted; the
    /// segment budget set, the total 0.
    void LoadTextures(int32_t budget);
    /// A closed, empty strip for a wheel whose edges lie at a and b along
    /// its side axis; answers its index.
    int32_t AddStrip(int32_t trackType, float a, float b);
    /// A wheel's step: the skid amount (0..1) on the ground marks the strip
    /// at point; breakMark closes the mark.
    void AddMark(int32_t strip, const YTrackGround& ground, float skid, bool breakMark, const float point[3],
                 const float side[3]);
    /// Every strip closed and emptied; the total 0.
    void Clear();
    /// Fades and queues the visible segments of every strip.
    void Draw(YView* view);

    /// The "track" texture request (what the renderer binds), 0 none.
    int TextureRequest() const { return m_textureRequest; }
    bool Active() const { return m_active; }
    int32_t StripCount() const { return static_cast<int32_t>(m_strips.size()); }
    Strip* StripAt(int32_t i) { return i >= 0 && i < StripCount() ? m_strips[size_t(i)].get() : nullptr; }
    int32_t TotalSegments() const { return m_totalSegments; }
    int32_t Budget() const { return m_budget; }
    /// Drawn alphas of the last Draw (float mode) or bytes (byte mode) are
    /// in the strip's colours.

private:
    void AddPoint(Strip& s, const YTrackGround& ground, const float point[3], const float side[3]);
    Segment* AddSegment(Strip& s);
    void EvictOldest(Strip& s);
    void RemoveSegment(Strip& s, int32_t index);
    void WriteBackPending(Strip& s);

    YSceneHost* m_host;
    const YTerrainMaterials* m_materials;
    bool m_active = true;
    std::vector<std::unique_ptr<Strip>> m_strips;
    YMaterialDesc m_desc[2];
    int32_t m_materialIndex[2] = {-1, -1};
    int32_t m_textureRequest = 0;
    int32_t m_totalSegments = 0;
    int32_t m_budget = 10000;
};
