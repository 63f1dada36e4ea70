#pragma once
// YIpxTransport: the network session's IPX transport. Linux has no IPX
// sockets here, so every socket it asks for is refused ("unavailable") and
// the transport never opens: the session treats it as absent. Its address
// text, parse and resolve are complete. Main thread only.

#include "net/YNetTransport.h"

class YIpxTransport : public YNetTransport {
public:
    YIpxTransport() : YNetTransport("IPX") {}
    ~YIpxTransport() override { Close(); }

    void Open() override;
    int CreateSocket(uint16_t port) override;
    int CloseSocket(int socket) override;
    void SetListening(bool on) override;
    bool IsReadable(int socket) override;
    int ReceiveFrom(int socket, void* buffer, int size, YNetAddress* source) override;
    int SendTo(int socket, const void* bytes, int length, const YNetAddress& to) override;
    int Broadcast(int socket, const void* bytes, int length) override;
    /// Network as 8 and node as 12 lower-case hex digits, then the socket
    /// number in decimal: "0000000a:0000000000ff:4000".
    std::string AddressText(const YNetAddress& a) const override;
    int ParseAddress(const char* text, YNetAddress* out) const override;
    int GetLocalAddress(int socket, YNetAddress* out) override;
    /// By length: 12 (a node: network 0, the game port), 21 (network and
    /// node, the game port), 22..27 (a full address); else -1.
    int ResolveAddress(const char* text, YNetAddress* out) override;
    /// -1 other family, network or node; 1 other socket number; 0 equal.
    int CompareAddress(const YNetAddress& a, const YNetAddress& b) const override;
    bool IsIpx() const override { return true; }
};
