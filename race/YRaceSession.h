#pragma once
// YRaceSession: the race's own objects, held by the application as one
// member for the whole run: the race world and its items, the player
// roster, the level environment, the current mission, the name tags, the
// quick-race settings, the catalogues of levels, cars and missions, the
// camera parameter sets, the game parameters, the computer drivers'
// manager and the network session. Each race state runs on it and reaches
// the application through its host (race/YRaceHost.h).
//
// The members are built in the order below and destroyed in reverse: the
// items before the race world, which holds them; the race world before the
// name tags that read it. Whoever closes the level clears the race world
// first, since its entities hold views and nodes of the level. Main thread
// only.

#include <cstdint>

#include "ai/YAiManager.h"
#include "core/YCatalog.h"
#include "fx/YGameParams.h"
#include "net/YNetStandIn.h"
#include "race/YCameraParamSet.h"
#include "race/YItemLists.h"
#include "race/YLevelEnv.h"
#include "race/YMissionDesc.h"
#include "race/YPlayerRoster.h"
#include "race/YQuickRace.h"
#include "race/YRaceNameTags.h"
#include "race/YRaceWorld.h"

class YCanvas;
class YLevel;
class YNetHost;
class YPhysicsHost;
class YRaceHost;
class YRaceState;

class YRaceSession {
public:
    /// The level, the canvas and the two clocks (race time, application
    /// clock, seconds) outlive the session.
    YRaceSession(YRaceHost& host, YPhysicsHost* physics, YNetHost* netHost, YLevel* level, YCanvas& canvas,
                 const float* gameTime, const float* appClock);
    YRaceSession(const YRaceSession&) = delete;
    YRaceSession& operator=(const YRaceSession&) = delete;

    /// The laps of the current mission: in an elimination mission the cars
    /// less one when that is more than 1, else LAP_COUNT (3 when unset).
    int GetLapCount();
    /// Frees the catalogues' entries.
    void ClearCatalogues();
    /// The race clock (seconds): the current race's steps at the world's
    /// step rate, in whole milliseconds; 0 while no race runs.
    float RaceClock() const;

    YRaceHost& host;
    /// The pick-up items by kind; the race world holds the level's triggers.
    YItemLists items;
    YRaceWorld raceWorld;
    /// The race's name tags, handed to the level while a race state exists.
    YRaceNameTags raceNameTags;
    YPlayerRoster roster;
    YNetSession net;
    YAiManager ai;
    YLevelEnv levelEnv;
    YGameParams gameParams;
    YMissionDesc currentMission;
    /// The quick race of the command line.
    YQuickRaceOptions quickRace;
    YCatalog levels;
    YCatalog cars;
    YCatalog missions;
    /// The 20 camera parameter sets, read at every race's set-up.
    YCameraParamSets cameraSets;
    /// The race state while one exists.
    YRaceState* currentRace = nullptr;
    /// The tutor record whose hints the next race shows (null: none); set
    /// when a race is started from the ready-to-go screen.
    YTutorRecord* tutor = nullptr;
};
