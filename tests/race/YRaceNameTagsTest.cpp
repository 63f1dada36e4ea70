// The race's name tags drawn by the level's tag pass: four cars of a bare
// race world, the view's own car among them, and the application canvas's
// blocky font on the recording renderer, which records the glyphs' polygons
// and the matrices they are drawn under.
#include "race/YRaceNameTags.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YStr.h"
#include "race/YPlayerView.h"
#include "race/YRaceWorld.h"
#include "scene/YLevel.h"
#include "tests/scene/FrameTestKit.h"
#include "tests/scene/SceneTestKit.h"
#include "tests/support/CanvasFixture.h"
#include "tests/support/PlainRaceHost.h"
#include "vehicles/YCar.h"

namespace {

class TagHost : public FrameHost {
public:
    YNameTagSource* NameTags() override { return tags; }
    YNameTagSource* tags = nullptr;
};

struct Placed {
    const char* name;
    float pos[3];
};

/// A glyph run as the renderer got it: the vertices of the primitives drawn
/// after one LoadMatrix, and that matrix.
struct GlyphRun {
    std::vector<float> matrix;
    std::vector<YRendVertex> vertices;
    uint32_t colour = 0;
};

class RaceNameTagsTest : public ::testing::Test {
protected:
    RaceNameTagsTest()
        : rend(&rendHost), canvas(SolidSet(100, {{4, 4, 0xFFFF0000}}), 256, 24, &rend), pool(&host, &registry),
          level(&host), world(nullptr), tags(canvas.canvas, world)
    {
        host.renderer = &rend;
        host.Attach(pool);
        level.SetPool(&pool);
        host.links.visible = &level.VisibleList();
        host.links.hidden = &level.HiddenList();
        host.clock = 5.0f;
        host.tags = &tags;
        rendHost.hasEnvironment = false;
        EXPECT_EQ(canvas.canvas.LoadSet(CanvasFixture::kFontSet, 0, 1), 1);
        EXPECT_EQ(canvas.canvas.LoadFont(CanvasFixture::kFont, 1, 0), 1);
        tags.font = CanvasFixture::kFont;
        tags.network = true;
        view = level.CreateView(nullptr);
        view->SetViewport(0, 0, 800, 600);
        YMatrix34 id;
        id.SetIdentity();
        view->SetCameraMatrix(id);  // view space is world space
        view->Setup(0);
    }
    ~RaceNameTagsTest() override
    {
        world.cars.clear();
        world.views.clear();
        owner.reset();
        cars.clear();
        for (YSceneNode* n : nodes)
            pool.Free(n);
        level.Close();
    }
    void AddCars(const std::vector<Placed>& placed)
    {
        for (const Placed& p : placed) {
            auto car = std::make_unique<YCar>(nullptr);
            car->driver.name = StrDup(p.name);
            YSceneNode* n = pool.Alloc(false);
            PlaceNode(*n, p.pos[0], p.pos[1], p.pos[2], 1.0f);
            nodes.push_back(n);
            car->node = n;
            world.cars.push_back(car.get());
            cars.push_back(std::move(car));
        }
    }
    /// The view's own player drives car i.
    void OwnCar(int i)
    {
        owner = std::make_unique<YPlayerView>(plain.session, 1);
        owner->view = view;
        owner->car = cars[size_t(i)].get();
        world.views.push_back(owner.get());
    }
    /// The glyph runs of one tag pass, in drawing order.
    std::vector<GlyphRun> Runs() const
    {
        std::vector<GlyphRun> runs;
        size_t matrix = 0, prim = 0;
        for (const RecCall& c : rend.calls) {
            if (c.op == "LoadMatrix") {
                runs.push_back({rend.loadedMatrices[matrix++], {}, 0});
            } else if (c.op == "EndPrimitive") {
                const RecPrimitive& p = rend.prims[prim++];
                if (runs.empty())
                    continue;
                runs.back().vertices.insert(runs.back().vertices.end(), p.vertices.begin(), p.vertices.end());
                if (!p.vertices.empty())
                    runs.back().colour = p.vertices[0].color;
            }
        }
        runs.erase(std::remove_if(runs.begin(), runs.end(), [](const GlyphRun& r) { return r.vertices.empty(); }),
                   runs.end());
        return runs;
    }

    TestHost rendHost;
    RecordingRend rend;
    CanvasFixture canvas;
    TagHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YLevel level;
    YRaceWorld world;
    YRaceNameTags tags;
    YView* view = nullptr;
    std::vector<std::unique_ptr<YCar>> cars;
    PlainRaceSession plain;
    std::unique_ptr<YPlayerView> owner;
    std::vector<YSceneNode*> nodes;
};

/// A view-space point of a vertex drawn under the row-major 4 x 4 matrix.
void ToView(const std::vector<float>& m, const YRendVertex& v, float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] =
            m[size_t(r * 4)] * v.x + m[size_t(r * 4 + 1)] * v.y + m[size_t(r * 4 + 2)] * v.z + m[size_t(r * 4 + 3)];
}

/// Width of the blocky font's text: advances of width + 1, no spacing.
float BlockyTextWidth(const std::string& s)
{
    float w = 0.0f;
    for (char c : s)
        w += float(BlockyWidth(c) + 1);
    return w - 1.0f;  // the last glyph's own width, not its advance
}

}  // namespace

TEST_F(RaceNameTagsTest, TheOtherCarsNamesStandCentredAboveThemOnTheScreenEvenLeftOfAndAboveItsMiddle)
{
    // Car 0 is the view's own; the others left of and below the middle,
    // near (scaled down), right and far, and high above the middle.
    AddCars({{"Own", {0, -2, -15}}, {"Bob", {-6, -1, -20}}, {"Cy", {9, -2, -60}}, {"Deedee", {-1, 6, -40}}});
    OwnCar(0);
    const int32_t depthBefore = canvas.canvas.TransformDepth();
    rend.Forget();
    level.DrawNameTags(view);

    const std::vector<GlyphRun> runs = Runs();
    ASSERT_EQ(runs.size(), 3u) << "the own car has no tag";
    // Farthest first: Cy, Deedee, Bob.
    const Placed expect[3] = {{"Cy", {9, -2, -60}}, {"Deedee", {-1, 6, -40}}, {"Bob", {-6, -1, -20}}};
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(expect[i].name);
        const GlyphRun& r = runs[i];
        // Every glyph is there, unclipped: the run spans the text's width in
        // the tag's own units (the matrix scales x by 1/s).
        float x0 = 1e9f, x1 = -1e9f, yBottom = -1e9f;
        float v0 = 1e9f, v1 = -1e9f;
        for (const YRendVertex& v : r.vertices) {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            float p[3];
            ToView(r.matrix, v, p);
            // Directions from the eye, as the projection sees them.
            v0 = std::min(v0, p[0] / -p[2]);
            v1 = std::max(v1, p[0] / -p[2]);
            yBottom = std::max(yBottom, v.y);
        }
        EXPECT_NEAR(x1 - x0, BlockyTextWidth(expect[i].name), 0.01f);
        // Centred over the car, its bottom edge 3 units above the car.
        const float* c = expect[i].pos;
        EXPECT_NEAR(0.5f * (v0 + v1), c[0] / -c[2], 0.002f);
        float bottom[3];
        YRendVertex low;
        low.x = x0;
        low.y = yBottom;
        low.z = r.vertices[0].z;
        ToView(r.matrix, low, bottom);
        EXPECT_NEAR(bottom[1] / -bottom[2], (c[1] + 3.0f) / -c[2], 0.002f);
    }
    // The colours by car index in the font's byte order: Bob (index 1)
    // red, Cy (2) orange, Deedee (3) violet; opaque a second after sight.
    EXPECT_EQ(runs[2].colour & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_EQ(runs[0].colour & 0x00FFFFFFu, 0x00FFA500u);
    EXPECT_EQ(runs[1].colour & 0x00FFFFFFu, 0x00EE82EEu);
    // The canvas is given back as it was.
    EXPECT_EQ(canvas.canvas.UseTransform(), 1);
    EXPECT_EQ(canvas.canvas.TransformDepth(), depthBefore);
}

TEST_F(RaceNameTagsTest, CarsAreTheWorldsFirstInOrderWithTheirDriversAndPlay)
{
    AddCars({{"A", {0, 0, -10}}, {"B", {0, 0, -10}}, {"C", {0, 0, -10}}, {"D", {0, 0, -10}}, {"E", {0, 0, -10}}});
    cars[2]->rescue.outOfPlay = 1;
    OwnCar(1);
    world.cars.insert(world.cars.begin() + 3, nullptr);  // an empty index keeps its place
    YNameTagCar out[4];
    ASSERT_EQ(tags.TagCars(view, out, 4), 4);
    EXPECT_STREQ(out[0].name, "A");
    EXPECT_EQ(out[0].node, cars[0]->node);
    EXPECT_FALSE(out[0].viewPlayer);
    EXPECT_TRUE(out[1].viewPlayer);
    EXPECT_TRUE(out[2].outOfPlay);
    EXPECT_EQ(out[3].name, nullptr);
    EXPECT_EQ(out[3].node, nullptr);
    // Another view has no own car here; a local race draws no tags.
    YView* other = level.CreateView(nullptr);
    tags.TagCars(other, out, 4);
    EXPECT_FALSE(out[1].viewPlayer);
    world.cars.erase(world.cars.begin() + 3);
    EXPECT_TRUE(tags.NetworkRace());
    tags.network = false;
    EXPECT_FALSE(tags.NetworkRace());
}
