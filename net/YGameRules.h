#pragma once
// YGameRules: the seventeen free-play choices of a game, in their wire and
// store order. Profiles keep a copy, the roster the current one, the
// network session the rules of its game.

#include <cstdint>

struct YGameRules {
    int32_t aiPlayers = 0;
    int32_t time = 2;
    int32_t gunTurrets = 1;
    int32_t rocketTurrets = 1;
    int32_t electroTurrets = 1;
    int32_t mode = 1;
    int32_t difficulty = 2;
    int32_t weapons = 1;
    int32_t demolition = 0;
    int32_t respawn = 0;
    int32_t randStartpoint = 0;
    int32_t laps = 2;
    int32_t items = 1;
    int32_t itemsBack = 0;
    int32_t glows = 0;
    int32_t reverse = 0;
    int32_t neutron = 0;
};
