// Respawn and rescue: the automatic rescue check, the rescue in place and
// on the route, the glide's start (ResetAndPlace; the glide itself and the
// return to play are YCar::Update), the resets, the out-of-play and
// back-into-play slots, the model's visibility and the respawn of a
// wrecked car.

#include "vehicles/YCar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YVec3.h"
#include "fx/YGameParams.h"
#include "fx/YParticleSystem.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"
#include "vehicles/YRescuePoint.h"

namespace {

constexpr float kRescueHeight = 5.0f;        ///< the in-place rescue lifts the car by this
constexpr float kRoutePointHeight = 10.0f;   ///< a route rescue ends this far above its point
constexpr float kPointMeasureHeight = 3.5f;  ///< distances to a point are taken from this high
constexpr float kPointReuseTime = 5.0f;      ///< seconds before a point is used again
constexpr int kScatterDraws = 64;            ///< random draws before the scatter gives up

// The IsA test makes the static cast valid. A null effect or one of another class gives null, and
// the callers skip it.
YParticleSystem* AsSystem(YEffect* e)
{
    return e && e->IsA(kClassParticleSystem) ? static_cast<YParticleSystem*>(e) : nullptr;
}

}  // namespace

// The size comes from the member array, because the array parameter is just a pointer here.
// CheckAutoRescue reads [0] as the speed limit, [2] as the tilt limit and [3] to [5] as the three
// timers' limits; TriggerAutoRescue reads [6] as the repeat interval.
void YCar::LoadAutoRescueParams(int32_t on, const float values[YCarRescue::kAutoValues])
{
    rescue.autoRescue = on != 0 ? 1 : 0;
    std::memcpy(rescue.autoRescueValues, values, sizeof rescue.autoRescueValues);
}

// Runs three timers while the car is slow: tipped over, too few wheels on the ground, and merely
// slow. The first to exceed its limit files a request through TriggerAutoRescue; the car is not
// moved here.
void YCar::CheckAutoRescue()
{
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    // This return leaves the timers as they are, unlike the next one, which clears them.
    if (!rules.everyCarComputer && (driver.controlMode != kComputerDriver || rules.noAI))
        return;
    const float* v = rescue.autoRescueValues;
    float* timers = rescue.timers;
    // A finished car (3) or one out of the race (4) stands where it stopped;
    // a wreck (5) waits for its respawn.
    const bool raceOver = race.state == 3 || race.state == 4 || race.state == 5;
    // A pending request also clears the timers, so a second one is not filed before the first is
    // handled. Any moment at or above the speed limit restarts the count from zero.
    if (!rescue.autoRescue || rescue.outOfPlay || raceOver || AnyRescueRequest() || !(gauges.speed2 < v[0])) {
        timers[0] = timers[1] = timers[2] = 0.0f;
        return;
    }
    const float now = app ? app->GameTime() : 0.0f;
    // One timer: starts when idle, triggers once older than its limit.
    auto run = [&](int i, bool condition, float limit) {
        // A limit of 0 switches the timer off.
        if (!condition || limit == 0.0f) {
            timers[i] = 0.0f;
            return false;
        }
        // Zero marks an idle timer, so the start time doubles as the running flag. With a limit of
        // 3, a timer started at 10.0 triggers at the first check after 13.0. Without an app the
        // time stays 0 and no timer gets started.
        if (timers[i] == 0.0f) {
            timers[i] = now;
            return false;
        }
        if (now - timers[i] > limit) {
            TriggerAutoRescue();
            return true;
        }
        return false;
    };
    int contacts = 0;
    for (const YWheelState& w : wheels)
        contacts += w.contactState != 0 ? 1 : 0;
    // rot[8] is the z part of the car's up axis: 1 upright, 0 on its side, -1 on its roof. The
    // return after a trigger matters because the trigger has just cleared all timers, and a later
    // run call would start one again.
    if (run(0, state.rot[8] < v[2], v[3]))
        return;
    if (run(1, contacts < 2, v[4]))
        return;
    // The condition is plainly true, since a car that is not slow has already left above. This
    // catches a car that stands upright on its wheels but gets nowhere.
    run(2, true, v[5]);
}

// Files requests[0], or requests[1] when the previous trigger is less than autoRescueValues[6]
// ago. With an interval of 10, triggers at 20 and 27 give [0] and then [1]. A lastRescueTime of 0
// means there was no earlier trigger.
int32_t YCar::TriggerAutoRescue()
{
    const float now = app ? app->GameTime() : 0.0f;
    const float last = rescue.autoRescueValues[6];
    if (last != 0.0f && rescue.lastRescueTime != 0.0f && now - rescue.lastRescueTime < last)
        rescue.requests[1] = 1;
    else
        rescue.requests[0] = 1;
    rescue.lastRescueTime = now;
    rescue.timers[0] = rescue.timers[1] = rescue.timers[2] = 0.0f;
    return 0;
}

// Kind 0 rescues in place and kind 1 on the route; other kinds do nothing. The respawn flag
// matters for the route alone.
void YCar::Rescue(int32_t kind, bool respawn)
{
    if (kind == 0)
        RescueInPlace();
    else if (kind == 1)
        RescueOnRoute(respawn);
}

// The rotation takes effect at once, while the position is merely stored as the glide's target.
// The rotation must be written before ResetAndPlace, because ResetBody derives the world inertia
// from it.
void YCar::PlaceAt(const float target[3], const float rot[9])
{
    std::memcpy(rescue.targetPosition, target, sizeof rescue.targetPosition);
    std::memcpy(state.rot, rot, sizeof state.rot);
    ResetAndPlace();
}

// Sets the car upright above its present position, keeping its heading and dropping pitch and
// roll.
void YCar::RescueInPlace()
{
    // Heading on the ground plane; straight up or down (no horizontal part)
    // takes the world's y axis.
    float f[3] = {state.rot[1], state.rot[4], 0.0f};
    // The limit is on the squared length, so it means a horizontal part shorter than 0.001.
    // Normalizing such a vector would divide by nearly zero.
    if (f[0] * f[0] + f[1] * f[1] < 1e-6f) {
        f[0] = 0.0f;
        f[1] = 1.0f;
    }
    NormalizeVector(f);
    // Columns x = (f.y, -f.x, 0), y = f, z = (0, 0, 1).
    const float rot[9] = {f[1], f[0], 0.0f, -f[0], f[1], 0.0f, 0.0f, 0.0f, 1.0f};
    const float target[3] = {state.pos[0], state.pos[1], state.pos[2] + kRescueHeight};
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    rescue.rescueDelay = 0.0f;
    if (rules.inRace) {
        // A rule of -1 means "not set" and falls back to the game parameter. Outside a race the
        // delay stays 0.
        rescue.rescueDelay = rules.rescueA != -1.0f ? rules.rescueA : Game()[kGpRescueA];
        // Adding 0.5 before the cast rounds to the nearest second: 2.5 shows as 3, 2.4 as 2.
        if (carHost)
            carHost->ShowPenalty(*this, "RESCUE PENALTY %d SEC", static_cast<int32_t>(rescue.rescueDelay + 0.5f));
    }
    PlaceAt(target, rot);
}

// A point is free when no other car is within 15 units of it (225 is the square). Height is
// ignored, so a car on a bridge above the point blocks it too. Without a host there are no cars to
// test and the point counts as free.
bool YCar::IsRescuePointFree(const YRescuePoint& point) const
{
    if (!carHost)
        return true;
    const float* p = point.Position();
    const int32_t n = carHost->CarCount();
    for (int32_t i = 0; i < n; ++i) {
        const YCar* c = carHost->CarAt(i);
        if (!c || c == this)
            continue;
        const float dx = c->state.pos[0] - p[0], dy = c->state.pos[1] - p[1];
        if (dx * dx + dy * dy < 225.0f)
            return false;
    }
    return true;
}

// Picks a free rescue point by one of three methods and sends the car there. Returns true when a
// point was used and false when it fell back to the rescue in place.
bool YCar::RescueOnRoute(bool respawn)
{
    int32_t count = 0;
    YRescuePoint* points = carHost ? carHost->RescuePoints(count) : nullptr;
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    const float now = app ? app->GameTime() : 0.0f;
    const float scatter = rules.respawnScatter;

    auto raised = [](const YRescuePoint& pt, float out[3]) {
        std::memcpy(out, pt.Position(), 3 * sizeof(float));
        out[2] += kPointMeasureHeight;
    };
    // Measures how far a point is from the rest of the field. It uses carHost unchecked, which
    // holds because it is called just when points exist, and those come from the host.
    auto distanceSum = [&](const YRescuePoint& pt) {
        float q[3];
        raised(pt, q);
        float sum = 0.0f;
        const int32_t n = carHost->CarCount();
        for (int32_t i = 0; i < n; ++i) {
            const YCar* c = carHost->CarAt(i);
            if (!c || c == this)
                continue;
            float d[3];
            for (int k = 0; k < 3; ++k)
                d[k] = c->state.pos[k] - q[k];
            sum += std::sqrt(yvec3::Dot(d, d));
        }
        return sum;
    };

    YRescuePoint* chosen = nullptr;
    if (points && count > 0) {
        if (respawn && scatter == 1.0f) {
            // Random choice among the points, ignoring their last use. The draws are bounded
            // because every point may be blocked; if all 64 fail, the rescue in place takes over.
            for (int draw = 0; draw < kScatterDraws && !chosen; ++draw) {
                const uint32_t r = (NextSeed() >> 16) & 0x7FFF;
                YRescuePoint& pt = points[r % static_cast<uint32_t>(count)];
                if (IsRescuePointFree(pt))
                    chosen = &pt;
            }
        } else if ((respawn && scatter != 0.0f) || rules.gameMode == 5) {
            // The usable point farthest from the other cars.
            const bool reuse = respawn && scatter != 0.0f;
            // Starts below zero so that a sum of 0, which a lone car gets for each point, still
            // qualifies.
            float best = -1.0f;
            for (int32_t i = 0; i < count; ++i) {
                YRescuePoint& pt = points[i];
                // A scatter respawn may reuse a point at once; in game mode 5 without scatter the
                // reuse time still holds.
                if (!IsRescuePointFree(pt) || (!reuse && now - pt.lastUse < kPointReuseTime))
                    continue;
                const float s = distanceSum(pt);
                if (s > best) {
                    best = s;
                    chosen = &pt;
                }
            }
        } else {
            // The nearest point wins. Squared distances are compared, which gives the same order
            // without a root.
            float best = 1e11f;
            for (int32_t i = 0; i < count; ++i) {
                YRescuePoint& pt = points[i];
                if (!IsRescuePointFree(pt) || now - pt.lastUse < kPointReuseTime)
                    continue;
                float q[3], d[3];
                raised(pt, q);
                for (int k = 0; k < 3; ++k)
                    d[k] = q[k] - state.pos[k];
                const float s = yvec3::Dot(d, d);
                if (s < best) {
                    best = s;
                    chosen = &pt;
                }
            }
        }
    }
    if (!chosen) {
        // No point qualifies: rescued in place, so the car is never left stuck.
        RescueInPlace();
        return false;
    }

    // The stamp keeps the point from the next car for the reuse time. IsRescuePointFree can't do
    // that yet, as this car's position is still where it was rescued from.
    chosen->lastUse = now;
    const float* pos = chosen->Position();
    const float target[3] = {pos[0], pos[1], pos[2] + kRoutePointHeight};
    // The point's rotation; the matrix's rows are the axes.
    float rot[9];
    float t[3];
    // Transposing turns the node matrix's row axes into the column layout of state.rot.
    // Orthonormalizing then removes any scale or drift, since ResetBody uses the transpose as the
    // inverse.
    chosen->matrix.GetTransposed(rot, t);
    OrthonormalizeRotation(rot);
    // Half a turn about the vertical when it points against the car.
    const float pointForward[3] = {rot[1], rot[4], rot[7]};
    // Must be read before PlaceAt, which overwrites state.rot with the new rotation.
    const float carForward[3] = {state.rot[1], state.rot[4], state.rot[7]};
    if (yvec3::Dot(pointForward, carForward) < 0.0f)
        for (int i = 0; i < 6; ++i)
            rot[i] = -rot[i];  // every axis's x and y: a half turn about the world's z

    rescue.rescueDelay = 0.0f;
    if (rules.inRace) {
        // A respawn takes its time straight from the rules, with no fallback for -1.
        rescue.rescueDelay =
            respawn ? rules.respawnTime : (rules.rescueB != -1.0f ? rules.rescueB : Game()[kGpRescueB]);
        if (carHost)
            carHost->ShowPenalty(*this, respawn ? "RESPAWN PENALTY" : "RESCUE PENALTY",
                                 static_cast<int32_t>(rescue.rescueDelay + 0.5f));
    }
    PlaceAt(target, rot);
    return true;
}

void YCar::ResetAndPlace()
{
    ResetBody();
    Deactivate();
    std::memcpy(rescue.startPosition, state.pos, sizeof rescue.startPosition);
    rescue.resetTime = app ? app->GameTime() : 0.0f;
    // Requests and rescue controls are both cleared, so one press or trigger does not start a
    // second rescue.
    rescue.requests[0] = rescue.requests[1] = rescue.requests[2] = 0;
    controls.actions[YCarControls::kRescueA] = 0;
    controls.actions[YCarControls::kRescueB] = 0;
    if (carHost)
        carHost->StopForces(*this);
    // Asks UpdateSound for the rescue sound. Slot 0 is the one request that is still heard while
    // the car is out of play.
    oneShotRequests[0] = 1;
}

// Stops all motion and rebuilds what depends on the rotation, so state.rot must already hold its
// new value.
void YCar::ResetBody()
{
    for (float* v : {state.vel, state.angMom, derived.omega, previousVel, previousOmega, force, torque})
        for (int i = 0; i < 3; ++i)
            v[i] = 0.0f;
    // The world inverse inertia from the new rotation; L is 0, so is omega.
    Transpose3x3(state.rot, derived.rotT);
    float t[9];
    // Computes R * I^-1 * R^T in two steps; rotT has to be refreshed first.
    Mul3x3(state.rot, massProps.invInertia, t);
    Mul3x3(t, derived.rotT, derived.worldInvInertia);
    ResetRaceState();
}

// Takes the car out of play and hides it. Activate is the counterpart.
void YCar::Deactivate()
{
    rescue.outOfPlay = 1;
    hold = 0;
    SetModelVisible(0);
    for (YWheelState& w : wheels)
        w.spinRate = 0.0f;
    stabilizer.beamTimeLeft = 0.0f;
    stabilizer.beamTarget = nullptr;
    stabilizer.strength = 0.0f;
}

// outOfPlay must be cleared before SetModelVisible(1), which would otherwise keep the model
// hidden. The node is moved first, so the car does not appear at its old place.
void YCar::Activate()
{
    UpdateVisual();
    rescue.outOfPlay = 0;
    rescue.actionBlocking = 0;
    UpdateNodeTransform();
    SetModelVisible(1);
    // Time spent out of play must not count towards an automatic rescue.
    rescue.timers[0] = rescue.timers[1] = rescue.timers[2] = 0.0f;
    if (model.flashNode)
        model.flashNode->ShowSubtree(true);
    if (stabilizer.node)
        stabilizer.node->ShowSubtree(stabilizer.on != 0 && stabilizer.strength != 0.0f);
}

// Shows or hides the model with its beam, lights and ground effects. A shown model needs both the
// flag and a car in play.
void YCar::SetModelVisible(int32_t flag)
{
    const bool visible = flag != 0 && !rescue.outOfPlay;
    // The same flag changes nothing unless the model's shown state lags
    // behind it (the flag was set while the car was out of play).
    if (flag == rescue.modelVisible && (!node || ((node->flags & YSceneNode::kHidden) == 0) == visible))
        return;
    // Stores the flag asked for, not the result. A car told to show while out of play is therefore
    // still hidden, and the same call works once it is back.
    rescue.modelVisible = flag;
    if (node)
        node->ShowSubtree(visible);
    if (stabilizer.beamNode)
        stabilizer.beamNode->ShowSubtree(visible && stabilizer.beamTimeLeft > 0.0f && stabilizer.beamTarget);
    const bool lights = visible && !race.invisible;
    for (int s = 0; s < 2; ++s)
        for (YSceneNode* n : {model.lightBeamNodes[s], model.glowNodes[s], model.trailNodes[s]})
            if (n)
                n->ShowSubtree(lights);
    if (visible) {
        ResumeGroundEffects();
        return;
    }
    StopGroundEffects();
}

// Decides visibility for one view without touching modelVisible. An invisible car stays shown in
// its own view and is hidden in others until kInvTime has passed since invisibilityStart.
void YCar::ShowForView(bool ownCar)
{
    if (!node)
        return;
    const float now = app ? app->GameTime() : 0.0f;
    bool shown = rescue.modelVisible != 0 && !rescue.outOfPlay;
    if (!ownCar)
        shown = shown && (!race.invisible || now - race.invisibilityStart >= carParams[carp::kInvTime]);
    node->ShowSubtree(shown);
    if (stabilizer.node)
        stabilizer.node->ShowSubtree(shown && stabilizer.on != 0 && stabilizer.strength != 0.0f);
}

// Sets the enable bit alone; the rates, zeroed by StopGroundEffects, have to be set again
// elsewhere.
void YCar::ResumeGroundEffects()
{
    for (YEffect* e : model.wheelParticles)
        if (YParticleSystem* s = AsSystem(e))
            s->shape.flags |= 1u;
}

void YCar::StopGroundEffects()
{
    BreakTyreMarks();
    for (YEffect* e : model.wheelParticles)
        if (YParticleSystem* s = AsSystem(e)) {
            s->shape.flags &= ~1u;
            s->shape.rate = 0.0f;
        }
    // These systems just get a zero rate and keep their flag, so ResumeGroundEffects has nothing
    // to undo for them.
    for (YEffect* e : {model.engine, model.gunFire[0], model.gunFire[1], model.bullets[0], model.bullets[1],
                       model.exhausts[0], model.exhausts[1], model.exhausts[2], model.exhausts[3], model.dust[0],
                       model.dust[1], model.dust[2], model.dust[3], model.dust[4]})
        if (YParticleSystem* s = AsSystem(e))
            s->shape.rate = 0.0f;
}

// State 5 marks the wreck and holds off the automatic rescue until Respawn sets state 2. A
// respawnTime of 4 posts a delay of 2000.
void YCar::ScheduleRespawn()
{
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    if (carHost)
        carHost->PostRespawn(*this, static_cast<int32_t>(rules.respawnTime * 500.0f));
    race.state = 5;
}

void YCar::Respawn()
{
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    const YGameParams& game = Game();
    const float now = app ? app->GameTime() : 0.0f;
    // 1.
    damage.damage = 0.0f;
    if (node) {
        node->SetSwitchValue(0.0f);
        node->ShowSubtree(true);
    }
    // 2.
    Rescue(1, true);
    // 3. Ammunition back.
    static constexpr int32_t kMaxIds[kAmmoKinds] = {carp::kGunMax, carp::kRocketMax, carp::kAutoRocketMax,
                                                    carp::kBombMax, carp::kElectricMax};
    // A nonzero respawnNoKesh leaves the ammunition as it was at the wreck.
    if (rules.respawnNoKesh == 0.0f)
        for (int k = 0; k < kAmmoKinds; ++k) {
            // Negative values mean "not set": the start falls back to the level's weapons and the
            // limit to the car's own maximum. A start of 50 with a limit of 30 gives 30.
            const float start = rules.ammoStart[k] >= 0.0f ? rules.ammoStart[k] : rules.levelWeapon[k];
            const float limit = mission.carMax[k] >= 0.0f ? mission.carMax[k] : carParams[kMaxIds[k]];
            ammo[k].count = static_cast<int32_t>(std::min(start, limit));
            ammo[k].lastShot = 0.0f;
        }
    // 4. The first armed weapon, in the weapons' order of preference.
    currentWeapon = 0;
    // Has to follow the refill, since the choice depends on which weapons have ammunition.
    SelectFirstWeapon();
    // 5. Turbo back.
    const float turboStart = rules.turboStart >= 0.0f ? rules.turboStart : rules.levelTurbo;
    const float turboMax = rules.turboMax >= 0.0f ? rules.turboMax : carParams[carp::kTurboAmount];
    race.turboTimeLeft = std::min(turboStart, turboMax);
    race.turbo = 0;
    race.state = 2;
    // 6. Protection while armed cars race.
    if (!((rules.carWithGuns == 0.0f || rules.carCount < 2) && rules.launchersMode == 0.0f)) {
        const float later = rules.gameMode == 5 ? 0.3f : 4.0f;
        race.invisible = 1;
        // The start is shifted so that ShowForView's kInvTime test ends together with the
        // protection. With now 100, kInvTime 10, kGpRescueB 3 and later 4, the start is 97 and
        // both end at 107.
        race.invisibilityStart = now - carParams[carp::kInvTime] + game[kGpRescueB] + later;
        race.protection = 1;
        race.protectionEnd = now + game[kGpRescueB] + later;
        if (stabilizer.beamNode)
            stabilizer.beamNode->ShowSubtree(false);
        if (stabilizer.node)
            stabilizer.node->ShowSubtree(false);
    }
}

// Rounds up to a multiple of 500, with 500 as the minimum even for zero or negative values: 501
// gives 1000, and 1000 stays 1000.
int32_t RoundUpPoints(int32_t value)
{
    if (value <= 500)
        return 500;
    return (value + 499) / 500 * 500;
}
