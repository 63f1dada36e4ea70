// Two real processes on 127.0.0.1 under one display, each on its own data
// copy, runtime folder, driver, port choice and input script, on the wall
// clock: one hosts, the other joins it by address. The limits are generous
// (a run is killed after 120 s); the join itself must take under 2 s.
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

constexpr int kRunLimitMs = 120000;
constexpr int kListenWaitMs = 60000;
constexpr int kJoinLimitMs = 2000;
constexpr uint16_t kPort = 27563;

// The intro skipped to the main menu, a pause of pauseMs with the game
// open, then Exit, its question's Yes and the exit pictures.
std::string Script(int pauseMs)
{
    return "wait 1500\nkey 32\nwait 1500\nkey 32\nwait 2000\nkey 13\nwait " + std::to_string(pauseMs) +
           "\nmove 725 505\nwait 300\ndown\nup\nwait 1500\nkey 13\nwait 2500\nkey 32\nwait 1500\nkey 32\n";
}

/// A data copy whose only human driver is name.
bool DataFor(const TempDir& data, const std::string& name, int id, int pauseMs)
{
    return CopyDemoDataWithDriver(data, name, id, Script(pauseMs));
}

std::vector<std::string> Args(const TempDir& data, std::vector<std::string> net)
{
    std::vector<std::string> a = {"-def", "dir=" + data.Path(), "-events", data.File("events.txt")};
    a.insert(a.end(), net.begin(), net.end());
    return a;
}

/// The milliseconds of "net: joined the server in N ms", -1 without it.
int JoinMs(const std::string& output)
{
    const std::string mark = "net: joined the server in ";
    const size_t at = output.find(mark);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + mark.size());
}

}  // namespace

TEST(NetSessionRun, AClientJoinsAHostByAddressAndBothListBothDrivers)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    ASSERT_FALSE(PortTaken(kPort)) << "port " << kPort << " is in use";
    TempDir hostData, joinData, hostRuntime, joinRuntime;
    ASSERT_TRUE(DataFor(hostData, "Hostdriver", 301, 14000));
    ASSERT_TRUE(DataFor(joinData, "Guestdriver", 302, 5000));
    const std::string game = BuildTreePath() + "app/scrapvolt";
    ProgramRun joiner;
    const ProgramRun host =
        RunProgram(game, Args(hostData, {"-host", std::to_string(kPort), "-name", "Host Side"}), "",
                   DrawingRunEnv(hostRuntime.Path(), "x11"), kRunLimitMs, [&](pid_t) {
                       // The joiner starts once the host listens.
                       WaitForUdpPort(kPort, kListenWaitMs);
                       joiner = RunProgram(game, Args(joinData, {"-join", "127.0.0.1:" + std::to_string(kPort)}), "",
                                           DrawingRunEnv(joinRuntime.Path(), "x11"), kRunLimitMs);
                   });
    EXPECT_EQ(host.status, 0) << host.output;
    EXPECT_EQ(joiner.status, 0) << joiner.output;
    const int joinMs = JoinMs(joiner.output);
    EXPECT_GE(joinMs, 0) << joiner.output;
    EXPECT_LT(joinMs, kJoinLimitMs) << joiner.output;
    for (const std::string* out : {&host.output, static_cast<const std::string*>(&joiner.output)})
        EXPECT_NE(out->find("net: players: \"Hostdriver\", \"Guestdriver\""), std::string::npos) << *out;
}
