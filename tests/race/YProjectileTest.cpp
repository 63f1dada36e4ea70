// Projectiles in flight on the flat test arena with its wall at y = 10.

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "fx/YGameParams.h"
#include "fx/YGlowEffects.h"
#include "fx/YParticleEmitter.h"
#include "fx/YRibbonTrail.h"
#include "scene/YSceneNode.h"
#include "tests/race/WeaponKit.h"
#include "tools/mkdata/race/DemoWeapons.h"

namespace {

using namespace weaponkit;

// Built at its first use and then shared by the tests that need no visuals, so the weapon data is
// prepared only once.
const WeaponData& Data()
{
    static const WeaponData data;
    return data;
}

// With this orientation a shot leaves along +y, towards the arena's wall.
const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const float kWhite[4] = {1, 1, 1, 1};

TEST(Projectile, MissileHitsTheWallInTheStepItReachesIt)
{
    Arena arena(Data());
    ASSERT_TRUE(arena.loaded);
    arena.Game()[kGpGunSpeed] = 178.0f;
    const float start[3] = {0.0f, 0.0f, 5.0f};
    YProjectile* p = YProjectile::Launch(arena.weapons, kWeaponGun, kIdentity, start, nullptr, 0.0f, kWhite, kWhite);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(arena.weapons.pools.FreeCount(0), 3);
    // 178 units per second cover 0.89 in a step of 0.005 s, so the 10 units to the wall take 11.24
    // steps and the hit falls in step 12.
    const int expected = static_cast<int>(std::ceil(kWallY / (178.0f * 0.005f)));
    int hitStep = -1;
    for (int i = 1; i <= 30 && hitStep < 0; ++i) {
        arena.Step();
        if (p->flightState != YProjectile::kFlying)
            hitStep = i;
    }
    EXPECT_EQ(hitStep, expected);
    ASSERT_EQ(arena.weapons.explosions, 1);
    EXPECT_EQ(arena.weapons.lastKind, kWeaponGun);
    EXPECT_NEAR(arena.weapons.lastPoint[1], kWallY, 1e-3f);
    // After the hit the projectile lingers for 0.25 s, which is 50 steps. Rounding in the summed
    // times may add one, so 51 passes too. Only then does its slot in the pool become free again.
    int idleAfter = 0;
    while (p->flightState != YProjectile::kIdle && idleAfter < 100) {
        arena.Step();
        ++idleAfter;
    }
    EXPECT_TRUE(idleAfter == 50 || idleAfter == 51) << idleAfter;
    EXPECT_EQ(arena.weapons.pools.FreeCount(0), 4);
}

TEST(Projectile, SplashShareAtTheRadii)
{
    const float r0 = 1.0f, r1 = 5.0f;
    // Full share up to r0, then a straight fall over r1 - r0 + 0.001 = 4.001. At 3.0 that is 1 - 2
    // / 4.001, about 0.5. At r1 the formula would still leave 0.00025, but the share is cut to
    // exactly 0 there.
    struct Case {
        float dist, share;
    } cases[] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {3.0f, 1.0f - 2.0f / 4.001f}, {4.999f, 1.0f - 3.999f / 4.001f},
                 {5.0f, 0.0f}, {7.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(YProjectile::SplashShare(c.dist, r0, r1), c.share, 1e-5f) << c.dist;
    // Reversed radii stay within [0, 1].
    EXPECT_GE(YProjectile::SplashShare(2.0f, 5.0f, 3.0f), 0.0f);
    EXPECT_LE(YProjectile::SplashShare(2.0f, 5.0f, 3.0f), 1.0f);
}

TEST(Projectile, BombBounceKeepsOneMinusFriction)
{
    Arena arena(Data());
    ASSERT_TRUE(arena.loaded);
    arena.Game()[kGpBombSpeed] = 60.0f;
    arena.Game()[kGpBombFriction] = 0.1f;
    const float start[3] = {0.0f, 0.0f, 5.0f};
    YProjectile* p = YProjectile::Launch(arena.weapons, kWeaponBomb, kIdentity, start, nullptr, 0.0f, kWhite, kWhite);
    ASSERT_NE(p, nullptr);
    const float g = arena.sandbox.sandbox.physics.world.gravity;
    for (int i = 0; i < 60; ++i) {
        // The speed that the bounce scales is the one before the step plus the gravity applied in
        // it, so that part is added here before the step runs.
        const float v[3] = {p->body.vel[0], p->body.vel[1], p->body.vel[2] + g / 150.0f};
        arena.Step();
        // The bomb flies towards +y, so a negative y speed means that the wall has thrown it back.
        // At 60 units per second this comes after about 34 steps, well within the loop's 60.
        if (p->body.vel[1] < 0.0f) {
            const float before = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            const float* a = p->body.vel;
            // Friction 0.1 leaves 0.9 of the speed: 60 would become 54. The length is compared, as
            // the bounce also changes the direction.
            EXPECT_NEAR(std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]),
                        before * (1.0f - arena.Game()[kGpBombFriction]), 1e-3f);
            EXPECT_EQ(p->flightState, YProjectile::kFlying);
            return;
        }
    }
    FAIL() << "no bounce";
}

TEST(Projectile, HomingFuseFiresAfterTheClosestApproach)
{
    Arena arena(Data(), "flat");
    ASSERT_TRUE(arena.loaded);
    YCar* target = arena.AddCar(0.0f, 0.0f);
    ASSERT_NE(target, nullptr);
    // With no climb and a tracked point far ahead the rocket keeps a straight line, so its closest
    // approach is simply the moment it draws level with the target.
    arena.Game()[kGpAutoRocketUp] = 0.0f;
    // A rocket passing the target 2 units to its side at 40 units per second.
    const float start[3] = {target->state.pos[0] + 2.0f, target->state.pos[1] - 10.0f, target->state.pos[2]};
    YProjectile* p =
        YProjectile::Launch(arena.weapons, kWeaponAutoRocket, kIdentity, start, nullptr, 0.0f, kWhite, kWhite);
    ASSERT_NE(p, nullptr);
    auto& r = static_cast<YAutoRocket&>(*p);
    // The target is set by hand for the fuse, while the steering is given a point 100 units ahead.
    // Left to home in, the rocket would turn into the car and hit it instead of passing.
    r.target = target;
    r.aim = 0.0f;
    for (int i = 0; i < 3; ++i)
        r.tracked[i] = start[i] + (i == 1 ? 100.0f : 0.0f);  // steer straight on
    int steps = 0;
    float closest = 1e9f, prev = 1e9f;
    int closestStep = -1;
    while (p->flightState == YProjectile::kFlying && steps < 400) {
        arena.Step();
        ++steps;
        const float* q = p->body.pos;
        const float* t = target->state.pos;
        // The squared distance, which has its minimum at the same step. The bound of 15 below
        // therefore means about 3.9 units.
        const float d = (q[0] - t[0]) * (q[0] - t[0]) + (q[1] - t[1]) * (q[1] - t[1]) + (q[2] - t[2]) * (q[2] - t[2]);
        if (d < closest)
            closest = d, closestStep = steps;
        prev = d;
    }
    (void)prev;
    EXPECT_LT(closest, 15.0f);
    // The fuse can tell that the closest point is past only once the distance has grown again,
    // which is one step later.
    EXPECT_EQ(steps, closestStep + 1);
    EXPECT_GT(target->damage.damage, 0.0f);
}

TEST(Projectile, TakeOverListsAProjectileOnce)
{
    // A pool of two, so that the third launch finds no free rocket and has to take over one still
    // in flight.
    Arena arena(Data(), "flat", 2);
    ASSERT_TRUE(arena.loaded);
    const float start[3] = {0.0f, -80.0f, 50.0f};
    const float up[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};  // straight up: nothing to hit
    YProjectile* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        YProjectile* p =
            YProjectile::Launch(arena.weapons, kWeaponAutoRocket, up, start, nullptr, 0.0f, kWhite, kWhite);
        ASSERT_NE(p, nullptr);
        if (i == 0) {
            first = p;
        } else if (i == 2) {
            EXPECT_EQ(p, first);  // the third takes the oldest of two
        }
        // A step between launches lets them differ in age, which decides which one is taken over.
        arena.Step();
    }
    const auto& active = arena.sandbox.sandbox.physics.world.activeEntities;
    // The rocket taken over is already among the active entities. A second entry for it would have
    // the world handle it twice in a step.
    EXPECT_EQ(std::count(active.begin(), active.end(), first), 1);
    // The same again with the rocket in its hit state, where it is no longer flying but still
    // listed.
    first->SetState(YProjectile::kHit);
    YProjectile::Launch(arena.weapons, kWeaponAutoRocket, up, start, nullptr, 0.0f, kWhite, kWhite);
    EXPECT_EQ(std::count(active.begin(), active.end(), first), 1);
}

TEST(Projectile, AGunShotFromAParkedCarHitsTheCarInFrontAndDamagesIt)
{
    Arena arena(Data(), "flat");
    ASSERT_TRUE(arena.loaded);
    YCar* shooter = arena.AddCar(0.0f, 0.0f);
    YCar* target = arena.AddCar(0.0f, 15.0f);
    ASSERT_TRUE(shooter && target);
    // One second for the cars to come to rest on their wheels before the shot, so that the line of
    // fire is steady.
    for (int i = 0; i < 200; ++i)
        arena.Step();
    // No target chosen: the guns fire straight ahead from their mounts.
    shooter->SetupWeapons();
    shooter->FireWeapon(kWeaponGun);
    // Waiting for a second burst gives more than one shot the time to land; the limit of 100 steps
    // is half a second.
    for (int i = 0; i < 100 && arena.weapons.explosions < 2; ++i)
        arena.Step();
    ASSERT_GE(arena.weapons.explosions, 1);
    // The shots burst on the car's body, not on the ground beyond it.
    float d[3];
    for (int a = 0; a < 3; ++a)
        d[a] = arena.weapons.lastPoint[a] - target->state.pos[a];
    // A burst within the node's radius of the car's position is on or close to the body. The
    // height check that follows rules out a shot that struck the ground nearby.
    EXPECT_LT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), target->node->radius);
    EXPECT_GT(arena.weapons.lastPoint[2], 0.1f) << "above the ground";
    EXPECT_GT(target->damage.damage, 0.0f);
    EXPECT_GT(shooter->damageDealt, 0.0f);
}

// An aimed shot goes for the middle of the target's body: the demo car's
// centre of mass lies at its floor, 0.3 m below the body's box (0.3 to 1.4
// m up), so a shot aimed there hits the ground at the car's feet.
TEST(Projectile, AnAimedRocketGoesForTheMiddleOfTheTargetCarsBody)
{
    Arena arena(Data(), "flat");
    ASSERT_TRUE(arena.loaded);
    YCar* shooter = arena.AddCar(0.0f, 0.0f);
    YCar* target = arena.AddCar(0.0f, 30.0f);
    ASSERT_TRUE(shooter && target);
    for (int i = 0; i < 200; ++i)
        arena.Step();
    float aim[3];
    YAutoRocket::TargetPoint(*target, aim);
    const float* R = target->state.rot;
    float up = 0.0f;
    // Projects the offset onto the car's own up axis, the third column of its rotation (elements
    // 2, 5 and 8), so a slight tilt on the springs does not matter. The expected 0.85 is (0.3 +
    // 1.4) / 2.
    for (int a = 0; a < 3; ++a)
        up += (aim[a] - target->state.pos[a]) * R[3 * a + 2];
    EXPECT_NEAR(up, 0.85f, 0.05f) << "the body's box is 0.3 to 1.4 m above the car's origin";
    shooter->SetupWeapons();
    // The target must be selected before firing: the rocket is aimed at the first entry of the
    // list, and without one it would fly straight ahead.
    shooter->SelectTargets();
    ASSERT_GT(shooter->targetCount, 0);
    ASSERT_EQ(shooter->targets[0].entity, target);
    shooter->FireWeapon(kWeaponRocket);
    for (int i = 0; i < 200 && arena.weapons.explosions < 1; ++i)
        arena.Step();
    ASSERT_GE(arena.weapons.explosions, 1);
    EXPECT_GT(arena.weapons.lastPoint[2] - target->state.pos[2], 0.3f) << "on the body, above its floor";
    EXPECT_GT(target->damage.damage, 0.0f);
}

TEST(Projectile, NoExplosionDamagesItsOwner)
{
    Arena arena(Data(), "flat");
    ASSERT_TRUE(arena.loaded);
    YCar* car = arena.AddCar(0.0f, 0.0f);
    ASSERT_NE(car, nullptr);
    const float near[3] = {car->state.pos[0] + 1.0f, car->state.pos[1], car->state.pos[2]};
    // Both ways of being damaged are tried, as the entity struck directly and by the blast alone.
    // The cases without an owner show that the same explosion would otherwise do harm.
    struct Case {
        bool own;
        YGameEntity* hit;
    } cases[] = {{true, car}, {true, nullptr}, {false, car}, {false, nullptr}};
    for (const Case& c : cases) {
        car->damage.damage = 0.0f;
        YProjectile* p =
            YProjectile::Launch(arena.weapons, kWeaponRocket, kIdentity, near, nullptr, 0.0f, kWhite, kWhite);
        ASSERT_NE(p, nullptr);
        // The projectile's id is that of the car that fired it; 0 belongs to no car.
        p->id = c.own ? car->id : 0;
        // No step has run yet, so the previous position is set by hand, one unit back along the
        // flight, as if the rocket had just arrived.
        p->previous.pos[1] = p->body.pos[1] - 1.0f;
        p->Explode(near, c.hit);
        if (c.own)
            EXPECT_EQ(car->damage.damage, 0.0f) << (c.hit != nullptr);
        else
            EXPECT_GT(car->damage.damage, 0.0f) << (c.hit != nullptr);
        arena.Step();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Visuals: the sandbox's scene holds them (the arena with the rocket model).

namespace {

class VisualData : public WeaponData {
public:
    // Adds the rocket and bomb models to the object directory that the base has already set up.
    // They have to be on disk before an Arena loads its scene from there.
    VisualData()
    {
        const std::string obj = Path() + "/obj";
        for (const char* name : {"sv_rocket", "sv_bomb"}) {
            const std::vector<uint8_t> bytes = BuildDemoWeaponObject(name);
            FILE* f = std::fopen((obj + "/" + name + ".y").c_str(), "wb");
            if (f) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
    }
};

const VisualData& Visuals()
{
    static const VisualData data;
    return data;
}

// A node that does not exist counts as not shown, so callers need no null check.
bool Shown(const YSceneNode* n) { return n && !(n->flags & YSceneNode::kHidden); }

/// One step, then the frame's visual at the new game time.
void StepAndDraw(Arena& arena, YProjectile& p)
{
    arena.Step();
    // The visuals take their time from the scene host, which the arena's step does not advance.
    // Without this line trails and fades would stand still.
    arena.sandbox.sandbox.sceneHost.gameTime = arena.Now();
    p.UpdateVisual();
}

}  // namespace

TEST(ProjectileVisuals, RocketTrailGrowsInFlightFreezesOnTheHitAndStartsAfreshOnTheNextLaunch)
{
    // A pool of one makes the later launch return the very same projectile with its used ribbon.
    Arena arena(Visuals(), "wall", 1, true);
    ASSERT_TRUE(arena.loaded);
    float* g = arena.Game();
    // Start and top speed are equal, so the rocket does not accelerate and covers the 30 units to
    // the wall in 0.3 s.
    g[kGpRocketSpeed] = g[kGpRocketMaxSpeed] = 100.0f;
    g[kGpRocketRibbonSize] = 0.7f;
    g[kGpRocketGlowSize] = 1.5f;
    const float a[4] = {1.0f, 0.5f, 0.2f, 0.9f}, b[4] = {0.2f, 0.2f, 1.0f, 0.3f};
    const float start[3] = {0.0f, -20.0f, 5.0f};
    YProjectile* p = YProjectile::Launch(arena.weapons, kWeaponRocket, kIdentity, start, nullptr, 0.0f, a, b);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->ribbon, nullptr);
    ASSERT_NE(p->glow, nullptr);
    EXPECT_EQ(p->smoke, nullptr);  // only the homing rocket smokes
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->ribbon->params.headColor[i], a[i]);
        EXPECT_EQ(p->ribbon->params.tailColor[i], b[i]);
    }
    EXPECT_EQ(p->ribbon->params.headWidth, 0.7f);
    EXPECT_EQ(p->ribbon->params.tailWidth, 0.7f);
    EXPECT_EQ(p->glow->size, 1.5f);
    // The glow takes its colour from the first trail colour and its intensity from that colour's
    // alpha, 0.9.
    EXPECT_EQ(p->glow->intensity, 0.9f);
    EXPECT_EQ(p->glow->color[2], 0.2f);
    EXPECT_TRUE(Shown(p->modelNode) && Shown(p->ribbonNode) && Shown(p->glowNode));
    // The tail sits behind the model along the flight axis (+y here).
    EXPECT_LT(p->ribbonNode->world.m[10], p->modelNode->world.m[10]);

    int steps = 0;
    while (p->flightState == YProjectile::kFlying && steps < 200) {
        StepAndDraw(arena, *p);
        ++steps;
    }
    ASSERT_EQ(p->flightState, YProjectile::kHit);
    const int32_t atHit = p->ribbon->pointCount;
    EXPECT_GE(atHit, 4);  // 30 units in 0.3 s, a point every 0.05 s
    EXPECT_FALSE(Shown(p->modelNode));
    EXPECT_FALSE(Shown(p->glowNode));
    EXPECT_TRUE(Shown(p->ribbonNode));  // it fades out
    for (int i = 0; i < 30; ++i)
        StepAndDraw(arena, *p);
    // The trail may lose points while it fades but must not gain any, or it would go on growing at
    // the place of the hit.
    EXPECT_LE(p->ribbon->pointCount, atHit);
    while (p->flightState != YProjectile::kIdle && steps < 400) {
        StepAndDraw(arena, *p);
        ++steps;
    }
    EXPECT_FALSE(Shown(p->ribbonNode));
    arena.Step();  // back in its pool

    const float again[3] = {5.0f, -5.0f, 3.0f};
    YProjectile* q = YProjectile::Launch(arena.weapons, kWeaponRocket, kIdentity, again, nullptr, 0.0f, a, b);
    ASSERT_EQ(q, p);
    // The first flight ran along x = 0 and this one starts at x = 5, so a leftover point would
    // miss by ten times the tolerance.
    for (int32_t i = 0; i < q->ribbon->pointCount; ++i)
        EXPECT_NEAR(q->ribbon->points[static_cast<size_t>(i)].pos[0], 5.0f, 0.5f) << "a point of the last flight";
}

TEST(ProjectileVisuals, GunStreakFollowsItsKeysAndTheFlight)
{
    Arena arena(Visuals(), "flat", 2, true);
    ASSERT_TRUE(arena.loaded);
    arena.Game()[kGpGunSpeed] = 178.0f;
    const float start[3] = {0.0f, 0.0f, 5.0f};
    YProjectile* p = YProjectile::Launch(arena.weapons, kWeaponGun, kIdentity, start, nullptr, 0.0f, kWhite, kWhite);
    ASSERT_NE(p, nullptr);
    // Checked before the cast below, which does no check of its own.
    ASSERT_TRUE(p->IsKindOf(YMissile::kTypeId));
    auto* m = static_cast<YMissile*>(p);
    ASSERT_NE(m->spark, nullptr);
    // Length and width, changed after the launch: the visual has to pick them up from the
    // projectile while it flies.
    p->streak[0] = 5.0f;
    p->streak[1] = 0.2f;
    for (int i = 0; i < 10; ++i)
        StepAndDraw(arena, *p);
    EXPECT_EQ(m->spark->length, 5.0f);
    EXPECT_EQ(m->spark->width, 0.2f);
    EXPECT_GE(m->spark->box.max[2] - m->spark->box.min[2], 5.0f);
    // The streak lies along the flight: the model's z axis is the velocity's direction.
    const float* z = &p->modelNode->world.m[6];
    const float v =
        std::sqrt(p->body.vel[0] * p->body.vel[0] + p->body.vel[1] * p->body.vel[1] + p->body.vel[2] * p->body.vel[2]);
    // The dot product over the speed is the cosine of the angle between streak and velocity; above
    // 0.99 they are within about 8 degrees.
    EXPECT_GT((z[0] * p->body.vel[0] + z[1] * p->body.vel[1] + z[2] * p->body.vel[2]) / v, 0.99f);
    EXPECT_NEAR(p->modelNode->world.m[10], p->body.pos[1], 1e-4f);
}

TEST(ProjectileVisuals, HomingRocketSmokesInItsColoursUntilItHits)
{
    Arena arena(Visuals(), "wall", 1, true);
    ASSERT_TRUE(arena.loaded);
    arena.Game()[kGpAutoRocketSpeed] = 50.0f;
    const float a[4] = {0.9f, 0.8f, 0.1f, 0.5f}, b[4] = {0.1f, 0.2f, 0.3f, 0.0f};
    const float start[3] = {0.0f, 0.0f, 3.0f};
    YProjectile* p = YProjectile::Launch(arena.weapons, kWeaponAutoRocket, kIdentity, start, nullptr, 0.0f, a, b);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->smoke, nullptr);
    const YParticleParams& q = p->smoke->ownSet.params;
    EXPECT_EQ(p->smoke->shape.rate, 100.0f);
    EXPECT_EQ(q[kPartColorAR], 0.9f);
    EXPECT_EQ(q[kPartColorAA], 1.0f);  // opaque whatever the trail's alpha
    // The second particle colour follows the trail's second colour, again with full alpha although
    // b has 0.
    EXPECT_EQ(q[kPartColorBB], 0.3f);
    EXPECT_EQ(q[kPartColorBA], 1.0f);
    EXPECT_TRUE(Shown(p->smokeNode));
    for (int i = 0; i < 200 && p->flightState == YProjectile::kFlying; ++i)
        StepAndDraw(arena, *p);
    ASSERT_NE(p->flightState, YProjectile::kFlying);
    // The hit only stops new smoke by setting the rate to 0.
    EXPECT_EQ(p->smoke->shape.rate, 0.0f);
    // The smoke hangs behind the rocket.
    EXPECT_LT(p->smokeNode->world.m[10], p->modelNode->world.m[10]);
}
