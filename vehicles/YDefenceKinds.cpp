/*
 * Runs two turrets that lead a car, turn towards it and fire, and a station that strikes a car
 * with random force and damage. Attach must succeed first, since it finds the model parts, rest
 * positions and helper points the later calls use. Update then picks the target and shoots or
 * strikes, and UpdateVisual turns the angles, recoil and target it left into node transforms.
 * Tuning is the host's game values scaled by the mission's, and damage of 1 or more stops the
 * aiming, firing and striking. The net state methods write and read the same fields in one fixed
 * order.
 */
#include "vehicles/YDefenceKinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YLog.h"
#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "core/YVec3.h"
#include "fx/YElectricBeam.h"
#include "fx/YGameParams.h"
#include "fx/YParticleEmitter.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YProjectileKinds.h"

namespace {

constexpr float kWhite[4] = {1, 1, 1, 1};

void Copy3(const float* a, float* b) { b[0] = a[0], b[1] = a[1], b[2] = a[2]; }

/// The node's world rotation in the body layout (rows and columns exchanged).
void BodyRotation(const YSceneNode& n, float R[9])
{
    // R[1] comes from m[3] and R[3] from m[1]. Both turrets hand the result to Launch as the
    // firing direction's frame.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            R[3 * r + c] = n.world.m[3 * c + r];
}

/// The node's local transform with a new rotation and translation.
void Pose(YSceneNode* n, const YMatrix34& rot, const float t[3])
{
    if (!n)
        return;
    // Elements 9 to 11 hold the translation. Starting from rot discards the node's earlier
    // rotation, so poses do not build up from frame to frame.
    YMatrix34 m = rot;
    m.m[9] = t[0], m.m[10] = t[1], m.m[11] = t[2];
    n->SetTransform(m);
}

/// The barrel set back by r along its rest's y.
void SetBack(YSceneNode* n, const float rest[3], float r)
{
    if (!n)
        return;
    // The offset counts from the rest position, not the current one, so repeated calls do not add
    // up: rest y 2 and r 0.3 give 1.7 each time. The node's own rotation is kept.
    YMatrix34 m = n->local;
    m.m[9] = rest[0], m.m[10] = rest[1] - r, m.m[11] = rest[2];
    n->SetTransform(m);
}

bool Finite(const uint8_t* p, size_t words) { return netstate::WordsFinite(p, words); }

// Reads a little-endian integer byte by byte, which works at any alignment. It leaves the cursor
// alone, so ReadNetState can check an index before it consumes anything.
int32_t GetI32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Both turrets ask this in Update and UpdateVisual; the energy station does not, so it works in
// other play states too.
bool InPlay(YWeaponHost& w) { return w.PlayState() == 4; }

/// A flame node's frame at point: its y axis along the parent's -z (sign
/// -1) or +z (+1), its z axis along the parent's +y or -y.
YMatrix34 FlameFrame(float sign, const float at[3])
{
    YMatrix34 m;
    const float rows[12] = {1, 0, 0, 0, 0, -sign, 0, sign, 0, at[0], at[1], at[2]};
    std::memcpy(m.m, rows, sizeof rows);
    return m;
}

// Called after the flames, smoke and beams have been created, so that the bounds are computed on
// the finished tree and then passed up to the parents.
void FinishBounds(YSceneNode* root)
{
    YBox box;
    root->ComputeBoundingSphere(box);
    root->UpdateBoundsUpward();
}

}  // namespace

// ---------------------------------------------------------------------------
// Gun turret

YGunTurret::YGunTurret(YPhysicsHost* app, YWeaponHost* weapons, int32_t phase) : YStaticDefence(app, weapons, phase)
{
    // A null host is accepted here and gives scale 1. Reset and Update use the host unchecked, so
    // it must be present by then.
    damage.scale = weapons ? weapons->GameValues()[kGpLauncherGunDamage] : 1.0f;
}

// The aim and the two recoil offsets keep their values; clearing recoiling is what allows the next
// shot without waiting.
void YGunTurret::Reset()
{
    lastFireTime = 0.0f;
    side = recoiling = soundPending = 0;
    damage.damage = 0.0f;
    damage.scale = weapons->GameValues()[kGpLauncherGunDamage];
}

bool YGunTurret::Attach(YSceneNode* root)
{
    if (!root) {
        YLog("weapons", "gun turret: no model");
        return false;
    }
    YSceneNode* h = root->FindByName("head");
    YSceneNode* l = root->FindByName("left");
    YSceneNode* r = root->FindByName("right");
    if (!h || !l || !r) {
        YLog("weapons", "gun turret: model \"%s\" lacks head, left or right", root->name ? root->name : "");
        return false;
    }
    // The node is attached only after the required parts were found, so a refused model leaves the
    // turret as it was. The arm may be missing.
    YEntity::AttachNode(root);
    head = h;
    arm = root->FindByName("arm");
    barrels[0] = l;
    barrels[1] = r;
    YSceneNode* la = root->FindByName("left_a");
    YSceneNode* ra = root->FindByName("right_a");
    fourBarrels = la && ra;  // a lone second barrel is ignored
    barrels[2] = fourBarrels ? la : nullptr;
    barrels[3] = fourBarrels ? ra : nullptr;
    Copy3(&head->local.m[9], headRest);
    if (arm)
        Copy3(&arm->local.m[9], armRest);
    // The rest positions are taken before anything moves. Pose and SetBack work from them for as
    // long as the model is attached.
    for (int i = 0; i < 4; ++i)
        if (barrels[i])
            Copy3(&barrels[i]->local.m[9], barrelRest[i]);
    aim = YTurretAim{};
    recoil[0] = recoil[1] = 0.0f;
    root->ExtractHelperPosition("lp", muzzle[0], false);
    root->ExtractHelperPosition("rp", muzzle[1], false);
    // The firing point is the mean of the muzzles: (-1, 4, 0) and (1, 4, 0) give (0, 4, 0). Update
    // carries this one point through the world transform of whichever barrel fires.
    for (int k = 0; k < 3; ++k)
        fireOrigin[k] = (muzzle[0][k] + muzzle[1][k]) * 0.5f;
    // Cleared first, so that a model without the second pair does not keep muzzle positions from
    // an earlier one.
    muzzle[2][0] = muzzle[2][1] = muzzle[2][2] = muzzle[3][0] = muzzle[3][1] = muzzle[3][2] = 0.0f;
    if (la)
        root->ExtractHelperPosition("lp_a", muzzle[2], false);
    if (ra)
        root->ExtractHelperPosition("rp_a", muzzle[3], false);
    if (fourBarrels) {
        // The mean of the two pair means, which weighs all four muzzles equally.
        for (int k = 0; k < 3; ++k)
            fireOrigin[k] = (fireOrigin[k] + (muzzle[2][k] + muzzle[3][k]) * 0.5f) * 0.5f;
    }
    // Muzzle flames: left, right, and the second pair whenever "left_a" is there.
    for (int i = 0; i < 4; ++i) {
        flames[i] = nullptr;
        YSceneNode* b = i < 2 ? barrels[i] : (la ? (i == 2 ? la : ra) : nullptr);
        if (b)
            flames[i] = CreateFlame(kGpLaunchGunFireEmitSize, *b, FlameFrame(-1.0f, muzzle[i]));
    }
    float smoke[3];
    if (root->ExtractHelperPosition("emiter", smoke, false)) {
        float at[3];
        // The helper point is taken as lying in the head's space and moved into the space of the
        // head's parent.
        head->local.TransformPoint(smoke, at);
        CreateDamageSmoke(at);
    }
    FinishBounds(root);
    // The parts that turn or recoil lose their valid box mark, and this must follow FinishBounds,
    // which works on the whole tree.
    for (YSceneNode* n : {head, arm, barrels[0], barrels[1], barrels[2], barrels[3]})
        if (n)
            n->flags &= ~YSceneNode::kBoxValid;
    return true;
}

// Finds the meeting point by repetition: the flight time gives a predicted car position, whose
// distance gives a better flight time. With P at the origin, the car at (0, 100, 0) moving at (10,
// 0, 0) and u = 0.01, t starts at 1, the aim moves to (13.3, 100, 0) and t becomes about 1.009.
void YGunTurret::Lead(const float P[3], const float p[3], const float v[3], float u, float z, float D[3], float& L)
{
    float d[3] = {p[0] - P[0], p[1] - P[1], p[2] - P[2]};
    float t = yvec3::FastLength(d) * u;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            d[k] = p[k] + 1.33f * v[k] * t - P[k];
        t = yvec3::FastLength(d) * u;
    }
    for (int k = 0; k < 3; ++k)
        D[k] = p[k] + 1.33f * v[k] * t - P[k];
    // L is measured before the aim is raised, so the range test in Update ignores the added
    // height. A flight time of 1 raises the aim by 4 plus z.
    L = yvec3::FastLength(D);
    t = L * u;
    D[2] += 0.5f * 8.0f * t * t + z;
}

void YGunTurret::Update(int32_t step, int32_t, int32_t, int32_t)
{
    const float* g = weapons->GameValues();
    const YWeaponMission& m = weapons->Mission();
    // Read before CheckRestore, so smoke and spread use the damage from the start of the step,
    // while the gate below reads the damage again.
    const float d = damage.damage;
    CheckRestore();
    UpdateDamageSmoke(d);
    if (InPlay(*weapons) && damage.damage < 1.0f && node) {
        const float R = m.gunDist * g[kGpLauncherGunDist1];
        YSceneNode* barrel = barrels[side];
        float P[3];
        barrel->world.TransformPoint(fireOrigin, P);
        bool found = false;
        // L stays at this huge value unless a car is chosen below. The range test therefore lets a
        // shot out only on a think step that found a target.
        float L = 1e30f;
        if (ThinkDue(step)) {
            // Without a car the target angles stay 0, and the turret heads back to its rest pose.
            aim.targetYaw = aim.targetPitch = 0.0f;
            if (YCar* car = ChooseTarget(P, R)) {
                float D[3];
                Lead(P, car->state.pos, car->state.vel, 1.0f / g[kGpLaunchGunSpeed], g[kGpLauncherGunZ], D, L);
                aim.SetTarget(D, node->world.m);
                found = true;
            }
        }
        const bool aligned = aim.Slew(m.gunSpeed, g[kGpLauncherGunSpeedHorz], g[kGpLauncherGunSpeedVert],
                                      g[kGpLauncherGunAngle], g[kGpLauncherGunTargetAngle], found);
        const float now = weapons->GameTime();
        // If the game clock has gone back, the last shot counts as fired now; otherwise the
        // elapsed time would be negative and recoil would exceed its full offset.
        if (now < lastFireTime)
            lastFireTime = now;
        // Elapsed time in shot intervals: at 4 shots per second, 0.1 s after a shot gives 0.4.
        const float e = (now - lastFireTime) * g[kGpLauncherGunCps];
        // The rate of fire is held by recoiling, which is cleared further down once e passes 1.
        // The next shot can thus come on the following step at the earliest.
        if (aligned && !recoiling && L < m.gunDist * g[kGpLauncherGunDist0]) {
            float M[9];
            BodyRotation(*barrel, M);
            // Spread runs linearly from the intact angle to the damaged one: 1 and 5 at half
            // damage give 3, before the mission's factor.
            const float spread = (g[kGpLauncherGunFireAngle] +
                                  (g[kGpLauncherGunFireAngleWhenDamaged] - g[kGpLauncherGunFireAngle]) * d) *
                                 m.gunVar;
            const float zero[3] = {};
            // Launches one projectile and marks it with the turret's id. If Launch returns null,
            // no sound or activity is recorded, but the flame and recoil outside still happen.
            auto shoot = [&](const float from[3]) {
                YProjectile* p = YProjectile::Launch(*weapons, kWeaponLaunchGun, M, from, zero, spread, kWhite, kWhite);
                if (!p)
                    return;
                p->id = id;
                if (p->IsKindOf(YMissile::kTypeId))
                    static_cast<YMissile*>(p)->turret = 1;
                p->streak[0] = g[kGpLaunchGunSkraLen];
                p->streak[1] = g[kGpLaunchGunSkraWidth];
                // The game value is the share of shots with a visible ribbon: at 0.25 the draws 0
                // to 63 out of 256 show it, and at 0 none do.
                if (p->ribbonNode)
                    p->ribbonNode->ShowSubtree(static_cast<float>(weapons->RuntimeRand() & 0xFF) / 255.0f <
                                               g[kGpLaunchGunLight]);
                soundPending = 1;
                active = 1;
                lastActiveStep = step;
            };
            shoot(P);
            FlashFlame(flames[side], kGpLaunchGunFireEmitSize);
            recoil[side] = g[kGpLauncherGunOffset];
            SetBack(barrel, barrelRest[side], recoil[side]);
            // With four barrels the partner on the same side fires in the same step, with its own
            // launch and flame.
            if (fourBarrels) {
                float P2[3];
                barrels[2 + side]->world.TransformPoint(fireOrigin, P2);
                shoot(P2);
                FlashFlame(flames[2 + side], kGpLaunchGunFireEmitSize);
                recoil[side] *= 0.5f;
                SetBack(barrels[2 + side], barrelRest[2 + side], recoil[side]);
            }
            lastFireTime = now;
            // From here on the barrel that just fired is 1 - side, which is how the recoil code
            // below and UpdateVisual find it.
            side = 1 - side;
            recoiling = 1;
            // Leaving here skips the flame decay, so a new flash is not weakened in the step that
            // lit it.
            return;
        }
        if (recoiling) {
            float t = e;
            if (t > 1.0f) {
                recoiling = 0;
                t = 1.0f;
            }
            // The barrel returns linearly: with t at 0.4 it is still 0.6 of the offset back, and
            // at 1 it is at rest.
            recoil[1 - side] = (1.0f - t) * g[kGpLauncherGunOffset];
        }
    }
    for (YParticleEmitter* f : flames)
        DecayFlame(f);
}

void YGunTurret::UpdateVisual()
{
    if (!InPlay(*weapons) || damage.damage >= 1.0f || !head)
        return;
    YMatrix34 ry, rp;
    // Positive yaw turns the head's +y towards +x, positive pitch raises it.
    ry.FromEuler(0.0f, 0.0f, aim.yaw);
    rp.FromEuler(-aim.pitch, 0.0f, 0.0f);
    if (arm) {
        Pose(arm, rp, armRest);
        Pose(head, ry, headRest);
    } else {
        // Without an arm the head takes both rotations, pitch first and then yaw, so that the
        // raised barrels swing around the upright axis.
        YMatrix34 both;
        YMatrix34::Multiply(both, ry, rp);
        Pose(head, both, headRest);
    }
    if (recoiling) {
        // Only the side that fired last is moved; the final step with t at 1 leaves its offset at
        // 0.
        const int32_t s = 1 - side;
        SetBack(barrels[s], barrelRest[s], recoil[s]);
        if (fourBarrels)
            SetBack(barrels[2 + s], barrelRest[2 + s], recoil[s]);
    }
}

void YGunTurret::UpdateSound(const YMatrix34& listener)
{
    const float* g = weapons->GameValues();
    PlayFireSound(listener, g[kGpLauncherGunSoundType], g[kGpLauncherGunSoundVolume]);
}

void YGunTurret::RegisterSounds()
{
    const float* g = weapons->GameValues();
    RegisterFireSound(g[kGpLauncherGunSoundType], g[kGpLauncherGunSoundVolume]);
}

void YGunTurret::WriteNetState(uint8_t*& c) const
{
    // Nine floats, the side and one byte make up the 41 bytes of kOwnStateBytes after the base
    // part. ReadNetState depends on this order.
    YGameEntity::WriteNetState(c);
    for (float f : {aim.yaw, aim.pitch, aim.targetYaw, aim.targetPitch, recoil[0], recoil[1], muzzle[0][0],
                    muzzle[0][1], lastFireTime})
        netstate::PutF32(c, f);
    netstate::PutU32(c, static_cast<uint32_t>(side));
    *c++ = static_cast<uint8_t>(recoiling);
}

bool YGunTurret::ReadNetState(const uint8_t*& c, size_t& left)
{
    // Size, finite floats and the side are all checked before the base reads anything, so a
    // refused message changes nothing. The own floats begin at byte 12 and the side follows at
    // byte 48.
    if (left < NetStateSize() || !Finite(c + 4, 2) || !Finite(c + 12, 9))
        return false;
    const int32_t s = GetI32(c + 12 + 36);
    if (s < 0 || s > 1)
        return false;
    // The base read moves the cursor past its part, and the fields below continue from there.
    YGameEntity::ReadNetState(c, left);
    float* fields[] = {&aim.yaw,   &aim.pitch,    &aim.targetYaw, &aim.targetPitch, &recoil[0],
                       &recoil[1], &muzzle[0][0], &muzzle[0][1],  &lastFireTime};
    for (float* f : fields)
        *f = netstate::GetF32(c);
    side = static_cast<int32_t>(netstate::GetU32(c));
    recoiling = *c++;
    left -= kOwnStateBytes;
    return true;
}

// ---------------------------------------------------------------------------
// Rocket turret

YRocketTurret::YRocketTurret(YPhysicsHost* app, YWeaponHost* weapons, int32_t phase)
    : YStaticDefence(app, weapons, phase)
{
    damage.scale = weapons ? weapons->GameValues()[kGpLauncherRocketDamage] : 1.0f;
}

void YRocketTurret::Reset()
{
    // With the time at 0, the first rocket waits until the game clock itself has passed one firing
    // interval.
    lastFireTime = 0.0f;
    tube = soundPending = 0;
    damage.damage = 0.0f;
    damage.scale = weapons->GameValues()[kGpLauncherRocketDamage];
}

bool YRocketTurret::Attach(YSceneNode* root)
{
    if (!root) {
        YLog("weapons", "rocket turret: no model");
        return false;
    }
    YSceneNode* h = root->FindByName("head");
    YSceneNode* l = root->FindByName("launcher");
    if (!h || !l) {
        YLog("weapons", "rocket turret: model \"%s\" lacks head or launcher", root->name ? root->name : "");
        return false;
    }
    YEntity::AttachNode(root);
    head = h;
    launcher = l;
    Copy3(&head->local.m[9], headRest);
    Copy3(&launcher->local.m[9], launcherRest);
    aim = YTurretAim{};
    const char* fronts[4] = {"fa", "fb", "fc", "fd"};
    for (int i = 0; i < 4; ++i)
        root->ExtractHelperPosition(fronts[i], tubes[i], false);
    const char* backs[4] = {"ba", "bb", "bc", "bd"};
    for (int i = 0; i < 4; ++i) {
        float back[3] = {};
        root->ExtractHelperPosition(backs[i], back, false);
        // Flames sit at the tube backs and share their index with the front points, so Update can
        // use tube for both.
        flames[i] = CreateFlame(kGpLaunchRocketFireEmitSize, *launcher, FlameFrame(1.0f, back));
    }
    float smoke[3];
    if (root->ExtractHelperPosition("emiter", smoke, false))
        CreateDamageSmoke(smoke);
    FinishBounds(root);
    head->flags &= ~YSceneNode::kBoxValid;
    launcher->flags &= ~YSceneNode::kBoxValid;
    return true;
}

// Solves h t^2 + w t = s for t. With w = 10, h = 5 and s = 40 the root is 30 and t is 2. Zero h
// falls back to s / w, and zero h and w together give 0; a negative term counts as a root of 0.
float YRocketTurret::FlightTime(float s, float w, float h)
{
    const float x = w * w + 4.0f * h * s;
    const float r = x > 0.0f ? FastVectorLength(x) : 0.0f;
    return h != 0.0f ? (r - w) / (2.0f * h) : (w != 0.0f ? s / w : 0.0f);
}

void YRocketTurret::Update(int32_t step, int32_t, int32_t, int32_t)
{
    const float* g = weapons->GameValues();
    const YWeaponMission& m = weapons->Mission();
    const float d = damage.damage;
    if (InPlay(*weapons) && d < 1.0f && node) {
        float P[3];
        // The shot starts at the front of the tube whose turn it is, and the target search
        // measures from the same point.
        launcher->world.TransformPoint(tubes[tube], P);
        const float R = m.rocketDist * g[kGpLauncherRocketDist1];
        bool found = false;
        float L = 1e30f;
        if (ThinkDue(step)) {
            aim.targetYaw = aim.targetPitch = 0.0f;
            if (YCar* car = ChooseTarget(P, R)) {
                const float w = g[kGpLaunchRocketSpeed], h = 0.5f * g[kGpAutoRocketAcceleration];
                const float* p = car->state.pos;
                const float* v = car->state.vel;
                float D[3] = {p[0] - P[0], p[1] - P[1], p[2] - P[2]};
                // The first time ignores the car's motion; two rounds of prediction follow. Unlike
                // a gun shot, the rocket speeds up, so time is not proportional to distance.
                float t = FlightTime(yvec3::FastLength(D), w, h);
                for (int k = 0; k < 3; ++k)
                    D[k] = p[k] + 1.33f * v[k] * t - P[k];
                t = FlightTime(yvec3::FastLength(D), w, h);
                for (int k = 0; k < 3; ++k)
                    D[k] = p[k] + 1.33f * v[k] * t - P[k];
                L = yvec3::FastLength(D);
                t = FlightTime(L, w, h);
                // L is already fixed, so the raise does not affect the range test. A flight time
                // of 2 raises the aim by 4 plus the tuning height.
                D[2] += 0.5f * 2.0f * t * t + g[kGpLauncherRocketZ];
                aim.SetTarget(D, node->world.m);
                found = true;
            }
        }
        const bool aligned = aim.Slew(m.rocketSpeed, g[kGpLauncherRocketSpeedHorz], g[kGpLauncherRocketSpeedVert],
                                      g[kGpLauncherRocketAngle], g[kGpLauncherRocketTargetAngle], found);
        const float now = weapons->GameTime();
        if (now < lastFireTime)
            lastFireTime = now;
        // As with the gun, L is in range only on a think step with a target. A rate of 0.5
        // requires more than 2 s since the last rocket.
        if (aligned && L < m.rocketDist * g[kGpLauncherRocketDist0] &&
            (now - lastFireTime) * g[kGpLauncherRocketCps] > 1.0f) {
            float M[9];
            BodyRotation(*launcher, M);
            const float spread = (g[kGpLauncherRocketFireAngle] +
                                  (g[kGpLauncherRocketFireAngleWhenDamaged] - g[kGpLauncherRocketFireAngle]) * d) *
                                 m.rocketVar;
            const float zero[3] = {};
            YProjectile* p = YProjectile::Launch(*weapons, kWeaponLaunchRocket, M, P, zero, spread, kWhite, kWhite);
            // The cast is valid only after the type check, so a null or different projectile gets
            // no turret setup and triggers no sound.
            if (p && p->IsKindOf(YAutoRocket::kTypeId)) {
                auto& r = static_cast<YAutoRocket&>(*p);
                r.turret = 1;
                r.aim = g[kGpAutoRocketAim];
                r.id = id;
                r.target = nullptr;
                soundPending = 1;
                if (r.ribbonNode)
                    r.ribbonNode->ShowSubtree(false);
                active = 1;
                lastActiveStep = step;
            }
            // Flame, firing time and tube move on even when no rocket was launched, so a failed
            // launch also costs a full interval.
            FlashFlame(flames[tube], kGpLaunchRocketFireEmitSize);
            lastFireTime = now;
            // The mask wraps the index from 3 to 0, keeping it within the four tubes.
            tube = (tube + 1) & 3;
            return;
        }
    }
    for (YParticleEmitter* f : flames)
        DecayFlame(f);
    UpdateDamageSmoke(d);
}

void YRocketTurret::UpdateVisual()
{
    if (!InPlay(*weapons) || damage.damage >= 1.0f || !head)
        return;
    YMatrix34 ry, rp;
    // Positive yaw turns the head's +y towards +x, positive pitch raises it.
    ry.FromEuler(0.0f, 0.0f, aim.yaw);
    rp.FromEuler(-aim.pitch, 0.0f, 0.0f);
    // Yaw goes to the head and pitch to the launcher, each about its own rest position.
    Pose(head, ry, headRest);
    Pose(launcher, rp, launcherRest);
}

void YRocketTurret::UpdateSound(const YMatrix34& listener)
{
    const float* g = weapons->GameValues();
    PlayFireSound(listener, g[kGpLauncherRocketSoundType], g[kGpLauncherRocketSoundVolume]);
}

void YRocketTurret::RegisterSounds()
{
    const float* g = weapons->GameValues();
    RegisterFireSound(g[kGpLauncherRocketSoundType], g[kGpLauncherRocketSoundVolume]);
}

void YRocketTurret::WriteNetState(uint8_t*& c) const
{
    YGameEntity::WriteNetState(c);
    netstate::PutF32(c, aim.yaw);
    netstate::PutF32(c, aim.pitch);
    netstate::PutF32(c, lastFireTime);
    netstate::PutU32(c, static_cast<uint32_t>(tube));
    // This zero fills the word that ReadNetState stores in reserved; it brings the own part to 20
    // bytes.
    netstate::PutU32(c, 0);
}

bool YRocketTurret::ReadNetState(const uint8_t*& c, size_t& left)
{
    if (left < NetStateSize() || !Finite(c + 4, 2) || !Finite(c + 12, 3))
        return false;
    // The tube follows three floats, at byte 24. It indexes tubes and flames, so a value outside 0
    // to 3 is refused before anything is stored.
    const int32_t t = GetI32(c + 12 + 12);
    if (t < 0 || t > 3)
        return false;
    YGameEntity::ReadNetState(c, left);
    aim.yaw = netstate::GetF32(c);
    aim.pitch = netstate::GetF32(c);
    lastFireTime = netstate::GetF32(c);
    tube = static_cast<int32_t>(netstate::GetU32(c));
    reserved = netstate::GetU32(c);
    left -= kOwnStateBytes;
    return true;
}

// ---------------------------------------------------------------------------
// Energy station

YEnergyStation::YEnergyStation(YPhysicsHost* app, YWeaponHost* weapons, int32_t phase)
    : YStaticDefence(app, weapons, phase)
{
    damage.scale = weapons ? weapons->GameValues()[kGpEnergyStationDamage] : 1.0f;
}

void YEnergyStation::Reset()
{
    soundPending = 0;
    damage.damage = 0.0f;
    target = nullptr;
    damage.scale = weapons->GameValues()[kGpEnergyStationDamage];
}

bool YEnergyStation::Attach(YSceneNode* root)
{
    if (!root) {
        YLog("weapons", "energy station: no model");
        return false;
    }
    YSceneNode* h = root->FindByName("head");
    if (!h) {
        YLog("weapons", "energy station: model \"%s\" lacks head", root->name ? root->name : "");
        return false;
    }
    YEntity::AttachNode(root);
    head = h;
    headAngle = 0.0f;
    root->ExtractHelperPosition("c", centre, false);
    root->ExtractHelperPosition("l", beamPoints[0], false);
    root->ExtractHelperPosition("r", beamPoints[1], false);
    const bool hasD = root->ExtractHelperPosition("d", beamPoints[2], false);
    // The second pair of beams needs both helpers, so "g" is looked up only when "d" exists.
    const bool hasG = hasD && root->ExtractHelperPosition("g", beamPoints[3], false);
    fourBeams = hasD && hasG ? 1 : 0;
    const float reach = weapons->GameValues()[kGpEnergyStationDist];
    for (int k = 0; k < 4; ++k) {
        beams[k] = nullptr;
        beamNodes[k] = nullptr;
        if (k >= 2 && !fourBeams)
            continue;
        YEffect* e = weapons->NewEffect(kClassElectricBeam);
        if (!e)
            continue;
        auto* b = static_cast<YElectricBeam*>(e);
        // Unit sizes serve for building only; UpdateVisual sets the real length and width on each
        // frame.
        b->a.length = 1.0f;
        b->a.width = 1.0f;
        b->a.reserved2 = 1.0f;
        b->a.segments = 4;
        b->a.reserved[0] = 1.0f;
        b->a.reserved[1] = 1.0f;
        b->a.reserved[2] = 0.0f;
        b->Build();
        b->box.min[0] = b->box.min[1] = -b->a.width;
        b->box.min[2] = 0.0f;
        b->box.max[0] = b->box.max[1] = b->a.width;
        b->box.max[2] = reach;
        YMatrix34 m;
        m.SetIdentity();
        // A beam is stored only together with its node, so both entries are set or both are null,
        // and UpdateVisual skips the null ones.
        if ((beamNodes[k] = weapons->NewEffectNode(b, reach, m, root)))
            beams[k] = b;
    }
    CreateDamageSmoke(centre);
    FinishBounds(root);
    head->flags &= ~YSceneNode::kBoxValid;
    for (YSceneNode* n : beamNodes)
        if (n)
            n->flags &= ~YSceneNode::kBoxValid;
    return true;
}

void YEnergyStation::Centre(float out[3]) const
{
    if (node)
        node->world.TransformPoint(centre, out);
    else
        Copy3(centre, out);
}

void YEnergyStation::Update(int32_t step, int32_t, int32_t, int32_t)
{
    const float d = damage.damage;
    // The hidden mark makes the switch-off happen once instead of on each step after destruction.
    if (d >= 1.0f) {
        if (!hidden) {
            hidden = 1;
            for (YSceneNode* n : beamNodes)
                if (n)
                    n->ShowSubtree(false);
        }
        UpdateDamageSmoke(d);
        return;
    }
    // Cleared on each live step, so UpdateVisual bends a beam to a car only if the latest step
    // struck one.
    target = nullptr;
    float M[3];
    Centre(M);
    bool search;
    if (active) {
        // The unsigned difference also ends the active state when the step number has gone back,
        // since a negative gap becomes huge. This step still searches.
        if (static_cast<uint32_t>(step - lastActiveStep) > static_cast<uint32_t>(kActiveSteps))
            active = 0;
        search = true;
    } else {
        // An idle station looks once in 16 steps, shifted by its phase: phase 3 searches at steps
        // 13 and 29.
        search = ((static_cast<uint32_t>(thinkPhase) + static_cast<uint32_t>(step)) % 16) == 0;
    }
    if (!search) {
        UpdateDamageSmoke(d);
        return;
    }
    const float* g = weapons->GameValues();
    const YWeaponMission& m = weapons->Mission();
    const float maxAbove = kMaxHeight;
    YCar* car = ChooseTarget(M, m.stationDist * g[kGpEnergyStationDist], &maxAbove);
    if (!car) {
        UpdateDamageSmoke(d);
        return;
    }
    target = car;
    const float F = m.stationForce * g[kGpEnergyStationForceAmount] * 20000.0f;
    uint32_t& seed = weapons->WeaponSeed();
    // Advances the host's shared seed and returns an odd number from -255 to 255, so a scaled draw
    // lies between -1 and 1 and is never 0.
    auto draw = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return static_cast<float>(static_cast<int32_t>((seed >> 20) & 0x1FE) - 255);
    };
    for (float* acc : {car->force, car->torque}) {
        // Six draws are made per strike, force before torque, and the first of each three goes to
        // z. Changing the order changes the results for a given seed.
        const float r1 = draw(), r2 = draw(), r3 = draw();
        acc[0] += r3 / 255.0f * F;
        acc[1] += r2 / 255.0f * F;
        acc[2] += r1 / 255.0f * F;
    }
    car->Wake(1);
    car->lastContactTime = weapons->GameTime();
    weapons->DamageObject(id, *car, m.stationDamage * g[kGpEnergyStationDamageAmount] * 0.003f);
    // A strike keeps the station active, so the following steps search without waiting for the
    // 16-step turn.
    active = 1;
    lastActiveStep = step;
    UpdateDamageSmoke(d);
}

float YEnergyStation::BeamFrame(const float m[3], const float p[3], YMatrix34& frame)
{
    float u[3] = {p[0] - m[0], p[1] - m[1], p[2] - m[2]};
    const float L = yvec3::FastLength(u);
    if (L < 1e-3f) {
        u[0] = u[1] = 0.0f;
        u[2] = 1.0f;
    } else {
        for (float& c : u)
            c /= L;
    }
    // x = u x (0, 0, 1); near vertical it has no direction of its own.
    float x[3] = {u[1], -u[0], 0.0f};
    // This is the squared horizontal part of u. Below 1e-6 its inverse root would blow up rounding
    // noise, so a fixed x axis is used.
    const float h = x[0] * x[0] + x[1] * x[1];
    if (h < 1e-6f) {
        x[0] = 1.0f;
        x[1] = 0.0f;
    } else {
        const float k = FastInverseSqrt(h);
        x[0] *= k;
        x[1] *= k;
    }
    float y[3];
    yvec3::Cross(x, u, y);
    yvec3::FastNormalize(y);
    const float rows[12] = {x[0], x[1], x[2], y[0], y[1], y[2], u[0], u[1], u[2], m[0], m[1], m[2]};
    std::memcpy(frame.m, rows, sizeof rows);
    return L;
}

int32_t YEnergyStation::NearestBeam(const float ends[4][3], int32_t count, const float q[3])
{
    auto dist = [&](int k) {
        const float d[3] = {ends[k][0] - q[0], ends[k][1] - q[1], ends[k][2] - q[2]};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    };
    // A tie between the first two goes to beam 1, while later beams must be strictly nearer to
    // replace the best.
    int32_t best = dist(1) <= dist(0) ? 1 : 0;
    for (int32_t k = 2; k < count; ++k)
        if (dist(k) < dist(best))
            best = k;
    return best;
}

void YEnergyStation::UpdateVisual()
{
    if (damage.damage >= 1.0f || !head || !stepCounter)
        return;
    const int32_t now = *stepCounter;
    // Zero marks that no frame has been drawn yet; the first call only notes the step, so the head
    // does not jump by the whole count.
    if (lastVisualStep == 0) {
        lastVisualStep = now;
        return;
    }
    // A counter that went back gives no turn instead of a backward one. Sixty steps turn the head
    // by 6 degrees.
    const int32_t n = std::max(now - lastVisualStep, 0);
    headAngle += static_cast<float>(n) * 0.005f * kWeaponPi / 9.0f;
    YMatrix34 m;
    m.FromEuler(0.0f, 0.0f, -headAngle);
    const float at[3] = {head->local.m[9], head->local.m[10], head->local.m[11]};
    Pose(head, m, at);
    // The beams: from the centre to the head's points, the nearest one out
    // to the struck car.
    const int32_t count = fourBeams ? 4 : 2;
    float ends[4][3];
    // The head is posed before this, so the beam ends follow its new angle.
    for (int32_t k = 0; k < count; ++k)
        head->world.TransformPoint(beamPoints[k], ends[k]);
    if (target)
        Copy3(target->state.pos, ends[NearestBeam(ends, count, target->state.pos)]);
    float M[3];
    Centre(M);
    for (int32_t k = 0; k < count; ++k) {
        YElectricBeam* b = beams[k];
        YSceneNode* bn = beamNodes[k];
        if (!b || !bn)
            continue;
        YMatrix34 frame;
        const float L = BeamFrame(M, ends[k], frame);
        b->a.length = L;
        // The width grows with length and stops at 2: a beam of 8 is 1.2 wide, and the cap holds
        // from about 13.3.
        b->a.width = std::min(0.15f * L, 2.0f);
        float q1[3], q2[3];
        for (int i = 0; i < 3; ++i) {
            // The inner control points lie at 1/8 and 7/8 of the beam, raised by a tenth of its
            // length: from the origin to (8, 0, 0) they are (1, 0, 0.8) and (7, 0, 0.8).
            q1[i] = (7.0f * M[i] + ends[k][i]) / 8.0f;
            q2[i] = (M[i] + 7.0f * ends[k][i]) / 8.0f;
        }
        q1[2] += 0.1f * L;
        q2[2] += 0.1f * L;
        YMatrix34 inv, local, beamInv;
        YMatrix34::Inverse(inv, node->world);
        YMatrix34::Multiply(local, inv, frame);  // frame, then into the root's space
        bn->SetTransform(local);
        // The control points belong in the beam's own space, so the inverse is taken after the
        // node received its new transform.
        YMatrix34::Inverse(beamInv, bn->world);
        beamInv.TransformPoint(q1, b->control[1]);
        beamInv.TransformPoint(q2, b->control[2]);
        // The box follows the new length, and the node's old box is then marked as out of date.
        b->box.max[2] = L;
        bn->flags &= ~YSceneNode::kBoxValid;
    }
    lastVisualStep = now;
}

void YEnergyStation::WriteNetState(uint8_t*& c) const
{
    YGameEntity::WriteNetState(c);
    netstate::PutF32(c, headAngle);
    *c++ = static_cast<uint8_t>(hidden);
}

bool YEnergyStation::ReadNetState(const uint8_t*& c, size_t& left)
{
    // The own part is one float and one byte; the float is checked before any field changes.
    if (left < NetStateSize() || !Finite(c + 4, 2) || !Finite(c + 12, 1))
        return false;
    YGameEntity::ReadNetState(c, left);
    headAngle = netstate::GetF32(c);
    hidden = *c++;
    left -= kOwnStateBytes;
    // Applied directly, because Update hides the beams only when hidden goes from 0 to 1 and would
    // miss a state that arrives here.
    for (YSceneNode* n : beamNodes)
        if (n)
            n->ShowSubtree(hidden == 0);
    return true;
}
