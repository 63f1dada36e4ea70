// scrapvolt-inputprobe run as a user runs it: the built program, its
// output read through a pipe.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

std::string ProbePath() { return BuildTreePath() + "tools/scrapvolt-inputprobe"; }

// videoDriver must not be empty: the run would then unset SDL_VIDEODRIVER instead of setting it.
void ExpectProbeRuns(const char* videoDriver)
{
    // The assertion returns from here, so an unbuilt probe gives this message rather than the
    // child's exit status 127.
    ASSERT_EQ(access(ProbePath().c_str(), X_OK), 0) << ProbePath() << " is not built";
    TempDir dir;
    // The default limit of 30 s applies; a probe killed at it reports status -1 and, being under a
    // minute, is not run again.
    const ProgramRun r =
        RunProgram(ProbePath(), {"-seconds", "0.6", "-virtual", "pad"}, dir.Path(), {{"SDL_VIDEODRIVER", videoDriver}});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("cannot open the window"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("controllers: 1\n  0: \"Probe Controller\" pad"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("control set 0 \"Keyboard 1\", controller 0"), std::string::npos) << r.output;
    // The virtual pad's sweep reaches the readings.
    EXPECT_NE(r.output.find("\naxes "), std::string::npos) << r.output;
    // The leading newline ties the match to the start of a line.
    EXPECT_NE(r.output.find("\nactions "), std::string::npos) << r.output;
}

TEST(InputProbe, RunsOnTheDummyVideoDriver) { ExpectProbeRuns("dummy"); }

TEST(InputProbe, OpensItsWindowOnAnXDisplay)
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, and the skip returns before the probe starts.
    if (!display || !*display)
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    ExpectProbeRuns("x11");
}

}  // namespace
