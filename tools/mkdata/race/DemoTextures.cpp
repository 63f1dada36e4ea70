#include "tools/mkdata/race/DemoTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/PlatFile.h"
#include "tools/mkdata/objects/DemoBeams.h"
#include "tools/mkdata/objects/DemoEffects.h"
#include "tools/mkdata/objects/DemoSceneExtras.h"
#include "tools/mkdata/objects/DemoShadows.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoItems.h"
#include "tools/mkdata/textures/DemoFlares.h"
#include "tools/mkdata/textures/TextureWriter.h"

// The demo textures, drawn by code.

namespace {

constexpr uint32_t kDemoTime = 1700000000;  // fixed, so the demo files are the same on every run

// A value in 0..1 for a lattice point (integer hash).
float Hash01(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Smooth value noise that tiles with the given periods (in lattice cells).
float Noise(float x, float y, int periodX, int periodY, int seed)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int ix, int iy) {
        return Hash01(((ix % periodX) + periodX) % periodX, ((iy % periodY) + periodY) % periodY, seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Three octaves of tiling noise over an image of size pixels, cellsX x
// cellsY lattice cells in the first octave.
float Fractal(int px, int py, int size, int cellsX, int cellsY, int seed)
{
    float v = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < 3; ++o) {
        const int cx = cellsX << o, cy = cellsY << o;
        v += amp * Noise(px * float(cx) / size, py * float(cy) / size, cx, cy, seed + o);
        total += amp;
        amp *= 0.5f;
    }
    return v / total;
}

float Fractal(int px, int py, int size, int cells, int seed) { return Fractal(px, py, size, cells, cells, seed); }

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

TextureDbSource Image(const std::string& name, int w, int h, int format, TextureBlockKind kind)
{
    TextureDbSource s;
    s.name = name;
    s.width = w;
    s.height = h;
    s.format = format;
    s.kind = kind;
    s.time = kDemoTime;
    s.pixels.assign(size_t(w) * size_t(h) * size_t(format), 0);
    return s;
}

void Put(TextureDbSource& s, int x, int y, float r, float g, float b, float a = 255.0f)
{
    uint8_t* p = &s.pixels[(size_t(y) * size_t(s.width) + size_t(x)) * size_t(s.format)];
    if (s.format == 1) {
        p[0] = Byte(0.299f * r + 0.587f * g + 0.114f * b);
        return;
    }
    p[0] = Byte(b);
    p[1] = Byte(g);
    p[2] = Byte(r);
    if (s.format == 4)
        p[3] = Byte(a);
}

// Packed earth and scrub grass.
TextureDbSource Ground()
{
    TextureDbSource s = Image("ground", 128, 128, 3, TextureBlockKind::Zlib);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float n = Fractal(x, y, 128, 4, 11), grass = Fractal(x, y, 128, 2, 17);
            const float g = grass > 0.55f ? 1.0f : 0.0f;
            Put(s, x, y, 110 * n + 40 - 40 * g, 90 * n + 35 + 30 * g, 60 * n + 20 - 10 * g);
        }
    s.compressedChain = true;
    s.compressedKind = TextureBlockKind::Zlib;
    return s;
}

// A tyre mark: the strip's u runs across it, its tread between 8/64 and
// 56/64 (the margins a strip adds beside the wheel's edges), soft at the
// edges, clear outside; v repeats once per pair of points, each repeat two
// rows of tread blocks. Dark rubber grey, which darkens the colour the
// mark's vertices take from the ground; the alpha carries the shape.
TextureDbSource Track()
{
    TextureDbSource s = Image("track", 64, 64, 4, TextureBlockKind::Zlib);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float u = (float(x) + 0.5f) / float(s.width);
            // Coverage across: 0 outside the tread, rising over 4 pixels.
            const float edge = std::min(u - 8.0f / 64.0f, 56.0f / 64.0f - u) * 64.0f / 4.0f;
            float a = std::clamp(edge, 0.0f, 1.0f);
            // Grooves between three ribs across and between block rows along.
            const bool groove = (x % 16) >= 14 || (y % 32) >= 28;
            a *= groove ? 0.55f : 0.9f + 0.1f * Fractal(x, y, 64, 4, 29);
            const float grey = 45.0f + 30.0f * Fractal(x, y, 64, 8, 31);
            Put(s, x, y, grey, grey, grey, 255.0f * a);
        }
    return s;
}

// Metallic blue car paint with a white stripe; the alpha keeps the
// reflection strength.
TextureDbSource CarPaint()
{
    TextureDbSource s = Image("car_paint", 64, 64, 4, TextureBlockKind::Raw);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float sheen = 0.6f + 0.4f * std::sin(y * 3.14159f / 63.0f);
            const bool stripe = x >= 26 && x < 38;
            const float fleck = 30 * Hash01(x, y, 5);
            if (stripe)
                Put(s, x, y, 235 * sheen + fleck, 235 * sheen + fleck, 240 * sheen + fleck, 160);
            else
                Put(s, x, y, 30 * sheen + fleck, 70 * sheen + fleck, 200 * sheen + fleck, 220);
        }
    s.compressedChain = true;
    return s;
}

// A chequered banner with a clear background.
TextureDbSource Checkpoint()
{
    TextureDbSource s = Image("checkpoint", 64, 64, 4, TextureBlockKind::Zlib);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const bool band = y >= 16 && y < 48;
            const float v = ((x / 8) + (y / 8)) % 2 ? 250.0f : 20.0f;
            Put(s, x, y, v, v, v, band ? 255.0f : 0.0f);
        }
    s.detailShift[0] = 1;
    return s;
}

// Sky box faces: frames 0-3 the sides (zenith colour at the top row,
// horizon at the bottom), frame 4 the top.
TextureDbSource SkyFace(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "sky_01_%04d", frame);
    TextureDbSource s = Image(name, 128, 128, 3, TextureBlockKind::Jpeg);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float t = frame == 4 ? 0.0f : y / 127.0f;
            const float haze =
                frame == 4 ? 40 * Fractal(x, y, 128, 4, 31) : 20 * Fractal(x + frame * 128, y, 512, 8, 37);
            Put(s, x, y, 60 + 150 * t + haze, 110 + 110 * t + haze, 220 + 25 * t + haze * 0.5f);
        }
    return s;
}

// Thin streaks of cirrus for the cloud layers; the alpha carries the cloud.
TextureDbSource CloudCirrus()
{
    TextureDbSource s = Image("cloud_cirrus", 128, 128, 4, TextureBlockKind::Zlib);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Streaks drawn out along x.
            const float streak = Fractal(x, y, 128, 2, 12, 41);
            const float a = std::clamp((streak - 0.42f) * 3.5f, 0.0f, 1.0f);
            Put(s, x, y, 250, 250, 255, 255 * a);
        }
    return s;
}

// One round cloud for the billboards.
TextureDbSource CloudPuff()
{
    TextureDbSource s = Image("cloud_puff", 64, 64, 4, TextureBlockKind::Zlib);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float dx = (x - 31.5f) / 32, dy = (y - 31.5f) / 32;
            const float d = std::sqrt(dx * dx + dy * dy) + 0.3f * (Fractal(x, y, 64, 4, 47) - 0.5f);
            const float a = std::clamp((1.0f - d) * 2.5f, 0.0f, 1.0f);
            const float shade = 215 + 40 * (1 - (y / 63.0f));
            Put(s, x, y, shade, shade, shade + 5, 255 * a);
        }
    return s;
}

// Grey smoke: a light grey puff whose density is its alpha, so that the
// quad's corners are clear wherever the smoke is drawn.
TextureDbSource Smoke()
{
    TextureDbSource s = Image("smoke", 64, 64, 4, TextureBlockKind::Zlib);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float dx = (x - 31.5f) / 32, dy = (y - 31.5f) / 32;
            const float v =
                std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f) * (0.5f + 0.5f * Fractal(x, y, 64, 4, 53));
            const float grey = 170 + 60 * v;
            Put(s, x, y, grey, grey, grey, 255 * v);
        }
    return s;
}

// The soft round shadow under a car, one byte per pixel.
TextureDbSource Shadow()
{
    TextureDbSource s = Image("shadow", 32, 32, 1, TextureBlockKind::Raw);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float dx = (x - 15.5f) / 16, dy = (y - 15.5f) / 16;
            const float v = std::clamp(1.2f * (1.0f - std::sqrt(dx * dx + dy * dy)), 0.0f, 1.0f);
            Put(s, x, y, 255 * v, 255 * v, 255 * v);
        }
    return s;
}

// A four-pointed spark.
TextureDbSource Spark()
{
    TextureDbSource s = Image("spark", 32, 32, 4, TextureBlockKind::Raw);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float dx = std::fabs(x - 15.5f) / 16, dy = std::fabs(y - 15.5f) / 16;
            const float ray = std::clamp(1.0f - 3.0f * std::min(dx, dy) - std::max(dx, dy), 0.0f, 1.0f);
            const float glow = std::clamp(1.0f - 2.5f * std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const float v = std::max(ray, glow);
            Put(s, x, y, 255, 230, 150, 255 * v);
        }
    return s;
}

// Frame n of the animated flame ("flame#..."): tongues rising with the frame.
TextureDbSource Flame(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "flame%04d", frame);
    TextureDbSource s = Image(name, 32, 64, 4, TextureBlockKind::Zlib);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float up = 1.0f - y / 63.0f;  // 1 at the top row
            const float n = Noise(x * 4.0f / 32, (y + frame * 16) * 8.0f / 64, 4, 8, 59);
            const float width = (1.0f - up) * 0.9f + 0.1f;
            const float dx = std::fabs(x - 15.5f) / 16;
            const float a = std::clamp((width - dx) * 3.0f * (0.6f + 0.8f * n), 0.0f, 1.0f);
            Put(s, x, y, 255, 80 + 170 * (1 - up) * n, 20, 255 * a);
        }
    return s;
}

// Frame n of the guns' tracer ("bullet#30", the cars' bullet emitters): a
// hot yellow dot whose halo pulses with the frame.
TextureDbSource Bullet(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "bullet%04d", frame);
    TextureDbSource s = Image(name, 16, 16, 4, TextureBlockKind::Raw);
    const float halo = 1.6f + 0.4f * static_cast<float>(frame % 2);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const float dx = (x - 7.5f) / 8, dy = (y - 7.5f) / 8;
            const float v = std::clamp(1.0f - halo * std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            Put(s, x, y, 255, 200 + 55 * v, 90 + 140 * v, 255 * v);
        }
    return s;
}

bool WriteText(const std::string& path, const char* text)
{
    plat::ReplaceFile out;
    FILE* f = out.Open(path, "w");
    return f && std::fputs(text, f) >= 0 && out.Commit();
}

}  // namespace

bool WriteDemoTextures(const std::string& dir)
{
    const std::string text = dir + "/text";
    plat::MakeDir(text);
    TextureDbWriter db;
    db.SetTime(kDemoTime);
    db.Add(Ground());
    db.Add(Track());
    db.Add(CarPaint());
    db.Add(Checkpoint());
    for (int f = 0; f < 5; ++f)
        db.Add(SkyFace(f));
    db.Add(CloudCirrus());
    db.Add(CloudPuff());
    db.Add(Smoke());
    db.Add(Shadow());
    db.Add(Spark());
    for (int f = 0; f < 4; ++f)
        db.Add(Flame(f));
    for (int f = 0; f < 2; ++f)
        db.Add(Bullet(f));
    AddMaterialTextures(db);
    AddEffectTextures(db);
    AddBeamTextures(db);
    AddLevelTextures(db);
    AddShadowTextures(db);
    AddFlareTextures(db);
    AddWeatherTextures(db);
    if (!db.Write(text + "/db.ytx")) {
        std::fprintf(stderr, "scrapvolt-mkdata: %s\n", db.Error().c_str());
        return false;
    }
    // Detail-size lists: level 0 is the lowest graphics detail. A star
    // keeps a texture off the block-compressed copy; a name alone lifts
    // every limit but the device's.
    const char* const lists[3][2] = {
        {"detail.ds0", "ground 64\ntrack 64\n*car_paint 32 32\ncloud_cirrus 64\n"},
        {"detail.ds1", "ground 128\ntrack 128\n*car_paint 64\n"},
        {"detail.ds2", "sky_01_0000\ntrack\n"},
    };
    for (const auto& l : lists) {
        if (!WriteText(text + "/" + l[0], l[1])) {
            std::fprintf(stderr, "scrapvolt-mkdata: cannot write %s/%s\n", text.c_str(), l[0]);
            return false;
        }
    }
    return true;
}
