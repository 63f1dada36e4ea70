// YTriggerList: the per-frame motion of the trigger records, the touched
// marks the cars leave, and the records' saved state.
//
// A record's phase t (0 start pose .. 1 end pose) follows its mode:
//   0 one-shot: idle at 0 until a car starts it, then a start delay
//     (negative cycle time), then t runs to 1 over the duration; it holds 1
//     while a car stays in the volume and is back at 0 after the frame in
//     which it ended;
//   1 loop: 0..1 over the duration, 1 for the pause, again;
//   2 there and back: 0..1, 1..0, 0 for the pause, again;
//   3 follow presence: towards 1 while a car is in the volume, back to 0
//     when none is.
// A cycle that wraps keeps its time in (0, P] by a remainder, so a long
// frame costs no more than a short one.
#include "race/YTriggerList.h"

#include <cmath>
#include <cstring>

#include "core/YMath.h"
#include "race/YItemLists.h"
#include "scene/YByteIO.h"
#include "scene/YSceneNode.h"

namespace {

constexpr float kKeyUnit = 65535.0f;

// Reads single bytes, since the packed block does not align its keys and the order must be
// little-endian on any host.
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// 32767 is the zero point: 0 gives -1, 65534 gives 1, and 65535 lands just above 1.
float Component(uint16_t v) { return (static_cast<float>(v) - 32767.0f) / 32767.0f; }

// Time of a trigger key clamped into the integers a cast can take.
int32_t KeyClock(float t)
{
    // Phase 0.5 becomes 32767. The results -1 and 65536 lie outside the range of a 16-bit key
    // time, and the negated test below also sends NaN to -1.
    const float q = t * kKeyUnit;
    if (!(q > -1.0f))
        return -1;
    if (q > 65536.0f)
        return 65536;
    return static_cast<int32_t>(q);
}

void PutU32(uint8_t*& p, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        *p++ = static_cast<uint8_t>(v >> (8 * k));
}

void PutF32(uint8_t*& p, float f)
{
    // The bit pattern is copied, so saving rounds nothing.
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutU32(p, u);
}

}  // namespace

void YRotationTrack::DecodeKey(int32_t i, float out[4]) const
{
    const uint8_t* k = keys + static_cast<size_t>(i) * kKeySize;
    out[0] = Component(U16At(k + 2));
    out[1] = Component(U16At(k + 4));
    out[2] = Component(U16At(k + 6));
    // For a unit quaternion the square of w is 1 - s. Rounding can push s past 1, for instance
    // with a component stored as 65535, and the test keeps a negative number out of the call.
    const float s = out[0] * out[0] + out[1] * out[1] + out[2] * out[2];
    out[3] = s > 1.0f ? 0.0f : FastVectorLength(1.0f - s);
}

void YRotationTrack::Evaluate(float t, float out[4]) const
{
    if (!keys || count <= 0) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    const int32_t q = KeyClock(t);
    // Binary search for the last key at or before q; the keys must be in rising time order. With
    // keys at 0, 32768 and 65535, phase 0.75 gives q = 49151, so lo ends at 1 and hi at 2, and the
    // blend factor is about 0.5.
    int32_t lo = 0, hi = count;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (U16At(keys + static_cast<size_t>(mid) * kKeySize) > q)
            hi = mid;
        else
            lo = mid;
    }
    // No key lies after q, which is also how a track with a single key ends up here.
    if (hi == count) {
        DecodeKey(lo, out);
        return;
    }
    const float a = U16At(keys + static_cast<size_t>(lo) * kKeySize) / kKeyUnit;
    const float b = U16At(keys + static_cast<size_t>(hi) * kKeySize) / kKeyUnit;
    // Two keys at one time (before the first key only) blend nothing.
    const float f = b > a ? (t - a) / (b - a) : 0.0f;
    float q0[4], q1[4];
    DecodeKey(lo, q0);
    DecodeKey(hi, q1);
    // A quaternion and its negative are the same rotation; turning q1 round when the dot product
    // is negative makes the blend take the shorter way.
    float d = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
    if (d < 0.0f) {
        d = -d;
        for (float& c : q1)
            c = -c;
    }
    // Here d is between 0 and 0.99, so acos gets a valid argument and the sine divided by is at
    // least about 0.14. Nearly equal keys, or a d rounded above 1, go to the linear branch.
    if (1.0f - d >= 0.01f) {
        const float omega = std::acos(d);
        const float s = std::sin(omega);
        const float w0 = std::sin((1.0f - f) * omega) / s, w1 = std::sin(f * omega) / s;
        for (int k = 0; k < 4; ++k)
            out[k] = q0[k] * w0 + q1[k] * w1;
    } else {
        for (int k = 0; k < 4; ++k)
            out[k] = q0[k] * (1.0f - f) + q1[k] * f;
    }
}

// ---------------------------------------------------------------------------

float YTriggerList::AdvancePhase(YTriggerAttachment& r, const YTriggerVariant& v, float dt, bool* restart)
{
    using A = YTriggerAttachment;
    *restart = false;
    const float d = r.duration;
    // Leaves a time equal to the period alone. With a period of 3, a time of 7.5 becomes 1.5,
    // while 6 has remainder 0 and becomes 3, the end of the cycle and not its start.
    auto wrap = [&](float period) {
        if (r.cycleTime > period) {
            float c = std::fmod(r.cycleTime, period);
            if (c <= 0.0f)
                c = period;
            r.cycleTime = c;
            *restart = true;
        }
    };
    float t = 0.0f;
    switch (v.motionMode) {
    case YTriggerVariant::kOneShot:
        // An idle one-shot returns phase 0 and does not gather time; TouchChain sets the running
        // bit.
        if (!(r.triggerFlags & A::kRunning))
            break;
        r.cycleTime += dt;
        t = r.cycleTime / d;
        if (t > 1.0f) {
            t = 1.0f;
            // While touched, the time runs on and the clamp holds the end pose. The first update
            // without a touch still returns 1, but clears the run so that the next one returns 0.
            if (!(r.triggerFlags & A::kTouched)) {
                r.triggerFlags &= ~A::kRunning;
                r.cycleTime = 0.0f;
                *restart = true;
            }
        }
        // The start delay is negative time: a delay of 1 with duration 2 begins at phase -0.5,
        // shown as 0 until the time passes 0.
        if (t < 0.0f)
            t = 0.0f;
        break;
    case YTriggerVariant::kLoop:
        r.cycleTime += dt;
        wrap(d + r.pause);
        // Duration 2 and pause 1: time 1 gives 0.5, time 2.5 lies in the pause and gives 1.
        t = r.cycleTime <= d ? r.cycleTime / d : 1.0f;
        break;
    case YTriggerVariant::kThereAndBack:
        r.cycleTime += dt;
        wrap(2.0f * d + r.pause);
        // With duration 2, time 3 is halfway back: 2 - 1.5 = 0.5. Beyond 4 neither branch applies
        // and t keeps its 0 for the pause.
        if (r.cycleTime <= d)
            t = r.cycleTime / d;
        else if (r.cycleTime <= 2.0f * d)
            t = 2.0f - r.cycleTime / d;
        break;
    case YTriggerVariant::kFollowPresence:
        // The cycle time serves as a position between 0 and the duration. Clamping it at both ends
        // lets the motion turn at once when a car enters or leaves, from wherever it stands.
        if (r.triggerFlags & A::kTouched) {
            r.cycleTime += dt;
            if (r.cycleTime > d) {
                r.cycleTime = d;
                t = 1.0f;
            } else {
                t = r.cycleTime / d;
            }
        } else {
            r.cycleTime -= dt;
            if (r.cycleTime < 0.0f)
                r.cycleTime = 0.0f;
            t = r.cycleTime / d;
        }
        break;
    // Decode does not check the mode, so a value above 3 gets here and holds phase 0.
    default:
        break;
    }
    return t;
}

void YTriggerList::UpdateRecord(YTriggerAttachment& r, float clock)
{
    using A = YTriggerAttachment;
    const YTriggerVariant* v = r.Variant();
    if (!v)
        return;
    float dt = 0.0f;
    // A last clock of 0 means there is nothing to measure from, so no time is added. A clock that
    // has gone back counts as no time passed, not as a negative step.
    if (r.lastUpdateClock != 0.0f) {
        if (r.lastUpdateClock > clock)
            r.lastUpdateClock = clock;
        dt = clock - r.lastUpdateClock;
    }
    r.lastUpdateClock = clock;
    bool restart = false;
    // Comes before the node test, so a record without a node still keeps its time.
    const float t = AdvancePhase(r, *v, dt, &restart);
    YSceneNode* n = r.node;
    if (!n)
        return;
    if (restart)
        n->ResetVisuals();

    YMatrix34 m;
    if (r.triggerFlags & A::kWorldPlaced) {
        // Starting from the current world matrix keeps the rotation or the axes that no track
        // drives.
        m = n->world;
    } else {
        // Taken once, before SetTransform overwrites local; taking it on each update would add the
        // motion onto itself.
        if (r.triggerFlags & A::kTakeRestPose) {
            r.restMatrix = n->local;
            r.triggerFlags &= ~A::kTakeRestPose;
        }
        m.SetIdentity();
    }
    // The formula expects a quaternion of unit length. The first three values are the turned x
    // axis: a quarter turn about z (z = w = 0.7071) makes them 0, 1, 0.
    if (v->trackMask & YTriggerVariant::kTrackRotation) {
        float q[4];
        v->rotationTrack.Evaluate(t, q);
        const float x = q[0], y = q[1], z = q[2], w = q[3];
        m.m[0] = 1 - 2 * (y * y + z * z);
        m.m[1] = 2 * (x * y + w * z);
        m.m[2] = 2 * (x * z - w * y);
        m.m[3] = 2 * (x * y - w * z);
        m.m[4] = 1 - 2 * (x * x + z * z);
        m.m[5] = 2 * (y * z + w * x);
        m.m[6] = 2 * (x * z + w * y);
        m.m[7] = 2 * (y * z - w * x);
        m.m[8] = 1 - 2 * (x * x + y * y);
    }
    for (int a = 0; a < 3; ++a) {
        if (v->trackMask & (1u << a))
            m.m[9 + a] = v->track[a].Evaluate(t);
    }
    n->flags |= YSceneNode::kMoved;
    YMatrix34 local;
    if (r.triggerFlags & A::kWorldPlaced) {
        // The tracks of level data are world coordinates.
        if (n->parent)
            YMatrix34::Multiply(local, n->parent->invWorld, m);
        else
            local = m;
    } else {
        // A copied node moves relative to its rest pose.
        YMatrix34::Multiply(local, r.restMatrix, m);
    }
    n->SetTransform(local);
}

void YTriggerList::Update()
{
    const float clock = m_clock ? *m_clock : 0.0f;
    for (size_t i = 0; i < m_instances.size(); ++i) {
        if (YTriggerAttachment* r = m_instances[i])
            UpdateRecord(*r, clock);
    }
}

// Has to come before the step's TouchVolumesAt calls, since AdvancePhase reads the marks they
// leave. Records on no chain are not reached.
void YTriggerList::ClearTouched()
{
    if (!m_items)
        return;
    for (YItemNode* it = m_items->Head(kItemTriggerVolume); it; it = it->nextInKind) {
        for (YTriggerAttachment* r = it->linkedTriggers; r; r = r->nextLinked)
            r->triggerFlags &= ~YTriggerAttachment::kTouched;
    }
}

void YTriggerList::TouchChain(YTriggerAttachment* head)
{
    using A = YTriggerAttachment;
    for (YTriggerAttachment* r = head; r; r = r->nextLinked) {
        const YTriggerVariant* v = r->Variant();
        // A one-shot already running keeps its time, so a car that stays or a second car does not
        // restart it, and no draw is spent. Pauses of 1 to 2 with a byte of 51 give a cycle time
        // of -1.2.
        if (v && v->motionMode == YTriggerVariant::kOneShot && !(r->triggerFlags & A::kRunning)) {
            r->triggerFlags |= A::kRunning;
            const float b = static_cast<float>((Draw() >> 16) & 255);
            r->cycleTime = -(v->pauseMin + (v->pauseMax - v->pauseMin) * b / 255.0f);
        }
        r->triggerFlags |= A::kTouched;
    }
}

void YTriggerList::TouchVolumesAt(const float p[3])
{
    if (!m_items)
        return;
    for (YItemNode* it = m_items->Head(kItemTriggerVolume); it; it = it->nextInKind) {
        if (it->linkedTriggers && it->Contains(p, 0.0f))
            TouchChain(it->linkedTriggers);
    }
}

// ---------------------------------------------------------------------------

int32_t YTriggerList::StateSize() const
{
    int32_t n = 0;
    // The 24 must match the six 4-byte values in WriteState and ReadState.
    for (const YTriggerAttachment* r : m_instances)
        n += r ? 24 : 0;
    return n;
}

// Writes in slot order with no index or count, so reading back needs the same slots filled. The
// caller provides StateSize bytes of room.
void YTriggerList::WriteState(uint8_t*& p) const
{
    for (const YTriggerAttachment* r : m_instances) {
        if (!r)
            continue;
        PutU32(p, r->triggerFlags);
        PutU32(p, static_cast<uint32_t>(r->drawnVariant));
        PutF32(p, r->lastUpdateClock);
        PutF32(p, r->cycleTime);
        PutF32(p, r->duration);
        PutF32(p, r->pause);
    }
}

bool YTriggerList::ReadState(const uint8_t*& p, size_t available)
{
    // The whole size is tested before the first record changes, so a short state cannot be half
    // applied. With no records listed, even a null cursor succeeds.
    const size_t size = static_cast<size_t>(StateSize());
    if (size == 0)
        return true;
    if (!p || available < size)
        return false;
    YByteReader in(p, size);
    for (YTriggerAttachment* r : m_instances) {
        if (!r)
            continue;
        r->triggerFlags = in.U32();
        // Taken as stored; if it is out of range, Variant returns null and UpdateRecord leaves the
        // record alone.
        r->drawnVariant = in.I32();
        r->lastUpdateClock = in.F32();
        r->cycleTime = in.F32();
        r->duration = in.F32();
        r->pause = in.F32();
    }
    p += size;
    return true;
}
