// YApp: what the lens flares and name tags ask of the level environment.

#include "app/YApp.h"

#include "race/YRaceState.h"

bool YApp::SunDirection(float out[3])
{
    if (session.levelEnv.Value(kEnvSun) == 0.0f)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = session.levelEnv.sunDir[k];
    return true;
}

// Tags are the race's: its run mode decides whether they are drawn, and
// they take its small font.
YNameTagSource* YApp::NameTags()
{
    if (!session.currentRace)
        return nullptr;
    session.raceNameTags.network = session.currentRace->runMode != YRaceState::kRunLocal;
    session.raceNameTags.font = session.currentRace->fontSmall;
    return &session.raceNameTags;
}
