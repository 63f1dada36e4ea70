/*
 * Fills the values of the current mission before a race. A mission descriptor is copied first,
 * either the selected catalogue entry or, in free play, a template on which the player's rules are
 * then laid. Adjustments common to both follow, so they override whatever the descriptor or the
 * rules put in the same slots. Nearly all values are addressed by their text key, which is looked
 * up in the mission table.
 */
#include "race/YPlayerRoster.h"

#include <algorithm>
#include <cstring>

#include "core/YCatalog.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "fx/YGameParams.h"
#include "race/YMissionDesc.h"
#include "race/YMissionParams.h"
#include "vehicles/YCarDesc.h"

namespace {

// The mission value slot of a key of the mission table.
int32_t Slot(const char* key)
{
    // Header rows are skipped, so a key that only names a header counts as unknown and gives -1.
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
// Gun bases lie 5 rows apart and rocket and station bases 3 apart, which fixes the type ranges at
// 0 to 4 and 0 to 2. Gun type 2 in the second group reads row 399 + 2 = 401 into slot 69.
constexpr ScaleCopy kGunScales[6] = {{394, 95}, {399, 69}, {404, 75}, {409, 81}, {414, 93}, {419, 97}};
constexpr ScaleCopy kRocketScales[6] = {{424, 96}, {427, 72}, {430, 78}, {433, 84}, {436, 94}, {439, 98}};
constexpr ScaleCopy kStationScales[3] = {{442, 101}, {445, 102}, {448, 103}};

constexpr float kLapCounts[4] = {1, 2, 3, 5};
constexpr float kTimeLimits[6] = {60, 90, 120, 180, 300, 600};
// This is a 1-based number like the config value, so it means catalogue index 70.
constexpr int32_t kDefaultSchoolMission = 71;

// The free-play choices of the rules over the template mission's values.
void ApplyFreePlay(const YGameRules& r, YMissionDesc& current)
{
    float* v = current.values;
    // Writes to a key without a slot land here and are dropped, instead of indexing the values
    // with -1.
    float spare = 0.0f;
    auto at = [v, &spare](const char* key) -> float& {
        const int32_t slot = Slot(key);
        return slot >= 0 ? v[slot] : spare;
    };
    // The template's own goals must not leak into free play. This comes first because the arena
    // branch below sets REQ_POINTS again.
    for (const char* key :
         {"REQ_TIME", "REQ_LAP_CHECK", "REQ_DEST_CARS", "REQ_DEST_LAUNCHERS", "REQ_POINTS", "REQ_ITEMS"})
        at(key) = 0;
    at("SCALE_CAR_DAMAGE_AMOUNT") = 1;
    at("SCALE_CAR_DAMAGE_COLLISION_AMOUNT") = 1;
    const int32_t m = r.mode;
    at("GAME_MODE") = static_cast<float>(m);
    const bool jumpOrArena = m == kModeJump || m == kModeArena;
    at("NUM_AI_PLAYERS") = m == kModeJump ? 0.0f : static_cast<float>(r.aiPlayers);
    at("NUM_DAMAGE_SPHERES") = r.neutron && !jumpOrArena ? -1.0f : 0.0f;
    if (!jumpOrArena) {
        // The turret choices count from 1, with 0 for none. An electroTurrets of 2 gives
        // ENERGY_STATION 2 and type row 1, and the max below keeps a choice of 0 at row 0.
        at("ENERGY_STATION") = static_cast<float>(r.electroTurrets);
        const bool guns = r.gunTurrets != 0, rockets = r.rocketTurrets != 0;
        // Guns and rockets together give 1, guns alone 2, rockets alone 3, neither 0.
        at("LAUNCHERS_MODE") = guns && rockets ? 1.0f : guns ? 2.0f : rockets ? 3.0f : 0.0f;
        at("LAUNCH_GUN_TYPE") = static_cast<float>(std::max(r.gunTurrets - 1, 0));
        at("LAUNCH_ROCKET_TYPE") = static_cast<float>(std::max(r.rocketTurrets - 1, 0));
        at("ENERGY_STATION_TYPE") = static_cast<float>(std::max(r.electroTurrets - 1, 0));
    } else {
        at("LAUNCHERS_MODE") = 0;
        at("ENERGY_STATION") = 0;
    }
    at("CAR_RESPAWN_TIME") = r.respawn ? 2.0f : 0.0f;
    at("ITEM_BACK") = r.itemsBack && m == kModePick ? 1.0f : 0.0f;
    at("LAP_MODE") = r.reverse && m == kModeLap ? 1.0f : 0.0f;
    at("CAR_DEMOLITION_AMOUNT") = (m == kModeDestroyCars || m == kModeArena) && r.demolition ? 10.0f : 0.0f;
    static const char* const kArmed[] = {"NUM_ITEM_WEAPON_GUN", "NUM_ITEM_WEAPON_ROCKET",
                                         "NUM_ITEM_WEAPON_AUTO_ROCKET"};
    static const char* const kArmedMax[] = {"CAR_GUN_MAX", "CAR_ROCKET_MAX", "CAR_AUTO_ROCKET_MAX"};
    static const char* const kHeavy[] = {"NUM_ITEM_WEAPON_BOMB", "NUM_ITEM_WEAPON_ELECTRIC"};
    static const char* const kHeavyMax[] = {"CAR_BOMB_MAX", "CAR_ELECTRIC_MAX"};
    // The two destroy modes are armed whatever the weapons rule says. Bombs and electric weapons
    // stay out of the pick and lap modes even when weapons are on.
    const bool weapons = m == kModeDestroyCars || m == kModeDestroyLaunchers || r.weapons;
    const bool heavy = weapons && m != kModePick && m != kModeLap;
    at("CAR_WITH_GUNS") = weapons ? 1.0f : 0.0f;
    for (int k = 0; k < 3; ++k) {
        at(kArmed[k]) = weapons ? 20.0f : 0.0f;
        at(kArmedMax[k]) = weapons ? -1.0f : 0.0f;
    }
    for (int k = 0; k < 2; ++k) {
        at(kHeavy[k]) = heavy ? 20.0f : 0.0f;
        at(kHeavyMax[k]) = heavy ? -1.0f : 0.0f;
    }
    at("RANDOM_START") = m == kModeLap ? 0.0f : 1.0f;
    // The arena and jump branches take back part of what the weapon loops above wrote, so they
    // have to come after them.
    if (m == kModeArena) {
        at("ARENA_DAMAGE") = 0;
        at("ARENA_FORCE_A") = 10;
        at("ARENA_FORCE_B") = 30;
        at("ARENA_RANGE_A") = -3;
        at("ARENA_RANGE_B") = 30;
        for (const char* key : {"NUM_ITEM_WEAPON_BOMB", "NUM_ITEM_WEAPON_ELECTRIC", "NUM_ITEM_INV", "NUM_ITEM_HEALTH",
                                "CAR_BOMB_MAX", "CAR_ELECTRIC_MAX"})
            at(key) = 0;
        at("REQ_POINTS") = r.demolition && !r.weapons ? 10000000.0f : 0.0f;
        at("NO_MAP") = 1;
    }
    // Guns are not in this list, so in jump mode they still follow the weapons rule.
    if (m == kModeJump)
        for (const char* key :
             {"NUM_ITEM_WEAPON_ROCKET", "NUM_ITEM_WEAPON_AUTO_ROCKET", "NUM_ITEM_WEAPON_BOMB",
              "NUM_ITEM_WEAPON_ELECTRIC", "CAR_ROCKET_MAX", "CAR_AUTO_ROCKET_MAX", "CAR_BOMB_MAX", "CAR_ELECTRIC_MAX"})
            at(key) = 0;
    // Raises the neutral 1 set near the top, and so must follow it.
    if (m == kModeDestroyCars || m == kModeArena)
        at("SCALE_CAR_DAMAGE_AMOUNT") = 3;
    // Pick and lap modes get no time value. Elsewhere the choice is clamped to the table: 3 gives
    // 180 and 9 gives 600.
    at("LAP_TIME") = m == kModePick || m == kModeLap ? 0.0f : kTimeLimits[std::clamp(r.time, 0, 5)];
    at("GLOW_BUGS") = 0;
    if (m == kModeLap) {
        at("LAP_COUNT") = kLapCounts[std::clamp(r.laps, 0, 3)];
    } else if (m == kModePick) {
        at("LAP_COUNT") = 0;
        at("REQ_ITEMS") = 0;
    } else {
        at("LAP_MODE") = 0;
    }
}

}  // namespace

void YPlayerRoster::ApplyMissionSettings(const YCatalog& missionList, YMissionDesc& current,
                                         const YGameParams& game) const
{
    // An empty catalogue leaves current untouched. It also keeps Count() - 1 from going below 0 in
    // the index limits that follow.
    if (missionList.Count() == 0)
        return;
    // The mission catalogue holds mission descriptors only.
    if (curMission >= 0) {
        // A selection past the end takes the last mission; a negative one means free play.
        current.CopyFrom(
            *static_cast<const YMissionDesc*>(missionList.At(std::min(curMission, missionList.Count() - 1))));
    } else {
        // Free play: the template mission ("mission"/"schoolMission",
        // 1-based; missing or below 1: 71, written back) with the rules.
        int32_t school = yc ? yc->config.GetInt("mission", "schoolMission", -1) : kDefaultSchoolMission;
        if (school < 1) {
            school = kDefaultSchoolMission;
            if (yc)
                yc->config.SetInt("mission", "schoolMission", school);
        }
        // Only the index is limited to the catalogue, not the stored number. With 40 missions, 71
        // picks index 39 and the config keeps 71.
        const int32_t index = std::clamp(school - 1, 0, missionList.Count() - 1);
        current.CopyFrom(*static_cast<const YMissionDesc*>(missionList.At(index)));
        // Has to follow CopyFrom, which would otherwise replace the rules' values.
        ApplyFreePlay(rules, current);
    }

    // What every mission gets.
    float* v = current.values;
    // There is no spare value here, so each key used below must have a row in the mission table.
    auto at = [v](const char* key) -> float& { return v[Slot(key)]; };
    const int32_t mode = current.IntValue(kMisGameMode);
    const bool pickOrLap = mode == kModePick || mode == kModeLap;
    // True without AI cars, or when neither demolition nor guns are on. Five AI cars with both at
    // 0 still count as no fight.
    const bool noFights = at("NUM_AI_PLAYERS") == 0 || (at("CAR_DEMOLITION_AMOUNT") == 0 && at("CAR_WITH_GUNS") == 0);
    if (mode == kModeJump || (pickOrLap && noFights && at("LAUNCHERS_MODE") == 0 && at("ENERGY_STATION") == 0))
        at("NUM_ITEM_INV") = 0;
    at("CAR_TURBO_MAX") = 10;
    at("CAR_TURBO_START") = 10;
    if (mode == kModeArena) {
        at("NO_MAP") = 1;
        at("CAR_RESPAWN_TIME") = 2;
    } else {
        // The descriptor's own NO_MAP is discarded here; the jump branch below may still set it to
        // 1, so it must stay after this.
        at("NO_MAP") = 0;
    }
    if (mode == kModeJump) {
        at("SCALE_CAR_DAMAGE_AMOUNT") = 0;
        at("CAR_TURBO_MAX") = 1000;
        at("CAR_TURBO_START") = 1000;
        if (at("LAUNCHERS_MODE") == 0 && at("ENERGY_STATION") == 0)
            at("NO_MAP") = 1;
    }
    // Tests the final demolition value, so it applies to catalogue missions as well as to free
    // play.
    if (at("CAR_DEMOLITION_AMOUNT") != 0)
        at("SCALE_CAR_DAMAGE_COLLISION_AMOUNT") = 0;
    // The types index rows of their groups: clamped to them.
    const int32_t gun = std::clamp(current.IntValue(kMisLaunchGunType), 0, 4);
    const int32_t rocket = std::clamp(current.IntValue(kMisLaunchRocketType), 0, 2);
    const int32_t station = std::clamp(current.IntValue(kMisEnergyStationType), 0, 2);
    // The scales in these slots come from the game parameters, replacing those of the descriptor.
    // The clamped type only picks the row and is not written back to the mission.
    for (const ScaleCopy& c : kGunScales)
        v[c.slot] = game[c.gameBase + gun];
    for (const ScaleCopy& c : kRocketScales)
        v[c.slot] = game[c.gameBase + rocket];
    for (const ScaleCopy& c : kStationScales)
        v[c.slot] = game[c.gameBase + station];
    // Bombs and electric weapons give way only if a gun or rocket item is present; alone they
    // stay. Free play has already zeroed them in these modes, so this matters for catalogue
    // missions.
    if (pickOrLap && (at("NUM_ITEM_WEAPON_BOMB") != 0 || at("NUM_ITEM_WEAPON_ELECTRIC") != 0) &&
        (at("NUM_ITEM_WEAPON_GUN") != 0 || at("NUM_ITEM_WEAPON_ROCKET") != 0 ||
         at("NUM_ITEM_WEAPON_AUTO_ROCKET") != 0)) {
        at("NUM_ITEM_WEAPON_BOMB") = 0;
        at("NUM_ITEM_WEAPON_ELECTRIC") = 0;
        at("CAR_BOMB_MAX") = 0;
        at("CAR_ELECTRIC_MAX") = 0;
    }
}
