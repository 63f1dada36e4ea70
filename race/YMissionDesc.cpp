#include "race/YMissionDesc.h"

#include "app/YApp.h"
#include "core/YConfig.h"
#include "core/YStr.h"

namespace {

const char* const kGameModes[] = {"pick", "lap", "jump", "destroy cars", "destroy launchers", "arena", nullptr};
const char* const kLapModes[] = {"normal", "reverse", "any order", nullptr};
const char* const kLaunchersModes[] = {"none", "as in max", "only guns", "only rockets", nullptr};
const char* const kRandomStarts[] = {"no", "random", "scatter", nullptr};
const char* const kRespawnScatters[] = {"normal", "random", "scatter", nullptr};
const char* const kGunLaunchers[] = {"gun_launcher_a", "gun_launcher_b", "gun_launcher_c", "gun_launcher_d",
                                     "gun_launcher_e", nullptr};
const char* const kRocketLaunchers[] = {"rocket_launcher_a", "rocket_launcher_b", "rocket_launcher_c", nullptr};
const char* const kStations[] = {"sv_energy_station_a", "sv_energy_station_b", "sv_energy_station_c", nullptr};

}  // namespace

// Ids 69, 72, 75, 78, 81, 84, 93..98 and 101..103 have no row: the mission
// set-up fills them.
const YParamDesc kMissionParams[] = {
    {kParamHeader, -1, "Misc", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamChoice, 0, "GAME_MODE", "", 0.0f, 6.0f, 1.0f, -1, -1, kGameModes, 0},
    {kParamChoice, 1, "LAP_MODE", "", 0.0f, 3.0f, 0.0f, -1, -1, kLapModes, 0},
    {kParamInt, 2, "LAP_COUNT", "", 0.0f, 100.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFloat, 3, "LAP_TIME", "", 0.0f, 1000.0f, 60.0f, -1, -1, nullptr, 0},
    {kParamFloat, 4, "LAP_TIME_FOR_CHECKPOINT", "", 0.0f, 1000.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFloat, 5, "LAP_TIME_FOR_CHECKPOINT_DEC", "", 0.0f, 1000.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamChoice, 6, "LAUNCHERS_MODE", "", 0.0f, 4.0f, 1.0f, -1, -1, kLaunchersModes, 0},
    {kParamFlag, 7, "ENERGY_STATION", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 8, "SPEED_SCALE", "", 0.1f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 9, "RESCUE_A", "", -1.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 10, "RESCUE_B", "", -1.0f, 10.0f, 2.0f, -1, -1, nullptr, 0},
    {kParamFlag, 17, "RESCUE_OUTSIDE_DAMAGE", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamChoice, 18, "RANDOM_START", "", 0.0f, 3.0f, 0.0f, -1, -1, kRandomStarts, 0},
    {kParamInt, 11, "GLOW_BUGS", "", 0.0f, 100.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFlag, 33, "ITEM_BACK", "", 0.0f, 1.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFlag, 34, "ITEM_MORE", "", 0.0f, 1.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFlag, 36, "ELIMINATION", "", 0.0f, 1.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFloat, 35, "LAUNCHERS_RESPAWN_TIME", "", 0.0f, 100.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFlag, 37, "NO_MAP", "", 0.0f, 1.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFlag, 38, "TAKE_WEAPONS", "", 0.0f, 1.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Arena", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 16, "ARENA_DAMAGE", "", 0.0f, 1.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFloat, 12, "ARENA_FORCE_A", "", 0.0f, 100.0f, 10.0f, -1, -1, nullptr, 0},
    {kParamFloat, 13, "ARENA_FORCE_B", "", 0.0f, 100.0f, 30.0f, -1, -1, nullptr, 0},
    {kParamFloat, 14, "ARENA_RANGE_A", "", -50.0f, 50.0f, -5.0f, -1, -1, nullptr, 0},
    {kParamFloat, 15, "ARENA_RANGE_B", "", -50.0f, 50.0f, 30.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Required for passing level", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamInt, 121, "REQ_TIME", "", 0.0f, 3600.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamInt, 122, "REQ_LAP_CHECK", "", 0.0f, 200.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamInt, 123, "REQ_ITEMS", "", 0.0f, 100.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamInt, 124, "REQ_DEST_CARS", "", 0.0f, 100.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamInt, 125, "REQ_DEST_LAUNCHERS", "", 0.0f, 100.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamInt, 126, "REQ_POINTS", "", 0.0f, 10000000.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Numbers", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamInt, 19, "NUM_AI_PLAYERS", "", -1.0f, 10.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamInt, 20, "NUM_DAMAGE_SPHERES", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 21, "NUM_ITEM_INV", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 22, "NUM_ITEM_TURBO", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 23, "NUM_ITEM_HEALTH", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 24, "NUM_ITEM_WEAPON_GUN", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 25, "NUM_ITEM_WEAPON_ROCKET", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 26, "NUM_ITEM_WEAPON_AUTO_ROCKET", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 27, "NUM_ITEM_WEAPON_BOMB", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 28, "NUM_ITEM_WEAPON_ELECTRIC", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Car", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 54, "CAR_DEMOLITION_AMOUNT", "", 0.0f, 10.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamChoice, 52, "CAR_RESPAWN_SCATTER", "", 0.0f, 3.0f, 0.0f, -1, -1, kRespawnScatters, 0},
    {kParamFlag, 53, "CAR_RESPAWN_NO_KESH", "", 0.0f, 1.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFloat, 39, "CAR_DAMAGE_INFLUENCE_TORQUE", "", -1.0f, 1.0f, 2.0f, -1, -1, nullptr, 0},
    {kParamFloat, 29, "SCALE_CAR_TURBO_TIME", "", 0.1f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 30, "SCALE_CAR_TURBO_TORQUE_MUL", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 31, "SCALE_CAR_DAMAGE_AMOUNT", "", 0.1f, 1000.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 32, "SCALE_CAR_DAMAGE_COLLISION_AMOUNT", "", 0.1f, 1000.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFlag, 50, "CAR_COLLIDE", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 51, "CAR_RESPAWN_TIME", "", 0.0f, 100.0f, 0.0f, -1, -1, nullptr, 0},
    {kParamFlag, 40, "CAR_WITH_GUNS", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 46, "SCALE_CAR_TORQUE_WHEN_HIT_BY_CAR", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 47, "SCALE_CAR_TORQUE_WHEN_HIT_BY_CAR_DELAY", "", 0.1f, 100.0f, 3.0f, -1, -1, nullptr, 0},
    {kParamFloat, 48, "SCALE_CAR_TORQUE_WHEN_HIT_BY_STATION", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 49, "SCALE_CAR_TORQUE_WHEN_HIT_BY_STATION_DELAY", "", 0.1f, 100.0f, 3.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Car Guns Start", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamInt, 55, "CAR_TURBO_START", "", -1.0f, 20.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 56, "CAR_DAMAGED_START", "", 0.0f, 0.99f, 0.0f, -1, -1, nullptr, 0},
    {kParamInt, 58, "CAR_GUN_START", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 59, "CAR_ROCKET_START", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 60, "CAR_AUTO_ROCKET_START", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 61, "CAR_BOMB_START", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 62, "CAR_ELECTRIC_START", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Car Guns Max", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamInt, 57, "CAR_TURBO_MAX", "", -1.0f, 20.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamInt, 41, "CAR_GUN_MAX", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 42, "CAR_ROCKET_MAX", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 43, "CAR_AUTO_ROCKET_MAX", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 44, "CAR_BOMB_MAX", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamInt, 45, "CAR_ELECTRIC_MAX", "", -1.0f, 100.0f, -1.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Gun", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 63, "SCALE_GUN_DIST", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 68, "SCALE_GUN_TIME", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 74, "SCALE_GUN_FORCE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 80, "SCALE_GUN_DAMAGE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 86, "SCALE_GUN_VAR", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Launcher gun", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamChoice, 90, "LAUNCH_GUN_TYPE", "", 0.0f, 5.0f, 0.0f, -1, -1, kGunLaunchers, 0},
    {kParamHeader, -1, "Rocket", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 64, "SCALE_ROCKET_DIST", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 70, "SCALE_ROCKET_TIME", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 76, "SCALE_ROCKET_FORCE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 82, "SCALE_ROCKET_DAMAGE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 87, "SCALE_ROCKET_VAR", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Auto rocket", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 65, "SCALE_AUTO_ROCKET_DIST", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 71, "SCALE_AUTO_ROCKET_TIME", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 77, "SCALE_AUTO_ROCKET_FORCE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 83, "SCALE_AUTO_ROCKET_DAMAGE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 88, "SCALE_AUTO_ROCKET_VAR", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Launcher rocket", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamChoice, 91, "LAUNCH_ROCKET_TYPE", "", 0.0f, 3.0f, 0.0f, -1, -1, kRocketLaunchers, 0},
    {kParamHeader, -1, "Bomb", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 66, "SCALE_BOMB_DIST", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 73, "SCALE_BOMB_TIME", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 79, "SCALE_BOMB_FORCE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 85, "SCALE_BOMB_DAMAGE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 89, "SCALE_BOMB_VAR", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Electric ", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 67, "SCALE_ELECTRIC_DIST", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 99, "SCALE_ELECTRIC_FORCE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 100, "SCALE_ELECTRIC_DAMAGE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Energy Station ", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamChoice, 92, "ENERGY_STATION_TYPE", "", 0.0f, 3.0f, 0.0f, -1, -1, kStations, 0},
    {kParamHeader, -1, "Damage sphere", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFloat, 104, "SCALE_DAMAGE_AMOUNT", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamHeader, -1, "Jump params", "", 0, 0, 0, -1, -1, nullptr, 0},
    {kParamFlag, 105, "JUMP_MODE_TIME", "", 0.0f, 1.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 106, "JUMP_MIN_TIME", "", 0.0f, 5.0f, 0.25f, -1, -1, nullptr, 0},
    {kParamFloat, 107, "JUMP_QUALIFY_TIME", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 108, "JUMP_BONUS", "", 0.0f, 10000.0f, 1000.0f, -1, -1, nullptr, 0},
    {kParamFloat, 109, "JUMP_BONUS_FOR_NORMAL_SALTO", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 110, "JUMP_BONUS_FOR_REAR_SALTO", "", 0.0f, 10.0f, 2.0f, -1, -1, nullptr, 0},
    {kParamFloat, 111, "JUMP_BONUS_FOR_SIDE_SALTO", "", 0.0f, 10.0f, 2.0f, -1, -1, nullptr, 0},
    {kParamFloat, 112, "JUMP_BONUS_FOR_FRONT_SALTO_MUL", "", 1.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 113, "JUMP_BONUS_FOR_BACK_SALTO_MUL", "", 1.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 114, "JUMP_BONUS_FOR_SPIRAL", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 115, "JUMP_BONUS_FOR_ROTATE", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 116, "JUMP_BONUS_FOR_LANDING", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 117, "JUMP_BONUS_FOR_LANDING_TIME", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 118, "JUMP_BONUS_FOR_NO_COLLISION", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 119, "JUMP_BONUS_FOR_NO_STABILIZER", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
    {kParamFloat, 120, "JUMP_BONUS_FOR_NO_ARROWS", "", 0.0f, 10.0f, 1.0f, -1, -1, nullptr, 0},
};
const int kMissionParamRows = static_cast<int>(sizeof kMissionParams / sizeof kMissionParams[0]);

YMissionDesc::YMissionDesc(YApp* a, const char* section) : YCatalogDesc(section), app(a)
{
    SetDefaults();
}

YMissionDesc::~YMissionDesc()
{
    Free();
}

void YMissionDesc::Free()
{
    for (char** t : {&displayName, &descBegin, &descEnd, &levels, &cars, &enables})
        FreeOwnedString(t);
}

void YMissionDesc::SetDefaults()
{
    YParamDesc::SetDefaults(values, kValueCount, kMissionParams, kMissionParamRows);
}

int YMissionDesc::Read(YConfigSection* section)
{
    YConfig* cfg = app ? app->Config() : nullptr;
    if (!cfg)
        return 0;
    return ReadFrom(*cfg, section);
}

int YMissionDesc::ReadFrom(YConfig& cfg, YConfigSection* section)
{
    Free();
    displayName = cfg.ReadValueDup(section, "name", name);
    descBegin = cfg.ReadValueDup(section, "descBegin", "");
    descEnd = cfg.ReadValueDup(section, "descEnd", "");
    levels = cfg.ReadValueDup(section, "levels", "");
    cars = cfg.ReadValueDup(section, "cars", "");
    enables = cfg.ReadValueDup(section, "enables", "");
    SetDefaults();
    YParamDesc::Load2(cfg, "mission", name, values, kValueCount, kMissionParams, kMissionParamRows);
    return 1;
}

void YMissionDesc::CopyFrom(const YMissionDesc& other)
{
    if (&other == this)
        return;
    FreeOwnedString(&name);
    name = StrDup(other.name);
    Free();
    displayName = other.displayName ? StrDup(other.displayName) : nullptr;
    descBegin = other.descBegin ? StrDup(other.descBegin) : nullptr;
    descEnd = other.descEnd ? StrDup(other.descEnd) : nullptr;
    levels = other.levels ? StrDup(other.levels) : nullptr;
    cars = other.cars ? StrDup(other.cars) : nullptr;
    enables = other.enables ? StrDup(other.enables) : nullptr;
    for (int i = 0; i < kValueCount; ++i)
        values[i] = other.values[i];
}

int MatchLevelList(const char* text, int32_t n, int32_t m)
{
    if (!text || !*text)
        return 1;
    // Item values grow without bound on long digit runs: kept in 64 bits and
    // capped, so an overlong number matches nothing instead of wrapping.
    constexpr int64_t kCap = int64_t(1) << 40;
    int64_t a = 0, b = 0;
    bool colon = false;
    bool digit = false;  // a digit seen anywhere in the text
    auto matches = [&]() { return a == n && (!colon || b == m); };
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            int64_t& v = colon ? b : a;
            if (v < kCap)
                v = v * 10 + (c - '0');
            digit = true;
        } else if (c == ':') {
            if (!digit)
                return 0;
            colon = true;
            b = 0;
        } else if (c == ',') {
            if (!digit)
                return 0;
            if (matches())
                return 1;
            a = b = 0;
            colon = false;
        } else {
            return 0;
        }
    }
    return digit && matches() ? 1 : 0;
}

int IsLevelInList(const YMissionDesc& mission, int32_t level, int32_t variant)
{
    return MatchLevelList(mission.levels, level + 1, variant + 1);
}
