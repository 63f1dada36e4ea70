// YCar's driving operations that need no level: the latched controls, the
// model's wheel set-up and the impact bookkeeping.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fx/YParticleEmitter.h"
#include "fx/YTerrainMaterials.h"
#include "scene/YNodePool.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/vehicles/CollisionShapes.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarHost.h"

namespace {

TEST(YCarDrivingTest, LatchedActionsSetOnANewPressOnly)
{
    PhysicsTestHost host;
    YCar car(&host);
    YCarControls held;
    held.actions[YCarControls::kGearUp] = 1;
    held.actions[YCarControls::kAccelerate] = 1;
    held.axes[YCarControls::kAccelerate] = 0.5f;
    EXPECT_TRUE(car.ReadControls(held));
    EXPECT_EQ(car.controls.actions[YCarControls::kGearUp], 1);
    EXPECT_EQ(car.controls.actions[YCarControls::kAccelerate], 1);
    EXPECT_EQ(car.controls.axes[YCarControls::kAccelerate], 0.5f);
    // The consumer clears the latch; the same record held is not applied again.
    car.controls.actions[YCarControls::kGearUp] = 0;
    EXPECT_FALSE(car.ReadControls(held));
    EXPECT_EQ(car.controls.actions[YCarControls::kGearUp], 0);
    // Another change while still held does not set it again.
    YCarControls moved = held;
    moved.axes[YCarControls::kAccelerate] = 0.7f;
    EXPECT_TRUE(car.ReadControls(moved));
    EXPECT_EQ(car.controls.actions[YCarControls::kGearUp], 0);
    // Released and pressed again: set again.
    YCarControls released = moved;
    released.actions[YCarControls::kGearUp] = 0;
    car.ReadControls(released);
    car.ReadControls(moved);
    EXPECT_EQ(car.controls.actions[YCarControls::kGearUp], 1);
    // A plain action follows the record.
    car.ReadControls(YCarControls{});
    EXPECT_EQ(car.controls.actions[YCarControls::kAccelerate], 0);
}

struct Model {
    YPlainSceneHost sceneHost;
    YNodePool pool{&sceneHost};
    YSceneNode* root = nullptr;

    /// A car model: body plus the named wheels, 0.3 wide and 0.7 high.
    explicit Model(std::initializer_list<const char*> wheels)
    {
        sceneHost.Attach(pool);
        root = pool.Alloc(false);
        root->SetName("car");
        YMatrix34 id;
        id.SetIdentity();
        root->SetTransform(id);
        const float xy[4][2] = {{-0.85f, 1.3f}, {0.85f, 1.3f}, {-0.85f, -1.3f}, {0.85f, -1.3f}};
        int i = 0;
        for (const char* name : wheels) {
            YSceneNode* w = pool.Alloc(false);
            w->SetName(name);
            auto* m = new YMeshObject(nullptr);
            m->box.min[0] = -0.15f;
            m->box.min[1] = m->box.min[2] = -0.35f;
            m->box.max[0] = 0.15f;
            m->box.max[1] = m->box.max[2] = 0.35f;
            w->SetVisual(m);
            root->AttachChild(w, false);
            YMatrix34 t = id;
            t.m[9] = xy[i % 4][0];
            t.m[10] = xy[i % 4][1];
            t.m[11] = 0.35f;
            w->SetTransform(t);
            ++i;
        }
    }
    ~Model() { pool.Free(root); }
};

TEST(YCarDrivingTest, ModelWithoutAWheelLeavesTheCarNotReady)
{
    PhysicsTestHost host;
    Model m({"LF", "RF", "LB"});
    YCar car(&host);
    EXPECT_EQ(car.AttachModel(m.root), 0);
    EXPECT_FALSE(car.IsReady());
    EXPECT_EQ(car.node, m.root);
    EXPECT_EQ(m.root->ownerEntity, nullptr);  // the body was not attached
    car.node = nullptr;
}

TEST(YCarDrivingTest, ModelWheelsGiveMountsAndProbeOffsets)
{
    PhysicsTestHost host;
    Model m({"LF", "RF", "LB", "RB"});
    YCar car(&host);
    ASSERT_EQ(car.AttachModel(m.root), 1);
    EXPECT_TRUE(car.IsReady());
    EXPECT_EQ(m.root->ownerEntity, &car);
    const YWheelMount& lb = car.mounts[2];
    EXPECT_FLOAT_EQ(lb.radius, 0.35f);
    EXPECT_FLOAT_EQ(lb.restPoint[0], -0.85f);
    EXPECT_FLOAT_EQ(lb.restPoint[1], -1.3f);
    EXPECT_FLOAT_EQ(lb.contactPoint[2], 0.0f);
    // The probes run through the box's lateral edges.
    EXPECT_FLOAT_EQ(car.probe.offsets[2][0][0], -0.15f);
    EXPECT_FLOAT_EQ(car.probe.offsets[2][1][0], 0.15f);
    EXPECT_EQ(car.wheels[2].trackStrip, -1);
    car.AttachNode(nullptr);
    m.root->SetOwner(nullptr);
}

TEST(YCarDrivingTest, ImpactBoxRestartsAfterASecondOrBeyondTwoUnits)
{
    PhysicsTestHost host;
    YCar car(&host);
    host.gameTime = 5.0f;
    car.state.pos[0] = 1.0f;
    car.ImpactResponse(0.0f, 0.0f);
    EXPECT_EQ(car.impactBoxStart, 5.0f);
    EXPECT_EQ(car.impactBoxMin[0], 1.0f);
    EXPECT_EQ(car.lastImpactTime, 5.0f);
    EXPECT_EQ(car.firstImpactTime, 5.0f);
    // Within a second the box grows.
    host.gameTime = 5.5f;
    car.state.pos[0] = 2.0f;
    car.ImpactResponse(0.0f, 1.0f);
    EXPECT_EQ(car.impactBoxStart, 5.0f);
    EXPECT_EQ(car.impactBoxMax[0], 2.0f);
    EXPECT_EQ(car.lastTerrainImpactTime, 5.5f);
    // Beyond 2 units it starts again at the car.
    host.gameTime = 5.6f;
    car.state.pos[0] = 3.5f;
    car.ImpactResponse(0.0f, 0.0f);
    EXPECT_EQ(car.impactBoxStart, 5.6f);
    EXPECT_EQ(car.impactBoxMin[0], 3.5f);
    // More than a second after the last impact it starts again.
    host.gameTime = 6.7f;
    car.state.pos[0] = 3.6f;
    car.ImpactResponse(0.0f, 0.0f);
    EXPECT_EQ(car.impactBoxStart, 6.7f);
    EXPECT_EQ(car.impactBoxMax[0], 3.6f);
    EXPECT_EQ(car.firstImpactTime, 5.0f);
}

TEST(YCarDrivingTest, TerrainImpactDamagesByTheDamageWeighting)
{
    PhysicsTestHost host;
    YCar car(&host);
    // No car host: the rules' defaults (amount 1, minimum 0, no demolition).
    car.damage.damage = 0.0f;
    EXPECT_EQ(car.ImpactResponse(0.0f, 1000.0f), 1);
    EXPECT_NEAR(car.damage.damage, 1000.0f * 1e-5f * car.damage.scale, 1e-6f);
    // A car at damage 1 weighs impacts by 2e-6.
    YCar worn(&host);
    worn.damage.damage = 1.0f;
    worn.ImpactResponse(0.0f, 1000.0f);
    EXPECT_EQ(worn.damage.damage, 1.0f);
}

TEST(YCarDrivingTest, GearDisplayCountsUpToTheSelectedGear)
{
    PhysicsTestHost host;
    YCar car(&host);
    car.drive.gear = 3;
    car.drive.rpm = 4000.0f;
    int32_t shown = 0, changes = 0;
    for (int i = 0; i < 2000; ++i) {
        car.UpdateGauges();
        ASSERT_LE(car.gauges.gear, 3);
        ASSERT_GE(car.gauges.gear, shown);  // never counts back on the way up
        changes += car.gauges.gear != shown;
        shown = car.gauges.gear;
    }
    EXPECT_EQ(car.gauges.gear, 3);
    EXPECT_EQ(changes, 3);
    // Settled: the needle sits on the engine-speed gauge.
    EXPECT_NEAR(car.gauges.needle, car.gauges.engineSpeed, 100.0f);
    // Back to neutral: the display counts down to 0.
    car.drive.gear = 0;
    for (int i = 0; i < 2000; ++i)
        car.UpdateGauges();
    EXPECT_EQ(car.gauges.gear, 0);
    // Reverse: the displayed direction follows once the display is in neutral.
    car.drive.direction = 0;
    car.UpdateGauges();
    EXPECT_EQ(car.gauges.direction, 0);
}

TEST(YCarDrivingTest, FollowerAccelerationStaysWithinHalfAUnit)
{
    PhysicsTestHost host;
    YCar car(&host);
    float p[3] = {0, 0, 0};
    for (int i = 0; i < 50; ++i) {
        p[0] += (i % 2) ? 3.0f : -3.0f;  // violent shaking
        car.FollowMotion(p);
        const float* a = car.follower.acceleration;
        ASSERT_LE(std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]), 0.5f + 1e-3f);
    }
}

/// A car host that only records what the car takes into the level.
struct PartsHost : YCarHost {
    void HitTestGridNodes(YRayBundleQuery&) override {}
    const YCarRules& CarRules() override { return rules; }
    const YTerrainMaterials& TerrainMaterials() override { return materials; }
    YCarEvents* CarEvents() override { return nullptr; }
    void DamageObject(int32_t, YGameEntity&, float) override {}
    void TakeIntoLevel(YSceneNode& node, bool hide) override { taken.push_back({&node, hide}); }
    YCarRules rules;
    YTerrainMaterials materials;
    std::vector<std::pair<YSceneNode*, bool>> taken;
};

TEST(YCarDrivingTest, EngineSmokeAndLightBeamsLeaveTheModel)
{
    for (bool beams : {true, false}) {
        PhysicsTestHost host;
        PartsHost parts;
        Model m({"LF", "RF", "LB", "RB"});
        m.sceneHost.lightBeams = beams;
        YSceneNode* engine = m.pool.Alloc(false);
        engine->SetName("engine");
        engine->SetVisual(new YParticleEmitter(&m.sceneHost, nullptr));
        m.root->AttachChild(engine, false);
        YSceneNode* beam = m.pool.Alloc(false);
        beam->SetName("lbeam_l");
        m.root->AttachChild(beam, false);
        YCar car(&host);
        car.carHost = &parts;
        ASSERT_EQ(car.AttachModel(m.root), 1);
        // The engine emitter is kept alive and taken out hidden.
        ASSERT_EQ(car.model.engineNode, engine);
        EXPECT_EQ(car.model.engine, engine->visual);
        EXPECT_EQ(static_cast<YParticleSystem*>(engine->visual)->keepAlive, 1);
        EXPECT_EQ(engine->parent, nullptr);
        ASSERT_FALSE(parts.taken.empty());
        EXPECT_EQ(parts.taken[0].first, engine);
        EXPECT_TRUE(parts.taken[0].second);
        if (beams) {
            // Kept and taken into the level, not hidden.
            EXPECT_EQ(car.model.lightBeamNodes[0], beam);
            ASSERT_EQ(parts.taken.size(), 2u);
            EXPECT_EQ(parts.taken[1].first, beam);
            EXPECT_FALSE(parts.taken[1].second);
            m.pool.Free(beam);
        } else {
            // Gone: the car keeps nothing of it.
            EXPECT_EQ(car.model.lightBeamNodes[0], nullptr);
            EXPECT_EQ(parts.taken.size(), 1u);
        }
        EXPECT_EQ(car.model.glowNodes[0], nullptr);
        m.pool.Free(engine);
        car.AttachNode(nullptr);
        m.root->SetOwner(nullptr);
    }
}

TEST(YCarDrivingTest, RammingDamageTable)
{
    // A at the origin, B 4 m ahead; each side's contact point 2 m toward the other.
    auto side = [](float y, float v, float r, float destruction = 1.0f, float scale = 1.0f) {
        YRamSide s;
        s.pos[1] = y;
        s.u[1] = v;
        s.r[1] = r;
        s.destruction = destruction;
        s.damageScale = scale;
        return s;
    };
    const struct {
        YRamSide a, b;
        bool guns;
        float x;
        const char* what;
    } cases[] = {
        {side(0, 0, 2), side(4, 5, -2), false, 0.0f, "parting"},
        {side(0, 10, 2), side(4, -10, -2), false, 0.0f, "equal closing: nobody"},
        {side(0, 10, 2), side(4, 0, -2), false, 20 * 1e-4f * 5 / 20 * 10, "A rams B"},
        {side(0, 10, 2), side(4, 0, -2), true, 20 * 2e-4f * 5 / 20 * 2, "with guns"},
        {side(0, 0, 2), side(4, -10, -2), false, -(20 * 1e-4f * 5 / 20 * 10), "B rams A"},
        {side(0, 10, 2), side(4, 0, -2, 3.0f, 0.5f), false, 1.5f * 20 * 1e-4f * 5 / 20 * 10,
         "B's destruction and scale"},
        {side(0, 5, 2), side(4, 0, -2), false, 0.0f, "too slow"},
        {side(0, 1000, 2), side(4, 0, -2), false, 50.0f, "strength clamped to 1, the larger side to 5"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RammingDamage(c.a, c.b, c.guns), c.x, 1e-6f + 1e-4f * std::fabs(c.x)) << c.what;
}

}  // namespace
