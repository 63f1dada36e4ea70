/*
 * Computes the pulsing or flickering level of an effect and stores it in the scene node's colour
 * attachment, together with small colour and box helpers. Update passes the view's camera to
 * Animate, which takes the distance and the owner's clock, lets FlickerLevel shape them into a
 * level, multiplies it by the gain and writes it to whatever GetColorAttachment returns. That call
 * is virtual, so a subclass can redirect the level without changing the animation.
 */
#include "fx/YEffect.h"

#include <cmath>

#include "core/YMath.h"
#include "scene/YNodeAttachment.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

}  // namespace

YEffect::YEffect(YSceneHost* ownerHost) : YObject(ownerHost) { flicker.Init(); }

YObject* YEffect::Clone() const
{
    auto* e = new YEffect(owner);
    e->CopyAnimation(*this);
    return e;
}

void YEffect::Update(YView* view, YSceneNode* node)
{
    if (view)
        Animate(view->position, node);
}

YColorAttachment* YEffect::GetColorAttachment(YSceneNode* node)
{
    if (YNodeAttachment* a = node->FindAttachment(kAttachColor))
        return static_cast<YColorAttachment*>(a);
    auto* a = new YColorAttachment();
    node->AppendAttachment(a);
    return a;
}

float YEffect::FlickerLevel(const YFlicker& f, float t, float d)
{
    // Far away the wave flattens towards 0.5: at distance 400 fade is 0.5, so a peak of 1 becomes
    // 0.75.
    const float fade = d > 500.0f ? 1.0f : d < 300.0f ? 0.0f : (d - 300.0f) * 0.005f;
    const float x = t * f.frequency + f.phase;
    const float fr = x - std::trunc(x);
    float w;
    // The base sine plus the overtones; with eight of them the sum lies in -9..9, which kind 7
    // maps to 0..1.
    auto partials = [&] {
        float s = std::sin(kTwoPi * x);
        for (const auto& o : f.overtones)
            s += std::sin(kTwoPi * (x * o.factor + o.phase));
        return s;
    };
    switch (f.kind) {
    case 0:
        w = 1.0f;
        break;
    case 1:
        w = (std::sin(kTwoPi * fr) + 1.0f) * 0.5f;
        break;
    case 2:
        w = fr < 0.5f ? 2.0f * fr : (1.0f - fr) * 2.0f;
        break;
    case 4:
        w = 1.0f - fr;
        break;
    case 5:
        w = fr < 0.5f ? 0.0f : 1.0f;
        break;
    case 6:
        w = partials() >= 0.0f ? 1.0f : 0.0f;
        break;
    case 7:
        w = (partials() / 9.0f + 1.0f) * 0.5f;
        break;
    default:
        w = fr;
        break;
    }
    if (f.kind != 0)
        w = w + (0.5f - w) * fade;
    // The wave is squeezed into floor..1: with floor 0.2, a wave of 0.5 gives 0.6.
    const float floor = f.offset[0];
    return (1.0f - floor) * w + floor;
}

YColorAttachment* YEffect::Animate(const float cameraPosition[3], YSceneNode* node)
{
    const float* p = node->WorldPosition();
    const float dx = p[0] - cameraPosition[0], dy = p[1] - cameraPosition[1], dz = p[2] - cameraPosition[2];
    const float d = FastSqrt(dx * dx + dy * dy + dz * dz);
    const float clock = owner ? owner->AppClock() : 0.0f;
    YColorAttachment* a = GetColorAttachment(node);
    a->color.level = FlickerLevel(flicker, clock, d) * flicker.gain;
    return a;
}

void BoxToCenterExtent(const float min[3], const float max[3], float centre[3], float half[3])
{
    for (int a = 0; a < 3; ++a) {
        centre[a] = (min[a] + max[a]) * 0.5f;
        half[a] = (max[a] - min[a]) * 0.5f;
    }
}

void PackColorBGR(float r, float g, float b, uint8_t out[3])
{
    auto byte = [](float v) {
        // Clamping happens on the long, before the cast, so values outside 0..1 saturate instead
        // of wrapping round.
        const long n = std::lround(v * 255.0f);
        return static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
    };
    out[0] = byte(b);
    out[1] = byte(g);
    out[2] = byte(r);
}

void UnpackColor24(uint32_t rgb, float out[3])
{
    out[0] = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(rgb & 0xFF) / 255.0f;
}
