#pragma once
// Trigger definition blocks (race/YTriggerList.h) and the demo levels'
// moving parts and race set-up content: the loop's windmill (its rotor
// turning for ever), the gate whose arm lifts when a car rolls into the
// volume before it, a ramp, the pick race's items and the other pick-ups;
// the arena's damage sphere; their objects and item looks; the missions
// "scrappick1", "skyjump1" and "turrets1" and the loop's level rows. Used by
// scrapvolt-mkdata, the tests, the fuzz seeds and the benchmark.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LevelFileWriter;
class YConfig;

/// One variant of a definition block, as the writer lays it out.
struct TriggerVariantSource {
    float duration[2] = {1, 1};  ///< seconds, minimum and maximum
    float pause[2] = {0, 0};     ///< seconds; a one-shot's start delay
    float phase[2] = {0, 0};     ///< fractions of a cycle
    uint8_t mode = 1;            ///< 0 one-shot, 1 loop, 2 there and back, 3 follow presence
    float centre[3] = {};        ///< the swept volume, half x 0: none given
    float half[3] = {};
    /// Position keys per axis: (time 0..65535, stored value) with the
    /// track's offset and scale; an axis with keys is marked used.
    std::vector<std::pair<uint16_t, uint16_t>> keys[3];
    float offset[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    /// Rotation keys: time and a unit quaternion (x, y, z, w); stored with
    /// w made non-negative. Marked used when there are any.
    struct Rotation {
        uint16_t time;
        float q[4];
    };
    std::vector<Rotation> rotation;
};

/// The definition buffer: the variants' offsets, then each variant's 102
/// and 84 bytes and its keys.
std::vector<uint8_t> BuildTriggerBlock(const std::vector<TriggerVariantSource>& variants);
/// The object-file form: u32 variant count, u32 size with these 8 bytes,
/// then the block.
std::vector<uint8_t> TriggerChunk(uint32_t variantCount, const std::vector<uint8_t>& block);

/// A rotation key of angle radians about the unit axis.
TriggerVariantSource::Rotation RotationKey(uint16_t time, const float axis[3], float angle);

/// The windmill's rotor: a loop of 4 to 6 s through 0, 120, 240 and 360
/// degrees about the axis, from a random phase.
TriggerVariantSource WindmillVariant(const float axis[3]);
/// The gate's arm: a one-shot lifting by 80 degrees about the axis over
/// 1.5 s after a start delay of 0.5 to 1 s.
TriggerVariantSource GateArmVariant(const float axis[3]);

/// The loop's windmill, gate (and its volume "arm"), ramp, pick items and
/// pick-ups.
void AddLoopRaceSetup(LevelFileWriter& w);
/// The arena's damage sphere.
void AddArenaRaceSetup(LevelFileWriter& w);
/// Where the loop's gate arm and its volume are (tests): the arm's pivot
/// and the volume's centre.
void DemoGatePlaces(float pivot[3], float volume[3]);
/// Where the loop's windmill rotor turns (tests).
void DemoRotorPlace(float hub[3]);

/// Names of the objects this content brings (windmill, gate, ramp and the
/// item looks); the rotor and the gate's arm are level helpers with their
/// meshes.
const std::vector<std::string>& DemoTriggerObjectNames();
std::vector<uint8_t> BuildDemoTriggerObject(const std::string& name);
/// Writes them into dir/obj/NAME.y (with the other demo objects).
bool WriteDemoTriggerObjects(const std::string& dir);

/// The missions "scrappick1", "skyjump1" and "turrets1".
void FillDemoRaceSetupMissions(YConfig& c);
/// The loop's level rows: turbo, compass range, start ammunition below the
/// car's maxima, item counts.
void FillDemoRaceSetupLevelRows(YConfig& c);
