// A whole race played headless, as a user runs it: the game with -race on a
// copy of the demo data set to one lap, no guns, a 320x240 window and no
// music, on the fake clock with a fixed seed, every car on autopilot (the
// player's from 30 s after GO, so both opponents finish first), to the
// results file. Played twice: the same results both times.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kCheckpointsPerLap = 8;  // the demo loop's checkpoints

std::string GamePath() { return BuildTreePath() + "app/scrapvolt"; }

/// The demo data in dir with the race's settings changed in its text files.
/// The start-up snapshot "config.yb" (and the twins an earlier run saves)
/// would hold the old values over the text, so the snapshot goes: the
/// program then starts from the text files and writes a new one.
bool WriteRaceData(const std::string& dir)
{
    if (!CopyDemoData(dir))
        return false;
    const std::string d = dir + "/";
    YConfig c;
    if (!c.LoadTextDir(d.c_str(), 1))
        return false;
    c.SetFloat2("mission", "race1", "LAP_COUNT", 1.0f);
    c.SetFloat2("mission", "race1", "CAR_WITH_GUNS", 0.0f);
    c.SetInt("display", "width", 320);
    c.SetInt("display", "height", 240);
    c.SetFloat("sound", "volumeMusic", 0.0f);
    const bool ok = c.SaveText(d.c_str(), 1) == 1;
    c.SetStorageMode(kConfigStoreNothing);
    return ok && (std::remove((dir + "/config.yb").c_str()) == 0);
}

struct CarResult {
    int controlMode = -1, status = -1, place = -1, laps = -1;
    float finishTime = -1.0f;
    std::vector<float> checkTimes;
};

// The number after "key": in one car's line of the results.
float Field(const std::string& line, const std::string& key)
{
    const size_t at = line.find("\"" + key + "\": ");
    return at == std::string::npos ? -1.0f : std::strtof(line.c_str() + at + key.size() + 4, nullptr);
}

std::vector<CarResult> ParseResults(const std::string& text)
{
    std::vector<CarResult> cars;
    size_t from = 0;
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', from)) {
        from = text.find('}', at);
        if (from == std::string::npos)
            break;
        const std::string line = text.substr(at, from - at);
        CarResult r;
        r.controlMode = static_cast<int>(Field(line, "controlMode"));
        r.status = static_cast<int>(Field(line, "status"));
        r.place = static_cast<int>(Field(line, "place"));
        r.laps = static_cast<int>(Field(line, "laps"));
        r.finishTime = Field(line, "finishTime");
        const size_t open = line.find("\"checkTimes\": [");
        const size_t close = open == std::string::npos ? open : line.find(']', open);
        if (close != std::string::npos) {
            const char* p = line.c_str() + open + 15;
            const char* end = line.c_str() + close;
            while (p < end) {
                char* next = nullptr;
                const float v = std::strtof(p, &next);
                if (next == p)
                    break;
                r.checkTimes.push_back(v);
                p = next;
                while (p < end && (*p == ',' || *p == ' '))
                    ++p;
            }
        }
        cars.push_back(r);
    }
    return cars;
}

// Where what is first found in text, or npos.
size_t At(const std::string& text, const std::string& what) { return text.find(what); }

class WholeRaceRun : public ::testing::Test {
protected:
    struct Played {
        int status = -1;
        std::string log, results;
    };
    Played Play(const std::string& name)
    {
        Played p;
        TempDir data;
        if (!WriteRaceData(data.Path())) {
            ADD_FAILURE() << "the race data cannot be written";
            return p;
        }
        const std::string results = out.File(name + ".json");
        const ProgramRun r = RunProgram(GamePath(),
                                        {"-def", "dir=" + data.Path(), "-race", "-fakeclock", "130", "-seed", "7",
                                         "-autopilot", "30", "-results", results, "-quitafter", "24000"},
                                        "", DrawingRunEnv(runtime.Path(), "x11"), 180000);
        p.status = r.status;
        p.log = r.output;
        std::ifstream in(results, std::ios::binary);
        p.results.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return p;
    }
    TempDir runtime, out;
};

TEST_F(WholeRaceRun, ThreeCarsRaceOneLapToTheirResultsTheSameWayEachTime)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    ASSERT_EQ(access(GamePath().c_str(), X_OK), 0) << GamePath() << " is not built";
    const Played a = Play("first"), b = Play("second");
    ASSERT_EQ(a.status, 0) << a.log;
    ASSERT_EQ(b.status, 0) << b.log;
    ASSERT_FALSE(a.results.empty()) << "no results: the race did not end\n" << a.log;
    EXPECT_EQ(a.results, b.results) << "the second race went otherwise";

    const std::vector<CarResult> cars = ParseResults(a.results);
    ASSERT_EQ(cars.size(), 3u) << a.results;
    // Everyone finished; the places follow the finish times.
    std::vector<CarResult> byFinish = cars;
    std::sort(byFinish.begin(), byFinish.end(),
              [](const CarResult& x, const CarResult& y) { return x.finishTime < y.finishTime; });
    for (size_t i = 0; i < byFinish.size(); ++i) {
        EXPECT_EQ(byFinish[i].status, 3) << a.results;
        EXPECT_EQ(byFinish[i].place, static_cast<int>(i)) << a.results;
        EXPECT_EQ(byFinish[i].laps, 1) << a.results;
    }
    // The player's car, started late, came in last after one lap through
    // every checkpoint, its times rising.
    const CarResult& human = byFinish.back();
    EXPECT_EQ(human.controlMode, 1) << a.results;
    ASSERT_EQ(human.checkTimes.size(), static_cast<size_t>(kCheckpointsPerLap)) << a.results;
    EXPECT_TRUE(std::is_sorted(human.checkTimes.begin(), human.checkTimes.end())) << a.results;
    EXPECT_GT(human.checkTimes.front(), 30.0f) << "the autopilot took over 30 s after GO";
    for (size_t i = 0; i + 1 < byFinish.size(); ++i)
        EXPECT_EQ(byFinish[i].controlMode, 2) << "the opponents finished first";

    // The countdown (3279-3282), the player's finish, the race over (3284)
    // and the results (3285), in that order.
    const std::string& log = a.log;
    const size_t three = At(log, "style 0 \"3\""), two = At(log, "style 0 \"2\""), one = At(log, "style 0 \"1\""),
                 go = At(log, "style 0 \"GO!\""), finish = At(log, "\"FINISH!\""), over = At(log, "race over at step"),
                 results = At(log, "results at step");
    for (size_t at : {three, two, one, go, finish, over, results})
        ASSERT_NE(at, std::string::npos) << log;
    EXPECT_LT(three, two);
    EXPECT_LT(two, one);
    EXPECT_LT(one, go);
    EXPECT_LT(go, finish);
    EXPECT_LT(finish, over);
    EXPECT_LT(over, results);
}

}  // namespace
