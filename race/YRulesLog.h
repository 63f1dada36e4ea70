#pragma once
// YRulesLog: a display of the race rules that only logs. Each operation
// writes one line (step, car id, operation or style, texts) to the log and
// keeps it; the race uses it until its player views draw the texts.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "race/YRaceRules.h"

class YRulesLog : public YRulesDisplay {
public:
    /// step: the race's step counter (read at each line; may be null).
    explicit YRulesLog(const int32_t* step = nullptr) : m_step(step) {}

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

    /// The lines written, oldest first; "step S car C message STYLE: text | text2".
    std::vector<std::string> lines;
    /// Also to the program's log.
    bool echo = true;

private:
    void Add(const YCar* car, const std::string& what);
    const int32_t* m_step;
};
