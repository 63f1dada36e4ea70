#pragma once
// The scene extras of the demo loop: a pit building that hides what stands
// behind it, a wall with a window, the start gantry whose roof shelters
// the ground from rain and snow, and the weather's textures.

#include <cstdint>
#include <string>
#include <vector>

class LevelFileWriter;
struct MeshSource;
class TextureDbWriter;

/// Names of the extra objects ("pit_building", "wall", "gantry").
const std::vector<std::string>& SceneExtraObjectNames();
/// The bytes of one of them; empty for an unknown name.
std::vector<uint8_t> BuildSceneExtraObject(const std::string& name);
/// Writes every extra object into dir/obj/NAME.y.
bool WriteSceneExtraObjects(const std::string& dir);
/// Places the extras on the loop: the gantry over the start line, the pit
/// building outside the start straight with a tyre stack behind it, the
/// wall in the infield with a tyre stack behind its window.
void AddSceneExtras(LevelFileWriter& w);
/// "rain" and "snow": the weather's streak and flake.
void AddWeatherTextures(TextureDbWriter& db);

/// Where the extras stand (level coordinates, ground height included):
/// what the tests and the benchmark look at.
struct SceneExtraPlaces {
    float pit[3];         ///< the pit building's centre at the ground
    float pitHidden[3];   ///< the tyre stack behind it
    float wall[3];        ///< the wall's centre at the ground
    float window[3];      ///< the window's centre
    float wallHidden[3];  ///< the tyre stack behind the window
    float gantry[3];      ///< under the roof's middle, at the ground
};
SceneExtraPlaces DemoSceneExtraPlaces();

/// The loop's grass as a grid of cell-sized quads over [-halfX, halfX] x
/// [-halfY, halfY] on the ground (lowered by drop), split into groups of
/// block x block cells with their own vertices, with group culling on.
MeshSource DemoGroundBlocks(const char* texture, uint8_t terrain, float halfX, float halfY, float cell, int block,
                            float drop);
