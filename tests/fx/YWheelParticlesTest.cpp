// Wheel particle systems: the material's sets by kind, emission only on the
// ground for stones and sparks, the dust size, and the configured values of
// material 0 kept.

#include "fx/YWheelParticles.h"

#include <cstring>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "tests/fx/FxFixture.h"

namespace {

int MaterialIndex(const char* name)
{
    // An exact strcmp match is needed, and the first one wins. An unknown name gives -1, so
    // callers check before narrowing the result to uint8_t, where -1 would turn into 255.
    for (int i = 0; i < YTerrainMaterials::kCount; ++i)
        if (std::strcmp(YTerrainMaterials::kNames[i], name) == 0)
            return i;
    return -1;
}

// The wheel is built from the scene and effects of the FxFixture base, which exists before the
// members do. One viewer stands at the origin.
struct WheelFixture : FxFixture {
    YWheelParticles wheel{&scene, &effects};
    YViewerList viewers;

    explicit WheelFixture(int kind)
    {
        wheel.shape.kind = kind;
        wheel.shape.rate = 1.0f;
        // Equal transforms mean the wheel starts with no movement between its previous and current
        // place.
        wheel.transform.SetIdentity();
        wheel.previousTransform.SetIdentity();
        viewers.count = 1;
        viewers.v[0] = {{0, 0, 0}, 1.0f};
    }
    int Step(float dt)
    {
        // Update takes no time step, so the clock has to move before it is called.
        fx.clock += dt;
        return wheel.Update(viewers);
    }
};

}  // namespace

TEST(YWheelParticles, SetsFollowTheContactsMaterial)
{
    struct Case {
        int kind, set;
    };
    for (const Case& c : {Case{kEmitSmoke, kSetSmoke}, Case{kEmitStones, kSetStone}, Case{kEmitSparks, kSetSpark},
                          Case{kEmitDust, kSetDust}}) {
        // A fresh fixture for each kind keeps particles and clock from carrying over.
        WheelFixture f(c.kind);
        f.wheel.wheelContact.material = 7;
        f.Step(0.01f);
        // Addresses are compared, not values: the wheel must point into the material table itself.
        EXPECT_EQ(f.wheel.set, &f.materials.Material(7).sets[c.set]) << c.kind;
        // An index above 25 is taken as 25.
        f.wheel.wheelContact.material = 200;
        // The second step on the same wheel shows that the set is picked again when the contact's
        // material changes.
        f.Step(0.01f);
        EXPECT_EQ(f.wheel.set, &f.materials.Material(25).sets[c.set]) << c.kind;
    }
}

TEST(YWheelParticles, StonesAndSparksFlyOnlyOnTheGround)
{
    for (int kind : {kEmitStones, kEmitSparks}) {
        WheelFixture f(kind);
        const int gravel = MaterialIndex("Gravel");
        ASSERT_GE(gravel, 0);
        f.wheel.wheelContact.material = static_cast<uint8_t>(gravel);
        // The stone set's intensity is raised in both passes, for sparks as well as stones.
        f.materials.Material(gravel).sets[kSetStone].params[kPartIntensity] = 200.0f;
        f.wheel.wheelContact.onGround = 0;
        f.Step(0.02f);
        EXPECT_EQ(f.wheel.ParticleCount(), 0) << kind;
        f.wheel.wheelContact.onGround = 1;
        f.wheel.wheelContact.normal[2] = 1.0f;
        f.Step(0.02f);
        EXPECT_GT(f.wheel.ParticleCount(), 0) << kind;
    }
}

TEST(YWheelParticles, NoStonesWhereTheMaterialThrowsNone)
{
    WheelFixture f(kEmitStones);
    f.wheel.wheelContact.material = 3;
    f.wheel.wheelContact.onGround = 1;
    f.materials.Material(3).sets[kSetStone].params[kPartIntensity] = 0.0f;
    // Ten steps of 0.05 cover half a second, so a late emission would show too.
    for (int i = 0; i < 10; ++i)
        f.Step(0.05f);
    EXPECT_EQ(f.wheel.ParticleCount(), 0);
}

TEST(YWheelParticles, DustTakesTheMaterialsSize)
{
    WheelFixture f(kEmitDust);
    f.wheel.wheelContact.material = 4;
    f.materials.Material(4).sets[kSetDust].params[kPartSize] = 0.77f;
    f.Step(0.01f);
    EXPECT_FLOAT_EQ(f.wheel.shape.size, 0.77f);
}

TEST(YWheelParticles, ConstructionKeepsMaterialZerosConfiguredValues)
{
    FxFixture f;
    // Written before the wheel system is built, so a constructor that overwrote the set would be
    // noticed.
    f.materials.Material(0).sets[kSetSmoke].params[kPartOpac] = 0.123f;
    YWheelParticles w(&f.scene, &f.effects);
    EXPECT_FLOAT_EQ(f.materials.Material(0).sets[kSetSmoke].params[kPartOpac], 0.123f);
    // No Update has run yet: the constructor alone must choose material 0 and its smoke set.
    EXPECT_EQ(w.set, &f.materials.Material(0).sets[kSetSmoke]);
    EXPECT_EQ(w.ClassId(), kClassWheelParticles);
    EXPECT_TRUE(w.IsA(kClassParticleSystem));
}
