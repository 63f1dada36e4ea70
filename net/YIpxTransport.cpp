/*
 * Turns IPX addresses into text and back and manages the transport's two sockets, while the
 * traffic calls give fixed answers: nothing is readable and zero bytes are received or sent. Open
 * has to succeed before SetListening acts, because it sets the m_open flag tested there.
 * ResolveAddress completes short forms with m_gamePort and, for a bare node, network 0, then hands
 * the text to ParseAddress, whose fixed columns match what AddressText prints.
 */
#include "net/YIpxTransport.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/PlatSocket.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The hex pair at text[at], or -1.
int HexPair(const char* text, size_t len, size_t at)
{
    // Both digits must lie before the terminator, so a text cut in the middle of a pair is
    // refused.
    if (at + 1 >= len)
        return -1;
    const int hi = HexDigit(text[at]), lo = HexDigit(text[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

}  // namespace

void YIpxTransport::Open()
{
    if (m_open)
        return;
    m_mainSocket = CreateSocket(0);
    // A refused socket leaves m_open false, so a later Open tries again.
    if (m_mainSocket < 0)
        return;
    m_broadcast = YNetAddress{};
    m_broadcast.family = YNetAddress::kFamilyIpx;
    std::memset(m_broadcast.node, 0xFF, sizeof m_broadcast.node);
    m_broadcast.port = m_gamePort;
    m_open = true;
}

int YIpxTransport::CreateSocket(uint16_t port) { return plat::IpxOpen(port); }

int YIpxTransport::CloseSocket(int socket)
{
    if (socket >= 0)
        plat::SocketClose(socket);
    return 0;
}

void YIpxTransport::SetListening(bool on)
{
    if (!m_open)
        return;
    if (on) {
        if (m_listeningSocket < 0)
            m_listeningSocket = CreateSocket(m_gamePort);
    } else if (m_listeningSocket >= 0) {
        CloseSocket(m_listeningSocket);
        // Back to -1, or the next switch to listening would take the closed socket for an open
        // one.
        m_listeningSocket = -1;
    }
}

bool YIpxTransport::IsReadable(int) { return false; }

int YIpxTransport::ReceiveFrom(int, void*, int, YNetAddress*) { return 0; }

int YIpxTransport::SendTo(int, const void*, int, const YNetAddress&) { return 0; }

int YIpxTransport::Broadcast(int socket, const void* bytes, int length)
{
    return SendTo(socket, bytes, length, m_broadcast);
}

std::string YIpxTransport::AddressText(const YNetAddress& a) const
{
    char text[48];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x:%u", a.network[0], a.network[1],
                  a.network[2], a.network[3], a.node[0], a.node[1], a.node[2], a.node[3], a.node[4], a.node[5],
                  static_cast<unsigned>(a.port));
    return text;
}

// Parses into a local address and copies it out at the end, so *out is untouched when -1 is
// returned.
int YIpxTransport::ParseAddress(const char* text, YNetAddress* out) const
{
    if (!text)
        return -1;
    const size_t len = std::strlen(text);
    YNetAddress a;
    a.family = YNetAddress::kFamilyIpx;
    for (int i = 0; i < 4; ++i) {
        const int v = HexPair(text, len, static_cast<size_t>(2 * i));
        if (v < 0)
            return -1;
        a.network[i] = static_cast<uint8_t>(v);
    }
    for (int i = 0; i < 6; ++i) {
        const int v = HexPair(text, len, static_cast<size_t>(9 + 2 * i));
        if (v < 0)
            return -1;
        a.node[i] = static_cast<uint8_t>(v);
    }
    // The port starts at column 22, after 8 digits, a colon, 12 digits and a colon; a length of 22
    // would mean an empty port.
    if (len <= 22 || text[8] != ':' || text[21] != ':')
        return -1;
    uint32_t port = 0;
    for (size_t i = 22; i < len; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return -1;
        port = port * 10 + static_cast<uint32_t>(text[i] - '0');
        // Tested after each digit, so port never exceeds 655359 before it is refused and cannot
        // wrap.
        if (port > 0xFFFF)
            return -1;
    }
    a.port = static_cast<uint16_t>(port);
    *out = a;
    return 0;
}

int YIpxTransport::GetLocalAddress(int, YNetAddress*) { return -1; }

// With game port 4000, "0000000000ff" becomes "00000000:0000000000ff:4000". Only the length is
// judged here; wrong digits or separators are left for ParseAddress to refuse.
int YIpxTransport::ResolveAddress(const char* text, YNetAddress* out)
{
    if (!text)
        return -1;
    const size_t len = std::strlen(text);
    std::string full;
    if (len == 12)
        full = "00000000:" + std::string(text) + ":" + std::to_string(m_gamePort);
    else if (len == 21)
        full = std::string(text) + ":" + std::to_string(m_gamePort);
    else if (len >= 22 && len <= 27)
        full = text;
    else
        return -1;
    return ParseAddress(full.c_str(), out);
}

int YIpxTransport::CompareAddress(const YNetAddress& a, const YNetAddress& b) const
{
    if (a.family != b.family || std::memcmp(a.network, b.network, 4) != 0 || std::memcmp(a.node, b.node, 6) != 0)
        return -1;
    return a.port == b.port ? 0 : 1;
}
