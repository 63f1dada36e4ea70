#pragma once
// Stand-in for the network session as the application shell uses it, to be
// replaced by the network subsystem (net/YNetSession.h); not to be grown
// here. It has a name of its own, so that a program linking both never
// mixes the two classes' members; the shell names it YNetSession.

#include <cstdint>
#include <string>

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
    void OpenFromCommandLine(bool host, uint16_t port, const std::string& address, const std::string& name) override
    {
        opened = host ? 1 : 2;
        openedPort = port;
        openedAddress = address;
        openedName = name;
    }

    int Receive() override { return 0; }
    int Keepalive() override { return 0; }
    void PumpServer(int) override {}
    uint32_t OwnSessionId() const override { return sessionId; }
    int PlayerCount() const override { return 0; }
    YNetPlayerInfo* PlayerAt(int) override { return nullptr; }
    YNetPlayerInfo* FindPlayer(uint32_t, int32_t) override { return nullptr; }
    void SendClientKeys(int32_t, int, const uint8_t*, const uint8_t (*)[36]) override {}
    void RequestPositions(int32_t) override {}
    void SendPositions(uint32_t, int32_t, const uint8_t*, int) override {}
    void SendNodePositions(uint32_t, int32_t, const uint8_t*, int) override {}
    int ReceiveFromServer(const uint8_t**, int*) override { return 0; }
    YNetSmoothing Smoothing() const override { return YNetSmoothing{}; }
    int32_t LevelIndex() const override { return 0; }
    int32_t LevelVariant() const override { return 0; }
    void SetGameState(int32_t) override {}
    void SendInitializationError() override {}
    int ClientCount() const override { return clientCount; }

    int32_t state = 4;  ///< 0 server, 1 connecting, 2 idle, 3 client, 4 local game
    int32_t playState = 0;
    int32_t localPlayState = 0;
    uint32_t secondSeed = 0;
    uint32_t sessionId = 0;
    void* serverConnection = nullptr;
    int32_t clientCount = 0;
    const char* errorText = "";
    YNetHost* host;
    int32_t opened = 0;  ///< 1 hosting, 2 joining, as the command line asked
    uint16_t openedPort = 0;
    std::string openedAddress;
    std::string openedName;
};

using YNetSession = YNetStandInSession;
