#pragma once
// YNetSessionIf: the network session as the race loop and the application
// states drive it. The network subsystem implements it; the race and the
// states call only these operations. Main thread only.

#include <cstdint>
#include <string>

#include "vehicles/YCarSnapshot.h"

struct YNetPlayerInfo;

class YNetSessionIf {
public:
    /// Session states.
    static constexpr int32_t kServer = 0;
    static constexpr int32_t kConnecting = 1;
    static constexpr int32_t kIdle = 2;
    static constexpr int32_t kClient = 3;
    static constexpr int32_t kLocal = 4;

    virtual ~YNetSessionIf() = default;

    /// The per-event turn: processes queued packets.
    virtual void Update() = 0;
    /// Connects to the chosen server.
    virtual void Connect() = 0;
    /// Answers a browse reply; 1 when one was received.
    virtual int BrowseReceive() = 0;
    /// Sends the play state again.
    virtual void ResendPlayState() = 0;
    /// Asks the server to let this client in.
    virtual void SendConnectRequest() = 0;
    /// One of the session states above.
    virtual int32_t State() const = 0;

    // What the race drives. Play states: 3 loaded, 4 racing, 5 finished.
    virtual int32_t PlayState() const = 0;
    /// Sets the play state and tells the peers.
    virtual void SetPlayState(int32_t state) = 0;
    /// This computer's own play state, set without telling the peers.
    virtual int32_t LocalPlayState() const = 0;
    virtual void SetLocalPlayState(int32_t state) = 0;
    /// The seed every computer of a game shares (the race's random seed).
    virtual uint32_t SecondSeed() const = 0;
    /// Draws a new second seed.
    virtual void Reseed() = 0;
    /// The game is over: play state 5 and the results posted (3518).
    virtual void FinishGame() = 0;
    virtual void SetSessionId(uint32_t id) = 0;

    /// A network game the command line asked for, opened after the main
    /// menu's first reset: host (listen on port; 0 the configured one) or
    /// join the server at a dotted IPv4 address and port without browsing.
    /// name is the session name (empty: the configured one).
    virtual void OpenFromCommandLine(bool host, uint16_t port, const std::string& address, const std::string& name) = 0;

    // The race's side of a network game.
    /// Reads and handles one datagram; non-zero when one was read.
    virtual int Receive() = 0;
    /// Keeps the links alive and drops peers that stopped answering; every
    /// pass of the race loop, also while it loads.
    virtual int Keepalive() = 0;
    /// Server: new peers on each transport, the level update (at most once
    /// per its interval), then up to maxPackets client packets, round robin.
    virtual void PumpServer(int maxPackets) = 0;
    /// This computer's session id.
    virtual uint32_t OwnSessionId() const = 0;
    /// The network players' records, in the session's order.
    virtual int PlayerCount() const = 0;
    virtual YNetPlayerInfo* PlayerAt(int index) = 0;
    virtual YNetPlayerInfo* FindPlayer(uint32_t sessionId, int32_t localIndex) = 0;
    /// Client: P_I_CLIENT_KEY with the client's step and count records of 36
    /// bytes, each for the car of its local index.
    virtual void SendClientKeys(int32_t step, int count, const uint8_t* localIndices, const uint8_t (*records)[36]) = 0;
    /// Client: P_Q_CLIENT_GET_POS with the client's step (0: asked again at
    /// once after an answer).
    virtual void RequestPositions(int32_t value) = 0;
    /// Server: P_A_SERVER_POSITION with the block to one client.
    virtual void SendPositions(uint32_t clientSessionId, int32_t step, const uint8_t* block, int length) = 0;
    /// Server: P_A_SERVER_NODE_POSITION with the moving bodies' pose records.
    virtual void SendNodePositions(uint32_t clientSessionId, int32_t step, const uint8_t* block, int length) = 0;
    /// Client: the next packet from the server, handled by the session
    /// unless it is 15: 0 when none is waiting, else its type; for 15 the
    /// block, valid until the next call.
    virtual int ReceiveFromServer(const uint8_t** block, int* length) = 0;
    /// The client's smoothing values.
    virtual YNetSmoothing Smoothing() const = 0;
    /// The level and its variant of the network game (the server's choice).
    virtual int32_t LevelIndex() const = 0;
    virtual int32_t LevelVariant() const = 0;
    /// This computer's game state, told to the peers (3: level loaded).
    virtual void SetGameState(int32_t state) = 0;
    /// P_I_INITIALIZATION_ERROR: this computer could not load the race.
    virtual void SendInitializationError() = 0;
    /// Server: the connected clients.
    virtual int ClientCount() const = 0;
};
