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
};
