#include "tools/mkdata/textures/DemoFlares.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tools/mkdata/textures/TextureWriter.h"

namespace {

constexpr uint32_t kDemoTime = 1700000000u;
constexpr int kSize = 64;

/// A white square image whose alpha at each pixel is shape(r, angle):
/// r the distance from the centre (1 at the middle of an edge), angle in
/// radians.
TextureDbSource Radial(const std::string& name, const std::function<float(float, float)>& shape)
{
    TextureDbSource s;
    s.name = name;
    s.width = kSize;
    s.height = kSize;
    s.format = 4;
    s.kind = TextureBlockKind::Zlib;
    s.time = kDemoTime;
    s.pixels.assign(static_cast<size_t>(kSize * kSize * 4), 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (x + 0.5f) / (kSize * 0.5f) - 1.0f, dy = (y + 0.5f) / (kSize * 0.5f) - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(shape(r, std::atan2(dy, dx)), 0.0f, 1.0f);
            uint8_t* p = &s.pixels[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    return s;
}

float Falloff(float r, float power) { return r >= 1.0f ? 0.0f : std::pow(1.0f - r, power); }

/// 1 at radius centre, falling to 0 at width away.
float Band(float r, float centre, float width) { return std::max(0.0f, 1.0f - std::fabs(r - centre) / width); }

}  // namespace

void AddFlareTextures(TextureDbWriter& db)
{
    // A soft spot for the glows.
    db.Add(Radial("lf_glow", [](float r, float) { return Falloff(r, 2.0f); }));
    // A bright core in a wide soft halo.
    db.Add(Radial("lf_hallo", [](float r, float) { return Falloff(r, 3.0f) + 0.8f * Falloff(r * 4.0f, 1.0f); }));
    // A faint halo with a thin ring at its edge.
    db.Add(Radial("lf_hallo2", [](float r, float) { return 0.6f * Falloff(r, 2.0f) + 0.5f * Band(r, 0.85f, 0.08f); }));
    // A disc with twelve soft rays.
    db.Add(Radial("lf_wheel", [](float r, float angle) {
        const float rays = std::pow(std::fabs(std::cos(6.0f * angle)), 8.0f);
        return 0.7f * Falloff(r, 1.5f) + 0.5f * rays * Falloff(r, 1.0f);
    }));
    // A ring.
    db.Add(Radial("lf_rim", [](float r, float) { return Band(r, 0.75f, 0.2f); }));
}
