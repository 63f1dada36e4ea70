#pragma once
// YGameRules: the seventeen free-play choices of a game, in their wire and
// store order. Profiles keep a copy, the roster the current one, the
// network session the rules of its game.

#include <cstdint>

#include "core/YConfig.h"

class YNetPacket;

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

    /// Each field from section "player" of a profile's store; a missing key
    /// is added with the default of a load.
    void Load(YConfig& store)
    {
        for (const Key& k : kKeys)
            this->*k.field = store.GetInt("player", k.key, k.loadDefault);
    }
    /// Each field under its key, in the table's order.
    void Save(YConfig& store) const
    {
        for (const Key& k : kKeys)
            store.SetInt("player", k.key, this->*k.field);
    }

    /// The wire form: 17 bytes, the low byte of each field in order.
    void Write(YNetPacket& p) const;
    /// 17 bytes into the fields, each sign-extended (200 reads back -56).
    void Read(YNetPacket& p);
    /// Every field into its choice range (modes 0..5, computer drivers
    /// 0..7, time 0..5, gun turret types 0..5, rocket turret and station
    /// types 0..3, difficulty 0..4, laps 0..3, the switches 0..1), as where
    /// rules from the wire are applied.
    void Clamp();

private:
    struct Key {
        const char* key;
        int32_t YGameRules::*field;
        int32_t loadDefault;
    };
    static constexpr Key kKeys[17] = {{"aiPlayers", &YGameRules::aiPlayers, 2},
                                      {"time", &YGameRules::time, 2},
                                      {"gunTurrets", &YGameRules::gunTurrets, 1},
                                      {"rocketTurrets", &YGameRules::rocketTurrets, 1},
                                      {"electroTurrets", &YGameRules::electroTurrets, 1},
                                      {"mode", &YGameRules::mode, 1},
                                      {"difficulty", &YGameRules::difficulty, 2},
                                      {"weapons", &YGameRules::weapons, 1},
                                      {"demolition", &YGameRules::demolition, 0},
                                      {"respawn", &YGameRules::respawn, 0},
                                      {"randStartpoint", &YGameRules::randStartpoint, 0},
                                      {"laps", &YGameRules::laps, 2},
                                      {"items", &YGameRules::items, 1},
                                      {"itemsBack", &YGameRules::itemsBack, 0},
                                      {"glows", &YGameRules::glows, 0},
                                      {"reverse", &YGameRules::reverse, 0},
                                      {"neutron", &YGameRules::neutron, 0}};
};
