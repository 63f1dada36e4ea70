// The completion of a race for the cars still racing: each gets a final
// standing projected from how it was doing, with the application's random
// sources.
#include "race/YPlayerRoster.h"

#include <algorithm>
#include <cmath>

#include "platform/PlatRand.h"
#include "race/YHudParts.h"
#include "race/YItemLists.h"
#include "race/YMissionDesc.h"
#include "race/YRaceHost.h"
#include "race/YRaceRules.h"
#include "race/YRaceWorld.h"
#include "race/YResultValues.h"
#include "vehicles/YCar.h"

namespace {

// Projects a plausible final standing for every car still racing when a race is cut short.
// CompleteRace builds one Completion holding the rules, mission, random seed and clock, and passes
// it to the routine for the game mode, which edits the race records in place. Each routine
// extrapolates times, counts and damage, then moves cars to finished (state 3) or wrecked (state
// 4). Any car a routine leaves racing is finished by the closing loop of CompleteRace, so that
// loop has to run last.
struct Completion {
    YRaceRules& rules;
    const YMissionDesc& m;
    // A reference, so each draw by U advances the application's own seed when there is a host.
    uint32_t& seed;
    int32_t respawn;  // CAR_RESPAWN_TIME != 0
    float clock;      // the application clock: a finish's time

    float M(int32_t id) const { return m.Value(id); }
    // r: ((rand() >> 3) & 1023) / 1023.
    static float R() { return static_cast<float>((plat::Rand() >> 3) & 1023) / 1023.0f; }
    // u: 0.8 .. 1.2 from the application seed.
    float U()
    {
        // One step of a linear congruential generator; eight bits of the new seed are mapped, 0 to
        // 0.8 and 255 to about 1.2.
        seed = seed * 214013u + 2531011u;
        return static_cast<float>((seed >> 16) & 255) * 0.0015686274f + 0.8f;
    }
    float Scale(int32_t count)
    {
        // Growth from count to count + 1 items; the max avoids dividing by zero, so a count of 0
        // gives 1.
        const float f = static_cast<float>(count + 1) / static_cast<float>(std::max(count, 1));
        const float u = U();
        // The first draw decides whether to scale at all, the second sets by how much: a count of
        // 1 gives f = 2 and a result between 1.6 and 2.4.
        return u * f < 1.0f ? 1.0f : U() * f;
    }
    // Also guarantees a car, which Finish, Wreck and Damage dereference without a test.
    static bool Racing(const YRaceRecord& r) { return r.car && (r.car->race.state == 2 || r.car->race.state == 5); }
    // A car finished on its projection finishes now: a time of 0 would rank
    // it ahead of every car that really finished.
    void Finish(YRaceRecord& r) const
    {
        r.car->race.state = 3;
        r.finishTime = clock;
    }
    static void Wreck(YRaceRecord& r)
    {
        r.car->race.state = 4;
        r.car->damage.damage = 1.0f;
    }
    static float& Damage(YRaceRecord& r) { return r.car->damage.damage; }
    // The damage step of a car that finishes on its projection.
    static void DamageStep(YRaceRecord& r, float r1) { Damage(r) += (r1 - 0.1f) * 1.1111111f * (0.99f - Damage(r)); }
};

// An integer from a float that may not be finite or in range.
int32_t ToInt(double v, int32_t fallback)
{
    // Converting a float outside the integer range is undefined in C++, hence the test before the
    // cast, which truncates.
    if (!std::isfinite(v) || v > 2.0e9 || v < -2.0e9)
        return fallback;
    return static_cast<int32_t>(v);
}

void SetProgress(YRaceRecord& r, int32_t p, int32_t k)
{
    // Inverse of lapsDone * k + checkInLap: with k = 5, p = 13 becomes 2 laps and 3 checkpoints. k
    // must not be 0.
    r.lapsDone = p / k;
    r.checkInLap = p % k;
}

void CompleteLap(Completion& c, int32_t laps, int32_t k)
{
    // At least 1, since it is a divisor further down.
    const int32_t total = std::max(k * laps, 1);
    auto& recs = c.rules.MutableRecords();
    const float lapTime = c.M(kMisLapTime);
    // With a required checkpoint count, cars are projected by how far they would get in the
    // remaining time; otherwise by how long the full distance would take.
    if (c.M(kMisReqLapCheck) != 0) {
        for (YRaceRecord& r : recs) {
            if (!Completion::Racing(r))
                continue;
            const int32_t progress = r.lapsDone * k + r.checkInLap;
            const float r1 = Completion::R();
            // One draw serves twice: an r1 up to 0.1 both shortens the projection and wrecks the
            // car when there is no respawn, so about one car in ten stops part of the way.
            const float a = std::min(10.0f * r1, 1.0f);
            const float r2 = Completion::R();
            if (r.raceTime > 0.0f) {
                const float q = (lapTime + r.bonusTime) / r.raceTime;
                // Example: a limit of 120 at time 60 gives q = 2; with a = 1 and r2 = 0.5 the
                // factor is 2, so 6 checkpoints become 12. The floor of 1 keeps progress from
                // shrinking.
                const float factor = std::max((0.9f + 0.2f * r2) * ((q - 1.0f) * a + 1.0f), 1.0f);
                const int32_t p = ToInt(progress * static_cast<double>(factor) + 0.5, progress);
                SetProgress(r, std::min(p, total), k);
            }
            if (r1 <= 0.1f && !c.respawn) {
                Completion::Wreck(r);
            } else {
                c.Finish(r);
                Completion::DamageStep(r, r1);
            }
        }
        return;
    }
    // The time of the slowest car that really finished; -1 means nobody has.
    float longest = -1.0f;
    for (const YRaceRecord& r : recs)
        if (r.car && r.car->race.state == 3)
            longest = std::max(longest, r.raceTime);
    // Caps a time at the limit plus what the checkpoints from `from` up to `to` would have added.
    // With 10 per checkpoint and a decrease of 1, checkpoints 3 and 4 add 7 and 6.
    auto limitTo = [&](YRaceRecord& r, int32_t from, int32_t to) {
        if (lapTime == 0)
            return;
        float limit = r.bonusTime + lapTime;
        const float per = c.M(kMisLapTimeForCheckpoint), dec = c.M(kMisLapTimeForCheckpointDec);
        for (int32_t i = from; i < to; ++i) {
            const float term = per - static_cast<float>(i) * dec;
            // Later terms would only be smaller, so a negative one ends the sum before it could
            // lower the limit.
            if (term < 0.0f)
                break;
            limit += term;
        }
        r.raceTime = std::min(r.raceTime, limit);
    };
    for (YRaceRecord& r : recs) {
        if (!Completion::Racing(r))
            continue;
        const int32_t progress = r.lapsDone * k + r.checkInLap;
        if (longest < 0.0f) {
            const float r1 = Completion::R();
            const float r2 = Completion::R();
            const float a = std::min(10.0f * r1, 1.0f);
            // Part of the way to the end: 4 of 12 with r1 = 0.05 gives a = 0.5 and p = 8.
            const int32_t p = ToInt(progress + (total - progress) * static_cast<double>(a), progress);
            // No progress either way (0/0) keeps the car's time.
            if (p > 0 && r.raceTime > 0.0f) {
                // Time grows with the distance added: going from 4 to 8 doubles 60 to 120, and the
                // random factor then makes it 204 to 240. A ratio of 0 is replaced since it is
                // divided by.
                float ratio = static_cast<float>(progress) / static_cast<float>(p);
                if (ratio == 0.0f)
                    ratio = 0.2f;
                r.raceTime = r.raceTime / ratio * (1.7f + 0.3f * r2);
            }
            // Needs the old progress as its start, which was read before SetProgress overwrites
            // the record.
            limitTo(r, progress, p);
            SetProgress(r, std::clamp(p, 0, total), k);
            if (r1 <= 0.1f && !c.respawn) {
                Completion::Wreck(r);
            } else {
                c.Finish(r);
                Completion::DamageStep(r, r1);
            }
            continue;
        }
        const int32_t have = std::max(progress, 1);
        const float r1 = Completion::R();
        // Example: 6 of 12 done and a slowest finisher at 100 give e = 200. The final time lies
        // between the two, so the car ranks behind those that finished.
        const float e = longest / (static_cast<float>(have) / static_cast<float>(total));
        if (r1 <= 0.1f && !c.respawn) {
            const float r3 = Completion::R();
            const float f = std::clamp((r3 + 1.0f) * 0.2f, 0.0f, 1.0f);
            r.raceTime = longest + (e - longest) * f;
            // r1 is at most 0.1 here, so 10 * r1 is a share of the remaining distance and the
            // wreck stays within the course.
            const int32_t p = ToInt(have + (total - have) * 10.0 * r1, have);
            SetProgress(r, std::clamp(p, 0, total), k);
            Completion::Wreck(r);
        } else {
            const float r3 = Completion::R();
            const float f = std::clamp(r3 * 0.8f + 0.2f, 0.0f, 1.0f);
            r.lapsDone = laps;
            r.checkInLap = 0;
            c.Finish(r);
            r.raceTime = longest + (e - longest) * f;
            Completion::DamageStep(r, r1);
        }
    }
}

void CompletePick(Completion& c, int32_t& taken, int32_t pickItems)
{
    auto& recs = c.rules.MutableRecords();
    const int32_t req = c.m.IntValue(kMisReqItems);
    const float lapTime = c.M(kMisLapTime);
    // Pointers into the race's records; they hold because nothing here adds or removes a record.
    auto candidates = [&]() {
        std::vector<YRaceRecord*> out;
        for (YRaceRecord& r : recs)
            if (Completion::Racing(r) && r.itemCount < req)
                out.push_back(&r);
        return out;
    };
    // Without a time limit, each item still lying out goes to a random car that needs more.
    if (lapTime == 0) {
        std::vector<YRaceRecord*> list = candidates();
        const int32_t remaining = pickItems - taken;
        for (int32_t item = 0; item < remaining && !list.empty(); ++item) {
            const size_t i = static_cast<size_t>(plat::Rand()) % list.size();
            YRaceRecord& r = *list[i];
            // Counted before the damage test and given back if the car is wrecked by it; that turn
            // of the loop is spent all the same.
            ++taken;
            const float f = c.Scale(r.itemCount);
            r.raceTime *= f;
            if (!c.respawn) {
                Completion::Damage(r) *= f;
                if (Completion::Damage(r) > 1.0f) {
                    Completion::Wreck(r);
                    --taken;
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
            } else {
                Completion::Damage(r) = static_cast<float>(plat::Rand() & 255) / 255.0f;
            }
            // A car with its full number leaves the draw, so the items that remain go to others.
            if (++r.itemCount >= req)
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
    // With a limit but no time gained per item there is nothing to project; the cars are finished
    // by CompleteRace.
    if (c.M(kMisLapTimeForCheckpoint) == 0)
        return;
    // Each pass deals items until a car drops out, then starts again with fresh candidates and a
    // fresh sum. The bound guarantees an end.
    for (int pass = 0; pass < 10000; ++pass) {
        std::vector<YRaceRecord*> list = candidates();
        // Cars with more time in hand and more items are likelier to be drawn: a limit of 100 at
        // time 50 with 3 items weighs 2 * 4 = 8.
        auto weight = [&](const YRaceRecord& r) {
            return r.raceTime > 0.0f ? (lapTime + r.bonusTime) / r.raceTime * static_cast<float>(r.itemCount + 1)
                                     : 0.0f;
        };
        float sum = 0.0f;
        for (const YRaceRecord* r : list)
            sum += weight(*r);
        // Also the exit when no candidates remain, because the sum is then 0.
        if (!(sum > 0.0f) || !std::isfinite(sum))
            return;
        const int32_t remaining = pickItems - taken;
        bool again = false;
        for (int32_t k = 0; k < remaining && !again;) {
            // Roulette choice: dividing by 1025 keeps the target below the sum, and the first car
            // whose running total reaches it wins.
            const float target = static_cast<float>(plat::Rand() & 1023) * sum / 1025.0f;
            float run = 0.0f;
            YRaceRecord* chosen = nullptr;
            for (YRaceRecord* r : list) {
                run += weight(*r);
                if (run >= target) {
                    chosen = r;
                    break;
                }
            }
            // Weights change as items are dealt while the sum stays that of the pass's start, so
            // the total can fall short; the turn is then skipped.
            if (!chosen) {
                ++k;
                continue;
            }
            YRaceRecord& r = *chosen;
            const float f = c.Scale(r.itemCount);
            r.raceTime *= f;
            // Out of time before reaching the item: the car finishes exactly at its limit, and the
            // item stays available for the next pass.
            if (r.raceTime > lapTime + r.bonusTime) {
                c.Finish(r);
                r.raceTime = lapTime + r.bonusTime;
                again = true;
            } else if (!c.respawn && (Completion::Damage(r) *= f) > 1.0f) {
                Completion::Wreck(r);
                again = true;
            } else {
                if (c.respawn)
                    Completion::Damage(r) = static_cast<float>(plat::Rand() & 255) / 255.0f;
                // The item buys time, which raises this car's limit and its weight in later draws.
                r.bonusTime += c.M(kMisLapTimeForCheckpoint);
                ++taken;
                if (++r.itemCount >= req)
                    again = true;
                else
                    ++k;
            }
        }
        if (!again)
            return;
    }
}

void CompleteJump(Completion& c)
{
    const float lapTime = c.M(kMisLapTime);
    // Points are projected from the share of the limit used, so without a limit they stay as they
    // are.
    if (lapTime == 0)
        return;
    for (YRaceRecord& r : c.rules.MutableRecords()) {
        // Racing cars in another control mode keep their points and are finished by CompleteRace.
        if (!Completion::Racing(r) || r.car->GetControlMode() != 2)
            continue;
        const float r1 = Completion::R();
        const float a = std::min(10.0f * r1, 1.0f);
        const float r2 = Completion::R();
        if (r.raceTime > 0.0f) {
            const float q = (lapTime + r.bonusTime) / r.raceTime;
            const float factor = std::max((0.9f + 0.2f * r2) * ((q - 1.0f) * a + 1.0f), 1.0f);
            // Example: 1000 points at time 60 of 90 with a = 1 and r2 = 0.5 become 1500 before the
            // rounding up. The factor is at least 1, so points are not lost.
            r.points = RoundUpPoints(ToInt(r.points * static_cast<double>(factor), r.points));
        }
        r.car->race.state = r1 <= 0.1f && !c.respawn ? 4 : 3;
    }
}

void CompleteDestroyCars(Completion& c)
{
    auto& recs = c.rules.MutableRecords();
    const float lapTime = c.M(kMisLapTime);
    const int32_t req = c.m.IntValue(kMisReqDestCars);
    // With respawn no car drops out, so each is projected on its own; without it the cars share
    // one timeline of destructions below.
    if (c.respawn) {
        std::vector<YRaceRecord*> list;
        for (YRaceRecord& r : recs)
            if (Completion::Racing(r) && r.car->GetControlMode() == 2)
                list.push_back(&r);
        // The adjustment of the last car needs a second one to compare with.
        if (list.size() < 2)
            return;
        for (YRaceRecord* r : list) {
            int32_t& destroyed = r->car->carsDestroyed;
            // Growth still needed: 4 destroyed of 9 required gives 10 / 5 = 2. The added 1 avoids
            // dividing by zero.
            const float f = static_cast<float>(req + 1) / static_cast<float>(destroyed + 1);
            const float u = c.U();
            float factor = u * f < 1.0f ? 1.0f : c.U() * f;
            const float q = r->raceTime > 0.0f ? (r->bonusTime + lapTime) / r->raceTime : factor;
            // The limit comes before the projected end, so the time stretches only as far as the
            // limit allows.
            if (lapTime != 0 && q < factor) {
                factor = q;
                const int32_t n = ToInt(destroyed + (req - destroyed) * static_cast<double>(q), destroyed);
                // The clamp keeps the count from falling, even for a car already above the
                // requirement.
                destroyed = std::clamp(n, destroyed, std::max(req, destroyed));
            } else {
                destroyed = req;
            }
            Completion::Damage(*r) = static_cast<float>(plat::Rand() & 255) / 255.0f;
            r->raceTime *= factor;
        }
        std::vector<YRaceRecord*> byTime = list;
        std::stable_sort(byTime.begin(), byTime.end(),
                         [](const YRaceRecord* a, const YRaceRecord* b) { return a->raceTime > b->raceTime; });
        // The sort is descending, so this is the car with the longest projected time; it takes the
        // second longest, as the race ends with the one before it.
        YRaceRecord& last = *byTime[0];
        last.raceTime = byTime[1]->raceTime;
        int32_t& cnt = last.car->carsDestroyed;
        cnt = cnt + (req - cnt) * (plat::Rand() % 255) / 256;
        return;
    }
    if (c.M(kMisReqTime) == 0 || recs.empty())
        return;
    int32_t sum = 0;
    for (const YRaceRecord& r : recs)
        if (r.car)
            sum += r.car->carsDestroyed;
    const float firstTime = recs[0].raceTime;
    // Destructions per car and unit of time: 6 by 4 cars at time 30 give 0.05. A time of 0 yields
    // infinity or NaN, which the test below catches.
    const float rate = static_cast<float>(sum) / (static_cast<float>(recs.size()) * firstTime);
    // No car has destroyed one (or no time has passed): nothing to project.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    auto below = [&]() {
        std::vector<YRaceRecord*> out;
        for (YRaceRecord& r : recs)
            if (Completion::Racing(r) && r.car->carsDestroyed < req)
                out.push_back(&r);
        return out;
    };
    // Cars still short of the requirement; it drops as they are wrecked, run out of time or reach
    // it.
    int32_t n = static_cast<int32_t>(below().size());
    for (int32_t pass = 0; pass < n - 1; ++pass) {
        // Time until the next destruction: 4 cars at 0.05 each give 5. Fewer cars make the gap
        // longer.
        const float dt = 1.0f / (static_cast<float>(n) * rate);
        for (YRaceRecord& r : recs) {
            if (!Completion::Racing(r) || !(r.raceTime > 0.0f))
                continue;
            const float t = r.raceTime + dt;
            // Damage is taken to grow in proportion to time: 0.6 at 30 becomes 0.7 at 35.
            Completion::Damage(r) *= t / r.raceTime;
            if (Completion::Damage(r) > 1.0f) {
                r.raceTime = Completion::Damage(r) * r.raceTime;
                Completion::Wreck(r);
                --n;
            } else {
                r.raceTime = t;
                // The time gained so far counts towards the limit, and the car finishes exactly on
                // it.
                if (lapTime != 0 && lapTime + r.bonusTime < t) {
                    c.Finish(r);
                    r.raceTime = lapTime + r.bonusTime;
                    --n;
                }
            }
        }
        if (n > 0) {
            std::vector<YRaceRecord*> list = below();
            if (list.empty())
                break;
            // The destruction this step stands for is credited to one random car that still needs
            // it.
            YRaceRecord& r = *list[static_cast<size_t>(plat::Rand()) % list.size()];
            if (++r.car->carsDestroyed >= req)
                --n;
        }
    }
}

void CompleteDestroyLaunchers(Completion& c, const YRaceWorld& world)
{
    // Under a time limit nothing is projected; CompleteRace finishes the cars as they stand.
    if (c.M(kMisLapTime) != 0)
        return;
    const int32_t req = c.m.IntValue(kMisReqDestLaunchers);
    auto& recs = c.rules.MutableRecords();
    // Launchers with damage below 1 are still up, and each can be credited to one car at most.
    int32_t standing = 0;
    for (const YEntity* e : world.defences)
        if (static_cast<const YGameEntity*>(e)->damage.damage < 1.0f)
            ++standing;
    std::vector<YRaceRecord*> list;
    for (YRaceRecord& r : recs)
        if (Completion::Racing(r) && r.launchersDestroyed < req)
            list.push_back(&r);
    for (int32_t s = 0; s < standing && !list.empty(); ++s) {
        const size_t i = static_cast<size_t>(plat::Rand()) % list.size();
        YRaceRecord& r = *list[i];
        // The time grows with the count: going from 2 to 3 launchers turns 60 into 90. The max
        // covers a count of 0, where the time is unchanged.
        const float f =
            static_cast<float>(r.launchersDestroyed + 1) / static_cast<float>(std::max(r.launchersDestroyed, 1));
        r.raceTime *= f;
        if (!c.respawn) {
            Completion::Damage(r) *= f;
            if (Completion::Damage(r) > 1.0f) {
                // Wrecked: it keeps its count and leaves the candidates.
                Completion::Wreck(r);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        } else {
            Completion::Damage(r) = static_cast<float>(plat::Rand() & 255) / 255.0f;
        }
        // Erasing by index is sound because i was drawn from this same list in this turn.
        if (++r.launchersDestroyed >= req)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace

void YPlayerRoster::CompleteRace(YRaceRules& rules, const YItemLists& items, const YRaceWorld& world, int32_t laps)
{
    const YMissionDesc* m = currentMission;
    if (!m)
        return;
    // Seed for a roster without a host; it must outlive c, which holds a reference to it.
    uint32_t local = 0;
    const float clock = host ? host->AppClock() : 0.0f;
    Completion c{rules, *m, host ? host->RandomSeed() : local, m->Value(kMisCarRespawnTime) != 0 ? 1 : 0, clock};
    // A level without checkpoints counts one per lap.
    const int32_t k = std::max(hudparts::CheckpointCount(items), 1);
    switch (m->IntValue(kMisGameMode)) {
    case kModeLap:
        CompleteLap(c, laps < 1 ? 3 : laps, k);
        break;
    case kModePick:
        // The counter is passed by reference, so the items dealt out show in the rules afterwards.
        CompletePick(c, rules.picksTaken, hudparts::SelectedCount(items, kItemPick));
        break;
    case kModeJump:
        CompleteJump(c);
        break;
    case kModeDestroyCars:
    case kModeArena:
        CompleteDestroyCars(c);
        break;
    case kModeDestroyLaunchers:
        CompleteDestroyLaunchers(c, world);
        break;
    default:
        break;
    }
    // Picks up the cars the routine skipped or returned early on, so no car is left racing when
    // the results are booked.
    for (YRaceRecord& r : rules.MutableRecords())
        if (Completion::Racing(r))
            c.Finish(r);
}
