#pragma once
// YMissionDesc: one mission of the catalogue (a subsection of configuration
// section "mission"): its texts, the level variants it allows and its 127
// parameter values by id, read through the mission parameter table
// (kMissionParams, clamped to each row's range). The race session holds
// one more as the current mission.

#include <cstdint>

#include "core/YCatalog.h"
#include "race/YMissionParams.h"

class YRaceHost;
class YConfig;

/// Ids of the mission parameters that code reads by name.
enum YMissionParam : int32_t {
    kMisGameMode = 0,
    kMisLapMode = 1,
    kMisLapCount = 2,
    kMisLapTime = 3,
    kMisLaunchersMode = 6,
    kMisEnergyStation = 7,
    kMisElimination = 36,
    kMisNumAiPlayers = 19,
    kMisNumDamageSpheres = 20,
    kMisNumItemInv = 21,
    kMisNumItemTurbo = 22,
    kMisNumItemHealth = 23,
    kMisNumItemWeaponGun = 24,
    kMisNumItemWeaponRocket = 25,
    kMisNumItemWeaponAutoRocket = 26,
    kMisNumItemWeaponBomb = 27,
    kMisNumItemWeaponElectric = 28,
    kMisCarWithGuns = 40,
    kMisLaunchGunType = 90,
    kMisLaunchRocketType = 91,
    kMisEnergyStationType = 92,
};

/// GAME_MODE choices.
enum YGameMode : int32_t {
    kModePick = 0,
    kModeLap = 1,
    kModeJump = 2,
    kModeDestroyCars = 3,
    kModeDestroyLaunchers = 4,
    kModeArena = 5,
};

class YMissionDesc : public YCatalogDesc {
public:
    static constexpr int kValueCount = 127;

    /// Texts empty; the catalogue name is the section name.
    YMissionDesc(YRaceHost* host, const char* section);
    ~YMissionDesc() override;

    /// The six texts, then the values: table defaults, then read from
    /// ("mission", section name) with clamping. Answers 1.
    int Read(YConfigSection* section) override;
    /// Read with the store given (the host's in Read).
    int ReadFrom(YConfig& cfg, YConfigSection* section);
    /// Duplicates the texts and copies the values.
    void CopyFrom(const YMissionDesc& other);
    /// Texts freed and emptied.
    void Free();
    /// Sets every value to its table default.
    void SetDefaults();

    float Value(int32_t id) const { return values[id]; }
    /// The value truncated to an integer.
    int32_t IntValue(int32_t id) const { return static_cast<int32_t>(values[id]); }

    // The section name is YCatalogDesc::name.
    char* displayName = nullptr;  ///< key "name", default the section name
    char* descBegin = nullptr;
    char* descEnd = nullptr;
    char* levels = nullptr;  ///< allowed level variants (MatchLevelList)
    char* cars = nullptr;
    char* enables = nullptr;
    float values[kValueCount] = {};
    YRaceHost* host;
};

/// Whether the list allows level n and its variant m (both 1-based): a null
/// or empty list allows all; items "a" (every variant of level a) or "a:b"
/// separated by commas; any other character ends the walk with 0.
int MatchLevelList(const char* text, int32_t n, int32_t m);
/// MatchLevelList on the mission's levels with level + 1 and variant + 1.
int IsLevelInList(const YMissionDesc& mission, int32_t level, int32_t variant);
