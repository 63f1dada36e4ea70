/*
 * Feeds hand-written and encoded pixmap records to DecodePixmap, CheckPixmap, the JPEG decoder and
 * the encoders, and compares the bytes that come out. A record is a 20-byte little-endian header,
 * its pixel data and three zero bytes, and the header's first word is the size of it all. The
 * target is a colour depth of 15, 16, 24 or 32 bits; 32 is written as format 24 with four bytes
 * per pixel. Run records begin with a table of row ends, followed by control bytes and pixels.
 * Decoding also has to work in place and into overlapping memory.
 */
#include "core/YPixmap.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "core/YJpeg.h"
#include "tools/mkdata/banks/PixmapEncode.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A record written by hand: the 20-byte header, the data, three zero bytes.
Bytes Hand(uint16_t flags, uint16_t width, uint16_t height, std::initializer_list<uint8_t> data)
{
    // The size covers the header, the data and the closing zeros: two 24-bit pixels give 20 + 6 +
    // 3 = 29. Expected sizes further down add 23 to the data for the same reason.
    const uint32_t size = uint32_t(20 + data.size() + 3);
    // clang-format off
    Bytes r = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24),
               uint8_t(flags), uint8_t(flags >> 8),
               0x05, 0x00,  // palette number 5
               0xAA, 0xBB,
               uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8),
               0x34, 0x12, 0x78, 0x56,  // stored x, y
               0xCC, 0xDD};
    // clang-format on
    r.insert(r.end(), data);
    r.insert(r.end(), {0, 0, 0});
    return r;
}

uint32_t Rd32(const uint8_t* p)
{
    // Built byte by byte, so it works at odd addresses; the casts come before the shifts so that a
    // top byte of 0x80 or more isn't shifted into an int's sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

Bytes Tail(const Bytes& b, size_t from) { return Bytes(b.begin() + from, b.end()); }

// Decodes into a fresh buffer with guard bytes behind the given capacity; the
// result is the decoded record (empty on failure). The guard must survive.
Bytes Decode(const Bytes& src, int target, size_t capacity = 1 << 16)
{
    // The capacity passed on leaves out the last 64 bytes, so a write beyond it shows as a changed
    // 0xEE.
    Bytes buf(capacity + 64, 0xEE);
    const int ok = DecodePixmap(src.data(), src.size(), buf.data(), capacity, target);
    // Checked before the result is looked at, so a refused record must leave the guard intact as
    // well.
    for (size_t i = capacity; i < buf.size(); ++i)
        EXPECT_EQ(buf[i], 0xEE) << "write past the capacity at " << i;
    if (!ok)
        return {};
    const uint32_t size = Rd32(buf.data());
    EXPECT_LE(size, capacity);
    // Cuts the buffer to the size the record states, which lets callers compare whole records with
    // ==.
    buf.resize(size);
    return buf;
}

// The same decode run in place: the record at the start of a buffer of the
// capacity, src == dst.
Bytes DecodeInPlace(const Bytes& src, int target, size_t capacity = 1 << 16)
{
    Bytes buf(capacity, 0xEE);
    // The source has to fit in the capacity. There are no guard bytes here; Decode checks those on
    // the same record.
    std::memcpy(buf.data(), src.data(), src.size());
    if (!DecodePixmap(buf.data(), src.size(), buf.data(), capacity, target))
        return {};
    buf.resize(Rd32(buf.data()));
    return buf;
}

struct RawCase {
    const char* name;
    Bytes src;
    int target;
    Bytes expected;  // empty: the source, unchanged
};

// Pixel A: blue FF, green 80, red 08 -> 5:6:5 0x0C1F -> 5:5:5 0x061F;
//          0x0C1F back to 24 bits: F8 80 08.
// Pixel B: blue 07, green 03, red FF -> 5:6:5 0xF800 -> 5:5:5 0x7C00;
//          0xF800 back to 24 bits: 00 00 F8.
// Run rows (width 4): row 0 = skip 2 (0x01), one opaque pixel A (0x40),
// one pixel B with alpha byte 0x20 (0x80); row 1 = an end run of 4 (0xC3).
std::vector<RawCase> RawCases()
{
    // Pixels A and B in blue, green, red byte order.
    const Bytes plain24 = Hand(24, 2, 1, {0xFF, 0x80, 0x08, 0x07, 0x03, 0xFF});
    const Bytes plain16 = Hand(16, 2, 1, {0x1F, 0x0C, 0x00, 0xF8});
    // 0x118 is format 24 with the alpha flag 0x100: an alpha byte follows the colour of the pixel.
    const Bytes alpha24 = Hand(0x118, 1, 1, {0xFF, 0x80, 0x08, 0x40});
    const Bytes alpha16 = Hand(0x110, 1, 1, {0x1F, 0x0C, 0x40});
    // 0x918 adds the run flag 0x800. The table has one entry more than there are rows, counted
    // from the table's end: row 0 takes 1 + (1 + 3) + (1 + 4) = 10 bytes and row 1 one byte, hence
    // 0, 10, 11. In a control byte the top two bits are the kind and the low six the count less
    // one, so 0x40 is one opaque pixel and 0xC3 an end run of four.
    const Bytes runs24 = Hand(0x918, 4, 2, {0,    0,    0,    0,    10,   0,    0,    0,    11,   0,    0,   0,
                                            0x01, 0x40, 0xFF, 0x80, 0x08, 0x80, 0x07, 0x03, 0xFF, 0x20, 0xC3});
    // With two bytes per colour, row 0 shrinks to 1 + 3 + 4 = 8 bytes, and the row ends have to
    // follow.
    const Bytes runs16 =
        Hand(0x910, 4, 2, {0, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0x01, 0x40, 0x1F, 0x0C, 0x80, 0x00, 0xF8, 0x20, 0xC3});
    // For target 32 an opaque pixel gains a filler byte 0xFF, while an alpha pixel has its four
    // bytes already: row 0 of the 24-bit runs grows from 10 to 11, not 12. Masks and palette
    // indexes have no colour depth and stay as they are. With an unknown target such as 8, a
    // 16-bit record is kept and a 24-bit one becomes 16-bit.
    return {
        {"plain24_to15", plain24, 15, Hand(15, 2, 1, {0x1F, 0x06, 0x00, 0x7C})},
        {"plain24_to16", plain24, 16, plain16},
        {"plain24_to24", plain24, 24, {}},
        {"plain24_to32", plain24, 32, Hand(24, 2, 1, {0xFF, 0x80, 0x08, 0xFF, 0x07, 0x03, 0xFF, 0xFF})},
        {"plain16_to15", plain16, 15, Hand(15, 2, 1, {0x1F, 0x06, 0x00, 0x7C})},
        {"plain16_to16", plain16, 16, {}},
        {"plain16_to24", plain16, 24, Hand(24, 2, 1, {0xF8, 0x80, 0x08, 0x00, 0x00, 0xF8})},
        {"plain16_to32", plain16, 32, Hand(24, 2, 1, {0xF8, 0x80, 0x08, 0xFF, 0x00, 0x00, 0xF8, 0xFF})},
        {"alpha24_to15", alpha24, 15, Hand(0x10F, 1, 1, {0x1F, 0x06, 0x40})},
        {"alpha24_to16", alpha24, 16, alpha16},
        {"alpha24_to24", alpha24, 24, {}},
        {"alpha24_to32", alpha24, 32, {}},
        {"alpha16_to15", alpha16, 15, Hand(0x10F, 1, 1, {0x1F, 0x06, 0x40})},
        {"alpha16_to24", alpha16, 24, Hand(0x118, 1, 1, {0xF8, 0x80, 0x08, 0x40})},
        {"alpha16_to32", alpha16, 32, Hand(0x118, 1, 1, {0xF8, 0x80, 0x08, 0x40})},
        {"runs24_to15", runs24, 15,
         Hand(0x90F, 4, 2, {0, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0, 0x01, 0x40, 0x1F, 0x06, 0x80, 0x00, 0x7C, 0x20, 0xC3})},
        {"runs24_to16", runs24, 16, runs16},
        {"runs24_to24", runs24, 24, {}},
        {"runs24_to32", runs24, 32,
         Hand(0x918, 4, 2, {0,    0,    0,    0,    11,   0,    0,    0,    12,   0,    0,    0,
                            0x01, 0x40, 0xFF, 0x80, 0x08, 0xFF, 0x80, 0x07, 0x03, 0xFF, 0x20, 0xC3})},
        {"runs16_to24", runs16, 24,
         Hand(0x918, 4, 2, {0,    0,    0,    0,    10,   0,    0,    0,    11,   0,    0,   0,
                            0x01, 0x40, 0xF8, 0x80, 0x08, 0x80, 0x00, 0x00, 0xF8, 0x20, 0xC3})},
        {"runs16_to32", runs16, 32,
         Hand(0x918, 4, 2, {0,    0,    0,    0,    11,   0,    0,    0,    12,   0,    0,    0,
                            0x01, 0x40, 0xF8, 0x80, 0x08, 0xFF, 0x80, 0x00, 0x00, 0xF8, 0x20, 0xC3})},
        {"mask_kept", Hand(0x809, 3, 1, {0, 0, 0, 0, 3, 0, 0, 0, 0x80, 0x00, 0x10}), 16, {}},
        {"indexed_kept", Hand(8, 2, 1, {7, 9}), 24, {}},
        {"other_target_16_kept", plain16, 8, {}},
        {"other_target_24_becomes16", plain24, 8, plain16},
    };
}

TEST(YPixmapTest, RawConversionsMatchHandWrittenRecords)
{
    for (const RawCase& c : RawCases()) {
        SCOPED_TRACE(c.name);
        const Bytes& want = c.expected.empty() ? c.src : c.expected;
        EXPECT_EQ(Decode(c.src, c.target), want);
        // Growing conversions are the hard ones in place: going from 2 to 4 bytes per pixel front
        // to back would overwrite source pixels that haven't been read.
        EXPECT_EQ(DecodeInPlace(c.src, c.target), want);
    }
}

TEST(YPixmapTest, ConversionIntoAnOverlappingDestination)
{
    // The canvas decodes a Set in one block: the stored image sits behind the
    // write position, and the decoded record may reach into it.
    for (const RawCase& c : RawCases()) {
        SCOPED_TRACE(c.name);
        const Bytes& want = c.expected.empty() ? c.src : c.expected;
        // A shift of 1 makes nearly the whole source overlap the output, and 24 puts the source's
        // header just past the output's. The 64 spare bytes leave room for records that grow.
        for (size_t shift : {1u, 5u, 24u}) {
            Bytes block(shift + c.src.size() + 64, 0);
            std::memcpy(block.data() + shift, c.src.data(), c.src.size());
            ASSERT_EQ(DecodePixmap(block.data() + shift, c.src.size(), block.data(), block.size(), c.target), 1);
            // Only the decoded record is compared, since remains of the source may follow it.
            EXPECT_EQ(Bytes(block.begin(), block.begin() + want.size()), want);
        }
    }
}

TEST(YPixmapTest, BadRecordsAreRefused)
{
    struct Bad {
        const char* name;
        Bytes src;
        size_t available;  // 0: the vector's size
        int target;
        size_t capacity;
    };
    // The record really has 27 bytes; only the low byte of its size word is changed.
    Bytes lying = Hand(16, 2, 1, {0x1F, 0x0C, 0x00, 0xF8});
    lying[0] = 200;  // claims more bytes than there are
    Bytes tiny = Hand(16, 0, 0, {});
    // The smallest record is 23 bytes, header and closing zeros, so 22 is one too few.
    tiny[0] = 22;
    // The small destinations miss by little: two pixels for target 32 need 8 + 23 = 31 bytes
    // against 30, and the plain copy needs 27 against 26. The run record would need 20 + 8 + 5 + 3
    // = 36. A table for four rows takes 4 + 4 * 4 = 20 bytes, so a layer or mask size of 8 can't
    // even hold it. The mask size 0xFFF0 is 65520, far above the capacity of 4096.
    const std::vector<Bad> cases = {
        {"size_past_the_buffer", lying, 0, 24, 4096},
        {"size_below_header", tiny, 0, 24, 4096},
        {"available_below_header", Hand(16, 0, 0, {}), 10, 24, 4096},
        {"plain_pixels_past_size", Hand(16, 3, 1, {0x1F, 0x0C, 0x00, 0xF8}), 0, 24, 4096},
        {"plain24_pixels_past_size", Hand(24, 100, 100, {1, 2, 3}), 0, 16, 1 << 20},
        {"row_table_past_size", Hand(0x910, 1, 60000, {0, 0, 0, 0}), 0, 24, 1 << 20},
        {"row_end_past_runs", Hand(0x910, 2, 1, {0, 0, 0, 0, 9, 0, 0, 0, 0x40, 0x1F, 0x0C}), 0, 24, 4096},
        {"row_ends_decreasing", Hand(0x910, 2, 2, {0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0x40, 0x1F, 0x0C}), 0, 24, 4096},
        {"run_past_the_width", Hand(0x910, 2, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0x02}), 0, 24, 4096},
        {"runs_sum_past_the_width", Hand(0x910, 2, 1, {0, 0, 0, 0, 4, 0, 0, 0, 0x01, 0x40, 0x1F, 0x0C}), 0, 15, 4096},
        // Row 0 ends after one pixel, but its run claims two: the second
        // pixel would come from row 1's bytes.
        {"run_crossing_into_the_next_row",
         Hand(0x910, 2, 2, {0, 0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0, 0x41, 0x1F, 0x0C, 0x40, 0x00, 0xF8}), 0, 24, 4096},
        {"truncated_alpha_run", Hand(0x918, 1, 1, {0, 0, 0, 0, 4, 0, 0, 0, 0x80, 0xFF, 0x80, 0x08}), 0, 16, 4096},
        {"destination_too_small", Hand(16, 2, 1, {0x1F, 0x0C, 0x00, 0xF8}), 0, 32, 30},
        {"runs_destination_too_small", Hand(0x910, 2, 1, {0, 0, 0, 0, 3, 0, 0, 0, 0x40, 0x1F, 0x0C}), 0, 32, 30},
        {"copy_destination_too_small", Hand(16, 2, 1, {0x1F, 0x0C, 0x00, 0xF8}), 0, 16, 26},
        {"jpeg_garbage", Hand(0x4018, 2, 2, {0xFF, 0xD8, 0x12, 0x34, 0x56}), 0, 16, 4096},
        {"jpeg_empty_image", Hand(0x4018, 0, 0, {0xFF, 0xD8}), 0, 24, 4096},
        {"jpeg_alpha_layer_past_size", Hand(0x4918, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0}), 0, 16,
         4096},
        {"jpeg_alpha_layer_below_table",
         Hand(0x4918, 1, 4, {0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0, 16, 4096},
        {"jpeg_mask_size_past_capacity", Hand(0x4008, 1, 1, {0xF0, 0xFF, 0, 0, 0xFF, 0xD8}), 0, 16, 4096},
        {"jpeg_mask_size_below_table", Hand(0x4008, 1, 4, {8, 0, 0, 0, 0xFF, 0xD8}), 0, 16, 4096},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buf(c.capacity + 64, 0xEE);
        // Just one case passes a length of its own: 10 bytes, less than a header.
        const size_t available = c.available ? c.available : c.src.size();
        EXPECT_EQ(DecodePixmap(c.src.data(), available, buf.data(), c.capacity, c.target), 0);
        for (size_t i = c.capacity; i < buf.size(); ++i)
            ASSERT_EQ(buf[i], 0xEE) << "write past the capacity";
    }
    Bytes ok = Hand(16, 1, 1, {1, 2});
    EXPECT_EQ(DecodePixmap(nullptr, 100, ok.data(), ok.size(), 24), 0);
    EXPECT_EQ(DecodePixmap(ok.data(), ok.size(), nullptr, 100, 24), 0);
}

// Declared ahead because the test of CheckPixmap uses it before its definition among the JPEG
// tests.
PixmapImage Gradient(int w, int h);

TEST(YPixmapTest, CopiedRecordsAreCheckedToo)
{
    // Records that need no conversion for the target are copied; their
    // sizes and runs are checked all the same.
    struct Bad {
        const char* name;
        Bytes src;
        int target;
    };
    // The 65535 square would need 8589672450 bytes, more than 32 bits can count. Index runs have
    // their own control byte: 0x82 repeats the next index three times, 0x03 is followed by four
    // single ones. A grey run is a count and a value; a count byte of 0 is followed by a 16-bit
    // count, so 0x2C, 0x01 means 300, past the width of 200. In a mask, 0x84 is five clear pixels
    // and 0x03 four stored values.
    const std::vector<Bad> cases = {
        {"565_plain_65535_square", Hand(16, 65535, 65535, {1, 2}), 16},
        {"555_plain_past_size", Hand(15, 3, 1, {1, 2, 3, 4}), 32},
        {"555_alpha_past_size", Hand(0x10F, 2, 1, {1, 2, 3, 4, 5}), 16},
        {"24_alpha_past_size", Hand(0x118, 1, 1, {1, 2, 3}), 24},
        {"indexed_past_size", Hand(8, 4, 2, {1, 2, 3, 4, 5, 6, 7}), 16},
        {"mask_plain_past_size", Hand(9, 2, 2, {1, 2, 3}), 24},
        {"555_runs_row_past_size", Hand(0x90F, 2, 1, {0, 0, 0, 0, 40, 0, 0, 0, 0x40, 1, 2}), 16},
        {"555_runs_past_width", Hand(0x90F, 1, 1, {0, 0, 0, 0, 5, 0, 0, 0, 0x41, 1, 2, 3, 4}), 16},
        {"555_alpha_run_past_row", Hand(0x90F, 2, 1, {0, 0, 0, 0, 3, 0, 0, 0, 0x80, 1, 2}), 32},
        {"565_runs_table_past_size", Hand(0x910, 1, 65535, {0, 0, 0, 0}), 16},
        {"index_runs_past_width", Hand(0x808, 2, 1, {0, 0, 0, 0, 2, 0, 0, 0, 0x82, 7}), 24},
        {"index_literal_past_row", Hand(0x808, 4, 1, {0, 0, 0, 0, 3, 0, 0, 0, 0x03, 1, 2}), 24},
        {"indexed_alpha_run_past_row", Hand(0x908, 1, 1, {0, 0, 0, 0, 2, 0, 0, 0, 0x80, 1}), 16},
        {"grey_run_past_width", Hand(0x1808, 2, 1, {0, 0, 0, 0, 2, 0, 0, 0, 3, 9}), 16},
        {"grey_long_run_past_width", Hand(0x1808, 200, 1, {0, 0, 0, 0, 4, 0, 0, 0, 0, 0x2C, 0x01, 9}), 16},
        {"grey_run_without_value", Hand(0x1808, 2, 1, {0, 0, 0, 0, 1, 0, 0, 0, 2}), 16},
        {"mask_literal_past_row", Hand(0x809, 4, 1, {0, 0, 0, 0, 2, 0, 0, 0, 0x03, 1}), 16},
        {"mask_runs_past_width", Hand(0x809, 4, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0x84}), 16},
        {"unknown_format", Hand(5, 1, 1, {1, 2, 3, 4}), 16},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Decode(c.src, c.target).empty());
        // CheckPixmap must give the same verdict as the decoder, without a destination.
        EXPECT_EQ(CheckPixmap(c.src.data(), c.src.size(), c.target), 0);
    }

    // The same forms when they hold what they claim pass unchanged.
    const std::vector<Bad> good = {
        {"565_plain", Hand(16, 2, 1, {1, 2, 3, 4}), 16},
        {"555_alpha", Hand(0x10F, 1, 1, {1, 2, 3}), 32},
        {"indexed", Hand(8, 2, 2, {1, 2, 3, 4}), 24},
        {"555_runs", Hand(0x90F, 2, 1, {0, 0, 0, 0, 4, 0, 0, 0, 0x00, 0x40, 1, 2}), 16},
        {"index_runs", Hand(0x808, 4, 1, {0, 0, 0, 0, 5, 0, 0, 0, 0x81, 7, 0x01, 1, 2}), 24},
        {"grey_runs", Hand(0x1808, 300, 1, {0, 0, 0, 0, 4, 0, 0, 0, 0, 0x2C, 0x01, 9}), 16},
        {"grey_extended_count", Hand(0x1808, 100, 1, {0, 0, 0, 0, 3, 0, 0, 0, 0x40, 100, 9}), 16},
        {"mask_runs", Hand(0x809, 4, 1, {0, 0, 0, 0, 4, 0, 0, 0, 0x81, 0x01, 5, 6}), 16},
        {"empty", Hand(16, 0, 0, {}), 16},
    };
    for (const Bad& c : good) {
        SCOPED_TRACE(c.name);
        // The expected result is the source itself: these records already suit their target and
        // are copied byte for byte.
        EXPECT_EQ(Decode(c.src, c.target), c.src);
        EXPECT_EQ(CheckPixmap(c.src.data(), c.src.size(), c.target), 1);
    }
}

TEST(YPixmapTest, CheckTakesThePixelSizeOfTheMetaSet)
{
    // Plain 24-bit records decoded for 32 bits carry four bytes per pixel.
    const Bytes three = Hand(24, 2, 1, {1, 2, 3, 4, 5, 6});
    const Bytes four = Hand(24, 2, 1, {1, 2, 3, 255, 4, 5, 6, 255});
    EXPECT_EQ(CheckPixmap(three.data(), three.size(), 24), 1);
    // At target 32 two plain pixels need 8 data bytes, and this record holds 6.
    EXPECT_EQ(CheckPixmap(three.data(), three.size(), 32), 0);
    EXPECT_EQ(CheckPixmap(four.data(), four.size(), 32), 1);
    // Kind-1 runs likewise; kind-2 pixels are four bytes at both depths.
    const Bytes runs3 = Hand(0x918, 1, 1, {0, 0, 0, 0, 4, 0, 0, 0, 0x40, 1, 2, 3});
    const Bytes runs4 = Hand(0x918, 1, 1, {0, 0, 0, 0, 5, 0, 0, 0, 0x40, 1, 2, 3, 255});
    EXPECT_EQ(CheckPixmap(runs3.data(), runs3.size(), 24), 1);
    EXPECT_EQ(CheckPixmap(runs3.data(), runs3.size(), 32), 0);
    EXPECT_EQ(CheckPixmap(runs4.data(), runs4.size(), 32), 1);
    const Bytes alphaRun = Hand(0x918, 1, 1, {0, 0, 0, 0, 5, 0, 0, 0, 0x80, 1, 2, 3, 9});
    EXPECT_EQ(CheckPixmap(alphaRun.data(), alphaRun.size(), 24), 1);
    EXPECT_EQ(CheckPixmap(alphaRun.data(), alphaRun.size(), 32), 1);
    // Every decoded form of every encoding passes at its own depth.
    PixmapImage img = Gradient(20, 6);
    // Row 2 gets alpha from 0 to 228 in steps of 12 while the other rows stay opaque, so the run
    // encodings have to write skipped, opaque and partly clear pixels.
    for (int x = 0; x < 20; ++x)
        img.At(x, 2) = (img.At(x, 2) & 0xFFFFFF) | uint32_t(x * 12) << 24;
    // Steps through the enum by number, so an encoding is covered only if its value lies between
    // these two.
    for (int e = int(PixmapEncoding::Rgb555); e <= int(PixmapEncoding::MaskRuns); ++e) {
        const Bytes rec = EncodePixmap(img, PixmapEncoding(e));
        ASSERT_FALSE(rec.empty()) << e;
        for (int target : {15, 16, 24, 32}) {
            const Bytes out = Decode(rec, target);
            ASSERT_FALSE(out.empty()) << e << " " << target;
            EXPECT_EQ(CheckPixmap(out.data(), out.size(), target), 1) << e << " " << target;
        }
    }
}

TEST(YPixmapTest, PackRgb565ClampsEachPart)
{
    struct Case {
        int r, g, b, extra;
        uint32_t want;
    };
    // The parts are cut to 5, 6 and 5 bits and extra goes above them from bit 16: 8, 4, 8 with 1
    // becomes 1 << 16 | 1 << 11 | 1 << 5 | 1 = 0x010821. In the last row red is clamped to 0,
    // green to 63 and blue 7 drops to 0, which leaves 0x07E0 under 0xAB.
    const Case cases[] = {
        {0, 0, 0, 0, 0x000000},        {255, 255, 255, 0x7F, 0x7FFFFF},
        {8, 4, 8, 1, 0x010821},        {0x08, 0x80, 0xFF, 0x40, 0x400C1F},
        {300, 256, 1000, 0, 0x00FFFF},  // above the range: 31, 63, 31
        {-1, -100, -8, 0, 0x000000},    // below the range: 0
        {-5, 300, 7, 0xAB, 0xAB07E0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackRgb565(c.r, c.g, c.b, c.extra), c.want) << c.r << " " << c.g << " " << c.b;
}

// ---------------------------------------------------------------------------
// JPEG forms.

// A smooth picture: gradients that survive compression well.
PixmapImage Gradient(int w, int h)
{
    // At 32 x 16 red runs from 40 to 164, green from 60 to 135 and blue from 200 down to 123, so
    // the parts stay within their bytes.
    PixmapImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.At(x, y) =
                0xFF000000u | uint32_t(40 + 4 * x) << 16 | uint32_t(60 + 5 * y) << 8 | uint32_t(200 - 2 * x - y);
    return img;
}

int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

// The colours come in the order blue, green, red, as the records store them, while want is
// 0xAARRGGBB.
void ExpectNear(uint32_t want, int blue, int green, int red, int tolerance)
{
    EXPECT_NEAR(blue, Channel(want, 0), tolerance);
    EXPECT_NEAR(green, Channel(want, 8), tolerance);
    EXPECT_NEAR(red, Channel(want, 16), tolerance);
}

TEST(YPixmapTest, JpegRoundTripToEveryTarget)
{
    const PixmapImage img = Gradient(32, 16);
    PixmapEncodeOptions opt;
    opt.quality = 95;
    opt.x = 7;
    const Bytes rec = EncodePixmap(img, PixmapEncoding::Jpeg, opt);
    ASSERT_FALSE(rec.empty());
    struct Target {
        int target, format, bpp, tolerance;
    };
    // The 16-bit targets get twice the tolerance: dropping the low three bits can cost up to 7 on
    // top of the JPEG loss and the dither.
    for (const Target t : {Target{15, 15, 2, 16}, Target{16, 16, 2, 16}, Target{24, 24, 3, 8}, Target{32, 24, 4, 8}}) {
        SCOPED_TRACE(t.target);
        const Bytes out = Decode(rec, t.target);
        ASSERT_FALSE(out.empty());
        // 512 pixels of 2 bytes make 1047 bytes with header and closing zeros; 4 bytes make 2071.
        EXPECT_EQ(Rd32(out.data()), uint32_t(32 * 16 * t.bpp + 23));
        EXPECT_EQ(Rd16(out.data() + 4), t.format);
        EXPECT_EQ(Rd16(out.data() + 10), 32);
        // The stored x passes through from the encoder options to the decoded header.
        EXPECT_EQ(Rd16(out.data() + 14), 7);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint8_t* p = out.data() + 20 + (y * 32 + x) * t.bpp;
                const uint32_t v = Rd16(p);
                // Moves the 5 or 6-bit parts back to the top of a byte and leaves the low bits 0;
                // the tolerance absorbs what was lost.
                if (t.format == 15)
                    ExpectNear(img.At(x, y), (v & 0x1F) << 3, (v >> 2) & 0xF8, (v >> 7) & 0xF8, t.tolerance);
                else if (t.format == 16)
                    ExpectNear(img.At(x, y), (v & 0x1F) << 3, (v >> 3) & 0xFC, (v >> 8) & 0xF8, t.tolerance);
                else
                    ExpectNear(img.At(x, y), p[0], p[1], p[2], t.tolerance);
                if (t.bpp == 4) {
                    EXPECT_EQ(p[3], 0xFF);
                }
            }
    }
    // In place, the pixels are written over the compressed stream they come from, and the result
    // must not differ.
    EXPECT_EQ(DecodeInPlace(rec, 16, 4096), Decode(rec, 16));
    EXPECT_TRUE(Decode(rec, 8).empty()) << "no JPEG decoding for an unknown target";

    // A stray run flag on the stored record does not make the plain rows
    // written read as runs.
    Bytes flagged = rec;
    // Byte 5 is the high half of the flags word, hence the shift by 8.
    flagged[5] |= kPixmapRuns >> 8;
    for (int target : {15, 16, 24, 32}) {
        const Bytes out = Decode(flagged, target);
        ASSERT_FALSE(out.empty()) << target;
        EXPECT_EQ(Rd16(out.data() + 4) & kPixmapRuns, 0) << target;
        EXPECT_EQ(CheckPixmap(out.data(), out.size(), target), 1) << target;
    }
}

TEST(YPixmapTest, DitherFollowsTheOrderedMatrix)
{
    // Offsets A = (M - 6) / 4 and B = (M - 4) / 8 of the 4 x 4 matrix M.
    const int a[4][4] = {{-1, 0, 0, 1}, {1, 0, 2, 0}, {0, 1, -1, 1}, {2, 0, 2, 0}};
    const int b[4][4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}};
    const PixmapImage img = Gradient(16, 8);
    std::vector<uint8_t> bgr;
    for (uint32_t p : img.pixels)
        bgr.insert(bgr.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
    const Bytes jpeg = EncodeJpeg(bgr.data(), 16, 8, 3, 90);
    ASSERT_FALSE(jpeg.empty());
    Bytes full(16 * 8 * 3), p555(16 * 8 * 2), p565(16 * 8 * 2);
    // The fifth argument picks the output: 2 is 24-bit without dither, 0 is 5:5:5 and 1 is 5:6:5.
    // All three decode the same stream, so the JPEG loss cancels out and the dithered values can
    // be compared exactly with the 24-bit ones.
    ASSERT_EQ(DecodeJpeg16(jpeg.data(), full.data(), 16, 8, 2, jpeg.size(), full.size()), 1);
    ASSERT_EQ(DecodeJpeg16(jpeg.data(), p555.data(), 16, 8, 0, jpeg.size(), p555.size()), 1);
    ASSERT_EQ(DecodeJpeg16(jpeg.data(), p565.data(), 16, 8, 1, jpeg.size(), p565.size()), 1);
    // Clamps before the shift: 254 + 2 would otherwise become 256 >> 3 = 32, which doesn't fit in
    // five bits and would spill into the next colour.
    auto q = [](int v, int d, int shift) { return std::min(255, std::max(0, v + d)) >> shift; };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* c = full.data() + (y * 16 + x) * 3;
            // The 4 x 4 pattern repeats across the picture, picked by the low two bits of row and
            // column.
            const int d = a[y & 3][x & 3], e = b[y & 3][x & 3];
            const int i = (y * 16 + x) * 2;
            EXPECT_EQ(Rd16(&p555[i]), q(c[2], d, 3) << 10 | q(c[1], d, 3) << 5 | q(c[0], d, 3));
            // Green has six bits here, so it takes the smaller offset from B and a shift of 2; red
            // and blue are handled as in 5:5:5.
            EXPECT_EQ(Rd16(&p565[i]), q(c[2], d, 3) << 11 | q(c[1], e, 2) << 5 | q(c[0], d, 3));
        }
    EXPECT_EQ(a[1][2], 2);  // pixel (2, 1): red and blue +2, green +1 in 5:6:5
    EXPECT_EQ(b[1][2], 1);
    // Output smaller than the image, or a wrong image size: refused.
    EXPECT_EQ(DecodeJpeg16(jpeg.data(), full.data(), 16, 8, 2, jpeg.size(), full.size() - 1), 0);
    EXPECT_EQ(DecodeJpeg16(jpeg.data(), full.data(), 8, 8, 2, jpeg.size(), full.size()), 0);
    // An output mode of 4 is refused, though the buffer and the image size are right.
    EXPECT_EQ(DecodeJpeg16(jpeg.data(), full.data(), 16, 8, 4, jpeg.size(), full.size()), 0);
}

TEST(YPixmapTest, CorruptOrMismatchedJpegIsRefused)
{
    const Bytes rec = EncodePixmap(Gradient(32, 16), PixmapEncoding::Jpeg);
    ASSERT_FALSE(rec.empty());
    // The record says 32 x 17: the stream's own size differs.
    Bytes taller = rec;
    taller[12] = 17;
    EXPECT_TRUE(Decode(taller, 24).empty());
    // A broken frame header: zero precision and components.
    Bytes broken = rec;
    // FF C0 opens the baseline frame header. After the two marker bytes and the two length bytes
    // come precision, height, width and component count, the 6 bytes that are cleared.
    for (size_t i = 20; i + 1 < broken.size(); ++i)
        if (broken[i] == 0xFF && broken[i + 1] == 0xC0) {
            std::memset(&broken[i + 4], 0, 6);
            break;
        }
    EXPECT_TRUE(Decode(broken, 16).empty());
    // Not a JPEG at all.
    Bytes noise = rec;
    // The header and the closing zeros stay valid, so only the stream can be the reason for the
    // refusal. Its first byte becomes 20 * 37 + 11 = 751, which is 0xEF in a byte and no JPEG
    // start.
    for (size_t i = 20; i < noise.size() - 3; ++i)
        noise[i] = uint8_t(i * 37 + 11);
    EXPECT_TRUE(Decode(noise, 16).empty());
    // The process is still here and the next good stream decodes.
    EXPECT_FALSE(Decode(rec, 16).empty());
}

TEST(YPixmapTest, TruncatedJpegDecodesToFullSize)
{
    const PixmapImage img = Gradient(64, 64);
    const Bytes rec = EncodePixmap(img, PixmapEncoding::Jpeg);
    // Makes sure that enough is left after 400 bytes are cut off.
    ASSERT_GT(rec.size(), 1200u);
    // Keep the tables and the first part of the scan: the source ends the
    // image with a fake end marker and the library fills the rest.
    Bytes cut(rec.begin(), rec.end() - 400);
    // The size word has to shrink with the data, or the record would be refused for claiming more
    // than there is before its JPEG stream is looked at. The memcpy relies on a little-endian
    // host.
    const uint32_t size = uint32_t(cut.size());
    std::memcpy(cut.data(), &size, 4);
    const Bytes out = Decode(cut, 24);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(Rd32(out.data()), uint32_t(64 * 64 * 3 + 23));
    // Pixel (5, 2) lies in the first block of the scan, which was decoded from real data before
    // the cut.
    ExpectNear(img.At(5, 2), out[20 + (2 * 64 + 5) * 3], out[21 + (2 * 64 + 5) * 3], out[22 + (2 * 64 + 5) * 3], 8);

    YJpegDecoder decoder;
    // Runs the same stream through the decoder alone: 20 bytes of header are skipped, and 23 less
    // are passed to leave out the three end bytes too.
    ASSERT_TRUE(decoder.Start(cut.data() + 20, size - 23, YJpegColor::Bgr, YJpegDct::FastInt, 64, 64));
    Bytes row(64 * 3);
    for (int y = 0; y < 64; ++y)
        ASSERT_TRUE(decoder.ReadRow(row.data()));
    EXPECT_TRUE(decoder.Finish());
    // The rows and Finish all report success, so the warning count is the only sign that data was
    // missing.
    EXPECT_GE(decoder.Warnings(), 1);
}

// The JPEG colour with alpha: the run layer is written by hand, the colours
// come from a flat JPEG so that they are known.
Bytes JpegAlphaRecord(uint16_t flags, const Bytes& layer, uint32_t colour, int w, int h)
{
    std::vector<uint8_t> bgr;
    for (int i = 0; i < w * h; ++i)
        bgr.insert(bgr.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)});
    const Bytes jpeg = EncodeJpeg(bgr.data(), w, h, 3, 100);
    // Sixteen bytes go before the layer: the layer's size is at offset 8 and the JPEG's at 12; the
    // first eight stay 0.
    Bytes data(16, 0);
    const uint32_t ls = uint32_t(layer.size()), js = uint32_t(jpeg.size());
    std::memcpy(&data[8], &ls, 4);
    std::memcpy(&data[12], &js, 4);
    data.insert(data.end(), layer.begin(), layer.end());
    data.insert(data.end(), jpeg.begin(), jpeg.end());
    // Hand makes an empty record first, and the data is then slipped in between its header and
    // closing zeros. Its size word still says 23, so it is written again below.
    Bytes rec = Hand(flags, uint16_t(w), uint16_t(h), {});
    rec.insert(rec.begin() + 20, data.begin(), data.end());
    const uint32_t size = uint32_t(rec.size());
    std::memcpy(rec.data(), &size, 4);
    return rec;
}

TEST(YPixmapTest, JpegWithAlphaBuildsRunsForEveryTarget)
{
    // 8 x 8 flat colour (red C8, green 64, blue 32); every row: skip 2 (0x01),
    // 3 opaque (0x42), 2 with alpha bytes 0x00 and 0xFF (0x81), an end run
    // of 1 (0xC0). Row ends every 4 bytes.
    Bytes layer(4 + 4 * 8, 0);
    for (int y = 0; y < 8; ++y) {
        // A layer row has six bytes: four controls and two alpha values. The table therefore reads
        // 0, 6, 12 and so on up to 48.
        const uint32_t end = uint32_t(6 * (y + 1));
        std::memcpy(&layer[4 + 4 * y], &end, 4);
    }
    // The layer holds no colours; opaque pixels take no bytes of their own here. The counts 2 + 3
    // + 2 + 1 fill the width of 8.
    for (int y = 0; y < 8; ++y)
        layer.insert(layer.end(), {0x01, 0x42, 0x81, 0x00, 0xFF, 0xC0});
    const uint32_t colour = 0xC86432;
    struct Target {
        int target, format, opaque, alpha;
    };
    for (bool premultiply : {false, true}) {
        // 0x4000 marks the JPEG form and goes away in decoding; 0x200 asks for premultiplied
        // colours and stays in the decoded flags.
        const uint16_t flags = uint16_t(0x4918 | (premultiply ? 0x200 : 0));
        const Bytes rec = JpegAlphaRecord(flags, layer, colour, 8, 8);
        for (const Target t :
             {Target{15, 15, 2, 3}, Target{16, 16, 2, 3}, Target{24, 24, 3, 4}, Target{32, 24, 4, 4}}) {
            SCOPED_TRACE(testing::Message() << "target " << t.target << " premultiply " << premultiply);
            const Bytes out = Decode(rec, t.target);
            ASSERT_FALSE(out.empty());
            // Four control bytes, three opaque and two alpha pixels: 4 + 6 + 6 = 16 bytes for the
            // 16-bit targets, 4 + 9 + 8 = 21 for 24 and 4 + 12 + 8 = 24 for 32.
            const uint32_t rowBytes = 4 + 3 * t.opaque + 2 * t.alpha;
            EXPECT_EQ(Rd16(out.data() + 4), t.format | 0x900 | (premultiply ? 0x200 : 0));
            EXPECT_EQ(Rd32(out.data()), 20 + 4 + 4 * 8 + 8 * rowBytes + 3);
            EXPECT_EQ(Rd32(out.data() + 20), 0u);
            for (int y = 0; y < 8; ++y)
                EXPECT_EQ(Rd32(out.data() + 24 + 4 * y), (y + 1) * rowBytes);
            // Looks at row 3, not the first, so the row offsets take part in the test.
            const uint8_t* row = out.data() + 24 + 4 * 8 + 3 * rowBytes;
            EXPECT_EQ(row[0], 0x01);
            EXPECT_EQ(row[1], 0x42);
            EXPECT_EQ(row[2 + 3 * t.opaque], 0x81);
            EXPECT_EQ(row[rowBytes - 1], 0xC0);
            // Past the skip and opaque controls; solid then also steps over the three opaque
            // pixels and the control 0x81.
            const uint8_t* opaque = row + 2;
            const uint8_t* solid = row + 3 + 3 * t.opaque;  // alpha byte 0: opaque
            const uint8_t* clearish = solid + t.alpha;      // alpha byte 0xFF: fully clear
            if (t.format == 24) {
                ExpectNear(colour, opaque[0], opaque[1], opaque[2], 2);
                if (t.target == 32) {
                    EXPECT_EQ(opaque[3], 0xFF);
                }
                EXPECT_EQ(clearish[3], 0xFF);
                EXPECT_EQ(solid[3], 0x00);
                ExpectNear(colour, solid[0], solid[1], solid[2], 2);
                // Premultiplied, a fully clear pixel must be exactly black, so the tolerance is 0.
                if (premultiply)
                    ExpectNear(0, clearish[0], clearish[1], clearish[2], 0);
                else
                    ExpectNear(colour, clearish[0], clearish[1], clearish[2], 2);
            } else {
                const uint32_t v = Rd16(opaque);
                const uint32_t want = t.format == 15 ? (0xC8 >> 3) << 10 | (0x64 >> 3) << 5 | 0x32 >> 3
                                                     : (0xC8 >> 3) << 11 | (0x64 >> 2) << 5 | 0x32 >> 3;
                const int redShift = t.format == 15 ? 10 : 11;
                // JPEG rounding can push a part over a step of its 5-bit scale, so one step of
                // difference is allowed.
                EXPECT_NEAR(int(v & 0x1F), int(want & 0x1F), 1);
                EXPECT_NEAR(int((v >> redShift) & 0x1F), int((want >> redShift) & 0x1F), 1);
                if (!premultiply) {
                    EXPECT_EQ(Rd16(solid), v) << "alpha byte 0 keeps the colour";
                }
                EXPECT_EQ(solid[2], 0x00);
                EXPECT_EQ(clearish[2], 0xFF);
                // The picture is flat, so without premultiplying the clear pixel must carry the
                // same colour as the opaque one.
                EXPECT_EQ(Rd16(clearish), premultiply ? 0u : v);
            }
        }
    }
    // A run of the layer past the width is refused.
    Bytes wide = layer;
    wide[4 + 4 * 8 + 1] = 0x47;  // 8 opaque after 2 skipped
    EXPECT_TRUE(Decode(JpegAlphaRecord(0x4918, wide, colour, 8, 8), 16).empty());
    // Alpha bytes missing at the end of a row are refused.
    Bytes shortRow = layer;
    shortRow[4 + 4 * 8 + 2] = 0x83;  // claims 4 alpha bytes, the row has 2 and a control byte
    EXPECT_TRUE(Decode(JpegAlphaRecord(0x4918, shortRow, colour, 8, 8), 16).empty());
}

TEST(YPixmapTest, JpegMaskBecomesMaskRuns)
{
    // Grey 200 x 8: x < 8 is 255 (clear), 8 <= x < 16 is 10, the rest 255.
    // Flat 8 x 8 blocks at quality 100 decode exactly, so the runs are known:
    // 0x87 | 0x07 and eight 10s | 184 clear pixels as 0xFF (128) and 0xB7 (56).
    const int w = 200, h = 8;
    Bytes grey(w * h, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 8; x < 16; ++x)
            grey[y * w + x] = 10;
    const Bytes jpeg = EncodeJpeg(grey.data(), w, h, 1, 100);
    ASSERT_FALSE(jpeg.empty());
    const Bytes row = {0x87, 0x07, 10, 10, 10, 10, 10, 10, 10, 10, 0xFF, 0xB7};
    // The decoded data size stands in front of the JPEG stream: 4 + 32 bytes of table and 8 rows
    // of 12 bytes make 132.
    const uint32_t d = uint32_t(4 + 4 * h + h * row.size());
    Bytes rec = Hand(0x4008, w, h, {uint8_t(d), uint8_t(d >> 8), 0, 0});
    rec.insert(rec.end() - 3, jpeg.begin(), jpeg.end());
    const uint32_t size = uint32_t(rec.size());
    std::memcpy(rec.data(), &size, 4);

    const Bytes out = Decode(rec, 16);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(Rd32(out.data()), d + 23);
    // The JPEG mask flags 0x4008 turn into mask format 9 with the run flag 0x800.
    EXPECT_EQ(Rd16(out.data() + 4), 0x809);
    EXPECT_EQ(Rd16(out.data() + 6), 5) << "the rest of the header is kept";
    // Goes up to h inclusive, since the table has nine entries for eight rows.
    for (int y = 0; y <= h; ++y)
        EXPECT_EQ(Rd32(out.data() + 20 + 4 * y), uint32_t(y * row.size()));
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(Bytes(out.begin() + 24 + 4 * h + y * row.size(), out.begin() + 24 + 4 * h + (y + 1) * row.size()),
                  row);
    // Target 24 gives the same bytes as 16, because a mask has no colour depth.
    EXPECT_EQ(DecodeInPlace(rec, 24), out);

    // A decoded size too small for the runs is refused.
    Bytes small = rec;
    // One byte less than the 132 that the runs need.
    small[20] = uint8_t(d - 1);
    EXPECT_TRUE(Decode(small, 16).empty());
    // A row of 200 clear pixels: 0xFF then 0xC7.
    const Bytes clear(w * 8, 255);
    const Bytes cj = EncodeJpeg(clear.data(), w, 8, 1, 100);
    // The stated size of 100 is more than the 4 + 32 + 8 * 2 = 52 bytes used, and a size with room
    // to spare is accepted.
    Bytes crec = Hand(0x4008, w, 8, {100, 0, 0, 0});
    crec.insert(crec.end() - 3, cj.begin(), cj.end());
    const uint32_t csize = uint32_t(crec.size());
    std::memcpy(crec.data(), &csize, 4);
    const Bytes cout = Decode(crec, 16);
    ASSERT_FALSE(cout.empty());
    // The first row starts after the 20-byte header and the 36-byte table, at 56.
    EXPECT_EQ(cout[24 + 32], 0xFF);
    EXPECT_EQ(cout[24 + 33], 0xC7);
    EXPECT_EQ(Rd32(cout.data() + 24), 2u);
}

// ---------------------------------------------------------------------------
// Encoders.

TEST(YPixmapTest, EncodersWriteTheStoredLayout)
{
    // 3 x 1: clear, opaque (R 08, G 80, B FF), alpha 0x40 of (R FF, G 03, B 07).
    PixmapImage img(3, 1);
    img.At(0, 0) = 0x00123456;
    img.At(1, 0) = 0xFF0880FF;
    img.At(2, 0) = 0x40FF0307;
    PixmapEncodeOptions opt;
    opt.palette = 5;
    opt.x = 0x1234;
    opt.y = 0x5678;
    auto header = [](Bytes r) {  // the hand header has two unused words set
        r[8] = r[9] = r[18] = r[19] = 0;
        return r;
    };
    struct Case {
        PixmapEncoding encoding;
        Bytes want;
    };
    // The plain formats keep the colour of the clear pixel: 0x123456 packs to 0x11AA in 5:6:5 and
    // to 0x08CA in 5:5:5. Plain alpha records store alpha as it is, 0x40 for the last pixel, but
    // runs and masks store 255 minus alpha, 0xBF. In the run form the clear pixel is a mere skip,
    // 0x00.
    const Case cases[] = {
        {PixmapEncoding::Rgb565, header(Hand(16, 3, 1, {0xAA, 0x11, 0x1F, 0x0C, 0x00, 0xF8}))},
        {PixmapEncoding::Rgb555, header(Hand(15, 3, 1, {0xCA, 0x08, 0x1F, 0x06, 0x00, 0x7C}))},
        {PixmapEncoding::Bgr24Alpha,
         header(Hand(0x118, 3, 1, {0x56, 0x34, 0x12, 0x00, 0xFF, 0x80, 0x08, 0xFF, 0x07, 0x03, 0xFF, 0x40}))},
        {PixmapEncoding::Rgb565Runs,
         header(Hand(0x910, 3, 1, {0, 0, 0, 0, 8, 0, 0, 0, 0x00, 0x40, 0x1F, 0x0C, 0x80, 0x00, 0xF8, 0xBF}))},
        {PixmapEncoding::MaskRuns, header(Hand(0x809, 3, 1, {0, 0, 0, 0, 4, 0, 0, 0, 0x80, 0x01, 0x00, 0xBF}))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodePixmap(img, c.encoding, opt), c.want) << int(c.encoding);

    // Mask rows: values 10, 255, 20 (alpha 245, 0, 235) and 200 clear pixels.
    PixmapImage mask(3, 1);
    // Mask values are 255 minus alpha: 245 gives 10 and 235 gives 20. The middle pixel keeps alpha
    // 0 and so becomes the clear run 0x80.
    mask.At(0, 0) = 245u << 24;
    mask.At(2, 0) = 235u << 24;
    const Bytes m = EncodePixmap(mask, PixmapEncoding::MaskRuns);
    // The runs begin at 28, after the header and the two table entries of a single row.
    EXPECT_EQ(Bytes(m.begin() + 28, m.end() - 3), (Bytes{0x00, 10, 0x80, 0x00, 20}));
    const Bytes wide = EncodePixmap(PixmapImage(200, 1), PixmapEncoding::MaskRuns);
    EXPECT_EQ(Bytes(wide.begin() + 28, wide.end() - 3), (Bytes{0xFF, 0xC7}));

    // Palette forms.
    PixmapIndexed idx;
    idx.width = 6;
    idx.height = 1;
    idx.indices = {4, 4, 4, 4, 9, 7};
    idx.alpha = {255, 255, 0, 0, 128, 255};
    // Runs leaves alpha out: 0x83 repeats index 4 four times and 0x01 is followed by the two
    // single indexes 9 and 7.
    EXPECT_EQ(Tail(EncodePixmapIndexed(idx, PixmapIndexedEncoding::Runs), 20),
              (Bytes{0, 0, 0, 0, 5, 0, 0, 0, 0x83, 4, 0x01, 9, 7, 0, 0, 0}));
    // AlphaRuns splits by alpha: 0x41 two opaque pixels, 0x01 two skipped, 0x80 one pixel of index
    // 9 with 255 - 128 = 127, and 0x40 one opaque 7.
    EXPECT_EQ(Tail(EncodePixmapIndexed(idx, PixmapIndexedEncoding::AlphaRuns), 20),
              (Bytes{0, 0, 0, 0, 9, 0, 0, 0, 0x41, 4, 4, 0x01, 0x80, 9, 127, 0x40, 7, 0, 0, 0}));
    PixmapIndexed grey;
    grey.width = 70;
    grey.height = 1;
    grey.indices.assign(70, 3);
    grey.indices[69] = 8;
    // A run of 69 takes the long form: a zero, the 16-bit count 69, 0 and the value 3. The single
    // 8 needs just a count of 1 and its value.
    EXPECT_EQ(Tail(EncodePixmapIndexed(grey, PixmapIndexedEncoding::GreyRuns), 20),
              (Bytes{0, 0, 0, 0, 6, 0, 0, 0, 0, 69, 0, 3, 1, 8, 0, 0, 0}));
    const Bytes raw = EncodePixmapIndexed(idx, PixmapIndexedEncoding::Raw, opt);
    EXPECT_EQ(Rd16(raw.data() + 4), 8);
    EXPECT_EQ(Rd16(raw.data() + 6), 5);
    EXPECT_EQ(Bytes(raw.begin() + 20, raw.end() - 3), idx.indices);

    // Refusals.
    PixmapImage bad(2, 2);
    // Three pixels for a 2 x 2 image: the pixel count must match the stated size.
    bad.pixels.pop_back();
    EXPECT_TRUE(EncodePixmap(bad, PixmapEncoding::Rgb565).empty());
    // The header has 16 bits for the width, so 70000 can't be stored.
    EXPECT_TRUE(EncodePixmap(PixmapImage(70000, 1), PixmapEncoding::Rgb565).empty());
    EXPECT_TRUE(EncodePixmap(PixmapImage(0, 0), PixmapEncoding::Jpeg).empty());
}

// Reads a record decoded for target 32 back to 0xAARRGGBB: 24-bit pixels
// of 4 bytes, 5:5:5 sources (kept as they are) of 2 bytes and an alpha byte,
// mask runs.
std::vector<uint32_t> Expand32(const Bytes& r)
{
    const uint16_t flags = Rd16(&r[4]);
    const int format = flags & 0x1F;
    const int w = Rd16(&r[10]), h = Rd16(&r[12]);
    std::vector<uint32_t> px(size_t(w) * h, 0);
    // Gives the bytes per pixel after decoding for 32 bits: the filler byte makes an opaque 24-bit
    // pixel as long as one with alpha, while in 5:5:5 alpha adds a third byte.
    const size_t opaqueBytes = format == 24 ? 4 : 2, alphaBytes = format == 24 ? 4 : 3;
    auto bgra = [format](const uint8_t* p, uint32_t a) {
        if (format == 24)
            return a << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        const uint32_t v = Rd16(p);
        return a << 24 | ((v >> 7) & 0xF8) << 16 | ((v >> 2) & 0xF8) << 8 | (v & 0x1F) << 3;
    };
    if (!(flags & 0x800)) {
        // Plain records hold alpha itself in a pixel's last byte. The run branches below turn it
        // round with 255 minus the byte.
        const bool alpha = (flags & 0x100) != 0;
        const size_t bytes = alpha ? alphaBytes : opaqueBytes;
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = bgra(&r[20 + bytes * i], alpha ? r[20 + bytes * i + bytes - 1] : 255);
        return px;
    }
    const bool mask = (flags & 0x1F) == 9;
    // Row offsets count from the end of the table: 20 bytes of header and h + 1 entries of 4.
    const size_t base = 24 + 4 * size_t(h);
    for (int y = 0; y < h; ++y) {
        size_t pos = base + Rd32(&r[20 + 4 * y]);
        const size_t end = base + Rd32(&r[24 + 4 * y]);
        int x = 0;
        while (pos < end) {
            const uint8_t c = r[pos++];
            if (mask) {
                const int n = (c & 127) + 1;
                // Only a stored value moves pos on; clear pixels, with control bytes from 128,
                // take no bytes and become 0.
                for (int i = 0; i < n; ++i, ++x)
                    px[size_t(y) * w + x] = c >= 128 ? 0 : uint32_t(255 - r[pos++]) << 24;
                continue;
            }
            const int n = (c & 63) + 1, kind = c >> 6;
            // Skips (kind 0) and end runs (kind 3) take no bytes and only move x on, so their
            // pixels keep the 0 they were created with.
            for (int i = 0; i < n; ++i, ++x) {
                if (kind == 1)
                    px[size_t(y) * w + x] = bgra(&r[pos], 255), pos += opaqueBytes;
                else if (kind == 2)
                    px[size_t(y) * w + x] = bgra(&r[pos], 255u - r[pos + alphaBytes - 1]), pos += alphaBytes;
            }
        }
    }
    return px;
}

TEST(YPixmapTest, EveryEncodingRoundTrips)
{
    PixmapImage img = Gradient(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // Covers the three kinds of pixel in a row: clear for x below 5, opaque up to 29, then
            // alpha from 8 at x = 30 to 80 at x = 39.
            const uint32_t a = x < 5 ? 0 : x < 30 ? 255 : uint32_t(8 * (x - 29));
            img.At(x, y) = (img.At(x, y) & 0xFFFFFF) | a << 24;
        }
    struct Case {
        PixmapEncoding encoding;
        int colourTolerance;  // -1: colours not kept (masks)
        bool alphaKept;
        int alphaTolerance;
    };
    // Forms with 24-bit colour must come back exactly and 5 or 6-bit colour within 8. JpegMask is
    // the only one whose alpha goes through JPEG, so its alpha may be off by 20.
    const Case cases[] = {
        {PixmapEncoding::Rgb555, 8, false, 0},     {PixmapEncoding::Rgb565, 8, false, 0},
        {PixmapEncoding::Bgr24, 0, false, 0},      {PixmapEncoding::Rgb555Alpha, 8, true, 0},
        {PixmapEncoding::Rgb565Alpha, 8, true, 0}, {PixmapEncoding::Bgr24Alpha, 0, true, 0},
        {PixmapEncoding::Rgb555Runs, 8, true, 0},  {PixmapEncoding::Rgb565Runs, 8, true, 0},
        {PixmapEncoding::Bgr24Runs, 0, true, 0},   {PixmapEncoding::Jpeg, 10, false, 0},
        {PixmapEncoding::JpegAlpha, 10, true, 0},  {PixmapEncoding::JpegMask, -1, true, 20},
        {PixmapEncoding::MaskRuns, -1, true, 0},
    };
    PixmapEncodeOptions opt;
    opt.quality = 95;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.encoding));
        const Bytes rec = EncodePixmap(img, c.encoding, opt);
        ASSERT_FALSE(rec.empty());
        EXPECT_EQ(Rd32(rec.data()), rec.size());
        // The other depths are only checked for success; the pixels are compared at target 32, the
        // layout that Expand32 reads.
        for (int target : {15, 16, 24})
            EXPECT_FALSE(Decode(rec, target, 1 << 20).empty()) << target;
        const Bytes out = Decode(rec, 32, 1 << 20);
        ASSERT_FALSE(out.empty());
        const std::vector<uint32_t> px = Expand32(out);
        for (size_t i = 0; i < px.size(); ++i) {
            const uint32_t want = img.pixels[i];
            // Forms without alpha come back fully opaque, whatever the image had.
            const uint32_t wantAlpha = c.alphaKept ? want >> 24 : 255;
            ASSERT_NEAR(int(px[i] >> 24), int(wantAlpha), c.alphaTolerance) << i;
            // Run forms store no colour for clear pixels, so there is nothing to compare where
            // alpha is 0.
            if (c.colourTolerance >= 0 && (px[i] >> 24) != 0)
                ExpectNear(want, Channel(px[i], 0), Channel(px[i], 8), Channel(px[i], 16), c.colourTolerance);
        }
    }
}

}  // namespace
