// What the particle systems and the effects manager ask of the application.

#include "app/YApp.h"

#include <cstring>

#include "core/YClass.h"
#include "platform/PlatTime.h"
#include "scene/YView.h"

uint32_t YApp::TimeStampSeed()
{
    return static_cast<uint32_t>(plat::ReadTimeStamp());
}

// The race world holds no gravity yet: the level's GRAVITY of 1.
float YApp::Gravity()
{
    return -9.81f;
}

// The level environment keeps no light colours yet: particles are lit white.
void YApp::SceneLightColor(float out[3])
{
    out[0] = out[1] = out[2] = 1.0f;
}

// The mesh mover query comes with the physics: until then stones and gibs
// meet nothing and fall through.
bool YApp::MoverQuery(const float*, const float*, YFxHit&)
{
    return false;
}

// The stand-in race world holds no cars.
int YApp::CarCount()
{
    return 0;
}

void YApp::CarPosition(int, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
}

void YApp::PushCar(int, const float*) {}

bool YApp::FirstViewCamera(float out[3])
{
    if (level.ViewCount() == 0 || !level.View(0))
        return false;
    std::memcpy(out, level.View(0)->position, 3 * sizeof(float));
    return true;
}

int YApp::CameraPositions(float (*out)[3], int max)
{
    int n = 0;
    for (int i = 0; i < level.ViewCount() && n < max; ++i) {
        if (const YView* v = level.View(i))
            std::memcpy(out[n++], v->position, 3 * sizeof(float));
    }
    return n;
}

uint32_t YApp::NextUniqueId()
{
    return level.NextUniqueId();
}

void YApp::PrepareLevelEffects()
{
    if (yc)
        terrainMaterials.LoadTerrainMaterials(yc->config);
    effects.ResetAll();
}

void YApp::FinishLevelEffects()
{
    terrainMaterials.ResolveTerrainMaterialTextures(*this);
    effects.InitExplosionKinds();
}
