/*
 * Measures how far a mesh extends when seen from the directions of a shadow sphere. For each
 * distinct image in the level's symmetry map it projects the vertices onto two axes and keeps
 * their bounding rectangle. Directions that the map folds onto one image share its rectangle,
 * which is taken from the first such direction. The rectangles are stored in the object with a
 * header holding the name and level.
 */
#include "tools/mkdata/DemoShadows.h"

#include <algorithm>
#include <cstring>

#include "scene/YShadowManager.h"

void AddShadowCaster(ObjectVisual& v, const MeshSource& mesh, const char* name, int level)
{
    YShadowManager tables(nullptr);
    tables.BuildSphereTables();
    const YDirectionTable& points = tables.SpherePoints(level);
    const auto& map = tables.SymmetryMap(level, false);
    int32_t images = 0;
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
        r[0] = lo[0];
        r[1] = lo[1];
        r[2] = hi[0];
        r[3] = hi[1];
    }
    v.hasCaster = true;
    std::memset(v.casterHeader, 0, sizeof v.casterHeader);
    // At most 35 characters are copied over zeroed bytes, so a longer name is cut and still ends
    // in a zero at byte 35.
    std::strncpy(reinterpret_cast<char*>(v.casterHeader), name, 35);
    v.casterHeader[36] = static_cast<uint8_t>(level);
    v.casterRects = rects;
}
