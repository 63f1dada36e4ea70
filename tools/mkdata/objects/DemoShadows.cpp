/*
 * Produces the two halves of a demo object's shadow: the silhouette textures, drawn in software
 * from boxes, and the caster record with the image rectangles of a mesh. Both walk the sphere's
 * directions in the same order and let the first direction that maps to an image define it,
 * because symmetric directions share images. Both also project onto the same axes with the same
 * flip. A change to the order, the level or the axes in one must be made in the other, or texture
 * and rectangle would describe different views.
 */
#include "tools/mkdata/objects/DemoShadows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "scene/YShadowManager.h"
#include "tools/mkdata/textures/TextureWriter.h"

namespace {

// The textures are made for this level only, so casters that use them must be given the same one;
// it is also AddShadowCaster's default.
constexpr int kLevel = 1;
constexpr int kSize = 64;

/// The demo casters as boxes (min, max), as DemoObjects builds them.
struct CasterBox {
    const char* name;
    float min[3];
    float max[3];
};
// A name here is the base name to pass to AddShadowCaster; the frames append the image number to
// it.
constexpr CasterBox kCasters[] = {
    {"crate_sh", {-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}},
    {"tower_sh", {-1.5f, -1.5f, 0.0f}, {1.5f, 1.5f, 12.0f}},
    {"democar_sh", {-0.9f, -2.0f, 0.3f}, {0.9f, 2.0f, 1.4f}},
};

/// Image e's axes: U and V of the direction, V negated for mirror 0.
void ImageAxes(const float dir[3], int mirror, float u[3], float w[3])
{
    YShadowManager::BuildBasis(dir, u, w);
    if (mirror == 0)
        for (int k = 0; k < 3; ++k)
            w[k] = -w[k];
}

/// 1 when (x, y) lies inside the triangle (either winding).
bool InTriangle(float x, float y, const float a[2], const float b[2], const float c[2])
{
    const auto edge = [](const float p[2], const float q[2], float x0, float y0) {
        return (q[0] - p[0]) * (y0 - p[1]) - (q[1] - p[1]) * (x0 - p[0]);
    };
    const float e0 = edge(a, b, x, y), e1 = edge(b, c, x, y), e2 = edge(c, a, x, y);
    return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
}

}  // namespace

void AddShadowTextures(TextureDbWriter& db)
{
    // No manager work is needed here beyond the direction tables, so it is built on a null pointer
    // and dropped afterwards.
    YShadowManager tables(nullptr);
    tables.BuildSphereTables();
    const YDirectionTable& points = tables.SpherePoints(kLevel);
    const auto& map = tables.SymmetryMap(kLevel, false);
    for (const CasterBox& box : kCasters) {
        // The box's corners and its twelve triangles.
        float corner[8][3];
        // Bit k of the corner's number picks max or min on axis k: corner 5, binary 101, is (max
        // x, min y, max z).
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 3; ++k)
                corner[i][k] = (i >> k) & 1 ? box.max[k] : box.min[k];
        // Each face lists its corners in order around the edge. It is split into corners 0, 1, 2
        // and 0, 2, 3, which would overlap and leave a hole if the list crossed over.
        static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        std::vector<bool> done;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto& e = map[i];
            // The number of images is not known in advance, so the list grows as higher numbers
            // turn up. It starts afresh for each caster.
            if (size_t(e.image) >= done.size())
                done.resize(size_t(e.image) + 1, false);
            if (done[size_t(e.image)])
                continue;
            done[size_t(e.image)] = true;
            float u[3], w[3];
            ImageAxes(points[i].data(), e.mirror, u, w);
            float st[8][2];
            // The bounds of the projected corners become the texture's edges, so the silhouette
            // touches all four sides of the frame.
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            for (int c = 0; c < 8; ++c) {
                st[c][0] = corner[c][0] * u[0] + corner[c][1] * u[1] + corner[c][2] * u[2];
                st[c][1] = corner[c][0] * w[0] + corner[c][1] * w[1] + corner[c][2] * w[2];
                for (int k = 0; k < 2; ++k) {
                    lo[k] = std::min(lo[k], st[c][k]);
                    hi[k] = std::max(hi[k], st[c][k]);
                }
            }
            TextureDbSource s;
            char frame[48];
            // Image 7 of the crate becomes "crate_sh0007".
            std::snprintf(frame, sizeof frame, "%s%04d", box.name, e.image);
            s.name = frame;
            s.width = s.height = kSize;
            s.format = 1;
            s.time = 1700000000;  // the demo files' fixed time
            s.pixels.assign(size_t(kSize) * kSize, 0);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    // Texel centre in the rectangle, s along U, t along V.
                    const float px = lo[0] + (hi[0] - lo[0]) * (float(x) + 0.5f) / kSize;
                    // For a range of -0.6 to 0.6, texel 0 samples at -0.591 and texel 63 at 0.591,
                    // so no sample falls on the rectangle's border.
                    const float py = lo[1] + (hi[1] - lo[1]) * (float(y) + 0.5f) / kSize;
                    bool inside = false;
                    // The silhouette is the union of all six projected faces, so front and back
                    // need no sorting. A face seen edge-on shrinks to a line and adds almost
                    // nothing.
                    for (const auto& f : faces) {
                        if (InTriangle(px, py, st[f[0]], st[f[1]], st[f[2]]) ||
                            InTriangle(px, py, st[f[0]], st[f[2]], st[f[3]])) {
                            inside = true;
                            break;
                        }
                    }
                    s.pixels[size_t(y) * kSize + size_t(x)] = inside ? 255 : 0;
                }
            db.Add(std::move(s));
        }
    }
}

void AddShadowCaster(ObjectVisual& v, const MeshSource& mesh, const char* name, int level)
{
    YShadowManager tables(nullptr);
    tables.BuildSphereTables();
    const YDirectionTable& points = tables.SpherePoints(level);
    const auto& map = tables.SymmetryMap(level, false);
    int32_t images = 0;
    // Image numbers start at 0, so the count is the highest number plus one; it sizes the
    // rectangle list before any is measured.
    for (const auto& e : map)
        images = std::max(images, e.image + 1);
    std::vector<float> rects(size_t(images) * 4, 0.0f);
    std::vector<bool> done(size_t(images), false);
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& e = map[i];
        if (done[size_t(e.image)])
            continue;
        done[size_t(e.image)] = true;
        float u[3], w[3];
        YShadowManager::BuildBasis(points[i].data(), u, w);
        if (e.mirror == 0)
            for (float& x : w)
                x = -x;
        // Reversed bounds, so the first point replaces both. The mesh needs at least one point, or
        // they would be stored as they are.
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (size_t p = 0; p + 2 < mesh.positions.size(); p += 3) {
            const float* q = &mesh.positions[p];
            const float s = q[0] * u[0] + q[1] * u[1] + q[2] * u[2];
            const float t = q[0] * w[0] + q[1] * w[1] + q[2] * w[2];
            lo[0] = std::min(lo[0], s);
            hi[0] = std::max(hi[0], s);
            lo[1] = std::min(lo[1], t);
            hi[1] = std::max(hi[1], t);
        }
        float* r = &rects[size_t(e.image) * 4];
        // Four floats per image at its number times 4: least s, least t, greatest s, greatest t.
        r[0] = lo[0];
        r[1] = lo[1];
        r[2] = hi[0];
        r[3] = hi[1];
    }
    v.hasCaster = true;
    std::memset(v.casterHeader, 0, sizeof v.casterHeader);
    // At most 35 characters are copied, so byte 35 stays zero and ends the name; the level follows
    // in byte 36.
    std::strncpy(reinterpret_cast<char*>(v.casterHeader), name, 35);
    v.casterHeader[36] = static_cast<uint8_t>(level);
    v.casterRects = rects;
}
