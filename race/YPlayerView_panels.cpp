// YPlayerView: the display's text and tutor panels, the jump numbers, the
// target distance, the counters, the ammunition line, the last-check split,
// the flicker and the arena's opponent markers.

#include "race/YPlayerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/YVec3.h"
#include "race/YHudParts.h"
#include "race/YItemNode.h"
#include "race/YMissionDesc.h"
#include "race/YRaceHost.h"
#include "race/YRaceRules.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "ui2d/YCaptionLabel.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YNumberLabel.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YSpriteGroup.h"
#include "ui2d/YTimeLabel.h"
#include "vehicles/YCar.h"
#include "vehicles/YGameEntity.h"

using namespace hudparts;

namespace {

constexpr uint32_t kJumpRed = 0xFF0000;
constexpr int32_t kArrowPixmap = 3143;

// A translucent box and a rich text over it, set up alike for both panels.
void PanelContent(YRaceSession& session, YSpriteGroup* group, uint32_t rgb, YGradientBox*& box, YRichTextBox*& text)
{
    YRaceHost& host = session.host;
    YWidgetHost* app = host.WidgetHost();
    const YRect br{0, 0, 600, 600};
    box = new YGradientBox(app, &br);
    // The 64 goes into the top byte as alpha, so the box is about a quarter opaque. The text
    // panel's colour 0x002020 becomes 0x40002020.
    box->SetColorARGB((64u << 24) | rgb);
    group->Append(box);
    text = new YRichTextBox(app);
    text->SetAlign(0);
    text->SetColor(host.MenuColorWhite());
    text->SetFont(session.currentRace ? session.currentRace->fontMain : 320, 0, 0, 0);
    text->SetText("");
    text->SetMargin(2);
    text->SetSpacing(-2.0f);
    const YRect tr{0, 0, 350, 500};
    text->SetRect(&tr);
    group->Append(text);
}

// Compares two strings ignoring the case of ASCII letters only. Neither pointer may be null.
// RefreshAmmo uses it to leave a label alone when its text has not changed.
bool SameText(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
        // Reached only when both characters match, so a zero here means both strings ended
        // together.
        if (!x)
            return true;
    }
}

// A null label is ignored, so the refresh steps can pass widgets that a display does not have
// without testing each one.
void SetNumber(YCaptionLabel* label, int32_t v)
{
    if (!label)
        return;
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes are
    // enough.
    char b[16];
    std::snprintf(b, sizeof b, "%d", v);
    label->SetText(b);
}

void SetOf(YCaptionLabel* label, int32_t v)
{
    if (!label)
        return;
    char b[64];
    // The text from HudFormat is used as the format itself, so it must keep exactly one integer
    // conversion.
    std::snprintf(b, sizeof b, HudFormat("of %d").c_str(), v);
    label->SetText(b);
}

// "%d ft" or "%d m" of a distance, truncated.
void DistanceText(char* b, size_t n, float d, bool american)
{
    // Feet are converted before the cut to a whole number: 100 m becomes 328.084 and shows as 328.
    if (american)
        std::snprintf(b, n, HudFormat("%d ft").c_str(), static_cast<int>(d * 3.28084f));
    else
        std::snprintf(b, n, HudFormat("%d m").c_str(), static_cast<int>(d));
}

}  // namespace

// ---------------------------------------------------------------------------
// Building

void YPlayerView::CreateTextPanel(float scale)
{
    auto* group = new YSpriteGroup(host.WidgetHost());
    Place(group, 10.0f, 140.0f, scale, 0.0f);
    PanelContent(session, group, (0u << 16) | (32u << 8) | 32u, hud.panelBox, hud.panelText);
    // Only game mode 2 gets these 13 labels, stored as points[2] to points[14]. ShowFailed and
    // SetJumpNumbers give up when any entry of points is null, so they depend on this loop having
    // run.
    if (session.currentMission.IntValue(kMisGameMode) == 2) {
        for (int k = 0; k < 13; ++k) {
            // Rows start 18 apart but are 30 high, so neighbours overlap by 12: row 0 spans 3 to
            // 33, row 1 spans 21 to 51.
            const YRect r{180, 3 + 18 * k, 330, 33 + 18 * k};
            auto* n = new YNumberLabel(host.WidgetHost(), &r);
            n->SetFont(session.currentRace ? session.currentRace->fontMain : 320);
            n->SetColor(kJumpRed);
            n->SetFormat(-5, 10);
            n->Hide();
            group->Append(n);
            hud.points[2 + k] = n;
        }
    }
    // The group is kept apart from the item around it because FillPanel, ShowFailed and HideFailed
    // write their fades to the group's own keyframes.
    hud.panelGroup = group;
    hud.panel = Item(host.WidgetHost(), group, 0.0f, 0.0f, 1.0f);
}

void YPlayerView::CreateTutorPanel()
{
    // Does nothing for a secondary view, before the main display exists, or when the tutor panel
    // is already built, so a repeated call cannot make a second one.
    if (secondary || hud.tutor || !hud.main)
        return;
    float W, H, S, S2;
    HudFrame(W, H, S, S2);
    auto* group = new YSpriteGroup(host.WidgetHost());
    Place(group, 10.0f, 0.6f * H, 1.0f, 0.0f);
    PanelContent(session, group, (32u << 16) | (16u << 8) | 16u, hud.tutorBox, hud.tutorText);
    hud.tutorGroup = group;
    // Two nested items keep the movements apart: ShowTutor shifts the inner one to fit the text,
    // while the outer one holds the fixed 0.8.
    hud.tutorInner = Item(host.WidgetHost(), group, 0.0f, 0.0f, 1.0f);
    hud.tutor = Item(host.WidgetHost(), hud.tutorInner, 0.0f, 0.0f, 0.8f);
}

// Builds one marker per opponent, up to kMarkers, and needs hud.root to exist. Each group sits at
// the middle of the view with its arrow 220 and its caption 250 away from that point, so
// RefreshMarkers can swing both round the centre by turning the group alone.
void YPlayerView::CreateMarkers(int32_t opponents, float w, float h)
{
    const int32_t fontMain = session.currentRace ? session.currentRace->fontMain : 320;
    for (int i = 0; i < std::min(opponents, static_cast<int32_t>(YHudWidgets::kMarkers)); ++i) {
        YHudWidgets::Marker& mk = hud.markers[i];
        mk.group = new YSpriteGroup(host.WidgetHost());
        Place(mk.group, w / 2, h / 2, 1.0f);
        mk.arrow =
            Item(host.WidgetHost(), new YPixmapWidget(host.WidgetHost(), kArrowPixmap, -16, -16), 0.0f, 220.0f, 1.0f);
        // These are starting scales only; RefreshMarkers writes its own to the same keyframe,
        // keeping the two to one ratio.
        YKeyframe* k = mk.arrow->GetKeyframe(0);
        k->scaleX = 2.0f;
        k->scaleY = 1.0f;
        mk.arrow->Evaluate();
        mk.group->Append(mk.arrow);
        const YRect r{-40, -20, 40, 20};
        mk.caption = new YCaptionLabel(host.WidgetHost(), &r, "", 0);
        mk.caption->SetFont(fontMain, -1);
        mk.caption->SetColor(kWhite);
        mk.captionItem = Item(host.WidgetHost(), mk.caption, 0.0f, 250.0f, 0.8f);
        mk.group->Append(mk.captionItem);
        hud.root->Append(mk.group);
    }
}

// ---------------------------------------------------------------------------
// Refresh steps

void YPlayerView::RefreshTarget()
{
    // Both car and view must be set before this runs. Without rules, or when ComputeTrackProgress
    // returns 0, the text stays empty, which clears the distance label and turns the arrow off.
    // targetOffset is written in either case.
    float point[3] = {0, 0, 0};
    const bool has = session.raceWorld.rules && session.raceWorld.rules->ComputeTrackProgress(*car, point) != 0;
    for (int k = 0; k < 3; ++k)
        targetOffset[k] = point[k] - car->state.pos[k];
    char b[64] = "";
    if (has) {
        const float d = yvec3::Length(targetOffset);
        DistanceText(b, sizeof b, d, session.gameParams[kGpAmerican] != 0.0f);
    }
    // The arrow's shown state is the camera view's overlay switch (the
    // overlay node itself stays hidden from the level's passes).
    if (view->overlayNode) {
        // The switch is touched only when the wanted state differs from the shown one.
        if (!view->overlayShown && has)
            view->ShowOverlay(1);
        else if (view->overlayShown && !has)
            view->ShowOverlay(0);
    }
    if (hud.distance)
        hud.distance->SetText(b);
}

void YPlayerView::RefreshCounters()
{
    // The place is handled before the record is tested, because it can still show dashes when
    // there are no rules. Everything after that test may use both r and rules, since a record
    // comes only from rules.
    const YMissionDesc& m = session.currentMission;
    YRaceRules* rules = session.raceWorld.rules;
    const YRaceRecord* r = rules ? rules->Record(*car) : nullptr;
    const int32_t mode = m.IntValue(kMisGameMode);
    // 4. Place.
    if (hud.place) {
        // The place counts from zero and a negative value means none: 0 in a field of six cars
        // shows 1 and "of 6".
        const int32_t p = rules ? rules->UpdateRacePlace(*car) : -1;
        if (p < 0) {
            hud.place->SetText("--");
            if (hud.placeTotal)
                hud.placeTotal->SetText("of --");
        } else {
            SetNumber(hud.place, p + 1);
            SetOf(hud.placeTotal, static_cast<int32_t>(session.raceWorld.cars.size()));
        }
    }
    if (!r)
        return;
    // 5. Laps and checkpoints.
    if (mode == 1) {
        const int32_t L = session.GetLapCount();
        const int32_t K = CheckpointCount(session.items);
        // With this requirement the laps are folded into one running total of checkpoints. With K
        // = 5, two laps done and three checks in the current lap, the label shows 13.
        if (m.Value(rulesmis::kReqLapCheck) != 0.0f) {
            SetNumber(hud.slot[0], K * r->lapsDone + r->checkInLap);
        } else {
            // While racing, the lap shown is the one being driven, so one lap done of three reads
            // 2 of 3. Once all laps are done the extra one is dropped, giving 3 of 3 instead of 4
            // of 3, and the checkpoint count is held at K.
            if (r->lapsDone >= L) {
                SetNumber(hud.slot[0], r->lapsDone);
                SetOf(hud.slot[1], L);
                SetNumber(hud.slot[2], K);
            } else {
                SetNumber(hud.slot[0], r->lapsDone + 1);
                SetOf(hud.slot[1], L);
                SetNumber(hud.slot[2], r->checkInLap);
            }
            SetOf(hud.slot[3], K);
        }
    }
    // 6. Pick items.
    if (mode == 0) {
        // The first label is this car's own count, while the second subtracts the picks counted by
        // the rules from the total P. With P = 10 and picksTaken = 4 it shows 6.
        const int32_t P = SelectedCount(session.items, kItemPick);
        SetNumber(hud.slot[0], r->itemCount);
        SetNumber(hud.slot[1], P - rules->picksTaken);
        SetOf(hud.slot[2], P);
    }
    // 7. Cars destroyed and still in the race.
    if (m.Value(rulesmis::kReqDestCars) != 0.0f || (mode == 5 && m.Value(rulesmis::kCarWithGuns) != 0.0f)) {
        SetNumber(hud.carsDestroyed, car->carsDestroyed);
        int32_t left = 0;
        for (YEntity* e : session.raceWorld.cars) {
            const int32_t st = static_cast<YCar*>(e)->race.state;
            // The comparison adds 1 or 0, so only cars in state 2 or 5 are counted. The player's
            // own car is not left out.
            left += st == 2 || st == 5;
        }
        SetNumber(hud.carsLeft, left);
    }
    // 8. Launchers destroyed and still standing.
    if (m.Value(rulesmis::kReqDestLaunchers) != 0.0f || mode == 4) {
        SetNumber(hud.launchersDestroyed, r->launchersDestroyed);
        // The list may hold entities of other kinds, so the type is checked before the cast. One
        // counts as standing while its damage is below 1.
        int32_t left = 0;
        for (YEntity* e : session.raceWorld.defences)
            if (e->IsKindOf(YGameEntity::kTypeId))
                left += static_cast<YGameEntity*>(e)->damage.damage < 1.0f;
        SetNumber(hud.launchersLeft, left);
    }
}

int32_t YPlayerView::AmmoKindOfWeapon(int32_t weapon)
{
    // Several weapons share one ammunition kind: 0 and 1 use kind 0, 3 and 4 use kind 2. A weapon
    // number outside 0 to 6 falls back to kind 0, so the result can index the names and the car's
    // ammunition directly.
    static const int32_t kKind[7] = {0, 0, 1, 2, 2, 3, 4};
    return weapon >= 0 && weapon < 7 ? kKind[weapon] : 0;
}

const char* YPlayerView::AmmoName(int32_t kind, int32_t count)
{
    static const char* const kNames[5][2] = {
        {"MISSILE", "MISSILES"}, {"ROCKET", "ROCKETS"}, {"S.V.M.", "S.V.M."}, {"BOMB", "BOMBS"}, {"Energy", "Energy"}};
    // Only a count of exactly 1 takes the singular, so zero rounds of kind 0 reads MISSILES. The
    // clamp keeps a kind out of range inside the table.
    return kNames[std::clamp(kind, 0, 4)][count == 1 ? 0 : 1];
}

void YPlayerView::RefreshAmmo()
{
    // The car is not looked at unless the mission has guns and the display has a weapon name
    // label.
    if (session.currentMission.Value(rulesmis::kCarWithGuns) == 0.0f || !hud.weaponName)
        return;
    const int32_t kind = AmmoKindOfWeapon(car->currentWeapon);
    const int32_t c = car->ammo[kind].count;
    const char* name = AmmoName(kind, c);
    if (!SameText(hud.weaponName->text, name))
        hud.weaponName->SetText(name);
    if (!hud.ammoCount)
        return;
    char b[16];
    // While actionBlocking is set, dashes replace the count, though the weapon name is still kept
    // up to date.
    if (car->rescue.actionBlocking)
        std::snprintf(b, sizeof b, "--");
    else
        std::snprintf(b, sizeof b, "%d", c);
    if (!SameText(hud.ammoCount->text, b))
        hud.ammoCount->SetText(b);
}

float YPlayerView::BestSplit(const std::vector<std::vector<float>>* stored, int32_t n)
{
    // Here n counts checkpoints from 1, so the time for n is at index n - 1. A result of 0 means
    // there is nothing to compare with, which RefreshLastCheck relies on.
    if (!stored || n < 1 || n > YRaceRecord::kMaxCheckTimes)
        return 0.0f;
    float best = 0.0f;
    for (const std::vector<float>& times : *stored) {
        // A stored run may have ended earlier than this checkpoint; it is skipped, not treated as
        // an error.
        if (times.size() <= static_cast<size_t>(n - 1))
            continue;
        const float t = times[static_cast<size_t>(n - 1)];
        // Zero marks a missing time and must not win as the smallest. From 0, 41.2 and 39.8 the
        // result is 39.8.
        if (t != 0.0f && std::isfinite(t) && (best == 0.0f || t < best))
            best = t;
    }
    return best;
}

void YPlayerView::RefreshLastCheck()
{
    if (!hud.lastCheck || !session.raceWorld.rules)
        return;
    const YRaceRecord* r = session.raceWorld.rules->Record(*car);
    if (!r)
        return;
    const int32_t K = CheckpointCount(session.items);
    // A full lap's count is taken as 0 because lapsDone already covers it. With K = 4, one lap
    // done and checkInLap still at 4, n is 4 and not 8.
    const int32_t inLap = r->checkInLap == K ? 0 : r->checkInLap;
    const int32_t n = K * r->lapsDone + inLap;
    const YMissionDesc& m = session.currentMission;
    // The label is rewritten only when the number of passed checkpoints changes, so the split
    // stays on show until the next one.
    if (n == lastCheckCount || m.IntValue(kMisGameMode) != 1 || m.IntValue(rulesmis::kLapMode) == 2)
        return;
    const float best = BestSplit(storedCheckTimes, n);
    // The car's own time there must be one it stored.
    const bool own = n >= 1 && n - 1 < std::min(r->checkTimeCount, static_cast<int32_t>(YRaceRecord::kMaxCheckTimes));
    if (best == 0.0f || !own) {
        hud.lastCheck->SetShowFraction(0);
    } else {
        hud.lastCheck->SetShowFraction(1);
        // The difference is own time minus best, so a positive value means slower: 43.0 against
        // 41.5 gives 1.5.
        hud.lastCheck->SetTime(r->checkTimes[n - 1] - best);
    }
    // Stored even when no split could be shown, so the search through the stored runs is not
    // repeated on each refresh.
    lastCheckCount = n;
}

float YPlayerView::FlickerAlpha(const YEffectWave& f, float t)
{
    // Phases are in whole cycles, not radians, since the factor of 2 pi is applied afterwards. The
    // overtones multiply x after the base phase has been added, so that phase shifts them too.
    const float x = t * f.frequency + f.phase;
    float v = std::sin(2.0f * kPi * x);
    for (const YEffectWave::Overtone& o : f.overtones)
        v += std::sin(2.0f * kPi * (x * o.factor + o.phase));
    // With up to eight overtones the sum of sines stays within 9 either way, so v ends between -1
    // and 1 and the alpha between 0 and 0.6, centred on 0.3.
    v /= 9.0f;
    return (v + 1.0f) * 0.3f;
}

void YPlayerView::RefreshMarkers()
{
    // Markers belong to game mode 5, and a null first group means CreateMarkers has built none.
    if (session.currentMission.IntValue(kMisGameMode) != 5 || !hud.markers[0].group)
        return;
    YMatrix34 inv;
    // The inverse takes world positions into the camera's space, where the angle to a car can be
    // read from x and z alone.
    YMatrix34::Inverse(inv, cameraMatrix);
    const bool american = session.gameParams[kGpAmerican] != 0.0f;
    const float raceTime = host.GameTime();
    int slot = 0;
    for (YEntity* e : session.raceWorld.cars) {
        if (e == car)
            continue;
        // Slots are handed out afresh in list order, and the player's own car uses none. Cars
        // beyond the built markers get no marker.
        if (slot >= YHudWidgets::kMarkers || !hud.markers[slot].group)
            break;
        YHudWidgets::Marker& mk = hud.markers[slot++];
        float p[3];
        inv.TransformPoint(static_cast<YCar*>(e)->state.pos, p);
        // A car straight along the camera's z axis gives 0, and one with equal positive x and z
        // gives 45 degrees. Height plays no part in the angle but does count in the distance.
        const float theta = std::atan2(p[0], p[2]);
        const float d = FastVectorLength(p);
        // Opaque up to 40 m, then fading evenly to 0.1 at 140 m and beyond; at 90 m the alpha is
        // 0.55. It never reaches zero, so distant cars stay marked.
        const float a = 1.0f - 0.9f * std::clamp((d - 40.0f) * 0.01f, 0.0f, 1.0f);
        // Closer than 40 m the arrow pulses between 1.0 and 1.8 with the game time; farther away
        // its size is fixed at 0.8.
        const float s = d < 40.0f ? 1.4f + 0.4f * std::sin(20.0f * raceTime) : 0.8f;
        YKeyframe* k = mk.arrow->GetKeyframe(0);
        k->alpha = a;
        // Both scales are negative, which turns the arrow half way round compared with its
        // starting keyframe.
        k->scaleX = -1.2f * s;
        k->scaleY = -0.6f * s;
        k = mk.captionItem->GetKeyframe(0);
        // The group is turned by theta below, so the caption is turned back by the same angle to
        // keep its text level.
        k->angle = -theta;
        k->alpha = a;
        mk.group->GetKeyframe(0)->angle = theta;
        char b[64];
        DistanceText(b, sizeof b, d, american);
        mk.caption->SetText(b);
    }
}

// ---------------------------------------------------------------------------
// Panels and point labels

void YPlayerView::FillPanel(YSpriteGroup* group, YRichTextBox* text, YGradientBox* box, const char* s, float seconds,
                            bool fullWidth, YRect* bounds)
{
    // A negative time leaves the group's keyframes alone, which lets ShowFailed set its own fade
    // first. Otherwise the text fades in and out over 0.12 at each end: for 3 seconds the keys
    // fall at 0, 0.12, 2.88 and 3.
    if (seconds >= 0.0f) {
        group->SetKeyframes(4, seconds, 1, YAnimSprite::kLinear);
        const float keys[4][2] = {{0.0f, 0.0f}, {0.12f, 1.0f}, {seconds - 0.12f, 1.0f}, {seconds, 0.0f}};
        for (int i = 0; i < 4; ++i) {
            YKeyframe* k = group->GetKeyframe(i);
            k->time = keys[i][0];
            k->alpha = keys[i][1];
        }
    }
    text->SetText(s ? s : "");
    // The box is fitted to the measured text, so the new text has to be laid out before its bounds
    // are asked for.
    text->Layout();
    YRect r{};
    // Without bounds the box keeps its former size and the caller's rectangle is left as it was.
    if (text->GetTextBounds(&r)) {
        const YRect br{r.left - 5, r.top - 5, fullWidth ? r.right + 15 : 350, r.bottom + 10};
        box->SetRect(&br);
        if (bounds)
            *bounds = r;
    }
}

void YPlayerView::ShowFailed()
{
    LogDisplay("failed", 0, "Failed");
    // The message is logged before this test, so it is recorded even when there is no panel.
    if (!hud.panelGroup)
        return;
    // Either every label exists or nothing is shown, since the loop at the end uses them all
    // without a test.
    for (YNumberLabel* n : hud.points)
        if (!n)
            return;
    // In over 0.12 s from its current state, out over the last 0.12 s of 5.
    YSpriteGroup* g = hud.panelGroup;
    g->SetKeyframes(4, 5.0f, 1, YAnimSprite::kLinear);
    const float keys[3][2] = {{0.12f, 1.0f}, {4.88f, 1.0f}, {5.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        YKeyframe* k = g->GetKeyframe(i + 1);
        k->time = keys[i][0];
        k->alpha = keys[i][1];
    }
    const std::string text = yc->config.GetString2("menu", "hud", "Failed", "Failed");
    // The -1 keeps FillPanel from replacing the fade just set.
    FillPanel(g, hud.panelText, hud.panelBox, text.c_str(), -1.0f, true, nullptr);
    for (int i = 0; i < YHudWidgets::kPointLabels; ++i) {
        // The first two labels stay visible; the rest are the jump rows, which lie inside the
        // panel and would overprint the message.
        if (i < 2)
            hud.points[i]->Show();
        else
            hud.points[i]->Hide();
    }
}

void YPlayerView::HideFailed()
{
    if (!hud.panelGroup)
        return;
    // Only the end key is written, so the panel fades to nothing in 0.12 s. ShowPanelText uses the
    // same group, so its text would go as well.
    hud.panelGroup->SetKeyframes(2, 0.12f, 1, YAnimSprite::kLinear);
    YKeyframe* k = hud.panelGroup->GetKeyframe(1);
    k->time = 0.12f;
    k->alpha = 0.0f;
}

void YPlayerView::ShowPanelText(const char* text, float seconds)
{
    LogDisplay("panel", 0, text);
    if (!hud.panelGroup)
        return;
    // A negative time is raised to 0 because FillPanel would take it as a request to leave the
    // keyframes alone.
    FillPanel(hud.panelGroup, hud.panelText, hud.panelBox, text, std::max(seconds, 0.0f), false, nullptr);
}

void YPlayerView::ShowTutor(const char* text, float seconds)
{
    LogDisplay("tutor", 0, text);
    if (!hud.tutorGroup)
        return;
    // Cleared first because FillPanel fills it only when the text has bounds; with none, the shift
    // below is zero.
    YRect r{};
    r.bottom = 0;
    FillPanel(hud.tutorGroup, hud.tutorText, hud.tutorBox, text, std::max(seconds, 0.0f), false, &r);
    YKeyframe* k = hud.tutorInner->GetKeyframe(0);
    k->x = 0.0f;
    // Moves the panel up by half the depth of its text, so it stays centred on its place whatever
    // the length: a bottom of 80 gives -40.
    k->y = -static_cast<float>(r.bottom) * 0.5f;
}

void YPlayerView::SetJumpNumbers(const int32_t values[], int count)
{
    for (YNumberLabel* n : hud.points)
        if (!n)
            return;
    // The count is limited to the labels there are, and null values count as none, which hides
    // them all. A count of 5 fills labels 0 to 4 and hides the rest.
    count = std::clamp(count, 0, static_cast<int>(YHudWidgets::kPointLabels));
    if (!values)
        count = 0;
    for (int i = 0; i < YHudWidgets::kPointLabels; ++i) {
        if (i < count) {
            hud.points[i]->Show();
            hud.points[i]->SetNumber(values[i]);
        } else {
            hud.points[i]->Hide();
        }
    }
}

void YPlayerView::ShowPoints(int32_t value)
{
    // Without a demolition label the value goes to points[0], the same label SetJumpNumbers uses
    // for its first number.
    YNumberLabel* n = hud.demolitionPoints ? hud.demolitionPoints : hud.points[0];
    if (n)
        n->SetNumber(value);
}

void YPlayerView::ShowTargetArrow(int show)
{
    if (view)
        view->ShowOverlay(show);
    if (!hud.distanceItem)
        return;
    // The arrow is switched at once, but the distance text moves to its new alpha over one second.
    hud.distanceItem->SetKeyframes(2, 1.0f, 1, YAnimSprite::kLinear);
    YKeyframe* k = hud.distanceItem->GetKeyframe(1);
    k->time = 1.0f;
    k->alpha = show ? 1.0f : 0.0f;
}
