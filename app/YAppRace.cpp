// YApp: what the level load asks of the race, and the level environment
// the renderer reads.
#include "app/YApp.h"

// Refills the one rendEnvironment member on each call and returns its address, so a pointer kept
// from an earlier call sees the new values.
const YRendEnvironment* YApp::Environment()
{
    session.levelEnv.FillRendEnvironment(rendEnvironment);
    return &rendEnvironment;
}

void YApp::ClearLevelLists()
{
    session.items.ClearHeads();
    portals.Clear();
}

void YApp::SetupMissionItems()
{
    session.items.SetupMissionItems(session.currentMission, session.levelEnv, GameSeed(), &level.Grids(), &textures);
}

void YApp::PruneArenaStartPlaces()
{
    if (session.currentMission.IntValue(kMisGameMode) == kModeArena)
        session.items.PruneArenaStartPlaces();
}

void YApp::LinkTriggers()
{
    session.raceWorld.triggers.LinkToObjects();
}

uint32_t YApp::MenuColorRgb(int i)
{
    // An index out of range gives 0, the same value as black. Otherwise red goes to the top: r
    // 255, g 128, b 0 gives 0xFF8000.
    if (i < 0 || i >= kColorCount)
        return 0;
    const YAppColor& c = colors[i];
    return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}
