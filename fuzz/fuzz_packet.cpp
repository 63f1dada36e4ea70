// One datagram through the network session: the input's first byte picks a
// session in one of its states and the socket that hears it; the rest is the
// datagram, sent on 127.0.0.1 and handled by that session's turn (Validate,
// then its type's handler). Whatever arrives, the lists stay within their
// bounds. The sessions live across inputs and are made again when an input
// moved one out of the state it stands for.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/YEventQueue.h"
#include "net/YNetSession.h"
#include "platform/PlatSocket.h"
#include "platform/PlatTime.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

class Host : public YNetHost {
public:
    YEventQueue* Events() override { return &events; }
    YNetLocalPlayer LocalPlayer(int) override { return YNetLocalPlayer{"fuzz", 1, 2, 0}; }
    int32_t GameMode() override { return mode; }
    int PickItemCount() override { return 3; }
    int RaceCarCount() override { return 4; }
    bool RaceRunning() override { return true; }
    bool FillLevelUpdate(YNetLevelUpdate& out) override
    {
        out.cars.resize(2);
        return true;
    }
    YEventQueue events{[] { return plat::TimeMs(); }};
    int32_t mode = 1;
};

struct World {
    Host serverHost, clientHost, joinerHost, browserHost;
    std::unique_ptr<YNetSession> server, client, joiner, browser;
    uint16_t port = 0;
    int stranger = -1, otherHost = -1;

    World()
    {
        plat::SetFakeClock(true, 100000);
        stranger = plat::UdpOpen(kLoopback, 0);
        otherHost = plat::UdpOpen(kLoopback + 1, 0);
        Pair();
        Joiner();
        browser = std::make_unique<YNetSession>(&browserHost);
        browser->StartNetwork();
    }
    YNetAddress At(uint16_t p) const
    {
        YNetAddress a;
        a.family = YNetAddress::kFamilyIpv4;
        a.ip = kLoopback;
        a.port = p;
        return a;
    }
    void Pair()
    {
        client.reset();
        server.reset();
        const int probe = plat::UdpOpen(0, 0);
        plat::Ipv4Endpoint e;
        plat::SocketLocalEndpoint(probe, &e);
        plat::SocketClose(probe);
        port = e.port;
        server = std::make_unique<YNetSession>(&serverHost);
        client = std::make_unique<YNetSession>(&clientHost);
        server->port = client->port = port;
        server->StartNetwork();
        server->Listen();
        server->StartServer();
        client->StartNetwork();
        client->ConnectToAddress(At(port));
        for (int i = 0; i < 20 && client->State() != YNetSessionIf::kClient; ++i) {
            client->ConnectStep();
            server->Update();
        }
        client->ConnectStep();
    }
    void Joiner()
    {
        joiner = std::make_unique<YNetSession>(&joinerHost);
        joiner->StartNetwork();
        plat::Ipv4Endpoint s;
        plat::SocketLocalEndpoint(stranger, &s);
        // The stranger's port stands for the server being joined.
        joiner->ConnectToAddress(At(s.port));
    }
    bool Paired() const
    {
        return server->State() == YNetSessionIf::kServer && client->State() == YNetSessionIf::kClient &&
               server->clients.size() == 1;
    }
};

void Check(const YNetSession& s)
{
    if (s.players.size() > static_cast<size_t>(std::max(s.maxPlayers, kNetMaxPlayers)) ||
        s.servers.size() > static_cast<size_t>(kNetMaxServers) ||
        s.sparePlayers.size() > static_cast<size_t>(YNetSession::kMaxSparePlayers) ||
        s.spareClients.size() > static_cast<size_t>(YNetSession::kMaxSpareClients) || s.playState < 0 ||
        s.playState > 5 || s.GetNotice().size() > kNetNoticeChars)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World w;
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    std::vector<uint8_t> datagram(data + 1, data + size);
    const int n = static_cast<int>(datagram.size());
    const uint8_t* bytes = datagram.data();
    if (!w.Paired())
        w.Pair();
    if (w.joiner->State() != YNetSessionIf::kConnecting)
        w.Joiner();
    // Bits of the first byte help the input past the checks it cannot
    // guess: 0x20 writes the true length, 0x40 the sender the target
    // expects (the ids are drawn afresh in every run).
    if (n >= YNetPacket::kHeaderSize && (pick & 0x20)) {
        datagram[2] = static_cast<uint8_t>(n & 0xFF);
        datagram[3] = static_cast<uint8_t>(n >> 8);
    }
    if (n >= YNetPacket::kHeaderSize && (pick & 0x40)) {
        const uint32_t id = pick % 5 <= 1 ? w.client->sessionId : w.server->sessionId;
        for (int i = 0; i < 4; ++i)
            datagram[5 + static_cast<size_t>(i)] = static_cast<uint8_t>(id >> (8 * i));
    }
    w.clientHost.mode = (pick & 0x80) ? 0 : 1;
    switch (pick % 5) {
    case 0:  // the server's end of the connection, from its client
        plat::SocketSendTo(w.client->serverLink.socket, bytes, n,
                           plat::Ipv4Endpoint{kLoopback, static_cast<uint16_t>(w.server->clients[0]->link.localPort)});
        w.server->Update();
        break;
    case 1:  // the server's listening socket, from anyone
        plat::SocketSendTo(w.stranger, bytes, n, plat::Ipv4Endpoint{kLoopback, w.port});
        w.server->Update();
        break;
    case 2:  // the client's link, from its server
        plat::SocketSendTo(w.server->clients[0]->link.socket, bytes, n,
                           plat::Ipv4Endpoint{kLoopback, static_cast<uint16_t>(w.client->serverLink.localPort)});
        w.client->Update();
        break;
    case 3: {  // a joining client's socket, from the server's host
        YNetAddress own;
        if (w.joiner->Udp().GetLocalAddress(w.joiner->joinSocket, &own) == 0)
            plat::SocketSendTo(w.stranger, bytes, n, plat::Ipv4Endpoint{kLoopback, own.port});
        w.joiner->ConnectStep();
        break;
    }
    default: {  // a browsing computer's main socket, from another host
        YNetAddress own;
        if (w.browser->Udp().GetLocalAddress(w.browser->Udp().MainSocket(), &own) == 0)
            plat::SocketSendTo(w.otherHost, bytes, n, plat::Ipv4Endpoint{kLoopback, own.port});
        w.browser->BrowseReceive();
        break;
    }
    }
    // Answers sent to the stranger are read and forgotten.
    uint8_t sink[9000];
    while (plat::SocketReadable(w.stranger))
        plat::SocketReceiveFrom(w.stranger, sink, sizeof sink, nullptr);
    for (YNetSession* s : {w.server.get(), w.client.get(), w.joiner.get(), w.browser.get()})
        Check(*s);
    for (Host* h : {&w.serverHost, &w.clientHost, &w.joinerHost, &w.browserHost})
        h->events.Clear();
    return 0;
}
