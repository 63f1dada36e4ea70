#pragma once
// The demo levels' race content: pick-up items, start places, checkpoints
// and rescue zones (helpers of class 27), the item looks, the level and
// mission configuration and the environment's textures.

#include <cstdint>
#include <string>
#include <vector>

class LevelFileWriter;
class TextureDbWriter;
class YConfig;

/// The loop's helpers: four start places, checkpoints 1 to 8 in lap order,
/// turbo, health and gun ammunition pick-ups and the infield rescue zone.
void AddLoopItems(LevelFileWriter& w);
/// The arena's random start places and its centre.
void AddArenaItems(LevelFileWriter& w);
/// One visual record: the class-27 chunk of an item record.
std::vector<uint8_t> ItemVisual(int32_t kind, int32_t shape, const char* name, uint16_t number, float radius,
                                const float halfExtents[3]);

/// Names of the item look objects ("sv_item_normal", ...).
const std::vector<std::string>& DemoItemObjectNames();
std::vector<uint8_t> BuildDemoItemObject(const std::string& name);
/// Writes every item look into dir/obj/NAME.y.
bool WriteDemoItemObjects(const std::string& dir);

/// Level groups "loop" and "arena", each with its variant and the level
/// environment rows of every section.
void FillDemoLevelConfig(YConfig& c);
/// Missions "race1" (lap race on the loop) and "rustpit1" (the arena).
void FillDemoMissionConfig(YConfig& c);
/// The head-up display and environment-map textures the levels request.
void AddLevelTextures(TextureDbWriter& db);

/// Where the loop's lap starts: distance along the centre line.
constexpr float kDemoLapStart = 30.0f;
