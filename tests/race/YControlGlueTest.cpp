// The device side of a human car's controls: the set from the profile and
// the stored device choice, and the set-up again after the controls changed
// during a race, which keeps the car's controller and rebinds it.
#include "race/YControlGlue.h"

#include <memory>

#include <gtest/gtest.h>

#include "race/YPlayerProfile.h"
#include "race/YPlayerView.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RootFixture.h"
#include "vehicles/YCar.h"
#include "vehicles/YHumanController.h"

namespace {

class ControlGlue : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        app->session.raceWorld.Set(1.0f);
        physics = std::make_unique<PlainPhysicsHost>(*app);
        auto p = std::make_unique<YPlayerProfile>(&app->session.roster);
        p->id = 77;
        profile = p.get();
        app->session.roster.profiles.push_back(std::move(p));
        app->session.roster.slotProfileIds[0] = 77;
        app->session.roster.EnsureLocalPlayers(1);
        app->host.bindings.Load();
        car = new YCar(physics.get());
        car->carHost = &app->session.raceWorld;
        app->session.raceWorld.AddObject(car);
        view = new YPlayerView(app->session, 0);
        view->SetTargetCar(car);
        app->session.raceWorld.AddObject(view);
    }
    void TearDown() override
    {
        app->session.raceWorld.Clear();
        physics.reset();
        RootFixture::TearDown();
    }
    /// The car's controls this step with one key held (DirectInput code).
    YCarControls Held(uint8_t code)
    {
        app->host.keys.Clear();
        app->host.keys.keys[code] = 0x80;
        YCarControls c;
        car->controller->Fill(c);
        app->host.keys.Clear();
        return c;
    }

    std::unique_ptr<PlainPhysicsHost> physics;
    YPlayerProfile* profile = nullptr;
    YCar* car = nullptr;
    YPlayerView* view = nullptr;
};

}  // namespace

TEST_F(ControlGlue, TheRefreshKeepsTheControllerAndTakesTheProfilesNewSet)
{
    profile->startControls = 0;
    view->control = SetupControlDevice(app->session, *car);
    ASSERT_NE(view->control, nullptr);
    car->controller = view->control.get();
    EXPECT_EQ(car->controlSet, 0);
    EXPECT_TRUE(Held(200).actions[YCarControls::kAccelerate]) << "Keyboard 1: Up";
    EXPECT_FALSE(Held(72).actions[YCarControls::kAccelerate]);

    const YCarController* before = car->controller;
    profile->startControls = 1;
    RefreshControlDevices(app->session);
    EXPECT_EQ(car->controller, before) << "the same controller, so a wrapper of it stays valid";
    EXPECT_EQ(car->controlSet, 1);
    EXPECT_TRUE(Held(72).actions[YCarControls::kAccelerate]) << "Keyboard 2: Num8";
    EXPECT_FALSE(Held(200).actions[YCarControls::kAccelerate]);

    // The wheel set with no wheel: no set, nothing drives.
    profile->startControls = 3;
    RefreshControlDevices(app->session);
    EXPECT_EQ(car->controlSet, -1);
    EXPECT_EQ(car->driver.inputDevice, -1);
    EXPECT_FALSE(Held(200).actions[YCarControls::kAccelerate]);
    EXPECT_FALSE(Held(72).actions[YCarControls::kAccelerate]);
}

// A car that had no controller (its set's device was missing at the start)
// gets one when its set can drive again.
TEST_F(ControlGlue, ACarWithoutAControllerGetsOne)
{
    profile->startControls = 4;
    view->control = SetupControlDevice(app->session, *car);
    EXPECT_EQ(view->control, nullptr);
    car->controller = nullptr;
    profile->startControls = 2;
    RefreshControlDevices(app->session);
    ASSERT_NE(car->controller, nullptr);
    EXPECT_EQ(car->controller, view->control.get());
    EXPECT_TRUE(Held(24).actions[YCarControls::kAccelerate]) << "Keyboard 3: O";
}
