#pragma once
// A server and a client session in one process, on real sockets on
// 127.0.0.1, under the fake clock, with a host that records what the
// session asks of the race.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YEventQueue.h"
#include "net/YNetSession.h"
#include "platform/PlatSocket.h"
#include "platform/PlatTime.h"

constexpr uint32_t kLoopbackIp = 0x7F000001u;

class KitHost : public YNetHost {
public:
    explicit KitHost(const char* player) : name(player) {}
    YEventQueue* Events() override { return &events; }
    int LocalPlayerCount() override { return localPlayers; }
    YNetLocalPlayer LocalPlayer(int slot) override
    {
        YNetLocalPlayer p;
        p.name = slot == 0 ? name : name + "2";
        p.car = 1;
        return p;
    }
    bool RaceRunning() override { return raceRunning; }
    int32_t GameMode() override { return gameMode; }
    int PickItemCount() override { return pickItems; }
    int RaceCarCount() override { return raceCars; }
    void ApplyLevelUpdate(const YNetLevelUpdate& u) override { levelUpdates.push_back(u); }
    bool FillLevelUpdate(YNetLevelUpdate& out) override
    {
        if (!raceRunning)
            return false;
        out = serverUpdate;
        return true;
    }
    void ApplyClientControls(uint32_t id, int index, int32_t step, const uint8_t* record) override
    {
        (void)id;
        (void)index;
        (void)step;
        controls.emplace_back(record, record + kNetControlRecordSize);
    }
    void Reset()
    {
        events.Clear();
        localPlayers = 1;
        raceRunning = false;
        gameMode = 1;
        pickItems = 0;
        raceCars = 2;
        serverUpdate = YNetLevelUpdate{};
        levelUpdates.clear();
        controls.clear();
    }
    /// Whether an event with this id waits in the ring (it is taken).
    bool Took(uint32_t id)
    {
        YEvent e;
        return events.TakeById(e, id) == 1;
    }

    YEventQueue events{[] { return plat::TimeMs(); }};
    std::string name;
    int localPlayers = 1;
    bool raceRunning = false;
    int32_t gameMode = 1;
    int pickItems = 0;
    int raceCars = 2;
    YNetLevelUpdate serverUpdate;
    std::vector<YNetLevelUpdate> levelUpdates;
    std::vector<std::vector<uint8_t>> controls;
};

/// A frame of the given type and sender around the payload bytes.
inline std::vector<uint8_t> Frame(uint8_t type, uint32_t sender, const std::vector<uint8_t>& payload = {})
{
    std::vector<uint8_t> f = {0x80, 0x01, 0, 0, type};
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<uint8_t>(sender >> (8 * i)));
    f.insert(f.end(), payload.begin(), payload.end());
    f[2] = static_cast<uint8_t>(f.size() & 0xFF);
    f[3] = static_cast<uint8_t>(f.size() >> 8);
    return f;
}

/// The payload of a packet built with the session's writers.
template <typename Write>
std::vector<uint8_t> Payload(Write write)
{
    YNetPacket p;
    p.Begin();
    write(p);
    return std::vector<uint8_t>(p.Data() + 4, p.Data() + p.Size());
}

inline void Le32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

/// A free UDP port on this computer: taken and given back.
inline uint16_t FreeUdpPort()
{
    const int probe = plat::UdpOpen(0, 0);
    plat::Ipv4Endpoint e;
    plat::SocketLocalEndpoint(probe, &e);
    plat::SocketClose(probe);
    return e.port;
}

inline YNetAddress LoopbackAddress(uint16_t port)
{
    YNetAddress a;
    a.family = YNetAddress::kFamilyIpv4;
    a.ip = kLoopbackIp;
    a.port = port;
    return a;
}

/// Both sessions take turns until the joiner is connected to the server
/// listening on port (or gives up); then both read what waits for them.
inline bool JoinOverLoopback(YNetSession& joiner, YNetSession& server, uint16_t port)
{
    joiner.ConnectToAddress(LoopbackAddress(port));
    for (int i = 0; i < 50 && joiner.State() != YNetSessionIf::kClient; ++i) {
        joiner.ConnectStep();
        server.Update();
        if (joiner.State() == YNetSessionIf::kIdle)
            return false;
    }
    joiner.ConnectStep();
    for (int i = 0; i < 4; ++i) {
        server.Update();
        joiner.Update();
    }
    return joiner.State() == YNetSessionIf::kClient;
}

class NetSessionKit : public ::testing::Test {
public:
    void SetUp() override
    {
        plat::SetFakeClock(true, 100000);
        Fresh();
    }
    /// New hosts and sessions: a listening server and an unjoined client.
    void Fresh()
    {
        client.reset();
        server.reset();
        serverHost.Reset();
        clientHost.Reset();
        gamePort = FreeUdpPort();
        server = std::make_unique<YNetSession>(&serverHost);
        client = std::make_unique<YNetSession>(&clientHost);
        server->port = client->port = gamePort;
        ASSERT_TRUE(server->StartNetwork());
        server->Listen();
        ASSERT_GE(server->Udp().ListeningSocket(), 0);
        server->StartServer();
        ASSERT_TRUE(client->StartNetwork());
        if (stranger < 0)
            stranger = plat::UdpOpen(kLoopbackIp, 0);
        if (otherHost < 0)
            otherHost = plat::UdpOpen(kLoopbackIp + 1, 0);
    }
    void TearDown() override
    {
        plat::SocketClose(stranger);
        plat::SocketClose(otherHost);
        client.reset();
        server.reset();
        plat::SetFakeClock(false);
    }

    YNetAddress ServerAddress() const { return LoopbackAddress(gamePort); }
    /// Both sides take turns until the client is connected (or gives up).
    bool Join() { return JoinOverLoopback(*client, *server, gamePort); }
    /// Both sides read what waits for them.
    void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            server->Update();
            client->Update();
        }
    }
    /// The server's end of the client's connection, as an endpoint.
    plat::Ipv4Endpoint ServerConnection() const
    {
        return plat::Ipv4Endpoint{kLoopbackIp, static_cast<uint16_t>(server->clients.at(0)->link.localPort)};
    }
    plat::Ipv4Endpoint ClientLink() const
    {
        return plat::Ipv4Endpoint{kLoopbackIp, static_cast<uint16_t>(client->serverLink.localPort)};
    }
    static void Send(int from, const plat::Ipv4Endpoint& to, const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(plat::SocketSendTo(from, bytes.data(), static_cast<int>(bytes.size()), to),
                  static_cast<int>(bytes.size()));
    }

    KitHost serverHost{"Sam"};
    KitHost clientHost{"Cleo"};
    std::unique_ptr<YNetSession> server;
    std::unique_ptr<YNetSession> client;
    uint16_t gamePort = 0;
    int stranger = -1;   ///< a third socket on 127.0.0.1
    int otherHost = -1;  ///< a socket of another host, 127.0.0.2
};
