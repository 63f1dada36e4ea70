#pragma once
// YPlayerRoster: every driver profile of the installation and the choices
// that persist between runs (play type, split layout, current mission,
// level and variant, level detail), the two local player slots bound to
// profiles, the chosen computer opponents, the current free-play rules and
// the result sets of every mission. The files live in the data folder:
// "dat.sv" and one folder per profile under the profile root; nothing else
// is written but the main configuration's "Player %d" keys. Main thread
// only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/YStr.h"
#include "net/YGameRules.h"
#include "race/YPlayerProfile.h"
#include "race/YRaceResult.h"

class YCatalog;
class YCatalogDesc;
class YGameParams;
class YMissionDesc;
class YPathVars;
class YItemLists;
class YRaceHost;
class YRaceRules;
struct YRaceRecord;
class YRaceWorld;
class YAiManager;

class YPlayerRoster {
public:
    /// Opponent slots; a race chooses at most three, a benchmark more.
    static constexpr int kMaxOpponents = 8;
    static constexpr int kBuiltInDrivers = 20;
    static constexpr uint32_t kRosterMagic = 0x18731513u;

    YPlayerRoster() = default;
    ~YPlayerRoster();
    YPlayerRoster(const YPlayerRoster&) = delete;
    YPlayerRoster& operator=(const YPlayerRoster&) = delete;

    /// What the roster reads: the catalogues and the application (its seed
    /// and clock). Set once by the owner; the path variables expand the
    /// profile root.
    void Attach(const YCatalog* missionList, const YCatalog* carList, const YCatalog* levelList, YRaceHost* app)
    {
        missions = missionList;
        cars = carList;
        levels = levelList;
        host = app;
    }
    /// The data folder ("$(dir)\" expanded); null loads and saves nothing.
    void SetDirectory(const char* d)
    {
        FreeOwnedString(&dir);
        dir = d ? StrDup(d) : nullptr;
    }

    /// Start-up: "dat.sv", the profiles, the built-in drivers, the results
    /// (ranked), the local players bound. Never deletes anything.
    int Load();
    /// The results into the stores, "dat.sv", every profile, the
    /// "Player %d" keys. 0 when a file could not be written (logged).
    int SaveAll();
    /// "dat.sv" alone (the other files are the profiles').
    int ReadRosterFile();
    int WriteRosterFile();
    /// The profiles of the profile root (never deleting a folder).
    void LoadProfiles();
    /// Binds the local players from the "Player %d" keys and the profiles.
    void BindLocalPlayers();

    int32_t GetLocalPlayerCount() const { return localCount; }
    YPlayerProfile* FindProfileById(int32_t id) const;
    YPlayerProfile* GetLocalProfile(int32_t slot) const;
    YPlayerProfile* SelectSlot(int32_t slot);
    /// A new human profile (fresh id, folder made); its index in the list.
    int32_t CreateProfile(const char* name);
    void EnsureLocalPlayers(int32_t n);
    /// Removes the profile's folder tree and then the profile; 0 (logged,
    /// the profile kept) when the folder could not be removed.
    int DeleteProfile(YPlayerProfile* profile);
    int IsCarAvailable(int32_t car, int32_t variant) const;
    int IsLevelAvailable(int32_t level, int32_t variant) const;
    void ChooseAiOpponents();
    /// The quick race's opponents: the mission's NUM_AI_PLAYERS (at most 2
    /// in split screen, else 3; none in an arena with two local players),
    /// ids 0.., each in the player's car in variant (k + 1) mod the car's
    /// variant count.
    void ChooseQuickOpponents(const YMissionDesc& mission, const YCatalog& carList);
    /// Makes and names the profile's folder under the profile root; 0 when
    /// it could not be made (logged; the profile stays in memory).
    int MakeDirectory(YPlayerProfile& profile);
    /// The first free folder name under the profile root for the profile
    /// named `name`: the name cleaned to letters, digits and "_" ("__ai__"
    /// before a computer driver's), then "_0", "_1" and so on on clashes
    /// with the root's entries or other profiles' folders.
    std::string FreeFolderLeaf(const YPlayerProfile& profile, const char* name) const;
    /// Renames the profile; its folder moves to the new name's free folder
    /// under the root. 0 when the folder could not be moved (logged; the
    /// profile keeps its old folder and takes the name all the same).
    int RenameProfile(YPlayerProfile* profile, const char* name);
    /// The expanded profile root with its trailing separator.
    std::string ProfileRoot() const;
    /// The built-in computer driver of profile id 0..19, "" for others.
    static const char* BuiltInName(int32_t id);
    /// A fresh id above 19 that no profile has, from the application seed.
    int32_t DrawProfileId();

    // Results (the sets of every mission).
    YResultSet* FindOrAddResultSet(int32_t mission, int32_t level, int32_t variant);
    void LoadAllResults();
    void WriteAllResults();
    void UpdateMissionProgress();
    /// One line per profile (per human one) with its passed and open missions.
    std::string MissionStatesText(bool humansOnly = false) const;
    /// The profile's passed missions and those open to it; false when no
    /// profile has the id.
    bool MissionLists(int32_t profileId, std::vector<int32_t>& passed, std::vector<int32_t>& open) const;
    void LogMissionStates(bool humansOnly = false) const;
    /// Completes the race for the cars still racing (random projection).
    /// laps: the race's lap count (3 when below 1).
    void CompleteRace(YRaceRules& rules, const YItemLists& items, const YRaceWorld& world, int32_t laps);
    /// The end-of-race bookkeeping: completion when asked, the booking of
    /// a mission race, the local drivers' runs, the progress, the save.
    void OnRaceEnd(int complete, YRaceRules& rules, const YItemLists& items, int32_t laps);
    /// The progress and the save without completion or booking; the runs
    /// in progress are dropped.
    void CommitRaceResults();
    /// Books the race's cars with profiles into every set of the mission;
    /// the profile ids whose record became the kept one go to kept.
    void BookRace(YRaceRules& rules, const YItemLists& items, std::vector<int32_t>* kept);
    /// One car's record of the race (k checkpoints per lap).
    YRaceResult ResultOf(const YRaceRecord& r, const YMissionDesc& m, int32_t k) const;
    /// Books one record into every set of the mission (and the race's
    /// set); true when it became the kept record of the race's set.
    bool BookResult(const YRaceResult& fresh, bool finished, int32_t mission, int32_t lv, int32_t variant);
    /// At the end of a booked race: saves the local drivers' runs; the ids
    /// are the profiles whose booked record became the kept one.
    std::function<void(const std::vector<int32_t>&)> saveRuns;

    /// Fills the current mission: a campaign mission (curMission >= 0) is
    /// copied from the catalogue (index clamped), then the values every
    /// mission gets are set (turbo, map, jump and demolition rules, the
    /// launcher and station scales from the game parameters by the clamped
    /// type values). Free play (curMission < 0) copies the template mission
    /// ("mission"/"schoolMission", 1-based, 71 when missing or below 1,
    /// written back) and overwrites it from the rules: the mode, opponents,
    /// turrets, weapons, respawn, laps (0..3) and time (0..5).
    void ApplyMissionSettings(const YCatalog& missionList, YMissionDesc& current, const YGameParams& game) const;

    /// The mission descriptor of index i, or null.
    const YMissionDesc* MissionAt(int32_t i) const;
    int32_t MissionCount() const;

    // What the roster reads.
    const YCatalog* missions = nullptr;
    const YCatalog* cars = nullptr;
    const YCatalog* levels = nullptr;
    YRaceHost* host = nullptr;
    YPathVars* pathVars = nullptr;
    /// The race world and the computer drivers the end-of-race
    /// bookkeeping works on, and the current mission (set by the session).
    YRaceWorld* raceWorld = nullptr;
    YAiManager* ai = nullptr;
    const YMissionDesc* currentMission = nullptr;

    char* dir = nullptr;
    std::vector<std::unique_ptr<YPlayerProfile>> profiles;
    int32_t lastRandomId = 0;
    int32_t playType = 0;     ///< 0 single, 1 split screen, 2 network
    int32_t splitLayout = 1;  ///< 0 vertical, 1 horizontal, 2 vertical small, 3 dual monitors
    int32_t curMission = 0;   ///< index into the mission catalogue, -1 free play
    /// The current rules: all fields 0 until a profile or mission fills them.
    YGameRules rules{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t level = 0;
    int32_t levelVariant = 0;
    std::vector<std::unique_ptr<YResultSet>> resultSets;
    int32_t menuFlag = 1;
    int32_t envDetail = 1;  ///< 0 low, 1 normal, 2 high
    int32_t slotProfileIds[2] = {0, 1};
    int32_t localCount = 0;
    int32_t curSlot = 0;
    int32_t aiDriverIds[kMaxOpponents] = {};
    int32_t aiCars[kMaxOpponents] = {};
    int32_t aiVariants[kMaxOpponents] = {};
    int32_t aiCount = 0;
    int32_t curStartControls = 0;
    /// Kept by the rules during a race: the items taken in it.
    int32_t itemsTaken = 0;
    /// The menus' race set-up choice.
    int32_t raceSetup = 0;
    /// The mission index that was logged as having no state (logged once).
    bool loggedStateLimit = false;
};

/// Element i of a list of count elements, i clamped to [0, count-1].
template <typename T>
T ProfileListGetClamped(const std::vector<T>& list, int32_t i)
{
    if (list.empty())
        return T{};
    if (i < 0)
        i = 0;
    if (i >= static_cast<int32_t>(list.size()))
        i = static_cast<int32_t>(list.size()) - 1;
    return list[static_cast<size_t>(i)];
}
const YCatalogDesc* ProfileListGetClamped(const YCatalog& list, int32_t i);
/// A folder name as the roster makes them: letters, digits and "_" only.
bool IsPlainFolderName(const std::string& n);
/// Appends "\" unless the text is empty or ends with "\" or "/".
void EnsureTrailingBackslash(std::string& path);
