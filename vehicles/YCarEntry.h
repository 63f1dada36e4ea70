#pragma once
// YCarEntry: who a car is in the race, as the race set-up made it: the
// driver's profile, the start slot, the computer that drives it, the
// computer driver's skill and the names the player view loads the cockpit
// by.

#include <cstdint>
#include <string>

struct YCarEntry {
    int32_t profileId = 0;
    int32_t startSlot = 0;   ///< negative: placed on the 10 m grid beside the track
    uint32_t sessionId = 0;  ///< the session id of the computer that drives it
    float skill = 0.0f;      ///< the computer driver's skill, 0..1
    std::string cockpit;     ///< the car's cockpit model, empty when none
    std::string variant;     ///< the car's variant name, empty without variants
};
