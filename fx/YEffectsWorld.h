#pragma once
// YEffectsWorld: the effects' own objects in one aggregate: the shelter
// volumes, the weather, the terrain materials, the tyre tracks, the effects
// manager and the frame render's effects pass. Built in that order over the
// scene world (whose classes it registers its own with and whose level it
// hands the effects pass) and destroyed in reverse. The application holds
// one, after its scene world; the level lets go of the effects pass when
// the effects world goes. Main thread only.

#include <cstdint>

#include "fx/YEffectsManager.h"
#include "fx/YEffectsPass.h"
#include "fx/YMarkerObjects.h"
#include "fx/YTerrainMaterials.h"
#include "fx/YTyreTracks.h"
#include "fx/YWeather.h"

class YFxHost;
class YGameParams;
class YSceneHost;
class YSceneWorld;
struct YUpdateList;

class YEffectsWorld {
public:
    /// lists and counts: the application's update categories, which the
    /// effects pass schedules the particle systems in; params: the game
    /// parameters the effects read (may be built later, only its address
    /// is kept).
    YEffectsWorld(YSceneHost& scene, YFxHost& host, YSceneWorld& world, const YGameParams* params, YUpdateList* lists,
                  int32_t* counts);
    ~YEffectsWorld();
    YEffectsWorld(const YEffectsWorld&) = delete;
    YEffectsWorld& operator=(const YEffectsWorld&) = delete;

    // Members, in construction order.
    YVolumeList volumes;  ///< the shelter volumes the object files bring
    YWeather weather;
    YTerrainMaterials terrainMaterials;  ///< the 26 terrain materials, loaded once per run
    YTyreTracks tyreTracks;
    YEffectsManager effects;
    YEffectsPass effectsPass;

private:
    YSceneWorld& m_world;
};
