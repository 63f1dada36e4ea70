// YApp: what the shadow manager asks of the level and its environment.

#include "app/YApp.h"

#include <cstdio>

#include "render/YTextureManager.h"
#include "scene/YLevelGrids.h"

void YApp::ShadowParams(float* direction, float* value)
{
    *direction = levelEnv.Value(kEnvShadowDir);
    *value = levelEnv.Value(kEnvShadowVal);
}

YSceneNode* YApp::LevelLightNode()
{
    return level.LightNode();
}

int YApp::QueryShadowReceivers(const YVolumeQuery& volume, const float corners[8][3], YSceneNode* caster)
{
    return level.Grids().QueryShadowReceivers(volume, corners, caster);
}

int YApp::RequestShadowTexture(const char* name)
{
    std::snprintf(textures.groupName, sizeof textures.groupName, "%s", "shadow");
    textures.BeginBatch();
    const int request = textures.Request(name, 8, 141);
    textures.EndBatch(1);
    return request;
}
