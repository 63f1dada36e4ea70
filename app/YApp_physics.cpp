// The application object as the host of the bodies: the race world's
// services, the level's collision walk, the effects' spark contacts, the
// terrain friction and the game parameters the bodies read.
#include "app/YApp.h"

bool YApp::CreateBody(YSceneNode& node, const YBodyParams& params)
{
    return session.raceWorld.CreateBody(node, params);
}

void YApp::BeginContacts(bool isCar) { fx.effects.BeginContacts(isCar ? 1 : 0); }

void YApp::EmitContactSparks(const float linearAverage[3], int32_t flag)
{
    fx.effects.EmitContactSparks(linearAverage, flag);
}

void YApp::AddContact(const float velocity[3], const float normal[3], const float point[3], int32_t material,
                      float strength)
{
    fx.effects.AddContact(velocity, normal, point, material, strength);
}

float YApp::TerrainFriction(int32_t material)
{
    return fx.terrainMaterials.Material(material).values[kTerrFricDynamic];
}

float YApp::DamageObjectTerrainAmount() { return session.gameParams[kGpDamageObjectTerrainAmount]; }
float YApp::DamageObjectTerrainMin() { return session.gameParams[kGpDamageObjectTerrainMin]; }
float YApp::SoundRepeatDelay() { return session.gameParams[kGpSoundRepeatDelay]; }
