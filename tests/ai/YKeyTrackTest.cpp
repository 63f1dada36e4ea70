// Key tracks and the cursor over a segment's two tracks.

#include "ai/YKeyTrack.h"

#include <vector>

#include <gtest/gtest.h>

#include "ai/YKeyCursor.h"
#include "ai/YRouteFormat.h"
#include "ai/YRouteSegment.h"

namespace {

// Packs keys into raw bytes, low byte first, and reads them back through the tracks and the
// cursor. The first word of a key is its time as a fraction of 65535; the words after it are
// values, which a track turns into offset + scale * value. The tracks point into these byte
// vectors and do not own them, so each vector has to outlive its track.
std::vector<uint8_t> Keys(const std::vector<std::vector<uint16_t>>& keys)
{
    std::vector<uint8_t> out;
    for (const auto& k : keys)
        for (uint16_t v : k) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        }
    return out;
}

TEST(YKeyTrack, EvaluatesBetweenKeysAndHoldsOutside)
{
    std::vector<uint8_t> one = Keys({{20000, 7}});
    YKeyTrack t{one.data(), 1, 1.0f, 2.0f};
    for (float x : {0.0f, 0.3f, 1.0f})
        EXPECT_FLOAT_EQ(t.Evaluate(x), 15.0f) << x;

    std::vector<uint8_t> three = Keys({{0, 0}, {32767, 100}, {49151, 40}});
    YKeyTrack u{three.data(), 3, 0.0f, 1.0f};
    EXPECT_FLOAT_EQ(u.Evaluate(0.0f), 0.0f);
    EXPECT_NEAR(u.Evaluate(0.25f), 50.0f, 0.01f);
    // 0.625 is 40959 in key time, halfway from 32767 to 49151, hence halfway from 100 to 40.
    EXPECT_NEAR(u.Evaluate(0.625f), 70.0f, 0.02f);
    EXPECT_FLOAT_EQ(u.Evaluate(0.75f), 40.0f);  // at the last key
    EXPECT_FLOAT_EQ(u.Evaluate(1.0f), 40.0f);   // after it

    std::vector<uint8_t> two = Keys({{0, 0, 10}, {65535, 100, 30}});
    YKeyTrack2 v{two.data(), 2, {5.0f, 0.0f}, {1.0f, 0.5f}};
    float out[2];
    v.Evaluate(0.5f, out);
    // Both values are halfway, 50 and 20, and each has its own offset and scale: 5 + 1 * 50 and 0
    // + 0.5 * 20.
    EXPECT_NEAR(out[0], 55.0f, 0.01f);
    EXPECT_NEAR(out[1], 10.0f, 0.01f);
}

TEST(YKeyCursor, VisitsTheKeysOfBothTracksInOrder)
{
    std::vector<uint8_t> planar = Keys({{0, 0, 0}, {20000, 1, 1}, {40000, 2, 2}, {65535, 3, 3}});
    std::vector<uint8_t> height = Keys({{0, 0}, {30000, 1}, {40000, 2}, {65535, 3}});
    YRouteSegment s;
    s.planar.keys = planar.data();
    s.planar.count = 4;
    s.height.keys = height.data();
    s.height.count = 4;

    YKeyCursor c;
    c.Init(&s, 0.0f, true);
    std::vector<float> seen;
    float t;
    bool end = c.Current(t);
    EXPECT_FALSE(end);
    EXPECT_EQ(t, 0.0f);
    while (!c.StepForward(t))
        seen.push_back(t * 65535.0f);
    EXPECT_EQ(t, 1.0f);
    // Time 40000 is in both tracks but is visited once. The key at 65535 is missing because the
    // step that reaches it returns true and ends the loop, leaving t at 1.
    std::vector<float> forward = {20000, 30000, 40000};
    ASSERT_EQ(seen.size(), forward.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], forward[i], 0.01f) << i;

    c.Init(&s, 0.7f, false);  // 45874: starts back from the keys after it
    seen.clear();
    end = c.Current(t);
    EXPECT_FALSE(end);
    seen.push_back(t * 65535.0f);
    while (!c.StepBack(t))
        seen.push_back(t * 65535.0f);
    EXPECT_EQ(t, 0.0f);
    // Going back, the cursor first stands on the nearest key after the start, 65535 and not 45874,
    // and the step onto key 0 ends the walk.
    std::vector<float> back = {65535, 40000, 30000, 20000};
    ASSERT_EQ(seen.size(), back.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], back[i], 0.01f) << i;
}

}  // namespace
