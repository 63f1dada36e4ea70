/*
 * Carries pooled shots from launch to rest. Launch takes a projectile from the host's pool,
 * scatters its heading, gives it a velocity and puts it in kFlying. CollideSegment looks for a hit
 * along a path and passes it to Explode, which deals damage and pushes and moves the shot to kHit.
 * UpdateSound plays the hit sound once and marks the shot kSounded, while Update ends flights that
 * last too long and finally returns the shot to kIdle. The weapon kind selects the game parameters
 * and mission scales used throughout.
 */
#include "vehicles/YProjectile.h"

#include <algorithm>
#include <cmath>

#include "audio/YSound.h"
#include "audio/YSoundVoice.h"
#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "core/YVec3.h"
#include "fx/YGameParams.h"
#include "fx/YGlowEffects.h"
#include "fx/YParticleEmitter.h"
#include "fx/YRibbonTrail.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "vehicles/YCar.h"
#include "vehicles/YObjectGrid.h"
#include "vehicles/YPhysicsHost.h"

namespace weaponids {
// Each table holds parameter ids, not values; the value is GameValues()[id]. One weapon kind
// indexes them all, so every table must keep the same order: gun, launch gun, rocket, auto rocket,
// launch rocket, bomb.
const int32_t kTime[6] = {kGpGunTime,        kGpLaunchGunTime,    kGpRocketTime,
                          kGpAutoRocketTime, kGpLaunchRocketTime, kGpBombTime};
const int32_t kDamage[6] = {kGpGunDamageAmount,        kGpLaunchGunDamageAmount,    kGpRocketDamageAmount,
                            kGpAutoRocketDamageAmount, kGpLaunchRocketDamageAmount, kGpBombDamageAmount};
const int32_t kForce[6] = {kGpGunForceAmount,        kGpLaunchGunForceAmount,    kGpRocketForceAmount,
                           kGpAutoRocketForceAmount, kGpLaunchRocketForceAmount, kGpBombForceAmount};
const int32_t kRadMin[6] = {kGpGunRadMin,        kGpLaunchGunRadMin,    kGpRocketRadMin,
                            kGpAutoRocketRadMin, kGpLaunchRocketRadMin, kGpBombRadMin};
const int32_t kRadMax[6] = {kGpGunRadMax,        kGpLaunchGunRadMax,    kGpRocketRadMax,
                            kGpAutoRocketRadMax, kGpLaunchRocketRadMax, kGpBombRadMax};
const int32_t kSpeed[6] = {kGpGunSpeed,        kGpLaunchGunSpeed,    kGpRocketSpeed,
                           kGpAutoRocketSpeed, kGpLaunchRocketSpeed, kGpBombSpeed};
const int32_t kSpeedFromCar[6] = {kGpGunSpeedFromCar,        kGpLaunchGunSpeedFromCar,    kGpRocketSpeedFromCar,
                                  kGpAutoRocketSpeedFromCar, kGpLaunchRocketSpeedFromCar, kGpBombSpeedFromCar};
const int32_t kHitSoundType[6] = {kGpGunHitSoundType,        kGpLaunchGunHitSoundType,    kGpRocketHitSoundType,
                                  kGpAutoRocketHitSoundType, kGpLaunchRocketHitSoundType, kGpBombHitSoundType};
const int32_t kHitSoundVolume[6] = {kGpGunHitSoundVolume,        kGpLaunchGunHitSoundVolume,    kGpRocketHitSoundVolume,
                                    kGpAutoRocketHitSoundVolume, kGpLaunchRocketHitSoundVolume, kGpBombHitSoundVolume};
const int32_t kHitSoundVolumeRand[6] = {kGpGunHitSoundVolumeRand,          kGpLaunchGunHitSoundVolumeRand,
                                        kGpRocketHitSoundVolumeRand,       kGpAutoRocketHitSoundVolumeRand,
                                        kGpLaunchRocketHitSoundVolumeRand, kGpBombHitSoundVolumeRand};
const int32_t kHitSoundFreqRand[6] = {kGpGunHitSoundFreqRand,          kGpLaunchGunHitSoundFreqRand,
                                      kGpRocketHitSoundFreqRand,       kGpAutoRocketHitSoundFreqRand,
                                      kGpLaunchRocketHitSoundFreqRand, kGpBombHitSoundFreqRand};
}  // namespace weaponids

namespace {

constexpr int32_t kHitSoundTypes = 20;  ///< 21 (the descriptors' bound) plays nothing
constexpr int32_t kRibbonSizeIds[6] = {kGpGunRibbonSize,        kGpLaunchGunRibbonSize,    kGpRocketRibbonSize,
                                       kGpAutoRocketRibbonSize, kGpLaunchRocketRibbonSize, kGpBombRibbonSize};

// A linear congruential step that wraps at 32 bits. The low bits of such a sequence repeat
// quickly, so callers shift right by 16 before using a draw.
uint32_t NextSeed(uint32_t& seed)
{
    seed = seed * 214013u + 2531011u;
    return seed;
}

// A direct hit on a car counts only in these two states.
bool IsRacing(const YCar& car) { return car.race.state == 2 || car.race.state == 5; }

/// The push of a hit on a body: force F, torque (h - position) x 2F, woken.
void Push(YRigidBody& b, const float F[3], const float h[3], float now)
{
    // A held body is left alone completely: no force, no wake, no contact time.
    if (b.params.flags & YRigidBody::kHeld)
        return;
    const float r[3] = {h[0] - b.state.pos[0], h[1] - b.state.pos[1], h[2] - b.state.pos[2]};
    const float F2[3] = {2 * F[0], 2 * F[1], 2 * F[2]};
    float t[3];
    yvec3::Cross(r, F2, t);
    for (int i = 0; i < 3; ++i) {
        // Force and torque are added, not assigned, so several hits sum up. A force of (1,0,0)
        // applied 1 above the centre adds a torque of (0,2,0).
        b.force[i] += F[i];
        b.torque[i] += t[i];
    }
    b.Wake(1);
    b.lastContactTime = now;
}

// The two launch weapons stamp one time and all others stamp the second. Entities that are not
// cars are ignored, so callers need not test first.
void StampCar(YGameEntity& e, int32_t w, float now)
{
    if (!e.IsKindOf(YCar::kTypeId))
        return;
    YCar& car = static_cast<YCar&>(e);
    if (w == kWeaponLaunchGun || w == kWeaponLaunchRocket)
        car.drive.hitByStationTime = now;
    else
        car.drive.hitByCarTime = now;
}

}  // namespace

YProjectile::YProjectile(YPhysicsHost* app, YWeaponHost* weapons_) : YEntity(app), weapons(weapons_)
{
    body.Reset();
    previous.Reset();
}

float YProjectile::ByWeapon(const int32_t (&ids)[6]) const
{
    const int32_t w = WeaponKind();
    // A kind outside the six weapons reads as 0, which Explode takes as no damage, no force and no
    // splash.
    return (w >= 0 && w < 6) ? weapons->GameValues()[ids[w]] : 0.0f;
}

// Any of the four nodes may be null, since the effects are optional and the model may fail to
// load.
void YProjectile::ShowNodes(bool on)
{
    for (YSceneNode* n : {modelNode, ribbonNode, smokeNode, glowNode})
        if (n)
            n->ShowSubtree(on);
}

void YProjectile::LoadModel(const char* objectName, bool withRibbon, bool withGlow, bool withSmoke)
{
    // Without a model no effects are created either. Whatever was created stays hidden until
    // SetState enters kFlying.
    modelNode = weapons ? weapons->LoadObjectInstance(objectName) : nullptr;
    if (modelNode)
        CreateVisuals(withRibbon, withGlow, withSmoke);
    ShowNodes(false);
}

void YProjectile::SetState(int32_t s)
{
    // Repeating the current state must not restart stateTime, because Update measures both the
    // flight and the hit phase from it.
    if (s == flightState)
        return;
    flightState = s;
    stateTime = weapons->GameTime();
    if (s == kIdle) {
        if (smoke)
            smoke->shape.rate = 0.0f;
        const int32_t w = WeaponKind();
        // Shots of these kinds are withdrawn from every car before the object rests, as the pool
        // will hand it out again. Car slots may be empty.
        if (w == kWeaponRocket || w == kWeaponAutoRocket || w == kWeaponBomb)
            for (int32_t i = 0, n = weapons->CarCount(); i < n; ++i)
                if (YCar* c = weapons->CarAt(i))
                    c->RemovePendingShot(this);
        flags |= kRestRequest;
        ShowNodes(false);
    } else if (s == kFlying) {
        weapons->ActivateEntity(*this);
        // Undoes the rest request left by the previous kIdle, so a reused projectile runs again.
        flags &= ~(kDormant | kRestRequest);
        ShowNodes(true);
    } else if (s == kHit) {
        // Only the model and glow vanish at the hit. The ribbon and the smoke already emitted stay
        // visible until kIdle hides all nodes.
        if (modelNode)
            modelNode->ShowSubtree(false);
        if (glowNode)
            glowNode->ShowSubtree(false);
        if (smoke)
            smoke->shape.rate = 0.0f;
    }
}

void YProjectile::Update(int32_t, int32_t, int32_t, int32_t)
{
    const float now = weapons->GameTime();
    if (flightState == kFlying) {
        const int32_t w = WeaponKind();
        // The limit is the weapon's time times the mission's scale: 3 s at scale 2 allows 6 s. A
        // shot that runs out enters kHit directly, without Explode, so it damages and pushes
        // nothing.
        if (now - stateTime > ByWeapon(weaponids::kTime) * weapons->Mission().scaleTime[w])
            SetState(kHit);
    } else if (flightState == kHit || flightState == kSounded) {
        // kSounded continues the timing begun at kHit, so playing the sound does not lengthen this
        // phase.
        if (now - stateTime > kHitTime)
            SetState(kIdle);
        else if (ribbon)
            ribbon->emitFactor = 0.0f;  // the trail stops growing and fades
    }
}

// The hit node may be a part deep inside a model, so the search climbs through the parents. Owners
// of other kinds are passed over, and null means that no game entity owns the branch.
YGameEntity* YProjectile::FindOwnerGameEntity(YSceneNode* node)
{
    for (YSceneNode* n = node; n; n = n->parent)
        if (n->ownerEntity && n->ownerEntity->IsKindOf(YGameEntity::kTypeId))
            return static_cast<YGameEntity*>(static_cast<YEntity*>(n->ownerEntity));
    return nullptr;
}

float YProjectile::SplashShare(float dist, float r0, float r1)
{
    // Written as a negation so that a NaN distance also gives no share.
    if (!(dist < r1))
        return 0.0f;
    const float f = 1.0f - (dist - r0) / (r1 - r0 + 0.001f);
    return std::clamp(f, 0.0f, 1.0f);
}

// Builds a frame whose third column is the heading and whose first is horizontal. A velocity of
// (0,5,0) gives the columns (1,0,0), (0,0,1) and (0,1,0). On false rot is untouched, so a caller
// can keep its earlier rotation. The first column cross the second is minus the heading, the same
// handedness that Launch builds.
bool YProjectile::RotationFromVelocity(const float v[3], float rot[9])
{
    float d[3] = {v[0], v[1], v[2]};
    const float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (!(s > 0.0f))
        return false;
    yvec3::FastNormalize(d);
    const float h = d[0] * d[0] + d[1] * d[1];
    if (h < 1e-8f)  // within 1e-4 of vertical: no heading
        return false;
    // x = d x (0, 0, 1), normalised in its horizontal part; y = x x d.
    float x[3] = {d[1], -d[0], 0.0f};
    yvec3::FastNormalize(x);
    float y[3];
    yvec3::Cross(x, d, y);
    for (int r = 0; r < 3; ++r) {
        rot[3 * r + 0] = x[r];
        rot[3 * r + 1] = y[r];
        rot[3 * r + 2] = d[r];
    }
    return true;
}

void YProjectile::PlaceModel(const float rot[9], bool atTail)
{
    if (!modelNode)
        return;
    YMatrix34 m;
    // The body keeps its axes in columns while YMatrix34 keeps them in rows, hence the transposed
    // copy.
    m.SetTransposed(rot, body.pos);
    modelNode->SetTransform(m);
    // The effects are shifted along the heading, the third column. A tailOffset of -0.6 puts them
    // 0.6 behind the body's position; without atTail they sit exactly on it.
    const float k = atTail ? tailOffset : 0.0f;
    const float off[3] = {body.pos[0] + k * rot[2], body.pos[1] + k * rot[5], body.pos[2] + k * rot[8]};
    YMatrix34 tail;
    tail.SetTransposed(rot, off);
    for (YSceneNode* n : {ribbonNode, glowNode, smokeNode})
        if (n)
            n->SetTransform(tail);
}

void YProjectile::CreateVisuals(bool withRibbon, bool withGlow, bool withSmoke)
{
    tailOffset = 0.0f;
    // The offset lies 0.1 behind the model's lowest z, so a box starting at -0.5 gives -0.6. A
    // model with no visual or an empty box leaves it at 0.
    if (modelNode && modelNode->visual && !modelNode->visual->BoxEmpty())
        tailOffset = modelNode->visual->box.min[2] - 0.1f;
    YMatrix34 local;
    local.SetIdentity();
    // Element 11 is the z of the translation, which occupies elements 9 to 11.
    local.m[11] = tailOffset;
    if (withRibbon)
        if (YEffect* e = weapons->NewEffect(kClassRibbonTrail)) {
            auto* r = static_cast<YRibbonTrail*>(e);
            r->InitParams();
            r->emitFactor = 1.0f;
            // The typed pointer is kept only when its node was created, so a non-null ribbon, glow
            // or smoke has a node to show and move.
            if ((ribbonNode = weapons->NewEffectNode(r, 1.0f, local, nullptr)))
                ribbon = r;
        }
    if (withGlow)
        if (YEffect* e = weapons->NewEffect(kClassGlowPoint)) {
            auto* g = static_cast<YGlowPoint*>(e);
            g->flags = 0x400;
            if ((glowNode = weapons->NewEffectNode(g, 1.0f, local, nullptr)))
                glow = g;
        }
    if (withSmoke)
        if (YEffect* e = weapons->NewEffect(kClassParticleEmitter)) {
            auto* m = static_cast<YParticleEmitter*>(e);
            m->shape.kind = kPartSmoke;
            m->shape.spreadX = m->shape.spreadY = 0.25f;
            m->keepAlive = 1;
            m->shape.speed = 1.0f;
            m->shape.size = 0.1f;
            m->shape.rate = 0.0f;  // not emitting until launched
            m->ownSet.params[kPartIntensity] = 1.0f;
            if ((smokeNode = weapons->NewEffectNode(m, 0.0f, local, nullptr)))
                smoke = m;
        }
    ShowNodes(false);
}

void YProjectile::UpdateRibbon()
{
    if (ribbon && ribbonNode)
        ribbon->Update(nullptr, ribbonNode);
}

// Returns null for an unknown weapon or when the pool has nothing to give. The barrel points along
// the second column of R, and launcherVelocity may be null.
YProjectile* YProjectile::Launch(YWeaponHost& host, int32_t weapon, const float R[9], const float position[3],
                                 const float* launcherVelocity, float spread, const float colourA[4],
                                 const float colourB[4])
{
    if (weapon < 0 || weapon > kWeaponBomb)
        return nullptr;
    YProjectile* p = host.AcquirePooledObject(kWeaponAmmo[weapon]);
    if (!p)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        p->body.pos[i] = position[i];

    uint32_t& seed = host.WeaponSeed();
    // Two draws are taken even when spread is 0, so the shared seed advances equally for every
    // launch.
    const float r1 = static_cast<float>((NextSeed(seed) >> 16) & 0xFF);
    const float r2 = static_cast<float>((NextSeed(seed) >> 16) & 0xFF);
    // The spread is the half angle of a cone in degrees. At spread 2 a draw of 255 tilts the shot
    // by 2 degrees and a draw of 0 leaves it on the barrel line. The tilt is uniform in angle, not
    // in area, so shots gather towards the centre.
    const float theta = r1 / 255.0f * kWeaponPi * spread / 180.0f;
    const float phi = r2 / 255.0f * 2.0f * kWeaponPi;
    const float ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
    float d[3], c2[3];
    for (int r = 0; r < 3; ++r) {
        d[r] = R[3 * r + 1] * ct + R[3 * r + 2] * st * cp + R[3 * r + 0] * st * sp;
        c2[r] = R[3 * r + 2];
    }
    float s[3], u[3];
    // Builds the shot's frame around the scattered heading, using the launcher's third column as
    // reference. With R the identity and no tilt, d is (0,1,0), s is (-1,0,0) and u is (0,0,1).
    // The heading goes into the third column, where PlaceModel expects it.
    yvec3::Cross(c2, d, s);
    yvec3::Cross(d, s, u);
    yvec3::FastNormalize(d);
    yvec3::FastNormalize(s);
    yvec3::FastNormalize(u);
    for (int r = 0; r < 3; ++r) {
        p->body.rot[3 * r + 0] = u[r];
        p->body.rot[3 * r + 1] = s[r];
        p->body.rot[3 * r + 2] = d[r];
    }

    const float* g = host.GameValues();
    const float speed = g[weaponids::kSpeed[weapon]];
    for (int i = 0; i < 3; ++i)
        p->body.vel[i] = d[i] * speed;
    if (launcherVelocity) {
        const float dot = d[0] * launcherVelocity[0] + d[1] * launcherVelocity[1] + d[2] * launcherVelocity[2];
        // The launcher's motion is added only when it has a component along the shot, so firing
        // backwards from a moving car does not slow the shot. The whole velocity vector is scaled,
        // not just its projection: speed 100, share 0.5 and a launcher moving at 40 along the
        // heading give 120.
        if (dot > 0.0f) {
            const float share = g[weaponids::kSpeedFromCar[weapon]];
            for (int i = 0; i < 3; ++i)
                p->body.vel[i] += share * launcherVelocity[i];
        }
    }
    // Entering kFlying starts the flight clock, activates the entity and shows the nodes; the
    // effects are then dressed for this shot.
    p->SetState(kFlying);
    if (YRibbonTrail* r = p->ribbon) {
        std::copy(colourA, colourA + 4, r->params.headColor);
        std::copy(colourB, colourB + 4, r->params.tailColor);
        r->params.headWidth = r->params.tailWidth = g[kRibbonSizeIds[weapon]];
        // Points of the previous flight are dropped, otherwise the ribbon would run on from where
        // that shot ended. The factor is restored because Update sets it to 0 after a hit.
        r->pointCount = 0;
        r->emitFactor = 1.0f;
    }
    if (YGlowPoint* gl = p->glow) {
        std::copy(colourA, colourA + 3, gl->color);
        // Only the three rocket kinds have a size parameter; other weapons keep the glow's present
        // size.
        gl->size = weapon == kWeaponRocket         ? g[kGpRocketGlowSize]
                   : weapon == kWeaponAutoRocket   ? g[kGpAutoRocketGlowSize]
                   : weapon == kWeaponLaunchRocket ? g[kGpLaunchRocketGlowSize]
                                                   : gl->size;
        gl->intensity = colourA[3];
    }
    if (YParticleEmitter* m = p->smoke) {
        m->shape.rate = 100.0f;
        YParticleParams& q = m->ownSet.params;
        for (int i = 0; i < 3; ++i) {
            q[kPartColorAR + i] = colourA[i];
            q[kPartColorBR + i] = colourB[i];
        }
        // The smoke takes only red, green and blue from the two colours. The alpha of colourA
        // serves as the glow's intensity instead.
        q[kPartColorAA] = q[kPartColorBA] = 1.0f;
        q[kPartOpacChange] = 0.5f;
        m->MoveToUpdateList();
        YMatrix34 t;
        t.SetTransposed(p->body.rot, p->body.pos);
        m->SetTransform(t);
    }
    p->rollAngle = 0.0f;
    if (weapon == kWeaponRocket)
        p->rollRate = g[kGpRocketRot];
    else if (weapon == kWeaponAutoRocket)
        p->rollRate = g[kGpAutoRocketRot];
    else if (weapon == kWeaponLaunchRocket)
        p->rollRate = g[kGpLaunchRocketRot];
    p->UpdateVisual();
    return p;
}

// Returns true only when the shot exploded. The nearest hit alone is considered: if it is the
// owner or a car that is not racing, the call returns false without looking further along the
// segment.
bool YProjectile::CollideSegment(const float start[3], const float end[3])
{
    YMoverQuery q;
    q.Start(start, end);
    // The best hit is kept as a fraction num / den. This start value is far beyond the segment, so
    // the first real hit replaces it.
    q.bestNum = 1e11f;
    q.bestDen = 1.0f;
    weapons->CollideWithGridNodes(q);
    if (!q.hit)
        return false;
    const float f = q.Fraction();
    const float I[3] = {start[0] + f * (end[0] - start[0]), start[1] + f * (end[1] - start[1]),
                        start[2] + f * (end[2] - start[2])};
    YGameEntity* O = FindOwnerGameEntity(q.hitNode);
    if (O && O->IsKindOf(YCar::kTypeId) && !IsRacing(static_cast<YCar&>(*O)))
        return false;
    // An id of 0 means no owner, so such a shot can hit entities whose id is also 0.
    if (O && id != 0 && O->id == id)
        return false;
    weapons->SpawnExplosion(WeaponKind(), body.vel, q.normal, I, q.material & 0x1F, 1.0f);
    // O is null when the hit node belongs to no game entity; Explode then applies only the splash.
    Explode(I, O);
    return true;
}

void YProjectile::Explode(const float H[3], YGameEntity* E)
{
    const int32_t w = WeaponKind();
    SetState(kHit);
    const YWeaponMission& m = weapons->Mission();
    const float now = weapons->GameTime();
    const float d = ByWeapon(weaponids::kDamage) * m.scaleDamage[w];
    const float a = ByWeapon(weaponids::kForce) * m.scaleForce[w];
    // All pushes of this hit follow the shot's last movement, from previous to current position.
    // Bodies in the splash are therefore driven along the flight path, not away from the hit
    // point.
    float u[3] = {body.pos[0] - previous.pos[0], body.pos[1] - previous.pos[1], body.pos[2] - previous.pos[2]};
    yvec3::FastNormalize(u);

    auto isOwner = [this](const YEntity& o) { return id != 0 && o.id == id; };
    if (E && !(E->IsKindOf(YCar::kTypeId) && !IsRacing(static_cast<YCar&>(*E))) && !isOwner(*E)) {
        if (d != 0.0f)
            weapons->DamageObject(id, *E, d);
        if (E->IsKindOf(YRigidBody::kTypeId)) {
            // With a force value of 0.5 the direct push is 15000 along u. A splash share of 0.5
            // would halve it to 7500.
            const float F[3] = {u[0] * a * 30000.0f, u[1] * a * 30000.0f, u[2] * a * 30000.0f};
            Push(static_cast<YRigidBody&>(*E), F, H, now);
        }
        StampCar(*E, w, now);
    }

    const float r0 = ByWeapon(weaponids::kRadMin), r1 = ByWeapon(weaponids::kRadMax);
    // An outer radius of 0 marks a weapon without splash.
    if (r1 == 0.0f)
        return;
    if (YObjectGrid* grid = weapons->BodyGrid()) {
        // The grid has a single cursor, so nothing called before EndQuery, DamageObject included,
        // may file, move or query bodies in this grid.
        grid->BeginQuery(H, r1);
        while (YEntity* o = grid->NextObject()) {
            // E has already taken its full hit above and must not be charged again.
            if (o == E || isOwner(*o) || !o->IsKindOf(YRigidBody::kTypeId))
                continue;
            YRigidBody& b = static_cast<YRigidBody&>(*o);
            const float D[3] = {b.state.pos[0] - H[0], b.state.pos[1] - H[1], b.state.pos[2] - H[2]};
            const float dist = yvec3::FastLength(D);
            // The grid works in whole cells and shared buckets, so bodies outside the radius turn
            // up and need this exact test.
            if (!(dist < r1))
                continue;
            const float f = SplashShare(dist, r0, r1);
            if (d != 0.0f)
                weapons->DamageObject(id, b, f * d);
            const float F[3] = {u[0] * a * f * 30000.0f, u[1] * a * f * 30000.0f, u[2] * a * f * 30000.0f};
            Push(b, F, H, now);
            StampCar(b, w, now);
        }
        grid->EndQuery();
    }
    // Entities of the second grid are only damaged, never pushed, so without damage the query has
    // no purpose.
    if (d == 0.0f)
        return;
    if (YObjectGrid* grid = weapons->DefenceGrid()) {
        grid->BeginQuery(H, r1);
        while (YEntity* o = grid->NextObject()) {
            if (o == E || isOwner(*o) || !o->IsKindOf(YGameEntity::kTypeId) || !o->node)
                continue;
            // The translation part of the node's world matrix, used because these entities need
            // not be rigid bodies.
            const float* P = &o->node->world.m[9];
            const float D[3] = {P[0] - H[0], P[1] - H[1], P[2] - H[2]};
            const float dist = yvec3::FastLength(D);
            if (dist < r1)
                weapons->DamageObject(id, static_cast<YGameEntity&>(*o), SplashShare(dist, r0, r1) * d);
        }
        grid->EndQuery();
    }
}

void YProjectile::UpdateSound(const YMatrix34& listener)
{
    if (flightState != kHit)
        return;
    // Set before the sound is chosen, so a silent hit is handled once too. The field is written
    // directly, since SetState would restart stateTime and delay the return to kIdle.
    flightState = kSounded;
    const float* g = weapons->GameValues();
    const int32_t w = WeaponKind();
    const int32_t t = static_cast<int32_t>(g[weaponids::kHitSoundType[w]]);
    const float v = g[weaponids::kHitSoundVolume[w]];
    // Types outside 1 to 20 and volumes that are not positive stay silent.
    if (t <= 0 || t > kHitSoundTypes || !(v > 0.0f))
        return;
    YSound* sound = app ? app->Sound() : nullptr;
    uint32_t& seed = weapons->WeaponSeed();
    const float vr = g[weaponids::kHitSoundVolumeRand[w]];
    // Ten bits of the draw give 0 to 1023. With a random share of 0.2 the volume factor runs from
    // 0.8 at 0 to 1.2 at 1023.
    const float r = static_cast<float>((((NextSeed(seed) >> 16) & 0x7FFF) >> 2) & 0x3FF);
    const float volume = v * app->SoundFade() * (1.0f - vr + r * vr * 2.0f / 1023.0f);
    float P[3];
    // The sound is placed relative to the listener, so the hit position is brought into the
    // listener's space.
    listener.TransformPoint(body.pos, P);
    if (!sound)
        return;
    uint32_t handle = 0xFFFFFFFFu;
    sound->Play3DSound(&handle, kHitSoundBase + t, P[0], P[1], P[2], volume, 0, 1, 0, 0);
    if (YSoundVoice* voice = sound->FindVoice(handle)) {
        const float fr = g[weaponids::kHitSoundFreqRand[w]];
        const float unit = static_cast<float>((NextSeed(seed) >> 16) & 0x7FFF) / 32767.0f;
        // The pitch varies evenly around 1: a share of 0.1 gives 0.9 to 1.1. This second draw
        // happens only when a voice was found.
        voice->SetPitch(1.0f - fr + 2.0f * fr * unit);
    }
}

// Registers the sound under the same type and volume conditions as UpdateSound, so the two must
// change together. The weapon kind must already be valid, as it indexes the tables directly.
void YProjectile::RegisterSounds()
{
    const float* g = weapons->GameValues();
    const int32_t w = WeaponKind();
    const int32_t t = static_cast<int32_t>(g[weaponids::kHitSoundType[w]]);
    if (t > 0 && t <= kHitSoundTypes && g[weaponids::kHitSoundVolume[w]] > 0.0f && app && app->Sound())
        app->Sound()->RegisterSoundId(kHitSoundBase + t);
}
