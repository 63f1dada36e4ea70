// Batch rendering of queued geometry, sprites, tyre tracks, shadows and
// widget items, on the fake driver.

#include <gtest/gtest.h>

#include "render/gl/YRendGL.h"
#include "tests/gl/FakeGL.h"
#include "tests/gl/GLRendHost.h"

namespace {

using namespace plat;

// Each test gets its own renderer, whose GL calls go to the fake driver and are recorded as text
// and arguments. A test queues items, runs a pass and then compares the recorded calls.
class GLBatchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakegl::Install(rend.Gl());
        rend.ReadSettings(0);
        YRendGLCaps& c = rend.Caps();
        // The capabilities and the unit count are set after the settings are read, so the reading
        // cannot replace them. Tests that need a lesser driver switch single flags off again.
        c.hasVertexArrays = c.hasCoreVertexArrays = c.hasDrawElements = c.hasDrawArrays = 1;
        c.multitextureMode = 1;
        rend.Settings().textureUnits = 2;
        // Material() uses texture 1, so the host has to know that texture; it gets one frame, 10.
        host.frames[1] = {10};
        rend.ClearQueues();
    }
    FakeGL& g() { return FakeGL::Get(); }
    // Materials made here differ only in their kind, so a test picks the way an item is drawn
    // through that number.
    int Material(int kind)
    {
        YMaterialDesc d;
        d.Init();
        d.kind = kind;
        d.texture = 1;
        return rend.FindOrAddMaterial(d);
    }
    /// Queues one range of the geometry below with the material.
    void Queue(int material, uint32_t flags = YRend::kPass0Flag, float opacity = 1.0f, const void* colors = nullptr,
               int matrix = 0, int groupCount = 3)
    {
        YRangeRecord r;
        r.groupCount = static_cast<uint16_t>(groupCount);
        r.vertexCount = 8;
        r.materialId = 0;
        YRendArrays arrays;
        arrays.colors = colors;
        // The range says material 0, which is an index into this list; the list turns it into the
        // renderer's own material index.
        const int32_t remap[1] = {material};
        rend.QueueTriangles(1, remap, 1, &r, groups, indices, positions, uv, nullptr, &arrays, matrix, flags, opacity);
    }
    std::vector<std::string> Draws() const { return FakeGL::Get().Trace({"glDrawElements", "glBegin"}); }

    // The host is declared before the renderer, which takes its address, so it is built first and
    // destroyed last.
    GLRendHost host;
    YRendGL rend{&host};
    // Each group is a primitive type and an index count. Type 2 comes out as GL_TRIANGLES and type
    // 3 as GL_TRIANGLE_STRIP, and 3 + 6 + 4 uses up the 13 indices below.
    YPrimGroup groups[3] = {{2, 3, {}}, {2, 6, {}}, {3, 4, {}}};
    uint16_t indices[13] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 5, 6, 7};
    float positions[24] = {};
    float uv[16] = {};
};

TEST_F(GLBatchesTest, TriangleGroupsOfAnItemDrawAsOneRun)
{
    Queue(Material(3));
    rend.RenderPassSetup(nullptr, 0, 0);
    // The trace reads mode, count, index type: 4 is GL_TRIANGLES, 5 is GL_TRIANGLE_STRIP and 5123
    // is GL_UNSIGNED_SHORT. The two triangle groups of 3 and 6 indices follow each other and join
    // into one call of 9; the strip cannot join them.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"glDrawElements 4 9 5123", "glDrawElements 5 4 5123"}));
    // This counts items, not GL calls: one item took two draws.
    EXPECT_EQ(rend.DrawnItems(), 1);
    // Every client array is off again afterwards.
    int enabled = 0;
    for (const FakeCall& c : g().calls)
        enabled += c.name == "glEnableClientState" ? 1 : (c.name == "glDisableClientState" ? -1 : 0);
    EXPECT_EQ(enabled, 0);
}

TEST_F(GLBatchesTest, WithoutDrawElementsGroupsGoElementByElement)
{
    rend.Caps().hasDrawElements = 0;
    Queue(Material(3));
    rend.RenderPassSetup(nullptr, 0, 0);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"glBegin 4", "glBegin 5"}));
    // Triangles still share one glBegin, so 9 elements go into the first and the strip's 4 into
    // the second.
    EXPECT_EQ(g().Calls("glArrayElement").size(), 13u);
}

TEST_F(GLBatchesTest, TheSameColourArrayIsNotGivenTwice)
{
    float colors[32] = {};
    const int m = Material(3);
    Queue(m, YRend::kPass0Flag, 1.0f, colors);
    Queue(m, YRend::kPass0Flag, 1.0f, colors);
    rend.RenderPassSetup(nullptr, 0, 0);
    EXPECT_EQ(rend.DrawnItems(), 2);
    const auto pointers = g().Calls("glColorPointer");
    ASSERT_EQ(pointers.size(), 1u);
    // Floats ("floatColor"), three of them: the kind's pass has no alpha.
    EXPECT_EQ(pointers[0].args, (std::vector<double>{3, GL_FLOAT, 16, 1}));
    // Both items use the same positions, so these too are given only once.
    EXPECT_EQ(g().Calls("glVertexPointer").size(), 1u);
}

TEST_F(GLBatchesTest, ConstantColourIsSentAgainAfterOtherDrawing)
{
    const int m = Material(3);
    Queue(m);
    rend.RenderPassSetup(nullptr, 0, 0);
    const size_t first = g().Calls("glColor4ubv").size();
    // An immediate primitive in between changes the current colour.
    rend.BeginPrimitive(kPrimTriangleList, 3);
    for (int i = 0; i < 3; ++i)
        rend.EmitVertex(0, 0, 0);
    rend.EndPrimitive();
    // The queue was not cleared, so the same item is drawn a second time. If the renderer still
    // trusted the colour it sent first, the item would take the colour left by the triangle.
    rend.RenderPassSetup(nullptr, 0, 0);
    EXPECT_GT(g().Calls("glColor4ubv").size(), first);
}

TEST_F(GLBatchesTest, SortedItemsTakeTheAlphaFactorOnce)
{
    const float c[4] = {1.0f, 1.0f, 1.0f, 200.0f / 255.0f};
    rend.SetMaterialColor(c);
    Queue(Material(25), YRend::kPass0Flag, 0.5f);
    rend.RenderSortedBatches(nullptr, 0, 0);
    const auto colors = g().Calls("glColor4ubv");
    ASSERT_FALSE(colors.empty());
    // 200 times the opacity of 0.5 is 100. A second use of the factor would give 50, so both the
    // colour sent and the colour stored in the item are checked.
    EXPECT_EQ(colors.back().args[3], 100);
    EXPECT_EQ(rend.DrawItems()[0].color >> 24, 100u);
    // Unlike the first pass, the sorted pass does not join the two triangle groups.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"glDrawElements 4 3 5123", "glDrawElements 4 6 5123",
                                                 "glDrawElements 5 4 5123"}));
}

TEST_F(GLBatchesTest, DepthSortedKindsWaitForTheBucketsAndKind33ForNoTextures)
{
    // A glass material's chain is left to the sorted pass.
    const int glass = Material(15);
    YRendPool<YDrawItem, 512>& items = rend.DrawItems();
    const int i = items.Add();
    items[i].range.groupCount = 1;
    // The item keeps the addresses of the fixture's arrays, so they have to live until the pass
    // has run.
    items[i].groups = groups;
    items[i].indices = indices;
    items[i].positions = positions;
    items[i].uv0 = uv;
    items[i].material = glass;
    // The item is linked in by hand: the material points to the head of its chain, and the
    // material must also be listed for the pass, or the pass would have no reason to look at it.
    rend.Material(glass).firstItem = i;
    rend.ListMaterialForPass(glass, 0);
    rend.RenderPassSetup(nullptr, 0, 0);
    EXPECT_TRUE(Draws().empty());

    rend.ClearQueues();
    Queue(Material(33), YRend::kPass0Flag, 1.0f, nullptr, 0, 1);
    rend.RenderPassSetup(nullptr, 0, 0);
    EXPECT_TRUE(Draws().empty());
    host.texturesActive = false;
    // The same queued item is drawn now that the host reports textures as inactive; the earlier
    // pass skipped it without removing it.
    rend.RenderPassSetup(nullptr, 0, 0);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"glDrawElements 4 3 5123"}));
}

TEST_F(GLBatchesTest, ProcessorTransformOnlyWhenTheMatrixIsNotLoaded)
{
    YMatrix34 t;
    t.SetIdentity();
    // Elements 9 to 11 hold the translation, here (1, 2, 3).
    t.m[9] = 1.0f;
    t.m[10] = 2.0f;
    t.m[11] = 3.0f;
    rend.SetModelMatrix(t, 0);
    const int moved = rend.StoreCurrentMatrix();
    rend.SelectMatrix(moved);
    Queue(Material(3), YRend::kPass0Flag | 0x4000, 1.0f, nullptr, moved, 1);
    rend.RenderPassSetup(nullptr, 0, 0);
    // Here the vertices stay in their arrays and GL applies the matrix, so the indexed call is
    // used.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"glDrawElements 4 3 5123"}));

    // The sorted pass always transforms on the processor.
    g().Forget();
    rend.ClearQueues();
    rend.SetStackDepth(0);
    rend.SetModelMatrix(t, 0);
    const int again = rend.StoreCurrentMatrix();
    rend.SelectMatrix(again);
    Queue(Material(25), YRend::kPass0Flag | 0x4000, 0.5f, nullptr, again, 1);
    rend.RenderSortedBatches(nullptr, 0, 0);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"glBegin 4"}));
    const auto v = g().Calls("glVertex3fv");
    ASSERT_EQ(v.size(), 3u);
    // The fixture's positions are all zero, so a transformed vertex is the translation itself.
    EXPECT_EQ(v[0].args, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(rend.LoadedMatrix(), 0);
}

TEST_F(GLBatchesTest, AlphaFactorOutsideZeroToOneIsClamped)
{
    const float c[4] = {1.0f, 1.0f, 1.0f, 200.0f / 255.0f};
    rend.SetMaterialColor(c);
    struct Case {
        float opacity;
        // The product is clamped, not the opacity: 3.0 times 200 is 600 and becomes 255, where
        // clamping the opacity first would give 200. An opacity of 0.25 gives 50.
        uint32_t alpha;
    } cases[] = {{-0.5f, 0}, {-1e30f, 0}, {3.0f, 255}, {0.25f, 50}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.opacity);
        // The queue is emptied for each case so that item 0 is the one just queued.
        rend.ClearQueues();
        g().Forget();
        Queue(Material(25), YRend::kPass0Flag, k.opacity);
        rend.RenderSortedBatches(nullptr, 0, 0);
        EXPECT_EQ(rend.DrawItems()[0].color >> 24, k.alpha);
    }
}

TEST_F(GLBatchesTest, ProcessorTransformReadsOnlyTheItemsVertices)
{
    YMatrix34 t;
    t.SetIdentity();
    rend.SetModelMatrix(t, 0);
    const int m = rend.StoreCurrentMatrix();
    // Vertices 2..4 are the item's; the second group names vertex 7, the
    // third vertex 1: both outside its range.
    const YPrimGroup g3[3] = {{2, 3, {}}, {2, 3, {}}, {2, 3, {}}};
    const uint16_t idx[9] = {2, 3, 4, 2, 3, 7, 1, 3, 4};
    float pos[24];
    // Vertex v holds 3v, 3v + 1, 3v + 2, so a value shows which vertex was read: vertex 2 is (6,
    // 7, 8) and vertex 4 is (12, 13, 14).
    for (int i = 0; i < 24; ++i)
        pos[i] = float(i);
    YRangeRecord r;
    r.groupCount = 3;
    r.firstVertex = 2;
    r.vertexCount = 3;
    YRendArrays arrays;
    const int32_t remap[1] = {Material(25)};
    rend.QueueTriangles(1, remap, 1, &r, g3, idx, pos, uv, nullptr, &arrays, m, YRend::kPass0Flag | 0x4000, 1.0f);
    rend.RenderSortedBatches(nullptr, 0, 0);
    // A group with one index outside the range is left out whole; its other vertices are not sent
    // either, so only the first group's three remain.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"glBegin 4"}));
    const auto v = g().Calls("glVertex3fv");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].args, (std::vector<double>{6, 7, 8}));
    EXPECT_EQ(v[2].args, (std::vector<double>{12, 13, 14}));
}

TEST_F(GLBatchesTest, SortedSpritesMoveTowardsTheViewerByTheirMode)
{
    const int m = Material(4);
    const float color[4] = {1, 1, 1, 1};
    const float p[3] = {0, 0, -10};
    const float q[3] = {0, 0, 0};
    rend.QueueSprite(m, color, 8, 1.0f, p, q, 0, 0, 0);
    rend.QueueSprite(m, color, 5, 1.0f, p, q, 0, 0, 0);
    rend.QueueSprite(m, color, 3, 1.0f, p, q, 0, 0, 0);
    rend.FlushSprites();
    rend.RenderSortedBatches(nullptr, 0, 1);
    // Mode 8 moves the sprite by 0.2 towards z = 0, mode 5 leaves it in place and mode 3 moves it
    // by 0.1. The new position is written into the queued sprite itself.
    EXPECT_FLOAT_EQ(rend.Sprites()[0].p[2], -9.8f);
    EXPECT_FLOAT_EQ(rend.Sprites()[1].p[2], -10.0f);
    EXPECT_FLOAT_EQ(rend.Sprites()[2].p[2], -9.9f);
    EXPECT_EQ(g().Calls("glBegin").size(), 3u);
}

TEST_F(GLBatchesTest, OverlayPassesDrawNoTracksOrShadows)
{
    float pos[12] = {}, uvs[8] = {}, cols[16] = {};
    YRendPool<YArrayDraw, 512>& draws = rend.ArrayDraws();
    YArrayDraw& d = draws[draws.Add()];
    d.type = 1;
    d.vertexCount = 4;
    d.positions = pos;
    d.uvs = uvs;
    d.colors = cols;
    // The words go in pairs of texture and vertex count: 3 vertices with texture 7, then none with
    // texture 8. The empty run draws nothing and does not bind its texture, so 7 is still bound at
    // the end.
    const uint16_t runs[4] = {7, 3, 8, 0};
    YRendShadows shadows;
    shadows.mode = 1;
    shadows.vertexCount = 3;
    shadows.positions = pos;
    shadows.uvs = uvs;
    shadows.colors = cols;
    shadows.runs = runs;
    shadows.runWords = 4;
    host.shadows = &shadows;

    rend.RenderSortedBatches(nullptr, 1, 0);
    EXPECT_TRUE(g().Calls("glDrawArrays").empty());
    rend.RenderSortedBatches(nullptr, 0, 0);
    // The track is a strip of 4 vertices and comes before the shadow's 3 triangle vertices.
    EXPECT_EQ(g().Trace({"glDrawArrays"}), (std::vector<std::string>{"glDrawArrays 5 0 4", "glDrawArrays 4 0 3"}));
    // The shadows' runs bind their own textures.
    EXPECT_EQ(rend.BoundTexture(), 7);

    // Shadows switched off, or without vertices, are not drawn.
    g().Forget();
    shadows.mode = 0;
    rend.DrawArrayB(0);
    shadows.mode = 1;
    shadows.vertexCount = 0;
    // The runs still name 3 vertices, but a vertex count of 0 stops the drawing before they are
    // followed.
    rend.DrawArrayB(0);
    EXPECT_TRUE(g().Calls("glDrawArrays").empty());
}

TEST_F(GLBatchesTest, WidgetItemsDrawThroughTheCanvasTransform)
{
    const float size[2] = {10.0f, 5.0f};
    const float source[4] = {0.0f, 0.0f, 20.0f, 10.0f};
    // The renderer hands this address to the host unchanged, so the object behind it can be of any
    // type.
    int widget = 0;
    rend.QueueDrawItem(size, source, 0.5f, &widget, 0, 0);
    rend.RenderSortedBatches(nullptr, 0, 1);
    ASSERT_EQ(host.widgetCalls.size(), 1u);
    const GLRendHost::WidgetCall& w = host.widgetCalls[0];
    EXPECT_EQ(w.widget, &widget);
    // The size of 10 by 5 is half of the 20 by 10 source, so the scale comes out as 1 and the
    // origin lies at (-10, -5), which centres the widget.
    EXPECT_FLOAT_EQ(w.dx, -10.0f);
    EXPECT_FLOAT_EQ(w.dy, -5.0f);
    EXPECT_FLOAT_EQ(w.sx, 1.0f);
    EXPECT_FLOAT_EQ(w.sy, 1.0f);
    EXPECT_FLOAT_EQ(w.alpha, 0.5f);
    EXPECT_EQ(rend.BlendMode(), kBlendSrcAlphaInvSrcAlpha);
}

}  // namespace
