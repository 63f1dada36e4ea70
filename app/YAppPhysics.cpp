// The application object as the host of the bodies: the race world's
// services, the level's collision walk, the effects' spark contacts and
// the game parameters the bodies read.
#include "app/YApp.h"

#include "race/YPlainPhysicsHost.h"

bool YApp::CreateBody(YSceneNode& node, const YBodyParams& params) { return raceWorld.CreateBody(node, params); }

// The effects manager is still a stand-in: spark contacts go nowhere and
// every terrain grips alike.
void YApp::BeginContacts(bool) {}
void YApp::EmitContactSparks(const float*, int32_t) {}
void YApp::AddContact(const float*, const float*, const float*, int32_t, float) {}
float YApp::TerrainFriction(int32_t) { return 1.0f; }

// The game parameters are still a stand-in: their default values.
float YApp::DamageObjectTerrainAmount() { return YPlainPhysicsHost::kDamageObjectTerrainAmount; }
float YApp::DamageObjectTerrainMin() { return YPlainPhysicsHost::kDamageObjectTerrainMin; }
float YApp::SoundRepeatDelay() { return YPlainPhysicsHost::kSoundRepeatDelay; }
