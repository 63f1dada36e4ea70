/*
 * Holds the loading, copying and buffer preparation for strip effects, plus the block helpers
 * their loaders share. A Load takes the base object's chunk and then one fixed-size block, which
 * it unpacks field by field in storage order. The shock wave goes further than the radial strips
 * and the flag: it checks its segment count, sets its box, builds buffers and has an Init that
 * picks its material. The copies carry parameters but no material, so a shock wave copy needs its
 * own Init.
 */
#include "fx/YStripEffect.h"

#include <cstring>

#include "core/YFileStream.h"
#include "fx/YFxGeometry.h"
#include "scene/YByteIO.h"
#include "scene/YSceneNode.h"

bool ReadChunkBlock(YFileStream& s, uint8_t* buf, int n) { return s.Read(buf, n); }

// Consumes the full n bytes however short the text is, so the reader stands at the next field. The
// last byte is overwritten with the terminator, which leaves at most 31 characters of a 32-byte
// field. A size of 0 is turned away because n - 1 would wrap around.
void ReadBlockName(YByteReader& r, char* out, size_t n)
{
    if (n == 0)
        return;
    r.Bytes(out, n);
    out[n - 1] = '\0';
}

YObject* YStripEffect::Clone() const
{
    auto* e = new YStripEffect(owner);
    e->CopyAnimation(*this);
    return e;
}

void YStripEffect::UpdateStrip(YView*, YSceneNode*) {}

// ---- Shock wave -------------------------------------------------------------------

YShockWave::YShockWave(YSceneHost* ownerHost) : YStripEffect(ownerHost)
{
    material.Init();
    initMatrix.SetIdentity();
}

// The buffers are rebuilt from the copied parameters, so those must be set first. The matrix stays
// identity until Init.
YObject* YShockWave::Clone() const
{
    auto* e = new YShockWave(owner);
    e->params = params;
    e->BuildStrip();
    return e;
}

int YShockWave::Load(YFileStream& s)
{
    uint8_t b[kBlockBytes];
    if (!LoadChunkBlock(*this, s, b))
        return 0;
    YByteReader r(b, sizeof b);
    // Unpacked into a local so that a refused segment count leaves the current parameters as they
    // were.
    Params p;
    p.radius = r.F32();
    p.factor = r.F32();
    p.height = r.F32();
    p.segments = r.I32();
    ReadBlockName(r, p.texture, sizeof p.texture);
    for (float& f : p.factors)
        f = r.F32();
    for (float& f : p.color)
        f = r.F32();
    if (p.segments < 0 || p.segments > kMaxSegments)
        return 0;
    params = p;
    if (s.IsReading())
        BuildStrip();
    // Centred on the origin: the radius bounds x and y, the height bounds z in both directions.
    box.min[0] = box.min[1] = -params.radius;
    box.min[2] = -params.height;
    box.max[0] = box.max[1] = params.radius;
    box.max[2] = params.height;
    return 1;
}

int YShockWave::Init(YSceneNode* n)
{
    node = n;
    fxgeo::CopyName(material.textureName, sizeof material.textureName, params.texture[0] ? params.texture : "shock#30");
    material.texture = fxgeo::RequestTexture(owner, material.textureName, 0);
    material.texture2 = 0;
    material.kind = 10;
    materialIndex = fxgeo::MaterialIndex(owner, material);
    // A snapshot: later movement of the node does not change it.
    if (n)
        initMatrix = n->world;
    return 1;
}

void YShockWave::BuildStrip()
{
    // Clamped locally, without changing params.segments, because parameters set in code do not
    // pass the check in Load.
    const int32_t s = params.segments < 0 ? 0 : (params.segments > kMaxSegments ? kMaxSegments : params.segments);
    // s segments need s + 1 pairs of vertices, as the last segment has a closing pair of its own:
    // 20 segments give 42 vertices. The limit of 1000 gives 2002, which fits the 16-bit indices.
    const int32_t v = 2 * s + 2;
    positions.assign(static_cast<size_t>(v) * 3, 0.0f);
    uvs.resize(static_cast<size_t>(v) * 2);
    for (int32_t i = 0; i <= s; ++i) {
        // The first coordinate grows by 1 per pair, so each segment spans one full texture width;
        // the second tells the two edges apart.
        uvs[4 * i + 0] = static_cast<float>(i);
        uvs[4 * i + 1] = 0.0f;
        uvs[4 * i + 2] = static_cast<float>(i);
        uvs[4 * i + 3] = 1.0f;
    }
    indices.resize(static_cast<size_t>(v));
    for (int32_t i = 0; i < v; ++i)
        indices[i] = static_cast<uint16_t>(i);
    strip = YRangeRecord{0, 1, static_cast<uint16_t>(v), 0, 0, 0};
    primitive = YPrimGroup{};
    primitive.type = 3;
    primitive.indexCount = static_cast<uint16_t>(v);
    segmentData.assign(static_cast<size_t>(s) * 24, 0);
}

// ---- Radial strips and flag ---------------------------------------------------------

YRadialStrips::YRadialStrips(YSceneHost* ownerHost) : YStripEffect(ownerHost) { material.Init(); }

YObject* YRadialStrips::Clone() const
{
    auto* e = new YRadialStrips(owner);
    e->params = params;
    return e;
}

int YRadialStrips::Load(YFileStream& s)
{
    uint8_t b[kBlockBytes];
    if (!LoadChunkBlock(*this, s, b))
        return 0;
    YByteReader r(b, sizeof b);
    // Written straight into params, since no check after the read can refuse the block.
    params.strips = r.F32();
    params.angle = r.F32();
    ReadBlockName(r, params.texture, sizeof params.texture);
    params.factor = r.F32();
    return 1;
}

YFlag::YFlag(YSceneHost* ownerHost) : YStripEffect(ownerHost) { material.Init(); }

YObject* YFlag::Clone() const
{
    auto* e = new YFlag(owner);
    e->params = params;
    return e;
}

// The reads follow the block's layout: two counts, two sizes, two raw words, the name and the
// colour, 68 bytes together.
int YFlag::Load(YFileStream& s)
{
    uint8_t b[kBlockBytes];
    if (!LoadChunkBlock(*this, s, b))
        return 0;
    YByteReader r(b, sizeof b);
    params.columns = r.I32();
    params.rows = r.I32();
    params.width = r.F32();
    params.height = r.F32();
    params.words[0] = r.U32();
    params.words[1] = r.U32();
    ReadBlockName(r, params.texture, sizeof params.texture);
    for (float& f : params.color)
        f = r.F32();
    return 1;
}
