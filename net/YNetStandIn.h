#pragma once
// Stand-in for the network session as the application shell uses it, to be
// replaced by the network subsystem (net/YNetSession.h); not to be grown
// here. It has a name of its own, so that a program linking both never
// mixes the two classes' members; the shell names it YNetSession.

#include <cstdint>

#include "net/YNetHost.h"
#include "net/YNetSessionIf.h"

/// The stand-in session: always a local game.
class YNetStandInSession : public YNetSessionIf {
public:
    explicit YNetStandInSession(YNetHost* h) : host(h) {}
    void Update() override {}
    void Connect() override {}
    int BrowseReceive() override { return 0; }
    void ResendPlayState() override {}
    void SendConnectRequest() override {}
    int32_t State() const override { return state; }
    int32_t PlayState() const override { return playState; }
    void SetPlayState(int32_t s) override { playState = s; }
    int32_t LocalPlayState() const override { return localPlayState; }
    void SetLocalPlayState(int32_t s) override { localPlayState = s; }
    uint32_t SecondSeed() const override { return secondSeed; }
    void Reseed() override { secondSeed = secondSeed * 214013u + 2531011u; }
    void FinishGame() override { playState = 5; }
    void SetSessionId(uint32_t id) override { sessionId = id; }

    int32_t state = 4;  ///< 0 server, 1 connecting, 2 idle, 3 client, 4 local game
    int32_t playState = 0;
    int32_t localPlayState = 0;
    uint32_t secondSeed = 0;
    uint32_t sessionId = 0;
    void* serverConnection = nullptr;
    int32_t clientCount = 0;
    const char* errorText = "";
    YNetHost* host;
};

using YNetSession = YNetStandInSession;
