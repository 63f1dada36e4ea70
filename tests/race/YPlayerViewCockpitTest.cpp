// The player view's free camera (keys and pointer moves), its cockpit and
// inside view, and the field of view it gives wide viewports.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "race/YCameraParamSet.h"
#include "race/YPlayerView.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RootFixture.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class PlayerViewCockpit : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        physics = std::make_unique<PlainPhysicsHost>(*app);
        app->session.raceWorld.Set(1.0f);
        camView = new YView(nullptr);
        camView->SetViewport(0, 0, 800, 600);
        car = new YCar(physics.get());
        car->SetController(1, 0, 0);
        pv = new YPlayerView(app->session, 0);
        pv->cameras = &sets;
        pv->SetView(camView);
        pv->SetTargetCar(car);
    }
    void TearDown() override
    {
        delete pv;
        delete car;
        delete camView;
        physics.reset();
        RootFixture::TearDown();
    }
    // The free camera at (0, 0, 5) looking along +y, level.
    void PlaceFreeCamera()
    {
        YMatrix34 m;
        m.FromEuler(-kPi / 2, 0.0f, 0.0f);
        m.m[9] = 0.0f;
        m.m[10] = 0.0f;
        m.m[11] = 5.0f;
        pv->SetPoseMatrix(m);
    }
    void Hold(uint32_t code, bool down) { app->host.keys.keys[code] = down ? 0x80 : 0; }
    int TakeAll(uint32_t id)
    {
        int n = 0;
        YEvent e;
        while (app->host.events.TakeById(e, id))
            ++n;
        return n;
    }

    YCameraParamSets sets;
    std::unique_ptr<PlainPhysicsHost> physics;
    YView* camView = nullptr;
    YCar* car = nullptr;
    YPlayerView* pv = nullptr;
};

}  // namespace

// speed = 0.04 x 5 camera steps; the camera view's moves take a fifth of
// it and move 2 x that sideways or along the view, lift 3 x.
TEST_F(PlayerViewCockpit, TheKeysFlyTheFreeCameraByTheirModes)
{
    struct Case {
        uint32_t key, modifier;
        float dx, dy, dz;
    };
    const float s = 0.2f * 0.2f;
    const Case cases[] = {
        {0x4D, 0, 2 * s, 0, 0},             // Numpad 6: right
        {0x4B, 0, -2 * s, 0, 0},            // Numpad 4: left
        {0x48, 0, 0, 8 * s, 0},             // Numpad 8: ahead, 4 x speed
        {0x50, 0, 0, -8 * s, 0},            // Numpad 2: back
        {0x48, 0x52, 0, 8 * s * 0.03f, 0},  // Numpad 0 held: slow
        {0x48, 0x4C, 0, 8 * s * 4.0f, 0},   // Numpad 5 held: fast
        {0x4A, 0, 0, 0, 3 * s},             // Numpad -: up
        {0x4E, 0, 0, 0, -3 * s},            // Numpad +: down
        {0x47, 0, 0, 0, 0},                 // Numpad 7: mode 2 moves nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        pv->camera = 0;
        PlaceFreeCamera();
        TakeAll(kEventPlaneChanged);
        Hold(c.key, true);
        if (c.modifier)
            Hold(c.modifier, true);
        pv->FreeCamera();
        Hold(c.key, false);
        if (c.modifier)
            Hold(c.modifier, false);
        const float* p = &pv->cameraMatrix.m[9];
        EXPECT_NEAR(p[0], c.dx, 1e-5f);
        EXPECT_NEAR(p[1], c.dy, 1e-5f);
        EXPECT_NEAR(p[2], 5.0f + c.dz, 1e-5f);
        EXPECT_EQ(TakeAll(kEventPlaneChanged), 1) << "a redraw request per key held";
        YMatrix34 shown;
        camView->GetCameraMatrix(shown);
        for (int k = 0; k < 12; ++k)
            EXPECT_FLOAT_EQ(shown.m[k], pv->cameraMatrix.m[k]) << "the camera view shows it";
    }
}

TEST_F(PlayerViewCockpit, QueuedPointerMovesTurnTheFreeCameraOnceByTheirSum)
{
    pv->camera = 1;
    PlaceFreeCamera();
    TakeAll(kEventPlaneChanged);
    app->host.events.Post(kEventPointerMove, 30, 0);
    app->host.events.Post(kEventPointerMove, static_cast<uint32_t>(-10), 0);
    app->host.events.Post(kEventPointerMove, 30, 0);
    pv->FreeCamera();
    EXPECT_EQ(TakeAll(kEventPointerMove), 0) << "every move taken";
    EXPECT_EQ(TakeAll(kEventPlaneChanged), 1);
    // 50 counts x 0.2 x 0.01: a turn of 0.1 rad about the vertical.
    const float* r0 = &pv->cameraMatrix.m[0];
    EXPECT_NEAR(std::atan2(r0[1], r0[0]), -0.1f, 1e-4f);
    EXPECT_NEAR(r0[2], 0.0f, 1e-5f) << "the turn keeps the camera level";
    EXPECT_NEAR(pv->cameraMatrix.m[11], 5.0f, 1e-6f) << "turning does not move it";
}

TEST_F(PlayerViewCockpit, ChaseCamerasAreNotFlownAndLeaveThePointerMovesQueued)
{
    pv->camera = 10;
    PlaceFreeCamera();
    Hold(0x48, true);
    app->host.events.Post(kEventPointerMove, 5, 5);
    pv->FreeCamera();
    Hold(0x48, false);
    EXPECT_FLOAT_EQ(pv->cameraMatrix.m[10], 0.0f);
    EXPECT_EQ(TakeAll(kEventPointerMove), 1);
    EXPECT_EQ(TakeAll(kEventPlaneChanged), 0);
}

// The race world's step flies the camera of its current view only (the
// index clamped to its views).
TEST_F(PlayerViewCockpit, TheRaceWorldsStepFliesTheCurrentViewsCameraOnly)
{
    YView first(nullptr), second(nullptr);
    auto* a = new YPlayerView(app->session, 0);
    auto* b = new YPlayerView(app->session, 0);
    a->SetView(&first);
    b->SetView(&second);
    app->session.raceWorld.AddObject(a);
    app->session.raceWorld.AddObject(b);
    struct Case {
        int32_t current;
        bool aMoves, bMoves;
    };
    for (const Case c : {Case{1, false, true}, Case{7, false, true}, Case{-3, true, false}, Case{0, true, false}}) {
        SCOPED_TRACE(c.current);
        a->camera = b->camera = 0;
        a->cameraMatrix.SetIdentity();
        b->cameraMatrix.SetIdentity();
        app->session.raceWorld.currentView = c.current;
        Hold(0x48, true);
        app->session.raceWorld.Update(0, 0, 0, 0);
        Hold(0x48, false);
        // Identity looks along -z: Numpad 8 moves it that way.
        EXPECT_EQ(a->cameraMatrix.m[11] < 0.0f, c.aMoves);
        EXPECT_EQ(b->cameraMatrix.m[11] < 0.0f, c.bMoves);
    }
    EXPECT_EQ(app->session.raceWorld.currentView, 0);
    app->session.raceWorld.Clear();  // deletes both views while their camera views live
}

// The cockpit (a root with "wheel" and "right_hand") is shown only on a
// DRAW_INSIDE camera while its own view draws; the car's model follows
// CAR_VISIBLE there and shows in the other views.
TEST_F(PlayerViewCockpit, TheCockpitShowsOnTheInsideCameraInItsOwnViewOnly)
{
    YPlainSceneHost scene;
    YNodeRegistry registry;
    YNodePool pool(&scene, &registry);
    scene.Attach(pool);
    YSceneNode* root = pool.Alloc(false);
    YSceneNode* wheel = pool.Alloc(false);
    YSceneNode* hand = pool.Alloc(false);
    wheel->SetName("wheel");
    hand->SetName("right_hand");
    YMatrix34 rest;
    rest.SetIdentity();
    const float restRows[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};  // the column toward the driver
    for (int k = 0; k < 9; ++k)
        rest.m[k] = restRows[k];
    rest.m[9] = -0.35f;
    rest.m[10] = 0.3f;
    rest.m[11] = 0.6f;
    wheel->SetTransform(rest);
    YMatrix34 handAt = rest;
    handAt.m[9] = -0.2f;
    hand->SetTransform(handAt);
    root->AttachChild(wheel, false);
    root->AttachChild(hand, false);

    YCameraParamSet& inside = sets.Set(15);
    inside.v[camp::kRigid] = 3.0f;
    inside.v[camp::kDrawInside] = 1.0f;
    inside.v[camp::kCarVisible] = 0.0f;
    inside.v[camp::kDrawInsideOffZ] = 0.25f;
    pv->camera = 10;
    pv->SetCockpit(root);
    ASSERT_EQ(pv->wheelNode, wheel);
    ASSERT_EQ(pv->handNode, hand);
    EXPECT_TRUE(root->flags & YSceneNode::kHidden) << "hidden behind the chase camera";
    EXPECT_EQ(car->rescue.modelVisible, 1);

    pv->camera = 14;
    pv->SwitchCamera(3);
    ASSERT_EQ(pv->camera, 15);
    EXPECT_FALSE(root->flags & YSceneNode::kHidden) << "shown on the inside camera";
    EXPECT_EQ(car->rescue.modelVisible, 0) << "CAR_VISIBLE 0";
    pv->SetInsideView(0);
    EXPECT_TRUE(root->flags & YSceneNode::kHidden) << "another view is drawn";
    EXPECT_EQ(car->rescue.modelVisible, 1);
    pv->SetInsideView(1);
    EXPECT_FALSE(root->flags & YSceneNode::kHidden);
    EXPECT_EQ(car->rescue.modelVisible, 0);

    // Placed on the car, raised by the set's offset; the wheel turns about
    // its column by steering x INSIDE_STEERING_SCALE_LEFT, the hand by
    // INSIDE_STEERING_SCALE_RIGHT, both keeping their places.
    car->state.pos[0] = 5.0f;
    car->state.pos[1] = 6.0f;
    car->carParams.data()[carp::kInsideSteeringScaleLeft] = 2.0f;
    car->carParams.data()[carp::kInsideSteeringScaleRight] = 0.5f;
    float turned[2][2];
    for (int side = 0; side < 2; ++side) {
        car->drive.steerAngle[0] = side == 0 ? 0.3f : -0.3f;
        pv->UpdateVisual();
        const float* w = wheel->local.m;
        turned[side][0] = std::atan2(w[2], w[0]);
        turned[side][1] = std::atan2(hand->local.m[2], hand->local.m[0]);
        for (int k = 6; k < 12; ++k)
            EXPECT_NEAR(w[k], rest.m[k], 1e-5f) << "the column and place stay, element " << k;
        EXPECT_NEAR(hand->local.m[9], -0.2f, 1e-5f);
    }
    EXPECT_NEAR(std::fabs(turned[0][0]), 0.6f, 1e-4f);
    EXPECT_NEAR(turned[1][0], -turned[0][0], 1e-5f) << "the other way for the other side";
    EXPECT_NEAR(std::fabs(turned[0][1]), 0.15f, 1e-4f);
    EXPECT_EQ(std::signbit(turned[0][0]), std::signbit(turned[0][1])) << "hand and wheel turn together";
    EXPECT_NEAR(root->local.m[9], 5.0f, 1e-5f);
    EXPECT_NEAR(root->local.m[10], 6.0f, 1e-5f);
    EXPECT_NEAR(root->local.m[11], 0.25f, 1e-5f);

    pv->SetCockpit(nullptr);
    EXPECT_EQ(pv->wheelNode, nullptr);
    pool.Free(root);
}

TEST(PlayerViewFov, WideViewportsKeepTheVerticalAngleOfAFourByThreeView)
{
    struct Case {
        int w, h;
        float angle;
    };
    for (const Case c : {Case{800, 600, 60}, Case{640, 480, 75}, Case{400, 600, 60}, Case{1280, 1024, 60},
                         Case{800, 300, 60}, Case{1280, 512, 60}, Case{1200, 400, 90}, Case{1600, 600, 60}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const float f = YPlayerView::ViewportFov(c.angle, c.w, c.h);
        const float t = std::tan(c.angle * kPi / 360.0f);
        if (3 * c.w <= 4 * c.h) {
            EXPECT_FLOAT_EQ(f, c.angle) << "up to 4:3 the angle is kept";
        } else {
            const float vertical = std::tan(f * kPi / 360.0f) * float(c.h) / float(c.w);
            EXPECT_NEAR(vertical, t * 0.75f, 1e-5f) << "the vertical angle of 4:3";
            EXPECT_GT(f, c.angle);
        }
    }
    EXPECT_FLOAT_EQ(YPlayerView::ViewportFov(60.0f, 100, 0), 60.0f) << "no height: unchanged";
}

// A camera view of the horizontal split gets the widened angle.
TEST_F(PlayerViewCockpit, TheCameraViewOfAWideViewportGetsTheWidenedAngle)
{
    camView->SetViewport(0, 300, 800, 600);
    pv->viewAngle = 60.0f;
    pv->UpdateVisual();
    EXPECT_FLOAT_EQ(camView->fov, YPlayerView::ViewportFov(60.0f, 800, 300));
    camView->SetViewport(0, 0, 400, 600);
    pv->UpdateVisual();
    EXPECT_FLOAT_EQ(camView->fov, 60.0f);
}
