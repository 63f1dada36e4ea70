// Two quick races of the demo lap mission on a fresh copy of the demo data,
// as a player who keeps playing sees them: the first books the driver's
// result and run into a profile folder the game made; the second starts
// with the mission passed and the next one open, and shows the stored best
// values and the first run's ghost. Nothing beside the profile root but
// "dat.sv", the configuration's own files and the texture database is
// written.
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string& s, const char* tail)
{
    const std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Every file below dir but the profile root's, with its content.
void Files(const std::string& dir, const std::string& rel, std::map<std::string, std::string>& out)
{
    DIR* d = opendir((dir + "/" + rel).c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || (rel.empty() && name == "sc"))
            continue;
        const std::string path = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (lstat((dir + "/" + path).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            Files(dir, path, out);
        else
            out[path] = ReadAll(dir + "/" + path);
    }
    closedir(d);
}

TEST(ProfilesRun, TwoRacesBookTheResultUnlockByGroupAndShowTheBestValuesAndTheGhost)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const std::string game = BuildTreePath() + "app/scrapvolt";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << game << " is not built";
    TempDir data, runtime, out;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    ASSERT_FALSE(std::ifstream(data.File("sc/Player_1/config.yi")).good()) << "the demo data has no profiles";
    std::map<std::string, std::string> before;
    Files(data.Path(), "", before);

    auto race = [&](int n) {
        const std::string shot = out.File("race" + std::to_string(n) + ".bmp");
        return RunProgram(game,
                          {"-def", "dir=" + data.Path(), "-race", "-fakeclock", "130", "-seed", "7", "-autopilot", "0",
                           "-results", out.File("results.json"), "-quitafter", "40000", "-shot", shot + "@2000"},
                          "", DrawingRunEnv(runtime.Path(), "x11"), 240000);
    };
    const ProgramRun first = race(1);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("\"Player 1\": passed -; open 0,1,2\n"), std::string::npos) << first.output;
    const std::string store = ReadAll(data.File("sc/Player_1/config.yi"));
    const size_t results = store.find("[results\\race1]");
    ASSERT_NE(results, std::string::npos) << store;
    EXPECT_NE(store.find("\"stPlayed\"=\"1\"", results), std::string::npos) << store;
    EXPECT_NE(store.find("\"stPassed\"=\"1\"", results), std::string::npos) << store;
    EXPECT_NE(store.find("\"chCount\"=\"16\"", results), std::string::npos) << store;
    EXPECT_GT(ReadAll(data.File("sc/Player_1/ssc_0.sc")).size(), 40u) << "the run of mission 0";
    EXPECT_NE(ReadAll(data.File("sc/__ai__Lucas/config.yi")).find("[results\\race1]"), std::string::npos);
    // The results file carries each car's mission states after the booking.
    const std::string json = ReadAll(out.File("results.json"));
    const size_t mine = json.find("\"name\": \"Player 1\"");
    ASSERT_NE(mine, std::string::npos) << json;
    const std::string record = json.substr(mine, json.find('}', mine) - mine);
    EXPECT_NE(record.find("\"missionsPassed\": [0], \"missionsOpen\": [1, 2]"), std::string::npos) << record;

    const ProgramRun second = race(2);
    ASSERT_EQ(second.status, 0) << second.output;
    // Mission 0 passed opens 1 and 2, open already (10 is past the demo's six).
    EXPECT_NE(second.output.find("\"Player 1\": passed 0; open 1,2\n"), std::string::npos) << second.output;
    const std::string again = ReadAll(data.File("sc/Player_1/config.yx")) + ReadAll(data.File("sc/Player_1/config.yi"));
    EXPECT_NE(again.find("\"stPlayed\"=\"2\""), std::string::npos) << again;

    // The same race at the same step: the second frame differs where the
    // best values stand and where the ghost's ribbon lies on the road.
    RgbImage a, b;
    ASSERT_TRUE(a.Read(out.File("race1.bmp")));
    ASSERT_TRUE(b.Read(out.File("race2.bmp")));
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    auto changed = [&](int x0, int y0, int x1, int y1, bool white) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = a.At(x, y);
                const uint8_t* q = b.At(x, y);
                const bool differs = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
                const bool whiteNow = q[0] > 200 && q[1] > 200 && q[2] > 200;
                n += differs && (!white || whiteNow) ? 1 : 0;
            }
        return n;
    };
    const int w = a.width, h = a.height;
    EXPECT_GT(changed(w * 84 / 100, h * 25 / 100, w, h * 42 / 100, false), 20) << "the best lap and total";
    EXPECT_GT(changed(w * 25 / 100, h * 45 / 100, w * 75 / 100, h * 75 / 100, true), 50) << "the ghost's ribbon";

    // Beside the profile root only the roster file and configuration
    // files were written; nothing was removed.
    std::map<std::string, std::string> after;
    Files(data.Path(), "", after);
    for (const auto& f : before)
        EXPECT_TRUE(after.count(f.first)) << f.first << " was removed";
    for (const auto& f : after) {
        const bool config = EndsWith(f.first, ".yi") || EndsWith(f.first, ".yx") || EndsWith(f.first, ".yb");
        // The texture database keeps itself up to date at every start.
        if (f.first == "dat.sv" || f.first == "text/db.ytx" || config)
            continue;
        const auto old = before.find(f.first);
        EXPECT_TRUE(old != before.end() && old->second == f.second) << f.first << " was written";
    }
    EXPECT_EQ(after["dat.sv"].size(), 32u);
}

}  // namespace
