/*
 * Carries datagrams over IPv4 sockets, converting between YNetAddress and the platform's endpoint
 * type in both directions. Open makes the main socket and fixes the broadcast address; listening
 * can be switched on only after that. The host address, looked up when listening starts or set by
 * hand, completes dotted texts of fewer than four groups and stands in for a local address of 0.
 */
#include "net/YUdpTransport.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/PlatSocket.h"

namespace {

std::string DottedText(uint32_t ip)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    return text;
}

}  // namespace

void YUdpTransport::Open()
{
    if (m_open)
        return;
    m_addressText = "INADDR_ANY";
    m_mainSocket = CreateSocket(0);
    if (m_mainSocket < 0)
        return;
    m_broadcast = YNetAddress{};
    m_broadcast.family = YNetAddress::kFamilyIpv4;
    // The port is copied now, so a SetGamePort after Open affects later listening sockets and
    // parsed addresses, but not where broadcasts go.
    m_broadcast.port = m_gamePort;
    m_broadcast.ip = 0xFFFFFFFFu;
    m_open = true;
}

int YUdpTransport::CreateSocket(uint16_t port) { return plat::UdpOpen(m_bindAddress, port); }

int YUdpTransport::CloseSocket(int socket)
{
    // A later socket may get the same number; forgetting it here makes Broadcast switch
    // broadcasting on again for the new one.
    if (socket == m_broadcastSocket)
        m_broadcastSocket = -1;
    if (socket >= 0)
        plat::SocketClose(socket);
    return 0;
}

void YUdpTransport::SetListening(bool on)
{
    if (!m_open)
        return;
    if (on) {
        if (m_listeningSocket < 0) {
            ResolveLocalHost();
            m_listeningSocket = CreateSocket(m_gamePort);
        }
    } else if (m_listeningSocket >= 0) {
        CloseSocket(m_listeningSocket);
        m_listeningSocket = -1;
    }
}

void YUdpTransport::ResolveLocalHost()
{
    // A host address that is already set, for instance through SetHostAddress, is kept.
    if (m_hostAddress == 0)
        SetHostAddress(plat::PrimaryIpv4Address());
}

void YUdpTransport::SetHostAddress(uint32_t ip)
{
    m_hostAddress = ip;
    m_addressText = DottedText(ip);
}

bool YUdpTransport::IsReadable(int socket) { return plat::SocketReadable(socket); }

int YUdpTransport::ReceiveFrom(int socket, void* buffer, int size, YNetAddress* source)
{
    plat::Ipv4Endpoint from;
    const int n = plat::SocketReceiveFrom(socket, buffer, size, &from);
    // The source is written only when bytes arrived; otherwise the caller's value stays as it was.
    if (n > 0 && source) {
        *source = YNetAddress{};
        source->family = YNetAddress::kFamilyIpv4;
        source->ip = from.address;
        source->port = from.port;
    }
    return n;
}

int YUdpTransport::SendTo(int socket, const void* bytes, int length, const YNetAddress& to)
{
    // An address of another family sends nothing and gives 0, not -1.
    if (to.family != YNetAddress::kFamilyIpv4)
        return 0;
    return plat::SocketSendTo(socket, bytes, length, plat::Ipv4Endpoint{to.ip, to.port});
}

int YUdpTransport::Broadcast(int socket, const void* bytes, int length)
{
    // Only the latest broadcasting socket is remembered, so alternating between two sockets
    // repeats the switch each time.
    if (socket != m_broadcastSocket) {
        if (!plat::SocketSetBroadcast(socket))
            return -1;
        m_broadcastSocket = socket;
    }
    return SendTo(socket, bytes, length, m_broadcast);
}

std::string YUdpTransport::AddressText(const YNetAddress& a) const
{
    return DottedText(a.ip) + ":" + std::to_string(a.port);
}

int YUdpTransport::ParseAddress(const char* text, YNetAddress* out) const { return ParseDotted(text, out); }

int YUdpTransport::GetLocalAddress(int socket, YNetAddress* out)
{
    plat::Ipv4Endpoint own;
    if (!plat::SocketLocalEndpoint(socket, &own))
        return -1;
    *out = YNetAddress{};
    out->family = YNetAddress::kFamilyIpv4;
    out->port = own.port;
    // A socket bound to any address reports 0 as its own; the result remains 0 while no host
    // address is known.
    out->ip = own.address == 0 ? m_hostAddress : own.address;
    return 0;
}

int YUdpTransport::ResolveAddress(const char* text, YNetAddress* out)
{
    // The first character must be a digit, so ".5", which ParseAddress accepts, is refused here
    // along with names.
    if (!text || !std::isdigit(static_cast<unsigned char>(text[0])))
        return -1;
    return ParseDotted(text, out);
}

int YUdpTransport::ParseDotted(const char* text, YNetAddress* out) const
{
    if (!text)
        return -1;
    // The text is read as if a dot stood in front of it.
    std::string s = text[0] == '.' ? std::string(text) : "." + std::string(text);
    size_t i = 0;
    uint32_t value = 0, mask = 0xFFFFFFFFu;
    int groups = 0;
    while (i < s.size() && s[i] == '.') {
        if (++groups > 4)
            return -1;
        ++i;
        int digits = 0;
        uint32_t group = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            if (++digits > 3)
                return -1;
            group = group * 10 + static_cast<uint32_t>(s[i] - '0');
            ++i;
        }
        if (i < s.size() && s[i] != '.' && s[i] != ':')
            return -1;
        if (group > 255)
            return -1;
        value = (value << 8) | group;
        mask <<= 8;
    }
    uint32_t port = m_gamePort;
    if (i < s.size() && s[i] == ':') {
        ++i;
        const size_t start = i;
        port = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            port = port * 10 + static_cast<uint32_t>(s[i] - '0');
            // Checked after each digit, so a long run of digits is refused before port can
            // overflow.
            if (port > 0xFFFF)
                return -1;
            ++i;
        }
        // A colon needs at least one digit after it and nothing behind the digits. Up to here *out
        // is untouched, so a failure leaves the caller's address alone.
        if (i == start || i != s.size())
            return -1;
    }
    *out = YNetAddress{};
    out->family = YNetAddress::kFamilyIpv4;
    out->port = static_cast<uint16_t>(port);
    out->ip = (m_hostAddress & mask) | value;
    return 0;
}

int YUdpTransport::CompareAddress(const YNetAddress& a, const YNetAddress& b) const
{
    if (a.family != b.family || a.ip != b.ip)
        return -1;
    return a.port == b.port ? 0 : 1;
}
