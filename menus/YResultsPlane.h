#pragma once
// YResultsPlane (plane id 7): the table of a race's cars from first to
// last, shown by the end-of-race frame. Its columns follow the mission's
// game mode and requirements; in a campaign mission a last column reads
// PASSED or FAILED per car. A panel names the mission, mode, track and
// weather. Any key, a click or Next leads on to the frame's "Play Again"
// question (3515). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "menus/YRaceStandings.h"
#include "state/YPlane.h"

class YMenuHost;

class YResultsPlane : public YPlane {
public:
    static constexpr int kMaxRows = 4;

    explicit YResultsPlane(YMenuHost* host);
    int32_t HandleEvent(const YEvent& event) override;
    void Update(float dt) override;

    /// Builds the table for these cars (any order) and mission values.
    void BuildTable(const std::vector<YStandingsCar>& cars, const YStandingsMission& mission);

    /// The table's rows as shown: place, name and, in a campaign, the
    /// verdict ("PASSED" or "FAILED").
    struct Row {
        std::string name;
        std::string status;
    };
    std::vector<Row> rows;
    std::vector<YResultColumn> columns;

private:
    void Continue();
    void InfoPanel();

    YMenuHost* menuHost;
    bool continuePosted = false;
};
