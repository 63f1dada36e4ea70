// Particle systems on the plain effects host with a stepped clock and a
// fixed seed: emission caps, the distance fade, pool reuse, the rules of
// each kind, stones meeting the ground, the sprites queued per kind.

#include "fx/YParticleSystem.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "fx/YParticleEmitter.h"
#include "scene/YMemoryStream.h"
#include "scene/YSceneNode.h"
#include "tests/fx/FxFixture.h"

namespace {

// A system with its own set at the table defaults, emitting kind at a high
// rate near one viewer at the origin.
struct SystemFixture : FxFixture {
    // The scene and effects come from the base class, so they exist before the system is built and
    // outlive it.
    YParticleEmitter sys{&scene, &effects};
    YViewerList viewers;

    // The set's intensity multiplies the rate, so at 1 the rate argument is the number of
    // particles per second. Opacity change 0 keeps puffs from fading out, which lets tests compare
    // counts between steps. The viewer is 10 away from the system, well inside the default near
    // distance of 50, so the distance fade does not reduce emission.
    explicit SystemFixture(int kind, float rate = 1000.0f)
    {
        sys.shape.kind = kind;
        sys.shape.rate = rate;
        sys.ownSet.params[kPartIntensity] = 1.0f;
        sys.ownSet.params[kPartOpacChange] = 0.0f;
        sys.transform.SetIdentity();
        sys.transform.m[10] = 10.0f;  // at y = 10, in front of the camera
        sys.previousTransform = sys.transform;
        sys.shape.baseVel[2] = 1.0f;
        viewers.count = 1;
        viewers.v[0] = {{0.0f, 0.0f, 0.0f}, 1.0f};
    }
    // The clock moves first, since Update works out its time step from it. Returns what Update
    // returns: 0 for an idle system, 1 otherwise.
    int Step(float dt)
    {
        fx.clock += dt;
        return sys.Update(viewers);
    }
};

}  // namespace

TEST(YParticleSystem, EmissionCapsPerUpdate)
{
    struct Case {
        int kind, cap;
    };
    for (const Case& c : {Case{kEmitSmoke, 25}, Case{kEmitStones, 5}, Case{kEmitSparks, 30}, Case{kEmitDust, 25},
                          Case{kEmitFire, 25}}) {
        SystemFixture f(c.kind, 1e7f);
        // At 1e7 per second this step asks for 200000 particles, so the count shows the cap and
        // not the rate.
        f.Step(0.02f);  // short enough that no pre-aged spark dies
        EXPECT_EQ(f.sys.ParticleCount(), c.cap) << c.kind;
    }
}

TEST(YParticleSystem, LiveParticlesAreBoundedPerSystem)
{
    // Opacity change 0 (a code-made set may have it): nothing dies by age.
    SystemFixture f(kEmitSmoke, 1e7f);
    // This many full batches reach the bound, and the 20 extra updates push against it.
    const int updates = YParticleSystem::kMaxLive / YParticleSystem::kMaxPuffs + 20;
    for (int i = 0; i < updates; ++i)
        f.Step(0.02f);
    EXPECT_LE(f.sys.ParticleCount(), YParticleSystem::kMaxLive);
    // Emission may stop a little short of the bound, by no more than the largest batch.
    EXPECT_GE(f.sys.ParticleCount(), YParticleSystem::kMaxLive - YParticleSystem::kMaxSparks);
}

TEST(YParticleSystem, DistanceFadeStopsEmissionButKeepsUpdating)
{
    SystemFixture f(kEmitSmoke);
    f.Step(0.1f);
    const int n = f.sys.ParticleCount();
    ASSERT_GT(n, 0);
    // Read before the next step, to show later that the particle has moved.
    const float z0 = f.sys.FirstParticle()->pos[2];
    f.viewers.v[0].pos[1] = 1000.0f;  // beyond the far distance (100)
    // The viewer is now 990 from the system, so nothing is emitted, but the system still has
    // particles to move and reports that it is active.
    EXPECT_EQ(f.Step(0.1f), 1);
    EXPECT_EQ(f.viewers.allFar, 1);
    EXPECT_EQ(f.sys.emissionRate, 0.0f);
    EXPECT_EQ(f.sys.ParticleCount(), n);
    EXPECT_NE(f.sys.FirstParticle()->pos[2], z0);  // still moving
}

TEST(YParticleSystem, RateBelowAHundredthEmitsNothing)
{
    SystemFixture f(kEmitSmoke, 0.009f);
    f.Step(0.2f);
    // The viewer is near, so it is the low rate that stops emission here and not the distance.
    EXPECT_EQ(f.viewers.allFar, 0);
    EXPECT_EQ(f.sys.ParticleCount(), 0);
}

TEST(YParticleSystem, FadeBetweenNearAndFar)
{
    SystemFixture f(kEmitSmoke);
    f.sys.SetFadeDistances(10.0f, 30.0f);
    f.viewers.v[0].pos[1] = 30.0f;  // 20 from the system
    // Calculated without a step, so no particles are involved. At distance 20 the fade is (30 -
    // 20) / (30 - 10) = 0.5, and the rate 1000 x 0.5 = 500.
    f.sys.ComputeRate(f.viewers);
    EXPECT_NEAR(f.sys.distanceFade, 0.5f, 1e-5f);
    EXPECT_NEAR(f.sys.emissionRate, 500.0f, 1e-2f);
}

TEST(YParticleSystem, ParticleLevelZeroHidesTheSystem)
{
    SystemFixture f(kEmitSmoke);
    YSceneNode node;
    node.radius = 5.0f;
    f.sys.node = &node;
    f.scene.settings.particleLevel = 0;
    // The result is still 1, although the system holds no particles: a hidden system does not
    // count as idle.
    EXPECT_EQ(f.Step(0.1f), 1);
    EXPECT_EQ(node.radius, 0.0f);
    EXPECT_EQ(f.sys.ParticleCount(), 0);
}

TEST(YParticleSystem, IdleSystemReportsIdle)
{
    SystemFixture f(kEmitSmoke, 0.0f);
    // With no rate and no particles there is nothing to do. keepAlive overrides that.
    EXPECT_EQ(f.Step(0.1f), 0);
    f.sys.keepAlive = 1;
    EXPECT_EQ(f.Step(0.1f), 1);
}

TEST(YParticleSystem, PoolIsReusedAfterParticlesDie)
{
    SystemFixture f(kEmitSparks, 1e7f);
    f.Step(0.02f);
    ASSERT_EQ(f.sys.ParticleCount(), 30);
    const int made = f.effects.Pool().Allocated();
    // The rate has to be zero before the next step, or new sparks would replace the dead ones at
    // once.
    f.sys.shape.rate = 0.0f;
    f.Step(0.05f);  // sparks live 0.025 s
    EXPECT_EQ(f.sys.ParticleCount(), 0);
    // Every particle made so far is back in the free list, so the second burst of 30 must be
    // served from there without a new allocation.
    EXPECT_EQ(f.effects.Pool().FreeCount(), made);
    f.sys.shape.rate = 1e7f;
    f.Step(0.02f);
    EXPECT_EQ(f.sys.ParticleCount(), 30);
    EXPECT_EQ(f.effects.Pool().Allocated(), made);
}

TEST(YParticleSystem, PoolReleaseForgetsOldLists)
{
    SystemFixture f(kEmitSmoke);
    f.Step(0.1f);
    ASSERT_GT(f.sys.ParticleCount(), 0);
    // The system is not told that its particles are gone, so its list may point to released
    // memory. No count is taken until an update has had the chance to drop that list.
    f.effects.Reset();
    // A step of zero time emits nothing, so the count of 0 is not blurred by new particles.
    f.Step(0.0f);
    EXPECT_EQ(f.sys.ParticleCount(), 0);
}

TEST(YParticleSystem, StalledSystemCatchesUpAQuarterSecond)
{
    SystemFixture f(kEmitSmoke, 0.0f);
    // Keeps the system updating while it has nothing to emit.
    f.sys.keepAlive = 1;
    f.Step(5.0f);
    EXPECT_FLOAT_EQ(f.sys.lastTime, 5.0f);
    // Puts the system 5 s behind the clock. Catching up in full would ask for 40 x 5 = 200 puffs
    // and hit the cap of 25, while a quarter second gives 10, which lies below the cap and so
    // shows the limit on time.
    f.sys.lastTime = 0.0f;
    f.sys.shape.rate = 1.0f;
    f.sys.ownSet.params[kPartIntensity] = 40.0f;  // 40 per second: 10 in 0.25 s
    f.Step(0.0f);
    EXPECT_NEAR(f.sys.ParticleCount(), 10, 1);
}

TEST(ParticleRules, SparkLivesAtMostAFortiethOfASecond)
{
    YParticle p;
    // The age adds up in the particle over both calls: 0.02 s is within the limit of 0.025 s, and
    // 0.0251 s is past it.
    EXPECT_TRUE(SparkParticle(p, 0.02f, -9.81f));
    EXPECT_FALSE(SparkParticle(p, 0.0051f, -9.81f));
}

TEST(ParticleRules, DriftFadesGrowsAndBrakes)
{
    YParticleSet set;
    set.params[kPartOpacChange] = 1.0f;
    set.params[kPartSizeChange] = 2.0f;
    set.params[kPartSizeMax] = 1.0f;
    set.params[kPartInertia] = 0.1f;
    set.params[kPartMass] = 0.5f;
    YParticle p;
    p.set = &set;
    // With this variation the expected changes are the set's own rates times the time step.
    p.variation = 128;
    p.opacity = 1.0f;
    p.size = 0.5f;
    p.vel[0] = 2.0f;
    // Opacity falls by 1 x 0.1 to 0.9 and size grows by 2 x 0.1 to 0.7. The position moves by the
    // speed from before braking, 2 x 0.1 = 0.2; only then does the speed drop to 2 x 0.96 = 1.92.
    ASSERT_TRUE(DriftParticle(p, 0.1f));
    EXPECT_NEAR(p.opacity, 0.9f, 1e-6f);
    EXPECT_NEAR(p.size, 0.7f, 1e-6f);
    EXPECT_NEAR(p.pos[0], 0.2f, 1e-6f);
    EXPECT_NEAR(p.vel[0], 2.0f * (1.0f - 4.0f * 0.1f * 0.1f), 1e-6f);
    EXPECT_NEAR(p.vel[2], -0.5f, 1e-6f);
    // The size would reach 0.7 + 2 x 0.5 = 1.7 and is cut to 1. Opacity is now 0.4, so another
    // half second takes it below the limit and ends the particle.
    ASSERT_TRUE(DriftParticle(p, 0.5f));
    EXPECT_FLOAT_EQ(p.size, 1.0f);         // held at SIZE_MAX
    EXPECT_FALSE(DriftParticle(p, 0.5f));  // opacity below 0.05
}

TEST(ParticleRules, StoneComesToRestOnTheGround)
{
    YPlainFxHost host;
    host.hasGround = true;
    YParticleSet set;
    set.params[kPartTime] = 10.0f;
    set.params[kPartTime2] = 1.0f;
    YParticle p;
    p.set = &set;
    p.variation = 128;
    p.pos[2] = 0.5f;
    p.vel[2] = -1.0f;
    p.time = 0.2f;
    // At most 100 steps, 5 s in all, so the stone cannot reach its lifetime of 10 s before it has
    // come to rest.
    for (int i = 0; i < 100 && !(p.flags & kPartResting); ++i)
        ASSERT_TRUE(StoneParticle(p, 0.05f, host));
    ASSERT_TRUE(p.flags & kPartResting);
    EXPECT_EQ(p.spin, 0.0f);
    const float rest[3] = {p.pos[0], p.pos[1], p.pos[2]};
    // A resting stone keeps ageing but no longer falls, so half a second must leave its height
    // unchanged.
    ASSERT_TRUE(StoneParticle(p, 0.5f, host));
    EXPECT_FLOAT_EQ(p.pos[2], rest[2]);
    // Faded out after TIME + TIME2.
    EXPECT_FALSE(StoneParticle(p, 20.0f, host));
}

TEST(ParticleRules, StoneBouncesOffAnEntity)
{
    YPlainFxHost host;
    host.hasGround = true;
    host.groundIsEntity = true;
    YParticleSet set;
    set.params[kPartTime] = 10.0f;
    YParticle p;
    p.set = &set;
    p.variation = 128;
    // Falling at 1 for 0.1 s from this height takes the stone into the ground within one step.
    p.pos[2] = 0.05f;
    p.vel[0] = 1.0f;
    p.vel[2] = -1.0f;
    p.time = 0.2f;
    p.spin = 1.0f;
    ASSERT_TRUE(StoneParticle(p, 0.1f, host));
    EXPECT_FALSE(p.flags & kPartResting);
    // Reflected and kept at 0.9: the vertical speed turns upward.
    EXPECT_GT(p.vel[2], 0.0f);
    EXPECT_NEAR(p.vel[0], 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(p.spin, 0.25f);
}

TEST(ParticleRules, StoneTooSlowToDivideByComesToRest)
{
    YPlainFxHost host;
    host.hasGround = true;
    host.groundIsEntity = true;  // an entity would bounce it, but |v|² is ~0
    // Without this, one second of falling would give the stone enough speed for an ordinary
    // bounce.
    host.gravity = 0.0f;
    YParticleSet set;
    set.params[kPartTime] = 10.0f;
    YParticle p;
    p.set = &set;
    p.pos[2] = 1e-5f;
    p.vel[2] = -1e-4f;
    p.time = 0.2f;
    ASSERT_TRUE(StoneParticle(p, 1.0f, host));
    EXPECT_TRUE(p.flags & kPartResting);
}

TEST(YParticleSystem, SpritesQueuedPerKind)
{
    struct Case {
        int kind;
        std::vector<int> modes;
    };
    // Sparks queue two sprites for one particle, in modes 4 and 5; the other kinds queue one.
    const Case cases[] = {
        {kEmitSmoke, {2}},     {kEmitDust, {2}}, {kEmitStones, {3}},
        {kEmitSparks, {4, 5}}, {kEmitFire, {5}}, {kEmitBubbles, {6}},
    };
    for (const Case& c : cases) {
        SystemFixture g(c.kind, 1e6f);
        g.Step(0.01f);
        // Keep only the newest particle.
        YParticle* first = g.sys.FirstParticle();
        ASSERT_NE(first, nullptr);
        // The rest of the list goes back to the pool, which may hand those particles out again, so
        // the link to them has to be cut straight away.
        g.effects.Pool().GiveList(first->next);
        first->next = nullptr;
        // Variation 0 keeps the particle under the keep threshold.
        first->variation = 0;
        // Visibility has to be tested before drawing, as this marks the particles that
        // DrawParticles queues.
        g.sys.TestVisible(g.view);
        ASSERT_EQ(g.sys.visibleCount, 1) << c.kind;
        g.rend.ClearQueues();
        g.sys.DrawParticles(g.rend, 255, 1.0f);
        std::vector<int> modes = g.QueuedModes();
        // The order in which sprites are queued is not part of the check.
        std::sort(modes.begin(), modes.end());
        EXPECT_EQ(modes, c.modes) << c.kind;
    }
    // Two puffs farther apart than their size get a third between them,
    // 0.25 + variation / 255 x 0.5 of the way back from the second.
    SystemFixture g(kEmitSmoke, 1e6f);
    g.Step(0.01f);
    YParticle* first = g.sys.FirstParticle();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    YParticle* second = first->next;
    g.effects.Pool().GiveList(second->next);
    second->next = nullptr;
    for (YParticle* p : {first, second}) {
        p->pos[0] = p == first ? 0.0f : 2.0f;
        p->pos[1] = 10.0f;
        p->pos[2] = 0.0f;
        // For the second puff k = 0.25 + 0.2 x 0.5 = 0.35, so the extra sprite lies at x = 2 - 2 x
        // 0.35 = 1.3 in the world.
        p->variation = p == first ? 0 : 51;  // a fifth: 0.35 of the way
    }
    g.sys.TestVisible(g.view);
    ASSERT_EQ(g.sys.visibleCount, 2);
    g.rend.ClearQueues();
    g.sys.DrawParticles(g.rend, 255, 1.0f);
    float a[3], b[3];
    CameraSpace(g.rend.CurrentTransform(), first->pos, a);
    CameraSpace(g.rend.CurrentTransform(), second->pos, b);
    std::vector<float> xs;
    // Sprites hang in one chain per sort key, linked by index and ended by a negative one.
    for (int k = 0; k < g.rend.SpriteKeyCount(); ++k)
        for (int i = g.rend.SpriteKey(k).first; i >= 0; i = g.rend.Sprites()[i].next)
            xs.push_back(g.rend.Sprites()[i].p[0]);
    std::sort(xs.begin(), xs.end());
    // After sorting, the two puffs are at the ends whichever way the camera's x axis runs, and the
    // extra sprite is in the middle.
    ASSERT_EQ(xs.size(), 3u);
    const float k = 0.25f + 51.0f / 255.0f * 0.5f;
    EXPECT_FLOAT_EQ(xs[1], b[0] + (a[0] - b[0]) * k);
}

TEST(YParticleSystem, KeepThresholdThinsSmokeAndRaisesItsAlpha)
{
    SystemFixture f(kEmitSmoke, 1e6f);
    f.Step(0.2f);
    int below = 0;
    for (YParticle* p = f.sys.FirstParticle(); p; p = p->next) {
        // Variations alternate between 10 and 200 on either side of the threshold 100 used below,
        // so every second particle is dropped, beginning with the second.
        p->variation = static_cast<uint8_t>(below % 2 ? 200 : 10);
        // All at one point, so that no extra in-between sprite is queued.
        p->pos[0] = p->pos[2] = 0.0f;
        p->pos[1] = 10.0f;
        ++below;
    }
    f.sys.TestVisible(f.view);
    f.rend.ClearQueues();
    f.sys.DrawParticles(f.rend, 100, 2.0f);
    int drawn = 0;
    for (int k = 0; k < f.rend.SpriteKeyCount(); ++k)
        for (int s = f.rend.SpriteKey(k).first; s >= 0; s = f.rend.Sprites()[s].next) {
            ++drawn;
            EXPECT_NEAR(f.rend.Sprites()[s].color[3], 2.0f * f.sys.FirstParticle()->opacity, 0.5f);
        }
    // below has counted all the particles. For an odd number the kept half is the larger one: 7
    // particles leave 4.
    EXPECT_EQ(drawn, (below + 1) / 2);
}

TEST(YParticleSystem, HiddenBoxMarksNothing)
{
    SystemFixture f(kEmitSmoke);
    f.sys.transform.m[9] = 500.0f;  // far right of the right side
    f.sys.previousTransform = f.sys.transform;
    // The viewer moves along with the system so that distance does not stop emission. The camera
    // in f.view stays where it was, and that puts the particles outside the picture.
    f.viewers.v[0].pos[0] = 500.0f;
    f.Step(0.1f);
    ASSERT_GT(f.sys.ParticleCount(), 0);
    EXPECT_EQ(f.sys.TestVisible(f.view), 0.0f);
    EXPECT_EQ(f.sys.visibleCount, 0);
}

TEST(YParticleSystem, CoverageGrowsWithSizeOverDepth)
{
    SystemFixture f(kEmitSmoke);
    f.Step(0.1f);
    const int n = f.sys.ParticleCount();
    ASSERT_GT(n, 0);
    for (YParticle* p = f.sys.FirstParticle(); p; p = p->next) {
        p->pos[0] = 0.0f;
        p->pos[1] = 2.0f;  // nearer than 4: the depth counts as 4
        p->pos[2] = 0.0f;
        p->size = 1.0f;
    }
    // The clock has not moved, so this emits and shifts nothing, but it lets the system take in
    // the positions and sizes written above.
    f.sys.Update(f.viewers);
    // Each particle of size 1 adds 1 / 4² = 1/16; at its true depth of 2 it would add a quarter.
    EXPECT_NEAR(f.sys.TestVisible(f.view), static_cast<float>(f.sys.ParticleCount()) / 16.0f, 1e-4f);
}

TEST(YParticleSystem, LoadReadsShapeAndOptionalFade)
{
    FxFixture f;
    YParticleSystem s(&f.scene, &f.effects);
    // Flags 3: emitting, fade distances follow.
    const uint32_t words[14] = {3u,          2u, 0x3F000000u, 0x3F800000u, 0u,          0x40000000u, 0x3E800000u,
                                0x3F800000u, 0u, 0u,          0u,          0x40400000u, 0x41200000u, 0x41F00000u};
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    YMemoryStream full(bytes.data(), bytes.size());
    ASSERT_EQ(s.Load(full), 1);
    EXPECT_EQ(s.shape.kind, 2);
    EXPECT_FLOAT_EQ(s.shape.spreadX, 0.5f);
    EXPECT_FLOAT_EQ(s.shape.speed, 2.0f);
    EXPECT_FLOAT_EQ(s.shape.baseVel[2], 3.0f);
    EXPECT_FLOAT_EQ(s.fadeNear, 10.0f);
    EXPECT_FLOAT_EQ(s.fadeFar, 30.0f);
    // The slope is derived from the distances, 1 / (30 - 10).
    EXPECT_FLOAT_EQ(s.fadeSlope, 0.05f);
    // Fifty bytes hold the whole shape but only part of the first fade distance, so a chunk cut
    // inside the optional part is refused too.
    YMemoryStream shortOne(bytes.data(), 50);
    EXPECT_EQ(s.Load(shortOne), 0);
}

TEST(YParticleSystem, CloneStartsEmptyWithDefaultFade)
{
    SystemFixture f(kEmitSmoke);
    f.Step(0.1f);
    f.sys.SetFadeDistances(5.0f, 7.0f);
    ASSERT_GT(f.sys.ParticleCount(), 0);
    YObject* c = f.sys.Clone();
    auto* copy = static_cast<YParticleSystem*>(c);
    // The particles belong to the list of the original. A clone sharing them would give the same
    // particles back to the pool a second time.
    EXPECT_EQ(copy->ParticleCount(), 0);
    // The distances 5 and 7 set above are not carried over, unlike the shape.
    EXPECT_FLOAT_EQ(copy->fadeNear, 50.0f);
    EXPECT_FLOAT_EQ(copy->fadeFar, 100.0f);
    EXPECT_EQ(copy->shape.kind, kEmitSmoke);
    delete c;
}
