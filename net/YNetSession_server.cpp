/*
 * Runs the hosting side of a session: it answers queries and connection requests on the listening
 * sockets, then serves the accepted clients on sockets of their own. ServerReceive leads through
 * AcceptFromTransport to HandleConnect, which fills the clients and players lists;
 * ServerProcessClients then visits those clients in turn and hands their packets to
 * HandleClientPacket. ServerKeepalive drops clients whose lastReceive is too old. Incoming and
 * outgoing packets share m_packet, so whatever is needed from a received packet must be read
 * before a reply is built. StartServer has to run first, as it sets the limits and the server's
 * own players.
 */
#include "net/YNetSession.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/YLog.h"
#include "platform/PlatTime.h"

namespace {

// Cuts the pattern around the first "%s" and joins the name in between, so "Client %s exited the
// game" with "Ann" gives "Client Ann exited the game". A "%s" inside the name stays as text, and a
// pattern without one comes back unchanged.
std::string Format(const std::string& pattern, const std::string& name)
{
    // The pattern is a translated text: only its first %s is filled.
    const size_t at = pattern.find("%s");
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + name + pattern.substr(at + 2);
}

}  // namespace

void YNetSession::StartServer()
{
    if (isServer)
        return;
    players.clear();
    sparePlayers.clear();
    isServer = 1;
    maxPlayers = kNetMaxPlayers;
    m_nextClient = 1;
    state = kServer;
    // A host that reports 0 local players still gets one record. These records share the server's
    // sessionId and differ by localIndex, the pair by which FindPlayer is asked for a player.
    const int localCount = m_host ? std::clamp(m_host->LocalPlayerCount(), 1, kNetMaxLocalPlayers) : 1;
    for (int slot = 0; slot < localCount; ++slot) {
        auto r = std::make_unique<YNetPlayerInfo>();
        r->sessionId = sessionId;
        r->localIndex = slot;
        FillLocalPlayer(*r, slot);
        players.push_back(std::move(r));
    }
    Post(kEvNetPoll);
    serverSessionId = sessionId;
}

void YNetSession::ServerExit()
{
    if (!isServer)
        return;
    NetBeginPacket(m_packet, P_I_SERVER_EXIT, sessionId);
    YNetText{serverName}.Write(m_packet);
    m_packet.End();
    for (auto& c : clients)
        c->link.Send(m_packet);
    Broadcast();
    state = kLocal;
    isServer = 0;
}

void YNetSession::ServerReceive()
{
    if (m_udp.IsOpen())
        AcceptFromTransport(m_udp);
    if (m_ipx.IsOpen())
        AcceptFromTransport(m_ipx);
}

// Answers on the listening socket, since an applicant may have no link of its own yet. Building
// the text overwrites m_packet, so the request must already have been read.
void YNetSession::Reject(YNetTransport& t, int socket, const YNetAddress& to, const char* english)
{
    NetBeginPacket(m_packet, P_A_REJECT, sessionId);
    YNetText{m_host ? m_host->NetText(english) : english}.Write(m_packet);
    m_packet.End();
    t.SendPacket(socket, m_packet, to);
}

void YNetSession::AnswerServerInfo(YNetTransport& t, int socket, const YNetAddress& to)
{
    YNetServerInfo info;
    YNetAddress own;
    if (t.GetLocalAddress(socket, &own) == 0)
        info.addressText = t.AddressText(own);
    info.sessionName = sessionName;
    // The host's name is that of the first player carrying the server's own sessionId; players of
    // clients are passed over.
    for (auto& p : players)
        if (p->sessionId == sessionId) {
            info.hostPlayerName = p->playerName;
            break;
        }
    info.serverName = serverName;
    info.missionIndex = missionIndex;
    info.rules = rules;
    info.options = options;
    info.playerCount = static_cast<int32_t>(players.size());
    info.maxPlayers = maxPlayers;
    NetBeginPacket(m_packet, P_A_SERVER_INFO, sessionId);
    info.Write(m_packet);
    m_packet.End();
    t.SendPacket(socket, m_packet, to);
}

void YNetSession::AcceptFromTransport(YNetTransport& t)
{
    const int sock = t.PollListening();
    if (sock < 0)
        return;
    // Drains the listening socket. Damaged, foreign or own packets are skipped one by one, so they
    // don't hold up the requests behind them.
    while (t.IsReadable(sock)) {
        YNetAddress from;
        const int n = t.ReceivePacket(sock, m_packet, &from);
        if (n <= 0 || !m_packet.Validate(n))
            continue;
        // Type and sender must be read in this order before a body is read, because the reads
        // advance through the packet.
        const uint8_t type = m_packet.ReadByte();
        const uint32_t sender = m_packet.ReadInt();
        if (sender == sessionId)
            continue;
        if (type == P_Q_SERVER_INFO) {
            YNetServerQuery q;
            if (!q.Read(m_packet) || strcasecmp(q.matchText.c_str(), kMatchText) != 0)
                continue;
            // The rate is checked after the match text, so queries meant for another program don't
            // use up the allowance for this address.
            if (!WithinRate(m_queryRates, from, true, 1000, kMaxQueriesPerSecond))
                continue;
            AnswerServerInfo(t, sock, from);
        } else if (type == P_Q_CONNECT) {
            // False from HandleConnect ends this pass over the socket; requests still queued wait
            // for the next ServerReceive.
            if (!HandleConnect(t, sock, from))
                return;
        }
    }
}

// Admits a new, returning or already known computer and replies with the full player list. True
// lets the caller go on reading requests; false, given after a refusal for lack of room, a failed
// socket or a started game, stops it. Nothing enters players until the last capacity check has
// passed.
bool YNetSession::HandleConnect(YNetTransport& t, int listenSocket, const YNetAddress& from)
{
    const uint32_t sender = m_packet.Sender();
    const bool currentVersion = m_packet.IsCurrentVersion() != 0;
    YNetConnectRequest req;
    if (!req.Read(m_packet) || req.matchText != kMatchText)
        return true;
    // Checked after the match text, so only a computer running this game is told about the
    // version; other senders get no answer.
    if (!currentVersion) {
        Reject(t, listenSocket, from, "Incompatible Protocol Version.");
        return true;
    }
    const int n = static_cast<int>(req.players.size());
    YNetClient* client = FindClient(sender);
    bool newClient = false;
    bool cameBack = false;
    if (client) {
        // A known computer repeats its request: only from its own host.
        if (t.CompareAddress(client->link.peer, from) < 0)
            return true;
    } else {
        const auto spare = std::find_if(spareClients.begin(), spareClients.end(),
                                        [sender](const auto& c) { return c->sessionId == sender; });
        const bool reconnecting = spare != spareClients.end();
        // A reconnection is heard only from the host that session used.
        if (reconnecting && t.CompareAddress((*spare)->link.peer, from) < 0)
            return true;
        if (!reconnecting && !WithinRate(m_newIdRates, from, false, kNewIdWindowMs, kMaxNewIdsPerWindow))
            return true;
        // The sender has no client record yet, so its whole request counts as new. With maxPlayers
        // at 8 and 7 players present, a request for 2 makes 9 and is refused.
        if (static_cast<int>(players.size()) + n > maxPlayers) {
            Reject(t, listenSocket, from, "Too many players.");
            return false;
        }
        // The socket is opened before the spare record is taken, so a failure here leaves that
        // record among the spares for another attempt.
        const int sock = t.CreateSocket(0);
        if (sock < 0) {
            Reject(t, listenSocket, from, "Connection Error.");
            return false;
        }
        std::unique_ptr<YNetClient> record = TakeSpareClient(sender);
        cameBack = record != nullptr;
        if (!record) {
            // A computer with a spare record skips this test and can return to a running game. For
            // a new one the limit is maxPlayers - 1 clients, which leaves a place for the server's
            // own player.
            if (playState >= 4 || static_cast<int>(clients.size()) >= maxPlayers - 1) {
                // No link holds the socket yet, so it must be closed here or it would leak.
                t.CloseSocket(sock);
                Reject(t, listenSocket, from, "Game is started by now...");
                return false;
            }
            record = std::make_unique<YNetClient>();
        }
        record->link.Init();
        record->link.serverSide = 1;
        record->link.transport = &t;
        record->link.socket = sock;
        if (t.GetLocalAddress(sock, &record->link.local) == 0)
            record->link.localPort = t.GetPort(record->link.local);
        record->link.peer = from;
        record->sessionId = sender;
        clients.push_back(std::move(record));
        // The raw pointer stays good while clients grows, because the vector moves the owning
        // pointers and not the record itself.
        client = clients.back().get();
        newClient = true;
    }

    // The request's players: known records are read again, the others are
    // spare or new records.
    std::vector<std::unique_ptr<YNetPlayerInfo>> added;
    std::vector<YNetPlayerInfo*> inRequest;
    int keptPlayers = 0;
    // Matches the request entry by entry against sender and localIndex. Records not yet in players
    // wait in added, so that the capacity check below can still turn them away.
    for (YNetPlayerEntry& e : req.players) {
        YNetPlayerInfo* known = FindPlayer(sender, e.localIndex);
        YNetPlayerInfo* r = known;
        if (!known) {
            std::unique_ptr<YNetPlayerInfo> fresh = TakeSparePlayer(sender, e.localIndex);
            keptPlayers += fresh ? 1 : 0;
            if (!fresh)
                fresh = std::make_unique<YNetPlayerInfo>();
            added.push_back(std::move(fresh));
            r = added.back().get();
        }
        // The assignment replaces the whole record, so the car pointer held on this computer is
        // saved and put back. The sender and localIndex are then stamped again, so the ids inside
        // the received record don't count.
        YCar* car = r->car;
        *r = e.record;
        r->car = car;
        r->sessionId = sender;
        r->localIndex = e.localIndex;
        r->addressText = t.GetAddressText();
        inRequest.push_back(r);
    }
    // Counts real additions this time, which also covers a known client that repeats its request
    // with more players. On refusal the added records go to the spares, and a client created or
    // revived above leaves the list again.
    if (static_cast<int>(players.size() + added.size()) > maxPlayers) {
        Reject(t, listenSocket, from, "Too many players.");
        for (auto& r : added)
            AddSparePlayer(std::move(r));
        if (newClient) {
            auto it =
                std::find_if(clients.begin(), clients.end(), [client](const auto& c) { return c.get() == client; });
            // Ownership is moved out before the erase; otherwise the erase would destroy the
            // record that is to be kept as a spare.
            std::unique_ptr<YNetClient> c = std::move(*it);
            clients.erase(it);
            AddSpareClient(std::move(c));
        }
        return false;
    }
    for (auto& r : added)
        players.push_back(std::move(r));
    client->name = req.sessionName;
    client->playState = std::clamp(req.localPlayState, 0, 5);
    client->link.peer = from;
    client->link.connected = 1;
    client->link.lastReceive = client->link.lastPing = plat::TimeMs();
    client->sessionId = sender;
    if (cameBack)
        YLog("net", "client \"%s\" came back on its kept records (%d of its players)", client->name.c_str(),
             keptPlayers);

    // The list already holds the requesting client, so more than one entry means there is somebody
    // else to tell.
    if (clients.size() > 1) {
        YNetNewPlayers np;
        np.sessionId = sender;
        for (YNetPlayerInfo* r : inRequest)
            np.players.push_back({sender, r->localIndex, *r});
        np.notice = m_host ? m_host->NetText("New player connected to server") : "New player connected to server";
        NetBeginPacket(m_packet, P_I_NEW_PLAYERS_CONNECTED, sessionId);
        np.Write(m_packet);
        m_packet.End();
        for (auto& c : clients)
            if (c.get() != client && c->link.connected)
                c->link.Send(m_packet);
    }
    SetNotice(m_host ? m_host->NetText("New player connected to server") : "New player connected to server");

    // A repeated request from a known client reaches this point too, so a lost accept is sent
    // again. It carries the port of the client's own socket, where ServerProcessClient listens for
    // it, and the players of every computer, the applicant's included.
    YNetAccept acc;
    acc.secondSeed = secondSeed;
    acc.port = client->link.localPort;
    acc.serverPlayState = playState;
    for (auto& p : players)
        acc.players.push_back({p->sessionId, p->localIndex, *p});
    NetBeginPacket(m_packet, P_A_ACCEPT, sessionId);
    acc.Write(m_packet);
    m_packet.End();
    client->link.Send(m_packet);
    NetBeginPacket(m_packet, P_I_CHAT_MSG, sessionId);
    YNetChat{}.Write(m_packet);
    m_packet.End();
    client->link.Send(m_packet);

    SendServerData();
    Post(kEvNetPlayersChanged);
    Post(kEvNetSettingsChanged);
    // Must follow the additions to players, so that the new records are in the list when the host
    // is asked for their cars.
    if (m_host && m_host->RaceRunning())
        m_host->CreateNetworkPlayerCars();
    return true;
}

// Serves clients in turn, one handled packet per visit, until n packets are handled or a full
// round finds nothing. With three clients, n = 2 and packets from client 0 only, it handles one,
// passes clients 1 and 2, handles the second and stops. m_nextClient outlives the call, so the
// next one goes on from client 1 and a busy client can't starve the others.
int YNetSession::ServerProcessClients(int n)
{
    if (clients.empty())
        return 0;
    int handled = 0;
    size_t idle = 0;
    do {
        // Checked on every turn because a handled exit packet can shrink the list during the loop.
        // If it empties the list, idle < clients.size() fails and the loop ends.
        if (m_nextClient >= clients.size())
            m_nextClient = 0;
        if (ServerProcessClient(m_nextClient)) {
            handled = 1;
            --n;
            idle = 0;
        } else {
            ++idle;
        }
        ++m_nextClient;
    } while (n >= 1 && idle < clients.size());
    return handled;
}

int YNetSession::ServerProcessClient(size_t index)
{
    if (index >= clients.size())
        return 0;
    YNetClient* c = clients[index].get();
    YNetLink& link = c->link;
    while (link.transport && link.transport->IsReadable(link.socket)) {
        YNetAddress from;
        const int n = link.transport->ReceivePacket(link.socket, m_packet, &from);
        if (n <= 0 || !m_packet.Validate(n))
            continue;
        // Only the connection's own peer and sender are heard.
        if (link.transport->CompareAddress(from, link.peer) != 0)
            continue;
        const uint8_t type = m_packet.ReadByte();
        if (m_packet.ReadInt() != c->sessionId)
            continue;
        // Refused packets and unknown types both lead on to the next waiting packet, so they don't
        // use up the caller's budget.
        const int r = HandleClientPacket(*c, type);
        if (r < 0)
            continue;
        // Return without touching c or link: the handled packet may have been an exit, after which
        // the client is no longer in the list.
        if (r > 0)
            return 1;
    }
    return 0;
}

// Tells the others that a client is gone and drops it. The text and id are copied first, because c
// must not be used once RemoveClient has run; callers must treat their own reference the same way.
void YNetSession::ClientLeft(YNetClient& c, int reason)
{
    const char* english = reason == P_I_CLIENT_EXIT           ? "Client %s exited the game"
                          : reason == P_I_CLIENT_DISCONNECTED ? "Client %s disconnected from server"
                                                              : "Client %s initialization error";
    const std::string text = Format(m_host ? m_host->NetText(english) : english, c.name);
    const uint32_t id = c.sessionId;
    NetBeginPacket(m_packet, P_I_CLIENT_EXIT, sessionId);
    YNetClientExit{reason, id, text}.Write(m_packet);
    m_packet.End();
    SetNotice(text);
    RemoveClient(id, reason == P_I_CLIENT_EXIT ? 1 : 0);
    // SetNotice posted only; the built packet is still in the buffer.
    SendPacket(nullptr);
    SendServerData();
    Post(kEvNetPlayersChanged);
    // With the last client gone, a further event tells the way it left: exit, disconnection or
    // initialization error.
    if (clients.empty())
        Post(reason == P_I_CLIENT_EXIT           ? kEvNetLastExited
             : reason == P_I_CLIENT_DISCONNECTED ? kEvNetLastDisconnected
                                                 : kEvNetLastInitError);
}

// Returns 1 for a packet acted on, -1 for one refused and 0 for an unknown type. lastReceive is
// refreshed only after a packet's checks have passed, so malformed traffic doesn't keep a silent
// client from timing out.
int YNetSession::HandleClientPacket(YNetClient& c, uint8_t type)
{
    YNetPacket& p = m_packet;
    switch (type) {
    case P_I_CHAT_MSG: {
        YNetChat chat;
        // Trailing bytes are refused because the packet is relayed as raw data, and they would
        // travel along to the other clients.
        if (!chat.Read(p) || p.Remaining() != 0)
            return -1;
        c.link.lastReceive = plat::TimeMs();
        // Relayed unchanged but for the sender, to every other client.
        const uint32_t own = sessionId;
        // Writes the id over bytes 5 to 8, lowest byte first: 0x11223344 becomes 44 33 22 11.
        for (int i = 0; i < 4; ++i)
            p.Data()[5 + i] = static_cast<uint8_t>(own >> (8 * i));
        for (auto& o : clients)
            if (o.get() != &c)
                o->link.Send(p);
        return 1;
    }
    case P_I_CLIENT_KEY: {
        YNetClientKeys keys;
        if (!keys.Read(p))
            return -1;
        // Drops repeated and late steps. The signed difference survives wraparound: after step
        // 0xFFFFFFFE, step 1 gives 3 and is taken, while the reverse gives -3. haveKeyStep lets
        // the first packet pass whatever its step.
        if (c.haveKeyStep && static_cast<int32_t>(keys.step - c.lastKeyStep) <= 0)
            return -1;
        c.link.lastReceive = plat::TimeMs();
        c.haveKeyStep = true;
        c.lastKeyStep = keys.step;
        // A localIndex with no player of this client is skipped, and the other keys in the packet
        // still apply.
        for (const YNetClientKeys::Key& k : keys.keys)
            if (FindPlayer(c.sessionId, k.localIndex) && m_host)
                m_host->ApplyClientControls(c.sessionId, k.localIndex, static_cast<int32_t>(keys.step), k.control);
        return 1;
    }
    case P_Q_CLIENT_GET_POS: {
        YNetValue v;
        if (!v.Read(p))
            return -1;
        c.link.lastReceive = plat::TimeMs();
        if (m_host)
            m_host->RequestPositions(c.sessionId, v.value);
        return 1;
    }
    case P_I_PING:
        c.link.lastReceive = plat::TimeMs();
        return 1;
    case P_I_CLIENT_EXIT:
    case P_I_CLIENT_DISCONNECTED:
    case P_I_INITIALIZATION_ERROR:
        c.link.lastReceive = plat::TimeMs();
        ClientLeft(c, type);
        return 1;
    case P_I_PROPAGATE_STATE: {
        YNetValue v;
        if (!v.Read(p))
            return -1;
        c.link.lastReceive = plat::TimeMs();
        c.playState = std::clamp(v.value, 0, 5);
        UpdateCommonPlayState();
        return 1;
    }
    case P_I_POST_MESSAGE: {
        YNetPostMessage m;
        if (!m.Read(p))
            return -1;
        // A client can ask for a replay and nothing else; the event posted to all is the server's
        // own kEvNetReplay, not the one received.
        if (m.event != kEvNetReplayAsk) {
            YLog("net", "a client's post %u is not one a server takes; dropped", m.event);
            return -1;
        }
        c.link.lastReceive = plat::TimeMs();
        PostMessageToAll(kEvNetReplay, 0, 0);
        return 1;
    }
    case P_I_PLAYER_REMOVED:
    case P_I_PLAYER_ADDED: {
        const bool added = type == P_I_PLAYER_ADDED;
        YNetPlayerChange ch;
        // A client may change its own players only, so a foreign sessionId is refused.
        if (!ch.Read(p, added) || ch.sessionId != c.sessionId)
            return -1;
        const bool known = FindPlayer(ch.sessionId, ch.localIndex) != nullptr;
        // Adding a player already in the list only updates its record, so it is allowed even when
        // the session is full.
        if (added && !known && static_cast<int>(players.size()) >= maxPlayers)
            return -1;
        c.link.lastReceive = plat::TimeMs();
        if (added) {
            YNetPlayerInfo* r = FindPlayer(ch.sessionId, ch.localIndex);
            if (!r) {
                std::unique_ptr<YNetPlayerInfo> fresh = TakeSparePlayer(ch.sessionId, ch.localIndex);
                if (!fresh)
                    fresh = std::make_unique<YNetPlayerInfo>();
                players.push_back(std::move(fresh));
                r = players.back().get();
            }
            // As in HandleConnect, the car pointer must survive the assignment of the received
            // record.
            YCar* car = r->car;
            *r = ch.record;
            r->car = car;
        } else {
            RemovePlayer(ch.sessionId, ch.localIndex);
        }
        // Forwarded with the server's id to every other computer.
        for (int i = 0; i < 4; ++i)
            p.Data()[5 + i] = static_cast<uint8_t>(sessionId >> (8 * i));
        for (auto& o : clients)
            if (o->sessionId != ch.sessionId)
                o->link.Send(p);
        Post(kEvNetPlayersChanged);
        if (added && m_host && m_host->RaceRunning())
            m_host->CreateNetworkPlayerCars();
        return 1;
    }
    default:
        return 0;
    }
}

// Measures each client's silence, copies it to that client's players, and then either pings or
// drops. Clients are gathered in timedOut first, because removing them inside the loop would
// change the list being walked.
int YNetSession::ServerKeepalive()
{
    if (clients.empty())
        return 0;
    const uint32_t now = plat::TimeMs();
    std::vector<YNetClient*> timedOut;
    for (auto& c : clients) {
        // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to
        // 0x100 it gives 0x200, or 512 ms.
        const uint32_t silence = now - c->link.lastReceive;
        for (auto& p : players)
            if (p->sessionId == c->sessionId)
                p->silence = silence;
        if (static_cast<int32_t>(silence) > silenceTimeout)
            timedOut.push_back(c.get());
    }
    // Pings go out only on a call that drops nobody, and to a given client more than 1000 ms after
    // its lastPing.
    if (timedOut.empty()) {
        for (auto& c : clients)
            if (now - c->link.lastPing > 1000) {
                c->link.lastPing = now;
                NetBeginPacket(m_packet, P_I_PING, sessionId);
                m_packet.End();
                c->link.Send(m_packet);
            }
        return 1;
    }
    for (size_t i = timedOut.size(); i-- > 0;) {
        YNetClient& c = *timedOut[i];
        const char* english = "Client %s disconnected from server";
        const std::string text = Format(m_host ? m_host->NetText(english) : english, c.name);
        YLog("net", "client \"%s\" dropped after %u ms of silence", c.name.c_str(),
             static_cast<unsigned>(now - c.link.lastReceive));
        SetNotice(text);
        // This goes over the client's own link and so must be sent before RemoveClient. The exit
        // notice for the others is built in the same buffer afterwards and sent once the client is
        // removed.
        NetBeginPacket(m_packet, P_I_SERVER_DISCONNECTED, sessionId);
        YNetServerDisconnected{c.sessionId, text}.Write(m_packet);
        m_packet.End();
        c.link.Send(m_packet);
        // Copied now because c must not be read after the removal below.
        const uint32_t id = c.sessionId;
        NetBeginPacket(m_packet, P_I_CLIENT_EXIT, sessionId);
        YNetClientExit{P_I_CLIENT_DISCONNECTED, id, text}.Write(m_packet);
        m_packet.End();
        RemoveClient(id, 0);
        SendPacket(nullptr);
    }
    SendServerData();
    Post(kEvNetPlayersChanged);
    if (clients.empty())
        Post(kEvNetLastTimedOut);
    // After a drop, 1 means that more than one player is left, the server's own included.
    return players.size() > 1 ? 1 : 0;
}
