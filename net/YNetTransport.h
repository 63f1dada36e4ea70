#pragma once
// YNetTransport: one datagram transport of the network session, with one
// interface for UDP/IP (YUdpTransport) and IPX (YIpxTransport). A transport
// owns a main socket (any free port: queries, broadcasts and their answers),
// an optional listening socket on the game port, and opens further sockets
// on request (a joining client's, one per client on a server). It knows its
// broadcast address, turns addresses into text and back, and compares them.
// The session never touches a socket itself. Every socket is non-blocking
// and polled with zero waiting. Main thread only.

#include <cstdint>
#include <string>

class YNetPacket;

/// A socket address: IPv4 (family 2: port, address) or IPX (family 6:
/// network, node, socket number). Ports and addresses in host byte order.
struct YNetAddress {
    static constexpr uint16_t kFamilyIpv4 = 2;
    static constexpr uint16_t kFamilyIpx = 6;
    uint16_t family = 0;
    uint16_t port = 0;     ///< UDP port, or the IPX socket number
    uint32_t ip = 0;       ///< IPv4 address (127.0.0.1 is 0x7F000001)
    uint8_t network[4]{};  ///< IPX network number
    uint8_t node[6]{};     ///< IPX node number
};

class YNetTransport {
public:
    explicit YNetTransport(const char* name) : m_name(name) {}
    virtual ~YNetTransport() = default;
    YNetTransport(const YNetTransport&) = delete;
    YNetTransport& operator=(const YNetTransport&) = delete;

    virtual void Open() = 0;
    /// When open: CloseAll, then closed.
    virtual void Close();
    /// Stops listening, then closes the main socket.
    virtual void CloseAll();
    /// A new socket on port (0: any free port), or -1.
    virtual int CreateSocket(uint16_t port) = 0;
    virtual int CloseSocket(int socket);
    virtual void SetListening(bool on) = 0;
    /// The listening socket when a datagram waits on it, else -1.
    virtual int PollListening();
    virtual bool IsReadable(int socket) = 0;
    /// One datagram into the packet, at most its capacity; the bytes
    /// received (0: none or an error; above the capacity: too long).
    int ReceivePacket(int socket, YNetPacket& packet, YNetAddress* source);
    virtual int ReceiveFrom(int socket, void* buffer, int size, YNetAddress* source) = 0;
    int SendPacket(int socket, const YNetPacket& packet, const YNetAddress& to);
    virtual int SendTo(int socket, const void* bytes, int length, const YNetAddress& to) = 0;
    int BroadcastPacket(int socket, const YNetPacket& packet);
    virtual int Broadcast(int socket, const void* bytes, int length) = 0;
    virtual std::string AddressText(const YNetAddress& a) const = 0;
    /// Reverse of AddressText: 0, or -1 for text it cannot read.
    virtual int ParseAddress(const char* text, YNetAddress* out) const = 0;
    /// The socket's own address: 0 or -1.
    virtual int GetLocalAddress(int socket, YNetAddress* out) = 0;
    /// A name for the address; never a name look-up, so the address text.
    virtual std::string GetHostName(const YNetAddress& a) const { return AddressText(a); }
    /// Text to an address, with the game port when it names none: 0 or -1.
    virtual int ResolveAddress(const char* text, YNetAddress* out) = 0;
    /// -1 other family or host, 1 same host and other port, 0 equal.
    virtual int CompareAddress(const YNetAddress& a, const YNetAddress& b) const = 0;
    static uint16_t GetPort(const YNetAddress& a) { return a.port; }
    static void SetPort(YNetAddress& a, uint16_t port) { a.port = port; }
    virtual bool IsIpx() const = 0;
    virtual std::string GetAddressText() const { return "???"; }

    const char* Name() const { return m_name; }
    bool IsOpen() const { return m_open; }
    int MainSocket() const { return m_mainSocket; }
    int ListeningSocket() const { return m_listeningSocket; }
    /// The game port: the listening socket's, the broadcast address's and
    /// that of addresses given without one.
    void SetGamePort(uint16_t port) { m_gamePort = port; }
    uint16_t GamePort() const { return m_gamePort; }
    const YNetAddress& BroadcastAddress() const { return m_broadcast; }

    uint32_t lastQuery = 0;  ///< ms of the last server query broadcast here

protected:
    const char* m_name;
    bool m_open = false;
    int m_mainSocket = -1;
    int m_listeningSocket = -1;
    uint16_t m_gamePort = 0;
    YNetAddress m_broadcast;
};
