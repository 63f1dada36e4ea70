// YApp: what the shadow manager and the weather ask of the level and its
// environment.

#include "app/YApp.h"

#include <cstdio>

#include "render/YTextureManager.h"

void YApp::ShadowParams(float* direction, float* value)
{
    *direction = levelEnv.Value(kEnvShadowDir);
    *value = levelEnv.Value(kEnvShadowVal);
}

int YApp::RequestShadowTexture(const char* name)
{
    // The group name is a field of the texture manager, set before the batch opens and not put
    // back here, so later requests for another group must set their own.
    std::snprintf(textures.groupName, sizeof textures.groupName, "%s", "shadow");
    textures.BeginBatch();
    const int request = textures.Request(name, 8, 141);
    textures.EndBatch(1);
    return request;
}

// The numbers are overwritten on each call, but a texture name is written only when the level has
// a non-empty one. Whatever the caller put in rainTexture and snowTexture beforehand therefore
// stays as the default.
void YApp::WeatherEnvironment(YWeatherEnv& out)
{
    out.snow = levelEnv.Value(kEnvMeteoSnow);
    out.rain = levelEnv.Value(kEnvMeteoRain);
    out.size = levelEnv.Value(kEnvMeteoSize);
    out.colour[0] = levelEnv.Value(kEnvMeteoColorR);
    out.colour[1] = levelEnv.Value(kEnvMeteoColorG);
    out.colour[2] = levelEnv.Value(kEnvMeteoColorB);
    out.driveSpeed = levelEnv.Value(kEnvMeteoDriveSpeed);
    out.driveSpeedLimit = levelEnv.Value(kEnvMeteoDriveSpeedLimit);
    levelEnv.GetWind(out.wind);
    if (levelEnv.rainTexture && *levelEnv.rainTexture)
        out.rainTexture = levelEnv.rainTexture;
    if (levelEnv.snowTexture && *levelEnv.snowTexture)
        out.snowTexture = levelEnv.snowTexture;
    out.gameTime = gameTime;
}

// The weather's wind drift that the beams' smoke follows.
void YApp::WindDrift(float out[3])
{
    const float* drift = fx.weather.WindDrift();
    for (int a = 0; a < 3; ++a)
        out[a] = drift[a];
}
