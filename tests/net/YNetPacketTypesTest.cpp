/*
 * Checks the payload structs that travel inside a YNetPacket by writing them on one side and
 * reading them on the other. NetBeginPacket opens a frame with a type and a sender, the struct's
 * Write adds its fields, End closes it, and Deliver copies the bytes into a second packet and
 * leaves that at the payload, where Read starts. Rules come back as sign-extended bytes, long
 * names are cut, and counts, sizes or floats out of bounds make Read return false and mark the
 * packet bad. Write and Read must agree on the order of the fields, since nothing in the frame
 * names them.
 */
#include "net/YNetPacketTypes.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/YNetPacket.h"

namespace {

/// Sends the built packet through the buffer's own bytes: a second buffer
/// receives and validates them and is positioned after type and sender.
void Deliver(const YNetPacket& out, YNetPacket& in)
{
    // A frame above the usual 8192 bytes needs a grown buffer.
    in.Begin();
    in.Reserve(out.Size());
    std::memcpy(in.Data(), out.Data(), static_cast<size_t>(out.Size()));
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // checks still run afterwards on a packet that was not positioned.
    ASSERT_EQ(in.Validate(out.Size()), 1);
    in.ReadByte();
    in.ReadInt();
}

// Every number set here fits into one byte or has a wider field, so a record comes back unchanged
// unless the caller passes a car above 127, as one test does with 300.
YNetPlayerInfo Record(const char* name, int32_t car)
{
    YNetPlayerInfo r;
    r.sessionName = "UNNAMED";
    r.addressText = "10.0.0.2";
    r.playerName = name;
    r.rank = 3;
    r.carIndex = car;
    r.carVariant = 1;
    r.menuStage = 4;
    r.silence = 1234;
    return r;
}

}  // namespace

TEST(YNetPacketTypes, NamesFollowTheCodes)
{
    // Codes outside the table, on either side, give "?" and not a null pointer, so the result can
    // go straight into a text.
    EXPECT_STREQ(NetPacketName(P_Q_CONNECT), "P_Q_CONNECT");
    EXPECT_STREQ(NetPacketName(P_A_SERVER_POSITION), "P_A_SERVER_POSITION");
    EXPECT_STREQ(NetPacketName(P_I_UPDATE_LEVEL), "P_I_UPDATE_LEVEL");
    EXPECT_STREQ(NetPacketName(30), "?");
    EXPECT_STREQ(NetPacketName(-1), "?");
}

TEST(YNetPacketTypes, RulesTravelAsSignExtendedBytes)
{
    YGameRules r;
    // 200 is 0xC8, which reads back as 200 - 256 = -56. The 300 laps are 0x12C, of which only the
    // low byte 0x2C, 44, travels.
    r.aiPlayers = 200;
    r.neutron = 1;
    r.laps = 300;
    YNetPacket out, in;
    NetBeginPacket(out, P_I_UPDATE_SERVER_DATA, 1);
    const int at = out.Size();
    r.Write(out);
    out.End();
    EXPECT_EQ(out.Size() - at, 17);
    EXPECT_EQ(out.Data()[at], 0xC8);
    Deliver(out, in);
    YGameRules back;
    back.Read(in);
    EXPECT_FALSE(in.Bad());
    EXPECT_EQ(back.aiPlayers, -56);
    EXPECT_EQ(back.laps, 44);
    EXPECT_EQ(back.neutron, 1);
    EXPECT_EQ(back.time, 2);
    // Where they are applied, the values are clamped to their ranges.
    back.Clamp();
    // Read leaves the values as they came, so Clamp has to run before they are used: -56 rises to
    // 0, 44 falls to 3, and 2 is already in range.
    EXPECT_EQ(back.aiPlayers, 0);
    EXPECT_EQ(back.laps, 3);
    EXPECT_EQ(back.time, 2);
}

TEST(YNetPacketTypes, PlayerRecordsTravelWithLowBytesAndEmptyTexts)
{
    // Car 300 does not fit its single byte and arrives as 300 - 256 = 44.
    YNetPlayerInfo r = Record("Rita", 300);
    r.sessionName.clear();
    r.addressText.clear();
    r.playerName.clear();
    YNetPacket out, in;
    NetBeginPacket(out, P_I_PLAYER_ADDED, 1);
    const int at = out.Size();
    r.Write(out);
    out.End();
    // Three empty strings, four bytes, the silence.
    EXPECT_EQ(out.Size() - at, 3 * 2 + 4 + 4);
    Deliver(out, in);
    // The target starts with other texts and another car, so Read has to overwrite them; a reader
    // that skipped empty strings would leave "old" behind.
    YNetPlayerInfo back = Record("old", 1);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.sessionName, "");
    EXPECT_EQ(back.addressText, "");
    EXPECT_EQ(back.playerName, "");
    EXPECT_EQ(back.carIndex, 44);
    EXPECT_EQ(back.rank, 3);
    EXPECT_EQ(back.carVariant, 1);
    EXPECT_EQ(back.menuStage, 4);
    EXPECT_EQ(back.silence, 1234u);
}

TEST(YNetPacketTypes, PayloadsReadBackAsWritten)
{
    // The blocks below share both packets. NetBeginPacket and the Begin inside Deliver start them
    // afresh, so nothing of the previous payload is left to read.
    YNetPacket out, in;
    {
        YNetConnectRequest c;
        c.matchText = "Scrapvolt 1";
        // The session id is left at 0 because a connect request does not carry one for its
        // players.
        c.players.push_back({0, 0, Record("Ann", 2)});
        c.players.push_back({0, 1, Record("Bob", 3)});
        c.sessionName = "Ann's box";
        c.localPlayState = 0;
        NetBeginPacket(out, P_Q_CONNECT, 77);
        c.Write(out);
        out.End();
        Deliver(out, in);
        YNetConnectRequest b;
        ASSERT_TRUE(b.Read(in));
        EXPECT_EQ(b.matchText, "Scrapvolt 1");
        ASSERT_EQ(b.players.size(), 2u);
        EXPECT_EQ(b.players[1].record.playerName, "Bob");
        EXPECT_EQ(b.players[1].localIndex, 1);
        // The reader fills in the sender of the frame, 77, for its players, so the 0 set above is
        // gone.
        EXPECT_EQ(b.players[1].sessionId, 77u);
        EXPECT_EQ(b.sessionName, "Ann's box");
    }
    {
        YNetAccept a;
        a.secondSeed = 0xDEADBEEFu;
        a.port = 40000;
        a.serverPlayState = 4;
        a.players.push_back({9, 0, Record("Srv", 1)});
        NetBeginPacket(out, P_A_ACCEPT, 9);
        a.Write(out);
        out.End();
        Deliver(out, in);
        YNetAccept b;
        ASSERT_TRUE(b.Read(in));
        EXPECT_EQ(b.secondSeed, 0xDEADBEEFu);
        EXPECT_EQ(b.serverPlayState, 4);
        ASSERT_EQ(b.players.size(), 1u);
        EXPECT_EQ(b.players[0].sessionId, 9u);
    }
    {
        YNetServerInfo s;
        s.addressText = "10.0.0.1:27461";
        s.hostPlayerName = "Host";
        // A mission index of -1 has to survive the trip; its first byte is the 0xFF checked at
        // offset 28.
        s.missionIndex = -1;
        s.options.v[0] = 3;
        s.options.v[4] = -2;
        s.playerCount = 2;
        s.maxPlayers = 4;
        NetBeginPacket(out, P_A_SERVER_INFO, 9);
        const int at = out.Size();
        s.Write(out);
        out.End();
        // The empty server name travels as two zero bytes.
        // (after the address 2 + 14 + 1, the session name 2, the host 2 + 4 + 1),
        // followed by the mission index -1.
        EXPECT_EQ(out.Data()[at + 26], 0);
        EXPECT_EQ(out.Data()[at + 27], 0);
        EXPECT_EQ(out.Data()[at + 28], 0xFF);
        Deliver(out, in);
        YNetServerInfo b;
        ASSERT_TRUE(b.Read(in));
        EXPECT_EQ(b.serverName, "");
        EXPECT_EQ(b.hostPlayerName, "Host");
        EXPECT_EQ(b.missionIndex, -1);
        EXPECT_EQ(b.options.v[0], 3);
        EXPECT_EQ(b.options.v[4], -2);
        EXPECT_EQ(b.playerCount, 2);
        EXPECT_EQ(b.maxPlayers, 4);
    }
    {
        YNetLevelUpdate u;
        // The flag travels first and tells the reader whether pick states belong to the update.
        // This case sends both them and a car.
        u.pickForm = true;
        u.itemsTaken = 2;
        u.pickStates = {1, 0, 1};
        u.cars.push_back({5, 0.5f, 12.25f, 3, 2, 0});
        NetBeginPacket(out, P_I_UPDATE_LEVEL, 9);
        u.Write(out);
        out.End();
        Deliver(out, in);
        YNetLevelUpdate b;
        ASSERT_TRUE(b.Read(in));
        EXPECT_TRUE(b.pickForm);
        EXPECT_EQ(b.pickStates, (std::vector<uint8_t>{1, 0, 1}));
        ASSERT_EQ(b.cars.size(), 1u);
        EXPECT_EQ(b.cars[0].raceTime, 12.25f);
        EXPECT_EQ(b.cars[0].itemsOrLaps, 2);
        // Nothing may be left over: a reader that stopped early would still have filled the fields
        // checked above.
        EXPECT_EQ(in.Remaining(), 0);
    }
    {
        std::vector<uint8_t> states(500, 0x11);
        // The struct is given a pointer to the states, so the vector has to stay alive and
        // unchanged until Write has run.
        YNetStateBlock s{123, states.data(), 500};
        NetBeginPacket(out, P_A_SERVER_POSITION, 9);
        s.Write(out);
        out.End();
        Deliver(out, in);
        YNetStateBlock b;
        ASSERT_TRUE(b.Read(in));
        EXPECT_EQ(b.step, 123u);
        ASSERT_EQ(b.size, 500);
        EXPECT_EQ(b.bytes[499], 0x11);
    }
}

TEST(YNetPacketTypes, ReadersRefuseCountsAndSizesOutsideTheirBounds)
{
    // Each row writes a payload the reader must refuse.
    struct Case {
        const char* what;
        void (*write)(YNetPacket&);
        bool (*read)(YNetPacket&);
    };
    const Case cases[] = {
        {"connect with no player",
         [](YNetPacket& p) {
             p.WriteString("m");
             p.WriteInt(0);
         },
         [](YNetPacket& p) { return YNetConnectRequest{}.Read(p); }},
        {"connect with three players",
         [](YNetPacket& p) {
             // Three whole records and the closing fields follow, so the count of three is what is
             // wrong here and not a lack of bytes.
             p.WriteString("m");
             p.WriteInt(3);
             for (int i = 0; i < 3; ++i) {
                 p.WriteInt(0);
                 Record("x", 1).Write(p);
             }
             p.WriteString("s");
             p.WriteByte(0);
         },
         [](YNetPacket& p) { return YNetConnectRequest{}.Read(p); }},
        {"connect with local index 2",
         [](YNetPacket& p) {
             // Two players on one computer have the local indices 0 and 1, so 2 is the first value
             // past the end.
             p.WriteString("m");
             p.WriteInt(1);
             p.WriteInt(2);
             Record("x", 1).Write(p);
             p.WriteString("s");
             p.WriteByte(0);
         },
         [](YNetPacket& p) { return YNetConnectRequest{}.Read(p); }},
        {"accept with five players",
         [](YNetPacket& p) {
             p.WriteInt(1);
             p.WriteInt(2);
             p.WriteInt(3);
             p.WriteInt(5);
         },
         [](YNetPacket& p) { return YNetAccept{}.Read(p); }},
        {"accept with a negative count",
         [](YNetPacket& p) {
             p.WriteInt(1);
             p.WriteInt(2);
             p.WriteInt(3);
             // As a signed number this is -1, which would pass a check that only looks for too
             // many players.
             p.WriteInt(0xFFFFFFFFu);
         },
         [](YNetPacket& p) { return YNetAccept{}.Read(p); }},
        {"chat with four lines", [](YNetPacket& p) { p.WriteInt(4); },
         [](YNetPacket& p) { return YNetChat{}.Read(p); }},
        {"client key of 35 bytes",
         [](YNetPacket& p) {
             p.WriteInt(1);
             p.WriteByte(1);
             p.WriteByte(0);
             // A key record is 36 bytes. This row and the next one lie one byte to either side of
             // it, so neither a short nor a long record may be accepted.
             const uint8_t rec[35] = {};
             p.WriteBlob(rec, 35);
         },
         [](YNetPacket& p) { return YNetClientKeys{}.Read(p); }},
        {"client key of 37 bytes",
         [](YNetPacket& p) {
             p.WriteInt(1);
             p.WriteByte(1);
             p.WriteByte(0);
             const uint8_t rec[37] = {};
             p.WriteBlob(rec, 37);
         },
         [](YNetPacket& p) { return YNetClientKeys{}.Read(p); }},
        {"client key for three cars",
         [](YNetPacket& p) {
             p.WriteInt(1);
             p.WriteByte(3);
         },
         [](YNetPacket& p) { return YNetClientKeys{}.Read(p); }},
        {"state block above 8192 bytes",
         [](YNetPacket& p) {
             p.WriteInt(1);
             // One byte above the limit. The frame is also larger than a fresh buffer, which is
             // the case Deliver reserves room for.
             std::vector<uint8_t> big(8193, 0);
             p.WriteBlob(big.data(), 8193);
         },
         [](YNetPacket& p) { return YNetStateBlock{}.Read(p); }},
        {"state block past the frame",
         [](YNetPacket& p) {
             p.WriteInt(1);
             // This stands where the block's length belongs: it promises 100 bytes, and only the
             // four of the next integer follow.
             p.WriteInt(100);
             p.WriteInt(0);
         },
         [](YNetPacket& p) { return YNetStateBlock{}.Read(p); }},
        {"level update with a NaN damage",
         [](YNetPacket& p) {
             p.WriteByte(0);
             p.WriteByte(1);
             p.WriteInt(5);
             // Comparisons such as less or greater are false for NaN, so a plain range check does
             // not catch it; the reader has to test for it by itself.
             p.WriteFloat(std::nanf(""));
             p.WriteFloat(1.0f);
             p.WriteByte(2);
             p.WriteByte(0);
             p.WriteByte(0);
         },
         [](YNetPacket& p) { return YNetLevelUpdate{}.Read(p); }},
        {"level update with an infinite time",
         [](YNetPacket& p) {
             p.WriteByte(0);
             p.WriteByte(1);
             p.WriteInt(5);
             p.WriteFloat(0.5f);
             p.WriteFloat(INFINITY);
             p.WriteByte(2);
             p.WriteByte(0);
             p.WriteByte(0);
         },
         [](YNetPacket& p) { return YNetLevelUpdate{}.Read(p); }},
        {"level update naming 200 cars",
         [](YNetPacket& p) {
             p.WriteByte(0);
             p.WriteByte(200);
         },
         [](YNetPacket& p) { return YNetLevelUpdate{}.Read(p); }},
        {"level update of pick items past the frame",
         [](YNetPacket& p) {
             p.WriteByte(1);
             // Promises 50 pick items, while a single byte is left in the frame.
             p.WriteByte(50);
             p.WriteByte(0);
         },
         [](YNetPacket& p) { return YNetLevelUpdate{}.Read(p); }},
        {"client exit with reason 7",
         [](YNetPacket& p) {
             p.WriteByte(7);
             p.WriteInt(1);
             p.WriteString("x");
         },
         [](YNetPacket& p) { return YNetClientExit{}.Read(p); }},
        {"player added for local index 5",
         [](YNetPacket& p) {
             p.WriteInt(1);
             p.WriteInt(5);
             Record("x", 1).Write(p);
         },
         [](YNetPacket& p) { return YNetPlayerChange{}.Read(p, true); }},
        {"player record cut short",
         [](YNetPacket& p) {
             p.WriteInt(1);
             p.WriteInt(0);
             // The record ends after the first of its three strings, so the reader runs out of
             // bytes in the middle of it.
             p.WriteString("a");
         },
         [](YNetPacket& p) { return YNetPlayerChange{}.Read(p, true); }},
    };
    for (const Case& c : cases) {
        YNetPacket out, in;
        // The readers are called directly and start behind the type, so 0 serves every row; it
        // only has to be a type that Validate accepts.
        NetBeginPacket(out, 0, 1);
        c.write(out);
        out.End();
        Deliver(out, in);
        EXPECT_FALSE(c.read(in)) << c.what;
        // The mark is checked beside the result because it outlives the call: whoever goes on
        // reading the packet gets nothing more from it.
        EXPECT_TRUE(in.Bad()) << c.what;
    }
}

TEST(YNetPacketTypes, LongTextsAreCutToTheirFields)
{
    const std::string longName(300, 'n');
    YNetPlayerInfo r = Record("p", 1);
    r.playerName = longName;
    r.sessionName = longName;
    YNetPacket out, in;
    NetBeginPacket(out, P_I_PLAYER_ADDED, 1);
    r.Write(out);
    out.End();
    Deliver(out, in);
    YNetPlayerInfo b;
    ASSERT_TRUE(b.Read(in));
    EXPECT_EQ(b.playerName.size(), kNetNameChars);
    EXPECT_EQ(b.sessionName.size(), kNetNameChars);
    // The car index lies behind the long texts, so a right value shows that the cut left the
    // reader in step with the rest of the record.
    EXPECT_EQ(b.carIndex, 1);
}
