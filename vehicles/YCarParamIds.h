#pragma once
// Ids of the car parameter block values that the drive train, the wheels
// and the chassis read (the block is 494 floats indexed by these ids; the
// descriptor table names every id). Per-axle values come as a FRONT id and
// the BACK id right after it or at a fixed distance, so AxleParam picks the
// right one for axle 0 or 1.

#include <cstdint>

namespace carp {

constexpr int32_t kBlockSize = 494;

enum Id : int32_t {
    kMagicBrakingForce = 5,
    kMagicVertForce = 6,
    kMagicVertForceAtSpeed = 7,
    kMagicColForceScale = 8,
    kMagicStabilize = 9,
    kMagicStabilizeRotation = 10,
    kMagicGroundRotation = 11,
    kMagicGroundRotationSpeed = 12,

    kMassCentreDispLong = 16,
    kMassCentreDispVert = 17,

    kSteeringModeSpeed = 21,
    kSteeringModeBlockWhenBraking = 22,
    // Steering, FRONT then BACK of each (BACK = FRONT + 1).
    kSteerMaxFront = 23,
    kSteerSpeedScaleFront = 25,
    kSteerSpeedScaleMaxFront = 27,
    kSteerSpeedFront = 29,
    kSteerSpeedSSFront = 31,
    kSteerSpeedSSMFront = 33,
    kSteerDelayFront = 35,
    kSteerDelaySSFront = 37,
    kSteerDelaySSMFront = 39,
    kSteerZeroPosSpeed = 41,
    kSteerZeroPosSpeedSS = 42,
    kSteerZeroPosSpeedSSM = 43,

    kDiffRatio = 44,
    kTorDist = 45,
    kTorDist2 = 46,
    kTorDist3 = 47,
    kGearAutoFirstUp = 48,
    kGearAutoFirstDown = 49,
    kGearAutoUp = 50,
    kGearAutoDown = 51,
    kGearAutoBack1Min = 52,   ///< .. 54 for gears 1 to 3
    kGearAutoFront1Min = 55,  ///< .. 61 for gears 1 to 7
    kGearBack = 62,
    kGearFront = 63,
    kGearBack1Ratio = 64,     ///< .. 66
    kGearFront1Ratio = 67,    ///< .. 73

    kEngineMinRph = 74,
    kEngineMaxRph = 75,
    kEngineTorqueInertia = 76,
    kEngineTorqueMax = 77,
    kEngineTorqueStart = 78,
    kEngineTorqueEnd = 79,
    kEngineTorqueStartRph = 80,
    kEngineTorqueEndRph = 81,
    kCDrag = 82,
    kCRolling = 83,

    // Suspension, FRONT then BACK of each (BACK = FRONT + 1).
    kDispWheelDownFront = 85,
    kDispWheelUpFront = 87,
    kDispWheelUpMoveFront = 89,
    kDispWheelUpMoveVisFront = 91,
    kSuspForcePosFront = 95,
    kSuspForcePosCFront = 97,
    kSuspStiffFront = 99,
    kSuspColFront = 101,
    kSuspResDownFront = 103,
    kSuspResUpFront = 105,
    kSuspReactType = 107,
    kSuspReactTypeSpeed = 108,
    kSuspReactTypeSpeedUp = 109,

    kBrakeSpeed = 116,
    kBrakeHandSpeed = 117,
    kBrakeHandScale = 118,

    kClutchNeutralOn = 169,
    kClutchNeutralOff = 170,
    kClutchOn = 171,
    kClutchOff = 172,

    kFricStatic = 173,
    kFricDynamic = 174,
    kFricBackScale = 175,
    kFricFrontScaleWhenHandbrake = 176,
    kFricBackScaleWhenHandbrake = 177,
    kFricScaleWhenHandbrakeSS = 178,
    kFricScaleWhenHandbrakeSpeed = 179,
    kFricDynamicSideScale = 180,
    kFricViscous = 181,
    kFricStribeckVelocity = 182,
    kFricStribeckParam = 183,
    kFricSpeedInfluenceLevel = 184,
    kFricSpeedInfluence = 185,

    kWheelSoftFront = 187,  ///< BACK 188

    kWheelShakeVReal = 197,

    kParamsM = 272,
    kParamsBitXX = 273,
    kParamsBitYY = 274,
    kParamsBitZZ = 275,

    kDamageAmount = 282,
    kDestructionAmount = 283,
    kDamageCollisionAmount = 284,
    kDamageInfluenceTorque = 285,
    kDamageInfluenceTurboTorque = 286,

    kTurboMul = 288,
    kTurboFricStatic = 291,
    kTurboFricDynamic = 292,
    kTurboFricViscous = 293,

    kBodyElasticy = 346,
    kBodyFricStatic = 347,
    kBodyFricDynamic = 348,
    kBodyFricVertScale = 349,

    kSoundGearChangeDelay = 357,

    kSoundRattleDamage0Volume = 467,
    kSoundRattleDamage1Volume = 468,
    kSoundRattleDamageSS = 469,
    kSoundRattleShake0Volume = 470,
    kSoundRattleShake1Volume = 471,
    kSoundRattleShakeDamp = 472,

    kSoundCollisionVolume = 473,
    kSoundCollisionVolumeRand = 474,
    kSoundCollisionFreqRand = 475,

    kFFForceCollisionScale = 493,
};

/// The FRONT id for axle 0, the BACK id (FRONT + 1) for axle 1.
constexpr int32_t Axle(int32_t frontId, int axle) { return frontId + (axle ? 1 : 0); }

}  // namespace carp
