#pragma once
// The menus' screens on a plain menu host with the demo data: the
// catalogues, the roster on a data folder of the test's own, the level and
// the textures the car preview loads into, and the state host that builds
// the message boxes the screens open (tests/menus/MissionMenuKit.h).

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "core/YDirScanner.h"
#include "core/YEventQueue.h"
#include "core/YPathVars.h"
#include "fx/YFxClasses.h"
#include "menus/YMessageBoxPlane.h"
#include "race/YLevelGroup.h"
#include "race/YMissionDesc.h"
#include "race/YRaceClasses.h"
#include "race/YRaceSession.h"
#include "render/YTextureHost.h"
#include "render/YTextureManager.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneWorld.h"
#include "tests/menus/MissionMenuKit.h"
#include "tests/menus/PlainTextureHost.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/PlainMenuHost.h"
#include "tests/support/PlainStateHost.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "vehicles/YCarDesc.h"

class MenuPlaneKit : public RootFixture<PlainMenuSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(CopyDemoData(data.Path()));
        const char* message = nullptr;
        ASSERT_TRUE(yc->config.LoadForStartup(data.Path().c_str(), &message)) << (message ? message : "");
        yc->config.SetString("text", "ytx", data.File("text/db.ytx").c_str());
        YRaceSession& s = app->session;
        s.levels.LoadLevels(app->host.DescMakerOf<YLevelGroup>());
        s.cars.LoadCars(app->host.DescMakerOf<YCarDesc>());
        s.missions.LoadMissions(app->host.DescMakerOf<YMissionDesc>());
        world = std::make_unique<YSceneWorld>(sceneHost);
        RegisterFxClasses(world->objectClasses, nullptr);
        RegisterRaceClasses(world->objectClasses, &s.items, &s.raceWorld.triggers);
        texHost = std::make_unique<PlainTextureHost>(app->host);
        textures = std::make_unique<YTextureManager>(texHost.get());
        app->host.level = &world->level;
        app->host.textures = textures.get();
        world->level.Init();
        world->level.ScanDirectory(data.File("obj").c_str());
        boxes = std::make_unique<BoxStateHost>(app->host, s.net);
        app->host.state = boxes.get();
        app->host.widgets = boxes.get();
        vars.Add("dir", data.Path().c_str());
        s.roster.pathVars = &vars;
        s.roster.SetDirectory((data.Path() + "/").c_str());
        ASSERT_EQ(s.roster.Load(), 1);
    }
    void TearDown() override
    {
        app->session.roster.profiles.clear();
        world.reset();
        textures.reset();
        texHost.reset();
        boxes.reset();
        RootFixture::TearDown();
    }
    YPlayerRoster& Roster() { return app->session.roster; }
    /// Every event posted since the last call, in order (not handled).
    std::vector<uint32_t> Posted()
    {
        std::vector<uint32_t> ids;
        YEvent e;
        while (app->host.Events()->Get(e))
            ids.push_back(e.id);
        return ids;
    }
    static YEvent Event(uint32_t id)
    {
        YEvent e;
        e.id = id;
        return e;
    }
    /// The message box a screen opened last (its first child), or null.
    static YMessageBoxPlane* Box(YPlane& plane)
    {
        YPlane* c = plane.FirstChild();
        return c && (c->id == YMessageBoxPlane::kSmallId || c->id == YMessageBoxPlane::kBigId)
                   ? static_cast<YMessageBoxPlane*>(c)
                   : nullptr;
    }

    TempDir data;
    YPathVars vars;
    YPlainSceneHost sceneHost;
    std::unique_ptr<YSceneWorld> world;
    std::unique_ptr<PlainTextureHost> texHost;
    std::unique_ptr<YTextureManager> textures;
    std::unique_ptr<BoxStateHost> boxes;
};
