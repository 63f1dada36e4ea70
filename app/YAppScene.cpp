// The application object as the host of the scene graph, the object files
// and the effects.
#include "app/YApp.h"

#include "platform/PlatMessageBox.h"
#include "render/YRend.h"

const YRendSettings& YApp::RendSettings()
{
    // Before the display starts the OpenGL renderer's settings stand in.
    return currentRenderer ? currentRenderer->Settings() : rendGL.Settings();
}

// The level environment is still a stand-in: no light beams, and the light
// straight from above.
bool YApp::LightBeamsEnabled() { return false; }

void YApp::LightDirection(float out[3])
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = -1.0f;
}

void YApp::ShowMessage(const char* text, const char* caption)
{
    ShowBox(text, caption, plat::kMbOk);
}

// No race creates player views yet: no cars near the camera.
int YApp::PlayerCarOrigins(float (*)[3], int) { return 0; }

int YApp::SplitScreenLayout() { return roster.splitScreen ? roster.splitLayout : -1; }

// The game parameters are still a stand-in: the arrow is not tilted.
float YApp::ArrowAngle() { return 0.0f; }
