#pragma once
// Small data banks written byte by byte from the bank layouts, for tests
// where a round trip through our own writer and reader could hide a shared
// mistake.

#include <cstdint>
#include <string>

#include "tests/support/ByteWriter.h"

/// The header numbers of a tiny graphics bank.
struct TinyGraphicsNumbers {
    int32_t metaSetBase = 10;   // MetaSet 11
    int32_t setBase = 20;       // Set 21
    int32_t firstPalette = 30;  // palette 30
    int32_t firstPixmap = 40;   // Pixmaps 40 (frame) and 41 (animation)
    int32_t fontBase = 50;      // font 51
    uint32_t depth = 16;
    uint32_t version = 500;
};

// Offsets of the tiny graphics bank.
constexpr size_t kTinyMetaSetTable = 82;  // 76 + 4 * 1 + 2
constexpr size_t kTinyPalettes = kTinyMetaSetTable + 20;
constexpr size_t kTinyFonts = kTinyPalettes + 768;
constexpr size_t kTinySetTable = kTinyFonts + 592;
constexpr size_t kTinyBlock = kTinySetTable + 48;
constexpr size_t kTinyBlockSize = 6 + 12 + 27;  // frame table, animation, image
constexpr size_t kTinySize = kTinyBlock + kTinyBlockSize;

/// A graphics bank with one MetaSet (depth given), one palette whose
/// colour i is (i, 255 - i, i / 2), one font ("Tiny", height 9, 'a' advances
/// 8 and is glyph 0 of Set 21), and one Set: frame 0 (Pixmap 40) is a raw
/// 5:6:5 image 2 x 1 of pixels 0xF800, 0x001F naming the palette; animation
/// 0 (Pixmap 41) shows frame 0.
inline std::string TinyGraphicsBank(const TinyGraphicsNumbers& s = {})
{
    ByteWriter b;
    b.Text(BankSignature()).U32(s.version).U32(0).U32(0);
    b.I32(1).I32(1).I32(1).I32(2).I32(1);  // MetaSets, Sets, palettes, Pixmaps, fonts
    b.I32(1).I32(2).I32(0);                // skipped: 1 word + 2 bytes; no parents
    b.I32(s.metaSetBase).I32(s.setBase).I32(s.firstPalette).I32(s.firstPixmap).I32(s.fontBase).U32(0);
    b.U32(0xDEADBEEF).U16(0xBEEF);  // the skipped block
    // MetaSet table.
    b.Zeros(8).U32(uint32_t(kTinySetTable)).U32(s.depth).I32(0);
    // Palette table.
    for (int i = 0; i < 256; ++i)
        b.U8(uint32_t(i)).U8(uint32_t(255 - i)).U8(uint32_t(i / 2));
    // Font table.
    b.Zeros(8).I32(9).Zeros(16);
    for (int c = 0; c < 256; ++c)
        b.U8(c == 'a' ? 8 : 0);
    b.U16(0).Zeros(2).I32(s.setBase);  // glyph Set number - 1 = Set 21 - 1
    for (int c = 0; c < 256; ++c)
        b.U8(0);
    b.Zeros(4).I32(0).I32(0).Fixed("Tiny", 32);
    // Set table: block, stored size, decoded sizes (16, 24), Pixmaps, counts.
    b.U32(uint32_t(kTinyBlock)).U32(uint32_t(kTinyBlockSize)).U32(uint32_t(kTinyBlockSize)).U32(6 + 12 + 29);
    b.I32(s.firstPixmap).I32(s.firstPixmap + 1).I32(s.firstPixmap + 2).U32(0);
    b.I32(1).I32(1).I32(1).U32(0);
    // Set block: frame table, one animation, one image.
    b.U16(0).U16(1).U16(0);
    b.Zeros(8).U16(1).U16(0);
    b.U32(27).U16(16).U16(uint32_t(s.firstPalette)).U16(0).U16(2).U16(1).U16(7).U16(9).U16(0);
    b.U16(0xF800).U16(0x001F).Zeros(3);
    return b.Str();
}

// Offsets of the tiny sound-effect bank: two samples, 8-bit (150 bytes)
// and 16-bit (4 frames), sets 5 and 6.
constexpr size_t kTinyWaveData = 40 + 2 * 8 + 2 * 24;
constexpr size_t kTinyWaveSize = kTinyWaveData + 150 + 8;

/// Samples 7 (22050 Hz, 8 bits, mono, bytes 0, 1, ..., 149) and 8 (44100
/// Hz, 16 bits, 2 channels, values 1000, -1000, 2000, -2000); set 5 = ids
/// [7, 8), set 6 = [7, 9).
inline std::string TinyWaveBank()
{
    ByteWriter b;
    b.Text(BankSignature()).Zeros(12);
    b.I32(2).I32(2).I32(2).I32(7).I32(5);  // sets, samples, records, first sample, first set
    b.I32(7).I32(8).I32(7).I32(9);
    b.U32(0).U32(22050).U16(8).U16(1).U32(0).U32(uint32_t(kTinyWaveData)).U32(150);
    b.U32(0).U32(44100).U16(16).U16(2).U32(0).U32(uint32_t(kTinyWaveData + 150)).U32(8);
    for (int i = 0; i < 150; ++i)
        b.U8(uint32_t(i));
    b.U16(1000).U16(uint16_t(-1000)).U16(2000).U16(uint16_t(-2000));
    return b.Str();
}

// The tiny music bank: tracks 3 (10 bytes "0123456789") and 4 (4 bytes "WXYZ").
constexpr size_t kTinyTrackData = 40 + 8 + 2 * 12;
inline std::string TinyMusicBank()
{
    ByteWriter b;
    b.Text(BankSignature()).Zeros(12);
    b.I32(1).I32(2).I32(2).I32(3).I32(0);  // aux entries, tracks, records, first track
    b.U32(0xAAAAAAAA).U32(0xBBBBBBBB);
    b.U32(0).U32(uint32_t(kTinyTrackData)).U32(10);
    b.U32(0).U32(uint32_t(kTinyTrackData + 10)).U32(4);
    b.Text("0123456789").Text("WXYZ");
    return b.Str();
}
