// Two real processes on 127.0.0.1 under one display, each on its own data
// copy, runtime folder, driver, port choice and input script, on the wall
// clock: one hosts, the other joins it by address in the menus; then the
// test stops, continues or kills one of them and reads both logs as they
// come. The session's silence limit is 2 s; the limits here are generous:
// a drop must show within 10 s of the silence's start and name a silence of
// 2 to 4 s, the join within 60 s, a whole run ends within 120 s.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/LiveProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpPortProbe.h"

namespace {

constexpr int kStartLimitMs = 60000;
constexpr int kNoticeLimitMs = 10000;
constexpr int kRunLimitMs = 120000;
constexpr int kSilenceMs = 2000;
constexpr int kSilenceLimitMs = 4000;

// The intro skipped to the main menu; with exitAfterMs, a pause of that
// long with the game open, then Exit, its question's Yes and the exit
// pictures.
std::string Script(int exitAfterMs)
{
    std::string s = "wait 1500\nkey 32\nwait 1500\nkey 32\nwait 2000\nkey 13\n";
    if (exitAfterMs > 0)
        s += "wait " + std::to_string(exitAfterMs) +
             "\nmove 725 505\nwait 300\ndown\nup\nwait 1500\nkey 13\nwait 2500\nkey 32\nwait 1500\nkey 32\n";
    return s;
}

/// A data copy whose only human driver is name.
bool DataFor(const TempDir& data, const std::string& name, int id, int exitAfterMs)
{
    return CopyDemoDataWithDriver(data, name, id, Script(exitAfterMs));
}

/// A host and a client that joined it.
struct Pair {
    TempDir hostData, joinData, hostRuntime, joinRuntime;
    LiveProgram host, joiner;
    size_t joinedAt = 0;  ///< the joiner's output after its join

    /// False (with a failure) when either does not start or the join does
    /// not happen.
    bool Start(uint16_t port, int hostExitAfterMs)
    {
        if (!DataFor(hostData, "Hostdriver", 301, hostExitAfterMs) || !DataFor(joinData, "Guestdriver", 302, 0)) {
            ADD_FAILURE() << "no data copies";
            return false;
        }
        const std::string game = BuildTreePath() + "app/scrapvolt";
        const std::string p = std::to_string(port);
        auto env = [](const TempDir& runtime) { return DrawingRunEnv(runtime.Path(), "x11"); };
        if (!host.Start(game,
                        {"-def", "dir=" + hostData.Path(), "-events", hostData.File("events.txt"), "-host", p, "-name",
                         "Host Side"},
                        env(hostRuntime))) {
            ADD_FAILURE() << "the host does not start";
            return false;
        }
        if (!WaitForUdpPort(port, kStartLimitMs)) {
            ADD_FAILURE() << "the host never listens\n" << host.Output();
            return false;
        }
        // The client answers its boxes with their first button.
        auto joinEnv = env(joinRuntime);
        joinEnv.emplace_back("SCRAPVOLT_PLANEBOX", "0");
        if (!joiner.Start(game,
                          {"-def", "dir=" + joinData.Path(), "-events", joinData.File("events.txt"), "-join",
                           "127.0.0.1:" + p, "-name", "Guest Side"},
                          joinEnv)) {
            ADD_FAILURE() << "the joiner does not start";
            return false;
        }
        joinedAt = joiner.WaitFor("net: joined the server in ", kStartLimitMs, {&host});
        if (joinedAt == std::string::npos || host.WaitFor("net: players: \"Hostdriver\", \"Guestdriver\"",
                                                          kNoticeLimitMs, {&joiner}) == std::string::npos) {
            ADD_FAILURE() << "no join\n--- host\n" << host.Output() << "\n--- joiner\n" << joiner.Output();
            return false;
        }
        return true;
    }
    std::string Logs() const { return "\n--- host\n" + host.Output() + "\n--- joiner\n" + joiner.Output(); }
};

/// The number after text in output from position from, -1 without it.
int NumberAfter(const std::string& output, const std::string& text, size_t from = 0)
{
    const size_t at = output.find(text, from);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + text.size());
}

long MsSince(LiveProgram::Clock::time_point t)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(LiveProgram::Clock::now() - t).count());
}

}  // namespace

TEST(NetLivenessRun, AStoppedClientIsDroppedComesBackOnItsRecordsAndHearsTheServerExit)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    constexpr uint16_t kPort = 27591;
    ASSERT_FALSE(PortTaken(kPort)) << "port " << kPort << " is in use";
    Pair run;
    // The host leaves by its menu 45 s after its main menu.
    ASSERT_TRUE(run.Start(kPort, 45000));

    // Stopped: the server drops it after its silence limit.
    run.joiner.Signal(SIGSTOP);
    const auto stopped = LiveProgram::Clock::now();
    const std::string dropped = "net: client \"Guest Side\" dropped after ";
    const size_t dropAt = run.host.WaitFor(dropped, kNoticeLimitMs, {});
    const long seenMs = MsSince(stopped);
    ASSERT_NE(dropAt, std::string::npos) << run.Logs();
    EXPECT_LT(seenMs, kNoticeLimitMs);
    const int silence = NumberAfter(run.host.Output(), dropped);
    EXPECT_GT(silence, kSilenceMs);
    EXPECT_LE(silence, kSilenceLimitMs);
    EXPECT_NE(run.host.WaitFor("net: notice: Client Guest Side disconnected from server", kNoticeLimitMs, {}),
              std::string::npos)
        << run.Logs();

    // Continued: it hears it was dropped, its box asks to reconnect, the
    // answer brings it back on the records the server kept.
    run.joiner.Signal(SIGCONT);
    const size_t from = run.joiner.Output().size();
    EXPECT_NE(run.joiner.WaitFor("net: the server dropped this computer: Client Guest Side disconnected from server",
                                 kNoticeLimitMs, {&run.host}, from),
              std::string::npos)
        << run.Logs();
    EXPECT_NE(run.joiner.WaitFor("Player cannot connect to server. Do you want to reconnect?", kNoticeLimitMs,
                                 {&run.host}, from),
              std::string::npos)
        << run.Logs();
    const size_t back = run.host.WaitFor("net: client \"Guest Side\" came back on its kept records (1 of its players)",
                                         kNoticeLimitMs, {&run.joiner}, dropAt);
    ASSERT_NE(back, std::string::npos) << run.Logs();
    EXPECT_NE(run.host.WaitFor("net: players: \"Hostdriver\", \"Guestdriver\"", kNoticeLimitMs, {&run.joiner}, back),
              std::string::npos)
        << run.Logs();
    EXPECT_NE(run.joiner.WaitFor("net: players: \"Hostdriver\", \"Guestdriver\"", kNoticeLimitMs, {&run.host}, from),
              std::string::npos)
        << run.Logs();

    // The host's normal exit tells the client.
    EXPECT_EQ(run.host.WaitExit(kRunLimitMs, {&run.joiner}), 0) << run.Logs();
    EXPECT_NE(run.joiner.WaitFor("net: the server closed the game", kNoticeLimitMs, {}, from), std::string::npos)
        << run.Logs();
    EXPECT_NE(run.joiner.WaitFor("Server closed down!", kNoticeLimitMs, {}, from), std::string::npos) << run.Logs();
}

TEST(NetLivenessRun, AClientHearsAKilledServerGoSilent)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    constexpr uint16_t kPort = 27592;
    ASSERT_FALSE(PortTaken(kPort)) << "port " << kPort << " is in use";
    Pair run;
    ASSERT_TRUE(run.Start(kPort, 0));

    const size_t from = run.joiner.Output().size();
    run.host.Signal(SIGKILL);
    const auto killed = LiveProgram::Clock::now();
    run.host.WaitExit(kNoticeLimitMs, {});
    const std::string silent = "net: the server was silent for ";
    ASSERT_NE(run.joiner.WaitFor(silent, kNoticeLimitMs, {}, from), std::string::npos) << run.Logs();
    EXPECT_LT(MsSince(killed), kNoticeLimitMs);
    const int silence = NumberAfter(run.joiner.Output(), silent, from);
    EXPECT_GT(silence, kSilenceMs);
    EXPECT_LE(silence, kSilenceLimitMs);
    EXPECT_NE(
        run.joiner.WaitFor("Player cannot connect to server. Do you want to reconnect?", kNoticeLimitMs, {}, from),
        std::string::npos)
        << run.Logs();
}
