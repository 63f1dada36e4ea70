/*
 * Checks two network transports that answer the same calls: one sends real datagrams over UDP, the
 * other converts IPX address texts while its sockets stay unavailable. Address tests turn text
 * into a YNetAddress, or the reverse, and compare the results. Socket tests ask for port 0 so that
 * the kernel picks a free port, read it back with GetLocalAddress and send to it on 127.0.0.1. The
 * order matters: the port is known once its socket exists, and IsReadable is polled before the
 * first receive.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "net/YIpxTransport.h"
#include "net/YNetPacket.h"
#include "net/YUdpTransport.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

// The first octet sits in the highest byte, so 0xC0A8010A reads as 192.168.1.10.
YNetAddress Ipv4(uint32_t ip, uint16_t port)
{
    YNetAddress a;
    a.family = YNetAddress::kFamilyIpv4;
    a.ip = ip;
    a.port = port;
    return a;
}

}  // namespace

TEST(YUdpTransport, AddressTextsReadBack)
{
    YUdpTransport t;
    const YNetAddress a = Ipv4(0xC0A8010Au, 27461);
    EXPECT_EQ(t.AddressText(a), "192.168.1.10:27461");
    YNetAddress back;
    ASSERT_EQ(t.ParseAddress("192.168.1.10:27461", &back), 0);
    EXPECT_EQ(t.CompareAddress(a, back), 0);
}

TEST(YUdpTransport, DottedTextsTakeMissingGroupsFromTheHost)
{
    YUdpTransport t;
    t.SetGamePort(27461);
    t.SetHostAddress(0x0A141E28u);  // 10.20.30.40
    struct Case {
        const char* text;
        int result;
        uint32_t ip;
        uint16_t port;
    };
    const Case cases[] = {
        {"7", 0, 0x0A141E07u, 27461},
        {"7:4000", 0, 0x0A141E07u, 4000},
        {"3.12", 0, 0x0A14030Cu, 27461},
        {"1.2.3.4", 0, 0x01020304u, 27461},
        {"1.2.3.4:5", 0, 0x01020304u, 5},
        {"127.0.0.1:27462", 0, kLoopback, 27462},
        {"1..3", 0, 0x0A010003u, 27461},
        {"1234", -1, 0, 0},
        {"0001", -1, 0, 0},
        {"256", -1, 0, 0},
        {"1.2.3.4.5", -1, 0, 0},
        {"1.2x", -1, 0, 0},
        {"1.2.3.4:", -1, 0, 0},
        {"1.2.3.4:70000", -1, 0, 0},
        {"1.2.3.4:80x", -1, 0, 0},
    };
    for (const Case& c : cases) {
        YNetAddress a;
        ASSERT_EQ(t.ResolveAddress(c.text, &a), c.result) << c.text;
        if (c.result != 0)
            continue;
        EXPECT_EQ(a.family, YNetAddress::kFamilyIpv4) << c.text;
        EXPECT_EQ(a.ip, c.ip) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
    }
    // A name is never looked up here.
    YNetAddress a;
    EXPECT_EQ(t.ResolveAddress("localhost", &a), -1);
}

TEST(YUdpTransport, CompareAddressTellsHostsAndPortsApart)
{
    YUdpTransport t;
    EXPECT_EQ(t.CompareAddress(Ipv4(kLoopback, 1), Ipv4(kLoopback, 1)), 0);
    // The same host with another port answers 1, which keeps that case apart from a different
    // host, answered with -1.
    EXPECT_EQ(t.CompareAddress(Ipv4(kLoopback, 1), Ipv4(kLoopback, 2)), 1);
    EXPECT_EQ(t.CompareAddress(Ipv4(kLoopback, 1), Ipv4(kLoopback + 1, 1)), -1);
    // The ports are equal and the IPv4 address is 0, yet a different family is enough for -1.
    YNetAddress ipx;
    ipx.family = YNetAddress::kFamilyIpx;
    ipx.port = 1;
    EXPECT_EQ(t.CompareAddress(Ipv4(0, 1), ipx), -1);
}

TEST(YUdpTransport, DatagramsTravelBetweenSocketsOnTheLoopback)
{
    YUdpTransport t;
    t.SetGamePort(0);
    t.Open();
    ASSERT_TRUE(t.IsOpen());
    EXPECT_EQ(t.GetAddressText(), "INADDR_ANY");
    // The kernel chooses the port here, and the send below needs its number.
    const int b = t.CreateSocket(0);
    ASSERT_GE(b, 0);
    YNetAddress own;
    ASSERT_EQ(t.GetLocalAddress(b, &own), 0);
    ASSERT_NE(own.port, 0);
    EXPECT_FALSE(t.IsReadable(b));

    YNetPacket out;
    out.Begin();
    out.WriteByte(19);
    out.WriteInt(42);
    out.End();
    // The frame takes 9 bytes: 1 for the type, 4 for the sender number and 4 of framing.
    ASSERT_EQ(t.SendPacket(t.MainSocket(), out, Ipv4(kLoopback, own.port)), 9);
    // The datagram is on the loopback at once, but give the kernel a moment.
    for (int i = 0; i < 1000 && !t.IsReadable(b); ++i)
        ;
    ASSERT_TRUE(t.IsReadable(b));
    YNetPacket in;
    YNetAddress from;
    const int n = t.ReceivePacket(b, in, &from);
    ASSERT_EQ(n, 9);
    ASSERT_EQ(in.Validate(n), 1);
    EXPECT_EQ(in.Type(), 19);
    EXPECT_EQ(in.Sender(), 42u);
    YNetAddress mainAddr;
    ASSERT_EQ(t.GetLocalAddress(t.MainSocket(), &mainAddr), 0);
    // The reported source must be the main socket's port, not that of the receiving socket b.
    EXPECT_EQ(from.port, mainAddr.port);
    EXPECT_EQ(from.ip, kLoopback);
    // Nothing more waits: a receive answers 0 without waiting.
    EXPECT_EQ(t.ReceivePacket(b, in, &from), 0);
    t.CloseSocket(b);
    t.Close();
    EXPECT_FALSE(t.IsOpen());
}

TEST(YUdpTransport, ADatagramLongerThanTheBufferIsSeenAsTooLong)
{
    YUdpTransport t;
    t.Open();
    const int b = t.CreateSocket(0);
    ASSERT_GE(b, 0);
    YNetAddress own;
    ASSERT_EQ(t.GetLocalAddress(b, &own), 0);
    YNetPacket big;
    big.Begin();
    big.WriteByte(15);
    big.WriteInt(1);
    std::vector<uint8_t> fill(9000, 1);
    big.WriteBlob(fill.data(), 9000);
    // A frame whose declared length wraps to look small.
    big.Data()[2] = 9;
    // The length sits in bytes 2 and 3, low byte first, so the frame now claims 9 bytes although
    // it carries a blob of 9000.
    big.Data()[3] = 0;
    ASSERT_GT(t.SendPacket(t.MainSocket(), big, Ipv4(kLoopback, own.port)), 0);
    for (int i = 0; i < 1000 && !t.IsReadable(b); ++i)
        ;
    YNetPacket in;
    const int n = t.ReceivePacket(b, in, nullptr);
    // A count of one more than the capacity marks a datagram that did not fit. Validate must
    // refuse it by that count, since the header alone looks believable.
    EXPECT_EQ(n, in.Capacity() + 1);
    EXPECT_EQ(in.Validate(n), 0);
    t.CloseSocket(b);
}

TEST(YUdpTransport, ListeningBindsAnyAddressAndTheLocalAddressIsTheHosts)
{
    YUdpTransport t;
    t.Open();
    ASSERT_TRUE(t.IsOpen());
    // A free port for the game port: take one and give it back.
    const int probe = t.CreateSocket(0);
    YNetAddress pa;
    ASSERT_EQ(t.GetLocalAddress(probe, &pa), 0);
    // The probe is closed first so that the listening socket can take over its port.
    t.CloseSocket(probe);
    t.SetGamePort(pa.port);
    t.SetListening(true);
    ASSERT_GE(t.ListeningSocket(), 0);
    EXPECT_NE(t.HostAddress(), 0u);
    YNetAddress la;
    ASSERT_EQ(t.GetLocalAddress(t.ListeningSocket(), &la), 0);
    // The socket is bound to the wildcard, which is no address to send to, so GetLocalAddress
    // gives the host's address in its place.
    EXPECT_EQ(la.ip, t.HostAddress());
    EXPECT_EQ(la.port, pa.port);
    EXPECT_EQ(t.GetAddressText() + ":" + std::to_string(pa.port), t.AddressText(la));
    // Bound to any address, the listening socket hears 127.0.0.1.
    YNetPacket out;
    out.Begin();
    out.WriteByte(1);
    out.WriteInt(5);
    out.End();
    ASSERT_EQ(t.SendPacket(t.MainSocket(), out, Ipv4(kLoopback, pa.port)), 9);
    int got = -1;
    // PollListening answers -1 while nothing waits and the listening socket's handle once a
    // datagram is there, so the loop ends at the first one or after 1000 tries.
    for (int i = 0; i < 1000 && got < 0; ++i)
        got = t.PollListening();
    EXPECT_EQ(got, t.ListeningSocket());
    t.SetListening(false);
    EXPECT_EQ(t.ListeningSocket(), -1);
    EXPECT_EQ(t.PollListening(), -1);
}

TEST(YUdpTransport, ABoundSocketKeepsTheLoopbackAddress)
{
    YUdpTransport t;
    t.SetBindAddress(kLoopback);
    // The host address differs from the bound one on purpose: GetLocalAddress must prefer the
    // explicit binding to 10.0.0.1.
    t.SetHostAddress(0x0A000001u);
    const int s = t.CreateSocket(0);
    ASSERT_GE(s, 0);
    YNetAddress a;
    ASSERT_EQ(t.GetLocalAddress(s, &a), 0);
    EXPECT_EQ(a.ip, kLoopback);
    t.CloseSocket(s);
}

TEST(YIpxTransport, AddressTextsHaveLeadingZerosAndReadBack)
{
    YIpxTransport t;
    YNetAddress a;
    a.family = YNetAddress::kFamilyIpx;
    const uint8_t net[4] = {0x00, 0x00, 0x0A, 0xB1};
    const uint8_t node[6] = {0x00, 0x1C, 0x02, 0xFF, 0x0E, 0x7D};
    std::memcpy(a.network, net, 4);
    std::memcpy(a.node, node, 6);
    a.port = 27461;
    // Network and node are hexadecimal with a fixed width of 8 and 12 digits, while the port is
    // decimal. The fixed width is what lets ResolveAddress go by length.
    EXPECT_EQ(t.AddressText(a), "00000ab1:001c02ff0e7d:27461");
    YNetAddress back;
    ASSERT_EQ(t.ParseAddress("00000ab1:001c02ff0e7d:27461", &back), 0);
    EXPECT_EQ(t.CompareAddress(a, back), 0);
    // The copy changes step by step: another port on the same node gives 1, then another node
    // gives -1.
    back.port = 1;
    EXPECT_EQ(t.CompareAddress(a, back), 1);
    back.node[5] = 0;
    EXPECT_EQ(t.CompareAddress(a, back), -1);
}

TEST(YIpxTransport, ResolveGoesByTheTextsLength)
{
    YIpxTransport t;
    t.SetGamePort(27461);
    struct Case {
        const char* text;
        int result;
        const char* address;
    };
    // Twelve characters are a node alone, with network 0 and the game port. Twenty-one add the
    // network and a colon, and a longer text adds a decimal port. The right length is not enough:
    // "XY" are no hexadecimal digits, and a dash in the colon's place is refused.
    const Case cases[] = {
        {"0a0b0c0d0e0f", 0, "00000000:0a0b0c0d0e0f:27461"},
        {"12345678:0a0b0c0d0e0f", 0, "12345678:0a0b0c0d0e0f:27461"},
        {"12345678:0a0b0c0d0e0f:9", 0, "12345678:0a0b0c0d0e0f:9"},
        {"0a0b0c0d0e", -1, nullptr},
        {"0a0b0c0d0eXY", -1, nullptr},
        {"12345678-0a0b0c0d0e0f:9", -1, nullptr},
        {"12345678:0a0b0c0d0e0f:9x", -1, nullptr},
        {"", -1, nullptr},
    };
    for (const Case& c : cases) {
        YNetAddress a;
        ASSERT_EQ(t.ResolveAddress(c.text, &a), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(t.AddressText(a), c.address) << c.text;
        }
    }
}

TEST(YIpxTransport, SocketsAreUnavailableSoItStaysClosed)
{
    YIpxTransport t;
    EXPECT_EQ(t.CreateSocket(0), -1);
    // Open returns nothing that is checked here; the failure shows in IsOpen staying false.
    t.Open();
    EXPECT_FALSE(t.IsOpen());
    t.SetListening(true);
    EXPECT_EQ(t.ListeningSocket(), -1);
}
