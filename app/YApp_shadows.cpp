// YApp: what the shadow manager and the weather ask of the level and its
// environment.

#include "app/YApp.h"

#include <cstdio>

#include "render/YTextureManager.h"

void YApp::ShadowParams(float* direction, float* value)
{
    *direction = session.levelEnv.Value(kEnvShadowDir);
    *value = session.levelEnv.Value(kEnvShadowVal);
}

// The group name is set before the batch opens, and the batch is closed before returning. The
// caller gets the request number, not a texture.
int YApp::RequestShadowTexture(const char* name)
{
    std::snprintf(textures.groupName, sizeof textures.groupName, "%s", "shadow");
    textures.BeginBatch();
    const int request = textures.Request(name, 8, 141);
    textures.EndBatch(1);
    return request;
}

// Fills a snapshot of the environment's weather values. The two texture names are the exception:
// they are written only when the level has one, so the caller must have set them to something
// valid beforehand.
void YApp::WeatherEnvironment(YWeatherEnv& out)
{
    out.snow = session.levelEnv.Value(kEnvMeteoSnow);
    out.rain = session.levelEnv.Value(kEnvMeteoRain);
    out.size = session.levelEnv.Value(kEnvMeteoSize);
    out.colour[0] = session.levelEnv.Value(kEnvMeteoColorR);
    out.colour[1] = session.levelEnv.Value(kEnvMeteoColorG);
    out.colour[2] = session.levelEnv.Value(kEnvMeteoColorB);
    out.driveSpeed = session.levelEnv.Value(kEnvMeteoDriveSpeed);
    out.driveSpeedLimit = session.levelEnv.Value(kEnvMeteoDriveSpeedLimit);
    session.levelEnv.GetWind(out.wind);
    // The pointer is tested before its first character, so a null name is not read; null and empty
    // both leave the caller's value in place.
    if (session.levelEnv.rainTexture && *session.levelEnv.rainTexture)
        out.rainTexture = session.levelEnv.rainTexture;
    if (session.levelEnv.snowTexture && *session.levelEnv.snowTexture)
        out.snowTexture = session.levelEnv.snowTexture;
    // The time comes from the application, not from the level environment.
    out.gameTime = gameTime;
}

// The weather's wind drift that the beams' smoke follows.
void YApp::WindDrift(float out[3])
{
    const float* drift = fx.weather.WindDrift();
    for (int a = 0; a < 3; ++a)
        out[a] = drift[a];
}
