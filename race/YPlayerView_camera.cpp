// YPlayerView: the camera motion of one step (rear window, rigid and chase
// cameras, zoom), the soft limits and the camera switching.

#include "race/YPlayerView.h"

#include <algorithm>
#include <cmath>

#include "core/YMath.h"
#include "core/YVec3.h"
#include "race/YCameraParamSet.h"
#include "race/YMissionParams.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"

namespace {

// Moves the camera by one step and chooses which camera is active. Update places the rear camera,
// then runs either the rigid or the chase camera on cameraMatrix, and finally Zoom, whose
// zoomRatio the chase camera uses in the next step. The current parameter set steers all of this,
// with the car's own parameters added for the rigid placements. Both matrices, the velocity, the
// acceleration and the tilts carry over from step to step, so each result is a smoothed move from
// the last. In the frames used here the rows are the axes, and the camera looks along its negative
// z.
constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

using yvec3::Cross;
using yvec3::Dot;

// Brings an angle into -pi..pi by whole turns: 4.0 becomes about -2.28.
float WrapPi(float a)
{
    while (a > kPi)
        a -= 2.0f * kPi;
    while (a < -kPi)
        a += 2.0f * kPi;
    return a;
}

// d pushed back into lo..hi by a share of the excess; xlo..xhi bound it hard.
float SoftLimit(float d, float xlo, float lo, float hi, float xhi, float i0, float i1)
{
    // std::clamp needs its bounds in order, so they are sorted in case a set has them reversed.
    d = std::clamp(d, std::min(xlo, xhi), std::max(xlo, xhi));
    if (d < lo) {
        const float span = lo - xlo;
        // The pull grows with the excess, plus a fixed part, and min stops it from passing lo.
        // With xlo 2, lo 4, d 3, i0 1 and i1 0.5 the result is 3 + 0.15 + 0.1 = 3.25. A span near
        // zero snaps to lo instead of dividing by it.
        d = std::fabs(span) <= 0.01f ? lo : std::min(lo, d + (0.3f / span) * (lo - d) * i0 + i1 * 0.2f);
    } else if (d > hi) {
        const float span = xhi - hi;
        d = std::fabs(span) <= 0.01f ? hi : std::max(hi, d - (0.3f / span) * (d - hi) * i0 - i1 * 0.2f);
    }
    return d;
}

// Only the upper soft limit, no hard bound (the heading).
float SoftUpper(float d, float hi, float xhi, float i0, float i1)
{
    if (d <= hi)
        return d;
    const float span = xhi - hi;
    // Without a hard bound a value beyond xhi is still accepted, and is pulled back harder the
    // further out it lies.
    return std::fabs(span) <= 0.01f ? hi : std::max(hi, d - (0.3f / span) * (d - hi) * i0 - i1 * 0.2f);
}

// The car's pose without scale: rows are its x (sideways), y (forward) and
// z (up) axes.
YMatrix34 CarPose(const YCar& car)
{
    YMatrix34 m;
    m.SetTransposed(car.state.rot, car.state.pos);
    return m;
}

// The same choice of source as YPlayerView::SteerValue, for a car that must exist. Keep the two in
// step, or the chase camera and the cockpit wheel would follow different steering.
float SteeringValue(const YCar& car)
{
    if (car.controlSet == YCar::kWheelControlSet || car.driver.controlMode == YCar::kComputerDriver)
        return car.controls.axes[YCarControls::kRight] - car.controls.axes[YCarControls::kLeft];
    return car.drive.steerAngle[0];
}

// The rotation (a, b, c) of a frame whose axes are the rows: the transpose
// of what FromEuler stores, so that "frame times rotation" is Then(Rot, frame).
YMatrix34 Rot(float a, float b, float c)
{
    YMatrix34 m, t;
    m.FromEuler(a, b, c);
    t.SetIdentity();
    // Only the 3 x 3 part is transposed; the position stays zero from SetIdentity.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            t.m[3 * r + k] = m.m[3 * k + r];
    return t;
}

// out = first a, then b (rotation parts only; positions ignored).
YMatrix34 Then(const YMatrix34& a, const YMatrix34& b)
{
    YMatrix34 out;
    // Copies are cleared rather than the arguments, so callers keep their positions.
    YMatrix34 bb = b;
    bb.m[9] = bb.m[10] = bb.m[11] = 0.0f;
    YMatrix34 aa = a;
    aa.m[9] = aa.m[10] = aa.m[11] = 0.0f;
    YMatrix34::Multiply(out, bb, aa);
    return out;
}

}  // namespace

void MatrixToAngles(const YMatrix34& r, float out[3])
{
    // Rounding can push the element slightly past 1, where asin would give NaN; hence the clamp.
    out[0] = std::asin(std::clamp(-r.m[5], -1.0f, 1.0f));
    out[1] = std::atan2(r.m[2], r.m[8]);
    out[2] = std::atan2(r.m[3], r.m[4]);
}

const YCameraParamSet& YPlayerView::CameraSet() const
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const YCameraParamSet kDefaults = [] {
        YCameraParamSet s;
        s.SetDefaults();
        return s;
    }();
    return cameras ? cameras->Set(camera) : kDefaults;
}

int32_t YPlayerView::CameraCount() const { return cameras ? cameras->Count() : YCameraParamSets::kSets; }

float YPlayerView::ClampDistance(float d) const
{
    const YCameraParamSet& s = CameraSet();
    // NaN fails every comparison in SoftLimit and would come back out, then stay in the camera
    // position for all later steps.
    if (std::isnan(d))
        d = 1.0f;
    return SoftLimit(d, s[camp::kDminx], s[camp::kDmin], s[camp::kDmax], s[camp::kDmaxx], s[camp::kDi0], s[camp::kDi1]);
}

void YPlayerView::ClampAngles(float& heading, float& pitch) const
{
    const YCameraParamSet& s = CameraSet();
    pitch = SoftLimit(pitch, s[camp::kPdx], s[camp::kPd], s[camp::kPu], s[camp::kPux], s[camp::kPudi0],
                      s[camp::kPudi1] * 0.01f);
    const float i0 = s[camp::kPi0], i1 = s[camp::kPi1] * 0.01f;
    // The limit is symmetric: the second call negates the heading to apply the same upper limit to
    // the other side. With a limit of 30, a heading of -40 passes the first call and is pulled in
    // as +40 by the second.
    heading = SoftUpper(heading, s[camp::kP], s[camp::kPx], i0, i1);
    heading = -SoftUpper(-heading, s[camp::kP], s[camp::kPx], i0, i1);
}

float YPlayerView::TargetTurn(const float local[3], float limitDeg)
{
    // Zero straight ahead, positive toward the car's x side.
    float a = std::atan2(local[0], local[1]);
    a = std::clamp(a, -limitDeg * kDeg, limitDeg * kDeg);
    // The turn fades with distance and reaches zero at 60 without a jump. A target at 45 degrees
    // with a limit of 30, 40 units away, gives 30 * (1 - 20 / 40) = 15 degrees, returned negated
    // in radians.
    const float d = FastVectorLength(local);
    if (d > 60.0f)
        a = 0.0f;
    else if (d > 20.0f)
        a *= 1.0f - (d - 20.0f) / 40.0f;
    return -a;
}

// ---------------------------------------------------------------------------
// Switching

int YPlayerView::SwitchCamera(int how)
{
    const int32_t n = CameraCount();
    switch (how) {
    case 1:
        camera = kFirstChaseCamera;
        break;
    case 2:
        camera = n - 2;
        break;
    case 3:
        // Steps forward and wraps to the first chase camera before the last set: with 20 sets, 18
        // goes to 10. Camera 3 also lands there rather than on 4.
        camera = camera + 1;
        if (camera == 4 || camera >= n - 1)
            camera = kFirstChaseCamera;
        break;
    case 4:
        // Steps back. The first chase camera is turned into 3, which like every number below 10
        // wraps to n - 2; with 20 sets, 10 goes to 18 and 12 to 11.
        camera = (camera == kFirstChaseCamera ? 4 : camera) - 1;
        if (camera < kFirstChaseCamera)
            camera = n - 2;
        break;
    case 5:
        camera = 0;
        break;
    case 6:
        camera = 1;
        break;
    default:
        break;
    }
    // Remembers chase cameras alone, as an offset from the first one, which SetTargetCar adds
    // back.
    if (car && camera >= kFirstChaseCamera) {
        const int32_t slot = car->driver.playerIndex;
        if (slot >= 0 && slot < 2)
            if (YPlayerProfile* p = session.roster.GetLocalProfile(slot))
                p->startCamera = camera - kFirstChaseCamera;
    }
    // The new set may show the car or cockpit differently, so visibility is applied again.
    if (!secondary)
        RefreshInsideView();
    return 1;
}

YSceneNode* YPlayerView::FollowedCarNode() { return car ? car->node : nullptr; }

void YPlayerView::SetInsideView(int value)
{
    // An unchanged value returns early, which is why RefreshInsideView has to flip the stored one
    // first.
    if (secondary || renderingThis == value)
        return;
    renderingThis = value;
    const YCameraParamSet& s = CameraSet();
    if (value) {
        // Inside the view's own drawing the camera set decides; otherwise the car shows by its own
        // flag and the cockpit is hidden.
        if (car)
            car->SetModelVisible(carShown && s[camp::kCarVisible] != 0.0f);
        if (cockpit)
            cockpit->ShowSubtree(s[camp::kDrawInside] != 0.0f);
    } else {
        if (car)
            car->SetModelVisible(carShown);
        if (cockpit)
            cockpit->ShowSubtree(false);
    }
}

void YPlayerView::RefreshInsideView()
{
    const int32_t old = renderingThis;
    // Makes the stored value differ so that SetInsideView does its work again and restores the old
    // value.
    renderingThis = !old;
    SetInsideView(old);
}

// ---------------------------------------------------------------------------
// Motion

void YPlayerView::Update(int32_t, int32_t, int32_t, int32_t)
{
    if (!view || !view->enabled || camera == 4)
        return;
    // With no car to follow, a chase camera falls back to camera 0 and nothing moves.
    if (!car) {
        if (camera >= kFirstChaseCamera)
            camera = 0;
        return;
    }
    // Placed whichever camera is active, so the rear matrix is current when UpdateVisual picks it.
    PlaceRearCamera();
    if (camera != 0) {
        if (CameraSet()[camp::kRigid] != 0.0f)
            PlaceRigidCamera();
        else if (!ChaseCamera())
            return;
    }
    Zoom();
}

// The rigid placement of one car parameter group (base: the group's LONG).
void YPlayerView::RigidPlacement(const float R[9], const float c[3], int32_t base, float& sLR, float& sFB, bool rear,
                                 YMatrix34& inOut) const
{
    // The 13 parameters are read by position from base, so each group must keep this order: place
    // and angle, three position inertias, then inertia, limit and scale for the sideways and the
    // fore-and-aft tilt.
    const float* p = car->carParams.data();
    const float lon = p[base + 0], lr = p[base + 1], hgt = p[base + 2], ang = p[base + 3];
    const float ix = p[base + 4], iy = p[base + 5], iz = p[base + 6];
    const float lrI = p[base + 7], lrMax = p[base + 8], lrScale = p[base + 9];
    const float fbI = p[base + 10], fbMax = p[base + 11], fbScale = p[base + 12];
    // R's rows are the car's x, y and z axes.
    const float d[3] = {inOut.m[9] - c[0], inOut.m[10] - c[1], inOut.m[11] - c[2]};
    float l[3] = {Dot(d, &R[0]), Dot(d, &R[3]), Dot(d, &R[6])};
    // Smoothed in the car's frame, so the lag is relative to the car and not to the world. A place
    // of -6 with a goal of -4 and an inertia of 0.75 becomes -5.5.
    l[0] = (l[0] - lr) * ix + lr;
    l[1] = (l[1] - lon) * iy + lon;
    l[2] = (l[2] - hgt) * iz + hgt;
    float pos[3];
    for (int k = 0; k < 3; ++k)
        pos[k] = c[k] + l[0] * R[k] + l[1] * R[3 + k] + l[2] * R[6 + k];

    YMatrix34 rm;
    rm.SetIdentity();
    std::copy(R, R + 9, rm.m);
    static const float kUp[3] = {0.0f, 0.0f, 1.0f};
    float t[3];
    // The cross product points level to the car's side, so n and dd are the sine and cosine parts
    // of the sideways lean.
    Cross(&rm.m[3], kUp, t);
    float n = Dot(t, &rm.m[6]), dd = Dot(&rm.m[6], kUp);
    // With both parts near zero, as when the nose points straight up, the lean has no defined
    // angle and the correction is skipped.
    if (std::fabs(n) > 0.01f || std::fabs(dd) > 0.01f) {
        const float a = std::clamp(std::atan2(n, dd), -lrMax * kDeg, lrMax * kDeg);
        sLR = (sLR - a) * lrI + a;
        // Takes the smoothed lean back out. With a scale of 1 and a limit of 15, a settled lean of
        // 20 degrees leaves 5.
        rm = Then(Rot(0.0f, -sLR * lrScale, 0.0f), rm);
    }
    // Measured on the frame already corrected sideways, so the order of the two corrections
    // matters.
    Cross(kUp, &rm.m[0], t);
    n = Dot(t, &rm.m[6]);
    dd = Dot(&rm.m[6], kUp);
    if (std::fabs(n) > 0.01f || std::fabs(dd) > 0.01f) {
        const float b = std::clamp(std::atan2(n, dd), -fbMax * kDeg, fbMax * kDeg);
        sFB = (sFB - b) * fbI + b;
        rm = Then(Rot(sFB * fbScale, 0.0f, 0.0f), rm);
    }
    YMatrix34 f = rm;
    if (rear)
        f = Then(Rot(0.0f, 0.0f, kPi), f);
    // The half of pi turns the car's frame, forward along y, into the camera's, which looks along
    // negative z. An angle of 0 looks straight ahead, and 10 gives 100 degrees, looking 10 above
    // it.
    f = Then(Rot((ang / 180.0f + 0.5f) * kPi, 0.0f, 0.0f), f);
    std::copy(f.m, f.m + 9, inOut.m);
    inOut.m[9] = pos[0];
    inOut.m[10] = pos[1];
    inOut.m[11] = pos[2];
}

void YPlayerView::PlaceRearCamera()
{
    const YMatrix34 pose = CarPose(*car);
    // rearMatrix is both input and output, as its old position is what gets smoothed. The rear
    // camera has its own tilt state, so it does not disturb the rigid one.
    RigidPlacement(pose.m, &pose.m[9], carp::kBackRigidLong, rearTiltLR, rearTiltFB, true, rearMatrix);
}

void YPlayerView::PlaceRigidCamera()
{
    const YCameraParamSet& s = CameraSet();
    const int rigid = static_cast<int>(s[camp::kRigid]);
    // Values 2 and 3 pick their own groups; any other non-zero value uses the first.
    const int32_t base = rigid == 2 ? carp::kRigid2Long : rigid == 3 ? carp::kRigid3Long : carp::kRigidLong;
    const float* p = car->carParams.data();
    const float scale = s[camp::kShakeCarScale];
    const float sx = car->bodyShake[1] * p[carp::kWheelShakeCamX] * scale;
    const float sy = car->bodyShake[2] * p[carp::kWheelShakeCamY] * scale;
    // Scale factors that bring the sheared axes below back to unit length.
    const float n1 = FastInverseSqrt(1.0f + sx * sx), n2 = FastInverseSqrt(1.0f + sy * sy);
    YMatrix34 shake;
    shake.SetIdentity();
    // The shake's rows, stored transposed (the frame's axes are rows here).
    const float t[9] = {n1, 0.0f, sx * n1, 0.0f, n2, sy * n2, -n2 * sx * n1, -sy * n2 * n1, n2 * n1};
    std::copy(t, t + 9, shake.m);
    const YMatrix34 pose = CarPose(*car);
    // The shake applied in the car's frame, then the car's rotation.
    const YMatrix34 r = Then(shake, pose);
    float c[3];
    const float lift = car->bodyShake[0] * p[carp::kWheelShakeCam];
    // The lift runs along the car's own up axis, so it stays right on slopes and in a roll.
    for (int k = 0; k < 3; ++k)
        c[k] = pose.m[9 + k] + pose.m[6 + k] * lift;
    // Starts from the current pose because RigidPlacement smooths from the position it finds
    // there.
    YMatrix34 target = cameraMatrix;
    RigidPlacement(r.m, c, base, rigidTiltLR, rigidTiltFB, false, target);
    // The rotation is smoothed here, while the position was already smoothed in the car's frame
    // and is copied as it is.
    SmoothRotation(target, s[camp::kI]);
    for (int k = 0; k < 3; ++k) {
        cameraMatrix.m[9 + k] = target.m[9 + k];
        // Keeps the velocity alive for the chase camera, which reads it as its starting state
        // after a switch.
        camVelocity[k] = 0.5f * car->state.vel[k];
    }
}

void YPlayerView::SmoothRotation(const YMatrix34& target, float inertia)
{
    float a0[3], a1[3];
    MatrixToAngles(cameraMatrix, a0);
    MatrixToAngles(target, a1);
    for (int k = 0; k < 3; ++k) {
        // Takes the short way round: from 3.0 to -3.0 the difference -6 becomes about +0.28.
        // Inertia 0 jumps to the target and 1 stays put.
        float d = a1[k] - a0[k];
        if (d > kPi)
            d -= 2.0f * kPi;
        if (d < -kPi)
            d += 2.0f * kPi;
        a0[k] = WrapPi(a0[k] + d * (1.0f - inertia));
    }
    cameraMatrix.RotationFromEuler(a0);
}

bool YPlayerView::ChaseCamera()
{
    const YCameraParamSet& s = CameraSet();
    const YMatrix34 pose = CarPose(*car);
    const float* pc = &pose.m[9];
    float fx = pose.m[3], fy = pose.m[4];
    const float* omega = car->derived.omega;
    const float angSpeed = std::sqrt(Dot(omega, omega));

    // 1. The turn of the look direction.
    if (s[camp::kRotateCar] != 0.0f || s[camp::kRotateTarget] != 0.0f) {
        float aCar = -(s[camp::kRotateCar] * SteeringValue(*car));
        float aTgt = 0.0f;
        const int32_t mode = session.currentMission.IntValue(kMisGameMode);
        float target[3];
        if (s[camp::kRotateTarget] != 0.0f && mode >= 3 && mode <= 5 && CarTarget(target)) {
            const float d[3] = {target[0] - pc[0], target[1] - pc[1], target[2] - pc[2]};
            const float local[3] = {Dot(d, &pose.m[0]), Dot(d, &pose.m[3]), Dot(d, &pose.m[6])};
            aTgt = TargetTurn(local, s[camp::kRotateTarget]);
        }
        if (s[camp::kRotateCarDir] != 0.0f && !car->drive.airborne) {
            // Scaled by forward speed, so the turn fades near standstill and reverses when the car
            // backs up.
            const float sc = std::clamp(Dot(car->state.vel, &pose.m[3]) * s[camp::kRotateCarDirScale], -1.0f, 1.0f);
            aCar *= sc;
            aTgt *= sc;
        }
        rotCar = (rotCar - aCar) * s[camp::kRotateCarInertia] + aCar;
        rotTarget = (rotTarget - aTgt) * s[camp::kRotateTargetInertia] + aTgt;
        float phi;
        // Turns to the same side do not add up; the larger wins, so 0.2 and 0.3 give 0.3. Opposite
        // turns are summed: 0.2 and -0.3 give -0.1.
        if (rotCar < 0.0f && rotTarget < 0.0f)
            phi = std::min(rotCar, rotTarget);
        else if (rotCar > 0.0f && rotTarget > 0.0f)
            phi = std::max(rotCar, rotTarget);
        else
            phi = rotCar + rotTarget;
        const float c = std::cos(phi), sn = std::sin(phi);
        const float nx = fx * c - fy * sn, ny = fx * sn + fy * c;
        fx = nx;
        fy = ny;
    }
    // 2. The bearing straight behind the car.
    if (fx == 0.0f && fy == 0.0f)
        return false;
    bool hasDir = false;
    float yaw0 = 0.0f;
    // When the car points almost straight up or down its horizontal heading is too small to trust,
    // and hasDir stays false.
    if (std::fabs(fx) > 0.01f || std::fabs(fy) > 0.01f) {
        const float len = std::sqrt(fx * fx + fy * fy);
        fx /= len;
        fy /= len;
        yaw0 = std::atan2(-fx, -fy);
        hasDir = true;
    }
    // The position before this step, kept because the matrix is overwritten before the velocity is
    // worked out.
    const float t0[3] = {cameraMatrix.m[9], cameraMatrix.m[10], cameraMatrix.m[11]};
    float sp[3] = {t0[0], t0[1], t0[2]};
    if (s[camp::kNewCam] == 1.0f)
        for (int k = 0; k < 3; ++k)
            sp[k] += camVelocity[k];
    // 4. Look-ahead weight.
    const float w = 1.0f - std::clamp(angSpeed / s[camp::kDas], 0.0f, 1.0f);
    // The look-ahead shrinks ten times faster than it grows back, so a spin pulls the look point
    // to the car quickly.
    dirWeight += (w - dirWeight) * s[camp::kDasi] * (w < dirWeight ? 0.1f : 0.01f);
    // 5. Look point.
    const float look[3] = {pc[0] + dirWeight * s[camp::kDir] * fx, pc[1] + dirWeight * s[camp::kDir] * fy,
                           pc[2] + s[camp::kDirt]};
    // 6. Spherical offset.
    const float v[3] = {sp[0] - look[0], sp[1] - look[1], sp[2] - look[2]};
    const float vlen = std::sqrt(Dot(v, v));
    // Divided by zoomRatio before limiting and multiplied after, so the distance limits scale with
    // the zoom.
    float dist = vlen;
    const float h = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    float pitch = vlen > 0.0f ? std::asin(std::clamp(v[2] / vlen, -1.0f, 1.0f)) / kDeg : 0.0f;
    // Relative to the bearing behind the car: 0 means exactly behind it.
    float heading = h > 0.0f ? WrapPi(std::atan2(v[0] / h, v[1] / h) - yaw0) / kDeg : 0.0f;
    // 7. Soft limits.
    dist = ClampDistance(dist / zoomRatio) * zoomRatio;
    ClampAngles(heading, pitch);
    // 8. The new camera point.
    float tp[3];
    // A camera sitting on the look point has no direction to keep, so it is rebuilt from the
    // angles; this also keeps vlen from being zero in the other branch.
    if (hasDir || vlen <= 0.0f) {
        const float hh = yaw0 + heading * kDeg, pp = pitch * kDeg;
        tp[0] = look[0] + dist * std::sin(hh) * std::cos(pp);
        tp[1] = look[1] + dist * std::cos(hh) * std::cos(pp);
        tp[2] = look[2] + dist * std::sin(pp);
    } else {
        for (int k = 0; k < 3; ++k)
            tp[k] = look[k] + v[k] * (dist / vlen);
    }
    // 9. Viewing direction, smoothed.
    float e[3] = {look[0] - tp[0], look[1] - tp[1], look[2] - tp[2]};
    float el = std::sqrt(Dot(e, e));
    if (el > 0.0f)
        for (float& x : e)
            x /= el;
    float ed[3];
    // Maps 0..1 onto 0.2..1, so at least a fifth of the gap is closed per step.
    const float ci = s[camp::kCi] * 0.8f + 0.2f;
    for (int k = 0; k < 3; ++k) {
        const float e0 = -cameraMatrix.m[6 + k];
        ed[k] = e0 + (e[k] - e0) * ci;
    }
    // A blend of two unit vectors is shorter than one and has to be made unit again.
    el = std::sqrt(Dot(ed, ed));
    if (el > 0.0f)
        for (float& x : ed)
            x /= el;
    // 10. Look rotation: x horizontal, z = -e. The axes are made unit so
    // that the angles below read a true rotation.
    YMatrix34 look3;
    look3.SetIdentity();
    const float hz = std::sqrt(ed[0] * ed[0] + ed[1] * ed[1]);
    // Looking straight up or down leaves no horizontal direction to divide by, so the x and y axes
    // stay as the identity set them.
    if (hz > 1e-6f) {
        const float x[3] = {ed[1] / hz, -ed[0] / hz, 0.0f};
        const float y[3] = {-ed[0] * ed[2] / hz, -ed[1] * ed[2] / hz, hz};
        std::copy(x, x + 3, &look3.m[0]);
        std::copy(y, y + 3, &look3.m[3]);
    }
    for (int k = 0; k < 3; ++k)
        look3.m[6 + k] = -ed[k];
    // 11. Tilt.
    const float velLen = std::sqrt(Dot(camVelocity, camVelocity));
    // The side tilt follows the heading but fades out when the camera moves less than 0.1 per
    // step.
    const float side = s[camp::kTilt] * std::min(kPi / 2.0f, heading * kDeg * std::min(1.0f, 10.0f * velLen));
    float a = std::clamp(FastVectorLength(camAccel), 0.0f, 0.5f);
    // Accelerating against the look direction reverses the fore-and-aft tilt.
    if (Dot(camAccel, &look3.m[6]) > 0.0f)
        a = -a;
    // Turning suppresses that tilt, fully from an angular speed of 0.5 on.
    const float r = std::max(0.0f, 1.0f - 2.0f * angSpeed);
    const float fb = s[camp::kTiltFb] * a * r;
    tilt[0] += (side - tilt[0]) * s[camp::kTiltI];
    tiltFB[0] += (fb - tiltFB[0]) * s[camp::kTiltFbI];
    const YMatrix34 target = Then(Rot(tiltFB[0], 0.0f, 0.0f), Then(Rot(0.0f, 0.0f, tilt[0]), look3));
    // 12., 13. Rotation and position.
    const float inertia = s[camp::kI];
    SmoothRotation(target, inertia);
    float np[3];
    for (int k = 0; k < 3; ++k) {
        np[k] = tp[k] + (1.0f - inertia) * (t0[k] - tp[k]);
        cameraMatrix.m[9 + k] = np[k];
    }
    // 14. Velocity and acceleration.
    const float ip = s[camp::kIp];
    for (int k = 0; k < 3; ++k) {
        const float old = camVelocity[k];
        camVelocity[k] += ((np[k] - t0[k]) - camVelocity[k]) * ip;
        camAccel[k] += (1000.0f * (camVelocity[k] - old) - camAccel[k]) * 0.003f;
    }
    // Keeps the direction but caps the length at 0.5, so one hard jolt cannot linger in the tilt.
    const float al = FastVectorLength(camAccel);
    if (al > 0.5f)
        for (float& x : camAccel)
            x *= 0.5f / al;
    return true;
}

void YPlayerView::Zoom()
{
    const YCameraParamSet& s = CameraSet();
    const float speed = car ? std::sqrt(Dot(car->state.vel, car->state.vel)) : 0.0f;
    const float sr = std::min(1.0f, speed / s[camp::kZoomSs]);
    const float zoom = s[camp::kZoom];
    // The view angle widens or narrows with speed: 60 with a scale of 1.2 at half the reference
    // speed gives 60 * 1.1 = 66.
    const float target = zoom * (1.0f + (s[camp::kZoomScale] - 1.0f) * sr);
    if (camera != 6)
        viewAngle = target == 0.0f ? target : viewAngle + (target - viewAngle) * s[camp::kZoomI];
    const float tv = std::tan(kPi * viewAngle / 360.0f);
    // Brings the chase camera nearer as the view widens, so the car keeps about the same size on
    // screen: 60 against 66 degrees gives about 0.89.
    zoomRatio = tv != 0.0f ? std::tan(kPi * zoom / 360.0f) / tv : 1.0f;
    zoomRatioInv = zoomRatio != 0.0f ? 1.0f / zoomRatio : 1.0f;
}
