#pragma once
// AiQuietRace: a race host with no checkpoints, no items and no standing,
// on a step counter and seed the test sets.

#include <cstdint>

#include "ai/YAiRaceHost.h"

struct AiQuietRace : YAiRaceHost {
    int32_t GameMode() override { return gameMode; }
    int32_t LapMode() override { return 0; }
    int32_t StepCounter() override { return step; }
    uint32_t& RandomSeed() override { return seed; }
    float SimDriving() override { return 5.0f; }
    float RaceTime() override { return 0.0f; }
    YAiCarStanding Standing(const YCar&) override { return {}; }
    int32_t CheckpointCount() override { return 0; }
    bool Checkpoint(int32_t, YAiGoalObject&) override { return false; }
    bool CheckpointTaken(const YCar&, int32_t) override { return false; }
    int32_t ItemCount() override { return 0; }
    bool Item(int32_t, YAiGoalObject&) override { return false; }
    bool ItemTaken(int32_t) override { return false; }
    int32_t StripMaterial() override { return material; }
    int32_t gameMode = 1;
    int32_t material = -1;
    int32_t step = 0;
    uint32_t seed = 1;
};
