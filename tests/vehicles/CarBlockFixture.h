/*
 * Builds one flat array of floats indexed by the carp ids and returns it by value, so each test
 * can overwrite entries in its own copy. The array starts at zero; then the per-axle values go in
 * through Axle, the single values by their id, and the gear tables by counting up from their first
 * id. No entry is computed from another, so a test that changes one value must adjust related ones
 * itself.
 */
#pragma once
// A car parameter block for the drive-train and wheel tests: the table's
// defaults where the rows give them, plain stable values elsewhere. Tests
// change single values from here.

#include <array>

#include "vehicles/YCarParamIds.h"

inline std::array<float, carp::kBlockSize> TestCarBlock()
{
    // The braces zero the whole block, so an id with no line below reads as 0.0f.
    std::array<float, carp::kBlockSize> p{};
    using namespace carp;
    // Both axles get equal values: Axle combines the front id with the axle number to find the
    // entry, so a test can make the axles differ by changing one of them afterwards.
    for (int axle = 0; axle < 2; ++axle) {
        p[Axle(kSteerMaxFront, axle)] = 45.0f;
        p[Axle(kSteerSpeedScaleFront, axle)] = 60.0f;
        p[Axle(kSteerSpeedScaleMaxFront, axle)] = 0.5f;
        p[Axle(kSteerSpeedFront, axle)] = 45.0f;
        p[Axle(kSteerSpeedSSFront, axle)] = 30.0f;
        p[Axle(kSteerSpeedSSMFront, axle)] = 1.0f;
        p[Axle(kSteerDelayFront, axle)] = 0.5f;
        p[Axle(kSteerDelaySSFront, axle)] = 30.0f;
        p[Axle(kSteerDelaySSMFront, axle)] = 1.0f;
        p[Axle(kDispWheelDownFront, axle)] = -0.4f;
        p[Axle(kDispWheelUpFront, axle)] = 0.1f;
        p[Axle(kDispWheelUpMoveFront, axle)] = 0.1f;
        p[Axle(kDispWheelUpMoveVisFront, axle)] = 0.1f;
        p[Axle(kWheelSoftFront, axle)] = 0.02f;
        p[Axle(kSuspStiffFront, axle)] = 0.6f;
        p[Axle(kSuspColFront, axle)] = 0.2f;
        p[Axle(kSuspResDownFront, axle)] = 0.3f;
        p[Axle(kSuspResUpFront, axle)] = 0.3f;
    }
    p[kSteerZeroPosSpeed] = 1.0f;
    p[kSteerZeroPosSpeedSS] = 30.0f;
    p[kSteerZeroPosSpeedSSM] = 1.0f;
    p[kSteeringModeSpeed] = 10.0f;
    p[kSteeringModeBlockWhenBraking] = 1.0f;
    p[kDiffRatio] = 3.75f;
    p[kTorDist] = 0.5f;
    p[kTorDist2] = 1.0f;
    p[kTorDist3] = 0.5f;
    p[kGearAutoFirstUp] = 2000.0f;
    p[kGearAutoFirstDown] = 1000.0f;
    p[kGearAutoUp] = 6000.0f;
    p[kGearAutoDown] = 3400.0f;
    p[kGearBack] = 1.0f;
    p[kGearFront] = 5.0f;
    const float front[7] = {4.4f, 2.9f, 2.1f, 1.6f, 1.25f, 1.0f, 0.9f};
    // The tables lie at consecutive ids, so the first id plus g is the slot of entry g. The
    // minimums rise by 3 each time, from 0 to 18. All seven slots are filled although kGearFront
    // is 5, so raising it to 7 meets no zero ratio.
    for (int g = 0; g < 7; ++g) {
        p[kGearFront1Ratio + g] = front[g];
        p[kGearAutoFront1Min + g] = 3.0f * g;
    }
    // Three slots with ratios 4, 3, 2 and minimums 0, 3, 6; the ratios are positive here too.
    for (int g = 0; g < 3; ++g) {
        p[kGearBack1Ratio + g] = 4.0f - g;
        p[kGearAutoBack1Min + g] = 3.0f * g;
    }
    p[kEngineMinRph] = 1000.0f;
    p[kEngineMaxRph] = 7000.0f;
    p[kEngineTorqueInertia] = 1000.0f;
    p[kEngineTorqueMax] = 2500.0f;
    p[kEngineTorqueStart] = 1000.0f;
    p[kEngineTorqueEnd] = 1800.0f;
    p[kEngineTorqueStartRph] = 2500.0f;
    p[kEngineTorqueEndRph] = 5500.0f;
    p[kCDrag] = 0.3f;
    p[kCRolling] = 0.5f;
    p[kSuspReactType] = 1.0f;
    p[kSuspReactTypeSpeed] = 3.0f;
    p[kSuspReactTypeSpeedUp] = 3.0f;
    p[kBrakeSpeed] = 1.0f;
    p[kBrakeHandSpeed] = 2.0f;
    p[kBrakeHandScale] = 1.0f;
    p[kClutchNeutralOn] = 0.005f;
    p[kClutchNeutralOff] = 0.1f;
    p[kClutchOn] = 0.1f;
    p[kClutchOff] = 0.2f;
    p[kFricStatic] = 1.0f;
    p[kFricDynamic] = 0.9f;
    p[kFricBackScale] = 1.0f;
    p[kFricFrontScaleWhenHandbrake] = 1.0f;
    p[kFricBackScaleWhenHandbrake] = 0.5f;
    p[kFricScaleWhenHandbrakeSS] = 5.0f;
    p[kFricScaleWhenHandbrakeSpeed] = 2.0f;
    p[kFricDynamicSideScale] = 1.0f;
    p[kFricViscous] = 0.0f;
    p[kFricStribeckVelocity] = 0.5f;
    p[kFricStribeckParam] = 1.0f;
    p[kFricSpeedInfluenceLevel] = 1.0f;
    p[kFricSpeedInfluence] = 50.0f;
    p[kParamsM] = 1200.0f;
    p[kParamsBitXX] = 1.2f;
    p[kParamsBitYY] = 0.6f;
    p[kParamsBitZZ] = 1.6f;
    p[kDamageAmount] = 1.0f;
    p[kDamageInfluenceTorque] = 1.0f;
    p[kDamageInfluenceTurboTorque] = 1.0f;
    p[kTurboMul] = 3.0f;
    p[kTurboFricStatic] = 1.0f;
    p[kTurboFricDynamic] = 1.0f;
    p[kBodyFricStatic] = 0.5f;
    p[kBodyFricDynamic] = 0.4f;
    p[kBodyFricVertScale] = 1.0f;
    p[kSoundGearChangeDelay] = 0.5f;
    return p;
}
