/*
 * Steps a car's four wheels through ProbeWheels and checks the contact, travel, material, bump
 * vector and emitter rates left behind. The ground comes through the YWheelRayTester interface,
 * either from a real quad queried through the node grid or from hits written straight into the
 * rays. Wheel states and the bump vector live in the Wheels object and carry over from one probe
 * to the next, so tests that need a settled wheel step many times before checking, and a new case
 * starts from a new Wheels.
 */
#include "vehicles/YWheelProbe.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "scene/YLevelGrids.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/vehicles/CarBlockFixture.h"
#include "tests/vehicles/CollisionShapes.h"
#include "vehicles/YWheel.h"

namespace {

using namespace carp;

// With the suspension speed of 3 per second that the expectations use, one step moves a wheel by 3
// / 150 = 0.02.
constexpr float kDt = 1.0f / 150;
constexpr float kRadius = 0.35f;
constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

/// The demo car's wheel layout: mounts at (+-0.85, +-1.3, 0), radius 0.35,
/// wheel boxes 0.3 wide.
struct Wheels {
    YWheelMount mounts[4];
    YWheelState states[4];
    YWheelProbe probe;
    std::array<float, kBlockSize> p = TestCarBlock();
    float bump[3] = {};

    Wheels()
    {
        // Even wheels have negative x and wheels 0 and 1 have positive y, the same left and front
        // order as the torque split tests use.
        const float xy[4][2] = {{-0.85f, 1.3f}, {0.85f, 1.3f}, {-0.85f, -1.3f}, {0.85f, -1.3f}};
        float boxes[4][6];
        for (int k = 0; k < 4; ++k) {
            YWheelMount& m = mounts[k];
            // The rest position is stored twice, as matrix elements 9 and 10 and in restPoint, so
            // a change to the layout must update both.
            m.restMatrix[0] = m.restMatrix[4] = m.restMatrix[8] = 1.0f;
            m.restMatrix[9] = xy[k][0];
            m.restMatrix[10] = xy[k][1];
            m.restPoint[0] = xy[k][0];
            m.restPoint[1] = xy[k][1];
            m.radius = m.visualRadius = kRadius;
            const float box[6] = {-0.15f, -kRadius, -kRadius, 0.15f, kRadius, kRadius};
            std::copy(box, box + 6, boxes[k]);
        }
        // The offsets are derived from the mounts and boxes, so this runs after the loop has
        // filled them and before the first probe.
        probe.SetOffsets(mounts, boxes);
    }
    void Probe(float z, YWheelRayTester& level)
    {
        const float pos[3] = {0, 0, z};
        probe.ProbeWheels(kIdentity, pos, nullptr, mounts, states, p.data(), kDt, bump, level);
    }
};

/// Rays against one real quad node through the level's node grid.
struct QuadLevel : YWheelRayTester {
    YNodePool pool;
    YLevelGrids grids;
    YSceneNode* node = nullptr;

    /// A 20 x 20 quad at height 0; reversed: wound the other way (normal
    /// down); flags: the faces' flag byte.
    QuadLevel(bool reversed, uint8_t flags)
    {
        grids.ResetGrids(10.0f);
        auto* m = new YMeshObject(nullptr);
        // The second list holds the same corners in the opposite order, and the normal passed
        // below flips with it, so winding and normal agree in both variants.
        const float q[4][3] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
        const float r[4][3] = {{-10, -10, 0}, {-10, 10, 0}, {10, 10, 0}, {10, -10, 0}};
        const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
        physshapes::AddQuad(*m, reversed ? r : q, reversed ? down : up);
        // Overwrites the flags of the faces just added. The low bits come back as the contact's
        // material (4 in these tests), while 0x80 makes the rays pass through the face.
        for (auto& f : m->faceFlags)
            f = flags;
        physshapes::Finish(m);
        node = pool.Alloc(false);
        node->SetVisual(m);
        YMatrix34 id;
        id.SetIdentity();
        node->SetTransform(id);
        node->MarkMeshCollision();
        node->MarkCollisionSubtree();
        // The corners lie sqrt(200), about 14.15, from the centre, so 15 encloses the quad.
        node->radius = 15.0f;
        // Centre first, then half extents: 10 each way covers the whole 20 x 20 quad.
        const float box[6] = {0, 0, 0, 10, 10, 0.01f};
        std::copy(box, box + 6, node->box);
        node->flags |= YSceneNode::kBoxValid;
        grids.NodeGrid().Insert(node);
    }
    ~QuadLevel() { pool.Free(node); }
    void HitTestGridNodes(YRayBundleQuery& q) override { grids.HitTestGridNodes(q, false); }
};

/// Hits written by hand: fill(ray index, ray) for each of the eight rays.
struct HandLevel : YWheelRayTester {
    // Ray geometry is ignored, and a ray that fill leaves untouched counts as a miss.
    std::function<void(int, YWheelRay&)> fill;
    void HitTestGridNodes(YRayBundleQuery& q) override
    {
        for (int i = 0; i < q.rayCount; ++i)
            fill(i, q.rays[i]);
    }
};

// The hit fraction is the quotient bestNum / bestDen, so a denominator of 1 lets the caller give
// it directly. The x component completes a unit normal: nz = 0.2 gives about 0.98.
void Hit(YWheelRay& r, float fraction, float nz, uint8_t material, uint32_t flags = 1)
{
    r.hit = flags;
    r.bestNum = fraction;
    r.bestDen = 1.0f;
    r.normal[0] = std::sqrt(std::max(0.0f, 1.0f - nz * nz));
    r.normal[1] = 0.0f;
    r.normal[2] = nz;
    r.material = material;
    r.planeDistance = 0.25f;
}

// Probe: top at z + 0.1, bottom at z + 0.02 - 0.35 - 0.4; the target
// travel of a hit at fraction f is f * -0.83 + 0.43.
TEST(YWheelProbeTest, QuadFromAboveSettlesTheWheelsOnIt)
{
    QuadLevel level(false, 4);
    Wheels w;
    w.Probe(0.5f, level);  // ground at travel -0.17: the wheels extend toward it
    for (const YWheelState& s : w.states) {
        // The rays do find the ground here, but contact is reported only once the travel reaches
        // the target.
        EXPECT_EQ(s.contact.contact, 0);
        EXPECT_NEAR(s.travel, -3.0f * kDt, 1e-6f);
    }
    // At 0.02 a step the remaining 0.15 takes eight steps; the others check that a settled wheel
    // stays in contact.
    for (int i = 0; i < 20; ++i)
        w.Probe(0.5f, level);
    for (const YWheelState& s : w.states) {
        EXPECT_EQ(s.contact.contact, 1);
        EXPECT_EQ(s.contactState, YWheelState::kTouching);
        EXPECT_NEAR(s.travel, -0.17f, 1e-5f);
        EXPECT_EQ(s.contact.Material(), 4);
        EXPECT_FLOAT_EQ(s.contact.normal[2], 1.0f);
        EXPECT_FLOAT_EQ(s.contact.value, 0.0f);
    }
    // Lowered by 0.35: pushed past the stop, held at DISP_WHEEL_UP_MOVE with
    // the excess along the previous normal in the bump vector.
    w.Probe(0.15f, level);
    for (const YWheelState& s : w.states) {
        EXPECT_EQ(s.contactState, YWheelState::kPushedToStop);
        EXPECT_FLOAT_EQ(s.travel, 0.1f);
        EXPECT_NEAR(s.previousTravel, -0.17f, 1e-5f);
    }
    // All four wheels have the same excess of 0.08, yet the vector holds 0.08 and not their sum.
    EXPECT_NEAR(w.bump[2], -0.25f + 0.43f - 0.1f, 1e-5f);  // target 0.18 against the stop 0.1
}

TEST(YWheelProbeTest, GroundEmitterStruckByAHardLandingThenDecays)
{
    QuadLevel level(false, 4);
    Wheels w;
    float rates[4] = {1.0f, 50.0f, 0.0f, 3.0f};
    float* const given[4] = {&rates[0], &rates[1], nullptr, &rates[3]};  // wheel 2: no emitter
    auto probe = [&](float z) {
        const float pos[3] = {0, 0, z};
        w.probe.ProbeWheels(kIdentity, pos, nullptr, w.mounts, w.states, w.p.data(), kDt, w.bump, level, given);
    };
    // The cap applies after the decay: 50 x 0.7 = 35 is cut to 10, whereas capping first would
    // give 7.
    probe(5.0f);  // in the air: x 0.7, at most 10
    EXPECT_FLOAT_EQ(rates[0], 0.7f);
    EXPECT_FLOAT_EQ(rates[1], 10.0f);
    EXPECT_FLOAT_EQ(rates[3], 2.1f);
    // Even from 10, thirty decays leave 10 x 0.7^30, about 0.0002. Reaching the ground by
    // extending must not strike the emitter again, or the bound below would fail.
    for (int i = 0; i < 30; ++i)
        probe(0.5f);  // touching: the rate keeps dying out
    for (int k : {0, 1, 3})
        EXPECT_LT(rates[k], 1e-3f) << k;
    probe(0.15f);  // pushed past the stop: 10, then the step's x 0.7
    for (int k : {0, 1, 3}) {
        EXPECT_EQ(w.states[k].contactState, YWheelState::kPushedToStop);
        EXPECT_FLOAT_EQ(rates[k], 7.0f) << k;
    }
    EXPECT_FLOAT_EQ(rates[2], 0.0f);
}

TEST(YWheelProbeTest, QuadMissesLeaveTheWheelsInTheAir)
{
    const struct {
        bool reversed;
        uint8_t flags;
        float z;
        const char* what;
    } cases[] = {
        {true, 4, 0.5f, "reversed winding"},
        {false, 0x84, 0.5f, "flag 0x80"},
        {false, 4, -0.1f, "probe starting on the plane"},
        {false, 4, 5.0f, "far above"},
    };
    for (const auto& c : cases) {
        QuadLevel level(c.reversed, c.flags);
        Wheels w;
        // Full extension from travel 0 takes 0.4 / 0.02 = 20 steps, so 100 leave ample margin.
        for (int i = 0; i < 100; ++i)
            w.Probe(c.z, level);
        for (const YWheelState& s : w.states) {
            EXPECT_EQ(s.contact.contact, 0) << c.what;
            EXPECT_EQ(s.contactState, 0) << c.what;
            EXPECT_FLOAT_EQ(s.travel, -0.4f) << c.what;  // fully extended
        }
    }
}

// Probe 1 must hit for there to be any contact. When both hit, the smaller fraction wins unless
// its face is steep, and the hit flags become the contact kind.
TEST(YWheelProbeTest, ChoiceOfTheTwoProbes)
{
    const struct {
        float f1, n1;  // probe 1: fraction (negative: no hit), normal z
        float f2, n2;
        uint8_t m1, m2;
        uint32_t flags1;
        bool contact;
        float travel;  // after one step from travel 0.1 (Linear)
        uint8_t material, kind;
        const char* what;
    } cases[] = {
        {0.2f, 1.0f, 0.3f, 1.0f, 5, 6, 1, true, 0.1f, 5, 1, "nearer probe 1"},
        {0.3f, 1.0f, 0.2f, 1.0f, 5, 6, 1, true, 0.1f, 6, 1, "nearer probe 2"},
        {0.2f, 1.0f, 0.2f, 1.0f, 5, 6, 1, true, 0.1f, 6, 1, "tie takes probe 2"},
        {0.1f, 0.2f, 0.4f, 1.0f, 5, 6, 1, true, 0.1f, 6, 1, "kerb: steep nearer face, road under probe 2"},
        {-1.0f, 1.0f, 0.2f, 1.0f, 5, 6, 1, false, 0.1f - 3.0f * kDt, 0, 0, "only probe 2: air"},
        {0.2f, 1.0f, -1.0f, 1.0f, 26, 6, 1, true, 0.1f, 0, 1, "material 26 stored as 0"},
        {0.2f, 1.0f, -1.0f, 1.0f, 0x45, 6, 3, true, 0.1f, 0x45, 3, "entity hit: kind 3, upper bits kept"},
    };
    for (const auto& c : cases) {
        Wheels w;
        // Starting at the upper stop lets one step decide the contact. Fraction 0.2 gives a target
        // of 0.2 * -0.83 + 0.43 = 0.264, above the stop, and the kerb row's 0.4 gives 0.098,
        // within one step's reach.
        for (auto& s : w.states)
            s.travel = 0.1f;
        HandLevel level;
        level.fill = [&](int i, YWheelRay& r) {
            // Each wheel owns two neighbouring rays: the even index is probe 1, the odd one probe
            // 2.
            const bool first = (i & 1) == 0;
            const float f = first ? c.f1 : c.f2;
            if (f >= 0.0f)
                Hit(r, f, first ? c.n1 : c.n2, first ? c.m1 : c.m2, first ? c.flags1 : 1);
        };
        w.Probe(1.0f, level);
        for (const YWheelState& s : w.states) {
            EXPECT_EQ(s.contact.contact != 0, c.contact) << c.what;
            EXPECT_EQ(s.contact.contact, c.kind) << c.what;
            EXPECT_EQ(s.contact.material, c.material) << c.what;
            // Every hit here is below the wheel, so the wheel extends toward it.
            EXPECT_LT(s.travel, 0.1f + 1e-6f) << c.what;
        }
    }
}

TEST(YWheelProbeTest, InstantDropsAtOnceButTouchesOnlyWhenPushedUp)
{
    Wheels w;
    w.p[kSuspReactType] = 0;
    for (auto& s : w.states)
        s.travel = 0.1f;
    HandLevel level;
    float fraction = 0.5f;
    // The fraction is captured by reference, so changing the variable later moves the ground for
    // the next probe.
    level.fill = [&](int, YWheelRay& r) { Hit(r, fraction, 1.0f, 2); };
    w.Probe(1.0f, level);
    for (const YWheelState& s : w.states) {
        // The target is 0.015, so the wheel falls 0.085 in one step, over four times the linear
        // rate, and still reports no contact.
        EXPECT_NEAR(s.travel, 0.5f * -0.83f + 0.43f, 1e-6f);
        EXPECT_EQ(s.contact.contact, 0);
    }
    // The new target 0.098 lies above the current 0.015 but below the stop at 0.1, hence touching
    // and not pushed to the stop.
    fraction = 0.4f;  // the ground rises: pushed up, in contact
    w.Probe(1.0f, level);
    for (const YWheelState& s : w.states) {
        EXPECT_NEAR(s.travel, 0.4f * -0.83f + 0.43f, 1e-6f);
        EXPECT_EQ(s.contact.contact, 1);
        EXPECT_EQ(s.contactState, YWheelState::kTouching);
    }
}

TEST(YWheelProbeTest, AdaptiveExtensionSlowsNearFullTravel)
{
    Wheels w;
    w.p[kSuspReactType] = 2;
    HandLevel level;
    // With no hits the wheels extend toward the lower limit of -0.4.
    level.fill = [](int, YWheelRay&) {};
    // The large initial step lets the first comparison pass, as there is no earlier step to
    // compare with.
    float last = 0.1f, lastStep = 1.0f;
    for (auto& s : w.states)
        s.travel = last;
    for (int i = 0; i < 30; ++i) {
        w.Probe(1.0f, level);
        const float step = last - w.states[0].travel;
        EXPECT_LT(step, lastStep + 1e-7f);
        lastStep = step;
        last = w.states[0].travel;
    }
    // The linear type would cover the 0.5 from 0.1 to -0.4 in 25 steps, so still being short of
    // the limit after 30 shows the slowdown.
    EXPECT_GT(last, -0.4f);
}

}  // namespace
