#pragma once
// YReadyToGoPlane (plane id 13): the last screen before a race. It sums up
// the mission, mode, level and variant, lists up to six drivers with their
// start numbers and cars, and keeps the local players' last choices: a
// control-set row per local player, the split-screen layout row, the tutor
// box. Every choice goes straight into the roster or the profiles. Next
// checks the controls and starts the race (a local game ends the menu
// visit; a network server posts 3258). New computer opponents are drawn at
// every visit. Main thread only.

#include <cstdint>
#include <string>

#include "state/YPlane.h"

class YCheckBox;
class YMenuHost;
class YOptionSelector;
class YRaceSession;

class YReadyToGoPlane : public YPlane {
public:
    static constexpr int kRows = 6;

    explicit YReadyToGoPlane(YMenuHost* host);
    int32_t HandleEvent(const YEvent& event) override;
    /// Fills the player table from the roster (or the network session).
    void RefreshPlayers();
    /// Whether a display of twice the configured width, or twice the
    /// height, exists for the dual-monitor layout.
    static bool DualDisplayExists(YMenuHost& host);
    /// A car's text: its name, and "/variant" when it has variants.
    static std::string CarText(const YRaceSession& session, int32_t car, int32_t variant);

    YOptionSelector* layoutRow = nullptr;
    YOptionSelector* controlsRow1 = nullptr;
    YOptionSelector* controlsRow2 = nullptr;
    YCheckBox* tutorBox = nullptr;
    YTextLabel* table[kRows][3] = {};

private:
    void SetRow(int32_t row, int32_t number, const char* driver, const std::string& car);
    void StartRace();

    YMenuHost* menuHost;
};
