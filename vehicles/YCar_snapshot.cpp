// The car's network snapshots: the outgoing record, the client's history
// and the blending of the shown state towards it.

#include "vehicles/YCar.h"

#include <cstring>

#include "fx/YParticleEmitter.h"
#include "scene/YSceneNode.h"

namespace {

using namespace snapshot;

YParticleSystem* AsSystem(YEffect* e)
{
    return e && e->IsA(kClassParticleSystem) ? static_cast<YParticleSystem*>(e) : nullptr;
}

// Linear blend of the float at offset o in two records: t = 0 gives a, t = 1 gives b.
float Mix(const uint8_t* a, const uint8_t* b, size_t o, float t) { return (1.0f - t) * GetF(a, o) + t * GetF(b, o); }

}  // namespace

// Writes the live state into snapshots.outgoing. ApplyNetSnapshots blends from this same buffer,
// so it must be packed anew for a blend to start from the current state.
void YCar::PackNetSnapshot()
{
    uint8_t* r = snapshots.outgoing;
    uint16_t angles[3];
    MatrixToAngles16(state.rot, angles);
    for (int i = 0; i < 3; ++i) {
        SetAngle(r, i, angles[i]);
        SetF(r, kPosition + 4 * i, state.pos[i]);
    }
    SetF(r, kSteering, drive.frontWheelAngle);
    SetF(r, kSteering + 4, drive.backWheelAngle);
    for (int k = 0; k < kWheels; ++k) {
        SetF(r, kSuspension + 4 * k, wheelDisplacement[k]);
        SetF(r, kSpin + 4 * k, wheels[k].spinAngle);
        for (int j = 0; j < 3; ++j) {
            // Three parts per wheel, at index 3 * k + j as in ApplyNetState. A missing system is
            // written as 0, which keeps the offsets fixed.
            const YParticleSystem* s = AsSystem(model.wheelParticles[3 * k + j]);
            SetF(r, kParts + 4 * (3 * k + j), s ? s->shape.rate : 0.0f);
        }
    }
    r[kFlags] = rescue.outOfPlay ? kOutOfPlay : 0;
    SetF(r, kDamage, damage.damage);
}

// Adds a record to the history in ascending time order. Returns false for a time already held, a
// record Sanitize rejects, or one older than a full history's oldest.
bool YCar::StoreNetSnapshot(const uint8_t* record, int32_t time)
{
    YCarSnapshots& h = snapshots;
    for (int32_t i = 0; i < h.count; ++i)
        if (h.entries[i].time == time)
            return false;
    // Sanitize works on a copy, as the caller's record is const.
    uint8_t checked[kBytes];
    std::memcpy(checked, record, kBytes);
    if (!Sanitize(checked))
        return false;
    // If kHistory were 4, times 10, 20, 30, 40 and a new 50 would become 10, 30, 40, 50.
    if (h.count >= kHistory) {
        if (time < h.entries[0].time)
            return false;
        // The oldest stays as the base of an interpolation; the second-oldest gives way.
        for (int32_t i = 1; i + 1 < kHistory; ++i)
            h.entries[i] = h.entries[i + 1];
        h.count = kHistory - 1;
    }
    // Insertion keeps the ascending order the sort would give.
    int32_t at = h.count;
    // Records may arrive out of order, so later ones move up until the new one fits.
    while (at > 0 && CompareSnapshotTime(h.entries[at - 1], YSnapshotEntry{{}, time}) > 0) {
        h.entries[at] = h.entries[at - 1];
        --at;
    }
    CopyNetSnapshot(h.entries[at].record, checked);
    h.entries[at].time = time;
    ++h.count;
    return true;
}

// Brings the shown state towards the history's state at time T. Returns 0 with no history, 1 when
// one record is used as it stands, 2 when interpolated and 3 when extrapolated past the newest.
int32_t YCar::ApplyNetSnapshots(int32_t T, const YNetSmoothing& smoothing)
{
    YCarSnapshots& h = snapshots;
    const float P = smoothing.PosInterp();
    if (h.count <= 0)
        return 0;
    // One record gives no span to interpolate, so it is applied in full without smoothing.
    if (h.count == 1) {
        ApplyNetState(1.0f, h.outgoing, h.entries[0].record);
        return 1;
    }
    int32_t i = 0;
    while (i < h.count && h.entries[i].time < T)
        ++i;
    // Every record is older than T. There are at least two here, so i - 2 is valid.
    if (i == h.count) {
        const YSnapshotEntry& a = h.entries[i - 2];
        const YSnapshotEntry& b = h.entries[i - 1];
        // Widening to 64 bits keeps the difference from overflowing. S is above zero, because
        // StoreNetSnapshot refuses equal times.
        const float S = float(int64_t(b.time) - a.time);
        const float E = float(int64_t(T) - a.time);
        const float M = float(static_cast<int32_t>(smoothing.MaxDelay()));
        const float D = smoothing.MaxDelayStop();
        float t, blend;
        // Within the allowed delay the motion continues in a straight line: times 100 and 200 with
        // T = 250 give t = 1.5.
        if (S + M >= E) {
            t = E / S;
            blend = P;
        } else {
            // Past the delay the extrapolation slows down and t approaches 1 + M / S + D. With
            // times 100 and 200, M = 100, D = 1 and T = 400, x is 1, k is 0.5 and t is 2.5. At x =
            // 0 both branches agree, so there is no jump, while the blend rises from P towards 1.
            const float x = (E - S - M) / S;
            const float k = D / (D + x);
            t = 1.0f + M / S + k * x;
            blend = 1.0f - k + k * P;
        }
        InterpolateBySchema(kSchema, h.scratch, a.record, b.record, t);
        ApplyNetState(blend, h.outgoing, h.scratch);
        return 3;
    }
    // A T before the whole history takes the oldest record; nothing is extrapolated backwards.
    if (h.entries[i].time == T || i == 0) {
        ApplyNetState(P, h.outgoing, h.entries[i].record);
        return 1;
    }
    const YSnapshotEntry& a = h.entries[i - 1];
    const YSnapshotEntry& b = h.entries[i];
    const float t = float(int64_t(T) - a.time) / float(int64_t(b.time) - a.time);
    InterpolateBySchema(kSchema, h.scratch, a.record, b.record, t);
    ApplyNetState(P, h.outgoing, h.scratch);
    return 2;
}

// Blends record a towards b by t and writes the result straight into the car, its node and its
// effects.
void YCar::ApplyNetState(float t, const uint8_t* a, const uint8_t* b)
{
    // 1-2. Orientation and position, then the node.
    uint8_t blended[6];
    InterpolateBySchema("O", blended, a + kAngles, b + kAngles, t);
    const uint16_t angles[3] = {GetAngle(blended, 0), GetAngle(blended, 1), GetAngle(blended, 2)};
    AnglesToMatrix16(angles, state.rot);
    for (int i = 0; i < 3; ++i) {
        const size_t o = kPosition + 4 * i;
        state.pos[i] = GetF(a, o) + (GetF(b, o) - GetF(a, o)) * t;
    }
    if (node) {
        YMatrix34 m;
        m.SetTransposed(state.rot, state.pos);
        // The node has no owner while SetTransform runs, and gets the same one back afterwards.
        YNodeOwner* owner = node->ownerEntity;
        node->SetOwner(nullptr);
        node->SetTransform(m);
        node->SetOwner(owner);
    }

    // 3-4. Steering, suspension, spin and the wheels' part values.
    drive.frontWheelAngle = Mix(a, b, kSteering, t);
    drive.backWheelAngle = Mix(a, b, kSteering + 4, t);
    for (int k = 0; k < kWheels; ++k) {
        wheelDisplacement[k] = Mix(a, b, kSuspension + 4 * k, t);
        wheels[k].spinAngle = Mix(a, b, kSpin + 4 * k, t);
        const YWheelContact& c = wheels[k].contact;
        for (int j = 0; j < 3; ++j) {
            YParticleSystem* s = AsSystem(model.wheelParticles[3 * k + j]);
            if (!s)
                continue;
            s->shape.rate = Mix(a, b, kParts + 4 * (3 * k + j), t);
            // The contact data are not in the record; they come from this car's own wheels.
            std::memcpy(s->wheelContact.normal, c.normal, sizeof c.normal);
            s->wheelContact.value = c.value;
            s->wheelContact.onGround = c.contact;
            s->wheelContact.material = c.material;
        }
    }

    // 5. The damage smoke follows the damage before this blend.
    if (model.engine && rescue.modelVisible && model.engine->IsA(kClassParticleEmitter)) {
        auto* e = static_cast<YParticleEmitter*>(model.engine);
        const float d = damage.damage;
        // Each call keeps 90% of the rate, so at constant damage d it settles at 2 * d * d: damage
        // 0.5 adds 0.05 a call and ends at 0.5.
        e->shape.rate = d * d * 0.2f + 0.9f * e->shape.rate;
        e->ownSet.params[kPartSize] = (1.0f + d) * 0.25f;
        e->ownSet.params[kPartSizeMax] = (d + 1.0f) * 0.5f;
    }

    // 6. Another computer's car follows the server's out-of-play flag.
    if (IsRemote() && (flags & 0x8) == 0) {
        // The flag is taken from b unblended, and acts just when it differs from the car's own
        // state.
        const bool out = (b[kFlags] & kOutOfPlay) != 0;
        if (out && !rescue.outOfPlay)
            Deactivate();
        else if (!out && rescue.outOfPlay)
            Activate();
    }

    // 7. Damage.
    const float d = GetF(a, kDamage) + (GetF(b, kDamage) - GetF(a, kDamage)) * t;
    damage.damage = d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d;
    serverDamage = damage.damage;
}
