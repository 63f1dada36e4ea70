#pragma once
// YNetPlayerInfo: the network session's record of one player of a network
// game, local or remote: who the player is, which computer and local slot
// the player belongs to, the chosen car, and the car the race made for the
// player. The wire form comes with the network packets.

#include <cstdint>
#include <string>

class YCar;
class YNetPacket;

struct YNetPlayerInfo {
    uint32_t sessionId = 0;   ///< session id of the player's computer
    std::string sessionName;  ///< that computer's session name
    std::string addressText;  ///< its UDP transport's address text
    int32_t localIndex = 0;   ///< the player's local slot on its computer (0 or 1)
    int32_t menuStage = 0;
    std::string playerName;  ///< the name of the player's profile
    int32_t rank = 0;        ///< 0..6
    int32_t carIndex = 0;    ///< index into the car catalogue
    int32_t carVariant = 0;
    uint32_t silence = 0;  ///< ms since the last packet (server)
    YCar* car = nullptr;   ///< the player's car in the current race; not owned

    /// The wire form: session name, address text, player name (strings),
    /// rank, car index, car variant, menu stage (the low byte of each), the
    /// silence (int). The session id and local index travel beside it.
    void Write(YNetPacket& p) const;
    /// The texts (cut to their fields), the four bytes read unsigned (a car
    /// index 300 reads back 44), the silence. False when the packet is bad.
    bool Read(YNetPacket& p);
};
