#pragma once
// YNetSession: the one object of network play. It owns the two transports,
// the packet buffer, every player's record, the server's records of its
// clients, the client's link to its server and the servers found while
// browsing. One computer serves a game (answers queries, accepts clients,
// relays, runs the race); the others join it. It reaches the application
// through YNetHost: events, the local players, the race's side.
//
// Everything from the wire is outside input: a datagram is checked whole
// before anything is applied (frame, bounded fields, counts, the expected
// peer and sender), values are clamped where they are applied, and a
// dropped datagram changes nothing, not even the link's last-receive time.
// Main thread only; sockets are polled without waiting.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/YGameRules.h"
#include "net/YIpxTransport.h"
#include "net/YNetHost.h"
#include "net/YNetPacket.h"
#include "net/YNetPacketTypes.h"
#include "net/YNetPlayerInfo.h"
#include "net/YNetSessionIf.h"
#include "net/YUdpTransport.h"

class YConfig;

/// Events the session posts (and the ones it removes).
enum YNetEvent : uint32_t {
    kEvNetPoll = 3014,              ///< run Update again after 100 ms
    kEvNetJoinFailed = 3017,        ///< the join failed
    kEvNetPlayersChanged = 3020,    ///< the players or the game changed
    kEvNetNotice = 3021,            ///< a new notice text
    kEvNetSettingsChanged = 3022,   ///< the game settings changed
    kEvNetStartRace = 3024,         ///< a client's play state became 2
    kEvNetRejected = 3025,          ///< the server refused the join (notice)
    kEvNetServerLost = 3027,        ///< the server went silent or dropped us
    kEvNetServerClosed = 3029,      ///< the server exited
    kEvNetServerInitError = 3031,   ///< the server could not load the level
    kEvNetConnectStep = 3034,       ///< the join's next step
    kEvNetLastDisconnected = 3035,  ///< server: the last client disconnected
    kEvNetLastTimedOut = 3037,      ///< server: the last client timed out
    kEvNetLastExited = 3039,        ///< server: the last client exited
    kEvNetLastInitError = 3041,     ///< server: the last client could not load
    kEvNetServerSilent = 3043,      ///< a client's server went silent
    kEvNetBrowse = 3044,            ///< the browsing turn
    kEvNetResendState = 3052,       ///< report the play state again
    kEvNetReconnectA = 3263,
    kEvNetReconnectB = 3264,
    kEvNetReconnectAnswer = 3269,
    kEvNetGo = 3282,         ///< a client's play state became 4
    kEvNetStarted = 3295,    ///< loading: computers past state 2, of all
    kEvNetReplayAsk = 3504,  ///< a client asks for a replay
    kEvNetReplay = 3506,     ///< everyone replays
    kEvNetGameOver = 3518,   ///< the game finished (play state 5)
};

/// One end of a connection: the client's link to its server, or the
/// server's link to one client.
struct YNetLink {
    YNetAddress local;
    YNetAddress peer;
    int32_t localPort = 0;
    int32_t serverSide = 0;
    YNetTransport* transport = nullptr;
    int socket = -1;
    uint32_t lastReceive = 0;
    uint32_t lastPing = 0;
    int32_t connected = 0;

    void Init() { *this = YNetLink{}; }
    /// Closes the socket through the transport, then clears the link.
    void Close();
    /// The built packet to the peer; the bytes sent, 0 without a socket.
    int Send(const YNetPacket& p);
};

/// The server's record of one client.
struct YNetClient {
    uint32_t sessionId = 0;
    std::string name;  ///< the client's session name
    YNetLink link;
    int32_t playState = 0;
    bool haveKeyStep = false;
    uint32_t lastKeyStep = 0;  ///< the newest applied P_I_CLIENT_KEY step
    ~YNetClient() { link.Close(); }
};

/// One server found while browsing (or named by address to join).
struct YNetServerEntry {
    std::string serverName;
    int32_t missionIndex = 0;
    YGameRules rules;
    YNetOptions options;
    std::string sessionName;     ///< made unique in the list
    std::string hostPlayerName;  ///< the server's first local player
    uint32_t serverSessionId = 0;
    int32_t playerCount = 0;
    int32_t maxPlayers = 0;
    YNetTransport* transport = nullptr;
    YNetAddress address;  ///< the server's listening socket
    uint32_t lastSeen = 0;
    std::string addressText;
    bool named = false;  ///< given by address: seen while the join runs
};

class YNetSession : public YNetSessionIf {
public:
    static constexpr uint16_t kDefaultPort = 27461;
    static constexpr const char* kMatchText = "Scrapvolt 1";
    static constexpr int kMaxSpareClients = 8;
    static constexpr int kMaxSparePlayers = 16;
    /// New session ids one source host may bring in kNewIdWindowMs.
    static constexpr int kMaxNewIdsPerWindow = 4;
    static constexpr uint32_t kNewIdWindowMs = 10000;
    /// Server queries answered per source and second.
    static constexpr int kMaxQueriesPerSecond = 10;
    /// The posts a client obeys in P_I_POST_MESSAGE.
    static bool IsAllowedPost(uint32_t event);
    /// 0..6: the leading passed (2) mission states over at most 100, / 9.
    static int32_t RankFromMissionStates(const int32_t* states, int count);

    explicit YNetSession(YNetHost* host);
    ~YNetSession() override;
    YNetSession(const YNetSession&) = delete;
    YNetSession& operator=(const YNetSession&) = delete;

    // Starting the network layer: the port ("net"/"port", 27461), the bind
    // address ("net"/"bindAddress", any), the session name ("net"/"name",
    // else this computer's name), the four smoothing values ("net"/"DELAY",
    // "POS_INTERP", "MAX_DELAY", "MAX_DELAY_STOP").
    void ReadConfig(YConfig* config);
    /// Opens the transports (IPX stays absent); started = 1.
    bool StartNetwork();
    /// A server's transports listen on the game port.
    void Listen();
    void Reset();
    void ResetFields();
    void Reseed() override;
    /// A new session id from the process id and the system's random source.
    void DrawSessionId();

    // Per pass.
    void Update() override;
    int Receive(int* outType);
    int Keepalive() override;
    void ServerReceive();
    int BrowseReceive() override;
    int ServerProcessClients(int n);
    int ClientReceive(int* outType);

    // Joining and leaving.
    void StartServer();
    void Connect() override;
    /// Joins a server named by address (a -join): its entry counts as seen
    /// while the join runs.
    void ConnectToAddress(const YNetAddress& address);
    void ConnectStep();
    void Disconnect();
    void JoinFailed();
    void ServerExit();

    // Sending.
    void SendPacket(YNetClient* client);
    void SendSimple(uint8_t type, int32_t value);
    void SendPostMessage(uint32_t event, uint32_t v1, uint32_t v2);
    void PostMessageToAll(uint32_t event, uint32_t v1, uint32_t v2);
    void SendData(uint8_t type, int32_t value, const void* bytes, int length, YNetClient* client);
    int Broadcast();
    void SendServerData();
    /// force: whatever the 2000 ms gate says (the game's last update).
    void SendLevelUpdate(bool force = false);
    void SetPlayState(int32_t v) override;
    void ResendPlayState() override;
    void SendConnectRequest() override { ConnectStep(); }
    void SetGameState(int32_t v) override;
    void FinishGame() override;
    void UpdateCommonPlayState();

    // Players.
    void SyncLocalPlayers() override;
    void SetLocalPlayersFlag(int32_t value);
    void FillLocalPlayer(YNetPlayerInfo& record, int slot);
    YNetPlayerInfo* FindPlayer(uint32_t sessionId, int32_t localIndex) override;
    YNetClient* FindClient(uint32_t sessionId);
    int FindServerIndex(uint32_t sessionId) const;
    YNetServerEntry* FindServer(uint32_t sessionId);
    std::unique_ptr<YNetPlayerInfo> TakeSparePlayer(uint32_t sessionId, int32_t localIndex);
    std::unique_ptr<YNetClient> TakeSpareClient(uint32_t sessionId);
    int RemoveClient(uint32_t sessionId, int exited);
    void RemovePlayer(uint32_t sessionId, int32_t localIndex);
    void ClearPlayers();

    void SetNotice(const std::string& text);
    const std::string& GetNotice() const { return notice; }
    /// The payload of 15 or 16 after ClientReceive stopped at it.
    bool ReadPayload(YNetStateBlock& out);

    // YNetSessionIf.
    int32_t State() const override { return state; }
    int32_t PlayState() const override { return playState; }
    int32_t LocalPlayState() const override { return localPlayState; }
    void SetLocalPlayState(int32_t s) override { localPlayState = s; }
    uint32_t SecondSeed() const override { return secondSeed; }
    void SetSessionId(uint32_t id) override { sessionId = id; }

    // The race's side of a network game. These match the operations the
    // race drives the session through.
    /// A network game the command line asked for: host (listen on port; 0
    /// the configured one) or join the server at a dotted IPv4 address.
    void OpenFromCommandLine(bool host, uint16_t port, const std::string& address, const std::string& name) override;
    int Receive() override
    {
        int type = 0;
        return Receive(&type);
    }
    /// Server: new peers, the level update (at most once per its
    /// interval), then up to maxPackets client packets.
    void PumpServer(int maxPackets) override;
    uint32_t OwnSessionId() const override { return sessionId; }
    int PlayerCount() const override { return static_cast<int>(players.size()); }
    YNetPlayerInfo* PlayerAt(int index) override;
    /// Client: P_I_CLIENT_KEY (at most two records of 36 bytes).
    void SendClientKeys(int32_t step, int count, const uint8_t* localIndices, const uint8_t (*records)[36]) override;
    /// Client: P_Q_CLIENT_GET_POS.
    void RequestPositions(int32_t value) override { SendSimple(P_Q_CLIENT_GET_POS, value); }
    /// Server: P_A_SERVER_POSITION with the block to one client.
    void SendPositions(uint32_t clientSessionId, int32_t step, const uint8_t* block, int length) override;
    /// Server: P_A_SERVER_NODE_POSITION with the moving bodies' poses.
    void SendNodePositions(uint32_t clientSessionId, int32_t step, const uint8_t* block, int length) override;
    /// Client: 0 when nothing is left for the race, else the type that
    /// stopped the reading; for 15 the checked block, valid until the next
    /// use of the packet buffer.
    int ReceiveFromServer(const uint8_t** block, int* length) override;
    YNetSmoothing Smoothing() const override { return smooth; }
    int32_t LevelIndex() const override { return options.v[0]; }
    int32_t LevelVariant() const override { return options.v[1]; }
    void SendInitializationError() override { SendSimple(P_I_INITIALIZATION_ERROR, 0); }
    int ClientCount() const override { return static_cast<int>(clients.size()); }

    YUdpTransport& Udp() { return m_udp; }
    YNetPacket& Packet() { return m_packet; }
    uint16_t Port() const { return port; }

    // Fields the application and the race read.
    int32_t state = kLocal;
    uint32_t sessionId = 0;
    uint32_t serverSessionId = 0;
    uint32_t secondSeed = 0;
    int32_t playState = 0;  ///< the server play state (the game's)
    int32_t localPlayState = 0;
    std::string notice;
    std::string sessionName = "UNNAMED";
    std::string serverName;
    int32_t missionIndex = 0;
    YGameRules rules;
    YNetOptions options;
    int32_t maxPlayers = 4;
    int32_t started = 0;
    int32_t isServer = 0;
    int32_t joined = 0;
    int32_t chosenServerIndex = 0;
    uint16_t port = kDefaultPort;
    int32_t joinTimeout = 2000;
    int32_t silenceTimeout = 2000;
    int32_t queryInterval = 500;
    int32_t levelUpdateInterval = 2000;
    uint32_t lastLevelUpdate = 0;
    /// The client's smoothing values (section "net").
    YNetSmoothing smooth;

    std::vector<std::unique_ptr<YNetPlayerInfo>> players;
    std::vector<std::unique_ptr<YNetPlayerInfo>> sparePlayers;
    std::vector<std::unique_ptr<YNetClient>> clients;
    std::vector<std::unique_ptr<YNetClient>> spareClients;
    std::vector<std::unique_ptr<YNetServerEntry>> servers;
    YNetServerEntry* chosenServer = nullptr;
    int joinSocket = -1;
    uint32_t joinStart = 0;
    YNetTransport* joinTransport = nullptr;
    YNetLink serverLink;

private:
    /// A limit on how often one source may do something.
    struct SourceRate {
        uint32_t ip = 0;
        uint16_t port = 0;
        uint32_t windowStart = 0;
        int count = 0;
    };
    bool WithinRate(std::vector<SourceRate>& table, const YNetAddress& from, bool byPort, uint32_t windowMs, int limit);

    // Server side (YNetSession_server.cpp).
    void AcceptFromTransport(YNetTransport& t);
    /// False when a rejection ends the pass.
    bool HandleConnect(YNetTransport& t, int listenSocket, const YNetAddress& from);
    void Reject(YNetTransport& t, int socket, const YNetAddress& to, const char* english);
    void AnswerServerInfo(YNetTransport& t, int socket, const YNetAddress& to);
    int ServerProcessClient(size_t index);
    /// Handles one checked datagram of a client: 1 for the types that end a
    /// turn, 0 to read on; -1 when it is dropped.
    int HandleClientPacket(YNetClient& c, uint8_t type);
    void ClientLeft(YNetClient& c, int reason);
    int ServerKeepalive();

    // Client side (YNetSession_client.cpp).
    void HandleAccept(const YNetAddress& from);
    /// -1 when the datagram is dropped, else 1 for 15 and 17, 0 otherwise.
    int HandleServerPacket(uint8_t type);
    int ClientKeepalive();
    bool BrowseTransport(YNetTransport& t);
    /// 1 when a server exit was handled.
    int HandleServerNotice(YNetTransport& t, const YNetAddress& from);
    void MakeSessionNameUnique(YNetServerEntry& e);
    bool ApplyLevelUpdate(const YNetLevelUpdate& u);

    void Post(uint32_t id, uint32_t w = 0, uint32_t l = 0);
    void RemoveEvents(uint32_t id);
    uint32_t DrawRandom();
    void AddSparePlayer(std::unique_ptr<YNetPlayerInfo> p);
    void AddSpareClient(std::unique_ptr<YNetClient> c);
    std::unique_ptr<YNetPlayerInfo> DetachPlayer(size_t index);
    int OwnPlayerCount() const;

    YNetHost* m_host;
    YUdpTransport m_udp;
    YIpxTransport m_ipx;
    YNetPacket m_packet;
    std::vector<SourceRate> m_newIdRates;
    std::vector<SourceRate> m_queryRates;
    size_t m_nextClient = 1;
};
