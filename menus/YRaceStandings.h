#pragma once
// The results screen's view of a finished race: each car's race record as
// the table reads it, the mission values that order and judge the cars,
// the order of the standings (CompareCarStandings), the table's columns by
// game mode and requirements, and the pass rule of a campaign mission.
// Plain values, so the order and the verdicts do not need a running race.

#include <cstdint>
#include <string>
#include <vector>

class YMissionDesc;
class YRaceRules;

/// One car of the race as the results read it.
struct YStandingsCar {
    int32_t carId = 0;  ///< creation order: the lower first at the last step
    std::string name;
    int32_t raceStatus = 0;  ///< 3 finished
    int32_t lapsDone = 0;
    int32_t checkInLap = 0;
    /// The checkpoints of the first K whose flag is set (any order).
    int32_t checksPassed = 0;
    float raceTime = 0.0f;
    float bonusTime = 0.0f;
    int32_t itemCount = 0;
    float lastItemTime = 0.0f;
    float fastestLap = 0.0f;  ///< 0 while no lap is complete
    int32_t carsDestroyed = 0;
    int32_t launchersDestroyed = 0;
    int32_t demolitionPoints = 0;
    int32_t points = 0;
    int32_t bestJump = 0;
    float damage = 0.0f;  ///< 0..1
};

/// The mission values the standings read (0: no such requirement).
struct YStandingsMission {
    int32_t gameMode = 1;  ///< GAME_MODE truncated
    int32_t lapMode = 0;   ///< 2: checkpoints in any order
    float lapTime = 0, reqTime = 0, reqLapCheck = 0, reqItems = 0, reqDestCars = 0, reqDestLaunchers = 0, reqPoints = 0;
    int32_t checks = 1;  ///< K, checkpoints of a lap
    int32_t laps = 1;    ///< L, the race's lap count
    bool campaign = false;

    static YStandingsMission From(const YMissionDesc& m, int32_t checks, int32_t laps, bool campaign);
};

/// The order of two cars: negative puts a first, positive b; 0 only for a
/// car compared with itself.
int32_t CompareCarStandings(const YStandingsCar* const* a, const YStandingsCar* const* b, const YStandingsMission& m);
/// The cars from first to last.
void SortCarStandings(std::vector<const YStandingsCar*>& cars, const YStandingsMission& m);

/// What a column's cells show.
enum class YResultCell : int32_t {
    Items,
    Cars,
    Launchers,
    LastItemTime,
    Checks,      ///< K x laps + checks
    LapsChecks,  ///< "laps/checks"
    RaceTime,
    BestLap,
    Points,
    BestJump,
    DemolitionPoints,
    Status
};

struct YResultColumn {
    const char* longHeading;
    const char* shortHeading;
    int32_t align;  ///< 0 centred, 1 left, 2 right
    YResultCell cell;
};

/// The table's columns for the mission, the last one right-aligned; in a
/// campaign mission "Status" follows. A mode outside 0..5 has none.
std::vector<YResultColumn> ResultColumns(const YStandingsMission& m);
/// Whether the car meets every requirement of the mission (a requirement
/// of 0 is not checked) and has finished.
bool CarPassesMission(const YStandingsCar& car, const YStandingsMission& m);

/// The race's cars as the results read them (K checkpoints a lap).
std::vector<YStandingsCar> StandingsOfRace(const YRaceRules& rules, int32_t checks);
