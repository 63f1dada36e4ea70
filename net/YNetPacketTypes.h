#pragma once
// The thirty packet types of the network protocol: their codes, names and
// payloads (the fields after the 9-byte frame of net/YNetPacket.h), each with
// one writer and one reader. A reader answers false, and leaves the packet
// marked bad, when a field runs past the frame, a count lies outside its
// bounds or a float is not finite; the handler then drops the packet whole.
// Texts are cut to their fields. Values are clamped where they are applied,
// not here. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "net/YGameRules.h"
#include "net/YNetPlayerInfo.h"

class YNetPacket;

enum YNetPacketType : uint8_t {
    P_Q_CONNECT = 0,
    P_Q_SERVER_INFO = 1,
    P_A_ACCEPT = 2,
    P_A_ALREADY_ACCEPT = 3,
    P_A_REJECT = 4,
    P_A_SERVER_INFO = 5,
    P_A_PLAYER_INFO = 6,
    P_A_RULE_INFO = 7,
    P_I_UPDATE_SERVER_DATA = 8,
    P_I_NEW_PLAYERS_CONNECTED = 9,
    P_I_CHAT_MSG = 10,
    P_I_GLOBAL_STATE = 11,
    P_I_LOCAL_STATE = 12,
    P_I_CLIENT_KEY = 13,
    P_Q_CLIENT_GET_POS = 14,
    P_A_SERVER_POSITION = 15,
    P_A_SERVER_NODE_POSITION = 16,
    P_I_SERVER_SOUND = 17,
    P_I_MAXNOPING_EXCEED = 18,
    P_I_PING = 19,
    P_I_SERVER_EXIT = 20,
    P_I_CLIENT_EXIT = 21,
    P_I_CLIENT_DISCONNECTED = 22,
    P_I_SERVER_DISCONNECTED = 23,
    P_I_PROPAGATE_STATE = 24,
    P_I_INITIALIZATION_ERROR = 25,
    P_I_POST_MESSAGE = 26,
    P_I_PLAYER_REMOVED = 27,
    P_I_PLAYER_ADDED = 28,
    P_I_UPDATE_LEVEL = 29,
};

/// The type's name ("P_Q_CONNECT"), or "?" outside 0..29.
const char* NetPacketName(int type);

/// Bounds of the wire.
constexpr int kNetMaxLocalPlayers = 2;     ///< players one computer brings
constexpr int kNetMaxPlayers = 4;          ///< players of a game
constexpr int kNetMaxChatLines = 3;        ///< chat history lines
constexpr int kNetControlRecordSize = 36;  ///< a car's control record
constexpr int kNetMaxStateBlock = 8192;    ///< block of packets 15 and 16
constexpr int kNetMaxRaceCars = 32;        ///< cars one level update names
constexpr int kNetMaxServers = 64;         ///< entries of the server list
/// Text fields, in characters (their terminator not counted).
constexpr size_t kNetNameChars = 127;    ///< session, server and player names, address texts
constexpr size_t kNetNoticeChars = 259;  ///< notices and rejection reasons
constexpr size_t kNetMatchChars = 263;   ///< the match text
constexpr size_t kNetChatNameChars = 31;
constexpr size_t kNetChatTextChars = 83;

/// Begin, the type and the sender: the frame's head of every packet.
void NetBeginPacket(YNetPacket& p, uint8_t type, uint32_t sender);

/// A player as packets 0, 2 and 9 carry it: session id (beside the record in
/// 2 and 9, the frame's sender in 0), local index and record.
struct YNetPlayerEntry {
    uint32_t sessionId = 0;
    int32_t localIndex = 0;
    YNetPlayerInfo record;
};

/// 0 P_Q_CONNECT: 1..2 players, local indices 0..1.
struct YNetConnectRequest {
    std::string matchText;
    std::vector<YNetPlayerEntry> players;
    std::string sessionName;
    int32_t localPlayState = 0;  ///< sent as a byte, read sign-extended
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 1 P_Q_SERVER_INFO.
struct YNetServerQuery {
    std::string matchText;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 2 P_A_ACCEPT: at most kNetMaxPlayers players.
struct YNetAccept {
    uint32_t secondSeed = 0;
    int32_t port = 0;
    int32_t serverPlayState = 0;
    std::vector<YNetPlayerEntry> players;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 4 P_A_REJECT, 20 P_I_SERVER_EXIT: one text.
struct YNetText {
    std::string text;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p, size_t maxChars);
};

/// The five option values: level index, level variant, two zeros, the menu
/// stage; one sign-extended byte each.
struct YNetOptions {
    int32_t v[5] = {};
    void Write(YNetPacket& p) const;
    void Read(YNetPacket& p);
};

/// 5 P_A_SERVER_INFO.
struct YNetServerInfo {
    std::string addressText;
    std::string sessionName;
    std::string hostPlayerName;
    std::string serverName;
    int32_t missionIndex = 0;
    YGameRules rules;
    YNetOptions options;
    int32_t playerCount = 0;  ///< byte
    int32_t maxPlayers = 0;   ///< byte
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 8 P_I_UPDATE_SERVER_DATA.
struct YNetServerData {
    std::string serverName;
    int32_t missionIndex = 0;
    YGameRules rules;
    YNetOptions options;
    int32_t playerCount = 0;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 9 P_I_NEW_PLAYERS_CONNECTED: 1..kNetMaxPlayers players of one computer.
struct YNetNewPlayers {
    uint32_t sessionId = 0;
    std::vector<YNetPlayerEntry> players;  ///< their sessionId is the one above
    std::string notice;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 10 P_I_CHAT_MSG: at most kNetMaxChatLines pairs of texts.
struct YNetChat {
    struct Line {
        std::string name;
        std::string text;
    };
    std::vector<Line> lines;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 13 P_I_CLIENT_KEY: the client's step counter and, for each of its (at
/// most kNetMaxLocalPlayers) cars, the local index and the control record.
struct YNetClientKeys {
    struct Key {
        uint8_t localIndex = 0;
        uint8_t control[kNetControlRecordSize] = {};
    };
    uint32_t step = 0;
    std::vector<Key> keys;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 14 P_Q_CLIENT_GET_POS, 24 P_I_PROPAGATE_STATE, 25 P_I_INITIALIZATION_ERROR:
/// one int.
struct YNetValue {
    int32_t value = 0;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 15 P_A_SERVER_POSITION, 16 P_A_SERVER_NODE_POSITION: the server's step
/// counter and a block of at most kNetMaxStateBlock bytes, read in place
/// (bytes point into the packet's buffer until its next use).
struct YNetStateBlock {
    uint32_t step = 0;
    const uint8_t* bytes = nullptr;
    int size = 0;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 21 P_I_CLIENT_EXIT as the server sends it on: the reason (21 exited,
/// 22 disconnected, 25 initialisation error), the client, a notice.
struct YNetClientExit {
    int32_t reason = 21;
    uint32_t sessionId = 0;
    std::string notice;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 23 P_I_SERVER_DISCONNECTED: the client that timed out and a notice.
struct YNetServerDisconnected {
    uint32_t sessionId = 0;
    std::string notice;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 26 P_I_POST_MESSAGE: an application event and its two values.
struct YNetPostMessage {
    uint32_t event = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};

/// 27 P_I_PLAYER_REMOVED and 28 P_I_PLAYER_ADDED (with the record).
struct YNetPlayerChange {
    uint32_t sessionId = 0;
    int32_t localIndex = 0;
    YNetPlayerInfo record;  ///< 28 only
    void Write(YNetPacket& p, bool withRecord) const;
    bool Read(YNetPacket& p, bool withRecord);
};

/// 29 P_I_UPDATE_LEVEL: the pick-race form (pickForm) with the pick items'
/// states and each car's items taken, or the other form with each car's laps
/// and checkpoints. Every byte is the low byte of its value.
struct YNetLevelUpdate {
    struct Car {
        uint32_t ownerSessionId = 0;
        float damage = 0.0f;    ///< fraction; finite
        float raceTime = 0.0f;  ///< finite
        uint8_t status = 0;     ///< 2 racing, 3 finished, 4 out, 5 waiting
        uint8_t itemsOrLaps = 0;
        uint8_t checkpoints = 0;  ///< the other form only
    };
    bool pickForm = false;
    uint8_t itemsTaken = 0;
    std::vector<uint8_t> pickStates;  ///< pick form only
    std::vector<Car> cars;            ///< at most kNetMaxRaceCars
    void Write(YNetPacket& p) const;
    bool Read(YNetPacket& p);
};
