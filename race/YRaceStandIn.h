#pragma once
// Stand-ins for the race session's classes that the application shell
// holds and calls. Each is the least the shell needs, to be replaced by the
// race subsystem's own classes; they are not to be grown here.

#include <cstdint>

#include "core/YCatalog.h"
#include "core/YConfig.h"
#include "core/YStr.h"
#include "race/YLevelEnv.h"
#include "race/YMissionDesc.h"
#include "race/YRaceWorld.h"
#include "vehicles/YCarDesc.h"

class YApp;

class YPlayerRoster {
public:
    explicit YPlayerRoster(YApp*) {}
    ~YPlayerRoster() { FreeOwnedString(&directory); }
    void SetDirectory(const char* dir)
    {
        FreeOwnedString(&directory);
        directory = StrDup(dir);
    }
    int Load() { return 1; }
    void UpdateMissionProgress() {}
    int32_t GetLocalPlayerCount() const { return localPlayerCount; }

    char* directory = nullptr;
    int32_t gameType = 0;
    int32_t raceSetup = 0;
    int32_t detailLevel = 1;
    int32_t splitScreen = 0;
    int32_t splitLayout = 0;
    // Stand-in only, until the roster counts the local players of its
    // profiles: the count it answers, set directly.
    int32_t localPlayerCount = 1;
};

// Catalogue descriptors.
class YLevelGroup : public YCatalogDesc {
public:
    YLevelGroup(YApp* app, const char* n) : YCatalogDesc(n), owner(app) {}
    YApp* owner;
    int Read(YConfigSection*) override { return 1; }
};

inline void LoadCameraParamSets(int) {}
