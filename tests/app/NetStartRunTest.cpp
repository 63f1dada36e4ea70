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
#include "tests/support/ScriptedGameRun.h"
#include "tests/support/TempDir.h"

namespace {

// The intro skipped to the main menu, then Exit and its question's Yes, and
// the exit pictures (fake clock: 130 ms a pass).
constexpr const char* kScript = R"(wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 3000
move 725 505
wait 300
down
up
wait 1500
key 13
wait 2500
key 32
wait 1500
key 32
)";

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(NetStartRun, AHostAndAJoinerOpenTheirSidesAfterTheMainMenusFirstReset)
{
    TempDir hostData, joinData, hostRuntime, joinRuntime;
    ASSERT_TRUE(CopyDemoData(hostData.Path()));
    ASSERT_TRUE(CopyDemoData(joinData.Path()));
    ASSERT_TRUE(WriteTextFile(hostData.File("exit.txt"), kScript));
    ASSERT_TRUE(WriteTextFile(joinData.File("exit.txt"), kScript));
    ProgramRun joiner;
    const ProgramRun host = RunScriptedGame(
        hostData, "exit.txt", hostRuntime, {"-host", "27555", "-name", "Host Side"}, 300000, [&](pid_t) {
            joiner = RunScriptedGame(joinData, "exit.txt", joinRuntime, {"-join", "localhost:27555", "-name", "Guest"},
                                     300000);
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
