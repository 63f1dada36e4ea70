#pragma once
// YPlayerProfile: one driver, human or built-in, with the choices that
// persist and the driver's results, kept in a configuration store of its
// own in the driver's folder under the profile root. The roster owns every
// profile. Main thread only.

#include <cstdint>

#include "core/YConfig.h"
#include "net/YGameRules.h"

class YMissionDesc;
class YPlayerRoster;
struct YRaceResult;

/// One hint of the head-up display's tutor.
struct YTutorEntry {
    float tutorTime = 0.0f;
    float usageTime = 0.0f;
    float delay = 10.0f;
    float repeat = 120.0f;
};

struct YTutorRecord {
    static constexpr int kEvents = 9;
    static const char* const kEventNames[kEvents];

    int32_t active = 1;
    YTutorEntry events[kEvents];
    int32_t counter = 0;
};

class YPlayerProfile {
public:
    static constexpr int kMissionStates = 100;
    static constexpr int kCurMissions = 7;

    /// The roster gives the catalogues the read values are clamped to.
    explicit YPlayerProfile(YPlayerRoster* owner = nullptr);
    /// Saves the store (when it has a folder) before freeing it.
    ~YPlayerProfile();
    YPlayerProfile(const YPlayerProfile&) = delete;
    YPlayerProfile& operator=(const YPlayerProfile&) = delete;

    /// Reads the store from dir and the fields from it (missing keys added
    /// with their defaults, values clamped). 1 when the name is not empty.
    int Load();
    /// Writes the fields into the store and the store into its folder; 0
    /// when a file could not be written (logged).
    int Save();
    /// Writes the fields into the store only.
    void StoreFields();
    /// Points the store at the folder (its text files, if any, are read).
    void AttachStore(const char* folder);

    /// The stored record of the mission into out; false when the store has
    /// none for it. Values are clamped (chCount to 0..400).
    bool ReadResults(const YMissionDesc& desc, YRaceResult& out);
    /// Writes the record's keys of the mission into the store.
    void WriteResults(const YMissionDesc& desc, const YRaceResult& r);

    void SetName(const char* text);

    YPlayerRoster* roster;
    char* dir = nullptr;  ///< the folder, no trailing separator; null until made
    int32_t ai = 0;
    YConfig store;
    char* name = nullptr;
    int32_t mode = 0;
    int32_t networkMode = 0;
    int32_t mode2 = 0;
    int32_t id = -1;
    int32_t startCamera = 0;  ///< the chase camera, relative to camera 10
    int32_t startControls = 0;
    int32_t startControlsSplitscreen0 = 1;
    int32_t startControlsSplitscreen1 = 2;
    int32_t hudVersion = 0;
    YTutorRecord tutor;
    int32_t curCar = 0;
    int32_t curCarVariant = 0;
    /// 0 locked, 1 open, 2 passed, 3 played and not passed.
    int32_t missionState[kMissionStates] = {1, 1, 1};
    int32_t curMission[kCurMissions] = {};
    int32_t curCampaign = 1;
    YGameRules rules;
};
