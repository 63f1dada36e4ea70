/*
 * Builds the mission screen's widgets once, then keeps them in step with the profile of local slot
 * 0. A change of curMission[0], by arrow key or by row command, is followed by RefreshMissions,
 * which updates names, status and briefing and copies the chosen description into the session's
 * currentMission. Accepting takes two steps: AcceptMission checks the choice and posts 3311, and
 * HandleEvent answers that event by applying the mission settings and posting 3375. Those settings
 * are taken from currentMission, so they rely on an earlier refresh having filled it.
 */
#include "menus/YGameModePlane.h"

#include <algorithm>

#include "core/YEventQueue.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "platform/PlatKeys.h"
#include "race/YMissionBriefing.h"
#include "race/YMissionDesc.h"
#include "race/YRaceSession.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YRowSelector.h"
#include "ui2d/YTextLabel.h"

namespace {

constexpr int32_t kIconPixmap = 3149;
// Posted by AcceptMission once its checks pass; HandleEvent does the actual hand-over when the
// event arrives.
constexpr uint32_t kAccepted = 3311;
constexpr uint32_t kNetworkNotice = 3260;
constexpr uint32_t kGrey = 0xDCDCDC;
constexpr int32_t kTopLeft = YTextLabel::kLeft | YTextLabel::kTop;

struct StatusLook {
    const char* text;
    uint32_t color;
};
// Indexed by the result of ShownStatus, whose clamp to 0..3 matches these four entries. A new
// status needs an entry here and a wider clamp there.
constexpr StatusLook kStatus[4] = {
    {"Unavailable", 0xFFC8C8},
    {"Available", 0xC8FFC8},
    {"Passed", 0xFFFFFF},
    {"Failed", 0xB4FFB4},
};

const char* Text(const char* english) { return menuui::Text("mission plane", english); }

YGradientBox* Panel(YWidgetHost* w, int32_t l, int32_t t, int32_t r, int32_t b)
{
    const YRect rect{l, t, r, b};
    YGradientBox* box = new YGradientBox(w, &rect);
    // Black at alpha 0x20, that is 32 of 255, so the panel darkens the background by about an
    // eighth.
    box->SetColorARGB(0x20000000u);
    return box;
}

YTextLabel* Label(YWidgetHost* w, int32_t l, int32_t t, int32_t r, int32_t b, const char* text, uint32_t color)
{
    const YRect rect{l, t, r, b};
    YTextLabel* label = new YTextLabel(w, &rect, text, kTopLeft);
    label->SetFont(320, 0);
    label->SetColor(color);
    return label;
}

}  // namespace

YGameModePlane::YGameModePlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), menuHost(h)
{
    YWidgetHost* w = WidgetHost();
    const uint32_t white = host ? host->MenuColorWhite() : 0xFFFFFF;
    YTextLabel* title = Label(w, 0, 0, 370, 25, Text("Missions:"), kGrey);
    menuui::Place(AddSpriteItem(title, 0), 40.0f, 200.0f, 0.8f);
    AddWidget(Panel(w, 35, 220, 415, 305), 0);
    rows = new YRowSelector(w, 40, 225, 410, 250);
    const int32_t count = menuHost ? menuHost->Session().missions.Count() : 0;
    // With fewer missions than kRows, the selector offers just the existing ones, and the loop
    // below hides the spare icons.
    rows->SetRowParam(std::min(kRows, count));
    rows->SetSelectedRow(0);
    rows->command = static_cast<int32_t>(kRowCommand);
    AddWidget(rows, 0);
    for (int32_t i = 0; i < kRows; ++i) {
        icons[i] = new YPixmapWidget(w, kIconPixmap, 55, 225 + 25 * i);
        icons[i]->visible = i < count;
        AddWidget(icons[i], 0);
    }
    for (int32_t i = 0; i < kRows; ++i) {
        // The names start blank and share the icons' 25-pixel pitch (225, 250, 275);
        // RefreshMissions fills in text and colour.
        names[i] = Label(w, 95, 225 + 25 * i, 465, 250 + 25 * i, "", white);
        AddWidget(names[i], 0);
    }
    AddWidget(Label(w, 435, 100, 515, 140, Text("Status:"), kGrey), 0);
    statusValue = Label(w, 515, 100, 780, 140, "", 0xFFFFFF);
    AddWidget(statusValue, 0);
    AddWidget(Panel(w, 440, 125, 783, 454), 0);
    briefing = menuui::BriefingBox(w, white);
    briefingItem = AddSpriteItem(briefing, 0);
    menuui::Place(briefingItem, 440.0f, 125.0f, 0.7f);
    AddWidget(Panel(w, 35, 399, 415, 454), 0);
    // The demo's notice inside its panel.
    YRichTextBox* notice = new YRichTextBox(w);
    // The box is laid out at full size and then scaled: 470 wide at 0.8 is 376, so from x = 38 it
    // ends at 414, just inside the panel's right edge of 415.
    const YRect nr{0, 0, 470, 70};
    notice->SetRect(&nr);
    notice->SetColor(white);
    notice->SetFont(320, 0, 0, 0);
    notice->SetMargin(2);
    notice->SetText(menuui::Text("mission plane", "Only the first three missions of the first campaign can be "
                                                  "played in this demonstration."));
    menuui::Place(AddSpriteItem(notice, 0), 38.0f, 402.0f, 0.8f);
    // Comes last because it writes to the icons, names, status label and briefing box created
    // above.
    RefreshMissions();
}

YPlayerProfile* YGameModePlane::Profile() const
{
    return menuHost ? menuHost->Session().roster.GetLocalProfile(0) : nullptr;
}

int32_t YGameModePlane::SelectedMission() const
{
    const YPlayerProfile* p = Profile();
    const int32_t count = menuHost ? menuHost->Session().missions.Count() : 0;
    if (!p || count <= 0)
        return 0;
    // The clamp covers a stored index that the catalogue no longer reaches: 7 with three missions
    // gives 2. The profile itself is left as it is.
    return std::clamp(p->curMission[0], 0, count - 1);
}

int32_t YGameModePlane::ShownStatus(int32_t mission) const
{
    if (!menuHost)
        return 0;
    const YPlayerRoster& roster = menuHost->Session().roster;
    // Starts at the highest status and takes the minimum over the local players, so one player for
    // whom the mission is unavailable makes it unavailable for all. Statuses 2 and 1 show as 1,
    // "Available". A missing profile, or a mission outside the stored range, counts as 0.
    int32_t shown = 3;
    for (int32_t s = 0; s < roster.GetLocalPlayerCount(); ++s) {
        const YPlayerProfile* p = roster.GetLocalProfile(s);
        const int32_t st = p && mission >= 0 && mission < YPlayerProfile::kMissionStates ? p->missionState[mission] : 0;
        shown = std::min(shown, st);
    }
    return std::clamp(shown, 0, 3);
}

void YGameModePlane::RefreshMissions()
{
    if (!menuHost)
        return;
    YRaceSession& s = menuHost->Session();
    const int32_t count = s.missions.Count();
    const int32_t selected = SelectedMission();
    for (int32_t i = 0; i < std::min(kRows, count); ++i) {
        const auto* m = static_cast<const YMissionDesc*>(s.missions.At(i));
        icons[i]->SetFrame(std::max(0, m->IntValue(kMisGameMode)));
        names[i]->SetText(m->displayName ? m->displayName : m->name);
        names[i]->SetColor(kStatus[ShownStatus(i)].color);
    }
    // With an empty catalogue there is no description to fetch, so the status and briefing stay as
    // they were and no change is posted.
    if (count <= 0)
        return;
    // A selected mission beyond the visible rows highlights none of them (-1), while its status
    // and briefing are still shown.
    rows->SetSelectedRow(selected < kRows ? selected : -1);
    const StatusLook& look = kStatus[ShownStatus(selected)];
    statusValue->SetText(Text(look.text));
    statusValue->SetColor(look.color);
    const auto* entry = static_cast<YMissionDesc*>(s.missions.At(selected));
    // Must come before the fitting below, which reads the briefing from currentMission and not
    // from the catalogue entry.
    s.currentMission.CopyFrom(*entry);
    briefingLevel =
        FitMissionBriefing(*briefing, s.currentMission, BriefingFacts(s, host && host->IsRaceRunning()), 470);
    PostChanged();
    PostNetworkNotice();
}

void YGameModePlane::PostNetworkNotice()
{
    if (!menuHost || menuHost->Session().roster.playType != 2 || !host)
        return;
    // Drops a notice still waiting before queueing a new one, so several refreshes within 500 ms
    // leave one pending and restart its delay.
    host->Events()->RemoveTimedById(kNetworkNotice);
    host->Events()->PostDelayed(kNetworkNotice, 500);
}

void YGameModePlane::Message(const char* english)
{
    // The translated text is passed through "%s", so a percent sign in it is not taken as a format
    // directive.
    ShowMessageBox(menuHost, this, 0, 0, menuui::Text("message box", "Info"), "%s",
                   menuui::Text("drivers plane", english));
}

int YGameModePlane::AcceptMission()
{
    YPlayerProfile* p = Profile();
    if (!menuHost || !p || !host)
        return 0;
    YPlayerRoster& roster = menuHost->Session().roster;
    // Campaign 0 is free play: the profile's own rules are checked and copied to the roster, and
    // curMission becomes -1 because no campaign mission is chosen.
    if (p->curCampaign == 0) {
        const YGameRules& r = p->rules;
        // An arena game without weapons and without demolition is refused; either one is enough.
        if (r.mode == kModeArena && !r.weapons && !r.demolition) {
            Message("You need either have weapons or demolition mode set!");
            return 0;
        }
        if (r.mode == kModeDestroyLaunchers && !r.gunTurrets && !r.rocketTurrets && !r.electroTurrets) {
            Message("You need at least one type of turrets or stations set!");
            return 0;
        }
        roster.curMission = -1;
        roster.rules = r;
        host->Events()->Post(kAccepted);
        return 1;
    }
    // Campaigns count from 1 and take ten mission numbers each: the third mission of campaign 2
    // (stored index 2) becomes 2 + 10 * 1 = 12. ShownStatus is asked with this combined number.
    const int32_t c = std::clamp(p->curCampaign, 1, YPlayerProfile::kCurMissions);
    roster.curMission = p->curMission[c - 1] + 10 * (c - 1);
    if (ShownStatus(roster.curMission) == 0) {
        Message("You can only select available missions!");
        return 0;
    }
    host->Events()->Post(kAccepted);
    return 1;
}

int32_t YGameModePlane::HandleEvent(const YEvent& e)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    switch (e.id) {
    case kEventEscape:
    case 3340:
        if (e.id == kEventEscape)
            menuui::Click(menuHost);
        if (!menuHost || !q)
            return 1;
        // The way back depends on playType: 0 posts 3386, while 1 first makes slot 1 current and
        // then posts 3387. Other types post nothing, yet the event still counts as handled.
        if (menuHost->Session().roster.playType == 0) {
            q->Post(3386);
        } else if (menuHost->Session().roster.playType == 1) {
            menuHost->Session().roster.SelectSlot(1);
            q->Post(3387);
        }
        return 1;
    case kEventEnter:
        menuui::Click(menuHost);
        AcceptMission();
        return 0;
    case 3310:
        AcceptMission();
        return 0;
    case kAccepted:
        if (menuHost) {
            YRaceSession& s = menuHost->Session();
            // Uses the description that RefreshMissions copied. Slot 0 is made current again
            // before 3375 goes out.
            s.roster.ApplyMissionSettings(s.missions, s.currentMission, s.gameParams);
            s.roster.SelectSlot(0);
        }
        if (q)
            q->Post(3375);
        return 1;
    case kEventKeyDown: {
        // Up and Down step through the rows, for a player without a mouse.
        YPlayerProfile* p = Profile();
        const int32_t count = menuHost ? std::min(kRows, menuHost->Session().missions.Count()) : 0;
        const int32_t step = e.wParam == plat::kVkUp ? -1 : e.wParam == plat::kVkDown ? 1 : 0;
        if (!p || count <= 0 || step == 0)
            return 0;
        // The step is clamped, not wrapped: Up on row 0 gives row 0 again, and the test below then
        // skips both the click and the refresh.
        const int32_t row = std::clamp(SelectedMission() + step, 0, count - 1);
        if (row != SelectedMission()) {
            menuui::Click(menuHost);
            p->curMission[0] = row;
            RefreshMissions();
        }
        return 1;
    }
    case kRowCommand: {
        YPlayerProfile* p = Profile();
        if (!p || !rows)
            return 1;
        // Choosing another row selects it; choosing the row already selected posts Enter, so a
        // second click on a mission accepts it.
        if (rows->selected >= 0 && rows->selected != p->curMission[0]) {
            p->curMission[0] = rows->selected;
            RefreshMissions();
        } else if (q) {
            q->Post(kEventEnter);
        }
        return 1;
    }
    default:
        return 0;
    }
}
