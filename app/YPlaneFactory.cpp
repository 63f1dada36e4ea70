/*
 * Builds menu screens from a table indexed by plane id, where each entry pairs a name with a
 * function that constructs the right class. CreatePlane checks the id, calls that function, then
 * stamps the id and name on the new object and logs it. Each successful call allocates a fresh
 * plane and keeps no pointer to it, so its lifetime is up to the caller.
 */
#include "app/YPlaneFactory.h"

#include "app/YApp.h"
#include "core/YLog.h"
#include "core/YStr.h"
#include "menus/YCarPlane.h"
#include "menus/YChoicePlane.h"
#include "menus/YControlsPlane.h"
#include "menus/YCreditsPlane.h"
#include "menus/YDriverPlane.h"
#include "menus/YGameModePlane.h"
#include "menus/YGraphicsPlane.h"
#include "menus/YIntroPlane.h"
#include "menus/YMenuPlane.h"
#include "menus/YMessageBoxPlane.h"
#include "menus/YReadyToGoPlane.h"
#include "menus/YResultsPlane.h"
#include "menus/YSoundPlane.h"
#include "menus/YTrackPlane.h"

namespace {

// Used for classes whose constructor takes the application alone. It gives all of them one
// function signature, so the table can hold plain pointers.
template <class Plane>
YPlane* MakePlane(YApp* app)
{
    return new Plane(app);
}

// Used for classes that serve several screens: Kind is fixed at compile time and passed to the
// constructor. A table entry with two template arguments selects this overload, since the one
// above accepts only one.
template <class Plane, int32_t Kind>
YPlane* MakePlane(YApp* app)
{
    return new Plane(app, Kind);
}

}  // namespace

YPlane* CreatePlane(int32_t id, YApp* app)
{
    struct Entry {
        const char* name;
        YPlane* (*make)(YApp*);
    };
    // The position in the table is the plane id, so an inserted or dropped row would renumber each
    // screen after it; the null rows hold places 0 and 15. The number given to YChoicePlane equals
    // the row's id, while YMenuPlane uses its own numbering, such as -1 for id 3 and 11 for id 25.
    // Names are not unique: ids 25, 32 and 33 share one, so only the id tells those screens apart.
    static const Entry kPlanes[34] = {
        {nullptr, nullptr},
        {"PLANE_MM_INTRO", MakePlane<YIntroPlane, 0>},
        {"PLANE_MM_EXIT", MakePlane<YIntroPlane, 1>},
        {"PLANE_MM_MAIN_MENU", MakePlane<YMenuPlane, -1>},
        {"PLANE_MM_MODE", MakePlane<YChoicePlane, 4>},
        {"PLANE_MM_GAME_MODE", MakePlane<YGameModePlane>},
        {"PLANE_MM_IG", MakePlane<YMenuPlane, 1>},
        {"PLANE_IG_MM_RESULTS1", MakePlane<YResultsPlane>},
        {"PLANE_MM_MULTI_GAME_MODE", MakePlane<YChoicePlane, 8>},
        {"PLANE_MM_CREDITS", MakePlane<YCreditsPlane>},
        {"PLANE_MM_CAR", MakePlane<YCarPlane>},
        {"PLANE_MM_DRIVER", MakePlane<YDriverPlane>},
        {"PLANE_MM_TRACK", MakePlane<YTrackPlane>},
        {"PLANE_MM_READY_TO_GO", MakePlane<YReadyToGoPlane>},
        {"PLANE_MM_OPTIONS", MakePlane<YChoicePlane, 14>},
        {nullptr, nullptr},
        {"PLANE_MM_GRAPHICS", MakePlane<YGraphicsPlane>},
        {"PLANE_MM_SOUND", MakePlane<YSoundPlane>},
        {"PLANE_MM_CONTROLS", MakePlane<YControlsPlane>},
        {"PLANE_MM_LOADING", MakePlane<YMenuPlane, -2>},
        {"PLANE_MM_MESSAGEBOX_SMALL", MakePlane<YMessageBoxPlane, 0>},
        {"PLANE_MM_MESSAGEBOX_BIG", MakePlane<YMessageBoxPlane, 1>},
        {"PLANE_MM_IG", MakePlane<YMenuPlane, 0>},
        {"PLANE_MM_MAIN1", MakePlane<YChoicePlane, 23>},
        {"PLANE_MM_END", MakePlane<YChoicePlane, 24>},
        {"PLANE_MM_IG_SCOREBOARD", MakePlane<YMenuPlane, 11>},
        {"PLANE_NET_DISCONNECT", MakePlane<YMenuPlane, 3>},
        {"PLANE_NET_SERVER_CANNOT_START", MakePlane<YMenuPlane, 4>},
        {"PLANE_NET_SERVER_DESTROY", MakePlane<YMenuPlane, 5>},
        {"PLANE_NET_CLIENT_DISCONNECTED", MakePlane<YMenuPlane, 6>},
        {"PLANE_NET_CLIENT_EXIT", MakePlane<YMenuPlane, 7>},
        {"PLANE_NET_CLIENT_CANNOT_START", MakePlane<YMenuPlane, 8>},
        {"PLANE_MM_IG_SCOREBOARD", MakePlane<YMenuPlane, 9>},
        {"PLANE_MM_IG_SCOREBOARD", MakePlane<YMenuPlane, 10>},
    };
    // The range test must come first, as it guards the table lookup after it.
    if (id < 1 || id > 33 || !kPlanes[id].make)
        return nullptr;
    YPlane* p = kPlanes[id].make(app);
    p->id = id;
    // Releases whatever name the constructor may have left before the pointer is overwritten. The
    // plane then gets a duplicate rather than the table's literal, which must not be freed.
    FreeOwnedString(&p->name);
    p->name = StrDup(kPlanes[id].name);
    YLog("menu", "plane %d %s", static_cast<int>(id), kPlanes[id].name);
    return p;
}
