// A held computer car carried along its route.
#include "vehicles/YCar.h"

#include <cmath>

#include "core/YMath.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YPhysicsMath.h"

namespace {

// From a toward b by t, along the nearer of b's two signs.
void Slerp(const float a[4], const float bIn[4], float t, float out[4])
{
    float b[4] = {bIn[0], bIn[1], bIn[2], bIn[3]};
    float c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (c < 0.0f) {
        c = -c;
        for (float& v : b)
            v = -v;
    }
    float wa = 1.0f - t, wb = t;
    // For nearly equal rotations sin(angle) is close to zero and a poor divisor, so the plain
    // weights stay; the normalising below corrects the length.
    if (1.0f - c >= 0.01f) {
        const float angle = std::acos(std::fmin(c, 1.0f));
        const float s = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    float len2 = 0.0f;
    for (int i = 0; i < 4; ++i) {
        out[i] = wa * a[i] + wb * b[i];
        len2 += out[i] * out[i];
    }
    const float inv = len2 > 0.0f ? 1.0f / std::sqrt(len2) : 0.0f;
    for (int i = 0; i < 4; ++i)
        out[i] *= inv;
}

}  // namespace

void YCar::FollowHeldPlacement(const float oldPosition[3])
{
    float pos[3], rot[9];
    if (!carHost || !carHost->HeldCarPlacement(*this, pos, rot))
        return;
    // A position that is not finite leaves the whole state untouched, so this test comes before
    // the first write.
    for (float v : pos)
        if (!std::isfinite(v))
            return;
    float from[4], to[4], q[4];
    MatrixToQuaternion(state.rot, from);
    MatrixToQuaternion(rot, to);
    // Each call closes a hundredth of the gap: a car 90 degrees off turns 0.9 degrees, then 0.891.
    Slerp(from, to, 0.01f, q);
    if (std::isfinite(q[0] + q[1] + q[2] + q[3]))
        QuaternionToRotation(q, state.rot);
    float v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = (pos[i] - oldPosition[i]) * 120.0f;
    for (int i = 0; i < 3; ++i)
        state.pos[i] = pos[i];
    // The speed is capped at 20 with its direction kept: a move of 0.5 gives 60, so k is a third.
    // The position still takes the full move.
    const float len = FastVectorLength(v);
    const float k = len > 20.0f ? 20.0f / len : 1.0f;
    for (int i = 0; i < 3; ++i) {
        state.vel[i] = v[i] * k;
        state.angMom[i] = 0.0f;
    }
}
