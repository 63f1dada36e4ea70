#pragma once
// YCarParams: the car parameter block, 494 floats indexed by the ids of
// vehicles/YCarParamIds.h, and the table of 472 parameter descriptors
// (35 header rows, 437 value rows) that names, documents and bounds every
// value. Integers, switches and name choices are stored as floats too.
//
// The catalogue reads a block per car through the table
// (YParamDesc::LoadSelected: section selector 0 reads the common section
// "car", 1 and 2 the car's own section), and YCar::ApplyParams hands it to
// a car after Sanitize has moved every divisor away from 0 and put the
// linked values in order, so no formula of the car divides by 0 whatever
// the files say.

#include <cstdint>

#include "core/YParamDesc.h"
#include "vehicles/YCarParamIds.h"

struct YCarParams {
    float values[carp::kBlockSize] = {};

    float& operator[](int32_t id) { return values[id]; }
    float operator[](int32_t id) const { return values[id]; }
    float* data() { return values; }
    const float* data() const { return values; }
};

namespace carp {

constexpr int32_t kRowCount = 472;
constexpr int32_t kHeaderCount = 35;

/// The descriptor table in file order.
extern const YParamDesc kTable[kRowCount];

// Name lists of the kind-3 rows, null-terminated; a row's maximum is its
// list's name count (one more than the last index).
extern const char* const kReactTypeNames[];        ///< SUSP_REACT_TYPE: Instant, Linear, Adaptively
extern const char* const kTrackTypeNames[];        ///< WHEEL_TRACK_TYPE
extern const char* const kEngineSoundNames[];      ///< 57, "NONE" first
extern const char* const kGearChangeSoundNames[];  ///< 4
extern const char* const kTurboModeNames[];        ///< 5
extern const char* const kTurboLayerNames[];       ///< 4
extern const char* const kTurboStartNames[];       ///< 3
extern const char* const kElectricSoundNames[];    ///< 8
extern const char* const kPickSoundNames[];        ///< 18
extern const char* const kFireSoundNames[];        ///< 16
extern const char* const kRattleNames[];           ///< 3
// SOUND_COLLISION_x_TYPE names: YCollisionSounds::kTypeNames (49, "NONE" first).

/// Smallest value each divisor keeps after Sanitize.
constexpr float kMinDivisor = 0.001f;
constexpr float kMinClutch = 0.005f;
/// Gap kept between ENGINE_MIN_RPH, the torque curve's ends and ENGINE_MAX_RPH.
constexpr float kMinRphGap = 1.0f;
/// Smallest forward gear ratio after Sanitize.
constexpr float kMinGearRatio = 0.01f;

/// Every value row's default; ids without a row are left alone.
void SetDefaults(float* block);
/// Values that are not finite numbers to their defaults and every value
/// into its row's range; divisors raised to their floor;
/// DISP_WHEEL_DOWN <= DISP_WHEEL_UP_MOVE <= DISP_WHEEL_UP per axle;
/// ENGINE_MIN_RPH < ENGINE_TORQUE_START_RPH <= ENGINE_TORQUE_END_RPH <
/// ENGINE_MAX_RPH; forward ratios positive and not rising.
void Sanitize(float* block);
/// The ids Sanitize keeps away from 0, for tests.
extern const int32_t kDivisorIds[];
extern const int32_t kDivisorCount;

}  // namespace carp
