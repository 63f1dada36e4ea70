#pragma once
// YAiRaceHost: what the computer drivers ask of the race above them: the
// mission's values, the race's step counter and random generator, its
// checkpoints and items as goals, each car's standing and visibility, and
// the strip material of the recordings' ribbons. The race world implements
// it; tools and tests implement it with plain values. Main thread only.

#include <cstdint>

class YCar;

/// A car's standing in the race as the drivers read it.
struct YAiCarStanding {
    int32_t raceState = 2;  ///< 1 waiting, 2 racing, 3 finished, 4 out, 5 waiting to respawn
    int32_t finished = 0;
    int32_t lapsDone = 0;
    int32_t nextCheckpoint = 0;
    int32_t itemCount = 0;  ///< items collected
    /// The level's visibility pass: squared distance to the nearest car a
    /// player view follows, seconds since last seen, squared distance to
    /// the nearest camera.
    float viewedCarDist2 = 0.0f;
    float sinceVisible = 0.0f;
    float cameraDist2 = 0.0f;
    /// The catch-up rule's standing: the mission asks for points (REQ_POINTS),
    /// the car's points or kills, the best of the other human cars (-1 none).
    bool pointsRace = false;
    int32_t ownScore = 0;
    int32_t bestHumanScore = -1;
};

/// A goal object (checkpoint or item): its node's world position and route link.
struct YAiGoalObject {
    float pos[3] = {0, 0, 0};
    int32_t routeLink = -1;
};

class YAiRaceHost {
public:
    virtual int32_t GameMode() = 0;  ///< GAME_MODE: 0 items, 1 lap race, 3 kills, 5 arena
    virtual int32_t LapMode() = 0;   ///< LAP_MODE: 2 any order
    virtual int32_t StepCounter() = 0;
    virtual uint32_t& RandomSeed() = 0;
    virtual float SimDriving() = 0;  ///< game parameter SIM_DRIVING
    virtual float RaceTime() = 0;
    virtual YAiCarStanding Standing(const YCar& car) = 0;
    virtual int32_t CheckpointCount() = 0;
    /// Checkpoint i; false when it has no scene node.
    virtual bool Checkpoint(int32_t i, YAiGoalObject& out) = 0;
    /// Whether the car has taken checkpoint i (lap race in any order).
    virtual bool CheckpointTaken(const YCar& car, int32_t i) = 0;
    virtual int32_t ItemCount() = 0;
    virtual bool Item(int32_t i, YAiGoalObject& out) = 0;
    virtual bool ItemTaken(int32_t i) = 0;
    /// The mission's CAR_DEMOLITION_AMOUNT and whether CAR_WITH_GUNS is set.
    virtual float DemolitionAmount() { return 0.0f; }
    virtual bool CarWithGuns() { return false; }
    /// The trigger radius of the level's first arena object (0 without one).
    virtual float ArenaRadius() { return 0.0f; }
    /// The material of the ribbons ("snow", kind 25); -1 when there is no renderer.
    virtual int32_t StripMaterial() { return -1; }
    /// The race's own target for the car (its next checkpoint, the nearest
    /// item, car or defence by the game mode), the drivers' fallback when
    /// the car has no planned path. False when there is none; some modes
    /// answer true and leave point as it was.
    virtual bool TrackProgress(const YCar& car, float point[3])
    {
        (void)car;
        (void)point;
        return false;
    }

protected:
    ~YAiRaceHost() = default;
};

/// Draws of the application's generator: seed = seed * 214013 + 2531011,
/// the byte of bits 16 to 23.
inline uint32_t AiRandomByte(uint32_t& seed)
{
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0xFFu;
}
