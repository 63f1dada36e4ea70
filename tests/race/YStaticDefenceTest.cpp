// The static defences' shared rules and the three kinds on the flat arena.

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "fx/YElectricBeam.h"
#include "fx/YGameParams.h"
#include "fx/YParticleEmitter.h"
#include "scene/YSceneNode.h"
#include "tests/race/WeaponKit.h"
#include "vehicles/YDefenceKinds.h"

namespace {

using namespace weaponkit;

// Checks the static defences from their shared rules up to complete turrets and stations in a
// small arena. The first tests call single rules directly: when a defence thinks, how its aim
// turns, how long a rocket flies. Model then builds node trees by hand, and the arena fixtures
// join them to cars, a weapon world and a clock, so that stepping the arena makes a defence find a
// target, turn and strike. A defence must be attached to its model before it is added to the
// world. Network states and the beam's geometry are tested without an arena, and the closing tests
// look at beams, smoke and muzzle flames.
constexpr float kPi = 3.14159265f;

const WeaponData& Data()
{
    // Built on the first call and shared from then on, so the weapon data is loaded once however
    // many arena tests run.
    static const WeaponData data;
    return data;
}

TEST(DefenceGate, IdleEverySixteenthActiveEveryFourthForTwoHundredSteps)
{
    // The 7 shifts the steps on which this defence thinks: idle, it is due at 9, 25, 41 and 57.
    // Defences with different numbers therefore spread their work over different steps.
    YStaticDefence d(nullptr, nullptr, 7);
    for (int32_t step = 0; step < 64; ++step)
        EXPECT_EQ(d.ThinkDue(step), (7 + step) % 16 == 0) << step;
    const int32_t s = 1000;
    d.active = 1;
    d.lastActiveStep = s;
    for (int32_t step = s; step <= s + 200; ++step)
        EXPECT_EQ(d.ThinkDue(step), (7 + step) % 4 == 0) << step;
    // Step 1201 shows the change of pace: 7 + 1201 = 1208 divides by 4 but not by 16, so the
    // defence is no longer due there. Its next turn is step 1209, where the sum is 1216 = 76 * 16.
    for (int32_t step = s + 201; step < s + 260; ++step)
        EXPECT_EQ(d.ThinkDue(step), (7 + step) % 16 == 0) << step;
}

TEST(DefenceSlew, AnglesLimitsAndAlignment)
{
    // ANGLE 180: from 3.0 towards -3.0 the short way, through pi.
    YTurretAim a;
    a.yaw = 3.0f;
    a.targetYaw = -3.0f;
    // 30 degrees a second at 200 steps a second is pi / 1200 a call. The short way from 3.0 to
    // -3.0 measures 2 pi - 6 = 0.283, about 108 calls, so the 400 below suffice; the long way of
    // 6.0 would take over 2000.
    a.Slew(1.0f, 30.0f, 30.0f, 180.0f, 5.0f, true);
    EXPECT_NEAR(a.yaw, 3.0f + kPi / 1200.0f, 1e-5f);
    for (int i = 0; i < 400; ++i)
        a.Slew(1.0f, 30.0f, 30.0f, 180.0f, 5.0f, true);
    // The yaw has to be wrapped on passing pi: it ends at -3.0, not at the equivalent 3.283.
    EXPECT_NEAR(a.yaw, -3.0f, 1e-4f);
    // ANGLE 45: a target behind stops at pi/4.
    YTurretAim b;
    b.targetYaw = kPi;
    // 45 degrees take 300 calls, so 2000 leave the yaw pressing against its limit for a long while
    // without creeping past it.
    for (int i = 0; i < 2000; ++i)
        b.Slew(1.0f, 30.0f, 30.0f, 45.0f, 5.0f, true);
    EXPECT_NEAR(b.yaw, kPi / 4.0f, 1e-5f);
    // A car straight above: the pitch stops at 30 degrees, never aligned.
    YTurretAim c;
    c.targetPitch = kPi / 2.0f;
    bool aligned = false;
    // Slew stands left of the || so that it runs on every pass; the other way round, the first
    // true result would stop the turning. At its limit the pitch is still 60 degrees short of the
    // target, far outside the 5 degrees allowed.
    for (int i = 0; i < 2000; ++i)
        aligned = c.Slew(1.0f, 30.0f, 30.0f, 45.0f, 5.0f, true) || aligned;
    EXPECT_NEAR(c.pitch, kPi / 6.0f, 1e-5f);
    EXPECT_FALSE(aligned);
    // No car found: never aligned, even on target.
    YTurretAim d;
    // Yaw and pitch already match their targets, so the last argument alone decides between these
    // two results.
    EXPECT_FALSE(d.Slew(1.0f, 30.0f, 30.0f, 45.0f, 5.0f, false));
    EXPECT_TRUE(d.Slew(1.0f, 30.0f, 30.0f, 45.0f, 5.0f, true));
}

TEST(DefenceLead, RocketFlightTimeOverOneHundredUnits)
{
    // The time solves 12.5 t^2 + 20 t = 100: t = (-20 + sqrt(400 + 4 * 12.5 * 100)) / 25 = (73.48
    // - 20) / 25 = 2.14. The third argument thus multiplies t^2 directly, with no further half.
    EXPECT_NEAR(YRocketTurret::FlightTime(100.0f, 20.0f, 12.5f), (std::sqrt(5400.0f) - 20.0f) / 25.0f, 2e-2f);
    EXPECT_NEAR(YRocketTurret::FlightTime(100.0f, 20.0f, 12.5f), 2.14f, 2e-2f);
}

TEST(DefenceSound, LauncherSoundIds)
{
    // The ids come in two runs, 288 to 295 for types 1 to 8 and 308 to 314 for types 9 to 15.
    // Types 0 and 16 lie outside and give 0.
    const int32_t ids[17] = {0, 288, 289, 290, 291, 292, 293, 294, 295, 308, 309, 310, 311, 312, 313, 314, 0};
    for (int32_t t = 0; t <= 16; ++t)
        EXPECT_EQ(YStaticDefence::LauncherSoundId(t), ids[t]) << t;
}

/// A turret model by hand: root at the origin, "head", barrels "left" and
/// "right" at x -+0.5 with muzzle helpers 1 unit along +y.
struct Model {
    YNodePool& pool;
    // Holds the parentless nodes only; children are reached through their root, so releasing the
    // roots is enough and no node is released twice.
    std::vector<YSceneNode*> roots;
    explicit Model(YNodePool& p) : pool(p) {}
    /// The trees and their names given back.
    void Release()
    {
        for (YSceneNode* r : roots)
            r->Release();
        roots.clear();
    }
    YSceneNode* Node(const char* name, YSceneNode* parent, float x, float y, float z)
    {
        YSceneNode* n = pool.Alloc(false);
        n->SetName(name);
        YMatrix34 m;
        m.SetIdentity();
        m.m[9] = x, m.m[10] = y, m.m[11] = z;
        n->local = m;
        if (parent)
            parent->AttachChild(n, false);
        else
            roots.push_back(n);
        // The world matrix is worked out after attaching and from the parent's current one, so
        // trees must be built from the root downwards.
        n->UpdateWorldMatrix(parent ? &parent->world : nullptr);
        return n;
    }
    // With the head 1 up, the muzzle helpers end up at (x - 0.5, y + 1, 1) and (x + 0.5, y + 1,
    // 1). The gun points along +y at yaw 0, and the tests place their cars relative to that.
    YSceneNode* Gun(float x, float y)
    {
        YSceneNode* root = Node("gun", nullptr, x, y, 0.0f);
        YSceneNode* head = Node("head", root, 0, 0, 1.0f);
        YSceneNode* l = Node("left", head, -0.5f, 0, 0);
        YSceneNode* r = Node("right", head, 0.5f, 0, 0);
        Node("lp", l, 0, 1.0f, 0);
        Node("rp", r, 0, 1.0f, 0);
        return root;
    }
};

struct DefenceArena : ::testing::Test {
    Arena arena{Data(), "flat", 40};
    // Declared after arena because it keeps a reference to the arena's node pool.
    Model model{arena.sandbox.sandbox.pool};
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // the arena without checking it again.
    void SetUp() override { ASSERT_TRUE(arena.loaded); }
    void TearDown() override
    {
        // The world lets go of the defences before the node trees they are attached to are
        // released.
        arena.sandbox.sandbox.physics.world.Clear();
        model.Release();
    }
    YWeaponWorld& W() { return arena.weapons; }
};

TEST_F(DefenceArena, EqualDistancesTakeTheEarlierCarAndReachIsStrict)
{
    YCar* a = arena.AddCar(20.0f, 0.0f);
    YCar* b = arena.AddCar(-20.0f, 0.0f);
    ASSERT_TRUE(a && b);
    // Both cars are 20 away in the plane; giving them the same height keeps a small difference in
    // how they settled from breaking the tie.
    b->state.pos[2] = a->state.pos[2];
    YStaticDefence d(nullptr, &W(), 0);
    const float p[3] = {0.0f, 0.0f, a->state.pos[2]};
    EXPECT_EQ(d.ChooseTarget(p, 30.0f), a);
    // A reach of exactly 20 misses a car 20 away. After this, a is ruled out by full damage and b
    // by race state 3, until no target remains.
    EXPECT_EQ(d.ChooseTarget(p, 20.0f), nullptr);
    a->damage.damage = 1.0f;
    EXPECT_EQ(d.ChooseTarget(p, 30.0f), b);
    b->race.state = 3;
    EXPECT_EQ(d.ChooseTarget(p, 30.0f), nullptr);
}

TEST_F(DefenceArena, StationStrikesWithinFifteenUnitsOfHeight)
{
    YCar* car = arena.AddCar(10.0f, 0.0f);
    ASSERT_NE(car, nullptr);
    YStaticDefence d(nullptr, &W(), 0);
    const float maxAbove = YEnergyStation::kMaxHeight;
    struct Case {
        float above;
        bool struck;
    } cases[] = {{10.0f, true}, {16.0f, false}, {-5.0f, true}};
    // The station point lies 10 to the side and the given amount below the car. At 16 the distance
    // is sqrt(100 + 256) = 18.9, well within the reach of 30, so only the height limit can refuse
    // it; a car below the station is still struck.
    for (const Case& c : cases) {
        const float p[3] = {car->state.pos[0] - 10.0f, car->state.pos[1], car->state.pos[2] - c.above};
        EXPECT_EQ(d.ChooseTarget(p, 30.0f, &maxAbove) != nullptr, c.struck) << c.above;
    }
}

TEST_F(DefenceArena, GunTurretTurnsAndFiresAtMostEveryFifthOfASecond)
{
    float* g = arena.Game();
    g[kGpLauncherGunAngle] = 45.0f;
    g[kGpLauncherGunSpeedHorz] = g[kGpLauncherGunSpeedVert] = 30.0f;
    g[kGpLauncherGunTargetAngle] = 5.0f;
    g[kGpLauncherGunCps] = 5.0f;
    g[kGpLauncherGunDist0] = 100.0f;
    g[kGpLauncherGunDist1] = 400.0f;
    YGunTurret* gun = new YGunTurret(&arena.sandbox.sandbox.physics, &W(), 0);
    ASSERT_TRUE(gun->Attach(model.Gun(0.0f, 0.0f)));
    arena.sandbox.sandbox.physics.world.AddObject(gun);
    YCar* car = arena.AddCar(30.0f, 40.0f);  // 50 units off, to the right of +y
    ASSERT_NE(car, nullptr);
    std::vector<float> shots;
    int32_t lastSide = gun->side;
    // A shot is recognised by side changing, as the gun alternates its barrels. The time is noted
    // after the step, so the gaps are whole steps, and 1e-4 allows for rounding in the clock.
    for (int i = 0; i < 1200; ++i) {
        arena.Step();
        gun->UpdateVisual();
        if (gun->side != lastSide) {
            shots.push_back(arena.Now());
            lastSide = gun->side;
        }
    }
    // The car's bearing is atan(30 / 40) = 0.64, inside the limit of 45 degrees (0.79), so the
    // turret can turn all the way to it.
    EXPECT_GT(gun->aim.yaw, 0.3f);
    // The head looks at the car: its +y axis turned towards +x.
    const float* y = &gun->head->world.m[3];
    const float hy = std::sqrt(y[0] * y[0] + y[1] * y[1]);
    // The cosine of the horizontal angle between the head's y axis and the car's direction, whose
    // length is 50. Dividing by hy takes the pitch out, and 0.99 allows about 8 degrees.
    EXPECT_GT((y[0] * 30.0f + y[1] * 40.0f) / (50.0f * hy), 0.99f);
    ASSERT_GE(shots.size(), 2u);
    for (size_t i = 1; i < shots.size(); ++i)
        EXPECT_GE(shots[i] - shots[i - 1], 0.2f - 1e-4f);
}

TEST_F(DefenceArena, RestorationTenSecondsAfterTheLastHit)
{
    W().mission.launchersRespawnTime = 10.0f;
    YGunTurret* gun = new YGunTurret(&arena.sandbox.sandbox.physics, &W(), 0);
    ASSERT_TRUE(gun->Attach(model.Gun(0.0f, 0.0f)));
    arena.sandbox.sandbox.physics.world.AddObject(gun);
    // A reference into the physics host: assigning to it moves game time for the gun, and no arena
    // step runs in this test.
    auto& clock = arena.sandbox.sandbox.physics.gameTime;
    clock = 50.0f;
    W().DamageObject(0, *gun, 1000.0f);
    EXPECT_EQ(gun->damage.damage, 1.0f);
    clock = 55.0f;
    // A hit on the wreck starts the ten seconds anew. Counted from the first hit the gun would
    // return at 60, so the loop checks 60 and 64.99, and only 65 restores it.
    W().DamageObject(0, *gun, 1.0f);
    for (float t : {60.0f, 64.99f}) {
        clock = t;
        gun->Update(1, 1, 1, 0);
        EXPECT_EQ(gun->damage.damage, 1.0f) << t;
    }
    clock = 65.0f;
    gun->Update(1, 1, 1, 0);
    EXPECT_EQ(gun->damage.damage, 0.0f);
    ASSERT_FALSE(W().shown.empty());
    EXPECT_EQ(W().shown.back(), "Gun Turret has been restored");
}

TEST_F(DefenceArena, AModelWithoutItsPartsIsRefused)
{
    YGunTurret gun(nullptr, &W(), 0);
    EXPECT_FALSE(gun.Attach(nullptr));
    YSceneNode* root = model.Node("bare", nullptr, 0, 0, 0);
    model.Node("head", root, 0, 0, 1);
    // There is a left barrel but no right one, so the gun must refuse the model and keep its node
    // null. The station accepts the same tree, as it can do without those parts.
    model.Node("left", root, 0, 0, 1);
    EXPECT_FALSE(gun.Attach(root));
    EXPECT_EQ(gun.node, nullptr);
    YRocketTurret rocket(nullptr, &W(), 0);
    EXPECT_FALSE(rocket.Attach(root));
    YEnergyStation station(nullptr, &W(), 0);
    EXPECT_TRUE(station.Attach(root));
}

/// Bytes of a state: the game entity's 12, then the kind's fields.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words, std::initializer_list<uint8_t> tail = {})
{
    std::vector<uint8_t> out;
    // The low byte goes first, whatever the byte order of the machine that runs the test.
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    out.insert(out.end(), tail);
    return out;
}

// Gives the bits of a float as a word, so that floats and integers can stand side by side in a
// list for Bytes.
uint32_t F(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(DefenceNetState, HandWrittenStatesAndRefusals)
{
    YGunTurret gun(nullptr, nullptr, 0);
    YRocketTurret rocket(nullptr, nullptr, 0);
    YEnergyStation station(nullptr, nullptr, 0);
    struct Case {
        YStaticDefence* d;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {&gun, Bytes({1, F(0.5f), F(1), F(0.25f), F(0.1f), 0, 0, 0, 0, 0, 0, F(3.0f), 1}, {1}), true},
        {&gun, Bytes({1, F(0.5f), F(1), F(0.25f), F(0.1f), 0, 0, 0, 0, 0, 0, F(3.0f), 2}, {1}), false},
        {&gun, Bytes({1, F(0.5f), F(1), F(NAN), 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1}), false},
        {&gun, Bytes({1, F(0.5f), F(1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), false},
        {&rocket, Bytes({1, F(0.5f), F(1), F(0.25f), F(0.1f), F(2.0f), 3, 0}), true},
        {&rocket, Bytes({1, F(0.5f), F(1), F(0.25f), F(0.1f), F(2.0f), 4, 0}), false},
        {&station, Bytes({1, F(0.5f), F(1), F(1.5f)}, {1}), true},
        {&station, Bytes({1, F(0.5f), F(1), F(1.5f)}), false},
    };
    for (Case& c : cases) {
        const float before = c.d->damage.damage;
        const uint8_t* cursor = c.bytes.data();
        size_t left = c.bytes.size();
        EXPECT_EQ(c.d->ReadNetState(cursor, left), c.ok) << c.d->TypeId() << " " << c.bytes.size();
        if (c.ok) {
            EXPECT_EQ(left, 0u);
            EXPECT_EQ(c.d->damage.damage, 0.5f);
            std::vector<uint8_t> again(c.d->NetStateSize());
            uint8_t* w = again.data();
            c.d->WriteNetState(w);
            EXPECT_EQ(static_cast<size_t>(w - again.data()), again.size());
            if (c.d != &rocket) {
                EXPECT_EQ(again, c.bytes);
            }
        } else {
            // The damage was put back to 0 after the previous case while the bytes carry 0.5, so a
            // reader that stored fields before checking the whole state would be noticed here.
            EXPECT_EQ(c.d->damage.damage, before);
        }
        c.d->damage.damage = 0.0f;
    }
    // The accepted state comes first for each kind, so these values also show that the refused
    // states after it changed nothing.
    EXPECT_EQ(gun.side, 1);
    EXPECT_EQ(rocket.tube, 3);
    EXPECT_EQ(station.hidden, 1);
}

}  // namespace

TEST(DefenceBeam, FrameOfEveryDirection)
{
    const float m[3] = {1.0f, 2.0f, 3.0f};
    struct Case {
        const char* name;
        float d[3];
        float z[3];  ///< expected axis
        float x[3];  ///< expected side axis
    } cases[] = {
        {"level", {3, 4, 0}, {0.6f, 0.8f, 0}, {0.8f, -0.6f, 0}},
        {"up", {0, 0, 7}, {0, 0, 1}, {1, 0, 0}},
        {"down", {0, 0, -7}, {0, 0, -1}, {1, 0, 0}},
        {"nearly up", {1e-5f, 0, 5}, {0, 0, 1}, {1, 0, 0}},
        {"short", {1e-4f, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {"none", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The beam runs from m to p. For the level case (3, 4, 0) the length is 5, the axis (0.6,
        // 0.8, 0) and the side axis (0.8, -0.6, 0), a quarter turn in the plane. When the
        // horizontal part is next to nothing the side axis falls back to (1, 0, 0), and a beam of
        // almost no length points up.
        const float p[3] = {m[0] + c.d[0], m[1] + c.d[1], m[2] + c.d[2]};
        YMatrix34 f;
        const float L = YEnergyStation::BeamFrame(m, p, f);
        // The length is an approximation, hence the wide tolerance; the axis is divided by it and
        // inherits the error.
        EXPECT_NEAR(L, std::sqrt(c.d[0] * c.d[0] + c.d[1] * c.d[1] + c.d[2] * c.d[2]), 0.05f) << c.name;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(f.m[6 + k], c.z[k], 1e-2f) << c.name;  // u from the approximate length
            EXPECT_NEAR(f.m[k], c.x[k], 2e-3f) << c.name;
            EXPECT_EQ(f.m[9 + k], m[k]) << c.name;
        }
        // Orthonormal rows.
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q) {
                const float dot =
                    f.m[3 * r] * f.m[3 * q] + f.m[3 * r + 1] * f.m[3 * q + 1] + f.m[3 * r + 2] * f.m[3 * q + 2];
                EXPECT_NEAR(dot, r == q ? 1.0f : 0.0f, 2e-2f) << c.name << " rows " << r << q;
            }
    }
}

namespace {

// The same arrangement as the arena above, but with the extra flag set. The tests on it expect the
// attached defences to have real beams, smoke and flames.
struct VisualArena : ::testing::Test {
    Arena arena{Data(), "flat", 2, true};
    Model model{arena.sandbox.sandbox.pool};
    void SetUp() override { ASSERT_TRUE(arena.loaded); }
    void TearDown() override
    {
        arena.sandbox.sandbox.physics.world.Clear();
        model.Release();
    }
    YWeaponWorld& W() { return arena.weapons; }
};

}  // namespace

TEST_F(VisualArena, StationBeamReachesOutToTheStruckCar)
{
    arena.Game()[kGpEnergyStationDist] = 30.0f;
    YSceneNode* root = model.Node("station", nullptr, 0.0f, 0.0f, 0.0f);
    YSceneNode* head = model.Node("head", root, 0, 0, 3.0f);
    model.Node("c", root, 0, 0, 1.0f);
    model.Node("l", head, -1.5f, 0, 0);
    model.Node("r", head, 1.5f, 0, 0);
    auto* station = new YEnergyStation(&arena.sandbox.sandbox.physics, &W(), 0);
    ASSERT_TRUE(station->Attach(root));
    arena.sandbox.sandbox.physics.world.AddObject(station);
    ASSERT_NE(station->beams[0], nullptr);
    ASSERT_NE(station->beams[1], nullptr);
    EXPECT_EQ(station->beams[2], nullptr);  // two beams without "d" and "g"
    int32_t counter = 1;
    station->stepCounter = &counter;
    YCar* car = arena.AddCar(15.0f, 5.0f);
    ASSERT_NE(car, nullptr);
    station->UpdateVisual();  // the first frame only notes the step
    // An idle defence thinks on every sixteenth step, so 32 steps give the station two chances to
    // find the car.
    for (int i = 0; i < 32 && !station->target; ++i) {
        arena.Step();
        // The station reads its step number through the pointer set above, so the test has to
        // advance it by hand; the next UpdateVisual can then tell that steps have passed.
        ++counter;
    }
    ASSERT_EQ(station->target, car);
    station->UpdateVisual();
    // Beam 1 ("r", on the car's side) runs from the centre to the car.
    const YSceneNode* n = station->beamNodes[1];
    const float* o = &n->world.m[9];
    const float* z = &n->world.m[6];
    const float len = station->beams[1]->a.length;
    EXPECT_NEAR(o[2], 1.0f, 1e-4f);
    // Origin plus axis times length must land on the car. The length is approximate, so the
    // allowed error grows with it, 2 percent per coordinate.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(o[k] + z[k] * len, car->state.pos[k], 0.02f * len) << k;
    // The car is at least sqrt(15^2 + 5^2) = 15.8 away, and 0.15 times that is 2.37, so the cap of
    // 2 applies.
    EXPECT_NEAR(station->beams[1]->a.width, 2.0f, 1e-6f);  // 0.15 L capped
    // Beam 0 stays on the head.
    EXPECT_LT(station->beams[0]->a.length, 3.0f);
    // Destroyed: the beams go.
    station->damage.damage = 1.0f;
    arena.Step();
    EXPECT_TRUE(station->beamNodes[0]->flags & YSceneNode::kHidden);
    EXPECT_TRUE(station->beamNodes[1]->flags & YSceneNode::kHidden);
}

TEST_F(VisualArena, DamageSmokeSettlesAtTwiceTheSquaredDamage)
{
    YSceneNode* root = model.Gun(0.0f, 0.0f);
    model.Node("emiter", root->FindByName("head"), 0, 0, 0.5f);
    auto* gun = new YGunTurret(&arena.sandbox.sandbox.physics, &W(), 0);
    ASSERT_TRUE(gun->Attach(root));
    arena.sandbox.sandbox.physics.world.AddObject(gun);
    ASSERT_NE(gun->smoke, nullptr);
    ASSERT_NE(gun->flames[0], nullptr);
    ASSERT_NE(gun->flames[1], nullptr);
    EXPECT_EQ(gun->flames[2], nullptr);
    // The expected rates are 2, 0.5 and 0. The rate approaches its value gradually, so 400 steps,
    // 2 s at 200 steps a second, pass before it is read.
    for (float d : {1.0f, 0.5f, 0.0f}) {
        gun->damage.damage = d;
        for (int i = 0; i < 400; ++i)
            arena.Step();
        EXPECT_NEAR(gun->smoke->shape.rate, 2.0f * d * d, 1e-3f) << d;
    }
}

TEST_F(VisualArena, AGunTurretShotFlashesItsBarrelsFlameWhichDiesAway)
{
    float* g = arena.Game();
    g[kGpLauncherGunCps] = 5.0f;
    g[kGpLauncherGunDist0] = 100.0f;
    g[kGpLauncherGunDist1] = 400.0f;
    g[kGpLaunchGunFireIntens] = 33.0f;
    auto* gun = new YGunTurret(&arena.sandbox.sandbox.physics, &W(), 0);
    ASSERT_TRUE(gun->Attach(model.Gun(0.0f, 0.0f)));
    arena.sandbox.sandbox.physics.world.AddObject(gun);
    ASSERT_NE(gun->flames[0], nullptr);
    ASSERT_NE(gun->flames[1], nullptr);
    ASSERT_NE(arena.AddCar(0.0f, 30.0f), nullptr);  // straight ahead
    int32_t side = gun->side;
    int i = 0;
    for (; i < 2000 && gun->side == side; ++i)
        arena.Step();
    ASSERT_NE(gun->side, side) << "no shot";
    // side has already moved on to the other barrel, so the value noted before the loop names the
    // one that fired.
    YParticleEmitter* flame = gun->flames[side];
    EXPECT_EQ(flame->shape.rate, 10.0f);
    EXPECT_EQ(flame->ownSet.params[kPartIntensity], 33.0f);
    EXPECT_EQ(gun->flames[1 - side]->shape.rate, 0.0f);
    arena.Step();
    EXPECT_NEAR(flame->shape.rate, 9.0f, 1e-5f);
    // One step took the rate from 10 to 9. Keeping nine tenths a step, 36 steps leave 10 * 0.9^36
    // = 0.23, below the 0.3 allowed. They also last less than the 0.2 s between shots.
    for (int k = 0; k < 35; ++k)
        arena.Step();
    EXPECT_LT(flame->shape.rate, 0.3f);
}
