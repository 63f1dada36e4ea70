// Hostile datagrams: each row sends bytes to a session in a given state; the
// datagram is dropped and nothing changes, not even a link's last-receive
// time.
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "net/YNetSession.h"
#include "tests/net/NetSessionKit.h"

namespace {

/// What a dropped datagram must leave as it was, on both sessions.
struct Snapshot {
    // Four numbers per session, the server's first: state, play state, local play state and the
    // length of its server list.
    std::vector<int32_t> states;
    std::vector<std::tuple<uint32_t, int32_t, std::string, int32_t, int32_t>> players;
    // Holds the last-receive time of each client link, so a datagram that merely kept a link alive
    // would show as a difference.
    std::vector<std::tuple<uint32_t, int32_t, uint32_t>> clients;
    size_t spareClients = 0, spareServers = 0;
    uint32_t clientLastReceive = 0;
    int32_t clientConnected = 0;
    std::string notices;
    int events = 0;
    size_t controls = 0, levelUpdates = 0;
    // Compares everything in one go, so a failure says that something changed but not what. The
    // row's name in the trace tells which datagram did it.
    bool operator==(const Snapshot& o) const
    {
        return states == o.states && players == o.players && clients == o.clients && spareClients == o.spareClients &&
               spareServers == o.spareServers && clientLastReceive == o.clientLastReceive &&
               clientConnected == o.clientConnected && notices == o.notices && events == o.events &&
               controls == o.controls && levelUpdates == o.levelUpdates;
    }
};

// The first argument is a copy, so lists can be chained without changing the caller's.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Payload leaves out the packet's first four bytes, so the record can be appended to other payload
// bytes and framed once at the end.
std::vector<uint8_t> RecordBytes(const char* name)
{
    return Payload([name](YNetPacket& p) {
        YNetPlayerInfo r;
        r.playerName = name;
        r.Write(p);
    });
}

// Writes a complete connect for any n: the count always agrees with the records that follow. A
// refusal of three or of none is therefore about the number, not about a payload that ends early.
std::vector<uint8_t> ConnectPayload(int n)
{
    return Payload([n](YNetPacket& p) {
        p.WriteString(YNetSession::kMatchText);
        p.WriteInt(static_cast<uint32_t>(n));
        for (int i = 0; i < n; ++i) {
            // The local index alternates 0, 1, 0, so the third record repeats an index rather than
            // naming a third one.
            p.WriteInt(static_cast<uint32_t>(i % 2));
            YNetPlayerInfo r;
            r.playerName = "Eve";
            r.Write(p);
        }
        p.WriteString("evil");
        p.WriteByte(0);
    });
}

// Each value becomes four bytes, lowest first, so Ints({1, 64}) is eight bytes long.
std::vector<uint8_t> Ints(std::initializer_list<uint32_t> v)
{
    std::vector<uint8_t> out;
    for (uint32_t x : v)
        Le32(out, x);
    return out;
}

}  // namespace

// Runs each row against a newly joined pair: prepare, settle, take a snapshot, send one datagram,
// let the receiving side read it and compare. The row types are public so that the lambdas in the
// table can name them.
class YNetHostileTest : public NetSessionKit {
public:
    // The peer is not one fixed socket: Run picks the socket the receiver expects for the chosen
    // destination. The other two are the kit's spare sockets.
    enum From { kPeer, kStranger, kOtherHost };
    enum To { kServerConnection, kServerListen, kClientLink, kClientJoin };
    struct Row {
        const char* what;
        std::function<void(YNetHostileTest&)> setup;  ///< after the join
        From from;
        To to;
        // A function rather than ready bytes, because ids and ports belong to the sessions that
        // Run builds for the row, and the table exists before them.
        std::function<std::vector<uint8_t>(YNetHostileTest&)> bytes;
    };

    // Reads both sessions and both hosts without changing them. It can be called twice around a
    // datagram, but the lists compare equal only if their order is kept too.
    Snapshot Take()
    {
        Snapshot s;
        for (YNetSession* n : {server.get(), client.get()}) {
            s.states.push_back(n->State());
            s.states.push_back(n->PlayState());
            s.states.push_back(n->LocalPlayState());
            s.states.push_back(static_cast<int32_t>(n->servers.size()));
            for (auto& p : n->players)
                s.players.emplace_back(p->sessionId, p->localIndex, p->playerName, p->carIndex, p->menuStage);
            // The separator keeps the two notices apart, so text moving from one session to the
            // other still counts as a change.
            s.notices += n->GetNotice() + "|";
        }
        for (auto& c : server->clients)
            s.clients.emplace_back(c->sessionId, c->playState, c->link.lastReceive);
        s.spareClients = server->spareClients.size();
        s.spareServers = client->servers.size();
        s.clientLastReceive = client->serverLink.lastReceive;
        s.clientConnected = client->serverLink.connected;
        // Counts waiting and timed events on both hosts. A dropped datagram must not even schedule
        // something for later.
        s.events = serverHost.events.RingCount() + clientHost.events.RingCount() + serverHost.events.TimedCount() +
                   clientHost.events.TimedCount();
        s.controls = serverHost.controls.size();
        s.levelUpdates = clientHost.levelUpdates.size();
        return s;
    }

    void Run(const Row& r)
    {
        SCOPED_TRACE(r.what);
        // New sessions for every row, so a link spoiled or a client moved by one row can't
        // influence the next.
        Fresh();
        ASSERT_TRUE(Join());
        // Most rows pass a null setup, which makes the function object empty; calling it then
        // would throw.
        if (r.setup)
            r.setup(*this);
        // Anything still in flight from the join or the setup has to be read before the snapshot.
        // Otherwise the update after the datagram would handle it too, and the difference would be
        // blamed on the row.
        Settle();
        // A refresh of a last-receive time would now show.
        plat::AdvanceFakeClock(10);
        const Snapshot before = Take();
        const std::vector<uint8_t> bytes = r.bytes(*this);
        // Stays at -1 for the peer, and the switch below fills in the socket that fits the
        // destination.
        int from = r.from == kStranger ? stranger : r.from == kOtherHost ? otherHost : -1;
        plat::Ipv4Endpoint to;
        switch (r.to) {
        case kServerConnection:
            to = ServerConnection();
            if (from < 0)
                from = client->serverLink.socket;
            break;
        case kServerListen:
            to = plat::Ipv4Endpoint{kLoopbackIp, gamePort};
            // At the listening port the known computer speaks from its main socket, not from the
            // one its established link uses.
            if (from < 0)
                from = client->Udp().MainSocket();
            break;
        case kClientLink:
        case kClientJoin:
            to = r.to == kClientLink ? ClientLink() : JoinEndpoint();
            if (from < 0)
                from = server->clients.at(0)->link.socket;
            break;
        }
        ASSERT_GE(from, 0);
        Send(from, to, bytes);
        // The side that received the datagram must be the one to read it. A client still joining
        // reads in ConnectStep, a joined one in Update.
        if (r.to == kClientJoin) {
            client->ConnectStep();
        } else if (r.to == kClientLink) {
            client->Update();
        } else {
            server->Update();
        }
        // Compared through a plain bool, so the test library doesn't have to print a Snapshot.
        EXPECT_TRUE(Take() == before);
    }

    // Only the port is taken from the socket; the address is always loopback. It needs a join
    // under way, since the join socket is what it asks.
    plat::Ipv4Endpoint JoinEndpoint()
    {
        YNetAddress own;
        client->Udp().GetLocalAddress(client->joinSocket, &own);
        return plat::Ipv4Endpoint{kLoopbackIp, own.port};
    }

    // Read at each call because Fresh replaces both sessions between rows.
    uint32_t Cid() const { return client->sessionId; }
    uint32_t Sid() const { return server->sessionId; }
};

TEST_F(YNetHostileTest, HostileDatagramsAreDroppedAndChangeNothing)
{
    using T = YNetHostileTest;
    // Builds a client key with a record of the given size. Rows use 35 and 37, one on either side
    // of the 36 in the row where the step is at fault.
    auto key = [](uint32_t step, int size) {
        return Payload([step, size](YNetPacket& p) {
            p.WriteInt(step);
            p.WriteByte(1);
            p.WriteByte(0);
            std::vector<uint8_t> rec(static_cast<size_t>(size), 7);
            p.WriteBlob(rec.data(), size);
        });
    };
    const std::vector<Row> rows = {
        // Frames.
        {"eight bytes", nullptr, kPeer, kServerConnection,
         [](T& t) {
             // An empty frame has nine bytes. Dropping one and writing 8 as the length keeps the
             // two in agreement, so the frame is wrong only in being too short.
             auto f = Frame(P_I_PING, t.Cid());
             f.pop_back();
             f[2] = 8;
             return f;
         }},
        {"marker 0x81", nullptr, kPeer, kServerConnection,
         [](T& t) {
             auto f = Frame(P_I_PING, t.Cid());
             f[0] = 0x81;
             return f;
         }},
        {"declared length above the bytes received", nullptr, kPeer, kServerConnection,
         [](T& t) {
             // Nine bytes arrive under a declared length of 10, one more than there is to read.
             auto f = Frame(P_I_PING, t.Cid());
             f[2] = 10;
             return f;
         }},
        {"type 30", nullptr, kPeer, kServerConnection, [](T& t) { return Frame(30, t.Cid()); }},
        {"more bytes than the buffer", nullptr, kPeer, kServerConnection,
         [](T& t) {
             // The datagram has 9009 bytes, but its header is set back to 9. Clearing the high
             // byte matters, as 9009 is 0x2331. The declared length then looks right for a ping,
             // and only the received size gives it away.
             auto f = Frame(P_I_PING, t.Cid(), std::vector<uint8_t>(9000, 0));
             f[2] = 9;
             f[3] = 0;
             return f;
         }},
        // Bounded readers.
        {"a play state cut short", nullptr, kPeer, kServerConnection,
         [](T& t) {
             // Two bytes, where the play state sent in a later row takes four.
             return Frame(P_I_PROPAGATE_STATE, t.Cid(), {3, 0});
         }},
        {"a client key of 35 bytes", nullptr, kPeer, kServerConnection,
         [key](T& t) { return Frame(P_I_CLIENT_KEY, t.Cid(), key(1, 35)); }},
        {"a client key of 37 bytes", nullptr, kPeer, kServerConnection,
         [key](T& t) { return Frame(P_I_CLIENT_KEY, t.Cid(), key(1, 37)); }},
        {"a client key not newer than the last applied",
         [key](T& t) {
             // Sends step 9 once ahead of the snapshot, and Run's settling lets the server read
             // it. The row then repeats the same step, which is equal and so not newer.
             Send(t.client->serverLink.socket, t.ServerConnection(), Frame(P_I_CLIENT_KEY, t.Cid(), key(9, 36)));
         },
         kPeer, kServerConnection, [key](T& t) { return Frame(P_I_CLIENT_KEY, t.Cid(), key(9, 36)); }},
        {"a chat line without its terminator", nullptr, kPeer, kServerConnection,
         [](T& t) {
             // One line whose length of 3 is met by its letters, but no closing zero follows,
             // unlike the text in the rejection row further down.
             return Frame(P_I_CHAT_MSG, t.Cid(), Cat(Ints({1}), {3, 0, 'a', 'b', 'c'}));
         }},
        {"a car-state block running past the frame", nullptr, kPeer, kClientLink,
         [](T& t) {
             // The block claims 64 bytes and 60 follow, so a reader trusting the claim would run
             // four bytes past the end.
             return Frame(P_A_SERVER_POSITION, t.Sid(), Cat(Ints({1, 64}), std::vector<uint8_t>(60, 0)));
         }},
        {"a state block above 8192 bytes", nullptr, kPeer, kClientLink,
         [](T& t) {
             // All 8193 bytes are really there. The size is refused for being one above the limit,
             // not for running out of data.
             return Frame(P_A_SERVER_NODE_POSITION, t.Sid(), Cat(Ints({1, 8193}), std::vector<uint8_t>(8193, 0)));
         }},
        // Counts from the wire.
        {"a connect naming three players", nullptr, kStranger, kServerListen,
         [](T&) { return Frame(P_Q_CONNECT, 0xE1E1E1E1u, ConnectPayload(3)); }},
        {"a connect naming no player", nullptr, kStranger, kServerListen,
         [](T&) { return Frame(P_Q_CONNECT, 0xE1E1E1E1u, ConnectPayload(0)); }},
        {"a known computer's connect naming three players", nullptr, kPeer, kServerListen,
         [](T& t) { return Frame(P_Q_CONNECT, t.Cid(), ConnectPayload(3)); }},
        {"new players beyond four", nullptr, kPeer, kClientLink,
         [](T& t) {
             // Each side starts with one player, so the client knows two. Three more would make
             // five.
             std::vector<uint8_t> p = Ints({0xABCDEF01u, 3});
             for (uint32_t i = 0; i < 3; ++i)
                 p = Cat(Cat(p, Ints({i % 2})), RecordBytes("crowd"));
             return Frame(P_I_NEW_PLAYERS_CONNECTED, t.Sid(), Cat(p, {0, 0}));
         }},
        {"a chat of four lines", nullptr, kPeer, kServerConnection,
         [](T& t) { return Frame(P_I_CHAT_MSG, t.Cid(), Ints({4})); }},
        {"a pick-race update whose item count is not the race's",
         [](T& t) {
             // The race has two items and the update carries three states. Game mode 0 is set so
             // that the pick form itself fits the race and only the count is off.
             t.clientHost.gameMode = 0;
             t.clientHost.pickItems = 2;
         },
         kPeer, kClientLink,
         [](T& t) {
             YNetLevelUpdate u;
             u.pickForm = true;
             u.pickStates = {1, 1, 1};
             return Frame(P_I_UPDATE_LEVEL, t.Sid(), Payload([&u](YNetPacket& p) { u.Write(p); }));
         }},
        {"a level update naming more cars than the race has", nullptr, kPeer, kClientLink,
         [](T& t) {
             // The kit's host reports a race of two cars, and the update names three.
             YNetLevelUpdate u;
             u.cars.resize(3);
             return Frame(P_I_UPDATE_LEVEL, t.Sid(), Payload([&u](YNetPacket& p) { u.Write(p); }));
         }},
        // Values from the wire.
        {"a level update with a NaN damage", nullptr, kPeer, kClientLink,
         [](T& t) {
             // One car under the client's own id, within the race's two, so that the NaN is the
             // only thing wrong with it.
             YNetLevelUpdate u;
             u.cars.push_back({t.Cid(), std::nanf(""), 1.0f, 2, 0, 0});
             return Frame(P_I_UPDATE_LEVEL, t.Sid(), Payload([&u](YNetPacket& p) { u.Write(p); }));
         }},
        // Only the expected peer.
        {"a ping from another socket", nullptr, kStranger, kServerConnection,
         [](T& t) { return Frame(P_I_PING, t.Cid()); }},
        {"a play state with another sender id", nullptr, kPeer, kServerConnection,
         [](T& t) { return Frame(P_I_PROPAGATE_STATE, t.Cid() + 1, Ints({5})); }},
        {"a reconnection from another host",
         [](T& t) {
             // After 2001 ms without traffic the server's update moves the client to its spare
             // list, which is the state a reconnection needs. The payload is well formed and the
             // id is known; only the sending address differs.
             plat::AdvanceFakeClock(2001);
             t.server->Update();
             // A fatal assertion in a setup leaves the lambda alone, so Run goes on with the row
             // after a failure here.
             ASSERT_EQ(t.server->spareClients.size(), 1u);
         },
         kOtherHost, kServerListen, [](T& t) { return Frame(P_Q_CONNECT, t.Cid(), ConnectPayload(1)); }},
        {"a player added in another computer's name", nullptr, kPeer, kServerConnection,
         [](T& t) {
             // The frame's sender id is the client's own, while the payload speaks for the
             // server's id. Checking the frame alone would let it through.
             return Frame(P_I_PLAYER_ADDED, t.Cid(), Cat(Ints({t.Sid(), 1}), RecordBytes("Mallory")));
         }},
        {"a player removed in another computer's name", nullptr, kPeer, kServerConnection,
         [](T& t) {
             // The same mismatch for a removal: accepted, it would let one computer take out
             // another's player.
             return Frame(P_I_PLAYER_REMOVED, t.Cid(), Ints({t.Sid(), 0}));
         }},
        {"a server disconnect from another socket", nullptr, kStranger, kClientLink,
         [](T& t) {
             // Both ids are right here, so only the sending socket tells this from a real
             // disconnect.
             return Frame(P_I_SERVER_DISCONNECTED, t.Sid(), Cat(Ints({t.Cid()}), {0, 0}));
         }},
        {"a server exit with another sender id", nullptr, kPeer, kClientLink,
         [](T& t) {
             return Frame(P_I_SERVER_EXIT, t.Sid() + 1, {0, 0});
         }},
        {"a rejection from another host while joining",
         [](T& t) {
             t.client->Disconnect();
             YNetAddress silent = t.ServerAddress();
             // Flipping one bit always gives a port other than the server's, so that server
             // doesn't hear the request and the client is still joining when the rejection
             // arrives.
             silent.port = static_cast<uint16_t>(t.gamePort ^ 0x4000);
             t.client->ConnectToAddress(silent);
             t.client->ConnectStep();
         },
         kOtherHost, kClientJoin,
         [](T&) {
             return Frame(P_A_REJECT, 0x5EED5EEDu, {1, 0, 'x', 0});
         }},
        // The posts a client obeys, the one a server takes.
        {"a post of the quit event", nullptr, kPeer, kClientLink,
         [](T& t) {
             return Frame(P_I_POST_MESSAGE, t.Sid(), Ints({100, 0, 0}));
         }},
        {"a post of the game's end", nullptr, kPeer, kClientLink,
         [](T& t) {
             return Frame(P_I_POST_MESSAGE, t.Sid(), Ints({3518, 0, 0}));
         }},
        {"a client's post other than the replay", nullptr, kPeer, kServerConnection,
         [](T& t) {
             return Frame(P_I_POST_MESSAGE, t.Cid(), Ints({kEvNetReplay, 0, 0}));
         }},
        // Resources.
        {"a join carrying the server's own id", nullptr, kStranger, kServerListen,
         [](T& t) { return Frame(P_Q_CONNECT, t.Sid(), ConnectPayload(1)); }},
        {"a fifth new session id from one host",
         [](T& t) {
             t.server->maxPlayers = 16;
             for (uint32_t id = 1; id <= 3; ++id)
                 Send(t.stranger, plat::Ipv4Endpoint{kLoopbackIp, t.gamePort},
                      Frame(P_Q_CONNECT, 0x1000 + id, ConnectPayload(1)));
             t.server->Update();
             // Confirms that the first four were really taken; without them the refusal would
             // prove nothing about the limit.
             ASSERT_EQ(t.server->clients.size(), 4u);
         },
         kStranger, kServerListen, [](T&) { return Frame(P_Q_CONNECT, 0x2000, ConnectPayload(1)); }},
    };
    // A fatal failure inside Run ends that row only, and the remaining rows still run.
    for (const Row& r : rows)
        Run(r);
}

TEST_F(YNetHostileTest, QueriesAreAnsweredAtMostTenTimesASecondPerSource)
{
    const plat::Ipv4Endpoint listen{kLoopbackIp, gamePort};
    const auto query = Frame(P_Q_SERVER_INFO, 77, Payload([](YNetPacket& p) { p.WriteString("Scrapvolt 1"); }));
    // Counts the waiting answers and empties the socket while doing so, which lets the second
    // count start from nothing.
    auto answers = [this] {
        int n = 0;
        YNetPacket in;
        while (plat::SocketReadable(stranger))
            n += plat::SocketReceiveFrom(stranger, in.Data(), in.Capacity(), nullptr) > 0 ? 1 : 0;
        return n;
    };
    // All twelve are sent with the clock standing still and read in one update, so they fall into
    // the same second: ten are answered and two are not.
    for (int i = 0; i < 12; ++i)
        Send(stranger, listen, query);
    server->Update();
    EXPECT_EQ(answers(), 10);
    // A full second later the same source is heard again, so the limit delays a source and doesn't
    // shut it out.
    plat::AdvanceFakeClock(1000);
    Send(stranger, listen, query);
    server->Update();
    EXPECT_EQ(answers(), 1);
}

TEST_F(YNetHostileTest, ABrowsingComputerTakesTheServerFromTheDatagramsSource)
{
    // An answer whose text names another host: only its port is taken.
    YNetServerInfo info;
    // The text pairs an unrelated address with the real game port, which makes it visible which
    // half the client believes.
    info.addressText = "10.9.8.7:" + std::to_string(gamePort);
    info.sessionName = "far";
    const auto answer = Frame(P_A_SERVER_INFO, 0x51515151u, Payload([&info](YNetPacket& p) { info.Write(p); }));
    YNetAddress mainAddr;
    ASSERT_EQ(client->Udp().GetLocalAddress(client->Udp().MainSocket(), &mainAddr), 0);
    // A server on this computer is never listed: the answer from 127.0.0.1
    // is skipped, the one from 127.0.0.2 stands for another computer.
    Send(stranger, plat::Ipv4Endpoint{kLoopbackIp, mainAddr.port}, answer);
    // The result counts the servers added, so an answer that was read but skipped gives 0.
    EXPECT_EQ(client->BrowseReceive(), 0);
    EXPECT_TRUE(client->servers.empty());
    Send(otherHost, plat::Ipv4Endpoint{kLoopbackIp, mainAddr.port}, answer);
    EXPECT_EQ(client->BrowseReceive(), 1);
    ASSERT_EQ(client->servers.size(), 1u);
    EXPECT_EQ(client->servers[0]->address.ip, kLoopbackIp + 1);
    EXPECT_EQ(client->servers[0]->address.port, gamePort);
}

TEST_F(YNetHostileTest, ServersOfOneNameGetNumbersAndTheListIsBounded)
{
    YNetAddress mainAddr;
    ASSERT_EQ(client->Udp().GetLocalAddress(client->Udp().MainSocket(), &mainAddr), 0);
    // Every answer has the same name, text and source and differs only in its sender id, so the id
    // alone keeps the entries apart.
    auto answer = [&](uint32_t id) {
        YNetServerInfo info;
        info.addressText = "x:1";
        info.sessionName = "UNNAMED";
        Send(otherHost, plat::Ipv4Endpoint{kLoopbackIp, mainAddr.port},
             Frame(P_A_SERVER_INFO, id, Payload([&info](YNetPacket& p) { info.Write(p); })));
    };
    for (uint32_t id = 1; id <= 3; ++id)
        answer(id);
    // The first three are read before more are sent, so their names can be checked while the list
    // is short.
    client->BrowseReceive();
    ASSERT_EQ(client->servers.size(), 3u);
    EXPECT_EQ(client->servers[0]->sessionName, "UNNAMED");
    // The first holder keeps the plain name and numbering starts at 0 with the second, so the
    // third gets 1.
    EXPECT_EQ(client->servers[1]->sessionName, "UNNAMED 0");
    EXPECT_EQ(client->servers[2]->sessionName, "UNNAMED 1");
    // Offers 77 more ids, 80 in all. The list must stop at exactly kNetMaxServers, however many
    // answers are waiting.
    for (uint32_t id = 4; id <= 80; ++id)
        answer(id);
    client->BrowseReceive();
    EXPECT_EQ(client->servers.size(), static_cast<size_t>(kNetMaxServers));
}
