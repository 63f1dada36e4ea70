/*
 * Checks a scene view against values worked out by hand: its angles and camera moves, its clip
 * planes and sphere test, what it hands the renderer, and its glow, flare and overlay bookkeeping.
 * The fixture puts a recording renderer into the host, and the tests build their views on that
 * host, so drawing calls can be read back as text. Order matters in the calls: Update computes the
 * planes that TestSphere reads, and Setup comes before NearPlane and PlaceOverlayNode are asked
 * for results. Most tests are tables of cases with a fresh view per row, so one row cannot disturb
 * the next.
 */
#include "scene/YView.h"

#include <cmath>
#include <cstring>

#include "scene/YViewOwner.h"
#include "tests/render/RecordingRend.h"
#include "tests/scene/SceneTestKit.h"

namespace {

// Absolute, not relative. Above 1024 neighbouring floats are 2^-13, about 0.00012, apart, so an
// expected -1197 in the arrow test has to come out exactly, while values near 1 have room for
// rounding.
constexpr float kEps = 1e-4f;
// Component of a unit vector at 45 degrees. kR5 below serves planes of slope 1/2: (0, 2, 1) has
// length sqrt(5), so its unit form is (0, 2 * kR5, kR5).
const float kS = 1.0f / std::sqrt(2.0f);
const float kR5 = 1.0f / std::sqrt(5.0f);

/// Also records the view slots the camera views call.
class ViewRend : public RecordingRend {
public:
    using RecordingRend::RecordingRend;
    void SetView3D(const YRendRect* r, float fov, float nearDist, const YMatrix34* cam) override
    {
        Record("SetView3D", {double(r->left), double(r->top), double(r->right), double(r->bottom), fov, nearDist});
        // Copied by value, so a test can still read the matrix after the call has returned.
        viewMatrix = *cam;
    }
    void DrawOverlay2D(const YRendRect* r, int color, int depth, int tex) override
    {
        Record("DrawOverlay2D", {double(r->left), double(r->top), double(r->right), double(r->bottom), double(color),
                                 double(depth), double(tex)});
    }
    void DrawScreenQuad(const YRendRect* r, int tex) override
    {
        Record("DrawScreenQuad", {double(r->left), double(r->top), double(r->right), double(r->bottom), double(tex)});
    }
    YMatrix34 viewMatrix{};
};

/// A player view as the view sees it, from plain values.
class Owner : public YViewOwner {
public:
    bool special = false, mirror = false, hasPartner = false;
    int camera = 0, partnerShow = 0;
    float target[3] = {};
    bool IsSpecialCamera() override { return special; }
    bool IsMirrorView() override { return mirror; }
    int CurrentCamera() override { return camera; }
    bool PartnerRearViewShow(int* v) override
    {
        *v = partnerShow;
        // The value is written even when there is no partner; the return value alone says whether
        // it counts. The last row of the IsActive table relies on this: value 0 without a partner
        // still expects 1.
        return hasPartner;
    }
    void TargetDirection(float out[3]) override
    {
        // Handed on unnormalised, so a test can feed in (3, 4, 0) or a zero vector and see what
        // the view makes of it.
        for (int k = 0; k < 3; ++k)
            out[k] = target[k];
    }
};

void ExpectRows(const YMatrix34& m, const std::vector<float>& rows, const char* what)
{
    // Compares the nine rotation elements, three per row. The translation sits in elements 9 to 11
    // and needs its own ExpectVec. The list must hold at least nine values, since the index is not
    // checked.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], rows[i], kEps) << what << " element " << i;
}

void ExpectVec(const float* v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v[0], x, kEps) << what;
    EXPECT_NEAR(v[1], y, kEps) << what;
    EXPECT_NEAR(v[2], z, kEps) << what;
}

class ViewTest : public SceneTest {
protected:
    // Renderer and views use different hosts: rend is built on rendHost, the views on host.
    // rendHost must stay declared before rend, because members are built in declaration order and
    // rend takes its address.
    ViewTest() : rend(&rendHost) { host.renderer = &rend; }
    TestHost rendHost;
    ViewRend rend;
};

}  // namespace

TEST_F(ViewTest, RotationFromAnglesRows)
{
    // A full turn is 65536 units, so 16384 is a quarter. The last case adds a whole turn to a half
    // turn and must wrap to the plain half turn, rows (-1, 0, 0) and (0, -1, 0).
    const struct {
        int a0, a1, a2;
        std::vector<float> rows;
    } cases[] = {
        {0, 0, 16384, {0, 1, 0, -1, 0, 0, 0, 0, 1}},  {16384, 0, 0, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        {0, 16384, 0, {0, 0, -1, 0, 1, 0, 1, 0, 0}},  {0, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {-16384, 0, 0, {1, 0, 0, 0, 0, -1, 0, 1, 0}}, {0, 0, 32768 + 65536, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const YMatrix34 m = RotationFromAngles(c.a0, c.a1, c.a2);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m.m[i], c.rows[i]) << "quarter turns are exact, element " << i;
    }
    // An eighth of a turn about the third angle.
    ExpectRows(RotationFromAngles(0, 0, 8192), {kS, kS, 0, -kS, kS, 0, 0, 0, 1}, "eighth");
    for (const auto& c : cases) {
        const YMatrix34 m = RotationFromAngles(c.a0, c.a1, c.a2);
        ExpectRows(m, c.rows, "angles");
        ExpectVec(&m.m[9], 0, 0, 0, "translation");
    }
}

TEST_F(ViewTest, ConstructionLooksStraightDown)
{
    YView v(&host);
    // The third row points backward, so (0, 0, 1) means the camera looks along -z. The planes are
    // already valid here although the test has not called Update.
    ExpectRows(v.camera, {0, 1, 0, -1, 0, 0, 0, 0, 1}, "camera");
    EXPECT_EQ(v.fov, 75.0f);
    EXPECT_EQ(v.cameraMode, 12);
    EXPECT_EQ(v.ownerIndex, -1);
    EXPECT_EQ(v.viewport.right, 100);
    EXPECT_EQ(v.viewport.bottom, 100);
    EXPECT_EQ(v.enabled, 1);
    EXPECT_EQ(v.weatherReset, 1);
    ExpectVec(v.clip[YView::kNear].normal, 0, 0, -1, "near");
    // A plane holds the points with normal * p = d, and the inside is where the product is larger.
    // The far normal points back at the camera, so d = -750 keeps what lies above z = -750.
    EXPECT_NEAR(v.clip[YView::kFar].d, -750.0f, kEps);
    ASSERT_NE(v.flareFree, nullptr);
    int free = 0;
    // A new view has its flare records on the free list, chained through next and ended by null. A
    // record missing from the chain would lower the count.
    for (YFlareRequest* r = v.flareFree; r; r = r->next)
        ++free;
    EXPECT_EQ(free, YView::kFlareRecords);
}

// Identity camera at (10, 20, 30), 90 degrees over a 200 x 100 viewport:
// t = 1, tv = 0.5; near offset 1, far 100 at inverse zoom 0.5.
TEST_F(ViewTest, ClipPlanesMatchHandComputedValues)
{
    YView v(&host);
    YMatrix34 m{};
    m.SetIdentity();
    v.SetCameraMatrix(m);
    v.SetPosition(10, 20, 30);
    v.SetFov(90);
    v.SetViewport(0, 0, 200, 100);
    v.inverseZoom = 0.5f;
    v.Update(1.0f, 100.0f);
    // The side planes pass through the camera, so d is the normal times (10, 20, 30): left gives
    // (10 - 30) * kS = -20 * kS, top gives (-40 - 30) * kR5 = -70 * kR5. The near plane lies at z
    // = 30 - 1 = 29. The far distance is scaled by the inverse zoom and added to the near offset:
    // 100 * 0.5 + 1 = 51, so z = -21.
    const struct {
        int plane;
        float n[3];
        float d;
    } cases[] = {
        {YView::kNear, {0, 0, -1}, -29.0f},
        {YView::kLeft, {kS, 0, -kS}, -20.0f * kS},
        {YView::kRight, {-kS, 0, -kS}, -40.0f * kS},
        {YView::kFar, {0, 0, 1}, -21.0f},
        {YView::kTop, {0, -2 * kR5, -kR5}, -70.0f * kR5},
        {YView::kBottom, {0, 2 * kR5, -kR5}, 10.0f * kR5},
    };
    for (const auto& c : cases) {
        const YClipPlane& p = v.clip[c.plane];
        ExpectVec(p.normal, c.n[0], c.n[1], c.n[2], "normal");
        ExpectVec(p.absNormal, std::fabs(c.n[0]), std::fabs(c.n[1]), std::fabs(c.n[2]), "abs");
        EXPECT_NEAR(p.d, c.d, kEps) << c.plane;
        // The renderer's array is compared for plane numbers 0 to 4. There the normal fills
        // elements 0 to 2 and the distance is element 6.
        if (c.plane < 5) {
            ExpectVec(v.planes[c.plane], c.n[0], c.n[1], c.n[2], "renderer's planes");
            EXPECT_NEAR(v.planes[c.plane][6], c.d, kEps);
        }
    }
    ExpectVec(v.position, 10, 20, 30, "renderer's position");
}

TEST_F(ViewTest, UpdateTakesAGivenMatrixOverTheCamera)
{
    YView v(&host);
    YMatrix34 m{};
    m.SetIdentity();
    // Element 11 is the z translation. A camera at z = 5 with near offset 0 puts the near plane at
    // z = 5 and the far plane at 5 - 100 = -95. The constructed camera has the same backward row,
    // so the distances, not the normals, show which matrix was used.
    m.m[11] = 5.0f;
    v.Update(0.0f, 100.0f, &m);
    ExpectVec(v.clip[YView::kNear].normal, 0, 0, -1, "near");
    EXPECT_NEAR(v.clip[YView::kNear].d, -5.0f, kEps);
    EXPECT_NEAR(v.clip[YView::kFar].d, -95.0f, kEps);
    ExpectVec(&v.camera.m[0], 0, 1, 0, "camera unchanged");
}

TEST_F(ViewTest, SpheresInsideCrossingAndOutside)
{
    YView v(&host);
    YMatrix34 m{};
    m.SetIdentity();
    v.SetCameraMatrix(m);
    v.SetPosition(10, 20, 30);
    v.SetFov(90);
    v.SetViewport(0, 0, 200, 100);
    v.inverseZoom = 0.5f;
    v.Update(1.0f, 100.0f);  // far plane 51 ahead: z = -21
    // Results are 0 for inside, 1 for crossing and 2 for outside. For (-90, 20, 10) the left plane
    // gives (-90 - 10) * kS + 20 * kS, about -56.6, which is below -radius, hence 2. For (10, 30,
    // 10) the top plane gives exactly 0, hence 1. The sphere behind the camera is rejected by the
    // side planes, which meet at the camera. The last radius is as small as 0.1 because the top
    // plane is just 0.22 away there.
    const struct {
        float c[3], r;
        int expected;
    } cases[] = {
        {{10, 20, 10}, 1, 0},        // on the axis, 20 ahead
        {{-10, 20, 10}, 1, 1},       // on the left plane
        {{-90, 20, 10}, 1, 2},       // far to the left
        {{30, 20, 10}, 1, 1},        // on the right plane
        {{10, 20, 50}, 1, 2},        // behind
        {{10, 20, -21}, 1, 1},       // on the far plane
        {{10, 20, -30}, 1, 2},       // beyond it
        {{10, 30, 10}, 0.5f, 1},     // on the top plane (half height 10 at 20)
        {{10, 20, 29.5f}, 0.1f, 0},  // nearer than the near plane: not tested
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.TestSphere(c.c, c.r), c.expected) << c.c[0] << "," << c.c[1] << "," << c.c[2];
}

TEST_F(ViewTest, SphereTestIgnoresTheNearPlane)
{
    YView v(&host);
    v.SetPosition(0, 0, 100);
    // With a near offset of 50 the sphere lies 40 units in front of the near plane, on the
    // camera's side, and must still count as fully inside.
    v.Update(50.0f, 750.0f);
    const float centre[3] = {0, 0, 90};  // 10 ahead: the camera looks down
    EXPECT_EQ(v.TestSphere(centre, 1.0f), 0);
}

TEST_F(ViewTest, ZeroFieldOfViewAndEmptyViewportKeepPlanesFinite)
{
    // The vertical slope depends on height over width, so a width of 0 would give an infinite
    // slope, and infinity times the zero tangent of a zero angle would be NaN. The third case
    // combines both.
    const struct {
        float fov;
        int right;
    } cases[] = {{0.0f, 100}, {75.0f, 0}, {0.0f, 0}};
    for (const auto& c : cases) {
        YView v(&host);
        v.SetFov(c.fov);
        v.SetViewport(0, 0, c.right, 100);
        v.Update(0.0f, 100.0f);
        for (const YClipPlane& p : v.clip) {
            for (float x : p.normal)
                EXPECT_TRUE(std::isfinite(x));
            EXPECT_TRUE(std::isfinite(p.d));
        }
        const float ahead[3] = {0, 0, -10}, beyond[3] = {0, 0, -200};
        // Inside and crossing are both accepted, since collapsed side planes may report either.
        // What must not happen is that a sphere on the axis is rejected. The far plane has to keep
        // working, as the next check shows.
        EXPECT_NE(v.TestSphere(ahead, 1.0f), 2) << c.fov << " " << c.right;
        EXPECT_EQ(v.TestSphere(beyond, 1.0f), 2);
    }
    // With no angle at all the side planes have no normal: never culled by them.
    YView v(&host);
    v.SetFov(0.0f);
    v.Update(0.0f, 100.0f);
    const float aside[3] = {50, 0, -10};
    // With a zero normal the distance is 0 for whatever centre is given. That is within the
    // radius, so the answer is crossing, not inside.
    EXPECT_EQ(v.TestSphere(aside, 1.0f), 1);
}

TEST_F(ViewTest, NonFiniteCameraInputIsRefused)
{
    YView v(&host);
    v.SetPosition(1, 2, 3);
    const float nan = std::nanf(""), inf = INFINITY;
    // One bad coordinate refuses the whole position: the valid zeros beside it must not be stored
    // either, which is why y and z are compared below as well.
    EXPECT_FALSE(v.SetPosition(nan, 0, 0));
    EXPECT_FALSE(v.SetPosition(0, inf, 0));
    float p[3];
    ExpectVec(v.GetPosition(p), 1, 2, 3, "position kept");
    ExpectVec(v.lastPosition, 1, 2, 3, "copy kept");
    EXPECT_FALSE(v.SetFov(nan));
    EXPECT_EQ(v.fov, 75.0f);
    YMatrix34 m{};
    m.SetIdentity();
    // A single bad element is enough to refuse the matrix. Element 4 then keeps the 0 of the
    // constructed camera instead of becoming NaN.
    m.m[4] = nan;
    EXPECT_FALSE(v.SetCameraMatrix(m));
    EXPECT_EQ(v.camera.m[4], 0.0f);
    v.SetCameraMode(3);
    v.MoveCamera(inf, 0);
    ExpectVec(v.GetPosition(p), 1, 2, 3, "move dropped");
    // 3e38 is still finite, as the largest float is about 3.4e38, so it is accepted. The move
    // scales b by 0.2 to 6e37, and adding that even once gives 3.6e38, which overflows. The result
    // has to be checked, not just the input.
    v.SetPosition(0, 0, 3e38f);
    v.SetCameraMode(4);
    v.MoveCamera(0, 3e38f);  // the lift overflows
    ExpectVec(v.GetPosition(p), 0, 0, 3e38f, "lift dropped");
}

TEST_F(ViewTest, CameraModesSetTheirCameras)
{
    // Modes 7, 14 and 0 place the camera and set 90 degrees, while mode 3 keeps position, rotation
    // and angle as they were. Mode 0 has backward row (0, -1, 0), so it looks along +y from 20
    // units up.
    const struct {
        int mode;
        std::vector<float> rows;
        float pos[3];
        float fov;
    } cases[] = {
        {7, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 20}, 90},
        {14, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 90},
        {0, {1, 0, 0, 0, 0, 1, 0, -1, 0}, {0, 0, 20}, 90},
        {3, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {4, 5, 6}, 75},
    };
    for (const auto& c : cases) {
        YView v(&host);
        v.SetPosition(4, 5, 6);
        // Cleared first because the constructor sets it to 1; otherwise the check below would pass
        // without SetCameraMode doing anything.
        v.weatherReset = 0;
        v.SetCameraMode(c.mode);
        EXPECT_EQ(v.cameraMode, c.mode);
        EXPECT_EQ(v.weatherReset, 1);
        ExpectRows(v.camera, c.rows, "mode");
        ExpectVec(&v.camera.m[9], c.pos[0], c.pos[1], c.pos[2], "position");
        EXPECT_EQ(v.fov, c.fov) << c.mode;
    }
}

// From the constructed camera (rows (0,1,0), (-1,0,0), (0,0,1)) at
// (1, 2, 3), field of view 60; a = 10, b = 5 become 2 and 1.
TEST_F(ViewTest, MoveCameraByMode)
{
    const std::vector<float> down = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    // The scaled moves 2 and 1 become angles by a factor of 100: tilting takes -100 from b and
    // -200 from a, rolling takes +200 from a.
    const YMatrix34 tilt = RotationFromAngles(-100, -200, 0);
    const YMatrix34 roll = RotationFromAngles(0, 0, 200);
    auto product = [&](const YMatrix34& r) {
        YMatrix34 cam = RotationFromAngles(0, 0, 16384), out{};
        YMatrix34::Multiply(out, cam, r);  // r first, then the camera
        return std::vector<float>(out.m, out.m + 9);
    };
    // In mode 3 the camera goes twice the scaled a along its right row (0, 1, 0), so y is 2 + 4 =
    // 6, and twice the scaled b along its backward row, so z is 3 + 2 = 5. Modes 5 and 12 widen
    // the angle by 0.12 and mode 19 by ten times that. The rows with unchanged values are modes
    // that ignore movement, including the unknown mode 99.
    const struct {
        int mode;
        std::vector<float> rows;
        float pos[3];
        float fov;
    } cases[] = {
        {3, down, {1, 6, 5}, 60},           {4, down, {1, 2, 6}, 60},          {5, down, {1, 2, 3}, 60.12f},
        {12, down, {1, 2, 3}, 60.12f},      {19, down, {1, 2, 3}, 61.2f},      {8, product(tilt), {1, 2, 3}, 60},
        {15, product(tilt), {1, 2, 3}, 60}, {9, product(roll), {1, 2, 3}, 60}, {16, product(roll), {1, 2, 3}, 60},
        {10, down, {0, 2, 1}, 60},          {11, down, {-1, 0, 0}, 60},        {17, down, {1, 2, 0}, 60},
        {18, down, {0, 0, 1}, 60},          {2, down, {1, 2, 3}, 60},          {6, down, {1, 2, 3}, 60},
        {7, down, {1, 2, 3}, 60},           {13, down, {1, 2, 3}, 60},         {14, down, {1, 2, 3}, 60},
        {20, down, {1, 2, 3}, 60},          {99, down, {1, 2, 3}, 60},
    };
    for (const auto& c : cases) {
        YView v(&host);
        v.SetPosition(1, 2, 3);
        v.SetFov(60);
        // Set directly, because SetCameraMode would replace the start state: mode 7, for instance,
        // moves the camera to (0, 0, 20) and sets 90 degrees.
        v.cameraMode = c.mode;
        v.MoveCamera(10, 5);
        SCOPED_TRACE(c.mode);
        ExpectRows(v.camera, c.rows, "rotation");
        ExpectVec(&v.camera.m[9], c.pos[0], c.pos[1], c.pos[2], "position");
        EXPECT_NEAR(v.fov, c.fov, kEps);
        // No movement changes nothing in any mode.
        const YMatrix34 before = v.camera;
        const float fov = v.fov;
        v.MoveCamera(0, 0);
        // Compares bytes, translation included, so even a 0 that turned into -0 counts as a
        // change.
        EXPECT_EQ(0, std::memcmp(before.m, v.camera.m, sizeof before.m));
        EXPECT_EQ(v.fov, fov);
    }
}

TEST_F(ViewTest, MoveCameraTurnsAndTruncatesAngles)
{
    YMatrix34 id{};
    id.SetIdentity();
    {  // mode 1, a only: each row turned about world z by a * 0.2 * 0.01
        YView v(&host);
        v.SetCameraMatrix(id);
        v.cameraMode = 1;
        v.MoveCamera(10, 0);
        // A positive a swings the right row from +x towards -y. The backward row is world z
        // itself, the axis of the turn, so it stays put.
        ExpectVec(&v.camera.m[0], std::cos(0.02f), -std::sin(0.02f), 0, "right");
        ExpectVec(&v.camera.m[6], 0, 0, 1, "backward");
    }
    {  // mode 1, b only: pitch about the camera's own x axis
        YView v(&host);
        v.SetCameraMatrix(id);
        v.cameraMode = 1;
        v.MoveCamera(0, 5);
        ExpectVec(&v.camera.m[0], 1, 0, 0, "right");
        ExpectVec(&v.camera.m[3], 0, std::cos(0.01f), -std::sin(0.01f), "up");
    }
    {  // mode 8: -100 * 0.008 truncates to 0
        YView v(&host);
        v.SetCameraMatrix(id);
        v.cameraMode = 8;
        // 0.04 * 0.2 is 0.008, and times -100 that is -0.8, which conversion to an integer cuts to
        // 0. Very small moves therefore do not turn the camera.
        v.MoveCamera(0.04f, 0.04f);
        ExpectRows(v.camera, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "unturned");
    }
    {  // mode 3 with the right vector straight up: no sideways step
        YView v(&host);
        v.SetCameraMatrix(RotationFromAngles(0, 16384, 0));  // rows (0,0,-1), (0,1,0), (1,0,0)
        ExpectRows(v.camera, {0, 0, -1, 0, 1, 0, 1, 0, 0}, "quarter turn");
        v.cameraMode = 3;
        // The right row (0, 0, -1) has no horizontal part to step along, so a adds nothing. What
        // remains is twice the scaled b along the backward row (1, 0, 0), giving x = 2.
        v.MoveCamera(10, 5);
        ExpectVec(&v.camera.m[9], 2, 0, 0, "along backward only");
    }
}

TEST_F(ViewTest, SetupHandsTheViewToTheRenderer)
{
    YView v(&host);
    v.SetViewport(10, 20, 330, 260);
    v.SetPosition(5, 6, 7);
    v.screenEffect = 4;
    v.glowCount = 12;
    // Drops the calls recorded so far, so the count and the trace indices below start at Setup.
    rend.Forget();
    v.Setup(1);
    ASSERT_EQ(rend.calls.size(), 2u);
    // The overlay comes before the 3D view is set, and its last number is the screen effect 4.
    // Setup also empties the glow list, so glows must be added after it.
    EXPECT_EQ(rend.Trace()[0], "DrawOverlay2D 10 20 330 260 1 0 4");
    EXPECT_EQ(rend.Trace()[1], "SetView3D 10 20 330 260 75 0.2");
    EXPECT_EQ(v.glowCount, 0);
    // The view matrix takes the camera position to the origin.
    float p[3];
    const float cam[3] = {5, 6, 7};
    // The renderer receives the inverse of the camera matrix, so the camera's own position must
    // map to the origin.
    rend.viewMatrix.TransformPoint(cam, p);
    ExpectVec(p, 0, 0, 0, "camera in its own space");
    v.DrawScreenEffects();
    v.screenTexture = 9;
    v.DrawScreenEffects();
    EXPECT_EQ(rend.Trace()[2], "DrawScreenQuad 10 20 330 260 0");
    EXPECT_EQ(rend.Trace()[3], "DrawScreenQuad 10 20 330 260 9");
}

TEST_F(ViewTest, NearPlaneFollowsShallowDepthAndCars)
{
    // With shallow depth and a running race, the near plane is the nearest car's distance less 4,
    // held between 0.2 and 2: 5 gives 1, 4.9 gives 0.9, 100 is capped at 2 and 1 is raised to 0.2.
    // Without cars it is 2. In the other cases it stays at 0.2.
    const struct {
        int depth16;
        bool race;
        std::vector<float> distances;  // cars along the view axis
        float nearPlane;
    } cases[] = {
        {0, true, {5}, 0.2f},
        {1, true, {5}, 1.0f},
        {1, true, {100}, 2.0f},
        {1, true, {1}, 0.2f},
        {1, false, {5}, 0.2f},
        {1, true, {}, 2.0f},
        {1, true, {50, 5.5f, 4.9f}, 0.9f},
    };
    for (const auto& c : cases) {
        host.settings.depth16 = c.depth16;
        host.raceRunning = c.race;
        host.carCount = static_cast<int>(c.distances.size());
        for (size_t i = 0; i < c.distances.size(); ++i) {
            host.cars[i][0] = 1;
            host.cars[i][1] = 2;
            host.cars[i][2] = 3 - c.distances[i];  // the camera looks down from (1, 2, 3)
        }
        YView v(&host);
        v.SetPosition(1, 2, 3);
        v.Setup(0);
        EXPECT_NEAR(v.NearPlane(), c.nearPlane, kEps) << c.depth16 << " " << c.race << " " << c.distances.size();
    }
}

TEST_F(ViewTest, IsActiveRules)
{
    // The rows follow the order of the decisions: disabled, no owner index, no player view,
    // special camera, then mirror view with camera 3. A special camera wins although the view is
    // no mirror. The result is not a plain yes or no, since a partner's value such as 2 is passed
    // through.
    const struct {
        int enabled, ownerIndex;
        bool withOwner, special, mirror;
        int camera;
        bool partner;
        int partnerShow;
        int expected;
    } cases[] = {
        {0, -1, false, false, false, 0, false, 0, 0},  // disabled
        {1, -1, false, false, false, 0, false, 0, 1},  // always drawn
        {1, 0, false, false, false, 0, false, 0, 0},   // owned, no player view
        {1, 0, true, true, false, 0, false, 0, 1},     // special camera
        {1, 0, true, false, false, 3, false, 0, 0},    // not a mirror
        {1, 0, true, false, true, 2, false, 0, 0},     // mirror, camera not 3
        {1, 0, true, false, true, 3, true, 0, 0},      // the partner hides it
        {1, 0, true, false, true, 3, true, 2, 2},      // the partner's value
        {1, 0, true, false, true, 3, false, 0, 1},     // no partner
    };
    for (const auto& c : cases) {
        YView v(&host);
        Owner owner;
        owner.special = c.special;
        owner.mirror = c.mirror;
        owner.camera = c.camera;
        owner.hasPartner = c.partner;
        owner.partnerShow = c.partnerShow;
        v.enabled = c.enabled;
        v.SetOwnerIndex(c.ownerIndex);
        v.SetPlayerView(c.withOwner ? &owner : nullptr);
        // The pointer difference prints the index of the failing row.
        EXPECT_EQ(v.IsActive(), c.expected) << &c - cases;
    }
}

TEST_F(ViewTest, GlowsStopAtTheLimit)
{
    YView v(&host);
    const float p[3] = {1, 2, 3};
    // Five more than fit. The surplus must be dropped: the count stops at the limit, and entry 999
    // still holds what i = 999 wrote, size 999 and pass 999 & 1 = 1.
    for (int i = 0; i < YView::kMaxGlows + 5; ++i)
        v.AddGlow(p, 0.1f, 0.2f, 0.3f, float(i), i & 1, 0.5f);
    EXPECT_EQ(v.glowCount, YView::kMaxGlows);
    EXPECT_EQ(v.glows[999].size, 999.0f);
    EXPECT_EQ(v.glows[999].pass, 1);
    ExpectVec(v.glows[3].position, 1, 2, 3, "glow position");
}

TEST_F(ViewTest, FlareRequests)
{
    // Flare requests are ignored while this setting is 0, as the end of the test shows, so it is
    // switched on before the first add.
    host.settings.lens = 1;
    YView v(&host);
    YSceneNode skipNode;
    auto add = [&](int key, float intensity, int kind = 0x103) {
        v.AddFlare(1, 2, 3, 4, 5, 6, key, kind, intensity, 0.1f, 0.2f, 0.3f, 13, &skipNode);
    };
    auto active = [&] {
        int n = 0;
        for (YFlareRequest* r = v.flareHead; r; r = r->next)
            ++n;
        return n;
    };
    host.clock = 1.0f;
    // Zero is a valid intensity, a negative one is refused, and 2.0 is cut to 1.3. NaN needs care
    // because every ordered comparison with it is false, so a bare "less than zero" test would let
    // it in. Keys 1 and 3 remain.
    add(1, 0.0f);
    add(2, -0.1f);
    add(3, 2.0f);
    add(4, std::nanf(""));
    ASSERT_EQ(active(), 2);
    EXPECT_EQ(v.flareHead->key, 3);  // newest first
    EXPECT_NEAR(v.flareHead->intensity, 1.3f, kEps);
    // Requested as 0x103 but stored as 3: the 0x100 bit does not reach the record.
    EXPECT_EQ(v.flareHead->kind, 3);
    EXPECT_EQ(v.flareTail->key, 1);
    EXPECT_EQ(v.flareTail->intensity, 0.0f);
    ExpectVec(v.flareHead->position, 1, 2, 3, "position");
    ExpectVec(v.flareHead->vector, 4, 5, 6, "vector");
    EXPECT_EQ(v.flareHead->scale, 13.0f);
    EXPECT_EQ(v.flareHead->skip, &skipNode);

    host.clock = 2.0f;
    // The record is found by its key and updated in place. It stays at the tail rather than moving
    // to the head, and created keeps 1.0 while refreshed follows the clock to 2.0.
    add(1, 0.5f);  // the same key: one record, creation time kept
    EXPECT_EQ(active(), 2);
    EXPECT_EQ(v.flareTail->created, 1.0f);
    EXPECT_EQ(v.flareTail->refreshed, 2.0f);
    EXPECT_EQ(v.flareTail->intensity, 0.5f);

    // Thirty new keys beside the two active ones use up the records. The active list then stops at
    // the record count and the free list is null.
    for (int key = 10; key < 40; ++key)
        add(key, 1.0f);
    EXPECT_EQ(active(), YView::kFlareRecords);
    EXPECT_EQ(v.flareFree, nullptr);

    // A record with neighbours on both sides, so retiring it has to join the two. The free list
    // was empty, so this record becomes its first entry, and the next add takes the same record
    // and puts it at the head.
    YFlareRequest* mid = v.flareHead->next;
    v.RetireFlare(mid);
    EXPECT_EQ(active(), YView::kFlareRecords - 1);
    EXPECT_EQ(v.flareFree, mid);
    add(50, 1.0f);
    EXPECT_EQ(v.flareHead, mid);

    v.InitFlares();
    EXPECT_EQ(active(), 0);
    EXPECT_EQ(v.flareTail, nullptr);

    host.settings.lens = 0;  // flares switched off
    add(60, 1.0f);
    EXPECT_EQ(active(), 0);
}

TEST_F(ViewTest, OverlayNodeIsFlaggedHiddenAndFreedWhenReplaced)
{
    YView v(&host);
    YSceneNode* first = pool.Alloc(false);
    YSceneNode* second = pool.Alloc(false);
    v.overlayState = 3;
    // Taking a node resets the overlay state from 3 to 0 and marks the node as a hidden overlay.
    v.SetOverlayNode(first);
    EXPECT_EQ(v.overlayState, 0);
    EXPECT_TRUE(first->flags & YSceneNode::kOverlay);
    EXPECT_TRUE(first->flags & YSceneNode::kHidden);
    const int freeBefore = pool.FreeCount();
    // Setting the current node again must not free it, or the view would be left holding a node
    // that is back in the pool.
    v.SetOverlayNode(first);  // the same node stays
    EXPECT_EQ(pool.FreeCount(), freeBefore);
    v.SetOverlayNode(second);
    EXPECT_EQ(pool.FreeCount(), freeBefore + 1);
    EXPECT_EQ(v.overlayNode, second);
    // The view frees its overlay node with it (checked by the sanitizer).
}

TEST_F(ViewTest, OverlayArrowPlacement)
{
    // Directions are normalised: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). Both (0, 1, 0)
    // and the zero vector are replaced by (1, 0, 0). The anchor depends on the split layout:
    // layout 0 moves it to x = -319, layout 1 to x = -79 and further away to z = -1197, while -1
    // and 3 share one place.
    const struct {
        int layout;
        float target[3];
        float dir[3];
        float pos[3];
    } cases[] = {
        {-1, {0, 1, 0}, {1, 0, 0}, {-159, 2, -997}},  // an axis direction is replaced
        {-1, {2, 2, 0}, {kS, kS, 0}, {-159, 2, -997}}, {0, {3, 4, 0}, {0.6f, 0.8f, 0}, {-319, 2, -997}},
        {1, {0, 0, 0}, {1, 0, 0}, {-79, 2, -1197}},    {3, {1, 1, 0}, {kS, kS, 0}, {-159, 2, -997}},
    };
    for (const auto& c : cases) {
        host.splitLayout = c.layout;
        YView v(&host);
        Owner owner;
        for (int k = 0; k < 3; ++k)
            owner.target[k] = c.target[k];
        v.SetPlayerView(&owner);
        v.SetOverlayNode(pool.Alloc(false));
        v.SetOverlayOffset(1, 2, 30);
        // Placement works with the view matrix that Setup produces, so it has to come after Setup.
        v.Setup(0);
        v.PlaceOverlayNode();
        SCOPED_TRACE(c.layout);
        const YSceneNode* n = v.overlayNode;
        // Without tilt the view and camera cancel: the arrow's y axis is d.
        ExpectVec(&n->local.m[3], c.dir[0], c.dir[1], c.dir[2], "direction");
        // The side axis is the direction turned a quarter about z, which keeps the two
        // perpendicular: (0.6, 0.8, 0) gives (-0.8, 0.6, 0).
        ExpectVec(&n->local.m[0], -c.dir[1], c.dir[0], 0, "side");
        ExpectVec(&n->local.m[9], c.pos[0], c.pos[1], c.pos[2], "anchor");
        ExpectVec(&n->world.m[9], c.pos[0], c.pos[1], c.pos[2], "world");
    }
}
