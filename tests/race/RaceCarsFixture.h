#pragma once
// The set-up of the tests that make a race's cars: the demo data copied and
// its configuration and cars read, the level and the object classes as the
// application has them (no level loaded), a 640 x 480 display and a race
// state on the session.

#include <memory>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "race/YRaceClasses.h"
#include "race/YRaceState.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneWorld.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "vehicles/YCarDesc.h"

class RaceCarsFixture : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        physics = std::make_unique<PlainPhysicsHost>(*app);
        world = std::make_unique<YSceneWorld>(sceneHost);
        RegisterFxClasses(world->objectClasses, nullptr);
        RegisterRaceClasses(world->objectClasses, &app->session.items, &app->session.raceWorld.triggers);
        app->host.level = &world->level;
        // The race world hands the cars' detached nodes to the level, which
        // frees them when it closes.
        app->session.raceWorld.SetLevel(&world->level);
        app->host.physics = physics.get();
        app->host.scene = &sceneHost;
        ASSERT_TRUE(CopyDemoData(data.Path()));
        const char* message = nullptr;
        ASSERT_TRUE(yc->config.LoadForStartup(data.Path().c_str(), &message)) << (message ? message : "");
        app->session.cars.LoadCars(app->host.DescMakerOf<YCarDesc>());
        world->level.Init();
        world->level.ScanDirectory(data.File("obj").c_str());
        int32_t* s = app->host.displayRect;
        s[0] = 0;
        s[1] = 0;
        s[2] = 640;
        s[3] = 480;
        race = new YRaceState(app->session);
    }
    void TearDown() override
    {
        delete race;
        race = nullptr;
        app->session.raceWorld.Clear();
        app->session.raceWorld.SetLevel(nullptr);
        world.reset();
        physics.reset();
        RootFixture::TearDown();
    }

    TempDir data;
    YPlainSceneHost sceneHost;
    std::unique_ptr<PlainPhysicsHost> physics;
    std::unique_ptr<YSceneWorld> world;
    YRaceState* race = nullptr;
};
