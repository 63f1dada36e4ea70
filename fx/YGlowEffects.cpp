/*
 * Turns light-source effects into glow, flare and sprite requests each time they are drawn. For
 * the flare and glow classes, Load fills the fields and the box from a fixed-size chunk block;
 * Draw then takes the node's origin to view space and scales the strength by distance and
 * attachment level. The directional glow also scales by the angle to its axis. The streak gets its
 * material index in Init, so Init comes before its first Draw.
 */
#include "fx/YGlowEffects.h"

#include <cmath>
#include <cstring>

#include "core/YFileStream.h"
#include "core/YVec3.h"
#include "fx/YFxGeometry.h"
#include "fx/YStripEffect.h"
#include "render/YRend.h"
#include "scene/YByteIO.h"
#include "scene/YNodeAttachment.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

void SetCube(YBox& box, float half)
{
    for (int a = 0; a < 3; ++a) {
        box.min[a] = -half;
        box.max[a] = half;
    }
}

int GlowKind(uint32_t flags) { return (flags >> 10) & 1; }

/// A new glow of the source's class with its animation, colour, size,
/// intensity, flags and box.
template <class T>
T* CloneGlow(const T& source)
{
    // Copies only the fields the glow classes share; a class with more, such as YDirectionalGlow,
    // adds its own afterwards.
    auto* e = new T(source.owner);
    e->CopyAnimation(source);
    std::memcpy(e->color, source.color, sizeof source.color);
    e->size = source.size;
    e->intensity = source.intensity;
    e->flags = source.flags;
    e->box = source.box;
    return e;
}

}  // namespace

float DistanceFade(YSceneHost* host, const float v[3], const YSceneNode& node)
{
    // 1.
    const float d = FastVectorLength(v);
    const float vd = host ? host->DrawDistance() : 900.0f;
    const float startFrac = host ? host->LightDistStartParam() : 0.1f;
    const float endFrac = host ? host->LightDistEndParam() : 0.5f;
    // 2.
    const float end = endFrac * vd;
    if (d > end)
        return 0.0f;
    // 3.
    const float start = startFrac * vd;
    // With a draw distance of 900 and fractions 0.1 and 0.5 the fade runs from 90 to 450, so d =
    // 270 gives 180 / 360 = 0.5. When start is not below end, d is at most start here and the
    // division is not reached.
    float f = d <= start ? 1.0f : (end - d) / (end - start);
    // 4.
    const float alphaDistance = host ? host->AlphaDistanceParam() : 1.0f;
    if (alphaDistance != 1.0f) {
        const float a = alphaDistance * vd;
        // The camera looks along -z, so -v[2] is the depth. For vd 900 and a 720, depth 810
        // multiplies the fade by 90 / 180 = 0.5; the vd != a test keeps the divisor from being
        // zero.
        if (-v[2] > a && vd != a)
            f *= (vd + v[2]) / (vd - a);
    }
    // 5.
    return f * node.opacity;
}

// ---- Flare light -------------------------------------------------------------------

YObject* YFlareLight::Clone() const { return CloneGlow(*this); }

int YFlareLight::Load(YFileStream& s)
{
    uint8_t b[kBlockBytes];
    if (!LoadChunkBlock(*this, s, b))
        return 0;
    YByteReader r(b, sizeof b);
    // Colour, size and intensity come before the flags here; the two glow classes store their
    // flags first.
    for (float& f : color)
        f = r.F32();
    size = r.F32();
    intensity = r.F32();
    flags = r.U32();
    SetCube(box, size * 0.01f);
    return 1;
}

// Draw casts the result to YTextureAttachment, so this override has to keep returning one.
YColorAttachment* YFlareLight::GetColorAttachment(YSceneNode* node) { return fxgeo::TextureAttachment(owner, node); }

int YFlareLight::Draw(YView* view, YSceneNode* node)
{
    if (flags & kFlagOff)
        return 0;
    if (!view || !node)
        return 0;
    float v[3];
    fxgeo::NodeViewPosition(*view, *node, v);
    const float d = std::sqrt(yvec3::Dot(v, v));
    // 1.
    if (d > 150.0f) {
        if (flags & kFlagGlow)
            view->AddGlow(v, color[0] * intensity, color[1] * intensity, color[2] * intensity, size * 8.0f, 0, 1.0f);
        return 1;
    }
    // 2. t is not clamped: above 1 closer than 30 units.
    auto* a = static_cast<YTextureAttachment*>(GetColorAttachment(node));
    // t is 0 at 150 units, 0.5 at 90 and 1 at 30. The glow's share 1 - t starts at full strength
    // at 150, matching the far branch, and runs out at 30, where the flare stands alone.
    const float t = (150.0f - d) / 120.0f;
    if (t < 1.0f && (flags & kFlagGlow)) {
        const float k = intensity * (1.0f - t);
        view->AddGlow(v, color[0] * k, color[1] * k, color[2] * k, size * 8.0f, 0, 1.0f);
    }
    // 3.
    const float level = a->color.level;
    const float* w = node->WorldPosition();
    view->AddFlare(w[0], w[1], w[2], v[0], v[1], v[2], a->texture, static_cast<int>(flags & 0xFF),
                   level * intensity * t, color[0], color[1], color[2], (2.0f * t + 1.0f) * size * level * intensity,
                   node);
    return 0;
}

// ---- Glow point ---------------------------------------------------------------------

YObject* YGlowPoint::Clone() const { return CloneGlow(*this); }

int YGlowPoint::Load(YFileStream& s)
{
    uint8_t b[kBlockBytes];
    if (!LoadChunkBlock(*this, s, b))
        return 0;
    YByteReader r(b, sizeof b);
    flags = r.U32();
    for (float& f : color)
        f = r.F32();
    size = r.F32();
    intensity = r.F32();
    SetCube(box, size);
    return 1;
}

int YGlowPoint::Draw(YView* view, YSceneNode* node)
{
    if (!view || !node)
        return 0;
    YColorAttachment* a = GetColorAttachment(node);
    float v[3];
    fxgeo::NodeViewPosition(*view, *node, v);
    // Unlike in the flare light, the colour goes in unscaled, and the fade, intensity and
    // attachment level multiply into the last argument.
    view->AddGlow(v, color[0], color[1], color[2], size, GlowKind(flags),
                  DistanceFade(owner, v, *node) * intensity * a->color.level);
    return 0;
}

// ---- Streak ------------------------------------------------------------------------

YStreakEffect::YStreakEffect(YSceneHost* ownerHost) : YEffect(ownerHost) { material.Init(); }

YObject* YStreakEffect::Clone() const
{
    auto* e = new YStreakEffect(owner);
    e->CopyAnimation(*this);
    std::memcpy(e->color, color, sizeof color);
    e->length = length;
    e->width = width;
    e->material = material;
    // Copied so that the clone of an initialized streak can draw without an Init of its own.
    e->materialIndex = materialIndex;
    e->box = box;
    return e;
}

int YStreakEffect::Init(YSceneNode*)
{
    // The texture handle and kind go into the description before the material lookup, which is
    // given the finished description.
    material.texture = fxgeo::RequestTexture(owner, material.textureName, 143);
    material.texture2 = 0;
    material.kind = 10;
    materialIndex = fxgeo::MaterialIndex(owner, material);
    return 1;
}

void YStreakEffect::InitTrail(YSceneNode* node)
{
    for (float& c : color)
        c = 1.0f;
    length = 0.5f;
    width = 0.1f;
    material.Init();
    // Has to precede Init, which requests the texture by this name.
    fxgeo::CopyName(material.textureName, sizeof material.textureName, "spark");
    Init(node);
    box.min[0] = box.min[1] = -width * 0.5f;
    box.max[0] = box.max[1] = width * 0.5f;
    box.min[2] = -length * 0.5f;
    box.max[2] = length * 0.5f;
}

int YStreakEffect::Draw(YView* view, YSceneNode* node)
{
    YRend* rend = owner ? owner->Renderer() : nullptr;
    if (!view || !node || !rend)
        return 0;
    YMatrix34 m;
    fxgeo::NodeViewMatrix(*view, *node, m);
    const float h[3] = {0.0f, 0.0f, length * 0.5f};
    const float t[3] = {0.0f, 0.0f, -length * 0.5f};
    float headPoint[3], tailPoint[3];
    m.TransformPoint(h, headPoint);
    m.TransformPoint(t, tailPoint);
    rend->QueueSprite(materialIndex, color, 4, width * 0.5f, headPoint, tailPoint, 0.0f, 1.0f, 0.0f);
    return 0;
}

// ---- Directional glow ------------------------------------------------------------------

YObject* YDirectionalGlow::Clone() const
{
    auto* e = CloneGlow(*this);
    e->innerAngle = innerAngle;
    e->outerAngle = outerAngle;
    e->fadeRate = fadeRate;
    e->reserved = reserved;
    return e;
}

int YDirectionalGlow::Load(YFileStream& s)
{
    uint8_t b[kBlockBytes];
    if (!LoadChunkBlock(*this, s, b))
        return 0;
    YByteReader r(b, sizeof b);
    flags = r.U32();
    for (float& f : color)
        f = r.F32();
    size = r.F32();
    intensity = r.F32();
    innerAngle = r.F32();
    outerAngle = r.F32();
    fadeRate = r.F32();
    reserved = r.U32();
    SetCube(box, size);
    return 1;
}

float YDirectionalGlow::AngleFactor(float c, bool& visible) const
{
    // The approximate lengths can put the cosine a little beyond ±1.
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    const float angle = std::acos(c);
    visible = true;
    if (angle < innerAngle)
        return 1.0f;
    if (angle > outerAngle) {
        visible = false;
        return 0.0f;
    }
    // For an inner angle of 0.2 and a fade rate of 2, an angle of 0.45 gives 0.5. The factor
    // reaches 0 right at the outer angle only if fadeRate is 1 / (outerAngle - innerAngle).
    return 1.0f - (angle - innerAngle) * fadeRate;
}

int YDirectionalGlow::Draw(YView* view, YSceneNode* node)
{
    if (!owner || !owner->LightBeamsEnabled() || !view || !node)
        return 0;
    // 1.
    YColorAttachment* a = GetColorAttachment(node);
    YMatrix34 m;
    fxgeo::NodeViewMatrix(*view, *node, m);
    const float p[3] = {m.m[9], m.m[10], m.m[11]};
    // Only the copy is normalized; p keeps its length for the glow's position and the distance
    // fade.
    float pn[3] = {p[0], p[1], p[2]};
    float z[3] = {m.m[6], m.m[7], m.m[8]};
    yvec3::FastNormalize(pn);
    yvec3::FastNormalize(z);
    // 2., 3.
    bool visible = false;
    // pn points from the camera to the node, so the negated dot product is 1 when the node's z
    // axis faces the camera: z (0, 0, 1) and pn (0, 0, -1) give cosine 1 and angle 0.
    const float factor = AngleFactor(-yvec3::Dot(z, pn), visible);
    if (!visible)
        return 0;
    // 4.
    view->AddGlow(p, color[0], color[1], color[2], size * factor, GlowKind(flags),
                  DistanceFade(owner, p, *node) * intensity * a->color.level * factor);
    return 0;
}
