/*
 * Sets up and resets a car's state and derives its working values from a parameter block. The
 * constructor leaves a car with default parameters and no voices; ApplyParamBlock then does the
 * main work, in a fixed order: copy and sanitize the block, reset the drive train, cut the
 * ammunition, then set the body, centre of mass and sounds. The later steps read the member block,
 * not the argument, so the same path serves a new block and a repeat of the current one. The
 * mission values must be set beforehand, since limits and damage scales use them.
 */
#include "vehicles/YCar.h"

#include <cmath>
#include <cstring>

#include "audio/YSound.h"
#include "core/YStr.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCarDesc.h"
#include "vehicles/YCarViewLink.h"
#include "vehicles/YPhysicsHost.h"

void MatrixToQuaternion(const float r[9], float q[4])
{
    const float trace = r[0] + r[4] + r[8];
    if (trace > 0.0f) {
        const float w = 0.5f * std::sqrt(trace + 1.0f);
        // This is 1 / (4w). A quarter turn about z has trace 1, so w = 0.7071, f = 0.3536 and z =
        // 2 * f = 0.7071.
        const float f = 0.25f / w;
        q[0] = (r[7] - r[5]) * f;
        q[1] = (r[2] - r[6]) * f;
        q[2] = (r[3] - r[1]) * f;
        q[3] = w;
        return;
    }
    // The largest diagonal element i, then j and k in the order 1, 2, 0.
    static constexpr int kNext[3] = {1, 2, 0};
    int i = 0;
    if (r[4] > r[0])
        i = 1;
    // r[4 * i] is the diagonal element i; on a tie the lower index stays.
    if (r[8] > r[4 * i])
        i = 2;
    const int j = kNext[i];
    const int k = kNext[j];
    auto at = [r](int row, int col) { return r[3 * row + col]; };
    // The square root's argument is >= 1 for a rotation; kept >= 0 for
    // matrices that are not quite one.
    const float s = std::sqrt(std::fmax(at(i, i) - at(j, j) - at(k, k) + 1.0f, 0.0f));
    // For a half turn about x the diagonal is 1, -1, -1, so s = 2 and q[0] = 1, with the other
    // parts 0.
    q[i] = 0.5f * s;
    const float f = s != 0.0f ? 0.5f / s : 0.0f;
    q[3] = (at(k, j) - at(j, k)) * f;
    q[j] = (at(j, i) + at(i, j)) * f;
    q[k] = (at(k, i) + at(i, k)) * f;
}

YCar::YCar(YPhysicsHost* app_) : YRigidBody(app_)
{
    // The voice arrays have no initializers in the class, so they must be filled before anything
    // reads a handle.
    for (uint32_t& v : voices)
        v = kNoVoice;
    for (uint32_t& v : oneShotVoices)
        v = kNoVoice;
    // These values hold until ApplyParamBlock replaces them from the block.
    params.mass = 1200.0f;
    const float inertia[3] = {1.0f, 0.8f, 1.6f};
    std::memcpy(params.inertia, inertia, sizeof inertia);
    UpdateMassProps();
    carp::SetDefaults(carParams.data());
    ResetGauges();
    damage.damage = 0.0f;
}

YCar::~YCar()
{
    // The view link is not owned, so it is told to drop the car rather than deleted.
    if (viewLink)
        viewLink->ForgetCar();
    FreeOwnedString(&driver.name);
    FreeOwnedString(&rulesName);
}

bool YCar::IsReady() const
{
    if (!node)
        return false;
    for (const YSceneNode* w : wheelNodes)
        if (!w)
            return false;
    return true;
}

bool YCar::ShadowClip(float* min, float* max) const
{
    // Either pointer may be null when the caller wants just one limit.
    if (min)
        *min = carParams[carp::kShadowClipMin];
    if (max)
        *max = carParams[carp::kShadowClipMax];
    return true;
}

void YCar::ResetGauges()
{
    // Fresh objects bring back the class defaults, which are not all zero: direction and the
    // follower's first flag return to 1.
    gauges = YCarGauges{};
    follower = YCarFollower{};
}

void YCar::ResetRaceState()
{
    YDriveTrain& d = drive;
    // Read from the block, so a new block must be in place before this runs.
    d.rpm = carParams[carp::kEngineMinRph];
    d.direction = 1;
    d.frontWheelAngle = d.backWheelAngle = 0.0f;
    d.lastGear = d.gear = d.targetGear = 0;
    d.gearSoundRequest = 0;
    d.changeStart = d.lastGearSoundTime = 0.0f;
    d.engineLoad = d.engineTorque = d.clutch = 0.0f;
    d.wheelTorque = d.wheelSpeed = d.throttle = 0.0f;
    d.frontBrake = d.backBrake = d.handbrake = d.handbrakeFriction = 0.0f;
    d.handbrakePressed = 0;
    d.offThrottle = 0.0f;
    d.driftMarker = d.airborne = d.electricFiring = 0;
    d.hitByCarTime = d.hitByStationTime = -100.0f;  // far in the past
    // Only the running flag is cleared here; the turbo time left, the score and the race state
    // stay.
    race.turbo = 0;
    jumpWords[0] = jumpWords[1] = 0;
    stabilizer.strength = 0.0f;
    std::memset(landingBytes, 0, sizeof landingBytes);
    landingWord = 0;
    stabilizerFactor = 1.0f;
}

void YCar::ClearSteeringAndBrakeRamps()
{
    // Gear, engine speed and throttle are left as they are.
    YDriveTrain& d = drive;
    for (int a = 0; a < 2; ++a)
        d.steerAngle[a] = d.steerRate[a] = 0.0f;
    d.frontWheelAngle = d.backWheelAngle = 0.0f;
    d.frontBrake = d.backBrake = d.handbrake = d.handbrakeFriction = 0.0f;
}

void YCar::ApplyParams(const YCarDesc* desc) { ApplyParamBlock(desc ? &desc->params : nullptr); }

void YCar::ApplyParamBlock(const YCarParams* block)
{
    using namespace carp;
    if (block)
        carParams = *block;
    // Runs on a repeated block too, and before any value is used below.
    Sanitize(carParams.data());
    ResetRaceState();

    // Ammunition: a count above the limit is cut down to it.
    static constexpr int32_t kMaxIds[kAmmoKinds] = {kGunMax, kRocketMax, kAutoRocketMax, kBombMax, kElectricMax};
    // kMaxIds must follow the order of YAmmoKind. A mission limit of 0 or more replaces the car's
    // own, so 0 allows none: with mission 5 and car 8, a count of 7 becomes 5. Counts are never
    // raised, and a fractional limit is cut to a whole number.
    for (int k = 0; k < kAmmoKinds; ++k) {
        const float limit = mission.carMax[k] >= 0.0f ? mission.carMax[k] : carParams[kMaxIds[k]];
        if (static_cast<float>(ammo[k].count) >= limit)
            ammo[k].count = static_cast<int32_t>(limit);
    }

    ResetGauges();

    // The body.
    damage.scale = mission.damageScale * carParams[kDamageAmount];
    params.elasticity = carParams[kBodyElasticy];
    params.friction = carParams[kBodyFricDynamic];
    staticFriction = carParams[kBodyFricStatic];
    params.damageFactor = mission.collisionDamageScale * carParams[kDamageCollisionAmount];
    params.mass = carParams[kParamsM];
    params.inertia[0] = carParams[kParamsBitXX];
    params.inertia[1] = carParams[kParamsBitYY];
    params.inertia[2] = carParams[kParamsBitZZ];
    // Must follow the writes to mass and inertia.
    UpdateMassProps();

    // Centre of mass: the body moves by -D (world axes), the model and the
    // car-frame points by +D, so the car stays where it was.
    const float target[3] = {0.0f, -carParams[kMassCentreDispLong], -carParams[kMassCentreDispVert]};
    // Only the change since the last applied offset is used, so applying the same block twice
    // moves nothing. From offset 0, a vertical displacement of 0.2 gives d[2] = -0.2: an upright
    // body rises by 0.2 and its parts drop by 0.2.
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = target[k] - massCentreOffset[k];
    if (d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f) {
        // d is in the car frame; the row-major rotation takes it to world axes before it is
        // subtracted.
        const float* R = state.rot;
        for (int k = 0; k < 3; ++k)
            state.pos[k] -= R[3 * k] * d[0] + R[3 * k + 1] * d[1] + R[3 * k + 2] * d[2];
        if (node) {
            // Direct children suffice, because deeper nodes are placed relative to their parents.
            for (YSceneNode* c = node->firstChild; c; c = c->nextSibling)
                for (int k = 0; k < 3; ++k)
                    c->local.m[9 + k] += d[k];
        }
        for (YWheelMount& m : mounts) {
            for (int k = 0; k < 3; ++k) {
                m.restPoint[k] += d[k];
                m.contactPoint[k] += d[k];
                m.restMatrix[9 + k] += d[k];
            }
        }
        for (int s = 0; s < 4; ++s)
            if (model.suspensionNodes[s])
                for (int k = 0; k < 3; ++k)
                    model.suspensionRest[s][k] += d[k];
        for (int p = kLaunchLeftGun; p <= kLaunchRightRocket; ++p)
            for (int k = 0; k < 3; ++k)
                launchPoints[p][k] += d[k];
        // Storing the target itself, rather than adding d, keeps rounding errors from building up.
        std::memcpy(massCentreOffset, target, sizeof target);
    }

    // Rattle voice.
    YSound* sound = app ? app->Sound() : nullptr;
    uint32_t& rattleVoice = voices[kVoiceRattle];
    const int32_t rattleType = static_cast<int32_t>(carParams[kSoundRattleType]);
    if (rattleType < 1 || rattleType > 2) {
        if (sound && rattleVoice != kNoVoice)
            sound->StopVoice(&rattleVoice);
        // Cleared even without a sound system, so no stale handle remains.
        rattleVoice = kNoVoice;
    } else {
        const int32_t id = kRattleSoundIds[rattleType - 1];
        // The low 16 bits of the handle are compared with the sound id, so a rattle of the right
        // type keeps playing, while a change from type 1 to 2 (175 to 176) restarts it.
        if (rattleVoice == kNoVoice || static_cast<int32_t>(rattleVoice & 0xFFFF) != id) {
            if (sound) {
                if (rattleVoice != kNoVoice)
                    sound->StopVoice(&rattleVoice);
                sound->Play3DSound(&rattleVoice, id, state.pos[0], state.pos[1], state.pos[2], 0.0f, 1, 0, 0, 0);
                // The new voice starts silent; the handle is checked again because the call may
                // have left none.
                if (rattleVoice != kNoVoice)
                    sound->SetVoiceVolumeByHandle(rattleVoice, 0.0f);
            }
        }
    }

    // Collision sounds: the layers that count, with running weights.
    collisionVolume = carParams[kSoundCollisionVolume];
    collisionSoundCount = 0;
    int32_t weightSum = 0;
    for (int layer = 0; layer < kCollisionSounds; ++layer) {
        const float type = carParams[kSoundCollisionAType + 3 * layer];
        const float volume = carParams[kSoundCollisionAVolume + 3 * layer];
        const float w = carParams[kSoundCollisionAWeight + 3 * layer];
        // Skipped layers leave no gap, so the valid entries are the first collisionSoundCount
        // ones.
        if (type == 0.0f || !(volume > 0.01f) || w == 0.0f)
            continue;
        // Weights become whole numbers for the running sum: 0.5 and 0.25 give 4096 and then 6144,
        // which are shares of two thirds and one third.
        weightSum += static_cast<int32_t>(w * 8192.0f);
        YCarCollisionSound& e = collisionSounds[collisionSoundCount++];
        e.soundId = kCollisionSoundBase + static_cast<int32_t>(type);
        e.volume = volume;
        e.cumulativeWeight = weightSum;
        e.lastPlayTime = 0.0f;
    }
}
