/*
 * Wires the race's long-lived objects together once, so that the world, the roster and the
 * computer drivers reach each other by pointer, and derives lap count and race clock from the
 * current mission and race.
 */
#include "race/YRaceSession.h"

#include <algorithm>
#include <cstdint>

#include "race/YMissionDesc.h"
#include "race/YRaceState.h"

YRaceSession::YRaceSession(YRaceHost& h, YPhysicsHost* physics, YNetHost* netHost, YLevel* level, YCanvas& canvas,
                           const float* gameTime, const float* appClock)
    : host(h), items{level, gameTime, appClock}, raceWorld(physics, level), raceNameTags{canvas, raceWorld},
      net(netHost), levelEnv(&h, appClock, gameTime), currentMission(&h, "")
{
    raceWorld.items = &items;
    roster.Attach(&missions, &cars, &levels, &h);
    roster.raceWorld = &raceWorld;
    roster.ai = &ai;
    roster.currentMission = &currentMission;
}

int YRaceSession::GetLapCount()
{
    YMissionDesc& m = currentMission;
    if (m.Value(kMisElimination) != 0) {
        int limit = roster.playType == 1 ? 2 : 3;
        int drivers = std::min(limit, static_cast<int>(m.Value(kMisNumAiPlayers)));
        // With playType 1, two local players and three computer drivers asked for, the limit cuts
        // these to 2, giving 2 + 2 - 1 = 3 laps.
        int n = roster.GetLocalPlayerCount() + drivers - 1;
        if (n > 1)
            return n;
    }
    const float laps = m.Value(kMisLapCount);
    return laps > 0 ? static_cast<int>(laps) : 3;
}

float YRaceSession::RaceClock() const
{
    if (!currentRace || raceWorld.stepsPerSecond <= 0)
        return 0.0f;
    const double steps = static_cast<double>(currentRace->stepCounter);
    // The integer cast drops fractions of a millisecond: 100 steps at 60 per second give 1666, so
    // 1.666 seconds.
    return static_cast<float>(static_cast<int64_t>(steps * 1000.0 / raceWorld.stepsPerSecond)) * 0.001f;
}

void YRaceSession::ClearCatalogues()
{
    missions.ClearMissions();
    cars.ClearCars();
    levels.ClearLevels();
}
