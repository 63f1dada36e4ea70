#pragma once
// YNetSessionIf: the network session as the race loop and the application
// states drive it. The network subsystem implements it; the race and the
// states call only these operations. Main thread only.

#include <cstdint>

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
    /// Sends the local players' choices (car, colour, name) to the peers.
    virtual void SyncLocalPlayers() {}
};
