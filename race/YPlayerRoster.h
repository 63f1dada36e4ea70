#pragma once
// YPlayerRoster: who plays and what: the play type and split layout, the
// current mission, level and variant, the level detail, the two local
// players with their profile records, the chosen computer opponents and
// the current free-play rules. Loading, saving, directories and results
// come with the profiles. Main thread only.

#include <cstdint>

#include "core/YStr.h"
#include "net/YGameRules.h"

class YCatalog;
class YGameParams;
class YMissionDesc;

/// The profile fields the race reads.
struct YProfileRecord {
    char name[32] = "Player";
    int32_t id = 0;
    int32_t startControls = 0;
    int32_t startControlsSplitscreen0 = 0;
    int32_t startControlsSplitscreen1 = 1;
    int32_t hudVersion = 0;
    int32_t startCamera = 0;  ///< the chase camera, relative to camera 10
    int32_t curCar = 0;
    int32_t curCarVariant = 0;
};

/// A chosen computer opponent.
struct YOpponent {
    int32_t profileId = 0;
    int32_t car = 0;
    int32_t carVariant = 0;
};

class YPlayerRoster {
public:
    static constexpr int kMaxOpponents = 8;

    YPlayerRoster() = default;
    ~YPlayerRoster() { FreeOwnedString(&directory); }
    YPlayerRoster(const YPlayerRoster&) = delete;
    YPlayerRoster& operator=(const YPlayerRoster&) = delete;

    void SetDirectory(const char* dir)
    {
        FreeOwnedString(&directory);
        directory = StrDup(dir);
    }
    int Load() { return 1; }
    void SaveAll() {}
    void UpdateMissionProgress() {}
    int32_t GetLocalPlayerCount() const { return localPlayerCount; }
    /// The built-in computer driver of profile id 0..19, "" for others.
    static const char* BuiltInName(int32_t id);
    static constexpr int kBuiltInDrivers = 20;
    /// The quick race's opponents until the profiles choose them: the
    /// mission's NUM_AI_PLAYERS (at most 2 in split screen, else 3; none in
    /// an arena with two local players), ids 0.., each in the player's car
    /// in variant (k + 1) mod the car's variant count.
    void ChooseQuickOpponents(const YMissionDesc& mission, const YCatalog& cars);

    /// Fills the current mission: a campaign mission (curMission >= 0) is
    /// copied from the catalogue (index clamped), then the values every
    /// mission gets are set (turbo, map, jump and demolition rules, the
    /// launcher and station scales from the game parameters by the clamped
    /// type values). Free play (curMission < 0) copies the template mission
    /// ("mission"/"schoolMission", 1-based, 71 when missing or below 1,
    /// written back) and overwrites it from the rules: the mode, opponents,
    /// turrets, weapons, respawn, laps (0..3) and time (0..5).
    void ApplyMissionSettings(const YCatalog& missions, YMissionDesc& current, const YGameParams& game) const;

    char* directory = nullptr;
    int32_t gameType = 0;  ///< play type: 0 single, 1 split screen, 2 network
    int32_t raceSetup = 0;
    int32_t detailLevel = 1;
    int32_t splitScreen = 0;
    int32_t splitLayout = 0;  ///< 0 vertical, 1 horizontal, 2 vertical small, 3 dual monitors
    int32_t localPlayerCount = 1;
    int32_t curMission = 0;  ///< index into the mission catalogue, -1 free play
    int32_t curLevel = 0;
    int32_t curVariant = 0;
    YProfileRecord local[2];
    YOpponent opponents[kMaxOpponents];
    int32_t opponentCount = 0;
    /// The current rules: all fields 0 until a profile or mission fills them.
    YGameRules rules{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
