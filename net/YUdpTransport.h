#pragma once
// YUdpTransport: the network session's UDP/IP transport over the platform's
// non-blocking sockets. Sockets bind to the bind address (any address unless
// "net"/"bindAddress" names one), so a client reaching 127.0.0.1 is heard;
// the host address (the first address of an interface that is up) names
// this computer in address texts and completes partial dotted addresses.
// Host names are never looked up here. Main thread only.

#include "net/YNetTransport.h"

class YUdpTransport : public YNetTransport {
public:
    YUdpTransport() : YNetTransport("UDP/IP") {}
    ~YUdpTransport() override { Close(); }

    /// The main socket on any free port and the limited broadcast address;
    /// stays closed when the socket cannot be made.
    void Open() override;
    int CreateSocket(uint16_t port) override;
    int CloseSocket(int socket) override;
    /// On: the host address, then the listening socket on the game port.
    void SetListening(bool on) override;
    bool IsReadable(int socket) override;
    int ReceiveFrom(int socket, void* buffer, int size, YNetAddress* source) override;
    int SendTo(int socket, const void* bytes, int length, const YNetAddress& to) override;
    /// Switches broadcasting on for a socket the first time, then sends to
    /// 255.255.255.255 on the game port; -1 when the switch fails.
    int Broadcast(int socket, const void* bytes, int length) override;
    /// "%d.%d.%d.%d:%d", most significant byte first.
    std::string AddressText(const YNetAddress& a) const override;
    int ParseAddress(const char* text, YNetAddress* out) const override;
    /// An address of 0 becomes the host address (127.0.0.1 stays).
    int GetLocalAddress(int socket, YNetAddress* out) override;
    /// A dotted address (ParseDotted); a name is refused, since a look-up
    /// could wait: names are resolved once at start-up.
    int ResolveAddress(const char* text, YNetAddress* out) override;
    int CompareAddress(const YNetAddress& a, const YNetAddress& b) const override;
    bool IsIpx() const override { return false; }
    std::string GetAddressText() const override { return m_addressText; }
    /// While the host address is 0: the first interface address.
    void ResolveLocalHost();

    /// Up to four decimal groups, an optional ":port"; missing leading
    /// groups come from the host address. 0, or -1 (a group of more than 3
    /// digits or above 255, or followed by anything but '.', ':' or the end).
    int ParseDotted(const char* text, YNetAddress* out) const;

    void SetBindAddress(uint32_t ip) { m_bindAddress = ip; }
    uint32_t HostAddress() const { return m_hostAddress; }
    /// For tests and start-up: the host address as given.
    void SetHostAddress(uint32_t ip);

private:
    std::string m_addressText;
    int m_broadcastSocket = -1;
    uint32_t m_hostAddress = 0;
    uint32_t m_bindAddress = 0;
};
