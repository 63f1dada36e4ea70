#pragma once
// The weapons' demo content: the projectile models ("sv_rocket",
// "sv_bomb"), the turret and station models ("gun_launcher_a",
// "rocket_launcher_a", "sv_energy_station_a"), the arena's defence places
// and the arena mission's weapon values.

#include <string>
#include <vector>

class LevelFileWriter;
class YConfig;

const std::vector<std::string>& DemoWeaponObjectNames();
std::vector<uint8_t> BuildDemoWeaponObject(const std::string& name);
/// Writes every weapon object into dir/obj/NAME.y.
bool WriteDemoWeaponObjects(const std::string& dir);
/// The arena's gun turret, rocket turret and energy station places on the
/// rim (item kinds 16, 17, 18).
void AddArenaDefencePlaces(LevelFileWriter& w);
/// The weapon, launcher and station rows of section "game" with visible
/// values: speeds, lifetimes, radii, turret keys, the hit and fire sounds.
void FillWeaponGameRows(YConfig& c);
