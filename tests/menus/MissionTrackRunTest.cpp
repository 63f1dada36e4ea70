// The mission and track screens as a player sees them: the game on a fresh
// copy of the demo data, a script of keys and clicks through the real pump
// to the mission screen, a click on the second mission and another to
// accept it, the track screen of that mission, then out through the exit
// question; chosen pixels of the three frames saved with F3.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BmpImage.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/ScriptedGameRun.h"
#include "tests/support/TempDir.h"

namespace {

// Waits are on the fake clock (130 ms a pass); F3 (114) saves a frame.
constexpr const char* kScript = R"(wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 1500
key 13
wait 1500
key 13
wait 2500
key 114
wait 500
move 200 262
wait 500
down
up
wait 1500
key 114
wait 500
down
up
wait 2500
key 114
wait 500
key 27
wait 2000
move 725 505
wait 500
down
up
wait 1500
key 13
wait 2500
key 32
wait 1500
key 32
)";

/// Pixels of the rectangle near the colour (each channel within tol).
int Count(const Bmp& b, int x0, int y0, int x1, int y1, uint32_t rgb, int tol = 30)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += Near(b.Rgb(x, y), rgb, tol) ? 1 : 0;
    return n;
}

/// Glyph pixels of white text in the rectangle: near white, or light and
/// tinted by the backdrop they are blended over (the backdrop's grid lines
/// are plain grey, at most 224).
int Bright(const Bmp& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::vector<int> p = b.Rgb(x, y);
            const int sum = p[0] + p[1] + p[2];
            const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            n += sum > 690 || (sum > 300 && spread >= 4) ? 1 : 0;
        }
    return n;
}

int Differing(const Bmp& a, const Bmp& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::vector<int> p = a.Rgb(x, y), q = b.Rgb(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60 ? 1 : 0;
        }
    return n;
}

}  // namespace

TEST(MissionTrackRun, TheMissionAndTrackScreensShowTheChosenMissionAndItsTrack)
{
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    ASSERT_TRUE(WriteTextFile(data.File("flow.txt"), kScript));
    const ProgramRun r = RunScriptedGame(data, "flow.txt", runtime, {"-seed", "7"}, 240000);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<int> want = {1, 3, 4, 21, 11, 5, 12, 5, 21, 2};
    EXPECT_EQ(OpenedPlanes(r.output), want) << r.output;
    Bmp first, second, track;
    ASSERT_TRUE(first.Load(data.File("screens/screen0000.bmp")));
    ASSERT_TRUE(second.Load(data.File("screens/screen0001.bmp")));
    ASSERT_TRUE(track.Load(data.File("screens/screen0002.bmp")));
    ASSERT_EQ(first.width, 800);
    ASSERT_EQ(first.height, 600);
    // The mission screen on "Loop Race": its row filled, the others not;
    // the icons by game mode (the two lap races alike, the arena not).
    EXPECT_GT(Differing(first, second, 300, 230, 410, 245), 1000) << "row 0 filled, then not";
    EXPECT_GT(Differing(first, second, 300, 255, 410, 270), 1000) << "row 1 not filled, then filled";
    EXPECT_EQ(Differing(first, first, 300, 230, 410, 245), 0);
    const std::vector<int> lap = first.Rgb(58, 235);
    EXPECT_TRUE(Near(first.Rgb(58, 260), uint32_t(lap[0] << 16 | lap[1] << 8 | lap[2]), 8)) << "both lap races";
    EXPECT_FALSE(Near(first.Rgb(58, 285), uint32_t(lap[0] << 16 | lap[1] << 8 | lap[2]), 40)) << "the arena";
    // Names, status and title in their colours: available is 200, 255, 200.
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(Count(first, 95, 225 + 25 * row, 465, 250 + 25 * row, 0xC8FFC8), 60) << "name " << row;
    EXPECT_GT(Count(first, 515, 100, 780, 140, 0xC8FFC8), 60) << "Available";
    EXPECT_GT(Count(first, 40, 200, 340, 220, 0xDCDCDC, 20), 30) << "Missions:";
    // The briefing's glyphs inside its panel, its numbers highlighted; the
    // second mission's briefing differs; nothing right of the panel.
    EXPECT_GT(Bright(first, 440, 125, 783, 454), 500);
    EXPECT_GT(Count(first, 440, 125, 783, 454, 0xC8FFFF, 25), 4) << "the highlighted numbers";
    EXPECT_EQ(Bright(first, 785, 130, 800, 454), 0);
    EXPECT_GT(Differing(first, second, 440, 125, 783, 454), 500);
    EXPECT_GT(Count(second, 440, 125, 783, 454, 0xDCDCDC, 12), 20) << "PRIMARY and SECONDARY";
    EXPECT_GT(Bright(first, 35, 399, 415, 454), 100) << "the demo's notice";
    EXPECT_EQ(Bright(first, 0, 399, 34, 454), 0);

    // The track screen of "Rain Sprint": its track's name and description
    // in their places, the variant's picture in its frame and no notice.
    EXPECT_GT(Bright(track, 38, 184, 394, 213), 150) << "Scrap Loop";
    EXPECT_GT(Bright(track, 30, 244, 420, 424), 300) << "the description";
    EXPECT_EQ(Bright(track, 45, 300, 415, 420), 0) << "three lines only";
    const std::vector<int> picture = track.Rgb(600, 210);
    EXPECT_GT(picture[1], picture[0] + 40) << "the picture's green";
    EXPECT_GT(picture[1], picture[2] + 40) << "the picture's green";
    EXPECT_GT(Bright(track, 530, 390, 740, 420), 50) << "Rain";
    EXPECT_EQ(Count(track, 516, 250, 701, 350, 0xFF0000, 40), 0) << "no notice";
}

namespace {

// A driver in free play: the mission screen hands over to the track
// screen, which offers every track; the next arrow moves from the arena
// (one weather, its row hidden) to the loop (two, its row shown). Free
// play races every pair: no notice.
constexpr const char* kFreePlayScript = R"(wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 1500
key 13
wait 1500
key 13
wait 2500
key 13
wait 2500
key 114
wait 500
move 513 140
wait 500
down
up
wait 1500
key 114
wait 500
move 725 505
wait 500
down
up
wait 1500
key 13
wait 2500
key 32
wait 1500
key 32
)";

}  // namespace

TEST(MissionTrackRun, FreePlayOffersEveryTrackAndTheLoopsWeathers)
{
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    ASSERT_TRUE(WriteTextFile(data.File("flow.txt"), kFreePlayScript));
    ASSERT_EQ(mkdir(data.File("sc").c_str(), 0755) == 0 || errno == EEXIST, true);
    ASSERT_EQ(mkdir(data.File("sc/Tester").c_str(), 0755), 0);
    ASSERT_TRUE(
        WriteTextFile(data.File("sc/Tester/config.yi"),
                      "#YI v1.0\n[player]\n\"name\"=\"Tester\"\n\"ai\"=\"0\"\n\"id\"=\"500\"\n\"curCampaign\"=\"0\"\n"
                      "\"mode\"=\"5\"\n\"weapons\"=\"1\"\n"));
    const ProgramRun r = RunScriptedGame(data, "flow.txt", runtime, {"-seed", "7"}, 240000);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<int> want = {1, 3, 4, 21, 11, 5, 12, 21, 2};
    EXPECT_EQ(OpenedPlanes(r.output), want) << r.output;
    Bmp arena, loop;
    ASSERT_TRUE(arena.Load(data.File("screens/screen0000.bmp")));
    ASSERT_TRUE(loop.Load(data.File("screens/screen0001.bmp")));
    EXPECT_GT(Bright(arena, 38, 184, 394, 213), 100) << "Rust Pit";
    EXPECT_GT(Differing(arena, loop, 38, 184, 394, 213), 100) << "the name changed";
    EXPECT_EQ(Count(arena, 516, 250, 701, 350, 0xFF0000, 60), 0);
    EXPECT_EQ(Count(loop, 516, 250, 701, 350, 0xFF0000, 60), 0);
    EXPECT_EQ(Bright(arena, 530, 390, 740, 420), 0) << "no weather row for the arena";
    EXPECT_GT(Bright(loop, 530, 390, 740, 420), 50) << "Clear";
    EXPECT_GT(Differing(arena, loop, 496, 190, 696, 300), 20) << "the loop's picture (its number)";
}
