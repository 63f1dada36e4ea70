// The player view without a display: the chase camera's soft limits and
// motion, the rigid cameras, camera switching, the angles of a rotation,
// the display's values and texts, the messages' tracks and the car's
// camera and display actions through its view.
#include "race/YPlayerView.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "race/YCameraParamSet.h"
#include "scene/YView.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RootFixture.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YSpriteGroup.h"
#include "ui2d/YTextLabel.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// One view, one car and one scene view on a plain session. The parameter sets belong to the
// fixture and the view holds only a pointer to them, so a test can edit a set and see the effect
// in the next Update.
class PlayerView : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        // The base must come first: it makes app, which the physics host and the view's session
        // are taken from. The car in turn needs the physics host.
        RootFixture::SetUp();
        physics = std::make_unique<PlainPhysicsHost>(*app);
        camView = new YView(nullptr);
        car = new YCar(physics.get());
        car->SetController(1, 0, 0);
        // The tests measure the camera against a car that starts at the origin, so the position is
        // set outright.
        car->state.pos[0] = car->state.pos[1] = car->state.pos[2] = 0.0f;
        pv = new YPlayerView(app->session, 0);
        pv->cameras = &sets;
        pv->SetView(camView);
        pv->SetTargetCar(car);
    }
    void TearDown() override
    {
        // The view goes before the car and the scene view it points to, and the car before the
        // physics host it was made with. A test that has deleted the car itself must set the
        // pointer to null so that this delete does nothing.
        delete pv;
        delete car;
        delete camView;
        physics.reset();
        RootFixture::TearDown();
    }
    // The camera at p looking along +y.
    void PlaceCamera(float x, float y, float z)
    {
        YMatrix34 m;
        // A turn of -90 degrees in the first angle brings the camera's -z axis, its line of sight,
        // onto +y. Elements 9 to 11 of the matrix hold the position.
        m.FromEuler(-kPi / 2, 0.0f, 0.0f);
        m.m[9] = x;
        m.m[10] = y;
        m.m[11] = z;
        pv->SetPoseMatrix(m);
    }
    float Distance(const float look[3]) const
    {
        const float* p = &pv->cameraMatrix.m[9];
        return std::sqrt((p[0] - look[0]) * (p[0] - look[0]) + (p[1] - look[1]) * (p[1] - look[1]) +
                         (p[2] - look[2]) * (p[2] - look[2]));
    }

    YCameraParamSets sets;
    std::unique_ptr<PlainPhysicsHost> physics;
    YView* camView = nullptr;
    YCar* car = nullptr;
    YPlayerView* pv = nullptr;
};

TEST_F(PlayerView, TheDistanceIsClampedTo40ThenPulledIn035PerStepTo30)
{
    // One call does both parts: 50 is cut to the outer limit of 40, then pulled in by 0.35, which
    // gives 39.65.
    float d = pv->ClampDistance(50.0f);
    EXPECT_FLOAT_EQ(d, 40.0f - 0.35f);
    int steps = 1;
    // The 10 units from 40 to 30 at 0.35 a call take about 29 calls. The bound of 100 ends the
    // loop if the distance stops shrinking.
    while (d > 30.0f && steps < 100) {
        const float next = pv->ClampDistance(d);
        EXPECT_NEAR(d - next, std::min(0.35f, d - 30.0f) * (d - 30.0f > 0.35f ? 1.0f : 1.0f), 0.35f);
        d = next;
        ++steps;
    }
    EXPECT_FLOAT_EQ(d, 30.0f);
    EXPECT_GT(steps, 20) << "pulled in gradually, not at once";
    EXPECT_FLOAT_EQ(pv->ClampDistance(25.0f), 25.0f) << "inside the range it is left alone";
    EXPECT_FLOAT_EQ(pv->ClampDistance(NAN), 10.0f + 0.15f + 0.2f) << "NaN is 1, clamped to 10, pushed up";
}

TEST_F(PlayerView, AnglesOutsideTheirRangesArePushedBack)
{
    // Degrees. The inner ranges are 30 to either side for the heading and 20 to 30 for the pitch.
    // The last case mirrors the third from below: pitch 0 is raised to 10, which is 10 under the
    // inner range, and gains 0.3 / 10 x 10 x 0.5 = 0.15.
    struct Case {
        float heading, pitch, wantHeading, wantPitch;
    };
    // 45 degrees off: pushed back 0.3 / 60 x 15 x 0.5; pitch 50: clamped
    // to 40, then 0.3 / 10 x 10 x 0.5 down.
    for (const Case c : {Case{45, 25, 45 - 0.0375f, 25}, Case{-45, 25, -45 + 0.0375f, 25}, Case{10, 50, 10, 40 - 0.15f},
                         Case{0, 0, 0, 10 + 0.15f}}) {
        // ClampAngles changes its arguments in place, so it works on copies and the case keeps its
        // input for the failure text.
        float h = c.heading, p = c.pitch;
        pv->ClampAngles(h, p);
        EXPECT_NEAR(h, c.wantHeading, 1e-4f) << c.heading;
        EXPECT_NEAR(p, c.wantPitch, 1e-4f) << c.pitch;
    }
}

TEST_F(PlayerView, TheTargetTurnIsFullTo20HalfAt40AndNoneFrom60)
{
    // The share falls in a straight line between 20 and 60, so at 40 it is (60 - 40) / 40 = 0.5.
    struct Case {
        float dist, share;
    };
    const float a = 10.0f * kPi / 180.0f;
    for (const Case c : {Case{10, 1}, Case{20, 1}, Case{40, 0.5f}, Case{60, 0}, Case{80, 0}}) {
        // A point 10 degrees off the forward axis y towards +x, at the wanted distance. A target
        // on the +x side gives a negative turn. The limit of 90 degrees is wide enough that only
        // the distance reduces the result.
        const float local[3] = {c.dist * std::sin(a), c.dist * std::cos(a), 0.0f};
        EXPECT_NEAR(YPlayerView::TargetTurn(local, 90.0f), -a * c.share, 0.003f) << c.dist;
    }
    // This point is about 84 degrees off to the side and only 10 units away, so the distance takes
    // nothing off and the 20 degree limit alone decides.
    const float wide[3] = {10.0f, 1.0f, 0.0f};
    EXPECT_NEAR(YPlayerView::TargetTurn(wide, 20.0f), -20.0f * kPi / 180.0f, 1e-5f) << "limited to ROTATE_TARGET";
}

TEST(MatrixToAngles, RotationFromEulerRebuildsTheRotation)
{
    const float d = kPi / 180.0f;
    // The entries with a first angle of plus or minus 90 degrees are the degenerate ones: there
    // the other two angles turn about the same axis and cannot be told apart.
    const float table[][3] = {{0, 0, 0},
                              {30 * d, 0, 0},
                              {0, 40 * d, 0},
                              {0, 0, 120 * d},
                              {-20 * d, 170 * d, -60 * d},
                              {89 * d, 10 * d, 20 * d},
                              {kPi / 2, 0.3f, 0},
                              {-kPi / 2, 0, 0.7f},
                              {10 * d, -100 * d, 179 * d}};
    // The angles are turned into a matrix, back into angles and into a matrix again, and the two
    // matrices are compared. Different angles can describe the same rotation, so comparing the
    // angles themselves would reject correct results.
    for (const auto& t : table) {
        YMatrix34 r, back;
        r.FromEuler(t[0], t[1], t[2]);
        float a[3];
        MatrixToAngles(r, a);
        back.FromEuler(a[0], a[1], a[2]);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(back.m[k], r.m[k], 2e-3f) << t[0] << " " << t[1] << " " << t[2] << " element " << k;
        // Away from the quarter turn the first angle is unique, as the table keeps it within 90
        // degrees either way. The 89 degree entry is 0.0175 rad from the pole and so is still
        // compared.
        if (std::fabs(std::fabs(t[0]) - kPi / 2) > 0.01f) {
            EXPECT_NEAR(a[0], t[0], 1e-4f);
        }
    }
}

TEST_F(PlayerView, CamerasCycleThroughTheChaseCamerasOnly)
{
    // A local player has to exist before the switching starts, because the chosen chase camera is
    // stored in that player's profile and read from it further down.
    app->session.roster.EnsureLocalPlayers(1);
    ASSERT_EQ(pv->CameraCount(), 20);
    pv->camera = 10;
    std::string seen;
    for (int i = 0; i < 10; ++i) {
        // Code 3 steps forwards and code 4 backwards through cameras 10 to 18. Both wrap around,
        // and camera 19 is left out although it exists.
        pv->SwitchCamera(3);
        seen += std::to_string(pv->camera) + " ";
    }
    EXPECT_EQ(seen, "11 12 13 14 15 16 17 18 10 11 ");
    pv->camera = 10;
    pv->SwitchCamera(4);
    EXPECT_EQ(pv->camera, 18);
    // From a camera outside the chase range, stepping forwards enters the range at its first
    // camera instead of going to 4.
    pv->camera = 3;
    pv->SwitchCamera(3);
    EXPECT_EQ(pv->camera, 10);
    // Pairs of switch code and resulting camera. The camera is not reset in between, so a code
    // starts from where the one before it ended.
    for (const auto& c : {std::pair<int, int>{1, 10}, {2, 18}, {5, 0}, {6, 1}, {9, 1}}) {
        pv->SwitchCamera(c.first);
        EXPECT_EQ(pv->camera, c.second) << c.first;
    }
    // The profile keeps the chase camera relative to camera 10.
    pv->camera = 12;
    // Forwards from 12 is 13, which the profile stores as 13 - 10 = 3.
    pv->SwitchCamera(3);
    ASSERT_NE(app->session.roster.GetLocalProfile(0), nullptr);
    EXPECT_EQ(app->session.roster.GetLocalProfile(0)->startCamera, 3);
    app->session.roster.GetLocalProfile(0)->startCamera = 15;
    // Setting the target car is what reads the profile's start camera: 10 + 15 = 25 is past 19,
    // the last index of the 20 cameras.
    pv->SetTargetCar(car);
    EXPECT_EQ(pv->camera, 19) << "25 clamped to the last camera";
}

TEST_F(PlayerView, TheChaseCameraFollowsBehindTheCarAndSettlesWithinItsLimits)
{
    // The car at the origin heading +y drives 30 m; the camera starts far
    // behind and to the side.
    PlaceCamera(20.0f, -50.0f, 5.0f);
    car->state.vel[1] = 10.0f;
    const float* c = car->state.pos;
    // Both pointers look into live state, so the checks after the loops read the final positions
    // without fetching them again.
    const float* p = &pv->cameraMatrix.m[9];
    // No physics runs here; the loop moves the car by hand after the camera's update. 600 steps of
    // 0.005 s at 10 m/s make the 30 m.
    for (int i = 0; i < 600; ++i) {
        pv->Update(0, 0, 0, 0);
        for (int k = 0; k < 3; ++k)
            car->state.pos[k] += car->state.vel[k] * 0.005f;
    }
    EXPECT_NEAR(c[1], 30.0f, 1e-3f);
    EXPECT_LT(p[1], c[1] - 10.0f) << "behind the car";
    EXPECT_GT(p[2], c[2] + 5.0f) << "above it";
    EXPECT_GT(-pv->cameraMatrix.m[7], 0.5f) << "looking ahead (its -z axis along +y)";
    // Stopped, it settles inside the inner ranges.
    car->state.vel[1] = 0.0f;
    // The limits correct the camera by a small amount per update, so it needs many updates with
    // the car at rest before it stops drifting.
    for (int i = 0; i < 3000; ++i)
        pv->Update(0, 0, 0, 0);
    // The limits apply around the point the camera looks at, not around the car: 10 x dirWeight
    // ahead of the car and 1 above it. Measured from the car, distance and pitch would come out
    // different.
    const float look[3] = {c[0], c[1] + 10.0f * pv->dirWeight, c[2] + 1.0f};
    const float d = Distance(look);
    EXPECT_GE(d, 20.0f - 0.1f);
    EXPECT_LE(d, 30.0f + 0.1f);
    const float pitch = std::asin((p[2] - look[2]) / d) * 180.0f / kPi;
    EXPECT_GE(pitch, 20.0f - 0.1f);
    EXPECT_LE(pitch, 30.0f + 0.1f);
    // Zero means straight behind the look point on the -y side. An offset of (5, -20) gives
    // atan2(5, 20), about 14 degrees.
    const float heading = std::atan2(p[0] - look[0], -(p[1] - look[1])) * 180.0f / kPi;
    EXPECT_LE(std::fabs(heading), 30.0f + 0.1f);
}

TEST_F(PlayerView, InertiaOneFreezesTheTurnAndZeroTheMove)
{
    for (const float inertia : {0.0f, 1.0f}) {
        SCOPED_TRACE(inertia);
        // The test sets no camera number, so it relies on SetUp leaving the view on camera 10, the
        // set edited here.
        sets.Set(10).v[camp::kI] = inertia;
        // Starting 60 units back, beyond the outer limit of 40, gives both cases a correction
        // large enough to measure, and placing the camera anew gives them the same start.
        PlaceCamera(0.0f, -60.0f, 10.0f);
        const YMatrix34 before = pv->cameraMatrix;
        pv->Update(0, 0, 0, 0);
        float moved = 0.0f, turned = 0.0f;
        for (int k = 0; k < 3; ++k)
            moved += std::fabs(pv->cameraMatrix.m[9 + k] - before.m[9 + k]);
        for (int k = 0; k < 9; ++k)
            turned += std::fabs(pv->cameraMatrix.m[k] - before.m[k]);
        if (inertia == 1.0f) {
            EXPECT_LT(turned, 1e-4f);
            EXPECT_GT(moved, 1.0f) << "the position jumps to the target point";
        } else {
            EXPECT_LT(moved, 1e-4f);
            EXPECT_GT(turned, 0.01f);
        }
    }
}

TEST_F(PlayerView, RigidFourIsTheBumperCameraAndCameraSixKeepsItsAngle)
{
    // Distances ahead of and above the car's origin. With the car at the origin they are also the
    // world position expected of the camera.
    car->carParams.data()[carp::kRigidLong] = 1.8f;
    car->carParams.data()[carp::kRigidHeight] = 0.5f;
    YMatrix34 got[2];
    for (int i = 0; i < 2; ++i) {
        // Both values must end in exactly the same pose, so the second run repeats the first from
        // the same start with only this parameter changed.
        sets.Set(11).v[camp::kRigid] = i == 0 ? 1.0f : 4.0f;
        pv->camera = 11;
        PlaceCamera(0.0f, -8.0f, 3.0f);
        for (int s = 0; s < 50; ++s)
            pv->Update(0, 0, 0, 0);
        got[i] = pv->cameraMatrix;
    }
    for (int k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(got[0].m[k], got[1].m[k]) << k;
    EXPECT_NEAR(got[0].m[10], 1.8f, 0.01f) << "at the bumper";
    EXPECT_NEAR(got[0].m[11], 0.5f, 0.01f);

    // Camera 6 keeps its view angle; its ratio still follows its ZOOM.
    sets.Set(6).v[camp::kZoom] = 90.0f;
    pv->camera = 6;
    pv->viewAngle = 45.0f;
    pv->Update(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(pv->viewAngle, 45.0f);
    // The ratio is the tangent of half the ZOOM over the tangent of half the view angle: tan 45 /
    // tan 22.5 = 1 / 0.4142, about 2.41.
    EXPECT_NEAR(pv->zoomRatio, std::tan(kPi / 4) / std::tan(kPi * 45.0f / 360.0f), 1e-5f);
}

TEST_F(PlayerView, WithoutACarAChaseCameraBecomesCameraZero)
{
    pv->camera = 12;
    pv->SetTargetCar(nullptr);
    pv->Update(0, 0, 0, 0);
    EXPECT_EQ(pv->camera, 0);
}

TEST(PlayerViewDisplay, TheNeedleIsCentredAt90KmhAnd60MphAndClampsAt180)
{
    // The needle sweeps 270 degrees over 180 units, 1.5 degrees for one unit, from +135 at rest to
    // -135. In American units the scale counts mph, so its centre at 60 lies at 96.6 km/h.
    struct Case {
        float kmh;
        bool american;
        float angle;
    };
    for (const Case c : {Case{0, false, 0.75f * kPi}, Case{90, false, 0.0f}, Case{180, false, -0.75f * kPi},
                         Case{200, false, -0.75f * kPi}, Case{60 * 1.609344f, true, 0.0f}}) {
        // NeedleAngle takes metres per second, while the cases are written in km/h.
        const float v = c.kmh / 3.6f;
        EXPECT_NEAR(YPlayerView::NeedleAngle(v, 1.0f, 1.0f, 1.0f, c.american), c.angle, 0.01f) << c.kmh;
    }
}

TEST(PlayerViewDisplay, GearAndHealthTexts)
{
    EXPECT_EQ(YPlayerView::GearText(0, 1), "-");
    EXPECT_EQ(YPlayerView::GearText(3, 1), "3");
    EXPECT_EQ(YPlayerView::GearText(1, -1), "R");
    // At damage 0.996 only 0.4 percent is left, yet a car in state 2 shows 1, so that 0 appears
    // only at full damage. In state 4 the same damage shows 0, and on a client full damage in
    // state 2 shows 100.
    struct Case {
        float damage;
        int32_t state;
        bool client;
        int32_t percent;
    };
    for (const Case c : {Case{0.996f, 2, false, 1}, Case{1.0f, 2, false, 0}, Case{0.996f, 4, false, 0},
                         Case{1.0f, 2, true, 100}, Case{0.25f, 2, false, 75}})
        EXPECT_EQ(YPlayerView::HealthPercent(c.damage, c.state, c.client), c.percent) << c.damage;
}

TEST(PlayerViewDisplay, MessagesFitTheWidthAndTheDisplayHalvesOnWideOrTallScreens)
{
    // A width of 1000 at scale 3 is reduced until it takes 780 units, and half of that with the
    // flag set. A width of 100 at scale 2 takes 200, fits and keeps its scale.
    EXPECT_NEAR(YPlayerView::FitMessageScale(1000.0f, 3.0f, false), 0.78f, 1e-6f);
    EXPECT_NEAR(YPlayerView::FitMessageScale(1000.0f, 3.0f, true), 0.39f, 1e-6f);
    EXPECT_FLOAT_EQ(YPlayerView::FitMessageScale(100.0f, 2.0f, false), 2.0f);
    // The scales are the screen's size over 800 x 600. At 1600 x 600 the width's 2 is halved to 1,
    // and at 600 x 800 the height's 1.333 to 0.667, while 1280 x 1024 is under both thresholds.
    struct Case {
        int32_t w, h;
        float sx, sy;
    };
    for (const Case c : {Case{800, 600, 1, 1}, Case{1600, 600, 1, 1}, Case{600, 800, 0.75f, 2.0f / 3.0f},
                         Case{1280, 1024, 1.6f, 1024.0f / 600.0f}}) {
        const int32_t screen[4] = {0, 0, c.w, c.h};
        float sx, sy;
        YPlayerView::HudScale(screen, sx, sy);
        EXPECT_FLOAT_EQ(sx, c.sx) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(sy, c.sy) << c.w << "x" << c.h;
    }
}

TEST_F(PlayerView, AStayMessageStaysAndAPopMessageReplacesItAndFades)
{
    pv->ShowMessage(3, 0, "Finish", nullptr, 1.0f);
    YAnimSprite* first = pv->hud.message[0];
    ASSERT_NE(first, nullptr);
    // Update only moves the track's time on; Evaluate then works out the current values, so it has
    // to run before they are read.
    for (int i = 0; i < 30; ++i)
        first->Update(0.1f);
    first->Evaluate();
    EXPECT_FLOAT_EQ(first->current.alpha, 1.0f) << "style 3 ends visible";
    // The new message takes over the same sprite, which is why the pointer taken above stays in
    // use.
    pv->ShowMessage(0, 1, "3", nullptr, 1.0f);
    first->Update(0.3f);
    first->Evaluate();
    EXPECT_NEAR(first->current.alpha, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(first->current.green, 0.0f) << "colour mode 1 is red";
    // 0.3 + 1.1 = 1.4 s since the pop message was shown, just past the end of its fade.
    first->Update(1.1f);
    first->Evaluate();
    EXPECT_NEAR(first->current.alpha, 0.0f, 1e-4f) << "a pop message fades out by 1.3 s";
    EXPECT_EQ(pv->LastText(), "3");
    // A two-line message shows the second line; a one-line one hides it.
    pv->ShowMessage(2, 0, "A", "B", 1.0f);
    pv->hud.message[1]->Update(0.2f);
    pv->hud.message[1]->Evaluate();
    EXPECT_GT(pv->hud.message[1]->current.alpha, 0.5f);
    pv->ShowMessage(2, 0, "C", nullptr, 1.0f);
    pv->hud.message[1]->Update(0.2f);
    pv->hud.message[1]->Evaluate();
    EXPECT_FLOAT_EQ(pv->hud.message[1]->current.alpha, 0.0f);
}

TEST_F(PlayerView, BestValuesKeepTheSmallerTimeOrUnderALimitTheLarger)
{
    struct Case {
        float lapTime;
        float first, second, want;
    };
    for (const Case c : {Case{0, 50, 40, 40}, Case{0, 40, 50, 40}, Case{60, 40, 50, 50}, Case{60, 50, 40, 50}}) {
        // Value 3 of the mission is the time limit. At 0 the smaller total wins; with a limit the
        // larger one does.
        app->session.currentMission.values[3] = c.lapTime;
        pv->bestTotalTime = -1.0f;
        pv->UpdateBestTotal(c.first);
        EXPECT_FLOAT_EQ(pv->bestTotalTime, c.first) << "the first value is always taken";
        pv->UpdateBestTotal(c.second);
        EXPECT_FLOAT_EQ(pv->bestTotalTime, c.want) << c.lapTime;
    }
    // The limit of 60 from the last case is still set, which shows that the best lap keeps the
    // smaller time even then.
    pv->bestLapTime = -1.0f;
    pv->UpdateBestLap(30.0f);
    pv->UpdateBestLap(31.0f);
    EXPECT_FLOAT_EQ(pv->bestLapTime, 30.0f);
}

TEST_F(PlayerView, TheCarsCameraActionsSwitchTheViewAndShowTheName)
{
    pv->camera = 10;
    // The action is raised by hand as the input would do it. HandleActions passes it to the view
    // linked by SetTargetCar and clears it, so one press switches one camera.
    car->controls.actions[YCarControls::kNextCamera] = 1;
    car->HandleActions(0);
    EXPECT_EQ(pv->camera, 11);
    EXPECT_EQ(pv->LastText(), "Camera B");
    EXPECT_EQ(car->controls.actions[YCarControls::kNextCamera], 0) << "the action is cleared";
    car->controls.actions[YCarControls::kPrevCamera] = 1;
    car->HandleActions(0);
    EXPECT_EQ(pv->camera, 10);
    EXPECT_EQ(pv->LastText(), "Camera A");
    EXPECT_STREQ(CarCameraName(7), "");
    EXPECT_STREQ(CarCameraName(13), "Bumper camera");
    // HUD Toggle cycles the versions; Reverse camera holds the look-back.
    car->controls.actions[YCarControls::kHudToggle] = 1;
    car->controls.actions[YCarControls::kReverseCamera] = 1;
    car->HandleActions(0);
    EXPECT_EQ(pv->hudVersion, 1);
    EXPECT_EQ(pv->reverseHeld, 1);
}

TEST_F(PlayerView, DrivingIsReleasedTwoSecondsAfterTheFinish)
{
    for (const float since : {1.9f, 2.1f}) {
        car->race.state = 3;
        // The finish is dated back from the current clock, so the two cases fall just before and
        // just after the two seconds without any waiting.
        car->race.stateChangeTime = app->host.AppClock() - since;
        car->controls.actions[YCarControls::kAccelerate] = 1;
        // The pedal is held both as an action and as an axis. Both have to be released, or the car
        // would keep driving on the other one.
        car->controls.axes[YCarControls::kAccelerate] = 1.0f;
        car->controls.actions[YCarControls::kFire] = 1;
        car->HandleActions(0);
        EXPECT_EQ(car->controls.actions[YCarControls::kFire], 0) << "no weapons out of the race";
        EXPECT_EQ(car->controls.actions[YCarControls::kAccelerate], since > 2.0f ? 0 : 1) << since;
        EXPECT_FLOAT_EQ(car->controls.axes[YCarControls::kAccelerate], since > 2.0f ? 0.0f : 1.0f) << since;
    }
}

TEST_F(PlayerView, TheSavedStateComesBackAndClearsTheMessageAndShake)
{
    pv->camera = 12;
    pv->hudVersion = 2;
    PlaceCamera(1.0f, 2.0f, 3.0f);
    pv->camVelocity[1] = 0.5f;
    pv->rotCar = 0.25f;
    std::vector<uint8_t> saved(pv->NetStateSize());
    ASSERT_EQ(saved.size(), 104u);
    uint8_t* w = saved.data();
    // WriteNetState moves the pointer on as it writes, so the distance covered shows that the
    // writer and NetStateSize agree.
    pv->WriteNetState(w);
    EXPECT_EQ(size_t(w - saved.data()), saved.size());

    // Everything saved is changed now, so that values found after the read can only have come from
    // the record.
    pv->camera = 15;
    pv->hudVersion = 0;
    PlaceCamera(9.0f, 9.0f, 9.0f);
    pv->camVelocity[1] = 0.0f;
    pv->camShake[0] = 4.0f;
    pv->zoneLevel = 0.5f;
    pv->ShowMessage(3, 0, "Stay", nullptr, 1.0f);
    pv->hud.message[0]->Update(2.0f);

    // A short record changes nothing.
    const uint8_t* r = saved.data();
    // One byte short. The size must be checked before the first field is stored, or a rejected
    // record would leave the view half changed.
    size_t left = saved.size() - 1;
    EXPECT_FALSE(pv->ReadNetState(r, left));
    EXPECT_EQ(pv->camera, 15);

    // Pointer and count are passed by reference and moved on by a read, so both are set again
    // before the full one.
    r = saved.data();
    left = saved.size();
    ASSERT_TRUE(pv->ReadNetState(r, left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(pv->camera, 12);
    EXPECT_EQ(pv->hudVersion, 2);
    EXPECT_FLOAT_EQ(pv->cameraMatrix.m[9], 1.0f);
    EXPECT_FLOAT_EQ(pv->camVelocity[1], 0.5f);
    EXPECT_FLOAT_EQ(pv->rotCar, 0.25f);
    EXPECT_FLOAT_EQ(pv->camShake[0], 0.0f);
    EXPECT_FLOAT_EQ(pv->zoneLevel, 0.0f);
    pv->hud.message[0]->Update(0.01f);
    pv->hud.message[0]->Evaluate();
    EXPECT_LT(pv->hud.message[0]->current.alpha, 0.1f) << "the staying message is cleared";
    EXPECT_EQ(pv->NetStateSize(), 104u) << "the size does not follow the display's tracks";
}

TEST(PlayerViewSound, TheDamageZoneTypesPickTheirSounds)
{
    // Fractions are dropped: 4.9 counts as 4. In this table types up to 4 give 276 plus the type
    // and types from 5 give 280 plus the type, so 5 is 285. Outside 1 to 7 the result is -1, no
    // sound.
    const std::pair<float, int32_t> table[] = {{0.0f, -1},  {1.0f, 277}, {4.9f, 280}, {5.0f, 285},
                                               {7.0f, 287}, {8.0f, -1},  {-1.0f, -1}};
    for (const auto& c : table)
        EXPECT_EQ(YPlayerView::ZoneSoundId(c.first), c.second) << c.first;
}

TEST_F(PlayerView, ACarDeletedBeforeItsViewIsForgotten)
{
    // The race world deletes its objects in creation order: the car first.
    delete car;
    // Without this TearDown would delete the car a second time.
    car = nullptr;
    EXPECT_EQ(pv->car, nullptr);
    pv->Update(0, 0, 0, 0);
    pv->UpdateVisual();
    EXPECT_EQ(pv->camera, 0) << "without a car the chase camera gives way to camera 0";
}

TEST_F(PlayerView, WithoutAMapThereIsNoCompassAndTheVersionsCycleZeroTwoThree)
{
    EXPECT_NE(pv->hud.dial, nullptr) << "a mission with a map has the compass";
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        pv->CycleHudVersion();
        seen += std::to_string(pv->hudVersion);
    }
    EXPECT_EQ(seen, "1230");
    app->session.currentMission.values[37] = 1.0f;  // NO_MAP
    // The compass is settled when the view is built, so the changed mission needs a new view; pv
    // keeps the dial it has.
    YPlayerView noMap(app->session, 0);
    EXPECT_EQ(noMap.hud.dial, nullptr);
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        // From version 0 the step goes straight to 2, leaving out version 1, then on to 3 and back
        // to 0.
        noMap.CycleHudVersion();
        seen += std::to_string(noMap.hudVersion);
    }
    EXPECT_EQ(seen, "2302");
    YPlayerView secondary(app->session, 1);
    EXPECT_EQ(secondary.hud.main, nullptr) << "a secondary view builds no display";
}

TEST_F(PlayerView, AnInfoLineStaysAfterItsTrackAndSplitScreenHasNone)
{
    pv->ShowInfo("Turbo", "+ 10");
    ASSERT_NE(pv->hud.infoGroup, nullptr);
    EXPECT_STREQ(pv->hud.infoText->text, "Turbo + 10");
    pv->hud.infoGroup->Update(0.1f);
    pv->hud.infoGroup->Evaluate();
    EXPECT_LT(pv->hud.infoGroup->current.alpha, 0.5f) << "fading in";
    pv->hud.infoGroup->Update(6.0f);
    pv->hud.infoGroup->Evaluate();
    EXPECT_FLOAT_EQ(pv->hud.infoGroup->current.alpha, 1.0f) << "still shown after 5 s";
    // Play type 1 is split screen. It has to be set before the view below is built, as the info
    // line is either created then or not at all.
    app->session.roster.playType = 1;
    {
        YPlayerView split(app->session, 0);
        // This moves the car's link from pv to the new view, so the end of the block has a link to
        // clear.
        split.SetTargetCar(car);
        EXPECT_EQ(split.hud.infoGroup, nullptr);
        // With no info group the call must simply return, also with a null second text.
        split.ShowInfo("Turbo", nullptr);
    }
    EXPECT_EQ(car->viewLink, nullptr) << "the view that went away let go of the car";
}

TEST_F(PlayerView, ALocalisedFormatWithOtherConversionsIsNotUsed)
{
    // The translation is used as a printf format with one integer argument. A %s would take that
    // integer for a pointer and a %n would write through one, so both fall back to the built-in
    // format, and only the first translation is shown.
    struct Case {
        const char* translation;
        const char* shown;
    };
    for (const Case c : {Case{"%d %%", "0 %"}, Case{"%s%%", "0%"}, Case{"%d%%%n", "0%"}}) {
        // The lookup key is the built-in format itself, within the section and group given before
        // it.
        yc->config.SetString2("menu", "hud", "%d%%", c.translation);
        pv->UpdateHud(0.0f);
        ASSERT_NE(pv->hud.turboPercent, nullptr);
        EXPECT_STREQ(pv->hud.turboPercent->text, c.shown) << c.translation;
    }
}

}  // namespace
