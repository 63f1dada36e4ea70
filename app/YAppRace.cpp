// YApp: what the level load asks of the race, and the level environment
// the renderer reads.
#include "app/YApp.h"

const YRendEnvironment* YApp::Environment()
{
    levelEnv.FillRendEnvironment(rendEnvironment);
    return &rendEnvironment;
}

void YApp::ClearLevelLists()
{
    items.ClearHeads();
    scene.portals.Clear();
}

void YApp::SetupMissionItems()
{
    items.SetupMissionItems(currentMission, levelEnv, GameSeed(), &scene.level.Grids(), &textures);
}

void YApp::PruneArenaStartPlaces()
{
    if (currentMission.IntValue(kMisGameMode) == kModeArena)
        items.PruneArenaStartPlaces();
}

void YApp::LinkTriggers()
{
    raceWorld.triggers.LinkToObjects();
}
