// What the particle systems and the effects manager ask of the application.

#include "app/YApp.h"

#include <cmath>
#include <cstring>

#include "core/YClass.h"
#include "core/YVec3.h"
#include "platform/PlatTime.h"
#include "race/YRaceWorld.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/YView.h"
#include "vehicles/YCar.h"

int64_t YApp::CalendarSeconds() { return plat::CalendarSeconds(); }

// The platform's monotonic clock, so that a run on the fake clock repeats.
uint32_t YApp::TimeStampSeed() { return plat::TimeMs(); }

// Without a race world: the level's scale of the earth's gravity.
float YApp::Gravity() { return -9.81f * session.levelEnv.Value(kEnvGravity); }

// Particles are lit by the ambient and the sun colour together.
void YApp::SceneLightColor(float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = session.levelEnv.ambient[i] + session.levelEnv.sunColor[i];
}

// The level's grid nodes crossed by the segment: the nearest face.
bool YApp::MoverQuery(const float from[3], const float to[3], YFxHit& hit)
{
    YMoverQuery q;
    q.Start(from, to);
    scene.level.Grids().CollideWithGridNodes(q);
    if (!q.hit)
        return false;
    hit.fraction = q.Fraction();
    // The face's normal comes unnormalised; the hit's plane is unit.
    const float len = yvec3::Length(q.normal);
    if (len > 0.0f) {
        for (int k = 0; k < 3; ++k)
            hit.normal[k] = q.normal[k] / len;
        hit.d = q.planeDistance / len;
    }
    hit.onEntity = false;
    for (const YSceneNode* n = q.hitNode; n && !hit.onEntity; n = n->parent)
        hit.onEntity = n->ownerEntity != nullptr;
    return true;
}

// The race world's cars, in world order: a blast pushes each one in reach.
int YApp::CarCount() { return static_cast<int>(session.raceWorld.cars.size()); }

static YCar* CarOf(YRaceWorld& world, int car)
{
    return car >= 0 && car < static_cast<int>(world.cars.size()) ? static_cast<YCar*>(world.cars[car]) : nullptr;
}

void YApp::CarPosition(int car, float out[3])
{
    const YCar* c = CarOf(session.raceWorld, car);
    for (int k = 0; k < 3; ++k)
        out[k] = c ? c->state.pos[k] : 0.0f;
}

void YApp::PushCar(int car, const float* force)
{
    YCar* c = CarOf(session.raceWorld, car);
    if (!c)
        return;
    for (int k = 0; k < 3; ++k)
        c->force[k] += force[k];
    c->Wake(1);
}

bool YApp::FirstViewCamera(float out[3])
{
    if (scene.level.ViewCount() == 0 || !scene.level.View(0))
        return false;
    std::memcpy(out, scene.level.View(0)->position, 3 * sizeof(float));
    return true;
}

int YApp::CameraPositions(float (*out)[3], int max)
{
    int n = 0;
    for (int i = 0; i < scene.level.ViewCount() && n < max; ++i) {
        if (const YView* v = scene.level.View(i))
            std::memcpy(out[n++], v->position, 3 * sizeof(float));
    }
    return n;
}

uint32_t YApp::NextUniqueId() { return scene.level.NextUniqueId(); }

void YApp::PrepareLevelEffects()
{
    if (yc)
        fx.terrainMaterials.LoadTerrainMaterials(yc->config);
    fx.effects.ResetAll();
}

void YApp::FinishLevelEffects()
{
    fx.terrainMaterials.ResolveTerrainMaterialTextures(*this);
    fx.effects.InitExplosionKinds();
}
