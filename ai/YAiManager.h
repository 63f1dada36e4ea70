#pragma once
// YAiManager: everything the computer drivers need for a run of the
// program: the "ai" tuning values, the AI and recordings directories, the
// route graph of the current level, the path search, one driver per car of
// the race, and the recordings with the track map. The application owns
// it; the race world calls it from above through its race host.
//
// Per level: BeginLevel, CreateDrivers, LoadRoute. Per race: SetGraphsVisible
// and LoadRecordings at the start, Update every simulation step, then
// SaveRecording and DiscardRecordings at the end. Positions of the route
// and the plans are route space (height times 5); the car's target points
// are level space. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/YAiDriver.h"
#include "ai/YAiGraphView.h"
#include "ai/YAiParams.h"
#include "ai/YDriveRecord.h"
#include "ai/YPathHeap.h"
#include "ai/YRoute.h"

class YAiRaceHost;

/// What the recordings of a race start and end need from the race: its
/// mode, checkpoints and laps, and the profile files the roster names.
struct YAiRecordingRace {
    bool lapRace = false;   ///< GAME_MODE 1
    bool anyOrder = false;  ///< LAP_MODE 2
    bool mission = false;   ///< not free play
    int32_t level = 0, variant = 0;
    int32_t laps = 1;
    int32_t checkpoints = 0;
    std::function<bool(int32_t, const float*)> contains;  ///< checkpoint k (radius 5) holds p
    /// Profile runs of the mission's results in ranking order, to read
    /// for the reference run (empty in free play).
    std::vector<std::string> referenceRuns;
    int32_t glowBugs = 0;
    /// The local drivers' runs, then the others' in ranking order: (profile id, file).
    std::vector<std::pair<int32_t, std::string>> localRuns, otherRuns;
};
class YCar;
class YConfig;
class YLevel;
class YPathVars;
class YView;

class YAiManager {
public:
    YAiManager();
    YAiManager(const YAiManager&) = delete;
    YAiManager& operator=(const YAiManager&) = delete;
    ~YAiManager();

    /// Defaults, then section "ai" clamped to each row's range; missing
    /// keys are added with their defaults.
    void LoadParams(YConfig& cfg);
    /// aiDir from "aigraph"/"path", recordingsDir from "path"/"sc" (each
    /// ending in a separator, created), graphNum and graphSkip (1..1000).
    void SetupDirectories(YConfig& cfg, YPathVars& vars);
    /// Both directories as given (tools and tests), each ending in a separator.
    void SetDirectories(std::string ai, std::string recordings)
    {
        aiDir = std::move(ai);
        recordingsDir = std::move(recordings);
    }
    /// Graphs hidden, the ribbon material, the route header cleared.
    void BeginLevel(YAiRaceHost* host);
    /// One driver per car, in the race world's order.
    void CreateDrivers(YCar* const* cars, int32_t count);
    /// The route of level, variant (0-based) from aiDir; false leaves it empty.
    bool LoadRoute(int32_t level, int32_t variant, bool lapRace);
    /// The route from bytes already read (tools and fuzzing); false leaves it empty.
    bool ParseRoute(const uint8_t* data, size_t size, std::string_view name);
    /// Shows or hides every ghost when the flag changes.
    void SetGraphsVisible(int32_t flag);
    /// The level the ghosts' markers go into (null: no ghosts).
    void SetLevel(YLevel* level) { m_level = level; }
    /// The ghosts leave the level (before it is cleared); the recordings stay.
    void DropGraphViews()
    {
        graphViews.clear();
        m_level = nullptr;
    }
    /// Once a frame: each ghost's marker to its recording's place at the
    /// race's step.
    void PlaceGraphViews();
    /// Per view: the ghosts' ribbons.
    void DrawGraphs(YView* view);

    /// Once per simulation step: goals, plans and holds of the computer cars.
    void Update();
    /// Where a held car goes this step (level space); false when nowhere.
    bool StepHeldCar(const YCar& car, float position[3], float rotation[9]);
    /// The car's two target points (level space) and target velocity;
    /// true when the velocity holds the route's speed, false (and no
    /// points) when the car has no usable plan.
    bool GetRouteTargets(const YCar& car, float points[2][3], float velocity[3]);

    // Recordings.
    /// The track record's file of a level variant.
    std::string TrackRecordPath(int32_t level, int32_t variant, bool manyLaps) const;
    /// Race start: the reference run into the track map, the ghosts.
    void LoadRecordings(const YAiRecordingRace& race);
    /// Race end: the car's recording written when it beats the stored one
    /// (free play) or into its profile's file (mission: profileFile).
    /// progress and raceTime are the car's; keepLoaded is "aigraph"/"load".
    void SaveRecording(const YCar& car, const YAiRecordingRace& race, int32_t progress, float raceTime,
                       int32_t profileId, const std::string& profileFile, bool keepLoaded);
    void DiscardRecordings() { recordingsInProgress.clear(); }
    /// A capture hands its recording over here (the car is set).
    void AddRecordingInProgress(std::unique_ptr<YDriveRecord> r) { recordingsInProgress.push_back(std::move(r)); }

    std::vector<std::array<float, 2>> mapPoints;  ///< the track map, level x, y
    std::vector<std::unique_ptr<YDriveRecord>> loadedRecordings;
    std::vector<std::unique_ptr<YDriveRecord>> recordingsInProgress;
    std::vector<bool> loadedMain;  ///< per loaded recording: a local driver's own ghost
    /// Per loaded recording: its ghost (made once a level is set).
    std::vector<std::unique_ptr<YAiGraphView>> graphViews;
    YDriveBest best;

    // Planning steps (public for the tests).
    void SelectTargets(YAiDriver& d);
    void UpdatePlan(YAiDriver& d, int32_t phase);
    /// Whether goal 1 is another target than the plan's place 1 (its link
    /// hint, or without one its point, differs).
    static bool FirstTargetChanged(const YAiDriver& d);
    void PlanLeg(YAiDriver& d, int32_t leg);
    void RepositionNode(YPathNode* m);
    float PathCost(const YPathEntry* entries, int32_t n) const;
    void PlaceLookAhead(YAiDriver& d, int32_t index, float t, YAiLookAhead& out, float distance, bool stopAtLegEnd);
    void LocateOnRoute(YRoutePlace& place) { route.LocateOnRoute(place); }

    YAiDriver* DriverOf(const YCar& car);
    int32_t DriverCount() const { return static_cast<int32_t>(drivers.size()); }
    YAiDriver& Driver(int32_t i) { return *drivers[i]; }
    float Param(int32_t id) const { return params[id]; }
    float& ParamRef(int32_t id) { return params[id]; }
    YRoute& Route() { return route; }
    const std::string& AiDir() const { return aiDir; }
    const std::string& RecordingsDir() const { return recordingsDir; }
    YAiRaceHost* Host() const { return host; }

    /// Phase of the driver at list position i (i mod 10 beyond ten).
    static int32_t Phase(int32_t i);

    int32_t graphsVisible = 0;
    int32_t graphNum = 0;
    int32_t graphSkip = 20;
    int32_t stripMaterial = -1;
    /// Every car is computer-driven (-autopilot): human cars are planned too.
    bool allComputer = false;

private:
    void UpdateDriver(YAiDriver& d, int32_t i);
    float TargetFactor(YAiDriver& d);
    void FullPlan(YAiDriver& d, int32_t phase);
    void PlaceLookAheads(YAiDriver& d, float tFrom);
    YRoutePoint PlacePoint(const YRoutePlace& p);
    YRoutePoint EntryEnd(const YPathEntry& e, bool atEnd);
    bool Append(YAiDriver& d, const YPathEntry& e);
    void AppendLine(YAiDriver& d, int32_t kind, const YRoutePoint& a, const YRoutePoint& b);

    /// Gives every loaded recording without a ghost one (with a level).
    void MakeGraphViews();

    YAiRaceHost* host = nullptr;
    YLevel* m_level = nullptr;
    std::string aiDir, recordingsDir;
    float params[aip::kCount] = {};
    std::vector<std::unique_ptr<YAiDriver>> drivers;
    YRoute route;
    YPathNodePool pool;
    YPathHeap heap;
    std::vector<YPathNode*> nodeTable;  ///< per link, null outside a search
    std::vector<int32_t> touched;       ///< links whose table entry a search set
};
