#pragma once
// YRaceResult: one driver's best known result of one mission, as the
// driver's profile store keeps it; YResultSet: the records of every driver
// for one (mission, level, variant), at most one per profile, ranked so
// that record 0 is the best. Records are plain blocks.

#include <cstdint>
#include <vector>

class YMissionDesc;

struct YRaceResult {
    static constexpr int32_t kMaxCheckTimes = 400;

    float time = 0.0f;
    float leftTime = 0.0f;
    int32_t lap = 0;
    int32_t check = 0;
    int32_t lapCheck = 0;  ///< checkpoints passed in all
    int32_t item = 0;
    float itemTime = 0.0f;
    int32_t points = 0;
    int32_t topPoints = 0;
    int32_t destCar = 0;
    int32_t destStations = 0;
    float damage = 0.0f;
    float checkTimes[kMaxCheckTimes] = {};
    int32_t chCount = 0;
    int32_t profileId = -1;
    float bestLap = 0.0f;
    int32_t stPlayed = 0;
    int32_t stFinished = 0;
    int32_t stPassed = 0;
};

struct YResultSet {
    int32_t mission = 0;
    int32_t level = 0;
    int32_t variant = 0;
    std::vector<YRaceResult> records;

    /// The record of that profile, or null.
    YRaceResult* Find(int32_t profileId);
    /// Sorts the records by CompareResults under the mission (null keeps
    /// storage order); equal records keep their order.
    void Rank(const YMissionDesc* desc);
};

/// The ranking order of two results of one mission: negative puts a first.
/// Some modes clip the compared field of both to the requirement and write
/// the clipped value back. Without a mission, 0.
int CompareResults(YRaceResult& a, YRaceResult& b, const YMissionDesc* desc);

/// Whether a record meets every requirement of the mission that is not 0
/// (and the mission has at least one above 0).
bool ResultPasses(const YRaceResult& r, const YMissionDesc& desc);

/// Which keys a record of the mission has in a profile store.
struct YResultKeys {
    bool checkTimes, leftTime, lap, item, points, destCar, destStations;
};
YResultKeys ResultKeysFor(const YMissionDesc& desc);
