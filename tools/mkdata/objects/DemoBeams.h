#pragma once
// The demo data's beams, glows and flares: the lamps' light cones with
// their glows and flare lights, the tower's blinking beacon and directional
// glow, the car's headlight beams and glows, the electric "sparker" prop,
// the textures they use ("beam", "ribbon", "ebeam0000"…), and the chunk
// builders of every strip, beam and glow class for tests and fuzz seeds.

#include <cstdint>
#include <string>
#include <vector>

#include "fx/YBeam.h"
#include "fx/YElectricBeam.h"
#include "fx/YRibbonTrail.h"
#include "fx/YStripEffect.h"

class ObjectFileWriter;
class TextureDbWriter;

/// The class chunks (little-endian parameter blocks).
std::vector<uint8_t> BuildBeamChunk(const YBeam::Params& p);
std::vector<uint8_t> BuildElectricBeamChunk(const YElectricBeam::BlockA& a, const uint32_t lightWords[17]);
std::vector<uint8_t> BuildRibbonChunk(const YRibbonTrail::Params& p);
std::vector<uint8_t> BuildShockWaveChunk(const YShockWave::Params& p);
std::vector<uint8_t> BuildRadialStripsChunk(const YRadialStrips::Params& p);
std::vector<uint8_t> BuildFlagChunk(const YFlag::Params& p);
/// Class 33: colour, size, intensity, flags.
std::vector<uint8_t> BuildFlareLightChunk(const float colour[3], float size, float intensity, uint32_t flags);
/// Class 50: flags, colour, size, intensity.
std::vector<uint8_t> BuildGlowPointChunk(uint32_t flags, const float colour[3], float size, float intensity);
/// Class 52: flags, colour, size, intensity, inner and outer angle, fade rate.
std::vector<uint8_t> BuildDirectionalGlowChunk(uint32_t flags, const float colour[3], float size, float intensity,
                                               float inner, float outer, float fadeRate);

/// A beam along its local z axis: near half widths (nx, ny), far half
/// widths (fx, fy) at the given length.
YBeam::Params DemoBeamParams(float nx, float ny, float fx, float fy, float length, const float colour[3],
                             uint32_t flags);

/// The lamp's beam (class 12, flags 0x100 | 0x200) pointing down from the
/// bulb and its flare light (33), as children of parent.
void AddLampBeam(ObjectFileWriter& w, int32_t parent, float bulbHeight);
/// The tower's blinking glow point (50, waveform 5) on its top and its
/// directional glow (52) on the side facing +x.
void AddTowerGlows(ObjectFileWriter& w, int32_t parent, float top);
/// The car's "lbeam_l", "lbeam_r" (12) and "glowdir_l", "glowdir_r" (52)
/// at the headlights, facing forward (+y).
void AddDemoCarBeams(ObjectFileWriter& w, int32_t parent);

/// The object file "sparker": a post with an electric beam (38) between
/// two prongs, without a light.
std::vector<uint8_t> BuildSparkerObject();
/// Writes obj/sparker.y.
bool WriteBeamObjects(const std::string& dir);
/// "beam", "ribbon" and the frames "ebeam0000".."ebeam0003".
void AddBeamTextures(TextureDbWriter& db);
