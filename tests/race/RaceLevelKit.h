// Shared set-up of the race-level tests: the demo data in a temporary
// directory, a plain scene host that runs the level load's race steps
// through the race's own item lists and trigger list, the demo
// configuration read into a store.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "fx/YFxClasses.h"
#include "race/YItemLists.h"
#include "race/YLevelEnv.h"
#include "race/YMissionDesc.h"
#include "race/YRaceClasses.h"
#include "race/YTriggerList.h"
#include "scene/YLevel.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoItems.h"

/// The application's side of a level load, as YApp does it.
class RaceLevelHost : public YPlainSceneHost {
public:
    void ClearLevelLists() override { items->ClearHeads(); }
    void SetupMissionItems() override { items->SetupMissionItems(*mission, *env, seed, grids, nullptr); }
    void PruneArenaStartPlaces() override
    {
        if (mission->IntValue(kMisGameMode) == kModeArena)
            items->PruneArenaStartPlaces();
    }
    void LinkTriggers() override { triggers->LinkToObjects(); }
    void ShowMessage(const char* text, const char*) override
    {
        ++messages;
        lastMessage = text;
    }

    YItemLists* items = nullptr;
    YTriggerList* triggers = nullptr;
    YMissionDesc* mission = nullptr;
    YLevelEnv* env = nullptr;
    YLevelGrids* grids = nullptr;
    uint32_t seed = 0;
    std::string lastMessage;
};

class RaceLevelTest : public ::testing::Test {
protected:
    RaceLevelTest()
        : pool(&host, &registry), level(&host), items(&level, &raceTime, &clock), triggers(&randomSeed, &items),
          mission(new YMissionDesc(nullptr, "race1")), env(YLevelEnvLinks{&config, nullptr, &level, &clock})
    {
        RegisterFxClasses(host.classes, nullptr);
        RegisterRaceClasses(host.classes, &items, &triggers);
        triggers.SetMessageSink([this](const char* t) { host.ShowMessage(t, ""); });
        host.Attach(pool);
        level.SetPool(&pool);
        host.links.visible = &level.VisibleList();
        host.links.hidden = &level.HiddenList();
        host.links.nodeGrid = &level.Grids().NodeGrid();
        host.items = &items;
        host.triggers = &triggers;
        host.mission = mission.get();
        host.env = &env;
        host.grids = &level.Grids();
        CopyDemoData(dir.Path());
        config.LoadTextDir((dir.Path() + "/").c_str(), 0);
        config.SetStorageMode(kConfigStoreNothing);
        host.objectDirectory = dir.File("obj");
        level.Init();
        level.ResetGrids();
    }
    ~RaceLevelTest() override { level.Close(); }

    /// Reads the mission and the level's environment from the demo
    /// configuration and loads the level.
    int LoadDemo(const char* missionName, const char* levelName)
    {
        mission.reset(new YMissionDesc(nullptr, missionName));
        host.mission = mission.get();
        mission->ReadFrom(config, config.OpenSection2("mission", missionName, 0));
        env.Reset();
        env.Create(levelName, levelName, 1);
        return level.LoadLevel(levelName);
    }

    TempDir dir;
    YConfig config;
    RaceLevelHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YLevel level;
    float raceTime = 0.0f;
    float clock = 0.0f;
    uint32_t randomSeed = 1;
    YItemLists items;
    YTriggerList triggers;
    std::unique_ptr<YMissionDesc> mission;
    YLevelEnv env;
};
