#pragma once
// YLevelViewer: a level on screen with a free camera and no race, for the
// level viewer command (tools/scrapvolt-levelview.cpp), its tests and the
// level benchmark. It runs inside the application's start-up in place of
// the top loop: starts the display windowed at the asked size, loads the
// level with the race start's calls, and draws every frame with the level's
// frame render.
//
// Options are one table (LevelViewOptionTable in YLevelViewer.cpp): a later
// option is one row there and, where it acts on the loaded level, one call
// in Load or Frame. With -physics (or -drop) the race world steps the
// level's bodies on the game time: 200 steps per second, so a run of N
// frames always ends in the same state.
//
// Keys: arrows or W/A/S/D move along the ground (camera mode 3), Page
// Up/Down or E/Q lift (mode 4), Shift moves faster; the mouse with the left
// button held turns the camera (mode 1); F3 writes a numbered screenshot;
// Esc ends. Game time advances by 1/60 s per frame and the random seed is
// fixed, so a run of N frames always sees the same times and choices. Main
// thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/YMatrix34.h"
#include "tools/harness/YPhysicsSandbox.h"

class YApp;
class YView;
class YViewerDrive;
class YWheelParticles;
struct YEvent;

struct YLevelViewOptions {
    std::string data;     ///< the data directory
    std::string level;    ///< level file name without extension
    std::string mission;  ///< -mission: the mission the load reads; default the first allowing the level
    std::string shot;     ///< -shot: the last frame's file (.bmp, or .jpg)
    int detail = -1;      ///< -detail: detail level 0..2; -1 the profile's
    int width = 800;      ///< -size WxH: the nearest display mode is used
    int height = 600;
    bool haveCamera = false;
    float camera[5] = {};  ///< -camera x,y,z,yaw,pitch: metres, degrees
    long frames = 0;       ///< -frames: 0 runs until Esc
    // Effects (YLevelViewer_effects.cpp).
    bool explode = false;  ///< -explode x,y,z[,kind[,material]]: a blast at frame 10
    float explodeAt[3] = {};
    int explodeKind = 2;
    int explodeMaterial = 6;
    bool wheel = false;       ///< -wheel x0,y0,x1,y1,z,speed,material: wheel effects along a line
    float wheelLine[6] = {};  ///< x0, y0, x1, y1, z, speed (units per second)
    int wheelMaterial = 0;
    bool contact = false;  ///< -contact x,y,z: a scraping contact every frame from frame 10
    float contactAt[3] = {};
    int particles = -1;    ///< -particles N: the particle level 0..3; -1 the configured one
    bool physics = false;  ///< -physics: the level's bodies move (200 steps per second of game time)
    /// -drop OBJECT x,y,z[,yaw,pitch,roll]: an instance dropped at the start
    /// (implies -physics)
    std::vector<YPhysicsSandbox::Drop> drops;
    // Driving (YLevelViewer_drive.cpp).
    bool drive = false;           ///< -drive: a car racing at the first start place
    std::string car = "democar";  ///< -car NAME: the catalogue's car (or object) driven
    std::string variant;          ///< -variant V: the level variant (the level's own by default)
    std::string script;           ///< -script "accel 3; left 1; rescue; ...": drives on the fake clock
    long shotEvery = 0;           ///< -shot-every N: a screenshot every N frames
    std::string poseLog;          ///< -pose-log FILE: the car's pose per step
    int cars = 1;                 ///< -cars N: cars at the start places, the first driven (1..16)
    bool driveAt = false;         ///< -drive-at x,y,yaw: the driven car's start (metres, degrees)
    float driveStart[3] = {};
    // Scene extras (YLevelViewer_extras.cpp).
    bool meteo = false;  ///< -meteo RAIN,SNOW: overrides METEO_RAIN and METEO_SNOW
    float meteoRain = 0.0f, meteoSnow = 0.0f;
    bool skid = false;  ///< -skid x0,y0,x1,y1: a wheel mark dragged along the ground at full skid
    float skidLine[4] = {};
    /// -place NAME x,y,z,heading: an instance without physics (heading in
    /// degrees about z)
    struct Placed {
        std::string object;
        float position[3] = {};
        float heading = 0.0f;
    };
    std::vector<Placed> places;
    bool noOccluders = false;  ///< -no-occluders: portals hide nothing
};

/// Reads the effect options' values; false when one is malformed.
bool ParseExplodeOption(YLevelViewOptions& o, const char* v);
bool ParseWheelOption(YLevelViewOptions& o, const char* v);
bool ParseContactOption(YLevelViewOptions& o, const char* v);
bool ParseMeteoOption(YLevelViewOptions& o, const char* v);
bool ParseSkidOption(YLevelViewOptions& o, const char* v);
/// "NAME x,y,z,heading" (the two values joined by a space).
bool ParsePlaceOption(YLevelViewOptions& o, const char* v);

/// Reads "DATA LEVEL [options]" (argv[0] is the program); false with a
/// message when something is wrong.
bool ParseLevelViewOptions(int argc, char** argv, YLevelViewOptions& out, std::string& error);

class YLevelViewer {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    YLevelViewer(YApp& app, const YLevelViewOptions& options);
    ~YLevelViewer();

    /// The display at the asked size, windowed; nothing written back to
    /// the configuration. False when it cannot start.
    bool StartDisplay();
    /// The level as the race start loads it, a view over the display and
    /// the camera at its start pose. False with a message on failure.
    bool Load();
    /// One frame: messages, input, camera, game time, the frame render and
    /// any screenshot. False when the viewer is to end.
    bool Frame(long index);
    /// Start, load, frames until the end, teardown: 1 when it ran.
    int Run();
    /// The level cleared and the display stopped.
    void Finish();
    /// The level (and the drive mode's cars) cleared; the display stays.
    void ReleaseLevel();

    YView* View() const { return m_view; }

private:
    /// Answers false when the event ends the viewer.
    bool OnEvent(const YEvent& e);
    void MoveByKeys();
    bool Held(uint32_t vk) const { return m_held.count(vk) != 0; }
    bool ChooseMission();
    void StartPose(float p[3], float& yaw, float& pitch) const;
    void TakeNumberedScreenshot();
    /// The effect options' work for frame index (before the frame render).
    void RunEffectOptions(long index);
    void MakeWheelEffects();
    /// The race world set up over the level and the drops made.
    bool StartPhysics();
    /// Steps the race world up to the game time.
    void StepPhysics();
    /// -meteo's intensities into the level environment (before the weather
    /// is set up) and -skid's mark, laid once after the load.
    void ApplyMeteoOption();
    void LaySkidMark();
    /// -drive's weapon line (YLevelViewer_weapons.cpp): its font loaded,
    /// and drawn over the frame.
    void StartWeaponLine();
    void DrawWeaponLine();
    /// -place's instances and -no-occluders, after the load.
    bool PlaceObjects();

    YApp& m_app;
    const YLevelViewOptions& m_options;
    YView* m_view = nullptr;
    std::set<uint32_t> m_held;
    bool m_turning = false;
    bool m_screenshot = false;
    std::vector<std::unique_ptr<YWheelParticles>> m_wheels;
    int64_t m_steps = 0;
    std::unique_ptr<YViewerDrive> m_drive;
    int32_t m_lineFont = 0;
};
