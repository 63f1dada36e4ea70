// The application object as the light manager's host: what the light list
// hands to the level environment and what the colour rebuild reads of it.
#include "app/YApp.h"

// The level environment is still a stand-in: it keeps no sun colour yet,
// and its ambient colour is the level files' default.
void YApp::SetSunLight(const float*, float) {}

void YApp::AmbientColor(float out[3])
{
    out[0] = out[1] = out[2] = 0.3f;
}
