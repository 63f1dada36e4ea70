#pragma once
// Stand-in for the race state as the top loop runs it, to be replaced by
// the race subsystem; not to be grown here. It registers itself as the
// current race and ends at once.

#include <cstdint>

#include "app/YApp.h"
#include "app/YAppState.h"

class YRaceState : public YAppState {
public:
    explicit YRaceState(YApp* a) : YAppState(a) { app->currentRace = this; }
    ~YRaceState() { app->currentRace = nullptr; }
    int HandleCommand(int command) override { return OnMenuCommand(command); }
    int Run(int /*runMode*/) { return YAppState::Run(); }
    void PumpNetwork() {}
    void SendInputIfDue() {}

    int64_t stepCount = 0;
};
