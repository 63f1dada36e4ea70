#pragma once
// A 2D renderer for the canvas tests: every slot call of the 2D interface
// is recorded with its arguments, and each texture keeps a copy of its
// base level's pixels.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/YRendNull.h"

/// One recorded slot call. Positions, texture coordinates and colours of
/// polygons are kept as they arrived.
struct CanvasCall {
    CanvasCall(int s, std::vector<double> a = {}, int t = -1) : slot(s), args(std::move(a)), texture(t) {}
    int slot = 0;
    std::vector<double> args;
    int texture = -1;
    std::vector<float> points;  ///< x, y pairs
    std::vector<float> uvs;     ///< u, v pairs
    std::vector<uint32_t> colours;
};

struct RecordedTexture {
    int width = 0, height = 0, format = 0, mipmaps = 0;
    std::vector<uint8_t> pixels;  ///< base level, format bytes per pixel
    bool freed = false;
    /// Pixel (x, y) as blue, green, red, alpha (alpha 255 for format 3).
    uint32_t At(int x, int y) const
    {
        const int bpp = format == 3 ? 3 : 4;
        const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(bpp)];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
               (bpp == 4 ? uint32_t(p[3]) << 24 : 0xFF000000u);
    }
};

class RecordingCanvasRend : public YRendNull {
public:
    int maxSide = 256;
    std::vector<CanvasCall> calls;
    std::map<int, RecordedTexture> textures;
    int nextHandle = 1;

    std::vector<CanvasCall> Slot(int slot) const
    {
        std::vector<CanvasCall> out;
        for (const CanvasCall& c : calls)
            if (c.slot == slot)
                out.push_back(c);
        return out;
    }
    /// The slot numbers in call order.
    std::vector<int> Slots() const
    {
        std::vector<int> out;
        for (const CanvasCall& c : calls)
            out.push_back(c.slot);
        return out;
    }

    int CreateCanvasTexture(uint8_t* pixels, int width, int height, int mipmaps, int format) override
    {
        RecordedTexture t;
        t.width = width;
        t.height = height;
        t.format = format;
        t.mipmaps = mipmaps;
        const size_t bytes = size_t(width) * size_t(height) * (format == 3 ? 3 : 4);
        t.pixels.assign(pixels, pixels + bytes);
        const int handle = nextHandle++;
        textures[handle] = std::move(t);
        calls.push_back({1, {double(width), double(height), double(mipmaps), double(format)}, handle});
        return handle;
    }
    void FreeTexture(int texture) override
    {
        if (textures.count(texture))
            textures[texture].freed = true;
        calls.push_back({2, {double(texture)}, texture});
    }
    int GetMaxTextureSize() override { return maxSide; }
    void DrawTexturedPolygon2D(int texture, int n, const float* points, const float* uvs) override
    {
        CanvasCall c{5, {double(n)}, texture};
        c.points.assign(points, points + 2 * n);
        c.uvs.assign(uvs, uvs + 2 * n);
        calls.push_back(std::move(c));
    }
    void FlushPrimitive() override { calls.push_back({7}); }
    int BeginTriangleBatch(int count) override
    {
        calls.push_back({8, {double(count)}});
        return count;
    }
    int DrawLine2D(float x0, float y0, float x1, float y1, uint32_t color) override
    {
        calls.push_back({9, {x0, y0, x1, y1, double(color)}});
        return 1;
    }
    int DrawPolygon2D(int n, int mode, const float* points, const uint32_t* colors) override
    {
        CanvasCall c{10, {double(n), double(mode)}};
        c.points.assign(points, points + 2 * n);
        c.colours.assign(colors, colors + (mode == 3 ? n : 1));
        calls.push_back(std::move(c));
        return 1;
    }
    int SetColorPacked(uint32_t color) override
    {
        calls.push_back({12, {double(color)}});
        return 1;
    }
    void LoadMatrix(const float* m16) override
    {
        CanvasCall c{15};
        c.points.assign(m16, m16 + 16);
        calls.push_back(std::move(c));
    }
};
