// YCar: controls, the simulation step and update, the model's wheel set-up,
// the wheel probe glue, the gauges, rattle and the car's contacts.
#include "vehicles/YCar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/YMatrix34.h"
#include "fx/YElectricBeam.h"
#include "fx/YGameParams.h"
#include "fx/YParticleEmitter.h"
#include "fx/YParticleSystem.h"
#include "fx/YRibbonTrail.h"
#include "fx/YTyreTracks.h"
#include "platform/PlatRand.h"
#include "scene/YNodePool.h"
#include "scene/YObject.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/YSwitchAttachment.h"
#include "vehicles/YCarEvents.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YCarViewLink.h"
#include "vehicles/YChassis.h"
#include "vehicles/YNarrowPhase.h"
#include "vehicles/YObjectGrid.h"
#include "vehicles/YPhysicsConstants.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YPhysicsMath.h"
#include "vehicles/YWeaponHost.h"

namespace {

constexpr float kPi = 3.14159265358979f;

/// The press-latched actions: set on a new press, cleared by their consumer.
bool IsLatched(int a)
{
    switch (a) {
    case YCarControls::kRescueA:
    case YCarControls::kRescueB:
    case YCarControls::kWeaponNext:
    case YCarControls::kWeaponPrev:
    case YCarControls::kHudToggle:
    case YCarControls::kGearUp:
    case YCarControls::kGearDown:
    case YCarControls::kPrevCamera:
    case YCarControls::kNextCamera:
        return true;
    default:
        return false;
    }
}

bool IsRacing(int32_t state) { return state == 2 || state == 5; }

float Len(const float v[3]) { return FastVectorLength(v); }

}  // namespace

// ---------------------------------------------------------------------------
// Controls

void YCar::SetController(int32_t mode, int32_t slot, int32_t set)
{
    driver.controlMode = mode;
    driver.playerIndex = slot;
    driver.inputDevice = -1;
    if (set != controlSet)
        controlSet = set;
}

void YCar::ApplyControls(const YCarControls& record)
{
    for (int a = 0; a < YCarControls::kActions; ++a) {
        const uint8_t v = record.actions[a];
        if (v == controls.actions[a])
            continue;
        if (IsLatched(a)) {
            if (v && !lastControls.actions[a])
                controls.actions[a] |= 1;
        } else {
            controls.actions[a] = v;
        }
    }
    std::memcpy(controls.axes, record.axes, sizeof controls.axes);
}

bool YCar::ReadControls(const YCarControls& record)
{
    if (record == lastControls)
        return false;
    ApplyControls(record);
    lastControls = record;
    return true;
}

YDriveContext YCar::DriveContext() const
{
    YDriveContext c;
    const float* R = state.rot;
    c.speed = Len(state.vel);
    c.forwardSpeed = state.vel[0] * R[1] + state.vel[1] * R[4] + state.vel[2] * R[7];
    c.upZ = R[8];
    c.gameTime = app ? app->GameTime() : 0.0f;
    c.appClock = app ? app->AppClock() : 0.0f;
    c.damage = damage.damage;
    c.raceState = race.state;
    c.stateChangeTime = race.stateChangeTime;
    c.turbo = race.turbo != 0;
    for (const YWheelState& w : wheels)
        c.wheelsInContact += w.contact.contact ? 1 : 0;
    c.rampStep = app ? app->Physics().rampStep : 0.005f;
    if (carHost) {
        const YCarRules& r = carHost->CarRules();
        c.racePhase = r.racePhase;
        c.allComputerStabilize = r.everyCarComputer && r.aiStabilize != 0.0f;
        c.missionDamageInfluenceTorque = r.carDamageInfluenceTorque;
        c.torqueScaleHitByCar = r.torqueScaleHitByCar;
        c.torqueScaleHitByCarDelay = r.torqueScaleHitByCarDelay;
        c.torqueScaleHitByStation = r.torqueScaleHitByStation;
        c.torqueScaleHitByStationDelay = r.torqueScaleHitByStationDelay;
        c.turboTorqueMul = r.turboTorqueMul;
    }
    if (c.rampStep == 0.0f)
        c.rampStep = 0.005f;
    return c;
}

void YCar::UpdateControl(int32_t step)
{
    if (IsRemote())
        return;
    CheckAutoRescue();
    if (carHost) {
        const YCarRules& r = carHost->CarRules();
        if (r.carWithGuns != 0.0f || r.carDemolitionAmount > 0.0f)
            SelectTargets();
    }
    if (controller) {
        YCarControls record = lastControls;
        controller->Fill(record);
        ReadControls(record);
    }
    HandleActions(step);
}

void YCar::HandleActions(int32_t)
{
    using A = YCarControls;
    const float* p = carParams.data();
    uint8_t* act = controls.actions;

    // Cameras: the view switches and shows the camera's name.
    for (const int a : {int(A::kNextCamera), int(A::kPrevCamera)}) {
        if (!act[a])
            continue;
        act[a] = 0;
        if (viewLink) {
            viewLink->SwitchCamera(a == A::kNextCamera ? 3 : 4);
            viewLink->ShowCameraName();
        }
    }
    // Out of the race or with its input blocked the car neither fires nor
    // rescues; 2 s after its finish it lets go of every driving action.
    if (race.state != 2 || rescue.actionBlocking) {
        for (int a : {A::kWeaponNext, A::kWeaponPrev, A::kFire, A::kRescueB, A::kRescueA})
            act[a] = 0;
        // Fire follows its key: held on through the start, it is applied again
        // by the next read, which would otherwise find the record unchanged.
        lastControls.actions[A::kFire] = 0;
        rescue.requests[0] = 0;
        const float clock = app ? app->AppClock() : 0.0f;
        if (race.state >= 3 && clock - race.stateChangeTime > 2.0f) {
            for (int a : {A::kTurbo, A::kLeft, A::kRight, A::kBackLeft, A::kBackRight, A::kAccelerate, A::kBrake,
                          A::kGearUp, A::kGearDown})
                act[a] = 0;
            for (float& x : controls.axes)
                x = 0.0f;
        }
    }
    const YDriveContext ctx = DriveContext();
    const float v = ctx.speed;

    // Steering: the back axle steers only near a standstill.
    const float modeSpeed = p[carp::kSteeringModeSpeed];
    const float vs = modeSpeed > 0.0f ? std::min(v / modeSpeed, 1.0f) : 1.0f;
    const float w = 1.0f - vs;
    const float k = (3.0f - 2.0f * w) * w * w;
    const bool blockBack = p[carp::kSteeringModeBlockWhenBraking] != 0.0f && controls.axes[A::kBrake] > 0.25f;
    // A wheel and the computer driver (with the every-car flag, the human
    // cars' drivers too) steer by the analogue amounts.
    const bool everyCarComputer = carHost && carHost->CarRules().everyCarComputer;
    const bool analogue = controlSet == kWheelControlSet || driver.controlMode == kComputerDriver || everyCarComputer;
    if (analogue) {
        const float input = controls.axes[A::kRight] - controls.axes[A::kLeft];
        drive.frontWheelAngle = YDriveTrain::SteerAngleForInput(p, 0, input, v);
        drive.backWheelAngle = YDriveTrain::SteerAngleForInput(p, 1, blockBack ? 0.0f : -input, v) * k;
    } else {
        const bool left = act[A::kLeft] != 0, right = act[A::kRight] != 0;
        drive.frontWheelAngle =
            YDriveTrain::UpdateSteering(p, 0, drive.steerAngle[0], drive.steerRate[0], left, right, v, ctx.rampStep);
        drive.backWheelAngle = YDriveTrain::UpdateSteering(p, 1, drive.steerAngle[1], drive.steerRate[1],
                                                           left && !blockBack, right && !blockBack, v, ctx.rampStep) *
                               k;
    }

    // The drive train, on the action bytes.
    drive.UpdateDriveTrain(p, ctx, false, act[A::kAccelerate] != 0, act[A::kBrake] != 0, act[A::kHandBrake] != 0,
                           act[A::kGearUp], act[A::kGearDown], controls.axes[A::kAccelerate], controls.axes[A::kBrake]);

    // Weapons, when the mission arms the cars.
    if (weaponHost && weaponHost->Mission().carWithGuns != 0.0f) {
        ChangeWeapon(&act[A::kWeaponPrev], &act[A::kWeaponNext]);
        if (!invincible)
            FireCurrentWeapon(&act[A::kFire]);
    }

    // The display version and the look-back.
    if (act[A::kHudToggle]) {
        act[A::kHudToggle] = 0;
        if (viewLink)
            viewLink->CycleHudVersion();
    }
    if (viewLink)
        viewLink->SetControlFlag(act[A::kReverseCamera]);

    // Turbo while the action is held and turbo is left.
    RequestTurbo(&act[A::kTurbo]);

    // Rescue: a pending request or the action, B before A; only a visible
    // car in play whose input is not blocked.
    if (!race.invisible && !rescue.actionBlocking && !rescue.outOfPlay) {
        if (leftArena) {
            // Outside the arena: its damage, then back on the route.
            leftArena = 0;
            const float amount = carHost ? carHost->CarRules().arenaDamage : 0.0f;
            AddDamage(amount);
            if (node)
                node->SetSwitchValue(damage.damage * 100.0f);
            Rescue(1, false);
        } else if (rescue.requests[1] || act[A::kRescueB])
            Rescue(1, false);
        else if (rescue.requests[0] || act[A::kRescueA])
            Rescue(0, false);
    } else {
        act[A::kRescueA] = act[A::kRescueB] = 0;
    }
}

// ---------------------------------------------------------------------------
// Model

void YCar::AttachNode(YSceneNode* n) { AttachModel(n); }

int32_t YCar::AttachModel(YSceneNode* n)
{
    node = n;
    if (!n) {
        YRigidBody::AttachNode(nullptr);
        return 1;
    }
    // 3. The body's rest matrix is the model's own: the pose adds the
    // centre-of-mass offset to it, so it is taken before the offset moves
    // the children (a car whose parameters were applied before its model
    // attached would otherwise draw its body twice the offset away).
    model.bodyNode = n->FindByName("body");
    if (model.bodyNode)
        model.bodyMatrix = model.bodyNode->local;
    // 2. The model follows the applied centre-of-mass offset.
    for (YSceneNode* c = n->firstChild; c; c = c->nextSibling) {
        YMatrix34 m = c->local;
        for (int i = 0; i < 3; ++i)
            m.m[9 + i] += massCentreOffset[i];
        c->SetTransform(m);
    }
    // 4. The wheels.
    static const char* const kWheelNames[kWheels] = {"LF", "RF", "LB", "RB"};
    for (int k = 0; k < kWheels; ++k)
        wheelNodes[k] = n->FindByName(kWheelNames[k]);
    // 5. The engine smoke, when the part shows a placed emitter.
    model.engine = nullptr;
    model.engineNode = n->FindByName("engine");
    YObject* engineVisual = model.engineNode ? model.engineNode->GetActiveVisual() : nullptr;
    if (engineVisual && engineVisual->IsA(kClassParticleEmitter) && carHost) {
        auto* emitter = static_cast<YParticleSystem*>(engineVisual);
        emitter->keepAlive = 1;
        model.engine = emitter;
        TakeIntoLevel(*model.engineNode, model.engineMatrix, true);
    } else {
        model.engineNode = nullptr;
    }
    // 6. Light beams and glows: kept, not hidden, or gone without LIGHT_BEAMS.
    static const char* const kBeamNames[4] = {"lbeam_l", "lbeam_r", "glowdir_l", "glowdir_r"};
    for (int i = 0; i < 4; ++i) {
        YSceneNode*& keep = i < 2 ? model.lightBeamNodes[i] : model.glowNodes[i - 2];
        YMatrix34& rest = i < 2 ? model.lightBeamMatrices[i] : model.glowMatrices[i - 2];
        keep = n->FindByName(kBeamNames[i]);
        if (!keep)
            continue;
        YSceneHost* host = keep->Host();
        if (!carHost || !host || !host->LightBeamsEnabled()) {
            rest = keep->local;
            keep->Detach(false);
            if (YNodePool* pool = keep->Pool())
                pool->Free(keep);
            keep = nullptr;
            continue;
        }
        TakeIntoLevel(*keep, rest, false);
    }
    // 7. All four wheels or nothing more.
    for (const YSceneNode* w : wheelNodes)
        if (!w)
            return 0;
    // 8.
    YRigidBody::AttachNode(n);
    // 9. Wheel records from the wheel nodes and their boxes.
    for (int k = 0; k < kWheels; ++k) {
        wheels[k] = YWheelState{};
        YSceneNode* shape = wheelNodes[k];
        for (;;) {
            YSwitchAttachment* sw = shape->IsSwitch() ? shape->FindSwitch() : nullptr;
            if (!sw || sw->Count() < 2 || !sw->Entry(0).node)
                break;
            shape = sw->Entry(0).node;
        }
        float* box = model.wheelBoxes[k];
        if (shape->visual) {
            const YBox& b = shape->visual->box;
            for (int i = 0; i < 3; ++i) {
                box[i] = b.min[i];
                box[3 + i] = b.max[i];
            }
        } else {
            const float unit[6] = {0, 0, 0, 1, 1, 1};
            std::memcpy(box, unit, sizeof unit);
        }
        const float r = (box[5] - box[2]) * 0.5f;
        YWheelMount& m = mounts[k];
        std::memcpy(m.restMatrix, wheelNodes[k]->local.m, sizeof m.restMatrix);
        for (int i = 0; i < 3; ++i)
            m.restPoint[i] = m.contactPoint[i] = m.restMatrix[9 + i];
        m.contactPoint[2] -= r;
        m.visualRadius = m.radius = r;
        std::memcpy(wheels[k].matrix, m.restMatrix, sizeof m.restMatrix);
        YTyreTracks* tracks = carHost ? carHost->TyreTracks() : nullptr;
        wheels[k].trackStrip =
            tracks ? tracks->AddStrip(static_cast<int32_t>(carParams.data()[carp::kWheelTrackType]), box[0], box[3])
                   : -1;
        YMatrix34& vis = model.wheelVisuals[k];
        std::memcpy(vis.m, m.restMatrix, sizeof vis.m);
        vis.m[9] += (box[0] + box[3]) * 0.5f;
        vis.m[10] += (box[1] + box[4]) * 0.5f;
        vis.m[11] += box[2];
        // Smoke, stones and sparks under the wheel.
        for (int j = 0; j < 3; ++j) {
            YEffect*& slot = model.wheelParticles[3 * k + j];
            YSceneNode*& at = model.wheelParticleNodes[3 * k + j];
            slot = carHost ? carHost->NewEffect(kClassWheelParticles) : nullptr;
            auto* sys = slot && slot->IsA(kClassParticleSystem) ? static_cast<YParticleSystem*>(slot) : nullptr;
            if (!sys)
                continue;
            sys->shape.kind = j;
            sys->shape.spreadX = (box[3] - box[0]) * 0.5f;
            sys->shape.spreadY = (box[4] - box[1]) / 6.0f;
            sys->shape.disc = 0;
            sys->shape.speed = 1.0f;
            at = NewEffectNode(*n, slot, 0.0f, nullptr);
            if (rescue.modelVisible && j < 2)
                sys->shape.rate = 0.0f;
        }
    }
    probe.SetOffsets(mounts, model.wheelBoxes);
    // 11. The computer driver's state lives with its driver (ai/), which
    // starts cleared.
    // 10. Body dust: a placed emitter becomes dust of the wheels' kind.
    static const char* const kDustNames[5] = {"EL", "ER", "EF", "EB", "EBU"};
    for (int i = 0; i < 5; ++i) {
        model.dust[i] = nullptr;
        model.dustNodes[i] = nullptr;
        YSceneNode* part = n->FindByName(kDustNames[i]);
        YObject* visual = part ? part->GetActiveVisual() : nullptr;
        if (!visual || !visual->IsA(kClassParticleEmitter) || !carHost)
            continue;
        YEffect* e = carHost->NewEffect(kClassWheelParticles);
        if (!e || !e->IsA(kClassParticleSystem)) {
            delete e;
            continue;
        }
        auto* dust = static_cast<YParticleSystem*>(e);
        dust->shape = static_cast<YParticleSystem*>(visual)->shape;
        dust->shape.kind = 5;
        dust->wheelContact = YWheelContactCopy{};
        dust->wheelContact.normal[2] = 1.0f;
        dust->keepAlive = 1;
        part->SetVisual(dust);
        model.dust[i] = dust;
        model.dustNodes[i] = part;
        TakeIntoLevel(*part, model.dustRest[i], true);
    }
    // 12-13. Suspension parts and their factors.
    static const char* const kSuspensionNames[kWheels] = {"SLF", "SRF", "SLB", "SRB"};
    for (int k = 0; k < kWheels; ++k) {
        YSceneNode* part = n->FindByName(kSuspensionNames[k]);
        model.suspensionNodes[k] = part;
        model.suspensionFactors[2 * k] = model.suspensionFactors[2 * k + 1] = 0.0f;
        if (!part)
            continue;
        std::memcpy(model.suspensionRest[k], &part->local.m[9], sizeof model.suspensionRest[k]);
        if (!part->visual)
            continue;
        const YBox& b = part->visual->box;
        const float side = (k & 1) == 0 ? b.max[0] : -b.min[0];
        model.suspensionFactors[2 * k] = b.max[2] != 0.0f ? 1.0f / b.max[2] : 0.0f;
        model.suspensionFactors[2 * k + 1] = side != 0.0f ? 1.0f / side : 0.0f;
    }
    // 14. Reference heights: 0 with an "F" ("B") helper, else the SLF (SLB) rest height.
    float helper[3];
    model.referenceHeights[0] = n->ExtractHelperPosition("F", helper, true) ? 0.0f : model.suspensionRest[0][2];
    model.referenceHeights[1] = n->ExtractHelperPosition("B", helper, true) ? 0.0f : model.suspensionRest[2][2];
    // 15. Launch points, helpers removed from the model.
    static const char* const kLaunchNames[kLaunchPoints] = {"LGUN", "RGUN", "LROCKET", "RROCKET", "BACK"};
    for (int i = 0; i < kLaunchPoints; ++i)
        n->ExtractHelperPosition(kLaunchNames[i], launchPoints[i], true);
    weaponInt = 0;
    // 16. Guns: without weapons the gun pod goes; else fire and bullets per side.
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    const YGameParams& game = Game();
    for (int side = 0; side < 2; ++side) {
        model.gunFire[side] = model.bullets[side] = nullptr;
        model.gunFireNodes[side] = model.bulletNodes[side] = nullptr;
    }
    if (rules.carWithGuns == 0.0f) {
        if (YSceneNode* kesh = n->FindByName("kesh")) {
            kesh->Detach(false);
            if (YNodePool* pool = kesh->Pool())
                pool->Free(kesh);
        }
    } else {
        for (int side = 0; side < 2; ++side) {
            YMatrix34& gm = model.gunMatrices[side];
            const float rows[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
            std::memcpy(gm.m, rows, sizeof rows);
            std::memcpy(&gm.m[9], launchPoints[side], 3 * sizeof(float));
            if (YParticleSystem* fire =
                    NewEmitter(3, 1, 0.1f, game[kGpFireEmitSize], game[kGpFireVar], game[kGpFireEmitSpeed])) {
                SetFlameParams(static_cast<YParticleEmitter*>(fire)->ownSet.params, game.value, false);
                model.gunFire[side] = fire;
                model.gunFireNodes[side] = NewEffectNode(*n, fire, 0.0f, &gm);
            }
            if (YParticleSystem* bullets = NewEmitter(1, 1, 0.1f, 0.1f, game[kGpBulletVar], game[kGpBulletEmitSpeed])) {
                YParticleSet& set = static_cast<YParticleEmitter*>(bullets)->ownSet;
                set.params[kPartIntensity] = game[kGpBulletIntens];
                set.params[kPartSize] = game[kGpBulletSize];
                set.params[kPartTime] = game[kGpBulletTime];
                set.params[kPartTime2] = game[kGpBulletTime2];
                std::snprintf(set.material.textureName, sizeof set.material.textureName, "%s", "bullet#30");
                model.bullets[side] = bullets;
                model.bulletNodes[side] = NewEffectNode(*n, bullets, 0.0f, nullptr);
            }
        }
    }
    // 17. Exhaust fire at each pipe, pointing backwards.
    static const char* const kPipeNames[4] = {"PIPE_A", "PIPE_B", "PIPE_C", "PIPE_D"};
    for (int i = 0; i < 4; ++i) {
        model.exhausts[i] = nullptr;
        model.exhaustNodes[i] = nullptr;
        float at[3];
        if (!n->ExtractHelperPosition(kPipeNames[i], at, true))
            continue;
        YMatrix34& pm = model.exhaustMatrices[i];
        const float rows[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
        std::memcpy(pm.m, rows, sizeof rows);
        std::memcpy(&pm.m[9], at, sizeof at);
        YParticleSystem* fire =
            NewEmitter(3, 1, 0.1f, game[kGpPipeFireEmitSize], game[kGpPipeFireVar], game[kGpPipeFireEmitSpeed]);
        if (!fire)
            continue;
        SetFlameParams(static_cast<YParticleEmitter*>(fire)->ownSet.params, game.value, true);
        model.exhausts[i] = fire;
        model.exhaustNodes[i] = NewEffectNode(*n, fire, 0.0f, &pm);
    }
    // 18. A ribbon trail at each ribbon helper: long (no renderer here has
    // a low-depth mode), registered with the level, shown by the car's
    // visibility rules.
    static const char* const kRibbonNames[2] = {"RIBBON_A", "RIBBON_B"};
    const float* p = carParams.data();
    for (int i = 0; i < 2; ++i) {
        model.trails[i] = nullptr;
        model.trailNodes[i] = nullptr;
        float at[3];
        model.trailMatrices[i].SetIdentity();
        if (!n->ExtractHelperPosition(kRibbonNames[i], at, true))
            continue;
        std::memcpy(&model.trailMatrices[i].m[9], at, sizeof at);
        YEffect* e = carHost ? carHost->NewEffect(kClassRibbonTrail) : nullptr;
        if (e && !e->IsA(kClassRibbonTrail)) {
            delete e;
            e = nullptr;
        }
        YNodePool* pool = n->Pool();
        YSceneNode* trailNode = e && pool ? pool->Alloc(false) : nullptr;
        if (!trailNode) {
            delete e;
            continue;
        }
        auto* trail = static_cast<YRibbonTrail*>(e);
        trail->InitParams();
        YRibbonTrail::Params& q = trail->params;
        const float head[4] = {p[carp::kRibbonColorAR], p[carp::kRibbonColorAG], p[carp::kRibbonColorAB],
                               p[carp::kRibbonColorAA]};
        const float tail[4] = {p[carp::kRibbonColorBR], p[carp::kRibbonColorBG], p[carp::kRibbonColorBB],
                               p[carp::kRibbonColorBA]};
        std::memcpy(q.headColor, head, sizeof head);
        std::memcpy(q.tailColor, tail, sizeof tail);
        q.headWidth = 0.3f;
        q.tailWidth = 0.1f;
        q.maxPoints = 15;
        q.lifetime = 0.5f;
        trail->pointCount = 0;
        trail->emitFactor = 1.0f;
        trailNode->SetVisual(trail);
        trailNode->radius = 1.0f;
        trail->Init(trailNode);
        carHost->TakeIntoLevel(*trailNode, false);
        model.trails[i] = trail;
        model.trailNodes[i] = trailNode;
    }
    // 19. The stabilizer's part, hidden, with its ten beams.
    stabilizer.node = n->FindByName("stabilize");
    for (YEffect*& b : stabilizer.beams)
        b = nullptr;
    if (stabilizer.node) {
        stabilizer.node->ShowSubtree(false);
        for (int i = 0; i < 10; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "s%02da", i + 1);
            YSceneNode* beam = stabilizer.node->FindByName(name);
            YObject* v = beam ? beam->visual : nullptr;
            stabilizer.beams[i] = v && v->IsA(kClassElectricBeam) ? static_cast<YEffect*>(v) : nullptr;
        }
        stabilizer.node->Detach(false);
        if (carHost)
            carHost->TakeIntoLevel(*stabilizer.node, true);
    }
    stabilizerScale = 1.0f;
    stabilizerDrift = 0;
    stabilizer.on = 0;
    stabilizer.strength = 0.0f;
    // 20. The electric beam of the electric weapon, along its node's z axis.
    stabilizer.beam = nullptr;
    stabilizer.beamNode = nullptr;
    if (YEffect* e = carHost ? carHost->NewEffect(kClassElectricBeam) : nullptr) {
        if (!e->IsA(kClassElectricBeam)) {
            delete e;
        } else {
            auto* beam = static_cast<YElectricBeam*>(e);
            beam->a.length = 1.0f;
            beam->a.width = 3.0f;
            beam->a.reserved2 = 1.0f;
            beam->a.segments = 10;
            beam->a.reserved[0] = 2.0f;
            beam->a.reserved[1] = 2.0f;
            beam->a.reserved[2] = 0.0f;
            YMatrix34 id;
            id.SetIdentity();
            if (YSceneNode* at = NewEffectNode(*n, beam, 10.0f, &id)) {
                beam->Build();
                beam->Init(at);
                const float lo[3] = {-3.0f, -3.0f, 0.0f}, hi[3] = {3.0f, 3.0f, 10.0f};
                std::memcpy(beam->box.min, lo, sizeof lo);
                std::memcpy(beam->box.max, hi, sizeof hi);
                stabilizer.beam = beam;
                stabilizer.beamNode = at;
            }
        }
    }
    // 21. The flash.
    model.flash = nullptr;
    model.flashNode = nullptr;
    if (YEffect* e = carHost ? carHost->NewEffect(kClassFlashEffect) : nullptr) {
        if (!e->IsA(kClassFlashEffect)) {
            delete e;
        } else if (YSceneNode* at = NewEffectNode(*n, e, 0.0f, nullptr)) {
            model.flash = e;
            model.flashNode = at;
        }
    }
    // 22.
    n->InitVisuals();
    return 1;
}

void YCar::SetFlameParams(YParticleParams& q, const float* game, bool exhaust)
{
    struct Ids {
        int32_t intensity, opacity, opacityChange, size, sizeChange, inertia, mass;
    };
    static constexpr Ids kGun{kGpFireIntens,     kGpFireOpac,    kGpFireOpacChange, kGpFireSize,
                              kGpFireSizeChange, kGpFireInertia, kGpFireMass};
    static constexpr Ids kExhaust{kGpPipeFireIntens,     kGpPipeFireOpac,    kGpPipeFireOpacChange, kGpPipeFireSize,
                                  kGpPipeFireSizeChange, kGpPipeFireInertia, kGpPipeFireMass};
    const Ids& ids = exhaust ? kExhaust : kGun;
    q[kPartIntensity] = game[ids.intensity];
    q[kPartOpac] = game[ids.opacity];
    q[kPartOpacChange] = game[ids.opacityChange];
    q[kPartSize] = game[ids.size];
    q[kPartSizeChange] = game[ids.sizeChange];
    q[kPartInertia] = game[ids.inertia];
    q[kPartMass] = game[ids.mass];
}

YParticleSystem* YCar::NewEmitter(int32_t kind, int32_t disc, float size, float spread, float speed, float emitSpeed)
{
    YEffect* e = carHost ? carHost->NewEffect(kClassParticleEmitter) : nullptr;
    if (!e)
        return nullptr;
    if (!e->IsA(kClassParticleEmitter)) {
        delete e;
        return nullptr;
    }
    auto* sys = static_cast<YParticleSystem*>(e);
    sys->shape.kind = kind;
    sys->shape.disc = disc;
    sys->shape.size = size;
    sys->shape.spreadX = sys->shape.spreadY = spread;
    sys->shape.speed = speed;
    sys->shape.baseVel[0] = sys->shape.baseVel[1] = 0.0f;
    sys->shape.baseVel[2] = emitSpeed;
    sys->keepAlive = 1;
    return sys;
}

YSceneNode* YCar::NewEffectNode(YSceneNode& model, YEffect* effect, float radius, const YMatrix34* local)
{
    YNodePool* pool = model.Pool();
    YSceneNode* at = pool ? pool->Alloc(false) : nullptr;
    if (!at) {
        delete effect;
        return nullptr;
    }
    at->SetVisual(effect);
    at->radius = radius;
    if (local)
        at->SetTransform(*local);
    if (effect->IsA(kClassParticleSystem))
        static_cast<YParticleSystem*>(effect)->node = at;
    carHost->TakeIntoLevel(*at, true);
    return at;
}

void YCar::TakeIntoLevel(YSceneNode& part, YMatrix34& rest, bool hide)
{
    rest = part.local;
    part.Detach(false);
    carHost->TakeIntoLevel(part, hide);
}

// ---------------------------------------------------------------------------
// Wheels

bool YCar::ExtendSuspension(int32_t wheel, float target)
{
    if (wheel < 0 || wheel >= kWheels)
        return false;
    const float dt = app ? app->Physics().stepLength : 1.0f / 150;
    return YWheelProbe::ExtendSuspension(wheels[wheel], wheel / 2, target, carParams.data(), dt);
}

void YCar::ProbeWheels()
{
    if (!carHost)
        return;
    const float dt = app ? app->Physics().stepLength : 1.0f / 150;
    // Each wheel's ground emitter is its spark system: a hard landing
    // strikes sparks, which die out step by step.
    float* rates[kWheels] = {};
    if (rescue.modelVisible)
        for (int k = 0; k < kWheels; ++k) {
            YEffect* e = model.wheelParticles[3 * k + 2];
            if (e && e->IsA(kClassParticleSystem))
                rates[k] = &static_cast<YParticleSystem*>(e)->shape.rate;
        }
    probe.ProbeWheels(state.rot, state.pos, node, mounts, wheels, carParams.data(), dt, stepDisplacement, *carHost,
                      rates);
}

// ---------------------------------------------------------------------------
// Step and update

void YCar::SetPhysicsHold(int32_t flag) { hold = flag; }

void YCar::KeepAboveGround(const float before[3])
{
    // The step's motion of the wheels' centre, swept against the level: a
    // fast fall, or a body whose collision faces the narrow phase has
    // dropped, never carries the car through the ground.
    if (!carHost || !node)
        return;
    float c[3] = {};
    for (const YWheelMount& m : mounts)
        for (int i = 0; i < 3; ++i)
            c[i] += 0.25f * m.restPoint[i];
    float wc[3], from[3], to[3];
    Mul3x3Vec(state.rot, c, wc);
    for (int i = 0; i < 3; ++i) {
        from[i] = before[i] + wc[i];
        to[i] = state.pos[i] + wc[i];
    }
    const float move[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    if (!(yvec3::Dot(move, move) > 0.0f))
        return;
    YWheelRay ray;
    ray.Start(from, to);
    ray.skip = node;
    ray.carNode = node;
    ray.bestNum = 1e11f;
    ray.bestDen = 1.0f;
    YRayBundleQuery query;
    query.carNode = node;
    query.rayCount = 1;
    query.rays = &ray;
    carHost->HitTestGridNodes(query);
    const float len2 = yvec3::Dot(ray.normal, ray.normal);
    if (!ray.hit || !(len2 > 0.0f) || yvec3::Dot(ray.normal, move) >= 0.0f)
        return;
    const float f = std::clamp(ray.Fraction(), 0.0f, 1.0f);
    const float inv = 1.0f / std::sqrt(len2);
    const float n[3] = {ray.normal[0] * inv, ray.normal[1] * inv, ray.normal[2] * inv};
    // Back to where the sweep met the face, 1 cm off it.
    for (int i = 0; i < 3; ++i)
        state.pos[i] -= (1.0f - f) * move[i] - 0.01f * n[i];
    const float vn = yvec3::Dot(state.vel, n);
    if (vn < 0.0f)
        for (int i = 0; i < 3; ++i)
            state.vel[i] -= vn * n[i];
}

void YCar::RemoveProbeVelocity()
{
    // The probe lifts a car whose wheels are pushed to their stops out of
    // the ground, along the face's normal: the velocity into the ground goes
    // with the lift, else the car keeps sinking into the face it was lifted
    // off. Only a lift off a face that bears the car counts (a steep face is
    // the collision pass's), and only the normal component goes: the speed
    // along the ground is the tyres' and the suspension's.
    for (int i = 0; i < 3; ++i)
        state.pos[i] += stepDisplacement[i];
    const float len2 = yvec3::Dot(stepDisplacement, stepDisplacement);
    if (!(len2 > 0.0f))
        return;
    const float inv = 1.0f / std::sqrt(len2);
    const float n[3] = {stepDisplacement[0] * inv, stepDisplacement[1] * inv, stepDisplacement[2] * inv};
    if (n[2] < kBearingNormalZ)
        return;
    const float vn = yvec3::Dot(state.vel, n);
    if (vn < 0.0f)
        for (int i = 0; i < 3; ++i)
            state.vel[i] -= vn * n[i];
}

void YCar::Step(int32_t step, int32_t, int32_t last, int32_t)
{
    FollowMotion(state.pos);
    if (IsRemote())
        return;
    stepNumber = step;
    if (carHost)
        carHost->ApplyTimeLimit(*this);
    if (rescue.outOfPlay)
        return;
    // Hold: weight 0 at once, 1 again when released.
    if (hold) {
        if (weight > 0.0f) {
            weight = 0.0f;
            drive.airborne = 0;
            ClearForces();
            StopGroundEffects();
        }
    } else if (weight < 1.0f) {
        weight = 1.0f;
        ResumeGroundEffects();
    }
    if (weight == 0.0f)
        return;
    for (float& d : stepDisplacement)
        d = 0.0f;
    ProbeWheels();
    RemoveProbeVelocity();
    SimulateChassis(last);
    // Body friction against the level, less when upside down.
    const float* p = carParams.data();
    const float u = std::max(state.rot[8], 0.0f);
    const float f = (p[carp::kBodyFricVertScale] - 1.0f) * u + 1.0f;
    params.friction = f * p[carp::kBodyFricDynamic];
    staticFriction = f * p[carp::kBodyFricStatic];
    // Collision with the level, on one step in n unless an impact is recent.
    float n = 1.0f;
    if (carHost)
        n = driver.controlMode == kComputerDriver ? carHost->CarRules().terrainCollideScaleAI
                                                  : carHost->CarRules().terrainCollideScale;
    const float now = app ? app->GameTime() : 0.0f;
    const int32_t every = n >= 1.0f && std::isfinite(n) ? static_cast<int32_t>(n) : 1;
    if (n == 1.0f || now - lastImpactTime < 1.0f || (raceIndex + step) % every == 0)
        Collide();
    ContactObjects();
}

void YCar::Update(int32_t, int32_t, int32_t, int32_t)
{
    if (IsRemote())
        return;
    const float now = app ? app->GameTime() : 0.0f;
    // Demolition points, once the amount has settled.
    if (drive.pendingDemolition > 0.0f && now - drive.pendingDemolitionTime > 0.25f) {
        const int32_t points = static_cast<int32_t>(std::ceil(drive.pendingDemolition * 10000.0f));
        race.score += points;
        if (YCarEvents* e = carHost ? carHost->CarEvents() : nullptr)
            e->OnCarScored(raceIndex, 0, static_cast<float>(points));
        drive.pendingDemolition = 0.0f;
    }
    if (!rescue.outOfPlay) {
        if (!node)
            return;
        float before[3];
        std::memcpy(before, state.pos, sizeof before);
        Integrate(app ? app->Physics().stepLength : 1.0f / 150);
        KeepAboveGround(before);
        if (weight != 1.0f && (race.state == 2 || race.state == 5))
            FollowHeldPlacement(before);
        if (app)
            app->MoveObject(*this, gridPos, state.pos);
        std::memcpy(gridPos, state.pos, sizeof gridPos);
        if (weight <= 0.0f)
            ClearForces();
        else
            SyncNode();
        UpdateEffects();
        UpdateGauges();
        if (weight > 0.0f)
            UpdateTracksAndEngineSmoke();
        if (carHost)
            carHost->UpdateRaceRules(*this, true);
        return;
    }
    // Out of play: a straight glide to the target, then back in the race.
    const float t = now - rescue.resetTime;
    if (t >= rescue.rescueDelay) {
        std::memcpy(state.pos, rescue.targetPosition, sizeof state.pos);
        for (float& c : state.vel)
            c = 0.0f;
        ResetRaceState();
        Activate();
    } else {
        if (carHost)
            carHost->UpdateRaceRules(*this, false);
        const float f = rescue.rescueDelay > 0.0f ? t / rescue.rescueDelay : 1.0f;
        UpdateTracksAndEngineSmoke();
        for (int i = 0; i < 3; ++i)
            state.pos[i] = (1.0f - f) * rescue.startPosition[i] + f * rescue.targetPosition[i];
        ResetGauges();
    }
}

void YCar::FollowMotion(const float p[3])
{
    YCarFollower& f = follower;
    if (f.first) {
        std::memcpy(f.previous, p, sizeof f.previous);
        f.first = 0;
    }
    float before[3];
    std::memcpy(before, f.displacement, sizeof before);
    for (int i = 0; i < 3; ++i) {
        f.displacement[i] += ((p[i] - f.previous[i]) - f.displacement[i]) * 0.1f;
        f.previous[i] = p[i];
    }
    for (int i = 0; i < 3; ++i)
        f.acceleration[i] += ((f.displacement[i] - before[i]) * 1000.0f - f.acceleration[i]) * 0.1f;
    const float a = Len(f.acceleration);
    if (a > 0.5f)
        for (float& c : f.acceleration)
            c *= 0.5f / a;
}

void YCar::UpdateGauges()
{
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    const float* p = carParams.data();
    const float v = Len(state.vel);
    YCarGauges& g = gauges;
    const float k1 = (1.0f - rules.gaugeSpeed * 0.1f) * 0.999f;
    const float k2 = (1.0f - rules.gaugeOtherSpeed * 0.1f) * 0.999f;
    g.speed = k1 * g.speed + (1.0f - k1) * v;
    g.speed2 = k2 * g.speed2 + (1.0f - k2) * v;
    const float c = 0.999f - rules.gaugeRpm * 0.1f;
    g.engineSpeed = c * g.engineSpeed + (1.0f - c) * drive.rpm;
    g.load += (drive.engineLoad - g.load) * 0.1f;

    const float minRph = p[carp::kEngineMinRph], maxRph = p[carp::kEngineMaxRph];
    const float step = rules.gaugeRpmChange;
    if (g.direction != drive.direction && g.gear == 0)
        g.direction = drive.direction;
    if (g.direction != drive.direction) {
        g.needle -= step;
        if (g.needle < minRph) {
            if (g.gear == 0) {
                g.needle = minRph;
            } else {
                --g.gear;
                g.needle = g.needle - minRph + maxRph;
                if (g.gear == 0)
                    g.direction = drive.direction;
            }
        }
    } else if (g.gear < drive.gear) {
        g.needle += step;
        if (g.needle > maxRph) {
            ++g.gear;
            g.needle = g.needle - maxRph + minRph;
        }
        if (g.gear == drive.gear)
            g.needle = std::min(g.needle, g.engineSpeed);
    } else if (g.gear > drive.gear) {
        g.needle -= step;
        if (g.needle < minRph) {
            --g.gear;
            g.needle = g.needle - minRph + maxRph;
        }
        if (g.gear == drive.gear)
            g.needle = std::max(g.needle, g.engineSpeed);
    } else if (g.needle < g.engineSpeed) {
        g.needle = std::min(g.needle + step, g.engineSpeed);
    } else {
        g.needle = std::max(g.needle - step, g.engineSpeed);
    }
    const float d = 0.999f - rules.gaugeRpmI * 0.1f;
    g.smoothedNeedle = d * g.smoothedNeedle + (1.0f - d) * g.needle;
}

void YCar::UpdateRattle()
{
    const float* p = carParams.data();
    float w = 0.0f;
    for (const YWheelState& s : wheels)
        w += s.contact.contact ? 0.25f : 0.0f;
    const float ss = p[carp::kSoundRattleDamageSS];
    if (ss != 0.0f && w != 0.0f)
        w *= std::min(std::max(Len(state.vel) / ss - 0.01f, 0.0f), 1.0f);
    float dv[3], dw[3];
    for (int i = 0; i < 3; ++i) {
        dv[i] = state.vel[i] - previousVel[i];
        dw[i] = derived.omega[i] - previousOmega[i];
    }
    const float a = std::max(Len(dv) * p[carp::kSoundRattleShake0Volume] * 0.1f - 0.001f, 0.0f);
    const float b = std::max(Len(dw) * p[carp::kSoundRattleShake1Volume] * massProps.scale * 0.1f - 0.01f, 0.0f);
    std::memcpy(previousVel, state.vel, sizeof previousVel);
    std::memcpy(previousOmega, derived.omega, sizeof previousOmega);
    const float d0 = p[carp::kSoundRattleDamage0Volume], d1 = p[carp::kSoundRattleDamage1Volume];
    rattle = (b + a + (d0 + (d1 - d0) * damage.damage) * w + rattle) * (0.995f - p[carp::kSoundRattleShakeDamp] * 0.1f);
}

// ---------------------------------------------------------------------------
// Contacts

void YCar::ContactObjects()
{
    if (!node || !app)
        return;
    YObjectGrid* grid = app->BodyGrid();
    YCollisionSink* sink = app->CollisionSink();
    if (!grid || !sink || grid->QueryActive())
        return;
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    const bool skipCars = rules.carCollide == 0.0f;
    grid->BeginQuery(state.pos, node->radius);
    while (YEntity* e = grid->NextObject()) {
        if (e == this || (e->flags & (kNoNodeUpdates | kDeparted)) || !e->node || !e->IsKindOf(2))
            continue;
        auto* other = static_cast<YRigidBody*>(e);
        const bool isCar = e->IsKindOf(kTypeId);
        if (isCar && (skipCars || static_cast<YCar*>(e)->rescue.outOfPlay))
            continue;
        if (other->stepNumber == stepNumber)
            continue;
        contact.pointCount = other->contact.pointCount = 0;
        for (int i = 0; i < 3; ++i)
            contact.pointSum[i] = other->contact.pointSum[i] = 0.0f;
        float kept[3];
        std::memcpy(kept, other->contact.linearSum, sizeof kept);
        app->BeginContacts(true);
        contact.mode = 1;
        other->contact.mode = 1;
        node->CollideSubtree(contact, other->contact, e->node, *sink);
        float dJ[3];
        for (int i = 0; i < 3; ++i)
            dJ[i] = (other->contact.linearSum[i] - kept[i]) * (isCar ? 100.0f : 20.0f);
        app->EmitContactSparks(dJ, 0);
        if (isCar && contact.pointCount != 0)
            Ram(*static_cast<YCar*>(e), rules);
    }
    grid->EndQuery();
}

float RammingDamage(const YRamSide& A, const YRamSide& B, bool guns)
{
    float du[3], dp[3];
    for (int i = 0; i < 3; ++i) {
        du[i] = A.u[i] - B.u[i];
        dp[i] = B.pos[i] - A.pos[i];
    }
    if (yvec3::Dot(du, dp) <= 0.0f)
        return 0.0f;
    float s = yvec3::Dot(du, du) * 3e-6f - 2e-4f;
    if (guns)
        s *= 2.0f;
    s = std::min(std::max(s, 0.0f), 1.0f);
    const float a = yvec3::Dot(A.u, A.r), b = yvec3::Dot(B.u, B.r);
    float x =
        (a > 0.0f ? B.destruction * B.damageScale * a : 0.0f) - (b > 0.0f ? A.destruction * A.damageScale * b : 0.0f);
    x *= s;
    const float m = a > b ? a : b;
    if (m > 5.0f)
        x *= 5.0f / m;
    return x * (guns ? 2.0f : 10.0f);
}

void YCar::Ram(YCar& B, const YCarRules& rules)
{
    YCar& A = *this;
    if (!(rules.carDemolitionAmount > 0.0f) || !IsRacing(A.race.state) || !IsRacing(B.race.state) || A.invincible ||
        B.invincible)
        return;
    YRamSide sa, sb;
    float P[3];
    for (int i = 0; i < 3; ++i)
        P[i] = contact.pointSum[i] / static_cast<float>(contact.pointCount);
    PointVelocity(A, P, sa.r, sa.u);
    PointVelocity(B, P, sb.r, sb.u);
    std::memcpy(sa.pos, A.state.pos, sizeof sa.pos);
    std::memcpy(sb.pos, B.state.pos, sizeof sb.pos);
    sa.destruction = A.carParams[carp::kDestructionAmount];
    sb.destruction = B.carParams[carp::kDestructionAmount];
    sa.damageScale = A.damage.scale;
    sb.damageScale = B.damage.scale;
    const float x = RammingDamage(sa, sb, rules.carWithGuns != 0.0f);
    if (x == 0.0f)
        return;
    YCar& attacker = x > 0.0f ? A : B;
    YCar& victim = x > 0.0f ? B : A;
    // A damage scale of 0 deals nothing.
    if (victim.damage.scale != 0.0f) {
        float amount = std::fabs(x) / victim.damage.scale;
        if (attacker.driver.controlMode == kComputerDriver)
            amount *= attacker.catchUp * 0.935f + 0.065f;
        const float before = victim.damage.damage;
        if (victim.AddDamage(amount)) {
            ++attacker.carsDestroyed;
            if (carHost)
                carHost->TakeWreckAmmo(attacker, victim);
        }
        victim.ApplyDamageToNode();
        attacker.damageDealt += victim.damage.damage - before;
        attacker.lastDamageDealtTime = app ? app->GameTime() : 0.0f;
        if (YCarEvents* e = carHost ? carHost->CarEvents() : nullptr)
            e->OnCarDamaged(victim.raceIndex, attacker.raceIndex, victim.damage.damage - before);
    }
    if (carHost)
        carHost->CheckRaceEnd();
}

int32_t YCar::ImpactResponse(float partner, float own)
{
    const float now = app ? app->GameTime() : 0.0f;
    // 1. The impact box restarts after a second without impacts or when it
    // has grown beyond 2 units.
    auto restart = [&] {
        impactBoxStart = now;
        for (int i = 0; i < 3; ++i) {
            impactBoxMin[i] = 1e11f;
            impactBoxMax[i] = -1e11f;
        }
    };
    auto add = [&] {
        for (int i = 0; i < 3; ++i) {
            impactBoxMin[i] = std::min(impactBoxMin[i], state.pos[i]);
            impactBoxMax[i] = std::max(impactBoxMax[i], state.pos[i]);
        }
    };
    if (now - lastImpactTime > 1.0f)
        restart();
    add();
    float extent = 0.0f;
    for (int i = 0; i < 3; ++i)
        extent = std::max(extent, impactBoxMax[i] - impactBoxMin[i]);
    if (extent > 2.0f) {
        restart();
        add();
    }
    lastImpactTime = now;
    // 2.
    if (firstImpactTime == 0.0f)
        firstImpactTime = now;
    if (own != 0.0f)
        lastTerrainImpactTime = now;
    // 4-5.
    if (driver.controlMode == kComputerDriver)
        partner *= 0.5f;
    drive.airborne = 0;
    // 6. The impact kicks the steering spring of the driver's wheel by a
    // random offset in [-0.5, 0.5), while a front wheel is on the ground.
    if (carHost && (wheels[0].contact.contact || wheels[1].contact.contact) && carHost->ForceDeviceUsable(*this)) {
        float r = static_cast<float>(plat::Rand() & 255) / 255.0f;
        if (r >= 0.5f)
            r -= 1.0f;
        carHost->UpdateSpring(*this, (partner + own) * carParams[carp::kFFForceCollisionScale] * 0.02f, r);
    }
    // 7. Damage weighting: a damaged car takes less.
    const float k = 1e-5f - damage.damage * 8e-6f;
    partner *= k;
    own *= k;
    const YCarRules rules = carHost ? carHost->CarRules() : YCarRules{};
    int32_t result = 0;
    // 8. Object damage on behalf of the partner.
    const float d1 = rules.damageCarObjectAmount * partner - rules.damageCarObjectMin * 0.001f;
    if (d1 > 0.0f && carHost) {
        carHost->DamageObject(contact.partnerTag, *this, d1);
        result = 1;
    }
    // 9. Terrain damage, outside demolition games.
    const float d2 = rules.damageCarTerrainAmount * own - rules.damageCarTerrainMin * 0.001f;
    if (d2 > 0.0f && rules.carDemolitionAmount == 0.0f) {
        AddDamage(d2);
        result = 1;
    }
    PlayImpactSound(partner, own);
    return result;
}

const char* CarCameraName(int32_t i)
{
    static const char* const kNames[16] = {"Free Camera",
                                           "Top Down Camera",
                                           "Floating Camera",
                                           "Rear Camera",
                                           "Special",
                                           "",
                                           "",
                                           "",
                                           "",
                                           "",
                                           "Camera A",
                                           "Camera B",
                                           "Camera C",
                                           "Bumper camera",
                                           "Hood camera",
                                           "Inside camera"};
    return i >= 0 && i < 16 ? kNames[i] : "";
}
