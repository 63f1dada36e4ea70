#pragma once
// What the race compass reads of its race, as the race's player view gives
// it (the race lives above the toolkit). Positions are world points; the
// reference car is the view's car at the disc centre.

#include <cstdint>

struct YCompassCar {
    float pos[3] = {0, 0, 0};
    /// Orientation entries (row 0, column 1) and (row 1, column 1).
    float heading01 = 0.0f, heading11 = 1.0f;
    int32_t state = 0;  ///< 2 and 5 are racing
    bool outOfPlay = false;
    bool finished = false;
};

struct YCompassDefence {
    float pos[3] = {0, 0, 0};  ///< its scene node's position
    int32_t kind = 0;          ///< 13 rocket turret, 14 energy station, else a gun turret
    float damage = 0.0f;
};

class YCompassSource {
public:
    virtual ~YCompassSource() = default;
    /// The level's COMPASS_MAX_DIST (units of 100 m), the mission's GAME_MODE and LAP_MODE.
    virtual float MaxDistance() = 0;
    virtual int32_t GameMode() = 0;
    virtual int32_t LapMode() = 0;
    /// The reference car; false when there is none (nothing is drawn).
    virtual bool Reference(YCompassCar* out) = 0;
    /// Its next checkpoint and whether it has taken checkpoint i.
    virtual int32_t NextCheckpoint() = 0;
    virtual bool CheckpointTaken(int32_t i) = 0;
    virtual int32_t CarCount() = 0;
    virtual bool Car(int32_t i, YCompassCar* out) = 0;
    virtual int32_t CheckpointCount() = 0;
    virtual bool Checkpoint(int32_t i, float* pos) = 0;
    virtual int32_t ItemCount() = 0;
    /// False for an empty entry; `taken` for an item already picked up.
    virtual bool Item(int32_t i, float* pos, bool* taken) = 0;
    virtual int32_t DefenceCount() = 0;
    virtual bool Defence(int32_t i, YCompassDefence* out) = 0;
    /// The level's course polyline (0 points: none).
    virtual int32_t CoursePointCount() = 0;
    virtual bool CoursePoint(int32_t i, float* pos) = 0;
};
