// The graphics options changed during a race, as a player changes them:
// the game on the demo data with a script of keys and clicks through the
// real pump, into a race, the in-game menu's Options, the graphics screen
// (view distance Low, weather off) and back to the game. The frame saved
// with F3 after the return shows the shorter, foggier view where the same
// race, run again with the click beside the arrow, shows the far scene.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/BmpImage.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/ScriptedGameRun.h"
#include "tests/support/TempDir.h"

namespace {

// A run takes seconds; a stuck one is stopped well inside the test's
// time, so that its log is shown.
constexpr int kRunLimitMs = 100000;

// Waits are on the fake clock (130 ms a pass); F3 (114) saves a frame. The
// race display is 640 x 480: the menus' 800 x 600 at 0.8.
constexpr const char* kScript = R"(# intro, the demo notice, then the stand-ins to the race
wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 1500
key 13
wait 1000
key 13
wait 1000
key 13
wait 1000
key 13
wait 1000
key 13
wait 1000
key 13
wait 8000
key 114
wait 500
# the in-game menu, Options, Graphics
key 27
wait 1500
move 48 305
wait 500
down
up
wait 1500
key 13
wait 1500
# view distance one step down (the control run clicks beside it), weather off
move @VIEW@
wait 500
down
up
wait 800
move 183 233
wait 500
down
up
wait 800
# back to the options, the in-game menu and the game
key 27
wait 1500
key 27
wait 1500
key 27
wait 6000
key 114
wait 500
key 27
wait 1500
# quit to the desktop: the question's Yes, the exit pictures
move 48 265
wait 500
down
up
wait 1500
key 13
wait 2500
key 32
wait 1500
key 32
wait 3000
key 32
wait 3000
key 32
wait 3000
key 13
wait 3000
key 27
wait 3000
)";

/// One run of the script with the view-distance click at `where`; the
/// frame saved after the return to the game.
bool RunWithClickAt(const char* where, Bmp* after, std::string* output)
{
    TempDir data, runtime;
    if (!CopyDemoData(data.Path()))
        return false;
    std::string script = kScript;
    script.replace(script.find("@VIEW@"), 6, where);
    if (!WriteTextFile(data.File("graphics.txt"), script))
        return false;
    const ProgramRun r = RunScriptedGame(data, "graphics.txt", runtime, {"-seed", "7", "-autopilot", "0"}, kRunLimitMs);
    *output = "status " + std::to_string(r.status) + "\n" + r.output;
    return r.status == 0 && r.output.find("menu: plane 16 PLANE_MM_GRAPHICS") != std::string::npos &&
           after->Load(data.File("screens/screen0001.bmp"));
}

/// The race's own log lines (its rules and the messages it showed, with
/// their steps), up to the line that holds `until` when one is given.
std::string RaceLines(const std::string& output, const char* until = nullptr)
{
    std::string lines;
    size_t at = 0;
    const size_t stop = until ? output.find(until) : std::string::npos;
    while (at < output.size() && at < stop) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(at, end - at);
        if (line.rfind("rules:", 0) == 0 || line.rfind("view:", 0) == 0)
            lines += line + "\n";
        at = end + 1;
    }
    return lines;
}

/// How many pixels of rows y0 to y1, columns x0 to x1, differ by more than
/// `by` in a channel.
int DifferingPixels(const Bmp& a, const Bmp& b, int y0, int y1, int x0, int x1, int by)
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto p = a.Rgb(x, y);
            const auto q = b.Rgb(x, y);
            n += std::abs(p[0] - q[0]) > by || std::abs(p[1] - q[1]) > by || std::abs(p[2] - q[2]) > by;
        }
    }
    return n;
}

}  // namespace

TEST(GraphicsInRaceRun, TheViewDistanceChangedInTheInGameOptionsChangesTheRunningRace)
{
    // The same race twice, step for step: once the view distance goes to
    // Low, once the click lands beside its arrow.
    Bmp low, normal;
    std::string lowOut, normalOut;
    ASSERT_TRUE(RunWithClickAt("238 149", &low, &lowOut)) << lowOut;
    ASSERT_TRUE(RunWithClickAt("300 330", &normal, &normalOut)) << normalOut;
    ASSERT_EQ(low.width, 640);
    ASSERT_EQ(normal.width, 640);
    // The same moment of the same race: the race's own log (checkpoints,
    // messages, pick-ups, each with its step) agrees line for line; the
    // scene's far half, faded into the fog and cut short at Low, does not.
    EXPECT_EQ(RaceLines(lowOut), RaceLines(normalOut)) << "the runs went apart";
    const int far = DifferingPixels(low, normal, 0, 240, 0, 640, 20);
    EXPECT_GT(far, 640 * 240 / 20) << far;
}

namespace {

/// The script on the demo's second mission, the rainy one (Down on the
/// mission screen before its Enter), the view distance left alone and the
/// weather box clicked at `where`.
std::string RainyScript(const char* where)
{
    std::string script = kScript;
    size_t at = 0;
    for (int i = 0; i < 4; ++i)
        at = script.find("key 13\n", at) + (i < 3 ? 7 : 0);
    script.insert(at, "key 40\nwait 1000\n");
    script.replace(script.find("move @VIEW@"), 11, "move 300 330");
    script.replace(script.find("move 183 233"), 12, std::string("move ") + where);
    return script;
}

/// One run of `script`; the frames saved before the in-game menu and after
/// the return to the game.
bool RunScript(const std::string& script, Bmp* before, Bmp* after, std::string* output)
{
    TempDir data, runtime;
    if (!CopyDemoData(data.Path()))
        return false;
    if (!WriteTextFile(data.File("graphics.txt"), script))
        return false;
    const std::vector<std::string> args = {
        "-def", "dir=" + data.Path(), "-events", data.File("graphics.txt"), "-fakeclock", "130", "-seed",
        "7",    "-autopilot",         "0"};
    const ProgramRun r =
        RunProgram(BuildTreePath() + "app/scrapvolt", args, "", DrawingRunEnv(runtime.Path(), "x11"), kRunLimitMs);
    *output = r.output;
    return r.status == 0 && r.output.find("menu: plane 16 PLANE_MM_GRAPHICS") != std::string::npos &&
           before->Load(data.File("screens/screen0000.bmp")) && after->Load(data.File("screens/screen0001.bmp"));
}

/// Pixels where `a` is lighter than `b` by more than 60 over the three
/// channels and grey there (its channels within 60 of each other), as the
/// rain's streaks are; a blast's orange light is not counted.
int LighterGreyPixels(const Bmp& a, const Bmp& b)
{
    int n = 0;
    for (int y = 0; y < a.height && y < b.height; ++y) {
        for (int x = 0; x < a.width && x < b.width; ++x) {
            const auto p = a.Rgb(x, y);
            const auto q = b.Rgb(x, y);
            const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            n += p[0] + p[1] + p[2] - q[0] - q[1] - q[2] > 60 && spread < 60;
        }
    }
    return n;
}

}  // namespace

TEST(GraphicsInRaceRun, TheWeatherSwitchedOffInTheInGameOptionsStopsTheRunningRacesRain)
{
    // The rainy race twice, step for step: once the weather box goes off,
    // once the click lands beside it.
    Bmp before[2], after[2];
    std::string out[2];
    ASSERT_TRUE(RunScript(RainyScript("183 233"), &before[0], &after[0], &out[0])) << out[0];
    ASSERT_TRUE(RunScript(RainyScript("300 330"), &before[1], &after[1], &out[1])) << out[1];
    ASSERT_EQ(after[0].width, 640);
    ASSERT_EQ(after[1].width, 640);
    // The same race: the same frame before the options, the same steps of
    // its checkpoints and messages until it goes on.
    EXPECT_EQ(DifferingPixels(before[0], before[1], 0, 480, 0, 640, 0), 0) << "the runs went apart";
    EXPECT_EQ(RaceLines(out[0], "\"Pause 3\""), RaceLines(out[1], "\"Pause 3\""));
    // After the return the rain's light grey streaks are gone from the run
    // whose weather went off; little else of the frame is lighter and grey
    // there. The rain's particles draw from the generators the race shares,
    // so from the change on the two races part (smoke puffs, a pixel of the
    // kerbs, a blast's light on one side only; at this moment two cars push
    // each other, so their smoke and places differ too); rain left falling
    // would make both sides alike.
    const int streaks = LighterGreyPixels(after[1], after[0]);
    EXPECT_GT(streaks, 2000) << streaks;
    EXPECT_LT(LighterGreyPixels(after[0], after[1]), streaks / 2);
}
