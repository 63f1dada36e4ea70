#pragma once
// Ids of the mission values the results, the completion and the
// recordings read (rows of race/YMissionParams.h).

#include <cstdint>

inline constexpr int32_t kMisLapTimeForCheckpoint = 4;
inline constexpr int32_t kMisLapTimeForCheckpointDec = 5;
inline constexpr int32_t kMisGlowBugs = 11;
inline constexpr int32_t kMisCarRespawnTime = 51;
inline constexpr int32_t kMisReqTime = 121;
inline constexpr int32_t kMisReqLapCheck = 122;
inline constexpr int32_t kMisReqItems = 123;
inline constexpr int32_t kMisReqDestCars = 124;
inline constexpr int32_t kMisReqDestLaunchers = 125;
inline constexpr int32_t kMisReqPoints = 126;
