#pragma once
// Stand-in for the network session as the application shell uses it, to be
// replaced by the network subsystem; not to be grown here.

#include <cstdint>

#include "net/YNetSessionIf.h"

class YApp;

/// The stand-in session: always a local game.
class YNetSession : public YNetSessionIf {
public:
    explicit YNetSession(YApp*) {}
    void Update() override {}
    void Connect() override {}
    int BrowseReceive() override { return 0; }
    void ResendPlayState() override {}
    void SendConnectRequest() override {}
    int32_t State() const override { return state; }

    int32_t state = 4;      ///< 0 server, 1 connecting, 2 idle, 3 client, 4 local game
    int32_t playState = 0;
    void* serverConnection = nullptr;
    int32_t clientCount = 0;
    const char* errorText = "";
};
