// The race's cars made from records without a level loaded: the network
// players' cars (slots, control modes, names, the own view) and the car
// variants' looks on the demo car.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "net/YNetPlayerInfo.h"
#include "race/YLevelGroup.h"
#include "race/YMissionDesc.h"
#include "race/YRaceClasses.h"
#include "race/YRaceState.h"
#include "scene/YNodeAttachment.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/YSceneWorld.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/race/RaceCarsFixture.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarDesc.h"

namespace {

// Builds cars from hand-made player records on the demo data and checks the slot, driver, view,
// collision state and paint they end up with. The network tests fill YNetPlayerInfo records, pass
// pointers to them to CreateNetworkRaceCars with the session id that counts as this computer's,
// and read the made car back through the record's car pointer. Late joiners go through
// CreateNetworkPlayerCars instead, and the paint test calls CreatePlayerCar directly. The base
// fixture supplies app, race and world, so SetUp runs it first and stops if it failed.
class RaceStateCars : public RaceCarsFixture {
protected:
    void SetUp() override
    {
        RaceCarsFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GT(app->session.cars.Count(), 0);
    }
    /// The level's node grid set up and a, the only player, given a car.
    void CarInANodeGrid(YNetPlayerInfo& a)
    {
        // Cells are 10 units wide: 100 of them span -500 to 500 in x and y, and 20 span -100 to
        // 100 in z. The grid is laid out before the car is made, because the tests expect the body
        // to be in it once creation returns.
        const float lo[3] = {-500.0f, -500.0f, -100.0f}, cell[3] = {10.0f, 10.0f, 10.0f};
        const int32_t counts[3] = {100, 100, 20};
        world->level.Grids().NodeGrid().Setup(lo, cell, counts);
        std::vector<YNetPlayerInfo*> players = {&a};
        race->chosenSlots = 0;
        ASSERT_EQ(race->CreateNetworkRaceCars(players, 7), 1);
        ASSERT_NE(a.car, nullptr);
    }
    // The record names car 0, which is why SetUp insists on at least one car in the session. Its
    // car pointer is left unset, which marks a record still in need of a car.
    static YNetPlayerInfo Player(uint32_t session, int32_t local, const char* name, int32_t carVariant)
    {
        YNetPlayerInfo p;
        p.sessionId = session;
        p.localIndex = local;
        p.playerName = name;
        p.carIndex = 0;
        p.carVariant = carVariant;
        return p;
    }
};

TEST_F(RaceStateCars, NetworkRecordsGetTheirCarsOnTheirSlotsAndOnlyTheOwnOnesAView)
{
    race->chosenSlots = 2;
    // The slots are chosen crosswise, record 0 on slot 1 and record 1 on slot 0, so a car placed
    // by its plain index would be noticed.
    race->startSlots[0] = 1;
    race->startSlots[1] = 0;
    const uint32_t own = 7;
    // The own record stands second and has local index 1, so ownership has to come from the
    // session id and not from the place in the list or a local index of 0.
    YNetPlayerInfo a = Player(5, 0, "Ann", 0), b = Player(own, 1, "Bob", 1), c = Player(9, 0, "Cy", 0);
    std::vector<YNetPlayerInfo*> players = {&a, &b, &c};
    ASSERT_EQ(race->CreateNetworkRaceCars(players, own), 1);

    ASSERT_EQ(app->session.raceWorld.cars.size(), 3u);
    const struct {
        const YNetPlayerInfo* record;
        const char* name;
        int32_t slot, mode, localIndex;
        bool view;
    } rows[] = {
        {&a, "Ann", 1, 3, 0, false},  // remote: network-driven
        {&b, "Bob", 0, 1, 1, true},   // this computer's: human-driven, its view
        {&c, "Cy", -1, 3, 0, false},  // past the chosen slots: the grid
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.record->car, nullptr);
        const YCar& car = *r.record->car;
        EXPECT_STREQ(car.driver.name, r.name);
        EXPECT_EQ(car.entry.startSlot, r.slot);
        EXPECT_EQ(car.driver.controlMode, r.mode);
        EXPECT_EQ(car.driver.playerIndex, r.localIndex);
        EXPECT_EQ(car.entry.sessionId, r.record->sessionId);
        EXPECT_EQ(car.entry.profileId, 0);
        EXPECT_EQ(car.viewLink != nullptr, r.view);
    }
    EXPECT_EQ(b.car->controlSet, 0) << "input device 0";
    EXPECT_EQ(a.car->controlSet, -1);
    EXPECT_EQ(race->currentView, 0) << "the one view made";
    EXPECT_EQ(app->session.raceWorld.views.size(), 1u);

    // Late joiners: only records without a car get one, network-driven,
    // while somebody already has a car.
    YNetPlayerInfo d = Player(11, 0, "Dee", 0);
    players.push_back(&d);
    YCar* before = a.car;
    race->CreateNetworkPlayerCars(players);
    EXPECT_EQ(a.car, before);
    ASSERT_NE(d.car, nullptr);
    EXPECT_EQ(d.car->driver.controlMode, 3);
    // Dee is record 3. With two slots chosen, record 2 got -1 and record 3 gets -2, so a late
    // joiner's place follows from its index in the list.
    EXPECT_EQ(d.car->entry.startSlot, -2);
    EXPECT_EQ(d.car->entry.sessionId, 11u);
    EXPECT_EQ(app->session.raceWorld.cars.size(), 4u);
}

TEST_F(RaceStateCars, NoCarsForLateJoinersBeforeAnyoneHasOne)
{
    YNetPlayerInfo a = Player(5, 0, "Ann", 0);
    std::vector<YNetPlayerInfo*> players = {&a};
    race->CreateNetworkPlayerCars(players);
    EXPECT_EQ(a.car, nullptr);
    EXPECT_TRUE(app->session.raceWorld.cars.empty());
}

TEST_F(RaceStateCars, ARecordWhoseCarCannotBeMadeFailsTheNetworkSetUp)
{
    world->level.Init();  // no object files: no car model
    YNetPlayerInfo a = Player(5, 0, "Ann", 0);
    std::vector<YNetPlayerInfo*> players = {&a};
    EXPECT_EQ(race->CreateNetworkRaceCars(players, 5), 0);
    EXPECT_EQ(a.car, nullptr);
}

TEST_F(RaceStateCars, ARaceCarsBodyEntersTheLevelsGridWhereShotsFindIt)
{
    YNetPlayerInfo a = Player(7, 0, "Ann", 0);
    // An ASSERT inside the helper ends just the helper. The wrapper ends the test as well, so a
    // null car is not dereferenced below.
    ASSERT_NO_FATAL_FAILURE(CarInANodeGrid(a));
    YSceneNode* body = a.car->node ? a.car->node->FindByName("body") : nullptr;
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->flags & YSceneNode::kCollision, 0u);
    EXPECT_NE(body->flags & YSceneNode::kInGrid, 0u);
}

// The wheels of another car stand on this one's body only where the
// mission lets cars collide.
TEST_F(RaceStateCars, WheelRaysFindACarsBodyOnlyWhereCarsCollide)
{
    YNetPlayerInfo a = Player(7, 0, "Ann", 0);
    ASSERT_NO_FATAL_FAILURE(CarInANodeGrid(a));
    YRaceWorld& rw = app->session.raceWorld;
    for (const float collide : {1.0f, 0.0f}) {
        // The car is made once, before either value is set, so the ray query has to read the rule
        // when it runs.
        rw.carRules.carCollide = collide;
        const float* p = a.car->state.pos;
        // A vertical ray of 10 units through the car's position, from 5 above it to 5 below.
        const float from[3] = {p[0], p[1], p[2] + 5.0f}, to[3] = {p[0], p[1], p[2] - 5.0f};
        YWheelRay ray;
        ray.Start(from, to);
        YRayBundleQuery q;
        q.rayCount = 1;
        q.rays = &ray;
        rw.HitTestGridNodes(q);
        EXPECT_EQ(ray.hit != 0, collide != 0.0f) << "CAR_COLLIDE " << collide;
    }
}

// The demo car's body carries two material sets, red and blue paint; each
// variant paints it with the set of its varId.
TEST_F(RaceStateCars, EachVariantPaintsTheCarWithItsMaterialSet)
{
    int32_t index = 0;
    // The bound is tested before At, so a session in which no car has variants ends the loop at
    // Count and fails the assertion after it.
    while (index < app->session.cars.Count() &&
           static_cast<YCarDesc*>(app->session.cars.At(index))->VariantCount() == 0)
        ++index;
    ASSERT_LT(index, app->session.cars.Count());
    auto* desc = static_cast<YCarDesc*>(app->session.cars.At(index));
    ASSERT_EQ(desc->VariantCount(), 2);
    for (int32_t v = 0; v < desc->VariantCount(); ++v) {
        const YVariantEntry& variant = *desc->variants[static_cast<size_t>(v)];
        SCOPED_TRACE(variant.name);
        // Slots -1 and -2 put the two variants on separate places of the grid, since both cars
        // exist at the same time.
        YCar* car = race->CreatePlayerCar("Ann", 0, index, v, -1 - v);
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->entry.variant, variant.name);
        YSceneNode* body = car->node ? car->node->FindByName("body") : nullptr;
        ASSERT_NE(body, nullptr);
        auto* mesh = static_cast<YMeshObject*>(body->visual);
        ASSERT_TRUE(mesh && mesh->IsA(kClassMesh));
        // No offsets at all is the first set.
        auto* sets = static_cast<YIndexListAttachment*>(body->FindAttachment(kAttachIndexList));
        const std::vector<uint16_t> offsets = sets ? sets->indices : std::vector<uint16_t>(1, 0);
        ASSERT_FALSE(offsets.empty());
        // An offset shifts a material index by whole sets: varId 0 expects 0, and varId 1 expects
        // the mesh's materialCount, where the second set begins.
        for (uint16_t offset : offsets)
            EXPECT_EQ(offset, mesh->materialCount * variant.varId);
    }
}

}  // namespace
