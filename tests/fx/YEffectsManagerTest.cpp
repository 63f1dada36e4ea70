// The effects manager on the plain effects host: blast slots, the blast
// frame, the emission caps, the push on cars, contacts, gibs, the view
// pass's marking and the sprites and flares it queues.

#include "fx/YEffectsManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "tests/fx/FxFixture.h"

namespace {

const float kUp[3] = {0.0f, 0.0f, 1.0f};

// A null slot counts as empty.
int Count(const YBlastSlot* s)
{
    int n = 0;
    for (const YParticle* p = s ? s->first : nullptr; p; p = p->next)
        ++n;
    return n;
}

// Goes through every active slot, because one explosion or gib can put its particles in slots the
// test never took itself.
int CountKind(const YEffectsManager& m, int kind)
{
    int n = 0;
    for (const YBlastSlot* s = m.ActiveBlasts(); s; s = s->next)
        for (const YParticle* p = s->first; p; p = p->next)
            n += p->Kind() == kind;
    return n;
}

// Looks the material up by name so that tests do not depend on the table's order. An unknown name
// gives -1, which callers must check before using it as an index.
int MaterialIndex(const char* name)
{
    for (int i = 0; i < YTerrainMaterials::kCount; ++i)
        if (std::strcmp(YTerrainMaterials::kNames[i], name) == 0)
            return i;
    return -1;
}

}  // namespace

TEST(YEffectsManager, BlastJoinsASlotWithinOneUnit)
{
    FxFixture f;
    const float a[3] = {0, 10, 0};
    YBlastSlot* first = f.effects.AllocBlast(a);
    // The emitters take no position of their own; they work from the blast frame, so it has to be
    // set before the first emission.
    f.effects.SetBlastFrame(kUp, a);
    f.effects.EmitSparks(first, 0, 1.0f);
    ASSERT_GT(Count(first), 0);
    // A copy, so that both points below are measured from the same box even if the slot's own box
    // changes in between.
    const YBox box = first->box;
    // Taking another slot pushes the first one back, so the later check on the front of the list
    // shows that joining really moves a slot.
    YBlastSlot* other = f.effects.TakeSlot();  // now in front
    struct Case {
        float dx;
        bool joins;
    };
    for (const Case& c : {Case{0.9f, true}, Case{1.1f, false}}) {
        // The point lies dx beyond the box's +x face and midway in y and z, so dx is the whole
        // gap: 0.9 joins the slot, 1.1 gets a different one.
        const float p[3] = {box.max[0] + c.dx, (box.min[1] + box.max[1]) / 2, (box.min[2] + box.max[2]) / 2};
        YBlastSlot* s = f.effects.AllocBlast(p);
        EXPECT_EQ(s == first, c.joins) << c.dx;
        EXPECT_EQ(f.effects.ActiveBlasts(), s) << "the slot moves to the front";
    }
    EXPECT_NE(other, first);
}

TEST(YEffectsManager, BlastFrameIsOrthonormalForEveryDirection)
{
    FxFixture f;
    const float o[3] = {1, 2, 3};
    // The set holds both senses of an axis, each of the other axes and slanted directions. The
    // last two are slightly shorter than 1, yet the frame's rows must still come out at unit
    // length.
    const float dirs[][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0.95f, 0.3f, 0.0f}, {0.3f, -0.4f, 0.86f}};
    for (const auto& d : dirs) {
        f.effects.SetBlastFrame(d, o);
        const auto& F = f.effects.blastFrame;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                float dot = 0;
                // The dot product of rows i and j must be 1 for a row with itself and 0 for two
                // different rows.
                for (int k = 0; k < 3; ++k)
                    dot += F[i][k] * F[j][k];
                EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5f) << d[0] << " " << i << j;
            }
        }
        // The fourth row holds the origin passed in.
        EXPECT_FLOAT_EQ(F[3][2], 3.0f);
    }
    // An impact straight into the surface: r + n is zero and z is the normal.
    const float down[3] = {0, 0, -1};
    f.effects.SetBlastFrameFromImpact(down, kUp, o);
    EXPECT_NEAR(f.effects.blastFrame[2][2], 1.0f, 1e-6f);
}

TEST(YEffectsManager, EmissionCaps)
{
    FxFixture f;
    const float p[3] = {0, 10, 0};
    f.effects.SetBlastFrame(kUp, p);
    struct Case {
        const char* what;
        std::function<void(YBlastSlot*)> emit;
        int cap;
    };
    // Both emitters are asked for 1000, far above their limit, so the count shows the cap and not
    // the amount.
    const Case cases[] = {
        {"smoke", [&](YBlastSlot* s) { f.effects.EmitSmoke(0, s, 0, 1000.0f, 1.0f); }, 25},
        {"fireball", [&](YBlastSlot* s) { f.effects.EmitFireball(s, 1000.0f, 1.0f); }, 25},
    };
    for (const Case& c : cases) {
        f.effects.Pool().Release();
        YBlastSlot* s = f.effects.TakeSlot();
        c.emit(s);
        EXPECT_EQ(Count(s), c.cap) << c.what;
    }
    // Most sparks die by their pre-age; a burst of 1000 leaves what a burst
    // of exactly 50 (amount 1) leaves with the same random sequence.
    auto sparks = [&](float amount) {
        // Reseeding before each burst gives every run the same random numbers, so a difference in
        // the counts can only come from the amount.
        plat::SRand(99);
        YBlastSlot* s = f.effects.TakeSlot();
        f.effects.EmitSparks(s, 0, amount);
        return Count(s);
    };
    EXPECT_EQ(sparks(1000.0f), sparks(1.0f));
    // Half the amount stays below the cap and must give another count; without this the equality
    // above could hold for a burst that ignores its amount.
    EXPECT_NE(sparks(1000.0f), sparks(0.5f));
    YBlastSlot* s = f.effects.TakeSlot();
    f.effects.EmitGibs(s, 0, 1000.0f, 1.0f, 0);
    // Two limits apply: a single call adds at most 10 gibs, and all calls together keep at most
    // 100. The twenty further calls would otherwise bring the total to 210.
    EXPECT_EQ(f.effects.GibCount(), 10);
    for (int i = 0; i < 20; ++i)
        f.effects.EmitGibs(s, 0, 1000.0f, 1.0f, 0);
    EXPECT_EQ(f.effects.GibCount(), 100);
}

TEST(YEffectsManager, FireballBelowAHundredthDoesNothing)
{
    FxFixture f;
    YBlastSlot* s = f.effects.TakeSlot();
    // Below the threshold the result is 0 and the slot stays empty.
    EXPECT_EQ(f.effects.EmitFireball(s, 0.009f, 1.0f), 0.0f);
    EXPECT_EQ(Count(s), 0);
}

TEST(YEffectsManager, ExplosionPushesNearCarsOnly)
{
    FxFixture f;
    f.fx.cameras.push_back({{0, 0, 0}});
    f.fx.cars.resize(3);
    f.fx.cars[0].pos[0] = 1.0f;    // near
    f.fx.cars[1].pos[0] = 500.0f;  // far
    // car 2 sits on the blast point
    const float at[3] = {0, 0, 0};
    // SpawnExplosion writes the direction it settles on back into this array, so it is not const
    // and the second blast gets a fresh one.
    float dir[3] = {0, 1, 0};
    f.effects.SpawnExplosion(2, dir, kUp, at, 0, 1.0f);
    // The car lies on the +x side of the blast, so the push points along +x with nothing sideways.
    EXPECT_GT(f.fx.cars[0].force[0], 0.0f);
    EXPECT_NEAR(f.fx.cars[0].force[1], 0.0f, 1e-3f);
    EXPECT_EQ(f.fx.cars[0].wakes, 1);
    EXPECT_EQ(f.fx.cars[1].wakes, 0);
    // At distance 0 there is no direction from the blast to the car, so the push must fall back to
    // straight up instead of dividing by zero.
    EXPECT_EQ(f.fx.cars[2].force[0], 0.0f);
    EXPECT_GT(f.fx.cars[2].force[2], 0.0f) << "a car at the blast point goes straight up";
    // Kind -1: the bomb's visuals, no push.
    for (auto& c : f.fx.cars) {
        c.wakes = 0;
        c.force[0] = c.force[1] = c.force[2] = 0.0f;
    }
    float dir2[3] = {0, 1, 0};
    f.effects.SpawnExplosion(-1, dir2, kUp, at, 0, 1.0f);
    for (const auto& c : f.fx.cars)
        EXPECT_EQ(c.wakes, 0);
    EXPECT_GT(CountKind(f.effects, kPartFireball), 0);
}

TEST(YEffectsManager, PushFollowsTheDistanceRule)
{
    FxFixture f;
    // Fixed parameters make the result predictable; the size of 2 is the factor in the radius
    // formula below.
    f.params.value[kGpRocketDamageExplosionIntensity] = 1.0f;
    f.params.value[kGpRocketDamageExplosionSize] = 2.0f;
    f.params.value[kGpRocketForceAmount] = 1.0f;
    // The fireball keeps its size through its pre-age.
    f.effects.sets[YEffectsManager::kFireballSet].params[kPartSizeChange] = 0.0f;
    f.effects.sets[YEffectsManager::kFireballSet].params[kPartSizeMax] = 100.0f;
    f.fx.cars.resize(1);
    f.fx.cars[0].pos[1] = 3.0f;
    const float at[3] = {0, 0, 0};
    float dir[3] = {0, 0, 1};
    f.effects.SpawnExplosion(2, dir, kUp, at, 0, 1.0f);
    // One fireball particle of diameter d = 2 r, r = (byte/255 + 0.5) × 2: R = d.
    ASSERT_EQ(CountKind(f.effects, kPartFireball), 1) << f.effects.ActiveBlastCount();
    const YParticle* ball = nullptr;
    for (const YBlastSlot* s = f.effects.ActiveBlasts(); s; s = s->next)
        for (const YParticle* p = s->first; p; p = p->next)
            if (p->Kind() == kPartFireball)
                ball = p;
    const float R = ball->size / 2.0f;
    // The force falls in a straight line from 120000 at the centre to 0 at 5 R. With R = 2, a car
    // at 3 gets (1 - 3 / 10) × 120000 = 84000. By the radius formula R is at least 2, so the car
    // is in range whatever the random byte.
    const float expected = (1.0f - 3.0f / (5.0f * R)) * 120000.0f;
    EXPECT_NEAR(f.fx.cars[0].force[1], expected, expected * 1e-4f);
}

TEST(YEffectsManager, HeadlessFireballBuildsAlongTheNormal)
{
    FxFixture f;  // no cameras
    const float at[3] = {0, 0, 0};
    float dir[3] = {1, 0, 0};
    f.effects.SpawnExplosion(5, dir, kUp, at, 0, 1.0f);
    // With no camera to face, the direction passed in is replaced by the surface normal, and the
    // camera distance stays at a huge value.
    EXPECT_FLOAT_EQ(dir[2], 1.0f);
    EXPECT_GT(f.effects.cameraDistance, 1e20f);
}

TEST(YEffectsManager, ExplosionDirectionPointsAtTheCamera)
{
    FxFixture f;
    f.fx.cameras.push_back({{0, -20, 0}});
    const float at[3] = {0, 0, 0};
    float dir[3] = {1, 0, 0};
    f.effects.SpawnExplosion(2, dir, kUp, at, 0, 1.0f);
    // The direction passed in along +x is overwritten with the one from the blast to the camera,
    // here -y.
    EXPECT_NEAR(dir[1], -1.0f, 1e-6f);
    // The camera is 20 away from the blast point, but the stored distance is one unit less.
    EXPECT_NEAR(f.effects.cameraDistance, 19.0f, 1e-4f);
}

TEST(YEffectsManager, ContactsNeedParticleLevelTwo)
{
    FxFixture f;
    const float v[3] = {5, 0, 0}, n[3] = {0, 0, 1}, p[3] = {0, 10, 0};
    // At level 1 AddContact drops the contact, so nothing is stored.
    f.scene.settings.particleLevel = 1;
    f.effects.BeginContacts();
    f.effects.AddContact(v, n, p, 0, 1.0f);
    EXPECT_EQ(f.effects.ContactCount(), 0);
    f.scene.settings.particleLevel = 2;
    f.effects.BeginContacts();
    // Forty contacts are offered and 32 are kept; the rest are dropped.
    for (int i = 0; i < 40; ++i)
        f.effects.AddContact(v, n, p, 0, 1.0f);
    EXPECT_EQ(f.effects.ContactCount(), 32);
    const float impulse[3] = {0, 0, 1e5f};
    f.effects.EmitContactEffects(impulse, 1);
    // Emitting the effects also cuts the stored list down to 8.
    EXPECT_EQ(f.effects.ContactCount(), 8);
}

TEST(YEffectsManager, ContactWithoutMaterialThrowsMetal)
{
    FxFixture f;
    f.scene.settings.particleLevel = 3;
    f.effects.BeginContacts();
    const float v[3] = {20, 0, 0}, n[3] = {0, 0, 1}, p[3] = {0, 10, 0};
    // The material index of -1 stands for no material, and the metal sets are used in its place.
    f.effects.AddContact(v, n, p, -1, 1.0f);
    const float impulse[3] = {0, 0, 1e9f};
    f.effects.EmitContactEffects(impulse, 1);
    // Particles point at their material's set instead of copying it, so comparing addresses tells
    // which material the dust came from.
    const YParticleSet* metalDust = &f.materials.Material(YEffectsManager::kMetal).sets[kSetDust];
    int smoke = 0;
    for (const YBlastSlot* s = f.effects.ActiveBlasts(); s; s = s->next)
        for (const YParticle* q = s->first; q; q = q->next)
            if (q->Kind() == kPartSmoke) {
                EXPECT_EQ(q->set, metalDust);
                ++smoke;
            }
    // Without this the loop would also pass if no smoke had been made.
    EXPECT_GT(smoke, 0);
    EXPECT_GT(f.effects.GibCount(), 0);
    EXPECT_EQ(f.effects.Gib(0).collision, 1.0f);
}

TEST(YEffectsManager, SandDustIsSandColoured)
{
    FxFixture f;
    const int sand = MaterialIndex("Sand");
    ASSERT_GE(sand, 0);
    const float p[3] = {0, 10, 0};
    f.effects.SetBlastFrame(kUp, p);
    YBlastSlot* s = f.effects.TakeSlot();
    f.effects.EmitSmoke(1, s, sand, 5.0f, 1.0f);
    ASSERT_GT(Count(s), 0);
    float rgb[3];
    // The particle keeps its colour packed in 16 bits. Red and blue have 5 bits each, so a step is
    // 1/31, about 0.03, and the margin of 0.1 below is well above rounding.
    UnpackColor565(s->first->color, rgb);
    EXPECT_GT(rgb[0], rgb[2] + 0.1f) << "more red than blue";
    EXPECT_GT(rgb[1], rgb[2]) << "more green than blue";
}

TEST(YEffectsManager, SlotIsFreedOnlyWhenTimePassed)
{
    FxFixture f;
    const float p[3] = {0, 10, 0};
    f.effects.SetBlastFrame(kUp, p);
    YBlastSlot* s = f.effects.TakeSlot();
    f.effects.EmitSparks(s, 0, 0.5f);
    ASSERT_GT(Count(s), 0);
    f.fx.clock = 1.0f;
    // Sets the elapsed time for the next update by hand: 1.0 - 0.9 = 0.1 seconds.
    f.effects.lastTime = 0.9f;
    f.effects.UpdateView(f.view);  // sparks die: slot freed
    EXPECT_EQ(f.effects.ActiveBlastCount(), 0);
    // The emptied slot moves to the free list, and the next TakeSlot hands out that same slot.
    EXPECT_EQ(f.effects.FreeBlastCount(), 1);
    // A slot emptied by hand survives a second view with dt 0.
    YBlastSlot* t = f.effects.TakeSlot();
    EXPECT_EQ(t, s);
    // The clock has not moved since the last update, so the empty slot must stay active. A slot
    // just taken is thus not lost when another view is updated in the same frame.
    f.effects.UpdateView(f.view);
    EXPECT_EQ(f.effects.ActiveBlastCount(), 1);
}

TEST(YEffectsManager, GibsTrailAtLeastOneParticlePerView)
{
    FxFixture f;
    const float p[3] = {0, 10, 0};
    f.effects.SetBlastFrame(kUp, p);
    YBlastSlot* s = f.effects.TakeSlot();
    f.effects.EmitGibs(s, 0, 3.0f, 1.0f, 0);
    ASSERT_GT(f.effects.GibCount(), 0);
    f.fx.clock = 0.1f;
    f.effects.UpdateView(f.view);
    const int after1 = CountKind(f.effects, kPartGibFlash);
    f.effects.UpdateView(f.view);  // the second view of the frame: dt 0
    const int after2 = CountKind(f.effects, kPartGibFlash);
    // With no time passed, each gib must still leave at least one flash particle in the second
    // view, so the count grows by the number of gibs or more.
    EXPECT_GE(after2 - after1, f.effects.GibCount());
}

TEST(YEffectsManager, GibsEndAfterTime1)
{
    FxFixture f;
    const float p[3] = {0, 10, 0};
    f.effects.SetBlastFrame(kUp, p);
    f.effects.EmitGibs(f.effects.TakeSlot(), 0, 5.0f, 1.0f, 0);
    // Five is below the limit of ten for one call, so the full number is made.
    ASSERT_EQ(f.effects.GibCount(), 5);
    // Eight steps of 0.2 bring the clock to 1.6, past the gibs' end at 1.4.
    for (int i = 1; i <= 8; ++i) {
        f.fx.clock = 0.2f * i;
        f.effects.UpdateView(f.view);
    }
    EXPECT_EQ(f.effects.GibCount(), 0);  // GIB_TIME1 = 1.4 s
}

TEST(YEffectsManager, SpritesQueuedPerKind)
{
    struct Case {
        int kind;
        std::vector<int> modes;
    };
    // A spark is the one kind that queues two sprites, in modes 4 and 5; kind 6 takes a slot in
    // the list but queues none.
    const Case cases[] = {
        {kPartSmoke, {2}},  {kPartStone, {3}},    {kPartSpark, {4, 5}}, {kPartFire, {5}},
        {kPartBubble, {6}}, {kPartFireball, {7}}, {kPartGibFlash, {8}}, {6, {}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the particles and sprites of the previous one out of
        // the count.
        FxFixture f;
        YBlastSlot* s = f.effects.TakeSlot();
        YParticle* p = f.effects.Pool().Take();
        p->set = &f.effects.sets[0];
        // The kind and the visible mark share one byte. UpdateView would set the mark and the
        // visible count, but this test goes straight to DrawView and has to fill in both itself.
        p->flags = static_cast<uint8_t>(c.kind | kPartVisible);
        p->pos[1] = 10.0f;
        p->size = 0.5f;
        p->opacity = 1.0f;
        s->first = p;
        f.effects.visibleCount = 1;
        f.rend.ClearQueues();
        f.effects.DrawView(f.rend, f.view, 255, 1.0f);
        std::vector<int> modes = f.QueuedModes();
        // The modes come back in the order of the sprite keys, so they are sorted before the
        // comparison.
        std::sort(modes.begin(), modes.end());
        EXPECT_EQ(modes, c.modes) << c.kind;
    }
    // Two puffs farther apart than their size get a third half way between.
    FxFixture f;
    YBlastSlot* s = f.effects.TakeSlot();
    YParticle* puffs[2] = {f.effects.Pool().Take(), f.effects.Pool().Take()};
    for (int i = 0; i < 2; ++i) {
        YParticle* p = puffs[i];
        p->set = &f.effects.sets[0];
        p->flags = static_cast<uint8_t>(kPartSmoke | kPartVisible);
        // The puffs are 2 units apart and 0.5 in size, which leaves a gap wide enough for a
        // filler.
        p->pos[0] = 2.0f * static_cast<float>(i);
        p->pos[1] = 10.0f;
        p->size = 0.5f;
        p->opacity = 1.0f;
        p->variation = 200;  // the blasts' puffs go half way whatever their variation
    }
    s->first = puffs[0];
    puffs[0]->next = puffs[1];
    puffs[1]->next = nullptr;
    f.effects.visibleCount = 2;
    f.rend.ClearQueues();
    f.effects.DrawView(f.rend, f.view, 255, 1.0f);
    float a[3], b[3];
    // Queued sprites hold camera-space positions, so the particles' world positions go through the
    // same transform before they are compared.
    CameraSpace(f.rend.CurrentTransform(), puffs[0]->pos, a);
    CameraSpace(f.rend.CurrentTransform(), puffs[1]->pos, b);
    std::vector<float> xs;
    for (int k = 0; k < f.rend.SpriteKeyCount(); ++k)
        for (int i = f.rend.SpriteKey(k).first; i >= 0; i = f.rend.Sprites()[i].next)
            xs.push_back(f.rend.Sprites()[i].p[0]);
    // After sorting by x the filler lies between the two real puffs, at index 1.
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_FLOAT_EQ(xs[1], (a[0] + b[0]) * 0.5f);
}

TEST(YEffectsManager, ViewMarksOnlyWhatTheViewSees)
{
    FxFixture f;
    // The second point is 350 beyond the view's side plane at x = 50. That also lets x < 100 tell
    // the two groups of puffs apart below.
    const float near[3] = {0, 20, 0}, off[3] = {400, 20, 0};
    f.effects.SetBlastFrame(kUp, near);
    f.effects.EmitSmoke(0, f.effects.AllocBlast(near), 0, 2.0f, 1.0f);
    f.effects.SetBlastFrame(kUp, off);
    f.effects.EmitSmoke(0, f.effects.AllocBlast(off), 0, 2.0f, 1.0f);
    f.effects.UpdateView(f.view);
    int inView = 0;
    for (const YBlastSlot* s = f.effects.ActiveBlasts(); s; s = s->next)
        for (const YParticle* p = s->first; p; p = p->next) {
            EXPECT_EQ((p->flags & kPartVisible) != 0, p->pos[0] < 100.0f);
            inView += p->pos[0] < 100.0f;
        }
    // The count must agree with the marks, since DrawView relies on both.
    EXPECT_EQ(f.effects.visibleCount, inView);
    EXPECT_GT(f.effects.coverage, 0.0f);
}

TEST(YEffectsManager, FlashesShowNearAndFadeWithDistance)
{
    struct Case {
        float distance;
        bool flare;
    };
    // The distance rule is not a single cut-off: a flare shows at 5, is missing at 10.5, shows
    // again at 30 and is gone at 60. Each change needs its own case.
    for (const Case& c : {Case{5.0f, true}, Case{10.5f, false}, Case{30.0f, true}, Case{60.0f, false}}) {
        FxFixture f;
        f.fx.cameras.push_back({{0, 0, 0}});
        const float at[3] = {0, 20, 0};
        f.effects.SetBlastFrame(kUp, at);
        f.effects.EmitFireball(f.effects.TakeSlot(), 1.0f, 1.0f);
        ASSERT_EQ(f.effects.FlashCount(), 1) << "a camera within 50";
        // The camera matrix puts the flash c.distance ahead.
        const YFlashRecord& flash = f.effects.Flash(0);
        YMatrix34 m;
        m.SetIdentity();
        // With the identity rotation, the translation cancels the flash's own position and adds
        // the distance along +y, the viewing axis. For the first case the flash lands at (0, 5,
        // 0).
        m.m[9] = -flash.pos[0];
        m.m[10] = c.distance - flash.pos[1];
        m.m[11] = -flash.pos[2];
        f.rend.SetModelMatrix(m, 0);
        // No particle counts as visible here, yet the flares must still be queued.
        f.effects.visibleCount = 0;
        // The flare list is reset before drawing, so a head found afterwards comes from this
        // DrawView.
        f.view.InitFlares();
        f.effects.DrawView(f.rend, f.view, 255, 1.0f);
        EXPECT_EQ(f.view.flareHead != nullptr, c.flare) << c.distance;
        // Its direction is the flash's camera-space point: the flare pass
        // keeps only flares in front of the camera.
        if (f.view.flareHead) {
            EXPECT_NEAR(f.view.flareHead->vector[1], c.distance, 1e-4f);
            EXPECT_NEAR(f.view.flareHead->vector[0], 0.0f, 1e-4f);
        }
    }
    // No camera within 50 of the blast: no flash at all.
    FxFixture g;
    g.fx.cameras.push_back({{0, 0, 0}});
    // At 80 from the only camera, the fireball is beyond the limit of 50.
    const float far[3] = {0, 80, 0};
    g.effects.SetBlastFrame(kUp, far);
    g.effects.EmitFireball(g.effects.TakeSlot(), 1.0f, 1.0f);
    EXPECT_EQ(g.effects.FlashCount(), 0);
}

TEST(YEffectsManager, TrailSlotStaysWhileItsGibFlies)
{
    FxFixture f;
    f.params.value[kGpGibPartTime] = 0.01f;  // trail particles die within one update
    const float p[3] = {0, 10, 0};
    f.effects.SetBlastFrame(kUp, p);
    f.effects.EmitGibs(f.effects.TakeSlot(), 0, 1.0f, 1.0f, 0);
    ASSERT_EQ(f.effects.GibCount(), 1);
    // The pointer is taken while the gib exists, because the gib's record is gone once it ends.
    const YBlastSlot* trail = f.effects.Gib(0).trail;
    // Three steps reach 0.6 seconds, well before the gib ends. Time passes and the trail's
    // particles die, which would normally free the slot, but the gib still points at it and will
    // emit into it again.
    for (int i = 1; i <= 3; ++i) {
        f.fx.clock = 0.2f * i;
        f.effects.UpdateView(f.view);
        bool active = false;
        for (const YBlastSlot* s = f.effects.ActiveBlasts(); s; s = s->next)
            active = active || s == trail;
        EXPECT_TRUE(active) << i;
    }
    // Once the gib ended, its emptied trail slot is freed.
    for (int i = 4; i <= 12; ++i) {
        f.fx.clock = 0.2f * i;
        f.effects.UpdateView(f.view);
    }
    EXPECT_EQ(f.effects.GibCount(), 0);
    EXPECT_EQ(f.effects.ActiveBlastCount(), 0);
}
