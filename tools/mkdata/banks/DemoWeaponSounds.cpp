#include "tools/mkdata/banks/DemoWeaponSounds.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kFirstRicochet = 296;
constexpr int kFirstMine = 306;
constexpr int kEnd = 308;

/// A small generator of its own, so the sounds do not depend on others.
struct Noise {
    uint32_t s;
    float Next()
    {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    }
};

}  // namespace

uint32_t SynthesiseWeaponHit(int n, std::vector<float>& w)
{
    if (n < kFirstRicochet || n >= kEnd)
        return 0;
    const uint32_t rate = 22050;
    Noise noise{static_cast<uint32_t>(n) * 2654435761u};
    w.clear();
    if (n < kFirstMine) {
        // A ricochet: a crack of noise and a whining ping gliding down;
        // each id its own pitch, glide and length.
        const int k = n - kFirstRicochet;
        const float f0 = 2600.0f + 220.0f * static_cast<float>(k);
        const float f1 = f0 * (0.45f + 0.03f * static_cast<float>(k % 4));
        const float length = 0.25f + 0.03f * static_cast<float>(k % 5);
        const int count = static_cast<int>(length * static_cast<float>(rate));
        float phase = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            const float f = f0 + (f1 - f0) * (t / length);
            phase += 2.0f * kPi * f / static_cast<float>(rate);
            const float ping = 0.55f * std::sin(phase) * std::exp(-t * 9.0f);
            const float crack = 0.8f * noise.Next() * std::exp(-t * 90.0f);
            w.push_back(ping + crack);
        }
    } else {
        // A mine: a low thump under rumbling, slowly darkening noise.
        const float length = n == kFirstMine ? 0.9f : 1.1f;
        const int count = static_cast<int>(length * static_cast<float>(rate));
        float low = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(rate);
            const float k = 0.08f + 0.3f * std::exp(-t * 6.0f);
            low += k * (noise.Next() - low);
            const float thump = std::sin(2.0f * kPi * (45.0f + 60.0f * std::exp(-t * 20.0f)) * t);
            w.push_back((0.7f * thump * std::exp(-t * 7.0f) + 1.6f * low) * std::exp(-t * 3.5f));
        }
    }
    return rate;
}
