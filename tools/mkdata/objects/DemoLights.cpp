/*
 * Builds the lamp object in memory and works out where two such lamps stand beside the loop.
 * BuildLampObject adds the post as the root, hangs the light node on it through the index AddNode
 * returned, and then adds the beam to the same root, so the root has to come first.
 * kDemoLampHeight sets the post's top, the light's place and the beam's height together.
 * DemoLampWords supplies the light's stored words.
 */
#include "tools/mkdata/objects/DemoLights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fx/YFxClasses.h"
#include "fx/YLight.h"
#include "scene/YByteIO.h"
#include "scene/YNodeAttachment.h"
#include "tools/mkdata/objects/DemoBeams.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

// The lamp light: a warm point light fading from 6 m to 28 m.
constexpr float kLampStart = 6.0f;
constexpr float kLampRange = 28.0f;
constexpr float kLampColour[3] = {1.0f, 0.85f, 0.55f};
constexpr float kLampIntensity = 1.0f;

// The post: a square column of side 0.2 m and the lamp's height.
MeshSource Post()
{
    MeshSource m;
    m.materialCount = 1;
    m.materials.push_back(MakeMaterial("metal"));
    MeshSource::Group g;
    g.terrain = 5;  // metal
    g.prims.push_back({2, {}});
    const float h = 0.1f, top = kDemoLampHeight;
    const float sides[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& s : sides) {
        // The side facing (s0, s1): its two edges, bottom and top.
        const float ex = -s[1], ey = s[0];
        // The sides share no vertices, because their normals differ at the common edges; base is
        // therefore 0, 4, 8 and 12. For the side (1, 0) the corners go from (0.1, -0.1) to (0.1,
        // 0.1) at the foot and then up, which is counter-clockwise seen from outside.
        const uint16_t base = static_cast<uint16_t>(m.positions.size() / 3);
        const float corners[4][3] = {{s[0] * h - ex * h, s[1] * h - ey * h, 0},
                                     {s[0] * h + ex * h, s[1] * h + ey * h, 0},
                                     {s[0] * h + ex * h, s[1] * h + ey * h, top},
                                     {s[0] * h - ex * h, s[1] * h - ey * h, top}};
        for (const auto& c : corners) {
            m.positions.insert(m.positions.end(), {c[0], c[1], c[2]});
            m.normals.insert(m.normals.end(), {s[0], s[1], 0.0f});
            m.uv.insert(m.uv.end(), {c[2] > 0 ? 1.0f : 0.0f, c[2] / 2.0f});
        }
        auto& ix = g.prims.back().indices;
        ix.insert(ix.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                             static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
    // The group is copied here, so all four sides must already be in g.
    m.groups.push_back(g);
    m.collision = true;
    return m;
}

}  // namespace

void DemoLampWords(uint32_t out[17])
{
    YLightParams p;
    p.flags = 0;  // a point light without names
    p.start = kLampStart;
    p.range = kLampRange;
    for (int k = 0; k < 3; ++k)
        p.color[k] = kLampColour[k];
    p.intensity = kLampIntensity;
    p.ToWords(out);
}

std::vector<uint8_t> BuildLampObject()
{
    ObjectFileWriter w;
    ObjectVisual post;
    post.classId = kClassMesh;
    post.classData = BuildMeshRecord(Post());
    post.hasParams = true;
    ObjectNode root;
    root.name = "lamp";
    root.visual = w.AddVisual(post);
    root.radius = kDemoLampHeight;
    const int32_t r = w.AddNode(root);

    ObjectVisual light;
    light.classId = kClassLight;
    uint32_t words[17];
    DemoLampWords(words);
    YByteWriter bw(light.classData);
    for (uint32_t v : words)
        bw.U32(v);
    ObjectNode top;
    top.name = "lamp_light";
    top.visual = w.AddVisual(light);
    top.parent = r;
    top.matrix[11] = kDemoLampHeight;
    w.AddNode(top);
    AddLampBeam(w, r, kDemoLampHeight);
    return w.Build();
}

void DemoLampPlaces(float out[2][3])
{
    // Beside the two straights, 9 m outside the road's centre line.
    const float at[2] = {0.12f, 0.62f};
    // (t[1], -t[0]) points right of the driving direction, which is outward on this
    // counter-clockwise loop. With a length of about 554.16, lamp 0 has s = 66.5 and stands at
    // (6.5, -59) with yaw 0; lamp 1 lies half a loop further, at (-6.5, 59) with yaw pi.
    for (int i = 0; i < 2; ++i) {
        float p[2], t[2];
        DemoLoopAt(DemoLoopLength() * at[i], p, t);
        out[i][0] = p[0] + 9.0f * t[1];
        out[i][1] = p[1] - 9.0f * t[0];
        out[i][2] = std::atan2(t[1], t[0]);
    }
}
