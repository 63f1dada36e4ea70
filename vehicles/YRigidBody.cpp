/*
 * Simulates a loose rigid body: it gathers forces and contacts, integrates the pose, writes it to
 * the scene node and asks for rest once the body has settled. Step adds gravity and collects the
 * body's own collisions; Update then integrates, syncs the node, clears the forces and tests for
 * rest, so Step has to come first. Contacts arrive in two ways, as sums that partners add and as
 * averages that Collide computes, and ApplyContacts turns both into force, torque, damage and
 * sound. Angular momentum is the stored quantity; the angular velocity and the world inverse
 * inertia are derived and must be refreshed when rotation or mass changes.
 */
#include "vehicles/YRigidBody.h"

#include <cmath>
#include <cstring>

#include "audio/YCollisionSounds.h"
#include "audio/YSound.h"
#include "core/YLog.h"
#include "core/YMatrix34.h"
#include "scene/YSceneNode.h"
#include "vehicles/YPhysicsConstants.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"

namespace {

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void Copy3(float dst[3], const float src[3]) { std::memcpy(dst, src, 3 * sizeof(float)); }
void Copy9(float dst[9], const float src[9]) { std::memcpy(dst, src, 9 * sizeof(float)); }
float Len2(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

/// Inverse of a 3x3 by cofactors; zero when |det| <= 1e-5.
void Inverse3x3(const float m[9], float out[9])
{
    YMatrix34 a{};
    std::memcpy(a.m, m, 9 * sizeof(float));
    YMatrix34 inv{};
    YMatrix34::Inverse3x3(inv, a);
    std::memcpy(out, inv.m, 9 * sizeof(float));
}

/// Unit quaternion (x, y, z, w) of a rotation whose rows are those of
/// QuaternionToRotation's result.
void RotationToQuat(const float r[9], float q[4])
{
    const float trace = r[0] + r[4] + r[8];
    // Each branch divides by four times a component that is well away from 0, which keeps the
    // quotients accurate. Identity has trace 3, so s is 4 and w is 1. A half turn about x has
    // diagonal (1, -1, -1) and trace -1; the next branch gives s = 4 and x = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (r[7] - r[5]) / s;
        q[1] = (r[2] - r[6]) / s;
        q[2] = (r[3] - r[1]) / s;
    } else if (r[0] > r[4] && r[0] > r[8]) {
        const float s = std::sqrt(1.0f + r[0] - r[4] - r[8]) * 2.0f;
        q[3] = (r[7] - r[5]) / s;
        q[0] = 0.25f * s;
        q[1] = (r[1] + r[3]) / s;
        q[2] = (r[2] + r[6]) / s;
    } else if (r[4] > r[8]) {
        const float s = std::sqrt(1.0f + r[4] - r[0] - r[8]) * 2.0f;
        q[3] = (r[2] - r[6]) / s;
        q[0] = (r[1] + r[3]) / s;
        q[1] = 0.25f * s;
        q[2] = (r[5] + r[7]) / s;
    } else {
        const float s = std::sqrt(1.0f + r[8] - r[0] - r[4]) * 2.0f;
        q[3] = (r[3] - r[1]) / s;
        q[0] = (r[2] + r[6]) / s;
        q[1] = (r[5] + r[7]) / s;
        q[2] = 0.25f * s;
    }
}

}  // namespace

// Resets the state only. A body's derived values still belong to the old rotation until
// ResetDynamics or UpdateDerived runs.
void YBodyState::Reset()
{
    Copy9(rot, kIdentity);
    for (int k = 0; k < 3; ++k)
        pos[k] = vel[k] = angMom[k] = 0.0f;
}

YRigidBody::YRigidBody(YPhysicsHost* app_) : YGameEntity(app_)
{
    contact.owner = nullptr;
    massProps.mass = 1.0f;
    massProps.invMass = 1.0f;
    massProps.scale = 1.0f;
    for (int i = 0; i < 9; ++i) {
        massProps.inertia[i] = kIdentity[i] / 12.0f;
        massProps.invInertia[i] = kIdentity[i] * 12.0f;
    }
    state.Reset();
    Copy3(gridPos, state.pos);
    Copy3(startVel, state.vel);
    damage.Reset();
    ResetDynamics();
}

YRigidBody::~YRigidBody()
{
    if (node) {
        // The node may have passed to another owner since; only a link that still points here is
        // cleared.
        if (node->ownerEntity == this)
            node->SetOwner(nullptr);
        node = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Set-up

YRigidBody::Params YRigidBody::Params::FromBlock(const YBodyParams& b)
{
    Params p;
    p.mass = b.mass;
    p.inertia[0] = b.w1;
    p.inertia[1] = b.w2;
    p.inertia[2] = b.w3;
    p.reserved = b.w4;
    p.friction = b.w5;
    p.elasticity = b.w6;
    p.damageFactor = b.w7;
    p.flags = b.flags;
    p.activationThreshold = b.w9;
    p.holdRate = b.w10;
    // Copies the four bytes as they are, with no numeric conversion.
    std::memcpy(&p.launchSpeed, &b.w11, 4);
    return p;
}

void YRigidBody::LoadParams(const YBodyParams& block)
{
    const Params p = Params::FromBlock(block);
    LoadParams(&p);
}

void YRigidBody::LoadParams(const Params* p)
{
    // Null keeps the present parameters and just restarts the body. Either way the pose returns to
    // the origin at rest, so a pose has to be set afterwards. The mass comes before ResetDynamics,
    // which uses the inverse inertia.
    if (p)
        params = *p;
    state.Reset();
    SetupMass();
    ResetDynamics();
}

void YRigidBody::SetupMass()
{
    float M = params.mass;
    if (!std::isfinite(M) || M < 0.0f) {
        YLog("physics", "body mass %g counts as 0", static_cast<double>(M));
        M = 0.0f;
    }
    // Mass 0 is stored as 1 so that the inverse exists, but the inertia below still uses 0. The
    // zero inverse inertia that results means torque never turns such a body.
    massProps.mass = M == 0.0f ? 1.0f : M;
    massProps.invMass = 1.0f / massProps.mass;
    std::memset(massProps.inertia, 0, sizeof massProps.inertia);
    for (int k = 0; k < 3; ++k) {
        float f = params.inertia[k];
        if (!std::isfinite(f) || f < 0.0f) {
            YLog("physics", "body inertia factor %g counts as 0", static_cast<double>(f));
            f = 0.0f;
        }
        massProps.inertia[4 * k] = f * M;
    }
    Inverse3x3(massProps.inertia, massProps.invInertia);
}

// Applies changed mass parameters to a moving body. Angular momentum is kept, so the spin changes
// instead: twice the mass with the same factors halves omega.
void YRigidBody::UpdateMassProps()
{
    SetupMass();
    UpdateDerived();
    Mul3x3Vec(derived.worldInvInertia, state.angMom, derived.omega);
}

// World inverse inertia as R x I^-1 x R^T. It has to run after each change of rotation or mass, or
// torque acts about the old axes.
void YRigidBody::UpdateDerived()
{
    Transpose3x3(state.rot, derived.rotT);
    float t[9];
    Mul3x3(state.rot, massProps.invInertia, t);
    Mul3x3(t, derived.rotT, derived.worldInvInertia);
}

void YRigidBody::ResetDynamics()
{
    UpdateDerived();
    Mul3x3Vec(derived.worldInvInertia, state.angMom, derived.omega);
    ClearForces();
    contact.Reset(this);
    stepNumber = 0;
    lastContactTime = 0.0f;
}

void YRigidBody::ClearForces()
{
    for (int k = 0; k < 3; ++k)
        force[k] = torque[k] = 0.0f;
}

void YRigidBody::SetAngularVelocity(const float omega[3])
{
    float t[9], worldInertia[9];
    Mul3x3(state.rot, massProps.inertia, t);
    Mul3x3(t, derived.rotT, worldInertia);
    Mul3x3Vec(worldInertia, omega, state.angMom);
    Copy3(derived.omega, omega);
}

// ---------------------------------------------------------------------------
// Entity slots

void YRigidBody::AttachNode(YSceneNode* n)
{
    // The body takes its pose and scale from the node, not the other way round. Null only clears
    // the pointer; the old node's owner is left as it is.
    node = n;
    if (n) {
        n->SetOwner(this);
        SetPoseMatrix(n->world);
    }
}

void YRigidBody::GetPoseMatrix(YMatrix34& out) const
{
    out.SetTransposed(state.rot, state.pos);
    out.Scale3x3(massProps.scale);
}

void YRigidBody::SetPoseMatrix(const YMatrix34& m)
{
    // The node matrix holds R transposed, so its first row is R's first column; the length of that
    // row serves as the scale of all three axes. A row (0, 2, 0) gives scale 2, and R is halved.
    m.GetTransposed(state.rot, state.pos);
    // The scale is taken out of R, so R stays a rotation whichever matrix
    // the node was given. A length that differs from 1 only by the rounding
    // of a rotation's row is 1: otherwise the next scaled pose written to
    // the node (a resting body's visual update) would shrink R by that
    // rounding every time.
    float scale = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]);
    if (std::fabs(scale - 1.0f) <= 1e-5f)
        scale = 1.0f;
    else if (scale > 0.0f && std::isfinite(scale))
        for (float& f : state.rot)
            f /= scale;
    massProps.scale = scale;
    // gridPos still holds the position last reported, so the host gets both the old and the new
    // place; it is updated only after the call.
    if (app)
        app->MoveObject(*this, gridPos, state.pos);
    Copy3(gridPos, state.pos);
}

void YRigidBody::UpdateVisual()
{
    if (!(flags & kNoNodeUpdates))
        UpdateNodeTransform();
}

void YRigidBody::UpdateNodeTransform()
{
    if (!node)
        return;
    YMatrix34 m;
    GetPoseMatrix(m);
    node->SetTransform(m);
}

void YRigidBody::SyncNode()
{
    if (node) {
        YMatrix34 m;
        // Written without the scale, unlike UpdateNodeTransform. The forces are cleared even
        // without a node, so that nothing carries over into the next step.
        m.SetTransposed(state.rot, state.pos);
        node->SetTransform(m);
    }
    ClearForces();
}

void YRigidBody::SetPosition(const float p[3]) { Copy3(state.pos, p); }

// Changes the rotation alone; the derived matrices follow at the next UpdateDerived, which
// Integrate runs at its end.
void YRigidBody::SetRotation(const float r[9]) { Copy9(state.rot, r); }

void YRigidBody::AddForce(const float f[3])
{
    for (int k = 0; k < 3; ++k)
        force[k] += f[k];
}

// Called for bodies of type id 4 only; a nonzero result makes ApplyContacts pass the damage on to
// the node. This base version reports none.
int32_t YRigidBody::ImpactResponse(float, float) { return 0; }

void YRigidBody::WriteNetState(uint8_t*& cursor) const
{
    YGameEntity::WriteNetState(cursor);
    for (float f : state.rot)
        netstate::PutF32(cursor, f);
    for (const float* v : {state.pos, state.vel, state.angMom})
        for (int k = 0; k < 3; ++k)
            netstate::PutF32(cursor, v[k]);
    netstate::PutU32(cursor, wakeFlags);
}

bool YRigidBody::ReadNetState(const uint8_t*& cursor, size_t& left)
{
    // Flags word, two damage floats, 18 state floats, wake flags.
    if (left < 88 || !netstate::WordsFinite(cursor + 4, 20))
        return false;
    YGameEntity::ReadNetState(cursor, left);
    for (float& f : state.rot)
        f = netstate::GetF32(cursor);
    for (float* v : {state.pos, state.vel, state.angMom})
        for (int k = 0; k < 3; ++k)
            v[k] = netstate::GetF32(cursor);
    wakeFlags = netstate::GetU32(cursor);
    // The 18 floats and the wake flags read here make 76 bytes; the other 12 of the 88 are the
    // base record's. The omega and world inertia weren't sent, so ResetDynamics derives them from
    // the new state.
    left -= 76;
    ResetDynamics();
    return true;
}

void YRigidBody::WritePoseRecord(uint8_t* buffer, int32_t& offset) const
{
    // A body without a registered node writes nothing and leaves offset alone. Otherwise the
    // record takes 52 bytes (index 4, rotation 36, position 12), and the buffer must have that
    // room after offset.
    if (!node || node->GetRegistryIndex() == -1)
        return;
    uint8_t* cursor = buffer + offset;
    netstate::PutU32(cursor, static_cast<uint32_t>(node->GetRegistryIndex()));
    for (float f : state.rot)
        netstate::PutF32(cursor, f);
    for (int k = 0; k < 3; ++k)
        netstate::PutF32(cursor, state.pos[k]);
    offset += 52;
}

// ---------------------------------------------------------------------------
// Step and update

void YRigidBody::Step(int32_t step, int32_t, int32_t, int32_t)
{
    stepNumber = step;
    if (!node) {
        flags |= kRestRequest;
        return;
    }
    if (app) {
        app->DetachBodyNode(*this);
        // Gravity is added as a force, so it is multiplied by the mass here and divided out again
        // in Integrate; heavy and light bodies fall alike.
        force[2] += massProps.mass * app->Physics().gravity;
    }
    if (!(params.flags & kNoCollision))
        Collide();
}

void YRigidBody::Update(int32_t, int32_t, int32_t, int32_t)
{
    if (!node)
        return;
    Integrate(app ? app->Physics().stepLength : 1.0f / 150);
    SyncNode();
    UpdateRestState();
}

void YRigidBody::Integrate(float dt)
{
    float start[3];
    Copy3(start, state.pos);
    // Comes first because it adds to force and torque and may push the position out of an overlap.
    // start was taken before it, so stepVelocity counts that push too.
    ApplyContacts();
    for (int k = 0; k < 3; ++k) {
        // The position uses the velocity just updated, not the one from the start of the step.
        state.vel[k] += dt * massProps.invMass * force[k];
        state.pos[k] += dt * state.vel[k];
        state.angMom[k] += dt * torque[k];
    }
    // omega with the W of the previous step, then R += dt [omega]x R.
    Mul3x3Vec(derived.worldInvInertia, state.angMom, derived.omega);
    const float* w = derived.omega;
    const float cross[9] = {0, -w[2], w[1], w[2], 0, -w[0], -w[1], w[0], 0};
    float dr[9];
    Mul3x3(cross, state.rot, dr);
    for (int i = 0; i < 9; ++i)
        state.rot[i] += dt * dr[i];
    if (params.flags & kHeld)
        ApplyHold();
    // Adding dt x [omega]x R stretches R a little: omega 3 about z at 1/150 s adds 0.02 across a
    // unit column, whose length becomes about 1.0002. Without this step the error would grow, and
    // the transpose would no longer be the inverse that UpdateDerived relies on.
    OrthonormalizeRotation(state.rot);
    UpdateDerived();
    for (int k = 0; k < 3; ++k)
        stepVelocity[k] = dt > 0.0f ? (state.pos[k] - start[k]) / dt : 0.0f;
}

void YRigidBody::ApplyHold()
{
    Copy3(state.pos, heldPos);
    float q[4], h[4];
    RotationToQuat(state.rot, q);
    RotationToQuat(heldRot, h);
    float dot = q[0] * h[0] + q[1] * h[1] + q[2] * h[2] + q[3] * h[3];
    // Share of the remaining turn made this step: holdRate 10 gives a tenth. Below a dot of 0.5,
    // negative values included, half is taken, whatever the rate.
    float t = params.holdRate * 0.01f;
    if (dot < 0.5f)
        t = 0.5f;
    // h and -h are the same rotation; the sign with the positive dot gives the shorter way round.
    if (dot < 0.0f) {
        for (float& c : h)
            c = -c;
        dot = -dot;
    }
    float out[4];
    // Close together, a straight blend is used, since the other branch divides by sin(theta),
    // which nears 0. Farther apart the turn is even: rotations 60 degrees apart have dot 0.866 and
    // theta 30 degrees, and t = 0.1 turns the body by 6 degrees.
    if (1.0f - dot < 0.01f) {
        for (int i = 0; i < 4; ++i)
            out[i] = q[i] * (1.0f - t) + h[i] * t;
    } else {
        const float theta = std::acos(std::fmin(dot, 1.0f));
        const float s = std::sin(theta);
        const float a = std::sin(theta - t * theta) / s;
        const float b = std::sin(t * theta) / s;
        for (int i = 0; i < 4; ++i)
            out[i] = q[i] * a + h[i] * b;
    }
    QuaternionToRotation(out, state.rot);
    for (float& c : state.angMom)
        c *= 0.99f;
    // Diagonal of R^T H: column i of R against column i of H.
    bool reached = true;
    for (int i = 0; i < 3; ++i) {
        const float d =
            state.rot[i] * heldRot[i] + state.rot[3 + i] * heldRot[3 + i] + state.rot[6 + i] * heldRot[6 + i];
        // 0.999999 is the cosine of about 0.08 degrees, required of each axis. Written with a
        // negation so that a NaN counts as not reached.
        if (!(d > 0.999999f))
            reached = false;
    }
    if (reached)
        flags |= kRestRequest;
}

void YRigidBody::UpdateRestState()
{
    // Held bodies are left out here; ApplyHold requests their rest once they reach the held
    // rotation.
    if ((flags & kNoRestTest) || (params.flags & kHeld))
        return;
    for (int k = 0; k < 3; ++k) {
        // Slow averages, so a brief stop at the top of a bounce doesn't count as rest. The limit
        // of 0.001 is on the squared length, about 0.032 units per second; after a dead stop from
        // 1 unit per second it takes some 344 steps to get there.
        smoothedDisp[k] = 0.99f * smoothedDisp[k] + 0.01f * stepVelocity[k];
        smoothedAngVel[k] = 0.99f * smoothedAngVel[k] + 0.01f * derived.omega[k];
    }
    const float now = app ? app->GameTime() : 0.0f;
    if (state.pos[2] < -1000.0f || (Len2(smoothedDisp) < 0.001f && Len2(smoothedAngVel) < 0.001f) ||
        now - lastContactTime > 7.0f)
        flags |= kRestRequest;
}

// ---------------------------------------------------------------------------
// Contacts

void YRigidBody::Collide()
{
    // The sums partners added are set aside, because the body's own collision pass collects into
    // the same fields. They are put back at the end for ApplyContacts.
    const int32_t keptCount = contact.contactCount;
    float keptLinear[3], keptAngular[3];
    Copy3(keptLinear, contact.linearSum);
    Copy3(keptAngular, contact.angularSum);
    contact.contactCount = 0;
    for (int k = 0; k < 3; ++k)
        contact.linearSum[k] = contact.angularSum[k] = contact.pointSum[k] = 0.0f;

    YCollisionSink* sink = app ? app->CollisionSink() : nullptr;
    if (app)
        app->BeginContacts(IsKindOf(4));
    if (node && sink)
        node->CollectCollisionNodes(contact, *sink);

    if (contact.contactCount != 0) {
        contact.averaged = 1;
        const float dt = app ? app->Physics().stepLength : 1.0f / 150;
        // Turns the mean contact impulse into a force lasting one step. Two contacts of 3 each
        // with a step of 1/150 give f = 75 and a force of 450, which integrates back to an impulse
        // of 3.
        const float f = 1.0f / (static_cast<float>(contact.contactCount) * dt);
        for (int k = 0; k < 3; ++k) {
            contact.linearAverage[k] = f * contact.linearSum[k];
            contact.angularAverage[k] = f * contact.angularSum[k];
        }
    }
    if (app)
        app->EmitContactSparks(contact.linearAverage, 1);

    contact.contactCount = keptCount;
    Copy3(contact.linearSum, keptLinear);
    Copy3(contact.angularSum, keptAngular);
}

void YRigidBody::ApplyContacts()
{
    float a[3] = {}, b[3] = {};
    if (contact.contactCount != 0) {
        const float dt = app ? app->Physics().stepLength : 1.0f / 150;
        const float f = 1.0f / (static_cast<float>(contact.contactCount) * dt);
        for (int k = 0; k < 3; ++k) {
            a[k] = f * contact.linearSum[k];
            b[k] = f * contact.angularSum[k];
        }
        contact.averaged = 1;
        // Reached for partner contacts only, as Collide restores the count. A body that touches
        // nothing but the level can therefore still ask for rest after 7 seconds.
        lastContactTime = app ? app->GameTime() : 0.0f;
    }
    if (contact.averaged) {
        for (int k = 0; k < 3; ++k) {
            force[k] += a[k] + contact.linearAverage[k];
            torque[k] += b[k] + contact.angularAverage[k];
        }
        // a comes from partners and linearAverage from Collide; divided by the mass, both are
        // accelerations, so the same blow counts for more on a light body.
        const float partnerImpact = FastVectorLength(a) * massProps.invMass;
        float ownImpact = FastVectorLength(contact.linearAverage) * massProps.invMass;
        if (IsKindOf(4)) {
            if (ImpactResponse(partnerImpact, ownImpact))
                ApplyDamageToNode();
        } else {
            ownImpact *= 5e-6f;
            bool damaged = false;
            const float d1 = partnerImpact * params.damageFactor;
            if (d1 > 0.0f) {
                // Has to come before AddDamage: a sound marked as once plays only while the damage
                // is still 0.
                PlayCollisionSound();
                AddDamage(d1);
                damaged = true;
            }
            const float amount = app ? app->DamageObjectTerrainAmount() : 0.0f;
            const float least = app ? app->DamageObjectTerrainMin() : 0.0f;
            // The second term is a threshold, so weak contacts from the body's own pass do no
            // damage. They never play a sound, whatever their strength.
            const float d2 = amount * params.damageFactor * ownImpact - least * 0.001f;
            if (d2 > 0.0f) {
                AddDamage(d2);
                damaged = true;
            }
            if (damaged)
                ApplyDamageToNode();
        }
        if (contact.pushDepth > 0.0f) {
            for (int k = 0; k < 3; ++k)
                state.pos[k] += contact.pushOut[k];
        }
    }
    // Empties sums and averages after use; otherwise the same contacts would push again in the
    // next step.
    contact.Reset(this);
}

void YRigidBody::PlayCollisionSound()
{
    if (!node || !app)
        return;
    YSound* sound = app->Sound();
    YCollisionSounds* sounds = app->CollisionSounds();
    if (!sound || !sounds)
        return;
    const float clock = app->AppClock();
    // The first of three gates: the repeat delay, then the voice started last, then a sound entry
    // for the node's name. lastSoundTime is set only when all are passed, so a refused attempt
    // doesn't prolong the delay.
    if (!(clock - damage.lastSoundTime > app->SoundRepeatDelay()))
        return;
    // The voice handle is kept as two 16-bit halves, the sample low and the instance high: sample
    // 0x12 and instance 3 make 0x00030012.
    const uint32_t voice = uint32_t(damage.voiceSample) | (uint32_t(damage.voiceInstance) << 16);
    if (sound->IsVoicePlaying(voice))
        return;
    const int32_t entry = sounds->Choose(node->name);
    if (entry < 0 || (damage.damage != 0.0f && sounds->IsOnce(entry)))
        return;
    uint32_t handle = YSound::kNoHandle;
    sound->Play3DSound(&handle, sounds->GetSoundId(entry), state.pos[0], state.pos[1], state.pos[2],
                       sounds->GetVolume(entry) * app->SoundFade(), 0, 1, 0, 0);
    damage.voiceSample = static_cast<uint16_t>(handle);
    damage.voiceInstance = static_cast<uint16_t>(handle >> 16);
    damage.lastSoundTime = clock;
}

void YRigidBody::Wake(int32_t n)
{
    // A dormant body is listed on its first contact only, as the count is still 0 then. n has to
    // be positive: after a call with 0 the next one would list the body again and turn the list
    // into a loop.
    if (contact.contactCount == 0 && (flags & kDormant) && app) {
        YRigidBody*& head = app->ContactedHead();
        contactedNext = head;
        head = this;
    }
    contact.contactCount += n;
}

// Velocity of the body's material at world point P, v + omega x r, with the arm r handed back as
// well. Omega (0, 0, 2) and r (1, 0, 0) add (0, 2, 0). It reads derived.omega, so that must be
// current.
void PointVelocity(const YRigidBody& b, const float P[3], float r[3], float vP[3])
{
    for (int k = 0; k < 3; ++k)
        r[k] = P[k] - b.state.pos[k];
    float wr[3];
    yvec3::Cross(b.derived.omega, r, wr);
    for (int k = 0; k < 3; ++k)
        vP[k] = b.state.vel[k] + wr[k];
}
