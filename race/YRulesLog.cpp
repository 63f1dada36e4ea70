// YRulesLog: the race rules' texts as log lines.
#include "race/YRulesLog.h"

#include <cstdio>

#include "core/YLog.h"
#include "vehicles/YCar.h"

void YRulesLog::Add(const YCar* car, const std::string& what)
{
    char head[64];
    // The step is read through the pointer at each call, so a line carries the step at which it
    // was written. Only the low byte of the car's id is shown: 0x0103 gives 3. A line without a
    // car shows -1.
    std::snprintf(head, sizeof head, "step %d car %d ", m_step ? *m_step : 0,
                  car ? static_cast<int>(car->id & 0xFF) : -1);
    lines.push_back(head + what);
    if (echo)
        YLog("rules", "%s", lines.back().c_str());
}

void YRulesLog::ShowMessage(const YCar& car, int32_t style, int32_t colourMode, const char* text, const char* text2,
                            float)
{
    // Style 2 with colour mode 0 and the texts Go and 3 gives "message 2: Go | 3". A null text
    // must become an empty one, since a std::string cannot be made from null. The scale is not
    // logged.
    std::string s = "message " + std::to_string(style) + (colourMode ? " red: " : ": ") + (text ? text : "");
    if (text2)
        s += std::string(" | ") + text2;
    Add(&car, s);
}

void YRulesLog::ShowInfo(const YCar& car, const char* text, const char* detail)
{
    std::string s = std::string("info: ") + (text ? text : "");
    if (detail)
        s += std::string(" | ") + detail;
    Add(&car, s);
}

void YRulesLog::ShowTargetArrow(const YCar& car, int32_t show) { Add(&car, "arrow " + std::to_string(show)); }

void YRulesLog::UpdateBestLap(float time)
{
    char b[48];
    // A time of 61.5 is written as 61.500.
    std::snprintf(b, sizeof b, "best lap %.3f", static_cast<double>(time));
    Add(nullptr, b);
}

void YRulesLog::UpdateBestTotal(float time)
{
    char b[48];
    std::snprintf(b, sizeof b, "best total %.3f", static_cast<double>(time));
    Add(nullptr, b);
}

void YRulesLog::UpdateBestCheckCount(int32_t laps, int32_t checks)
{
    Add(nullptr, "best checks " + std::to_string(laps) + " " + std::to_string(checks));
}

void YRulesLog::ShowFailed(const YCar& car) { Add(&car, "failed"); }
void YRulesLog::HideFailed(const YCar& car) { Add(&car, "hide failed"); }

void YRulesLog::ShowPanelText(const YCar& car, const char* text, float)
{
    std::string s = text ? text : "";
    // Line breaks become slashes, so a panel text stays one log line.
    for (char& c : s)
        if (c == '\n')
            c = '/';
    Add(&car, "panel: " + s);
}

void YRulesLog::SetJumpNumbers(const YCar& car, const int32_t* values, int32_t count)
{
    std::string s = "jump numbers:";
    // A count of 0 leaves just the heading, and values is not read.
    for (int32_t i = 0; i < count; ++i)
        s += " " + std::to_string(values[i]);
    Add(&car, s);
}

void YRulesLog::ShowPoints(const YCar& car, int32_t points) { Add(&car, "points " + std::to_string(points)); }
