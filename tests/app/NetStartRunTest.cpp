// A network game asked for on the command line, in two real processes run
// side by side (each on its own data copy and runtime folder, so each holds
// its own folder's lock): both reach the main menu, open their side once
// after its first reset, and leave through the exit question. A name that
// does not resolve ends the start before any window opens.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpPortProbe.h"

namespace {

/// Each game is killed after this long (both end by their scripts in about
/// 25 s): a stuck run fails with its output inside the test's time.
constexpr int kRunLimitMs = 90000;

// The intro skipped to the main menu, a pause, then Exit and its question's
// Yes, and the exit pictures (wall clock). The host pauses longer, so that
// its joiner leaves first.
std::string Script(int pauseMs)
{
    return "wait 1500\nkey 32\nwait 1500\nkey 32\nwait 2000\nkey 13\nwait " + std::to_string(pauseMs) +
           "\nmove 725 505\nwait 300\ndown\nup\nwait 1500\nkey 13\nwait 2500\nkey 32\nwait 1500\nkey 32\n";
}

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fputs(text.c_str(), f);
    return std::fclose(f) == 0;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<std::string> Args(const TempDir& data, std::vector<std::string> net)
{
    std::vector<std::string> a = {"-def", "dir=" + data.Path(), "-events", data.File("exit.txt")};
    a.insert(a.end(), net.begin(), net.end());
    return a;
}

}  // namespace

TEST(NetStartRun, AHostAndAJoinerOpenTheirSidesAfterTheMainMenusFirstReset)
{
    TempDir hostData, joinData, hostRuntime, joinRuntime;
    ASSERT_TRUE(CopyDemoData(hostData.Path()));
    ASSERT_TRUE(CopyDemoData(joinData.Path()));
    ASSERT_TRUE(WriteText(hostData.File("exit.txt"), Script(14000)));
    ASSERT_TRUE(WriteText(joinData.File("exit.txt"), Script(3000)));
    const std::string game = BuildTreePath() + "app/scrapvolt";
    ProgramRun joiner;
    const ProgramRun host =
        RunProgram(game, Args(hostData, {"-host", "27555", "-name", "Host Side"}), "",
                   DrawingRunEnv(hostRuntime.Path(), "x11"), kRunLimitMs, [&](pid_t) {
                       // The joiner starts once the host listens.
                       WaitForUdpPort(27555, 60000);
                       joiner = RunProgram(game, Args(joinData, {"-join", "localhost:27555", "-name", "Guest"}), "",
                                           DrawingRunEnv(joinRuntime.Path(), "x11"), kRunLimitMs);
                   });
    ASSERT_EQ(host.status, 0) << host.output;
    ASSERT_EQ(joiner.status, 0) << joiner.output;
    EXPECT_EQ(Count(host.output, "net: hosting a game on port 27555"), 1u) << host.output;
    EXPECT_EQ(Count(joiner.output, "net: joining 127.0.0.1:27555"), 1u) << joiner.output;
    // Opened after the main menu came up, not before.
    EXPECT_LT(host.output.find("menu: plane 3"), host.output.find("net: hosting")) << host.output;
}

TEST(NetStartRun, AJoinNameThatDoesNotResolveEndsTheStartWithAMessage)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    const ProgramRun r = RunProgram(BuildTreePath() + "app/scrapvolt",
                                    {"-def", "dir=" + data.Path(), "-join", "no-such-host.invalid:27461"}, "",
                                    DrawingRunEnv(runtime.Path(), "x11"), 60000);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot resolve \"no-such-host.invalid\""), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("menu: plane"), std::string::npos) << "no menu was shown";
}
