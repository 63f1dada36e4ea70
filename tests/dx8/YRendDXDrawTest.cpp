// The two back ends drawing the same scenes alike: each scene goes through
// the OpenGL back end and through the Direct3D back end on its device layer
// (both on Mesa under Xvfb), and the frames are compared on a grid of
// points. A point matches when every channel is within 8 of the other
// frame's; up to 3% of the points may differ (shape edges, where the two
// rasterisations may give a pixel to either side).

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/PlatWindow.h"
#include "render/dx8/YRendDX.h"
#include "render/dx8/d3d8/D3D8Layer.h"
#include "render/gl/YRendGL.h"
#include "tests/gl/GLRendDisplay.h"
#include "tests/gl/GLRendHost.h"
#include "tests/support/X11Windows.h"

namespace {

// Both back ends open a window of this size. The 2D coordinates in the scenes below stay inside
// it.
constexpr int kW = 160;
constexpr int kH = 120;

/// A square of half size h in the plane z, two triangles facing +z.
struct Square {
    float positions[12];
    // In the corner order of positions: the bottom corners have v = 1, the top corners v = 0.
    float uv[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    // Both triangles share the diagonal from corner 0 to corner 2 and run counter-clockwise seen
    // from +z.
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    YPrimGroup group{2, 6, {}};
    YRangeRecord range;

    Square(float x, float y, float h, float z)
    {
        // Corners go bottom left, bottom right, top right, top left. Square(-2, 0, 1.5, -6) spans
        // x -3.5 to -0.5 and y -1.5 to 1.5, all at z = -6.
        const float p[12] = {x - h, y - h, z, x + h, y - h, z, x + h, y + h, z, x - h, y + h, z};
        std::memcpy(positions, p, sizeof p);
        range.groupCount = 1;
        range.vertexCount = 4;
    }
};

using Scene = std::function<void(YRend& rend, GLRendHost& host)>;

// ExpectAlike calls Draw once per back end with the same scene, and each frame serves as the
// other's reference: no expected pixels are stored. A scene therefore runs twice, each time on a
// renderer built from nothing, and has to create its own textures and materials through the
// arguments it is given.
class BackEndsAlikeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(StartX11Windows());
        // The layer's state is global, so it is reset both before and after a test; otherwise one
        // test's recorded warnings could fail the next.
        d3d8::ResetLayer();
    }
    // GoogleTest runs this even when SetUp skipped or failed.
    void TearDown() override
    {
        d3d8::ResetLayer();
        StopX11Windows();
    }

    /// Draws scene on one back end in a fresh window; false without a driver.
    bool Draw(bool direct3D, const Scene& scene, GLFrame* out)
    {
        // Declared before rend, which keeps a pointer to it: locals are destroyed in reverse
        // order, so the host outlives the renderer.
        GLRendHost host;
        host.direct3D = direct3D;
        host.env.fog = 0.0f;
        // Three unlike channels: with red and blue swapped, 0.2 against 0.6 would be 102 steps of
        // 255, far over the tolerance of 8.
        host.env.backColor[0] = 0.2f;
        host.env.backColor[1] = 0.4f;
        host.env.backColor[2] = 0.6f;
        std::unique_ptr<YRend> rend;
        if (direct3D)
            rend = std::make_unique<YRendDX>(&host);
        else
            rend = std::make_unique<YRendGL>(&host);
        rend->ReadSettings(0);
        rend->Init();
        // Start is tried only when Init found an adapter. No adapter and a failed start both count
        // as having no driver.
        bool ok = rend->GetAdapterCount() > 0 && rend->Start(nullptr, kW, kH, 32, 0, 1) == 1;
        if (ok) {
            // EXPECT, because the ASSERT macros return without a value and cannot stand in a
            // function that returns bool.
            EXPECT_EQ(rend->BeginFrame(), 1);
            scene(*rend, host);
            out->width = rend->Viewport().right - rend->Viewport().left;
            out->height = rend->Viewport().bottom - rend->Viewport().top;
            // The buffer gets its full size, four bytes a pixel, before ReadFrame is handed the
            // bare pointer.
            out->pixels.assign(static_cast<size_t>(out->width) * out->height * 4, 0);
            if (direct3D) {
                rend->EndFrame();
                // Every program of the cascade compiled, no lock was left open.
                for (const auto& w : d3d8::LayerRecorder().Warnings())
                    ADD_FAILURE() << w;
                rend->ReadFrame(out->pixels.data());
            } else {
                // Read while the frame is still open: OpenGL leaves the back buffer undefined once
                // the buffers have been swapped.
                rend->ReadFrame(out->pixels.data());
                rend->EndFrame();
            }
        }
        // Runs after a failed start as well, so the window and device of one back end are gone
        // before the other is built.
        rend->StopDevice();
        rend->Shutdown();
        return ok;
    }

    /// Both frames of a scene, compared.
    void ExpectAlike(const Scene& scene)
    {
        GLFrame gl;
        GLFrame dx;
        // OpenGL goes first because its absence means a skip. Once it has drawn, a Direct3D back
        // end that cannot start is a failure.
        if (!Draw(false, scene, &gl))
            GTEST_SKIP() << "no OpenGL driver";
        ASSERT_TRUE(Draw(true, scene, &dx));
        // The grid below takes its bounds from the OpenGL frame and indexes both, so the sizes
        // have to agree first.
        ASSERT_EQ(gl.width, dx.width);
        ASSERT_EQ(gl.height, dx.height);
        int points = 0;
        int differ = 0;
        std::string first;
        // Samples sit in the middle of 4 x 4 cells. A viewport filling the window gives 40 x 30 =
        // 1200 points.
        for (int y = 2; y < gl.height; y += 4)
            for (int x = 2; x < gl.width; x += 4) {
                ++points;
                const auto a = gl.Rgb(x, y);
                const auto b = dx.Rgb(x, y);
                // Red, green and blue only; alpha is not compared. The break counts a point once,
                // however many of its channels are off.
                for (int c = 0; c < 3; ++c)
                    if (std::abs(a[static_cast<size_t>(c)] - b[static_cast<size_t>(c)]) > 8) {
                        // The first five differing points are spelt out in the message; later ones
                        // are still counted.
                        if (++differ <= 5)
                            first += " (" + std::to_string(x) + ", " + std::to_string(y) + "): OpenGL " +
                                     std::to_string(a[0]) + "/" + std::to_string(a[1]) + "/" + std::to_string(a[2]) +
                                     ", Direct3D " + std::to_string(b[0]) + "/" + std::to_string(b[1]) + "/" +
                                     std::to_string(b[2]) + ";";
                        break;
                    }
            }
        // Whole-number form of the 3% limit: of 1200 points 36 may differ (3600 <= 3600), while 37
        // fail.
        EXPECT_LE(differ * 100, points * 3) << differ << " of " << points << " points differ, first at" << first;
    }
};

/// A solid texture of 4 x 4 pixels (blue-first bytes) with its chain.
int SolidTexture(YRend& rend, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    std::vector<uint8_t> pixels;
    // The levels lie one after another: 16 pixels for 4 x 4, 4 for 2 x 2 and 1 for 1 x 1, so 21
    // pixels or 84 bytes. All have one colour, so the level or filter a back end picks does not
    // alter the result.
    for (int i = 0; i < 16 + 4 + 1; ++i)
        pixels.insert(pixels.end(), {b, g, r, a});
    return rend.CreateTextureFormat(pixels.data(), 4, 4, 1, 4);
}

int Material(YRend& rend, GLRendHost& host, int kind, int texture)
{
    YMaterialDesc d;
    d.Init();
    d.kind = kind;
    // These are keys into host.frames, not texture handles; the host's table leads from the key to
    // the real handle. Kind 3 uses 106 and 107, kind 25 uses 150 and 151. Two materials of one
    // kind in a scene would share a key, and the later texture would replace the earlier.
    d.texture = 100 + kind * 2;
    d.texture2 = 101 + kind * 2;
    host.frames[d.texture] = {texture};
    return rend.FindOrAddMaterial(d);
}

void View3D(YRend& rend)
{
    YMatrix34 identity;
    identity.SetIdentity();
    rend.ClearQueues();
    const YRendRect r = rend.Viewport();
    // An identity camera looks along -z, hence the squares at z -5 and -6. With 90 degrees across,
    // the view at distance 6 reaches from x = -6 to 6, so a square of half size 1.5 is about 40 of
    // the 160 pixels wide.
    rend.SetView3D(&r, 90.0f, 1.0f, &identity);
}

// Queues one square for pass 0, the pass DrawPass0 renders. The scenes keep their squares alive
// until that call is done, since what is passed here are pointers into them.
void Queue(YRend& rend, int material, const Square& sq, float opacity = 1.0f)
{
    YRendArrays arrays;
    const int32_t remap[1] = {material};
    rend.QueueTriangles(1, remap, 1, &sq.range, &sq.group, sq.indices, sq.positions, sq.uv, nullptr, &arrays, 0,
                        YRend::kPass0Flag, opacity);
}

void DrawPass0(YRend& rend)
{
    // Sorting comes first, then the pass setup, then the batches, with the same arguments for
    // setup and drawing.
    rend.SortDrawLists();
    rend.RenderPassSetup(nullptr, 0, 0);
    rend.RenderSortedBatches(nullptr, 0, 0);
}

TEST_F(BackEndsAlikeTest, ClearsAndTwoDPrimitives)
{
    ExpectAlike([](YRend& rend, GLRendHost&) {
        rend.Clear(1, 1);
        rend.Begin2D(0);
        rend.DrawRect2D(10.0f, 10.0f, 60.0f, 40.0f, 0, 0xFF00FF00u);
        // Overlaps the green rectangle, so blending is compared over green as well as over the
        // background.
        rend.DrawRect2D(30.0f, 20.0f, 90.0f, 70.0f, 1, 0xFFFF0000u);  // alpha halved
        // Four texels, not all alike, stretched to 20 x 20 pixels each, so a quad drawn upside
        // down would show.
        uint8_t pixels[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
        const int glyph = rend.CreateCanvasTexture(pixels, 2, 2, 0, 4);
        rend.BeginQuadBatch(1);
        rend.DrawQuad2D(glyph, 100.0f, 20.0f, 140.0f, 60.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        rend.FlushPrimitive();
        const float tri[6] = {100, 80, 150, 80, 100, 115};
        const uint32_t colors[3] = {0xFFFFFF00u, 0xFFFFFF00u, 0xFFFFFF00u};
        rend.DrawPolygon2D(3, 0, tri, colors);
        rend.Finish(0);
    });
}

TEST_F(BackEndsAlikeTest, GlyphsAfterAFilledRectangleKeepTheirTexture)
{
    // Rich text: a word, its highlight, then more words of the same glyph
    // texture; the fill must not leave the glyphs drawn untextured.
    ExpectAlike([](YRend& rend, GLRendHost&) {
        rend.Clear(1, 1);
        rend.Begin2D(0);
        // One colour, so that the two back ends' filters agree.
        uint8_t pixels[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        const int glyph = rend.CreateCanvasTexture(pixels, 2, 2, 0, 4);
        rend.BeginQuadBatch(1);
        rend.DrawQuad2D(glyph, 10.0f, 10.0f, 50.0f, 50.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        rend.FlushPrimitive();
        // The fill needs no texture. A back end that still believed the glyph texture active
        // afterwards would draw the next two quads plain.
        rend.DrawRect2D(10.0f, 60.0f, 150.0f, 70.0f, 0, 0xFF00FF00u);
        // The count announces the two quads that follow before the flush.
        rend.BeginQuadBatch(2);
        rend.DrawQuad2D(glyph, 60.0f, 10.0f, 100.0f, 50.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        rend.DrawQuad2D(glyph, 110.0f, 10.0f, 150.0f, 50.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        rend.FlushPrimitive();
        rend.Finish(0);
    });
}

TEST_F(BackEndsAlikeTest, MeshesFromVertexArraysAsFromClientArrays)
{
    // One mesh of two groups, an opaque and a translucent material, with
    // vertex colours: the OpenGL back end draws it from the mesh's own
    // arrays, the Direct3D back end from the vertex arrays it keeps.
    ExpectAlike([](YRend& rend, GLRendHost& host) {
        View3D(rend);
        rend.Clear(1, 1);
        // Square a covers x -2.5 to 0.5 at z = -6; b covers x -1 to 2 at z = -5. The translucent b
        // thus lies partly over the opaque a, and blending is compared too.
        const Square a(-1.0f, 0.0f, 1.5f, -6.0f);
        const Square b(0.5f, 0.5f, 1.5f, -5.0f);
        float positions[24];
        float uv[16];
        std::memcpy(positions, a.positions, sizeof a.positions);
        std::memcpy(positions + 12, b.positions, sizeof b.positions);
        std::memcpy(uv, a.uv, sizeof a.uv);
        std::memcpy(uv + 8, b.uv, sizeof b.uv);
        // Indices count through the joined arrays: b's corners are 4 to 7, although its group also
        // has base vertex 4.
        const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        YPrimGroup prims[2] = {{2, 6, {}}, {2, 6, {}}};
        YMeshGroup groups[2];
        for (int g = 0; g < 2; ++g) {
            groups[g].firstIndex = static_cast<uint32_t>(6 * g);
            groups[g].primCount = 1;
            groups[g].baseVertex = static_cast<uint16_t>(4 * g);
            groups[g].vertexCount = 4;
            groups[g].firstPrim = static_cast<uint32_t>(g);
            groups[g].material = static_cast<uint16_t>(g);
        }
        // White textures leave the vertex colours to show unchanged. The groups' material numbers
        // index this table.
        const int32_t handles[2] = {Material(rend, host, 3, SolidTexture(rend, 255, 255, 255)),
                                    Material(rend, host, 25, SolidTexture(rend, 255, 255, 255, 160))};
        // Red, green, blue, white corners, in the byte order the renderer asks.
        const uint8_t rgba[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        const bool rgb = rend.Settings().colorBytesRGB != 0;
        // Writes one corner's colour in the order the back end wants: red is 255, 0, 0, 255 with
        // colorBytesRGB set and 0, 0, 255, 255 without.
        const auto colour = [&](uint8_t* out, int v) {
            const uint8_t* c = rgba[v % 4];
            out[0] = rgb ? c[0] : c[2];
            out[1] = c[1];
            out[2] = rgb ? c[2] : c[0];
            out[3] = c[3];
        };
        std::vector<uint8_t> colours(8 * 4);
        // The float form stays in red, green, blue, alpha order whatever colorBytesRGB says.
        std::vector<float> floats(8 * 4);
        for (int v = 0; v < 8; ++v) {
            colour(&colours[static_cast<size_t>(v) * 4], v);
            for (int k = 0; k < 4; ++k)
                floats[static_cast<size_t>(v) * 4 + k] = rgba[v % 4][k] / 255.0f;
        }
        YMeshNodeDraw node;
        node.matrix = 0;
        node.colors = rend.Settings().floatColor ? static_cast<const void*>(floats.data()) : colours.data();
        if (rend.Settings().meshVertexArrays) {
            int32_t shared = -1;
            // The call fills in descriptor[1] and shared; both are -1 until then and serve as the
            // handles below.
            int32_t descriptor[2] = {1, -1};
            ASSERT_EQ(rend.CreateVertexArray(2, 12, 8, prims, indices, positions, nullptr, uv, nullptr, 0, descriptor,
                                             &shared),
                      1);
            void* locked = nullptr;
            int stride = 0;
            ASSERT_EQ(rend.LockVertexArray(shared, descriptor[1], 2, 0, 8, &locked, &stride), 1);
            // The lock reports the distance between vertices, so the writes step by stride and not
            // by the four bytes of a colour.
            for (int v = 0; v < 8; ++v)
                colour(static_cast<uint8_t*>(locked) + static_cast<size_t>(v) * stride, v);
            // Unlocked before anything is queued; Draw reports a lock left open as a failure.
            rend.UnlockVertexArray(shared, descriptor[1], 2, &locked);
            rend.QueueMeshGroupsArrays(descriptor[1], shared, handles, 2, nullptr, 2, groups, prims, node, nullptr);
        } else {
            rend.QueueMeshGroups(handles, 2, nullptr, 2, groups, prims, indices, positions, uv, nullptr, node, nullptr);
        }
        rend.SortDrawLists();
        rend.RenderPassSetup(nullptr, 0, 1);
        rend.RenderSortedBatches(nullptr, 0, 1);
        // Nothing is drawn in 2D here; the scene just closes with the same pair of calls as the 2D
        // ones.
        rend.Begin2D(0);
        rend.Finish(0);
    });
}

TEST_F(BackEndsAlikeTest, OpaqueTranslucentAndAlphaTestedMaterials)
{
    ExpectAlike([](YRend& rend, GLRendHost& host) {
        View3D(rend);
        rend.Clear(1, 1);
        const int red = SolidTexture(rend, 255, 0, 0);
        const int green = SolidTexture(rend, 0, 255, 0, 128);
        const int blue = SolidTexture(rend, 0, 0, 255);
        // On screen b covers part of a, and c stands clear to the right of both.
        const Square a(-2.0f, 0.0f, 1.5f, -6.0f);
        const Square b(-0.5f, 0.5f, 1.5f, -5.0f);
        const Square c(2.5f, -1.0f, 1.0f, -6.0f);
        // The translucent square is queued between the other two, which leaves the drawing order
        // to SortDrawLists.
        Queue(rend, Material(rend, host, 3, red), a);
        Queue(rend, Material(rend, host, 25, green), b);
        Queue(rend, Material(rend, host, 4, blue), c);
        DrawPass0(rend);
        rend.Begin2D(0);
        rend.Finish(0);
    });
}

}  // namespace
