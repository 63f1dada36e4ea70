// The camera sets: the descriptor table, the names and the loading with its
// count and clamps.
#include "race/YCameraParamSet.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/YConfig.h"

namespace {

// Checks the camera sets from the table upwards: the descriptors' ids and ranges, the defaults
// taken from them, the names by set index, and the loading from a configuration. Each test stands
// alone, and the loading test uses a new configuration for each count, since loading also writes
// missing keys into it.
TEST(CameraParamSet, TheTableHasNineTitlesAndEveryOneOfThe99IdsOnce)
{
    int headers = 0;
    std::set<int> ids;
    for (const YParamDesc& d : YCameraParamSet::kTable) {
        if (d.kind == kParamHeader) {
            ++headers;
            continue;
        }
        // The insertion fails on an id already seen, which catches duplicates.
        EXPECT_TRUE(ids.insert(d.id).second) << d.key;
        EXPECT_LE(d.min, d.def) << d.key;
        EXPECT_LE(d.def, d.max) << d.key;
    }
    EXPECT_EQ(headers, 9);
    EXPECT_EQ(ids.size(), 99u);
    EXPECT_EQ(*ids.begin(), 0);
    // With 99 distinct ids, a lowest of 0 and a highest of 98 leave no gap.
    EXPECT_EQ(*ids.rbegin(), 98);
}

TEST(CameraParamSet, DefaultsAreTheChaseCameraOfTheTable)
{
    YCameraParamSet s;
    s.SetDefaults();
    struct Case {
        int32_t id;
        float value;
    };
    for (const Case c : {Case{camp::kRigid, 0}, Case{camp::kDminx, 10}, Case{camp::kDmin, 20}, Case{camp::kDmax, 30},
                         Case{camp::kDmaxx, 40}, Case{camp::kP, 30}, Case{camp::kPx, 90}, Case{camp::kZoom, 60},
                         Case{camp::kRotateTargetInertia, 0.992f}, Case{camp::kCarVisible, 1}, Case{camp::kI, 0.5f},
                         Case{camp::kTiltFbI, 0.015f}, Case{95, 30}})
        EXPECT_FLOAT_EQ(s[c.id], c.value) << c.id;
}

TEST(CameraParamSet, NamesRunNormalTopDownAboveBackSpecialThenCamera)
{
    const char* const want[] = {"normal",    "top-down",  "above",    "back",
                                "special 0", "special 5", "camera 0", "camera 9"};
    // Set indices matching the names above: special n is 4 + n and camera n is 10 + n, so special
    // 5 is 9 and camera 9 is 19.
    const int32_t at[] = {0, 1, 2, 3, 4, 9, 10, 19};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(CameraName(at[i]), want[i]);
}

TEST(CameraParamSet, TheCountIsTenPlusTheClampedKeyAndValuesAreClamped)
{
    struct Case {
        const char* count;
        int32_t sets;
    };
    // The key is held to 1 to 10 and added to the ten fixed sets: 0 gives 11, 3 gives 13 and 40
    // gives 20. Without the key there are 20.
    for (const Case c : {Case{nullptr, 20}, Case{"0", 11}, Case{"3", 13}, Case{"40", 20}}) {
        YConfig cfg;
        if (c.count)
            cfg.SetString("cam", "count", c.count);
        // This section is set 10, which exists even at the smallest count of 11. Its 250 is out of
        // range while the 2 below is within it, so one value is clamped and the other kept.
        cfg.SetString2("cam", "camera 0", "DMAX", "250");
        cfg.SetString2("cam", "camera 0", "RIGID", "2");
        YCameraParamSets sets;
        sets.LoadCameraParamSets(cfg);
        EXPECT_EQ(sets.Count(), c.sets);
        EXPECT_FLOAT_EQ(sets.Set(10)[camp::kDmax], 100.0f) << "clamped to its maximum";
        EXPECT_FLOAT_EQ(sets.Set(10)[camp::kRigid], 2.0f);
        // Set 0 has no keys of its own here and keeps the default, so the values of camera 0 have
        // not spread to it.
        EXPECT_FLOAT_EQ(sets.Set(0)[camp::kDmax], 30.0f);
        // Missing keys are added with their defaults.
        EXPECT_EQ(cfg.GetFloat2("cam", "normal", "PX", -1.0f), 90.0f);
    }
}

}  // namespace
