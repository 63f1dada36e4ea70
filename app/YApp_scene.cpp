// The application object as the host of the scene graph, the object files
// and the effects.
#include "app/YApp.h"

#include "core/YClass.h"
#include "core/YConfig.h"
#include "platform/PlatMessageBox.h"
#include "render/YRend.h"
#include "vehicles/YEntity.h"

const YRendSettings& YApp::RendSettings()
{
    // Before the display starts the OpenGL renderer's settings stand in.
    return currentRenderer ? currentRenderer->Settings() : rendGL.Settings();
}

// The level environment's "LIGHT_BEAMS".
bool YApp::LightBeamsEnabled() { return session.levelEnv.Value(kEnvLightBeams) != 0.0f; }

// The level environment's light direction: toward the light (straight up
// until a level sets it).
void YApp::LightDirection(float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = session.levelEnv.lightDir[i];
}

void YApp::ShowMessage(const char* text, const char* caption) { ShowBox(text, caption, plat::kMbOk); }

// No race creates player views yet: no cars near the camera.
int YApp::PlayerCarOrigins(float (*)[3], int) { return 0; }

void YApp::RaceCarNodes(std::vector<YSceneNode*>& out)
{
    out.clear();
    for (YEntity* e : session.raceWorld.cars)
        if (e && e->node)
            out.push_back(e->node);
}

int YApp::SplitScreenLayout() { return session.roster.playType == 1 ? session.roster.splitLayout : -1; }

float YApp::ArrowAngle() { return session.gameParams[kGpArrowAngle]; }

namespace {

// The configuration, or null without the core object (tests, tear-down).
YConfig* ConfigOrNull() { return yc ? &yc->config : nullptr; }

}  // namespace

std::string YApp::ObjectDirectory()
{
    YConfig* cfg = ConfigOrNull();
    const char* dir = cfg ? cfg->GetString("path", "Objects", "$(dir)\\obj\\") : "$(dir)\\obj\\";
    return pathVars.Expand(dir);
}

float YApp::NodeCellSize()
{
    YConfig* cfg = ConfigOrNull();
    return cfg ? cfg->GetFloat("misc", "nodeSize", 15.0f) : 15.0f;
}

// The level environment is still a stand-in: it keeps nothing of the
// level's light yet.
void YApp::SetLevelLight(const float ambient[3], const float direction[3], float amount)
{
    for (int i = 0; i < 3; ++i) {
        session.levelEnv.baseAmbient[i] = ambient[i];
        session.levelEnv.upDir[i] = direction[i];
    }
    session.levelEnv.sunAmount = amount;
}

YObject* YApp::MakePlaceholderBox(const char* name, const YMatrix34& placement)
{
    const float half[3] = {2.0f, 2.0f, 2.0f};
    const float colour[3] = {1.0f, 0.7f, 0.7f};
    auto* box = new YNamedBoxNode(this, half, 0, colour);
    box->SetName(name, placement);
    return box;
}

// The level environment takes the sun colour; it orients the light in its
// Update.
YObject* YApp::MakeGlobalLight(float direction[3])
{
    direction[0] = 0.0f;
    direction[1] = 0.0f;
    direction[2] = 1.0f;
    auto* light = new YGlobalLight(this);
    if (YConfig* cfg = ConfigOrNull()) {
        cfg->GetVec3At("menu", "carView", "sunDir", 0.0f, 0.0f, 1.0f, direction);
        cfg->GetVec3("menu", "carView", "sunColor", 1.0f, 1.0f, 1.0f, light->colorB);
    }
    for (int i = 0; i < 3; ++i)
        session.levelEnv.sunColor[i] = light->colorB[i];
    return light;
}
