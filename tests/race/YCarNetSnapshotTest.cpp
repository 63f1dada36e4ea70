// A race car's snapshot history and the blending of its shown state, on
// the demo car made by the race's network set-up (one own, one remote).
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "net/YNetPlayerInfo.h"
#include "race/YRaceClasses.h"
#include "race/YRaceState.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneWorld.h"
#include "tests/race/RaceCarsFixture.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarDesc.h"
#include "vehicles/YCarSnapshot.h"

namespace {

using namespace snapshot;

// Each test gets two networked cars: own, the local player's, and other, whose netRole is kRemote.
// Records made by At() go in through StoreNetSnapshot and are checked in car.snapshots or in the
// car's state.
class CarNetSnapshot : public RaceCarsFixture {
protected:
    void SetUp() override
    {
        RaceCarsFixture::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so without this check
        // the code below would go on with a race that may not exist.
        if (HasFatalFailure())
            return;
        own = Player(7, 0, "Own");
        other = Player(5, 0, "Other");
        std::vector<YNetPlayerInfo*> players = {&own, &other};
        // 7 is the session id of own, so own is the local player here and other, with session 5,
        // is not.
        ASSERT_EQ(race->CreateNetworkRaceCars(players, 7), 1);
        ASSERT_TRUE(own.car && other.car);
        // As a client sees it: the other computer's car follows the server only.
        other.car->netRole = YCar::kRemote;
    }
    static YNetPlayerInfo Player(uint32_t session, int32_t local, const char* name)
    {
        YNetPlayerInfo p;
        p.sessionId = session;
        p.localIndex = local;
        p.playerName = name;
        return p;
    }
    /// The car's own record with its position moved to x and its damage d.
    static std::vector<uint8_t> At(YCar& car, float x, float d = 0.0f)
    {
        car.PackNetSnapshot();
        // PackNetSnapshot writes into the car's one outgoing buffer, so the bytes are copied out.
        // The next pack would otherwise change a record that a test still holds.
        std::vector<uint8_t> r(car.snapshots.outgoing, car.snapshots.outgoing + kBytes);
        SetF(r.data(), kPosition, x);
        SetF(r.data(), kDamage, d);
        return r;
    }
    // The times come in stored order, so one comparison checks both which entries are held and how
    // they are sorted.
    static std::vector<int32_t> Times(const YCar& car)
    {
        std::vector<int32_t> t;
        for (int32_t i = 0; i < car.snapshots.count; ++i)
            t.push_back(car.snapshots.entries[i].time);
        return t;
    }

    YNetPlayerInfo own, other;
};

TEST_F(CarNetSnapshot, TheOutgoingRecordCarriesTheCarsPoseFlagsAndDamage)
{
    YCar& car = *own.car;
    const uint16_t angles[3] = {300, 65000, 12};
    AnglesToMatrix16(angles, car.state.rot);
    car.state.pos[0] = 1.5f, car.state.pos[1] = -2.0f, car.state.pos[2] = 3.25f;
    car.drive.frontWheelAngle = 0.25f;
    car.wheelDisplacement[3] = -0.125f;
    car.wheels[2].spinAngle = 4.0f;
    car.damage.damage = 0.5f;
    car.rescue.outOfPlay = 1;
    car.PackNetSnapshot();
    const uint8_t* r = car.snapshots.outgoing;
    // The angles pass through a matrix and back, so 2 units of rounding are allowed. The 16-bit
    // casts take the difference round the wrap: 65535 against 1 gives -2, not 65534.
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(static_cast<int16_t>(static_cast<uint16_t>(GetAngle(r, i) - angles[i]))), 2);
    // Offsets are in bytes and a float takes 4, so +4 is y; below, +12 is wheel 3 and +8 is wheel
    // 2.
    EXPECT_EQ(GetF(r, kPosition + 4), -2.0f);
    EXPECT_EQ(GetF(r, kSteering), 0.25f);
    EXPECT_EQ(GetF(r, kSuspension + 12), -0.125f);
    EXPECT_EQ(GetF(r, kSpin + 8), 4.0f);
    EXPECT_EQ(r[kFlags], kOutOfPlay);
    EXPECT_EQ(GetF(r, kDamage), 0.5f);
}

TEST_F(CarNetSnapshot, TheHistoryDropsDuplicatesAndWhenFullTheSecondOldestGivesWay)
{
    YCar& car = *other.car;
    const std::vector<uint8_t> r = At(car, 1.0f);
    // The times arrive unsorted, so each record has to be placed by its time and not just
    // appended.
    for (int32_t t : {50, 10, 30, 20, 40})
        ASSERT_TRUE(car.StoreNetSnapshot(r.data(), t));
    EXPECT_EQ(Times(car), (std::vector<int32_t>{10, 20, 30, 40, 50})) << "kept in step order";
    const std::vector<uint8_t> moved = At(car, 9.0f);
    EXPECT_FALSE(car.StoreNetSnapshot(moved.data(), 30)) << "a time already held";
    // Entry 2 is time 30 and still has x = 1: the refused record with x = 9 did not overwrite the
    // first one.
    EXPECT_EQ(GetF(car.snapshots.entries[2].record, kPosition), 1.0f);

    // Ten more times on top of the five held fill the history: 5 + 10 = 15 entries, from 10 to
    // 150.
    for (int32_t t = 60; t <= 150; t += 10)
        ASSERT_TRUE(car.StoreNetSnapshot(r.data(), t));
    ASSERT_EQ(car.snapshots.count, kHistory);
    EXPECT_FALSE(car.StoreNetSnapshot(r.data(), 5)) << "older than a full history";
    EXPECT_EQ(car.snapshots.count, kHistory);
    EXPECT_EQ(Times(car).front(), 10);

    ASSERT_TRUE(car.StoreNetSnapshot(moved.data(), 155));
    std::vector<int32_t> expected = {10};
    for (int32_t t = 30; t <= 150; t += 10)
        expected.push_back(t);
    expected.push_back(155);
    EXPECT_EQ(Times(car), expected) << "the oldest stays, 20 gave way";
    // The new record's bytes, not only its time, must land in the last entry.
    EXPECT_EQ(GetF(car.snapshots.entries[kHistory - 1].record, kPosition), 9.0f);
    // A full history takes a record between its entries in order.
    ASSERT_TRUE(car.StoreNetSnapshot(r.data(), 35));
    // Time 30 is now the second oldest and gives way, so 35 stands between 10 and 40.
    EXPECT_EQ(Times(car)[1], 35);
    EXPECT_EQ(Times(car)[2], 40);
}

TEST_F(CarNetSnapshot, RecordsFromTheWireAreCheckedBeforeTheyAreKept)
{
    YCar& car = *other.car;
    std::vector<uint8_t> r = At(car, 1.0f, 3.0f);
    // Damage 3 is above the range and 0x7F has bits besides kOutOfPlay. The record is still kept,
    // with the damage cut to 1 and the other bits removed.
    r[kFlags] = 0x7F;
    ASSERT_TRUE(car.StoreNetSnapshot(r.data(), 1));
    EXPECT_EQ(GetF(car.snapshots.entries[0].record, kDamage), 1.0f);
    EXPECT_EQ(car.snapshots.entries[0].record[kFlags], kOutOfPlay);
    // A position that is not a number gets the whole record refused, so the count stays at 1.
    SetF(r.data(), kPosition + 8, NAN);
    EXPECT_FALSE(car.StoreNetSnapshot(r.data(), 2));
    EXPECT_EQ(car.snapshots.count, 1);
}

TEST_F(CarNetSnapshot, TheShownStateInterpolatesOrExtrapolatesByTheRenderStep)
{
    YCar& car = *own.car;
    const YNetSmoothing s;  // P 0.1, M 100, D 50
    EXPECT_EQ(car.ApplyNetSnapshots(100, s), 0) << "no history";

    // One snapshot: taken as it is.
    ASSERT_TRUE(car.StoreNetSnapshot(At(car, 0.0f).data(), 100));
    // Moves the shown state away first. Landing on exactly 0 shows that a single record is taken
    // without the 0.1 blend, which would give 77 - 7.7 = 69.3.
    car.state.pos[0] = 77.0f;
    car.PackNetSnapshot();
    EXPECT_EQ(car.ApplyNetSnapshots(300, s), 1);
    EXPECT_FLOAT_EQ(car.state.pos[0], 0.0f);
    ASSERT_TRUE(car.StoreNetSnapshot(At(car, 10.0f).data(), 110));

    const float start = 100.0f;
    // For the last row the target is about 119.80 and the blend 6/51 = 0.1176, so x ends near
    // 102.33. Its t of 11.98 stays just under the 12 that straight extrapolation would give.
    const float k = 50.0f / 51.0f;
    const struct {
        int32_t T;
        int32_t result;
        float target, blend;
    } rows[] = {
        {105, 2, 5.0f, 0.1f},    // halfway between the two
        {110, 1, 10.0f, 0.1f},   // exactly a snapshot
        {50, 1, 0.0f, 0.1f},     // before the history: its first entry
        {120, 3, 20.0f, 0.1f},   // t = 2 within MAX_DELAY
        {210, 3, 110.0f, 0.1f},  // where the two forms meet
        // 10 steps past MAX_DELAY: x = 1, t = 11 + k, blend = 1 - k + 0.1 k.
        {220, 3, (11.0f + k) * 10.0f, 1.0f - k + k * 0.1f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.T);
        // Every row starts again from x = 100, because the call before it moved the state. For T =
        // 105 the result is 100 + (5 - 100) * 0.1 = 90.5.
        car.state.pos[0] = start;
        car.PackNetSnapshot();
        EXPECT_EQ(car.ApplyNetSnapshots(r.T, s), r.result);
        EXPECT_NEAR(car.state.pos[0], start + (r.target - start) * r.blend, 1e-3f);
    }
    // The car's node follows the shown pose.
    ASSERT_NE(car.node, nullptr);
    EXPECT_NEAR(car.node->local.m[9], car.state.pos[0], 1e-4f);
}

TEST_F(CarNetSnapshot, OnlyAnotherComputersCarIsTakenOutOfPlayAndBack)
{
    const struct {
        YCar* car;
        uint32_t flags;
        bool follows;
    } rows[] = {
        {other.car, 0, true}, {own.car, 0, false}, {other.car, 0x8, false},  // that player left the game
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.car == own.car ? "own" : "other");
        YCar& car = *r.car;
        // other.car is used by two rows, so bit 0x8 is cleared before the row's own value is set.
        car.flags = (car.flags & ~0x8u) | r.flags;
        car.PackNetSnapshot();
        std::vector<uint8_t> out(car.snapshots.outgoing, car.snapshots.outgoing + kBytes);
        // Only the flag byte differs from the car's own record, so the check sees the effect of
        // the flag alone.
        out[kFlags] = kOutOfPlay;
        car.ApplyNetState(0.1f, car.snapshots.outgoing, out.data());
        EXPECT_EQ(car.rescue.outOfPlay != 0, r.follows);
        car.PackNetSnapshot();
        std::vector<uint8_t> in(car.snapshots.outgoing, car.snapshots.outgoing + kBytes);
        in[kFlags] = 0;
        car.ApplyNetState(0.1f, car.snapshots.outgoing, in.data());
        // This holds in every row: a car that followed the flag is back in play, and the others
        // never left it.
        EXPECT_EQ(car.rescue.outOfPlay, 0);
    }
}

TEST_F(CarNetSnapshot, DamageBlendsAndIsKeptAsTheServersDamage)
{
    YCar& car = *other.car;
    car.damage.damage = 0.2f;
    const std::vector<uint8_t> a = At(car, 0.0f, 0.2f), b = At(car, 0.0f, 0.6f);
    car.ApplyNetState(0.5f, a.data(), b.data());
    EXPECT_FLOAT_EQ(car.damage.damage, 0.4f);
    // serverDamage takes the blended 0.4, not the 0.6 of the newer record.
    EXPECT_FLOAT_EQ(car.serverDamage, 0.4f);
    // Orientation blends the short way round across 0.
    std::vector<uint8_t> ra = a, rb = b;
    SetAngle(ra.data(), 1, 65000);
    // From 65000 up to 500 is 1036 units across the wrap, and half of that gives 65518. A plain
    // mean would give 32750, about half a turn off.
    SetAngle(rb.data(), 1, 500);
    car.ApplyNetState(0.5f, ra.data(), rb.data());
    car.PackNetSnapshot();
    EXPECT_LE(std::abs(static_cast<int16_t>(static_cast<uint16_t>(GetAngle(car.snapshots.outgoing, 1) - 65518))), 2);
}

}  // namespace
