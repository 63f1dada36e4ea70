// The canvas's 2D drawing through the renderer and the screen-space quads.

#include <gtest/gtest.h>

#include "tests/render/RecordingRend.h"

namespace {

struct Xyz {
    float x, y, z;
};

// The size check is an ASSERT because the loop indexes both lists. It leaves this helper but not
// the calling test, which goes on with its later checks.
void ExpectPositions(const RecPrimitive& p, const std::vector<Xyz>& expected)
{
    ASSERT_EQ(p.vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(p.vertices[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(p.vertices[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(p.vertices[i].z, expected[i].z) << i;
    }
}

}  // namespace

TEST(YRend2DTest, QuadsOfOneTextureShareABatch)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.BeginQuadBatch(2);
    rend.DrawQuad2D(7, 0, 0, 1, 1, 0, 0, 1, 1);
    rend.DrawQuad2D(-1, 0, 0, 1, 1, 0, 0, 1, 1);  // nothing, and the batch stays open
    rend.DrawQuad2D(7, 2, 2, 3, 3, 0, 0, 1, 1);
    EXPECT_EQ(rend.OpenBatchTexture(), 7);
    rend.FlushPrimitive();
    rend.FlushPrimitive();  // no open batch: nothing
    // The second number of BeginPrimitive is the room in vertices, 2 quads of 4, announced once
    // for both quads. The skipped quad and the second flush leave no call here.
    EXPECT_EQ(rend.Trace(),
              (std::vector<std::string>{"SetTextureStage 1", "BindTexture 7", "BeginPrimitive 6 8", "EndPrimitive"}));
    ASSERT_EQ(rend.prims.size(), 1u);
    // A quad is split into 0, 1, 2 and 0, 2, 3. The second quad repeats the pattern with 4 added,
    // since its vertices follow the first one's.
    EXPECT_EQ(rend.prims[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(rend.prims[0].texture, 7);

    // Another texture in the run ends the batch and opens one of the same room.
    rend.Forget();
    // Forget empties the recorded calls and primitives but leaves the renderer's state, so texture
    // 7 is still bound and the trace below starts without a BindTexture.
    rend.DrawQuad2D(7, 0, 0, 1, 1, 0, 0, 1, 1);
    rend.DrawQuad2D(8, 0, 0, 1, 1, 0, 0, 1, 1);
    rend.FlushPrimitive();
    EXPECT_EQ(rend.Trace(), (std::vector<std::string>{"BeginPrimitive 6 8", "EndPrimitive", "BindTexture 8",
                                                      "BeginPrimitive 6 8", "EndPrimitive"}));
}

TEST(YRend2DTest, QuadCornersWithOffsetAndCoordinates)
{
    TestHost host;
    RecordingRend rend(&host);
    // The offset moves the corners and not the texture coordinates: x runs from 10 - 0.5 = 9.5 to
    // 29.5, y from 19.5 to 39.5.
    rend.m_offset2D[0] = rend.m_offset2D[1] = -0.5f;
    rend.SetColorPacked(0x40FF0000);
    rend.BeginQuadBatch(1);
    rend.DrawQuad2D(3, 10, 20, 30, 40, 0.1f, 0.2f, 0.9f, 0.8f);
    rend.FlushPrimitive();
    const RecPrimitive& p = rend.prims[0];
    // Corners go (x0, y0), (x1, y0), (x1, y1), (x0, y1), and the texture coordinates below follow
    // the same order.
    ExpectPositions(p, {{9.5f, 19.5f, -1.1f}, {29.5f, 19.5f, -1.1f}, {29.5f, 39.5f, -1.1f}, {9.5f, 39.5f, -1.1f}});
    const float uv[4][2] = {{0.1f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.8f}, {0.1f, 0.8f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.vertices[i].u, uv[i][0]);
        EXPECT_EQ(p.vertices[i].v, uv[i][1]);
        EXPECT_EQ(p.vertices[i].color, 0x40FF0000u);
    }
}

TEST(YRend2DTest, AFullBatchContinuesInANewOne)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.BeginQuadBatch(1);
    rend.DrawQuad2D(3, 0, 0, 1, 1, 0, 0, 1, 1);
    // The room is a single quad, so this one ends the full batch and opens another, and nothing is
    // refused.
    rend.DrawQuad2D(3, 5, 5, 6, 6, 0, 0, 1, 1);
    rend.FlushPrimitive();
    ASSERT_EQ(rend.prims.size(), 2u);
    EXPECT_EQ(rend.prims[1].vertices.size(), 4u);
    EXPECT_EQ(rend.prims[1].vertices[0].x, 5.0f);
    EXPECT_EQ(rend.RefusedCount(), 0);
}

TEST(YRend2DTest, TexturedPolygonsAreFans)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.BeginTriangleBatch(4);
    const float pts[10] = {0, 0, 10, 0, 10, 10, 5, 15, 0, 10};
    const float uvs[10] = {0, 0, 1, 0, 1, 1, 0.5f, 1, 0, 1};
    rend.DrawTexturedPolygon2D(2, 5, pts, uvs);
    rend.DrawTexturedPolygon2D(2, 2, pts, uvs);  // emits nothing
    rend.FlushPrimitive();
    EXPECT_EQ(rend.Trace(),
              (std::vector<std::string>{"SetTextureStage 1", "BindTexture 2", "BeginPrimitive 3 12", "EndPrimitive"}));
    const RecPrimitive& p = rend.prims[0];
    // Corner 0 starts each triangle, followed by two neighbouring corners: 0 1 2, 0 2 3, 0 3 4.
    // Five corners thus take 9 of the 12 vertices announced, and vertex 5 is corner 3.
    ExpectPositions(p, {{0, 0, -2.2f},
                        {10, 0, -2.2f},
                        {10, 10, -2.2f},
                        {0, 0, -2.2f},
                        {10, 10, -2.2f},
                        {5, 15, -2.2f},
                        {0, 0, -2.2f},
                        {5, 15, -2.2f},
                        {0, 10, -2.2f}});
    EXPECT_EQ(p.vertices[5].u, 0.5f);
    EXPECT_EQ(p.vertices[5].v, 1.0f);
}

TEST(YRend2DTest, PolygonAlphaModesAndColourKept)
{
    struct Case {
        int mode;
        uint32_t first, expected;
    };
    // Modes 0 to 2 paint the whole polygon in the first corner's colour and shift its alpha down
    // by the mode: 0xFF becomes 0x7F, then 0x3F. The other corners get 1, 2 and 3 so that a use of
    // them would show.
    for (const Case& c :
         {Case{0, 0xFF102030u, 0xFF102030u}, Case{1, 0xFF102030u, 0x7F102030u}, Case{2, 0xFF102030u, 0x3F102030u}}) {
        TestHost host;
        RecordingRend rend(&host);
        // Set beforehand so that the checks at the end can tell that the colour was put back and
        // the texture stage was switched off.
        rend.SetColorPacked(0x11223344);
        rend.SetTextureStage(1);
        const float pts[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        const uint32_t colors[4] = {c.first, 1, 2, 3};
        EXPECT_EQ(rend.DrawPolygon2D(4, c.mode, pts, colors), 1);
        ASSERT_EQ(rend.prims.size(), 1u);
        EXPECT_EQ(rend.prims[0].announced, 6);
        EXPECT_EQ(rend.prims[0].type, kPrimTriangleList);
        for (const YRendVertex& v : rend.prims[0].vertices)
            EXPECT_EQ(v.color, c.expected) << c.mode;
        EXPECT_EQ(rend.CurrentColor(), 0x11223344u);
        EXPECT_EQ(rend.StagesInUse(), 0);
    }

    TestHost host;
    RecordingRend rend(&host);
    const float pts[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint32_t colors[4] = {10, 11, 12, 13};
    // Mode 3 gives each corner its own colour, unscaled, and the colours follow their corners
    // through the fan.
    rend.DrawPolygon2D(4, 3, pts, colors);
    std::vector<uint32_t> got;
    for (const YRendVertex& v : rend.prims[0].vertices)
        got.push_back(v.color);
    EXPECT_EQ(got, (std::vector<uint32_t>{10, 11, 12, 10, 12, 13}));
    rend.Forget();
    rend.DrawPolygon2D(2, 0, pts, colors);
    EXPECT_TRUE(rend.prims.empty());
}

TEST(YRend2DTest, LineTakesColourButNotAlpha)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.SetColorPacked(0x80FFFFFF);
    // Red, green and blue come from the argument and alpha from the current colour: 0x80FFFFFF
    // with 0x00FF0000 gives 0x80FF0000.
    EXPECT_EQ(rend.DrawLine2D(1, 2, 3, 4, 0x00FF0000), 1);
    const RecPrimitive& p = rend.prims[0];
    EXPECT_EQ(p.type, kPrimLineList);
    ExpectPositions(p, {{1, 2, 0}, {3, 4, 0}});
    EXPECT_EQ(p.vertices[0].color, 0x80FF0000u);
    EXPECT_EQ(rend.CurrentColor(), 0x80FFFFFFu);
}

TEST(YRend2DTest, RectangleLeavesWhite)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.SetColorPacked(0xC0000000);
    // Mode 1 halves the current alpha, 0xC0 to 0x60, and the argument's 0xFF is ignored. Unlike
    // the line and the polygon, the rectangle does not put the old colour back, so a caller must
    // set its own again.
    EXPECT_EQ(rend.DrawRect2D(1, 2, 3, 4, 1, 0xFF0000FF), 1);
    const RecPrimitive& p = rend.prims[0];
    EXPECT_EQ(p.type, kPrimQuads);
    ExpectPositions(p, {{1, 2, 0}, {1, 4, 0}, {3, 4, 0}, {3, 2, 0}});
    EXPECT_EQ(p.vertices[0].color, 0x600000FFu);
    EXPECT_EQ(rend.CurrentColor(), 0xFFFFFFFFu);

    // A mode outside 0-2 draws nothing and changes nothing.
    rend.Forget();
    rend.SetColorPacked(0x12345678);
    // A pending quad makes an unwanted flush visible: its 4 vertices must still be waiting after
    // the call, which returns 1 although it draws nothing.
    rend.BeginQuadBatch(1);
    rend.DrawQuad2D(3, 0, 0, 1, 1, 0, 0, 1, 1);
    rend.Forget();
    EXPECT_EQ(rend.DrawRect2D(0, 0, 1, 1, 5, 0), 1);
    EXPECT_TRUE(rend.calls.empty());
    EXPECT_EQ(rend.CurrentColor(), 0x12345678u);
    EXPECT_EQ(rend.VertexCount(), 4);
}

TEST(YRend2DTest, GlowSquares)
{
    TestHost host;
    RecordingRend rend(&host);
    YGlowRecord glow;
    glow.half = 1.0f;
    glow.z = 10.0f;
    glow.red = glow.green = glow.blue = glow.alpha = 1.0f;
    rend.DrawPassQuadB(&glow, 0);
    // The square lies at z 11 and not 10, one unit further along the ray from the eye.
    ExpectPositions(rend.prims[0], {{1, 1, 11}, {-1, 1, 11}, {-1, -1, 11}, {1, -1, 11}});
    EXPECT_EQ(rend.prims[0].vertices[2].u, 1.0f);
    EXPECT_EQ(rend.prims[0].vertices[2].v, 1.0f);
    EXPECT_EQ(rend.StagesInUse(), 1);

    rend.Forget();
    const float rgb[3] = {1, 0, 0}, centre[3] = {5, 6, 7};
    // This form takes its centre as it is: 5 and 6 plus or minus 2, with z left at 7. The alpha
    // 0.5 gives 127.5, rounded up to 0x80.
    rend.DrawPassQuadA(rgb, 0.5f, centre, 2.0f);
    ExpectPositions(rend.prims[0], {{7, 8, 7}, {3, 8, 7}, {3, 4, 7}, {7, 4, 7}});
    EXPECT_EQ(rend.prims[0].vertices[0].color, 0x80FF0000u);
    EXPECT_EQ(rend.prims[0].vertices[3].u, 0.0f);
    EXPECT_EQ(rend.prims[0].vertices[3].v, 1.0f);

    // A glow in the eye's plane has no ray to follow and is not drawn.
    rend.Forget();
    glow.z = 0.0f;
    rend.DrawPassQuadB(&glow, 0);
    EXPECT_TRUE(rend.prims.empty());
}

TEST(YRend2DTest, FadeCoversTheViewport)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.SetViewport(YRendRect{0, 0, 640, 480});
    // Blending starts off and the other states on, so each state check below sees a real change.
    for (int id = 0; id < kRenderStateCount; ++id)
        rend.SetRenderState(id, id == kStateBlend ? 0 : 1);
    rend.SetTextureStage(1);
    const float color[4] = {1, 1, 1, 1};
    // The second argument brings the alpha down to 0 although the colour has 1, and the fully
    // transparent quad is still sent.
    rend.DrawFade(color, 0.0f);
    ExpectPositions(rend.prims[0], {{0, 0, 0}, {640, 0, 0}, {640, 480, 0}, {0, 480, 0}});
    EXPECT_EQ(rend.prims[0].vertices[0].color, 0x00FFFFFFu);
    EXPECT_EQ(rend.RenderState(kStateDepthTest), 0);
    EXPECT_EQ(rend.RenderState(kStateCull), 0);
    EXPECT_EQ(rend.RenderState(kStateBlend), 1);
    EXPECT_EQ(rend.RenderState(kStateAlphaTest), 0);
    EXPECT_EQ(rend.StagesInUse(), 0);
    EXPECT_EQ(rend.BlendMode(), 3);
    EXPECT_EQ(rend.TexEnv(), 3);
}

TEST(YRend2DTest, CanvasTexturesAndScissor)
{
    TestHost host;
    RecordingRend rend(&host);
    // Room for the 4 pixels of the image and one more: the mip level is written into the caller's
    // buffer straight after the image, at byte 16, so the buffer must be larger than the image
    // when levels are built.
    uint8_t pixels[(4 + 1) * 4] = {0, 0, 0, 255, 40, 40, 40, 255, 80, 80, 80, 255, 120, 120, 120, 255};
    rend.m_settings.mipMode2D = 0;
    EXPECT_EQ(rend.CreateCanvasTexture(pixels, 2, 2, 1, 4), 5);
    EXPECT_EQ(rend.Trace().back(), "CreateTextureFormat 2 2 0 4");
    EXPECT_EQ(pixels[16], 0);  // no mip level built

    rend.m_settings.mipMode2D = 2;
    rend.CreateCanvasTexture(pixels, 2, 2, 1, 4);
    EXPECT_EQ(rend.Trace().back(), "CreateTextureFormat 2 2 1 4");
    EXPECT_EQ(pixels[16], 60);  // the 1 x 1 level averages the four

    rend.SetViewport(YRendRect{1, 2, 300, 200});
    rend.ReapplyScissor();
    EXPECT_EQ(rend.Trace().back(), "SetScissor 1 2 300 200");
}

TEST(YRend2DTest, AnotherPrimitiveTypeStartsANewBatch)
{
    TestHost host;
    RecordingRend rend(&host);
    const float points[6] = {0, 0, 4, 0, 4, 4};
    const float uvs[6] = {0, 0, 1, 0, 1, 1};
    rend.BeginQuadBatch(4);
    rend.BeginTriangleBatch(4);
    rend.DrawQuad2D(7, 0, 0, 1, 1, 0, 0, 1, 1);
    // Quads and triangles cannot share a primitive, so the type is compared as well as the
    // texture, and the room announced for both kinds above still serves after each switch.
    rend.DrawTexturedPolygon2D(7, 3, points, uvs);  // same texture, triangles
    rend.DrawQuad2D(7, 2, 2, 3, 3, 0, 0, 1, 1);
    rend.FlushPrimitive();
    ASSERT_EQ(rend.prims.size(), 3u);
    EXPECT_EQ(rend.prims[0].type, kPrimQuads);
    EXPECT_EQ(rend.prims[0].vertices.size(), 4u);
    EXPECT_EQ(rend.prims[1].type, kPrimTriangleList);
    ExpectPositions(rend.prims[1], {{0, 0, -2.2f}, {4, 0, -2.2f}, {4, 4, -2.2f}});
    EXPECT_EQ(rend.prims[2].type, kPrimQuads);
    EXPECT_EQ(rend.prims[2].vertices.size(), 4u);
    for (const RecPrimitive& p : rend.prims)
        EXPECT_EQ(p.texture, 7);
}
