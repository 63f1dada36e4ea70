// The race's ambient sounds, its caution box and the load abort.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatMessageBox.h"
#include "platform/PlatTime.h"
#include "race/YRaceState.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"

namespace {

// Each test gets a fresh race on a world with a clock held by the fixture, so no state carries
// over between tests.
class RaceWorldState : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        // The base builds app, which the lines below use, so it runs first.
        RootFixture::SetUp();
        plat::SetFakeClock(true, 100000);
        app->session.raceWorld.Set(1.0f);
        race = new YRaceState(app->session);
    }
    void TearDown() override
    {
        // The race was built on app->session, so it goes before the base teardown.
        delete race;
        race = nullptr;
        RootFixture::TearDown();
        plat::SetFakeClock(false);
    }
    YRaceState* race = nullptr;
};

TEST(RaceAmbient, TypesOneTo21NameTheSounds100To120)
{
    struct Case {
        float type;
        int32_t id;
    };
    // The type is cut to a whole number before 99 is added: 13.9 becomes 13 and gives 112, while
    // 0.5 falls below 1 and gives -1.
    for (const Case c : {Case{0, -1}, Case{0.5f, -1}, Case{1, 100}, Case{2, 101}, Case{13, 112}, Case{13.9f, 112},
                         Case{21, 120}, Case{22, -1}, Case{-3, -1}, Case{std::nanf(""), -1}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(YRaceState::AmbientSoundId(c.type), c.id);
    }
}

TEST(RaceAmbient, TheVolumeSwingsBetweenItsBoundsOnTwoWavesTimesTheFade)
{
    // The demo loop's first slot: 0.2 to 0.5, times 3 and 7.
    EXPECT_FLOAT_EQ(YRaceState::AmbientVolume(0.5f, 0.2f, 3, 7, 0.0f, 1.0f), 0.35f) << "both waves at 0: the middle";
    const float t = 1.5f * 3.14159265f * 3.0f;  // sin(t / 3) = -1
    // The two sines sum to -2..2; a quarter of that plus 0.5 gives 0..1, which the 0.3 range and
    // 0.2 minimum map to 0.2..0.5. Here the second sine is about 0.901, so the volume is 0.343,
    // halved by the fade to 0.171.
    const float want = (0.3f * ((-1.0f + std::sin(t / 7)) * 0.25f + 0.5f) + 0.2f) * 0.5f;
    EXPECT_NEAR(YRaceState::AmbientVolume(0.5f, 0.2f, 3, 7, t, 0.5f), want, 1e-6f);
    float lo = 1, hi = 0;
    // The steps cover 1000 time units, over seven times the waves' common period of 2 pi * 21,
    // about 132, so both extremes are approached.
    for (int i = 0; i < 20000; ++i) {
        const float v = YRaceState::AmbientVolume(0.5f, 0.2f, 3, 7, i * 0.05f, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0.2f - 1e-6f);
    EXPECT_LE(hi, 0.5f + 1e-6f);
    EXPECT_LT(lo, 0.21f);
    EXPECT_GT(hi, 0.49f);
    // A time of 0 holds its wave: no division by zero.
    EXPECT_FLOAT_EQ(YRaceState::AmbientVolume(0.5f, 0.2f, 0, 0, 12.0f, 1.0f), 0.35f);
}

TEST_F(RaceWorldState, TheCautionBoxPostsItsAnswerAndKeepsTheRaceRunningUntilItCloses)
{
    struct Case {
        int twoButtons;
        int answer;
        int loading;
        bool leaves;
    };
    for (const Case c : {Case{0, plat::kIdOk, 0, false}, Case{1, plat::kIdYes, 0, false}, Case{1, plat::kIdNo, 0, true},
                         Case{1, plat::kIdNo, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.twoButtons) + " " + std::to_string(c.answer) + " " + std::to_string(c.loading));
        // All cases share one race, so flags left by the previous answer are cleared first.
        race->done = 0;
        race->abortLoading = 0;
        race->loading = c.loading;
        std::string caption;
        uint32_t type = 99;
        app->host.messageBoxHook = [&](const char*, const char* cap, uint32_t t) {
            caption = cap;
            type = t;
            EXPECT_EQ(race->messageBoxOpen, 1) << "open while it asks";
            return c.answer;
        };
        race->ShowCautionBox("Cannot read hierarchy file ...\nExiting...", c.twoButtons);
        EXPECT_EQ(caption, "Caution!");
        EXPECT_EQ(type, c.twoButtons ? plat::kMbYesNo : plat::kMbOk);
        EXPECT_EQ(race->messageBoxOpen, 0);
        // Only No leaves: during loading it sets abortLoading and done stays 0, otherwise it sets
        // done.
        if (c.loading) {
            EXPECT_EQ(race->abortLoading, c.leaves ? 1 : 0);
            EXPECT_EQ(race->done, 0);
            EXPECT_EQ(race->ReportLoadProgress("level", 0.5f, 0), c.leaves ? 0 : 1) << "the loaders stop";
        } else {
            EXPECT_EQ(race->done, c.leaves ? 1 : 0);
        }
    }
    // The hook refers to locals of the loop body that no longer exist.
    app->host.messageBoxHook = nullptr;
}

TEST_F(RaceWorldState, ASecondCautionBoxWhileOneIsOpenIsNotShown)
{
    int shown = 0;
    app->host.messageBoxHook = [&](const char*, const char*, uint32_t) { return ++shown, plat::kIdOk; };
    // Set by hand, this stands for a box still waiting for its answer.
    race->messageBoxOpen = 1;
    race->ShowCautionBox("x", 0);
    EXPECT_EQ(shown, 0);
    app->host.messageBoxHook = nullptr;
}

}  // namespace
