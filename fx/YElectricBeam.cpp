/*
 * Draws a flickering bolt as a camera-facing ribbon from the local origin along z to the beam's
 * length. Load or Clone fills the parameters and calls Build, which creates the points and sizes
 * the vertex arrays; Init resolves the texture and material index. Update turns game time into a
 * time step, and Step lets the inner points wander, held near a spline. Draw smooths the points
 * into world space, widens them to vertex pairs and queues the result, relying on the sizes Build
 * set.
 */
#include "fx/YElectricBeam.h"

#include <cmath>
#include <cstring>

#include "core/YFileStream.h"
#include "core/YVec3.h"
#include "fx/YFxGeometry.h"
#include "fx/YStripEffect.h"
#include "platform/PlatRand.h"
#include "render/YRend.h"
#include "scene/YByteIO.h"
#include "scene/YNodeAttachment.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

// The bolt's own generator: seed × 214013 + 2531011, ((seed >> 16) & 0x7FFF) / 32768.
float BoltRandom(uint32_t& seed)
{
    // Unsigned overflow wraps, which serves as the generator's modulus. The result stops at
    // 32767/32768, just under 1: seed 0 becomes 2531011, whose upper bits give 38, or about
    // 0.00116.
    seed = seed * 214013u + 2531011u;
    const float r = static_cast<float>((seed >> 16) & 0x7FFFu) / 32768.0f;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

YElectricBeam::YElectricBeam(YSceneHost* ownerHost) : YEffect(ownerHost) { material.Init(); }

YObject* YElectricBeam::Clone() const
{
    auto* e = new YElectricBeam(owner);
    e->CopyAnimation(*this);
    e->a = a;
    std::memcpy(e->lightWords, lightWords, sizeof lightWords);
    e->Build();
    e->SetBoxFromParams();
    return e;
}

int YElectricBeam::Load(YFileStream& s)
{
    uint8_t b[kBlockABytes + kBlockBBytes];
    if (!LoadChunkBlock(*this, s, b))
        return 0;
    YByteReader r(b, sizeof b);
    // Parsed into a local first, so a rejected segment count leaves a as it was.
    BlockA in;
    in.length = r.F32();
    in.width = r.F32();
    in.reserved2 = r.F32();
    in.segments = r.I32();
    for (float& f : in.reserved)
        f = r.F32();
    ReadBlockName(r, in.texture, sizeof in.texture);
    if (in.segments < 0 || in.segments > kMaxSegments)
        return 0;
    a = in;
    for (uint32_t& w : lightWords)
        w = r.U32();
    if (s.IsReading())
        Build();
    SetBoxFromParams();
    return 1;
}

void YElectricBeam::SetBoxFromParams()
{
    // Step keeps points within half the width of the axis and the ribbon adds the other half, so
    // the full width is the reach to either side.
    box.min[0] = box.min[1] = -a.width;
    box.min[2] = 0.0f;
    box.max[0] = box.max[1] = a.width;
    box.max[2] = a.length;
}

void YElectricBeam::Build()
{
    a.segments = a.segments < 0 ? 0 : (a.segments > kMaxSegments ? kMaxSegments : a.segments);
    const int32_t n = a.segments;
    // 1.
    points.assign(static_cast<size_t>(n + 2), Point());
    points[static_cast<size_t>(n + 1)].base[2] = a.length;
    const double t = static_cast<double>(owner ? owner->CalendarSeconds() : 0);
    // Going through a signed 64-bit integer keeps the conversion of a negative double defined;
    // only the low 32 bits stay, so t 1000 gives 0x80000000. Beams built with the same t start the
    // same sequence.
    seed = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(std::trunc(t * 0.001 * -2147483648.0))));
    // 2.
    for (int32_t i = 1; i <= n; ++i) {
        Point& p = points[static_cast<size_t>(i)];
        const float r1 = BoltRandom(seed);
        // A starting value only: the first Step that moves the points clamps it close to the
        // spline.
        p.base[2] = ((r1 - 0.5f) + static_cast<float>(i) + 1.0f) * a.length / static_cast<float>(n) + 1.0f;
        const float r2 = BoltRandom(seed);
        const float r3 = BoltRandom(seed);
        p.base[0] = r3 - 0.5f;
        p.base[1] = r2 - 0.5f;
        const float r4 = BoltRandom(seed);
        const float r5 = BoltRandom(seed);
        const float r6 = BoltRandom(seed);
        p.velocity[0] = r6 - 0.5f;
        p.velocity[1] = r5 - 0.5f;
        p.velocity[2] = r4 - 0.5f;
        p.extra = static_cast<float>(plat::Rand() % 30);
        p.factor = BoltRandom(seed) * 0.4f + 0.8f;
    }
    // 3.
    lastMotion = owner ? owner->GameTime() : 0.0f;
    // 4.
    const size_t v = static_cast<size_t>(2 * n + 4);
    // Two vertices per point, so 3 segments give 10. The count and indices are 16-bit, so
    // kMaxSegments has to keep 2n + 4 within that range.
    positions.assign(v * 3, 0.0f);
    drawn.assign(v * 3, 0.0f);
    uvs.resize(v * 2);
    for (size_t k = 0; k < v / 2; ++k) {
        uvs[4 * k + 0] = static_cast<float>(k);
        uvs[4 * k + 1] = 0.0f;
        uvs[4 * k + 2] = static_cast<float>(k);
        uvs[4 * k + 3] = 1.0f;
    }
    indices.resize(v);
    for (size_t k = 0; k < v; ++k)
        indices[k] = static_cast<uint16_t>(k);
    range = YRangeRecord{0, 1, static_cast<uint16_t>(v), 0, 0, 0};
    primitive = YPrimGroup{};
    primitive.type = 3;
    primitive.indexCount = static_cast<uint16_t>(v);
    // 5.
    material.Init();
    materialCount = 1;
    std::memset(control, 0, sizeof control);
    // The spline runs between the two middle controls, so inner points are drawn towards 6% to 94%
    // of the length: 0.6 to 9.4 for length 10.
    control[1][2] = 0.06f * a.length;
    control[2][2] = 0.94f * a.length;
    control[3][2] = a.length;
}

int YElectricBeam::Init(YSceneNode*)
{
    fxgeo::CopyName(material.textureName, sizeof material.textureName, a.texture[0] ? a.texture : "ebeam#30");
    material.texture = fxgeo::RequestTexture(owner, material.textureName, 0);
    material.kind = 10;
    materialIndex = fxgeo::MaterialIndex(owner, material);
    return 1;
}

// A Catmull-Rom curve: t 0 yields control[1] and t 1 yields control[2], while the outer two only
// shape the tangents.
void YElectricBeam::SplinePoint(float t, float out[3]) const
{
    const float* C0 = control[0];
    const float* C1 = control[1];
    const float* C2 = control[2];
    const float* C3 = control[3];
    for (int k = 0; k < 3; ++k) {
        const float a3 = 1.5f * C1[k] - 0.5f * C0[k] - 1.5f * C2[k] + 0.5f * C3[k];
        const float a2 = C0[k] - 2.5f * C1[k] + 2.0f * C2[k] - 0.5f * C3[k];
        const float a1 = 0.5f * C2[k] - 0.5f * C0[k];
        out[k] = ((a3 * t + a2) * t + a1) * t + C1[k];
    }
}

void YElectricBeam::Update(YView* view, YSceneNode* node)
{
    // 1.
    if (view && node)
        Animate(view->position, node);
    // 2.
    const float now = owner ? owner->GameTime() : 0.0f;
    // A second call at the same game time gives dt 0, which Step ignores, so several views do not
    // speed the bolt up.
    const float dt = now - lastMotion;
    lastMotion = now;
    Step(dt);
}

void YElectricBeam::Step(float dt)
{
    if (!(dt > 0.00001f) || points.size() < 2)
        return;
    const int32_t n = static_cast<int32_t>(points.size()) - 2;
    // 3.
    control[3][2] = a.length;
    const float step = 1.0f / static_cast<float>(n + 1);
    const float zJitter = step * a.length * 0.25f;
    const float half = a.width * 0.5f;
    // 4.
    for (int32_t i = 1; i <= n; ++i) {
        Point& p = points[static_cast<size_t>(i)];
        float target[3];
        SplinePoint(static_cast<float>(i) * step, target);
        for (int k = 0; k < 3; ++k)
            p.base[k] += p.velocity[k] * dt * 300.0f;
        p.base[0] = Clamp(p.base[0], target[0] - half, target[0] + half);
        p.base[1] = Clamp(p.base[1], target[1] - half, target[1] + half);
        p.base[2] = Clamp(p.base[2], target[2] - zJitter, target[2] + zJitter);
        // The velocity takes a random walk: dt 0.01 changes it by up to 0.5, held within -1 to 1.
        for (float& v : p.velocity)
            v = Clamp(v + (BoltRandom(seed) - 0.5f) * dt * 100.0f, -1.0f, 1.0f);
        p.extra = dt * p.factor;
    }
    // 5.
    points.back().base[2] = a.length;
}

int YElectricBeam::Draw(YView* view, YSceneNode* node)
{
    if (!view || !node || points.size() < 2)
        return 1;
    // 1.
    YColorAttachment* att = GetColorAttachment(node);
    const size_t count = points.size();
    // 2.
    for (size_t k = 0; k < count; ++k) {
        Point& p = points[k];
        float local[3];
        if (k == 0 || k == count - 1) {
            std::memcpy(local, p.base, sizeof local);
        } else {
            for (int c = 0; c < 3; ++c)
                local[c] = (2.0f * p.base[c] + points[k - 1].base[c] + points[k + 1].base[c]) * 0.25f;
        }
        node->world.TransformPoint(local, p.drawn);
    }
    // 3.
    auto sideOf = [&](const float* at, const float* from, float out[3]) {
        // The cross product is perpendicular to both the view line and the segment, which turns
        // the ribbon to the camera.
        float toCamera[3], along[3];
        for (int c = 0; c < 3; ++c) {
            toCamera[c] = at[c] - view->position[c];
            along[c] = at[c] - from[c];
        }
        yvec3::Cross(toCamera, along, out);
        yvec3::FastNormalize(out);
    };
    for (size_t k = 1; k < count; ++k)
        sideOf(points[k].drawn, points[k - 1].drawn, points[k].side);
    // An end point touches one segment only, so the side of the whole first-to-last line stands in
    // as the second.
    float endSide[3];
    sideOf(points[count - 1].drawn, points[0].drawn, endSide);
    // 4.
    for (size_t k = 0; k < count; ++k) {
        float dir[3];
        float halfWidth;
        for (int c = 0; c < 3; ++c) {
            if (k == 0)
                dir[c] = endSide[c] + points[1].side[c];
            else if (k == count - 1)
                dir[c] = endSide[c] + points[k].side[c];
            else
                dir[c] = points[k].side[c] + points[k + 1].side[c];
        }
        // Applied in both directions: width 2 makes the ribbon 2 wide inside and 1 at the tips.
        halfWidth = (k == 0 || k == count - 1) ? a.width * 0.25f : a.width * 0.5f;
        yvec3::FastNormalize(dir);
        float* v = &positions[6 * k];
        for (int c = 0; c < 3; ++c) {
            v[c] = points[k].drawn[c] - dir[c] * halfWidth;
            v[3 + c] = points[k].drawn[c] + dir[c] * halfWidth;
        }
    }
    // 5.
    if (YRend* rend = owner ? owner->Renderer() : nullptr) {
        const float colour[4] = {att->color.red, att->color.green, att->color.blue, att->color.level};
        rend->SetMaterialColor(colour);
        const int vertices = static_cast<int>(2 * count);
        fxgeo::ToViewSpace(*view, positions.data(), drawn.data(), vertices);
        rend->QueueTriangles(1, &materialIndex, 1, &range, &primitive, indices.data(), drawn.data(), uvs.data(),
                             nullptr, nullptr, 0, node->flags, node->opacity);
    }
    return 1;
}
