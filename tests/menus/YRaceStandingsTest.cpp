// The results' order of a race's cars, the table's columns by game mode and
// requirements, and the verdict of a campaign mission.

#include "menus/YRaceStandings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the standings order, the result columns and the mission verdict on plain structs, with no
// race running. Car and Mode build the same small defaults each time, and the lambdas in a table
// row then change just the fields that row is about. The mission is changed first, then the cars,
// and each row begins with fresh structs, so no row depends on the one before. Orders are judged
// by sign, columns by one joined string and verdicts by a bool.
YStandingsCar Car(int32_t id, int32_t status = 2)
{
    YStandingsCar c;
    c.carId = id;
    c.name = "car" + std::to_string(id);
    c.raceStatus = status;
    return c;
}

// The four checks and three laps are the base for the sums in the tables: one lap and two checks
// make 1 * 4 + 2 = 6 checkpoints. Changing either number shifts those rows.
YStandingsMission Mode(int32_t mode)
{
    YStandingsMission m;
    m.gameMode = mode;
    m.checks = 4;
    m.laps = 3;
    return m;
}

// The comparator takes pointers to pointers because what gets sorted is a list of car pointers.
// The two locals supply that extra level and need to live just as long as the call.
int32_t Compare(const YStandingsCar& a, const YStandingsCar& b, const YStandingsMission& m)
{
    const YStandingsCar* pa = &a;
    const YStandingsCar* pb = &b;
    return CompareCarStandings(&pa, &pb, m);
}

// Flattens the columns into one string so that a table row can state order, wording and alignment
// together. A trailing ">" marks a column with align 2, so "Items,Last Item>" is two columns of
// which the second has it. A mission without columns gives an empty string.
std::string Headings(const YStandingsMission& m, bool shortOnes = false)
{
    std::string s;
    for (const YResultColumn& c : ResultColumns(m)) {
        // The comma goes in front of a heading and is left out while the string is still empty, so
        // none is left over at the end.
        s += s.empty() ? "" : ",";
        s += shortOnes ? c.shortHeading : c.longHeading;
        if (c.align == 2)
            s += ">";
    }
    return s;
}

}  // namespace

// In many rows b is given the better value in a later step, so the row fails if the steps are
// taken in the wrong order, not just if one is missing.
TEST(CompareCarStandings, EachStepDecidesWhenTheEarlierOnesTie)
{
    // a is expected first (negative) in every case.
    struct Case {
        const char* what;
        int32_t mode;
        // Plain function pointers suffice because the lambdas capture nothing, which also means a
        // row can't carry state into another.
        void (*mission)(YStandingsMission&);
        void (*a)(YStandingsCar&);
        void (*b)(YStandingsCar&);
    };
    const Case cases[] = {
        {"finished first, whatever its progress", 1, [](YStandingsMission&) {},
         [](YStandingsCar& c) {
             // Status 3 counts as finished. The other car has two laps against one, so the status
             // has to be looked at before the progress.
             c.raceStatus = 3;
             c.lapsDone = 1;
         },
         [](YStandingsCar& c) { c.lapsDone = 2; }},
        {"more progress", 1, [](YStandingsMission&) {}, [](YStandingsCar& c) { c.checkInLap = 3; },
         [](YStandingsCar& c) { c.checkInLap = 2; }},
        {"progress in any order counts passed checkpoints only", 1, [](YStandingsMission& m) { m.lapMode = 2; },
         [](YStandingsCar& c) { c.checksPassed = 3; },
         [](YStandingsCar& c) {
             // Two laps would outweigh three checkpoints if laps still counted at four checks
             // each; with lapMode 2 the 3 against 2 passed checkpoints decide.
             c.checksPassed = 2;
             c.lapsDone = 2;
         }},
        {"equal progress: less race time", 1, [](YStandingsMission&) {}, [](YStandingsCar& c) { c.raceTime = 40.0f; },
         [](YStandingsCar& c) { c.raceTime = 40.001f; }},
        {"then the fastest lap, none (0) first", 1, [](YStandingsMission&) {},
         [](YStandingsCar& c) { c.fastestLap = 0.0f; }, [](YStandingsCar& c) { c.fastestLap = 20.0f; }},
        {"then less damage", 1, [](YStandingsMission&) {}, [](YStandingsCar& c) { c.damage = 0.1f; },
         [](YStandingsCar& c) { c.damage = 0.2f; }},
        {"a required car kill before the time", 1, [](YStandingsMission& m) { m.reqDestCars = 1; },
         [](YStandingsCar& c) {
             // One kill wins although this car is 20 seconds slower, but just because the mission
             // requires cars to be destroyed.
             c.carsDestroyed = 1;
             c.raceTime = 50.0f;
         },
         [](YStandingsCar& c) { c.raceTime = 30.0f; }},
        {"time left before the race time", 1, [](YStandingsMission& m) { m.lapTime = 60.0f; },
         [](YStandingsCar& c) {
             // With a lapTime of 60, this car has 60 + 20 - 50 = 30 seconds left and the other 60
             // - 40 = 20, so the longer race time still comes first.
             c.bonusTime = 20.0f;
             c.raceTime = 50.0f;
         },
         [](YStandingsCar& c) { c.raceTime = 40.0f; }},
        {"pick: more items", 0, [](YStandingsMission&) {}, [](YStandingsCar& c) { c.itemCount = 3; },
         [](YStandingsCar& c) {
             // The early last item must not help a car that holds fewer items.
             c.itemCount = 2;
             c.lastItemTime = 1.0f;
         }},
        {"pick: the earlier last item", 0, [](YStandingsMission&) {}, [](YStandingsCar& c) { c.lastItemTime = 5.0f; },
         [](YStandingsCar& c) {
             // The far shorter race time shows that the time of the last item is compared before
             // it.
             c.lastItemTime = 6.0f;
             c.raceTime = 1.0f;
         }},
        {"jump: equal points, the better jump", 2, [](YStandingsMission&) {},
         [](YStandingsCar& c) {
             // The points are set equal on purpose, so that 500 against 400 for the jump is what
             // decides.
             c.points = 900;
             c.bestJump = 500;
         },
         [](YStandingsCar& c) {
             c.points = 900;
             c.bestJump = 400;
         }},
        {"destroy cars: demolition points only when required", 3, [](YStandingsMission& m) { m.reqPoints = 10; },
         [](YStandingsCar& c) { c.demolitionPoints = 20; }, [](YStandingsCar& c) { c.carsDestroyed = 2; }},
        {"destroy cars: kills before time", 3, [](YStandingsMission&) {},
         [](YStandingsCar& c) {
             // This car is behind in points and in time. The row leaves reqPoints alone, so the
             // other car's 50 points don't count and two kills against one settle it.
             c.carsDestroyed = 2;
             c.demolitionPoints = 0;
             c.raceTime = 90.0f;
         },
         [](YStandingsCar& c) {
             c.carsDestroyed = 1;
             c.demolitionPoints = 50;
         }},
        {"destroy stations: more launchers", 4, [](YStandingsMission&) {},
         [](YStandingsCar& c) { c.launchersDestroyed = 2; },
         [](YStandingsCar& c) {
             // Five destroyed cars don't make up for one launcher fewer in this mode.
             c.launchersDestroyed = 1;
             c.carsDestroyed = 5;
         }},
        {"another mode: damage alone", 9, [](YStandingsMission&) {},
         [](YStandingsCar& c) {
             // The item counts point the other way, 0 against 9, to show that a mode without steps
             // of its own ignores them.
             c.damage = 0.0f;
             c.itemCount = 0;
         },
         [](YStandingsCar& c) {
             c.damage = 0.5f;
             c.itemCount = 9;
         }},
    };
    for (const Case& k : cases) {
        YStandingsMission m = Mode(k.mode);
        k.mission(m);
        // b was created first, so only the step under test puts a first.
        YStandingsCar a = Car(2), b = Car(1);
        k.a(a);
        k.b(b);
        // Both directions are checked because a comparator that put its first argument first
        // whatever the cars would pass one of them, and sorting needs the sign to flip when the
        // cars are swapped.
        EXPECT_LT(Compare(a, b, m), 0) << k.what;
        EXPECT_GT(Compare(b, a, m), 0) << k.what;
    }
}

TEST(CompareCarStandings, DestroyCarsWithoutRequiredPointsIgnoresThem)
{
    // Mode leaves reqPoints unset, so the 500 points of b must not lift it. With equal race times
    // the comparison falls through to the ids, where 1 comes before 2.
    YStandingsMission m = Mode(3);
    YStandingsCar a = Car(1), b = Car(2);
    b.demolitionPoints = 500;
    a.raceTime = b.raceTime = 10.0f;
    EXPECT_LT(Compare(a, b, m), 0) << "the lower car id decides";
    // A car compared with itself ties even on the id, the one case here that gives zero.
    EXPECT_EQ(Compare(a, a, m), 0);
}

TEST(CompareCarStandings, SortingPutsFinishersByTheirOrderThenTheRest)
{
    YStandingsMission m = Mode(1);
    // Cars 2 and 3 have finished and go by race time, 41 before 45; cars 1 and 4 have not and go
    // by progress, 7 before 5. That gives 3, 2, 4, 1.
    std::vector<YStandingsCar> cars = {Car(1), Car(2, 3), Car(3, 3), Car(4)};
    cars[0].checkInLap = 5;
    cars[1].raceTime = 45.0f;
    cars[2].raceTime = 41.0f;
    cars[3].checkInLap = 7;
    // The pointers refer into the cars vector, which must not grow or be reordered while this list
    // is in use. Sorting moves the pointers and leaves the cars in place.
    std::vector<const YStandingsCar*> order;
    for (const YStandingsCar& c : cars)
        order.push_back(&c);
    SortCarStandings(order, m);
    std::vector<int32_t> ids;
    for (const YStandingsCar* c : order)
        ids.push_back(c->carId);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 2, 4, 1}));
}

// The rows show columns coming and going with the requirements. In mode 1 a required checkpoint
// count turns "Laps/Checks" into "Checks" and drops both times, and in mode 3 a lapTime drops the
// time. Mode 6 has no columns even with requirements set.
TEST(ResultColumns, FollowTheModeAndTheRequirements)
{
    struct Case {
        int32_t mode, laps;
        bool campaign;
        float reqLapCheck, reqDestCars, reqDestLaunchers, reqTime, reqPoints, lapTime;
        const char* headings;
    };
    const Case cases[] = {
        {0, 3, false, 0, 0, 0, 0, 0, 0, "Items,Last Item>"},
        {0, 3, true, 0, 1, 1, 0, 0, 0, "Items,Cars,S/T,LI,Status>"},  // five: the short headings
        {1, 1, false, 0, 0, 0, 0, 0, 0, "Checks,Time>"},
        {1, 3, false, 0, 0, 0, 0, 0, 0, "Laps/Checks,Time,Best Lap>"},
        {1, 3, true, 0, 0, 0, 0, 0, 0, "Laps/Checks,Time,Best Lap,Status>"},
        {1, 3, true, 8, 0, 0, 0, 0, 0, "Checks,Status>"},
        {1, 2, false, 0, 1, 1, 0, 0, 0, "L/C,Cars,S/T,Time,Best Lap>"},
        {2, 1, false, 0, 0, 0, 0, 0, 0, "Points,Best Jump>"},
        {2, 1, true, 0, 0, 0, 0, 500, 0, "Points>,Best Jump>,Status>"},
        {3, 1, false, 0, 0, 0, 0, 0, 0, "Cars,Time>"},
        {5, 1, false, 0, 0, 2, 60, 10, 0, "Points>,Cars,Time,Stat./Turrets>"},
        {3, 1, false, 0, 0, 0, 0, 10, 0, "Points>,Cars>"},
        {3, 1, false, 0, 0, 0, 60, 0, 90, "Cars>"},
        {4, 1, false, 0, 0, 0, 0, 0, 0, "Stations/Turrets>"},
        {4, 1, true, 0, 1, 3, 0, 0, 0, "Stations/Turrets,Cars,Time,Status>"},
        {6, 1, true, 0, 1, 1, 1, 1, 0, ""},
    };
    for (const Case& c : cases) {
        YStandingsMission m = Mode(c.mode);
        m.laps = c.laps;
        m.campaign = c.campaign;
        m.reqLapCheck = c.reqLapCheck;
        m.reqDestCars = c.reqDestCars;
        m.reqDestLaunchers = c.reqDestLaunchers;
        m.reqTime = c.reqTime;
        m.reqPoints = c.reqPoints;
        m.lapTime = c.lapTime;
        // ResultColumns gives both wordings, and the test picks the short one above four columns:
        // "L/C,Cars,S/T,Time,Best Lap" has five, while "Laps/Checks,Time,Best Lap,Status>" has
        // four and stays long.
        const bool shortOnes = ResultColumns(m).size() > 4;
        EXPECT_EQ(Headings(m, shortOnes), c.headings) << "mode " << c.mode << " laps " << c.laps;
    }
}

TEST(CarPassesMission, EveryRequirementAndTheFinish)
{
    struct Case {
        const char* what;
        int32_t mode;
        void (*mission)(YStandingsMission&);
        void (*car)(YStandingsCar&);
        bool passes;
    };
    const Case cases[] = {
        {"lap: all laps, finished", 1, [](YStandingsMission&) {}, [](YStandingsCar& c) { c.lapsDone = 3; }, true},
        {"lap: a lap short", 1, [](YStandingsMission&) {}, [](YStandingsCar& c) { c.lapsDone = 2; }, false},
        {"lap: too slow", 1, [](YStandingsMission& m) { m.reqTime = 60; },
         [](YStandingsCar& c) {
             // All laps are done, so the half second over the limit of 60 is the one reason to
             // fail.
             c.lapsDone = 3;
             c.raceTime = 60.5f;
         },
         false},
        {"lap: in time", 1, [](YStandingsMission& m) { m.reqTime = 60; },
         [](YStandingsCar& c) {
             c.lapsDone = 3;
             c.raceTime = 59.5f;
         },
         true},
        {"lap: checkpoints required, the time not checked", 1,
         [](YStandingsMission& m) {
             // One lap of four checks plus two more is exactly the 6 required. The 90 seconds
             // against a limit of 10 don't matter once checkpoints are the goal.
             m.reqLapCheck = 6;
             m.reqTime = 10;
         },
         [](YStandingsCar& c) {
             c.lapsDone = 1;
             c.checkInLap = 2;
             c.raceTime = 90.0f;
         },
         true},
        {"lap: checkpoints in any order", 1,
         [](YStandingsMission& m) {
             // Two passed checkpoints fall short of three. The three finished laps would be worth
             // twelve if they counted, so this row fails when lapMode is ignored.
             m.reqLapCheck = 3;
             m.lapMode = 2;
         },
         [](YStandingsCar& c) {
             c.lapsDone = 3;
             c.checksPassed = 2;
         },
         false},
        {"lap: a station required", 1, [](YStandingsMission& m) { m.reqDestLaunchers = 4; },
         [](YStandingsCar& c) {
             // One launcher is enough although reqDestLaunchers is 4: in a lap race the number
             // isn't a count to reach. The last row of the table shows the opposite for mode 4,
             // where 2 of 3 fails.
             c.lapsDone = 3;
             c.launchersDestroyed = 1;
         },
         true},
        {"pick: items late", 0,
         [](YStandingsMission& m) {
             // The count of three is met, so the verdict rests on the last item's time, 31 against
             // a limit of 30.
             m.reqItems = 3;
             m.reqTime = 30;
         },
         [](YStandingsCar& c) {
             c.itemCount = 3;
             c.lastItemTime = 31.0f;
         },
         false},
        {"jump: enough points", 2, [](YStandingsMission& m) { m.reqPoints = 1000; },
         [](YStandingsCar& c) { c.points = 1000; }, true},
        {"destroy cars: the time only when its cell shows", 3,
         [](YStandingsMission& m) {
             // A lapTime takes the time column away in this mode, and the time limit goes with it,
             // so 80 seconds pass a limit of 30.
             m.reqDestCars = 2;
             m.reqTime = 30;
             m.lapTime = 90;
         },
         [](YStandingsCar& c) {
             c.carsDestroyed = 2;
             c.raceTime = 80.0f;
         },
         true},
        {"destroy stations: too few", 4, [](YStandingsMission& m) { m.reqDestLaunchers = 3; },
         [](YStandingsCar& c) { c.launchersDestroyed = 2; }, false},
    };
    for (const Case& k : cases) {
        YStandingsMission m = Mode(k.mode);
        k.mission(m);
        // The car starts as finished, status 3, so that the values set by the row decide the first
        // verdict.
        YStandingsCar c = Car(1, 3);
        k.car(c);
        EXPECT_EQ(CarPassesMission(c, m), k.passes) << k.what;
        // The same car with another status must fail even where it has just passed. This comes
        // last because it changes the car the first check used.
        c.raceStatus = 4;
        EXPECT_FALSE(CarPassesMission(c, m)) << k.what << ", not finished";
    }
}
