#include "vehicles/YDefenceKinds.h"

#include "core/YLog.h"
#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "fx/YGameParams.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YProjectileKinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kWhite[4] = {1, 1, 1, 1};

float ApproxLength(const float v[3])
{
    const float s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return s > 0.0f ? FastVectorLength(s) : 0.0f;
}

void Copy3(const float* a, float* b) { b[0] = a[0], b[1] = a[1], b[2] = a[2]; }

/// The node's world rotation in the body layout (rows and columns exchanged).
void BodyRotation(const YSceneNode& n, float R[9])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            R[3 * r + c] = n.world.m[3 * c + r];
}

/// The node's local transform with a new rotation and translation.
void Pose(YSceneNode* n, const YMatrix34& rot, const float t[3])
{
    if (!n)
        return;
    YMatrix34 m = rot;
    m.m[9] = t[0], m.m[10] = t[1], m.m[11] = t[2];
    n->SetTransform(m);
}

/// The barrel set back by r along its rest's y.
void SetBack(YSceneNode* n, const float rest[3], float r)
{
    if (!n)
        return;
    YMatrix34 m = n->local;
    m.m[9] = rest[0], m.m[10] = rest[1] - r, m.m[11] = rest[2];
    n->SetTransform(m);
}

bool Finite(const uint8_t* p, size_t words) { return netstate::WordsFinite(p, words); }

int32_t GetI32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

bool InPlay(YWeaponHost& w) { return w.PlayState() == 4; }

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
    damage.scale = weapons ? weapons->GameValues()[kGpLauncherGunDamage] : 1.0f;
}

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
    for (int i = 0; i < 4; ++i)
        if (barrels[i])
            Copy3(&barrels[i]->local.m[9], barrelRest[i]);
    aim = YTurretAim{};
    recoil[0] = recoil[1] = 0.0f;
    root->ExtractHelperPosition("lp", muzzle[0], false);
    root->ExtractHelperPosition("rp", muzzle[1], false);
    for (int k = 0; k < 3; ++k)
        fireOrigin[k] = (muzzle[0][k] + muzzle[1][k]) * 0.5f;
    if (fourBarrels) {
        root->ExtractHelperPosition("lp_a", muzzle[2], false);
        root->ExtractHelperPosition("rp_a", muzzle[3], false);
        for (int k = 0; k < 3; ++k)
            fireOrigin[k] = (fireOrigin[k] + (muzzle[2][k] + muzzle[3][k]) * 0.5f) * 0.5f;
    }
    float smoke[3];
    if (root->ExtractHelperPosition("emiter", smoke, false))
        smokeNode = nullptr;  // the damage smoke comes with the emitters
    FinishBounds(root);
    for (YSceneNode* n : {head, arm, barrels[0], barrels[1], barrels[2], barrels[3]})
        if (n)
            n->flags &= ~YSceneNode::kBoxValid;
    return true;
}

void YGunTurret::Lead(const float P[3], const float p[3], const float v[3], float u, float z, float D[3], float& L)
{
    float d[3] = {p[0] - P[0], p[1] - P[1], p[2] - P[2]};
    float t = ApproxLength(d) * u;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            d[k] = p[k] + 1.33f * v[k] * t - P[k];
        t = ApproxLength(d) * u;
    }
    for (int k = 0; k < 3; ++k)
        D[k] = p[k] + 1.33f * v[k] * t - P[k];
    L = ApproxLength(D);
    t = L * u;
    D[2] += 0.5f * 8.0f * t * t + z;
}

void YGunTurret::Update(int32_t step, int32_t, int32_t, int32_t)
{
    const float* g = weapons->GameValues();
    const YWeaponMission& m = weapons->Mission();
    const float d = damage.damage;
    CheckRestore();
    if (InPlay(*weapons) && damage.damage < 1.0f && node) {
        const float R = m.gunDist * g[kGpLauncherGunDist1];
        YSceneNode* barrel = barrels[side];
        float P[3];
        barrel->world.TransformPoint(fireOrigin, P);
        bool found = false;
        float L = 1e30f;
        if (ThinkDue(step)) {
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
        if (now < lastFireTime)
            lastFireTime = now;
        const float e = (now - lastFireTime) * g[kGpLauncherGunCps];
        if (aligned && !recoiling && L < m.gunDist * g[kGpLauncherGunDist0]) {
            float M[9];
            BodyRotation(*barrel, M);
            const float spread =
                (g[kGpLauncherGunFireAngle] + (g[kGpLauncherGunFireAngleWhenDamaged] - g[kGpLauncherGunFireAngle]) * d) *
                m.gunVar;
            const float zero[3] = {};
            auto shoot = [&](const float from[3]) {
                YProjectile* p = YProjectile::Launch(*weapons, kWeaponLaunchGun, M, from, zero, spread, kWhite, kWhite);
                if (!p)
                    return;
                p->id = id;
                if (p->IsKindOf(YMissile::kTypeId))
                    static_cast<YMissile*>(p)->turret = 1;
                p->streak[0] = g[kGpLaunchGunSkraLen];
                p->streak[1] = g[kGpLaunchGunSkraWidth];
                if (p->ribbonNode)
                    p->ribbonNode->ShowSubtree(static_cast<float>(weapons->RuntimeRand() & 0xFF) / 255.0f <
                                               g[kGpLaunchGunLight]);
                soundPending = 1;
                active = 1;
                lastActiveStep = step;
            };
            shoot(P);
            recoil[side] = g[kGpLauncherGunOffset];
            SetBack(barrel, barrelRest[side], recoil[side]);
            if (fourBarrels) {
                float P2[3];
                barrels[2 + side]->world.TransformPoint(fireOrigin, P2);
                shoot(P2);
                recoil[side] *= 0.5f;
                SetBack(barrels[2 + side], barrelRest[2 + side], recoil[side]);
            }
            lastFireTime = now;
            side = 1 - side;
            recoiling = 1;
            return;
        }
        if (recoiling) {
            float t = e;
            if (t > 1.0f) {
                recoiling = 0;
                t = 1.0f;
            }
            recoil[1 - side] = (1.0f - t) * g[kGpLauncherGunOffset];
        }
    }
}

void YGunTurret::UpdateVisual()
{
    if (!InPlay(*weapons) || damage.damage >= 1.0f || !head)
        return;
    YMatrix34 ry, rp;
    ry.FromEuler(0.0f, 0.0f, -aim.yaw);
    rp.FromEuler(aim.pitch, 0.0f, 0.0f);
    if (arm) {
        Pose(arm, rp, armRest);
        Pose(head, ry, headRest);
    } else {
        YMatrix34 both;
        YMatrix34::Multiply(both, ry, rp);
        Pose(head, both, headRest);
    }
    if (recoiling) {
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
    YGameEntity::WriteNetState(c);
    for (float f : {aim.yaw, aim.pitch, aim.targetYaw, aim.targetPitch, recoil[0], recoil[1], muzzle[0][0],
                    muzzle[0][1], lastFireTime})
        netstate::PutF32(c, f);
    netstate::PutU32(c, static_cast<uint32_t>(side));
    *c++ = static_cast<uint8_t>(recoiling);
}

bool YGunTurret::ReadNetState(const uint8_t*& c, size_t& left)
{
    if (left < NetStateSize() || !Finite(c + 4, 2) || !Finite(c + 12, 9))
        return false;
    const int32_t s = GetI32(c + 12 + 36);
    if (s < 0 || s > 1)
        return false;
    YGameEntity::ReadNetState(c, left);
    float* fields[] = {&aim.yaw, &aim.pitch, &aim.targetYaw, &aim.targetPitch, &recoil[0], &recoil[1],
                       &muzzle[0][0], &muzzle[0][1], &lastFireTime};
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
    float back[3];
    for (const char* b : {"ba", "bb", "bc", "bd", "emiter"})
        root->ExtractHelperPosition(b, back, false);
    FinishBounds(root);
    head->flags &= ~YSceneNode::kBoxValid;
    launcher->flags &= ~YSceneNode::kBoxValid;
    return true;
}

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
                float t = FlightTime(ApproxLength(D), w, h);
                for (int k = 0; k < 3; ++k)
                    D[k] = p[k] + 1.33f * v[k] * t - P[k];
                t = FlightTime(ApproxLength(D), w, h);
                for (int k = 0; k < 3; ++k)
                    D[k] = p[k] + 1.33f * v[k] * t - P[k];
                L = ApproxLength(D);
                t = FlightTime(L, w, h);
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
        if (aligned && L < m.rocketDist * g[kGpLauncherRocketDist0] &&
            (now - lastFireTime) * g[kGpLauncherRocketCps] > 1.0f) {
            float M[9];
            BodyRotation(*launcher, M);
            const float spread = (g[kGpLauncherRocketFireAngle] +
                                  (g[kGpLauncherRocketFireAngleWhenDamaged] - g[kGpLauncherRocketFireAngle]) * d) *
                                 m.rocketVar;
            const float zero[3] = {};
            YProjectile* p = YProjectile::Launch(*weapons, kWeaponLaunchRocket, M, P, zero, spread, kWhite, kWhite);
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
            lastFireTime = now;
            tube = (tube + 1) & 3;
            return;
        }
    }
}

void YRocketTurret::UpdateVisual()
{
    if (!InPlay(*weapons) || damage.damage >= 1.0f || !head)
        return;
    YMatrix34 ry, rp;
    ry.FromEuler(0.0f, 0.0f, -aim.yaw);
    rp.FromEuler(aim.pitch, 0.0f, 0.0f);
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
    netstate::PutU32(c, 0);
}

bool YRocketTurret::ReadNetState(const uint8_t*& c, size_t& left)
{
    if (left < NetStateSize() || !Finite(c + 4, 2) || !Finite(c + 12, 3))
        return false;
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
    const bool hasG = hasD && root->ExtractHelperPosition("g", beamPoints[3], false);
    fourBeams = hasD && hasG ? 1 : 0;
    FinishBounds(root);
    head->flags &= ~YSceneNode::kBoxValid;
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
    if (d >= 1.0f) {
        if (!hidden) {
            hidden = 1;
            if (node)
                for (YSceneNode* n = node->firstChild; n; n = n->nextSibling)
                    if (n->name && std::strncmp(n->name, "beam", 4) == 0)
                        n->ShowSubtree(false);
        }
        return;
    }
    target = nullptr;
    float M[3];
    Centre(M);
    bool search;
    if (active) {
        if (static_cast<uint32_t>(step - lastActiveStep) > static_cast<uint32_t>(kActiveSteps))
            active = 0;
        search = true;
    } else {
        search = ((static_cast<uint32_t>(thinkPhase) + static_cast<uint32_t>(step)) % 16) == 0;
    }
    if (!search)
        return;
    const float* g = weapons->GameValues();
    const YWeaponMission& m = weapons->Mission();
    const float maxAbove = kMaxHeight;
    YCar* car = ChooseTarget(M, m.stationDist * g[kGpEnergyStationDist], &maxAbove);
    if (!car)
        return;
    target = car;
    const float F = m.stationForce * g[kGpEnergyStationForceAmount] * 20000.0f;
    uint32_t& seed = weapons->WeaponSeed();
    auto draw = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return static_cast<float>(static_cast<int32_t>((seed >> 20) & 0x1FE) - 255);
    };
    for (float* acc : {car->force, car->torque}) {
        const float r1 = draw(), r2 = draw(), r3 = draw();
        acc[0] += r3 / 255.0f * F;
        acc[1] += r2 / 255.0f * F;
        acc[2] += r1 / 255.0f * F;
    }
    car->Wake(1);
    car->lastContactTime = weapons->GameTime();
    weapons->DamageObject(id, *car, m.stationDamage * g[kGpEnergyStationDamageAmount] * 0.003f);
    active = 1;
    lastActiveStep = step;
}

int32_t YEnergyStation::NearestBeam(const float ends[4][3], int32_t count, const float q[3])
{
    auto dist = [&](int k) {
        const float d[3] = {ends[k][0] - q[0], ends[k][1] - q[1], ends[k][2] - q[2]};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    };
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
    if (lastVisualStep == 0) {
        lastVisualStep = now;
        return;
    }
    const int32_t n = std::max(now - lastVisualStep, 0);
    headAngle += static_cast<float>(n) * 0.005f * kWeaponPi / 9.0f;
    YMatrix34 m;
    m.FromEuler(0.0f, 0.0f, -headAngle);
    Pose(head, m, &head->local.m[9]);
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
    if (left < NetStateSize() || !Finite(c + 4, 2) || !Finite(c + 12, 1))
        return false;
    YGameEntity::ReadNetState(c, left);
    headAngle = netstate::GetF32(c);
    hidden = *c++;
    left -= kOwnStateBytes;
    return true;
}
