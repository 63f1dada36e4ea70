// The texture database file: reading its tables, refusing damaged files,
// the per-batch rewrite and the block kinds. Fixtures are laid out by hand
// from the format's tables (TextureTestSupport.h).

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/render/FileSizeLimit.h"
#include "tests/render/TextureTestSupport.h"
#include "tools/mkdata/banks/PixmapEncode.h"

namespace {

// Exercises the texture database file from its bytes to finished textures. A fixture builder lays
// out header, blocks, tables and names; DbBench stores the result in the host's folder and points
// a YTextureManager at it. OpenDatabase turns valid tables into records and detail limits, Load
// runs a batch that decodes the blocks, and Built fetches what the renderer received. A batch also
// rewrites the header and tables, so many tests compare the file before and after. Settings are
// read before the database is opened, and the host, declared first, outlives the manager.
struct DbBench {
    TexHost host;
    YTextureManager tm{&host};
    std::string path;

    explicit DbBench(const std::string& bytes = std::string())
    {
        path = host.dir.File("db.ytx");
        // An empty string leaves the file missing and does not create one of zero bytes; the test
        // of the missing database starts from this.
        if (!bytes.empty())
            host.dir.Write("db.ytx", bytes);
        host.UseDatabase("$(dir)/db.ytx");
        tm.ReadSettings();
    }
    /// Builds one batch of the named requests; answers their ids.
    std::vector<int> Load(std::initializer_list<const char*> names, uint32_t flags = 0, int kind = 0)
    {
        std::vector<int> ids;
        tm.BeginBatch();
        for (const char* n : names)
            ids.push_back(tm.Request(n, kind, flags));
        tm.EndBatch(1);
        return ids;
    }
    // Looks at frame 0, which is enough for the textures here, as none of them is animated.
    // Callers test the pointer before using it.
    const CreatedTexture* Built(int id) { return host.rend.Find(tm.GetFrameHandleAt(id, 0)); }
};

// Packs a block the way the database stores kind 1. compressBound gives room for the worst case,
// compress2 puts the real length into size, and the string is cut to it so that the stored block
// size is exact.
std::string Zlib(const std::string& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()),
              9);
    out.resize(size);
    return out;
}

TEST(TextureDatabase, EmptyDatabaseReadsAndDefinesNothing)
{
    ByteWriter w;
    // The smallest valid file: the magic, version 401, time 5 and a data end of 40, then zero
    // blocks, zero textures and an empty name pool, with the three table offsets all at 40,
    // directly after the header.
    w.Text("TEXT").U32(401).U32(5).U32(40).U32(0).U32(0).U32(0).U32(40).U32(40).U32(40);
    ASSERT_EQ(w.Size(), 40u);
    DbBench b(w.Str());
    b.tm.OpenDatabase();
    EXPECT_EQ(b.tm.RecordCount(), 0);
    EXPECT_EQ(b.tm.DatabaseHeader().version, 401u);
    // Opening alone must not touch the file; the rewrite belongs to the batch.
    EXPECT_EQ(b.host.dir.Read("db.ytx"), w.Str());
}

// A shift becomes a limit by halving the stored size: 256 x 64 with shift 1 gives 128 x 32. Flag
// bits 0x08, 0x10 and 0x20 say which of the detail levels 0, 1 and 2 have one, and 0x04 announces
// a compressed chain.
TEST(TextureDatabase, TexturesBecomeRecordsWithDetailLimits)
{
    FixtureTexture t;
    t.name = "Road";
    t.width = 256;
    t.height = 64;
    t.format = 1;
    t.flags = 0x0C;
    t.shift[0] = 1;
    t.shift[1] = 5;  // flag 0x10 clear: no level-1 limit
    t.time = 1234;
    t.blocks = RawChain(256, 64, 1, 10);
    // 256 x 64 needs nine levels to reach 1 x 1, the height staying at 1 once it gets there. The
    // fill runs from 100 to 108, clear of the 10 to 18 in the raw chain, so the first byte shows
    // which chain was read.
    for (int l = 0, w = 256, h = 64; l < 9; ++l, HalveSize(1, &w, &h))
        t.blocks.push_back({0, std::string(CompressedLevelBytes(w, h, 1), char(100 + l))});
    ASSERT_EQ(t.blocks.size(), 18u);
    FixtureTexture u;
    u.name = "sky";
    u.format = 3;
    u.width = u.height = 4;
    u.flags = 0x38;
    u.shift[0] = 2;
    u.shift[1] = 1;
    u.shift[2] = 0;
    u.blocks = RawChain(4, 4, 3, 1);
    DbBench b(BuildFixtureDb({t, u}));
    b.tm.OpenDatabase();
    ASSERT_EQ(b.tm.RecordCount(), 2);
    // The search ignores case, while the record keeps the spelling of the file.
    const YTextureRecord* road = b.tm.GetRecord(b.tm.FindTexture("road"));
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->name, "Road");
    EXPECT_EQ(road->time, 1234u);
    EXPECT_EQ(road->dbEntry, 0);
    EXPECT_TRUE(road->sourcePath.empty());
    const YDetailSize* d0 = b.tm.FindDetailSize(0, "road");
    ASSERT_NE(d0, nullptr);
    EXPECT_EQ(d0->maxWidth, 128);
    EXPECT_EQ(d0->maxHeight, 32);
    EXPECT_EQ(d0->third, 1);
    EXPECT_EQ(d0->noCompression, 0);
    EXPECT_EQ(b.tm.FindDetailSize(1, "road"), nullptr);
    const YDetailSize* s2 = b.tm.FindDetailSize(2, "sky");
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s2->maxWidth, 4);
    EXPECT_EQ(s2->noCompression, 1);  // no compressed chain
    // Shift 2 takes 4 down to 1.
    EXPECT_EQ(b.tm.FindDetailSize(0, "sky")->maxHeight, 1);

    // Nine uncompressed blocks from firstBlock, nine compressed after them.
    b.host.detail = 1;
    const int road0 = b.Load({"road"}, YTextureRequest::kNoSizeLimit)[0];
    const CreatedTexture* plain = b.Built(road0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->info.compressed, 0);
    EXPECT_EQ(plain->levels, 9);
    EXPECT_EQ(plain->pixels[0], 10);
    EXPECT_EQ(plain->pixels.back(), 18);

    // The renderer's ability and the user's setting are both needed before the compressed chain is
    // used.
    b.host.rend.Settings().compressedTextures = 1;
    b.host.rendHost.config.SetInt("text", "useDXT", 1);
    b.tm.ReleaseAll();
    const CreatedTexture* packed = b.Built(b.Load({"road"}, YTextureRequest::kNoSizeLimit)[0]);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->info.compressed, 1);
    EXPECT_EQ(packed->info.width, 256);
    EXPECT_EQ(packed->pixels.size(), MipChainCompressedBytes(256, 64));
    EXPECT_EQ(packed->pixels[0], 100);
    EXPECT_EQ(packed->pixels.back(), 108);
}

// Compressed levels consist of 4 x 4 blocks, with 8 bytes each for format 3 and 16 for formats 1
// and 4. 8 x 8 has four blocks, so 32 or 64 bytes, and a level smaller than a block still takes a
// whole one.
TEST(TextureDatabase, CompressedLevelSizes)
{
    struct Case {
        int w, h, format;
        size_t bytes;
    } cases[] = {{8, 8, 3, 32}, {8, 8, 4, 64}, {2, 2, 3, 8}, {1, 1, 4, 16}, {16, 4, 1, 64}, {256, 64, 3, 8192}};
    for (const Case& c : cases)
        EXPECT_EQ(CompressedLevelBytes(c.w, c.h, c.format), c.bytes) << c.w << "x" << c.h << "x" << c.format;
    EXPECT_EQ(TextureLevelCount(256, 64), 9);
    EXPECT_EQ(TextureLevelCount(1, 1), 1);
    EXPECT_EQ(TextureLevelCount(0, 4), 0);
    EXPECT_EQ(MipChainPixels(4, 2), 8u + 2 + 1);
    // The levels 8 x 2, 4 x 1, 2 x 1 and 1 x 1 take two, one, one and one blocks of 16 bytes.
    EXPECT_EQ(MipChainCompressedBytes(8, 2), 32u + 16 + 16 + 16);
}

TEST(TextureDatabase, CompressedChainIsReadWhenTheRendererTakesIt)
{
    FixtureTexture t;
    t.name = "paint";
    t.format = 4;
    t.width = t.height = 8;
    t.flags = 0x04;
    t.blocks = RawChain(8, 8, 4, 1);
    for (auto [w, fill] : {std::pair<int, int>{8, 50}, {4, 51}, {2, 52}, {1, 53}})
        t.blocks.push_back({0, std::string(CompressedLevelBytes(w, w, 4), char(fill))});
    // One case takes the compressed chain with nothing against it. The others each change one
    // thing: the setting off, the renderer unable, flag 0x80 in the request, or a list entry with
    // a leading asterisk. The same entry without the asterisk leaves compression on.
    struct Case {
        int useDXT, caps;
        uint32_t flags;
        const char* list;
        int compressed;
    } cases[] = {{1, 1, 0, "", 1},    {0, 1, 0, "", 0},         {1, 0, 0, "", 0},
                 {1, 1, 0x80, "", 0}, {1, 1, 0, "*paint\n", 0}, {1, 1, 0, "paint\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useDXT << c.caps << " " << c.flags << " " << c.list);
        DbBench b(BuildFixtureDb({t}));
        b.host.rendHost.config.SetInt("text", "useDXT", c.useDXT);
        b.host.rend.Settings().compressedTextures = c.caps;
        b.tm.ReadSettings();
        b.tm.OpenDatabase();
        b.host.dir.Write("list.ds1", c.list);
        b.tm.ReadDetailSizeFile(1, b.host.dir.File("list.ds1").c_str());
        const CreatedTexture* built = b.Built(b.Load({"paint"}, c.flags)[0]);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(built->info.compressed, c.compressed);
        EXPECT_EQ(built->info.format, 4);
        if (c.compressed) {
            ASSERT_EQ(built->pixels.size(), 64u + 16 + 16 + 16);
            EXPECT_EQ(built->pixels[0], 50);
            // Level 0 has four blocks of 16 bytes, so byte 64 is the first of level 1.
            EXPECT_EQ(built->pixels[64], 51);
            EXPECT_EQ(built->pixels.back(), 53);
        } else {
            EXPECT_EQ(built->pixels[0], 1);
        }
    }
}

// A damaged file is refused as a whole: no records, a cleared header and no rewrite, so a later
// batch cannot destroy data that might still be recovered.
TEST(TextureDatabase, DamagedDatabasesAreRefusedAndLeftAsTheyWere)
{
    FixtureTexture t;
    t.name = "a";
    t.width = 2;
    t.height = 1;
    t.format = 3;
    t.blocks = RawChain(2, 1, 3, 1);
    const std::string good = BuildFixtureDb({t});
    // Header 40, blocks 6 + 3 at 40, block table at 49 (2 x 12), texture
    // table at 73 (24), string pool at 97 ("a\0"), end 99.
    ASSERT_EQ(good.size(), 99u);
    // Both helpers start again from the good file and keep its 99 bytes, so each patched case has
    // a single wrong field.
    auto patch8 = [&](size_t at, uint8_t v) {
        std::string s = good;
        s[at] = char(v);
        return s;
    };
    auto patch32 = [&](size_t at, uint32_t v) {
        ByteWriter w;
        w.Text(good).Patch32(at, v);
        return w.Str();
    };
    // Offsets must be checked together with sizes. Block 0 moved to 45 ends at 45 + 6 = 51, and
    // block 1 grown to 4 bytes ends at 46 + 4 = 50, both past the data end of 49. A count of
    // 0x40000000 blocks of 12 bytes is a multiple of 2 to the power of 32, so a 32-bit product
    // would wrap to 0 and appear to fit.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"extra byte after the pool", good + 'x'},
        {"version", patch32(4, 400)},
        {"short", good.substr(0, 60)},
        {"header only half", good.substr(0, 20)},
        {"empty file", std::string()},
        {"block count past the file", patch32(16, 0x40000000)},
        {"texture count", patch32(20, 2)},
        {"pool size", patch32(24, 3)},
        {"block table over the block data", patch32(28, 41)},
        {"data end inside the header", patch32(12, 8)},
        {"block outside the data", patch32(49 + 4, 45)},
        {"block size past data end", patch32(49 + 12 + 8, 4)},
        {"format 2", patch8(73, 2)},
        {"width 0", patch8(73 + 12, 0)},
        {"name outside the pool", patch32(73 + 16, 2)},
        {"unterminated name", patch8(98, 'b')},
        {"levels past the block table", patch32(73 + 20, 1)},
        {"compressed chain missing", patch8(74, 0x04)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DbBench is not used here because it takes empty content to mean no file, and one case
        // needs a file of zero bytes.
        TexHost host;
        host.UseDatabase("$(dir)/db.ytx");
        std::FILE* f = std::fopen(host.dir.File("db.ytx").c_str(), "wb");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        YTextureManager tm(&host);
        tm.ReadSettings();
        tm.OpenDatabase();
        EXPECT_EQ(tm.RecordCount(), 0);
        EXPECT_EQ(tm.DatabaseTextureCount(), 0);
        EXPECT_EQ(tm.DatabaseHeader().magic[0], 0);
        EXPECT_EQ(host.dir.Read("db.ytx"), c.bytes);
        // Nor does a batch write over it: its textures are the placeholder.
        tm.BeginBatch();
        const int id = tm.Request("a", 0, 0);
        EXPECT_EQ(tm.EndBatch(1), 1);
        // The stored texture is 2 wide, so a width of 32 identifies the placeholder. The batch
        // itself still reports success.
        EXPECT_EQ(host.rend.Find(tm.GetFrameHandleAt(id, 0))->info.width, 32);
        EXPECT_EQ(host.dir.Read("db.ytx"), c.bytes);
    }
    // The good file itself reads.
    DbBench b(good);
    b.tm.OpenDatabase();
    EXPECT_EQ(b.tm.RecordCount(), 1);
}

// The content does not begin with the magic "TEXT". Such a file may belong to something else, so
// neither opening it nor a batch changes it.
TEST(TextureDatabase, FileThatIsNoDatabaseIsLeftAlone)
{
    const std::string other = "[config]\nkey=value\n but no texture database at all\n";
    DbBench b(other);
    b.tm.OpenDatabase();
    EXPECT_EQ(b.tm.RecordCount(), 0);
    b.Load({"x"});
    EXPECT_EQ(b.host.dir.Read("db.ytx"), other);
}

TEST(TextureDatabase, MissingDatabaseIsCreatedEmptyAtTheFirstBatch)
{
    DbBench b;
    b.tm.ScanTextureFolder();
    EXPECT_FALSE(b.host.dir.Exists("db.ytx"));
    // A batch without requests is enough: creating the file is part of closing the batch and does
    // not depend on a texture. The result is the bare 40-byte header.
    b.Load({});
    const std::string fresh = b.host.dir.Read("db.ytx");
    ASSERT_EQ(fresh.size(), 40u);
    // A second manager reads the new file from disk, which shows that it is valid and not merely
    // known to the first one.
    YTextureManager again(&b.host);
    again.ReadSettings();
    again.OpenDatabase();
    EXPECT_EQ(again.DatabaseHeader().version, 401u);
    EXPECT_TRUE(b.host.dir.Exists("db.ytx"));
}

TEST(TextureDatabase, BatchRewritesHeaderAndTablesKeepingReservedBytes)
{
    FixtureTexture t;
    t.name = "a";
    t.width = 2;
    t.height = 1;
    t.format = 3;
    t.time = 77;
    t.blocks = RawChain(2, 1, 3, 1);
    std::string bytes = BuildFixtureDb({t}, 5);
    // In this file the block table starts at 49 and the texture table at 73. The marks stand in
    // bytes with no meaning to the reader, so they survive only if the rewrite carries reserved
    // bytes over and does not fill them with zeros.
    bytes[49 + 1] = 'r';  // reserved bytes of block 0
    bytes[73 + 2] = 's';  // reserved byte of the texture entry
    DbBench b(bytes);
    b.tm.OpenDatabase();
    // The file is not held open between uses, neither after reading the tables nor after a batch.
    EXPECT_FALSE(b.tm.DatabaseFileOpen());
    b.Load({"a"});
    EXPECT_FALSE(b.tm.DatabaseFileOpen());
    const std::string after = b.host.dir.Read("db.ytx");
    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after.substr(0, 8), bytes.substr(0, 8));
    EXPECT_NE(after.substr(8, 4), bytes.substr(8, 4));  // time of the write
    EXPECT_EQ(after.substr(12), bytes.substr(12));
    EXPECT_EQ(after[49 + 1], 'r');
    EXPECT_EQ(after[73 + 2], 's');
}

TEST(TextureDatabase, SwitchedOffDatabaseIsNeitherOpenedNorWritten)
{
    TexHost host;
    host.dir.Write("db.ytx", "TEXTdamaged");
    host.UseDatabase("$(dir)/db.ytx");
    // With the database switched off, the batch must not create the missing file, as it would
    // otherwise do, and OpenDatabase must leave the damaged one as it is.
    host.rendHost.config.SetInt("text", "useYTX", 0);
    host.rendHost.config.SetString("text", "ytx", "$(dir)/missing.ytx");
    YTextureManager tm(&host);
    tm.ReadSettings();
    tm.OpenDatabase();
    tm.BeginBatch();
    EXPECT_EQ(tm.EndBatch(1), 1);
    EXPECT_FALSE(host.dir.Exists("missing.ytx"));
    host.rendHost.config.SetString("text", "ytx", "$(dir)/db.ytx");
    tm.OpenDatabase();
    EXPECT_EQ(host.dir.Read("db.ytx"), "TEXTdamaged");
}

TEST(TextureDatabase, BlockKindsDecode)
{
    // A 4 x 2 grey texture: level 0 zlib, level 1 raw, level 2 JPEG;
    // a 2 x 2 colour texture stored as JPEG levels.
    const std::string grey0 = "\x10\x20\x30\x40\x50\x60\x70\x80";
    FixtureTexture g;
    g.name = "grey";
    g.width = 4;
    g.height = 2;
    g.format = 1;
    // The number before each block is its kind: 0 is raw, 1 is zlib and 2 is JPEG. Kinds may be
    // mixed within one chain. The empty third block receives its JPEG bytes below.
    g.blocks = {{1, Zlib(grey0)}, {0, "\x33\x44"}, {2, ""}};
    const uint8_t onePixel = 200;
    const std::vector<uint8_t> jpeg1 = EncodeJpeg(&onePixel, 1, 1, 1, 95);
    g.blocks[2].second.assign(jpeg1.begin(), jpeg1.end());

    FixtureTexture c;
    c.name = "colour";
    c.width = c.height = 2;
    c.format = 3;
    const uint8_t bgr[12] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};  // blue
    const std::vector<uint8_t> jpeg2 = EncodeJpeg(bgr, 2, 2, 3, 95);
    const uint8_t one[3] = {0, 0, 255};  // red
    const std::vector<uint8_t> jpegRed = EncodeJpeg(one, 1, 1, 3, 95);
    c.blocks = {{2, std::string(jpeg2.begin(), jpeg2.end())}, {2, std::string(jpegRed.begin(), jpegRed.end())}};

    DbBench b(BuildFixtureDb({g, c}));
    b.tm.OpenDatabase();
    const std::vector<int> ids = b.Load({"grey", "colour"});
    const CreatedTexture* gt = b.Built(ids[0]);
    ASSERT_NE(gt, nullptr);
    EXPECT_EQ(gt->info.format, 1);
    ASSERT_EQ(gt->pixels.size(), 8u + 2 + 1);
    // The first ten bytes are the eight of the zlib level and the two of the raw one, which must
    // match exactly. JPEG is lossy, so its pixel is allowed a difference of 3.
    EXPECT_EQ(std::string(gt->pixels.begin(), gt->pixels.begin() + 10), grey0 + "\x33\x44");
    EXPECT_NEAR(gt->pixels[10], 200, 3);
    const CreatedTexture* ct = b.Built(ids[1]);
    ASSERT_NE(ct, nullptr);
    ASSERT_EQ(ct->pixels.size(), 12u + 3);
    EXPECT_GT(ct->pixels[0], 240);  // blue first
    EXPECT_LT(ct->pixels[2], 16);
    // The 2 x 2 level takes 12 bytes, so the last pixel occupies 12 to 14 with blue at 12 and red
    // at 14.
    EXPECT_GT(ct->pixels[14], 240);  // the red 1 x 1 level
    EXPECT_LT(ct->pixels[12], 16);
}

// A block that cannot be decoded costs its own level and not the texture, which keeps its size and
// gets zeros there. A 2 x 2 level of format 4 needs 16 bytes and the zlib block yields 8; its 1 x
// 1 level needs 4 and the raw block has 3.
TEST(TextureDatabase, UnreadableBlocksLeaveTheirLevelBlack)
{
    FixtureTexture t;
    t.name = "t";
    t.width = 2;
    t.height = 2;
    t.format = 4;
    t.blocks = {
        {1, Zlib(std::string(8, 'x'))},  // inflates short of 16 bytes
        {0, "abc"},                      // raw of the wrong size
    };
    FixtureTexture j;
    j.name = "j";
    j.width = 2;
    j.height = 1;
    j.format = 3;
    j.blocks = {{2, "not a jpeg stream"}, {9, "?"}};  // garbage JPEG, unknown kind
    FixtureTexture a;
    a.name = "alpha";
    a.width = a.height = 1;
    a.format = 4;
    const uint8_t px[3] = {1, 2, 3};
    const std::vector<uint8_t> jpeg = EncodeJpeg(px, 1, 1, 3, 90);
    a.blocks = {{2, std::string(jpeg.begin(), jpeg.end())}};  // JPEG does not serve 4-byte textures

    DbBench b(BuildFixtureDb({t, j, a}));
    b.tm.OpenDatabase();
    const std::vector<int> ids = b.Load({"t", "j", "alpha"});
    for (int id : ids) {
        const CreatedTexture* built = b.Built(id);
        ASSERT_NE(built, nullptr);
        EXPECT_NE(built->info.width, 32);  // a texture of its own size, not the checkerboard
        for (uint8_t v : built->pixels)
            ASSERT_EQ(v, 0);
    }
}

// The database's shift alone would give 64 / 4 = 16 at detail level 1, but the entry in the list
// file sets 32. It replaces the limit and nothing else: the pixels still come from database entry
// 0.
TEST(TextureDatabase, ListFilesOverrideDatabaseLimits)
{
    FixtureTexture t;
    t.name = "wall";
    t.width = t.height = 64;
    t.format = 1;
    t.flags = 0x10;
    t.shift[1] = 2;
    t.blocks = RawChain(64, 64, 1, 0);
    DbBench b(BuildFixtureDb({t}));
    plat::MakeDir(b.host.dir.Path() + "/text");
    b.host.dir.Write("text/a.ds1", "wall 32\n");
    b.tm.ScanTextureFolder();
    ASSERT_NE(b.tm.FindDetailSize(1, "wall"), nullptr);
    EXPECT_EQ(b.tm.FindDetailSize(1, "wall")->maxWidth, 32);
    EXPECT_EQ(b.tm.GetRecord(b.tm.FindTexture("wall"))->dbEntry, 0);
}

// A source image has to be more than 20 later than the database copy to replace it. Against a
// stored time of 1000, an image of 1020 loses and one of 1021 wins.
TEST(TextureDatabase, SourceImageNewerThanTheDatabaseCopyWins)
{
    FixtureTexture t;
    t.name = "wall";
    t.format = 1;
    t.time = 1000;
    t.blocks = RawChain(1, 1, 1, 9);
    DbBench b(BuildFixtureDb({t}));
    b.tm.OpenDatabase();
    b.tm.AddTextureFile("wall.tga", -1, "wall", 1020);
    const CreatedTexture* db = b.Built(b.Load({"wall"})[0]);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->info.width, 1);
    // Released before the second request, so the choice between image and database copy is made
    // again.
    b.tm.ReleaseAll();
    b.tm.AddTextureFile("wall.tga", -1, "wall", 1021);
    const CreatedTexture* img = b.Built(b.Load({"wall"})[0]);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->info.width, 32);  // the placeholder: images are not decoded here
}

TEST(TextureDatabase, TablesInAnyPlaceTheFormatAllowsAreRead)
{
    FixtureTexture t;
    t.name = "Kerb";
    t.width = 4;
    t.height = 2;
    t.format = 3;
    t.flags = 0x08;
    t.shift[0] = 1;
    t.blocks = RawChain(4, 2, 3, 20);
    FixtureTexture u;
    u.name = "dust";
    u.blocks = RawChain(1, 1, 1, 90);
    // The header gives the offset of each table, so a reader must follow those and not assume an
    // order. The same two textures are stored in three arrangements and must read alike.
    for (DbLayout layout : {DbLayout::Canonical, DbLayout::TexturesFirst, DbLayout::TablesBeforeData}) {
        SCOPED_TRACE(int(layout));
        const std::string bytes = BuildFixtureDb({t, u}, 7, layout);
        DbBench b(bytes);
        b.tm.OpenDatabase();
        ASSERT_EQ(b.tm.RecordCount(), 2);
        EXPECT_EQ(b.tm.FindDetailSize(0, "kerb")->maxWidth, 2);
        const std::vector<int> ids = b.Load({"kerb", "dust"}, YTextureRequest::kNoSizeLimit);
        const CreatedTexture* kerb = b.Built(ids[0]);
        ASSERT_NE(kerb, nullptr);
        // The detail limit for level 0 is 2, but the flag in the request keeps the stored width of
        // 4.
        EXPECT_EQ(kerb->info.width, 4);
        EXPECT_EQ(kerb->pixels.front(), 20);
        EXPECT_EQ(kerb->pixels.back(), 22);
        EXPECT_EQ(b.Built(ids[1])->pixels[0], 90);

        // The batch rewrote the tables after the block data; the file still
        // reads to the same textures, and its blocks are kept.
        const std::string after = b.host.dir.Read("db.ytx");
        EXPECT_EQ(after.substr(0, 4), "TEXT");
        // The rewrite goes through a temporary file beside the database, and none may remain once
        // it has succeeded.
        EXPECT_FALSE(b.host.dir.Exists("db.ytx.tmp"));
        YTextureManager again(&b.host);
        again.ReadSettings();
        again.OpenDatabase();
        ASSERT_EQ(again.RecordCount(), 2);
        b.host.rend.created.clear();
        again.BeginBatch();
        const int id = again.Request("kerb", 0, YTextureRequest::kNoSizeLimit);
        again.EndBatch(1);
        const CreatedTexture* reread = b.host.rend.Find(again.GetFrameHandleAt(id, 0));
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(reread->pixels, kerb->pixels);
    }
}

// The new file is written in full under a temporary name before it takes the place of the old one,
// so running out of room loses nothing. The failure is logged, the temporary file is removed, and
// the old bytes stay as they were.
TEST(TextureDatabase, FailedTableRewriteKeepsTheOldFile)
{
    FixtureTexture t;
    t.name = "a";
    t.width = 16;
    t.height = 16;
    t.format = 4;
    t.blocks = RawChain(16, 16, 4, 1);
    const std::string bytes = BuildFixtureDb({t}, 5);
    // The chain has 256 + 64 + 16 + 4 + 1 = 341 pixels of 4 bytes, 1364 in all, plus 40 for the
    // header. That is well over the 1024 allowed below, so the rewrite is sure to fail.
    ASSERT_GT(bytes.size(), 1400u);
    DbBench b(bytes);
    b.tm.OpenDatabase();
    ASSERT_EQ(b.tm.RecordCount(), 1);
    {
        // The limit applies within this block, so the later batch can write again.
        FileSizeLimit full(1024);
        ASSERT_TRUE(full.Active());
        testing::internal::CaptureStderr();
        b.Load({"a"});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("could not be written"), std::string::npos) << log;
    }
    EXPECT_EQ(b.host.dir.Read("db.ytx"), bytes);
    EXPECT_FALSE(b.host.dir.Exists("db.ytx.tmp"));
    // With room again the next batch rewrites it.
    b.tm.ReleaseAll();
    b.Load({"a"});
    const std::string after = b.host.dir.Read("db.ytx");
    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_NE(after.substr(8, 4), bytes.substr(8, 4));
    EXPECT_EQ(after.substr(12), bytes.substr(12));
}

// A database named with backslash separators, some doubled, is named with
// single '/' separators in its messages.
TEST(TextureDatabase, ItsMessagesNameThePathWithSlashesOnly)
{
    DbBench b("TEXTdamaged");
    // The literal holds two backslashes after the folder, to check that doubled separators shrink
    // to one slash in the message.
    b.host.UseDatabase("$(dir)\\\\db.ytx");
    b.tm.ReadSettings();
    testing::internal::CaptureStderr();
    b.tm.OpenDatabase();
    // The folder "missing" does not exist, so the batch cannot create a database there and has to
    // report the second message.
    b.host.UseDatabase("$(dir)\\missing\\\\db.ytx");
    b.tm.ReadSettings();
    b.Load({});
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string dir = b.host.dir.Path();
    for (const std::string& want :
         {dir + "/db.ytx: texture database not read", dir + "/missing/db.ytx: texture database tables could not be"})
        EXPECT_NE(log.find(want), std::string::npos) << want << "\n" << log;
    EXPECT_EQ(log.find('\\'), std::string::npos) << log;
    EXPECT_EQ(log.find("//"), std::string::npos) << log;
    EXPECT_EQ(b.host.dir.Read("db.ytx"), "TEXTdamaged");
}

}  // namespace
