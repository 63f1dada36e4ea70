// The race rules per game mode: checkpoints in order and in any order,
// wrong-checkpoint timing, the falling bonus, laps left and the finish,
// REQ_LAP_CHECK, elimination; pick races; the pick-ups; damage spheres,
// the damage warning and wrecks; the time limit; hits and rewards; the
// race end, places and targets; the results.
#include "race/YRaceRules.h"

#include <cmath>
#include <cstring>

#include "tests/race/RulesKit.h"
#include "vehicles/YDefenceKinds.h"

using namespace rulesmis;

namespace {

// The tests look up what the rules posted to the host by these numbers, so an id changed in the
// rules has to change here too.
constexpr uint32_t kEvLapsLeft = 3287, kEvFinished = 3288, kEvAllFinished = 3289, kEvRaceOver = 3284,
                   kEvItemBack = 3294;

// Shared ground for the lap tests: mode 1, checkpoints in list order, three of them at x = 0, 100
// and 200. A test that needs another order or end condition overrides the setting before Start().
class LapRules : public RulesKit {
protected:
    LapRules()
    {
        Set(kGameMode, 1);
        Set(kLapMode, 0);
        // The bonus falls by 2 with each checkpoint passed, so only the first three are worth
        // anything: 5, 3 and 1 seconds.
        Set(kLapTimeForCheckpoint, 5.0f);
        Set(kLapTimeForCheckpointDec, 2.0f);
        for (int i = 0; i < 3; ++i)
            checks[i] = &AddItem(kItemCheckpoint, 100.0f * static_cast<float>(i), 0.0f, 0.0f);
    }
    YItemNode* checks[3] = {};
};

// Drives the same three checkpoints twice and checks the record, the log and the posted events
// after each touch, so a failure points to the touch that caused it.
TEST_F(LapRules, TwoLapsInOrderFinishWithFallingBonus)
{
    YCar& car = AddCar();
    Start();
    // Expected bonus text for each touch. After 5, 3 and 1 the next value would be -1, so from the
    // fourth touch on no bonus is shown, which null stands for.
    const char* const kSeconds[6] = {"+ 5.0 sec", "+ 3.0 sec", "+ 1.0 sec", nullptr, nullptr, nullptr};
    for (int k = 0; k < 6; ++k) {
        // Remembers where the log stood, so that only the lines written by this visit are searched
        // and an earlier CHECKPOINT! cannot satisfy the check.
        const size_t before = log.lines.size();
        Visit(car, *checks[k % 3]);
        const YRaceRecord& r = *rules.Record(car);
        EXPECT_EQ(r.checkTimeCount, k + 1);
        // Each touch needs a later time than the one before; the first has nothing to be compared
        // with.
        if (k > 0) {
            EXPECT_GT(r.checkTimes[k], r.checkTimes[k - 1]);
        }
        // The sixth touch is left out because it completes the second lap and reports FINISH! in
        // place of CHECKPOINT!.
        if (k < 5) {
            bool shown = false;
            for (size_t i = before; i < log.lines.size(); ++i)
                if (log.lines[i].find("CHECKPOINT!") != std::string::npos) {
                    shown = true;
                    if (kSeconds[k]) {
                        EXPECT_NE(log.lines[i].find(std::string("| ") + kSeconds[k]), std::string::npos)
                            << log.lines[i];
                    } else {
                        // With no bonus left, the separator has to go as well, not just the
                        // seconds after it.
                        EXPECT_EQ(log.lines[i].find("|"), std::string::npos) << log.lines[i];
                    }
                }
            EXPECT_TRUE(shown) << k;
        }
        // k = 2 is the last checkpoint of the first lap. One of two laps is left, which the event
        // carries in lParam, delayed by 1.5 s.
        if (k == 2) {
            const RulesEvent* e = host.Last(kEvLapsLeft);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->delayMs, 1500);
            EXPECT_EQ(e->lParam, 1u);
        }
    }
    const YRaceRecord& r = *rules.Record(car);
    EXPECT_EQ(car.race.state, 3);
    EXPECT_EQ(r.lapsDone, 2);
    // 5 + 3 + 1 seconds; the three later checkpoints must neither add to the sum nor take from it.
    EXPECT_FLOAT_EQ(r.bonusTime, 9.0f);
    // Still one after both laps: the lap that finishes the race posts the finished event and no
    // second laps-left event.
    EXPECT_EQ(host.Count(kEvLapsLeft), 1);
    ASSERT_NE(host.Last(kEvFinished), nullptr);
    EXPECT_EQ(host.Last(kEvFinished)->delayMs, 1000);
    EXPECT_EQ(Logged("message 1: FINISH!"), 1);
    EXPECT_GT(r.fastestLap, 0.0f);
}

// The warning is held back per checkpoint: touching the same wrong one again is silent until the
// info time has passed, while a different wrong one is reported at once.
TEST_F(LapRules, WrongCheckpointRepeatsOnlyAfterInfoTime)
{
    YCar& car = AddCar();
    Start();
    const float info = game[kGpCheckInfoTime];
    // The half-wait case only means something if the info time is clearly longer than the few
    // milliseconds a step takes.
    ASSERT_GT(info, 0.1f);
    // Checkpoint 0 is the expected one throughout, so 1 and 2 are both wrong. Each case builds on
    // the one before it, so their order matters.
    struct Case {
        int check;
        float wait;
        bool shown;
    } const cases[] = {
        {2, 0.0f, true},          // first touch
        {2, info * 0.5f, false},  // the same one again soon
        {1, 0.0f, true},          // a different wrong one at once
        {1, info + 0.1f, true},   // the same after the info time
    };
    for (const Case& c : cases) {
        // The wait is added to the clock directly, without running steps, so no rule acts in
        // between.
        host.raceClock += c.wait;
        // Logged() counts over the whole log, so each case compares the count before and after its
        // own visit.
        const int before = Logged("WRONG CHECKPOINT!");
        Visit(car, *checks[c.check], 0.005f);
        EXPECT_EQ(Logged("WRONG CHECKPOINT!") - before, c.shown ? 1 : 0) << c.check << " " << c.wait;
    }
    // Wrong touches must not advance the lap, however often they are repeated.
    EXPECT_EQ(rules.Record(car)->checkInLap, 0);
}

// In any-order mode a lap is complete when no checkpoint is left unpassed, whichever comes last.
// Here the order is 2, 0, 1.
TEST_F(LapRules, AnyOrderCompletesOnLastUnpassedAndReopens)
{
    Set(kLapMode, 2);
    YCar& car = AddCar();
    Start();
    Visit(car, *checks[2]);
    Visit(car, *checks[2]);  // passed already: wrong, but just touched: silent
    EXPECT_EQ(Logged("WRONG CHECKPOINT!"), 0);
    // Moves past the info time, so the next touch of the passed checkpoint 2 is reported. It is
    // the single warning counted at the end.
    host.raceClock += game[kGpCheckInfoTime] + 0.1f;
    Visit(car, *checks[2]);
    Visit(car, *checks[0]);
    // Two of three are passed, so the lap must still be open.
    EXPECT_EQ(rules.Record(car)->lapsDone, 0);
    Visit(car, *checks[1]);
    const YRaceRecord& r = *rules.Record(car);
    EXPECT_EQ(r.lapsDone, 1);
    EXPECT_EQ(r.checkInLap, 0);
    // Completing the lap clears the passed flags; if one stayed set, that checkpoint would count
    // as wrong in the next lap and the lap could never be completed.
    EXPECT_EQ(r.checkPassed[0] + r.checkPassed[1] + r.checkPassed[2], 0);
    EXPECT_EQ(Logged("WRONG CHECKPOINT!"), 1);
}

TEST_F(LapRules, ReverseModeKeepsTheSelectedListsOrder)
{
    // LAP_MODE 1 reverses the list when it is selected; the rule follows the list.
    Set(kLapMode, 1);
    YCar& car = AddCar();
    Start();
    // The list here is in the order the items were added, so checkpoint 0 comes first in mode 1
    // too, and starting with 1 is wrong.
    Visit(car, *checks[1]);
    EXPECT_EQ(rules.Record(car)->checkInLap, 0);
    EXPECT_EQ(Logged("WRONG CHECKPOINT!"), 1);
    Visit(car, *checks[0]);
    Visit(car, *checks[1]);
    EXPECT_EQ(rules.Record(car)->checkInLap, 2);
}

// The required count runs across laps: with three checkpoints a count of 4 is reached at the first
// checkpoint of the second lap, well before both laps are done.
TEST_F(LapRules, RequiredCheckCountReachesTheGoal)
{
    Set(kReqLapCheck, 4.0f);
    YCar& car = AddCar();
    Start();
    for (int k = 0; k < 3; ++k)
        Visit(car, *checks[k]);
    // Three of the four required checkpoints are passed, so the end check has to leave the car
    // racing in state 2.
    rules.CheckRaceEnd();
    EXPECT_EQ(car.race.state, 2);
    Visit(car, *checks[0]);
    rules.CheckRaceEnd();
    EXPECT_EQ(car.race.state, 3);
}

// Without a time limit, only the checkpoint that reaches the count can
// end the race: the fourth checkpoint, in the second lap.
TEST_F(LapRules, TheCheckpointThatReachesTheRequiredCountFinishesTheCar)
{
    Set(kReqLapCheck, 4.0f);
    // With no lap time and no explicit call of CheckRaceEnd(), the finish below can only come from
    // the touch itself.
    Set(kLapTime, 0.0f);
    YCar& car = AddCar();
    Start();
    for (int k = 0; k < 3; ++k)
        Visit(car, *checks[k]);
    EXPECT_EQ(car.race.state, 2);
    Visit(car, *checks[0]);
    EXPECT_EQ(car.race.state, 3);
    EXPECT_EQ(Logged("car 1 message 1: FINISH!"), 1);
}

// When the leader completes a lap under elimination, the last car still racing is finished with
// it. With two cars that ends the race for both, each told its own place.
TEST_F(LapRules, EliminationFinishesLeaderAndTheCarBehind)
{
    Set(kElimination, 1.0f);
    YCar& a = AddCar();
    YCar& b = AddCar();
    Start();
    // b passes one checkpoint, so it is behind a but not without progress when a completes the
    // lap.
    Visit(b, *checks[0]);
    for (int k = 0; k < 3; ++k)
        Visit(a, *checks[k]);
    EXPECT_EQ(a.race.state, 3);
    EXPECT_EQ(b.race.state, 3);
    EXPECT_EQ(Logged("car 1 message 1: You are the first | FINISH!"), 1);
    EXPECT_EQ(Logged("car 2 message 1: You are the second | FINISH!"), 1);
}

// Places count from 0. Finished cars come first, then more checkpoints passed, then the shorter
// distance to the next checkpoint.
TEST_F(LapRules, PlacesRankFinishedThenProgressThenDistance)
{
    YCar& a = AddCar();
    YCar& b = AddCar();
    YCar& c = AddCar();
    Start();
    // a and b head for checkpoint 1; b nearer; c has not passed any.
    Visit(a, *checks[0]);
    Visit(b, *checks[0]);
    // Checkpoint 2 is the wrong one for c, so c stays at zero passed while a and b each have one.
    Visit(c, *checks[2]);
    // The next checkpoint of a and b is at x = 100: a is 90 away, b only 10. c is at 95, yet stays
    // last, because progress counts before distance.
    MoveTo(a, 10.0f, 0.0f, 0.0f);
    MoveTo(b, 90.0f, 0.0f, 0.0f);
    MoveTo(c, 95.0f, 0.0f, 0.0f);
    EXPECT_EQ(rules.UpdateRacePlace(b), 0);
    EXPECT_EQ(rules.UpdateRacePlace(a), 1);
    EXPECT_EQ(rules.UpdateRacePlace(c), 2);
    // Finishing lifts c over both, although it has passed nothing, and pushes b from place 0 to 1.
    c.race.state = 3;
    EXPECT_EQ(rules.UpdateRacePlace(c), 0);
    EXPECT_EQ(rules.UpdateRacePlace(b), 1);
    float p[3] = {};
    // Returns 1 and writes the position of the next target, here checkpoint 1 at x = 100. A
    // finished car such as c has no target and gets 0.
    ASSERT_EQ(rules.ComputeTrackProgress(a, p), 1);
    EXPECT_FLOAT_EQ(p[0], 100.0f);
    EXPECT_EQ(rules.ComputeTrackProgress(c, p), 0);
}

TEST_F(LapRules, FinishedCarsRankByFinishTimeHereAndByTheServersRaceTimeOnANetworkClient)
{
    // b crossed the line first (less race time) but a client heard of it
    // last, on its own clock.
    YCar& a = AddCar();
    YCar& b = AddCar();
    Start();
    a.race.state = b.race.state = 3;
    YRaceRecord& ra = *rules.Record(a);
    YRaceRecord& rb = *rules.Record(b);
    // The two orders disagree on purpose: b has the shorter race time, 30 against 31 s, but the
    // later finish time, 132.5 against 131.
    ra.raceTime = 31.0f;
    rb.raceTime = 30.0f;
    ra.finishTime = 131.0f;
    rb.finishTime = 132.5f;
    // Locally the finish time decides and a is first; on a client the race time decides and b is
    // first.
    struct Case {
        bool client;
        int placeA, placeB;
    } const cases[] = {{false, 0, 1}, {true, 1, 0}};
    for (const Case& c : cases) {
        host.netClient = c.client;
        EXPECT_EQ(rules.UpdateRacePlace(a), c.placeA) << c.client;
        EXPECT_EQ(rules.UpdateRacePlace(b), c.placeB) << c.client;
    }
    // Two finishes stamped in the same frame: the race time, which the
    // steps within the frame advance, tells them apart.
    host.netClient = false;
    // Both finish times are now 131, so b's 30 s beats a's 31 s even without the client flag.
    rb.finishTime = ra.finishTime;
    EXPECT_EQ(rules.UpdateRacePlace(b), 0);
    EXPECT_EQ(rules.UpdateRacePlace(a), 1);
}

// Only list positions 0 to 299 can be passed. With 302 checkpoints, position 301 is reported as
// wrong and 299 is the last that counts.
TEST_F(RulesKit, CheckpointsBeyond300NeverCount)
{
    Set(kGameMode, 1);
    // Any-order mode lets the test go straight to the far end of the list; in order, both touches
    // would be wrong for another reason.
    Set(kLapMode, 2);
    std::vector<YItemNode*> c;
    for (int i = 0; i < 302; ++i)
        c.push_back(&AddItem(kItemCheckpoint, 10.0f * static_cast<float>(i), -300.0f, 0.0f));
    YCar& car = AddCar();
    Start();
    Visit(car, *c[301]);
    EXPECT_EQ(rules.Record(car)->checkInLap, 0);
    EXPECT_EQ(Logged("WRONG CHECKPOINT!"), 1);
    Visit(car, *c[299]);
    EXPECT_EQ(rules.Record(car)->checkInLap, 1);
    EXPECT_EQ(rules.Record(car)->checkPassed[299], 1);
}

// ---------------------------------------------------------------------------

class PickRules : public RulesKit {
protected:
    // Three items, 100 apart, in mode 0. The checkpoint bonus setting also pays for items here,
    // which is where the "+ 5 sec" in the texts comes from.
    PickRules()
    {
        Set(kGameMode, 0);
        Set(kLapTimeForCheckpoint, 5.0f);
        for (int i = 0; i < 3; ++i)
            picks[i] = &AddItem(kItemPick, 100.0f * static_cast<float>(i), 500.0f, 0.0f);
    }
    YItemNode* picks[3] = {};
};

// Follows two items from being taken to coming back: the taker and the rival get different texts,
// the place follows the number held, and a wreck undoes it all.
TEST_F(PickRules, TextsItemsLeftAndItemBack)
{
    Set(kItemBack, 1.0f);
    Set(kCarWithGuns, 1.0f);
    YCar& a = AddCar();
    YCar& b = AddCar();
    Start();
    // Before anybody holds an item there is no ranking, which is reported as -1 rather than as a
    // shared place 0.
    EXPECT_EQ(rules.UpdateRacePlace(a), -1);
    Visit(a, *picks[0]);
    EXPECT_EQ(Logged("car 1 message 1: ITEM! | + 5 sec"), 1);
    // Three items less the one just taken; after the second item the text has to switch to the
    // singular.
    EXPECT_EQ(Logged("car 2 message 1: 2 ITEMS LEFT"), 1);
    EXPECT_EQ(picks[0]->GetState(), 0);
    Visit(b, *picks[0]);  // held: nothing
    EXPECT_EQ(rules.Record(b)->itemCount, 0);
    Visit(a, *picks[1]);
    EXPECT_EQ(Logged("car 2 message 1: 1 ITEM LEFT"), 1);
    EXPECT_EQ(rules.picksTaken, 2);
    EXPECT_EQ(rules.UpdateRacePlace(a), 0);
    EXPECT_EQ(rules.UpdateRacePlace(b), 1);
    // Wrecked with ITEM_BACK: both items back in play.
    a.damage.damage = 1.0f;
    Step();
    EXPECT_EQ(a.race.state, 4);
    EXPECT_EQ(rules.Record(a)->itemCount, 0);
    EXPECT_EQ(rules.picksTaken, 0);
    EXPECT_EQ(picks[0]->GetState(), 1);
    EXPECT_EQ(picks[1]->GetState(), 1);
    // A holder of 0 means nobody has the item. If this entry were left set, the item would be in
    // play but not count as free.
    EXPECT_EQ(rules.pickHolders[0], 0);
}

// Taking the last item reaches the goal: the car finishes and the host is asked to end the game.
// The request may come more than once, hence "at least".
TEST_F(PickRules, LastItemEndsTheRace)
{
    YCar& a = AddCar();
    AddCar(2, false);
    Start();
    for (YItemNode* p : picks)
        Visit(a, *p);
    EXPECT_EQ(a.race.state, 3);
    EXPECT_EQ(rules.Record(a)->goalReached, 1);
    EXPECT_GE(host.finishGames, 1);
}

// ---------------------------------------------------------------------------

class PickupRules : public RulesKit {
protected:
    PickupRules() { Set(kGameMode, 1); }
};

TEST_F(PickupRules, TurboAndHealthTakenOnlyWhenUseful)
{
    YItemNode& turbo = AddItem(kItemTurbo, 0.0f, 0.0f, 0.0f);
    YItemNode& health = AddItem(kItemHealth, 0.0f, 100.0f, 0.0f);
    YCar& car = AddCar();
    Start();
    // A car that gains nothing leaves the pick-up in play for others, so the item's state must
    // stay 1.
    car.race.turboTimeLeft = 3.0f;  // at the maximum
    Visit(car, turbo);
    EXPECT_EQ(turbo.GetState(), 1);
    car.race.turboTimeLeft = 1.5f;
    Visit(car, turbo);
    EXPECT_EQ(turbo.GetState(), 0);
    // 1.5 s left plus 1 s from the item, still under the maximum of 3.
    EXPECT_FLOAT_EQ(car.race.turboTimeLeft, 2.5f);
    EXPECT_EQ(car.race.turbo, 1);
    EXPECT_EQ(Logged("info: TURBO"), 1);
    const RulesEvent* back = host.Last(kEvItemBack);
    ASSERT_NE(back, nullptr);
    // The item time is in seconds and the event delay in milliseconds; the event also names the
    // kind of item that has to come back.
    EXPECT_EQ(back->delayMs, static_cast<int32_t>(game[kGpItemTime] * 1000.0f));
    EXPECT_EQ(back->wParam, static_cast<uint32_t>(kItemTurbo));
    EXPECT_EQ(back->lParam, 0u);

    // Damage of 0.01 is too little to use up a repair, while 0.02 is enough.
    car.damage.damage = 0.01f;
    Visit(car, health);
    EXPECT_EQ(health.GetState(), 1);
    car.damage.damage = 0.02f;
    // A repair of 0.001 is a tenth of a percent, but the text still shows 1 %, so a taken item
    // never reads as a gain of nothing.
    game.value[kGpItemHealthAmount] = 0.001f;
    Visit(car, health);
    EXPECT_EQ(health.GetState(), 0);
    EXPECT_EQ(Logged("info: REPAIR | + 1 %"), 1);
}

// The gain is the smaller of the increment, 10, and the room up to 50. At 49 that is 1, at 10 the
// full 10, and at 50 nothing, so the item stays.
TEST_F(PickupRules, AmmunitionFillsToTheMaximumWithTheGainShown)
{
    YItemNode& gun = AddItem(kItemGun, 0.0f, 0.0f, 0.0f);
    YCar& car = AddCar();
    Start();
    game.value[kGpGunInc] = 10.0f;
    struct Case {
        int32_t before;
        const char* text;  // null: not taken
        int32_t after;
    } const cases[] = {{50, nullptr, 50},
                       {49, "info: YOU HAVE GOT | 1 MISSILE", 50},
                       {48, "info: YOU HAVE GOT | 2 MISSILES", 50},
                       {10, "info: YOU HAVE GOT | 10 MISSILES", 20}};
    for (const Case& c : cases) {
        // A case that takes the item leaves it out of play, so it is put back before the next; the
        // log is emptied so that each text is counted afresh.
        gun.SetState(1);
        car.ammo[kAmmoGun].count = c.before;
        log.lines.clear();
        Visit(car, gun);
        EXPECT_EQ(car.ammo[kAmmoGun].count, c.after);
        EXPECT_EQ(gun.GetState(), c.text ? 0 : 1);
        if (c.text) {
            EXPECT_EQ(Logged(c.text), 1) << c.text;
        }
        // One-shot request 6 is raised only when ammunition was really taken, then cleared by hand
        // so that the next case starts from 0.
        EXPECT_EQ(car.oneShotRequests[6], c.text ? 1 : 0);
        car.oneShotRequests[6] = 0;
    }
}

// A new weapon is selected only if it ranks above the current one: the bomb leaves the gun
// selected, the rocket replaces it.
TEST_F(PickupRules, WeaponPriorityDecidesTheSelection)
{
    game.value[kGpRocketInc] = 5.0f;
    game.value[kGpBombInc] = 5.0f;
    YItemNode& bomb = AddItem(kItemBomb, 0.0f, 0.0f, 0.0f);
    YItemNode& rocket = AddItem(kItemRocket, 0.0f, 100.0f, 0.0f);
    YCar& car = AddCar();
    Start();
    car.currentWeapon = 0;  // gun
    Visit(car, bomb);
    EXPECT_EQ(car.currentWeapon, 0);
    Visit(car, rocket);
    EXPECT_EQ(car.currentWeapon, 2);
}

// A damage sphere is not used up: it hurts in every step the car stands in it, stays in play and
// posts no item-back event.
TEST_F(PickupRules, DamageSphereKeepsDamagingAndStays)
{
    Set(kScaleDamageAmount, 1.0f);
    game.value[kGpDamageAmount] = 10.0f;
    YItemNode& sphere = AddItem(kItemDamageSphere, 0.0f, 0.0f, 0.0f);
    YCar& car = AddCar();
    Start();
    MoveTo(car, 0.0f, 0.0f, 0.0f);
    Step();
    const float one = car.damage.damage;
    // At 0.002 per 5 ms step, a car that stays inside goes from intact to wrecked in 500 steps, or
    // 2.5 s.
    EXPECT_NEAR(one, 0.002f, 1e-6f);
    Step();
    Step();
    EXPECT_NEAR(car.damage.damage, 3.0f * one, 1e-6f);
    EXPECT_EQ(sphere.GetState(), 1);
    EXPECT_EQ(host.Count(kEvItemBack), 0);
}

// Both messages are given once, although the condition behind them holds in every later step.
TEST_F(PickupRules, DamageWarningOnceThenWreck)
{
    YCar& car = AddCar();
    Start();
    car.damage.damage = 0.8f;
    Step();
    Step();
    EXPECT_EQ(Logged("message 0 red: WARNING!, | DAMAGE LOW!"), 1);
    car.damage.damage = 1.0f;
    Step();
    EXPECT_EQ(car.race.state, 4);
    EXPECT_EQ(Logged("message 3 red: GAME OVER, | YOUR VEHICLE IS TOTALLY WRECKED!"), 1);
    Step();
    EXPECT_EQ(Logged("GAME OVER,"), 1);
}

// With a respawn time, full damage leads to state 5, waiting, rather than to state 4, and the
// game-over text is held back.
TEST_F(PickupRules, WreckWithRespawnWaits)
{
    Set(kCarRespawnTime, 4.0f);
    YCar& car = AddCar();
    AddCar();
    Start();
    car.damage.damage = 1.0f;
    Step();
    EXPECT_EQ(car.race.state, 5);
    EXPECT_EQ(Logged("GAME OVER,"), 0);
}

TEST_F(PickupRules, TimeLimitExpires)
{
    Set(kLapTime, 1.0f);
    YCar& car = AddCar();
    AddCar();
    Start();
    // A limit of 1 s is 200 steps of 5 ms, so after 199 the car must still be racing. The five
    // further steps leave room for rounding in the summed time.
    for (int i = 0; i < 199; ++i)
        Step();
    EXPECT_EQ(car.race.state, 2);
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(car.race.state, 3);
    EXPECT_EQ(Logged("car 1 message 3: YOUR AVAILABLE TIME EXPIRED!"), 1);
}

TEST_F(PickupRules, InvisibilityOnceUntilItEnds)
{
    YItemNode& inv = AddItem(kItemInvisibility, 0.0f, 0.0f, 0.0f);
    YCar& car = AddCar();
    Start();
    host.raceClock = 3.0f;
    Visit(car, inv);
    EXPECT_EQ(car.race.invisible, 1);
    // The clock was set to 3.0 before the visit; the start of 3.5 shows that the effect is timed
    // from the touch, not from the call.
    EXPECT_NEAR(car.race.invisibilityStart, 3.5f, 0.01f);  // the step that touched it
    EXPECT_EQ(car.oneShotRequests[1], 1);
    EXPECT_EQ(Logged("info: INVISIBILITY"), 1);
    inv.SetState(1);
    Visit(car, inv);  // still invisible: stays in play
    EXPECT_EQ(inv.GetState(), 1);
}

// With radius 10 the inner sphere ends at 5 + 10 = 15 and the outer at 20 + 10 = 30. Between them
// the car is pulled back; beyond the outer one it is also moved.
TEST_F(RulesKit, ArenaPullsAndSetsBackOntoTheOuterSphere)
{
    Set(kGameMode, 5);
    Set(kArenaForceA, 4.0f);
    Set(kArenaForceB, 0.5f);
    Set(kArenaRangeA, 5.0f);
    Set(kArenaRangeB, 20.0f);
    AddItem(kItemArena, 0.0f, 0.0f, 0.0f, 10.0f);
    YCar& car = AddCar();
    car.massProps.mass = 1000.0f;
    Start();
    // The force is the excess over 15, capped at 4, times mass times 0.5. At x = 17 the excess is
    // 2, giving -1000; at 40 it is 25, capped to 4, giving -2000.
    struct Case {
        float x;      // start distance on the x axis
        float force;  // expected x force (towards the centre)
        float after;  // x afterwards
    } const cases[] = {
        {12.0f, 0.0f, 12.0f},                      // inside A + radius
        {17.0f, -(2.0f * 1000.0f * 0.5f), 17.0f},  // pulled, e = 2
        {40.0f, -(4.0f * 1000.0f * 0.5f), 30.0f},  // e capped at FORCE_A, set back to B + radius
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        car.force[0] = car.force[1] = car.force[2] = 0.0f;
        MoveTo(car, c.x, 0.0f, 0.0f);
        rules.UpdateCheckpoints(car);
        // The fast square root is within a fraction of a percent.
        EXPECT_NEAR(car.force[0], c.force, std::fabs(c.force) * 0.01f + 1e-3f);
        EXPECT_NEAR(car.state.pos[0], c.after, 0.2f);
    }
    // Without a pulling force the arena asks for a rescue instead, and only for a car outside:
    // none at x = 5, one at x = 40.
    Set(kArenaForceA, 0.0f);
    MoveTo(car, 5.0f, 0.0f, 0.0f);
    rules.UpdateCheckpoints(car);
    EXPECT_EQ(car.rescue.requests[2], 0);
    MoveTo(car, 40.0f, 0.0f, 0.0f);
    rules.UpdateCheckpoints(car);
    EXPECT_EQ(car.rescue.requests[2], 1);
}

// The mode is read at each call, so one set-up serves all modes: items in mode 0, the other car in
// mode 3, nothing in mode 2.
TEST_F(RulesKit, TargetsByMode)
{
    AddItem(kItemPick, 50.0f, 0.0f, 0.0f);
    AddItem(kItemPick, -20.0f, 0.0f, 0.0f);
    YCar& a = AddCar();
    YCar& b = AddCar();
    Start();
    MoveTo(a, 0.0f, 0.0f, 0.0f);
    MoveTo(b, 0.0f, 30.0f, 0.0f);
    float p[3] = {};
    Set(kGameMode, 0);
    ASSERT_EQ(rules.ComputeTrackProgress(a, p), 1);
    EXPECT_FLOAT_EQ(p[0], -20.0f);  // the nearer item in play
    // A non-zero holder takes the nearer item, 20 away, out of the search, which leaves the one 50
    // away.
    rules.pickHolders[1] = 2;
    ASSERT_EQ(rules.ComputeTrackProgress(a, p), 1);
    EXPECT_FLOAT_EQ(p[0], 50.0f);
    Set(kGameMode, 3);
    ASSERT_EQ(rules.ComputeTrackProgress(a, p), 1);
    EXPECT_FLOAT_EQ(p[1], 30.0f);  // the other car
    // An invisible car cannot be a target, and with no other car left the result is 0.
    b.race.invisible = 1;
    EXPECT_EQ(rules.ComputeTrackProgress(a, p), 0);
    Set(kGameMode, 2);
    EXPECT_EQ(rules.ComputeTrackProgress(a, p), 0);
}

// ---------------------------------------------------------------------------

class HitRules : public RulesKit {
protected:
    HitRules() { Set(kGameMode, 3); }
};

// The skill of a computer driver scales the damage it deals: at skill 0 a hit of 0.1 counts 6.5 %,
// or 0.0065; at skill 1 it counts in full.
TEST_F(HitRules, ComputerHitsScaleWithSkill)
{
    YCar& ai = AddCar(2, false);
    YCar& target = AddCar();
    Start();
    for (float skill : {0.0f, 1.0f}) {
        target.damage.damage = 0.0f;
        ai.entry.skill = skill;
        rules.DamageObject(static_cast<int32_t>(ai.id), target, 0.1f);
        EXPECT_NEAR(target.damage.damage, skill == 0.0f ? 0.0065f : 0.1f, 1e-6f);
    }
}

TEST_F(HitRules, KillRewardsAndDemolitionPoints)
{
    Set(kCarDemolitionAmount, 1.0f);
    // Five cars are required, so the single kill below does not end the race.
    Set(kReqDestCars, 5.0f);
    // The rewards for a destroyed car lie one after another from this index: ammunition for the
    // gun first, turbo at +5, health at +6.
    game.value[kGpForCarGunInc] = 7.0f;
    game.value[kGpForCarGunInc + 5] = 1.0f;   // turbo
    game.value[kGpForCarGunInc + 6] = 0.25f;  // health
    YCar& a = AddCar();
    YCar& b = AddCar(2, false);
    Start();
    a.damage.damage = 0.5f;
    a.race.turboTimeLeft = 0.0f;
    rules.DamageObject(static_cast<int32_t>(a.id), b, 0.125f);
    // Points are the damage dealt times 10000, and a hit that does not destroy the car still earns
    // them: 0.125 gives 1250.
    EXPECT_EQ(rules.Record(a)->demolitionPoints, 1250);
    EXPECT_EQ(a.carsDestroyed, 0);
    rules.DamageObject(static_cast<int32_t>(a.id), b, 2.0f);
    EXPECT_EQ(a.carsDestroyed, 1);
    // The hit of 2.0 counts only for the 0.875 that was left, so 1250 + 8750 = 10000; one car
    // cannot yield more than that.
    EXPECT_EQ(rules.Record(a)->demolitionPoints, 10000);
    EXPECT_EQ(a.ammo[kAmmoGun].count, 7);
    EXPECT_FLOAT_EQ(a.race.turboTimeLeft, 1.0f);
    // The repair of 0.25 is taken off the damage of 0.5.
    EXPECT_NEAR(a.damage.damage, 0.25f, 1e-6f);
    EXPECT_EQ(Logged("info: YOU HAVE GOT | 7 MISSILES"), 1);
    EXPECT_EQ(Logged("info: REPAIR | + 25 %"), 1);
    // The repair was the last info line.
    EXPECT_NE(LastLine().find("REPAIR"), std::string::npos);
}

// Wrecking the only rival leaves one car in the race, which finishes in the same step and ends the
// game exactly once.
TEST_F(HitRules, LastCarInDestroyCarsFinishesAndEndsTheRace)
{
    YCar& a = AddCar();
    YCar& b = AddCar(2, false);
    Start();
    b.damage.damage = 1.0f;
    Step();
    EXPECT_EQ(b.race.state, 4);
    EXPECT_EQ(a.race.state, 3);
    EXPECT_EQ(Logged("car 1 message 1: FINISH!"), 1);
    EXPECT_EQ(host.finishGames, 1);
}

TEST_F(HitRules, ABeamKillOfATurretCountsAsALauncherAndEndsADestroyLaunchersRace)
{
    Set(kGameMode, 4);
    Set(kReqDestLaunchers, 1.0f);
    // The beam's damage reaches the rules through the car's host, so both links, from car to world
    // and from world to rules, must be set for the kill to be counted.
    world.rules = &rules;
    YCar& a = AddCar();
    a.carHost = &world;
    YGunTurret turret(nullptr, nullptr, 0);
    YSceneNode turretNode;
    turretNode.world.SetIdentity();
    // The position is in elements 9 to 11 of the matrix; the turret is placed 10 above the car
    // along y, close enough for the beam.
    for (int k = 0; k < 3; ++k)
        turretNode.world.m[9 + k] = a.state.pos[k] + (k == 1 ? 10.0f : 0.0f);
    turret.node = &turretNode;
    turret.damage.damage = 0.99f;
    world.defences.push_back(&turret);
    Start();
    ASSERT_EQ(a.race.state, 2);
    a.stabilizer.beamTarget = &turret;
    a.stabilizer.beamTimeLeft = 2.0f;
    // The bound keeps the test from hanging if the beam never does any damage.
    for (int i = 0; i < 400 && turret.damage.damage < 1.0f; ++i)
        a.UpdateEffects();
    EXPECT_EQ(turret.damage.damage, 1.0f);
    EXPECT_EQ(rules.Record(a)->launchersDestroyed, 1);
    EXPECT_EQ(a.carsDestroyed, 0) << "a turret is no car";
    EXPECT_EQ(a.race.state, 3) << "the last launcher ends the race";
    // The turret and its node are locals, while the world belongs to the fixture and outlives
    // them, so it must not keep pointers to either.
    turret.node = nullptr;
    world.defences.clear();
    world.rules = nullptr;
}

// Cars are finished only when they can respawn and no time limit applies, since nothing else would
// stop them. The race-over event follows in each case, after 3 s.
TEST_F(HitRules, FinishAllCarsInModesWithRespawn)
{
    struct Case {
        float respawn, lapTime;
        int finished;
    } const cases[] = {{2.0f, 0.0f, 1}, {0.0f, 0.0f, 0}, {2.0f, 60.0f, 0}};
    for (const Case& c : cases) {
        Set(kCarRespawnTime, c.respawn);
        Set(kLapTime, c.lapTime);
        // Each case starts with fresh cars and events; the world's list is cleared too because it
        // still points to the old cars.
        cars.clear();
        world.cars.clear();
        host.events.clear();
        YCar& a = AddCar();
        Start();
        rules.FinishAllCars();
        EXPECT_EQ(a.race.state == 3 ? 1 : 0, c.finished);
        EXPECT_EQ(host.Count(kEvAllFinished), c.finished);
        ASSERT_NE(host.Last(kEvRaceOver), nullptr);
        EXPECT_EQ(host.Last(kEvRaceOver)->delayMs, 3000);
    }
}

// ---------------------------------------------------------------------------

class JumpRules : public RulesKit {
protected:
    // Switches on all the bonuses these tests use, with a unit of 1000, so that each part can be
    // read from the total. The air time must reach 0.5 s and the jump must then hold for another
    // 0.5 s.
    JumpRules()
    {
        Set(kGameMode, 2);
        Set(kJumpModeTime, 0.0f);
        Set(kJumpBonus, 1000.0f);
        Set(kJumpMinTime, 0.5f);
        Set(kJumpQualifyTime, 0.5f);
        Set(kJumpNoStabilizer, 1.0f);
        Set(kJumpNoCollision, 1.0f);
        Set(kJumpLanding, 1.0f);
        Set(kJumpLandingTime, 0.2f);
        Set(kJumpSpiral, 1.0f);
    }

    // Airborne from now for the given time, turning with the given
    // callback each step, then a touch-down and the qualifying time.
    template <class Turn>
    void Jump(YCar& car, float air, Turn turn, bool impact)
    {
        car.drive.airborne = 1;
        car.drive.airborneSince = host.raceClock;
        const int steps = static_cast<int>(air / 0.005f);
        for (int i = 0; i < steps; ++i) {
            // The turn is applied before the step, so that the rules see the new attitude in that
            // same step.
            turn(car, i, steps);
            Step();
        }
        car.drive.airborne = 0;
        Step();
        // The impact is stamped just after the touch-down step, so it falls within the landing
        // time and costs the landing and style bonuses.
        if (impact)
            car.firstImpactTime = host.raceClock;
        // 200 steps are 1 s, twice the qualifying time, so the jump has been scored or rejected on
        // return.
        for (int i = 0; i < 200; ++i)
            Step();
    }
};

// Values are rounded up, never to the nearest: 501 becomes 1000, while exact multiples of 500 stay
// as they are.
TEST(RoundJump, RoundsUpToFiveHundreds)
{
    struct Case {
        int32_t in, out;
    } const cases[] = {{1, 500}, {500, 500}, {501, 1000}, {1000, 1000}, {1200, 1500}, {1500, 1500}, {1501, 2000}};
    for (const Case& c : cases)
        EXPECT_EQ(YRaceRules::RoundJump(c.in), c.out) << c.in;
}

TEST_F(JumpRules, PlainJumpIsBasePlusNoStabilizer)
{
    YCar& car = AddCar();
    Start();
    // An impact at the touch-down: no landing and no style bonus.
    Jump(
        car, 1.0f, [](YCar&, int, int) {}, true);
    const YRaceRecord& r = *rules.Record(car);
    // Base 1000, and the missing stabilizer adds the same again. The base does not grow with air
    // time: the 2 s jump in the spiral test has 1000 too.
    EXPECT_EQ(r.points, 2000);
    EXPECT_EQ(r.bestJump, 2000);
    EXPECT_EQ(Logged("panel: Jump Bonus:/+ No Stabilizer Multiplier:/= Total Bonus:"), 1);
    EXPECT_EQ(Logged("jump numbers: 2000 2000 1000 1000 2000"), 1);
}

// 0.4 s in the air is below the minimum of 0.5 s, so even a clean landing earns nothing.
TEST_F(JumpRules, ShortHopScoresNothing)
{
    YCar& car = AddCar();
    Start();
    Jump(
        car, 0.4f, [](YCar&, int, int) {}, false);
    EXPECT_EQ(rules.Record(car)->points, 0);
}

TEST_F(JumpRules, SpiralsCountAndLandingUpsideDownFails)
{
    YCar& car = AddCar();
    Start();
    // Rolls about the forward axis: X.z grows, Z.z changes sign each half turn.
    auto roll = [](float halfTurns) {
        // The angle is captured by value, because the inner function is used after the call that
        // made it has returned.
        return [halfTurns](YCar& c, int i, int steps) {
            // Counting from i + 1 makes the last step reach the full angle exactly, which decides
            // whether the car ends upright or on its roof.
            const float a = 3.14159265f * halfTurns * static_cast<float>(i + 1) / static_cast<float>(steps);
            float* R = c.state.rot;
            const float cs = std::cos(a), sn = std::sin(a);
            // Columns X = (cs, 0, sn), Y = (0, 1, 0), Z = (-sn, 0, cs).
            R[0] = cs;
            R[1] = 0;
            R[2] = -sn;
            R[3] = 0;
            R[4] = 1;
            R[5] = 0;
            R[6] = sn;
            R[7] = 0;
            R[8] = cs;
        };
    };
    Jump(car, 2.0f, roll(8.0f), true);  // four whole turns: eight half turns, ends upright
    const YRaceRecord& r = *rules.Record(car);
    // Eight half turns in 2 s take 0.25 s each; the first two fall in the first 0.5 s, which
    // leaves 6, or three whole turns.
    EXPECT_EQ(r.spiralCount, 6);  // two half turns before the tracking starts
    // Base 1000, spiral R(3 x 1000) = 3000 (capped at three), no stabilizer x 4000.
    EXPECT_EQ(r.points, 8000);
    // Copied as a number, because r refers to the live record and would change with the next jump.
    const int32_t before = r.points;
    Jump(car, 1.0f, roll(1.0f), false);  // ends on its roof
    EXPECT_EQ(rules.Record(car)->points, before);
    EXPECT_EQ(Logged("car 1 failed"), 1);
}

// The style bonus is scored for every car, but its text is written only for one with a view: 1000
// + 1000 + 2000 = 4000 points and no log line.
TEST_F(JumpRules, StyleLineOnlyWithAView)
{
    YCar& ai = AddCar(2, false);
    Start();
    Jump(
        ai, 1.0f, [](YCar&, int, int) {}, false);
    // Base, style, no-stabilizer x (base + style); the landing needs four wheels.
    EXPECT_EQ(rules.Record(ai)->points, 4000);
    EXPECT_EQ(Logged("Style"), 0);
}

// ---------------------------------------------------------------------------

TEST_F(RulesKit, ResultsAsJson)
{
    Set(kGameMode, 1);
    YCar& a = AddCar();
    Start();
    // One time with a count of 1: the output must hold just that entry, written with four
    // decimals.
    rules.Record(a)->checkTimes[0] = 1.5f;
    rules.Record(a)->checkTimeCount = 1;
    const std::vector<YCarFinalRecord> res = rules.Results();
    ASSERT_EQ(res.size(), 1u);
    EXPECT_EQ(res[0].carId, 1);
    EXPECT_EQ(res[0].status, 2);
    const std::string json = ResultsToJson(res);
    EXPECT_NE(json.find("\"status\": 2"), std::string::npos) << json;
    EXPECT_NE(json.find("\"checkTimes\": [1.5000]"), std::string::npos) << json;
    // A quote, a backslash and a line feed in a name must be escaped, or the output would no
    // longer be valid JSON.
    YCarFinalRecord odd;
    odd.name = "a\"b\\c\n";
    EXPECT_NE(ResultsToJson({odd}).find("\"a\\\"b\\\\c\\u000a\""), std::string::npos);
}

}  // namespace
