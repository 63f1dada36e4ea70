#pragma once
// YStripEffect (class 44): an effect whose geometry is one triangle strip
// it computes itself. The ribbon trail (fx/YRibbonTrail.h) draws; the shock
// wave (23), the radial strips (45) and the flag (46) load, keep and copy
// their parameter blocks and prepare buffers, but draw nothing.
//
// Each derived class stores its parameters as one block of 32-bit words;
// its object-file chunk is exactly that block, little-endian.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/YMatrix34.h"
#include "fx/YEffect.h"
#include "render/YRendQueueTypes.h"

class YByteReader;
class YFileStream;

class YStripEffect : public YEffect {
public:
    explicit YStripEffect(YSceneHost* owner) : YEffect(owner) {}

    int32_t ClassId() const override { return kClassStripEffect; }
    bool IsA(int32_t id) const override { return id == kClassStripEffect || YEffect::IsA(id); }
    YObject* Clone() const override;
    /// Reads nothing.
    int Load(YFileStream&) override { return 1; }
    int Draw(YView*, YSceneNode*) override { return 0; }
    /// Advances the strip for the node; the base does nothing.
    virtual void UpdateStrip(YView* view, YSceneNode* node);

    YSceneNode* node = nullptr;  ///< the node the effect is drawn for, null until known
};

/// Class 23: 18 words (72 bytes). Only loads, copies and prepares buffers.
class YShockWave : public YStripEffect {
public:
    static constexpr int32_t kMaxSegments = 1000;
    static constexpr int kBlockBytes = 72;

    struct Params {
        float radius = 20.0f;
        float factor = 2.0f;
        float height = 1.0f;
        int32_t segments = 20;
        char texture[32] = "shock#10";
        float factors[3] = {1.0f, 1.0f, 0.8f};
        float color[3] = {1.0f, 1.0f, 1.0f};
    };

    explicit YShockWave(YSceneHost* owner);
    int32_t ClassId() const override { return kClassShockWave; }
    bool IsA(int32_t id) const override { return id == kClassShockWave || YStripEffect::IsA(id); }
    YObject* Clone() const override;
    /// Refuses a segment count outside 0..1000.
    int Load(YFileStream& s) override;
    int Init(YSceneNode* node) override;
    /// The block cleared, then the defaults.
    void SetDefaults() { params = Params(); }
    /// Buffers for 2s + 2 vertices; positions are not computed.
    void BuildStrip();

    Params params;
    YMatrix34 initMatrix{};  ///< the node's world matrix at Init
    YRangeRecord strip;
    YPrimGroup primitive;
    std::vector<uint16_t> indices;
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<uint8_t> segmentData;  ///< 24 bytes per segment
    YMaterialDesc material{};
    int32_t materialIndex = 0;
};

/// Class 45: 11 words (44 bytes); loads and copies only.
class YRadialStrips : public YStripEffect {
public:
    static constexpr int kBlockBytes = 44;

    struct Params {
        float strips = 3.0f;
        float angle = 0.52359878f;  ///< π/6
        char texture[32] = "ribbon";
        float factor = 1.0f;
    };

    explicit YRadialStrips(YSceneHost* owner);
    int32_t ClassId() const override { return kClassRadialStrips; }
    bool IsA(int32_t id) const override { return id == kClassRadialStrips || YStripEffect::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;
    int Draw(YView*, YSceneNode*) override { return 0; }
    void UpdateStrip(YView*, YSceneNode*) override {}

    Params params;
    YMaterialDesc material{};
    int32_t materialIndex = 0;
};

/// Class 46: 17 words (68 bytes); loads and copies only; Draw answers 1.
class YFlag : public YStripEffect {
public:
    static constexpr int kBlockBytes = 68;

    struct Params {
        int32_t columns = 4;
        int32_t rows = 4;
        float width = 1.2f;
        float height = 1.2f;
        uint32_t words[2] = {0, 0};
        char texture[32] = "flag";
        float color[3] = {1.0f, 1.0f, 1.0f};
    };

    explicit YFlag(YSceneHost* owner);
    int32_t ClassId() const override { return kClassFlag; }
    bool IsA(int32_t id) const override { return id == kClassFlag || YStripEffect::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;
    int Draw(YView*, YSceneNode*) override { return 1; }
    void UpdateStrip(YView*, YSceneNode*) override {}

    Params params;
    YMaterialDesc material{};
    int32_t materialIndex = 0;
};

/// Reads n bytes of a class chunk into buf; false on a short read.
bool ReadChunkBlock(YFileStream& s, uint8_t* buf, int n);

/// The start of an effect's Load: the base object's chunk, then the
/// class's own block of N bytes into buf; false when either falls short.
template <size_t N>
bool LoadChunkBlock(YObject& object, YFileStream& s, uint8_t (&buf)[N])
{
    return object.YObject::Load(s) && ReadChunkBlock(s, buf, static_cast<int>(N));
}

/// A fixed text field of n bytes from a block into out, always ended.
void ReadBlockName(YByteReader& r, char* out, size_t n);
