// The whole flow as a player walks it, on a fresh copy of the demo data
// with one script of keys: from the intro through the mode choice and the
// race screens to the ready-to-go table, a race on the autopilot, the
// results and the "Play Again" box back to the main menu; then a second
// start finds the driver with the mission passed. The results table is
// checked against the race's final records (-results) and the mission's
// requirements; chosen pixels of the ready-to-go and results screens that
// F3 saved.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/YApp.h"
#include "race/YMissionDesc.h"
#include "race/YRaceRules.h"
#include "tests/support/BmpImage.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"

namespace {

// Waits are on the fake clock (130 ms a pass); F3 (114) saves a frame.
constexpr const char* kIntro = R"(# intro: splash, title, then the demo notice closed
wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 1500
)";

// The mode choice: Single Player by Enter, Split Screen by a click on its
// button.
constexpr const char* kSingle = R"(key 13
wait 1000
)";
constexpr const char* kSplit = R"(move 534 335
wait 500
down
up
wait 1000
)";

// A new driver on the driver screen: its "New Driver" button, the name
// typed into the box; the first Enter ends the field's editing, the second
// is the box's OK, the third goes on with him.
std::string NewDriver(const char* name)
{
    return std::string("move 534 305\nwait 500\ndown\nup\nwait 1500\ntext ") + name +
           "\nwait 300\nkey 13\nwait 1000\nkey 13\nwait 1500\nkey 13\nwait 1000\n";
}

// The first mission and its track as offered.
constexpr const char* kMissionAndTrack = R"(key 13
wait 1000
key 13
wait 1000
)";

// The car screen: the car selector's next arrow (the second car), the
// colour selector's next arrow (its second colour), Enter.
constexpr const char* kSecondCar = R"(move 110 209
wait 500
down
up
wait 800
move 110 439
wait 500
down
up
wait 800
key 13
wait 1000
)";

// The car screen taken as offered.
constexpr const char* kFirstCar = R"(key 13
wait 1000
)";

// The ready-to-go table saved, then Next.
constexpr const char* kReady = R"(wait 500
key 114
wait 500
key 13
)";

// The race to its end, the results saved and a key, "Play Again"'s second
// button (Esc), then the exit question answered Yes and the exit pictures.
constexpr const char* kFromTheRace = R"(wait 170000
key 114
wait 500
key 32
wait 2500
key 27
wait 4000
key 27
wait 1500
key 13
wait 2500
key 32
wait 1500
key 32
)";

// A second start: Single Player, the driver screen saved, back to the mode
// choice and out through the exit question.
constexpr const char* kSecondStart = R"(wait 1500
key 32
wait 1500
key 32
wait 2000
key 13
wait 1500
key 13
wait 1500
key 114
wait 500
key 27
wait 1500
key 27
wait 1500
key 13
wait 2500
key 32
wait 1500
key 32
)";

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
    return static_cast<bool>(f);
}

std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<int> OpenedPlanes(const std::string& log)
{
    std::vector<int> ids;
    const std::string tag = "menu: plane ";
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
        ids.push_back(std::atoi(log.c_str() + at + tag.size()));
    return ids;
}

/// The results rows the screen logged: "N. NAME VERDICT".
std::vector<std::string> ResultRows(const std::string& log)
{
    std::vector<std::string> rows;
    const std::string tag = "menu: results ";
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
        const size_t from = at + tag.size();
        std::string row = log.substr(from, log.find('\n', from) - from);
        while (!row.empty() && (row.back() == ' ' || row.back() == '\r'))
            row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

/// The log's lines that hold text.
std::string Lines(const std::string& log, const char* text)
{
    std::string out;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        const size_t from = log.rfind('\n', at) + 1;
        out += log.substr(from, log.find('\n', at) - from + 1);
    }
    return out;
}

/// One car of the -results file.
struct Record {
    int carId = 0, status = 0, laps = 0, checkInLap = 0, carsDestroyed = 0, launchersDestroyed = 0,
        demolitionPoints = 0;
    float raceTime = 0, bonusTime = 0, fastestLap = 0, damage = 0;
    std::string name;
};

double Number(const std::string& obj, const char* key)
{
    const std::string k = std::string("\"") + key + "\": ";
    const size_t at = obj.find(k);
    return at == std::string::npos ? -1.0 : std::atof(obj.c_str() + at + k.size());
}

std::vector<Record> ReadRecords(const std::string& json)
{
    std::vector<Record> out;
    for (size_t at = json.find("{\"carId\""); at != std::string::npos; at = json.find("{\"carId\"", at + 1)) {
        const std::string obj = json.substr(at, json.find('}', at) - at);
        Record r;
        r.carId = static_cast<int>(Number(obj, "carId"));
        r.status = static_cast<int>(Number(obj, "status"));
        r.laps = static_cast<int>(Number(obj, "laps"));
        r.checkInLap = static_cast<int>(Number(obj, "checkInLap"));
        r.carsDestroyed = static_cast<int>(Number(obj, "carsDestroyed"));
        r.launchersDestroyed = static_cast<int>(Number(obj, "launchersDestroyed"));
        r.demolitionPoints = static_cast<int>(Number(obj, "demolitionPoints"));
        r.raceTime = static_cast<float>(Number(obj, "raceTime"));
        r.bonusTime = static_cast<float>(Number(obj, "bonusTime"));
        r.fastestLap = static_cast<float>(Number(obj, "fastestLap"));
        r.damage = static_cast<float>(Number(obj, "damage"));
        const size_t n = obj.find("\"name\": \"") + 9;
        r.name = obj.substr(n, obj.find('"', n) - n);
        out.push_back(r);
    }
    return out;
}

/// The first mission's values, read from the data copy's configuration.
struct Mission {
    int mode = -1, laps = 0;
    float lapTime = 0, reqTime = 0, reqLapCheck = 0, reqDestCars = 0, reqDestLaunchers = 0, reqPoints = 0, reqItems = 0;
    /// A lap race or a car fight without checkpoint, station or item
    /// requirements: the cases the rows below are worked out for.
    bool Plain() const
    {
        return (mode == kModeLap || mode == kModeDestroyCars || mode == kModeArena) && reqLapCheck == 0 &&
               reqDestLaunchers == 0 && reqItems == 0;
    }
};

Mission FirstMission(const std::string& dir)
{
    Mission m;
    yc = new YClass;
    {
        YApp app;
        const char* message = nullptr;
        if (yc->config.LoadForStartup(dir.c_str(), &message)) {
            app.session.missions.LoadMissions(app.DescMakerOf<YMissionDesc>());
            if (app.session.missions.Count() > 0) {
                const YMissionDesc& d = *static_cast<const YMissionDesc*>(app.session.missions.At(0));
                m.mode = d.IntValue(kMisGameMode);
                const int lapCount = d.IntValue(kMisLapCount);
                m.laps = lapCount < 1 ? 3 : lapCount;
                m.lapTime = d.Value(kMisLapTime);
                m.reqTime = d.Value(rulesmis::kReqTime);
                m.reqLapCheck = d.Value(rulesmis::kReqLapCheck);
                m.reqDestCars = d.Value(rulesmis::kReqDestCars);
                m.reqDestLaunchers = d.Value(rulesmis::kReqDestLaunchers);
                m.reqPoints = d.Value(rulesmis::kReqPoints);
                m.reqItems = d.Value(rulesmis::kReqItems);
                if (d.IntValue(kMisElimination) != 0)
                    m.mode = -1;
            }
        }
    }
    delete yc;
    yc = nullptr;
    return m;
}

/// Whether the car finished and met every requirement of the mission.
bool Passes(const Record& r, const Mission& m)
{
    bool passed = r.status == 3 && r.carsDestroyed >= m.reqDestCars;
    if (m.mode == kModeLap)
        return passed && r.laps >= m.laps && (m.reqTime == 0 || r.raceTime <= m.reqTime);
    return passed && (m.reqPoints <= 0 || r.demolitionPoints >= m.reqPoints) &&
           (m.reqTime == 0 || m.lapTime != 0 || r.raceTime <= m.reqTime);
}

/// Whether the booked record passes the mission, as the mission states
/// count it: every requirement above 0 met, finished or not.
bool RecordPasses(const Record& r, const Mission& m)
{
    const int points = m.mode == kModeLap ? 0 : r.demolitionPoints;
    return (m.reqTime == 0 || r.raceTime <= m.reqTime) && r.carsDestroyed >= m.reqDestCars &&
           (m.reqPoints <= 0 || points >= m.reqPoints) && (m.reqTime > 0 || m.reqDestCars > 0 || m.reqPoints > 0);
}

/// The rows the results screen must show. Finished cars first; a lap race
/// then by laps and checkpoints, race time, fastest lap; a car fight by the
/// demolition points when required, the wrecks, the race time; then damage
/// and creation.
std::vector<std::string> ExpectedRows(std::vector<Record> cars, const Mission& m)
{
    const bool lap = m.mode == kModeLap;
    std::sort(cars.begin(), cars.end(), [&](const Record& a, const Record& b) {
        auto key = [&](const Record& r) {
            const float left = m.lapTime != 0 ? -(r.bonusTime + m.lapTime - r.raceTime) : 0.0f;
            const float timeFirst = lap && m.reqTime != 0 ? r.raceTime : 0.0f;
            return lap ? std::make_tuple(r.status != 3, -r.laps, -r.checkInLap,
                                         m.reqDestCars != 0 ? -r.carsDestroyed : 0, timeFirst, left, r.raceTime,
                                         r.fastestLap, r.damage, r.carId)
                       : std::make_tuple(r.status != 3, m.reqPoints != 0 ? -r.demolitionPoints : 0, -r.carsDestroyed, 0,
                                         0.0f, left, r.raceTime, 0.0f, r.damage, r.carId);
        };
        return key(a) < key(b);
    });
    std::vector<std::string> rows;
    for (size_t i = 0; i < cars.size() && i < 4; ++i) {
        const Record& r = cars[i];
        const bool passed = Passes(r, m);
        rows.push_back(std::to_string(i + 1) + ". " + r.name + " " + (passed ? "PASSED" : "FAILED"));
    }
    return rows;
}

int WhitePixels(const Bmp& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += b.Rgb(x, y)[0] > 200 && b.Rgb(x, y)[1] > 200 && b.Rgb(x, y)[2] > 200;
    return n;
}

/// Pixels whose red stands above green and blue: the translucent red
/// panels over the blue backdrop.
int RedPixels(const Bmp& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += b.Rgb(x, y)[0] > b.Rgb(x, y)[1] + 30 && b.Rgb(x, y)[0] > b.Rgb(x, y)[2] + 20;
    return n;
}

ProgramRun RunGame(const std::string& data, const std::string& runtime, const std::string& script,
                   const std::string& results)
{
    const std::string file = data + "/flow.txt";
    if (!WriteText(file, script))
        return {};
    std::vector<std::string> args = {"-def", "dir=" + data, "-events", file,         "-fakeclock",
                                     "130",  "-seed",       "3",       "-autopilot", "0"};
    if (!results.empty()) {
        args.push_back("-results");
        args.push_back(results);
    }
    return RunProgram(BuildTreePath() + "app/scrapvolt", args, "", DrawingRunEnv(runtime, "x11"), 240000);
}

/// The flow with one driver (Single Player) or two (Split Screen): the
/// planes, the results table against the records, the two screens, the
/// booked records and the mission states logged at the race's end.
void WalkTheFlow(bool split)
{
    TempDir data, runtime;
    ASSERT_TRUE(CopyDemoData(data.Path()));
    const Mission mission = FirstMission(data.Path());
    ASSERT_TRUE(mission.Plain()) << "the first demo mission is a lap race or a car fight: mode " << mission.mode
                                 << ", time limit " << mission.lapTime << ", stations " << mission.reqDestLaunchers
                                 << ", items " << mission.reqItems << ", checkpoints " << mission.reqLapCheck;
    const std::string results = data.File("results.json");
    // One driver: Ann in the second car's second colour; two: Ann so, then
    // Bob (who is not offered Ann) in the car offered to him.
    const std::string script =
        std::string(kIntro) +
        (split ? std::string(kSplit) + NewDriver("Ann") + NewDriver("Bob") + kMissionAndTrack + kSecondCar + kFirstCar
               : std::string(kSingle) + NewDriver("Ann") + kMissionAndTrack + kSecondCar) +
        kReady + kFromTheRace;
    const ProgramRun r = RunGame(data.Path(), runtime.Path(), script, results);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<int> want =
        split ? std::vector<int>{1, 3, 4, 21, 11, 21, 11, 21, 5, 12, 10, 10, 13, 19, 6, 7, 21, 3, 4, 21, 2}
              : std::vector<int>{1, 3, 4, 21, 11, 21, 5, 12, 10, 13, 19, 6, 7, 21, 3, 4, 21, 2};
    EXPECT_EQ(OpenedPlanes(r.output), want) << r.output;

    // The table against the race's final records.
    const std::vector<Record> cars = ReadRecords(ReadText(results));
    ASSERT_GE(cars.size(), split ? 2u : 1u) << ReadText(results);
    EXPECT_EQ(ResultRows(r.output), ExpectedRows(cars, mission)) << ReadText(results);
    const size_t over = r.output.find("race over");
    ASSERT_NE(over, std::string::npos);

    const std::vector<std::string> drivers =
        split ? std::vector<std::string>{"Ann", "Bob"} : std::vector<std::string>{"Ann"};
    for (const std::string& name : drivers) {
        const auto car = std::find_if(cars.begin(), cars.end(), [&](const Record& c) { return c.name == name; });
        ASSERT_NE(car, cars.end()) << name;
        // The driver's store holds the booked record: one race played, his
        // wrecks as the race counted them; the race's end logs his missions.
        std::string folder = name;
        std::replace(folder.begin(), folder.end(), ' ', '_');
        const std::string store = ReadText(data.File("sc/" + folder + "/config.yi"));
        const size_t section = store.find("[results\\");
        ASSERT_NE(section, std::string::npos) << store;
        const std::string record = store.substr(section, store.find("\n[", section + 1) - section);
        EXPECT_NE(record.find("\"stPlayed\"=\"1\""), std::string::npos) << record;
        const std::string counted = mission.mode == kModeLap
                                        ? "\"lap\"=\"" + std::to_string(car->laps) + "\""
                                        : "\"destCar\"=\"" + std::to_string(car->carsDestroyed) + "\"";
        EXPECT_NE(record.find(counted), std::string::npos) << counted << " in " << record;
        const std::string states = "\"" + name + "\": passed " + (RecordPasses(*car, mission) ? "0;" : "-;");
        EXPECT_NE(r.output.find(states, over), std::string::npos) << states << " in\n" << Lines(r.output, "missions:");
        // Ann's choice: the second car in its second colour.
        const bool second = name == "Ann";
        EXPECT_NE(store.find(second ? "\"curCar\"=\"1\"" : "\"curCar\"=\"0\""), std::string::npos) << name;
        EXPECT_NE(store.find(second ? "\"curCarVariant\"=\"1\"" : "\"curCarVariant\"=\"0\""), std::string::npos)
            << name;
    }

    // The ready-to-go screen: its red panels, the captions and the table's
    // rows in white inside them; the results: the header strip and its
    // heading, the first row's name and verdict, the mission's name.
    Bmp ready, table;
    ASSERT_TRUE(ready.Load(data.File("screens/screen0000.bmp")));
    ASSERT_TRUE(table.Load(data.File("screens/screen0001.bmp")));
    ASSERT_EQ(ready.width, 800);
    EXPECT_GT(RedPixels(ready, 600, 152, 768, 160), 1000) << "the mission panel";
    EXPECT_GT(RedPixels(ready, 336, 302, 768, 306), 1000) << "the table's heading strip";
    EXPECT_GT(WhitePixels(ready, 342, 172, 440, 200), 40) << "Mission:";
    EXPECT_GT(WhitePixels(ready, 342, 306, 440, 324), 30) << "Pos/Driver";
    const int rows = static_cast<int>(std::min<size_t>(cars.size(), 6));
    for (int i = 0; i < rows; ++i) {
        EXPECT_GT(WhitePixels(ready, 342, 336 + 20 * i, 372, 354 + 20 * i), 5) << "start number " << i + 1;
        EXPECT_GT(WhitePixels(ready, 372, 336 + 20 * i, 512, 354 + 20 * i), 30) << "driver " << i + 1;
        EXPECT_GT(WhitePixels(ready, 600, 336 + 20 * i, 760, 354 + 20 * i), 30) << "car " << i + 1;
    }
    EXPECT_EQ(WhitePixels(ready, 342, 338 + 20 * rows, 760, 434), 0) << "no row past the race's drivers";
    const float s = table.width / 800.0f;
    auto at = [s](int v) { return static_cast<int>(v * s); };
    EXPECT_GT(RedPixels(table, at(40), at(295), at(760), at(297)), 200) << "the heading strip";
    EXPECT_GT(WhitePixels(table, at(36), at(300), at(200), at(325)), 30) << "Position/Driver";
    EXPECT_GT(WhitePixels(table, at(64), at(330), at(225), at(350)), 30) << "the first row's name";
    EXPECT_GT(WhitePixels(table, at(680), at(330), at(770), at(350)), 20) << "the first row's verdict";
    EXPECT_GT(WhitePixels(table, at(560), at(122), at(770), at(150)), 30) << "the mission's name";

    if (split)
        return;
    // A second start finds the driver with the mission passed: the driver
    // screen lists the two drivers (Ann and the first start's own).
    const ProgramRun again = RunGame(data.Path(), runtime.Path(), kSecondStart, "");
    ASSERT_EQ(again.status, 0) << again.output;
    const Record& ann = *std::find_if(cars.begin(), cars.end(), [](const Record& c) { return c.name == "Ann"; });
    EXPECT_TRUE(Passes(ann, mission)) << "the autopilot passes the first mission: " << ReadText(results);
    const char* state = RecordPasses(ann, mission) ? "\"Ann\": passed 0;" : "\"Ann\": passed -;";
    EXPECT_NE(again.output.find(state), std::string::npos) << state << " in\n" << Lines(again.output, "missions:");
    Bmp driverScreen;
    ASSERT_TRUE(driverScreen.Load(data.File("screens/screen0002.bmp")));
    EXPECT_GT(WhitePixels(driverScreen, 73, 226, 363, 245), 30) << "the first row";
    EXPECT_GT(WhitePixels(driverScreen, 73, 249, 363, 268), 30) << "the second row";
    EXPECT_EQ(WhitePixels(driverScreen, 73, 272, 363, 291), 0) << "no third row";
}

}  // namespace

TEST(WholeFlowRun, ASinglePlayerRaceFromTheIntroToTheResultsAndBack) { WalkTheFlow(false); }

TEST(WholeFlowRun, ASplitScreenRaceWithTwoDrivers) { WalkTheFlow(true); }
