/*
 * Keeps one computer's side of a network game: its role (local, client or server), the players,
 * clients and known servers, and the play state shared by the computers. Messages are built in the
 * one buffer m_packet and passed to SendPacket, which picks the receivers by role, so a packet has
 * to be sent before the next is begun. Players and clients that drop out move to bounded spare
 * lists, from which a returning one is taken back. ReadConfig belongs before StartNetwork, which
 * hands the port to the transports; Reset undoes StartNetwork. Update does one pass: it receives,
 * then keeps the connections alive.
 */
#include "net/YNetSession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "platform/PlatSocket.h"
#include "platform/PlatTime.h"

namespace {

// The ids that IsAllowedPost accepts. SendPostMessage does not consult the list, so an id missing
// here is still sent.
constexpr uint32_t kAllowedPosts[] = {3210, 3279, 3280, 3281, kEvNetStarted, 3366, kEvNetReplay};

}  // namespace

// Ends with Init, so a caller that still needs the peer address copies it first, as AddSpareClient
// does.
void YNetLink::Close()
{
    if (transport && socket >= 0)
        transport->CloseSocket(socket);
    Init();
}

int YNetLink::Send(const YNetPacket& p)
{
    // A link without a transport or socket sends nothing and returns 0, so the loops over the
    // clients need no check of their own.
    if (!transport || socket < 0)
        return 0;
    return transport->SendPacket(socket, p, peer);
}

bool YNetSession::IsAllowedPost(uint32_t event)
{
    return std::find(std::begin(kAllowedPosts), std::end(kAllowedPosts), event) != std::end(kAllowedPosts);
}

// Counts the unbroken run of states equal to 2 from the start, within the first 100 entries; each
// nine give one rank, up to 6. A run of 20 gives 20 / 9 = 2. If the fifth state is not 2, the run
// is 4 and the rank 0, whatever follows.
int32_t YNetSession::RankFromMissionStates(const int32_t* states, int count)
{
    int passed = 0;
    for (int i = 0; i < std::min(count, 100) && states[i] == 2; ++i)
        ++passed;
    return std::min(passed / 9, 6);
}

YNetSession::YNetSession(YNetHost* host) : m_host(host)
{
    m_udp.SetGamePort(port);
    m_ipx.SetGamePort(port);
    // The id is drawn before ResetFields, which copies it into serverSessionId.
    DrawSessionId();
    ResetFields();
    Reseed();
    // The session's name is this computer's until one is chosen.
    const std::string computer = plat::HostName();
    if (!computer.empty())
        sessionName = computer.substr(0, kNetNameChars);
}

YNetSession::~YNetSession()
{
    Reset();
    // Reset returns at once when the network is not started, so the link and the lists are cleared
    // here in either case.
    serverLink.Close();
    servers.clear();
    spareClients.clear();
    clients.clear();
    sparePlayers.clear();
    players.clear();
}

uint32_t YNetSession::DrawRandom()
{
    uint32_t r = 0;
    // Without system randomness, the calendar time, the process id and the millisecond clock still
    // vary the result between runs.
    if (!plat::SystemRandomBytes(&r, sizeof r))
        r = static_cast<uint32_t>(plat::CalendarSeconds()) * 2654435761u;
    return r ^ (plat::ProcessId() * 0x9E3779B9u) ^ plat::TimeMs();
}

void YNetSession::DrawSessionId()
{
    // Zero is drawn again, so a session id is never 0.
    do
        sessionId = DrawRandom();
    while (sessionId == 0);
    // The server's id follows the new one only while this computer is neither server nor client;
    // in a game it stays as it was.
    if (!isServer && state != kClient)
        serverSessionId = sessionId;
}

void YNetSession::Reseed() { secondSeed = DrawRandom(); }

// Forgets the join socket without closing it, so a caller that has one open closes it first, as
// Reset does.
void YNetSession::ResetFields()
{
    started = 0;
    isServer = 0;
    joined = 0;
    lastLevelUpdate = 0;
    chosenServer = nullptr;
    joinTransport = nullptr;
    joinSocket = -1;
    serverSessionId = sessionId;
    state = kLocal;
    notice.clear();
}

void YNetSession::ReadConfig(YConfig* config)
{
    if (!config)
        return;
    const int32_t p = config->GetInt("net", "port", kDefaultPort);
    // A port outside 1..65535 becomes the default; the cast alone would turn 70000 into 4464. Only
    // the field changes here, and the transports get it in StartNetwork.
    port = p > 0 && p <= 0xFFFF ? static_cast<uint16_t>(p) : kDefaultPort;
    const char* bind = config->GetString("net", "bindAddress", "");
    uint32_t ip = 0;
    if (bind && *bind && !plat::ParseNumericIpv4(bind, &ip))
        YLog("net", "\"net\"/\"bindAddress\" %s is not a dotted address; binding to any address", bind);
    m_udp.SetBindAddress(ip);
    const char* name = config->GetString("net", "name", "");
    if (name && *name)
        sessionName.assign(name, std::min<size_t>(std::strlen(name), kNetNameChars));
    smooth.Load(*config);
}

bool YNetSession::StartNetwork()
{
    m_udp.SetGamePort(port);
    m_ipx.SetGamePort(port);
    m_udp.Open();
    m_ipx.Open();
    // Set even when a transport fails to open, so that Reset does not return early and closes
    // whatever did open.
    started = 1;
    if (!m_udp.IsOpen())
        YLog("net", "the UDP transport cannot open; no network game");
    // UDP alone decides the result; a failure of the other transport does not stop a network game.
    return m_udp.IsOpen();
}

void YNetSession::Listen()
{
    m_udp.SetListening(true);
    m_ipx.SetListening(true);
}

void YNetSession::Reset()
{
    if (!started)
        return;
    // The socket can be closed only through its transport, so this comes before both are
    // forgotten.
    if (joinTransport && joinSocket >= 0)
        joinTransport->CloseSocket(joinSocket);
    // SendPacket drops everything while a server is chosen, so this is cleared before ServerExit
    // and Disconnect; a packet they send that way would otherwise be lost.
    chosenServer = nullptr;
    joinTransport = nullptr;
    joinSocket = -1;
    m_udp.SetListening(false);
    m_ipx.SetListening(false);
    ServerExit();
    Disconnect();
    servers.clear();
    players.clear();
    sparePlayers.clear();
    clients.clear();
    spareClients.clear();
    m_udp.Close();
    m_ipx.Close();
    started = 0;
    localPlayState = 0;
    playState = 0;
    // Events still queued or timed would otherwise reach a session that has already been reset.
    for (uint32_t id : {kEvNetBrowse, kEvNetResendState, kEvNetConnectStep, kEvNetReconnectA, kEvNetReconnectB,
                        kEvNetReconnectAnswer, kEvNetPoll})
        RemoveEvents(id);
    const std::string keepName = sessionName;
    ResetFields();
    sessionName = keepName;
}

void YNetSession::Post(uint32_t id, uint32_t w, uint32_t l)
{
    if (YEventQueue* q = m_host ? m_host->Events() : nullptr)
        q->Post(id, w, l);
}

// Clears both the waiting events and the timed ones; a delayed kEvNetResendState, for example,
// would still fire if only the first were removed.
void YNetSession::RemoveEvents(uint32_t id)
{
    if (YEventQueue* q = m_host ? m_host->Events() : nullptr) {
        q->RemoveById(id);
        q->RemoveTimedById(id);
    }
}

// Counts the calls of each source in fixed windows. With a limit of 3 and a window of 1000 ms, the
// first three calls answer true and the fourth false; the first call 1000 ms or more after the
// window's start opens a new one at count 1. Refused calls are counted too but do not lengthen the
// window.
bool YNetSession::WithinRate(std::vector<SourceRate>& table, const YNetAddress& from, bool byPort, uint32_t windowMs,
                             int limit)
{
    const uint32_t now = plat::TimeMs();
    for (SourceRate& r : table) {
        // Without byPort, all ports of one host share an entry and so one allowance.
        if (r.ip != from.ip || (byPort && r.port != from.port))
            continue;
        // The unsigned difference stays right when the millisecond clock wraps to 0.
        if (now - r.windowStart >= windowMs) {
            r.windowStart = now;
            r.count = 0;
        }
        return ++r.count <= limit;
    }
    // A bounded table: the oldest window gives way.
    if (table.size() >= 64)
        table.erase(std::min_element(table.begin(), table.end(), [now](const SourceRate& a, const SourceRate& b) {
            // The order is reversed: the greater age counts as the smaller element, so min_element
            // finds the oldest window.
            return now - a.windowStart > now - b.windowStart;
        }));
    table.push_back(SourceRate{from.ip, from.port, now, 1});
    // The first call counts as well, so a limit of 0 refuses it.
    return limit >= 1;
}

// ---- players

int YNetSession::OwnPlayerCount() const
{
    return static_cast<int>(
        std::count_if(players.begin(), players.end(), [this](const auto& p) { return p->sessionId == sessionId; }));
}

// The key is the pair, since one computer can bring two players. The pointer outlives growth of
// the list, because the list holds owning pointers, but not the removal of the record.
YNetPlayerInfo* YNetSession::FindPlayer(uint32_t id, int32_t localIndex)
{
    for (auto& p : players)
        if (p->sessionId == id && p->localIndex == localIndex)
            return p.get();
    return nullptr;
}

YNetClient* YNetSession::FindClient(uint32_t id)
{
    for (auto& c : clients)
        if (c->sessionId == id)
            return c.get();
    return nullptr;
}

int YNetSession::FindServerIndex(uint32_t id) const
{
    for (size_t i = 0; i < servers.size(); ++i)
        if (servers[i]->serverSessionId == id)
            return static_cast<int>(i);
    return -1;
}

YNetServerEntry* YNetSession::FindServer(uint32_t id)
{
    const int i = FindServerIndex(id);
    return i < 0 ? nullptr : servers[static_cast<size_t>(i)].get();
}

// Hands ownership to the caller, or null when no such record is kept. The erase invalidates the
// iterator, so the search ends there.
std::unique_ptr<YNetPlayerInfo> YNetSession::TakeSparePlayer(uint32_t id, int32_t localIndex)
{
    for (auto it = sparePlayers.begin(); it != sparePlayers.end(); ++it)
        if ((*it)->sessionId == id && (*it)->localIndex == localIndex) {
            std::unique_ptr<YNetPlayerInfo> p = std::move(*it);
            sparePlayers.erase(it);
            return p;
        }
    return nullptr;
}

std::unique_ptr<YNetClient> YNetSession::TakeSpareClient(uint32_t id)
{
    for (auto it = spareClients.begin(); it != spareClients.end(); ++it)
        if ((*it)->sessionId == id) {
            std::unique_ptr<YNetClient> c = std::move(*it);
            spareClients.erase(it);
            return c;
        }
    return nullptr;
}

void YNetSession::AddSparePlayer(std::unique_ptr<YNetPlayerInfo> p)
{
    // A record of the same player already kept gives way.
    sparePlayers.erase(
        std::remove_if(sparePlayers.begin(), sparePlayers.end(),
                       [&p](const auto& s) { return s->sessionId == p->sessionId && s->localIndex == p->localIndex; }),
        sparePlayers.end());
    // Records join at the back, so the front one has waited longest. The duplicate went first, so
    // a repeated player does not push out another.
    if (static_cast<int>(sparePlayers.size()) >= kMaxSparePlayers)
        sparePlayers.erase(sparePlayers.begin());
    sparePlayers.push_back(std::move(p));
}

void YNetSession::AddSpareClient(std::unique_ptr<YNetClient> c)
{
    // The peer is kept: a reconnection is heard only from that host.
    const YNetAddress peer = c->link.peer;
    c->link.Close();
    c->link.peer = peer;
    spareClients.erase(std::remove_if(spareClients.begin(), spareClients.end(),
                                      [&c](const auto& s) { return s->sessionId == c->sessionId; }),
                       spareClients.end());
    if (static_cast<int>(spareClients.size()) >= kMaxSpareClients)
        spareClients.erase(spareClients.begin());
    spareClients.push_back(std::move(c));
}

// The index must be valid. Later players move down one place, which is why the loops that detach
// run from the end.
std::unique_ptr<YNetPlayerInfo> YNetSession::DetachPlayer(size_t index)
{
    std::unique_ptr<YNetPlayerInfo> p = std::move(players[index]);
    players.erase(players.begin() + static_cast<std::ptrdiff_t>(index));
    return p;
}

// With exited equal to 1 the client is dropped for good and its players' cars leave the game.
// Otherwise the client and its players go to the spare lists and the cars stay, ready for a
// return. The result is 1 even for an unknown id.
int YNetSession::RemoveClient(uint32_t id, int exited)
{
    for (auto it = clients.begin(); it != clients.end(); ++it) {
        if ((*it)->sessionId != id)
            continue;
        std::unique_ptr<YNetClient> c = std::move(*it);
        clients.erase(it);
        if (exited != 1)
            AddSpareClient(std::move(c));
        break;
    }
    // Runs whether or not a client was found, so players without a client entry are removed too.
    for (size_t i = players.size(); i-- > 0;) {
        if (players[i]->sessionId != id)
            continue;
        std::unique_ptr<YNetPlayerInfo> p = DetachPlayer(i);
        if (exited == 1) {
            if (p->car && m_host)
                m_host->TakeCarOutOfGame(p->car);
        } else {
            AddSparePlayer(std::move(p));
        }
    }
    return 1;
}

// The record goes to the spare list, not away, and its car is left alone.
void YNetSession::RemovePlayer(uint32_t id, int32_t localIndex)
{
    for (size_t i = players.size(); i-- > 0;)
        if (players[i]->sessionId == id && players[i]->localIndex == localIndex)
            AddSparePlayer(DetachPlayer(i));
}

void YNetSession::ClearPlayers()
{
    while (!players.empty())
        AddSparePlayer(DetachPlayer(players.size() - 1));
}

// Fills everything but the rank and the identity. SyncLocalPlayers later compares the car with the
// host's choice and announces a difference.
void YNetSession::FillLocalPlayer(YNetPlayerInfo& r, int slot)
{
    r.sessionName = sessionName;
    r.addressText = m_udp.GetAddressText();
    const YNetLocalPlayer lp = m_host ? m_host->LocalPlayer(slot) : YNetLocalPlayer{};
    r.playerName = lp.name.substr(0, kNetNameChars);
    r.menuStage = options.v[4];
    r.carIndex = options.v[2];
    r.carVariant = options.v[3];
}

// Brings this computer's player records in line with the host in two passes: existing ones are
// removed or updated, then empty slots are filled. Other computers' players are not touched.
void YNetSession::SyncLocalPlayers()
{
    // Without a host, one local player is assumed.
    const int localCount = m_host ? std::clamp(m_host->LocalPlayerCount(), 0, kNetMaxLocalPlayers) : 1;
    auto sendAdded = [this](const YNetPlayerInfo& r) {
        // SendPacket would drop the packet anyway; leaving early also keeps the contents of
        // m_packet.
        if (chosenServer)
            return;
        NetBeginPacket(m_packet, P_I_PLAYER_ADDED, sessionId);
        YNetPlayerChange{r.sessionId, r.localIndex, r}.Write(m_packet, true);
        m_packet.End();
        SendPacket(nullptr);
    };
    for (size_t i = players.size(); i-- > 0;) {
        YNetPlayerInfo& r = *players[i];
        if (r.sessionId != sessionId)
            continue;
        if (r.localIndex >= localCount) {
            NetBeginPacket(m_packet, P_I_PLAYER_REMOVED, sessionId);
            YNetPlayerChange{sessionId, r.localIndex, {}}.Write(m_packet, false);
            m_packet.End();
            SendPacket(nullptr);
            // The packet is written before this, because r no longer belongs to the list once it
            // is detached and may be destroyed later.
            AddSparePlayer(DetachPlayer(i));
            continue;
        }
        const YNetLocalPlayer lp = m_host ? m_host->LocalPlayer(r.localIndex) : YNetLocalPlayer{};
        const std::string name = lp.name.substr(0, kNetNameChars);
        // A record that already matches sends nothing, so frequent calls cost no traffic.
        if (r.menuStage == options.v[4] && r.carIndex == lp.car && r.carVariant == lp.carVariant &&
            r.playerName == name && r.rank == lp.rank)
            continue;
        r.menuStage = options.v[4];
        r.carIndex = lp.car;
        r.carVariant = lp.carVariant;
        r.playerName = name;
        r.rank = lp.rank;
        // A change travels as a player-added packet with the whole record; there is no separate
        // packet for it.
        sendAdded(r);
    }
    for (int slot = 0; slot < localCount; ++slot) {
        if (FindPlayer(sessionId, slot))
            continue;
        // A spare record is preferred, so what FillLocalPlayer leaves alone, such as the rank,
        // survives.
        std::unique_ptr<YNetPlayerInfo> r = TakeSparePlayer(sessionId, slot);
        if (!r)
            r = std::make_unique<YNetPlayerInfo>();
        r->sessionId = sessionId;
        r->localIndex = slot;
        FillLocalPlayer(*r, slot);
        players.push_back(std::move(r));
        sendAdded(*players.back());
    }
}

void YNetSession::SetLocalPlayersFlag(int32_t value)
{
    options.v[4] = value;
    for (auto& p : players)
        if (p->sessionId == sessionId)
            p->menuStage = value;
    // On a server the value travels to the others inside the options of the server data.
    if (state == kServer)
        SendServerData();
    SyncLocalPlayers();
}

void YNetSession::SetNotice(const std::string& text)
{
    // The event carries no text, so a second notice set before the event is handled replaces the
    // first.
    notice = text.substr(0, kNetNoticeChars);
    YLog("net", "notice: %s", notice.c_str());
    Post(kEvNetNotice);
}

// The block's bytes point into m_packet, so they have to be used or copied before anything else is
// sent or received.
bool YNetSession::ReadPayload(YNetStateBlock& out) { return out.Read(m_packet); }

// ---- sending

void YNetSession::SendPacket(YNetClient* client)
{
    if (chosenServer)
        return;
    // A given client gets the packet alone. Otherwise a client sends to its server and a server to
    // all its clients; in the local state the packet goes nowhere.
    if (client) {
        client->link.Send(m_packet);
    } else if (state == kClient) {
        serverLink.Send(m_packet);
    } else if (state == kServer) {
        for (auto& c : clients)
            c->link.Send(m_packet);
    }
}

void YNetSession::SendSimple(uint8_t type, int32_t value)
{
    NetBeginPacket(m_packet, type, sessionId);
    YNetValue{value}.Write(m_packet);
    m_packet.End();
    SendPacket(nullptr);
}

void YNetSession::SendPostMessage(uint32_t event, uint32_t v1, uint32_t v2)
{
    NetBeginPacket(m_packet, P_I_POST_MESSAGE, sessionId);
    YNetPostMessage{event, v1, v2}.Write(m_packet);
    m_packet.End();
    SendPacket(nullptr);
}

// A sender does not get its own packet back, so the event is also posted to the local queue.
void YNetSession::PostMessageToAll(uint32_t event, uint32_t v1, uint32_t v2)
{
    SendPostMessage(event, v1, v2);
    Post(event, v1, v2);
}

void YNetSession::SendData(uint8_t type, int32_t value, const void* bytes, int length, YNetClient* client)
{
    NetBeginPacket(m_packet, type, sessionId);
    // The value travels as the unsigned step and keeps its bits. The length must not pass
    // kNetMaxStateBlock, the most a block may hold.
    YNetStateBlock{static_cast<uint32_t>(value), static_cast<const uint8_t*>(bytes), length}.Write(m_packet);
    m_packet.End();
    SendPacket(client);
}

// Sends whatever finished packet m_packet holds on each open transport. The result is that of the
// last open one, or -1 when none is open.
int YNetSession::Broadcast()
{
    int result = -1;
    for (YNetTransport* t : {static_cast<YNetTransport*>(&m_udp), static_cast<YNetTransport*>(&m_ipx)})
        if (t->IsOpen())
            result = t->BroadcastPacket(t->MainSocket(), m_packet);
    return result;
}

void YNetSession::SendServerData()
{
    NetBeginPacket(m_packet, P_I_UPDATE_SERVER_DATA, sessionId);
    YNetServerData d;
    d.serverName = serverName;
    d.missionIndex = missionIndex;
    d.rules = rules;
    d.options = options;
    d.playerCount = static_cast<int32_t>(players.size());
    d.Write(m_packet);
    m_packet.End();
    SendPacket(nullptr);
    // The same finished packet goes out again as a broadcast, which also reaches computers that
    // have not joined.
    Broadcast();
}

void YNetSession::SendLevelUpdate(bool force)
{
    if (clients.empty() || !m_host)
        return;
    const uint32_t now = plat::TimeMs();
    // An elapsed time equal to the interval still waits; force skips the check.
    if (!force && static_cast<int32_t>(now - lastLevelUpdate) <= levelUpdateInterval)
        return;
    YNetLevelUpdate u;
    if (!m_host->FillLevelUpdate(u))
        return;
    // Stamped only once the host has filled the update, so a refusal is tried again on the next
    // call without waiting.
    lastLevelUpdate = now;
    NetBeginPacket(m_packet, P_I_UPDATE_LEVEL, sessionId);
    u.Write(m_packet);
    m_packet.End();
    SendPacket(nullptr);
}

// Sets the common state and overwrites the local one with it, then tells the others.
void YNetSession::SetPlayState(int32_t v)
{
    localPlayState = v;
    playState = v;
    NetBeginPacket(m_packet, P_I_PROPAGATE_STATE, sessionId);
    YNetValue{v}.Write(m_packet);
    m_packet.End();
    SendPacket(nullptr);
    if (state == kServer) {
        for (auto& c : clients) {
            c->link.Send(m_packet);
            // The server takes each client to be in the new state at once, without waiting for a
            // report, so the next minimum in UpdateCommonPlayState starts from v.
            c->playState = v;
        }
    }
}

// Reports this computer's own state, which may be ahead of the common one.
void YNetSession::ResendPlayState()
{
    NetBeginPacket(m_packet, P_I_PROPAGATE_STATE, sessionId);
    YNetValue{localPlayState}.Write(m_packet);
    m_packet.End();
    SendPacket(nullptr);
}

// The local state changes at once, the common one by role: a server works it out anew, a client
// only reports and leaves playState alone, and without a network the two are equal.
void YNetSession::SetGameState(int32_t v)
{
    localPlayState = v;
    if (state == kServer) {
        UpdateCommonPlayState();
    } else if (state == kClient) {
        ResendPlayState();
    } else if (started) {
        // The network runs but there is no role yet, so nobody can be told; a delayed event brings
        // the matter up again.
        if (YEventQueue* q = m_host ? m_host->Events() : nullptr)
            q->PostDelayed(kEvNetResendState, 300);
    } else {
        playState = v;
    }
}

// The common state is the lowest of all computers. With playState 2, the server at 3 and clients
// at 2 and 3, m is 2, k is 2 and total is 3: two of three are ahead, and only that count is
// announced. When the last client reports 3, m becomes 3 and SetPlayState(3) runs.
void YNetSession::UpdateCommonPlayState()
{
    // A server without clients does not advance through states 2 and 3 by itself.
    if ((localPlayState == 2 || localPlayState == 3) && clients.empty())
        return;
    int32_t m = localPlayState;
    for (auto& c : clients)
        m = std::min(m, c->playState);
    int32_t k = localPlayState != m ? 1 : 0;
    for (auto& c : clients)
        k += c->playState != m ? 1 : 0;
    if (m == 2) {
        const uint32_t total = static_cast<uint32_t>(clients.size() + 1);
        SendPostMessage(kEvNetStarted, static_cast<uint32_t>(k), total);
        Post(kEvNetStarted, static_cast<uint32_t>(k), total);
    }
    if (playState != m)
        SetPlayState(m);
}

void YNetSession::FinishGame()
{
    // State 5 marks the finished game, so a second call does nothing.
    if (playState == 5)
        return;
    // The last level update is forced past the interval and sent ahead of the state change, while
    // the game still counts as running.
    SendLevelUpdate(true);
    SetPlayState(5);
    Post(kEvNetGameOver);
}

// ---- per pass

void YNetSession::Update()
{
    if (chosenServer)
        return;
    if (state == kClient) {
        int type = 0;
        ClientReceive(&type);
        // Receiving can end the connection and change the state, so the role is checked again
        // before a keepalive is sent.
        if (state == kClient)
            ClientKeepalive();
    } else if (state == kServer) {
        ServerReceive();
        ServerProcessClients(10);
        ServerKeepalive();
    }
}

// The receiving half of a pass, for callers that do not use Update. It does not call
// ServerReceive, and outType is 0 unless a client's receive sets it.
int YNetSession::Receive(int* outType)
{
    if (outType)
        *outType = 0;
    if (state == kServer)
        return ServerProcessClients(10);
    if (state == kClient)
        return ClientReceive(outType);
    return 0;
}

// The sending half, to be paired with Receive. Unlike Update, neither half stops while a server is
// chosen.
int YNetSession::Keepalive()
{
    if (state == kServer)
        return ServerKeepalive();
    if (state == kClient)
        return ClientKeepalive();
    return 0;
}
