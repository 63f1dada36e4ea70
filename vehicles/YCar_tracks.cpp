// The car's tyre marks and engine smoke, once per update: each wheel marks
// its strip of the level's tyre tracks (or breaks it), and the engine
// emitter smokes by the car's damage and speed.

#include "vehicles/YCar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fx/YGameParams.h"
#include "fx/YParticleEmitter.h"
#include "fx/YTerrainMaterials.h"
#include "fx/YTyreTracks.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YPhysicsMath.h"

namespace {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

YTrackGround GroundOf(const YWheelContact& c)
{
    YTrackGround g;
    std::memcpy(g.normal, c.normal, sizeof g.normal);
    g.d = c.value;
    g.contact = c.contact;
    g.material = c.material;
    g.lastWord = static_cast<int32_t>(c.spareWord);
    return g;
}

}  // namespace

void YCar::WheelMarkFrame(int32_t k, float point[3], float side[3]) const
{
    const float* m = wheels[k].matrix;
    Mul3x3Vec(state.rot, &m[9], point);
    for (int i = 0; i < 3; ++i)
        point[i] += state.pos[i];
    // The car's side axis and the wheel's (it steers), averaged; the
    // wheel's turned round when they point apart.
    const float carX[3] = {state.rot[0], state.rot[3], state.rot[6]};
    float wheelX[3];
    Mul3x3Vec(state.rot, m, wheelX);
    const float s = yvec3::Dot(carX, wheelX) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i)
        side[i] = (carX[i] + s * wheelX[i]) * 0.5f;
}

void YCar::BreakTyreMarks()
{
    YTyreTracks* tracks = carHost ? carHost->TyreTracks() : nullptr;
    if (!tracks)
        return;
    for (int k = 0; k < kWheels; ++k) {
        float point[3], side[3];
        WheelMarkFrame(k, point, side);
        tracks->AddMark(wheels[k].trackStrip, GroundOf(wheels[k].contact), wheels[k].skid, true, point, side);
    }
}

void YCar::UpdateTracksAndEngineSmoke()
{
    // 1. Tyre marks: a wheel off the ground, on a no-mark face or on an
    // entity, or a hidden or held car, breaks its mark.
    if (YTyreTracks* tracks = carHost ? carHost->TyreTracks() : nullptr) {
        for (int k = 0; k < kWheels; ++k) {
            const YWheelState& w = wheels[k];
            const bool brk = w.contactState == YWheelState::kNoContact || !rescue.modelVisible ||
                             w.contact.contact == 0 || (w.contact.material & 0x40) != 0 || weight < 0.2f ||
                             (w.contact.contact & 0x2) != 0;
            float point[3], side[3];
            WheelMarkFrame(k, point, side);
            tracks->AddMark(w.trackStrip, GroundOf(w.contact), w.skid, brk, point, side);
        }
    }

    // 2. Engine smoke: thicker with damage, thinner with speed.
    if (!model.engine || !rescue.modelVisible || !model.engine->IsA(kClassParticleEmitter))
        return;
    auto* e = static_cast<YParticleEmitter*>(model.engine);
    const YGameParams& game = Game();
    const float dmg = damage.damage;
    e->shape.rate *= 0.9f;
    if (!race.invisible)
        e->shape.rate += dmg * dmg * 0.2f;
    const float s = Clamp((FastVectorLength(state.vel) - 5.0f) / 22.0f, 0.0f, 1.0f);
    const float f = s * 0.2f + (1.0f - s);
    YParticleParams& q = e->ownSet.params;
    q[kPartSize] = (dmg * 0.45f + 0.5f) * f;
    q[kPartSizeMax] = (dmg + 1.0f) * 0.75f * f;
    q[kPartSizeChange] = game[kGpCarEngineSizeChange];
    q[kPartIntensity] = game[kGpCarEngineIntensity];
    e->shape.speed = game[kGpCarEngineSpeedVar];
    q[kPartInertia] = game[kGpCarEngineInertia];
    q[kPartMass] = game[kGpCarEngineMass];
    float v[3] = {state.vel[0], state.vel[1], state.vel[2]};
    if (model.engineNode) {
        YMatrix34 inv;
        YMatrix34::Inverse3x3(inv, model.engineNode->world);
        float local[3];
        for (int k = 0; k < 3; ++k)
            local[k] = v[0] * inv.m[k] + v[1] * inv.m[3 + k] + v[2] * inv.m[6 + k];
        std::memcpy(v, local, sizeof v);
    }
    e->shape.baseVel[0] = v[0];
    e->shape.baseVel[1] = v[1];
    e->shape.baseVel[2] = game[kGpCarEngineSpeed] + v[2];
    const float colours[8] = {game[kGpCarEngineColorAR], game[kGpCarEngineColorAG], game[kGpCarEngineColorAB], 1.0f,
                              game[kGpCarEngineColorBR], game[kGpCarEngineColorBG], game[kGpCarEngineColorBB], 1.0f};
    for (int i = 0; i < 8; ++i)
        q[kPartColorAR + i] = colours[i];
}
