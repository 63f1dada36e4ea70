/*
 * Shows the standings of a race as a table and then waits for input to lead on. The constructor
 * does the building once: it copies cars and mission values with StandingsOfRace and
 * YStandingsMission::From, BuildTable sorts them and makes the labels, and InfoPanel adds the
 * mission lines. From then on HandleEvent mostly leads to Continue, which posts 3515 and locks
 * itself through continuePosted until Update sees a child plane. The columns and rows members keep
 * what the table was built from, next to the widgets.
 */
#include "menus/YResultsPlane.h"

#include <algorithm>
#include <cstdio>

#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "race/YHudParts.h"
#include "race/YLevelGroup.h"
#include "race/YRaceRulesBinding.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "state/YStateHost.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YNumberLabel.h"
#include "ui2d/YTextLabel.h"
#include "ui2d/YTimeLabel.h"

namespace {

constexpr const char* kSub = "results plane";

}  // namespace

YResultsPlane::YResultsPlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), menuHost(h)
{
    if (!h)
        return;
    YRaceSession& s = h->Session();
    std::vector<YStandingsCar> cars;
    const int32_t k = hudparts::CheckpointCount(s.items);
    // Without a current race or its rules the list stays empty, and the table is built with
    // headings only.
    if (s.currentRace && s.currentRace->rules)
        cars = StandingsOfRace(s.currentRace->rules->rules, k);
    // The mission gets at least one check a lap, while the cars above were read with the plain
    // count. A curMission of 0 or more marks a campaign mission.
    const YStandingsMission m =
        YStandingsMission::From(s.currentMission, std::max(k, 1), s.GetLapCount(), s.roster.curMission >= 0);
    BuildTable(cars, m);
    InfoPanel();
}

void YResultsPlane::BuildTable(const std::vector<YStandingsCar>& cars, const YStandingsMission& m)
{
    YWidgetHost* w = WidgetHost();
    const uint32_t white = host ? host->MenuColorWhite() : 0xFFFFFF;
    const int32_t shown = std::min(static_cast<int32_t>(cars.size()), static_cast<int32_t>(kMaxRows));
    // The second box grows by 23.25 a row. Multiplying before dividing keeps the fraction: 4 rows
    // give 93, while 6 give 139 instead of 6 * 23 = 138.
    const struct {
        int32_t l, t, r, b;
        uint32_t alpha;
    } boxes[3] = {{31, 294, 770, 327, 0x78}, {31, 327, 770, 327 + shown * 93 / 4, 0x3C}, {390, 115, 770, 235, 0x78}};
    for (const auto& b : boxes) {
        const YRect rect{b.l, b.t, b.r, b.b};
        YGradientBox* box = new YGradientBox(w, &rect);
        box->SetColorARGB(b.alpha << 24 | 0xFF0000u);
        AddWidget(box, 0);
    }
    AddTextLabel(36, 299, 230, 329, menuui::Text(kSub, "Position/Driver"), 9);

    columns = ResultColumns(m);
    const int32_t n = static_cast<int32_t>(columns.size());
    // Splits the width from 225 to 770 evenly. Four columns start at 225, 361, 497 and 633, and
    // the last one ends exactly at 770 because each edge is computed from the start, not by adding
    // a rounded width.
    auto left = [n](int32_t j) { return 225 + 545 * j / n; };
    for (int32_t j = 0; j < n; ++j) {
        const YResultColumn& c = columns[static_cast<size_t>(j)];
        // Up to four columns leave room for the long headings. The column's 0, 1 or 2 plus 8 gives
        // the label's centred, left or right code.
        AddTextLabel(left(j), 299, left(j + 1), 329, menuui::Text(kSub, n <= 4 ? c.longHeading : c.shortHeading),
                     c.align + 8);
    }

    // Pointers into the caller's vector, which must not change until the rows are built.
    std::vector<const YStandingsCar*> order;
    for (const YStandingsCar& c : cars)
        order.push_back(&c);
    SortCarStandings(order, m);
    // Cut only after sorting, so any cars that do not fit are the last placed ones.
    order.resize(static_cast<size_t>(shown));
    rows.clear();
    // Outside a campaign the last column of the jump table has its cells moved 100 to the right;
    // demolition points get the same shift below.
    const bool jumpShift = m.gameMode == kModeJump && !m.campaign;
    char text[64];
    for (int32_t r = 0; r < shown; ++r) {
        const YStandingsCar& car = *order[static_cast<size_t>(r)];
        const int32_t top = 328 + 22 * r, bottom = 358 + 22 * r;
        std::snprintf(text, sizeof text, "%d.", static_cast<int>(r + 1));
        AddTextLabel(36, top, 64, bottom, text, 9);
        AddTextLabel(64, top, 225, bottom, car.name.c_str(), 9);
        // The status stays empty unless the table has a Status column, which is where the verdict
        // is worked out.
        Row row{car.name, ""};
        for (int32_t j = 0; j < n; ++j) {
            const YResultColumn& c = columns[static_cast<size_t>(j)];
            int32_t l = left(j), rt = left(j + 1);
            if (jumpShift && j == n - 1) {
                l += 100;
                rt += 100;
            }
            if ((c.cell == YResultCell::DemolitionPoints) && !m.campaign) {
                l += 100;
                rt += 100;
            }
            const YRect cell{l, top, rt, bottom};
            // Reuses the one text buffer of the loop, so each use has to fill it and make its
            // label before the next.
            auto number = [&](int32_t v) {
                std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
                AddTextLabel(l, top, rt, bottom, text, 10);
            };
            auto time = [&](float t) {
                YTimeLabel* label = new YTimeLabel(w, &cell, 10, 0);
                label->SetFont(320, -1);
                label->SetColor(white);
                label->SetTime(t);
                AddWidget(label, 0);
            };
            // Scores use a number label instead of plain text, and a negative score is shown as 0.
            auto points = [&](int32_t v) {
                YNumberLabel* label = new YNumberLabel(w, &cell);
                label->SetFormat(-5, 10);
                label->SetFont(320);
                label->SetColor(white);
                label->SetNumber(std::max(v, 0));
                AddWidget(label, 0);
            };
            switch (c.cell) {
            case YResultCell::Items:
                number(car.itemCount);
                break;
            case YResultCell::Cars:
                number(car.carsDestroyed);
                break;
            case YResultCell::Launchers:
                number(car.launchersDestroyed);
                break;
            case YResultCell::LastItemTime:
                time(car.lastItemTime);
                break;
            case YResultCell::Checks:
                number(m.checks * car.lapsDone + car.checkInLap);
                break;
            case YResultCell::LapsChecks:
                // A car that has done all its laps shows the race's count and no further checks:
                // in a race of 3 laps it reads "3/0", even if it drove on.
                if (car.lapsDone < m.laps)
                    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(car.lapsDone),
                                  static_cast<int>(car.checkInLap));
                else
                    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(m.laps), 0);
                AddTextLabel(l, top, rt, bottom, text, 10);
                break;
            case YResultCell::RaceTime:
                time(car.raceTime);
                break;
            case YResultCell::BestLap:
                time(car.fastestLap);
                break;
            case YResultCell::Points:
                points(car.points);
                break;
            case YResultCell::BestJump:
                points(car.bestJump);
                break;
            case YResultCell::DemolitionPoints:
                points(car.demolitionPoints);
                break;
            case YResultCell::Status: {
                // The English word is kept in the row for the log and serves as the key for the
                // translated label.
                row.status = CarPassesMission(car, m) ? "PASSED" : "FAILED";
                std::snprintf(text, sizeof text, "%s", menuui::Text(kSub, row.status.c_str()));
                AddTextLabel(l, top, rt, bottom, text, 10);
                break;
            }
            }
        }
        YLog("menu", "results %d. %s %s", static_cast<int>(r + 1), car.name.c_str(), row.status.c_str());
        rows.push_back(row);
    }
}

void YResultsPlane::InfoPanel()
{
    const YRaceSession& s = menuHost->Session();
    static const char* const kModes[6] = {
        "Pick", "Lap", "Jump", "Destroy Cars", "Destroy Stations", "Demolition Derby"};
    // The clamp keeps the index within the six names even if the mission holds another number.
    const int32_t mode = std::clamp(s.currentMission.IntValue(kMisGameMode), 0, 5);
    const YLevelGroup* level = static_cast<const YLevelGroup*>(ProfileListGetClamped(s.levels, s.roster.level));
    auto line = [this](int32_t i, const char* heading, const char* value) {
        const int32_t top = 120 + 22 * i;
        AddTextLabel(400, top, 550, top + 32, menuui::Text(kSub, heading), 10)->SetColor(0xDCDCDC);
        AddTextLabel(560, top, 770, top + 32, value ? value : "", 9);
    };
    line(0, "Mission:", s.currentMission.displayName);
    line(1, "Mode:", menuui::Text("mission plane", kModes[mode]));
    line(2, "Track:", level ? level->name : "");
    if (level && level->VariantCount() > 1) {
        const YLevelEntry* v = level->Variant(s.roster.levelVariant);
        line(3, "Weather:", v ? v->name : "");
    }
}

void YResultsPlane::Continue()
{
    // One question per lead-on: a key brings a key and a character event.
    if (FirstChild() || continuePosted)
        return;
    // Set before posting, so the second event of the same key press finds it set and returns.
    continuePosted = true;
    if (host)
        host->Events()->Post(3515);
}

void YResultsPlane::Update(float dt)
{
    // A child plane means the request has been answered. The lock can go, since Continue is
    // blocked by the child itself while it is open, and a key works again once it closes.
    if (FirstChild())
        continuePosted = false;
    YPlane::Update(dt);
}

int32_t YResultsPlane::HandleEvent(const YEvent& e)
{
    switch (e.id) {
    case kEventEscape: {
        menuui::Click(menuHost);
        const YRaceSession* s = menuHost ? &menuHost->Session() : nullptr;
        // Only a running network game asks before leaving; in other cases Escape leads on like any
        // other key.
        if (s && s->roster.playType == 2 && s->net.state != 0) {
            // Clears an earlier box first, so pressing Escape again replaces the question instead
            // of stacking a second one.
            DeleteChildren();
            YMessageBoxPlane* box = ShowMessageBox(menuHost, this, 1, 4, menuui::Text("ingame menu", "Exit"), "%s",
                                                   menuui::Text("ingame menu", "Would you like to exit?"));
            // The box may not have been made; if it was, its first button sends 3507.
            if (box)
                box->SetButtonCommand(0, 3507, 0);
            return 1;
        }
        menuui::Click(menuHost);
        Continue();
        return 1;
    }
    case kEventKeyDown:
    case kEventEnter:  // Enter comes without a key event
        menuui::Click(menuHost);
        Continue();
        return 1;
    // No click here: the key event of the same press has already made one, and continuePosted
    // absorbs the repeated call.
    case kEventChar:
    case 3310:
    case 3321:
    case 3341:
        Continue();
        return 1;
    default:
        return 0;
    }
}
