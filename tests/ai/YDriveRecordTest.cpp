// Driving recordings: the file refused on its zero word, its interval and
// a count larger than the file, a round trip through the writer; the track
// map of one and of two laps round a circle of three checkpoints; the
// ghost's ribbon window; the race end's writing rule.
#include "ai/YDriveRecord.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ai/YAiManager.h"
#include "ai/YRouteFormat.h"
#include "tests/support/TempDir.h"
#include "vehicles/YCar.h"

namespace {

// Builds recordings in memory and passes them through the file format, the track map, the ghost
// functions and the manager's saving and loading. Line gives a straight run with sample i at x =
// i, so an expected place can be read off the sample number; it also puts i in the last byte of
// each sample, where a wrong sample size would show. Circle gives laps with checkpoints for the
// map. The manager tests write real files to a temporary directory and read them back to see what
// was stored.
YDriveRecord Line(int n, int32_t interval = 20)
{
    YDriveRecord r;
    r.header[4] = static_cast<uint32_t>(interval);
    r.header[1] = 0xABCD;
    for (int i = 0; i < n; ++i) {
        YDriveSample s;
        s.pos[0] = float(i);
        s.rest[31] = static_cast<uint8_t>(i);
        r.samples.push_back(s);
    }
    return r;
}

TEST(YDriveRecord, RoundTripKeepsHeaderWordsSamplesAndBest)
{
    const YDriveRecord r = Line(5);
    const YDriveBest best{7, 61.5f};
    const std::vector<uint8_t> b = drivefile::Build(r, true, best);
    // Eight bytes of best progress and time, a block of 32 bytes, then 44 bytes a sample: 12 of
    // position and 32 of rest.
    ASSERT_EQ(b.size(), 8u + 32u + 5u * 44u);
    YDriveRecord back;
    YDriveBest readBest;
    ASSERT_TRUE(drivefile::Parse(b.data(), b.size(), true, back, readBest, "t"));
    EXPECT_EQ(readBest.progress, 7);
    EXPECT_EQ(readBest.time, 61.5f);
    EXPECT_EQ(back.header[1], 0xABCDu);
    EXPECT_EQ(back.Interval(), 20);
    ASSERT_EQ(back.samples.size(), 5u);
    EXPECT_EQ(back.samples[4].pos[0], 4.0f);
    EXPECT_EQ(back.samples[4].rest[31], 4);
}

TEST(YDriveRecord, BadFilesAreRefusedWhole)
{
    const std::vector<uint8_t> good = drivefile::Build(Line(3), true, YDriveBest{});
    struct Case {
        const char* what;
        size_t offset;  // a word written by hand
        uint32_t value;
        size_t size;  // bytes kept
    };
    // The block starts at byte 8 with its zero word, so header[0] lies at 12, header[4], the
    // interval, at 12 + 16 = 28, and the sample count in the block's last word at 36. Three
    // samples make the good file 172 bytes long; a count of 4 would need 216.
    const Case cases[] = {
        {"first block word not 0", 8, 1, good.size()},
        {"interval 0", 8 + 4 + 16, 0, good.size()},
        {"count more than the file holds", 8 + 28, 4, good.size()},
        {"negative count", 8 + 28, 0xFFFFFFFFu, good.size()},
        {"cut inside a sample", 0, 0, good.size() - 1},
        {"cut inside the block", 0, 0, 20},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f(good.begin(), good.begin() + static_cast<ptrdiff_t>(c.size));
        // Offset 0 means that no word is changed and the case tests the cut alone.
        if (c.offset)
            routefile::PutU32(f.data() + c.offset, c.value);
        YDriveRecord r;
        YDriveBest best;
        EXPECT_FALSE(drivefile::Parse(f.data(), f.size(), true, r, best, c.what)) << c.what;
    }
}

// Samples round a circle of radius 100 from just before checkpoint 0,
// a unit apart; checkpoints at 0, 120 and 240 degrees.
struct Circle {
    static void At(float deg, float p[3])
    {
        const float a = deg * 3.14159265f / 180.0f;
        p[0] = 100.0f * std::cos(a);
        p[1] = 100.0f * std::sin(a);
        p[2] = 0.0f;
    }
    static YDriveRecord Run(float laps)
    {
        YDriveRecord r;
        // On a radius of 100, 0.573 degrees is an arc of one unit. The run begins about 17 units
        // before checkpoint 0, outside its 5 unit reach, and goes about 9 units past it at the
        // end, so the checkpoint is entered at the start and reached again after the last lap.
        for (float deg = -10.0f; deg <= 360.0f * laps + 5.0f; deg += 0.573f) {
            YDriveSample s;
            At(deg, s.pos);
            r.samples.push_back(s);
        }
        return r;
    }
    // Steps of one unit cannot jump over a zone ten units across, so a run has samples inside each
    // checkpoint it passes.
    static bool Contains(int32_t k, const float* p)
    {
        float c[3];
        At(120.0f * k, c);
        return std::hypot(p[0] - c[0], p[1] - c[1]) < 5.0f;
    }
};

TEST(YDriveRecord, TrackMapOfOneLapStaysOpenAndOfTwoLapsCloses)
{
    const std::vector<std::array<float, 2>> one = BuildTrackMap(Circle::Run(1.0f), 3, 1, false, Circle::Contains);
    ASSERT_GT(one.size(), 10u);
    // About a point per 40 units of a lap of 628 plus the checkpoints.
    EXPECT_LE(one.size(), 3u + 628u / 40u + 1u);
    float first[3];
    Circle::At(0.0f, first);
    // The map begins where the run enters checkpoint 0, which can be up to 5 units from its
    // centre.
    EXPECT_NEAR(one.front()[0], first[0], 5.0f);
    EXPECT_NEAR(one.front()[1], first[1], 5.0f);
    EXPECT_GT(std::hypot(one.back()[0] - one.front()[0], one.back()[1] - one.front()[1]), 10.0f);

    const std::vector<std::array<float, 2>> two = BuildTrackMap(Circle::Run(2.0f), 3, 2, false, Circle::Contains);
    ASSERT_GT(two.size(), 10u);
    // The closing point is an exact copy of the first, so the comparison needs no tolerance.
    EXPECT_EQ(two.back(), two.front());
}

TEST(YDriveRecord, TrackMapOfSamplesFarOutOrNotFiniteStaysBounded)
{
    for (const float far : {3e38f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        YDriveRecord r = Circle::Run(1.0f);
        // Two neighbouring samples at far and -far make the worst gap: for 3e38 their difference
        // already overflows a float, and with NaN every ordered comparison is false. The map must
        // still not grow past one point a sample plus one, however long the gap.
        r.samples[r.samples.size() / 2].pos[0] = far;
        r.samples[r.samples.size() / 2 + 1].pos[0] = -far;
        const std::vector<std::array<float, 2>> map = BuildTrackMap(r, 3, 1, true, Circle::Contains);
        EXPECT_LE(map.size(), r.samples.size() + 1) << far;
    }
}

TEST(YDriveRecord, GhostRibbonNeedsThreeSamplesInItsWindow)
{
    const float camera[3] = {0, -10, 5};
    EXPECT_TRUE(GhostRibbon(Line(2), 0, camera).empty());
    // Step 20 * 50 is sample 50 at an interval of 20. The window holds samples 20 to 79, which is
    // 60 samples with two vertices each, one on either side of the line.
    const auto ribbon = GhostRibbon(Line(100), 20 * 50, camera);
    ASSERT_EQ(ribbon.size(), 2u * 60u);
    // A quarter unit either side of the recorded line.
    EXPECT_NEAR(std::hypot(ribbon[0][0] - ribbon[1][0], ribbon[0][1] - ribbon[1][1], ribbon[0][2] - ribbon[1][2]), 0.5f,
                0.01f);
    float at[3];
    // Step 30 is 30 / 20 = 1.5 samples in, so the place is interpolated halfway between x = 1 and
    // x = 2.
    ASSERT_TRUE(GhostPosition(Line(100), 30, at));
    EXPECT_FLOAT_EQ(at[0], 1.5f);
    // Step 1980 falls on sample 99, the last one, which has no successor to interpolate towards,
    // so there is no position.
    EXPECT_FALSE(GhostPosition(Line(100), 20 * 99, at));
}

TEST(YDriveRecord, FreePlayWritesTheRecordOnlyWhenNotWorse)
{
    TempDir dir;
    YAiManager ai;
    ai.SetDirectories(dir.Path() + "/", dir.Path() + "/");
    YCar car(nullptr);
    YAiRecordingRace race;
    race.checkpoints = 4;
    race.level = 1;
    const std::string file = ai.TrackRecordPath(1, 0, false);
    // Saving takes the recording out of the list in progress, so each save needs a fresh capture.
    // The recording names the same car that is later handed to SaveRecording.
    auto capture = [&] {
        auto r = std::make_unique<YDriveRecord>(Line(3));
        r->car = &car;
        ai.AddRecordingInProgress(std::move(r));
    };
    capture();
    // With 4 checkpoints, progress 5 is exactly the upper limit and is stored unchanged.
    ai.SaveRecording(car, race, 5, 60.0f, 20, "", false);
    YDriveRecord r;
    YDriveBest best;
    ASSERT_TRUE(drivefile::Read(file, true, r, best));
    EXPECT_EQ(best.progress, 5);  // at most checkpoints + 1
    EXPECT_EQ(best.time, 60.0f);
    EXPECT_TRUE(ai.recordingsInProgress.empty());
    // Slower: not written. As fast: written.
    capture();
    ai.SaveRecording(car, race, 5, 61.0f, 20, "", false);
    // Reading the file again shows that the slower run left the stored 60 s in place.
    ASSERT_TRUE(drivefile::Read(file, true, r, best));
    EXPECT_EQ(best.time, 60.0f);
    capture();
    // With the last argument true, the saved run also ends up among the loaded recordings, marked
    // as a main one.
    ai.SaveRecording(car, race, 5, 60.0f, 20, "", true);
    ASSERT_EQ(ai.loadedRecordings.size(), 1u);
    EXPECT_TRUE(ai.loadedMain[0]);
}

TEST(YDriveRecord, RaceStartLoadsTheReferenceRunAndAtMostGlowBugsGhosts)
{
    TempDir dir;
    YAiManager ai;
    ai.SetDirectories(dir.Path() + "/", dir.Path() + "/");
    const YDriveRecord lap = Circle::Run(1.0f);
    ASSERT_TRUE(drivefile::Write(ai.TrackRecordPath(1, 0, false), lap, true, YDriveBest{2, 30.0f}));
    std::vector<std::pair<int32_t, std::string>> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back({20 + i, dir.Path() + "/ssc_" + std::to_string(i) + ".sc"});
        ASSERT_TRUE(drivefile::Write(runs.back().second, Line(10), true, YDriveBest{}));
    }
    YAiRecordingRace race;
    race.lapRace = true;
    race.level = 1;
    race.checkpoints = 3;
    race.contains = Circle::Contains;
    race.glowBugs = 2;
    // Local runs are taken before the others, and two ghosts are allowed in all: profile 20 comes
    // in as a main run, profile 21 as an ordinary one, and profile 22 is left out.
    race.localRuns = {runs[0]};
    race.otherRuns = {runs[1], runs[2]};
    ai.LoadRecordings(race);
    EXPECT_EQ(ai.best.progress, 2);
    EXPECT_GT(ai.mapPoints.size(), 10u);
    ASSERT_EQ(ai.loadedRecordings.size(), 2u);
    EXPECT_TRUE(ai.loadedMain[0]);
    EXPECT_FALSE(ai.loadedMain[1]);
    EXPECT_EQ(ai.loadedRecordings[1]->profileId, 21);
    // In any order: nothing at all.
    race.anyOrder = true;
    // The manager still holds the map and ghosts of the first load, so this also shows that a new
    // load clears them.
    ai.LoadRecordings(race);
    EXPECT_TRUE(ai.mapPoints.empty());
    EXPECT_TRUE(ai.loadedRecordings.empty());
}

}  // namespace
