// The level's frame render through a recording renderer: one view's calls
// in the order of the frame's steps, the sky before or after the opaque pass,
// the grey frame with rendering off, the overlay pass, the visible-node array
// past 2000 nodes, node priming, and the portal mask bits.
#include <algorithm>

#include "scene/YLevel.h"
#include "scene/YNodeOwner.h"
#include "scene/YPortalMask.h"
#include "scene/YView.h"
#include "scene/YViewOwner.h"
#include "tests/scene/FrameTestKit.h"
#include "tests/scene/SceneTestKit.h"

namespace {

class LevelRenderTest : public ::testing::Test {
protected:
    LevelRenderTest() : rend(&rendHost), pool(&host, &registry), level(&host)
    {
        host.renderer = &rend;
        host.log = &rend;
        host.Attach(pool);
        level.SetPool(&pool);
        host.links.visible = &level.VisibleList();
        host.links.hidden = &level.HiddenList();
        rendHost.hasEnvironment = false;
    }
    ~LevelRenderTest() override { level.Close(); }

    /// A top-level node with a logging visual, 10 m in front of the default
    /// view's camera.
    YSceneNode* AddNode(const char* name, float x = 0.0f)
    {
        YSceneNode* n = pool.Alloc(false);
        n->SetVisual(new RecVisual(&host, name ? &rend : nullptr, name ? name : ""));
        PlaceNode(*n, x, 0.0f, -10.0f, 1.0f);
        level.AddNode(n, false);
        return n;
    }
    YView* AddView()
    {
        YView* v = level.CreateView(nullptr);
        v->SetViewport(0, 0, 100, 100);
        return v;
    }

    TestHost rendHost;
    FrameRend rend;
    FrameHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YLevel level;
};

using Trace = std::vector<std::string>;

// One view, nothing fading: the opaque pass, then the sky, then the blended
// pass; a network pump between the longer steps.
const Trace kOneView = {
    "Pump",                               // 1
    "Pump",                               // 3: overlay nodes placed
    "Clear 1 1",                          // 4
    "Setup2D 0",     "SetView3D 75 0.2",  // 6.11 the view's set-up
    "Update A",      "Pump",              // 6.14 cull
    "Pump",                               // 6.15 light changes
    "PrepareDraw A", "Pump",              // 6.16 update pass
    "Draw A",        "Pump",              // 6.17 draw pass
    "PassSetup 0 0", "Batches 0 0",
    "PassSetup 0 1",          // 6.18
    "Sky 1",         "Pump",  // 6.19
    "Pump",          "Pump",  // 6.21 weather, tracks
    "Batches 0 1",            // 6.24
    "ScreenQuad",    "Pump",  // 6.27
    "Clear 0 1",              // 7
    "Pump",                   // 9
};

}  // namespace

TEST_F(LevelRenderTest, OneViewFollowsTheStepOrder)
{
    AddNode("A");
    AddView();
    EXPECT_EQ(level.Render(), 1);
    EXPECT_EQ(rend.FrameTrace(), kOneView);
    EXPECT_FLOAT_EQ(host.drawDistance, 900.0f);
}

TEST_F(LevelRenderTest, FadingDistanceDrawsTheSkyFirstAndSetsTheFadeDistance)
{
    AddNode("A");
    AddView();
    host.alphaDistance = 0.7f;
    host.viewDistance = 500.0f;
    level.Render();
    Trace expected = kOneView;
    expected.erase(std::find(expected.begin(), expected.end(), "Sky 1"));
    expected.insert(std::find(expected.begin(), expected.end(), "Update A"), "Sky 0");
    EXPECT_EQ(rend.FrameTrace(), expected);
    EXPECT_FLOAT_EQ(host.drawDistance, 500.0f);
    EXPECT_NEAR(host.inverseFadeDistance, 1.0f / (0.3f * 500.0f), 1e-6f);
}

TEST_F(LevelRenderTest, InactiveViewsAreSkippedAndEachActiveViewIsDrawnInTurn)
{
    AddNode("A");
    YView* off = AddView();
    off->enabled = 0;
    AddView();
    AddView();
    level.Render();
    const Trace t = rend.FrameTrace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "Update A"), 2);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Draw A"), 2);
    EXPECT_EQ(std::count(t.begin(), t.end(), "ScreenQuad"), 2);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Clear 1 1"), 1) << "one clear for the frame";
}

namespace {

/// A player view with nothing but a screen flash.
class FlashOwner : public YViewOwner {
public:
    explicit FlashOwner(float f) : flash(f) {}
    bool IsSpecialCamera() override { return false; }
    bool IsMirrorView() override { return false; }
    int CurrentCamera() override { return 0; }
    bool PartnerRearViewShow(int*) override { return false; }
    void TargetDirection(float out[3]) override { out[0] = out[1] = out[2] = 0.0f; }
    float FlashAmount() override { return flash; }
    float flash;
};

}  // namespace

TEST_F(LevelRenderTest, TheTintFollowsThePlayerFlashOfTheViewBeingDrawn)
{
    AddNode("A");
    FlashOwner bright(0.6f), dark(0.0f);
    // One view: the frame takes its player's flash, and its set-up passes
    // no overlay flag.
    YView* first = AddView();
    first->SetPlayerView(&bright);
    rend.Settings().tint = 0.25f;
    level.Render();
    EXPECT_FLOAT_EQ(rend.Settings().tint, 0.6f);
    Trace t = rend.FrameTrace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "Setup2D 1"), 0);
    // Two views: each is set up with the flag exactly when its own player
    // flashes, and the last one drawn leaves its tint.
    struct {
        const char* name;
        FlashOwner* second;
        Trace setups;
        float tint;
    } rows[] = {
        {"second without flash", &dark, {"Setup2D 1", "Setup2D 0"}, 0.0f},
        {"both flashing", &bright, {"Setup2D 1", "Setup2D 1"}, 0.6f},
    };
    YView* second = AddView();
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        second->SetPlayerView(r.second);
        rend.Forget();
        level.Render();
        Trace setups;
        for (const std::string& line : rend.FrameTrace())
            if (line.rfind("Setup2D", 0) == 0)
                setups.push_back(line);
        EXPECT_EQ(setups, r.setups);
        EXPECT_FLOAT_EQ(rend.Settings().tint, r.tint);
    }
    // A view without a player has no flash.
    second->SetPlayerView(nullptr);
    first->SetPlayerView(nullptr);
    level.Render();
    EXPECT_FLOAT_EQ(rend.Settings().tint, 0.0f);
}

TEST_F(LevelRenderTest, RenderingOffFillsEveryActiveViewWithDarkGrey)
{
    AddNode("A");
    AddView();
    level.SetRenderEnabled(0);
    level.Render();
    EXPECT_EQ(rend.FrameTrace(), (Trace{"Pump", "Setup2D 0", "SetView3D 75 0.2", "ScreenQuad"}));
    ASSERT_EQ(rend.prims.size(), 1u);
    ASSERT_EQ(rend.prims[0].vertices.size(), 4u);
    EXPECT_EQ(rend.prims[0].vertices[0].color, 0xFF333333u);
}

TEST_F(LevelRenderTest, OverlayPassDrawsTheOverlayNodeWithItsOwnProjection)
{
    AddNode("A");
    YView* v = AddView();
    YSceneNode* arrow = pool.Alloc(false);
    arrow->SetVisual(new RecVisual(&host, &rend, "O"));
    v->SetOverlayNode(arrow);
    level.Render();
    const Trace t = rend.FrameTrace();
    const auto depthClear = std::find(t.begin(), t.end(), "Clear 0 1");
    ASSERT_NE(depthClear, t.end());
    EXPECT_EQ(std::find(t.begin(), depthClear, "Draw O"), depthClear) << "not drawn with the scene";
    const Trace overlay(depthClear + 1, t.end());
    EXPECT_EQ(overlay, (Trace{"SetView3D 30 100", "Update O", "PrepareDraw O", "Draw O", "PassSetup 1 0",
                              "PassSetup 1 1", "Batches 1 0", "Batches 1 1", "Pump"}));
    EXPECT_TRUE(arrow->flags & YSceneNode::kOverlay);
    EXPECT_TRUE(arrow->flags & YSceneNode::kBackground);
    EXPECT_TRUE(arrow->flags & YSceneNode::kHidden) << "hidden from the level's passes again";
    const float ambient[3] = {0.2f, 0.6f, 0.4f};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(host.ambientColor[k], ambient[k]) << "ambient restored";
}

// A player view's answers, and the inside-view calls it gets.
class InsideLog : public YViewOwner {
public:
    InsideLog(std::string* log, const char* name) : m_log(log), m_name(name) {}
    bool IsSpecialCamera() override { return false; }
    bool IsMirrorView() override { return false; }
    int CurrentCamera() override { return 0; }
    bool PartnerRearViewShow(int*) override { return false; }
    void TargetDirection(float out[3]) override { out[0] = out[1] = out[2] = 0.0f; }
    void SetInsideView(int value) override { *m_log += m_name + std::to_string(value) + " "; }

private:
    std::string* m_log;
    std::string m_name;
};

TEST_F(LevelRenderTest, BeforeEachViewEveryPlayerViewLearnsWhetherItIsItsOwn)
{
    std::string log;
    InsideLog a(&log, "A"), b(&log, "B");
    YView* va = AddView();
    YView* vb = AddView();
    va->SetPlayerView(&a);
    vb->SetPlayerView(&b);
    level.Render();
    EXPECT_EQ(log, "A1 B0 A0 B1 ");
    va->SetPlayerView(nullptr);
    vb->SetPlayerView(nullptr);
}

namespace {

/// A player view with a camera number, a followed car and a backward look.
class CameraOwner : public YViewOwner {
public:
    bool IsSpecialCamera() override { return camera >= 4 && camera <= 9; }
    bool IsMirrorView() override { return false; }
    int CurrentCamera() override { return camera; }
    bool PartnerRearViewShow(int*) override { return false; }
    void TargetDirection(float out[3]) override { out[0] = out[1] = out[2] = 0.0f; }
    YSceneNode* FollowedCarNode() override { return car; }
    bool SharesFirstCamera() override { return camera == 4; }
    bool ZoomsWithFieldOfView() override { return camera >= 6 && camera <= 9; }
    bool LooksBack() override { return back; }
    int camera = 0;
    YSceneNode* car = nullptr;
    bool back = false;
};

}  // namespace

// Each player view: camera 4 takes the first player's camera and field of
// view; cameras 6 to 9 zoom by 60 / field of view, which scales the draw
// distance; looking back draws to the rear distance; the cars are shown for
// each view with its own car named.
TEST_F(LevelRenderTest, EachViewTakesItsCameraModesZoomRearDistanceAndCars)
{
    AddNode("A");
    host.viewDistance = 900.0f;
    host.viewDistanceRear = 300.0f;
    YSceneNode carA, carB;
    CameraOwner a, b;
    a.car = &carA;
    b.car = &carB;
    YView* va = AddView();
    YView* vb = AddView();
    va->SetPlayerView(&a);
    vb->SetPlayerView(&b);
    YMatrix34 firstCamera;
    firstCamera.SetIdentity();
    firstCamera.m[9] = 5.0f;
    va->SetCameraMatrix(firstCamera);
    va->fov = 30.0f;
    vb->fov = 90.0f;
    const struct {
        const char* name;
        int cameraA, cameraB;
        bool backB;
        float distanceA, distanceB;
        bool bSharesA;
    } rows[] = {
        {"plain cameras", 0, 0, false, 900.0f, 900.0f, false},
        {"a zooms at 30 degrees", 8, 0, false, 900.0f * 2.0f, 900.0f, false},
        {"b looks back", 0, 1, true, 900.0f, 300.0f, false},
        {"b shares a's camera", 0, 4, false, 900.0f, 900.0f, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        a.camera = r.cameraA;
        b.camera = r.cameraB;
        b.back = r.backB;
        vb->fov = 90.0f;
        YMatrix34 own;
        own.SetIdentity();
        vb->SetCameraMatrix(own);
        host.drawDistances.clear();
        host.carsShownFor.clear();
        level.Render();
        ASSERT_EQ(host.drawDistances.size(), 2u);
        EXPECT_FLOAT_EQ(host.drawDistances[0], r.distanceA);
        EXPECT_FLOAT_EQ(host.drawDistances[1], r.distanceB);
        EXPECT_EQ(vb->fov, r.bSharesA ? 30.0f : 90.0f);
        EXPECT_EQ(vb->camera.m[9], r.bSharesA ? 5.0f : 0.0f);
        EXPECT_EQ(host.carsShownFor, (std::vector<const YSceneNode*>{&carA, &carB}));
    }
    va->SetPlayerView(nullptr);
    vb->SetPlayerView(nullptr);
}

namespace {

/// A car as the visibility pass sees it.
class SightOwner : public YNodeOwner {
public:
    void AttachNode(YSceneNode*) override {}
    void SetPoseMatrix(const YMatrix34&) override {}
    bool IsKindOf(int32_t type) const override { return type == 4; }
    uint32_t EntityFlags() const override { return 0; }
    bool ShadowClip(float*, float*) const override { return false; }
    YCarSight* Sight() override { return &sight; }
    YCarSight sight{1.0f, 0.0f, 0.0f};
};

/// A player view following a car node.
class Follower : public InsideLog {
public:
    Follower(std::string* log, YSceneNode* car) : InsideLog(log, ""), m_car(car) {}
    YSceneNode* FollowedCarNode() override { return m_car; }

private:
    YSceneNode* m_car;
};

}  // namespace

// Every view writes each car's visibility values: the clock when it is in
// the view, the nearest camera and the nearest other followed car.
TEST_F(LevelRenderTest, EveryViewKeepsEachCarsSeenTimeAndNearestCameraAndFollowedCar)
{
    SightOwner seen, unseen;
    YSceneNode* a = AddNode("C1");  // 10 ahead of the first camera
    YSceneNode* b = AddNode("C2");
    PlaceNode(*b, 500.0f, 0.0f, 0.0f, 1.0f);  // beside both cameras
    a->SetOwner(&seen);
    b->SetOwner(&unseen);
    host.cars = {a, b};
    std::string log;
    Follower fa(&log, a), fb(&log, b);
    YView* va = AddView();
    YView* vb = AddView();
    ASSERT_TRUE(vb->SetPosition(0.0f, 0.0f, 30.0f));
    va->SetPlayerView(&fa);
    vb->SetPlayerView(&fb);
    host.clock = 12.5f;
    level.Render();
    EXPECT_EQ(seen.sight.seenTime, 12.5f);
    EXPECT_EQ(unseen.sight.seenTime, 1.0f) << "never in a view";
    EXPECT_FLOAT_EQ(seen.sight.cameraDist2, 100.0f);
    EXPECT_FLOAT_EQ(unseen.sight.cameraDist2, 250000.0f);
    // Each is nearest to the other's followed car, never to its own.
    EXPECT_FLOAT_EQ(seen.sight.viewedCarDist2, 250100.0f);
    EXPECT_FLOAT_EQ(unseen.sight.viewedCarDist2, 250100.0f);
    // Nobody follows a car: the far start values.
    va->SetPlayerView(nullptr);
    vb->SetPlayerView(nullptr);
    host.clock = 13.0f;
    level.Render();
    EXPECT_EQ(seen.sight.seenTime, 13.0f);
    EXPECT_EQ(seen.sight.viewedCarDist2, 1e11f);
    a->SetOwner(nullptr);
    b->SetOwner(nullptr);
}

TEST_F(LevelRenderTest, AnOverlayNodeNotShownIsNotDrawn)
{
    AddNode("A");
    YView* v = AddView();
    YSceneNode* arrow = pool.Alloc(false);
    arrow->SetVisual(new RecVisual(&host, &rend, "O"));
    v->SetOverlayNode(arrow);
    v->ShowOverlay(0);
    level.Render();
    const Trace t = rend.FrameTrace();
    EXPECT_EQ(std::find(t.begin(), t.end(), "Draw O"), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), "SetView3D 30 100"), t.end());
    v->ShowOverlay(1);
    level.Render();
    const Trace shown = rend.FrameTrace();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Draw O"), shown.end());
}

TEST_F(LevelRenderTest, PreviewDrawsTheReducedSequenceWithoutSkyOrPumps)
{
    AddNode("A");
    YView* v = AddView();
    host.alphaDistance = 0.5f;
    EXPECT_EQ(level.RenderPreview(v), 1);
    EXPECT_EQ(rend.FrameTrace(),
              (Trace{"Setup2D 0", "SetView3D 75 0.2", "Update A", "Clear 0 1", "PrepareDraw A", "Draw A",
                     "PassSetup 0 0", "Batches 0 0", "PassSetup 0 1", "Batches 0 1", "ScreenQuad"}));
    EXPECT_FLOAT_EQ(v->zoom, 10.0f);
    EXPECT_FLOAT_EQ(v->inverseZoom, 0.1f);
    EXPECT_FLOAT_EQ(host.drawDistance, 900.0f);
    EXPECT_NEAR(host.inverseFadeDistance, 1.0f / 450.0f, 1e-7f);
}

TEST_F(LevelRenderTest, VisibleNodeArrayGrowsPastTwoThousand)
{
    for (int i = 0; i < 2300; ++i)
        AddNode(nullptr, 0.001f * static_cast<float>(i));
    YView* v = AddView();
    level.CollectVisibleNodes(v);
    EXPECT_EQ(level.VisibleNodeCount(), 2300);
}

TEST_F(LevelRenderTest, PrimeNodesNeedsAViewAndUpdatesEveryNodeForced)
{
    YSceneNode* a = AddNode("A");
    YSceneNode* h = AddNode("H");
    h->ShowSubtree(false);
    level.FinishLoading();
    EXPECT_TRUE(rend.FrameTrace().empty()) << "no view: nothing primed";
    AddView();
    a->flags |= YSceneNode::kCullOutside;  // forced: the cull bits do not matter
    level.FinishLoading();
    EXPECT_EQ(rend.FrameTrace(), (Trace{"PrepareDraw A"})) << "a hidden node is skipped by the walk";
    EXPECT_EQ(static_cast<int>(a->matrixSlot), rend.MatrixCount() - 1);
}

TEST(PortalMaskBits, NearestRecordsGetBitsFiveToThirty)
{
    const struct {
        std::vector<float> distances;
        std::vector<int32_t> bits;
        int32_t served;
        std::vector<int32_t> shifts;  ///< by input order, -1 unserved
    } cases[] = {
        {{30, 10, 20, 40, 50}, {6, 6, 6, 6, 6}, 4, {17, 5, 11, 23, -1}},  // 30 bits asked, 24 fit
        {{1}, {26}, 1, {5}},                                              // exactly up to bit 30
        {{1}, {27}, 0, {-1}},                                             // bit 31 is never given
        {{5, 1}, {2, 25}, 1, {-1, 5}},                                    // the first misfit stops
    };
    for (const auto& c : cases) {
        std::vector<YPortalMaskRecord> records(c.distances.size());
        std::vector<YPortalMaskRecord*> list;
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].distance = c.distances[i];
            records[i].bitCount = c.bits[i];
            list.push_back(&records[i]);
        }
        EXPECT_EQ(AssignPortalMaskBits(list), c.served);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].shift, c.shifts[i]) << "record " << i;
            if (c.shifts[i] >= 0) {
                EXPECT_EQ(records[i].mask, ((1u << c.bits[i]) - 1u) << c.shifts[i]) << "record " << i;
            }
        }
    }
}
