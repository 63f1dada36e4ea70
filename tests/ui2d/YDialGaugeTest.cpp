// The race compass on a scripted race: where cars, checkpoints and their
// height marks land on the disc, the range and its quarter, and the course
// cut at the disc.

#include "ui2d/YDialGauge.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YCompassSource.h"

namespace {

// A race held in plain fields, which a test may change between two draws because the gauge asks
// for them through its source pointer. It reports no items, no defences and no checkpoint as
// taken, which leaves the disc, the cars and the checkpoints as the images to count.
struct ScriptedRace : YCompassSource {
    float range = 2.5f;
    int32_t gameMode = 1, lapMode = 0;
    YCompassCar ref;
    std::vector<YCompassCar> cars;
    std::vector<std::vector<float>> checkpoints, course;
    int32_t next = 0;

    float MaxDistance() override { return range; }
    int32_t GameMode() override { return gameMode; }
    int32_t LapMode() override { return lapMode; }
    bool Reference(YCompassCar* out) override { return *out = ref, true; }
    int32_t NextCheckpoint() override { return next; }
    bool CheckpointTaken(int32_t) override { return false; }
    int32_t CarCount() override { return int32_t(cars.size()); }
    // The comma assigns the car and then yields true. The index is not checked, so it has to stay
    // below CarCount().
    bool Car(int32_t i, YCompassCar* out) override { return *out = cars[size_t(i)], true; }
    int32_t CheckpointCount() override { return int32_t(checkpoints.size()); }
    bool Checkpoint(int32_t i, float* p) override
    {
        // A scripted point needs three floats, x, y and height; a shorter list would be read past
        // its end.
        for (int k = 0; k < 3; ++k)
            p[k] = checkpoints[size_t(i)][size_t(k)];
        return true;
    }
    int32_t ItemCount() override { return 0; }
    bool Item(int32_t, float*, bool*) override { return false; }
    int32_t DefenceCount() override { return 0; }
    bool Defence(int32_t, YCompassDefence*) override { return false; }
    int32_t CoursePointCount() override { return int32_t(course.size()); }
    bool CoursePoint(int32_t i, float* p) override
    {
        for (int k = 0; k < 3; ++k)
            p[k] = course[size_t(i)][size_t(k)];
        return true;
    }
};

YCompassCar RacingCar(float x, float y, float z)
{
    YCompassCar c;
    c.pos[0] = x;
    c.pos[1] = y;
    c.pos[2] = z;
    // State 2 counts as racing; a car in state 0 gets no blip.
    c.state = 2;
    return c;
}

struct Quad {
    float cx, cy, w;
};

struct Compass : WidgetFixture {
    ScriptedRace race;
    YDialGauge gauge{&host};
    // Keeps the result of loading the fonts and art, because a gtest ASSERT cannot be used in a
    // constructor. Tests that build a Compass assert it before drawing.
    bool ready;

    Compass()
    {
        ready = OpenMenuFonts() && canvas.LoadSet(3101, 0, 1);
        gauge.source = &race;
        gauge.angle = 0.0f;
        race.ref.state = 2;
    }
    /// Centre and width on screen of every textured image drawn, in call
    /// order (the disc's pieces joined), through the transform sent.
    std::vector<Quad> Draw()
    {
        rend.calls.clear();
        gauge.Draw();
        std::vector<Quad> out;
        // Identity until a slot 15 call replaces it; a matrix then holds for the images recorded
        // after it.
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (const CanvasCall& c : rend.calls) {
            if (c.slot == 15)
                std::copy(c.points.begin(), c.points.end(), m);
            if (c.slot != 5)
                continue;
            float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
            for (size_t i = 0; i + 1 < c.points.size(); i += 2) {
                const float x = c.points[i], y = c.points[i + 1];
                // The matrix is row-major, with the translation in elements 3 and 7.
                const float p[2] = {m[0] * x + m[1] * y + m[3], m[4] * x + m[5] * y + m[7]};
                for (int k = 0; k < 2; ++k) {
                    lo[k] = std::min(lo[k], p[k]);
                    hi[k] = std::max(hi[k], p[k]);
                }
            }
            const Quad q{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, hi[0] - lo[0]};
            // Only images over 100 px wide are joined, so a checkpoint and its height mark stay
            // two entries even if they share a centre column and width. Averaging the centres
            // gives the true middle for two pieces of equal height.
            if (!out.empty() && q.w == out.back().w && q.cx == out.back().cx && q.w > 100)
                out.back().cy = (out.back().cy + q.cy) / 2;  // the next piece of the same image
            else
                out.push_back(q);
        }
        return out;
    }
};

}  // namespace

TEST(YDialGauge, CarsInsideAndBeyondTheRange)
{
    Compass c;
    ASSERT_TRUE(c.ready);
    c.race.gameMode = 0;
    c.race.cars = {RacingCar(0, 125, 0)};
    std::vector<Quad> q = c.Draw();
    ASSERT_EQ(q.size(), 2u);  // the disc, then the car
    // Range 2.5 stands for 250 units, shown as 65 px: 125 / 250 * 65 = 32.5.
    EXPECT_NEAR(std::hypot(q[1].cx, q[1].cy), 32.5f, 0.6f);
    EXPECT_LT(q[1].cy, 0.0f);  // ahead is up
    const float full = q[1].w;

    c.race.cars = {RacingCar(0, 1000, 0)};
    q = c.Draw();
    ASSERT_EQ(q.size(), 2u);
    // Past the 250 units the distance no longer counts: the blip is held just outside the range,
    // at 1.1 * 65 = 71.5 px, and drawn at 0.8 of its width.
    EXPECT_NEAR(std::hypot(q[1].cx, q[1].cy), 71.5f, 1.5f);
    EXPECT_NEAR(q[1].w, 0.8f * full, 0.6f);

    c.race.gameMode = 5;  // a quarter of the range
    // Now 250 / 4 = 62.5 units fill the 65 px, so 31.25 units land at 32.5 px again.
    c.race.cars = {RacingCar(0, 31.25f, 0)};
    q = c.Draw();
    EXPECT_NEAR(std::hypot(q[1].cx, q[1].cy), 32.5f, 0.6f);

    c.race.gameMode = 0;
    YCompassCar parked = RacingCar(0, 50, 0);
    parked.state = 0;
    // This car is still in state 2, so the finished flag alone has to hide it. At 50 units both
    // cars are well within the range.
    YCompassCar done = RacingCar(0, 50, 0);
    done.finished = true;
    c.race.cars = {parked, done};
    EXPECT_EQ(c.Draw().size(), 1u);  // neither racing car is shown
}

TEST(YDialGauge, CheckpointHeightMarksAndTheNextOne)
{
    Compass c;
    ASSERT_TRUE(c.ready);
    c.race.checkpoints = {{0, 50, 8}, {50, 0, 6}, {0, -50, -8}};
    c.race.course = {{0, 0, 0}, {0, 0, 0}};  // a zero-length course segment draws nothing
    // Checkpoints before the next one are left out, so 0 is skipped and 1 and 2 are drawn.
    c.race.next = 1;
    std::vector<Quad> q = c.Draw();
    // The disc, then checkpoints 1 (6 above: no mark) and 2 (8 below: a mark).
    ASSERT_EQ(q.size(), 4u);
    // 50 units at 65 / 250 px each make 13 px. Checkpoint 2 lies behind, which is a positive y on
    // screen.
    EXPECT_NEAR(q[1].cx, 13.0f, 0.6f);
    EXPECT_NEAR(q[2].cy, 13.0f, 0.6f);
    c.race.next = 0;
    // The disc, 0 with its mark, 1 without and 2 with its mark: 1 + 2 + 1 + 2 = 6.
    EXPECT_EQ(c.Draw().size(), 6u);  // checkpoint 0 with its mark above
}

TEST(YDialGauge, TheCourseIsCutAtTheDisc)
{
    // The cut is at radius 70. A line at y = 80 misses the disc, and a zero-length segment is
    // refused even when its point lies inside.
    const struct {
        float a[2], b[2];
        bool drawn;
        float from[2], to[2];
    } cases[] = {
        {{-100, 0}, {100, 0}, true, {-70, 0}, {70, 0}}, {{0, 0}, {0, 30}, true, {0, 0}, {0, 30}},
        {{-100, 80}, {100, 80}, false, {}, {}},         {{5, 5}, {5, 5}, false, {}, {}},
        {{0, 0}, {0, 200}, true, {0, 0}, {0, 70}},
    };
    for (const auto& c : cases) {
        float from[2], to[2];
        ASSERT_EQ(YDialGauge::ClipToDisc(c.a, c.b, from, to), c.drawn) << c.a[0] << "," << c.a[1];
        // Both output points start uninitialised, so they are not read for a refused segment.
        if (!c.drawn)
            continue;
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(from[k], c.from[k], 1e-3);
            EXPECT_NEAR(to[k], c.to[k], 1e-3);
        }
    }
}
