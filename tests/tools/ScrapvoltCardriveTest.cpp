// scrapvolt-cardrive run as a user runs it: the demo car on the demo loop
// at full throttle goes up its gears with its wheels on the ground; a
// script changes the inputs on time; bad arguments are refused.
#include <cmath>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoLevels.h"

namespace {

std::string CardrivePath() { return BuildTreePath() + "tools/scrapvolt-cardrive"; }

/// The csv lines under the header, split into fields.
std::vector<std::vector<float>> ParseCsv(const std::string& out)
{
    std::vector<std::vector<float>> rows;
    const size_t header = out.find("time,car,x,y,z,speed,gear,rpm,clutch");
    if (header == std::string::npos)
        return rows;
    std::istringstream in(out.substr(header));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<float> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            f.push_back(std::stof(cell));
        if (f.size() == 25)
            rows.push_back(f);
    }
    return rows;
}

class CardriveToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(CardrivePath().c_str(), X_OK), 0) << CardrivePath() << " is not built";
        ASSERT_TRUE(WriteDemoObjects(dir.Path()));
        ASSERT_TRUE(WriteDemoLevels(dir.Path()));
    }
    /// The whole demo data set (configuration files with the car catalogue too).
    void CopyDemoData() { ASSERT_TRUE(::CopyDemoData(dir.Path())); }
    TempDir dir;
};

}  // namespace

TEST_F(CardriveToolTest, FullThrottleGoesUpTheGears)
{
    const ProgramRun r =
        RunProgram(CardrivePath(), {dir.Path(), "loop", "-throttle", "1", "-seconds", "4", "-csv"}, dir.Path(), {});
    ASSERT_EQ(r.status, 0) << r.output;
    // The loop's walls and pit building carry portals, a class the tool has.
    EXPECT_EQ(r.output.find("is not built yet"), std::string::npos) << r.output;
    const auto rows = ParseCsv(r.output);
    ASSERT_EQ(rows.size(), 81u);  // every 0.05 s from 0 to 4
    int highest = 0, down = 0;
    for (const auto& row : rows) {
        for (float f : row)
            ASSERT_TRUE(std::isfinite(f));
        highest = std::max(highest, static_cast<int>(row[6]));
        for (int k = 0; k < 4; ++k)
            down += row[10 + 4 * k] != 0.0f;
    }
    EXPECT_GE(highest, 2);
    EXPECT_GT(rows.back()[5], 10.0f);  // speed
    EXPECT_GT(down, 4 * 81 * 3 / 4);   // mostly on its wheels
}

TEST_F(CardriveToolTest, ScriptAndSeveralCars)
{
    const ProgramRun r = RunProgram(
        CardrivePath(), {dir.Path(), "loop", "-cars", "3", "-script", "0:1,0,0;2:0,1,0", "-seconds", "3", "-csv"},
        dir.Path(), {});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto rows = ParseCsv(r.output);
    ASSERT_EQ(rows.size(), 3u * 61u);
    float peak = 0.0f;
    for (const auto& row : rows)
        if (row[1] == 0.0f)
            peak = std::max(peak, row[5]);
    EXPECT_GT(peak, 5.0f);
    EXPECT_LT(rows[rows.size() - 3][5], peak);  // braking since 2 s
}

TEST_F(CardriveToolTest, CarsOfTheCatalogueDriveTheirObject)
{
    CopyDemoData();
    const ProgramRun r =
        RunProgram(CardrivePath(), {dir.Path(), "loop", "-car", "volt", "-seconds", "1", "-csv"}, dir.Path(), {});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ParseCsv(r.output).size(), 21u);
    // Every class of the demo car's object file is built (its emitters too).
    EXPECT_EQ(r.output.find("democar.y: class"), std::string::npos) << r.output;
}

TEST_F(CardriveToolTest, BadArgumentsAreRefused)
{
    struct {
        const char* name;
        std::vector<std::string> args;
    } rows[] = {
        {"no level", {dir.Path()}},
        {"unknown level", {dir.Path(), "nowhere"}},
        {"unknown car", {dir.Path(), "loop", "-car", "anvil"}},
        {"car without wheels", {dir.Path(), "loop", "-car", "crate"}},
        {"throttle 0.5", {dir.Path(), "loop", "-throttle", "0.5"}},
        {"steer beyond 1", {dir.Path(), "loop", "-steer", "1.5"}},
        {"no cars", {dir.Path(), "loop", "-cars", "0"}},
        {"bad script", {dir.Path(), "loop", "-script", "1:1,0"}},
        {"negative seconds", {dir.Path(), "loop", "-seconds", "-1"}},
        {"unknown option", {dir.Path(), "loop", "-fast"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramRun r = RunProgram(CardrivePath(), row.args, dir.Path(), {});
        EXPECT_EQ(r.status, 1) << r.output;
    }
}
