// YRaceRules: records, time keeping, the time limit, the damage state and
// the contact rules of the items.
#include "race/YRaceRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/YLog.h"
#include "core/YVec3.h"
#include "fx/YGameParams.h"
#include "race/YItemLists.h"
#include "race/YItemNode.h"
#include "race/YMissionDesc.h"
#include "race/YRaceWorld.h"
#include "race/YTriggerList.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"

using namespace rulesmis;

namespace {

// The arena's fast square root of x > 0: y ~ 1/sqrt(x) from the bit guess,
// then x y (1.47 - 0.47 x y²). It multiplies in its own order, so its last
// bits differ from FastSqrt's and FastVectorLength's on purpose.
float ArenaFastSqrt(float x)
{
    // The bits go through memcpy because reading a float through an integer pointer is undefined
    // behaviour in C++.
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    // Subtracting the bits from the constant and halving negates and halves the exponent, which
    // gives the guess for 1/sqrt(x). For x = 4 (0x40800000) the result is 0x3F000000, that is 0.5,
    // and the return line then yields 4 * 0.5 * (1.47 - 0.47) = 2.
    const uint32_t ybits = (0xBE800000u - bits) >> 1;
    float y;
    std::memcpy(&y, &ybits, 4);
    return x * y * (1.47f - 0.47f * x * y * y);
}

// The reject in UpdateCheckpoints must use at least the margin that the later Contains calls use;
// with a smaller one it could drop an item that the exact test would accept.
constexpr float kItemMargin = 2.0f;
// Posted with the car's race index and the laps still to go.
constexpr uint32_t kEvLapsLeft = 3287;
constexpr uint32_t kEvFinished = 3288;
// Posted with the item kind and the index in that kind's selected list, so the two together name
// the item to bring back.
constexpr uint32_t kEvRespawnItem = 3294;

// A taken item leaves play (its fade begins); a returned one comes back.
void HideItem(YItemNode& item)
{
    item.BeginHide();
    // State 0 is what TakeItem and TestItemTrigger refuse, so a hidden item cannot be taken again
    // while it fades.
    item.SetState(0);
}

void ShowItem(YItemNode& item)
{
    item.BeginShow();
    item.SetState(1);
}

// Cheap reject before the item's own test: the item's centre is further
// than its radius grown by the margin (and the box diagonal).
bool MaybeInside(const YItemNode& item, const float p[3], float margin)
{
    // Elements 9 to 11 of the world matrix hold the item's centre.
    const float* c = &item.world.m[9];
    float r = item.rec.radius + margin;
    if (item.rec.shape != 0)
        r = std::max(r, yvec3::Length(item.rec.halfExtents) + margin);
    // Comparing squares avoids a square root per item and step. For a box with half extents 3, 4,
    // 12 the diagonal is 13, so with margin 2 a car more than 15 from the centre is rejected.
    return yvec3::DistanceSquared(c, p) <= r * r;
}

}  // namespace

// The result indexes car.ammo, kWeaponOfAmmo and the increment ids in TakeAmmoItem, which refuses
// -1. The order of the numbers must therefore match those tables.
int32_t YRaceRules::AmmoKindOfItem(int32_t kind)
{
    switch (kind) {
    case kItemGun:
        return 0;
    case kItemRocket:
        return 1;
    case kItemAutoRocket:
        return 2;
    case kItemBomb:
        return 3;
    case kItemElectric:
        return 4;
    default:
        return -1;
    }
}

// The six objects are kept by reference and must outlive the rules. There are no records until
// ResetRaceCounters runs, so Record returns null before that.
YRaceRules::YRaceRules(YRaceWorld& world, YItemLists& items, const YMissionDesc& mission, const YGameParams& game,
                       YRulesHost& host, YRulesDisplay& display)
    : m_world(world), m_items(items), m_mission(mission), m_game(game), m_host(host), m_display(display)
{}

float YRaceRules::M(int32_t id) const { return m_mission.Value(id); }
float YRaceRules::G(int32_t id) const { return m_game[id]; }
int32_t YRaceRules::Mode() const { return static_cast<int32_t>(M(kGameMode)); }

// State 5 counts as in the race: the time limit and the elimination finish also reach a car that
// waits for its respawn.
bool YRaceRules::InRace(const YCar& car) { return car.race.state == 2 || car.race.state == 5; }

int32_t YRaceRules::SelectedCount(int32_t kind) const
{
    // The count and the list are separate values; the clamp keeps loops bounded by this result
    // from indexing past the list.
    const int32_t n = m_items.counts[kind].selected;
    return std::clamp(n, 0, static_cast<int32_t>(m_items.selectedItems[kind].size()));
}

int32_t YRaceRules::CheckCount() const
{
    // The cap matches the size of checkPassed, which is indexed by checkpoint.
    return std::min(SelectedCount(kItemCheckpoint), static_cast<int32_t>(YRaceRecord::kMaxChecks));
}

// The position found here is also the index into checkPassed and pickHolders and the one sent with
// the respawn event, so the selected lists must keep their order during a race.
int32_t YRaceRules::IndexInSelected(int32_t kind, const YItemNode* item) const
{
    const int32_t n = SelectedCount(kind);
    const auto& list = m_items.selectedItems[kind];
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == item)
            return i;
    return -1;
}

float YRaceRules::AmmoMax(const YCar& car, int32_t k) const
{
    // A mission value of 0 or more replaces the car's own limit, and a negative one leaves it in
    // force. A value of 0 therefore bars the ammunition, since no count is below it. The sum
    // relies on the five limits having consecutive ids in ammunition kind order.
    const float m = M(kCarGunMax + k);
    return m >= 0.0f ? m : car.AmmoLimit(k);
}

float YRaceRules::TurboMax(const YCar& car) const
{
    // Same rule as AmmoMax: negative means the car's own amount, and 0 means that turbo items are
    // not taken.
    const float m = M(kCarTurboMax);
    return m >= 0.0f ? m : car.carParams[carp::kTurboAmount];
}

std::string YRaceRules::Hud(const char* english) { return m_host.Text("hud", english); }

void YRaceRules::Message(YRaceRecord& r, int32_t style, int32_t colour, const char* text, const char* text2)
{
    // Cars without a view are dropped here, so callers need not check. The text must already be
    // localised, unlike the one for Info, which takes the English key and looks it up itself.
    if (r.hasView && r.car)
        m_display.ShowMessage(*r.car, style, colour, text, text2, 1.0f);
}

void YRaceRules::Info(YRaceRecord& r, const char* text, const char* detail)
{
    if (r.hasView && r.car)
        m_display.ShowInfo(*r.car, m_host.Text("info", text).c_str(), detail);
}

YRaceRecord* YRaceRules::Record(const YCar& car)
{
    // The index is a shortcut and is trusted only if the record there points back to this car;
    // otherwise the search below decides. The returned pointer goes stale when ResetRaceCounters
    // rebuilds the vector.
    const int32_t i = car.raceIndex;
    if (i >= 0 && i < static_cast<int32_t>(m_records.size()) && m_records[i].car == &car)
        return &m_records[i];
    for (YRaceRecord& r : m_records)
        if (r.car == &car)
            return &r;
    return nullptr;
}

void YRaceRules::SetView(const YCar& car, bool has)
{
    // Removing the car first keeps it from being listed twice when its view is set again. The list
    // is held apart from the records because a reset rebuilds those.
    m_viewCars.erase(std::remove(m_viewCars.begin(), m_viewCars.end(), &car), m_viewCars.end());
    if (has)
        m_viewCars.push_back(&car);
    if (YRaceRecord* r = Record(car))
        r->hasView = has;
}

void YRaceRules::ResetRaceCounters()
{
    // Views and profiles survive a reset.
    m_records.assign(0, YRaceRecord{});
    // The vector was emptied first, so resize builds each record from its default values instead
    // of keeping old ones.
    m_records.resize(m_world.cars.size());
    const float now = m_host.RaceClock();
    for (size_t i = 0; i < m_world.cars.size(); ++i) {
        auto* car = static_cast<YCar*>(m_world.cars[i]);
        YRaceRecord& r = m_records[i];
        r.car = car;
        // Pick holders are marked by the record's index: start slots beyond
        // the chosen ones are negative, and slot -1 + 1 would read as "in play".
        r.slot = static_cast<int32_t>(i);
        r.hasView = std::find(m_viewCars.begin(), m_viewCars.end(), car) != m_viewCars.end();
        r.profileId = car->entry.profileId;
        r.lastClock = now;
        car->race.state = 1;
        const float start = M(kCarDamagedStart);
        // The start damage is limited to 1, the wrecked value; zero or a negative value starts the
        // car intact.
        car->damage.damage = start > 0.0f ? std::min(start, 1.0f) : 0.0f;
        car->ApplyDamageToNode();
        car->race.turboTimeLeft = 0.0f;
        car->race.invisible = 0;
        car->carsDestroyed = 0;
        for (int k = 0; k < 3; ++k) {
            // The box starts inside out, minimum above maximum, so that the first point merged
            // into it sets both ends.
            car->impactBoxMin[k] = 1e11f;
            car->impactBoxMax[k] = -1e11f;
        }
        car->SetupWeapons();
    }
    // The pick count is capped before the race because pickHolders has a fixed size; the selected
    // count must then not exceed the new total.
    const int32_t cap = std::min(m_items.counts[kItemPick].total, YItemLists::kMaxPickItems);
    m_items.counts[kItemPick].total = std::max(cap, 0);
    m_items.counts[kItemPick].selected = std::min(m_items.counts[kItemPick].selected, m_items.counts[kItemPick].total);
    std::fill(std::begin(pickHolders), std::end(pickHolders), 0);
    picksTaken = 0;
    if (SelectedCount(kItemCheckpoint) > YRaceRecord::kMaxChecks)
        YLog("race", "%d checkpoints selected: only the first %d count", SelectedCount(kItemCheckpoint),
             YRaceRecord::kMaxChecks);
}

void YRaceRules::OnGo()
{
    // Restarting the clock here keeps the wait before the go out of the race time. If 3 seconds
    // passed since the reset, the first UpdateDamageState would otherwise add them.
    const float now = m_host.RaceClock();
    for (YRaceRecord& r : m_records) {
        r.car->race.state = 2;
        r.lastClock = now;
    }
}

// ---------------------------------------------------------------------------
// The car's per-step calls

void YRaceRules::ApplyTimeLimit(YCar& car)
{
    YRaceRecord* r = Record(car);
    if (!r || M(kLapTime) == 0.0f || !InRace(car))
        return;
    // Checkpoints and pick items extend the limit through bonusTime: with a limit of 60, a bonus
    // of 10 and a race time of 65, 5 seconds remain.
    const float remaining = M(kLapTime) + r->bonusTime - r->raceTime;
    if (remaining > 0.0f)
        return;
    // A jump still to be scored counts first.
    if (Mode() == 2 && r->landingTime != 0.0f && car.race.state == 2)
        ComputeJumpBonus(car, *r);
    // Leaving state 2 stops the time keeping, checkpoints and pick items for this car. It comes
    // after the jump scoring, which requires state 2, and before CheckRaceEnd.
    car.race.state = 3;
    car.SetPhysicsHold(0);
    r->finishTime = car.race.stateChangeTime = m_host.WallClock();
    if (r->hasView) {
        m_display.ShowTargetArrow(car, 0);
        Message(*r, 3, 0, Hud("YOUR AVAILABLE TIME EXPIRED!").c_str(), nullptr);
    }
    CheckRaceEnd();
}

void YRaceRules::UpdateCar(YCar& car, bool inPlay)
{
    if (m_host.Racing()) {
        if (inPlay) {
            // Contacts are handled before the damage state, so damage from a sphere can wreck the
            // car in the same step.
            UpdateCheckpoints(car);
        } else if (YRaceRecord* r = Record(car)) {
            // Taken out of play: the jump in the air and a landing still due
            // are dropped.
            r->jumpActive = 0;
            if (r->landingTime != 0.0f)
                r->jumpCancel = 1;
        }
        // This runs out of play too, so the race time goes on while a rescue moves the car.
        UpdateDamageState(car);
    }
    // A rescue zone asks for the rescue on the route.
    if (inPlay && TestItemTrigger(car, kItemRescue, -1.0f))
        car.rescue.requests[1] = 1;
}

void YRaceRules::UpdateDamageState(YCar& car)
{
    YRaceRecord* rp = Record(car);
    if (!rp || car.race.state != 2)
        return;
    YRaceRecord& r = *rp;
    // Time keeping.
    const float now = m_host.RaceClock();
    // The time comes from the clock difference, not from a step length. Calls in other states
    // return before this point and leave lastClock alone, so code that puts a car back into state
    // 2 decides through lastClock whether the time in between counts.
    const float d = now - r.lastClock;
    r.raceTime += d;
    r.lapTime += d;
    r.lastClock = now;

    const float D = car.damage.damage;
    if (D < 1.0f) {
        // The flag keeps the warning from repeating at each step while the damage stays at 0.8 or
        // above.
        if (!r.damageLowShown && D >= 0.8f) {
            r.damageLowShown = 1;
            Message(r, 0, 1, Hud("WARNING!,").c_str(), Hud("DAMAGE LOW!").c_str());
        }
    } else {
        r.finishTime = car.race.stateChangeTime = m_host.WallClock();
        if (r.hasView)
            m_display.ShowTargetArrow(car, 0);
        // In this mode with the item-back value set, a wreck gives up its pick items: they
        // reappear and can be taken by any car.
        if (Mode() == 0 && M(kItemBack) != 0.0f) {
            const int32_t n = SelectedCount(kItemPick);
            for (int32_t i = 0; i < n && i < 300; ++i) {
                // Holders are stored as slot + 1 so that 0 can mean free; record 0 is marked as 1.
                if (pickHolders[i] != r.slot + 1)
                    continue;
                if (YItemNode* item = m_items.selectedItems[kItemPick][i])
                    ShowItem(*item);
                pickHolders[i] = 0;
                // The total must fall with each freed item, or PickItem would reach its
                // "everything taken" test too early.
                --picksTaken;
            }
            r.itemCount = 0;
        }
        // A respawn time of 0 means that a wreck is final: state 4. Otherwise the car waits in
        // state 5, which InRace still accepts.
        if (M(kCarRespawnTime) == 0.0f) {
            Message(r, 3, 1, Hud("GAME OVER,").c_str(), Hud("YOUR VEHICLE IS TOTALLY WRECKED!").c_str());
            car.race.state = 4;
            car.SetPhysicsHold(0);
        } else {
            car.ScheduleRespawn();
            car.race.state = 5;
        }
        // The new state is set before this call, so the end of the race is judged with the car
        // already wrecked.
        CheckRaceEnd();
        m_host.ExplodeEngine(car);
    }
    if (Mode() == 2)
        TrackJump(car, r);
}

void YRaceRules::UpdateCheckpoints(YCar& car)
{
    YRaceRecord* rp = Record(car);
    if (!rp)
        return;
    YRaceRecord& r = *rp;
    const float delay = G(kGpItemTime);
    const float* p = car.state.pos;
    // Rescue, arena and trigger items are not listed: UpdateCar, Arena and Triggers handle them
    // with their own tests.
    static constexpr int32_t kRuleKinds[] = {kItemCheckpoint, kItemTurbo,    kItemHealth,      kItemDamageSphere,
                                             kItemPick,       kItemGun,      kItemRocket,      kItemAutoRocket,
                                             kItemBomb,       kItemElectric, kItemInvisibility};
    for (int32_t kind : kRuleKinds) {
        const int32_t n = SelectedCount(kind);
        for (int32_t i = 0; i < n; ++i) {
            YItemNode* item = m_items.selectedItems[kind][i];
            if (!item || !MaybeInside(*item, p, kItemMargin))
                continue;
            // The race state is not checked here for the pick-ups; Checkpoint and PickItem test
            // for state 2 themselves.
            switch (kind) {
            case kItemCheckpoint:
                Checkpoint(car, r, *item);
                break;
            case kItemTurbo:
                // The need is tested before TakeItem because TakeItem hides the item and posts its
                // return; the other way round, a car with full turbo would use the item up for
                // nothing.
                if (car.race.turboTimeLeft < TurboMax(car) && TakeItem(car, *item, kind, delay)) {
                    car.race.turbo = 1;
                    // An item adds 1.0 up to the limit: with 1.2 left and a limit of 1.5 the car
                    // ends at 1.5.
                    car.race.turboTimeLeft = std::min(car.race.turboTimeLeft + 1.0f, TurboMax(car));
                    Info(r, "TURBO", nullptr);
                    car.oneShotRequests[2] = 1;
                }
                break;
            case kItemHealth:
                if (car.damage.damage > 0.01f && TakeItem(car, *item, kind, delay)) {
                    Repair(car, r, G(kGpItemHealthAmount));
                    car.oneShotRequests[3] = 1;
                }
                break;
            case kItemDamageSphere:
                // The negative delay leaves the sphere in place, so the damage is added again at
                // each step the car stays inside.
                if (TakeItem(car, *item, kind, -1.0f)) {
                    car.AddDamage(M(kScaleDamageAmount) * G(kGpDamageAmount) * 0.0002f);
                    car.ApplyDamageToNode();
                }
                break;
            case kItemPick:
                PickItem(car, r, *item);
                break;
            case kItemInvisibility:
                // A car that is already invisible leaves the item alone, so the effect is not
                // extended.
                if (!car.race.invisible && TakeItem(car, *item, kind, delay)) {
                    car.race.invisible = 1;
                    car.race.invisibilityStart = m_host.RaceClock();
                    YSceneNode* lights[4] = {car.model.lightBeamNodes[0], car.model.lightBeamNodes[1],
                                             car.model.glowNodes[0], car.model.glowNodes[1]};
                    for (YSceneNode* l : lights)
                        if (l)
                            l->ShowSubtree(false);
                    Info(r, "INVISIBILITY", nullptr);
                    car.oneShotRequests[1] = 1;
                }
                break;
            default:
                TakeAmmoItem(car, *item, kind, AmmoKindOfItem(kind));
                break;
            }
        }
    }
    if (Mode() == 5)
        Arena(car);
    Triggers(car);
}

void YRaceRules::Repair(YCar& car, YRaceRecord& r, float amount)
{
    const float old = car.damage.damage;
    car.AddDamage(-amount);
    car.ApplyDamageToNode();
    // The gain is measured from the real change, because the damage may fall by less than the
    // amount asked. From 0.75 to 0.5 the text reads "+ 25 %"; the lower bound keeps it from
    // reading 0.
    const float gained = std::max(old - car.damage.damage, 0.01f);
    char detail[32];
    std::snprintf(detail, sizeof detail, "+ %d %%", static_cast<int>(gained * 100.0f));
    Info(r, "REPAIR", detail);
}

void YRaceRules::Checkpoint(YCar& car, YRaceRecord& r, YItemNode& item)
{
    // Once the goal is reached checkpoints stop counting, except in missions with a required
    // checkpoint count.
    if (car.race.state != 2 || Mode() != 1 || (r.goalReached != 0 && M(kReqLapCheck) == 0.0f) ||
        !item.Contains(car.state.pos, 0.0f))
        return;
    const int32_t L = m_host.LapCount();
    const int32_t K = CheckCount();
    int32_t i = IndexInSelected(kItemCheckpoint, &item);
    // A checkpoint that is not among the counted ones gets index K, which the test below treats as
    // wrong.
    if (i < 0 || i >= K)
        i = K;
    const bool anyOrder = M(kLapMode) == 2.0f;
    const float now = m_host.RaceClock();
    // The range test comes first because it guards the access to checkPassed. In fixed order the
    // next expected checkpoint has the index checkInLap.
    const bool right = i < K && (i == r.checkInLap || (anyOrder && r.checkPassed[i] == 0));
    if (!right) {
        // The warning comes at once for a different checkpoint, but for the same one only after
        // the info time has passed, so standing inside does not repeat it at each step.
        if (r.hasView && (i != r.lastCheckTouched || now - r.lastCheckTouchTime > G(kGpCheckInfoTime))) {
            Message(r, 1, 1, Hud("WRONG CHECKPOINT!").c_str(), nullptr);
            r.lastCheckTouched = i;
            r.lastCheckTouchTime = now;
        }
        return;
    }
    // The bonus shrinks with each checkpoint time stored so far: with 20 and a decrease of 2, the
    // fourth checkpoint gives 20 - 2 * 3 = 14. It does not go below 0.
    float bonus = M(kLapTimeForCheckpoint) - M(kLapTimeForCheckpointDec) * static_cast<float>(r.checkTimeCount);
    if (!(bonus > 0.0f))
        bonus = 0.0f;
    r.bonusTime += bonus;
    // Times past the array's 400 entries are dropped, while the checkpoint itself still counts.
    if (r.checkTimeCount < YRaceRecord::kMaxCheckTimes)
        r.checkTimes[r.checkTimeCount++] = r.raceTime;
    bool complete;
    if (anyOrder) {
        r.checkPassed[i] = 1;
        ++r.checkInLap;
        complete = std::all_of(r.checkPassed, r.checkPassed + K, [](int32_t v) { return v == 1; });
    } else {
        ++r.checkInLap;
        complete = r.checkInLap >= K;
    }
    char t[32];
    std::snprintf(t, sizeof t, "+ %.1f sec", bonus);
    const char* second = bonus >= 0.1f ? t : nullptr;
    auto clearPassed = [&] {
        if (anyOrder)
            std::fill(r.checkPassed, r.checkPassed + YRaceRecord::kMaxChecks, 0);
    };
    if (!complete) {
        Message(r, 1, 0, Hud("CHECKPOINT!").c_str(), second);
    } else {
        // The lap must be recorded before the branches below set lapTime back to 0.
        RecordLapTime(r);
        ++r.lapsDone;
        r.checkInLap = 0;
        if (M(kElimination) != 0.0f) {
            // Progress is the number of checkpoints over the whole race: 2 laps of 5 checkpoints
            // make 10.
            const int32_t progress = r.lapsDone * K + r.checkInLap;
            auto progressOf = [K](const YRaceRecord& o) { return o.lapsDone * K + o.checkInLap; };
            int32_t behind = 0;
            for (const YRaceRecord& o : m_records)
                if (&o != &r && progressOf(o) < progress)
                    ++behind;
            // The finish comes when exactly one record is behind: this car finishes first, and the
            // trailing one second if it is still in the race. With none or several behind, the
            // race goes on.
            if (behind == 1) {
                FinishWithMessage(r, Hud("You are the first").c_str());
                for (YRaceRecord& o : m_records)
                    if (&o != &r && InRace(*o.car) && progressOf(o) < progress)
                        FinishWithMessage(o, Hud("You are the second").c_str());
                CheckRaceEnd();
            }
        } else if (M(kReqLapCheck) != 0.0f) {
            // With a required checkpoint count the laps have no limit; the check at the end of
            // this method decides instead.
            r.lapTime = 0.0f;
            clearPassed();
        } else if (r.lapsDone >= L) {
            CheckRaceEnd();
        } else {
            r.lapTime = 0.0f;
            if (r.hasView) {
                m_host.PostEvent(kEvLapsLeft, 1500, static_cast<uint32_t>(car.raceIndex),
                                 static_cast<uint32_t>(L - r.lapsDone));
                Message(r, 1, 0, Hud("CHECKPOINT!").c_str(), second);
            }
            clearPassed();
        }
    }
    m_display.UpdateBestCheckCount(r.lapsDone, r.checkInLap);
    // Remembering the checkpoint just passed matters as well: it is no longer the expected one,
    // and without this the car would get the wrong-checkpoint text while still driving through it.
    r.lastCheckTouched = i;
    r.lastCheckTouchTime = now;
    // The required count is reached at a checkpoint, in a lap or at its end;
    // without a time limit nothing else would look.
    if (M(kReqLapCheck) != 0.0f && M(kElimination) == 0.0f)
        CheckRaceEnd();
}

void YRaceRules::PickItem(YCar& car, YRaceRecord& r, YItemNode& item)
{
    if (car.race.state != 2 || !item.Contains(car.state.pos, kItemMargin))
        return;
    const int32_t i = IndexInSelected(kItemPick, &item);
    // The item state is not tested here; the holder entry keeps an item from being counted twice
    // while it fades.
    if (i < 0 || i >= 300 || pickHolders[i] != 0)
        return;
    car.oneShotRequests[5] = 1;
    r.bonusTime += M(kLapTimeForCheckpoint);
    HideItem(item);
    pickHolders[i] = r.slot + 1;
    ++picksTaken;
    ++r.itemCount;
    r.lastItemTime = r.raceTime;
    const int32_t P = SelectedCount(kItemPick);
    const float reqItems = M(kReqItems);
    // The race end is checked when the cars together hold all selected items or when this car
    // reaches the required number. The count has just been raised to at least 1, so a requirement
    // of 0 does not match.
    if ((picksTaken == P || static_cast<float>(r.itemCount) == reqItems) && r.goalReached == 0) {
        CheckRaceEnd();
        return;
    }
    const int32_t left = P - picksTaken;
    char text[64];
    if (left > 1) {
        std::string format = Hud("%d ITEMS LEFT");
        // The localised text serves as a printf format with one integer. A translation without
        // "%d" or with a second percent sign would misread the arguments, so the English text
        // replaces it.
        if (format.find("%d") == std::string::npos || format.find('%') != format.rfind('%'))
            format = "%d ITEMS LEFT";
        std::snprintf(text, sizeof text, format.c_str(), left);
    } else {
        std::snprintf(text, sizeof text, "%s", Hud("1 ITEM LEFT").c_str());
    }
    const float bonus = M(kLapTimeForCheckpoint);
    // The remaining count concerns all players, so each car with a view is told; the taker sees
    // its time bonus instead if there is one.
    for (YRaceRecord& o : m_records) {
        if (!o.hasView)
            continue;
        if (&o == &r && bonus != 0.0f) {
            char t[32];
            // The bonus is cut to whole seconds but shown as at least 1: 0.5 reads "+ 1 sec".
            std::snprintf(t, sizeof t, "+ %d sec", std::max(static_cast<int>(bonus), 1));
            Message(o, 1, 0, Hud("ITEM!").c_str(), t);
        } else {
            Message(o, 1, 0, text, nullptr);
        }
    }
}

void YRaceRules::Arena(YCar& car)
{
    // Without both forces the arena has no pull, and a car outside its items asks for a rescue
    // instead. The negative delay makes the call a pure test that leaves the item in play.
    if (M(kArenaForceA) == 0.0f || M(kArenaForceB) == 0.0f) {
        if (!TestItemTrigger(car, kItemArena, -1.0f))
            car.rescue.requests[2] = 1;
        return;
    }
    if (SelectedCount(kItemArena) == 0 || !m_items.selectedItems[kItemArena][0])
        return;
    const YItemNode& c = *m_items.selectedItems[kItemArena][0];
    const float* cp = &c.world.m[9];
    // The vector points from the car to the centre, so a positive factor pulls the car inwards.
    float v[3] = {cp[0] - car.state.pos[0], cp[1] - car.state.pos[1], cp[2] - car.state.pos[2]};
    const float x = yvec3::Dot(v, v);
    // At the very centre there is no direction, and the divisions by dist below would fail.
    if (!(x > 0.0f))
        return;
    const float dist = ArenaFastSqrt(x);
    if (!(dist > 0.0f))
        return;
    const float rA = M(kArenaRangeA) + c.rec.radius;
    if (dist > rA) {
        const float e = std::min(dist - rA, M(kArenaForceA));
        // Dividing by dist turns v into a direction, and the mass factor makes the acceleration
        // the same for light and heavy cars. With rA 100, dist 110, force values A 5 and B 2, the
        // overshoot 10 is cut to 5 and the acceleration is 10.
        const float k = e * car.massProps.mass * M(kArenaForceB) / dist;
        for (int i = 0; i < 3; ++i)
            car.force[i] += v[i] * k;
        // Beyond the second range the pull is not enough and the car is set back onto that radius:
        // at 200 from the centre with rB 150 it lands at 150 in the same direction.
        const float rB = M(kArenaRangeB) + c.rec.radius;
        if (dist > rB)
            for (int i = 0; i < 3; ++i)
                car.state.pos[i] = cp[i] - v[i] * rB / dist;
    }
}

void YRaceRules::Triggers(YCar& car)
{
    const auto& list = m_items.allItems[kItemTriggerVolume];
    const int32_t n = std::min(m_items.counts[kItemTriggerVolume].total, static_cast<int32_t>(list.size()));
    for (int32_t i = 0; i < n; ++i) {
        YItemNode* item = list[i];
        if (!item || !item->linkedTriggers || !MaybeInside(*item, car.state.pos, 0.0f) ||
            !item->Contains(car.state.pos, 0.0f))
            continue;
        for (YTriggerAttachment* t = item->linkedTriggers; t; t = t->nextLinked) {
            const YTriggerVariant* v = t->Variant();
            // The running flag keeps a one-shot trigger from being started again, with a new
            // pause, while the car stays inside.
            if (v && v->motionMode == YTriggerVariant::kOneShot && !(t->triggerFlags & YTriggerAttachment::kRunning)) {
                t->triggerFlags |= YTriggerAttachment::kRunning;
                uint32_t& s = m_host.Seed();
                // The seed belongs to the application, so each draw here also shifts the numbers
                // its other users get.
                s = s * 214013u + 2531011u;
                const float rnd = static_cast<float>((s >> 16) & 0xFF);
                // The random byte picks a pause between the two bounds, stored as a negative time.
                // With 1 and 3 a byte of 51 gives 1 + 2 * 51 / 255 = 1.4, so the cycle starts at
                // -1.4.
                t->cycleTime = -(v->pauseMin + (v->pauseMax - v->pauseMin) * rnd / 255.0f);
            }
            t->triggerFlags |= YTriggerAttachment::kTouched;
        }
    }
}

// ---------------------------------------------------------------------------
// Items

int32_t YRaceRules::TakeItem(YCar& car, YItemNode& item, int32_t kind, float delay)
{
    if (item.GetState() == 0 || !item.Contains(car.state.pos, kItemMargin))
        return 0;
    const int32_t i = IndexInSelected(kind, &item);
    if (i < 0)
        return 0;
    // A negative delay reports the contact without hiding the item. Zero or more hides it and
    // posts its return, the seconds turned into milliseconds: 2.5 becomes 2500.
    if (delay >= 0.0f) {
        HideItem(item);
        m_host.PostEvent(kEvRespawnItem, static_cast<int32_t>(delay * 1000.0f), static_cast<uint32_t>(kind),
                         static_cast<uint32_t>(i));
    }
    return 1;
}

int32_t YRaceRules::TestItemTrigger(YCar& car, int32_t kind, float delay)
{
    const int32_t n = SelectedCount(kind);
    for (int32_t i = 0; i < n; ++i) {
        YItemNode* item = m_items.selectedItems[kind][i];
        // The search ends at the first item in play that contains the car, so overlapping items of
        // a kind give one take per call.
        if (item && item->GetState() != 0 && item->Contains(car.state.pos, kItemMargin))
            return TakeItem(car, *item, kind, delay);
    }
    return 0;
}

void YRaceRules::TakeAmmoItem(YCar& car, YItemNode& item, int32_t kind, int32_t k)
{
    if (k < 0 || k >= kAmmoKinds)
        return;
    const float m = AmmoMax(car, k);
    // The limit is tested first because TakeItem removes the item; a car with full ammunition
    // leaves it for others.
    if (!(static_cast<float>(car.ammo[k].count) < m) || !TakeItem(car, item, kind, G(kGpItemTime)))
        return;
    // The order must follow the ammunition kinds returned by AmmoKindOfItem.
    static constexpr int32_t kIncIds[kAmmoKinds] = {kGpGunInc, kGpRocketInc, kGpAutoRocketInc, kGpBombInc,
                                                    kGpElectricInc};
    // The new count stops at the limit: 90 plus 20 with a limit of 100 gives 100, and the text
    // reports a gain of 10.
    const int32_t now = static_cast<int32_t>(std::min(static_cast<float>(car.ammo[k].count) + G(kIncIds[k]), m));
    const int32_t gained = now - car.ammo[k].count;
    if (YRaceRecord* r = Record(car)) {
        char detail[48];
        std::snprintf(detail, sizeof detail, "%d %s", gained, YCar::kAmmoNames[k][gained > 1 ? 1 : 0]);
        Info(*r, "YOU HAVE GOT", detail);
    }
    car.ammo[k].count = now;
    const int32_t w = kWeaponOfAmmo[k];
    // An invalid weapon index is treated as weapon 1, whose priority 0 is below that of the five
    // ammunition weapons, so the new weapon is chosen.
    const int32_t cw = car.currentWeapon >= 0 && car.currentWeapon < 7 ? car.currentWeapon : 1;
    // The car switches only to a weapon of higher priority: picking up weapon 0 (3) while holding
    // weapon 2 (5) changes nothing.
    if (kWeaponPriority[w] > kWeaponPriority[cw])
        car.currentWeapon = w;
    car.oneShotRequests[6 + k] = 1;
}

void YRaceRules::RecordLapTime(YRaceRecord& r)
{
    // A fastest lap of 0 means that none is recorded yet, and a lap time of 0 is not accepted as a
    // lap.
    if (r.lapTime != 0.0f && (r.fastestLap == 0.0f || r.lapTime < r.fastestLap)) {
        r.fastestLap = r.lapTime;
        m_display.UpdateBestLap(r.fastestLap);
    }
}

void YRaceRules::FinishWithMessage(YRaceRecord& r, const char* text)
{
    YCar& car = *r.car;
    car.race.state = 3;
    car.SetPhysicsHold(0);
    if (r.hasView)
        m_display.ShowTargetArrow(car, 0);
    // The state and the finish time are written before UpdateRacePlace is asked for the place that
    // goes into the event.
    r.finishTime = car.race.stateChangeTime = m_host.WallClock();
    m_display.UpdateBestTotal(r.raceTime);
    if (r.hasView) {
        Message(r, 1, 0, text, Hud("FINISH!").c_str());
        const int32_t place = UpdateRacePlace(car);
        m_host.PostEvent(kEvFinished, 1000, static_cast<uint32_t>(car.raceIndex), static_cast<uint32_t>(place));
    }
}

void YRaceRules::PostRespawn(const YCar& car, int32_t delayMs)
{
    m_host.PostEvent(3286, delayMs, static_cast<uint32_t>(car.raceIndex), 0);
}
