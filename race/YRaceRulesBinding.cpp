// YRaceRulesBinding: the race rules on the session and the host's services.
#include "race/YRaceRulesBinding.h"

#include <cstdio>

#include "core/YClass.h"
#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "fx/YEffectsManager.h"
#include "race/YPlayerView.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"

namespace {
// Lets the rules work against a live session: their questions about time, laps, network role and
// texts are answered from the host and session, and their events go to the host's queue.
// Constructing the binding publishes its rules in the race world and destroying it withdraws them,
// so the session must outlive it. Display calls reach the log first and then the car's view, or
// all player views for race-wide bests. At the end, the final records are collected once and
// passed to the hook and the file.
constexpr uint32_t kEvNetRaceOver = 3518;
constexpr int32_t kPlayFinished = 5;
constexpr int32_t kSessionServer = 0;
constexpr int32_t kSessionClient = 3;
}  // namespace

// The member order matters: display keeps a reference to log, and rules takes display and this
// object. The host and session references are bound after rules, so the rules' constructor must
// not call back into the host methods.
YRaceRulesBinding::YRaceRulesBinding(YRaceSession& session, const int32_t* step)
    : log(step), display(session, log),
      rules(session.raceWorld, session.items, session.currentMission, session.gameParams, *this, display),
      m_host(session.host), m_session(session)
{
    m_session.raceWorld.rules = &rules;
}

YRaceRulesBinding::~YRaceRulesBinding()
{
    // Clears the pointer only if it is still ours, so a binding that has since installed its own
    // rules keeps them.
    if (m_session.raceWorld.rules == &rules)
        m_session.raceWorld.rules = nullptr;
}

float YRaceRulesBinding::RaceClock() { return m_host.GameTime(); }
float YRaceRulesBinding::WallClock() { return m_host.AppClock(); }

void YRaceRulesBinding::PostEvent(uint32_t id, int32_t delayMs, uint32_t wParam, uint32_t lParam)
{
    // A delay of 0 or less is queued at once; 1000 is queued to arrive a second later.
    if (delayMs <= 0)
        m_host.Events()->Post(id, wParam, lParam);
    else
        m_host.Events()->PostDelayed(id, delayMs, wParam, lParam);
}

int32_t YRaceRulesBinding::LapCount() { return m_session.GetLapCount(); }
// Handed out by reference, so a draw that writes the seed advances the host's own sequence.
uint32_t& YRaceRulesBinding::Seed() { return m_host.RandomSeed(); }

std::string YRaceRulesBinding::Text(const char* sub, const char* english)
{
    return yc ? std::string(yc->config.GetString2("menu", sub, english, english)) : std::string(english);
}

bool YRaceRulesBinding::Racing() { return m_session.net.PlayState() == 4; }

bool YRaceRulesBinding::IsNetClient() { return m_session.net.State() == kSessionClient; }

// CheckRaceOver asks this for cars in control mode 3. A false answer leaves the car out of both
// the human and the computer count, so it cannot keep the race open.
bool YRaceRulesBinding::IsClientCar(const YCar& car)
{
    return m_session.net.State() == kSessionServer && car.GetControlMode() == 3 &&
           car.entry.sessionId != m_session.net.OwnSessionId() && (car.flags & 0x8) == 0;
}

void YRaceRulesBinding::FinishGame()
{
    // CheckRaceEnd can arrive here again after the race is decided; once the play state is 5, the
    // repeat neither finishes the game nor posts the event again.
    if (m_session.net.PlayState() == kPlayFinished)
        return;
    m_session.net.FinishGame();
    m_host.Events()->Post(kEvNetRaceOver);
}

void YRaceRulesBinding::ExplodeEngine(YCar& car)
{
    YSceneNode* engine = car.model.engineNode;
    if (!engine)
        return;
    // Elements 6 to 8 are the node's third axis and 9 to 11 its position. The blast sits 0.3 along
    // that axis and is directed against it: axis (0, 0, 1) at (5, 0, 2) gives point (5, 0, 2.3)
    // and direction (0, 0, -1).
    const float* w = engine->world.m;
    float a[3] = {w[6], w[7], w[8]};
    float dir[3] = {-a[0], -a[1], -a[2]};
    const float p[3] = {w[9] + 0.3f * a[0], w[10] + 0.3f * a[1], w[11] + 0.3f * a[2]};
    m_host.Effects().SpawnExplosion(-1, dir, a, p, 10, 1.0f);
}

bool YRaceRulesBinding::HandOverResults()
{
    // Runs before the records are collected, so whatever the hook changes in them is part of the
    // results.
    if (completeRace)
        completeRace();
    const std::vector<YCarFinalRecord> results = rules.Results();
    if (resultsHook)
        resultsHook(results);
    if (resultsFile.empty())
        return true;
    const std::string text = ResultsToJson(results, missionLists);
    std::FILE* f = std::fopen(resultsFile.c_str(), "wb");
    // A short write counts as failure. The result of fclose matters too, because buffered data may
    // reach the disk only then and a full disk shows up there.
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        YLog("race", "results file \"%s\" cannot be written", resultsFile.c_str());
    return ok;
}

// ---------------------------------------------------------------------------
// The display on the player views

YPlayerView* YRulesViewDisplay::ViewOf(const YCar& car)
{
    // A car's view link is always the race's player view.
    return car.viewLink ? static_cast<YPlayerView*>(car.viewLink) : nullptr;
}

// Entities of another type in the view list are skipped, which is what makes the cast valid.
template <class Fn>
void YRulesViewDisplay::EveryView(Fn fn)
{
    for (YEntity* e : m_session.raceWorld.views)
        if (e->TypeId() == YPlayerView::kTypeId)
            fn(*static_cast<YPlayerView*>(e));
}

void YRulesViewDisplay::ShowMessage(const YCar& car, int32_t style, int32_t colourMode, const char* text,
                                    const char* text2, float scale)
{
    YPlayerView* v = ViewOf(car);
    // A view logs its messages itself.
    const bool echo = m_log.echo;
    // The log always gets the call, but echoes it only when echo was on and the car has no view;
    // otherwise the text would appear twice. The old setting is restored before the view is
    // called.
    m_log.echo = echo && !v;
    m_log.ShowMessage(car, style, colourMode, text, text2, scale);
    m_log.echo = echo;
    if (v)
        v->ShowMessage(style, colourMode, text, text2, scale);
}

void YRulesViewDisplay::ShowInfo(const YCar& car, const char* text, const char* detail)
{
    YPlayerView* v = ViewOf(car);
    const bool echo = m_log.echo;
    m_log.echo = echo && !v;
    m_log.ShowInfo(car, text, detail);
    m_log.echo = echo;
    if (v)
        v->ShowInfo(text, detail);
}

void YRulesViewDisplay::ShowTargetArrow(const YCar& car, int32_t show)
{
    m_log.ShowTargetArrow(car, show);
    if (YPlayerView* v = ViewOf(car))
        v->ShowTargetArrow(show);
}

// A best time belongs to the race, not to one car, so it goes to all player views.
void YRulesViewDisplay::UpdateBestLap(float time)
{
    m_log.UpdateBestLap(time);
    EveryView([time](YPlayerView& v) { v.UpdateBestLap(time); });
}

void YRulesViewDisplay::UpdateBestTotal(float time)
{
    m_log.UpdateBestTotal(time);
    EveryView([time](YPlayerView& v) { v.UpdateBestTotal(time); });
}

void YRulesViewDisplay::UpdateBestCheckCount(int32_t laps, int32_t checks)
{
    m_log.UpdateBestCheckCount(laps, checks);
    EveryView([laps, checks](YPlayerView& v) { v.UpdateBestCheckCount(laps, checks); });
}

void YRulesViewDisplay::ShowFailed(const YCar& car)
{
    m_log.ShowFailed(car);
    if (YPlayerView* v = ViewOf(car))
        v->ShowFailed();
}

void YRulesViewDisplay::HideFailed(const YCar& car)
{
    m_log.HideFailed(car);
    if (YPlayerView* v = ViewOf(car))
        v->HideFailed();
}

void YRulesViewDisplay::ShowPanelText(const YCar& car, const char* text, float seconds)
{
    m_log.ShowPanelText(car, text, seconds);
    if (YPlayerView* v = ViewOf(car))
        v->ShowPanelText(text, seconds);
}

void YRulesViewDisplay::SetJumpNumbers(const YCar& car, const int32_t* values, int32_t count)
{
    m_log.SetJumpNumbers(car, values, count);
    if (YPlayerView* v = ViewOf(car))
        v->SetJumpNumbers(values, count);
}

void YRulesViewDisplay::ShowPoints(const YCar& car, int32_t points)
{
    m_log.ShowPoints(car, points);
    if (YPlayerView* v = ViewOf(car))
        v->ShowPoints(points);
}
