// The frame render's effects steps: the update categories of the particle
// systems and the smoke budget.

#include "fx/YEffectsPass.h"

#include <gtest/gtest.h>

#include "fx/YParticleEmitter.h"
#include "tests/fx/FxFixture.h"

namespace {

// The pass works on the fixture's own lists and counts, so what a test writes to fx.counts steers
// the next ScheduleUpdates call.
struct PassFixture : FxFixture {
    YEffectsPass pass{effects, fx.lists, fx.counts};
    YView* views[1] = {&view};

    // Puts an emitter at (x, y, 0) and fills in its rate and intensity before MoveToUpdateList
    // makes it known to the scheduler. previousTransform gets the same place, so the first update
    // sees no jump from elsewhere.
    YParticleEmitter* Add(float x, float y, float rate)
    {
        auto* e = new YParticleEmitter(&scene, &effects);
        e->shape.rate = rate;
        e->ownSet.params[kPartIntensity] = 20.0f;
        e->transform.SetIdentity();
        e->transform.m[9] = x;
        e->transform.m[10] = y;
        e->previousTransform = e->transform;
        e->MoveToUpdateList();
        owned.emplace_back(e);
        return e;
    }
    // Declared after pass, so the emitters are destroyed before it and before the FxFixture base,
    // whose scene and effects they were given pointers to.
    std::vector<std::unique_ptr<YParticleEmitter>> owned;
};

}  // namespace

TEST(YEffectsPass, BudgetKeepsEverythingUnderTheLimit)
{
    int keep = 0;
    float alpha = 0.0f;
    YEffectsPass::Budget(1.0f, 4.0f, keep, alpha);
    EXPECT_EQ(keep, 255);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    // A total equal to the limit still counts as under it, so the threshold stays at 255.
    YEffectsPass::Budget(4.0f, 4.0f, keep, alpha);
    EXPECT_EQ(keep, 255);
}

TEST(YEffectsPass, BudgetThresholdAndAlphaForChosenCoverages)
{
    plat::SRand(3);
    struct Case {
        float total, limit;
        int lo, hi;  // the threshold lies between floor and ceil of limit/total × 255
    };
    // 8 against 4 gives 4 / 8 × 255 = 127.5, hence 127 or 128. For 1000 against 1 the product is
    // 0.255, yet the threshold must be 1, because the alpha divides by it.
    for (const Case& c : {Case{8.0f, 4.0f, 127, 128}, Case{40.0f, 4.0f, 25, 26}, Case{10.0f, 2.5f, 63, 64},
                          Case{1000.0f, 1.0f, 1, 1}, Case{5.1f, 4.0f, 200, 201}}) {
        // The threshold may fall on either neighbour from one call to the next, so a single call
        // per case would prove little.
        for (int round = 0; round < 20; ++round) {
            int keep = 0;
            float alpha = 0.0f;
            YEffectsPass::Budget(c.total, c.limit, keep, alpha);
            EXPECT_GE(keep, c.lo) << c.total;
            EXPECT_LE(keep, c.hi) << c.total;
            // The alpha makes up for the dropped share up to a factor of 3: a threshold of 200
            // gives 1.275, while 25 would give 10.2 and is cut to 3.
            const float expected = std::min(255.0f / static_cast<float>(keep), 3.0f);
            EXPECT_FLOAT_EQ(alpha, expected) << c.total;
        }
    }
}

TEST(YEffectsPass, FarSystemsMoveToTheEmptiestBackgroundList)
{
    PassFixture f;
    f.view.position[0] = f.view.position[1] = f.view.position[2] = 0.0f;
    YParticleEmitter* nearOne = f.Add(0, 10, 1.0f);
    YParticleEmitter* farOne = f.Add(0, 500, 1.0f);
    f.fx.counts[2] = 3;  // category 3 is the emptiest
    f.fx.clock = 0.1f;
    f.pass.ScheduleUpdates(f.views, 1);
    EXPECT_EQ(nearOne->category, 1);
    EXPECT_EQ(farOne->category, 3);
    // The camera comes near: the background list visited in its turn (3 is
    // the second) brings the system back.
    f.view.position[1] = 450.0f;
    // The cursor counts the background lists from 0, so 1 picks category 3. The camera is now 50
    // units from farOne instead of 500.
    f.pass.backgroundCursor = 1;
    f.pass.ScheduleUpdates(f.views, 1);
    EXPECT_EQ(farOne->category, 1);
}

TEST(YEffectsPass, IdleSystemsGoToCategoryZero)
{
    PassFixture f;
    YParticleEmitter* idle = f.Add(0, 10, 0.0f);
    f.fx.clock = 0.1f;
    f.pass.ScheduleUpdates(f.views, 1);
    EXPECT_EQ(idle->category, 0);
}

TEST(YEffectsPass, ParticleLevelZeroDoesNothing)
{
    PassFixture f;
    YParticleEmitter* e = f.Add(0, 10, 1.0f);
    f.scene.settings.particleLevel = 0;
    f.fx.clock = 0.5f;
    f.pass.ScheduleUpdates(f.views, 1);
    f.pass.DrawEffects(f.rend, f.view, nullptr, 0);
    EXPECT_EQ(e->ParticleCount(), 0);
    EXPECT_EQ(f.SpriteCount(), 0);
}

TEST(YEffectsPass, DrawEffectsQueuesSystemsAndBlasts)
{
    PassFixture f;
    f.Add(0, 10, 1.0f);
    for (int i = 1; i <= 5; ++i) {
        // Five steps of 0.05 give the system time to emit before anything is drawn.
        f.fx.clock = 0.05f * i;
        f.pass.ScheduleUpdates(f.views, 1);
    }
    const float at[3] = {0, 20, 0}, up[3] = {0, 0, 1};
    f.effects.SetBlastFrame(up, at);
    f.effects.EmitFireball(f.effects.AllocBlast(at), 3.0f, 1.0f);
    // Empties the queues first, so the modes counted below come from DrawEffects alone.
    f.rend.ClearQueues();
    f.pass.DrawEffects(f.rend, f.view, nullptr, 0);
    const std::vector<int> modes = f.QueuedModes();
    EXPECT_GT(std::count(modes.begin(), modes.end(), 2), 0) << "the system's smoke";
    EXPECT_GT(std::count(modes.begin(), modes.end(), 7), 0) << "the fireball";
    EXPECT_GT(f.pass.totalCoverage, 0.0f);
}
