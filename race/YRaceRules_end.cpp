// YRaceRules: hits and rewards, the end of a car's race and of the whole
// race, places, target points and the final records.
#include "race/YRaceRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/YVec3.h"
#include "fx/YGameParams.h"
#include "race/YItemLists.h"
#include "race/YItemNode.h"
#include "race/YMissionDesc.h"
#include "race/YRaceWorld.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YStaticDefence.h"

using namespace rulesmis;

namespace {

// Turns damage into rewards, decides when a car and the whole race are done, and ranks the cars. A
// hit goes from DamageObject to RewardHit; a destroyed defence leads on to CheckRaceEnd, which
// finishes the cars that have met their goals and then lets CheckRaceOver close the game. Progress
// lives in the per-car records and in the car's race state, where 2 is racing and 3 finished.
// Places and arrow targets are worked out afresh from that state on each call, and Results copies
// it all out for the JSON text.
constexpr uint32_t kEvFinished = 3288;
constexpr uint32_t kEvAllFinished = 3289;
constexpr uint32_t kEvRaceOver = 3284;

// Reward category of an object's type: 0 car, 1 defence, -1 none.
int32_t RewardCategory(const YGameEntity& e)
{
    const int32_t t = e.TypeId();
    if (t == YCar::kTypeId)
        return 0;
    if (t == 12 || t == 13 || t == 14)
        return 1;
    return -1;
}

bool IsDefence(const YEntity& e) { return e.IsKindOf(11); }

}  // namespace

YCar* YRaceRules::CarById(int32_t id) const
{
    // Id 0 means nobody. Others match on the low 8 bits of the entity id, so 5 finds a car whose
    // id is 0x105.
    if (id == 0)
        return nullptr;
    for (YEntity* c : m_world.cars)
        if ((c->id & 0xFF) == static_cast<uint32_t>(id))
            return static_cast<YCar*>(c);
    return nullptr;
}

void YRaceRules::DamageObject(int32_t attackerId, YGameEntity& target, float amount)
{
    YCar* by = CarById(attackerId);
    // A computer driver's hits are scaled by skill: skill 0 leaves 0.065 of the amount, 0.5 leaves
    // 0.5325 and 1 leaves all of it.
    if (by && by->GetControlMode() == YCar::kComputerDriver)
        amount *= by->entry.skill * 0.935f + 0.065f;
    // Credit is based on how far the damage value really moved, not on the requested amount, so
    // the old value must be read before AddDamage. Without an attacker the damage still applies,
    // but nobody is rewarded.
    const float old = target.damage.damage;
    const bool destroyed = target.AddDamage(amount);
    target.ApplyDamageToNode();
    if (by) {
        by->damageDealt += target.damage.damage - old;
        RewardHit(*by, target, target.damage.damage - old, destroyed);
    }
    if (M(kLaunchersRespawnTime) != 0.0f && IsDefence(target))
        static_cast<YStaticDefence&>(target).lastHitTime = m_host.RaceClock();
}

void YRaceRules::RewardHit(YCar& car, YGameEntity& target, float dealt, bool destroyed)
{
    YRaceRecord* rp = Record(car);
    if (!rp)
        return;
    YRaceRecord& r = *rp;
    const bool targetIsCar = target.TypeId() == YCar::kTypeId;
    // Demolition points come with each hit on a car, not just the last one. They are rounded up,
    // so any damage earns at least 1: 0.125 dealt gives 1250 points.
    if (M(kCarDemolitionAmount) > 0.0f && targetIsCar) {
        r.demolitionPoints += static_cast<int32_t>(std::ceil(dealt * 10000.0f));
        if (r.hasView)
            m_display.ShowPoints(car, r.demolitionPoints);
    }
    const int32_t c = RewardCategory(target);
    // The rewards below are for destroying the target.
    if (!destroyed || c < 0)
        return;
    if (c == 0)
        ++car.carsDestroyed;
    else
        ++r.launchersDestroyed;
    // Each category has a block of 7 reward parameters: ammunition by kind from 0, turbo time at 5
    // and repair at 6. For a defence, turbo is therefore at offset 7 + 5 = 12.
    auto reward = [&](int32_t j) { return G(kGpForCarGunInc + 7 * c + j); };
    for (int32_t k = 0; k < kAmmoKinds; ++k) {
        const float m = AmmoMax(car, k);
        // A kind that is already full or carries no reward is passed over without a message.
        if (!(static_cast<float>(car.ammo[k].count) < m) || !(reward(k) > 0.0f))
            continue;
        // The sum is capped at the maximum: 18 rounds, a reward of 5 and a maximum of 20 give 20,
        // and the message reports the 2 really gained, in the plural.
        const int32_t now = static_cast<int32_t>(std::min(static_cast<float>(car.ammo[k].count) + reward(k), m));
        char detail[48];
        const int32_t gained = now - car.ammo[k].count;
        std::snprintf(detail, sizeof detail, "%d %s", gained, YCar::kAmmoNames[k][gained > 1 ? 1 : 0]);
        Info(r, "YOU HAVE GOT", detail);
        car.ammo[k].count = now;
    }
    if (car.race.turboTimeLeft < TurboMax(car) && reward(5) > 0.0f) {
        car.race.turbo = 1;
        car.race.turboTimeLeft = std::min(car.race.turboTimeLeft + reward(5), TurboMax(car));
        Info(r, "TURBO", nullptr);
    }
    if (car.damage.damage != 0.0f && reward(6) > 0.0f)
        Repair(car, r, reward(6));
    // The destroyed defence already shows in its damage and in the car's count, so the goals can
    // be tested right away. A destroyed car starts no check from here.
    if (c != 0)
        CheckRaceEnd();
    if (targetIsCar)
        TakeWreckAmmo(car, static_cast<const YCar&>(target));
}

void YRaceRules::TakeWreckAmmo(YCar& car, const YCar& wreck)
{
    if (M(kTakeWeapons) == 0.0f)
        return;
    for (int32_t k = 0; k < kAmmoKinds; ++k) {
        // The cap is the whole part of the maximum: 30 plus 25 from the wreck with a maximum of
        // 40.8 gives 40. The wreck keeps its own count.
        const int32_t m = static_cast<int32_t>(std::trunc(AmmoMax(car, k)));
        car.ammo[k].count = std::min(car.ammo[k].count + wreck.ammo[k].count, m);
    }
}

void YRaceRules::Finish(YRaceRecord& r)
{
    YCar& car = *r.car;
    // State and finish time must be set before UpdateRacePlace is called below, because a finished
    // car is ranked by its times and not by its position on the track.
    car.race.state = 3;
    car.SetPhysicsHold(0);
    r.finishTime = car.race.stateChangeTime = m_host.WallClock();
    if (r.hasView) {
        m_display.ShowTargetArrow(car, 0);
        Message(r, 1, 0, Hud("FINISH!").c_str(), nullptr);
        // The place is fixed now and travels with the event, so cars finishing during the
        // one-second delay do not change it.
        m_host.PostEvent(kEvFinished, 1000, static_cast<uint32_t>(car.raceIndex),
                         static_cast<uint32_t>(UpdateRacePlace(car)));
    }
    m_display.UpdateBestTotal(r.raceTime);
}

void YRaceRules::CheckRaceEnd()
{
    const int32_t L = m_host.LapCount();
    const int32_t K = CheckCount();
    // Counts and goals are first taken for all cars from one state of the race, and cars are
    // finished afterwards.
    const int32_t P = SelectedCount(kItemPick);
    int32_t alive = 0;
    // Damage of 1.0 or more means destroyed.
    for (YEntity* d : m_world.defences)
        if (static_cast<YGameEntity*>(d)->damage.damage < 1.0f)
            ++alive;
    const int32_t mode = Mode();
    int32_t inRace = 0;
    for (const YRaceRecord& r : m_records)
        if (InRace(*r.car))
            ++inRace;
    const float reqCars = M(kReqDestCars), reqLaunchers = M(kReqDestLaunchers);
    for (YRaceRecord& r : m_records) {
        YCar& car = *r.car;
        if (!InRace(car))
            continue;
        bool goal = false;
        switch (mode) {
        case 0:
            // The goal is met when all items are gone, when this car holds them all, or when it
            // has the required number. The first case applies to each car still racing, since
            // picksTaken is shared. With item return on, it counts only if neither guns nor
            // demolition are in play.
            goal = (picksTaken == P &&
                    (M(kItemBack) == 0.0f || (M(kCarWithGuns) == 0.0f && M(kCarDemolitionAmount) == 0.0f))) ||
                   r.itemCount == P || (M(kReqItems) != 0.0f && static_cast<float>(r.itemCount) >= M(kReqItems));
            break;
        case 1:
            // Required checkpoints are counted across laps: 2 laps of 5 checkpoints plus 3 in the
            // current one make 13. Without such a requirement, the lap count decides.
            goal = M(kReqLapCheck) != 0.0f ? static_cast<float>(r.lapsDone * K + r.checkInLap) >= M(kReqLapCheck)
                                           : r.lapsDone >= L;
            break;
        case 3:
        case 5:
            // With no required number of wrecks, the goal is to be the last car left in the race.
            goal = reqCars != 0.0f ? static_cast<float>(car.carsDestroyed) >= reqCars : inRace <= 1;
            break;
        case 4:
            // Having no defence left also satisfies a required number, since it could not be
            // reached any more and the race would never end.
            goal = reqLaunchers != 0.0f ? (static_cast<float>(r.launchersDestroyed) >= reqLaunchers || alive == 0)
                                        : alive == 0;
            break;
        default:
            break;
        }
        // Wrecks and launchers count as extra requirements only where they are not already the
        // mode's own goal. With none set, this stays true.
        bool req = true;
        if (reqCars != 0.0f && mode != 3 && mode != 5)
            req = static_cast<float>(car.carsDestroyed) >= reqCars;
        if (reqLaunchers != 0.0f && mode != 4)
            req = static_cast<float>(r.launchersDestroyed) >= reqLaunchers || alive == 0;
        // Both flags are kept in the record because ComputeTrackProgress uses goalReached to
        // choose what the arrow points at.
        r.goalReached = goal ? 1 : 0;
        r.requirementsMet = req ? 1 : 0;
    }
    // A separate pass, so that finishing one car cannot affect the verdict on another in the same
    // check.
    for (YRaceRecord& r : m_records)
        if (InRace(*r.car) && r.goalReached && r.requirementsMet)
            Finish(r);
    // A net client finishes cars locally but does not decide that the whole race is over.
    if (!m_host.IsNetClient())
        CheckRaceOver();
}

void YRaceRules::CheckRaceOver()
{
    int32_t humans = 0, computers = 0;
    for (const YRaceRecord& r : m_records) {
        if (!InRace(*r.car))
            continue;
        const int32_t cm = r.car->GetControlMode();
        // Control mode 1 is counted as human and 2 as computer. Mode 3 counts as human only if
        // IsClientCar confirms it.
        if (cm == 1 || (cm == 3 && m_host.IsClientCar(*r.car)))
            ++humans;
        else if (cm == 2)
            ++computers;
    }
    const int32_t mode = Mode();
    const int32_t P = SelectedCount(kItemPick);
    // The race ends when no human is left in it, even with computer cars still driving. In modes 3
    // and 5 one remaining car of either sort is enough to end it.
    bool over = humans == 0 || ((mode == 3 || mode == 5) && humans + computers <= 1);
    // Looks at all records, finished cars included: a car holding the full set ends the race for
    // the others too.
    if (mode == 0)
        for (const YRaceRecord& r : m_records)
            if (r.itemCount == P)
                over = true;
    if (over)
        m_host.FinishGame();
}

void YRaceRules::FinishAllCars()
{
    const int32_t mode = Mode();
    // Cars still racing are marked finished only in these modes, with car respawn on and no time
    // limit set. Otherwise they keep their state and just the closing event is posted.
    if ((mode == 0 || mode == 3 || mode == 4 || mode == 5) && M(kCarRespawnTime) != 0.0f && M(kLapTime) == 0.0f &&
        M(kReqTime) == 0.0f) {
        // Read once, so all cars stopped here share the same finish time.
        const float now = m_host.WallClock();
        for (YRaceRecord& r : m_records) {
            if (!InRace(*r.car))
                continue;
            r.car->race.state = 3;
            r.finishTime = r.car->race.stateChangeTime = now;
            if (r.hasView) {
                Message(r, 1, 0, Hud("FINISH!").c_str(), nullptr);
                m_host.PostEvent(kEvAllFinished, 1000, static_cast<uint32_t>(r.car->raceIndex),
                                 static_cast<uint32_t>(UpdateRacePlace(*r.car)));
            }
        }
        // Covers viewed cars that had left the race earlier as well.
        for (YRaceRecord& r : m_records)
            if (r.hasView)
                m_display.ShowTargetArrow(*r.car, 0);
    }
    // Posted in either case. Its 3 seconds put it after the one-second events of the individual
    // cars.
    m_host.PostEvent(kEvRaceOver, 3000, 0, 0);
}

// The place is the number of cars ahead, so 0 is first, and -1 means there is no place to give.
// Comparisons are strict and equal cars share a place: scores of 3, 3 and 1 give 0, 0 and 2.
int32_t YRaceRules::UpdateRacePlace(const YCar& car) const
{
    const YRaceRecord* me = Record(car);
    if (!me)
        return -1;
    const int32_t mode = Mode();
    if (mode == 2 && car.race.state == 4)
        return -1;
    int32_t ahead = 0;
    switch (mode) {
    case 1: {
        const int32_t K = CheckCount();
        if (K == 0)
            return 0;
        auto nextCheck = [&](const YRaceRecord& r) -> const float* {
            // The index must be checked before the list is read. A null result simply drops the
            // distance comparison.
            if (r.checkInLap < 0 || r.checkInLap >= K)
                return nullptr;
            const YItemNode* c = m_items.selectedItems[kItemCheckpoint][r.checkInLap];
            return c && c->node ? &c->world.m[9] : nullptr;
        };
        const bool inOrder = M(kLapMode) != 2.0f;
        if (InRace(car)) {
            const float* mine = nextCheck(*me);
            for (const YRaceRecord& o : m_records) {
                if (&o == me)
                    continue;
                // A finished car is ahead of one still driving; after that laps decide, then
                // checkpoints in the lap.
                bool a = o.car->race.state == 3 || o.lapsDone > me->lapsDone ||
                         (o.lapsDone == me->lapsDone && o.checkInLap > me->checkInLap);
                // On equal laps and checkpoints, the car nearer to the next checkpoint leads. This
                // needs a fixed order, since otherwise the two may be heading for different ones.
                // Squared distances suffice: 10 against 20 away compares 100 with 400.
                if (!a && inOrder && o.lapsDone == me->lapsDone && o.checkInLap == me->checkInLap && mine)
                    a = yvec3::DistanceSquared(o.car->state.pos, mine) < yvec3::DistanceSquared(car.state.pos, mine);
                ahead += a ? 1 : 0;
            }
        } else if (car.race.state == 3) {
            // A network client saw each finish on its own clock, late by the
            // link's delay and the level update's interval: it orders them by
            // the race times the server's updates carry, which stop at the
            // finish. Finishes stamped in the same frame share the clock; the
            // race time, advanced step by step, orders them.
            const bool client = m_host.IsNetClient();
            for (const YRaceRecord& o : m_records) {
                const bool sooner =
                    o.finishTime < me->finishTime || (o.finishTime == me->finishTime && o.raceTime < me->raceTime);
                if (&o != me && o.car->race.state == 3 && (client ? o.raceTime < me->raceTime : sooner))
                    ++ahead;
            }
        }
        return ahead;
    }
    case 0:
        // Before the first pick there is nothing to rank by.
        if (picksTaken == 0)
            return -1;
        // With equal items, the car that got its last one earlier leads: 3 items by 40 s beats 3
        // by 55 s. Cars in state 4 are never counted as ahead.
        for (const YRaceRecord& o : m_records)
            if (&o != me && o.car->race.state != 4 &&
                (o.itemCount > me->itemCount || (o.itemCount == me->itemCount && o.lastItemTime < me->lastItemTime)))
                ++ahead;
        return ahead;
    case 2:
        for (const YRaceRecord& o : m_records)
            if (&o != me && (o.points > me->points || (o.points == me->points && o.bestJump > me->bestJump)))
                ++ahead;
        return ahead;
    case 3:
    case 5: {
        // Mode 5 ranks by demolition points when points are required, otherwise by cars destroyed
        // as in mode 3.
        const bool byPoints = mode == 5 && M(kReqPoints) != 0.0f;
        for (const YRaceRecord& o : m_records)
            if (&o != me &&
                (byPoints ? o.demolitionPoints > me->demolitionPoints : o.car->carsDestroyed > car.carsDestroyed))
                ++ahead;
        return ahead;
    }
    case 4:
        for (const YRaceRecord& o : m_records)
            if (&o != me && o.launchersDestroyed > me->launchersDestroyed)
                ++ahead;
        return ahead;
    default:
        return 0;
    }
}

int32_t YRaceRules::ComputeTrackProgress(const YCar& car, float point[3]) const
{
    const YRaceRecord* r = Record(car);
    if (!r || car.race.state == 3)
        return 0;
    const int32_t mode = Mode();
    const float* p = car.state.pos;
    // Copies the target's position to the caller and returns 1, so a search can return its result
    // directly; 0 stands for no target.
    auto write = [point](const float* q) {
        point[0] = q[0];
        point[1] = q[1];
        point[2] = q[2];
        return 1;
    };
    auto nearestCar = [&]() -> int32_t {
        const YCar* best = nullptr;
        float bestD = 0.0f;
        for (const YRaceRecord& o : m_records) {
            const YCar& c = *o.car;
            // The car itself is left out, as are cars not racing, out of play, held by a rescue
            // action or invisible.
            if (&c == &car || c.race.state != 2 || c.rescue.outOfPlay || c.rescue.actionBlocking || c.race.invisible)
                continue;
            const float d = yvec3::DistanceSquared(c.state.pos, p);
            // The first candidate is taken whatever its distance, so bestD needs no large starting
            // value.
            if (!best || d < bestD) {
                best = &c;
                bestD = d;
            }
        }
        return best ? write(best->state.pos) : 0;
    };
    auto nearestDefence = [&]() -> int32_t {
        const float* best = nullptr;
        float bestD = 0.0f;
        for (YEntity* e : m_world.defences) {
            auto* d = static_cast<YGameEntity*>(e);
            // The position is read through the node, so a defence without one cannot be a target.
            if (d->damage.damage >= 1.0f || !d->node)
                continue;
            const float* q = &d->node->world.m[9];
            const float dd = yvec3::DistanceSquared(q, p);
            if (!best || dd < bestD) {
                best = q;
                bestD = dd;
            }
        }
        return best ? write(best) : 0;
    };
    const bool anyOrder = M(kLapMode) == 2.0f;
    // With a fixed order only the next checkpoint counts, even if another is closer.
    if (mode == 1 && !anyOrder && r->goalReached == 0) {
        const int32_t K = CheckCount();
        if (r->checkInLap < 0 || r->checkInLap >= K)
            return 0;
        const YItemNode* c = m_items.selectedItems[kItemCheckpoint][r->checkInLap];
        return c && c->node ? write(&c->world.m[9]) : 0;
    }
    if ((mode == 1 || mode == 0) && r->goalReached == 0) {
        const int32_t kind = mode == 1 ? kItemCheckpoint : kItemPick;
        const int32_t n = std::min(SelectedCount(kind), 300);
        const float* best = nullptr;
        float bestD = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            // Checkpoints are open per car, but picks are shared: an item held by anybody is no
            // target. At most the first 300 entries are searched.
            const bool open = mode == 1 ? r->checkPassed[i] == 0 : pickHolders[i] == 0;
            const YItemNode* it = m_items.selectedItems[kind][i];
            if (!open || !it)
                continue;
            const float d = yvec3::DistanceSquared(&it->world.m[9], p);
            if (!best || d < bestD) {
                best = &it->world.m[9];
                bestD = d;
            }
        }
        if (best)
            return write(best);
        // When no free item is left and items can be won back, the arrow turns to the nearest
        // other racing car that carries at least one.
        if (mode == 0 && M(kItemBack) != 0.0f) {
            const YCar* bc = nullptr;
            float bd = 0.0f;
            for (const YRaceRecord& o : m_records) {
                const YCar& c = *o.car;
                if (&c == &car || c.race.state != 2 || o.itemCount == 0 || c.rescue.outOfPlay || c.race.invisible)
                    continue;
                const float d = yvec3::DistanceSquared(c.state.pos, p);
                if (!bc || d < bd) {
                    bc = &c;
                    bd = d;
                }
            }
            return bc ? write(bc->state.pos) : 0;
        }
        return 0;
    }
    if (mode == 2)
        return 0;
    const bool carsMode = mode == 3 || mode == 5;
    // In the other modes a car that has reached its goal but is still racing lacks a requirement,
    // such as wrecks in mode 4, so it is sent after cars.
    if ((carsMode && r->goalReached == 0) || (!carsMode && r->goalReached != 0))
        return nearestCar();
    if (mode == 4 && r->goalReached == 0)
        return nearestDefence();
    // The reverse case: the wrecks are done, but launchers are still required.
    if (M(kReqDestLaunchers) != 0.0f && carsMode)
        return nearestDefence();
    return 1;
}

// Returns copies in record order, so the list stays valid when the race changes later. Places are
// worked out anew and can differ from those sent with the finish events.
std::vector<YCarFinalRecord> YRaceRules::Results() const
{
    std::vector<YCarFinalRecord> out;
    out.reserve(m_records.size());
    for (const YRaceRecord& r : m_records) {
        const YCar& car = *r.car;
        YCarFinalRecord x;
        x.carId = static_cast<int32_t>(car.id & 0xFF);
        x.profileId = r.profileId;
        // A std::string must not be built from a null pointer, so a missing name becomes empty.
        x.name = car.driver.name ? car.driver.name : "";
        x.controlMode = car.GetControlMode();
        x.status = car.race.state;
        x.place = UpdateRacePlace(car);
        x.finishTime = r.finishTime;
        x.laps = r.lapsDone;
        x.checkInLap = r.checkInLap;
        x.raceTime = r.raceTime;
        x.bonusTime = r.bonusTime;
        x.fastestLap = r.fastestLap;
        // The count is limited to the array's size before it forms the end pointer, so a bad count
        // cannot read past it.
        x.checkTimes.assign(r.checkTimes, r.checkTimes + std::clamp(r.checkTimeCount, 0, YRaceRecord::kMaxCheckTimes));
        x.items = r.itemCount;
        x.carsDestroyed = car.carsDestroyed;
        x.launchersDestroyed = r.launchersDestroyed;
        x.points = r.points;
        x.bestJump = r.bestJump;
        x.demolitionPoints = r.demolitionPoints;
        x.damage = car.damage.damage;
        out.push_back(std::move(x));
    }
    return out;
}

namespace {

void JsonString(std::string& o, const std::string& s)
{
    o += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            o += '\\';
            o += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            o += b;
        } else {
            o += static_cast<char>(c);
        }
    }
    o += '"';
}

void JsonFloat(std::string& o, float v)
{
    char b[32];
    // JSON has no infinity or NaN, so those are written as 0.0000.
    std::snprintf(b, sizeof b, "%.4f", std::isfinite(v) ? static_cast<double>(v) : 0.0);
    o += b;
}

}  // namespace

std::string ResultsToJson(const std::vector<YCarFinalRecord>& results, const YMissionListsFn& missionLists)
{
    std::string o = "[\n";
    for (size_t i = 0; i < results.size(); ++i) {
        const YCarFinalRecord& r = results[i];
        // num and flt leave a comma behind, so neither can write an object's last field.
        auto num = [&o](const char* key, int32_t v) {
            o += "\"";
            o += key;
            o += "\": " + std::to_string(v) + ", ";
        };
        auto flt = [&o](const char* key, float v) {
            o += "\"";
            o += key;
            o += "\": ";
            JsonFloat(o, v);
            o += ", ";
        };
        o += "  {";
        num("carId", r.carId);
        num("profileId", r.profileId);
        o += "\"name\": ";
        JsonString(o, r.name);
        o += ", ";
        num("controlMode", r.controlMode);
        num("status", r.status);
        num("place", r.place);
        flt("finishTime", r.finishTime);
        num("laps", r.laps);
        num("checkInLap", r.checkInLap);
        flt("raceTime", r.raceTime);
        flt("bonusTime", r.bonusTime);
        flt("fastestLap", r.fastestLap);
        o += "\"checkTimes\": [";
        for (size_t k = 0; k < r.checkTimes.size(); ++k) {
            if (k)
                o += ", ";
            JsonFloat(o, r.checkTimes[k]);
        }
        o += "], ";
        num("items", r.items);
        num("carsDestroyed", r.carsDestroyed);
        num("launchersDestroyed", r.launchersDestroyed);
        num("points", r.points);
        num("bestJump", r.bestJump);
        num("demolitionPoints", r.demolitionPoints);
        // Written by hand without a trailing comma, because the object may end here; the optional
        // mission lists bring their own leading commas.
        o += "\"damage\": ";
        JsonFloat(o, r.damage);
        std::vector<int32_t> passed, open;
        // The lists are left out when no callback is set or it returns false for this profile.
        if (missionLists && missionLists(r.profileId, passed, open)) {
            auto list = [&o](const char* key, const std::vector<int32_t>& v) {
                o += ", \"";
                o += key;
                o += "\": [";
                for (size_t k = 0; k < v.size(); ++k)
                    o += (k ? ", " : "") + std::to_string(v[k]);
                o += "]";
            };
            list("missionsPassed", passed);
            list("missionsOpen", open);
        }
        // JSON allows no comma after the last element. With no results, the loop is skipped and
        // the output is an empty array.
        o += i + 1 < results.size() ? "},\n" : "}\n";
    }
    o += "]\n";
    return o;
}
