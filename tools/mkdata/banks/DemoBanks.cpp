// The demo data banks: menu art, splash pictures and fonts drawn by code,
// synthesised sound effects and music.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/YLog.h"
#include "platform/PlatFile.h"
#include "tools/mkdata/banks/BankArt.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "tools/mkdata/banks/DemoCarSounds.h"
#include "tools/mkdata/banks/DemoWeaponSounds.h"
#include "tools/mkdata/banks/PixmapEncode.h"
#include "tools/mkdata/banks/VectorFont.h"

namespace {

constexpr float kPi = 3.14159265f;

// The demo's number ranges.
constexpr int32_t kMenuMetaSetBase = 3099;  // MetaSets 3100 (32), 3101 (16), 3102 (15)
constexpr int32_t kMenuSetBase = 3100;      // Set 3101 menu art, 3102-3125 pictures, 3126-3131 glyphs
constexpr int32_t kMenuArtPixmap = 3100;    // Pixmaps 3100-3145 frames, 3146-3150 animations
constexpr int32_t kPicturePixmap = 3151;    // picture k is Pixmap 3151 + k of Set 3102 + k
constexpr int kPictureCount = 24;
constexpr int32_t kFontBase = 319;  // fonts 320, 321, 322; their shadows 323, 324, 325
constexpr uint16_t kColourPalette = 1;
// Palettes 3, 4 and 5: one grey palette per font; 6, 7 and 8: one black
// palette per shadow font.
constexpr uint16_t kGreyPalette = 2;

constexpr int32_t kSplashMetaSetBase = 2199;  // MetaSets 2200, 2201, 2202
constexpr int32_t kSplashSetBase = 2200;      // Sets 2201, 2202

std::string BankPath(const std::string& dataDir, const char* name)
{
    plat::MakeDir(dataDir);
    return dataDir + "/" + name;
}

/// A small deterministic generator (the runtime's step), for noise.
struct Lcg {
    uint32_t state;
    int Next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFF);
    }
    float Unit() { return float(Next()) / 16383.5f - 1.0f; }  // -1 .. 1
};

// ---- Pictures ------------------------------------------------------------------

std::vector<uint8_t> Encode(const PixmapImage& img, PixmapEncoding enc, uint16_t palette = 0)
{
    PixmapEncodeOptions o;
    o.palette = palette;
    o.quality = 85;
    return EncodePixmap(img, enc, o);
}

/// An indexed picture of the colour palette: index = brightness of img.
PixmapIndexed ToIndexed(const PixmapImage& img)
{
    PixmapIndexed out;
    out.width = img.width;
    out.height = img.height;
    for (uint32_t p : img.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        out.indices.push_back(uint8_t((r * 3 + g * 6 + b) / 10));
        out.alpha.push_back(uint8_t(p >> 24));
    }
    return out;
}

/// An uncoded alpha image (format 9 without runs): the opacity bytes as they are.
std::vector<uint8_t> RawAlphaImage(const PixmapIndexed& img)
{
    const uint32_t size = uint32_t(23 + img.alpha.size());
    std::vector<uint8_t> r(size, 0);  // header, opacity bytes, three zero bytes
    PutLe32(r.data(), size);
    PutLe16(r.data() + 4, 9);
    PutLe16(r.data() + 10, uint16_t(img.width));
    PutLe16(r.data() + 12, uint16_t(img.height));
    std::copy(img.alpha.begin(), img.alpha.end(), r.begin() + 20);
    return r;
}

enum class Style {
    Panel,
    Button,
    Bar,
    Marker,
    Arrow,
    Frame,
    Needle,
    Pointer,
    Picture,
    Dial,
    Tile,
    Blip,
    Cluster,
    RevBar,
    LevelBar,
    Glass,
    MarkAbove,
    MarkBelow,
    OpponentArrow,
    Field,
    Backdrop,
    Rail
};

struct ArtItem {
    int32_t number;
    int w, h;
    Style style;
    uint32_t colour;
    const char* label;
    PixmapEncoding encoding;
    int frames;       // animations only (numbers >= 3126); frames are its states
    int indexed = 0;  // 1 raw with an alpha image, 2 runs, 3 grey runs
};

// ---- Race display art ------------------------------------------------------------

uint32_t Rgb(int r, int g, int b, int a = 255) { return art::Argb(a, r, g, b); }

/// Fills the pixels whose centres a shape holds, with a one-pixel outline
/// of the outside pixels that touch it.
template <typename Inside>
void Shape(PixmapImage& img, Inside inside, uint32_t fill, uint32_t outline)
{
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < img.width && y < img.height && inside(float(x) + 0.5f, float(y) + 0.5f);
    };
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (in(x, y))
                art::Blend(img, x, y, fill);
            else if (outline && (in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1)))
                art::Blend(img, x, y, outline);
        }
}

/// A ring of the given radius and width about (cx, cy), edges smoothed.
void Ring(PixmapImage& img, float cx, float cy, float radius, float width, uint32_t c)
{
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float cover =
                std::clamp(width * 0.5f - std::fabs(std::sqrt(dx * dx + dy * dy) - radius) + 0.5f, 0.0f, 1.0f);
            if (cover > 0.0f)
                art::Blend(img, x, y, (uint32_t(float(c >> 24) * cover) << 24) | (c & 0xFFFFFF));
        }
}

/// A straight stroke from (x0, y0) to (x1, y1) of the given half-width.
void Stroke(PixmapImage& img, float x0, float y0, float x1, float y1, float half, uint32_t c)
{
    const float ex = x1 - x0, ey = y1 - y0, len2 = ex * ex + ey * ey;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float px = float(x) + 0.5f - x0, py = float(y) + 0.5f - y0;
            const float t = len2 > 0.0f ? std::clamp((px * ex + py * ey) / len2, 0.0f, 1.0f) : 0.0f;
            const float dx = px - t * ex, dy = py - t * ey;
            const float cover = std::clamp(half - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            if (cover > 0.0f)
                art::Blend(img, x, y, (uint32_t(float(c >> 24) * cover) << 24) | (c & 0xFFFFFF));
        }
}

// The speed cluster's places (its pixmap's own pixels): the dial's pivot,
// where the needle item turns, and the boxes the bars are drawn into.
constexpr float kDialX = 78.0f, kDialY = 82.0f;
struct Box {
    int x0, y0, x1, y1;
};
constexpr Box kRevBox{135, 30, 235, 99};       // 100 x 69, filled from the bottom
constexpr Box kTurboBox{156, 108, 329, 126};   // 173 wide
constexpr Box kHealthBox{145, 132, 329, 153};  // 184 wide
constexpr Box kGearBox{60, 126, 93, 145};

/// The needle's direction on the dial for a speed of k of the dial's full
/// scale (0 at rest, 1 at its end): a turn of 270 degrees through the top.
void DialDirection(float k, float* dx, float* dy)
{
    const float a = (0.75f - 1.5f * k) * kPi;  // counter-clockwise from straight up
    *dx = -std::sin(a);
    *dy = -std::cos(a);
}

void PaintCluster(PixmapImage& img)
{
    using namespace art;
    const uint32_t rim = Rgb(96, 108, 124, 235), face = Rgb(22, 28, 36, 215), body = Rgb(30, 36, 46, 205);
    const uint32_t trough = Rgb(6, 8, 10, 235), edge = Rgb(150, 160, 175, 220);
    // The body behind the bars, with rounded right corners, and the dial.
    Shape(
        img,
        [](float x, float y) {
            const float cx = std::max(x - 322.0f, 0.0f), cy = std::max(std::fabs(y - 92.0f) - 62.0f, 0.0f);
            return x >= 90.0f && y >= 22.0f && y <= 162.0f && cx * cx + cy * cy <= 64.0f;
        },
        body, 0);
    FillRect(img, 90, 22, 322, 23, edge);
    FillCircle(img, kDialX, kDialY, 78.0f, rim);
    FillCircle(img, kDialX, kDialY, 75.0f, face);
    // Dark troughs the bars fill, each with a thin light edge.
    for (const Box& b : {kRevBox, kTurboBox, kHealthBox, kGearBox}) {
        FillRect(img, b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2, edge);
        FillRect(img, b.x0 - 1, b.y0 - 1, b.x1 + 1, b.y1 + 1, trough);
    }
    // The scale: a tick every 10 of 180, long ones every 30 with their
    // numbers, the last 30 in red.
    for (int v = 0; v <= 180; v += 10) {
        float dx, dy;
        DialDirection(float(v) / 180.0f, &dx, &dy);
        const bool major = v % 30 == 0;
        const float inner = major ? 60.0f : 65.0f;
        const uint32_t c = v >= 150 ? Rgb(255, 60, 40) : Rgb(235, 235, 235);
        Stroke(img, kDialX + dx * inner, kDialY + dy * inner, kDialX + dx * 71.0f, kDialY + dy * 71.0f,
               major ? 1.5f : 0.8f, c);
        if (major) {
            char text[8];
            std::snprintf(text, sizeof text, "%d", v);
            const int tx = int(std::lround(kDialX + dx * 45.0f)) - TextWidth(text, 1) / 2;
            const int ty = int(std::lround(kDialY + dy * 45.0f)) - kGlyphHeight / 2;
            DrawText(img, tx, ty, text, 1, Rgb(210, 215, 225));
        }
    }
    FillCircle(img, kDialX, kDialY, 8.0f, Rgb(0, 0, 0, 120));  // the hub's shadow
}

/// The needle, pointing straight up from its pivot (14, 60), where the
/// display turns it.
void PaintNeedle(PixmapImage& img, uint32_t colour)
{
    using namespace art;
    constexpr float px = 14.0f, py = 60.0f, tip = 2.0f;
    for (int y = int(tip); y < int(py); ++y) {
        const float half = 0.6f + 2.4f * (float(y) + 0.5f - tip) / (py - tip);
        for (int x = 0; x < img.width; ++x) {
            const float cover = std::clamp(half - std::fabs(float(x) + 0.5f - px) + 0.5f, 0.0f, 1.0f);
            if (cover > 0.0f)
                Blend(img, x, y, (uint32_t(255.0f * cover) << 24) | (colour & 0xFFFFFF));
        }
    }
    FillCircle(img, px, py, 4.0f, Rgb(200, 200, 205));
    FillCircle(img, px, py, 1.5f, Rgb(60, 60, 64));
}

/// The rev bar: lit segments on a wedge that widens upwards, green low,
/// yellow, then red at the top; shown from the bottom up.
void PaintRevBar(PixmapImage& img)
{
    using namespace art;
    FillRect(img, 0, 0, img.width, img.height, Rgb(6, 8, 10));
    for (int y = 0; y < img.height; ++y) {
        if (y % 5 == 4)
            continue;  // the gap between segments
        const float up = 1.0f - (float(y) + 0.5f) / float(img.height);
        const uint32_t c = up < 0.55f ? Rgb(40, 225, 70) : up < 0.8f ? Rgb(250, 215, 40) : Rgb(255, 50, 40);
        const int right = int(float(img.width) * (0.3f + 0.7f * up));
        FillRect(img, 0, y, right, y + 1, c);
    }
}

/// A horizontal bar in its colour, lighter at the top, in segments.
void PaintLevelBar(PixmapImage& img, uint32_t colour)
{
    using namespace art;
    const int r = int((colour >> 16) & 0xFF), g = int((colour >> 8) & 0xFF), b = int(colour & 0xFF);
    for (int y = 0; y < img.height; ++y) {
        const float t = (float(y) + 0.5f) / float(img.height);
        const float k = t < 0.3f ? 1.25f : 1.05f - 0.45f * (t - 0.3f);
        const uint32_t c =
            Rgb(std::min(255, int(float(r) * k)), std::min(255, int(float(g) * k)), std::min(255, int(float(b) * k)));
        FillRect(img, 0, y, img.width, y + 1, c);
    }
    for (int x = 9; x < img.width; x += 10)
        FillRect(img, x, 0, x + 1, img.height, Rgb(r / 3, g / 3, b / 3));
}

/// The glass over the health bar: a small cross on the left, a light edge
/// round the bar (10 pixels in) and a faint highlight over its top.
void PaintBarGlass(PixmapImage& img)
{
    using namespace art;
    Border(img, 10, 0, img.width, img.height, 1, Rgb(200, 210, 220, 220));
    FillRect(img, 11, 1, img.width - 1, img.height * 2 / 5, Rgb(255, 255, 255, 50));
    const int cy = img.height / 2;
    FillRect(img, 0, cy - 4, 9, cy + 5, Rgb(20, 24, 30, 220));
    FillRect(img, 3, cy - 3, 6, cy + 4, Rgb(255, 60, 50));
    FillRect(img, 1, cy - 1, 8, cy + 2, Rgb(255, 60, 50));
}

/// The compass disc about its centre (78, 75): the range ring at 65
/// pixels, where the markers' range ends, ticks outside it and a notch
/// ahead.
void PaintCompassDisc(PixmapImage& img, uint32_t colour)
{
    using namespace art;
    const int r = int((colour >> 16) & 0xFF), g = int((colour >> 8) & 0xFF), b = int(colour & 0xFF);
    constexpr float cx = 78.0f, cy = 75.0f;
    FillCircle(img, cx, cy, 75.0f, Rgb(r, g, b, 230));
    FillCircle(img, cx, cy, 73.0f, Rgb(14, 20, 28, 175));
    Ring(img, cx, cy, 65.0f, 1.5f, Rgb(r, g, b, 200));
    Ring(img, cx, cy, 32.5f, 1.0f, Rgb(r, g, b, 90));
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) * kPi / 8.0f, dx = std::sin(a), dy = -std::cos(a);
        const float inner = i % 4 ? 69.0f : 67.0f;
        Stroke(img, cx + dx * inner, cy + dy * inner, cx + dx * 72.0f, cy + dy * 72.0f, i % 4 ? 0.6f : 1.2f,
               Rgb(230, 235, 240, 230));
    }
    Shape(
        img, [&](float x, float y) { return y >= 1.0f && y <= 7.0f && std::fabs(x - cx) <= (7.0f - y) * 0.7f; },
        Rgb(255, 255, 255), 0);
}

/// The compass markers, 12 x 12 about their centre: car (an arrow ahead,
/// white so that the compass tints it), checkpoint, pick-up item, gun
/// turret, rocket turret, energy station.
void PaintBlip(PixmapImage& img, int frame)
{
    const float c = 6.0f;
    const uint32_t outline = Rgb(20, 20, 24, 220);
    switch (frame % 6) {
    case 0:
        Shape(
            img,
            [&](float x, float y) {
                const float dx = std::fabs(x - c);
                return y >= 1.0f && y <= 11.0f && dx <= (y - 1.0f) * 0.45f && !(y > 8.0f && dx < (y - 8.0f) * 1.2f);
            },
            Rgb(255, 255, 255), outline);
        break;
    case 1:
        Ring(img, c, c, 4.0f, 2.0f, Rgb(255, 230, 40));
        art::FillCircle(img, c, c, 1.5f, Rgb(255, 230, 40));
        break;
    case 2:
        Shape(
            img, [&](float x, float y) { return std::fabs(x - c) + std::fabs(y - c) <= 4.5f; }, Rgb(48, 192, 255),
            outline);
        break;
    case 3:
        Shape(
            img, [&](float x, float y) { return std::fabs(x - c) <= 3.5f && std::fabs(y - c) <= 3.5f; },
            Rgb(255, 48, 48), outline);
        art::FillRect(img, 5, 5, 7, 7, outline);
        break;
    case 4:
        Shape(
            img, [&](float x, float y) { return y >= 2.0f && y <= 10.0f && std::fabs(x - c) <= (y - 2.0f) * 0.55f; },
            Rgb(255, 128, 0), outline);
        break;
    default:
        Shape(
            img,
            [&](float x, float y) {
                const float dx = std::fabs(x - c), dy = std::fabs(y - c);
                return (dx <= 1.5f && dy <= 4.5f) || (dy <= 1.5f && dx <= 4.5f);
            },
            Rgb(192, 64, 255), outline);
        break;
    }
}

/// A height mark beside a compass marker: a triangle up (above) or down.
void PaintHeightMark(PixmapImage& img, uint32_t colour, bool up)
{
    const float w = float(img.width), h = float(img.height);
    Shape(
        img,
        [&](float x, float y) {
            const float from = up ? y : h - y;  // 0 at the apex
            return std::fabs(x - w * 0.5f) <= from * w / (2.0f * h);
        },
        colour | 0xFF000000u, 0);
}

/// The arena's opponent arrow, pointing down: the display turns it over,
/// so on screen it points up, ahead of the car.
void PaintOpponentArrow(PixmapImage& img, uint32_t colour)
{
    const float c = float(img.width) * 0.5f;
    Shape(
        img,
        [&](float x, float y) {
            if (y < 14.0f)
                return y >= 1.0f && std::fabs(x - c) <= 5.0f;
            return y <= 31.0f && std::fabs(x - c) <= (31.0f - y) * 0.85f;
        },
        colour | 0xFF000000u, Rgb(30, 10, 10, 230));
}

PixmapImage Paint(const ArtItem& a, int frame)
{
    using namespace art;
    PixmapImage img(a.w, a.h);
    const uint32_t c = a.colour;
    const int lift = 40 * frame;  // later states are brighter
    const uint32_t lit = Argb(255, int((c >> 16) & 0xFF) + lift, int((c >> 8) & 0xFF) + lift, int(c & 0xFF) + lift);
    const uint32_t dark = Argb(255, int((c >> 16) & 0xFF) / 3, int((c >> 8) & 0xFF) / 3, int(c & 0xFF) / 3);
    switch (a.style) {
    case Style::Panel:
    case Style::Picture:
        VerticalGradient(img, lit, dark);
        Border(img, 0, 0, a.w, a.h, a.style == Style::Panel ? 2 : 1, Argb(255, 230, 230, 230));
        if (a.style == Style::Picture)
            for (int i = 0; i < 6; ++i)
                FillCircle(img, float(a.w) * (0.15f + 0.14f * float(i)), float(a.h) * 0.7f, float(a.h) * 0.12f,
                           Argb(160, 255 - 30 * i, 120 + 20 * i, 60));
        break;
    case Style::Button:
        FillRect(img, 2, 0, a.w - 2, a.h, lit);
        FillRect(img, 0, 2, a.w, a.h - 2, lit);
        FillRect(img, 1, 1, a.w - 1, a.h - 1, Argb(128, 0, 0, 0));  // soft corners
        FillRect(img, 2, 2, a.w - 2, a.h - 2, lit);
        Border(img, 2, 2, a.w - 2, a.h - 2, 1, Argb(255, 255, 255, 255));
        break;
    case Style::Bar:
        for (int x = 0; x < a.w; ++x)
            FillRect(img, x, 0, x + 1, a.h, Argb(255, 255 * x / a.w, 255 - 255 * x / a.w, 40));
        break;
    case Style::Marker:
        FillCircle(img, a.w / 2.0f, a.h / 2.0f, std::min(a.w, a.h) / 2.0f - 0.5f, lit);
        FillCircle(img, a.w / 2.0f, a.h / 2.0f, std::min(a.w, a.h) / 4.0f, Argb(255, 255, 255, 255));
        break;
    case Style::Arrow:
        for (int y = 0; y < a.h; ++y) {
            const int half = (a.h / 2 - std::abs(y - a.h / 2)) * a.w / a.h;
            FillRect(img, 0, y, half * 2, y + 1, lit);
        }
        break;
    case Style::Frame:
        Border(img, 0, 0, a.w, a.h, 6, lit);
        Border(img, 6, 6, a.w - 6, a.h - 6, 2, Argb(120, 0, 0, 0));
        break;
    case Style::Needle:
        PaintNeedle(img, c);
        break;
    case Style::Pointer: {  // the tip at (3, 2); white, then amber (over), then blue (pressed)
        const uint32_t fills[3] = {Argb(255, 240, 240, 240), Argb(255, 255, 200, 64), Argb(255, 96, 176, 255)};
        for (int y = 0; y + 2 < a.h; ++y)
            for (int x = 0; x <= y * 2 / 3 && x + 3 < a.w; ++x) {
                const bool edge = x == 0 || x == y * 2 / 3 || y + 3 == a.h;
                Blend(img, x + 3, y + 2, edge ? Argb(255, 0, 0, 0) : fills[frame % 3]);
            }
        break;
    }
    case Style::Field:  // a lit top and bottom line and no side edges: it tiles across
        VerticalGradient(img, lit, dark);
        FillRect(img, 0, 0, a.w, 2, Argb(255, 230, 230, 230));
        FillRect(img, 0, a.h - 2, a.w, a.h, Argb(255, 230, 230, 230));
        break;
    case Style::Tile:  // flat, with a lighter top and left edge
        FillRect(img, 0, 0, a.w, a.h, Argb(255, int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)));
        FillRect(img, 0, 0, a.w, 1, Argb(255, 200, 200, 200));
        FillRect(img, 0, 0, 1, a.h, Argb(255, 200, 200, 200));
        break;
    case Style::Blip:
        PaintBlip(img, frame);
        break;
    case Style::Backdrop:  // the content screens stand on its right half: discs and name on the left
        VerticalGradient(img, lit, dark);
        Border(img, 0, 0, a.w, a.h, 1, Argb(255, 230, 230, 230));
        for (int i = 0; i < 3; ++i)
            FillCircle(img, float(a.w) * (0.08f + 0.12f * float(i)), float(a.h) * 0.7f, float(a.h) * 0.1f,
                       Argb(160, 255 - 60 * i, 120 + 40 * i, 60));
        DrawText(img, 16, 16, a.label, 2, Argb(255, 255, 255, 255));
        return img;
    case Style::Rail:  // a soft groove with no top or bottom edge, so it tiles downwards
        FillRect(img, 0, 0, 2, a.h, Argb(110, 0, 0, 0));
        break;
    case Style::Dial:
        PaintCompassDisc(img, c);
        break;
    case Style::Cluster:
        PaintCluster(img);
        break;
    case Style::RevBar:
        PaintRevBar(img);
        break;
    case Style::LevelBar:
        PaintLevelBar(img, c);
        break;
    case Style::Glass:
        PaintBarGlass(img);
        break;
    case Style::MarkAbove:
    case Style::MarkBelow:
        PaintHeightMark(img, c, a.style == Style::MarkAbove);
        break;
    case Style::OpponentArrow:
        PaintOpponentArrow(img, c);
        break;
    }
    if (a.label && *a.label) {
        const int scale = a.h >= 40 ? 2 : 1;
        if (art::TextWidth(a.label, scale) <= a.w)
            DrawTextCentred(img, a.label, scale, Argb(255, 255, 255, 255));
    }
    return img;
}

BankFrame EncodeFrame(const ArtItem& a, int frame)
{
    const PixmapImage img = Paint(a, frame);
    BankFrame f;
    switch (a.indexed) {
    case 1: {
        PixmapIndexed ix = ToIndexed(img);
        f.colour = EncodePixmapIndexed(ix, PixmapIndexedEncoding::Raw, {kColourPalette});
        f.alpha = RawAlphaImage(ix);
        break;
    }
    case 2:
        f.colour = EncodePixmapIndexed(ToIndexed(img), PixmapIndexedEncoding::Runs, {kColourPalette});
        break;
    case 3:
        f.colour = EncodePixmapIndexed(ToIndexed(img), PixmapIndexedEncoding::GreyRuns, {kGreyPalette});
        break;
    case 4:
        f.colour = EncodePixmapIndexed(ToIndexed(img), PixmapIndexedEncoding::AlphaRuns, {kColourPalette});
        break;
    default:
        f.colour = Encode(img, a.encoding);
        break;
    }
    return f;
}

using PE = PixmapEncoding;

// Set 3101. Numbers below 3146 are single frames, from 3146 on animations
// whose frames are the widget's states.
const ArtItem kMenuArt[] = {
    {3100, 50, 60, Style::Tile, 0x285078, "", PE::Rgb565, 1},  // background, bottom row
    {3101, 50, 60, Style::Tile, 0x1C3048, "", PE::Bgr24, 1},   // background, middle rows
    {3102, 50, 60, Style::Tile, 0x5A3C1E, "", PE::Rgb555, 1},  // background, top row
    {3103, 200, 32, Style::Button, 0x3050A0, "", PE::Bgr24Runs, 1},
    {3104, 140, 28, Style::Button, 0x305070, "", PE::Rgb565Runs, 1},
    {3105, 728, 300, Style::Backdrop, 0x2040A0, "SCRAPVOLT", PE::Jpeg, 1},
    {3106, 265, 44, Style::Panel, 0x303040, "", PE::Rgb565Alpha, 1},  // check box
    {3107, 21, 21, Style::Marker, 0x20C040, "", PE::Rgb555Alpha, 1},  // checked
    {3108, 21, 21, Style::Marker, 0x404040, "", PE::Rgb555Runs, 1},   // unchecked
    {3109, 21, 21, Style::Marker, 0x40FF60, "", PE::Bgr24Alpha, 1},   // hover checked
    {3110, 21, 21, Style::Marker, 0x606060, "", PE::Rgb565Alpha, 1},  // hover unchecked
    {3111, 7, 8, Style::MarkAbove, 0xFFC000, "", PE::Bgr24Runs, 1},   // compass height marks, at (5, -4)
    {3112, 7, 8, Style::MarkBelow, 0xC04000, "", PE::Bgr24Runs, 1, 4},
    {3113, 208, 158, Style::Frame, 0x807060, "", PE::Bgr24Runs, 1},
    {3114, 28, 64, Style::Needle, 0xFF2020, "", PE::Rgb565Runs, 1},    // speed needle, pivot (14, 60)
    {3115, 184, 21, Style::LevelBar, 0x20FF20, "", PE::Rgb565, 1},     // health bar
    {3116, 156, 150, Style::Dial, 0x8090A0, "", PE::Bgr24Runs, 1},     // compass disc, centre (78, 75)
    {3117, 100, 69, Style::RevBar, 0xFFFF20, "", PE::Bgr24, 1},        // rev bar, filled upwards
    {3118, 330, 170, Style::Cluster, 0x202830, "", PE::JpegAlpha, 1},  // speed cluster
    {3119, 195, 21, Style::Glass, 0x909090, "", PE::Rgb555Runs, 1},    // over the health bar
    {3120, 173, 18, Style::LevelBar, 0x2080FF, "", PE::Rgb555, 1},     // turbo bar
    {3121, 160, 25, Style::Panel, 0x505050, "", PE::Bgr24, 1, 1},      // stat bar
    {3122, 120, 15, Style::Bar, 0x40C0FF, "", PE::Bgr24, 1, 2},        // stat bar fill
    {3123, 730, 260, Style::Panel, 0x203050, "", PE::Jpeg, 1},  // track and ready panels, above the frame's arrows
    {3124, 38, 86, Style::Panel, 0x506070, "", PE::Rgb565, 1},  // header strip
    {3125, 40, 86, Style::Panel, 0x607080, "", PE::Rgb565, 1},
    {3126, 64, 32, Style::Marker, 0xFF8000, "", PE::Bgr24Runs, 1},
    {3127, 406, 206, Style::Panel, 0x283848, "", PE::JpegAlpha, 1},   // message box
    {3128, 263, 60, Style::Panel, 0x304050, "", PE::Rgb565Alpha, 1},  // option plates
    {3129, 263, 60, Style::Panel, 0x808080, "", PE::Bgr24, 1, 3},
    {3130, 212, 30, Style::Field, 0x405060, "", PE::Jpeg, 1},      // option field
    {3131, 23, 23, Style::Arrow, 0x80A0FF, "", PE::Bgr24Runs, 1},  // option arrows
    {3132, 23, 23, Style::Arrow, 0x80A0FF, "", PE::Bgr24Runs, 1},
    {3133, 2, 12, Style::Rail, 0x000000, "", PE::JpegMask, 1},    // corner: 41 under each other
    {3134, 50, 12, Style::Panel, 0x405868, "", PE::MaskRuns, 1},  // side strip
    {3135, 88, 12, Style::Panel, 0x506878, "", PE::Rgb555Alpha, 1},
    {3136, 120, 40, Style::Button, 0x2060A0, "", PE::Bgr24Alpha, 1},  // main entry tile
    {3137, 300, 60, Style::Panel, 0x504030, "", PE::JpegAlpha, 1},    // decoration
    {3138, 48, 48, Style::Marker, 0x20A0A0, "", PE::Rgb565Runs, 1},
    {3139, 48, 48, Style::Marker, 0xA020A0, "", PE::Rgb555Runs, 1},
    {3140, 48, 48, Style::Marker, 0xA0A020, "", PE::Bgr24Alpha, 1},
    {3141, 48, 48, Style::Panel, 0x2020A0, "", PE::Rgb565, 1},
    {3142, 48, 48, Style::Panel, 0xA02020, "", PE::Rgb555, 1},
    {3143, 32, 32, Style::OpponentArrow, 0xFF3030, "", PE::Bgr24Runs, 1},  // arena opponent arrow
    {3144, 200, 110, Style::Picture, 0x806020, "", PE::Jpeg, 1},
    {3145, 200, 110, Style::Picture, 0x206080, "", PE::Jpeg, 1},
    {3146, 56, 28, Style::Button, 0x208020, "OK", PE::Rgb565Runs, 4},  // normal, toggled, hover, both
    {3147, 56, 28, Style::Button, 0x802020, "CANCEL", PE::Rgb565Runs, 4},
    {3148, 12, 12, Style::Blip, 0xFFFFFF, "", PE::Bgr24Runs, 6},     // car, checkpoint, item, turrets, station
    {3149, 20, 20, Style::Marker, 0x3080FF, "", PE::Bgr24Runs, 6},   // one per game mode 0-5
    {3150, 16, 22, Style::Pointer, 0xF0F0F0, "", PE::Bgr24Runs, 3},  // tip at (3, 2)
};

constexpr int32_t kFirstAnimation = 3146;

bool BuildMenuArt(BankSet& set)
{
    set.firstPixmap = kMenuArtPixmap;
    std::vector<const ArtItem*> anims;
    for (const ArtItem& a : kMenuArt) {
        if (a.number < kFirstAnimation)
            set.frames.push_back(EncodeFrame(a, 0));
        else
            anims.push_back(&a);
    }
    set.numberedFrames = int32_t(set.frames.size());
    for (const ArtItem* a : anims) {
        std::vector<uint16_t> frames;
        for (int k = 0; k < a->frames; ++k) {
            frames.push_back(uint16_t(set.frames.size()));
            set.frames.push_back(EncodeFrame(*a, k));
        }
        set.animations.push_back(frames);
    }
    for (const BankFrame& f : set.frames)
        if (f.colour.empty())
            return false;
    return true;
}

// ---- Fonts -----------------------------------------------------------------------

/// A demo font: its line height in pixels comes from the grid's rows at
/// the scale; its glyphs are drawn from the vector font.
struct FontSpec {
    const char* name;
    float scale;      ///< pixels per grid unit
    float halfWidth;  ///< stroke half-width in grid units
    int32_t glyphSet;
    int32_t firstPixmap;
    uint16_t palette;     ///< the font's own grey palette
    float narrow = 1.0f;  ///< glyph widths and spacing times this
};

const FontSpec kFonts[3] = {
    {"Text", 1.65f, 0.42f, 3126, 3200, 3},          // font 320, line 18 px
    {"Title", 2.55f, 0.36f, 3127, 3500, 4, 0.62f},  // font 321, line 28 px, narrow: the buttons' captions
    {"Message", 2.0f, 0.42f, 3128, 3800, 5},        // font 322, line 22 px
};

/// The dark shadow fonts 323, 324 and 325 of fonts 320, 321 and 322: the
/// same glyphs on a black palette of their own, so a caption's shadow reads
/// as a shadow, not as a second white caption.
const FontSpec kShadowFonts[3] = {
    {"Text shadow", 1.65f, 0.42f, 3129, 4100, 6},
    {"Title shadow", 2.55f, 0.36f, 3130, 4400, 7, 0.62f},
    {"Message shadow", 2.0f, 0.42f, 3131, 4700, 8},
};
constexpr int32_t kShadowFontOffset = 3;  ///< font n's shadow is font n + 3

/// A glyph image: white, its coverage as alpha, a palette image with alpha
/// runs on the font's grey palette (index 255 is white).
std::vector<uint8_t> EncodeGlyph(const PixmapImage& img, uint16_t palette)
{
    PixmapIndexed ix;
    ix.width = img.width;
    ix.height = img.height;
    for (uint32_t p : img.pixels) {
        ix.indices.push_back(255);
        ix.alpha.push_back(uint8_t(p >> 24));
    }
    return EncodePixmapIndexed(ix, PixmapIndexedEncoding::AlphaRuns, {palette});
}

/// The glyph Set and record of a font: frame 0 blank, then one frame per
/// printable byte in code order (so frame 1 is '!'), the space and the
/// no-break space sharing a clear frame; bytes without a glyph advance 0.
void BuildFont(const FontSpec& desc, BankSet* set, YFontRecord* font)
{
    set->firstPixmap = desc.firstPixmap;
    set->frames.push_back({EncodeGlyph(PixmapImage(1, 1), desc.palette), {}});
    *font = YFontRecord{};
    font->height = int32_t(std::lround(vfont::kRows * desc.scale));
    font->glyphSetMinus1 = desc.glyphSet - 1;
    std::snprintf(font->name, sizeof font->name, "%s", desc.name);
    int spaceFrame = -1;
    float spaceWidth = 0.0f;
    for (int b = 0x21; b <= 0xFF; ++b) {
        std::vector<vfont::Stroke> strokes;
        float width = 0.0f;
        if (!vfont::Glyph(uint8_t(b), &strokes, &width))
            continue;
        if (strokes.empty()) {  // the no-break space
            spaceWidth = width;
            continue;
        }
        for (vfont::Stroke& s : strokes) {
            s.x0 *= desc.narrow;
            s.x1 *= desc.narrow;
        }
        width *= desc.narrow;
        const PixmapImage img = vfont::Render(strokes, width, desc.scale, desc.halfWidth);
        font->glyphIndex[b] = uint8_t(set->frames.size());
        font->advance[b] = uint8_t(std::lround(width * desc.scale));
        set->frames.push_back({EncodeGlyph(img, desc.palette), {}});
    }
    std::vector<vfont::Stroke> none;
    vfont::Glyph(' ', &none, &spaceWidth);
    spaceWidth *= desc.narrow;
    spaceFrame = int(set->frames.size());
    PixmapImage clear(int(std::lround(spaceWidth * desc.scale)), font->height);
    set->frames.push_back({EncodeGlyph(clear, desc.palette), {}});
    for (int b : {0x20, 0xA0}) {
        font->glyphIndex[b] = uint8_t(spaceFrame);
        font->advance[b] = uint8_t(std::lround(spaceWidth * desc.scale));
    }
}

std::array<uint8_t, 768> ColourPalette()
{
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i) {
        const float t = float(i) / 255.0f;
        p[3 * i + 0] = uint8_t(255.0f * std::min(1.0f, t * 1.5f));
        p[3 * i + 1] = uint8_t(255.0f * t * t);
        p[3 * i + 2] = uint8_t(255.0f * std::sqrt(t) * 0.8f);
    }
    return p;
}

/// The shadow fonts' palette: black throughout.
std::array<uint8_t, 768> ShadowPalette() { return {}; }

std::array<uint8_t, 768> GreyPalette()
{
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i)
        p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = uint8_t(i);
    return p;
}

// ---- Sounds ----------------------------------------------------------------------

WaveSample MakeSample(const std::vector<float>& wave, uint32_t rate, int bits, int channels)
{
    WaveSample s;
    s.sampleRate = rate;
    s.bitsPerSample = uint16_t(bits);
    s.channels = uint16_t(channels);
    for (size_t i = 0; i < wave.size(); ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            // The second channel of a stereo sample is the first, slightly softer.
            const float v = std::clamp(wave[i] * (ch ? 0.8f : 1.0f), -1.0f, 1.0f);
            if (bits == 8) {
                s.pcm.push_back(uint8_t(std::lround(v * 127.0f) + 128));
            } else {
                const auto q = int16_t(std::lround(v * 32767.0f));
                s.pcm.push_back(uint8_t(q & 0xFF));
                s.pcm.push_back(uint8_t((uint16_t(q) >> 8) & 0xFF));
            }
        }
    }
    return s;
}

/// The sound with id n: the menu's click (318), menu beeps (300-339) and
/// the race's engines, impacts, hisses and tones (100-299).
WaveSample SynthesiseEffect(int n)
{
    Lcg rng{uint32_t(n) * 7919u};
    std::vector<float> w;
    if (const uint32_t hitRate = SynthesiseWeaponHit(n, w))
        return MakeSample(w, hitRate, 16, 1);
    WaveSample car;
    if (SynthesiseCarSound(n, car))
        return car;
    if (n == 318) {
        const uint32_t rate = 44100;
        for (int i = 0; i < int(rate) * 30 / 1000; ++i) {
            const float t = float(i) / float(rate);
            w.push_back(0.8f * std::sin(2 * kPi * 2000.0f * t) * std::exp(-t * 200.0f));
        }
        return MakeSample(w, rate, 16, 1);
    }
    if (n >= 300) {
        const uint32_t rate = 22050;
        const float freq = 400.0f + 40.0f * float(n - 300);
        for (int i = 0; i < int(rate) / 10; ++i) {
            const float t = float(i) / float(rate);
            w.push_back(0.6f * std::sin(2 * kPi * freq * t) * std::exp(-t * 30.0f));
        }
        return MakeSample(w, rate, n % 2 ? 8 : 16, 1);
    }
    const uint32_t rate = 22050;
    const int channels = n % 50 == 7 ? 2 : 1;
    switch (n % 4) {
    case 0: {  // engine loop: a sawtooth with a little rumble
        const float freq = 40.0f + float(n % 37) * 3.0f;
        for (int i = 0; i < int(rate) / 4; ++i) {
            const float t = float(i) / float(rate);
            const float saw = 2.0f * (t * freq - std::floor(t * freq)) - 1.0f;
            w.push_back(0.5f * saw + 0.1f * rng.Unit());
        }
        return MakeSample(w, rate, 8, channels);
    }
    case 1: {  // impact: decaying noise
        for (int i = 0; i < int(rate) * 3 / 10; ++i) {
            const float t = float(i) / float(rate);
            w.push_back(0.9f * rng.Unit() * std::exp(-t * 12.0f));
        }
        return MakeSample(w, rate, 16, channels);
    }
    case 2: {  // hiss: smoothed noise
        float y = 0.0f;
        for (int i = 0; i < int(rate) / 5; ++i) {
            y = 0.8f * y + 0.2f * rng.Unit();
            w.push_back(1.5f * y * std::sin(kPi * float(i) / float(rate / 5)));
        }
        return MakeSample(w, rate, 8, channels);
    }
    default: {  // tone: a falling chirp
        const uint32_t toneRate = 44100;
        float phase = 0.0f;
        for (int i = 0; i < int(toneRate) / 8; ++i) {
            const float t = float(i) / float(toneRate);
            phase += 2 * kPi * (1200.0f - 4000.0f * t) / float(toneRate);
            w.push_back(0.5f * std::sin(phase) * (1.0f - t * 8.0f));
        }
        return MakeSample(w, toneRate, 16, channels);
    }
    }
}

/// A tune of `bars` bars: bass, arpeggio and a kick drum, in 16-bit mono
/// at 44100 Hz.
std::vector<int16_t> SynthesiseTune(int variant, int bars)
{
    static const int kProgressions[3][4] = {{0, 5, 7, 3}, {0, 8, 3, 10}, {0, 7, 5, 5}};
    const int rate = 44100;
    const float bpm = 120.0f + 15.0f * float(variant);
    const int beat = int(float(rate) * 60.0f / bpm);
    const int total = beat * 4 * bars;
    const float root = 110.0f * std::pow(2.0f, float(variant * 2) / 12.0f);
    std::vector<int16_t> out(size_t(total), 0);
    for (int i = 0; i < total; ++i) {
        const int bar = i / (beat * 4);
        const int inBeat = i % beat;
        const int step = (i / (beat / 4)) % 16;
        const int chord = kProgressions[variant % 3][bar % 4];
        const float t = float(i) / float(rate);
        const float bassF = root * std::pow(2.0f, float(chord) / 12.0f) / 2.0f;
        const float bass = 0.25f * std::sin(2 * kPi * bassF * t);
        static const int kArp[4] = {0, 4, 7, 12};
        const float arpF = root * 2.0f * std::pow(2.0f, float(chord + kArp[step % 4]) / 12.0f);
        const float noteT = float(i % (beat / 4)) / float(rate);
        const float square = std::sin(2 * kPi * arpF * t) > 0.0f ? 1.0f : -1.0f;
        const float arp = 0.12f * square * std::exp(-noteT * 8.0f);
        const float kickT = float(inBeat) / float(rate);
        const float kick =
            0.5f * std::sin(2 * kPi * (60.0f + 100.0f * std::exp(-kickT * 30.0f)) * kickT) * std::exp(-kickT * 12.0f);
        out[size_t(i)] = int16_t(std::lround(std::clamp(bass + arp + kick, -1.0f, 1.0f) * 30000.0f));
    }
    return out;
}

}  // namespace

bool WriteMenuBank(const std::string& dataDir)
{
    GraphicsBankWriter w;
    w.metaSetBase = kMenuMetaSetBase;
    w.metaSets = {{3100, 24, 0}, {3101, 16, 3100}, {3102, 15, 3100}};
    w.setBase = kMenuSetBase;
    w.firstPalette = kColourPalette;
    w.palettes = {ColourPalette(), GreyPalette(),   GreyPalette(),   GreyPalette(),
                  GreyPalette(),   ShadowPalette(), ShadowPalette(), ShadowPalette()};
    w.fontBase = kFontBase;
    w.skipWords = 2;  // a small block the readers skip

    BankSet menu;
    if (!BuildMenuArt(menu))
        return false;
    w.sets.push_back(std::move(menu));
    for (int k = 0; k < kPictureCount; ++k) {
        char label[16];
        std::snprintf(label, sizeof label, "TRACK %d", k + 1);
        const ArtItem item{kPicturePixmap + k,
                           192,
                           128,
                           Style::Picture,
                           art::Argb(255, 40 + 9 * k, 160 - 5 * k, 90 + 6 * k) & 0xFFFFFF,
                           label,
                           PE::Jpeg,
                           1};
        BankSet pic;
        pic.firstPixmap = kPicturePixmap + k;
        pic.frames.push_back(EncodeFrame(item, 0));
        w.sets.push_back(std::move(pic));
    }
    for (const FontSpec& desc : kFonts) {
        BankSet glyphs;
        YFontRecord font;
        BuildFont(desc, &glyphs, &font);
        font.shadowFont = kFontBase + 1 + int32_t(w.fonts.size()) + kShadowFontOffset;
        w.sets.push_back(std::move(glyphs));
        w.fonts.push_back(font);
    }
    for (const FontSpec& desc : kShadowFonts) {
        BankSet glyphs;
        YFontRecord font;
        BuildFont(desc, &glyphs, &font);
        w.sets.push_back(std::move(glyphs));
        w.fonts.push_back(font);
    }
    if (!w.Write(BankPath(dataDir, "sv_menu.bmb"))) {
        YLog("mkdata", "cannot write sv_menu.bmb");
        return false;
    }
    return true;
}

namespace {

/// The pictures after the first splash picture: splash pictures 2202-2206
/// (Sets 2203-2207), so that every splash count the menu allows has its
/// pictures, then the closing pictures 2207-2212 (Sets 2208-2213) and the
/// four final pictures 2213-2216 (Sets 2214-2217).
void AddSplashAndExitPictures(GraphicsBankWriter& w)
{
    for (int32_t pixmap = 2202; pixmap <= 2216; ++pixmap) {
        const bool closing = pixmap >= 2207;
        const int k = pixmap - 2202;
        char title[32];
        if (pixmap >= 2213)
            std::snprintf(title, sizeof title, "SEE YOU %d", pixmap - 2212);
        else if (closing)
            std::snprintf(title, sizeof title, "THANKS %d", pixmap - 2206);
        else
            std::snprintf(title, sizeof title, "SCRAPVOLT %d", pixmap - 2200);
        PixmapImage img(800, 600);
        art::VerticalGradient(img, art::Argb(255, 10 + 12 * k, closing ? 20 : 60, 90 - 4 * k),
                              art::Argb(255, closing ? 40 : 180, 40 + 8 * k, 60));
        for (int c = 0; c < 6; ++c)
            art::FillCircle(img, 130.0f * float(c) + 75.0f, 150.0f + 20.0f * float((c + k) % 3), 30.0f,
                            art::Argb(70, 255, 255, 255));
        art::DrawTextCentred(img, title, 8, art::Argb(255, 255, 255, 255));
        BankSet set;
        set.firstPixmap = pixmap;
        set.frames.push_back({Encode(img, PE::Jpeg), {}});
        w.sets.push_back(std::move(set));
    }
}

}  // namespace

bool WriteSplashBank(const std::string& dataDir)
{
    GraphicsBankWriter w;
    w.metaSetBase = kSplashMetaSetBase;
    w.metaSets = {{2200, 24, 0}, {2201, 16, 2200}, {2202, 15, 2200}};
    w.setBase = kSplashSetBase;
    const char* titles[2] = {"GET READY", "SCRAPVOLT"};  // 2202 is shown first
    for (int i = 0; i < 2; ++i) {
        PixmapImage img(800, 600);
        art::VerticalGradient(img, art::Argb(255, 20, 30 + 60 * i, 80), art::Argb(255, 200, 90, 20 + 80 * i));
        for (int k = 0; k < 12; ++k)
            art::FillCircle(img, 70.0f * float(k) + 20.0f, 470.0f + 30.0f * std::sin(float(k)), 40.0f,
                            art::Argb(90, 255, 255, 255));
        art::DrawTextCentred(img, titles[i], 10, art::Argb(255, 255, 255, 255));
        BankSet set;
        set.firstPixmap = kSplashSetBase + i;  // Set 2201 holds Pixmap 2200, Set 2202 Pixmap 2201
        set.frames.push_back({Encode(img, PE::Jpeg), {}});
        w.sets.push_back(std::move(set));
    }
    AddSplashAndExitPictures(w);
    if (!w.Write(BankPath(dataDir, "sv_splash.bmb"))) {
        YLog("mkdata", "cannot write sv_splash.bmb");
        return false;
    }
    return true;
}

bool WriteEffectsBank(const std::string& dataDir)
{
    WaveBankWriter w;
    w.firstSample = 100;
    w.firstSet = 100;
    w.sets = {{100, 300}, {300, 340}};
    for (int n = 100; n < 340; ++n)
        w.samples.push_back(SynthesiseEffect(n));
    if (!w.Write(BankPath(dataDir, "sv_effects.wmw"))) {
        YLog("mkdata", "cannot write sv_effects.wmw");
        return false;
    }
    return true;
}

bool WriteMusicBank(const std::string& dataDir)
{
    MusicBankWriter w;
    w.firstTrack = 200;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> mp3 = EncodeMp3(SynthesiseTune(i, 8), 96);
        if (mp3.empty()) {
            YLog("mkdata", "cannot encode track %d", 200 + i);
            return false;
        }
        w.tracks.push_back(std::move(mp3));
    }
    if (!w.Write(BankPath(dataDir, "sv_tracks_demo.dmd"))) {
        YLog("mkdata", "cannot write sv_tracks_demo.dmd");
        return false;
    }
    return true;
}
