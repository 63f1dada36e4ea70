// Two real processes on 127.0.0.1 under one display, each on its own data
// copy, runtime folder, driver and input script, on the wall clock; one
// hosts, the other joins by address. Two whole runs: the host's choice of
// mission and track reaching the client's track screen; and one race from
// the menus to the results serving the start, the car-state exchange, the
// client's input driving its car on the server, the end on both and the
// host's replay.
//
// In the race the host walks driver, course, track, car and ready screens
// and starts; on each computer the computer drives its own car from GO (the
// server's autopilot leaves the client's car alone: that car moves on the
// server only by the client's control records); after the results the
// host replays. Limits are generous: each process is killed after 240 s; a
// run is ended 3 s after its goal (25 s after both results files are
// written; the settings run after 40 s).
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/UdpPortProbe.h"

namespace {

constexpr int kRunLimitMs = 240000;
constexpr int kListenWaitMs = 60000;
constexpr uint16_t kPort = 27567;
constexpr uint16_t kSettingsPort = 27568;
/// The settings run is ended after this long.
constexpr int kSettingsRunMs = 40000;
/// Metres two processes' places of one car may differ at the results: the
/// client shows a car that still rolls a little behind the server.
constexpr double kPlaceTolerance = 3.0;
/// The client's car on the server, 10 s after GO, by the client's records.
constexpr double kMinInputMove = 20.0;
constexpr double kMinAnswersPerSecond = 10.0;
/// The race logs its cars every 1000 steps of 200 per second.
constexpr int kLogSteps = 1000;
/// How long the race run goes on after both results files are written:
/// the host's replay and its countdown.
constexpr int kReplayWaitMs = 25000;

const std::string kIntro = "wait 1500\nkey 32\nwait 1500\nkey 32\nwait 2000\nkey 13\n";

// Driver, course (the first mission), track (every computer goes on to
// the car choice), car, ready: the start. Then Enter every 5 s: nothing in
// the race; at its end the results go on to the play-again question, whose
// first answer replays.
std::string HostScript()
{
    std::string s =
        kIntro + "wait 3000\nkey 13\nwait 3000\nkey 13\nwait 6000\nkey 13\nwait 3000\nkey 13\nwait 6000\nkey 13\n";
    for (int i = 0; i < 40; ++i)
        s += "wait 5000\nkey 13\n";
    return s + "wait 200000\n";
}

// Enter every 2.5 s takes the client past its car screen (on the track and
// ready screens a client's Enter does nothing).
std::string ClientScript()
{
    std::string s = kIntro;
    for (int i = 0; i < 10; ++i)
        s += "wait 2500\nkey 13\n";
    return s + "wait 200000\n";
}

bool DataFor(const TempDir& data, const std::string& name, int id, const std::string& script)
{
    return CopyDemoDataWithDriver(data, name, id, script);
}

std::vector<std::string> Args(const TempDir& data, std::vector<std::string> more)
{
    std::vector<std::string> a = {"-def",     "dir=" + data.Path(),     "-events", data.File("events.txt"),
                                  "-results", data.File("results.json")};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

struct CarPlace {
    int step = 0;
    double x = 0, y = 0, z = 0;
    bool here = false;
};

/// "net: WHEN at step S: car ID/L at X Y Z" lines of one kind, by car.
std::map<std::string, std::vector<CarPlace>> CarLines(const std::string& log, const std::string& when)
{
    std::map<std::string, std::vector<CarPlace>> out;
    const std::regex line("net: " + when +
                          " at step (\\d+): car ([0-9a-f]{8}/\\d) at (\\S+) (\\S+) (\\S+)( \\(driven here\\))?");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        out[m[2]].push_back({std::atoi(m[1].str().c_str()), std::atof(m[3].str().c_str()),
                             std::atof(m[4].str().c_str()), std::atof(m[5].str().c_str()), m[6].matched});
    }
    return out;
}

/// Both logs name both cars at GO, at one step after 0 (written to step).
void ExpectGoAtOneStep(const std::string& host, const std::string& client, int* step)
{
    const auto hostGo = CarLines(host, "go"), clientGo = CarLines(client, "go");
    ASSERT_EQ(hostGo.size(), 2u) << host;
    ASSERT_EQ(clientGo.size(), 2u) << client;
    *step = hostGo.begin()->second.back().step;
    EXPECT_GT(*step, 0);
    for (const auto& [car, places] : clientGo)
        EXPECT_EQ(places.back().step, *step) << car;
}

double Distance(const CarPlace& a, const CarPlace& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

/// A log up to its first results screen, and what follows it.
std::pair<std::string, std::string> SplitAtResults(const std::string& log)
{
    const size_t at = log.find("menu: plane 7 ");
    return at == std::string::npos ? std::make_pair(log, std::string())
                                   : std::make_pair(log.substr(0, at), log.substr(at));
}

/// The last "menu: track plane: ..." line.
std::string LastTrackPlane(const std::string& log)
{
    const std::string tag = "menu: track plane: ";
    const size_t at = log.rfind(tag);
    return at == std::string::npos ? std::string() : log.substr(at + tag.size(), log.find('\n', at) - at - tag.size());
}

struct FinalRecord {
    int status = -1, laps = -1, place = -1;
};

/// The results file's records by driver name.
std::map<std::string, FinalRecord> ReadResults(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    const std::string s = text.str();
    std::map<std::string, FinalRecord> out;
    const std::regex record("\"name\": \"([^\"]*)\".*?\"status\": (-?\\d+), \"place\": (-?\\d+).*?\"laps\": (-?\\d+)");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), record); it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = {std::atoi((*it)[2].str().c_str()), std::atoi((*it)[4].str().c_str()),
                         std::atoi((*it)[3].str().c_str())};
    return out;
}

/// The host and the joiner side by side (each one's output drained as it
/// comes); both are ended 3 s after ended() holds, or at their limit.
struct PairRun {
    ProgramRun host, joiner;
};

PairRun RunPair(const TempDir& hostData, const TempDir& joinData, const std::string& hostRuntime,
                const std::string& joinRuntime, uint16_t port, const std::function<bool()>& ended)
{
    const std::string game = BuildTreePath() + "app/scrapvolt";
    std::atomic<pid_t> hostPid{0}, joinPid{0};
    std::atomic<bool> hostDone{false}, ending{false};
    PairRun r;
    std::thread joinThread, endThread;
    r.host = RunProgramOnce(
        game, Args(hostData, {"-host", std::to_string(port), "-autopilot", "0"}), "", DrawingRunEnv(hostRuntime, "x11"),
        kRunLimitMs, [&](pid_t pid) {
            hostPid = pid;
            joinThread = std::thread([&] {
                // A host that never listens, or a run already ended, gets
                // no joiner (which would run to its limit alone).
                if (!WaitForUdpPort(port, kListenWaitMs) || ending || hostDone)
                    return;
                r.joiner = RunProgramOnce(
                    game, Args(joinData, {"-join", "127.0.0.1:" + std::to_string(port), "-autopilot", "0"}), "",
                    DrawingRunEnv(joinRuntime, "x11"), kRunLimitMs, [&](pid_t j) { joinPid = j; });
            });
            endThread = std::thread([&] {
                while (!hostDone && !ended())
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (hostDone)
                    return;
                ending = true;
                std::this_thread::sleep_for(std::chrono::seconds(3));
                for (pid_t p : {hostPid.load(), joinPid.load()})
                    if (p > 0)
                        kill(p, SIGTERM);
            });
        });
    hostDone = true;
    joinThread.join();
    endThread.join();
    return r;
}

}  // namespace

TEST(NetRaceRun, TheHostsChoiceOfMissionAndTrackReachesTheClientsTrackScreen)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    ASSERT_FALSE(PortTaken(kSettingsPort)) << "port " << kSettingsPort << " is in use";
    TempDir hostData, joinData, hostRuntime, joinRuntime;
    // The host takes the second mission on to the track screen; the client
    // waits on its own track screen.
    ASSERT_TRUE(DataFor(hostData, "Hostdriver", 301,
                        kIntro + "wait 3000\nkey 13\nwait 3000\nkey 40\nwait 1000\nkey 13\nwait 200000\n"));
    ASSERT_TRUE(DataFor(joinData, "Guestdriver", 302, kIntro + "wait 200000\n"));
    const auto start = std::chrono::steady_clock::now();
    const PairRun r = RunPair(hostData, joinData, hostRuntime.Path(), joinRuntime.Path(), kSettingsPort, [&] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kSettingsRunMs);
    });
    const std::string hostChoice = LastTrackPlane(r.host.output);
    EXPECT_EQ(hostChoice, "mission 1, track \"loop\" variant 1") << r.host.output;
    EXPECT_EQ(LastTrackPlane(r.joiner.output), hostChoice) << r.joiner.output;
    EXPECT_NE(r.joiner.output.find("menu: plane 12 PLANE_MM_TRACK"), std::string::npos) << r.joiner.output;
}

TEST(NetRaceRun, HostAndClientGoFromTheMenusThroughOneRaceToTheResults)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    ASSERT_FALSE(PortTaken(kPort)) << "port " << kPort << " is in use";
    TempDir hostData, joinData, hostRuntime, joinRuntime;
    ASSERT_TRUE(DataFor(hostData, "Hostdriver", 301, HostScript()));
    ASSERT_TRUE(DataFor(joinData, "Guestdriver", 302, ClientScript()));
    const std::string hostResults = hostData.File("results.json"), joinResults = joinData.File("results.json");
    std::chrono::steady_clock::time_point written{};
    const PairRun r = RunPair(hostData, joinData, hostRuntime.Path(), joinRuntime.Path(), kPort, [&] {
        if (written == std::chrono::steady_clock::time_point{}) {
            if (std::filesystem::exists(hostResults) && std::filesystem::exists(joinResults))
                written = std::chrono::steady_clock::now();
            return false;
        }
        return std::chrono::steady_clock::now() - written > std::chrono::milliseconds(kReplayWaitMs);
    });
    const auto [h, hostReplay] = SplitAtResults(r.host.output);
    const auto [c, clientReplay] = SplitAtResults(r.joiner.output);

    // The start: GO on both at the same step.
    int goStep = -1;
    ExpectGoAtOneStep(h, c, &goStep);
    if (HasFatalFailure())
        return;
    const auto hostGo = CarLines(h, "go"), clientGo = CarLines(c, "go");
    EXPECT_NE(h.find("\"GO!\""), std::string::npos);
    EXPECT_NE(c.find("\"GO!\""), std::string::npos);

    // Input: the client's car, by the client's records alone, moved on the
    // server.
    std::string clientCar;
    for (const auto& [car, places] : clientGo)
        if (places.back().here)
            clientCar = car;
    ASSERT_FALSE(clientCar.empty()) << c;
    const auto hostRace = CarLines(h, "race");
    const CarPlace* later = nullptr;
    if (hostRace.count(clientCar))
        for (const CarPlace& p : hostRace.at(clientCar))
            if (p.step == goStep + 2 * kLogSteps)
                later = &p;
    ASSERT_NE(later, nullptr) << h;
    EXPECT_GT(Distance(hostGo.at(clientCar).back(), *later), kMinInputMove) << h;

    // The exchange: the server's car states at 10 Hz or more, and both
    // computers end with every car at the same place.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(c, m, std::regex("net: results: (\\d+) car-state answers in (\\d+) ms"))) << c;
    const double answers = std::atof(m[1].str().c_str()), ms = std::atof(m[2].str().c_str());
    ASSERT_GT(ms, 10000.0);
    EXPECT_GE(answers * 1000.0 / ms, kMinAnswersPerSecond);
    const auto hostEnd = CarLines(h, "results"), clientEnd = CarLines(c, "results");
    ASSERT_EQ(hostEnd.size(), 2u) << h;
    ASSERT_EQ(clientEnd.size(), 2u) << c;
    for (const auto& [car, places] : hostEnd) {
        ASSERT_TRUE(clientEnd.count(car)) << car;
        EXPECT_LT(Distance(places.front(), clientEnd.at(car).front()), kPlaceTolerance) << car;
    }

    // The end: both show the results with both drivers; the server's own
    // car finished, and both computers booked every car's status, laps and
    // place alike.
    const auto hostRecords = ReadResults(hostResults);
    const auto clientRecords = ReadResults(joinResults);
    ASSERT_EQ(hostRecords.size(), 2u);
    ASSERT_EQ(clientRecords.size(), 2u);
    for (const char* name : {"Hostdriver", "Guestdriver"}) {
        ASSERT_TRUE(hostRecords.count(name) && clientRecords.count(name)) << name;
        EXPECT_EQ(clientRecords.at(name).status, hostRecords.at(name).status) << name;
        EXPECT_EQ(clientRecords.at(name).laps, hostRecords.at(name).laps) << name;
        EXPECT_EQ(clientRecords.at(name).place, hostRecords.at(name).place) << name;
    }
    EXPECT_EQ(hostRecords.at("Hostdriver").status, 3);

    // The host's replay: the race again on both, GO at one step.
    int againStep = -1;
    ExpectGoAtOneStep(hostReplay, clientReplay, &againStep);
}
