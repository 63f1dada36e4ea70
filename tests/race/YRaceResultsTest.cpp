// Results and rankings: the order of two results per game mode, the
// clipping to the requirement, the mission states and their unlocking,
// the keys a record has per mission, and the booking of a race's record.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/YCatalog.h"
#include "core/YConfig.h"
#include "race/YMissionDesc.h"
#include "race/YPlayerRoster.h"
#include "race/YRaceResult.h"
#include "race/YResultValues.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"

namespace {

// The descriptor's values are zero apart from the mode and the listed pairs. Each pair is an index
// into values and its number, written after the mode, so a pair naming kMisGameMode would override
// it. The index is not range-checked.
std::shared_ptr<YMissionDesc> Mission(int32_t mode, std::initializer_list<std::pair<int32_t, float>> values)
{
    auto m = std::make_shared<YMissionDesc>(nullptr, "m");
    // Cleared first, so a limit or requirement that a case does not name counts as 0 in
    // CompareResults and ResultKeysFor.
    std::fill(std::begin(m->values), std::end(m->values), 0.0f);
    m->values[kMisGameMode] = static_cast<float>(mode);
    for (const auto& v : values)
        m->values[v.first] = v.second;
    return m;
}

// A negative result from CompareResults means the first argument ranks ahead. Each step worsens a
// single field, so the sign can come from that field alone.
TEST(Results, EqualLapChecksAreOrderedByBestLapThenDamageThenTheCounters)
{
    const auto m = Mission(kModeLap, {});
    YRaceResult base;
    base.lapCheck = 12;
    base.bestLap = 30.0f;
    const struct {
        const char* what;
        void (*worse)(YRaceResult&);
    } steps[] = {
        {"fewer checkpoints", [](YRaceResult& r) { r.lapCheck = 11; }},
        {"a longer best lap", [](YRaceResult& r) { r.bestLap = 30.001f; }},
        {"more damage", [](YRaceResult& r) { r.damage = 0.0001f; }},
        {"fewer passes", [](YRaceResult& r) { r.stPassed = -1; }},
        {"fewer finishes", [](YRaceResult& r) { r.stFinished = -1; }},
        {"fewer plays", [](YRaceResult& r) { r.stPlayed = -1; }},
    };
    // Both records start from base again in every round, so the steps do not add up. Each pair is
    // compared both ways round to show that swapping the arguments flips the sign.
    for (const auto& s : steps) {
        YRaceResult a = base, b = base;
        s.worse(b);
        EXPECT_LT(CompareResults(a, b, m.get()), 0) << s.what;
        EXPECT_GT(CompareResults(b, a, m.get()), 0) << s.what;
    }
    YRaceResult a = base, b = base;
    EXPECT_EQ(CompareResults(a, b, m.get()), 0);
    EXPECT_EQ(CompareResults(a, b, nullptr), 0) << "without a mission: storage order";
    // Equal records keep their storage order in a ranked set.
    YResultSet set;
    // The ids show where each record ends up: 32 gets the shortest best lap and moves to the
    // front, while 30 and 31 still tie and must stay in that order, giving 32, 30, 31.
    for (int32_t id : {30, 31, 32}) {
        YRaceResult r = base;
        r.profileId = id;
        set.records.push_back(r);
    }
    set.records[2].bestLap = 20.0f;
    set.Rank(m.get());
    EXPECT_EQ(set.records[0].profileId, 32);
    EXPECT_EQ(set.records[1].profileId, 30);
    EXPECT_EQ(set.records[2].profileId, 31);
}

// CompareResults writes to the records it is given. With 10 items required, 12 is cut to 10 and
// ties with the other's 10, so the time decides: 50 is slower than 40 and the result is positive.
TEST(Results, APickUpRecordAboveTheRequirementIsClippedAndRankedByTime)
{
    const auto m = Mission(kModePick, {{kMisReqItems, 10}});
    YRaceResult many, fewer;
    many.item = 12;
    many.time = 50.0f;
    fewer.item = 10;
    fewer.time = 40.0f;
    EXPECT_GT(CompareResults(many, fewer, m.get()), 0) << "both count as 10: the faster first";
    EXPECT_EQ(many.item, 10) << "the stored 12 becomes 10";
}

// In each case one field of a is changed and b stays at its defaults, so a must win through that
// field. For itemTime the lower value is the better one, hence -1.
TEST(Results, EachModeComparesItsOwnFieldFirst)
{
    const struct {
        const char* what;
        std::shared_ptr<YMissionDesc> m;
        void (*better)(YRaceResult&);
    } cases[] = {
        {"jump: points", Mission(kModeJump, {}), [](YRaceResult& r) { r.points = 600; }},
        {"jump: top points", Mission(kModeJump, {}), [](YRaceResult& r) { r.topPoints = 600; }},
        {"destroy cars: cars", Mission(kModeDestroyCars, {}), [](YRaceResult& r) { r.destCar = 2; }},
        {"arena with points: points", Mission(kModeArena, {{kMisReqPoints, 5}}), [](YRaceResult& r) { r.points = 2; }},
        {"launchers: launchers", Mission(kModeDestroyLaunchers, {}), [](YRaceResult& r) { r.destStations = 1; }},
        {"lap with a time limit: time left", Mission(kModeLap, {{kMisLapTime, 60}}),
         [](YRaceResult& r) { r.leftTime = 3; }},
        {"pick-up: the earlier last item", Mission(kModePick, {}), [](YRaceResult& r) { r.itemTime = -1; }},
    };
    // New records for each case, since comparing can clip the fields of both.
    for (const auto& c : cases) {
        YRaceResult a, b;
        c.better(a);
        EXPECT_LT(CompareResults(a, b, c.m.get()), 0) << c.what;
    }
    // Destroy cars clips to the requirement before comparing.
    const auto d = Mission(kModeDestroyCars, {{kMisReqDestCars, 3}});
    // The 5 destroyed cars are cut to the required 3 and tie with b's 3; then b's time of 10 beats
    // a's 20. Without the clipping a would win by 5 to 3.
    YRaceResult a, b;
    a.destCar = 5;
    b.destCar = 3;
    a.time = 20.0f;
    b.time = 10.0f;
    EXPECT_GT(CompareResults(a, b, d.get()), 0);
    EXPECT_EQ(a.destCar, 3);
}

// The expected flags are given by position, so they depend on the field order of YResultKeys. The
// second lap case swaps checkTimes for leftTime, and the last case shows that a car requirement
// adds destCar to a launcher mission's own key.
TEST(Results, TheKeysOfARecordFollowTheMissionValues)
{
    const struct {
        std::shared_ptr<YMissionDesc> m;
        YResultKeys keys;
    } cases[] = {
        {Mission(kModeLap, {}), {true, false, true, false, false, false, false}},
        {Mission(kModeLap, {{kMisLapMode, 2}, {kMisLapTime, 30}}), {false, true, true, false, false, false, false}},
        {Mission(kModePick, {}), {false, false, false, true, false, false, false}},
        {Mission(kModeJump, {{kMisReqPoints, 1}}), {false, false, false, false, true, false, false}},
        {Mission(kModeArena, {}), {false, false, false, false, false, true, false}},
        {Mission(kModeDestroyLaunchers, {{kMisReqDestCars, 1}}), {false, false, false, false, false, true, true}},
    };
    for (const auto& c : cases) {
        const YResultKeys k = ResultKeysFor(*c.m);
        EXPECT_EQ(k.checkTimes, c.keys.checkTimes);
        EXPECT_EQ(k.leftTime, c.keys.leftTime);
        EXPECT_EQ(k.lap, c.keys.lap);
        EXPECT_EQ(k.item, c.keys.item);
        EXPECT_EQ(k.points, c.keys.points);
        EXPECT_EQ(k.destCar, c.keys.destCar);
        EXPECT_EQ(k.destStations, c.keys.destStations);
    }
}

// A roster over a catalogue of missions "m00".. (every level allowed).
class Progress : public RootFixture<PlainRaceSession> {
protected:
    // The mission sections must be in the configuration before LoadMissions reads them. A failed
    // ASSERT here keeps the test body from running, so the tests can use me without checking it.
    void SetUp() override
    {
        RootFixture::SetUp();
        YConfig& c = yc->config;
        for (int i = 0; i < 100; ++i) {
            // Room enough for "m99" and its terminator; two digits cover the 100 missions.
            char name[8];
            std::snprintf(name, sizeof name, "m%02d", i);
            YConfigHandle h = c.OpenSection2("mission", name, 1);
            c.WriteFloatAt(h, "GAME_MODE", 1);
            // The pass mark the tests build on: 10 lap checks pass a mission, 9 do not.
            c.WriteFloatAt(h, "REQ_LAP_CHECK", 10);
            c.WriteFloatAt(h, "LAP_COUNT", 2);
        }
        app->session.missions.LoadMissions(app->host.DescMakerOf<YMissionDesc>());
        ASSERT_EQ(app->session.missions.Count(), 100);
        roster().EnsureLocalPlayers(1);
        me = roster().GetLocalProfile(0);
        ASSERT_NE(me, nullptr);
    }
    YPlayerRoster& roster() { return app->session.roster; }
    // Books a finished race for the local player. The tests call UpdateMissionProgress afterwards,
    // before they read missionState.
    void Pass(int32_t mission, int32_t lapCheck = 10)
    {
        YRaceResult r;
        r.profileId = me->id;
        r.lapCheck = lapCheck;
        roster().BookResult(r, true, mission, 0, 0);
    }
    // Lists the missions in state 1, open to play. Each number is followed by a space, so the
    // expected strings end in one too. The other states seen here are 0 locked, 2 passed and 3
    // played without passing.
    std::string Open() const
    {
        std::string s;
        for (int i = 0; i < 100; ++i)
            if (me->missionState[i] == 1)
                s += std::to_string(i) + " ";
        return s;
    }
    YPlayerProfile* me = nullptr;
};

// Missions 0, 1 and 2 are open before anything is booked. Mission 3 is not among them, yet its
// booking counts: it opens 4 and 5 in its own group of ten and 11 in the next.
TEST_F(Progress, PassingAMissionOpensTheNextTwoAndOneOfTheNextGroup)
{
    roster().UpdateMissionProgress();
    EXPECT_EQ(Open(), "0 1 2 ");
    Pass(3);
    roster().UpdateMissionProgress();
    EXPECT_EQ(me->missionState[3], 2);
    EXPECT_EQ(Open(), "0 1 2 4 5 11 ");
    // A record that misses the requirement is played, not passed.
    Pass(0, 9);
    roster().UpdateMissionProgress();
    EXPECT_EQ(me->missionState[0], 3);
    EXPECT_EQ(Open(), "1 2 4 5 11 ");
}

// Missions 8 and 19 stand at positions 8 and 9 of their groups, so passing them opens neither 9
// nor 20, nor anything else.
TEST_F(Progress, PositionsEightAndNineAndTheLastGroupUnlockNothingBeyond)
{
    Pass(8);
    Pass(19);
    Pass(77);
    roster().UpdateMissionProgress();
    EXPECT_EQ(Open(), "0 1 2 78 79 ") << "77 opens 78 and 79 but no group after 70";
    for (int i = 80; i < 100; ++i)
        EXPECT_EQ(me->missionState[i], 0) << i;
}

TEST_F(Progress, TheBookingKeepsThePassingRecordAndSumsTheCounters)
{
    // This pointer is used throughout the loop, while bookings go on and another set of mission 5
    // is requested, so sets must not move in memory when one is added.
    YResultSet* set = roster().FindOrAddResultSet(5, 0, 0);
    const YMissionDesc* m = roster().MissionAt(5);
    ASSERT_NE(m, nullptr);
    // The first three fields are the race to book, the next two the record expected to stand
    // afterwards, and the last is BookResult's return value.
    struct Step {
        int32_t lapCheck;
        float bestLap;
        bool finished;
        int32_t keptLapCheck;
        float keptBestLap;
        bool kept;
    };
    // The order matters, as each race is judged against the record left by the one before. In the
    // fifth step a best lap of 20 beats 60, but 9 lap checks miss the 10 required, so 10 and 60
    // stay.
    const Step steps[] = {
        {8, 40, false, 8, 40, true},   // the first record is kept
        {9, 50, true, 9, 50, true},    // both fail: the better one replaces
        {7, 30, true, 9, 50, false},   // both fail: the worse one does not
        {10, 60, true, 10, 60, true},  // a passing record replaces a failing one
        {9, 20, true, 10, 60, false},  // a failing one never replaces a passing one
        {10, 55, true, 10, 55, true},  // both pass: the better one replaces
    };
    int32_t played = 0, finished = 0, passed = 0;
    for (const Step& s : steps) {
        YRaceResult r;
        r.profileId = me->id;
        r.lapCheck = s.lapCheck;
        r.bestLap = s.bestLap;
        EXPECT_EQ(roster().BookResult(r, s.finished, 5, 0, 0), s.kept) << s.lapCheck << " " << s.bestLap;
        // The counters grow with every booking, even one whose record is turned down: after the
        // third step the record is still 9 and 50, but stPlayed is 3 and stFinished 2.
        ++played;
        finished += s.finished ? 1 : 0;
        passed += s.lapCheck >= 10 ? 1 : 0;
        // Looked up again after every booking, because the booking may have replaced the record.
        const YRaceResult* k = set->Find(me->id);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->lapCheck, s.keptLapCheck);
        EXPECT_EQ(k->bestLap, s.keptBestLap);
        EXPECT_EQ(k->stPlayed, played);
        EXPECT_EQ(k->stFinished, finished);
        EXPECT_EQ(k->stPassed, passed);
        EXPECT_EQ(set->records.size(), 1u) << "one record per profile";
        // Every set of the mission holds the kept record.
        EXPECT_EQ(roster().FindOrAddResultSet(5, 7, 2)->Find(me->id)->bestLap, s.keptBestLap);
    }
}

// A lap mission without a time limit has the checkTimes and lap keys but no item key, which
// decides what survives the round trip.
TEST_F(Progress, AStoredRecordIsWrittenAndReadBackEqual)
{
    const YMissionDesc* m = roster().MissionAt(4);
    YRaceResult r;
    r.profileId = me->id;
    // The fractions used here are exact in binary, so the values read back can be compared with
    // EXPECT_EQ.
    r.time = 81.25f;
    r.lap = 2;
    r.check = 3;
    r.lapCheck = 19;
    r.bestLap = 39.5f;
    r.damage = 0.25f;
    r.stPlayed = 4;
    r.stFinished = 3;
    r.stPassed = 2;
    // chCount tells how many entries of checkTimes are in use, so it must match the three times
    // set below.
    r.chCount = 3;
    r.checkTimes[0] = 1.5f;
    r.checkTimes[1] = 3.25f;
    r.checkTimes[2] = 7.0f;
    r.item = 9;  // no key in a lap race: not kept
    me->WriteResults(*m, r);
    // A fresh record, so a field that is not read back keeps its default, as item does with 0.
    YRaceResult back;
    ASSERT_TRUE(me->ReadResults(*m, back));
    EXPECT_EQ(back.time, r.time);
    EXPECT_EQ(back.lap, r.lap);
    EXPECT_EQ(back.check, r.check);
    EXPECT_EQ(back.lapCheck, r.lapCheck);
    EXPECT_EQ(back.bestLap, r.bestLap);
    EXPECT_EQ(back.damage, r.damage);
    // One sum for the three counters: 4 + 3 + 2.
    EXPECT_EQ(back.stPlayed + back.stFinished + back.stPassed, 9);
    ASSERT_EQ(back.chCount, 3);
    EXPECT_EQ(back.checkTimes[1], 3.25f);
    EXPECT_EQ(back.item, 0);
    EXPECT_FALSE(me->ReadResults(*roster().MissionAt(5), back)) << "no stored record: none";
    // A stored count beyond 400 keeps the first 400.
    me->store.SetInt2("results", m->name, "chCount", 100000);
    // Only three times were ever stored, yet the read still succeeds with the larger count.
    ASSERT_TRUE(me->ReadResults(*m, back));
    EXPECT_EQ(back.chCount, 400);
}

}  // namespace
