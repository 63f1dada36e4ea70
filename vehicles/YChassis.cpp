/*
 * Sums drag, weight, an extra vertical force and the forces of the touching wheels, then adds the
 * total to what the body has already accumulated. The work runs in passes because later ones need
 * complete sums: suspension offsets give collision weights, these help form the normal loads, and
 * the load total divides the outside force among the tyres. Forces the tyres should react to must
 * be in the body's accumulator before the call. The drive train is shared state: each touching
 * wheel moves engine speed and load, so later wheels see what earlier ones left. Wheels off the
 * ground get their spin last.
 */
#include "vehicles/YChassis.h"

#include <algorithm>
#include <cmath>

#include "core/YMatrix34.h"
#include "core/YVec3.h"
#include "fx/YTerrainMaterials.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YDriveTrain.h"
#include "vehicles/YPhysicsMath.h"
#include "vehicles/YRigidBody.h"
#include "vehicles/YWheel.h"

namespace {

constexpr float kTwoPi = 6.28318530717959f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

void Axpy(float out[3], float s, const float v[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] += s * v[i];
}

/// The engine's response to one wheel in contact: the engine load moves
/// toward the net torque and the engine speed by the load.
void CoupleEngine(YDriveTrain& d, const float* p, float Fl, float Cap, float sigma, float b)
{
    // Fl is the tyre's longitudinal force before it is limited to Cap, b the wheel's brake from 0
    // to 1, and sigma its longitudinal slip speed.
    const float Te = d.engineTorque, c = d.clutch, theta = d.throttle;
    float Xe;
    // Out of gear the tyre has no say. Throttle blends from a braking torque to half the engine
    // torque: with Te 400 and no brake, from -20 at zero throttle to 200 at full.
    if (d.gear == 0) {
        const float a = -(0.5f * b + 0.05f) * Te;
        Xe = a + (0.5f * Te - a) * theta;
    } else {
        const float dir = d.direction ? 1.0f : -1.0f;
        float A, B;
        // Negative here means the driven wheel outruns the ground in the drive direction. A is
        // then the closed-throttle end of the blend and B the full-throttle end, where the tyre
        // force is taken off the available Cap.
        if (sigma * dir < 0.0f) {
            A = -(0.8925f * b + 0.0075f) * Fl;
            B = Cap - Fl;
        } else {
            A = (0.2975f * b + 0.0025f) * Fl;
            // Going forward, a tyre force that opposes the drive adds to Cap but a helping one
            // never reduces it: Cap 3000 gives 3500 for Fl -500 and 3000 for Fl 500. Reverse
            // mirrors this with the minimum.
            B = d.direction ? std::max(Cap - Fl, Cap) : std::min(Cap - Fl, Cap);
        }
        const float Y = A + (B - A) * theta;
        // The clutch fades the tyre's part out. At c = 1 only the engine term is left, which
        // changes sign at two thirds throttle.
        Xe = dir * ((1.0f - c) * Y + c * Te * (0.3f * theta - 0.2f));
    }
    const float Ie = p[carp::kEngineTorqueInertia];
    // The load closes 2% of the gap per call, and calls come once per touching wheel, so four
    // contacts close about 7.8% in a step. With zero inertia the load is held, yet the speed still
    // moves by it.
    if (Ie != 0.0f)
        d.engineLoad += 0.02f * (Xe / Ie - d.engineLoad);
    d.rpm += d.engineLoad;
}

}  // namespace

void SteeringFrame(float angle, YMatrix34& out) { out.FromEuler(0.0f, 0.0f, angle); }

void SimulateChassis(YRigidBody& body, const YWheelMount mounts[4], YWheelState wheels[4], YDriveTrain& drive,
                     const float* p, const YTerrainMaterials& materials, const YChassisContext& ctx,
                     YChassisResult* out)
{
    YChassisResult local;
    YChassisResult& res = out ? *out : local;
    // Clearing first matters because wheels without contact are skipped below and must report
    // zeros, and because the contact count and total load are summed in place.
    res = YChassisResult{};

    const float m = body.massProps.mass;
    const float invMass = body.massProps.invMass;
    const float g = ctx.gravity;
    // Gravity is negative, so W is a positive weight while m * g stays negative. The drag and
    // rolling terms rely on that sign to oppose the velocity they multiply, which is why they
    // carry no minus.
    const float W = -m * g;
    const float dt = ctx.dt;
    const float* R = body.state.rot;
    const float* v = body.state.vel;
    const float* omega = body.derived.omega;
    const float U[3] = {R[2], R[5], R[8]};

    bool contact[4];
    for (int k = 0; k < wheel::kWheels; ++k) {
        contact[k] = wheels[k].contact.contact != 0;
        res.contacts += contact[k] ? 1 : 0;
    }

    // 1. Drag and weight.
    const float s = FastVectorLength(v);
    float F[3], tau[3] = {};
    const float drag = 0.001f * m * g * p[carp::kCDrag] * s;
    for (int i = 0; i < 3; ++i)
        F[i] = drag * v[i];
    F[2] += m * g;

    // 2. Magic vertical force, more at speed.
    if (p[carp::kMagicVertForce] != 0.0f && res.contacts > 0) {
        float Ns[3] = {};
        for (int k = 0; k < wheel::kWheels; ++k)
            if (contact[k])
                Axpy(Ns, 1.0f, wheels[k].contact.normal);
        const float atSpeed = p[carp::kMagicVertForceAtSpeed];
        // The force grows linearly up to the given speed: 20 of 40 gives half. A zero speed
        // parameter means full force at once.
        const float f = atSpeed > 0.0f ? std::min(ctx.secondSmoothedSpeed / atSpeed, 1.0f) : 1.0f;
        // The minus sign pushes against the contact normals, into the ground. The quarter makes
        // four contacts on flat ground add up to the parameter times the weight, and fewer
        // contacts give proportionally less.
        Axpy(F, -f * p[carp::kMagicVertForce] * W * 0.25f, Ns);
    }

    // 5. Suspension points and the wheels' collision weights.
    YAxleSuspension axles[2] = {YAxleSuspension::FromBlock(p, 0), YAxleSuspension::FromBlock(p, 1)};
    float inv[4], S = 0.0f;
    for (int k = 0; k < wheel::kWheels; ++k) {
        float P[3];
        wheel::SuspensionPoint(mounts[k], axles[wheel::AxleOf(k)], wheels[k].travel, wheel::IsLeft(k), P);
        Mul3x3Vec(R, P, res.r[k]);
        // The small constant keeps the division finite for a suspension point at the centre of
        // mass. S covers all four wheels, touching or not, so the weights of the touching ones add
        // up to less than 1 when a wheel is in the air.
        inv[k] = 1.0f / (std::sqrt(yvec3::Dot(res.r[k], res.r[k])) + 0.0001f);
        S += inv[k];
    }

    // 6. The external force with what other code added this step.
    float Ftot[3];
    // A snapshot taken before any tyre force is added to F, so every wheel balances the same
    // outside force whatever the loop order.
    for (int i = 0; i < 3; ++i)
        Ftot[i] = F[i] + body.force[i];

    // 7. Torque split.
    wheel::TorqueSplit(p[carp::kTorDist], p[carp::kTorDist2], p[carp::kTorDist3], contact, res.share);

    // 8. Steering frames: the first row is the wheel's axle direction in the car frame.
    YMatrix34 steer[2];
    SteeringFrame(drive.frontWheelAngle, steer[0]);
    SteeringFrame(drive.backWheelAngle, steer[1]);

    // 9. Normal loads.
    const float speedUp = p[carp::kSuspReactTypeSpeedUp];
    const float colScale = p[carp::kMagicColForceScale];
    for (int k = 0; k < wheel::kWheels; ++k) {
        if (!contact[k])
            continue;
        const YAxleSuspension& ax = axles[wheel::AxleOf(k)];
        const float* n = wheels[k].contact.normal;
        float wr[3], vp[3];
        yvec3::Cross(omega, res.r[k], wr);
        for (int i = 0; i < 3; ++i)
            vp[i] = v[i] + wr[i];
        const float vn = yvec3::Dot(vp, n);
        // Removing the normal part leaves the velocity along the ground, which is what the tyre
        // pass slides on.
        for (int i = 0; i < 3; ++i)
            res.vt[k][i] = vp[i] - vn * n[i];
        float lambda = 0.0f;
        // Only a wheel moving into the ground, or at rest against it, gets a collision force; a
        // separating one relies on the spring alone.
        if (vn <= 0.0f) {
            float rn[3], Irn[3], x[3];
            yvec3::Cross(res.r[k], n, rn);
            Mul3x3Vec(body.derived.worldInvInertia, rn, Irn);
            yvec3::Cross(Irn, res.r[k], x);
            // K is the inverse mass felt at the contact point along the normal, including the
            // body's rotation. Dividing by K and dt turns a velocity change into a force: K 0.001,
            // speed -0.5, col 0 and dt 1/150 give 75000, before the wheel's weight and the scale.
            const float K = invMass + yvec3::Dot(n, x);
            if (K > 0.0f && S > 0.0f)
                lambda = -(1.0f + ax.col) * vn / (K * dt) * (inv[k] / S) * colScale;
        }
        const float Fs = wheel::SpringDamper(ax, wheels[k].travel, wheels[k].previousTravel, W, speedUp, dt);
        const float c = std::min(yvec3::Dot(U, n), 1.0f);
        res.load[k] = wheel::NormalLoad(Fs, lambda, c, wheels[k].contactState, vn);
        res.totalLoad += res.load[k];
    }
    // Needs the finished load sum, hence the separate loop. A zero total gives every tyre a zero
    // share of the outside force.
    const float invL = res.totalLoad != 0.0f ? 1.0f / res.totalLoad : 0.0f;

    // 10. Tyre forces.
    const float upZ = std::max(U[2], 0.0f);
    const float handScale = p[carp::kBrakeHandScale];
    for (int k = 0; k < wheel::kWheels; ++k) {
        if (!contact[k])
            continue;
        YWheelState& w = wheels[k];
        const int axle = wheel::AxleOf(k);
        const float* n = w.contact.normal;
        const float* vt = res.vt[k];
        const float N = res.load[k];
        const YTerrainMaterial& mat = materials.Material(w.contact.Material());

        float Fn[3], Fe[3];
        const float Ftn = yvec3::Dot(Ftot, n);
        for (int i = 0; i < 3; ++i) {
            Fn[i] = N * n[i];
            Fe[i] = N * invL * (Ftot[i] - Ftn * n[i]);
        }
        float h[3], Fd[3], Ld[3];
        Mul3x3Vec(R, &steer[axle].m[0], h);
        // With the normal along z and the axle along x this gives y, the rolling direction in the
        // ground plane. It is normalized because the axle need not be perpendicular to the normal;
        // the next cross product then gives the sideways direction.
        yvec3::Cross(n, h, Fd);
        NormalizeVector(Fd);
        yvec3::Cross(Fd, n, Ld);
        const float vLong = yvec3::Dot(Fd, vt), vLat = yvec3::Dot(Ld, vt);
        w.longSlip = vLong;
        w.latSlip = vLat;

        const float b = Clamp(axle == 0 ? drive.frontBrake : drive.backBrake + drive.handbrake * handScale, 0.0f, 1.0f);
        float sigma, Cap, X;
        if (drive.gear == 0) {
            // Without engine drive only the brake makes the wheel slip: no brake rolls freely, and
            // full brake locks the wheel so that it slides at ground speed. Cap is zero without
            // brake, so the later clamp removes all longitudinal grip force.
            sigma = b * vLong;
            w.spinRate = (1.0f - b) * vLong / kTwoPi;
            Cap = 4.0f * W * b;
            X = yvec3::Dot(Fe, Fd);
        } else {
            const float Cap0 = res.share[k] * drive.wheelTorque / kTwoPi;
            // Negative slip means the wheel turns faster than the ground passes: at ground speed
            // 20 and wheel speed 4 without brake, 20 - 25.1 = -5.1.
            sigma = vLong - kTwoPi * drive.wheelSpeed * (1.0f - b);
            w.spinRate = (drive.rpm < p[carp::kEngineMinRph] && drive.gear == 1) ? (1.0f - b) * vLong / kTwoPi
                                                                                 : (1.0f - b) * drive.wheelSpeed;
            // Blends from drive force to brake force as the brake closes: half brake gives half of
            // Cap0 plus W, full brake gives 4W.
            Cap = Cap0 + (4.0f * W * b - Cap0) * b;
            // X takes the sign of the slip, so the negated static force below opposes it. At zero
            // slip that static force points along Cap and drives the car.
            X = sigma * Cap > 0.0f ? Cap : -Cap;
        }
        float Vs[3], Fq[3];
        const float FeLat = yvec3::Dot(Fe, Ld);
        for (int i = 0; i < 3; ++i) {
            Vs[i] = sigma * Fd[i] + vLat * Ld[i];
            Fq[i] = X * Fd[i] + FeLat * Ld[i];
        }
        const float vs = std::sqrt(yvec3::Dot(Vs, Vs));
        for (int i = 0; i < 3; ++i)
            res.vs[k][i] = Vs[i];
        res.slip[k] = sigma;

        const float H = axle == 0 ? p[carp::kFricFrontScaleWhenHandbrake] : p[carp::kFricBackScaleWhenHandbrake];
        float f = p[carp::kFricBackScale] + (H - p[carp::kFricBackScale]) * drive.handbrakeFriction;
        if (f != 1.0f) {
            const float ss = p[carp::kFricScaleWhenHandbrakeSS];
            // Fades the scale toward 1 at low speed: scale 0.6 at half of ss becomes 0.8.
            f = 1.0f + (f - 1.0f) * (ss > 0.0f ? std::min(std::fabs(vLong) / ss, 1.0f) : 1.0f);
        }
        const float Np = std::max(N, 0.0f);
        float Fsmax = mat.values[kTerrFricStatic] * p[carp::kFricStatic] * f * Np;
        if (ctx.turbo)
            Fsmax *= 1.0f + (p[carp::kTurboFricStatic] - 1.0f) * upZ;

        float Fst[3], Fdy[3] = {};
        const float fq = std::sqrt(yvec3::Dot(Fq, Fq));
        // Static friction cancels the demanded force in full up to its limit, then keeps the
        // direction at the limit: demand 8000 against 6000 scales by -0.75.
        const float stScale = fq <= Fsmax ? -1.0f : -Fsmax / fq;
        for (int i = 0; i < 3; ++i)
            Fst[i] = Fq[i] * stScale;
        // Guards the division by sliding speed; below it the dynamic force stays zero.
        if (vs > 0.001f) {
            float mu = mat.values[kTerrFricDynamic] * p[carp::kFricDynamic] * f;
            float eta = mat.values[kTerrFricViscous] + p[carp::kFricViscous];
            if (ctx.turbo) {
                mu *= 1.0f + (p[carp::kTurboFricDynamic] - 1.0f) * upZ;
                eta += p[carp::kTurboFricViscous] * upZ;
            }
            const float q = Np * (mu + 0.1f * eta * vs) / vs;
            const float side = p[carp::kFricDynamicSideScale];
            for (int i = 0; i < 3; ++i)
                Fdy[i] = -q * (sigma * Fd[i] + side * vLat * Ld[i]);
        }
        const float sv = p[carp::kFricStribeckVelocity];
        // Weight of static over dynamic friction, falling as sliding grows: about 0.37 when vs
        // equals sv. Without a positive sv only the dynamic force counts.
        const float blend = sv > 0.0f ? std::exp(-std::pow(vs / sv, p[carp::kFricStribeckParam])) : 0.0f;
        float Ff[3];
        const float infl = p[carp::kFricSpeedInfluence];
        const float speedFactor =
            1.0f + (p[carp::kFricSpeedInfluenceLevel] - 1.0f) * (infl > 0.0f ? Clamp(vs / infl, 0.0f, 1.0f) : 1.0f);
        for (int i = 0; i < 3; ++i)
            Ff[i] = (Fdy[i] + blend * (Fst[i] - Fdy[i])) * speedFactor;
        float Fl = yvec3::Dot(Ff, Fd);
        const float Ft = yvec3::Dot(Ff, Ld);

        // Must precede the clamp, as the engine reacts to the unlimited tyre force.
        CoupleEngine(drive, p, Fl, Cap, sigma, b);
        const float capAbs = std::fabs(Cap);
        Fl = Clamp(Fl, -capAbs, capAbs);

        float T[3];
        for (int i = 0; i < 3; ++i)
            T[i] = Fl * Fd[i] + Ft * Ld[i];
        const float rolling = mat.values[kTerrRollingFriction];
        if (rolling > 0.0f) {
            float Vt[3];
            for (int i = 0; i < 3; ++i)
                Vt[i] = vLong * Fd[i] + vLat * Ld[i];
            const float vtl = std::sqrt(yvec3::Dot(Vt, Vt));
            // The resistance ramps from zero at 0.1 to a quarter of the weight times the
            // coefficient at 30.1, so a nearly standing car is not pushed about.
            if (vtl > 0.1f)
                Axpy(T, 0.25f * m * g * rolling * Clamp((vtl - 0.1f) / 30.0f, 0.0f, 1.0f) / vtl, Vt);
        }
        float Fw[3];
        for (int i = 0; i < 3; ++i)
            Fw[i] = Fn[i] + T[i];

        // Speed-dependent rolling resistance at the centre of mass (no torque).
        Axpy(F, -p[carp::kCRolling] * m * vLong * 0.02f * (1.0f - std::min(std::fabs(vLong) * 0.01f, 1.0f)), Fd);

        Axpy(F, 1.0f, Fw);
        float rF[3];
        yvec3::Cross(res.r[k], Fw, rF);
        Axpy(tau, 1.0f, rF);
    }

    // 11. Magic braking force, straight into the accumulator.
    if (res.contacts > 0 && drive.frontBrake != 0.0f && drive.driftMarker && p[carp::kMagicBrakingForce] != 0.0f &&
        s > 0.1f) {
        float Fm = m * g * drive.frontBrake * p[carp::kMagicBrakingForce];
        // Limits the force to what would stop the car in one step, so braking cannot reverse it.
        Fm = std::max(Fm, -s * m / dt);
        Axpy(body.force, Fm / s, v);
    }

    // 13. Airborne bookkeeping; without contact the engine runs free.
    if (res.contacts == 0) {
        const float Te = drive.engineTorque;
        const float a = -(0.5f * (drive.frontBrake + drive.backBrake + drive.handbrake * handScale) + 0.05f) * Te;
        const float Ie = p[carp::kEngineTorqueInertia];
        // No load smoothing here: the torque changes engine speed directly, once per step.
        if (Ie != 0.0f)
            drive.rpm += (a + (0.5f * Te - a) * drive.throttle) / Ie;
        // The time is stamped only on a change, here at take-off and below at landing, so it holds
        // the start of the current state.
        if (!drive.airborne) {
            drive.airborneSince = ctx.gameTime;
            drive.airborne = 1;
        }
    } else {
        if (drive.airborne)
            drive.airborneSince = ctx.gameTime;
        drive.airborne = 0;
    }

    // 15. Into the body's accumulators.
    for (int i = 0; i < 3; ++i) {
        body.force[i] += F[i];
        body.torque[i] += tau[i];
    }

    // 16. Spin of wheels without contact, per axle.
    for (int axle = 0; axle < 2; ++axle) {
        YWheelState& l = wheels[2 * axle];
        YWheelState& r = wheels[2 * axle + 1];
        const bool cl = contact[2 * axle], cr = contact[2 * axle + 1];
        // A lifted wheel copies its touching neighbour, so this has to follow the tyre pass that
        // sets the neighbour's spin.
        if (cl != cr) {
            (cl ? r : l).spinRate = (cl ? l : r).spinRate;
        } else if (!cl) {
            // Out of gear both wheels take their average less 0.1% per step: 10 and 6 become 7.992
            // before braking.
            const float rate = drive.gear == 0 ? (l.spinRate + r.spinRate) * 0.4995f : drive.wheelSpeed;
            const float keep =
                axle == 0 ? 1.0f - drive.frontBrake : 1.0f - (drive.backBrake + drive.handbrake * handScale);
            l.spinRate = r.spinRate = rate * keep;
        }
    }
}
