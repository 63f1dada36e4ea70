/*
 * Connects the race to the AI manager in both directions. The manager asks this object for the
 * mission's values, goals and car standings, which are read live from the session; in return each
 * car gets a controller that produces its driving input. BeginLevel builds one controller per car
 * and installs those of the computer cars, Update may later install the rest for the autopilot,
 * and Clear undoes both. The cars hold plain pointers to controllers owned here, so they must be
 * given back before the owners are destroyed.
 */
#include "race/YRaceAi.h"

#include <algorithm>

#include "ai/YAiManager.h"
#include "core/YClass.h"
#include "fx/YFxGeometry.h"
#include "race/YItemNode.h"
#include "race/YItemRecord.h"
#include "race/YMissionDesc.h"
#include "race/YRaceHost.h"
#include "race/YRaceRules.h"
#include "race/YRaceRulesBinding.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "state/YAppKeys.h"
#include "vehicles/YCar.h"

namespace {

constexpr int32_t kMisDemolition = 54;
constexpr int32_t kMisGlowBugs = 11;
constexpr int32_t kHumanDriver = 1;    // the car's control mode of a person
constexpr int32_t kNetworkDriver = 3;  // driven from another computer

// Elements 9 to 11 of the world matrix are the item's position. A null item gives false and leaves
// `out` untouched.
bool GoalOf(const YItemNode* item, YAiGoalObject& out)
{
    if (!item)
        return false;
    const float* p = &item->world.m[9];
    for (int k = 0; k < 3; ++k)
        out.pos[k] = p[k];
    out.routeLink = item->routeLink;
    return true;
}

}  // namespace

void LoadCarRescueParams(const YAiManager& ai, const std::vector<YCar*>& cars)
{
    float values[YCarRescue::kAutoValues];
    // The values are read as consecutive parameter indices starting at kRescueMinSpeed, so their
    // order in the parameter enumeration must match the order the cars expect.
    for (int32_t i = 0; i < YCarRescue::kAutoValues; ++i)
        values[i] = ai.Param(aip::kRescueMinSpeed + i);
    for (YCar* car : cars)
        car->LoadAutoRescueParams(ai.Param(aip::kRescue) != 0.0f ? 1 : 0, values);
}

// The driver fills the whole record first, then the four view actions are overwritten from the
// player's. The player's controller writes to its own record, so its steering never reaches the
// car. Without a player that record is reset, and the four actions take their default values
// rather than the driver's.
void YAutopilotController::Fill(YCarControls& out)
{
    m_driver.Fill(out);
    using A = YCarControls;
    if (m_player)
        m_player->Fill(m_playerRecord);
    else
        m_playerRecord = YCarControls{};
    for (const int a : {int(A::kHudToggle), int(A::kReverseCamera), int(A::kPrevCamera), int(A::kNextCamera)})
        out.actions[a] = m_playerRecord.actions[a];
}

YRaceAi::YRaceAi(YRaceSession& session) : m_host(session.host), m_session(session) {}

// Clear is needed here because the cars, the manager and the roster's saveRuns callback would
// otherwise keep pointers to this object or its controllers.
YRaceAi::~YRaceAi() { Clear(); }

// Call once the race world holds its cars. The route must be loaded before items are linked to it,
// and the cars need their drivers before the controllers are made.
void YRaceAi::BeginLevel(int32_t level, int32_t variant)
{
    // Gives the cars their own controllers back first; otherwise a second level load could save
    // one of the old AI controllers as a car's own.
    Clear();
    YAiManager& ai = m_session.ai;
    std::vector<YCar*> cars;
    for (YEntity* e : m_session.raceWorld.cars)
        cars.push_back(static_cast<YCar*>(e));
    LoadCarRescueParams(ai, cars);
    ai.BeginLevel(this);
    ai.CreateDrivers(cars.data(), static_cast<int32_t>(cars.size()));
    const bool lapRace = m_session.currentMission.IntValue(kMisGameMode) == 1;
    // A missing or refused route is logged by the route itself, once.
    ai.LoadRoute(level, variant, lapRace);
    // Items tie to their nearest route links: the goals' link hints.
    static constexpr int32_t kLinkedKinds[] = {kItemCheckpoint, kItemPick,       kItemTurbo, kItemHealth,      kItemGun,
                                               kItemRocket,     kItemAutoRocket, kItemBomb,  kItemInvisibility};
    for (int32_t kind : kLinkedKinds)
        for (YItemNode* item = m_session.items.Head(kind); item; item = item->nextInKind) {
            const float* w = &item->world.m[9];
            // The callback lets the route ask whether a point lies inside this item, with no extra
            // margin. The link found is stored on the item and later handed out with it as a goal.
            item->routeLink = ai.Route().ItemLink(YRoutePoint{w[0], w[1], w[2]}, [item](const YRoutePoint& p) {
                const float q[3] = {p.x, p.y, p.z};
                return item->Contains(q, 0.0f) != 0;
            });
        }
    ai.allComputer = false;
    m_autopilotOn = false;
    // "misc"/"noAI": the computer cars get no driver and keep their last
    // actions; nor are they rescued automatically.
    m_noAI = Read(yc->config, appkeys::kNoAI) != 0;
    m_session.raceWorld.carRules.noAI = m_noAI;
    int32_t slot = 0;
    for (YCar* car : cars) {
        Driven d;
        d.car = car;
        d.own = car->controller;
        // Human cars get a controller as well, left uninstalled, so that the autopilot has one
        // ready. Start slots count every car in world order, whoever drives it.
        d.controller = std::make_unique<YAiController>(ai, *this, *car);
        d.controller->startSlot = slot++;
        if (car->GetControlMode() == YCar::kComputerDriver && !m_noAI) {
            // The opponent's skill from the race set-up; the catch-up rule
            // may slow it down to nothing.
            d.controller->state.aiSkill = car->entry.skill;
            d.controller->state.catchUpBase = 0.0f;
            car->controller = d.controller.get();
        }
        // Moving the entry does not move the controller itself, so the pointer already given to
        // the car stays valid.
        m_driven.push_back(std::move(d));
    }
}

// Acts once per level: the flag set below blocks later calls. Nothing happens without a current
// race or before its go step.
void YRaceAi::Update()
{
    const YRaceState* race = m_session.currentRace;
    if (m_autopilotAfter < 0.0f || m_autopilotOn || !race || race->stepCounter < race->goStep)
        return;
    const int32_t rate = m_session.raceWorld.stepsPerSecond > 0 ? m_session.raceWorld.stepsPerSecond : 200;
    // The delay is compared in steps. With 5 seconds and 200 steps per second, the switch comes
    // 1000 steps after the go step.
    if (float(race->stepCounter - race->goStep) < m_autopilotAfter * float(rate))
        return;
    // The autopilot: every car's driving from its computer driver; human
    // cars keep their control mode, so the race's rules do not change, and
    // their players keep the camera and display keys.
    m_autopilotOn = true;
    m_session.ai.allComputer = true;
    m_session.raceWorld.carRules.everyCarComputer = true;
    m_session.raceWorld.carRules.aiStabilize = m_session.ai.Param(aip::kStabilize);
    for (Driven& d : m_driven) {
        // Another computer's car is driven there, by its own autopilot.
        if (d.car->GetControlMode() == kNetworkDriver)
            continue;
        if (d.car->GetControlMode() != kHumanDriver) {
            // A computer car normally has this controller since BeginLevel. With noAI set it stays
            // without one here too.
            if (!m_noAI)
                d.car->controller = d.controller.get();
            continue;
        }
        // Wraps the car's driver and its own controller; both must outlive the wrapper, and the
        // driver does as part of the same entry.
        d.autopilot = std::make_unique<YAutopilotController>(*d.controller, d.own);
        d.car->controller = d.autopilot.get();
    }
}

void YRaceAi::Clear()
{
    // A race left before its results writes no run.
    m_session.roster.saveRuns = nullptr;
    m_session.ai.DiscardRecordings();
    // Only cars still in the world get their own controllers back (the
    // world may have freed the others already).
    const std::vector<YEntity*>& cars = m_session.raceWorld.cars;
    // The membership test comes first because a car no longer in the world must not be
    // dereferenced. A car whose controller was meanwhile replaced by something else keeps that
    // one.
    for (Driven& d : m_driven)
        if (std::find(cars.begin(), cars.end(), static_cast<YEntity*>(d.car)) != cars.end() &&
            (d.car->controller == d.controller.get() || (d.autopilot && d.car->controller == d.autopilot.get())))
            d.car->controller = d.own;
    // Destroys the controllers, so it must follow the hand-back above.
    m_driven.clear();
    // The requested delay in m_autopilotAfter is kept, so the autopilot starts again in the next
    // level.
    m_autopilotOn = false;
    YAiManager& ai = m_session.ai;
    ai.DropGraphViews();
    ai.CreateDrivers(nullptr, 0);
    ai.BeginLevel(nullptr);
    ai.allComputer = false;
    m_session.raceWorld.carRules.everyCarComputer = false;
    m_session.raceWorld.carRules.aiStabilize = 0.0f;
}

void YRaceAi::BeginRace()
{
    YAiManager& ai = m_session.ai;
    const YMissionDesc& m = m_session.currentMission;
    ai.SetLevel(&m_host.Level());
    ai.SetGraphsVisible(m.IntValue(kMisGlowBugs) != 0);
    m_race = RecordingRace();
    ai.LoadRecordings(m_race);
    // Stays set until Clear, and lets the roster trigger the saving with the profiles whose
    // records were kept.
    m_session.roster.saveRuns = [this](const std::vector<int32_t>& kept) { SaveRuns(kept); };
}

void YRaceAi::ResetRace()
{
    for (Driven& d : m_driven)
        d.controller->state.ResetRace();
}

// The result is -1 without a renderer, though the texture is requested either way.
int32_t YRaceAi::StripMaterial()
{
    YMaterialDesc desc{};
    desc.Init();
    fxgeo::CopyName(desc.textureName, sizeof desc.textureName, "snow");
    desc.texture = fxgeo::RequestTexture(m_host.SceneHost(), desc.textureName, 143);
    desc.kind = 25;
    return m_host.Renderer() ? fxgeo::MaterialIndex(m_host.SceneHost(), desc) : -1;
}

int32_t YRaceAi::GameMode() { return m_session.currentMission.IntValue(kMisGameMode); }
int32_t YRaceAi::LapMode() { return m_session.currentMission.IntValue(kMisLapMode); }
int32_t YRaceAi::StepCounter() { return m_session.currentRace ? m_session.currentRace->stepCounter : 0; }
// Returned by reference: drawing numbers through it advances the host's own generator, the one
// "-seed" sets.
uint32_t& YRaceAi::RandomSeed() { return m_host.RandomSeed(); }
float YRaceAi::SimDriving() { return m_session.gameParams[kGpSimDriving]; }
float YRaceAi::RaceTime() { return m_host.GameTime(); }

// Null without a current race or before its rules exist, so callers need a fallback.
const YRaceRecord* YRaceAi::RecordOf(const YCar& car) const
{
    const YRaceState* race = m_session.currentRace;
    return race && race->rules ? race->rules->rules.Record(car) : nullptr;
}

// Builds a fresh snapshot on each call. Without a record, the lap, checkpoint and item fields keep
// their defaults.
YAiCarStanding YRaceAi::Standing(const YCar& car)
{
    YAiCarStanding s;
    s.raceState = car.race.state;
    s.finished = car.race.state == 3;
    s.viewedCarDist2 = car.sight.viewedCarDist2;
    s.sinceVisible = m_session.host.AppClock() - car.sight.seenTime;
    s.cameraDist2 = car.sight.cameraDist2;
    if (const YRaceRecord* r = RecordOf(car)) {
        // A car a player view follows (one on autopilot) is the viewed car
        // itself: never held.
        if (r->hasView)
            s.viewedCarDist2 = 0.0f;
        s.lapsDone = r->lapsDone;
        s.nextCheckpoint = r->checkInLap;
        s.itemCount = r->itemCount;
    }
    s.pointsRace = m_session.currentMission.Value(rulesmis::kReqPoints) != 0.0f;
    // A mission that requires points compares demolition points, any other compares destroyed
    // cars. Both sides use the same measure, and a car without a record scores 0 in a points race.
    auto score = [&s, this](const YCar& c) {
        if (!s.pointsRace)
            return c.carsDestroyed;
        const YRaceRecord* r = RecordOf(c);
        return r ? r->demolitionPoints : 0;
    };
    s.ownScore = score(car);
    for (YEntity* e : m_session.raceWorld.cars) {
        const auto* other = static_cast<const YCar*>(e);
        // Anything not computer-driven counts as human, including cars driven from another
        // computer; the car itself is left out.
        if (other != &car && other->GetControlMode() != YCar::kComputerDriver)
            s.bestHumanScore = std::max(s.bestHumanScore, score(*other));
    }
    return s;
}

int32_t YRaceAi::CheckpointCount() { return static_cast<int32_t>(m_session.items.Selected(kItemCheckpoint).size()); }

// False for an index outside the selected checkpoints or for a null entry.
bool YRaceAi::Checkpoint(int32_t i, YAiGoalObject& out)
{
    const auto& list = m_session.items.Selected(kItemCheckpoint);
    return i >= 0 && i < static_cast<int32_t>(list.size()) && GoalOf(list[static_cast<size_t>(i)], out);
}

// The index is bounded by the record's array, not by the number of checkpoints. Without a record
// nothing counts as taken.
bool YRaceAi::CheckpointTaken(const YCar& car, int32_t i)
{
    const YRaceRecord* r = RecordOf(car);
    return r && i >= 0 && i < YRaceRecord::kMaxChecks && r->checkPassed[i] != 0;
}

int32_t YRaceAi::ItemCount() { return static_cast<int32_t>(m_session.items.Selected(kItemPick).size()); }

bool YRaceAi::Item(int32_t i, YAiGoalObject& out)
{
    const auto& list = m_session.items.Selected(kItemPick);
    return i >= 0 && i < static_cast<int32_t>(list.size()) && GoalOf(list[static_cast<size_t>(i)], out);
}

// An index out of range counts as taken, so a driver does not pursue an item that is not there.
// Indices match those of Item.
bool YRaceAi::ItemTaken(int32_t i)
{
    const auto& list = m_session.items.Selected(kItemPick);
    return i < 0 || i >= static_cast<int32_t>(list.size()) || !list[static_cast<size_t>(i)]->active;
}

float YRaceAi::DemolitionAmount() { return m_session.currentMission.Value(kMisDemolition); }
bool YRaceAi::CarWithGuns() { return m_session.currentMission.Value(kMisCarWithGuns) != 0.0f; }

// The first selected arena decides; 0 means there is none.
float YRaceAi::ArenaRadius()
{
    const auto& arena = m_session.items.Selected(kItemArena);
    return arena.empty() || !arena[0] ? 0.0f : arena[0]->rec.radius;
}

// False also when no race or rules exist yet; `point` is then not written.
bool YRaceAi::TrackProgress(const YCar& car, float point[3])
{
    const YRaceState* race = m_session.currentRace;
    return race && race->rules && race->rules->rules.ComputeTrackProgress(car, point) != 0;
}
