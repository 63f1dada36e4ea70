// The stored whole race: the quick race on the demo data as it is, every car
// on autopilot from GO, on the fake clock with a fixed seed. Its results file
// must match tests/baseline/race-results.json byte for byte, so a change that
// should leave the race alone can show that it does.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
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

TEST(RaceBaseline, TheDemoRaceEndsWithTheStoredResults)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const std::string game = BuildTreePath() + "app/scrapvolt";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << game << " is not built";
    // The build copies the stored file beside the test programs.
    const std::string stored = ReadAll(BuildTreePath() + "tests/baseline/race-results.json");
    ASSERT_FALSE(stored.empty()) << "no stored results";

    TempDir data, runtime, out;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    const std::string results = out.File("results.json");
    const ProgramRun r = RunProgram(game,
                                    {"-def", "dir=" + data.Path(), "-race", "-fakeclock", "130", "-seed", "7",
                                     "-autopilot", "0", "-results", results, "-quitafter", "40000"},
                                    "", DrawingRunEnv(runtime.Path(), "x11"), 240000);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadAll(results), stored) << "the race went otherwise than the stored one";
}

}  // namespace
