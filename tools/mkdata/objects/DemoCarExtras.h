#pragma once
// The demo car's sounds and smoke: the engine smoke and body dust emitters
// of the "democar" model, the car's sound rows in car.yi (engine groups per
// gear, gear change, rattle, collision layers), the rolling and braking
// sounds of the road materials (material.yi). The waves of the car's
// sound ids are banks/DemoCarSounds.h's.

#include <cstdint>
#include <string>
#include <vector>

class ObjectFileWriter;
class YConfig;

/// "engine" (smoke over the bonnet) and the dust places "EL", "ER", "EF",
/// "EB", "EBU" under root, each a placed emitter (class 48).
void AddDemoCarEmitters(ObjectFileWriter& w, int32_t root);
/// A car parameter the demo car sets over the table's default.
struct DemoCarRow {
    std::string key;
    float value;
};
/// The car's sound, shake and tilt rows over the defaults.
const std::vector<DemoCarRow>& DemoCarSoundRows();
/// Writes DemoCarSoundRows, each in the section its row names.
void FillDemoCarSounds(YConfig& c);
/// SOUND_ROLLING_* and SOUND_BRAKING_* of Asphalt, Grass, Gravel, Wood and Metal.
void FillDemoMaterialSounds(YConfig& c);
