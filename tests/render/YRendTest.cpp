// The renderer interface: the null renderer, the immediate mode and the small
// slots of the base.

#include <gtest/gtest.h>

#include "render/YRendNull.h"
#include "tests/render/RecordingRend.h"

// Checks the renderer interface without a graphics device. Canvas calls go through a YRendNull
// pointer, which holds either the null renderer, with its harmless fixed answers, or a
// RecordingRend that overrides them. For the immediate mode, vertices pass from BeginPrimitive
// through EmitVertex to EndPrimitive, and the recorder keeps the finished vertices and indices for
// comparison. The remaining tests cover base calls that do nothing, event posting and the state
// that Init and Shutdown reset.
TEST(YRendNullTest, CanvasWithoutRendererDrawsNothingAndSeesSixteen)
{
    YRendNull null;
    YRendNull* canvasRenderer = &null;
    EXPECT_EQ(canvasRenderer->GetMaxTextureSize(), 16);
    EXPECT_EQ(canvasRenderer->CreateCanvasTexture(nullptr, 4, 4, 1, 4), kNoTexture);
    EXPECT_EQ(canvasRenderer->BeginQuadBatch(8), 0);
    EXPECT_EQ(canvasRenderer->DrawLine2D(0, 0, 1, 1, 0xFFFFFFFF), 0);
    EXPECT_EQ(canvasRenderer->SetColorPacked(0xFF000000), 0);
    EXPECT_EQ(canvasRenderer->GetTextureBytes(), 0);
}

TEST(YRendNullTest, StartedRendererAnswersTheCanvasSlots)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.Settings().maxTextureSize = 2048;
    YRendNull* canvasRenderer = &rend;
    EXPECT_EQ(canvasRenderer->GetMaxTextureSize(), 2048);
    EXPECT_EQ(canvasRenderer->BeginQuadBatch(3), 3);
    EXPECT_EQ(canvasRenderer->SetColorPacked(0x12345678), 1);
    EXPECT_EQ(rend.CurrentColor(), 0x12345678u);

    // A renderer without a device makes no texture, and says so as the null one does.
    YRend bare(&host);
    // 2 x 2 pixels of 4 bytes fill the 16 bytes exactly, so the refusal comes from the absent
    // device and not from a short buffer.
    uint8_t pixels[16] = {};
    EXPECT_EQ(bare.CreateCanvasTexture(pixels, 2, 2, 0, 4), kNoTexture);
    EXPECT_EQ(bare.CreateTextureFormat(pixels, 2, 2, 0, 4), kNoTexture);
}

// Colour and texture coordinates are current state, copied into each vertex as it is emitted. The
// colour is therefore set once before the primitive, and SetUV has to come before its EmitVertex:
// vertex 5 gets u = 5 * 0.5 = 2.5.
TEST(YRendImmediateTest, QuadsGetTwoTrianglesEach)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.SetColorPacked(0x80112233);
    rend.BeginPrimitive(kPrimQuads, 8);
    for (int i = 0; i < 8; ++i) {
        rend.SetUV(i * 0.5f, 1.0f);
        rend.EmitVertex(float(i), 2.0f * i, 3.0f);
    }
    rend.EndPrimitive();
    ASSERT_EQ(rend.prims.size(), 1u);
    const RecPrimitive& p = rend.prims[0];
    // A quad starting at vertex v becomes the triangles v, v+1, v+2 and v, v+2, v+3, so eight
    // vertices need 8 / 4 * 6 = 12 indices.
    EXPECT_EQ(p.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ASSERT_EQ(p.vertices.size(), 8u);
    EXPECT_EQ(p.vertices[5].x, 5.0f);
    EXPECT_EQ(p.vertices[5].y, 10.0f);
    EXPECT_EQ(p.vertices[5].z, 3.0f);
    EXPECT_EQ(p.vertices[5].u, 2.5f);
    EXPECT_EQ(p.vertices[5].color, 0x80112233u);
}

TEST(YRendImmediateTest, IndexRoomAndLineLoop)
{
    struct Case {
        int type, n, indices;
    };
    // A line loop needs one index more than it has vertices, to return to its start: 5 give 6.
    // Quads need six for four vertices, and the other types listed one for each vertex.
    for (const Case& c : {Case{kPrimLineStrip, 5, 5}, Case{kPrimLineList, 6, 6}, Case{kPrimLineLoop, 5, 6},
                          Case{kPrimTriangleList, 9, 9}, Case{kPrimTriangleStrip, 7, 7}, Case{kPrimTriangleFan, 7, 7},
                          Case{kPrimQuads, 8, 12}})
        EXPECT_EQ(YRend::IndexCountFor(c.type, c.n), c.indices) << c.type;

    TestHost host;
    RecordingRend rend(&host);
    rend.BeginPrimitive(kPrimLineLoop, 3);
    for (int i = 0; i < 3; ++i)
        rend.EmitVertex(float(i), 0, 0);
    rend.EndPrimitive();
    EXPECT_EQ(rend.prims[0].indices, (std::vector<uint16_t>{0, 1, 2, 0}));
}

// The announced count bounds what is written: of five vertices the first three are kept and two
// are refused. The refused count runs on past EndPrimitive, so the stray vertex at the end makes
// it 3.
TEST(YRendImmediateTest, VerticesBeyondTheAnnouncedCountAreRefused)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.BeginPrimitive(kPrimTriangleList, 3);
    for (int i = 0; i < 5; ++i)
        rend.EmitVertex(float(i), 0, 0);
    rend.EndPrimitive();
    EXPECT_EQ(rend.prims[0].vertices.size(), 3u);
    EXPECT_EQ(rend.prims[0].indices.size(), 3u);
    EXPECT_EQ(rend.RefusedCount(), 2);

    // Without an open primitive nothing is written anywhere.
    rend.EmitVertex(1, 2, 3);
    EXPECT_EQ(rend.RefusedCount(), 3);
}

// A back end may supply room for vertices and none for indices. Quads are the telling type here,
// since they would otherwise write six indices.
TEST(YRendImmediateTest, PrimitiveWithoutIndexPointerGetsOnlyVertices)
{
    TestHost host;
    RecordingRend rend(&host, /*withIndices=*/false);
    rend.BeginPrimitive(kPrimQuads, 4);
    for (int i = 0; i < 4; ++i)
        rend.EmitVertex(float(i), 0, 0);
    rend.EndPrimitive();
    EXPECT_EQ(rend.prims[0].vertices.size(), 4u);
    EXPECT_TRUE(rend.prims[0].indices.empty());
}

TEST(YRendBaseTest, ReservedSlotsDoNothing)
{
    TestHost host;
    RecordingRend rend(&host);
    EXPECT_EQ(rend.Reserved49(7), 0);
    rend.PassHookA();
    rend.PassHookB();
    rend.PassHookC();
    rend.Reserved72();
    rend.Reserved81(1, 2, 3, 4);
    rend.Reserved90();
    EXPECT_TRUE(rend.calls.empty());
    // Both outputs start with values other than the expected ones, so the null and the 0 show that
    // the call itself resets them even though it locks nothing.
    void* data = &rend;
    int stride = 9;
    EXPECT_EQ(rend.LockVertexArray(0, 0, 2, 0, 16, &data, &stride), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(stride, 0);
}

// Event 0 is not posted: the queue yields 3020 first and is then empty.
TEST(YRendBaseTest, PostAppEventPostsWithZeroParameters)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.PostAppEvent(0);
    rend.PostAppEvent(3020);
    YEvent ev;
    ASSERT_EQ(host.events.Get(ev), 1);
    EXPECT_EQ(ev.id, 3020u);
    EXPECT_EQ(ev.wParam, 0u);
    EXPECT_EQ(ev.lParam, 0u);
    EXPECT_EQ(host.events.Get(ev), 0);
}

TEST(YRendBaseTest, LifecycleFlags)
{
    TestHost host;
    RecordingRend rend(&host);
    // Construction: nothing started, the defaults of the record.
    EXPECT_EQ(rend.IsStarted(), 0);
    EXPECT_EQ(rend.IsInitialised(), 0);
    EXPECT_EQ(rend.MaterialColor()[0], 1.0f);
    EXPECT_EQ(rend.MaterialColor()[3], 1.0f);
    EXPECT_EQ(rend.SampleCount(), 1);

    // A started renderer with a selected mode: Init clears all three flags.
    rend.modeList = {{640, 480, 32, 60, 1}, {800, 600, 32, 60, 1}};
    rend.AddAdapter(new YRendAdapter());
    ASSERT_EQ(rend.Start(nullptr, 800, 600, 32, 60, 1), 1);
    ASSERT_EQ(rend.IsStarted(), 1);
    ASSERT_EQ(rend.SelectedMode(), 1);
    // Set by hand so that the 0 after Init shows a reset and not a flag that was never raised.
    rend.m_initialised = 1;
    rend.Init();
    EXPECT_EQ(rend.IsStarted(), 0);
    EXPECT_EQ(rend.SelectedMode(), 0);
    EXPECT_EQ(rend.IsInitialised(), 0);

    // Shutdown clears only the initialised flag.
    ASSERT_EQ(rend.Start(nullptr, 800, 600, 32, 60, 1), 1);
    rend.m_initialised = 1;
    rend.Shutdown();
    EXPECT_EQ(rend.IsInitialised(), 0);
    EXPECT_EQ(rend.IsStarted(), 1);
    EXPECT_EQ(rend.SelectedMode(), 1);
}
