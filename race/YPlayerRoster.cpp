#include "race/YPlayerRoster.h"

#include <algorithm>
#include <cstring>

#include "core/YCatalog.h"
#include "fx/YGameParams.h"
#include "race/YMissionDesc.h"
#include "race/YMissionParams.h"
#include "vehicles/YCarDesc.h"

namespace {

// The mission value slot of a key of the mission table.
int32_t Slot(const char* key)
{
    for (int i = 0; i < kMissionParamRows; ++i)
        if (kMissionParams[i].kind != kParamHeader && std::strcmp(kMissionParams[i].key, key) == 0)
            return kMissionParams[i].id;
    return -1;
}

// The launcher and station scales: game parameter group bases (A row of
// each group, the type's row is base + type) and the mission slots they
// go to.
struct ScaleCopy {
    int32_t gameBase;
    int32_t slot;
};
constexpr ScaleCopy kGunScales[6] = {{394, 95}, {399, 69}, {404, 75}, {409, 81}, {414, 93}, {419, 97}};
constexpr ScaleCopy kRocketScales[6] = {{424, 96}, {427, 72}, {430, 78}, {433, 84}, {436, 94}, {439, 98}};
constexpr ScaleCopy kStationScales[3] = {{442, 101}, {445, 102}, {448, 103}};

}  // namespace

void YPlayerRoster::ApplyMissionSettings(const YCatalog& missions, YMissionDesc& current,
                                         const YGameParams& game) const
{
    if (curMission < 0 || missions.Count() == 0)
        return;
    // The mission catalogue holds mission descriptors only.
    const auto* m = static_cast<const YMissionDesc*>(missions.At(std::min(curMission, missions.Count() - 1)));
    current.CopyFrom(*m);

    // What every mission gets.
    float* v = current.values;
    auto at = [v](const char* key) -> float& { return v[Slot(key)]; };
    const int32_t mode = current.IntValue(kMisGameMode);
    const bool pickOrLap = mode == kModePick || mode == kModeLap;
    const bool noFights = at("NUM_AI_PLAYERS") == 0 || (at("CAR_DEMOLITION_AMOUNT") == 0 && at("CAR_WITH_GUNS") == 0);
    if (mode == kModeJump || (pickOrLap && noFights && at("LAUNCHERS_MODE") == 0 && at("ENERGY_STATION") == 0))
        at("NUM_ITEM_INV") = 0;
    at("CAR_TURBO_MAX") = 10;
    at("CAR_TURBO_START") = 10;
    if (mode == kModeArena) {
        at("NO_MAP") = 1;
        at("CAR_RESPAWN_TIME") = 2;
    } else {
        at("NO_MAP") = 0;
    }
    if (mode == kModeJump) {
        at("SCALE_CAR_DAMAGE_AMOUNT") = 0;
        at("CAR_TURBO_MAX") = 1000;
        at("CAR_TURBO_START") = 1000;
        if (at("LAUNCHERS_MODE") == 0 && at("ENERGY_STATION") == 0)
            at("NO_MAP") = 1;
    }
    if (at("CAR_DEMOLITION_AMOUNT") != 0)
        at("SCALE_CAR_DAMAGE_COLLISION_AMOUNT") = 0;
    // The types index rows of their groups: clamped to them.
    const int32_t gun = std::clamp(current.IntValue(kMisLaunchGunType), 0, 4);
    const int32_t rocket = std::clamp(current.IntValue(kMisLaunchRocketType), 0, 2);
    const int32_t station = std::clamp(current.IntValue(kMisEnergyStationType), 0, 2);
    for (const ScaleCopy& c : kGunScales)
        v[c.slot] = game[c.gameBase + gun];
    for (const ScaleCopy& c : kRocketScales)
        v[c.slot] = game[c.gameBase + rocket];
    for (const ScaleCopy& c : kStationScales)
        v[c.slot] = game[c.gameBase + station];
    if (pickOrLap && (at("NUM_ITEM_WEAPON_BOMB") != 0 || at("NUM_ITEM_WEAPON_ELECTRIC") != 0) &&
        (at("NUM_ITEM_WEAPON_GUN") != 0 || at("NUM_ITEM_WEAPON_ROCKET") != 0 || at("NUM_ITEM_WEAPON_AUTO_ROCKET") != 0)) {
        at("NUM_ITEM_WEAPON_BOMB") = 0;
        at("NUM_ITEM_WEAPON_ELECTRIC") = 0;
        at("CAR_BOMB_MAX") = 0;
        at("CAR_ELECTRIC_MAX") = 0;
    }
}

const char* YPlayerRoster::BuiltInName(int32_t id)
{
    static const char* const kNames[kBuiltInDrivers] = {
        "Dorian", "Lucas", "Alex",  "Mason",   "Anna",   "Justin",  "Daniel",  "Stephen", "Marcus", "Ian",
        "Max",    "Jackson", "Morgan", "Sean", "Spencer", "Carson", "Matthew", "Phillip", "Paula",  "Austin"};
    return id >= 0 && id < kBuiltInDrivers ? kNames[id] : "";
}

void YPlayerRoster::ChooseQuickOpponents(const YMissionDesc& mission, const YCatalog& cars)
{
    int32_t n = mission.IntValue(kMisNumAiPlayers);
    n = std::min(n, gameType == 1 ? 2 : 3);
    if (mission.IntValue(kMisGameMode) == kModeArena && localPlayerCount >= 2)
        n = 0;
    opponentCount = std::max(n, 0);
    const int32_t car = local[0].curCar;
    int32_t variants = 0;
    if (cars.Count() > 0)
        variants = static_cast<const YCarDesc*>(cars.At(std::clamp(car, 0, cars.Count() - 1)))->VariantCount();
    for (int32_t k = 0; k < opponentCount; ++k) {
        opponents[k].profileId = k;
        opponents[k].car = car;
        opponents[k].carVariant = variants > 0 ? (k + 1) % variants : 0;
    }
}
