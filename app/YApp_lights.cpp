// The application object as the light manager's host: what the light list
// hands to the level environment.
#include "app/YApp.h"

// The level environment is still a stand-in: it keeps no sun colour yet.
void YApp::SetSunLight(const float*, float) {}
