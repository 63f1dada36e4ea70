#pragma once
// YRaceRules: what every car of a race achieves and when its race is over.
// Checkpoints and laps, pick items, the pick-ups (turbo, repair,
// ammunition, invisibility), damage spheres and the arena, the time limit,
// damage and wrecks, rewards for hits and kills, places, target points,
// the end of the race and the jump scoring of jump missions.
//
// The rules keep one record per car (YRaceRecord), filled by
// ResetRaceCounters before the go step; a car's status is its own
// race.state (1 waiting, 2 racing, 3 finished, 4 out, 5 waiting for its
// respawn). The cars call in through the race world (their car host) on
// every step: ApplyTimeLimit from the car's Step, UpdateCar from its
// Update. Texts go to the car's player view through YRulesDisplay, only for
// cars that have one; delayed events through the host.
//
// Times: the race clock (seconds, advanced by the race state) for the
// race record, the application's wall clock for finish times.
// Main thread only; no allocation in the per-step operations.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class YCar;
class YEntity;
class YGameEntity;
class YGameParams;
class YItemLists;
class YItemNode;
class YMissionDesc;
class YRaceWorld;

/// Mission value ids the rules read (indices of YMissionDesc::values).
namespace rulesmis {
constexpr int32_t kGameMode = 0, kLapMode = 1, kLapTime = 3, kLapTimeForCheckpoint = 4, kLapTimeForCheckpointDec = 5,
                  kArenaForceA = 12, kArenaForceB = 13, kArenaRangeA = 14, kArenaRangeB = 15, kItemBack = 33,
                  kLaunchersRespawnTime = 35, kElimination = 36, kTakeWeapons = 38, kCarWithGuns = 40, kCarGunMax = 41,
                  kCarRespawnTime = 51, kCarDemolitionAmount = 54, kCarDamagedStart = 56, kCarTurboMax = 57,
                  kScaleDamageAmount = 104, kJumpModeTime = 105, kJumpMinTime = 106, kJumpQualifyTime = 107,
                  kJumpBonus = 108, kJumpNormalSalto = 109, kJumpRearSalto = 110, kJumpSideSalto = 111,
                  kJumpFrontMul = 112, kJumpBackMul = 113, kJumpSpiral = 114, kJumpRotate = 115, kJumpLanding = 116,
                  kJumpLandingTime = 117, kJumpNoCollision = 118, kJumpNoStabilizer = 119, kReqTime = 121,
                  kReqLapCheck = 122, kReqItems = 123, kReqDestCars = 124, kReqDestLaunchers = 125, kReqPoints = 126;
}  // namespace rulesmis

/// One car's race record.
struct YRaceRecord {
    static constexpr int kMaxChecks = 300;
    static constexpr int kMaxCheckTimes = 400;

    YCar* car = nullptr;
    bool hasView = false;  ///< the car has a player view: it gets texts and delayed events
    int32_t slot = 0;      ///< start slot
    int32_t profileId = -1;

    float finishTime = 0.0f;
    int32_t checkInLap = 0;
    int32_t checkPassed[kMaxChecks] = {};
    int32_t lastCheckTouched = -1;
    float lastCheckTouchTime = 0.0f;
    int32_t itemCount = 0;
    float lastItemTime = 0.0f;
    int32_t checkTimeCount = 0;
    float checkTimes[kMaxCheckTimes] = {};
    int32_t launchersDestroyed = 0;
    int32_t goalReached = 0;
    int32_t requirementsMet = 0;
    int32_t lapsDone = 0;
    float raceTime = 0.0f;
    float lapTime = 0.0f;
    float fastestLap = 0.0f;
    float lastClock = 0.0f;
    float bonusTime = 0.0f;
    int32_t demolitionPoints = 0;
    int32_t damageLowShown = 0;
    int32_t points = 0;
    int32_t bestJump = 0;

    // Jump tracking.
    int32_t jumpActive = 0;
    float jumpStart = 0.0f;
    float landingTime = 0.0f;
    int32_t upsideDown = 0;
    int32_t figureCounts[6] = {};
    int32_t spiralCount = 0;
    int32_t rotateCount = 0;
    float jumpReference[3] = {};
    int32_t jumpCancel = 0;
};

/// What the rules show on a car's player view. Only called for a car whose
/// record has a view.
class YRulesDisplay {
public:
    virtual void ShowMessage(const YCar& car, int32_t style, int32_t colourMode, const char* text, const char* text2,
                             float scale) = 0;
    virtual void ShowInfo(const YCar& car, const char* text, const char* detail) = 0;
    virtual void ShowTargetArrow(const YCar& car, int32_t show) = 0;
    /// Every view of the race: the best values.
    virtual void UpdateBestLap(float time) = 0;
    virtual void UpdateBestTotal(float time) = 0;
    virtual void UpdateBestCheckCount(int32_t laps, int32_t checks) = 0;
    // The jump panel.
    virtual void ShowFailed(const YCar& car) = 0;
    virtual void HideFailed(const YCar& car) = 0;
    virtual void ShowPanelText(const YCar& car, const char* text, float seconds) = 0;
    virtual void SetJumpNumbers(const YCar& car, const int32_t* values, int32_t count) = 0;
    /// The points label (demolition points).
    virtual void ShowPoints(const YCar& car, int32_t points) = 0;

protected:
    ~YRulesDisplay() = default;
};

/// What the rules ask of the race around them.
class YRulesHost {
public:
    virtual float RaceClock() = 0;
    virtual float WallClock() = 0;
    /// Posts an application event after delayMs (0: at once).
    virtual void PostEvent(uint32_t id, int32_t delayMs, uint32_t wParam, uint32_t lParam) = 0;
    virtual int32_t LapCount() = 0;
    /// The application's random seed (seed * 214013 + 2531011).
    virtual uint32_t& Seed() = 0;
    /// The localised text of section "menu", subsection sub, English key.
    virtual std::string Text(const char* sub, const char* english)
    {
        (void)sub;
        return english;
    }
    /// The session's play state is 4 (racing): the per-step rules run.
    virtual bool Racing() { return true; }
    /// This computer is a network client (session state 3).
    virtual bool IsNetClient() { return false; }
    /// A network-driven car whose session id is one of the session's clients.
    virtual bool IsClientCar(const YCar&) { return false; }
    /// The session's FinishGame: play state 5 and event 3518, once.
    virtual void FinishGame() = 0;
    /// The car is wrecked: an explosion at its engine part, if any.
    virtual void ExplodeEngine(YCar&) {}

protected:
    ~YRulesHost() = default;
};

/// One car's final record of a race, handed to the results.
struct YCarFinalRecord {
    int32_t carId = 0;
    int32_t profileId = -1;
    std::string name;
    int32_t controlMode = 0;
    int32_t status = 0;
    int32_t place = -1;
    float finishTime = 0.0f;
    int32_t laps = 0;
    int32_t checkInLap = 0;
    float raceTime = 0.0f;
    float bonusTime = 0.0f;
    float fastestLap = 0.0f;
    std::vector<float> checkTimes;
    int32_t items = 0;  ///< pick items held
    int32_t carsDestroyed = 0;
    int32_t launchersDestroyed = 0;
    int32_t points = 0;
    int32_t bestJump = 0;
    int32_t demolitionPoints = 0;
    float damage = 0.0f;
};

/// A profile's passed missions and those open to it; false: no profile.
using YMissionListsFn =
    std::function<bool(int32_t profileId, std::vector<int32_t>& passed, std::vector<int32_t>& open)>;
/// The results as JSON text: an array of one object per car; with
/// missionLists each car with a profile also carries its mission states
/// ("missionsPassed", "missionsOpen").
std::string ResultsToJson(const std::vector<YCarFinalRecord>& results, const YMissionListsFn& missionLists = nullptr);

class YRaceRules {
public:
    /// Ammunition kind of the item kinds 9, 10, 11, 12 and 19, or -1.
    static int32_t AmmoKindOfItem(int32_t kind);
    /// Weapon of each ammunition kind and the weapon priority.
    static constexpr int32_t kWeaponOfAmmo[5] = {0, 2, 3, 5, 6};
    static constexpr int32_t kWeaponPriority[7] = {3, 0, 5, 4, 0, 2, 1};
    /// Jump points: x rounded up to a multiple of 500, at least 500.
    static int32_t RoundJump(int32_t x);

    YRaceRules(YRaceWorld& world, YItemLists& items, const YMissionDesc& mission, const YGameParams& game,
               YRulesHost& host, YRulesDisplay& display);

    /// Every car's record to its start values (status 1), the pick holders
    /// cleared; the pick item count capped at 300.
    void ResetRaceCounters();
    /// The go step: every car racing, its clock from now.
    void OnGo();
    /// The car has a player view (texts, delayed events); kept over resets.
    void SetView(const YCar& car, bool has);

    YRaceRecord* Record(const YCar& car);
    const YRaceRecord* Record(const YCar& car) const { return const_cast<YRaceRules*>(this)->Record(car); }
    const std::vector<YRaceRecord>& Records() const { return m_records; }
    /// The records the end-of-race completion projects.
    std::vector<YRaceRecord>& MutableRecords() { return m_records; }

    // The car's per-step calls.
    /// The time limit (the car's Step).
    void ApplyTimeLimit(YCar& car);
    /// Contact rules then damage state (the car's Update, in play); only
    /// the damage state while a rescue moves the car.
    void UpdateCar(YCar& car, bool inPlay);
    void UpdateCheckpoints(YCar& car);
    void UpdateDamageState(YCar& car);

    // Items.
    int32_t TakeItem(YCar& car, YItemNode& item, int32_t kind, float delay);
    int32_t TestItemTrigger(YCar& car, int32_t kind, float delay);
    void TakeAmmoItem(YCar& car, YItemNode& item, int32_t kind, int32_t ammoKind);

    /// Event 3286 (wParam the car's race index) after delayMs.
    void PostRespawn(const YCar& car, int32_t delayMs);
    void RecordLapTime(YRaceRecord& r);
    void FinishWithMessage(YRaceRecord& r, const char* text);

    // Hits.
    /// The damage of the target on behalf of the attacker (car id, 0 none).
    void DamageObject(int32_t attackerId, YGameEntity& target, float amount);
    void RewardHit(YCar& car, YGameEntity& target, float dealt, bool destroyed);
    void TakeWreckAmmo(YCar& car, const YCar& wreck);

    // The end.
    void CheckRaceEnd();
    void CheckRaceOver();
    /// Event 3518.
    void FinishAllCars();
    int32_t UpdateRacePlace(const YCar& car) const;
    /// The car's target point; 1 when there is one (point written).
    int32_t ComputeTrackProgress(const YCar& car, float point[3]) const;

    // Jumps.
    void TrackJump(YCar& car, YRaceRecord& r);
    void ComputeJumpBonus(YCar& car, YRaceRecord& r);

    /// One final record per car, in car order.
    std::vector<YCarFinalRecord> Results() const;

    int32_t pickHolders[300] = {};
    int32_t picksTaken = 0;

private:
    float M(int32_t id) const;
    float G(int32_t id) const;
    int32_t Mode() const;
    int32_t SelectedCount(int32_t kind) const;
    /// Selected checkpoints that count: at most 300.
    int32_t CheckCount() const;
    int32_t IndexInSelected(int32_t kind, const YItemNode* item) const;
    float AmmoMax(const YCar& car, int32_t k) const;
    float TurboMax(const YCar& car) const;
    void Message(YRaceRecord& r, int32_t style, int32_t colour, const char* text, const char* text2);
    void Info(YRaceRecord& r, const char* text, const char* detail);
    std::string Hud(const char* english);
    void Checkpoint(YCar& car, YRaceRecord& r, YItemNode& item);
    void PickItem(YCar& car, YRaceRecord& r, YItemNode& item);
    void Arena(YCar& car);
    void Triggers(YCar& car);
    void Repair(YCar& car, YRaceRecord& r, float amount);
    void Finish(YRaceRecord& r);
    static bool InRace(const YCar& car);
    YCar* CarById(int32_t id) const;

    YRaceWorld& m_world;
    YItemLists& m_items;
    const YMissionDesc& m_mission;
    const YGameParams& m_game;
    YRulesHost& m_host;
    YRulesDisplay& m_display;
    std::vector<YRaceRecord> m_records;
    std::vector<const YCar*> m_viewCars;
};
