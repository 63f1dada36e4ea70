/*
 * Runs one race from entering the level to the results. Run enters, starts the script and then
 * repeats Frame, which handles queued events, updates the clocks and goes on to loading, local
 * stepping or the network client. Local stepping turns wall-clock time into fixed simulation steps
 * counted by stepCounter, which the rules and the session's race clock read too. Countdown, pause
 * and results travel as events through the host's queue to HandleEvent. Leave undoes Enter and
 * must take down the world before the level and the display.
 */
#include "race/YRaceState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "audio/YMusicStream.h"
#include "audio/YSound.h"
#include "core/YClass.h"
#include "core/YConfigKey.h"
#include "core/YLog.h"
#include "core/YMatrix34.h"
#include "core/YStr.h"
#include "core/YUpdateList.h"
#include "fx/YEffectsManager.h"
#include "fx/YTyreTracks.h"
#include "input/YInput.h"
#include "platform/PlatEventScript.h"
#include "platform/PlatRand.h"
#include "platform/PlatTime.h"
#include "race/YDefencePlaces.h"
#include "race/YItemNode.h"
#include "race/YLevelGroup.h"
#include "race/YPlayerView.h"
#include "race/YRaceHost.h"
#include "race/YRaceRulesBinding.h"
#include "race/YRaceSession.h"
#include "race/YServerPositions.h"
#include "race/YWeaponWorld.h"
#include "render/YRend.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "state/YAppKeys.h"
#include "state/YModeRequest.h"
#include "state/YPlane.h"
#include "state/YStateHost.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YCanvasTypes.h"
#include "ui2d/YTextLabel.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarDesc.h"

namespace {

constexpr int kColorRed = 4;              // appkeys::kMenuColors
constexpr int32_t kFirstRaceTrack = 200;  // the race's tracks are 200, 201 and 202
}  // namespace

int YRaceLoadObserver::Report(const char* text, float fraction)
{
    return race ? race->ReportLoadProgress(text, fraction, secondHalf) : 1;
}

YRaceState::YRaceState(YRaceSession& s) : YAppState(s.host.StateHost()), host(s.host), session(s)
{
    // Music choice has a random state of its own, so picking a track takes no numbers from the
    // generator the race steps use.
    musicRand = plat::TimeMs();
    textureProgress.race = this;
    textureProgress.secondHalf = 1;
    levelProgress.race = this;
    // The session's RaceClock reads stepCounter through this pointer and gives 0 without it, so
    // the destructor has to clear it again.
    session.currentRace = this;
    net = &session.net;
    positionBlock.resize(YServerPositions::kBlockBytes);
    const YRect bar{0, 570, 800, 600};
    messageLine = new YTextLabel(host.WidgetHost(), &bar, "", 0);
    messageLine->SetFont(322, -1);
    messageLine->SetColor(host.MenuColorRgb(kColorRed));
    messageLine->Hide();
    rules = std::make_unique<YRaceRulesBinding>(session, &stepCounter);
    // At the results the bookkeeping completes the race before the
    // records go out.
    rules->completeRace = [this] { session.roster.OnRaceEnd(1, rules->rules, session.items, session.GetLapCount()); };
    rules->missionLists = [this](int32_t id, std::vector<int32_t>& passed, std::vector<int32_t>& open) {
        return session.roster.MissionLists(id, passed, open);
    };
}

YRaceState::~YRaceState()
{
    session.roster.SaveAll();
    Leave();
    // Repeated from Leave, which returns early when the race was not entered or was left before;
    // the session outlives this object and must not keep the driver manager hooked up.
    if (session.raceWorld.ai == &session.ai)
        session.raceWorld.ai = nullptr;
    raceAi.reset();
    session.items.defencePlaces = nullptr;
    session.currentRace = nullptr;
    host.SetSoundFade(1.0f);
    session.net.DrawSessionId();
    DeleteOwned(&messageLine);
    session.net.Reseed();
}

// ---------------------------------------------------------------------------
// The loop

int YRaceState::Run(int mode)
{
    host.Events()->Clear();
    if (mode == kRunLocal && session.roster.playType == 2)
        return 0;
    runMode = mode;
    // Mode 2 differs from mode 1 only by the posted join event; both run as client from here on,
    // so later code tests runMode and not mode.
    if (mode == 2) {
        host.Events()->Post(kEvJoinAsClient);
        runMode = kRunClient;
    } else if (mode == 1) {
        runMode = kRunClient;
    }
    // A network race runs on whether or not its window has the focus: the
    // peers wait for it on the wire.
    if (runMode != kRunLocal)
        host.HoldActive();
    if (!Enter())
        return 0;
    host.ModeRequest().Set(0);
    if (!StartScript())
        return 0;
    // Ends when an event or the step limit sets done, or when the message pump reports the end of
    // the application.
    while (!done) {
        int inactive = 0;
        FeedScript();
        if (!host.PumpMessages(&inactive))
            break;
        Frame();
    }
    // A race that ran to its end still returns 0 if handing over the results failed.
    return resultsUnwritten ? 0 : 1;
}

int YRaceState::Enter()
{
    if (!host.StartDisplay(0))
        return 0;
    // Set before the level is started, so that Leave also takes down the display and whatever was
    // loaded when StartLevel fails.
    m_entered = true;
    host.Canvas().SetMode(2);
    lastPositionRequestMs = 0;
    lastInputSendMs = 0;
    return StartLevel();
}

int YRaceState::Leave()
{
    // Makes a second call harmless: the destructor calls Leave even when the race has already been
    // left.
    if (!m_entered)
        return 1;
    m_entered = false;
    view = nullptr;
    // The display versions go back into the players' profiles.
    for (YEntity* e : session.raceWorld.views) {
        const auto* pv = static_cast<YPlayerView*>(e);
        // A view without a car gives slot -1, and secondary views are passed over so that they do
        // not overwrite the player's own setting. This has to happen before the world is cleared,
        // which empties the list of views.
        const int32_t slot = pv->car ? pv->car->driver.playerIndex : -1;
        YPlayerProfile* p = pv->secondary ? nullptr : session.roster.GetLocalProfile(slot);
        if (p)
            p->hudVersion = pv->hudVersion;
    }
    // The computer drivers let go of the cars before the world frees them.
    if (session.raceWorld.ai == &session.ai)
        session.raceWorld.ai = nullptr;
    raceAi.reset();
    host.Effects().ResetAll();
    session.items.defencePlaces = nullptr;
    session.raceWorld.Clear();
    host.StopSound();
    resources.ReleaseAll(-1);
    host.Input().Shutdown();
    host.ClearLevel();
    host.StopDisplay();
    YAppState::Leave();
    return 1;
}

void YRaceState::Frame()
{
    YEvent e;
    // Events are drained before the clock and the step, so a pause or restart takes effect in this
    // same pass. The network is pumped after each one so that a long queue does not hold it up.
    while (host.Events()->Peek(e)) {
        host.Events()->Get(e);
        HandleEvent(e);
        host.PumpNetwork();
    }
    host.UpdateClock();
    host.UpdateMusicFade();
    Tick();
    if (loading) {
        host.Input().Poll();
        // A slow load keeps the links alive.
        while (net->PlayState() < 3 && net->Receive())
            net->Keepalive();
        Render();
        UpdateSound();
    } else if (runMode == kRunServer) {
        StepLocal();
    } else if (runMode == kRunClient) {
        StepNetworkClient();
    } else if (runMode == kRunLocal) {
        // Only a local race stands still under a menu; the server and client branches above keep
        // stepping whatever is open.
        if (paused || plane) {
            if (paused)
                HoldTimedEvents();
            lastFrozenClock = host.AppClock();
            host.Input().Poll();
            Render();
            UpdateSound();
        } else {
            StepLocal();
        }
    }
    net->Keepalive();
    plat::SleepMs(host.IsWindowActive() ? 0 : 10);
}

// Runs as many fixed steps as the wall clock asks for since raceStartMs, then draws once. At 60
// steps per second and 500 ms elapsed the target is 30, so with stepCounter at 28 two steps run.
int YRaceState::StepLocal()
{
    YRaceWorld& world = session.raceWorld;
    const uint32_t now = plat::TimeMs();
    // The signed cast of the unsigned difference stays right when the millisecond counter wraps
    // round. A negative result means the start lies ahead, and the race then counts from now.
    int64_t elapsed = static_cast<int32_t>(now - raceStartMs);
    if (elapsed < 0) {
        elapsed = 0;
        raceStartMs = now;
    }
    const int32_t target =
        static_cast<int32_t>(static_cast<double>(world.stepsPerSecond) * static_cast<double>(elapsed) / 1000.0) -
        droppedSteps;
    const int32_t soundEvery = std::max(1, static_cast<int32_t>(session.gameParams[kGpSoundUpd]));
    int32_t count = 0, first = 1;
    bool rendered = false;
    YRend* rend = host.Renderer();
    while (stepCounter < target && !done) {
        if (stepCounter % soundEvery == 0)
            UpdateSound();
        host.PumpNetwork();
        if (!paused && !plane)
            SampleLocalInput();
        host.UpdateClock();
        if (raceAi) {
            raceAi->Update();
            raceAi->Capture();
        }
        // The two flags mark the first step of this pass and the step that reaches the target. A
        // pass cut short by the step limit has no step with the second flag.
        world.Update(stepCounter, first, stepCounter == target - 1 ? 1 : 0, 0);
        // Tested before stepCounter moves on, so the go happens once, at the step StartCountdown
        // worked out, however many steps a pass runs.
        if (stepCounter == goStep) {
            if (runMode == kRunServer || runMode == kRunLocal)
                session.net.SetPlayState(4);
            OnRaceGo();
        }
        ++stepCounter;
        LogNetworkCarsEvery();
        ++count;
        first = 0;
        ++totalSteps;
        // Requests answered at this step already are served after it.
        if (runMode == kRunServer)
            for (ClientPositions& c : clientPositions)
                if (c.pending)
                    SendServerPositions(c.values[0], c.sessionId, c.values[1]);
        // totalSteps, unlike stepCounter, is not reset by Restart, so the limit covers all the
        // races run in this state.
        if (quitAfterSteps > 0 && totalSteps >= quitAfterSteps) {
            done = 1;
            if (rend && !shotAtEnd.empty()) {
                const bool jpeg =
                    shotAtEnd.size() > 4 && CompareNoCase(shotAtEnd.c_str() + shotAtEnd.size() - 4, ".jpg") == 0;
                rend->PrepareScreenshot(0);
                rend->RequestScreenshot(shotAtEnd.c_str(), jpeg ? YRend::kShotJpeg : YRend::kShotBmp, 1);
            }
        }
        if (count >= kMaxStepsPerPass) {
            // Time that cannot be caught up is given up: if the limit is hit at step 40 with a
            // target of 100, 60 steps are dropped and later targets are 60 lower. Without this a
            // slow machine would run the full limit in every pass and fall further behind.
            droppedSteps += target - stepCounter;
            break;
        }
        // Drawn inside the loop, so that the picture shows this very step and not the last one of
        // the pass.
        if (rend && rend->ScreenshotPending()) {
            rendered = true;
            UpdateGauges();
            Render();
        }
    }
    // Under a menu the loop does not sample the player's input, so the devices are polled here to
    // keep the menu usable.
    if (paused || plane)
        host.Input().Poll();
    UpdateGauges();
    if (!rendered) {
        if (!TakeDueShots(""))
            Render();
    } else if (done && !shotAtEnd.empty()) {
        TakeDueShots(shotAtEnd);  // the last frame, saved in the pass
    }
    return 1;
}

// Serves every shot that has come due with a single picture: the first is drawn, or taken from
// savedFrom, and the others are file copies. Returns true only when it drew the frame itself,
// which tells StepLocal not to draw again.
bool YRaceState::TakeDueShots(const std::string& savedFrom)
{
    YRend* rend = host.Renderer();
    // Relies on shots being sorted by step, as the search stops at the first later one. With shots
    // at 10, 12 and 50 and totalSteps at 20, the first two are due.
    size_t due = nextShot;
    while (due < shots.size() && shots[due].step <= totalSteps)
        ++due;
    if (due == nextShot || !rend)
        return false;
    std::string source = savedFrom;
    if (source.empty()) {
        // Saved by Render() with this frame, at the end of the pass: a frame
        // drawn between two steps would take numbers from the generator
        // that the race's next step takes.
        source = shots[nextShot].file;
        const bool jpeg = source.size() > 4 && CompareNoCase(source.c_str() + source.size() - 4, ".jpg") == 0;
        rend->PrepareScreenshot(0);
        rend->RequestScreenshot(source.c_str(), jpeg ? YRend::kShotJpeg : YRend::kShotBmp, 1);
        ++nextShot;
        Render();
    }
    const bool drawn = savedFrom.empty();
    for (; nextShot < due; ++nextShot) {
        // A copy that fails is logged and passed over, so it is not tried again in the next pass.
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(shots[nextShot].file, std::ios::binary);
        if (!in || !out || !(out << in.rdbuf()))
            YLog("race", "screenshot %s not saved: %s cannot be copied", shots[nextShot].file.c_str(), source.c_str());
    }
    return drawn;
}

// ---------------------------------------------------------------------------
// Drawing

int YRaceState::Render()
{
    YRend* rend = host.Renderer();
    if (!rend || !rend->IsStarted() || !rend->BeginFrame())
        return 0;
    // An inactive window still has its begun frame ended, and counts as success though nothing was
    // drawn.
    if (!host.IsWindowActive()) {
        rend->EndFrame();
        return 1;
    }
    session.raceWorld.UpdateObjects();
    RenderLevel();
    host.PumpNetwork();
    Render2D();
    rend->EndFrame();
    // Saved only after EndFrame, when both the level and the 2D layer are in the picture.
    if (rend->ScreenshotPending())
        rend->SaveScreenshot(0);
    // This frame already shows the changes that were announced, so redraw requests still waiting
    // are dropped.
    host.Events()->RemoveById(kEventPlaneChanged);
    host.Events()->RemoveTimedById(kEventPlaneChanged);
    return 1;
}

void YRaceState::RenderLevel()
{
    if (!loading && levelRendering)
        host.Level().Render();
}

void YRaceState::Render2D()
{
    YRend* rend = host.Renderer();
    rend->Begin2D(0);
    const int32_t* r = host.DisplayRect();
    const float w = static_cast<float>(r[2] - r[0]), h = static_cast<float>(r[3] - r[1]);
    YCanvas& canvas = host.Canvas();
    // The canvas clips to the display, so that clip rectangles (the
    // display's bars) take effect.
    YSurfaceDesc target{};
    target.width = r[2];
    target.height = r[3];
    target.bitsPerPixel = 32;
    target.pitch = r[2] * 4;
    target.clipX1 = r[2];
    target.clipY1 = r[3];
    canvas.SetTarget(&target);
    if (!loading)
        for (YEntity* e : session.raceWorld.views) {
            float origin[2];
            static_cast<YPlayerView*>(e)->DrawHud(origin);
        }
    // Over the displays, so that none covers it.
    if (!loading && session.roster.playType == 1)
        DrawSplitDivider();
    // The factors are 1/800 and 1/600, so widgets are placed on an 800 by 600 page. On a 1600 by
    // 1200 display the message bar's top edge at 570 is drawn at 1140.
    canvas.PushTransform(0.0f, 0.0f, 0.0f, w * 0.00125f, h * 0.0016666667f, 1.0f);
    if (messageLine)
        messageLine->Draw();
    canvas.PopTransform();
    // Menu and pointer are kept out of a frame that is about to be saved.
    if (!rend->ScreenshotPending()) {
        if (plane)
            plane->Draw();
        pointer.Draw();
    }
    if (plane) {
        canvas.SelectFont(320);
        canvas.SetFontColorPacked(0xFFFFFF, 320);
        if (plane->id != 1 && plane->id != 2)
            canvas.DrawText("DEMO", 10, 10, -1);
    }
    canvas.SetTarget(nullptr);
    rend->Finish(0);
}

// The black divider between the two players' views, by split layout.
void YRaceState::DrawSplitDivider()
{
    YCanvas& canvas = host.Canvas();
    const int32_t* r = host.DisplayRect();
    const int32_t right = r[2], bottom = r[3], w = r[2] - r[0], h = r[3] - r[1];
    int layout = session.roster.splitLayout;
    // Layout 3 chooses by the shape of the display: 1920 by 800 is wider than twice its height and
    // gives 0, a display taller than wide gives 1, and 800 by 600 gives 2.
    if (layout == 3)
        layout = w > 2 * h ? 0 : h > w ? 1 : 2;
    canvas.SetColor(0);
    if (layout == 0) {
        canvas.DrawLine(right / 2, 0, right / 2, bottom);
    } else if (layout == 1) {
        canvas.DrawLine(0, bottom / 2, right, bottom / 2);
    } else {
        // Layout 2 uses only the middle half of the height: at 600 lines the bars cover roughly 0
        // to 150 and 450 to 600, with the dividing line between them.
        canvas.FillRect(0, 0, right + 1, bottom / 4 + 1);
        canvas.DrawLine(right / 2, bottom / 4, right / 2, 3 * bottom / 4);
        canvas.FillRect(0, 3 * bottom / 4, right + 1, bottom + 1);
    }
}

// ---------------------------------------------------------------------------
// Sound, gauges, messages

void YRaceState::UpdateSound()
{
    const float clock = host.AppClock();
    float factor;
    if (!plane) {
        // fadeIn remembers the direction of the running fade, so the start time is taken once per
        // change, when a menu opens or closes. A fade lasts half a second: 0.25 seconds after
        // closing, the factor is 0.5.
        if (!fadeIn) {
            fadeIn = 1;
            fadeStartClock = clock;
        }
        factor = std::min(1.0f, 2.0f * (clock - fadeStartClock));
    } else {
        if (fadeIn) {
            fadeIn = 0;
            fadeStartClock = clock;
        }
        factor = std::max(0.0f, 1.0f - 2.0f * (clock - fadeStartClock));
    }
    raceSoundFade = factor;
    host.SetSoundFade(factor);
    session.raceWorld.UpdateSounds();
    UpdateAmbientVolumes(factor);
}

void YRaceState::StartMusic()
{
    // Keeps the index within the three tracks, whatever nextTrack held before the first start.
    nextTrack = std::clamp(nextTrack, 0, 2);
    const int32_t started = nextTrack;
    lastTrack = started;
    if (YMusicStream* music = host.RaceMusic()) {
        // The event id handed over closes the circle: HandleEvent answers it with a start event
        // three seconds later, which leads back here.
        if (music->PlayTrack(kFirstRaceTrack + started, kEvMusicEnded) && music->CurrentTrack() > 0)
            YLog("race", "music track %d", static_cast<int>(kFirstRaceTrack + started));
        if (YSound* sound = host.Sound())
            sound->SetGroupVolume(3, Read(yc->config, appkeys::kVolumeMusic));
        music->UpdateVolume();
    }
    // Draws again until the next track differs from the one just started, so no track follows
    // itself.
    do {
        nextTrack = plat::RandStep(musicRand) % 3;
    } while (nextTrack == started);
}

void YRaceState::UpdateGauges()
{
    const float clock = host.GameTime();
    // A clock that has gone back gives a step of 0, so the gauges do not run backwards.
    const float dt = std::max(0.0f, clock - lastGaugeClock);
    lastGaugeClock = clock;
    for (YEntity* e : session.raceWorld.views)
        static_cast<YPlayerView*>(e)->UpdateHud(dt);
}

void YRaceState::ShowMessageAll(int32_t style, const char* text, const char* text2, float scale)
{
    for (YEntity* e : session.raceWorld.views)
        static_cast<YPlayerView*>(e)->ShowMessage(style, 0, text, text2, scale);
    // Without player views the message bar shows the text.
    if (!session.raceWorld.views.empty() || !messageLine)
        return;
    messageLine->SetText(text ? text : "");
    messageLine->Show();
}

void YRaceState::ShowMessageTo(int32_t raceIndex, int32_t style, const char* text, float scale)
{
    // Only the view of the car the event names: in split screen the other
    // player is still racing.
    for (YEntity* e : session.raceWorld.views) {
        auto* pv = static_cast<YPlayerView*>(e);
        if (pv->car && pv->car->raceIndex == raceIndex)
            pv->ShowMessage(style, 0, text, nullptr, scale);
    }
    // Tests for any views at all, not for a match: while views exist, a message for a car that
    // none of them follows is dropped and does not land in the bar.
    if (!session.raceWorld.views.empty() || !messageLine)
        return;
    messageLine->SetText(text ? text : "");
    messageLine->Show();
}

void YRaceState::FadeHudAll(int32_t fadeIn, float seconds)
{
    for (YEntity* e : session.raceWorld.views)
        static_cast<YPlayerView*>(e)->FadeHud(fadeIn, seconds);
}

void YRaceState::ShowBottomMessage(const char* text)
{
    if (messageLine) {
        messageLine->SetText(text ? text : "");
        messageLine->Show();
    }
    host.Events()->Post(kEventPlaneChanged);
    // Takes out the hide event of an earlier message, which would otherwise remove this one before
    // its three seconds are over.
    host.Events()->RemoveTimedById(kEvHideBottom);
    host.Events()->PostDelayed(kEvHideBottom, 3000);
}

const char* YRaceState::BottomText() const { return messageLine ? messageLine->text : ""; }

bool YRaceState::BottomShown() const { return messageLine && messageLine->IsVisible(); }

void YRaceState::RespawnItem(int32_t kind, int32_t index)
{
    if (!session.items.RespawnItem(kind, index))
        YLog("race", "item %d of kind %d to bring back does not exist", index, kind);
}

// ---------------------------------------------------------------------------
// Countdown, restart, pause

void YRaceState::StartCountdown()
{
    const int32_t delay = static_cast<int32_t>(session.gameParams[kGpStartDelay] * 1000.0f);
    YEventQueue& q = *host.Events();
    q.PostDelayed(kEvCount3, delay);
    q.PostDelayed(kEvCount2, delay + 750);
    q.PostDelayed(kEvCount1, delay + 1500);
    q.PostDelayed(kEvGo, delay + 2250);
    // The go is kept twice: kEvGo shows the text by the clock, while goStep releases the race at
    // an exact step. With a delay of 1000 ms and 60 steps per second that is 60 * 3250 / 1000 =
    // 195 steps from now. The 64-bit product cannot overflow before the division.
    goStep = static_cast<int32_t>((int64_t(session.raceWorld.stepsPerSecond) * (delay + 2250)) / 1000) + stepCounter;
    FadeHudAll(1, std::min(3.0f, session.levelEnv.Value(kEnvTime)));
    ResetRaceCounters();
}

// Called at the countdown and once more at the go, so that nothing counted in between carries over
// into the race.
void YRaceState::ResetRaceCounters()
{
    for (YEntity* e : session.raceWorld.cars) {
        auto* car = static_cast<YCar*>(e);
        car->race.state = 1;
    }
    rules->rules.ResetRaceCounters();
}

void YRaceState::OnRaceGo()
{
    LogNetworkCars("go");
    ResetRaceCounters();
    // Follows the reset, so that anything OnGo sets up in the rules is not wiped by it.
    rules->rules.OnGo();
    // Every player view shows its target arrow and distance; every car
    // starts from straight wheels and released brakes.
    for (YEntity* e : session.raceWorld.cars) {
        auto* car = static_cast<YCar*>(e);
        if (car->viewLink)
            rules->display.ShowTargetArrow(*car, 1);
        car->ClearSteeringAndBrakeRamps();
    }
}

void YRaceState::Restart()
{
    session.net.SetLocalPlayState(3);
    for (YEntity* e : session.raceWorld.cars) {
        auto* car = static_cast<YCar*>(e);
        car->ResetRaceState();
        car->Activate();
    }
    if (raceAi)
        raceAi->ResetRace();
    session.raceWorld.ResetObjects();
    // Each pass takes the head of the list afresh and relies on SetUpdateCategory moving it to
    // category 1; if the entry stayed where it is, the loop would not end.
    for (int c = 2; c < YRaceHost::kUpdateCategories; ++c)
        while (host.UpdateLists()[c].first)
            host.SetUpdateCategory(host.UpdateLists()[c].first, 1);
    // The last race's marks go with it.
    if (session.raceWorld.fx.tracks)
        session.raceWorld.fx.tracks->Clear();
    // Events left from the last race must go before StartCountdown posts the new ones, or old and
    // new would mix.
    for (uint32_t id : kRestartRemoves) {
        host.Events()->RemoveById(id);
        host.Events()->RemoveTimedById(id);
    }
    raceStartMs = plat::TimeMs();
    // Belongs with the new start time and droppedSteps, as StepLocal works out its target from all
    // three: old dropped steps would hold the new race back. It also has to come before
    // StartCountdown, which counts goStep from it.
    stepCounter = 0;
    droppedSteps = 0;
    extraSteps = 0;
    // The generator starts from the session's seed and does not carry on from where the last race
    // left it.
    host.RandomSeed() = session.net.SecondSeed();
    StartCountdown();
    host.Effects().ResetAll();
}

void YRaceState::HoldTimedEvents()
{
    // The race's timed events (countdown, returns, respawns, texts) wait as
    // the race does; what is posted during the pause (the menus'
    // countdown) runs on.
    const uint32_t now = plat::TimeMs();
    // Frame calls this in every paused pass, so each call shifts only by the time since the last
    // one, say 16 ms. The serial taken at the start of the pause keeps later events out.
    host.Events()->ShiftTimesPostedBefore(static_cast<int>(now - pauseHeldMs), pauseSerial);
    pauseHeldMs = now;
}

bool YRaceState::RaceFinished() const
{
    // One car in state 3 is enough; the others may still be driving.
    for (YEntity* c : session.raceWorld.cars)
        if (static_cast<YCar*>(c)->race.state == 3)
            return true;
    return false;
}

void YRaceState::SetPaused(int32_t p)
{
    // A network race cannot be paused, and a repeated call is ignored, as it would otherwise
    // restart the pause or add its length twice.
    if (runMode != kRunLocal || p == paused)
        return;
    paused = p;
    const uint32_t now = plat::TimeMs();
    if (p) {
        pauseStartMs = now;
        pauseHeldMs = now;
        pauseSerial = host.Events()->NextSerial();
    } else {
        // Moves the start on by the length of the pause: after 5000 ms of pause the elapsed time
        // is the same as before, so StepLocal has no steps to catch up.
        raceStartMs += now - pauseStartMs;
        // Covers the last stretch, from the latest paused frame until now.
        HoldTimedEvents();
    }
    lastFrozenClock = host.AppClock();
}

// ---------------------------------------------------------------------------
// Events

void YRaceState::HandleEvent(const YEvent& e)
{
    // OnEvent gets each event first and can keep it from the cases below.
    if (OnEvent(e))
        return;
    YConfig& cfg = yc->config;
    // Falls back on the English text, which is also the key. It returns a string by value, so
    // c_str() of the result holds only for the call it is passed to.
    auto hud = [&cfg](const char* english) { return std::string(cfg.GetString2("menu", "hud", english, english)); };
    char text[128];
    // Cases that return are finished here, while those that break are also passed on to
    // OnFrameEvent at the end.
    switch (e.id) {
    case kEventEscape:
    case 3047:
        // The same key ends a pause or opens the menu, but it opens nothing over another plane or
        // in play state 5.
        if (paused)
            SetPaused(0);
        else if (!plane && session.net.LocalPlayState() != 5)
            plane = host.StateHost()->CreatePlane(kInGameMenuPlane);
        return;
    case kEvMusicEnded:
        host.Events()->PostDelayed(kEvStartMusic, 3000);
        return;
    case kEvStartMusic:
        StartMusic();
        return;
    case kEvHideBottom:
        if (messageLine)
            messageLine->Hide();
        host.Events()->Post(kEventPlaneChanged);
        return;
    case kEvMenuClosing:
        // wParam is the number still to be counted down before the race goes on; 0 ends the pause.
        if (e.wParam == 0) {
            SetPaused(0);
        } else if (paused) {
            std::snprintf(text, sizeof text, "Pause %d", static_cast<int>(e.wParam));
            ShowMessageAll(0, text, nullptr, 1.0f);
        }
        return;
    case kEvRestart:
        DeleteOwned(&plane);
        // Cleared together with the plane, so that it cannot go on pointing at something the plane
        // owned.
        focus = nullptr;
        Restart();
        break;
    case kEvLeave:
        messageBoxOpen = 0;
        // While loading, only a request is left for the loader to act on; afterwards done ends the
        // loop in Run.
        if (loading)
            abortLoading = 1;
        else
            done = 1;
        return;
    case kEvCautionClosed:
        messageBoxOpen = 0;
        return;
    case kEvCount3:
    case kEvCount2:
    case kEvCount1: {
        static const char* const kDigits[3] = {"3", "2", "1"};
        // The index needs the three event ids to follow each other in the order 3, 2, 1.
        ShowMessageAll(0, kDigits[e.id - kEvCount3], nullptr, 1.5f);
        break;
    }
    case kEvGo:
        ShowMessageAll(0, hud("GO!").c_str(), nullptr, 2.0f);
        break;
    case kEvRaceOver: {
        YLog("race", "race over at step %d", static_cast<int>(stepCounter));
        // Views that show no gauges (display version 3) have nothing to fade.
        const auto& views = session.raceWorld.views;
        // all_of is true for an empty list, so the test for views comes first; a race without
        // views takes the delayed way.
        const bool bare = !views.empty() && std::all_of(views.begin(), views.end(), [](YEntity* v) {
            return static_cast<YPlayerView*>(v)->hudVersion == 3;
        });
        if (bare) {
            host.Events()->Post(kEvResults);
        } else {
            FadeHudAll(0, 1.0f);
            // Leaves the one-second fade time to finish before the results open.
            host.Events()->PostDelayed(kEvResults, 1500);
        }
        return;
    }
    case kEvResults:
        YLog("race", "results at step %d", static_cast<int>(stepCounter));
        LogNetworkCars("results");
        if (!rules->HandOverResults())
            resultsUnwritten = 1;
        // A quick race started from the command line ends at its results.
        if (session.quickRace.race) {
            done = 1;
            return;
        }
        DeleteOwned(&plane);
        focus = nullptr;
        plane = host.StateHost()->CreatePlane(kEndOfRacePlane);
        return;
    case kEvNetRaceOver:
        rules->rules.FinishAllCars();
        break;
    case kEvRespawnCar:
        // The state is tested again because the event was posted earlier: a car that is no longer
        // in state 5 when it arrives, after a restart for instance, is left alone.
        for (YEntity* c : session.raceWorld.cars)
            if (static_cast<YCar*>(c)->raceIndex == static_cast<int32_t>(e.wParam) &&
                static_cast<YCar*>(c)->race.state == 5)
                static_cast<YCar*>(c)->Respawn();
        return;
    case kEvLapsLeft:
        if (e.lParam == 1) {
            ShowMessageTo(static_cast<int32_t>(e.wParam), 1, hud("Last lap!").c_str(), 1.0f);
        } else {
            // The localised format is used only with its English default's
            // one number.
            std::string format = hud("%d laps left");
            // Two different positions mean more than one percent sign, so "%s %d" is refused as
            // well as a text without "%d". Either would make snprintf read arguments that do not
            // match.
            if (format.find("%d") == std::string::npos || format.find('%') != format.rfind('%'))
                format = "%d laps left";
            std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(e.lParam));
            ShowMessageTo(static_cast<int32_t>(e.wParam), 1, text, 1.0f);
        }
        return;
    case kEvFinished: {
        static const char* const kPlaces[4] = {"You finished 1st", "You finished 2nd", "You finished 3rd",
                                               "You finished last"};
        const char* t = "";
        // lParam is the place counted from 0, so 3 is the last of four. Higher places get an empty
        // text, and a car alone in the world gets the mission text instead of a place.
        if (session.raceWorld.cars.size() <= 1)
            t = "You finished mission";
        else if (e.lParam < 4)
            t = kPlaces[e.lParam];
        ShowMessageTo(static_cast<int32_t>(e.wParam), 3, *t ? hud(t).c_str() : "", 1.0f);
        return;
    }
    case kEvAllFinished: {
        const char* t = nullptr;
        // Game modes without a line of their own leave t null, and no message is sent.
        switch (session.currentMission.IntValue(kMisGameMode)) {
        case kModePick:
            t = "FINISH! LAST ITEM TAKEN!";
            break;
        case kModeDestroyLaunchers:
            t = "FINISH! LAST STATION/TURRET DESTROYED!";
            break;
        case kModeDestroyCars:
        case kModeArena:
            t = "FINISH! LAST CAR DESTROYED!";
            break;
        default:
            break;
        }
        if (t)
            ShowMessageTo(static_cast<int32_t>(e.wParam), 3, hud(t).c_str(), 1.0f);
        return;
    }
    case kEvRespawnItem:
        RespawnItem(static_cast<int32_t>(e.wParam), static_cast<int32_t>(e.lParam));
        return;
    case kEvOpenMenu:
        // An open plane is kept, since replacing the pointer would lose the one it owns.
        if (!plane)
            plane = host.StateHost()->CreatePlane(kInGameMenuPlane);
        return;
    default:
        break;
    }
    OnFrameEvent(e);
}
