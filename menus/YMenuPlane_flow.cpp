// YMenuPlane: the handler of the menu flow.
#include "menus/YMenuPlane.h"

#include <cstdio>

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "net/YNetSession.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "state/YAppState.h"
#include "state/YModeRequest.h"
#include "state/YStateHost.h"

namespace {

// Furniture values of a step: 1 shown, 0 hidden, -1 by the rule in code.
struct FlowStep {
    // The event id that runs the step. Each id appears once in the table, as the search in RunStep
    // keeps the last match.
    uint32_t event;
    int32_t content;
    // Title and subsection are lookup keys for menuui::Text, not the text shown; RunStep swaps in
    // another key or a formatted title for some driver and vehicle steps.
    const char* title;
    const char* subsection;
    // For next and back, -1 is a placeholder that RunStep must replace, as it does for 3376 and
    // 3385. For backdrop, -1 is a real mode of SetBackdrop.
    int32_t next, back, corner, backdrop;
    int32_t history;  ///< 0 none, 1 reset, 2 push
    int32_t fade;     ///< the title fades in
    // RunStep acts on values from 0 up. Clearing the selection is tied there to events 3327 and
    // 3333, not to the -1 in this column.
    int32_t entry;    ///< main entry selected; -1 none, -2 unchanged
};

// RunStep is tried before the switch in HandleEvent, so an event listed here never reaches a case
// of the same number. Steps with history 0 are side screens: event 3519 returns from them to the
// last recorded step.
constexpr FlowStep kSteps[] = {
    {3327, 4, "Select Mode", "single game mode", 0, 0, 1, 0, 1, 1, -1},
    {3333, 5, "Select Course", "single game mode", 1, 1, 0, -1, 1, 1, -1},
    {3367, 10, "Select Vehicle", "drivers plane", 1, 1, 0, -1, 1, 1, -2},
    {3376, 12, "Select Battle Camp", "track plane", -1, -1, 1, -1, 1, 1, -2},
    {3385, 13, "Ready To Go!", "ready to go ", -1, -1, 0, 2, 2, 1, -2},
    {3386, 11, "Select Driver", "drivers plane", 0, 1, 1, 2, 2, 1, -2},
    {3387, 11, "Select 1st Driver", "drivers plane", 0, 1, 1, 2, 2, 1, -2},
    {3503, 14, "Configure Options", "options", 0, 1, 1, 0, 2, 0, -2},
    {3512, 7, "Results", "ingame menu", 1, 0, 0, -1, 2, 0, -2},
    {3513, 23, "In-game Menu", "ingame menu", 0, 0, 0, -1, 2, 0, -2},
    {3400, 16, "Options - Graphics", "graphics plane", 0, 1, 0, -1, 0, 1, 0},
    {3401, 17, "Options - Sound", "sound plane", 0, 1, 0, 3, 0, 1, 1},
    {3402, 18, "Configure Controls", "sound plane", 0, 1, 0, 1, 0, 1, 2},
    {3330, 9, "Credits", "multi mode", 0, 1, 0, -1, 0, 1, 4},
};

const char* PlayTypeName(int32_t type)
{
    static const char* const kNames[3] = {"Single Player Mode", "Split Screen Mode", "Network Mode"};
    // A type outside 0 to 2 is shown as single player mode.
    return menuui::Text("main menu", kNames[type >= 0 && type <= 2 ? type : 0]);
}

}  // namespace

// Runs one step of the table: replaces the content plane, then sets title, arrows, corner,
// backdrop, selection, status and history. False means the event is no step and leaves it to the
// caller's switch.
bool YMenuPlane::RunStep(uint32_t event)
{
    const FlowStep* step = nullptr;
    for (const FlowStep& s : kSteps)
        if (s.event == event)
            step = &s;
    if (!step)
        return false;
    YNetSession* net = menuHost ? &menuHost->Session().net : nullptr;
    const bool client = net && net->state == 3;
    const bool network = menuHost && menuHost->Session().roster.playType == 2;
    // Tested before the children are deleted, so without a sound device the current screen stays
    // in place under the message. The result is still true, because the event has been dealt with.
    if (event == 3401 && menuHost && (!menuHost->Sound() || !menuHost->Sound()->IsEnabled())) {
        ShowMessageBox(menuHost, this, 1, 0, menuui::Text("message box", "Error"), "%s",
                       menuui::Text("sound plane", "There are no sound device in the system!"));
        return true;
    }
    DeleteChildren();
    OpenChild(step->content, 0);
    const char* title = menuui::Text(step->subsection, step->title);
    // Declared at this level because title may point into it until SetTitle is called.
    char buffer[256];
    // Both drivers of a split screen game come through 3387; slot 1 being current marks the second
    // pass.
    if (event == 3387 && menuHost && menuHost->Session().roster.curSlot == 1)
        title = menuui::Text(step->subsection, "Select 2nd Driver");
    if (event == 3367 && menuHost && menuHost->Session().roster.playType == 1) {
        const YPlayerRoster& roster = menuHost->Session().roster;
        const YPlayerProfile* driver = roster.GetLocalProfile(roster.curSlot);
        const char* format = menuui::Text(step->subsection, "Vehicle for %s");
        // The format is a looked-up text, so it goes through CheckedFormat with the English
        // pattern beside it. A missing driver or name leaves the place empty, and a long name is
        // cut to the buffer.
        std::snprintf(buffer, sizeof buffer, CheckedFormat(format, "Vehicle for %s"),
                      driver && driver->name ? driver->name : "");
        title = buffer;
    }
    SetTitle(title, step->fade != 0);
    int32_t next = step->next, back = step->back;
    // On the track step a client gets neither arrow, a server gets Next without Back, and a local
    // game gets both. On the ready step a client gets neither and everyone else gets both.
    if (event == 3376) {
        next = client ? 0 : 1;
        back = network ? 0 : 1;
    } else if (event == 3385) {
        next = back = client ? 0 : 1;
    }
    ShowNext(next);
    ShowBack(back);
    ShowCorner(step->corner);
    SetBackdrop(step->backdrop);
    if (event == 3327 || event == 3333)
        SelectEntry(-1);
    else if (step->entry >= 0)
        SelectEntry(step->entry);
    // Other steps leave the status alone, so the "Mission: ..." line set by 3366 stays while the
    // vehicle is chosen.
    if (event == 3327)
        SetStatus("");
    else if (event == 3333 && menuHost)
        SetStatus(PlayTypeName(menuHost->Session().roster.playType));
    // A reset step becomes the bottom of the history. Running 3327, 3386 and then 3503 leaves
    // those three in that order; running 3333 next leaves 3333 alone.
    if (step->history == 1) {
        historyDepth = 0;
        PushHistory(event);
    } else if (step->history == 2) {
        PushHistory(event);
    }
    return true;
}

void YMenuPlane::ExitQuestion()
{
    if (mode == -2) {
        // The load is held while the question is open. Both answers, and the closing of the box,
        // set loadWait back to 0.
        if (YRaceState* race = Race())
            race->loadWait = 1;
        YMessageBoxPlane* box = ShowMessageBox(menuHost, this, 1, 1, menuui::Text("loading plane", "Exit"), "%s",
                                               menuui::Text("loading plane", "Do you want to exit?"));
        if (box) {
            box->SetButtonCommand(0, 3271, 0);
            box->SetButtonCommand(1, 3272, 0);
            // However the box goes, the load goes on or stops.
            // (What it needs is taken by value: the box may go with this
            // frame's tree.)
            YStateHost* h = host;
            YMenuHost* mh = menuHost;
            YAppState* owner = ownerState;
            box->onClose = [h, mh, owner] {
                // These are the tests of Race(), written out because the frame itself is not
                // captured. They run when the box closes, by which time the race may be over and
                // the cast no longer valid.
                if (h && owner && h->IsRaceRunning() && !(mh && mh->MenuState()))
                    static_cast<YRaceState*>(owner)->loadWait = 0;
            };
        }
        return;
    }
    YMessageBoxPlane* box =
        ShowMessageBox(menuHost, this, 1, 4, menuui::Text("message box", "Warning"), "%s",
                       menuui::Text("Exit", "Do you really want to leave the game and return to the desktop?"));
    if (box)
        box->SetButtonCommand(0, 3332, 0);
}

void YMenuPlane::ResetToMainMenu()
{
    // The play type is cleared before 3325 is handled, because that handler takes a remaining 2
    // for a network game and holds the application active.
    if (menuHost) {
        menuHost->Session().roster.localCount = 1;
        menuHost->Session().roster.playType = 0;
    }
    if (host)
        host->Events()->Post(3325);
}

void YMenuPlane::CommitResults()
{
    // A finished race was booked at its results; leaving a race commits the
    // progress and the save, and drops the runs in progress.
    if (menuHost)
        menuHost->Session().roster.CommitRaceResults();
}

void YMenuPlane::AskForReplay()
{
    // In network play everyone replays: the server tells every computer, a
    // client asks the server, which answers all.
    YNetSession* net = menuHost ? &menuHost->Session().net : nullptr;
    if (net && net->state == YNetSessionIf::kServer)
        net->PostMessageToAll(3506, 0, 0);
    else if (net && net->state == YNetSessionIf::kClient)
        net->SendPostMessage(3504, 0, 0);
    else if (host)
        host->Events()->Post(3506);
}

// Returns 1 for an event dealt with here and 0 for one that others should still see. Flow steps
// are tried first; the cases below hold the events that change the roster or the session before a
// step, answer a message box or leave the menu.
int32_t YMenuPlane::HandleEvent(const YEvent& e)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    YRaceState* race = Race();
    YNetSession* net = menuHost ? &menuHost->Session().net : nullptr;
    const bool network = menuHost && menuHost->Session().roster.playType == 2;
    if (RunStep(e.id))
        return 1;
    switch (e.id) {
    case 3325:
        if (menuHost) {
            menuHost->Session().roster.localCount = 1;
            // The session is reset before OnMainMenuReset, which may start a network game; the
            // tests after that call read the state it leaves.
            if (net) {
                net->state = 4;
                net->playState = 0;
            }
        }
        // Run directly and not posted, so that the history holds just 3327 before a 3386 from
        // below is handled and pushed on top of it.
        RunStep(3327);
        if (menuHost)
            menuHost->OnMainMenuReset();
        // A network game asked for on the command line: the host goes on to
        // its driver; a client waits to be accepted (3020).
        if (net && q && menuHost->Session().roster.playType == 2 && net->state == YNetSessionIf::kServer)
            q->Post(3386);
        // The peers wait on the wire: the menus of a network game run on
        // whether or not the window has the focus.
        if (menuHost && menuHost->Session().roster.playType == 2)
            menuHost->HoldActive();
        return 1;
    // The history test means the client is still on the first screen. Step 3376 resets the history
    // to itself, so later changes of the player list do not open the track screen again.
    case kEvNetPlayersChanged:
        // Accepted by the server: the client follows the host's choices
        // from the track plane. The state's own handler lists the players.
        if (net && net->state == YNetSessionIf::kClient && !Race() && historyDepth == 1 && history[0] == 3327)
            RunStep(3376);
        return 0;
    case kEventEscape:
        menuui::Click(menuHost);
        ExitQuestion();
        return 1;
    case 3331:
        ExitQuestion();
        return 1;
    case 3271:
    case 3272:
        // Either answer leaves the loading screen up, so the pointer is switched off again as the
        // constructor had it.
        if (ownerState)
            ownerState->pointer.SetEnabled(0);
        if (race) {
            race->loadWait = 0;
            if (e.id == 3271)
                race->abortLoading = 1;
        }
        return 1;
    case 3332:
        SelectEntry(4);
        if (ownerState)
            ownerState->EndSplash();
        return 1;
    case kEventQuit:
        // The progress is committed before the quit goes on; the 0 returned lets it do so.
        if (race)
            CommitResults();
        return 0;
    case 3334:
        SetStatus(PlayTypeName(0));
        if (menuHost) {
            menuHost->Session().roster.playType = 0;
            menuHost->Session().roster.SelectSlot(0);
        }
        if (q)
            q->Post(3386);
        return 1;
    case 3335:
        SetStatus(PlayTypeName(1));
        if (menuHost) {
            YPlayerRoster& roster = menuHost->Session().roster;
            // The second local player is ensured before the driver screens open. Slot 0 then makes
            // 3387 ask for the first driver, and the play type of 1 gives the vehicle screen its
            // "Vehicle for" title.
            roster.EnsureLocalPlayers(2);
            roster.SelectSlot(0);
            roster.playType = 1;
        }
        if (q)
            q->Post(3387);
        return 1;
    case 3366: {
        if (menuHost) {
            const char* format = menuui::Text("main menu", "Mission: %s");
            const char* name = menuHost->Session().currentMission.displayName;
            char text[256];
            std::snprintf(text, sizeof text, CheckedFormat(format, "Mission: %s"), name ? name : "");
            SetStatus(text);
            if (net && menuHost->Session().roster.playType == 2) {
                // The server puts its mission and rules into the session before the players' flag
                // is set. The track is not copied yet; that follows with SendGameSettings at 3375.
                if (net->state == YNetSessionIf::kServer) {
                    net->missionIndex = menuHost->Session().roster.curMission;
                    net->rules = menuHost->Session().roster.rules;
                }
                net->SetLocalPlayersFlag(2);
            }
        }
        RunStep(3367);
        return 1;
    }
    case 3375:
        // The settings go out before the flag is raised to 4. The flag climbs along the flow: 2 at
        // 3366, 4 here, 5 at 3384 and 6 at 3258.
        SendGameSettings();
        if (net && network)
            net->SetLocalPlayersFlag(4);
        RunStep(3376);
        return 1;
    case 3384:
        if (net && network)
            net->SetLocalPlayersFlag(5);
        RunStep(3385);
        return 1;
    // Lets a content plane switch an arrow without running a step: 3342 shows Back and 3344 hides
    // it, and 3343 and 3345 do the same for Next.
    case 3342:
    case 3344:
        ShowBack(e.id == 3342 ? 1 : 0);
        return 1;
    case 3343:
    case 3345:
        ShowNext(e.id == 3343 ? 1 : 0);
        return 1;
    case 3519:
        // From a side screen such as 3400, which is not recorded, the top step is the screen it
        // covered. That step is popped here and recorded again when it runs, so the depth ends
        // where it was. An empty history posts nothing.
        if (historyDepth > 0 && q)
            q->Post(history[--historyDepth]);
        SelectEntry(-1);
        return 1;
    case 3258:
        // The way out to the race. The settings are sent before this computer's play state
        // changes, and the mode is requested before done is set.
        SendGameSettings();
        if (net) {
            net->SetLocalPlayersFlag(6);
            net->SetPlayState(2);
        }
        if (ownerState) {
            ownerState->modeRequest->Set(4);
            ownerState->done = 1;
        }
        return 1;
    case 3257:
    case 3260:
        SendGameSettings();
        return 1;
    case 3022:
        ApplyGameSettings();
        return 1;
    case 3205:
        // Closes the frame much as CloseInGame does, but with the pointer switched off, no
        // countdown and loadWait left alone.
        if (ownerState)
            ownerState->pointer.SetEnabled(0);
        if (race)
            race->levelRendering = 1;
        closing = 1;
        if (q)
            q->Post(3192, static_cast<uint32_t>(id));
        return 1;
    case 3265:
        if (q) {
            // Copies still queued or timed are dropped first, so several posts of 3265 cannot
            // build up parallel chains of the repeat below.
            q->RemoveById(3265);
            q->RemoveTimedById(3265);
        }
        if (mode >= 3) {
            // A client run waits until its session is a client's again, a server run until at
            // least one client is there. While that holds, the test repeats after 200; otherwise,
            // or with no race at all, the frame closes with the countdown.
            const bool waiting = race && ((race->runMode == YRaceState::kRunClient && net && net->state != 3) ||
                                          (race->runMode == YRaceState::kRunServer && net && !net->ClientCount()));
            if (waiting && q)
                q->PostDelayed(3265, 200);
            else
                CloseInGame(1);
        }
        return 1;
    case 3266:
        if (race)
            CommitResults();
        ResetToMainMenu();
        return 1;
    case 3504:
        AskForReplay();
        return 1;
    case 3505:
        // Committed on both paths, before a restart can begin a new run. A finished race goes to
        // the results screen, an unfinished one straight to the replay.
        CommitResults();
        if (race && race->RaceFinished())
            RunStep(3512);
        else
            AskForReplay();
        return 1;
    case 3506:
        // No countdown, as the race is about to restart and not to resume.
        CloseInGame(0);
        // The server restarts everyone's race; a client waits for its word.
        if (net && net->state == YNetSessionIf::kServer)
            net->PostMessageToAll(YRaceState::kEvRestart, 0, 0);
        else if (!(net && net->state == YNetSessionIf::kClient) && q)
            q->Post(YRaceState::kEvRestart);
        return 1;
    case 3507:
        // From a race the owner state is ended with mode 0 requested; with no race running the
        // same event just resets the menu.
        if (race) {
            CommitResults();
            if (q)
                q->Post(kEventEndState);
            race->modeRequest->Set(0);
            race->done = 1;
        } else {
            ResetToMainMenu();
        }
        return 1;
    case 3509: {
        YMessageBoxPlane* box =
            ShowMessageBox(menuHost, this, 1, 4, menuui::Text("message box", "Warning"), "%s",
                           menuui::Text("Exit", "Do you really want to leave the game and return to the desktop?"));
        // The wording matches ExitQuestion, but button 0 leads to 3510, which ends the state
        // without touching the main menu's selection.
        if (box)
            box->SetButtonCommand(0, 3510, 0);
        return 1;
    }
    case 3510:
        if (ownerState)
            ownerState->EndSplash();
        return 1;
    case 3511:
        CloseInGame(1);
        return 1;
    case 3515:
        // A network client is not asked, since the replay is the server's decision. For everyone
        // else button 0 asks for the replay (3504) and button 1 leaves the race (3507).
        if (!(menuHost && menuHost->Session().roster.playType == 2 && net && net->state == 3)) {
            YMessageBoxPlane* box = ShowMessageBox(menuHost, this, 1, 4, menuui::Text("ingame menu", "Play Again"),
                                                   "%s", menuui::Text("ingame menu", "Would you like to try again?"));
            if (box) {
                box->SetButtonCommand(0, 3504, 0);
                box->SetButtonCommand(1, 3507, 0);
            }
        }
        return 1;
    case 3324: {
        // Once after the intro: what this demonstration holds.
        if (!menuHost)
            return 1;
        YRaceSession& session = menuHost->Session();
        // One string serves as the lookup key and as the pattern for CheckedFormat, so its three
        // %d must stay in step with the three counts passed.
        const char* english = "This demonstration holds %d missions, %d tracks and %d cars.";
        char text[256];
        std::snprintf(text, sizeof text, CheckedFormat(menuui::Text("demo", english), english),
                      session.missions.Count(), session.levels.Count(), session.cars.Count());
        // The finished text is passed as an argument to "%s", so a percent sign in it is not read
        // as a format.
        ShowMessageBox(menuHost, this, 1, 0, menuui::Text("message box", "Info"), "%s", text);
        return 1;
    }
    case 3329:
        ShowMessageBox(menuHost, this, 1, 0, menuui::Text("message box", "Info"), "%s",
                       menuui::Text("demo", "Every race's results are shown at its end and booked for its drivers."));
        return 1;
    // The arrows' own commands, 3340 and 3310, end up here too: this handler does not act on them
    // and reports them as not handled.
    default:
        return 0;
    }
}
