// YPlayerView: the head-up display's widgets, their per-frame refresh and
// versions, the centred messages and the drawing over the viewport.

#include "race/YPlayerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YStr.h"
#include "race/YCameraParamSet.h"
#include "race/YHudParts.h"
#include "race/YItemNode.h"
#include "race/YMissionDesc.h"
#include "race/YRaceCompass.h"
#include "race/YRaceHost.h"
#include "race/YRaceRules.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "scene/YView.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YCaptionLabel.h"
#include "ui2d/YDialGauge.h"
#include "ui2d/YNumberLabel.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YSpriteGroup.h"
#include "ui2d/YTimeLabel.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"

namespace {

// Mission values the display reads.
constexpr int32_t kMisSpeedScale = 8;
// Any value but zero leaves out the compass in CreateHud, and makes display version 1 pointless,
// so the version code steps over it.
constexpr int32_t kMisNoMap = 37;
// A negative value hands the choice to the car's own kTurboAmount parameter, as UpdateHud shows.
constexpr int32_t kMisCarTurboMax = 57;
constexpr int32_t kMisReqLapCheck = 122;

}  // namespace

using namespace hudparts;

// ---------------------------------------------------------------------------
// Building

void YPlayerView::HudFrame(float& w, float& h, float& s, float& s2) const
{
    // The frame is measured in units of an 800 by 600 space that HudScale later maps to the
    // display. A split view gets a smaller frame: at 1920x1080 one unit is 2.4 pixels wide, so
    // layout 0's 400 units cover 960 pixels, half the display. s scales the panels near the edges,
    // s2 the centred captions, which keep their full size in layouts 0 and 1.
    w = 800.0f;
    h = 600.0f;
    s = s2 = 1.0f;
    const YPlayerRoster& r = session.roster;
    if (r.playType != 1)
        return;
    // Layout 3 keeps the full frame on very wide or upright displays, because HudScale halves one
    // axis there. At 3840x1080 sx is 2.4, so 800 units already span 1920 pixels, half the width.
    // This test and the one in HudScale must stay in step.
    const int32_t* sr = host.DisplayRect();
    const int32_t sw = sr[2] - sr[0], sh = sr[3] - sr[1];
    int layout = r.splitLayout;
    if (layout == 3 && (sw > 2 * sh || sh > sw))
        return;
    if (layout == 0) {
        w = 400.0f;
        s = 0.75f;
    } else if (layout == 1) {
        h = 300.0f;
        s = 0.75f;
    } else {
        w = 400.0f;
        h = 300.0f;
        s = s2 = 0.65f;
    }
}

// Builds the widget tree from the mission, the race and the roster. Widgets a mission doesn't need
// stay null in hud, and the refresh code tests for that. Panel positions come from HudFrame's
// size, so the tree fits the split layout in force at the time of the call.
void YPlayerView::CreateHud()
{
    float W, H, S, S2;
    HudFrame(W, H, S, S2);
    const YMissionDesc& m = session.currentMission;
    const int32_t fontMain = session.currentRace ? session.currentRace->fontMain : 320;
    const int32_t fontSmall = session.currentRace ? session.currentRace->fontSmall : 321;
    const int32_t mode = m.IntValue(kMisGameMode);
    const int32_t laps = session.GetLapCount();
    const bool split = session.roster.playType == 1;
    const int32_t cars = static_cast<int32_t>(session.roster.GetLocalPlayerCount() + session.roster.aiCount);
    // Zero in these goals means the mission doesn't set one, and the rows below are chosen by
    // that.
    const float reqCars = m.Value(rulesmis::kReqDestCars), reqLaunchers = m.Value(rulesmis::kReqDestLaunchers);
    const float reqPoints = m.Value(rulesmis::kReqPoints);
    char b[64];

    // The two centred messages.
    for (int i = 0; i < 2; ++i) {
        // The text box is centred on its own origin. The inner item shifts a line up or down, and
        // the outer one sits at the middle of the frame and carries the animation. SetMessageTrack
        // writes the outer item's scale anew for a message, so S2 here is just the starting value.
        const YRect r{-400, -50, 400, 50};
        auto* caption = new YCaptionLabel(host.WidgetHost(), &r, "", 8);
        caption->SetFont(fontSmall, -1);
        caption->SetColor(kWhite);
        hud.messageCaption[i] = caption;
        hud.messageInner[i] = Item(host.WidgetHost(), caption, 0.0f, 0.0f, 1.0f);
        hud.message[i] = Item(host.WidgetHost(), hud.messageInner[i], W / 2, H / 2, S2, 0.0f);
    }

    // The root group.
    auto* root = new YSpriteGroup(host.WidgetHost());
    Place(root, 0.0f, 0.0f, 1.0f);
    hud.root = root;
    hud.main = Item(host.WidgetHost(), root, 0.0f, 0.0f, 1.0f);

    // The compass, unless the mission has no map.
    if (m.Value(kMisNoMap) == 0.0f) {
        // The dial keeps a plain pointer to this object while the view owns it, so it has to
        // outlive the dial; DeleteHud frees them in that order.
        m_compass = std::make_unique<YRaceCompass>(session, this);
        auto* dial = new YDialGauge(host.WidgetHost());
        dial->source = m_compass.get();
        hud.dial = dial;
        auto* item = Item(host.WidgetHost(), dial, W - 98.0f * S, H - 93.0f * S, S);
        hud.compass = item;
        root->Append(item);
    }

    // The speed cluster.
    auto* cluster = new YSpriteGroup(host.WidgetHost());
    // The offsets from the frame's edge are multiplied by S like the contents, so the cluster
    // keeps its proportions in a split view. With H = 300 and S = 0.75 it lands at x 24, y 168.75.
    Place(cluster, 32.0f * S, H - 175.0f * S, S);
    root->Append(cluster);
    hud.cluster = cluster;
    cluster->Append(new YPixmapWidget(host.WidgetHost(), 3118, 0, 0));
    hud.revBar = Item(host.WidgetHost(), new YPixmapWidget(host.WidgetHost(), 3117, 0, 0), 135.0f, 30.0f, 1.0f);
    cluster->Append(hud.revBar);
    // Two nested items make the pivot: the inner one shifts the picture by (-14, -60) so that its
    // turning point lies on the origin, and the outer one sets that origin on the gauge at (78,
    // 82). UpdateHud turns the outer item.
    auto* needle = Item(host.WidgetHost(), new YPixmapWidget(host.WidgetHost(), 3114, 0, 0), -14.0f, -60.0f, 1.0f);
    hud.needle = Item(host.WidgetHost(), needle, 78.0f, 82.0f, 1.0f);
    cluster->Append(hud.needle);
    hud.turboBar = Item(host.WidgetHost(), new YPixmapWidget(host.WidgetHost(), 3120, 0, 0), 156.0f, 108.0f, 1.0f);
    cluster->Append(hud.turboBar);
    hud.healthBar = Item(host.WidgetHost(), new YPixmapWidget(host.WidgetHost(), 3115, 0, 0), 145.0f, 132.0f, 1.0f);
    cluster->Append(hud.healthBar);
    cluster->Append(new YPixmapWidget(host.WidgetHost(), 3119, 135, 132));
    auto label = [&](YSpriteGroup* g, int l, int t, int r, int b, const char* text, int align) {
        YTextLabel* x = g->AddTextLabel(l, t, r, b, text, align);
        x->SetFont(fontMain, -1);
        x->SetColor(kWhite);
        return x;
    };
    if (m.Value(kMisCarWithGuns) != 0.0f) {
        hud.weaponName = label(cluster, 156, 85, 329, 120, "MINIGUN", 9);
        hud.ammoCount = label(cluster, 189, 85, 321, 120, "1000", 10);
    }
    hud.turboPercent = label(cluster, 156, 105, 315, 126, "100%", 9);
    hud.healthPercent = label(cluster, 145, 132, 315, 153, "100%", 9);
    hud.gear = label(cluster, 60, 126, 93, 145, "3", 8);

    // The target distance, outside jump and arena missions.
    if (mode != 2 && mode != 5) {
        const YRect r{-50, 0, 50, 40};
        auto* c = new YCaptionLabel(host.WidgetHost(), &r, "500 ft", 8);
        c->SetFont(fontMain, -1);
        c->SetColor(kWhite);
        hud.distance = c;
        hud.distanceItem = Item(host.WidgetHost(), c, W / 2, 100.0f * S2, S2, 0.0f);
        hud.distanceItem->GetKeyframe(0)->offsetA = 1.0f;
        root->Append(hud.distanceItem);
    }

    // The info line (its content only without split screen).
    auto* info = new YSpriteGroup(host.WidgetHost());
    Place(info, 0.0f, 0.0f, 0.65f * S);
    root->Append(info);
    hud.info = info;
    // With split screen infoGroup, infoTime and infoText stay null together, so ShowInfo can test
    // infoGroup alone.
    if (session.roster.playType != 1) {
        auto* group = new YSpriteGroup(host.WidgetHost());
        Place(group, 0.0f, 0.0f, 1.0f, 0.0f);
        info->Append(group);
        hud.infoGroup = group;
        const YRect tr{10, 10, 120, 40};
        hud.infoTime = new YTimeLabel(host.WidgetHost(), &tr, 9, 0);
        hud.infoTime->SetFont(fontMain, -1);
        hud.infoTime->SetColor(kWhite);
        group->Append(hud.infoTime);
        hud.infoText = label(group, 120, 10, 600, 40, "", 9);
    }

    // The times panel.
    auto* times = new YSpriteGroup(host.WidgetHost());
    Place(times, W - 120.0f * S, 60.0f * S, S);
    root->Append(times);
    hud.times = times;
    // Lap rows make sense when there is more than one lap and no destruction goal decides the
    // race.
    const bool lapRows = mode == 1 && laps > 1 && reqCars == 0.0f && reqLaunchers == 0.0f;
    float y = 0.0f;
    // Adds a caption with its time below it and moves y down by 50 for the next row. The second
    // row, for instance, has its caption at 50 and its time box from 68 to 105. Rows that are
    // skipped leave no gap.
    auto timeRow = [&](const char* caption, int w, int32_t signedMode = 0) {
        const YRect r{0, 0, w, 30};
        auto* c = new YCaptionLabel(host.WidgetHost(), &r, Hud(caption).c_str(), 9);
        c->SetFont(fontMain, -1);
        c->SetColor(kWhite);
        times->Append(Item(host.WidgetHost(), c, 0.0f, y, 0.8f));
        const YRect tr{0, int(y) + 18, 100, int(y) + 55};
        auto* t = new YTimeLabel(host.WidgetHost(), &tr, 9, signedMode);
        t->SetFont(fontMain, -1);
        t->SetColor(kValueColour);
        times->Append(t);
        y += 50.0f;
        return t;
    };
    if (mode == 1 && m.IntValue(rulesmis::kLapMode) != 2 && yc->config.GetInt("misc", "showCheckTime", 0) != 0) {
        hud.lastCheck = timeRow("Last Check:", 150, 1);
        hud.lastCheck->SetTime(-1.0f);
        hud.lastCheck->SetShowFraction(0);
    }
    // time1 has two meanings: the time remaining in a mission with a time limit, the current lap
    // otherwise. UpdateHud branches on the same mission value, so both places must change
    // together. In the limited case time2 holds the best time and is set once, here.
    if (m.Value(kMisLapTime) != 0.0f) {
        hud.time1 = timeRow("Remain:", 150);
        if (mode != 2 && mode != 5 && !(mode == 1 && m.Value(kMisReqLapCheck) != 0.0f) &&
            session.roster.curMission >= 0) {
            hud.time2 = timeRow("Best:", 150);
            // A negative best time is shown as zero.
            hud.time2->SetTime(std::max(0.0f, bestTotalTime));
        }
    } else {
        if (lapRows)
            hud.time1 = timeRow("This lap", 100);
        hud.time2 = timeRow("Total", 100);
        if (!split && lapRows) {
            hud.bestLap = timeRow("Best lap", 110);
            hud.bestLap->SetTime(std::max(0.0f, bestLapTime));
        }
        if (!split) {
            hud.bestTotal = timeRow("Best total", 100);
            hud.bestTotal->SetTime(std::max(0.0f, bestTotalTime));
        }
    }

    // The counters panel. Its small white texts get the font's dark shadow
    // (when the bank gives one), so they read over a bright sky.
    const YFontRecord* mainRecord = host.Canvas().FontRecord(fontMain);
    const int32_t counterShadow = mainRecord && mainRecord->shadowFont != 0 ? mainRecord->shadowFont : -1;
    auto shade = [&](YCaptionLabel* c) {
        c->SetFont(fontMain, counterShadow);
        c->SetShadowOffset(1, 1);
    };
    auto* counters = new YSpriteGroup(host.WidgetHost());
    Place(counters, 10.0f * S, 60.0f * S, S);
    root->Append(counters);
    hud.counters = counters;
    // y is shared by the row helpers through capture by reference, so it must restart at the top
    // before the second panel is filled.
    y = 0.0f;
    // Returns the value label and the total label; the second is null when no total text is given.
    // With advance false, y stays put and a following row would start at the same height.
    auto counterRow = [&](const char* name, const char* value, const char* total, int totalRight = 210,
                          bool advance = true) {
        const YRect r{0, 0, 100, 30};
        auto* c = new YCaptionLabel(host.WidgetHost(), &r, Hud(name).c_str(), 9);
        shade(c);
        c->SetColor(kWhite);
        counters->Append(Item(host.WidgetHost(), c, 0.0f, y, 0.8f));
        const YRect vr{40, int(y) - 3, 85, int(y) + 27};
        auto* v = new YCaptionLabel(host.WidgetHost(), &vr, value, 10);
        shade(v);
        v->SetColor(kValueColour);
        counters->Append(v);
        YCaptionLabel* t = nullptr;
        if (total) {
            const YRect tr{110, 0, totalRight, 30};
            t = new YCaptionLabel(host.WidgetHost(), &tr, total, 9);
            shade(t);
            t->SetColor(kWhite);
            counters->Append(Item(host.WidgetHost(), t, 0.0f, y, 0.8f));
        }
        if (advance)
            y += 30.0f;
        return std::make_pair(v, t);
    };
    // A name caption and a number label (points).
    auto numberRow = [&](const char* name, int w, int l, int r) {
        const YRect cr{0, 0, w, 30};
        auto* c = new YCaptionLabel(host.WidgetHost(), &cr, Hud(name).c_str(), 9);
        shade(c);
        c->SetColor(kWhite);
        counters->Append(Item(host.WidgetHost(), c, 0.0f, y, 0.8f));
        const YRect nr{l, int(y) - 3, r, int(y) + 27};
        auto* n = new YNumberLabel(host.WidgetHost(), &nr);
        n->SetFont(fontMain);
        n->SetColor(kValueColour);
        n->SetFormat(-5, 10);
        counters->Append(n);
        y += 30.0f;
        return n;
    };
    // A place is of use just when there is someone to race against, so a lone car gets no such
    // row.
    if (cars > 1) {
        auto p = counterRow("Pos", Hud("-").c_str(), "of -", 200);
        hud.place = p.first;
        hud.placeTotal = p.second;
    }
    if (mode == 1) {
        // The meaning of hud.slot depends on the mission. Here slots 0 and 1 are the checks and
        // the best count; in the other races 0 and 1 are the lap and its total, 2 and 3 the check
        // and its total. In mode 0 they are items, items left and that row's total. Code that
        // fills the slots must make the same distinctions.
        if (m.Value(kMisReqLapCheck) != 0.0f) {
            hud.slot[0] = counterRow("Check", Hud("-").c_str(), nullptr).first;
            char b[16];
            std::snprintf(b, sizeof b, "%d", bestCheckCount);
            hud.slot[1] = counterRow("Best", b, nullptr).first;
        } else {
            if (laps > 1) {
                auto p = counterRow("Lap", Hud("-").c_str(), "of ???");
                hud.slot[0] = p.first;
                hud.slot[1] = p.second;
            }
            auto p = counterRow("Check", Hud("-").c_str(), "of ???");
            hud.slot[2] = p.first;
            hud.slot[3] = p.second;
        }
    }
    if (mode == 0) {
        const float reqItems = m.Value(rulesmis::kReqItems);
        std::string total;
        if (reqItems != 0.0f) {
            std::snprintf(b, sizeof b, HudFormat("of %d").c_str(), static_cast<int>(reqItems));
            total = b;
        }
        hud.slot[0] = counterRow("Items", Hud("-").c_str(), reqItems != 0.0f ? total.c_str() : nullptr).first;
        auto p = counterRow("Left", Hud("-").c_str(), "of --");
        hud.slot[1] = p.first;
        hud.slot[2] = p.second;
    }
    if (mode == 2) {
        hud.points[0] = numberRow("Points:", 100, 70, 240);
        hud.points[1] = numberRow("Best Jump:", 120, 70, 240);
    }
    if (m.Value(rulesmis::kCarDemolitionAmount) != 0.0f && reqPoints != 0.0f)
        hud.demolitionPoints = numberRow("Points:", 100, 0, 170);
    // The row appears for a set number of cars to destroy, or in mode 5 when points don't decide.
    // Without a set number there is no total, and y is not advanced.
    if (reqCars != 0.0f || (mode == 5 && reqPoints == 0.0f)) {
        std::string total;
        if (reqCars != 0.0f) {
            std::snprintf(b, sizeof b, "of %d", static_cast<int>(reqCars));
            total = Hud(b);
        }
        hud.carsDestroyed =
            counterRow("Dest", Hud("-").c_str(), reqCars != 0.0f ? total.c_str() : nullptr, 210, reqCars != 0.0f).first;
    }
    // Counting the remaining cars works when destroyed ones stay out, hence the test for a zero
    // respawn time.
    if (reqCars != 0.0f && m.Value(rulesmis::kCarRespawnTime) == 0.0f) {
        std::snprintf(b, sizeof b, "of %d", cars);
        hud.carsLeft = counterRow("Rem", b, Hud(b).c_str()).first;
    }
    if (reqLaunchers != 0.0f || mode == 4) {
        std::string total;
        if (reqLaunchers != 0.0f) {
            std::snprintf(b, sizeof b, "of %d", static_cast<int>(reqLaunchers));
            total = Hud(b);
        }
        hud.launchersDestroyed =
            counterRow("Dest", Hud("-").c_str(), reqLaunchers != 0.0f ? total.c_str() : nullptr).first;
        std::snprintf(b, sizeof b, "of %d", static_cast<int>(session.raceWorld.defences.size()));
        hud.launchersLeft = counterRow("Rem", "--", b).first;
    }

    // The text panel, the opponent markers (the tutor panel comes with the
    // race's tutor hints, CreateTutorPanel).
    CreateTextPanel(split ? 0.6f : 0.8f);
    // One marker for each opponent: four cars in the arena give three markers.
    if (mode == 5 && cars > 1)
        CreateMarkers(cars - 1, W, H);
    hudVersion = 0;
    hudFlickerState.Init();
}

void YPlayerView::DeleteHud()
{
    // The top-level items own everything below them.
    delete hud.message[0];
    delete hud.message[1];
    delete hud.main;
    delete hud.panel;
    delete hud.tutor;
    // Clearing the pointers matters as much as the deletes: UpdateHud, ShowMessage and FadeHud use
    // null to tell that there is no display, and a second DeleteHud then deletes nothing.
    hud = YHudWidgets{};
    // Released after hud.main, whose tree holds the dial that points to it.
    m_compass.reset();
}

// ---------------------------------------------------------------------------
// Refresh

float YPlayerView::NeedleAngle(float speed, float scaleAt, float gamma, float scale, bool american)
{
    // The curve bends the reading around scaleAt: a speed equal to scaleAt gives the same result
    // for any gamma. A scaleAt of zero or less is replaced by 1, which avoids a division by zero.
    // The sign of the speed is dropped, so reversing moves the needle the same way.
    const float v = std::fabs(speed);
    const float at = scaleAt > 0.0f ? scaleAt : 1.0f;
    const float u = std::pow(v / at, gamma) * at * scale;
    // Metres per second become miles per hour over 80, or kilometres per hour over 120. With gamma
    // and scale at 1, 25 m/s is 90 km/h, so n is 0.75 and the needle stands at angle 0. It rests
    // at 135 degrees to one side and stops at 135 degrees on the other, reached at 180 km/h or 120
    // mph.
    const float n = american ? u * 2.237f * 0.0125f : u * 3.6f * 0.0083333f;
    const float theta = std::clamp((n - 0.75f) * kPi, -0.75f * kPi, 0.75f * kPi);
    return -theta;
}

std::string YPlayerView::GearText(int32_t gear, int32_t direction)
{
    // Gear 0 wins over the direction; after that, a direction other than 1 reads as reverse,
    // whatever the gear number.
    if (gear == 0)
        return "-";
    return direction == 1 ? std::to_string(gear) : "R";
}

int32_t YPlayerView::HealthPercent(float damage, int32_t raceState, bool client)
{
    // A client shows a fixed 100 and ignores the damage passed in. The health bar doesn't go
    // through this method, so it still follows the damage.
    if (client)
        return 100;
    const float x = std::clamp(damage, 0.0f, 1.0f);
    // The cast rounds down, so damage of 0.995 would read 0% for a car that still runs. It is
    // raised to 1, which keeps 0 for full damage or race state 4.
    int32_t q = static_cast<int32_t>((1.0f - x) * 100.0f);
    if (q == 0 && x != 1.0f && raceState != 4)
        q = 1;
    return q;
}

// Copies the car's gauges, damage and race record into the widgets once a frame, then advances the
// animations by dt. Values are mostly written straight into keyframe 0 of an item. Without a view,
// a car or a built display, and for a secondary view, nothing happens.
void YPlayerView::UpdateHud(float dt)
{
    if (!view || !car || secondary || !hud.main)
        return;
    const YGameParams& g = session.gameParams;
    const YMissionDesc& m = session.currentMission;
    char b[64];
    // 1. Needle.
    if (hud.needle) {
        const float a = NeedleAngle(car->gauges.speed, g[kGpSpeedScaleAt], g[kGpSpeedScaleGamma],
                                    m.Value(kMisSpeedScale) * g[kGpSpeedScale], g[kGpAmerican] != 0.0f);
        hud.needle->GetKeyframe(0)->angle = a;
    }
    // 2. Gear.
    if (hud.gear)
        hud.gear->SetText(GearText(car->gauges.gear, car->gauges.direction).c_str());
    // 3.-8. Target, place and the counters.
    RefreshTarget();
    RefreshCounters();
    // 9. Compass: north up, or turning with the camera.
    if (hud.dial) {
        float angle = 0.0f;
        if (g[kGpCompassRotating] != 0.0f) {
            // These are the first two parts of the camera matrix's third row. When the camera
            // looks almost straight along the remaining axis both are near zero and give no steady
            // direction, so a is set to 1 and the dial holds at about a quarter turn.
            float a = view->camera.m[6], b = view->camera.m[7];
            if (std::fabs(a) < 1e-6f && std::fabs(b) < 1e-6f)
                a = 1.0f;
            angle = std::atan2(a, b);
        }
        hud.dial->SetAngle(angle);
    }
    // 10. Ammunition.
    RefreshAmmo();
    // 11. Rev bar, filling upwards.
    if (hud.revBar) {
        const float* p = car->carParams.data();
        const float idle = p[carp::kEngineMinRph], top = p[carp::kEngineMaxRph];
        // The test for top above idle prevents a division by zero; such an engine shows an empty
        // bar.
        const float t = top > idle ? std::clamp((car->gauges.engineSpeed - idle) / (top - idle), 0.0f, 1.0f) : 0.0f;
        YKeyframe* k = hud.revBar->GetKeyframe(0);
        k->clipLeft = 0.0f;
        // Moving the top clip edge up uncovers the bar from below: the edge is at 69 when idling,
        // 34.5 halfway and 0 at top speed.
        k->clipTop = 69.0f * (1.0f - t);
        k->clipRight = 100.0f;
        k->clipBottom = 100.0f;
    }
    const float clock = host.AppClock();
    auto blink = [&](bool on) {
        // A cosine between 0 and 1 gives a soft pulse. With kGpBlinkBin set it is cut at one half
        // into plain on and off. When blinking is off the result is 1 either way.
        float bl = on ? (std::cos(2.0f * kPi * g[kGpBlinkHealth] * clock) + 1.0f) * 0.5f : 1.0f;
        if (g[kGpBlinkBin] != 0.0f)
            bl = bl > 0.5f ? 1.0f : 0.0f;
        return bl;
    };
    // 12. Turbo.
    {
        float mx = m.Value(kMisCarTurboMax);
        if (mx < 0.0f)
            mx = car->carParams.data()[carp::kTurboAmount];
        // The lower bound keeps the division below valid when the maximum is zero. With 2 left of
        // 4, h is 0.5, the text reads 50% and the bar is clipped at 86.5.
        mx = std::max(mx, 0.01f);
        const float h = std::clamp(car->race.turboTimeLeft / mx, 0.0f, 1.0f);
        if (hud.turboPercent) {
            std::snprintf(b, sizeof b, HudFormat("%d%%").c_str(), static_cast<int>(h * 100.0f));
            hud.turboPercent->SetText(b);
        }
        if (hud.turboBar) {
            YKeyframe* k = hud.turboBar->GetKeyframe(0);
            k->clipLeft = k->clipTop = 0.0f;
            k->clipRight = 173.0f * h;
            k->clipBottom = 100.0f;
            k->alpha = blink(car->race.turbo != 0);
        }
    }
    // 13. Health.
    {
        const float x = std::clamp(car->damage.damage, 0.0f, 1.0f);
        const int32_t q = HealthPercent(x, car->race.state, session.net.State() == 3);
        if (hud.healthPercent) {
            std::snprintf(b, sizeof b, HudFormat("%d%%").c_str(), q);
            hud.healthPercent->SetText(b);
        }
        if (hud.healthBar) {
            YKeyframe* k = hud.healthBar->GetKeyframe(0);
            k->clipLeft = k->clipTop = 0.0f;
            k->clipRight = 184.0f * (1.0f - x);
            k->clipBottom = 100.0f;
            // Blinking starts once a quarter of the health or less is left.
            k->alpha = blink(x >= 0.75f);
        }
    }
    // 14. The last-check split.
    RefreshLastCheck();
    // 15. Times, from the car's race record.
    const YRaceRecord* rec = session.raceWorld.rules ? session.raceWorld.rules->Record(*car) : nullptr;
    // Without rules or a record for this car, the game time stands in for the race time.
    const float raceTime = rec ? rec->raceTime : host.GameTime();
    if (m.Value(kMisLapTime) != 0.0f) {
        const float bonus = rec ? rec->bonusTime : 0.0f;
        // Bonus time extends the limit: 60 allowed, 10 bonus and 45 driven leave 25. The display
        // stops at zero when time runs out.
        if (hud.time1)
            hud.time1->SetTime(std::max(0.0f, bonus + m.Value(kMisLapTime) - raceTime));
    } else {
        if (hud.time1)
            hud.time1->SetTime(rec ? rec->lapTime : raceTime);
        if (hud.time2)
            hud.time2->SetTime(raceTime);
    }
    // 16. Flicker: a one-frame request.
    if (hud.root) {
        // The request is cleared after use, so whoever wants the display to flicker must set
        // hudFlicker again each frame.
        hud.root->GetKeyframe(0)->alpha = hudFlicker != 0.0f ? FlickerAlpha(hudFlickerState, clock) : 1.0f;
        hudFlicker = 0.0f;
    }
    // 17. The arena's opponent markers.
    RefreshMarkers();
    // 18. Advance the top-level items.
    for (YAnimSprite* s : {hud.message[0], hud.message[1], hud.main, hud.panel, hud.tutor})
        if (s)
            s->Update(dt);
}

// Fades the five panels to the state that hudVersion asks for. Version 0 shows them all, 1 drops
// the compass, 2 also drops the speed cluster, and 3 hides everything. Without a compass, 1 would
// look just like 0, so it becomes 2.
void YPlayerView::ApplyHudVersion()
{
    if (hudVersion == 1 && session.currentMission.Value(kMisNoMap) != 0.0f)
        hudVersion = 2;
    const int v = hudVersion;
    const bool shown[5] = {v == 0, v <= 1, v <= 2, v <= 2, v <= 2};
    YAnimSprite* panels[5] = {hud.compass, hud.cluster, hud.info, hud.times, hud.counters};
    for (int i = 0; i < 5; ++i) {
        if (!panels[i])
            continue;
        // Just the second key is filled in here. It lies at the track's end, so the new alpha is
        // reached after a quarter of a second.
        panels[i]->SetKeyframes(2, 0.25f, 1, YAnimSprite::kLinear);
        YKeyframe* k = panels[i]->GetKeyframe(1);
        k->alpha = shown[i] ? 1.0f : 0.0f;
        k->time = 0.25f;
    }
}

void YPlayerView::CycleHudVersion()
{
    if (secondary)
        return;
    // The order is 0, 1, 2, 3 and back to 0; in a mission without a map it is 0, 2, 3.
    hudVersion = (hudVersion + 1) % 4;
    if (hudVersion == 1 && session.currentMission.Value(kMisNoMap) != 0.0f)
        hudVersion = 2;
    ApplyHudVersion();
}

void YPlayerView::ShowInfo(const char* text, const char* detail)
{
    // A null text counts as empty, and the detail follows after a space. The joined line is logged
    // before the test for a display, so split screen views log it too, while secondary views
    // don't.
    std::string t = text ? text : "";
    if (detail)
        t += std::string(" ") + detail;
    if (secondary)
        return;
    LogDisplay("info", 0, t.c_str());
    if (!car || session.roster.playType == 1 || !hud.infoGroup)
        return;
    hud.infoText->SetText(t.c_str());
    const YRaceRecord* rec = session.raceWorld.rules ? session.raceWorld.rules->Record(*car) : nullptr;
    hud.infoTime->SetTime(rec ? rec->raceTime : host.GameTime());
    const float bl = 2.0f * kPi * session.gameParams[kGpBlinkCheckpoint];
    // In over 0.3 s, blinking until 5 s, then steady until the next.
    const float keys[5][3] = {
        {0.0f, 0.0f, 0.0f}, {0.3f, 1.0f, 0.0f}, {0.3f, 1.0f, bl}, {5.0f, 1.0f, bl}, {5.0f, 1.0f, 0.0f}};
    // Two keys share the time 0.3 and two share 5.0. With linear interpolation such a pair makes
    // the blink rate jump at once instead of drifting from one value to the other.
    hud.infoGroup->SetKeyframes(5, 5.0f, 1, YAnimSprite::kLinear);
    for (int i = 0; i < 5; ++i) {
        YKeyframe* k = hud.infoGroup->GetKeyframe(i);
        k->time = keys[i][0];
        k->alpha = keys[i][1];
        k->blinkRate = keys[i][2];
    }
}

// ---------------------------------------------------------------------------
// Messages and drawing

float YPlayerView::FitMessageScale(float widest, float scale, bool narrow)
{
    // The limits leave a small margin inside a frame 400 or 800 units wide. The halving for a
    // narrow view comes before the test, so the fit is judged on the final size. A width of 600 at
    // scale 2 would take 1200 units and is cut to 1.3, or to 0.65 when narrow. An empty text has
    // width 0, passes the test and causes no division by zero.
    const float limit = narrow ? 390.0f : 780.0f;
    if (narrow)
        scale *= 0.5f;
    if (widest * scale > limit)
        scale = limit / widest;
    return scale;
}

// Logs the message, measures its lines, picks one scale that fits the wider of them and starts the
// animation on the outer items. Before the display is built, the message is logged and nothing
// more. A new message replaces the one on show.
void YPlayerView::ShowMessage(int style, int colourMode, const char* text, const char* text2, float scale)
{
    if (secondary)
        return;
    std::string logged = text ? text : "";
    if (text2 && *text2)
        logged += std::string(" / ") + text2;
    LogDisplay("message", style, logged.c_str());
    if (!hud.message[0])
        return;
    scale *= session.gameParams[kGpMessageScale];
    const YPlayerRoster& r = session.roster;
    const bool narrow = r.playType == 1 && (r.splitLayout == 0 || r.splitLayout == 2);
    // Colour mode 1 gives red, since the track keeps red at 1 and takes this value for green and
    // blue; other modes give white.
    const float c = colourMode == 1 ? 0.0f : 1.0f;
    YCanvas& canvas = host.Canvas();
    // Must be the font that CreateHud gave the captions, or the measured widths won't match the
    // drawn text.
    const int32_t font = session.currentRace ? session.currentRace->fontSmall : 321;
    auto width = [&](const char* t) {
        int32_t size[2] = {0, 0};
        canvas.PushFont(font);
        canvas.MeasureText(t ? t : "", size);
        canvas.PopTextState();
        return static_cast<float>(size[0]);
    };
    // A second text that is empty but not null still counts as a second line and moves the first
    // one up; just the log leaves it out.
    const bool two = text2 != nullptr;
    hud.messageCaption[0]->SetText(text ? text : "");
    float w = width(text);
    if (two) {
        hud.messageCaption[1]->SetText(text2);
        w = std::max(w, width(text2));
        hud.messageInner[0]->GetKeyframe(0)->y = -25.0f;
        hud.messageInner[1]->GetKeyframe(0)->y = 25.0f;
        hud.messageInner[1]->GetKeyframe(0)->x = 0.0f;
    } else {
        hud.messageInner[0]->GetKeyframe(0)->y = 0.0f;
    }
    hud.messageInner[0]->GetKeyframe(0)->x = 0.0f;
    const float s = FitMessageScale(w, scale, narrow);
    SetMessageTrack(hud.message[0], style, c, s, two);
    if (two) {
        SetMessageTrack(hud.message[1], style, c, s, two);
    } else {
        // Hides the second line, which may still hold the text of an earlier message.
        hud.message[1]->SetKeyframes(1, 1.0f, 1, YAnimSprite::kLinear);
        hud.message[1]->GetKeyframe(0)->alpha = 0.0f;
    }
}

void YPlayerView::SetMessageTrack(YAnimSprite* item, int style, float green, float s, bool two)
{
    struct Key {
        float t, alpha, scale, blink;
    };
    // The rate is in radians, hence the 2 pi. It depends on the game settings, so the blinking
    // table is built on each call while the others are static.
    const float bl = 2.0f * kPi * session.gameParams[kGpBlinkCheckpoint];
    static const Key kPop[4] = {{0.0f, 0, 0.5f, 0}, {0.3f, 1, 0.8f, 0}, {1.0f, 1, 1.0f, 0}, {1.3f, 0, 1.2f, 0}};
    const Key kBlink[5] = {
        {0.0f, 0, 0.5f, 0}, {0.3f, 1, 1.0f, 0}, {0.3f, 1, 1.0f, bl}, {1.0f, 1, 1.0f, bl}, {1.0f, 0, 1.0f, 0}};
    static const Key kQuick[4] = {{0.0f, 0, 0.5f, 0}, {0.1f, 1, 0.8f, 0}, {0.5f, 1, 1.0f, 0}, {0.6f, 0, 1.2f, 0}};
    static const Key kStay[3] = {{0.0f, 0, 0.5f, 0}, {0.3f, 1, 1.0f, 0}, {1.0f, 1, 1.0f, 0}};
    // Styles other than 1, 2 and 3 use this default. Styles 0 to 2 end with alpha 0 and so vanish
    // by themselves, while style 3 ends with alpha 1.
    const Key* keys = kPop;
    int n = 4;
    float length = 1.3f;
    switch (style) {
    case 1:
        keys = kBlink;
        n = 5;
        length = 1.0f;
        break;
    case 2:
        keys = kQuick;
        n = 4;
        length = 0.6f;
        break;
    case 3:
        keys = kStay;
        n = 3;
        length = 1.0f;
        break;
    default:
        break;
    }
    item->SetKeyframes(n, length, 1, YAnimSprite::kLinear);
    for (int i = 0; i < n; ++i) {
        YKeyframe* k = item->GetKeyframe(i);
        k->time = keys[i].t;
        k->alpha = keys[i].alpha;
        // The table's scale multiplies the fitted one: with s = 0.65 the default style grows from
        // 0.325 through 0.52 and 0.65 to 0.78 as it fades.
        k->scaleX = k->scaleY = keys[i].scale * s;
        k->blinkRate = keys[i].blink;
        k->red = 1.0f;
        k->green = k->blue = green;
    }
    // Two staying lines begin at full height, so they open out in width alone.
    if (style == 3 && two)
        item->GetKeyframe(0)->scaleY = s;
    item->Evaluate();
}

void YPlayerView::FadeHud(int fadeIn, float seconds)
{
    if (secondary)
        return;
    // The centred messages are not in this list, so they stay readable while the rest is faded
    // out.
    for (YAnimSprite* s : {hud.main, hud.panel, hud.tutor}) {
        if (!s)
            continue;
        if (fadeIn)
            s->FadeIn(seconds);
        else
            s->FadeOut(seconds);
    }
}

void YPlayerView::HudScale(const int32_t screen[4], float& sx, float& sy)
{
    // Works from the whole display, not from the view's own viewport; HudFrame accounts for a
    // split by shrinking the frame instead. 1920x1080 gives 2.4 and 1.8. On a display wider than
    // 2:1 or taller than wide, one axis is halved so that the space covers half the display.
    const float w = static_cast<float>(screen[2] - screen[0]), h = static_cast<float>(screen[3] - screen[1]);
    sx = w / 800.0f;
    sy = h / 600.0f;
    if (w > 2.0f * h)
        sx *= 0.5f;
    else if (w < h)
        sy *= 0.5f;
}

void YPlayerView::DrawHud(float origin[2])
{
    // origin is an output: the caller gets the display's top left corner with the shake included,
    // or zeros when nothing is drawn.
    origin[0] = origin[1] = 0.0f;
    if (!view || secondary)
        return;
    const YCameraParamSet& s = CameraSet();
    // A camera set can bring its own shake strength; otherwise the game's common value applies.
    const float amp = s[camp::kShakePerCamera] != 0.0f ? s[camp::kShakeHudAmp] : session.gameParams[kGpShakeHudAmp];
    float dx = 0.0f, dy = 0.0f;
    if (amp != 0.0f) {
        // Projects the shake vector onto the first two rows of the camera matrix, which give the
        // movement across and along the screen. The part along the viewing direction has no effect
        // on a flat display and is dropped.
        const float* r = view->camera.m;
        const float qx = hudShake[0] * r[0] + hudShake[1] * r[1] + hudShake[2] * r[2];
        const float qy = hudShake[0] * r[3] + hudShake[1] * r[4] + hudShake[2] * r[5];
        dx = amp * qx;
        dy = amp * qy;
    }
    const YRendRect& vp = view->viewport;
    origin[0] = static_cast<float>(vp.left) + dx;
    origin[1] = static_cast<float>(vp.top) + dy;
    float sx, sy;
    HudScale(host.DisplayRect(), sx, sy);
    YCanvas& canvas = host.Canvas();
    // The clip rectangle doesn't move with the shake, so a shaken display can't spill into a
    // neighbouring view.
    canvas.PushClipRect(vp.left, vp.top, vp.right, vp.bottom, 1);
    canvas.PushTransform(origin[0], origin[1], 0.0f, sx, sy, 1.0f);
    for (YAnimSprite* item : {hud.tutor, hud.panel, hud.main, hud.message[1], hud.message[0]})
        if (item)
            item->Draw();
    // Popped in the reverse order of the pushes, so that the canvas is left as it was found.
    canvas.PopTransform();
    canvas.PopClipRect();
}
