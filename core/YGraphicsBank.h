#pragma once
// YGraphicsBank: one open graphics bank (".bmb"), the record the 2D canvas
// keeps in its list of graphics banks.
//
// A bank holds palettes, fonts and Sets of Pixmaps, each kind numbered in a
// range of global numbers that the bank's header gives. It can hold several
// MetaSets, alternative versions of all its Sets (one per pixel depth);
// opening selects one. File layout (all integers little-endian):
//
//   0                76-byte header (YGraphicsBankHeader)
//   76               4 * skipWords + skipBytes bytes, skipped
//   T                MetaSet table: metaSetCount records of 20 bytes
//   P = T + 20 * metaSetCount
//                    palettes: paletteCount records of 768 bytes
//   P + 768 * paletteCount
//                    fonts: fontCount records of 592 bytes
//   anywhere         each MetaSet's Set table: setCount records of 48
//                    bytes, sorted by Pixmap number; each Set record
//                    points at the Set's stored block (frame table,
//                    animation records, stored Pixmap records)
//
// The reader checks every count, offset and size against the file before
// using it; a bank that fails a check is refused. The canvas fills the
// runtime records (palettes, loaded Sets, font states). Main thread only.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/YBankFormat.h"

/// The 76-byte header of a graphics bank.
struct YGraphicsBankHeader {
    static constexpr size_t kSize = 76;
    static constexpr uint32_t kVersion = 500;

    uint32_t version = 0;      ///< offset 8, must be 500
    int32_t metaSetCount = 0;  ///< offset 20
    int32_t setCount = 0;      ///< offset 24, Sets of every MetaSet
    int32_t paletteCount = 0;  ///< offset 28
    int32_t pixmapCount = 0;   ///< offset 32, for the range check only
    int32_t fontCount = 0;     ///< offset 36
    int32_t skipWords = 0;     ///< offset 40: 32-bit words after the header
    int32_t skipBytes = 0;     ///< offset 44: extra bytes after those words
    int32_t inheritSets = 0;   ///< offset 48: MetaSets may use a parent's Set table
    int32_t metaSetBase = 0;   ///< offset 52: MetaSets are base + 1 .. base + count
    int32_t setBase = 0;       ///< offset 56: Sets are base + 1 .. base + count
    int32_t firstPalette = 0;  ///< offset 60: palettes are first .. first + count - 1
    int32_t firstPixmap = 0;   ///< offset 64: Pixmaps are first .. first + count - 1
    int32_t fontBase = 0;      ///< offset 68: fonts are base + 1 .. base + count

    void Parse(const uint8_t* b);
    /// Writes the 76 bytes, signature included; unread fields are zero.
    void Store(uint8_t* b) const;

    YNumberRange MetaSets() const { return {int64_t(metaSetBase) + 1, metaSetCount}; }
    YNumberRange Sets() const { return {int64_t(setBase) + 1, setCount}; }
    YNumberRange Palettes() const { return {firstPalette, paletteCount}; }
    YNumberRange Pixmaps() const { return {firstPixmap, pixmapCount}; }
    YNumberRange Fonts() const { return {int64_t(fontBase) + 1, fontCount}; }

    /// Offset of the MetaSet table: 76 + 4 * skipWords + skipBytes.
    int64_t MetaSetTableOffset() const { return 76 + 4 * int64_t(skipWords) + skipBytes; }
    /// Offset of the palette table.
    int64_t PaletteTableOffset() const { return MetaSetTableOffset() + 20 * int64_t(metaSetCount); }
    /// Offset of the font table.
    int64_t FontTableOffset() const { return PaletteTableOffset() + 768 * int64_t(paletteCount); }
    /// Where the tables after the header end: the end of the font table.
    int64_t TablesEnd() const { return FontTableOffset() + 592 * int64_t(fontCount); }

    bool CountsNonNegative() const
    {
        return metaSetCount >= 0 && setCount >= 0 && paletteCount >= 0 && pixmapCount >= 0 && fontCount >= 0 &&
               skipWords >= 0 && skipBytes >= 0;
    }
};

/// One MetaSet record (20 bytes).
struct YMetaSetRecord {
    static constexpr size_t kSize = 20;

    uint32_t setTableOffset = 0;  ///< offset 8: file offset of the Set table
    uint32_t pixelDepth = 0;      ///< offset 12: 15, 16, 24 or 32 bits per pixel
    int32_t parent = 0;           ///< offset 16: parent MetaSet number, 0 none

    void Parse(const uint8_t* b);
    void Store(uint8_t* b) const;
};

/// One Set record (48 bytes) of a Set table.
struct YSetRecord {
    static constexpr size_t kSize = 48;

    uint32_t blockOffset = 0;    ///< offset 0: file offset of the stored block
    uint32_t storedSize = 0;     ///< offset 4: stored size of the block
    uint32_t decodedSize16 = 0;  ///< offset 8: decoded size at 15 or 16 bits
    uint32_t decodedSize24 = 0;  ///< offset 12: decoded size at 24 bits (32 bits: 4/3 of it)
    int32_t firstPixmap = 0;     ///< offset 16: Pixmap number of frame 0
    int32_t firstAnim = 0;       ///< offset 20: Pixmap number of animation 0
    int32_t endPixmap = 0;       ///< offset 24: end of the Set's Pixmap numbers (exclusive)
    int32_t frameCount = 0;      ///< offset 32
    int32_t animCount = 0;       ///< offset 36
    int32_t imageCount = 0;      ///< offset 40

    void Parse(const uint8_t* b);
    void Store(uint8_t* b) const;
};

/// The stored block of a Set: a frame table of frameCount entries of 6
/// bytes {u16 unused, u16 colour image, u16 alpha image} (1-based image
/// numbers, 0 none); animCount records {8 unused bytes, u16 n, n u16 frame
/// indices}; then imageCount Pixmap records, each starting with its u32
/// total size.
struct YSetBlockLayout {
    static constexpr size_t kFrameEntrySize = 6;
    static constexpr size_t kAnimHeaderSize = 10;
    static constexpr size_t kMinPixmapRecord = 23;  ///< 20 header bytes + 3
};

/// One packed piece of a frame on a texture page (filled by the packer).
struct YPiece {
    int32_t x0, y0, x1, y1;    ///< rectangle in the frame's colour image, end exclusive
    float tx0, ty0, tx1, ty1;  ///< texture coordinates on its page
    int32_t page;              ///< page index
    int32_t next;              ///< next piece of the same frame, -1 none
    int32_t rotated;           ///< lies on the page turned by a quarter turn
};

/// The runtime record of one Set of a bank.
struct YLoadedSet {
    uint16_t refCount = 0;
    std::vector<uint8_t> block;           ///< frame table, animations, decoded images
    const uint8_t* frameTable = nullptr;  ///< in block
    const uint8_t* firstAnim = nullptr;   ///< in block
    std::vector<const uint8_t*> anims;    ///< each animation record, in block
    std::vector<uint8_t*> images;         ///< each decoded image record, in block
    std::vector<YPiece> pieces;           ///< filled by the texture packer
    std::vector<int32_t> textures;        ///< one renderer texture per page
    int32_t pageCount = 0;
    std::vector<int32_t> paletteRefs;  ///< palettes this Set holds a reference to

    /// Frees the block, the tables and the pieces (textures are the
    /// caller's to release first).
    void Clear();
};

/// The runtime record of one palette of a bank.
struct YPaletteRecord {
    uint16_t refCount = 0;
    uint8_t tint[3] = {0, 0, 0};    ///< blue, green, red
    uint8_t second[3] = {0, 0, 0};  ///< blue, green, red
    std::vector<uint8_t> colours;   ///< 256 x red, green, blue while loaded
};

/// One font record (592 bytes in the file).
struct YFontRecord {
    static constexpr size_t kSize = 592;
    static constexpr size_t kNameSize = 32;

    int32_t height = 0;             ///< offset 8: line height
    uint8_t advance[256] = {};      ///< offset 28: advance of each code, 0 skipped
    uint16_t refCount = 0;          ///< offset 284, kept at run time
    int32_t glyphSetMinus1 = 0;     ///< offset 288: glyph Set number - 1
    uint8_t glyphIndex[256] = {};   ///< offset 292: frame of each code in the glyph Set
    int32_t firstPixmap = 0;        ///< offset 552: glyph Set's first Pixmap, set at load
    int32_t shadowFont = 0;         ///< offset 556
    char name[kNameSize + 1] = {};  ///< offset 560, 32 bytes, terminated here

    int64_t GlyphSet() const { return int64_t(glyphSetMinus1) + 1; }

    void Parse(const uint8_t* b);
    void Store(uint8_t* b) const;
};

/// The runtime state of one font (16 bytes in the original layout).
struct YFontState {
    float spacing = 0.0f;                      ///< added between characters
    float extraWidth = 0.0f;                   ///< added to one character's width
    uint8_t colour[4] = {255, 255, 255, 255};  ///< blue, green, red, alpha
    uint32_t unused = 0;
};

/// Moves the file position forward by 4 * words + extra bytes; answers 1
/// (a failing seek is not reported: the next absolute seek decides).
int32_t SkipBankBlock(FILE* file, int32_t words, int32_t extra);

class YGraphicsBank {
public:
    YGraphicsBank() = default;
    ~YGraphicsBank();
    YGraphicsBank(const YGraphicsBank&) = delete;
    YGraphicsBank& operator=(const YGraphicsBank&) = delete;

    // The steps of opening, in order. A step that fails closes the file
    // (the record stays, not loaded, until the canvas deletes it).

    /// Opens fileName for binary reading and notes the file's size.
    bool OpenFile();
    /// Reads and checks the header: signature, version 500 (another
    /// version is refused with a logged line naming the bank), counts that
    /// are not negative and tables that lie inside the file.
    bool ReadHeader();
    /// Whether every MetaSet, Set, palette, Pixmap and font number of the
    /// header fits 32 bits, as the program names them; a message when not.
    /// The bank tool lists such banks; the canvas refuses them.
    bool CheckNumberRanges();
    /// Selects MetaSet m and reads its tables (the header must be read);
    /// sets the loaded flag on success.
    bool ReadTables(int32_t m);

    /// Closes the file and frees the palettes and loaded Sets, handing
    /// every page texture of the Sets to freeTexture (which may be empty).
    void Close(const std::function<void(int32_t)>& freeTexture);
    /// Frees the remaining tables and the name.
    void FreeTables();

    bool HoldsPalette(int32_t n) const;
    bool HoldsFont(int32_t n) const;
    bool HoldsSet(int32_t n) const;
    /// True when the Set table spans Pixmap n (first Pixmap of the first
    /// Set <= n < end of the last Set).
    bool SpansPixmap(int32_t n) const;
    /// Index of the Set holding Pixmap n by binary search, or -1.
    int32_t FindSetIndex(int32_t n) const;

    char* fileName = nullptr;  ///< owned
    FILE* file = nullptr;
    int32_t loaded = 0;
    uint8_t headerBytes[YGraphicsBankHeader::kSize] = {};
    YGraphicsBankHeader header;
    int64_t fileSize = 0;
    int64_t paletteOffset = 0;  ///< P: offset of the palette table
    std::vector<YPaletteRecord> palettes;
    std::vector<YLoadedSet> sets;
    std::vector<YSetRecord> setTable;
    YMetaSetRecord metaSet;        ///< the selected MetaSet (Set table offset possibly the parent's)
    YMetaSetRecord parentMetaSet;  ///< its parent's record, when used
    int32_t metaSetNumber = 0;     ///< the selected MetaSet number
    std::vector<YFontRecord> fonts;
    std::vector<YFontState> fontStates;

private:
    bool Refuse(const char* what);
    /// Closes the file unless ok; answers ok.
    bool ClosedUnless(bool ok);
    bool CheckHeader();
    bool ReadTablesOf(int32_t m);
};
