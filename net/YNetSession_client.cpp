/*
 * Takes this computer through joining, following and leaving a server, and keeps the list of
 * servers found by browsing. Connect opens a join socket, each ConnectStep sends the request and
 * reads the answers, and HandleAccept turns that socket into serverLink. From then on
 * ClientReceive feeds datagrams to HandleServerPacket while ClientKeepalive watches for silence;
 * Disconnect undoes either stage. Building and receiving share m_packet, so a payload must be
 * copied out before anything is sent. chosenServer points into the servers list, so an entry may
 * be erased only after a join to it has ended.
 */
#include "net/YNetSession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "platform/PlatTime.h"

// Prepares the join but sends nothing: the request goes out in ConnectStep. An index outside the
// list gives no chosen server, hence no transport and no socket, and ends in JoinFailed like a
// socket that could not be created.
void YNetSession::Connect()
{
    if (joined)
        return;
    ClearPlayers();
    serverLink.lastReceive = plat::TimeMs();
    // Must be set before JoinFailed can run: Disconnect returns early while joined is 0 and would
    // leave the state at kConnecting.
    joined = 1;
    state = kConnecting;
    // A plain pointer to an entry the list owns. It survives growth of the vector, because the
    // entries are held by unique_ptr, but not the erasure of its own entry.
    chosenServer = chosenServerIndex >= 0 && static_cast<size_t>(chosenServerIndex) < servers.size()
                       ? servers[static_cast<size_t>(chosenServerIndex)].get()
                       : nullptr;
    joinTransport = chosenServer ? chosenServer->transport : nullptr;
    if (joinSocket < 0 && joinTransport)
        joinSocket = joinTransport->CreateSocket(0);
    if (joinSocket < 0)
        JoinFailed();
    else
        joinStart = plat::TimeMs();
}

// Replaces the server list with a single entry made from the address and then takes the ordinary
// join path with index 0. The entry's serverSessionId stays 0 until HandleAccept learns the real
// one.
void YNetSession::ConnectToAddress(const YNetAddress& address)
{
    auto e = std::make_unique<YNetServerEntry>();
    e->transport = &m_udp;
    e->address = address;
    e->addressText = m_udp.AddressText(address);
    e->sessionName = "UNNAMED";
    e->lastSeen = plat::TimeMs();
    // Without this mark BrowseTransport would drop the entry, and fail the join, once lastSeen is
    // older than silenceTimeout; the join is bounded by joinTimeout instead.
    e->named = true;
    servers.clear();
    servers.push_back(std::move(e));
    chosenServerIndex = 0;
    Connect();
}

void YNetSession::JoinFailed()
{
    Post(kEvNetJoinFailed);
    // Cleared here as well because Disconnect leaves it untouched when nothing is joined.
    chosenServer = nullptr;
    Disconnect();
}

// Works for a running join and for an established link. During a join the link has no socket, so
// the exit packet goes nowhere and only joinSocket is closed; after an accept joinSocket is -1 and
// the link closes the socket it took over.
void YNetSession::Disconnect()
{
    RemoveEvents(kEvNetReconnectAnswer);
    if (!joined)
        return;
    if (joinTransport && joinSocket >= 0)
        joinTransport->CloseSocket(joinSocket);
    joinSocket = -1;
    joinTransport = nullptr;
    chosenServer = nullptr;
    NetBeginPacket(m_packet, P_I_CLIENT_EXIT, sessionId);
    m_packet.End();
    // The exit has to go out before Close, which clears the socket and the peer it is sent to.
    serverLink.Send(m_packet);
    serverLink.Close();
    joined = 0;
    state = kIdle;
    ClearPlayers();
}

// One turn of the join, meant to be repeated: every call sends the whole request again, so a lost
// datagram costs one turn, and then reads what has arrived. Once chosenServer is null the join is
// over and further calls do nothing.
void YNetSession::ConnectStep()
{
    if (!chosenServer)
        return;
    if (!joinTransport || !joinTransport->IsOpen()) {
        Post(kEvNetJoinFailed);
        chosenServer = nullptr;
        Disconnect();
        return;
    }
    YNetConnectRequest req;
    req.matchText = kMatchText;
    // At least one player is announced even if the host reports none: a count of 0 becomes 1, and
    // a count above kNetMaxLocalPlayers is cut to it.
    const int localCount = m_host ? std::clamp(m_host->LocalPlayerCount(), 1, kNetMaxLocalPlayers) : 1;
    for (int slot = 0; slot < localCount; ++slot) {
        YNetPlayerEntry e;
        e.sessionId = sessionId;
        e.localIndex = slot;
        FillLocalPlayer(e.record, slot);
        const YNetLocalPlayer lp = m_host ? m_host->LocalPlayer(slot) : YNetLocalPlayer{};
        e.record.rank = lp.rank;
        e.record.carIndex = lp.car;
        e.record.carVariant = lp.carVariant;
        req.players.push_back(std::move(e));
    }
    req.sessionName = sessionName;
    req.localPlayState = localPlayState;
    NetBeginPacket(m_packet, P_Q_CONNECT, sessionId);
    req.Write(m_packet);
    m_packet.End();
    joinTransport->SendPacket(joinSocket, m_packet, chosenServer->address);

    // The answers: only from the chosen server's host (its new connection
    // socket has another port).
    while (chosenServer && joinTransport->IsReadable(joinSocket)) {
        YNetAddress from;
        const int n = joinTransport->ReceivePacket(joinSocket, m_packet, &from);
        // A negative comparison means another host. A positive one, same host but another port, is
        // let through here, unlike in ClientReceive, which wants the exact peer.
        if (n <= 0 || !m_packet.Validate(n) || joinTransport->CompareAddress(from, chosenServer->address) < 0)
            continue;
        const uint8_t type = m_packet.ReadByte();
        const uint32_t sender = m_packet.ReadInt();
        if (sender == sessionId)
            continue;
        if (type == P_A_ACCEPT) {
            // A malformed accept returns with chosenServer still set, so the join goes on with the
            // next step.
            HandleAccept(from);
            return;
        }
        if (type == P_A_REJECT) {
            YNetText reason;
            // An unreadable rejection is skipped and does not end the join; a later answer or the
            // timeout decides.
            if (!reason.Read(m_packet, kNetNoticeChars))
                continue;
            notice = reason.text;
            Post(kEvNetRejected);
            chosenServer = nullptr;
            Disconnect();
            return;
        }
        // The chat history follows an accept; anything else ends the join.
        if (type == P_I_CHAT_MSG)
            continue;
        JoinFailed();
        return;
    }
    // The signed difference stays right when the millisecond counter wraps. With the default 2000,
    // a join at 2000 ms still runs and one at 2001 ms fails.
    if (chosenServer && static_cast<int32_t>(plat::TimeMs() - joinStart) > joinTimeout) {
        Post(kEvNetJoinFailed);
        chosenServer = nullptr;
        Disconnect();
    }
}

// Turns the join into a connection. The accept is read completely before any field changes, so a
// bad one leaves the join as it was.
void YNetSession::HandleAccept(const YNetAddress& from)
{
    const uint32_t sender = m_packet.Sender();
    YNetAccept acc;
    if (!acc.Read(m_packet))
        return;
    // Lets later server data find this entry by id, which matters for a server named by address,
    // whose id was 0 until now.
    chosenServer->serverSessionId = sender;
    serverSessionId = sender;
    secondSeed = acc.secondSeed;
    serverLink.Init();
    serverLink.transport = joinTransport;
    serverLink.socket = joinSocket;
    if (joinTransport->GetLocalAddress(joinSocket, &serverLink.local) == 0)
        serverLink.localPort = joinTransport->GetPort(serverLink.local);
    // The peer is the address the accept came from, not the one the request went to, since the
    // server answers from a new socket for this client.
    serverLink.peer = from;
    serverLink.connected = 1;
    // Init left both times at 0; without a fresh receive time the first ClientKeepalive could take
    // the new link for a silent one.
    serverLink.lastReceive = serverLink.lastPing = plat::TimeMs();
    playState = std::clamp(acc.serverPlayState, 0, 5);
    // Catches up with a game already under way, posting only the event of the state reached: local
    // 0 and server 4 gives kEvNetGo without kEvNetStartRace. States 1 and 3 have no event, and a
    // local state that is level or ahead is kept.
    if (playState > localPlayState) {
        localPlayState = playState;
        if (playState == 2)
            Post(kEvNetStartRace);
        else if (playState == 4)
            Post(kEvNetGo);
        else if (playState == 5)
            Post(kEvNetGameOver);
    }
    // The join socket is now the link's.
    chosenServer = nullptr;
    // Otherwise Disconnect would close the same socket twice, once as joinSocket and once through
    // the link.
    joinSocket = -1;
    players.clear();
    for (YNetPlayerEntry& e : acc.players) {
        std::unique_ptr<YNetPlayerInfo> r = TakeSparePlayer(e.sessionId, e.localIndex);
        if (!r)
            r = std::make_unique<YNetPlayerInfo>();
        // The assignment below replaces the whole record, so the car a spare record may still hold
        // is saved and put back. A returning player thus keeps the car.
        YCar* car = r->car;
        *r = e.record;
        r->car = car;
        r->sessionId = e.sessionId;
        r->localIndex = e.localIndex;
        players.push_back(std::move(r));
    }
    SyncLocalPlayers();
    if (!m_host || !m_host->RaceRunning()) {
        Post(kEvNetPlayersChanged);
        Post(kEvNetPoll);
    }
    state = kClient;
    YLog("net", "joined the server in %d ms", static_cast<int>(plat::TimeMs() - joinStart));
}

// Reads until a packet type the caller must see itself, returning 1 with that type, or until
// nothing is waiting, returning 0. On a 1 the packet stays in m_packet for the caller, so it must
// be used before the next send or receive.
int YNetSession::ClientReceive(int* outType)
{
    if (outType)
        *outType = 0;
    const uint32_t now = plat::TimeMs();
    while (serverLink.connected && serverLink.transport && serverLink.transport->IsReadable(serverLink.socket)) {
        YNetAddress from;
        const int n = serverLink.transport->ReceivePacket(serverLink.socket, m_packet, &from);
        if (n <= 0 || !m_packet.Validate(n))
            continue;
        if (serverLink.transport->CompareAddress(from, serverLink.peer) != 0)
            continue;
        const uint8_t type = m_packet.ReadByte();
        if (m_packet.ReadInt() != serverSessionId)
            continue;
        const int r = HandleServerPacket(type);
        // A dropped datagram skips the time update below, so a stream of bad ones cannot hide that
        // the server went silent.
        if (r < 0)
            continue;
        serverLink.lastReceive = now;
        if (r > 0) {
            if (outType)
                *outType = type;
            return 1;
        }
    }
    return 0;
}

// Checks the update against the local race before handing it on; false makes the caller drop the
// datagram. Game mode 0 takes the pick form and requires exactly the local number of pick items,
// while the car list may be shorter than the local one but not longer.
bool YNetSession::ApplyLevelUpdate(const YNetLevelUpdate& u)
{
    if (!m_host)
        return false;
    const bool pickRace = m_host->GameMode() == 0;
    if (u.pickForm != pickRace)
        return false;
    if (u.pickForm && static_cast<int>(u.pickStates.size()) != m_host->PickItemCount())
        return false;
    if (static_cast<int>(u.cars.size()) > m_host->RaceCarCount())
        return false;
    // Clamped in a copy because the argument is const: a damage of 1.5 becomes 1.0 and a status of
    // 0 becomes 1.
    YNetLevelUpdate clamped = u;
    for (YNetLevelUpdate::Car& c : clamped.cars) {
        c.damage = std::clamp(c.damage, 0.0f, 1.0f);
        c.status = static_cast<uint8_t>(std::clamp<int>(c.status, 1, 5));
    }
    m_host->ApplyLevelUpdate(clamped);
    return true;
}

// Each case that carries data reads it into a local value and returns -1 before changing anything
// if that fails. Cases that call Disconnect rely on this, since it builds its exit packet in the
// same buffer.
int YNetSession::HandleServerPacket(uint8_t type)
{
    YNetPacket& p = m_packet;
    switch (type) {
    case P_I_UPDATE_SERVER_DATA: {
        YNetServerData d;
        if (!d.Read(p))
            return -1;
        serverName = d.serverName;
        missionIndex = d.missionIndex;
        rules = d.rules;
        rules.Clamp();
        options = d.options;
        // Of the first four options only 0 and 1, the level and its variant, are taken from the
        // server; 2 and 3 are held at 0.
        options.v[2] = options.v[3] = 0;
        for (auto& e : servers)
            if (e->serverSessionId == serverSessionId)
                e->playerCount = std::clamp(d.playerCount, 0, kNetMaxPlayers);
        Post(kEvNetSettingsChanged);
        return 0;
    }
    case P_I_NEW_PLAYERS_CONNECTED: {
        YNetNewPlayers np;
        if (!np.Read(p) || np.sessionId == sessionId)
            return -1;
        // New players are counted before any is added, so a packet that would exceed the limit is
        // dropped whole. Three entries of which one is already known count as 2.
        int fresh = 0;
        for (const YNetPlayerEntry& e : np.players)
            fresh += FindPlayer(e.sessionId, e.localIndex) ? 0 : 1;
        if (static_cast<int>(players.size()) + fresh > kNetMaxPlayers)
            return -1;
        for (const YNetPlayerEntry& e : np.players) {
            YNetPlayerInfo* r = FindPlayer(e.sessionId, e.localIndex);
            if (!r) {
                std::unique_ptr<YNetPlayerInfo> s = TakeSparePlayer(e.sessionId, e.localIndex);
                if (!s)
                    s = std::make_unique<YNetPlayerInfo>();
                players.push_back(std::move(s));
                r = players.back().get();
            }
            YCar* car = r->car;
            *r = e.record;
            r->car = car;
        }
        SetNotice(np.notice);
        Post(kEvNetPlayersChanged);
        return 0;
    }
    case P_I_CHAT_MSG:
    case P_I_PING:
        return 0;
    case P_A_SERVER_POSITION: {
        // Checked here, read by the race.
        const int at = p.ReadPosition();
        YNetStateBlock b;
        if (!b.Read(p))
            return -1;
        // Rewinds to the start of the block the check has just consumed, so that the race can read
        // it from the same buffer.
        p.SetReadPosition(at);
        return 1;
    }
    case P_A_SERVER_NODE_POSITION: {
        YNetStateBlock b;
        return b.Read(p) ? 0 : -1;
    }
    case P_I_SERVER_SOUND:
        return 1;
    case P_I_SERVER_EXIT: {
        YNetText t;
        if (!t.Read(p, kNetNameChars))
            return -1;
        YLog("net", "the server closed the game");
        Disconnect();
        Post(kEvNetPlayersChanged);
        Post(kEvNetServerClosed);
        return 0;
    }
    case P_I_CLIENT_EXIT: {
        YNetClientExit x;
        if (!x.Read(p) || x.sessionId == sessionId || x.sessionId == serverSessionId)
            return -1;
        // Runs backwards because detaching a record shifts those behind it; one computer may have
        // several players.
        for (size_t i = players.size(); i-- > 0;) {
            if (players[i]->sessionId != x.sessionId)
                continue;
            std::unique_ptr<YNetPlayerInfo> r = DetachPlayer(i);
            // A player who left on purpose loses the record, and the car leaves the game. After
            // any other reason the record is kept as a spare, car included, for TakeSparePlayer to
            // find if the player comes back.
            if (x.reason == P_I_CLIENT_EXIT) {
                if (r->car && m_host)
                    m_host->TakeCarOutOfGame(r->car);
            } else {
                AddSparePlayer(std::move(r));
            }
        }
        SetNotice(x.notice);
        Post(kEvNetPlayersChanged);
        return 0;
    }
    case P_I_SERVER_DISCONNECTED: {
        YNetServerDisconnected d;
        if (!d.Read(p))
            return -1;
        // The same message tells a client of its own removal and of another's. For another client
        // only the notice is set here.
        if (d.sessionId == sessionId) {
            YLog("net", "the server dropped this computer: %s", d.notice.c_str());
            Disconnect();
            Post(kEvNetServerLost);
            Post(kEvNetPlayersChanged);
        } else {
            SetNotice(d.notice);
            Post(kEvNetPlayersChanged);
        }
        return 0;
    }
    case P_I_PROPAGATE_STATE: {
        YNetValue v;
        if (!v.Read(p))
            return -1;
        const int32_t s = std::clamp(v.value, 0, 5);
        // The server sends every change twice: the repeat changes nothing.
        const bool changed = s != playState;
        // The local state follows the server even on a repeat, so a value set locally in between
        // is overwritten. Events come only with a change: 2 to 3 posts nothing, 3 to 4 posts
        // kEvNetGo.
        localPlayState = playState = s;
        if (!changed)
            return 0;
        if (s == 2)
            Post(kEvNetStartRace);
        else if (s == 4)
            Post(kEvNetGo);
        else if (s == 5)
            Post(kEvNetGameOver);
        return 0;
    }
    case P_I_INITIALIZATION_ERROR: {
        YNetValue v;
        if (!v.Read(p))
            return -1;
        Disconnect();
        Post(kEvNetPlayersChanged);
        Post(kEvNetServerInitError);
        return 0;
    }
    case P_I_POST_MESSAGE: {
        YNetPostMessage m;
        if (!m.Read(p))
            return -1;
        if (!IsAllowedPost(m.event)) {
            YLog("net", "the server's post %u is not one a client obeys; dropped", m.event);
            return -1;
        }
        Post(m.event, m.value1, m.value2);
        return 0;
    }
    case P_I_PLAYER_REMOVED:
    case P_I_PLAYER_ADDED: {
        const bool added = type == P_I_PLAYER_ADDED;
        YNetPlayerChange ch;
        // The flag tells Read which of the two layouts to expect, as only an addition uses a
        // record. Changes to this computer's own players are dropped.
        if (!ch.Read(p, added) || ch.sessionId == sessionId)
            return -1;
        if (added) {
            YNetPlayerInfo* r = FindPlayer(ch.sessionId, ch.localIndex);
            if (!r) {
                if (static_cast<int>(players.size()) >= kNetMaxPlayers)
                    return -1;
                std::unique_ptr<YNetPlayerInfo> s = TakeSparePlayer(ch.sessionId, ch.localIndex);
                if (!s)
                    s = std::make_unique<YNetPlayerInfo>();
                players.push_back(std::move(s));
                r = players.back().get();
            }
            YCar* car = r->car;
            *r = ch.record;
            r->car = car;
        } else {
            RemovePlayer(ch.sessionId, ch.localIndex);
        }
        Post(kEvNetPlayersChanged);
        return 0;
    }
    case P_I_UPDATE_LEVEL: {
        YNetLevelUpdate u;
        if (!u.Read(p) || !ApplyLevelUpdate(u))
            return -1;
        return 0;
    }
    // Unknown types are ignored but still count as a sign of life, because 0 lets ClientReceive
    // update the receive time.
    default:
        return 0;
    }
}

// Returns 1 while the link stands, 0 when there is none or it has just been given up. The silence
// test comes first, so no ping goes to a server already considered lost.
int YNetSession::ClientKeepalive()
{
    if (!serverLink.connected)
        return 0;
    const uint32_t now = plat::TimeMs();
    if (static_cast<int32_t>(now - serverLink.lastReceive) > silenceTimeout) {
        YLog("net", "the server was silent for %u ms; disconnected",
             static_cast<unsigned>(now - serverLink.lastReceive));
        NetBeginPacket(m_packet, P_I_CLIENT_DISCONNECTED, sessionId);
        m_packet.End();
        // Sent while the link still has its socket; Disconnect below closes it.
        serverLink.Send(m_packet);
        Post(kEvNetServerSilent);
        Post(kEvNetPlayersChanged);
        Post(kEvNetServerLost);
        Disconnect();
        return 0;
    }
    if (now - serverLink.lastPing >= 1001) {
        serverLink.lastPing = now;
        NetBeginPacket(m_packet, P_I_PING, sessionId);
        m_packet.End();
        serverLink.Send(m_packet);
    }
    return 1;
}

// ---- browsing

int YNetSession::BrowseReceive()
{
    bool changed = false;
    // The call stands before the || so that it runs whatever changed already holds; the other way
    // round, a change on one transport would skip the next.
    if (m_udp.IsOpen())
        changed = BrowseTransport(m_udp) || changed;
    if (m_ipx.IsOpen())
        changed = BrowseTransport(m_ipx) || changed;
    return changed ? 1 : 0;
}

// Alters the name until no other entry has it. A second "Race" becomes "Race 0", and if that is
// taken too, "Race 1". A name of 15 or more characters does not grow but has its last character
// stepped up; an empty one becomes "0".
void YNetSession::MakeSessionNameUnique(YNetServerEntry& e)
{
    for (size_t i = 0; i < servers.size(); ++i) {
        if (servers[i].get() == &e || servers[i]->sessionName != e.sessionName)
            continue;
        if (e.sessionName.size() < 15 && !e.sessionName.empty() && e.sessionName.back() > '9')
            e.sessionName += " 0";
        else if (!e.sessionName.empty() && e.sessionName.back() < 127)
            e.sessionName.back() = static_cast<char>(e.sessionName.back() + 1);
        else
            e.sessionName += "0";
        // Gives up once the name is longer than allowed, even if it might still clash.
        if (e.sessionName.size() > kNetNameChars)
            return;
        // The loop's increment wraps this to 0, so the new name is compared with the whole list
        // again; it may equal an entry already passed.
        i = static_cast<size_t>(-1);
    }
}

bool YNetSession::BrowseTransport(YNetTransport& t)
{
    const uint32_t now = plat::TimeMs();
    if (&t == &m_udp)
        m_udp.ResolveLocalHost();
    YNetAddress mainAddr;
    const bool haveMain = t.GetLocalAddress(t.MainSocket(), &mainAddr) == 0;
    // A server on this computer (same host, any port) is never listed.
    auto fromHere = [&](const YNetAddress& from) {
        return (haveMain && t.CompareAddress(from, mainAddr) >= 0) ||
               (from.family == YNetAddress::kFamilyIpv4 && from.ip == 0x7F000001u);
    };
    bool changed = false;
    // Queries go out at most once per interval while replies are read on every pass. The query
    // must be sent before the loop below, which receives into the same packet buffer.
    if (static_cast<int32_t>(now - t.lastQuery) > queryInterval) {
        t.lastQuery = now;
        NetBeginPacket(m_packet, P_Q_SERVER_INFO, sessionId);
        YNetServerQuery{kMatchText}.Write(m_packet);
        m_packet.End();
        t.BroadcastPacket(t.MainSocket(), m_packet);
    }
    while (t.IsReadable(t.MainSocket())) {
        YNetAddress from;
        const int n = t.ReceivePacket(t.MainSocket(), m_packet, &from);
        if (n <= 0 || fromHere(from) || !m_packet.Validate(n))
            continue;
        const uint8_t type = m_packet.ReadByte();
        const uint32_t sender = m_packet.ReadInt();
        if (sender == sessionId)
            continue;
        YNetServerEntry* e = FindServer(sender);
        if (type != P_A_SERVER_INFO)
            continue;
        YNetServerInfo info;
        if (!info.Read(m_packet))
            continue;
        // The server is the datagram's source host; its text gives at most
        // the port.
        YNetAddress addr = from;
        const size_t colon = info.addressText.rfind(':');
        if (colon != std::string::npos) {
            char* end = nullptr;
            const long pt = std::strtol(info.addressText.c_str() + colon + 1, &end, 10);
            // A text ending in ":27461" sets that port. ":0", ":70000" and ":12x" fail the test
            // and leave the port the datagram came from.
            if (end && *end == 0 && pt > 0 && pt <= 0xFFFF)
                addr.port = static_cast<uint16_t>(pt);
        }
        if (!e) {
            if (static_cast<int>(servers.size()) >= kNetMaxServers)
                continue;
            servers.push_back(std::make_unique<YNetServerEntry>());
            e = servers.back().get();
            e->serverSessionId = sender;
            e->transport = &t;
            // The name is taken only when the entry is created; later replies leave it alone, so
            // the change made for uniqueness lasts.
            e->sessionName = info.sessionName;
            MakeSessionNameUnique(*e);
            changed = true;
        } else if (t.CompareAddress(e->address, addr) < 0) {
            // Another host answering with a known id is not that server.
            continue;
        }
        // Clamped before the comparison because the stored rules are clamped too; otherwise an
        // out-of-range rule would look like a change with every reply.
        info.rules.Clamp();
        const bool differs = e->serverName != info.serverName || e->missionIndex != info.missionIndex ||
                             std::memcmp(&e->rules, &info.rules, sizeof info.rules) != 0 ||
                             std::memcmp(e->options.v, info.options.v, sizeof info.options.v) != 0 ||
                             e->playerCount != info.playerCount || e->maxPlayers != info.maxPlayers;
        e->serverName = info.serverName;
        e->missionIndex = info.missionIndex;
        e->rules = info.rules;
        e->options = info.options;
        e->playerCount = std::clamp(info.playerCount, 0, kNetMaxPlayers);
        e->maxPlayers = std::clamp(info.maxPlayers, 0, kNetMaxPlayers);
        e->hostPlayerName = info.hostPlayerName;
        e->address = addr;
        e->addressText = t.AddressText(addr);
        e->lastSeen = now;
        changed = changed || differs;
    }
    // Backwards, so that an erased entry does not make the loop skip its neighbour.
    for (size_t i = servers.size(); i-- > 0;) {
        YNetServerEntry* e = servers[i].get();
        if (e->transport != &t || static_cast<int32_t>(now - e->lastSeen) <= silenceTimeout)
            continue;
        if (e->named && e == chosenServer)
            continue;
        // The join must end before the entry is erased: JoinFailed clears chosenServer, which
        // would otherwise point to a destroyed entry.
        if (e == chosenServer)
            JoinFailed();
        servers.erase(servers.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    const int listen = t.ListeningSocket();
    while (listen >= 0 && t.IsReadable(listen)) {
        YNetAddress from;
        const int n = t.ReceivePacket(listen, m_packet, &from);
        if (n <= 0 || fromHere(from) || !m_packet.Validate(n))
            continue;
        // Both values are read only to move on to the payload; HandleServerNotice gets them again
        // through Type and Sender.
        m_packet.ReadByte();
        m_packet.ReadInt();
        const int r = HandleServerNotice(t, from);
        if (r > 0)
            return true;
        if (r == 0)
            changed = true;
    }
    return changed;
}

// Handles a notice from a listed server: 1 when the server left and its entry is gone, 0 when the
// entry was updated, -1 when the list has nothing new to show.
int YNetSession::HandleServerNotice(YNetTransport& t, const YNetAddress& from)
{
    const int index = FindServerIndex(m_packet.Sender());
    if (index < 0)
        return -1;
    YNetServerEntry* e = servers[static_cast<size_t>(index)].get();
    // Only that server's host is heard about it.
    if (t.CompareAddress(e->address, from) < 0)
        return -1;
    const uint8_t type = m_packet.Type();
    if (type == P_I_UPDATE_SERVER_DATA) {
        YNetServerData d;
        if (!d.Read(m_packet))
            return -1;
        e->lastSeen = plat::TimeMs();
        e->serverName = d.serverName;
        e->missionIndex = d.missionIndex;
        e->rules = d.rules;
        e->rules.Clamp();
        e->options = d.options;
        e->playerCount = std::clamp(d.playerCount, 0, kNetMaxPlayers);
        return 0;
    }
    if (type == P_I_SERVER_EXIT) {
        YNetText text;
        if (!text.Read(m_packet, kNetNameChars))
            return -1;
        // The text is already read, so Disconnect may reuse the packet buffer, and the join ends
        // while its entry still exists.
        if (e == chosenServer)
            JoinFailed();
        servers.erase(servers.begin() + index);
        return 1;
    }
    // Any other type from the right host only proves the server is alive: it delays the expiry but
    // is not reported as a change.
    e->lastSeen = plat::TimeMs();
    return -1;
}
