// The "ai" section and the manager's directories: defaults for missing keys
// (added to the store), values clamped to their rows' ranges, the graph
// skip bounds, the directory separators; the demo data's own values.
#include "ai/YAiParams.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "ai/YAiManager.h"
#include "ai/YDriveRecord.h"
#include "core/YConfig.h"
#include "core/YPathVars.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/routes/DemoAi.h"

namespace {

TEST(YAiParams, TableHasItsRowsAndDefaults)
{
    int headers = 0, values = 0;
    bool seen[aip::kCount] = {};
    for (const YParamDesc& r : kAiParamTable) {
        if (r.kind == kParamHeader) {
            ++headers;
            continue;
        }
        ++values;
        ASSERT_GE(r.id, 0);
        ASSERT_LT(r.id, aip::kCount);
        EXPECT_FALSE(seen[r.id]) << r.key;
        seen[r.id] = true;
        EXPECT_GE(r.def, r.min) << r.key;
        EXPECT_LE(r.def, r.max) << r.key;
    }
    EXPECT_EQ(headers, 8);
    EXPECT_EQ(values, 53);
    EXPECT_FALSE(seen[6]);
}

TEST(YAiParams, ManagerReadsClampedValuesAndAddsMissingKeys)
{
    YConfig cfg;
    cfg.SetFloat("ai", "RS_MIN_SPEED", 50.0f);   // 1..20
    cfg.SetFloat("ai", "RESCUE_ZANGLE", -3.0f);  // -1..1
    cfg.SetFloat("ai", "WEAPONS", 0.0f);
    YAiManager ai;
    ai.LoadParams(cfg);
    EXPECT_EQ(ai.Param(aip::kRsMinSpeed), 20.0f);
    EXPECT_EQ(ai.Param(aip::kRescueZAngle), -1.0f);
    EXPECT_EQ(ai.Param(aip::kWeapons), 0.0f);
    EXPECT_EQ(ai.Param(aip::kRouteDist1), 25.0f);
    EXPECT_EQ(cfg.GetFloat("ai", "ROUTE_DIST_1", -1.0f), 25.0f);
}

TEST(YAiParams, DirectoriesAndGraphSkip)
{
    TempDir dir;
    struct Case {
        const char* path;
        int skip;
        std::string wantDir;
        int wantSkip;
    };
    const Case cases[] = {
        {"x", 0, dir.Path() + "/x\\", 1},
        {"y/", 5000, dir.Path() + "/y/", 1000},
        {"", 20, "", 20},
    };
    for (const Case& c : cases) {
        YConfig cfg;
        YPathVars vars;
        const std::string path = *c.path ? dir.Path() + "/" + c.path : "";
        cfg.SetString("aigraph", "path", path.c_str());
        cfg.SetInt("aigraph", "skip", c.skip);
        YAiManager ai;
        ai.SetupDirectories(cfg, vars);
        EXPECT_EQ(ai.AiDir(), c.wantDir) << c.path;
        EXPECT_EQ(ai.graphSkip, c.wantSkip) << c.path;
    }
}

TEST(YAiParams, DemoDataHoldsTheDefaultsAndALapOfTheLoop)
{
    YConfig cfg;
    FillDemoAiConfig(cfg);
    // The defaults, but a car at a standstill is rescued (after 3 s, onto
    // the route when again within 20 s), and the look-ahead grows by 10 m
    // at 30 m/s.
    for (const YParamDesc& r : kAiParamTable) {
        if (r.kind == kParamHeader)
            continue;
        float want = r.def;
        if (std::string(r.key) == "RESCUE_TIME_NO_MOVE")
            want = 3.0f;
        else if (std::string(r.key) == "RESCUE_TIME_LAST_RESCUE")
            want = 20.0f;
        else if (std::string(r.key) == "ROUTE_DIST_0_AT_30MPS")
            want = 10.0f;
        EXPECT_EQ(cfg.GetFloat("ai", r.key, -99.0f), want) << r.key;
    }
    TempDir dir;
    ASSERT_TRUE(WriteDemoAi(dir.Path()));
    YDriveRecord run;
    YDriveBest best;
    ASSERT_TRUE(drivefile::Read(dir.Path() + "/sc/tm2_1_0_1.sc", true, run, best));
    EXPECT_EQ(run.Interval(), 20);
    ASSERT_GT(run.samples.size(), 100u);
    const float* a = run.samples.front().pos;
    const float* b = run.samples.back().pos;
    EXPECT_LT(std::hypot(a[0] - b[0], a[1] - b[1]), 3.0f);  // a closed lap
}

}  // namespace
