// YCar's weapons: the armament (start counts, limits, cycling, the rules
// that allow a shot, turbo requests) and the launch (mounts, aim with lead
// and drop, the bomb's lob, the spread cone, recoil, the electric beam and
// the shots in flight).

#include "vehicles/YCar.h"

#include <algorithm>
#include <cmath>

#include "core/YMath.h"
#include "core/YVec3.h"
#include "fx/YGameParams.h"
#include "fx/YParticleEmitter.h"
#include "scene/YSceneNode.h"
#include "vehicles/YProjectile.h"
#include "vehicles/YProjectileKinds.h"
#include "vehicles/YWeaponHost.h"

namespace {

using namespace carp;

constexpr int32_t kMaxIds[kAmmoKinds] = {kGunMax, kRocketMax, kAutoRocketMax, kBombMax, kElectricMax};
// Shots per second for each kind; CanFire turns them into the wait between shots.
constexpr int32_t kCpsIds[kAmmoKinds] = {kGunCps, kRocketCps, kAutoRocketCps, kBombCps, kElectricCps};
// Spread for a target straight ahead. LaunchFromPoint blends from the wide value to this one by
// HeadingShare. Four entries are enough because the electric weapon launches no projectile.
constexpr int32_t kNarrowIds[4] = {kGunVar, kRocketVar, kAutoRocketVar, kBombVar};
constexpr int32_t kWideIds[4] = {kGunVarMax, kRocketVarMax, kAutoRocketVarMax, kBombVarMax};
constexpr int32_t kColourA[4] = {kGunColorAR, kRocketColorAR, kAutoRocketColorAR, kGunColorBR};
constexpr int32_t kColourB[4] = {kGunColorBR, kRocketColorBR, kAutoRocketColorBR, kRibbonColorAR};
constexpr int32_t kTargetAngleIds[4] = {kGpGunTargetAngle, kGpRocketTargetAngle, kGpAutoRocketTargetAngle,
                                        kGpBombTargetAngle};
// The cycle runs 0, 2, 3, 5, 6 and back to 0, and kPrev walks it in reverse. Ids 1 and 4 have an
// exit into the cycle, but no entry leads to them.
constexpr int32_t kNext[kWeaponCount] = {2, 2, 3, 5, 5, 6, 0};
constexpr int32_t kPrev[kWeaponCount] = {6, 0, 0, 2, 3, 3, 5};
constexpr int32_t kPreference[5] = {2, 3, 0, 5, 6};
constexpr float kDegToRad = kWeaponPi / 180.0f;

/// Column c of a row-major 3x3.
void Column(const float R[9], int c, float out[3]) { out[0] = R[c], out[1] = R[3 + c], out[2] = R[6 + c]; }

/// M = columns (v, a, w) with w = a x up and v = a x w, normalised.
void AimFrame(const float a[3], const float up[3], float M[9])
{
    // For an aim of (0,1,0) and up (0,0,1), w is (1,0,0) and v is (0,0,-1). The aim sits in column
    // 1, as forward does in the car's rotation, but the other two axes are a quarter turn round
    // from the car's.
    float w[3], v[3];
    yvec3::Cross(a, up, w);
    yvec3::FastNormalize(w);
    yvec3::Cross(a, w, v);
    yvec3::FastNormalize(v);
    for (int r = 0; r < 3; ++r) {
        M[3 * r] = v[r];
        M[3 * r + 1] = a[r];
        M[3 * r + 2] = w[r];
    }
}

/// The heading share b: 1 straight ahead, 0 at or beyond the target angle.
float HeadingShare(const float forward[3], const float a[3], float angleDeg)
{
    const float c = std::cos(angleDeg * kDegToRad);
    // A target angle of zero would make the division below 0 / 0.
    if (c == 1.0f)
        return 1.0f;
    const float d = forward[0] * a[0] + forward[1] * a[1] + forward[2] * a[2];
    // Linear in the cosine, not in the angle: with a 60 degree limit c is 0.5, so a heading whose
    // cosine is 0.75 gives a share of 0.5.
    return std::clamp((d - c) / (1.0f - c), 0.0f, 1.0f);
}

}  // namespace

// Singular, then plural; ShowWeaponName uses the plural.
const char* const YCar::kAmmoNames[kAmmoKinds][2] = {
    {"MISSILE", "MISSILES"}, {"ROCKET", "ROCKETS"}, {"S.V.M.", "S.V.M."}, {"BOMB", "BOMBS"}, {"Energy", "Energy"}};

// A negative mission value means "not set" and falls back to the car's own parameter. Zero is a
// real limit, and CanFire treats it as a weapon the mission does not allow.
float YCar::AmmoLimit(int32_t k) const
{
    const float m = weaponHost ? weaponHost->Mission().carMax[k] : -1.0f;
    return m >= 0.0f ? m : carParams[kMaxIds[k]];
}

void YCar::SetupWeapons()
{
    if (!weaponHost)
        return;
    const YWeaponMission& m = weaponHost->Mission();
    // Turbo follows the same convention: a negative car value defers to the level's start amount
    // or the car's own maximum.
    const float start = m.carTurboStart >= 0.0f ? m.carTurboStart : m.levelTurbo;
    const float limit = m.carTurboMax >= 0.0f ? m.carTurboMax : carParams[kTurboAmount];
    race.turboTimeLeft = std::min(start, limit);
    race.turbo = 0;
    for (int k = 0; k < kAmmoKinds; ++k) {
        // The start count is cut to whole rounds before the limit is applied: a start of 5.7 gives
        // 5 under a limit of 8, and 4 under a limit of 4.
        const float c = std::trunc(m.carStart[k] >= 0.0f ? m.carStart[k] : m.levelStart[k]);
        const float l = AmmoLimit(k);
        ammo[k].count = static_cast<int32_t>(c < l ? c : l);
        ammo[k].lastShot = 0.0f;
    }
    // SelectFirstWeapon leaves the current weapon alone when nothing is loaded, so the fallback
    // has to be set first.
    currentWeapon = 0;
    SelectFirstWeapon();
}

// Takes the first weapon in kPreference that has both rounds and a positive limit. With none,
// currentWeapon is unchanged, which is why callers reset it to 0 beforehand.
void YCar::SelectFirstWeapon()
{
    for (int32_t w : kPreference) {
        const int32_t k = kWeaponAmmo[w];
        if (ammo[k].count > 0 && AmmoLimit(k) > 0.0f) {
            currentWeapon = w;
            return;
        }
    }
}

void YCar::ShowWeaponName()
{
    if (weaponHost && currentWeapon >= 0 && currentWeapon < kWeaponCount)
        weaponHost->ShowWeaponName(*this, kAmmoNames[kWeaponAmmo[currentWeapon]][1]);
}

// Steps to the next or previous loaded weapon. The request flags are cleared here, so one press
// moves one step even if this is called again before new input arrives.
void YCar::ChangeWeapon(uint8_t* previous, uint8_t* next)
{
    // Opposite requests cancel each other.
    if (*previous && *next) {
        *previous = *next = 0;
        return;
    }
    if (!*previous && !*next)
        return;
    const int32_t* order = *previous ? kPrev : kNext;
    *previous = *next = 0;
    // Keeps the table lookup in range whatever the current id is.
    const int32_t from = std::clamp(currentWeapon, 0, kWeaponCount - 1);
    // At most the five car weapons (a turret id never comes back round).
    int32_t w = order[from];
    // From weapon 2 going forward this tries 3, 5, 6 and 0, then ends on meeting 2 again. Empty or
    // disallowed kinds are passed over.
    for (int i = 0; i < 5 && w != from; ++i, w = order[w]) {
        const int32_t k = kWeaponAmmo[w];
        if (ammo[k].count > 0 && AmmoLimit(k) != 0.0f) {
            currentWeapon = w;
            ShowWeaponName();
            return;
        }
    }
    // Reached only when no other weapon could be chosen, so the hint explains why nothing changed.
    if (!weaponHost || !weaponHost->TutorHintDue(*this, kHintWeaponChange))
        return;
    int n = 0;
    // Counts the kinds the mission allows, loaded or not, to tell "only one type" from "not enough
    // ammunition".
    for (int32_t w : {6, 0, 2, 3, 5})
        if (AmmoLimit(kWeaponAmmo[w]) > 0.0f)
            ++n;
    weaponHost->ShowTutorHint(*this, kHintWeaponChange,
                              n == 0   ? "Your car is unarmed in that mission"
                              : n == 1 ? "You cannot change weapon - you have only one type in that mission"
                                       : "To select different weapon you need to have more ammunition. Pick "
                                         "items to gather them");
}

// Returns 1 if the shot may go ahead. The checks run from the general ones to those of the single
// weapon, and the first failure decides the hint. A refusal without text is silent, and a hint
// appears only when the host says it is due.
int32_t YCar::CanFire(int32_t weapon)
{
    if (!weaponHost || weapon < 0 || weapon >= kWeaponCount)
        return 0;
    auto refuse = [this](const char* hint) {
        if (hint && weaponHost->TutorHintDue(*this, kHintRefusedShot))
            weaponHost->ShowTutorHint(*this, kHintRefusedShot, hint);
        return 0;
    };
    if (state.rot[8] < 0.0f)  // the third component of the up axis
        return refuse("You cannot fire when you are upside down");
    if (rescue.outOfPlay)
        return refuse(nullptr);
    const int32_t k = kWeaponAmmo[weapon];
    if (AmmoLimit(k) == 0.0f)
        return refuse("You do not have weapons in that mission");
    if (ammo[k].count <= 0)
        return refuse("You do not have ammo - try to pick ammo items");
    // Elapsed time multiplied by shots per second must reach 1: at 4 shots per second the wait is
    // 0.25 seconds.
    if ((weaponHost->GameTime() - ammo[k].lastShot) * carParams[kCpsIds[k]] < 1.0f)
        return refuse(nullptr);
    switch (weapon) {
    case kWeaponGun:
    case kWeaponRocket:
    case kWeaponBomb:
        return 1;
    case kWeaponAutoRocket:
        return targetCount > 0 ? 1 : refuse("Auto-rockets can only be launched when the target can be reached");
    case kWeaponElectric:
        if (targetCount <= 0)
            return refuse("There are no targets available for electric weapons");
        // The car's own previous beam has to run out completely before another can start.
        if (stabilizer.beamTimeLeft != 0.0f)
            return refuse("Electro weapons have to be recharched");
        // A car held in another car's active beam cannot answer with its own, so the host's cars
        // are searched for one aimed here.
        for (int32_t i = 0, n = weaponHost->CarCount(); i < n; ++i) {
            const YCar* c = weaponHost->CarAt(i);
            if (c && c != this && c->stabilizer.beamTimeLeft > 0.0f && c->stabilizer.beamTarget == this)
                return refuse("Your electro weapons is blocked by electric shock made by your opponent");
        }
        return 1;
    default:
        return refuse(nullptr);
    }
}

// The fire flag is read but not cleared, so holding it fires again as soon as CanFire allows.
void YCar::FireCurrentWeapon(const uint8_t* fire)
{
    if (*fire && CanFire(currentWeapon))
        FireWeapon(currentWeapon);
}

// Makes no checks of its own. The handlers use weaponHost directly and expect CanFire to have
// passed first.
void YCar::FireWeapon(int32_t weapon)
{
    switch (weapon) {
    case kWeaponGun:
        FireGun();
        break;
    case kWeaponRocket:
        FireRocket();
        break;
    case kWeaponAutoRocket:
        FireAutoRocket();
        break;
    case kWeaponBomb:
        FireBomb();
        break;
    case kWeaponElectric:
        FireElectric();
        break;
    default:
        break;
    }
    const float now = weaponHost ? weaponHost->GameTime() : 0.0f;
    // All kinds are stamped, not only the one fired, so changing weapon does not get round the
    // wait between shots.
    for (YCarAmmo& a : ammo)
        a.lastShot = now;
}

// The turbo state is set afresh on each call, so releasing the button or running out of time turns
// it off. The hint text depends on whether the level has items to pick up.
void YCar::RequestTurbo(const uint8_t* turbo)
{
    race.turbo = (*turbo && race.turboTimeLeft > 0.0f) ? 1 : 0;
    if (*turbo && race.turboTimeLeft == 0.0f && weaponHost && weaponHost->TutorHintDue(*this, kHintTurbo))
        weaponHost->ShowTutorHint(*this, kHintTurbo,
                                  weaponHost->Mission().levelTurboItems > 1
                                      ? "You do not have turbo available. Please pick Turbo Items"
                                      : "There is no turbo available in that mision");
}

// ---------------------------------------------------------------------------
// Launch

YProjectile* YCar::LaunchFromPoint(int32_t weapon, const float mount[3])
{
    // The host must exist here; CanFire has already refused a car without one.
    YWeaponHost& h = *weaponHost;
    const int32_t k = kWeaponAmmo[weapon];
    // Each mount spends one unit: with an odd count the last shot fires
    // from one mount only, and the count never goes below 0.
    if (ammo[k].count <= 0)
        return nullptr;
    const float* g = h.GameValues();
    const YWeaponMission& m = h.Mission();
    const float* R = state.rot;
    float P[3];
    // Carries the mount point from the car's axes into world space.
    for (int r = 0; r < 3; ++r)
        P[r] = state.pos[r] + R[3 * r] * mount[0] + R[3 * r + 1] * mount[1] + R[3 * r + 2] * mount[2];
    const float* p = carParams.data();
    const float* colA = p + kColourA[k];
    const float* colB = p + kColourB[k];
    // The wide spread and the car's own rotation are the defaults, so a shot without a target
    // flies straight ahead at its least accurate.
    float spread = p[kWideIds[k]];
    float M[9];
    std::copy(R, R + 9, M);
    float forward[3], up[3];
    Column(R, 1, forward);
    Column(R, 2, up);
    YEntity* target = Target();

    // Lead: four evaluations of the flight time to the moving target.
    auto lead = [&](float speed, float share, float D[3], float& t) {
        float T[3];
        YAutoRocket::TargetPoint(*target, T);
        // The aim uses the target's velocity relative to the car, less the share of the car's
        // speed set for the weapon. A target that is not a car counts as standing still.
        float V[3] = {-share * state.vel[0], -share * state.vel[1], -share * state.vel[2]};
        if (target->IsKindOf(YCar::kTypeId))
            for (int i = 0; i < 3; ++i)
                V[i] += static_cast<YCar*>(target)->state.vel[i];
        const float T0[3] = {T[0] - P[0], T[1] - P[1], T[2] - P[2]};
        // The first guess ignores movement. With the car at rest, a shot speed of 100 and a target
        // 100 ahead receding at 10, t starts at 1. The next D is 113.3 and t 1.133, then D is
        // about 115.1, so the value settles quickly.
        t = yvec3::FastLength(T0) / speed;
        for (int n = 0; n < 4; ++n) {
            for (int i = 0; i < 3; ++i)
                D[i] = T[i] + V[i] * t * 1.33f - P[i];
            t = yvec3::FastLength(D) / speed;
        }
    };

    if ((weapon == kWeaponGun || weapon == kWeaponRocket) && target) {
        const float speed = g[weaponids::kSpeed[weapon]];
        float D[3], t;
        lead(speed, g[weaponids::kSpeedFromCar[weapon]], D, t);
        const float len = yvec3::FastLength(D);
        const float q = weapon == kWeaponGun ? 8.0f : 2.0f;
        // Raises the aim to make up for the fall during flight: after half a second that is 1 unit
        // for the gun and 0.25 for the rocket.
        D[2] += 0.5f * q * t * t;
        const float a[3] = {D[0] / len, D[1] / len, D[2] / len};
        AimFrame(a, up, M);
        const float b = HeadingShare(forward, a, g[kTargetAngleIds[k]]);
        // Blends wide to narrow by heading, then widens by catchUp: the last factor is 1 when
        // catchUp is 1, 3.5 at 0.5 and 6 at 0.
        spread = (p[kWideIds[k]] + (p[kNarrowIds[k]] - p[kWideIds[k]]) * b) * m.scaleVar[k] * (6.0f - 5.0f * catchUp);
    } else if (weapon == kWeaponBomb && target) {
        float D[3], t;
        lead(g[kGpBombSpeed], g[kGpBombSpeedFromCar], D, t);
        const float dist = yvec3::FastLength(D);
        // The height the bomb would fall in time t, added to the aim so that it arrives on target:
        // 20 units for a 2 second flight under a gravity of -10.
        float hgt = 0.5f * (-h.Gravity()) * t * t;
        if (target->IsKindOf(11))
            hgt -= 3.0f;
        const float lo = std::tan((g[kGpBombAngle] - g[kGpBombAngle2]) * kDegToRad) * dist;
        const float hi = std::tan((g[kGpBombAngle] + g[kGpBombAngle2]) * kDegToRad) * dist;
        // Holds the lob between two elevation angles. With 30 and 15 degrees and a distance of
        // 100, the height stays between about 26.8 and 100.
        hgt = std::clamp(hgt, lo, hi);
        float a[3] = {D[0], D[1], D[2] + hgt};
        yvec3::FastNormalize(a);
        AimFrame(a, up, M);
        const float b = HeadingShare(forward, a, g[kGpBombTargetAngle]);
        spread = (p[kBombVarMax] + (p[kBombVar] - p[kBombVarMax]) * b) * m.scaleVar[3];
    } else if (weapon == kWeaponBomb) {
        // Lobbed: R x Rx(+18 degrees).
        const float c = std::cos(0.1f * kWeaponPi), s = std::sin(0.1f * kWeaponPi);
        // Turns forward towards up about the car's side axis, so column 0 keeps its value.
        for (int r = 0; r < 3; ++r) {
            M[3 * r + 1] = R[3 * r + 1] * c + R[3 * r + 2] * s;
            M[3 * r + 2] = -R[3 * r + 1] * s + R[3 * r + 2] * c;
        }
        spread = p[kBombVarMax];
    }

    YProjectile* shot = YProjectile::Launch(h, weapon, M, P, state.vel, spread, colA, colB);
    // Noted so that RateTarget can count damage still on its way. Gun shots are left out.
    if (weapon != kWeaponGun && target)
        AddPendingShot(weapon, shot, target);
    --ammo[k].count;
    // The shot carries the id of the car that fired it.
    if (shot)
        shot->id = id;
    // The last round switches to another loaded weapon at once. The second mount of a pair still
    // gets the old weapon as its argument, finds the count at 0 and returns null.
    if (ammo[k].count == 0) {
        const int32_t fired = currentWeapon;
        currentWeapon = 0;
        SelectFirstWeapon();
        if (currentWeapon != fired)
            ShowWeaponName();
    }
    return shot;
}

// Fires the mounts that belong to the weapon. Either entry of out may stay null, so callers must
// test both.
void YCar::LaunchWeapon(int32_t weapon, YProjectile* out[2])
{
    out[0] = out[1] = nullptr;
    const int32_t k = kWeaponAmmo[weapon];
    if (k == kAmmoGun) {
        // The right mount goes first, so it gets the round when only one is left.
        out[0] = LaunchFromPoint(weapon, launchPoints[kLaunchRightGun]);
        out[1] = LaunchFromPoint(weapon, launchPoints[kLaunchLeftGun]);
        const float* R = state.rot;
        // Recoil acts against the forward axis and is added once for each gun mount.
        const float F[3] = {-1000.0f * weaponHost->GameValues()[kGpFireForce] * R[1],
                            -1000.0f * weaponHost->GameValues()[kGpFireForce] * R[4],
                            -1000.0f * weaponHost->GameValues()[kGpFireForce] * R[7]};
        for (int32_t mount : {kLaunchLeftGun, kLaunchRightGun}) {
            if (rescue.modelVisible)
                for (YEffect* e : {model.gunFire[mount], model.bullets[mount]})
                    if (e && e->IsA(kClassParticleSystem))
                        static_cast<YParticleSystem*>(e)->shape.rate = 10.0f;
            const float* q = launchPoints[mount];
            // The lever arm from the car's origin to the mount, in world axes. The turning effects
            // of equal offsets to left and right cancel out.
            float r[3], t[3];
            for (int i = 0; i < 3; ++i)
                r[i] = R[3 * i] * q[0] + R[3 * i + 1] * q[1] + R[3 * i + 2] * q[2];
            yvec3::Cross(r, F, t);
            for (int i = 0; i < 3; ++i) {
                force[i] += F[i];
                torque[i] += 50.0f * t[i];
            }
        }
    } else if (k == kAmmoRocket) {
        out[0] = LaunchFromPoint(weapon, launchPoints[kLaunchRightRocket]);
        out[1] = LaunchFromPoint(weapon, launchPoints[kLaunchLeftRocket]);
    } else if (k == kAmmoAutoRocket || k == kAmmoBomb) {
        out[0] = LaunchFromPoint(weapon, launchPoints[alternate ? kLaunchRightRocket : kLaunchLeftRocket]);
        // Homing rockets and bombs leave one at a time, and this switches the side for the next.
        // Both kinds share the switch.
        alternate = 1 - alternate;
    }
    SetGunFlames();
    // Launch sound requests: 11 gun, 12 rocket, 13 homing rocket, 14 bomb.
    if (k >= kAmmoGun && k <= kAmmoBomb && (out[0] || out[1]))
        oneShotRequests[11 + k] = 1;
}

// Refreshes the muzzle flame and shell emitters from the game values. It does not start them:
// LaunchWeapon sets the emission rate when the guns fire.
void YCar::SetGunFlames()
{
    const float* g = weaponHost->GameValues();
    const float* v = state.vel;
    for (int side = 0; side < 2; ++side) {
        YEffect* fire = model.gunFire[side];
        if (fire && fire->IsA(kClassParticleEmitter)) {
            auto& e = *static_cast<YParticleEmitter*>(fire);
            e.shape.spreadX = e.shape.spreadY = g[kGpFireEmitSize];
            e.shape.speed = g[kGpFireVar];
            SetFlameParams(e.ownSet.params, g, false);
            // The car's velocity carried into the emitter node's frame.
            const float* m = model.gunFireNodes[side] ? model.gunFireNodes[side]->invWorld.m : nullptr;
            // Only the 3x3 part is used, since a velocity must not be shifted by the node's
            // position. The emit speed is added along axis 2, and without a node it is all that
            // remains.
            for (int c = 0; c < 3; ++c)
                e.shape.baseVel[c] = (c == 2 ? g[kGpFireEmitSpeed] : 0.0f) +
                                     (m ? m[c] * v[0] + m[3 + c] * v[1] + m[6 + c] * v[2] : 0.0f);
        }
        YEffect* shells = model.bullets[side];
        if (shells && shells->IsA(kClassParticleEmitter)) {
            auto& e = *static_cast<YParticleEmitter*>(shells);
            e.shape.speed = g[kGpBulletVar];
            YParticleParams& q = e.ownSet.params;
            q[kPartIntensity] = g[kGpBulletIntens];
            q[kPartSize] = g[kGpBulletSize];
            q[kPartTime] = g[kGpBulletTime];
            q[kPartTime2] = g[kGpBulletTime2];
            for (int c = 0; c < 8; ++c)
                q[kPartColorAR + c] = 1.0f;
            e.shape.baseVel[0] = e.shape.baseVel[1] = 0.0f;
            e.shape.baseVel[2] = g[kGpBulletEmitSpeed];
        }
    }
}

void YCar::FireGun()
{
    YProjectile* out[2];
    LaunchWeapon(kWeaponGun, out);
    const float* g = weaponHost->GameValues();
    for (YProjectile* p : out) {
        if (!p)
            continue;
        p->streak[0] = g[kGpGunSkraLen];
        p->streak[1] = g[kGpGunSkraWidth];
        // Shows the ribbon on a random share of shots: at a setting of 0.25, byte values 0 to 63
        // pass, which is 64 out of 256.
        if (p->ribbonNode)
            p->ribbonNode->ShowSubtree(static_cast<float>(weaponHost->RuntimeRand() & 0xFF) / 255.0f < g[kGpGunLight]);
        if (p->IsKindOf(YMissile::kTypeId))
            static_cast<YMissile*>(p)->turret = 0;
    }
    // A burst in which neither mount launched makes no sound.
    if (out[0] || out[1])
        gunFireSound = 1;
}

// Aim, spread and ammunition are all settled in the launch, so the returned shots need no further
// setup.
void YCar::FireRocket()
{
    YProjectile* out[2];
    LaunchWeapon(kWeaponRocket, out);
}

void YCar::FireAutoRocket()
{
    YProjectile* out[2];
    LaunchWeapon(kWeaponAutoRocket, out);
    YEntity* target = Target();
    for (YProjectile* p : out) {
        if (!p || !p->IsKindOf(YAutoRocket::kTypeId))
            continue;
        YAutoRocket& r = static_cast<YAutoRocket&>(*p);
        // A lower catchUp weakens the homing in proportion.
        r.aim = weaponHost->GameValues()[kGpAutoRocketAim] * catchUp;
        r.target = target;
        r.turnWeight = 0.0f;
        r.turret = 0;
        if (r.ribbonNode)
            r.ribbonNode->ShowSubtree(true);
        // Tracking starts from the target's present position rather than from whatever the field
        // held before.
        if (target)
            YAutoRocket::TargetPoint(*target, r.tracked);
    }
}

void YCar::FireBomb()
{
    YProjectile* out[2];
    LaunchWeapon(kWeaponBomb, out);
}

// There is no projectile: the beam lives in the stabilizer state. CanFire reads the same fields,
// both to wait for this beam to end and to block the car it is aimed at.
void YCar::FireElectric()
{
    stabilizer.beamTarget = Target();
    stabilizer.beamTimeLeft = weaponHost->GameValues()[kGpElectricTime];
    if (stabilizer.beamNode)
        stabilizer.beamNode->ShowSubtree(true);
    // Unlike a launch, running out here does not change the current weapon; CanFire refuses the
    // next attempt instead.
    if (ammo[kAmmoElectric].count > 0)
        --ammo[kAmmoElectric].count;
}

// Reuses the slot with the smallest time. Cleared slots hold 0 and so go first; when all are taken
// the oldest shot is forgotten. With times 12, 0 and 9 the second slot is used.
void YCar::AddPendingShot(int32_t weapon, YProjectile* shot, YEntity* target)
{
    YPendingShot* best = &pendingShots[0];
    for (YPendingShot& s : pendingShots)
        if (s.time < best->time)
            best = &s;
    *best = {target, shot, weaponHost ? weaponHost->GameTime() : 0.0f, weapon};
}

// Frees the slot of a finished shot; one that is not listed, perhaps because its slot was reused,
// changes nothing.
void YCar::RemovePendingShot(YProjectile* shot)
{
    for (YPendingShot& s : pendingShots)
        if (s.shot == shot) {
            s.target = nullptr;
            s.shot = nullptr;
            // Zero puts this slot first in line for AddPendingShot.
            s.time = 0.0f;
            return;
        }
}

// Estimates the target's damage once the shots in flight have hit. At 0.4 with two pending shots
// worth 0.25 each after scaling, the result is 0.9. Without a host only the present damage counts.
float YCar::RateTarget(YGameEntity* target) const
{
    if (!target)
        return 0.0f;
    float r = target->damage.damage;
    if (!weaponHost)
        return r;
    const float* g = weaponHost->GameValues();
    const YWeaponMission& m = weaponHost->Mission();
    for (const YPendingShot& s : pendingShots)
        if (s.target == target && s.weapon >= 0 && s.weapon < 6)
            r += g[weaponids::kDamage[s.weapon]] * m.scaleDamage[s.weapon] * target->damage.scale;
    return r;
}
