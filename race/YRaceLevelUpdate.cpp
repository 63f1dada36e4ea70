/*
 * Copies race state into a network update and applies such an update to another copy of the race.
 * Fill and Apply both go through CarsInOrder, and this shared order is what ties an entry to its
 * car, so any change to the ordering must reach both ends alike. Both need the race's rules: Fill
 * reports false and Apply does nothing without them. Apply also drives the display, comparing a
 * car's old state with the new one before storing it.
 */
#include "race/YRaceLevelUpdate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "net/YNetPacketTypes.h"
#include "race/YHudParts.h"
#include "race/YItemLists.h"
#include "race/YMissionDesc.h"
#include "race/YRaceRulesBinding.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "vehicles/YCar.h"

namespace {

constexpr uint32_t kLeftGameFlag = 0x8;

/// The car's place among its computer's cars: a player's car by its local
/// index, every other after them in race order.
int OrderKey(const YCar& car, size_t raceIndex)
{
    const int32_t mode = car.GetControlMode();
    // Player indices are capped at 255, which keeps players ahead of the other cars, whose keys
    // start at 256; the car at race index 3 gets 259.
    if ((mode == 1 || mode == 3) && car.driver.playerIndex >= 0)
        return std::min(car.driver.playerIndex, 255);
    return 256 + static_cast<int>(raceIndex);
}

/// The race's cars in the order entries name them.
std::vector<YCar*> CarsInOrder(YRaceState& race)
{
    std::vector<std::pair<int, YCar*>> keyed;
    const auto& cars = race.session.raceWorld.cars;
    for (size_t i = 0; i < cars.size(); ++i) {
        auto* car = static_cast<YCar*>(cars[i]);
        keyed.emplace_back(OrderKey(*car, i), car);
    }
    // Cars with equal keys must stay in race order, or the two ends could pair entries with
    // different cars; an unstable sort would not promise that.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<YCar*> out;
    for (const auto& k : keyed)
        out.push_back(k.second);
    return out;
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

int32_t YRaceLevelUpdate::GameMode(const YRaceState& race)
{
    return race.session.currentMission.IntValue(kMisGameMode);
}

int YRaceLevelUpdate::PickItemCount(const YRaceState& race)
{
    // The count travels as one byte.
    return std::min({hudparts::SelectedCount(race.session.items, kItemPick), YItemLists::kMaxPickItems, 255});
}

bool YRaceLevelUpdate::Fill(YRaceState& race, YNetLevelUpdate& out)
{
    if (!race.rules)
        return false;
    YRaceRules& rules = race.rules->rules;
    out = YNetLevelUpdate{};
    // Game mode 0 selects the pick form, which decides whether itemsOrLaps below carries items or
    // laps.
    out.pickForm = GameMode(race) == 0;
    if (out.pickForm) {
        out.itemsTaken = static_cast<uint8_t>(rules.picksTaken);
        const int k = PickItemCount(race);
        for (int i = 0; i < k; ++i)
            out.pickStates.push_back(static_cast<uint8_t>(rules.pickHolders[i]));
    }
    for (YCar* car : CarsInOrder(race)) {
        // Cars beyond the limit are left out, and as the list is sorted, those are the ones with
        // the highest keys.
        if (out.cars.size() >= static_cast<size_t>(kNetMaxRaceCars))
            break;
        YNetLevelUpdate::Car c;
        c.ownerSessionId = car->entry.sessionId;
        // Finite has to come first: clamp passes a NaN through unchanged, whereas here it becomes
        // 0.
        c.damage = std::clamp(Finite(car->damage.damage), 0.0f, 1.0f);
        c.status = static_cast<uint8_t>(car->race.state);
        // A car without a record still gets an entry, with the time and progress fields at their
        // defaults, so the count of entries per computer stays right.
        if (const YRaceRecord* r = rules.Record(*car)) {
            c.raceTime = Finite(r->raceTime);
            c.itemsOrLaps = static_cast<uint8_t>(out.pickForm ? r->itemCount : r->lapsDone);
            c.checkpoints = static_cast<uint8_t>(r->checkInLap);
        }
        out.cars.push_back(c);
    }
    return true;
}

void YRaceLevelUpdate::Apply(YRaceState& race, const YNetLevelUpdate& u)
{
    if (!race.rules)
        return;
    YRaceRulesBinding& binding = *race.rules;
    YRaceRules& rules = binding.rules;
    if (u.pickForm) {
        rules.picksTaken = u.itemsTaken;
        // Bounded by both the update and the holder table, so a longer list cannot write past the
        // table.
        const size_t k = std::min(u.pickStates.size(), std::size(rules.pickHolders));
        for (size_t i = 0; i < k; ++i)
            rules.pickHolders[i] = u.pickStates[i];
    }
    const std::vector<YCar*> cars = CarsInOrder(race);
    // With entries from owners 7, 9 and 7, the earlier counts are 0, 0 and 1, so the third entry
    // goes to the second car of owner 7.
    std::vector<uint32_t> named;  // session ids of the entries so far
    for (const YNetLevelUpdate::Car& c : u.cars) {
        // The k-th entry of a computer is its k-th car.
        const auto k = std::count(named.begin(), named.end(), c.ownerSessionId);
        named.push_back(c.ownerSessionId);
        YCar* car = nullptr;
        long seen = 0;
        for (YCar* candidate : cars) {
            // The session test comes first, so seen advances only on cars of this owner.
            if (candidate->entry.sessionId == c.ownerSessionId && seen++ == k) {
                car = candidate;
                break;
            }
        }
        // An entry without a matching car is dropped, but its id is already in named, so later
        // entries keep their places.
        if (!car)
            continue;
        car->damage.damage = c.damage;
        car->serverDamage = c.damage;
        YRaceRecord* r = rules.Record(*car);
        if (r)
            r->raceTime = c.raceTime;
        // The old state is read before it is overwritten below; the messages depend on the change.
        const int32_t old = car->race.state;
        const int32_t status = c.status;
        const bool view = r && r->hasView;
        // The wreck message appears only on a change from state 2 or 5 to 4. A repeated 4 finds
        // old already at 4 and does nothing more.
        if ((old == 2 || old == 5) && status == 4) {
            car->race.stateChangeTime = binding.WallClock();
            if (view) {
                binding.display.ShowTargetArrow(*car, 0);
                binding.display.ShowMessage(*car, 3, 1, binding.Text("hud", "GAME OVER,").c_str(),
                                            binding.Text("hud", "YOUR VEHICLE IS TOTALLY WRECKED!").c_str(), 1.0f);
            }
        } else if (status == 3 && old != 3) {
            // Once, at the change: the update repeats every status.
            car->race.stateChangeTime = binding.WallClock();
            if (view) {
                binding.display.ShowTargetArrow(*car, 0);
                if (!u.pickForm)
                    binding.display.ShowMessage(*car, 1, 0, binding.Text("hud", "FINISH!").c_str(), nullptr, 1.0f);
            }
        }
        // Stored for every matched car, even one without a record or view, and only after the
        // comparisons above.
        car->race.state = status;
        if (r) {
            if (u.pickForm) {
                r->itemCount = c.itemsOrLaps;
            } else {
                r->lapsDone = c.itemsOrLaps;
                r->checkInLap = c.checkpoints;
            }
        }
    }
}

void YRaceLevelUpdate::TakeCarOutOfGame(YCar& car)
{
    // The flag is added with the other flags kept, and is set before the car is deactivated.
    car.flags |= kLeftGameFlag;
    car.Deactivate();
}
