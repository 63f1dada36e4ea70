/*
 * Ranks the cars of a race, picks the columns of the result table and judges campaign passes, all
 * on plain copies of the race data. StandingsOfRace copies the records and car state, and
 * YStandingsMission::From the mission's numbers. SortCarStandings then orders pointers to those
 * copies through CompareCarStandings, which asks ModeSteps for the mode's own criteria between the
 * finished test and the tie-breaks. ModeSteps, ResultColumns and CarPassesMission each switch over
 * the game mode, so a new mode needs a case in all three. The sorted pointers hold only while the
 * vector of cars stays unchanged.
 */
#include "menus/YRaceStandings.h"

#include <algorithm>

#include "race/YMissionDesc.h"
#include "race/YRaceRules.h"
#include "vehicles/YCar.h"

namespace {

// Reduces a float difference to its sign, because a cast to int would turn a gap of 0.4 into 0 and
// read it as a tie.
int32_t Sign(float x) { return x > 0.0f ? 1 : x < 0.0f ? -1 : 0; }

/// Checkpoints reached: in any order the passed ones, else laps and checks.
int32_t Progress(const YStandingsCar& c, const YStandingsMission& m)
{
    // With 8 checks a lap, 2 laps done and 3 checks into the next give 2 * 8 + 3 = 19; in lap mode
    // 2 the laps do not count at all.
    return m.lapMode == 2 ? c.checksPassed : c.lapsDone * m.checks + c.checkInLap;
}

// Allowance plus bonuses minus the time driven: 60 + 10 - 45 leaves 25. An overrun gives a
// negative value, which still compares correctly.
float LeftTime(const YStandingsCar& c, const YStandingsMission& m) { return c.bonusTime + m.lapTime - c.raceTime; }

/// The steps of one game mode; the first non-zero decides.
int32_t ModeSteps(const YStandingsCar& a, const YStandingsCar& b, const YStandingsMission& m)
{
    // Holds the verdict of the first step that separates the cars. The lambdas below do nothing
    // once it is non-zero, so the order of the calls is the order of priority.
    int32_t d = 0;
    // The higher count goes first: 5 against 3 gives 3 - 5 = -2, and negative puts a ahead.
    auto more = [&d](int32_t x, int32_t y) {
        if (!d)
            d = y - x;
    };
    auto moreF = [&d](float x, float y) {
        if (!d)
            d = Sign(y - x);
    };
    auto lessF = [&d](float x, float y) {
        if (!d)
            d = Sign(x - y);
    };
    switch (m.gameMode) {
    case kModePick:
        more(a.itemCount, b.itemCount);
        if (m.reqDestCars != 0)
            more(a.carsDestroyed, b.carsDestroyed);
        if (m.reqDestLaunchers != 0)
            more(a.launchersDestroyed, b.launchersDestroyed);
        // With a time requirement the race time outranks the time of the last item; without one it
        // only breaks the tie at the end.
        if (m.reqTime != 0)
            lessF(a.raceTime, b.raceTime);
        if (m.lapTime != 0)
            moreF(LeftTime(a, m), LeftTime(b, m));
        lessF(a.lastItemTime, b.lastItemTime);
        lessF(a.raceTime, b.raceTime);
        break;
    case kModeLap:
        more(Progress(a, m), Progress(b, m));
        if (m.reqDestCars != 0)
            more(a.carsDestroyed, b.carsDestroyed);
        if (m.reqDestLaunchers != 0)
            more(a.launchersDestroyed, b.launchersDestroyed);
        if (m.reqTime != 0)
            lessF(a.raceTime, b.raceTime);
        // Bonus time counts here: with a lap time of 60, a car at 70 with 20 bonus has 10 left and
        // beats one at 60 with none.
        if (m.lapTime != 0)
            moreF(LeftTime(a, m), LeftTime(b, m));
        lessF(a.raceTime, b.raceTime);
        lessF(a.fastestLap, b.fastestLap);
        break;
    case kModeJump:
        more(a.points, b.points);
        more(a.bestJump, b.bestJump);
        break;
    case kModeDestroyCars:
    case kModeArena:
        // Demolition points lead only if the mission asks for them; otherwise destroyed cars are
        // the first step.
        if (m.reqPoints != 0)
            more(a.demolitionPoints, b.demolitionPoints);
        more(a.carsDestroyed, b.carsDestroyed);
        if (m.reqDestLaunchers != 0)
            more(a.launchersDestroyed, b.launchersDestroyed);
        if (m.lapTime != 0)
            moreF(LeftTime(a, m), LeftTime(b, m));
        lessF(a.raceTime, b.raceTime);
        break;
    case kModeDestroyLaunchers:
        more(a.launchersDestroyed, b.launchersDestroyed);
        if (m.reqDestCars != 0)
            more(a.carsDestroyed, b.carsDestroyed);
        if (m.lapTime != 0)
            moreF(LeftTime(a, m), LeftTime(b, m));
        lessF(a.raceTime, b.raceTime);
        break;
    // An unknown mode leaves the verdict at 0, so damage and car id decide.
    default:
        break;
    }
    return d;
}

}  // namespace

// The two modes become integers since they are switched on and compared, while the requirements
// stay floats: a value of 2.5 cars is met from 3 on.
YStandingsMission YStandingsMission::From(const YMissionDesc& d, int32_t checks, int32_t laps, bool campaign)
{
    YStandingsMission m;
    m.gameMode = d.IntValue(kMisGameMode);
    m.lapMode = d.IntValue(kMisLapMode);
    m.lapTime = d.Value(kMisLapTime);
    m.reqTime = d.Value(rulesmis::kReqTime);
    m.reqLapCheck = d.Value(rulesmis::kReqLapCheck);
    m.reqItems = d.Value(rulesmis::kReqItems);
    m.reqDestCars = d.Value(rulesmis::kReqDestCars);
    m.reqDestLaunchers = d.Value(rulesmis::kReqDestLaunchers);
    m.reqPoints = d.Value(rulesmis::kReqPoints);
    m.checks = checks;
    m.laps = laps;
    m.campaign = campaign;
    return m;
}

int32_t CompareCarStandings(const YStandingsCar* const* pa, const YStandingsCar* const* pb, const YStandingsMission& m)
{
    const YStandingsCar& a = **pa;
    const YStandingsCar& b = **pb;
    if (&a == &b)
        return 0;
    // A finished car stands before an unfinished one whatever their counts, so the mode's steps
    // only separate cars of the same kind.
    const bool fa = a.raceStatus == 3, fb = b.raceStatus == 3;
    if (fa != fb)
        return fa ? -1 : 1;
    if (const int32_t d = ModeSteps(a, b, m))
        return d;
    // Still level after the mode's steps: the less damaged car goes first.
    if (const int32_t d = Sign(a.damage - b.damage))
        return d;
    // std::sort does not keep the order of equal elements, so distinct ids are what makes the
    // result repeatable.
    return a.carId < b.carId ? -1 : a.carId > b.carId ? 1 : 0;
}

void SortCarStandings(std::vector<const YStandingsCar*>& cars, const YStandingsMission& m)
{
    // The comparison wants pointers to list elements; the lambda's own parameters serve as those,
    // and live long enough for the call.
    std::sort(cars.begin(), cars.end(),
              [&m](const YStandingsCar* a, const YStandingsCar* b) { return CompareCarStandings(&a, &b, m) < 0; });
}

std::vector<YResultColumn> ResultColumns(const YStandingsMission& m)
{
    using C = YResultCell;
    std::vector<YResultColumn> cols;
    // Columns appear from left to right in the order of these calls. The headings are string
    // literals, so the bare pointers in the result stay valid.
    auto add = [&cols](const char* longHeading, const char* shortHeading, C cell, int32_t align = 0) {
        cols.push_back({longHeading, shortHeading, align, cell});
    };
    switch (m.gameMode) {
    case kModePick:
        add("Items", "Items", C::Items);
        if (m.reqDestCars != 0)
            add("Cars", "Cars", C::Cars);
        if (m.reqDestLaunchers != 0)
            add("Stat/Turrets", "S/T", C::Launchers);
        add("Last Item", "LI", C::LastItemTime);
        break;
    case kModeLap:
        // A single lap or a target number of checks is shown as one running count; only a race of
        // several full laps needs the split cell.
        if (m.laps < 2 || m.reqLapCheck != 0)
            add("Checks", "Checks", C::Checks);
        else
            add("Laps/Checks", "L/C", C::LapsChecks);
        if (m.reqDestCars != 0)
            add("Cars", "Cars", C::Cars);
        if (m.reqDestLaunchers != 0)
            add("Stat./Turrets", "S/T", C::Launchers);
        if (m.reqLapCheck == 0) {
            add("Time", "Time", C::RaceTime);
            if (m.laps >= 2)
                add("Best Lap", "Best Lap", C::BestLap);
        }
        break;
    case kModeJump:
        add("Points", "Points", C::Points, m.campaign ? 2 : 0);
        add("Best Jump", "Best Jump", C::BestJump, m.campaign ? 2 : 0);
        break;
    case kModeDestroyCars:
    case kModeArena:
        if (m.reqPoints > 0)
            add("Points", "Points", C::DemolitionPoints, 2);
        add("Cars", "Cars", C::Cars);
        // Required points without a required time hide this column; points 500 with time 120 show
        // it, provided there is no lap time.
        if (m.lapTime == 0 && (m.reqTime != 0 || m.reqPoints == 0))
            add("Time", "Time", C::RaceTime);
        if (m.reqDestLaunchers != 0)
            add("Stat./Turrets", "S/T", C::Launchers);
        break;
    case kModeDestroyLaunchers:
        add("Stations/Turrets", "Stations/Turrets", C::Launchers);
        if (m.reqDestCars != 0)
            add("Cars", "Cars", C::Cars);
        if (m.reqDestLaunchers != 0)
            add("Time", "Time", C::RaceTime);
        break;
    default:
        // Leaves before back() below, which must not be called on an empty vector. The other cases
        // each add at least one column.
        return cols;
    }
    if (m.campaign)
        add("Status", "Status", C::Status);
    // Done after Status is appended, so in a campaign mission it is Status that ends up on the
    // right edge.
    cols.back().align = 2;
    return cols;
}

bool CarPassesMission(const YStandingsCar& c, const YStandingsMission& m)
{
    bool ok = true;
    auto need = [&ok](bool met) { ok = ok && met; };
    switch (m.gameMode) {
    case kModePick:
        if (m.reqItems != 0)
            need(c.itemCount >= m.reqItems);
        if (m.reqDestCars != 0)
            need(c.carsDestroyed >= m.reqDestCars);
        if (m.reqDestLaunchers != 0)
            need(c.launchersDestroyed >= 1);
        // Judged by the last item, not the end of the race: with a limit of 90, an item at 88
        // passes even if the race time is 95.
        if (m.reqTime != 0)
            need(c.lastItemTime <= m.reqTime);
        break;
    case kModeLap:
        // Either full laps or a number of checks is the goal. With 4 checks a lap and a target of
        // 10, two laps and 2 checks are enough.
        if (m.reqLapCheck == 0)
            need(c.lapsDone >= m.laps);
        else
            need(Progress(c, m) >= m.reqLapCheck);
        if (m.reqDestCars != 0)
            need(c.carsDestroyed >= m.reqDestCars);
        if (m.reqDestLaunchers != 0)
            need(c.launchersDestroyed >= 1);
        if (m.reqLapCheck == 0 && m.reqTime != 0)
            need(c.raceTime <= m.reqTime);
        break;
    case kModeJump:
        if (m.reqPoints != 0)
            need(c.points >= m.reqPoints);
        break;
    case kModeDestroyCars:
    case kModeArena:
        if (m.reqPoints > 0)
            need(c.demolitionPoints >= m.reqPoints);
        if (m.reqDestCars != 0)
            need(c.carsDestroyed >= m.reqDestCars);
        if (m.reqDestLaunchers != 0)
            need(c.launchersDestroyed >= m.reqDestLaunchers);
        // A mission with a lap time is not also judged by the required time.
        if (m.reqTime != 0 && m.lapTime == 0)
            need(c.raceTime <= m.reqTime);
        break;
    case kModeDestroyLaunchers:
        if (m.reqDestLaunchers != 0)
            need(c.launchersDestroyed >= m.reqDestLaunchers);
        if (m.reqDestCars != 0)
            need(c.carsDestroyed >= m.reqDestCars);
        if (m.reqTime != 0 && m.reqDestLaunchers != 0)
            need(c.raceTime <= m.reqTime);
        break;
    default:
        return false;
    }
    return ok && c.raceStatus == 3;
}

std::vector<YStandingsCar> StandingsOfRace(const YRaceRules& rules, int32_t checks)
{
    std::vector<YStandingsCar> out;
    for (const YRaceRecord& r : rules.Records()) {
        // Records without a car are skipped, so the result can be shorter than the record list.
        if (!r.car)
            continue;
        const YCar& car = *r.car;
        YStandingsCar c;
        // Keeps the low eight bits of the id: 0x203 becomes 3.
        c.carId = static_cast<int32_t>(car.id & 0xFF);
        c.name = car.driver.name ? car.driver.name : "";
        c.raceStatus = car.race.state;
        c.lapsDone = r.lapsDone;
        c.checkInLap = r.checkInLap;
        // Bounds the range scanned below to 0..kMaxChecks; a negative count scans nothing.
        const int32_t k = std::clamp(checks, 0, YRaceRecord::kMaxChecks);
        c.checksPassed =
            static_cast<int32_t>(std::count_if(r.checkPassed, r.checkPassed + k, [](int32_t f) { return f != 0; }));
        c.raceTime = r.raceTime;
        c.bonusTime = r.bonusTime;
        c.itemCount = r.itemCount;
        c.lastItemTime = r.lastItemTime;
        c.fastestLap = r.fastestLap;
        c.carsDestroyed = car.carsDestroyed;
        c.launchersDestroyed = r.launchersDestroyed;
        c.demolitionPoints = r.demolitionPoints;
        c.points = r.points;
        c.bestJump = r.bestJump;
        c.damage = car.damage.damage;
        out.push_back(std::move(c));
    }
    return out;
}
