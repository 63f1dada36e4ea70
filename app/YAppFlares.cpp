// YApp: what the lens flares and name tags ask of the level environment.

#include "app/YApp.h"

#include "race/YRaceState.h"

bool YApp::SunDirection(float out[3])
{
    if (levelEnv.Value(kEnvSun) == 0.0f)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = levelEnv.sunDir[k];
    return true;
}

// Tags are the race's: its run mode decides whether they are drawn, and
// they take its small font.
YNameTagSource* YApp::NameTags()
{
    if (!currentRace)
        return nullptr;
    raceNameTags.network = currentRace->runMode != YRaceState::kRunLocal;
    raceNameTags.font = currentRace->fontSmall;
    return &raceNameTags;
}
