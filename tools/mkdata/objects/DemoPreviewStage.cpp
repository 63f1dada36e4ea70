/*
 * Builds a flat striped ring with four low blocks on it and writes it as an object file.
 * BuildDemoPreviewStage gathers ring and blocks in one mesh under a single node and returns the
 * bytes; WriteDemoPreviewStage makes the obj folder, stores them there and reports whether that
 * worked.
 */
#include "tools/mkdata/objects/DemoPreviewStage.h"

#include <cmath>
#include <cstdio>

#include "platform/PlatFile.h"
#include "tools/mkdata/objects/MeshBuilder.h"
#include "tools/mkdata/objects/ObjectWriter.h"

std::vector<uint8_t> BuildDemoPreviewStage()
{
    constexpr float kPi = 3.14159265358979f;
    constexpr int kSegments = 24;
    constexpr float kInner = 3.0f, kOuter = 4.4f;
    MeshBuilder b("kerb");
    const float up[3] = {0, 0, 1};
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kSegments;
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSegments;
        const float p[4][3] = {{kInner * std::cos(a0), kInner * std::sin(a0), 0.0f},
                               {kOuter * std::cos(a0), kOuter * std::sin(a0), 0.0f},
                               {kOuter * std::cos(a1), kOuter * std::sin(a1), 0.0f},
                               {kInner * std::cos(a1), kInner * std::sin(a1), 0.0f}};
        uint16_t v[4];
        // Corners 1 and 2 are the outer ones and corners 2 and 3 lie at the later angle, so each
        // 15 degree piece shows the whole texture once.
        for (int k = 0; k < 4; ++k)
            v[k] = b.Vertex(p[k], up, k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f);
        // Counter-clockwise seen from above.
        b.Tri(v[0], v[1], v[2]);
        b.Tri(v[0], v[2], v[3]);
    }
    for (int i = 0; i < 4; ++i) {
        // The blocks stand at 45, 135, 225 and 315 degrees on the ring's middle radius of 3.7, the
        // first at about (2.62, 2.62).
        const float a = kPi * (0.25f + 0.5f * static_cast<float>(i));
        const float r = 0.5f * (kInner + kOuter), x = r * std::cos(a), y = r * std::sin(a);
        b.Box(x - 0.15f, y - 0.15f, 0.0f, x + 0.15f, y + 0.15f, 0.6f);
    }
    ObjectFileWriter w;
    ObjectNode n;
    n.name = "mm_preview";
    n.visual = w.AddVisual(MeshVisual(b.m, false));
    n.parent = -1;
    n.radius = b.Radius();
    w.AddNode(n);
    return w.Build();
}

bool WriteDemoPreviewStage(const std::string& dir)
{
    const std::string obj = dir + "/obj";
    plat::MakeDir(obj);
    const std::vector<uint8_t> bytes = BuildDemoPreviewStage();
    FILE* f = std::fopen((obj + "/mm_preview.y").c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}
