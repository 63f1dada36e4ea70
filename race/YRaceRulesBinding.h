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

class YApp;

class YRaceRulesBinding final : public YRulesHost {
public:
    /// step: the race's step counter for the log lines.
    YRaceRulesBinding(YApp& app, const int32_t* step);
    ~YRaceRulesBinding();
    YRaceRulesBinding(const YRaceRulesBinding&) = delete;
    YRaceRulesBinding& operator=(const YRaceRulesBinding&) = delete;

    float RaceClock() override;
    float WallClock() override;
    void PostEvent(uint32_t id, int32_t delayMs, uint32_t wParam, uint32_t lParam) override;
    int32_t LapCount() override;
    uint32_t& Seed() override;
    std::string Text(const char* sub, const char* english) override;
    bool IsNetClient() override;
    void FinishGame() override;
    void ExplodeEngine(YCar& car) override;

    /// Event 3285: the completion hook, then the final records to the
    /// results hook and, with a results file, to it as JSON. False when the
    /// file could not be written.
    bool HandOverResults();

    std::function<void()> completeRace;
    std::function<void(const std::vector<YRaceResult>&)> resultsHook;
    /// "-results FILE" (empty: none).
    std::string resultsFile;

    YRulesLog log;
    YRaceRules rules;

private:
    YApp& m_app;
};
