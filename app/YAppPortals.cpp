// YApp: the weather's wind drift that the beams' smoke follows.
#include "app/YApp.h"

void YApp::WindDrift(float out[3])
{
    const float* drift = fx.weather.WindDrift();
    for (int a = 0; a < 3; ++a)
        out[a] = drift[a];
}
