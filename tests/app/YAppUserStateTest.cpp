// The player's choices kept across a restart: the sound options, the
// controller choice and the bindings are written into the store during one
// run and read back by the next start on the same data folder.
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/YApp.h"
#include "app/YEntry.h"
#include "tests/app/AppRunKit.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"

namespace {

/// One start on the folder whose run is `hook` instead of the top loop,
/// then the exit's save.
void RunOnce(const std::string& dir, const std::function<void()>& hook)
{
    yc = new YClass;
    YApp* app = new YApp;
    app->runHook = [&] {
        hook();
        return 1;
    };
    SetProcessCommandLine(("scrapvolt -def dir=" + dir).c_str());
    EXPECT_EQ(app->InitAndRun(nullptr, nullptr, "", 5), 1);
    app->rendGL.Shutdown();
    delete app;
    yc->config.SaveAndClear();
    delete yc;
    yc = nullptr;
}

}  // namespace

TEST(AppUserState, SoundControllerAndBindingChoicesSurviveTwoRestarts)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    WindowSystemOnX11 onX11;
    TempDir d;
    ASSERT_TRUE(CopyDemoData(d.Path()));
    RunOnce(d.Path(), [] {
        YConfig& c = yc->config;
        c.SetFloat("sound", "volumeMusic", 0.15f);
        c.SetInt("sound", "swap", 1);
        c.SetString2("joy", "gamepad1", "name", "Twin Pad");
        c.SetInt2("joy", "gamepad1", "nameIndex", 1);
        c.SetString2("car controls", "Keyboard 1", "Accelerate", "W");
    });
    // The second run only reads: the third still finds them.
    for (int run = 0; run < 2; ++run)
        RunOnce(d.Path(), [run] {
            YConfig& c = yc->config;
            EXPECT_FLOAT_EQ(c.GetFloat("sound", "volumeMusic", 1.0f), 0.15f) << run;
            EXPECT_EQ(c.GetInt("sound", "swap", 0), 1) << run;
            EXPECT_STREQ(c.GetString2("joy", "gamepad1", "name", ""), "Twin Pad") << run;
            EXPECT_EQ(c.GetInt2("joy", "gamepad1", "nameIndex", 0), 1) << run;
            EXPECT_STREQ(c.GetString2("car controls", "Keyboard 1", "Accelerate", ""), "W") << run;
        });
}
