/*
 * Fills a menu screen with a column of arrow buttons chosen by the plane id, and turns Escape,
 * Enter and event 3340 into flow events. The constructor sets entryCount first, because AddEntry
 * asks EntryPlace for a position that depends on the whole count, and adds the mission panel for
 * ids 23 and 24. Each button is given its own event id, so HandleEvent covers just the keys and
 * going back; what it posts depends on planeKind and the session's local play state.
 */
#include "menus/YChoicePlane.h"

#include "core/YEventQueue.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "net/YNetSession.h"
#include "race/YMissionBriefing.h"
#include "race/YMissionDesc.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "state/YAppState.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YScrollArrow.h"
#include "ui2d/YSpriteGroup.h"
#include "ui2d/YTextLabel.h"

namespace {

constexpr int32_t kInGameMenu = 23;
constexpr int32_t kEndMenu = 24;

}  // namespace

// Stacks entries 53 apart and starts shorter lists lower, with separate bases for five or more
// entries and for fewer. Five in the in-game menu start at 185 + 53 - 63 + 35 = 210; three
// elsewhere start at 185 + 79 = 264, as 159 / 2 drops the half.
void YChoicePlane::EntryPlace(int32_t planeId, int32_t n, int32_t i, int32_t* x, int32_t* y)
{
    *x = planeId == kInGameMenu ? 30 : 434;
    if (n >= 5)
        *y = 185 + (7 - n) * 53 / 2 + 53 * i - 63;
    else
        *y = 185 + (6 - n) * 53 / 2 + 53 * i;
    if (planeId == kInGameMenu)
        *y += 35;
}

YChoicePlane::YChoicePlane(YMenuHost* h, int32_t planeId)
    : YPlane(h ? h->StateHost() : nullptr), planeKind(planeId), menuHost(h)
{
    auto caption = [](const char* sub, const char* key, const char* english) {
        return yc->config.GetString2("menu", sub, key, english);
    };
    // A missing host counts as net state 4, which like state 0 gives the full in-game list with
    // its restart entry.
    const int32_t netState = h ? h->Session().net.state : 4;
    const bool full = netState == 0 || netState == 4;
    switch (planeId) {
    case 4:
        entryCount = 3;
        AddEntry(0, 3334, caption("mode", "opt0", "Single Player Mode"));
        AddEntry(1, 3335, caption("mode", "opt1", "Splitscreen Mode"));
        AddEntry(2, 3331, caption("mode", "opt2", "Exit"));
        break;
    case 14:
        entryCount = 3;
        AddEntry(0, 3400, caption("options", "opt0", "Graphics"));
        AddEntry(1, 3401, caption("options", "opt1", "Sound"));
        AddEntry(2, 3402, caption("options", "opt2", "Controls"));
        break;
    case kInGameMenu: {
        entryCount = full ? 5 : 4;
        int32_t i = 0;
        if (full) {
            // The cast is made only while a race is running, no menu state exists and ownerState
            // is set. Otherwise race is null and the default caption is "Restart Game". The event
            // is 3505 either way.
            YRaceState* race = h && h->StateHost()->IsRaceRunning() && !h->MenuState() && ownerState
                                   ? static_cast<YRaceState*>(ownerState)
                                   : nullptr;
            const bool finished = race && race->RaceFinished();
            AddEntry(i++, 3505, caption("in game menu", "opt1", finished ? "End Game" : "Restart Game"));
        }
        AddEntry(i++, 3507, caption("in game menu", "opt2", "Return to Main Menu"));
        AddEntry(i++, 3509, caption("in game menu", "opt4", "Quit to the desktop"));
        AddEntry(i++, 3503, caption("in game menu", "opt0", "Options"));
        AddEntry(i, 3511, caption("in game menu", "opt5", "Back to Game"));
        BuildMissionPanel();
        break;
    }
    case kEndMenu:
        entryCount = 4;
        AddEntry(0, 3504, caption("in game menu", "opt6", "replay"));
        AddEntry(1, 3507, caption("in game menu", "opt2", "Return to Main Menu"));
        AddEntry(2, 3509, caption("in game menu", "opt4", "Quit to the desktop"));
        AddEntry(3, 3503, caption("in game menu", "opt0", "Options"));
        BuildMissionPanel();
        break;
    default:
        break;
    }
}

void YChoicePlane::AddEntry(int32_t index, uint32_t event, const char* text)
{
    // An index outside the arrays is ignored. entries and entryEvents run parallel, so one index
    // finds both a button and its event.
    if (index < 0 || index >= kMaxEntries)
        return;
    int32_t x = 0, y = 0;
    EntryPlace(planeKind, entryCount, index, &x, &y);
    YScrollArrow* arrow = new YScrollArrow(WidgetHost(), 1, x, y, text, static_cast<int32_t>(event));
    entries[index] = arrow;
    entryEvents[index] = event;
    AddSpriteItem(arrow, 2);
}

void YChoicePlane::BuildMissionPanel()
{
    YWidgetHost* w = WidgetHost();
    const uint32_t white = host ? host->MenuColorWhite() : 0xFFFFFF;
    missionPanel = new YSpriteGroup(w);
    const YRect headingRect{0, 0, 280, 35};
    YTextLabel* heading = new YTextLabel(w, &headingRect, menuui::Text("mission plane", "Mission:"), 9);
    heading->SetFont(320, 0);
    heading->SetColor(0xDCDCDC);
    YAnimSpriteItem* headingItem = missionPanel->AddChild(heading, 0);
    menuui::Place(headingItem, 420.0f, 115.0f, 0.8f);
    const char* name = menuHost ? menuHost->Session().currentMission.displayName : nullptr;
    YTextLabel* nameLabel = missionPanel->AddTextLabel(520, 112, 800, 147, name ? name : "", 9);
    nameLabel->SetFont(320, 0);
    nameLabel->SetColor(0xFFFFFF);
    const YRect boxRect{420, 145, 763, 480};
    YGradientBox* box = new YGradientBox(w, &boxRect);
    box->SetColorARGB(0x20000000u);
    missionPanel->Append(box);
    briefing = menuui::BriefingBox(w, white);
    YAnimSpriteItem* briefingItem = missionPanel->AddChild(briefing, 0);
    menuui::Place(briefingItem, 420.0f, 145.0f, 0.7f);
    // Without a menu host the panel still appears, with an empty mission name and no briefing
    // fitted.
    if (menuHost) {
        YRaceSession& s = menuHost->Session();
        FitMissionBriefing(*briefing, s.currentMission, BriefingFacts(s, host && host->IsRaceRunning()), 470);
    }
    AddWidget(missionPanel, 1);
}

// Posts the event that leaves this screen. In the in-game menu that is 3511, as for "Back to
// Game", or 3507, as for "Return to Main Menu", when the local play state is 5. Ids other than 14
// and 23 post nothing.
void YChoicePlane::Back()
{
    YEventQueue* q = host ? host->Events() : nullptr;
    const int32_t localPlay = menuHost ? menuHost->Session().net.localPlayState : 0;
    if (!q)
        return;
    if (planeKind == 14)
        q->Post(3513);
    else if (planeKind == kInGameMenu)
        q->Post(localPlay == 5 ? 3507 : 3511);
}

// Returns 1 for an event it has taken. The mode choice returns 0 for Escape and 3340, leaving them
// to the caller. Enter picks the first entry on plane ids 4 and 14.
int32_t YChoicePlane::HandleEvent(const YEvent& e)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    const int32_t localPlay = menuHost ? menuHost->Session().net.localPlayState : 0;
    switch (e.id) {
    case kEventEscape:
        menuui::Click(menuHost);
        if (planeKind == 4)
            return 0;
        Back();
        return 1;
    case 3340:
        if (planeKind == 4)
            return 0;
        Back();
        return 1;
    case kEventEnter:
        menuui::Click(menuHost);
        if (!q)
            return 1;
        if (planeKind == 4)
            q->Post(3334);
        else if (planeKind == 14)
            q->Post(3400);
        else if (planeKind == kInGameMenu)
            q->Post(localPlay == 5 ? 3504 : 3511);
        return 1;
    default:
        return 0;
    }
}
