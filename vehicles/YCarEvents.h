#pragma once
// YCarEvents: what a car reports to the race above it: points scored,
// messages for its player's view, damage dealt and the end of its race.
// The race implements it and hands it to the cars it builds; the vehicles
// never include the race. Main thread only.

#include <cstdint>

class YCarEvents {
public:
    virtual ~YCarEvents() = default;

    /// The car of race slot `car` scored `points` of kind `kind` (the race
    /// rules number the kinds).
    virtual void OnCarScored(int32_t car, int32_t kind, float points) = 0;
    /// A line for the car's player view (English text, looked up there).
    virtual void OnCarMessage(int32_t car, const char* text) = 0;
    /// Car `attacker` (-1: the level) damaged car `victim` by `amount`.
    virtual void OnCarDamaged(int32_t victim, int32_t attacker, float amount) = 0;
    /// The car finished or was put out of the race.
    virtual void OnCarFinished(int32_t car) = 0;
};
