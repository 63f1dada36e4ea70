// YApp: what the lens flares and name tags ask of the level environment.

#include "app/YApp.h"

bool YApp::SunDirection(float out[3])
{
    if (levelEnv.Value(kEnvSun) == 0.0f)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = levelEnv.sunDir[k];
    return true;
}
