// YApp: what the level load asks of the race, the level environment the
// renderer reads, and what the race and the states ask of the application.
#include "app/YApp.h"

#include <string>

#include "app/YPlaneFactory.h"
#include "core/YLog.h"
#include "menus/YMessageBoxPlane.h"
#include "platform/PlatEventScript.h"

// The same member is refilled and returned on each call, so a pointer kept from an earlier call
// shows the newest values, not the old ones.
const YRendEnvironment* YApp::Environment()
{
    session.levelEnv.FillRendEnvironment(rendEnvironment);
    return &rendEnvironment;
}

void YApp::ClearLevelLists()
{
    session.items.ClearHeads();
    scene.portals.Clear();
}

void YApp::SetupMissionItems()
{
    session.items.SetupMissionItems(session.currentMission, session.levelEnv, GameSeed(), &scene.level.Grids(),
                                    &textures);
}

void YApp::PruneArenaStartPlaces()
{
    if (session.currentMission.IntValue(kMisGameMode) == kModeArena)
        session.items.PruneArenaStartPlaces();
}

void YApp::LinkTriggers() { session.raceWorld.triggers.LinkToObjects(); }

// Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. An index outside the
// table gives 0, which is black.
uint32_t YApp::MenuColorRgb(int i)
{
    if (i < 0 || i >= kColorCount)
        return 0;
    const YAppColor& c = colors[i];
    return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

// The leading :: picks the free function; inside the class the bare name would find this method
// instead.
YPlane* YApp::CreatePlane(int32_t id) { return ::CreatePlane(id, this); }

YPlane* YApp::ShowNotice(YPlane* parent, int big, int kind, const char* title, const char* text, uint32_t button0,
                         uint32_t button1)
{
    // The text goes in as an argument of "%s", so a percent sign in it is shown and not read as a
    // format.
    YMessageBoxPlane* box = ShowMessageBox(this, parent, big, kind, title, "%s", text);
    if (!box)
        return nullptr;
    box->SetButtonCommand(0, button0, 0);
    // Only kinds 1 and 4 get a second command; for other kinds button1 is ignored.
    if (kind == 1 || kind == 4)
        box->SetButtonCommand(1, button1, 0);
    return box;
}

plat::EventScript* YApp::EventScript()
{
    // The flag is set before loading, so a script that fails is logged once and later calls return
    // null without another try.
    if (!eventScriptTried && startOptions.eventsFile[0]) {
        eventScriptTried = 1;
        auto script = std::make_unique<plat::EventScript>();
        std::string error;
        if (script->Load(startOptions.eventsFile, &error))
            eventScript = std::move(script);
        else
            YLog("app", "%s", error.c_str());
    }
    return eventScript.get();
}
