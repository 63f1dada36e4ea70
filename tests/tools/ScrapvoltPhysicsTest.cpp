// scrapvolt-physics run as a user runs it: a crate dropped 4 m over the
// arena's floor falls, settles face down and is asleep by 4 s; the level's
// own crates sleep throughout; bad arguments are refused.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoLevels.h"

namespace {

// Drives the physics tool as a separate process on demo objects and levels that the fixture writes
// into a temporary folder for each test. The drop test cuts the csv table out of the captured
// output, has ParseCsv turn it into Row values, and follows the dropped crate and the level's
// crates through them in time order. The argument test looks at the exit status alone.
std::string PhysicsPath() { return BuildTreePath() + "tools/scrapvolt-physics"; }

struct Row {
    float time = 0;
    std::string name;
    float pos[3] = {};
    float speed = 0;
    int asleep = 0;
};

std::vector<Row> ParseCsv(const std::string& out)
{
    std::vector<Row> rows;
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            f.push_back(cell);
        // Lines without exactly eight fields are passed over, so other text among the rows never
        // reaches stof, which throws on a cell that is no number.
        if (f.size() != 8)
            continue;
        Row r;
        r.time = std::stof(f[0]);
        r.name = f[1];
        for (int k = 0; k < 3; ++k)
            r.pos[k] = std::stof(f[2 + k]);
        r.speed = std::stof(f[5]);
        // Field 6, the spin, is not kept; asleep is the eighth and last column.
        r.asleep = std::stoi(f[7]);
        rows.push_back(r);
    }
    return rows;
}

class PhysicsToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the program or its data.
        ASSERT_EQ(access(PhysicsPath().c_str(), X_OK), 0) << PhysicsPath() << " is not built";
        ASSERT_TRUE(WriteDemoObjects(dir.Path()));
        ASSERT_TRUE(WriteDemoLevels(dir.Path()));
    }
    TempDir dir;
};

}  // namespace

TEST_F(PhysicsToolTest, ADroppedCrateIsAsleepByFourSeconds)
{
    const ProgramRun r = RunProgram(
        PhysicsPath(), {dir.Path(), "arena", "-drop", "crate", "0,0,4", "-seconds", "5", "-csv"}, dir.Path(), {});
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t header = r.output.find("time,name,x,y,z,speed,spin,asleep\n");
    ASSERT_NE(header, std::string::npos) << r.output;
    // ParseCsv drops its first line unread, so the text handed to it must begin exactly at the
    // header.
    const std::vector<Row> rows = ParseCsv(r.output.substr(header));
    float asleepAt = -1, lastTime = -1;
    Row last;
    int levelCrates = 0;
    for (const Row& row : rows) {
        for (float p : row.pos)
            ASSERT_TRUE(std::isfinite(p)) << row.name << " at " << row.time;
        if (row.name != "crate 1001") {
            EXPECT_EQ(row.asleep, 1) << row.name << " woke at " << row.time;
            // Each level crate has one row at time 0, so counting those rows counts crates, not
            // samples.
            levelCrates += row.time == 0.0f;
            continue;
        }
        if (row.time < 2.0f) {
            EXPECT_EQ(row.asleep, 0) << "rested in mid-air at " << row.time;
        }
        if (row.asleep && asleepAt < 0)
            asleepAt = row.time;
        // For example, asleep at 2.5, awake at 2.6 and asleep again from 3.0 leaves asleepAt at
        // 3.0.
        if (!row.asleep)
            asleepAt = -1;  // it must stay asleep once it sleeps
        lastTime = row.time;
        last = row;
    }
    EXPECT_EQ(levelCrates, 8);
    EXPECT_NEAR(lastTime, 5.0f, 1e-3f);
    // It is still -1 if the crate never slept or ended awake, and -1 would pass the upper bound
    // below, so this check has to come first.
    ASSERT_GE(asleepAt, 0.0f);
    EXPECT_LE(asleepAt, 4.0f);
    EXPECT_NEAR(last.pos[2], 0.6f, 0.01f);
}

TEST_F(PhysicsToolTest, BadArgumentsAreRefused)
{
    struct {
        const char* name;
        std::vector<std::string> args;
    } rows[] = {
        {"no level", {dir.Path()}},
        {"unknown level", {dir.Path(), "nowhere"}},
        {"unknown object", {dir.Path(), "arena", "-drop", "anvil", "0,0,4"}},
        {"short placement", {dir.Path(), "arena", "-drop", "crate", "0,4"}},
        {"trailing comma", {dir.Path(), "arena", "-drop", "crate", "0,0,4,"}},
        {"not a number", {dir.Path(), "arena", "-drop", "crate", "0,x,4"}},
        {"negative seconds", {dir.Path(), "arena", "-seconds", "-1"}},
        {"unknown option", {dir.Path(), "arena", "-fast"}},
    };
    // A wrong status does not stop the loop: the remaining rows still run, and the trace names the
    // one that failed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramRun r = RunProgram(PhysicsPath(), row.args, dir.Path(), {});
        EXPECT_EQ(r.status, 1) << r.output;
    }
}
