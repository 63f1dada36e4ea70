/*
 * Checks how a canvas opens banks and loads, counts and frees the Sets, palettes and fonts in
 * them. The first tests write a tiny bank to a temporary directory, sometimes with one field
 * damaged, and open it through OneBank; the later ones open the generated demo banks. References
 * form a chain that the tests follow from end to end: a font holds its glyph Set and its shadow
 * font, and a Set holds the palette of its image. A bank must be open before anything in it loads,
 * and a failed load must leave the counts at zero.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YPixmap.h"
#include "tests/support/BankFixtures.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YLoadCallback.h"

namespace {

// A canvas with one bank open.
struct OneBank {
    // Members are destroyed in reverse order, so the canvas goes before the directory that holds
    // its bank file.
    TempDir dir;
    YCanvas canvas;
    int32_t opened = 0;
    // The result of the open is kept in opened for the test to check, because a fatal gtest
    // assertion cannot be used in a constructor.
    explicit OneBank(const std::string& bytes, int32_t metaSet = 11, int32_t preload = 0)
    {
        // Set before the open, so that a refused bank already finds this silent handler in place
        // of a message box.
        canvas.SetMessageBox([](const char*, const char*) {});
        dir.Write("bank.bmb", bytes);
        opened = canvas.OpenGraphicsBank(metaSet, dir.File("bank.bmb").c_str(), preload);
    }
    // The record outlives its contents: after the last release it can still be read, with a count
    // of 0 and an empty block. The number must be one the open bank knows, since the pointer is
    // not checked.
    YLoadedSet& Set(int32_t n) { return *canvas.LoadedSet(n); }
};

// Only the depth differs from the default tiny bank, so a difference in the decoded Set comes from
// the depth.
std::string TinyAtDepth(uint32_t depth)
{
    TinyGraphicsNumbers s;
    s.depth = depth;
    return TinyGraphicsBank(s);
}

TEST(YCanvasSets, ReferencesAreCountedAndTheLastReleaseFreesTheSet)
{
    OneBank b(TinyGraphicsBank());
    ASSERT_EQ(b.opened, 1);
    EXPECT_EQ(b.canvas.ReleaseSet(21), 0);     // not loaded
    EXPECT_EQ(b.canvas.LoadSet(22, 0, 1), 0);  // unknown
    EXPECT_EQ(b.canvas.ReleaseSet(22), 0);
    ASSERT_EQ(b.canvas.LoadSet(21, 0, 1), 1);
    // With setCount zero a repeated load adds a reference to the block already in memory.
    ASSERT_EQ(b.canvas.LoadSet(21, 0, 1), 1);
    EXPECT_EQ(b.Set(21).refCount, 2);
    // The palette reference belongs to the loaded Set and not to each of its users, so two loads
    // of the Set still count one here.
    EXPECT_EQ(b.canvas.Palette(30)->refCount, 1);  // the image's palette, taken once
    EXPECT_EQ(b.canvas.ReleaseSet(21), 1);
    EXPECT_EQ(b.Set(21).refCount, 1);
    EXPECT_FALSE(b.Set(21).block.empty());
    EXPECT_EQ(b.canvas.ReleaseSet(21), 1);
    EXPECT_EQ(b.Set(21).refCount, 0);
    // The last release drops the block together with the image pointers into it, and gives back
    // the palette, which then frees its colours too.
    EXPECT_TRUE(b.Set(21).block.empty());
    EXPECT_TRUE(b.Set(21).images.empty());
    EXPECT_EQ(b.canvas.Palette(30)->refCount, 0);
    EXPECT_TRUE(b.canvas.Palette(30)->colours.empty());
    EXPECT_EQ(b.canvas.ReleaseSet(21), 0);

    // With setCount non-zero the Set loads again and takes countValue.
    ASSERT_EQ(b.canvas.LoadSet(21, 0, 1), 1);
    // The count is overwritten and not added to: 1 becomes 5, where adding would give 6. The
    // palette is still held once.
    ASSERT_EQ(b.canvas.LoadSet(21, 1, 5), 1);
    EXPECT_EQ(b.Set(21).refCount, 5);
    EXPECT_EQ(b.canvas.Palette(30)->refCount, 1);
}

TEST(YCanvasSets, TheBlockKeepsItsTablesAndTheImagesDecodedToTheBankDepth)
{
    const struct {
        uint32_t depth;
        int format;
        uint32_t size;
        // Bytes in memory order, low byte first. The stored red 0xF800 has 31 in its top five
        // bits; at 24 bits that becomes 31 x 8 = 0xF8, with the low three bits left at zero.
        uint8_t firstPixel[4];
    } cases[] = {
        {16, 16, 27, {0x00, 0xF8}},        // copied as stored
        {15, 15, 27, {0x00, 0x7C}},        // 0xF800 -> 0x7C00
        {24, 24, 29, {0x00, 0x00, 0xF8}},  // blue, green, red
        {32, 24, 29, {0x00, 0x00, 0xF8}},  // a 32-bit MetaSet decodes at 24 bits
    };
    for (const auto& c : cases) {
        // A fresh canvas and bank for each depth, so no count or decoded block carries over.
        OneBank b(TinyAtDepth(c.depth));
        ASSERT_EQ(b.opened, 1);
        ASSERT_EQ(b.canvas.LoadSet(21, 0, 1), 1) << c.depth;
        const YLoadedSet& s = b.Set(21);
        ASSERT_EQ(s.images.size(), 1u);
        ASSERT_EQ(s.anims.size(), 1u);
        // The tables are pointers into the block and not copies, so they are valid only while the
        // block is loaded.
        EXPECT_EQ(s.frameTable, s.block.data());
        // Image numbers in the frame table count from 1, so 1 is images[0].
        EXPECT_EQ(s.frameTable[2], 1);  // frame 0's colour image
        // The single frame's table entry takes 6 bytes and the animation the next 12, which puts
        // the image at offset 18.
        EXPECT_EQ(s.anims[0], s.block.data() + 6);
        EXPECT_EQ(s.anims[0][8], 1);  // one frame
        const uint8_t* img = s.images[0];
        EXPECT_EQ(img, s.block.data() + 18);
        // An image begins with its own length, header included. After decoding it must hold the
        // decoded length and not the stored one.
        EXPECT_EQ(GetLe32(img), c.size) << c.depth;
        // The low five bits of this word are the pixel format; the bits above them are masked off.
        EXPECT_EQ(GetLe16(img + 4) & 0x1F, c.format) << c.depth;
        EXPECT_EQ(GetLe16(img + 6), 30);  // palette, position and size are kept
        EXPECT_EQ(GetLe16(img + 14), 7);
        EXPECT_EQ(GetLe16(img + 16), 9);
        // The block ends exactly with the image: 18 + 27 = 45 bytes at 15 or 16 bits and 18 + 29 =
        // 47 at 24.
        EXPECT_EQ(s.block.size(), 18 + c.size) << c.depth;
        // A 32-bit bank is compared over three bytes, as its pixels are decoded to 24 bits.
        for (int i = 0; i < (c.depth >= 24 ? 3 : 2); ++i)
            EXPECT_EQ(img[20 + i], c.firstPixel[i]) << c.depth << " byte " << i;
    }
}

TEST(YCanvasSets, ABadBlockIsRefusedAndLeavesTheSetUnloaded)
{
    const std::string good = TinyGraphicsBank();
    // Works on a copy of the good bank and stores the value low byte first, so each case differs
    // from a loadable bank in one field.
    auto patched16 = [&](size_t offset, uint16_t v) {
        std::string s = good;
        s[offset] = char(v & 0xFF);
        s[offset + 1] = char(v >> 8);
        return s;
    };
    auto patched32 = [&](size_t offset, uint32_t v) { return ByteWriter().Text(good).Patch32(offset, v).Str(); };
    // The image follows the 6-byte frame table and the 12-byte animation, as in the layout test
    // above.
    const size_t image = kTinyBlock + 18;
    // The cases go through the block's frame table, its animation, the sizes in the Set table and
    // the image itself. Several values are the smallest wrong ones: image 2 where only 1 exists,
    // frame 1 where only 0 exists, an image one byte too long (28 for 27).
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"frame names image 2", patched16(kTinyBlock + 2, 2)},
        {"frame names alpha image 2", patched16(kTinyBlock + 4, 2)},
        {"animation shows frame 1 of 1", patched16(kTinyBlock + 16, 1)},
        {"animation longer than the block", patched16(kTinyBlock + 14, 40)},
        {"two images in a block of one", patched32(kTinySetTable + 40, 2)},
        {"frame table larger than the block", patched32(kTinySetTable + 32, 100)},
        {"image larger than the block", patched32(image, 28)},
        {"image smaller than a header", patched32(image, 22)},
        {"image the decoder refuses", patched16(image + 4, 0x4018)},  // JPEG flag on raw bytes
        {"decoded size too small for 24 bits",
         ByteWriter().Text(TinyAtDepth(24)).Patch32(kTinySetTable + 12, 20).Str()},
        {"decoded size beyond the limit", patched32(kTinySetTable + 8, 0xFFFFFFFF)},
    };
    for (const auto& c : cases) {
        OneBank b(c.bytes);
        // The damage must not be noticed on opening; otherwise the refusal below would not come
        // from LoadSet.
        ASSERT_EQ(b.opened, 1) << c.what;
        EXPECT_EQ(b.canvas.LoadSet(21, 0, 1), 0) << c.what;
        EXPECT_EQ(b.Set(21).refCount, 0) << c.what;
        EXPECT_TRUE(b.Set(21).block.empty()) << c.what;
        // A block refused after its image was reached must not leave a palette reference behind.
        EXPECT_EQ(b.canvas.Palette(30)->refCount, 0) << c.what;
    }
}

TEST(YCanvasSets, ACancelledReadLoadsNothing)
{
    // Declared before the bank, so the callback outlives the canvas that holds a pointer to it.
    struct Cancel : YLoadCallback {
        // Returning 0 from the first call stops the read.
        int32_t Continue(uint32_t, uint32_t) override { return 0; }
    } cancel;
    OneBank b(TinyGraphicsBank());
    b.canvas.SetLoadProgress(&cancel, 16);
    EXPECT_EQ(b.canvas.LoadSet(21, 0, 1), 0);
    EXPECT_EQ(b.Set(21).refCount, 0);
    b.canvas.SetLoadProgress(nullptr, 0);
    // The same canvas loads the Set once the callback is gone, so the cancelled attempt left
    // nothing that blocks a retry.
    EXPECT_EQ(b.canvas.LoadSet(21, 0, 1), 1);
}

TEST(YCanvasPalettes, APaletteIsReadOnceAndCounted)
{
    OneBank b(TinyGraphicsBank());
    EXPECT_EQ(b.canvas.LoadPalette(31), 0);
    EXPECT_EQ(b.canvas.LoadPalette(0), 0);
    ASSERT_EQ(b.canvas.LoadPalette(30), 1);
    ASSERT_EQ(b.canvas.LoadPalette(30), 1);
    // The pointer is used to the end of the test, also after the palette is freed: the record
    // stays and only its count and colours change.
    const YPaletteRecord* p = b.canvas.Palette(30);
    EXPECT_EQ(p->refCount, 2);
    // 256 entries of three bytes.
    ASSERT_EQ(p->colours.size(), 768u);
    // The tiny bank's palette is a ramp that differs in each channel, so swapped channels or
    // shifted entries show up. Entry 200 is 200, 55, 100.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(p->colours[size_t(3 * i)], i);
        ASSERT_EQ(p->colours[size_t(3 * i + 1)], 255 - i);
        ASSERT_EQ(p->colours[size_t(3 * i + 2)], i / 2);
    }
    EXPECT_EQ(p->tint[0], 255);
    EXPECT_EQ(p->second[0], 0);
    b.canvas.ReleasePalette(30);
    EXPECT_EQ(p->refCount, 1);
    b.canvas.ReleasePalette(30);
    b.canvas.ReleasePalette(30);  // already free: nothing happens
    EXPECT_EQ(p->refCount, 0);

    // Opening with preload set takes one palette reference without a LoadPalette call.
    OneBank preloaded(TinyGraphicsBank(), 11, 1);
    ASSERT_EQ(preloaded.opened, 1);
    EXPECT_EQ(preloaded.canvas.Palette(30)->refCount, 1);
}

TEST(YCanvasFonts, AFontHoldsItsGlyphSetWhileItIsLoaded)
{
    OneBank b(TinyGraphicsBank());
    // Font 0 means no font and loading it succeeds with nothing to do, while 52, a number the bank
    // lacks, fails.
    EXPECT_EQ(b.canvas.LoadFont(0, 1, 0), 1);
    EXPECT_EQ(b.canvas.LoadFont(52, 1, 0), 0);
    EXPECT_EQ(b.canvas.ReleaseFont(51, 0), 0);  // not loaded
    ASSERT_EQ(b.canvas.LoadFont(51, 1, 0), 1);
    YFontRecord* f = b.canvas.FontRecord(51);
    EXPECT_EQ(f->refCount, 1);
    EXPECT_EQ(f->firstPixmap, 40);
    EXPECT_EQ(b.Set(21).refCount, 1);
    // Only the font's first reference loads the glyph Set; the second raises the font's count
    // alone.
    ASSERT_EQ(b.canvas.LoadFont(51, 1, 0), 1);
    EXPECT_EQ(f->refCount, 2);
    EXPECT_EQ(b.Set(21).refCount, 1);
    EXPECT_EQ(b.canvas.ReleaseFont(51, 0), 1);
    EXPECT_EQ(b.Set(21).refCount, 1);
    // The count reaches 0 here, and with it the font's single hold on Set 21 ends.
    EXPECT_EQ(b.canvas.ReleaseFont(51, 0), 1);  // the glyph Set's release
    EXPECT_EQ(b.Set(21).refCount, 0);
    EXPECT_EQ(b.canvas.ReleaseFont(51, 0), 0);

    // Force releases the glyph Set while references remain.
    ASSERT_EQ(b.canvas.LoadFont(51, 1, 0), 1);
    ASSERT_EQ(b.canvas.LoadFont(51, 1, 0), 1);
    // The count still goes down by only one, from 2 to 1, although the glyphs are already gone.
    EXPECT_EQ(b.canvas.ReleaseFont(51, 1), 1);
    EXPECT_EQ(f->refCount, 1);
    EXPECT_EQ(b.Set(21).refCount, 0);

    // Without load the count is set and nothing loads.
    EXPECT_EQ(b.canvas.LoadFont(51, 0, 7), 1);
    EXPECT_EQ(f->refCount, 7);
    EXPECT_EQ(b.Set(21).refCount, 0);

    EXPECT_EQ(b.canvas.SelectFont(0), 0);
    EXPECT_EQ(b.canvas.SelectFont(52), 0);
    EXPECT_EQ(b.canvas.CurrentFont(), 0);
    // Selecting needs a known font but not its glyphs: Set 21 is not loaded at this point.
    EXPECT_EQ(b.canvas.SelectFont(51), 1);
    EXPECT_EQ(b.canvas.CurrentFont(), 51);
}

TEST(YCanvasFonts, AFontWhoseGlyphSetIsMissingDoesNotLoad)
{
    // Glyph Set number - 1 at font offset 288: 98 names Set 99.
    OneBank b(ByteWriter().Text(TinyGraphicsBank()).Patch32(kTinyFonts + 288, 98).Str());
    ASSERT_EQ(b.opened, 1);
    EXPECT_EQ(b.canvas.LoadFont(51, 1, 0), 0);
    // The failed glyph load must not leave the font counted as loaded.
    EXPECT_EQ(b.canvas.FontRecord(51)->refCount, 0);
    // The stored number is one less than the Set number, so here adding 1 would leave the int32_t
    // range. The load must fail on that as well.
    OneBank extreme(ByteWriter().Text(TinyGraphicsBank()).Patch32(kTinyFonts + 288, 0x7FFFFFFF).Str());
    EXPECT_EQ(extreme.canvas.LoadFont(51, 1, 0), 0);
}

// ---- The demo banks --------------------------------------------------------------------

struct DemoBanks {
    TempDir dir;
    DemoBanks()
    {
        // Non-fatal checks, since a constructor cannot use the fatal ones. If writing fails, the
        // opens in the test fail after it.
        EXPECT_TRUE(WriteMenuBank(dir.Path()));
        EXPECT_TRUE(WriteSplashBank(dir.Path()));
    }
    // The names must match those the bank writers give their files.
    std::string Menu() const { return dir.File("sv_menu.bmb"); }
    std::string Splash() const { return dir.File("sv_splash.bmb"); }
};

TEST(DemoGraphicsBanks, EveryMetaSetOpensAlongsideTheOtherBankAndEverySetDecodes)
{
    DemoBanks demo;
    // Menu MetaSet, splash MetaSet and the pixel depth they share. MetaSets and Sets are numbered
    // apart, so 3101 and 2201 also occur below as Set numbers.
    const int32_t pairs[][3] = {{3100, 2200, 24}, {3101, 2201, 16}, {3102, 2202, 15}};
    for (const auto& p : pairs) {
        YCanvas canvas;
        ASSERT_EQ(canvas.OpenGraphicsBank(p[0], demo.Menu().c_str(), 1), 1) << p[0];
        ASSERT_EQ(canvas.OpenGraphicsBank(p[1], demo.Splash().c_str(), 1), 1) << p[1];
        // Banks are indexed in the order they were opened, so 0 is the menu bank.
        EXPECT_EQ(canvas.GraphicsBank(0)->metaSet.pixelDepth, uint32_t(p[2]));
        for (int32_t set : {2201, 2202})
            ASSERT_EQ(canvas.LoadSet(set, 0, 1), 1) << set;
        for (int32_t set = 3101; set <= 3131; ++set) {
            ASSERT_EQ(canvas.LoadSet(set, 0, 1), 1) << set << " at " << p[2];
            // Walks the images after decoding, so the format words read here are those the canvas
            // works with.
            for (const uint8_t* img : canvas.LoadedSet(set)->images) {
                const int kind = GetLe16(img + 4) & 0x1F;
                // 24- and 16-bit colour images take the bank's depth; palette,
                // mask and 5:5:5 images stay as stored.
                const int colour = p[2];
                ASSERT_TRUE(kind == colour || kind == 8 || kind == 9 || kind == 15) << set << " kind " << kind;
            }
        }
        for (int32_t font = 320; font <= 325; ++font)
            ASSERT_EQ(canvas.LoadFont(font, 1, 0), 1) << font;
    }
}

TEST(DemoGraphicsBanks, TheMenuNumbersAreWhereTheMenusLookForThem)
{
    DemoBanks demo;
    YCanvas canvas;
    ASSERT_EQ(canvas.OpenGraphicsBank(3100, demo.Menu().c_str(), 0), 1);
    int32_t index = -1;
    // Returns the bank that holds the Pixmap and stores in index the row of its Set in that bank's
    // table.
    YGraphicsBank* bank = canvas.FindPixmap(3150, &index);
    ASSERT_NE(bank, nullptr);
    const YSetRecord& menu = bank->setTable[size_t(index)];
    EXPECT_EQ(canvas.FindSetBank(3101)->setTable[0].firstPixmap, menu.firstPixmap);
    EXPECT_EQ(menu.firstPixmap, 3100);
    EXPECT_EQ(menu.firstAnim, 3146);  // frames 3100-3145, animations 3146-3150
    // The end is exclusive: 3151 is the first Pixmap of the next Set, the first level picture.
    EXPECT_EQ(menu.endPixmap, 3151);
    ASSERT_EQ(canvas.LoadSet(3101, 0, 1), 1);
    // The pointer is an animation of three frames (normal, held, over a widget).
    const YLoadedSet* s = canvas.LoadedSet(3101);
    // Animation pointers are indexed from the Set's first animation: 3150 - 3146 = 4, the fifth
    // one.
    const uint8_t* pointer = s->anims[size_t(3150 - menu.firstAnim)];
    EXPECT_EQ(GetLe16(pointer + 8), 3);

    // Level pictures: Set 3102 + k holds Pixmap 3151 + k.
    for (int k = 0; k < 24; ++k) {
        ASSERT_EQ(canvas.FindPixmap(3151 + k, &index), bank);
        EXPECT_EQ(bank->setTable[size_t(index)].firstPixmap, 3151 + k);
        EXPECT_EQ(canvas.FindSetBank(3102 + k)->setTable[size_t(index)].firstPixmap, 3151 + k);
    }

    // Fonts 320-322: their glyphs are Pixmaps of their glyph Sets.
    const int32_t firstGlyph[3] = {3200, 3500, 3800};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(canvas.LoadFont(320 + i, 1, 0), 1);
        const YFontRecord* f = canvas.FontRecord(320 + i);
        EXPECT_EQ(f->firstPixmap, firstGlyph[i]);
        EXPECT_GT(f->height, 0);
        EXPECT_GT(f->advance['A'], 0);
        // A glyph's Pixmap is the font's first Pixmap plus the index stored for the character; a
        // wrong base or index would fall outside the bank's Sets.
        EXPECT_EQ(canvas.FindPixmap(f->firstPixmap + f->glyphIndex['~'], &index), bank);
    }
    // Fonts 323-325 are the shadows of 320-322: the same glyphs and metrics.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(canvas.LoadFont(323 + i, 1, 0), 1);
        const YFontRecord* lit = canvas.FontRecord(320 + i);
        const YFontRecord* shadow = canvas.FontRecord(323 + i);
        EXPECT_EQ(lit->shadowFont, 323 + i);
        // A shadow has no shadow of its own, so the chain of font loads ends after one step.
        EXPECT_EQ(shadow->shadowFont, 0);
        EXPECT_EQ(shadow->height, lit->height);
        EXPECT_TRUE(std::equal(std::begin(lit->advance), std::end(lit->advance), std::begin(shadow->advance)));
        EXPECT_TRUE(std::equal(std::begin(lit->glyphIndex), std::end(lit->glyphIndex), std::begin(shadow->glyphIndex)));
    }
    // Every printable Windows-1250 byte has a glyph; the five undefined
    // bytes and the control codes advance 0; glyph 0 is blank and glyph 1
    // real; the space is a clear glyph.
    const int32_t heights[3] = {18, 28, 22};
    for (int i = 0; i < 3; ++i) {
        const YFontRecord* f = canvas.FontRecord(320 + i);
        EXPECT_EQ(f->height, heights[i]);
        for (int c = 0; c < 256; ++c) {
            const bool undefined =
                c < 0x20 || c == 0x7F || c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98;
            // Compared as two booleans, so it fails both for a printable byte without an advance
            // and for an undefined byte with one.
            EXPECT_EQ(f->advance[c] == 0, undefined) << "font " << 320 + i << " byte " << c;
        }
        EXPECT_GT(f->advance[0xE8], f->advance['.']);  // proportional: c with caron against the full stop
        uint8_t header[24];
        ASSERT_EQ(canvas.GetPixmapHeader(header, 0, f->firstPixmap, 0), 1);
        // The product of width and height can be 1 only when both are 1.
        EXPECT_EQ(GetLe16(header + 10) * GetLe16(header + 12), 1);
        ASSERT_EQ(canvas.GetPixmapHeader(header, 0, f->firstPixmap + 1, 0), 1);
        EXPECT_GT(GetLe16(header + 10), 1);
        EXPECT_EQ(GetLe16(header + 4) & 0x1F, 8);  // palette images
        const int32_t space = f->firstPixmap + f->glyphIndex[' '];
        ASSERT_EQ(canvas.GetPixmapHeader(header, 0, space, 0), 1);
        // Starts at 1 so that a call which reports success without writing the alpha is caught.
        uint32_t alpha = 1;
        ASSERT_EQ(canvas.GetPixelAlpha(space, 0, 1, 1, &alpha), 1);
        EXPECT_EQ(alpha, 0u);
    }
}

}  // namespace

namespace {

// A font's first reference loads the shadow font its record names, and its
// last one releases it; a font named as its own shadow counts once.
TEST(DemoGraphicsBanks, AFontLoadsItsShadowFontWithIt)
{
    DemoBanks demo;
    YCanvas canvas;
    ASSERT_EQ(canvas.OpenGraphicsBank(3100, demo.Menu().c_str(), 0), 1);
    auto refs = [&](int32_t n) { return int(canvas.FontRecord(n)->refCount); };
    ASSERT_EQ(canvas.LoadFont(320, 1, 0), 1);
    EXPECT_EQ(refs(323), 1);
    EXPECT_NE(canvas.LoadedSet(3129), nullptr);
    ASSERT_EQ(canvas.LoadFont(320, 1, 0), 1);
    EXPECT_EQ(refs(320), 2);
    // The shadow follows only the first reference, so it stays at 1 while the font itself is at 2.
    EXPECT_EQ(refs(323), 1);
    EXPECT_EQ(canvas.ReleaseFont(320, 0), 1);
    // One reference to 320 is left, and the shadow must stay until that one goes too.
    EXPECT_EQ(refs(323), 1);
    canvas.ReleaseFont(320, 0);
    EXPECT_EQ(refs(320), 0);
    EXPECT_EQ(refs(323), 0);

    // Changed in the loaded record before the first LoadFont, since that is the call that follows
    // the shadow number.
    canvas.FontRecord(321)->shadowFont = 321;
    ASSERT_EQ(canvas.LoadFont(321, 1, 0), 1);
    EXPECT_EQ(refs(321), 1);
    canvas.ReleaseFont(321, 0);
    EXPECT_EQ(refs(321), 0);
}

TEST(DemoBanks, TruncatedBanksAreRefused)
{
    TempDir d;
    ASSERT_TRUE(WriteMenuBank(d.Path()));
    ASSERT_TRUE(WriteEffectsBank(d.Path()));
    ASSERT_TRUE(WriteMusicBank(d.Path()));
    for (const char* name : {"sv_menu.bmb", "sv_effects.wmw", "sv_tracks_demo.dmd"}) {
        const std::string whole = d.Read(name);
        // The fixed cuts fall near the start of the file; the last one lacks a single byte, so a
        // bank must be checked to its very end. The files must be longer than 1000 bytes, because
        // substr would otherwise return the whole bank.
        for (size_t cut : {size_t(8), size_t(40), size_t(76), size_t(1000), whole.size() / 2, whole.size() - 1}) {
            d.Write("cut", whole.substr(0, cut));
            // A new canvas for each cut keeps an earlier failure from influencing the next open.
            YCanvas canvas;
            canvas.SetMessageBox([](const char*, const char*) {});
            const std::string path = d.File("cut");
            // The fourth character of the name selects the opener: m for the menu bank, e for the
            // effects, and anything else, here the t of tracks, for the music.
            const int32_t opened = name[3] == 'm'   ? canvas.OpenGraphicsBank(3100, path.c_str(), 0)
                                   : name[3] == 'e' ? canvas.OpenWaveBank(path.c_str())
                                                    : canvas.OpenMusicBank(path.c_str());
            EXPECT_EQ(opened, 0) << name << " cut at " << cut;
        }
    }
}

}  // namespace
