#pragma once
// YSceneHost: what the scene graph, the object files and the effects ask of
// the application: what lives above the scene (renderer settings, textures,
// the level environment, the race, the weather and tyre tracks, the
// configuration). The scene's own parts reach one another through the scene
// world (scene/YSceneWorld.h, scene/YSceneLinks.h), never through the host.
// The application object implements it; tests implement it with plain
// values. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class YConfig;
struct YVolumeQuery;
struct YBodyParams;
class YDirScanner;
class YNameTagSource;
class YObject;
struct YMatrix34;
class YNodeOwner;
class YRend;
class YSceneNode;
class YTextureManager;
class YView;
struct YRendSettings;

class YSceneHost {
public:
    /// Application clock, seconds (effects' flicker).
    virtual float AppClock() = 0;
    /// The current renderer's settings (float colours, texture units,
    /// generated second-coordinate scale).
    virtual const YRendSettings& RendSettings() = 0;
    /// The texture manager, or null where no textures are loaded.
    virtual YTextureManager* Textures() = 0;
    /// The current renderer (materials of effects), or null before the
    /// display starts.
    virtual YRend* Renderer() = 0;
    /// The level environment's "LIGHT_BEAMS" value is not 0.
    virtual bool LightBeamsEnabled() = 0;
    /// The level environment's light direction at load time (meshes'
    /// generated second coordinates).
    virtual void LightDirection(float out[3]) = 0;
    /// A race state exists (bounding spheres of shadow casters).
    virtual bool IsRaceRunning() = 0;
    /// Makes the level's vertex scratch hold n vertices.
    virtual void ReserveVertexScratch(uint32_t n) = 0;
    /// A modal message box with an OK button.
    virtual void ShowMessage(const char* text, const char* caption) = 0;
    /// Takes an entity out of the race world.
    virtual void RemoveFromRaceWorld(YNodeOwner* owner) = 0;
    /// Makes the rigid body of a node whose parameter block asks for one:
    /// the body loads the block, takes the node and joins the race world.
    /// False where no bodies are made (no race world).
    virtual bool CreateBody(YSceneNode& node, const YBodyParams& params) = 0;
    /// World positions of the car nodes of the race's player views that
    /// have both a view and a car (views' near plane); writes at most max
    /// and answers the count.
    virtual int PlayerCarOrigins(float (*out)[3], int max) = 0;
    /// The nodes of the race world's cars, in the race world's order (the
    /// level's visibility pass writes their owners' YCarSight).
    virtual void RaceCarNodes(std::vector<YSceneNode*>& out) { out.clear(); }
    /// Split-screen layout (0 vertical, 1 horizontal, 2, 3), or -1 without
    /// split screen.
    virtual int SplitScreenLayout() = 0;
    /// The "ARROW_ANGLE" game parameter: tilt of the overlay arrow about
    /// the camera's x axis, radians.
    virtual float ArrowAngle() = 0;
    /// The directory scanner (object directory scan), or null.
    virtual YDirScanner* DirScanner() = 0;
    /// The object directory: configuration "path"/"Objects".
    virtual std::string ObjectDirectory() = 0;
    /// Configuration "misc"/"nodeSize": the grids' cell edge.
    virtual float NodeCellSize() = 0;
    /// Hands a loaded level's ambient colour, unit light direction and
    /// light amount (at most 1) to the level environment.
    virtual void SetLevelLight(const float ambient[3], const float direction[3], float amount) = 0;
    /// The named box that stands in for an object that cannot be made, or
    /// null.
    virtual YObject* MakePlaceholderBox(const char* name, const YMatrix34& placement) = 0;
    /// The level's sun light, coloured by the configured sun colour (which
    /// the level environment takes too); writes the configured sun
    /// direction ("menu"/"carView"/"sunDir") to direction. Null when there
    /// is none.
    virtual YObject* MakeGlobalLight(float direction[3]) = 0;

    // What the frame render asks; the defaults stand for an application
    // without the subsystems that answer them (no network, the level
    // environment's defaults).
    /// During a network race: processes queued packets or sends local input.
    virtual void PumpNetwork() {}
    /// The level environment's "VIEW_DIST" (normal views, metres).
    virtual float ViewDistanceParam() { return 900.0f; }
    /// The level environment's "VIEW_DIST_REAR" (views looking backward).
    virtual float ViewDistanceRearParam() { return 900.0f; }
    /// The level environment's "ALPHA_DISTANCE": 1.0 fades nothing.
    virtual float AlphaDistanceParam() { return 1.0f; }
    /// The frame render's per-view draw distance and inverse fade distance,
    /// read by the mesh, sky and effect code.
    virtual void SetDrawDistances(float /*drawDistance*/, float /*inverseFadeDistance*/) {}
    /// Before a view is drawn: every car of the race shown or hidden for
    /// it; ownCar is the node of the car its player follows, or null.
    virtual void ShowCarsForView(const YSceneNode* /*ownCar*/) {}
    /// The level environment's sky node, or null.
    virtual YSceneNode* SkyNode() { return nullptr; }
    /// The level environment's ambient colour (red, green, blue), which the
    /// overlay pass raises for its duration.
    virtual float* AmbientColorRef() { return nullptr; }

    // What the mesh code asks; the defaults stand for an application
    // without a level environment or game parameters.
    /// The level environment's light colour (red, green, blue), or null.
    virtual const float* LightColor() { return nullptr; }
    /// The frame render's per-view draw distance (metres) and inverse fade
    /// distance, as last handed to SetDrawDistances.
    virtual float DrawDistance() { return 900.0f; }
    virtual float InverseFadeDistance() { return 0.0f; }
    /// The game parameter "WHEEL_BLUR_SS": the wheel spin rate at which a
    /// wheel-blur layer is fully opaque.
    virtual float WheelBlurSpinRate() { return 30.0f; }

    // What a level load asks of the layers above the scene, in load order;
    // none of them fails the load.
    /// Empties the item lists of the 21 kinds, the portal, compound-portal
    /// and volume lists before the nodes enter the world again.
    virtual void ClearLevelLists() {}
    /// Sets up the mission's pick-up items and checkpoints.
    virtual void SetupMissionItems() {}
    /// Every entity of the race world: previous transform := current.
    virtual void SyncEntityTransforms() {}
    /// In the arena game mode, takes the start places outside the arena
    /// item off the start-place list.
    virtual void PruneArenaStartPlaces() {}
    /// Links the level's triggers to their objects by name.
    virtual void LinkTriggers() {}

    // What the light list asks.
    /// The level environment takes the sun light's colour and intensity
    /// (at most 1) and recomputes its derived values.
    virtual void SetSunLight(const float /*colour*/[3], float /*intensity*/) {}

    // What the effects ask; the defaults stand for an application without
    // a race, a weather or a level environment.
    /// Seconds of game time (the race clock); the application clock without
    /// a race.
    virtual float GameTime() { return AppClock(); }
    /// A fresh id of the root object's counter (flare and texture-attachment
    /// identifiers); 0 where there is none.
    virtual uint32_t NextUniqueId() { return 0; }
    /// The level environment's "LIGHT_DIST_START" and "LIGHT_DIST_END":
    /// fractions of the view distance where lights and glows begin to fade
    /// and are gone.
    virtual float LightDistStartParam() { return 0.1f; }
    virtual float LightDistEndParam() { return 0.5f; }
    /// The weather's accumulated wind offset (each axis in -100..100).
    virtual void WindDrift(float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
    /// Whole seconds of calendar time (seeds of the electric bolts).
    virtual int64_t CalendarSeconds() { return 0; }
    // What the shadows ask; the defaults stand for an application without a
    // shadow manager, a level environment or a level.
    /// The configuration store, or null.
    virtual YConfig* Config() { return nullptr; }
    /// The level environment's "SHADOW_DIR" and "SHADOW_VAL".
    virtual void ShadowParams(float* direction, float* value)
    {
        *direction = 0.5f;
        *value = 0.5f;
    }
    /// Requests a shadow texture (texture group "shadow", kind 8, flags
    /// 141) inside a batch of its own; 0 when none.
    virtual int RequestShadowTexture(const char* /*name*/) { return 0; }
    /// The renderer handle of frame `image` of a texture request, or -1.
    virtual int ShadowFrameHandle(int /*request*/, int /*image*/) { return -1; }
    /// Advances the weather (once per frame, in the first view).
    virtual void UpdateWeather() {}
    /// Draws the weather of the view.
    virtual void DrawWeather(YView* /*view*/) {}
    /// Draws the tyre tracks of the view (after the weather).
    virtual void DrawTyreTracks(YView* /*view*/) {}
    /// The computer drivers' ghosts: their markers placed once a frame,
    /// their ribbons drawn per view.
    virtual void PlaceGraphViews() {}
    virtual void DrawGraphs(YView* /*view*/) {}

    // What the lens flares and name tags ask; the defaults stand for an
    // application without a level environment or a race.
    /// The level environment's unit sun direction (world) while its "SUN"
    /// switch is on; false without a sun.
    virtual bool SunDirection(float /*out*/[3]) { return false; }
    /// The level environment's "FOG_DENSITY".
    virtual float FogDensityParam() { return 1.0f; }
    /// The race's name tags while a race state exists, else null.
    virtual YNameTagSource* NameTags() { return nullptr; }

protected:
    ~YSceneHost() = default;
};
