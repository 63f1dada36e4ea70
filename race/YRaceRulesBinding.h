#pragma once
// YRaceRulesBinding: the race rules of a race state with what they need
// of the application: the clocks, the event queue, the lap count, the
// localisation, the session, and a display that logs the texts until the
// player views draw them. At event 3285 it hands the final records over:
// the completion hook, the results hook, and the JSON file when one is
// named. The race state owns one for its lifetime. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "race/YRaceRules.h"
#include "race/YRulesLog.h"

class YRaceHost;
class YRaceSession;
class YPlayerView;

/// The rules' display on the race's player views: each text is logged, and
/// goes to the car's view (or every view of the race world) where the view
/// has the operation.
class YRulesViewDisplay final : public YRulesDisplay {
public:
    YRulesViewDisplay(YRaceSession& session, YRulesLog& log) : m_session(session), m_log(log) {}

    void ShowMessage(const YCar& car, int32_t style, int32_t colourMode, const char* text, const char* text2,
                     float scale) override;
    void ShowInfo(const YCar& car, const char* text, const char* detail) override;
    void ShowTargetArrow(const YCar& car, int32_t show) override;
    void UpdateBestLap(float time) override;
    void UpdateBestTotal(float time) override;
    void UpdateBestCheckCount(int32_t laps, int32_t checks) override;
    void ShowFailed(const YCar& car) override;
    void HideFailed(const YCar& car) override;
    void ShowPanelText(const YCar& car, const char* text, float seconds) override;
    void SetJumpNumbers(const YCar& car, const int32_t* values, int32_t count) override;
    void ShowPoints(const YCar& car, int32_t points) override;

private:
    static YPlayerView* ViewOf(const YCar& car);
    template <class Fn>
    void EveryView(Fn fn);

    YRaceSession& m_session;
    YRulesLog& m_log;
};

class YRaceRulesBinding final : public YRulesHost {
public:
    /// step: the race's step counter for the log lines.
    YRaceRulesBinding(YRaceSession& session, const int32_t* step);
    ~YRaceRulesBinding();
    YRaceRulesBinding(const YRaceRulesBinding&) = delete;
    YRaceRulesBinding& operator=(const YRaceRulesBinding&) = delete;

    float RaceClock() override;
    float WallClock() override;
    void PostEvent(uint32_t id, int32_t delayMs, uint32_t wParam, uint32_t lParam) override;
    int32_t LapCount() override;
    uint32_t& Seed() override;
    std::string Text(const char* sub, const char* english) override;
    bool Racing() override;
    bool IsNetClient() override;
    /// On a server, a car driven from a client whose player is still in
    /// the game counts as a human's.
    bool IsClientCar(const YCar& car) override;
    void FinishGame() override;
    void ExplodeEngine(YCar& car) override;

    /// Event 3285: the completion hook, then the final records to the
    /// results hook and, with a results file, to it as JSON. False when the
    /// file could not be written.
    bool HandOverResults();

    std::function<void()> completeRace;
    /// The mission states the results file carries per car (unset: none).
    YMissionListsFn missionLists;
    std::function<void(const std::vector<YCarFinalRecord>&)> resultsHook;
    /// "-results FILE" (empty: none).
    std::string resultsFile;

    YRulesLog log;
    YRulesViewDisplay display;
    YRaceRules rules;

private:
    YRaceHost& m_host;
    YRaceSession& m_session;
};
