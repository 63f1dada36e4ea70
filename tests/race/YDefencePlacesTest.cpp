// The defences of the demo arena's places: the demo models attach, and the
// places build the defence their kind and the mission's values choose.

#include "race/YDefencePlaces.h"

#include <gtest/gtest.h>

#include "scene/YSceneNode.h"
#include "tests/race/WeaponKit.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "vehicles/YDefenceKinds.h"

namespace {

struct DemoArena {
    TempDir dir;
    DemoArena() { CopyDemoData(dir.Path()); }
};

// Built on the first call and kept until the program ends, so the demo data is copied once and the
// tests here load from that same directory.
const DemoArena& Demo()
{
    static const DemoArena demo;
    return demo;
}

struct Places : ::testing::Test {
    // Declared first, so it is destroyed last: the weapon world and the places below are
    // constructed from its world and level.
    YCarSandbox sandbox;
    std::unique_ptr<YWeaponWorld> weapons;
    std::unique_ptr<YDefencePlaces> places;
    void SetUp() override
    {
        ASSERT_TRUE(sandbox.Load(Demo().dir.Path(), "arena"));
        auto& p = sandbox.sandbox.physics;
        weapons = std::make_unique<YWeaponWorld>(p.world, p, p.gameParams, &sandbox.sandbox.level, nullptr);
        places = std::make_unique<YDefencePlaces>(sandbox.sandbox.level, p.world, p, *weapons);
    }
    // Makes a place at (x, y, 0). Elements 9 and 10 of the matrix are the x and y of its position,
    // and the world matrix has to be updated by hand because the test compares world positions.
    YSceneNode* PlaceNode(float x, float y)
    {
        YSceneNode* n = sandbox.sandbox.pool.Alloc(false);
        n->local.SetIdentity();
        n->local.m[9] = x;
        n->local.m[10] = y;
        n->UpdateWorldMatrix(nullptr);
        return n;
    }
};

TEST_F(Places, TheDemoModelsAttach)
{
    auto& level = sandbox.sandbox.level;
    YGunTurret gun(nullptr, weapons.get(), 0);
    YRocketTurret rocket(nullptr, weapons.get(), 0);
    YEnergyStation station(nullptr, weapons.get(), 0);
    EXPECT_TRUE(gun.Attach(level.LoadObjectInstance("gun_launcher_a", 0, false)));
    EXPECT_NE(gun.arm, nullptr);
    EXPECT_NEAR(gun.fireOrigin[1], 1.6f, 1e-5f);
    EXPECT_TRUE(rocket.Attach(level.LoadObjectInstance("rocket_launcher_a", 0, false)));
    EXPECT_NEAR(rocket.tubes[3][1], 0.95f, 1e-5f);
    EXPECT_TRUE(station.Attach(level.LoadObjectInstance("sv_energy_station_a", 0, false)));
    EXPECT_EQ(station.fourBeams, 1);
    EXPECT_NE(level.LoadObjectInstance("sv_rocket", 0, false), nullptr);
    EXPECT_NE(level.LoadObjectInstance("sv_bomb", 0, false), nullptr);
}

TEST_F(Places, KindAndModeChooseTheDefence)
{
    // Type 0 means that nothing is built; dx is how far the defence stands from its place along x.
    // For example kind 17 builds type 13 in mode 1, but in mode 2 it builds type 12 at 10 + 0.448
    // = 10.448.
    struct Case {
        float mode, station;
        int32_t kind, type;
        float dx;
    } cases[] = {{1, 0, 16, 12, 0.0f}, {1, 0, 17, 13, 0.0f}, {2, 0, 17, 12, 0.448f}, {3, 0, 16, 13, -0.448f},
                 {0, 1, 16, 0, 0.0f},  {0, 1, 18, 14, 0.0f}, {1, 0, 18, 0, 0.0f}};
    // The list keeps growing over the cases, so each one compares with the size it found.
    auto& objects = sandbox.sandbox.physics.world.defences;
    for (const Case& c : cases) {
        places->mission.launchersMode = c.mode;
        places->mission.energyStation = c.station;
        const size_t before = objects.size();
        YSceneNode* n = PlaceNode(10.0f, 5.0f);
        EXPECT_EQ(places->Place(c.kind, *n), c.type != 0) << c.kind << " " << c.mode;
        EXPECT_FALSE(places->Place(c.kind, *n));  // once per place
        if (c.type == 0) {
            EXPECT_EQ(objects.size(), before);
            // Without a new object, back() would be an earlier case's defence, or the list would
            // be empty.
            continue;
        }
        ASSERT_EQ(objects.size(), before + 1);
        const YEntity* d = objects.back();
        EXPECT_EQ(d->TypeId(), c.type);
        EXPECT_NEAR(d->node->world.m[9], 10.0f + c.dx, 1e-4f);
    }
}

}  // namespace
