/*
 * Pins down the byte layout of YNetPacket and the way it fails. A frame starts with four bytes,
 * 0x80, a version and a 16-bit little-endian length that counts the whole frame; the type byte and
 * the 32-bit sender follow. Writing goes Begin, the fields, End; reading starts with Validate,
 * which sets the read position to 4, and then takes the fields in the order they were written. A
 * read that does not fit marks the packet bad, and later reads then give zero or an empty string.
 */
#include "net/YNetPacket.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The offset counts from the start of the frame, so 4 skips the header. It must not exceed Size(),
// or the range would run backwards.
std::vector<uint8_t> Bytes(const YNetPacket& p, int from = 0)
{
    return std::vector<uint8_t>(p.Data() + from, p.Data() + p.Size());
}

/// Copies raw bytes into the buffer, as a transport's receive does.
void Receive(YNetPacket& p, const std::vector<uint8_t>& bytes) { std::memcpy(p.Data(), bytes.data(), bytes.size()); }

}  // namespace

TEST(YNetPacket, TheFrameOfATypeAndASenderIsNineBytes)
{
    YNetPacket p;
    p.Begin();
    p.WriteByte(7);
    p.WriteInt(1);
    p.End();
    EXPECT_EQ(Bytes(p), (std::vector<uint8_t>{0x80, 0x01, 0x09, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00}));
}

TEST(YNetPacket, FieldsAreWrittenLittleEndian)
{
    struct Case {
        const char* what;
        void (*write)(YNetPacket&);
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"string abc", [](YNetPacket& p) { p.WriteString("abc"); }, {0x03, 0x00, 0x61, 0x62, 0x63, 0x00}},
        {"empty string", [](YNetPacket& p) { p.WriteString(""); }, {0x00, 0x00}},
        {"null string", [](YNetPacket& p) { p.WriteString(static_cast<const char*>(nullptr)); }, {0x00, 0x00}},
        {"float 1.0", [](YNetPacket& p) { p.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"int", [](YNetPacket& p) { p.WriteInt(0x12345678u); }, {0x78, 0x56, 0x34, 0x12}},
        {"block of three",
         [](YNetPacket& p) {
             const uint8_t b[3] = {9, 8, 7};
             // A block's length goes ahead of it in four bytes, where a string's length takes two.
             p.WriteBlob(b, 3);
         },
         {0x03, 0x00, 0x00, 0x00, 9, 8, 7}},
    };
    for (const Case& c : cases) {
        YNetPacket p;
        p.Begin();
        c.write(p);
        // End is not called here, so the comparison starts at offset 4 and leaves the header out.
        EXPECT_EQ(Bytes(p, 4), c.bytes) << c.what;
    }
}

TEST(YNetPacket, WhatIsWrittenReadsBack)
{
    YNetPacket p;
    p.Begin();
    p.WriteByte(3);
    p.WriteInt(0xCAFEBABEu);
    p.WriteString("hello");
    p.WriteString("");
    p.WriteFloat(-2.5f);
    const uint8_t b[4] = {1, 2, 3, 4};
    p.WriteBlob(b, 4);
    p.End();
    // Validate also sets the read position, which is why the packet just written can be read from
    // its first field.
    ASSERT_EQ(p.Validate(p.Size()), 1);
    EXPECT_EQ(p.ReadByte(), 3);
    EXPECT_EQ(p.ReadInt(), 0xCAFEBABEu);
    EXPECT_STREQ(p.ReadString(), "hello");
    const int before = p.ReadPosition();
    EXPECT_STREQ(p.ReadString(), "");
    // An empty string is its two length bytes alone, without a terminator, so the position moves
    // by 2 and not by 3.
    EXPECT_EQ(p.ReadPosition(), before + 2);
    EXPECT_EQ(p.ReadFloat(), -2.5f);
    uint8_t out[4] = {};
    EXPECT_EQ(p.ReadBlob(out, 4, true), 4);
    EXPECT_EQ(std::memcmp(out, b, 4), 0);
    EXPECT_FALSE(p.Bad());
    EXPECT_EQ(p.Remaining(), 0);
}

TEST(YNetPacket, ValidateRefusesMalformedFrames)
{
    const std::vector<uint8_t> good = {0x80, 0x01, 0x09, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // The byte count handed to Validate, independent of the vector's size: the "empty" row
        // stores one byte but claims 0, and the last row claims 8193 over a nine-byte frame.
        int count;
        int valid;
    };
    std::vector<Case> cases = {
        {"a good frame", good, 9, 1},
        {"length bytes say 10", {0x80, 0x01, 0x0A, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00}, 9, 0},
        {"first byte 0x81", {0x81, 0x01, 0x09, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00}, 9, 0},
        {"version 2 passes", {0x80, 0x02, 0x09, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00}, 9, 1},
        {"type 29 passes", {0x80, 0x01, 0x09, 0x00, 29, 0x01, 0x00, 0x00, 0x00}, 9, 1},
        {"type 30", {0x80, 0x01, 0x09, 0x00, 30, 0x01, 0x00, 0x00, 0x00}, 9, 0},
        {"type 255", {0x80, 0x01, 0x09, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x00}, 9, 0},
        {"eight bytes", {0x80, 0x01, 0x08, 0x00, 0x07, 0x01, 0x00, 0x00}, 8, 0},
        {"empty", {0x80}, 0, 0},
        {"more than the buffer", good, 8193, 0},
    };
    for (const Case& c : cases) {
        YNetPacket p;
        Receive(p, c.bytes);
        EXPECT_EQ(p.Validate(c.count), c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(p.ReadPosition(), 4) << c.what;
        }
    }
    YNetPacket v2;
    // Index 3 is the version 2 row, so a row inserted ahead of it must move this index.
    Receive(v2, cases[3].bytes);
    ASSERT_EQ(v2.Validate(9), 1);
    EXPECT_EQ(v2.IsCurrentVersion(), 0);
    YNetPacket v1;
    Receive(v1, good);
    ASSERT_EQ(v1.Validate(9), 1);
    EXPECT_EQ(v1.IsCurrentVersion(), 1);
}

TEST(YNetPacket, AReadPastTheFrameMarksItBad)
{
    // Each row: the fields after the frame, and the read that runs past it.
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        void (*read)(YNetPacket&);
    };
    const Case cases[] = {
        {"an int of three bytes", {1, 2, 3}, [](YNetPacket& p) { p.ReadInt(); }},
        {"a byte at the end", {}, [](YNetPacket& p) { p.ReadByte(); }},
        {"a string longer than the frame", {5, 0, 'a', 'b', 0}, [](YNetPacket& p) { p.ReadString(); }},
        {"a string without its terminator", {2, 0, 'a', 'b', 'c'}, [](YNetPacket& p) { p.ReadString(); }},
        {"a string of one length byte", {2}, [](YNetPacket& p) { p.ReadString(); }},
        {"a block longer than the frame",
         {8, 0, 0, 0, 1, 2},
         [](YNetPacket& p) {
             uint8_t d[16];
             p.ReadBlob(d, 16);
         }},
        {"a block longer than its destination",
         {3, 0, 0, 0, 1, 2, 3},
         [](YNetPacket& p) {
             // All three bytes are in the frame, so it is the size of the destination that refuses
             // the block.
             uint8_t d[2];
             p.ReadBlob(d, 2);
         }},
        {"a block shorter than an exact destination",
         {2, 0, 0, 0, 1, 2},
         [](YNetPacket& p) {
             // Two bytes would fit into 36; the third argument demands an exact match.
             uint8_t d[36];
             p.ReadBlob(d, 36, true);
         }},
        {"a block of 2^32-1 bytes",
         {0xFF, 0xFF, 0xFF, 0xFF, 1},
         [](YNetPacket& p) {
             // Taken as a signed int this length is -1, which is below the limit of 1 << 30, so an
             // upper bound alone would let it through.
             int n = 0;
             p.ReadBlobView(&n, 1 << 30);
         }},
    };
    for (const Case& c : cases) {
        YNetPacket p;
        std::vector<uint8_t> bytes = {0x80, 0x01, 0, 0, 7, 1, 0, 0, 0};
        bytes.insert(bytes.end(), c.payload.begin(), c.payload.end());
        // The low length byte is enough because the longest row gives 9 + 7 = 16 bytes; a frame of
        // 256 or more would need bytes[3] as well.
        bytes[2] = static_cast<uint8_t>(bytes.size());
        Receive(p, bytes);
        ASSERT_EQ(p.Validate(static_cast<int>(bytes.size())), 1) << c.what;
        p.ReadByte();
        p.ReadInt();
        // Proves that the mark seen below comes from the row's own read and not from the type or
        // the sender.
        ASSERT_FALSE(p.Bad()) << c.what;
        c.read(p);
        EXPECT_TRUE(p.Bad()) << c.what;
        // Every later read is refused too and yields nothing.
        EXPECT_EQ(p.ReadInt(), 0u) << c.what;
        EXPECT_STREQ(p.ReadString(), "") << c.what;
    }
}

TEST(YNetPacket, TheBlockGrowsInStepsOfAKilobyteAndKeepsItsBytes)
{
    YNetPacket p;
    p.Begin();
    // The 4 header bytes and 8188 fields fill the first 8192 bytes exactly, so the next write has
    // to grow the buffer.
    for (int i = 0; i < 8188; ++i)
        p.WriteByte(static_cast<uint8_t>(i));
    EXPECT_EQ(p.Capacity(), 8192);
    p.WriteInt(0xAABBCCDDu);
    EXPECT_EQ(p.Capacity(), 8192 + 1024);
    std::vector<uint8_t> big(3000, 0x5A);
    // 8196 bytes are in use; the length and the block bring that to 11200. Two steps would give
    // 10240, too few, so the third is needed.
    p.WriteBlob(big.data(), 3000);
    EXPECT_EQ(p.Capacity(), 8192 + 3 * 1024);
    for (int i = 0; i < 8188; ++i)
        ASSERT_EQ(p.Data()[4 + i], static_cast<uint8_t>(i));
    // The integer starts at offset 8192, the first byte beyond the old capacity, with its low byte
    // first.
    EXPECT_EQ(p.Data()[4 + 8188], 0xDD);
    EXPECT_EQ(p.Data()[4 + 8191], 0xAA);
}
