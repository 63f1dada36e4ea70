// The weather: its seeds, the count following the level's intensities,
// seen drops surviving removal, frame time, the relative wind's limit and
// the drops queued around the camera.
#include "fx/YWeather.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/fx/FxFixture.h"

namespace {

// Answers the weather's query from a plain field, so a test changes time, wind or intensity by
// editing env before the next call.
class WeatherHost : public YPlainFxHost {
public:
    void WeatherEnvironment(YWeatherEnv& out) override { out = env; }
    YWeatherEnv env;
};

struct WeatherTest : ::testing::Test, FxFixture {
    WeatherTest() : weather(&scene, &host)
    {
        // A fixed seed makes the drops repeatable from one run to the next; it has to be set
        // before Setup.
        host.seed = 12345;
        host.env.rain = 5.0f;  // t = 1: every drop of the capacity
    }
    // Declared before the weather, which is given its address, so it is built first and destroyed
    // last.
    WeatherHost host;
    YWeather weather;
};

TEST(RandomUnitTest, StepsTheSeedAndAnswersItsHighBits)
{
    const struct {
        uint32_t seed;
        uint32_t next;
    } cases[] = {{0u, 2531011u}, {1u, 2745024u}, {0xFFFFFFFFu, 2316998u}};
    for (const auto& c : cases) {
        uint32_t s = c.seed;
        const float r = RandomUnit(s);
        EXPECT_EQ(s, c.next);
        EXPECT_FLOAT_EQ(r, float((c.next >> 16) & 0x7FFF) / 32768.0f);
    }
}

TEST_F(WeatherTest, SetupSplitsRainAndSnowWithFixedSeeds)
{
    // The two intensities add up to 5, which fills the capacity, and being equal they split it in
    // half. Snow takes the front of the array and rain the back.
    host.env.rain = 2.5f;
    host.env.snow = 2.5f;
    weather.Setup(100, 50);
    EXPECT_EQ(weather.Count(), 100);
    EXPECT_EQ(weather.SnowCount(), 50);
    EXPECT_TRUE(weather.Drops()[0].flags & YWeather::kSnow);
    EXPECT_FALSE(weather.Drops()[99].flags & YWeather::kSnow);
    for (int i = 0; i < 100; ++i)
        for (float p : weather.Drops()[size_t(i)].position) {
            EXPECT_GE(p, 0.0f);
            EXPECT_LE(p, 25.0f);
        }
    // The same clock seed gives the same drops.
    YWeather again(&scene, &host);
    again.Setup(100, 50);
    EXPECT_EQ(again.Drops()[7].position[0], weather.Drops()[7].position[0]);
    EXPECT_EQ(again.Drops()[7].flags, weather.Drops()[7].flags);
}

TEST_F(WeatherTest, TheCountFollowsTheLevelByAtMostThreeTenthsOfTheCapacityPerSecond)
{
    weather.Setup(100, 50);
    ASSERT_EQ(weather.Count(), 100);
    host.env.rain = 0.0f;
    const struct {
        float time;
        int32_t count;
    } steps[] = {{1.0f, 99}, {1.1f, 96}, {1.2f, 93}, {1.2f, 92}, {11.2f, 0}};
    // The first update only takes the time; dt 0 still removes one.
    for (const auto& s : steps) {
        // The limit is 30 drops a second here, so 0.1 seconds remove 3. The repeated 1.2 has no
        // elapsed time and removes one, and the last 10 seconds allow far more than the 92 left.
        host.env.gameTime = s.time;
        weather.Update();
        EXPECT_EQ(weather.Count(), s.count) << "time " << s.time;
    }
    FxFixture::rend.ClearQueues();
    weather.Draw(&view);
    EXPECT_EQ(rend.Sprites().Count(), 0);
}

TEST_F(WeatherTest, SeenDropsSurviveRemoval)
{
    weather.Setup(10, 50);
    for (auto& d : weather.Drops())
        d.flags |= YWeather::kSeen;
    weather.Drops()[3].flags &= ~YWeather::kSeen;
    host.env.rain = 0.0f;
    host.env.gameTime = 1.0f;
    weather.Update();
    // Ten seconds at 3 drops a second would allow 30 removals, so the seen flag is the only thing
    // that keeps the nine.
    host.env.gameTime = 11.0f;  // asks to remove all ten
    weather.Update();
    EXPECT_EQ(weather.Count(), 9) << "only the unseen drop goes";
}

TEST_F(WeatherTest, ZeroFrameTimeMovesNothing)
{
    weather.Setup(10, 50);
    host.env.gameTime = 2.0f;
    host.env.wind[0] = 3.0f;
    weather.Update();
    const float before = weather.Drops()[0].position[0];
    weather.Update();
    // With no time elapsed the inverse is reported as 0 instead of dividing by zero; half a second
    // later it is 1 / 0.5 = 2.
    EXPECT_EQ(weather.InverseFrameTime(), 0.0f);
    EXPECT_EQ(weather.Drops()[0].position[0], before);
    host.env.gameTime = 2.5f;
    weather.Update();
    EXPECT_FLOAT_EQ(weather.InverseFrameTime(), 2.0f);
    EXPECT_NE(weather.Drops()[0].position[0], before);
}

TEST_F(WeatherTest, TheRelativeWindIsShortenedToTheLimit)
{
    const struct {
        float wind;
        float length;
    } cases[] = {{20.0f, 10.0f}, {5.0f, 5.0f}};
    for (const auto& c : cases) {
        host.env.wind[0] = c.wind;
        host.env.driveSpeedLimit = 10.0f;
        weather.Setup(10, 50);
        host.env.gameTime = 1.0f;
        weather.Update();
        weather.Draw(&view);
        const float* r = weather.RelativeWind();
        // Only the length is compared: a wind of 20 is cut to the limit of 10, while 5 passes
        // unchanged.
        EXPECT_NEAR(std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]), c.length, 1e-4f);
    }
}

TEST_F(WeatherTest, RainIsQueuedAsStreaksInsideTheViewAndMarkedSeen)
{
    weather.Setup(200, 50);
    FxFixture::rend.ClearQueues();
    weather.Draw(&view);
    // Setup leaves the flags to Draw, so counting them afterwards shows which drops were found in
    // view. No update is needed first.
    int seen = 0;
    for (int i = 0; i < weather.Count(); ++i)
        seen += (weather.Drops()[size_t(i)].flags & YWeather::kSeen) ? 1 : 0;
    EXPECT_GT(seen, 0);
    EXPECT_GT(rend.Sprites().Count(), 0);
}

}  // namespace
