// Texture settings, size limits and skipped mip levels, and the demo
// textures as the manager reads them.

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/render/TextureTestSupport.h"
#include "tests/support/DemoDataCopy.h"
#include "tools/mkdata/textures/TextureWriter.h"

namespace {

// Follows textures from the database file to the renderer. A YTextureManager reads its settings,
// opens the database and collects requests between BeginBatch and EndBatch; the textures it builds
// reach a recording renderer, where the tests look them up by frame handle. Size limits decide how
// many stored mip levels are skipped, and the fixtures give each level its own byte value so that
// the levels delivered can be recognised. The last tests cover the demo textures and the writer
// that produces such databases.
TEST(TextureBuild, SettingsAndTheirRounding)
{
    TexHost host;
    YTextureManager tm(&host);
    tm.ReadSettings();
    const YTextureSettings& s = tm.Settings();
    EXPECT_EQ(s.maxSize, 512);
    EXPECT_EQ(s.ytxMaxSize, 1024);
    EXPECT_EQ(s.useDXT, 0);
    EXPECT_EQ(s.active, 1);
    EXPECT_FLOAT_EQ(s.carEnv, 0.5f);
    EXPECT_EQ(s.textMipFilter, -1);
    EXPECT_EQ(s.compressYTXSize, 64);
    EXPECT_FLOAT_EQ(s.bar, 1.0f);
    EXPECT_EQ(host.rendHost.config.GetInt("text", "maxSize", 0), 512);  // the default is recorded

    // Sizes go down to a power of two and are then kept in range. For maxSize 600 gives 512 and 5
    // gives 4, and 4 is also the floor for 3 and -7. For ytxMaxSize 100 gives 64, 20 is raised to
    // 32, 5000 gives 4096 and the negative value gives the default of 1024.
    struct Case {
        int maxSize, wantMax, ytx, wantYtx;
    } cases[] = {{3, 4, 20, 32}, {600, 512, 100, 64}, {5, 4, -1, 1024}, {-7, 4, 5000, 4096}, {4, 4, 32, 32}};
    for (const Case& c : cases) {
        host.rendHost.config.SetInt("text", "maxSize", c.maxSize);
        host.rendHost.config.SetInt("text", "ytxMaxSize", c.ytx);
        tm.ReadSettings();
        EXPECT_EQ(tm.Settings().maxSize, c.wantMax) << c.maxSize;
        EXPECT_EQ(tm.Settings().ytxMaxSize, c.wantYtx) << c.ytx;
    }
}

// Each skipped level halves the size until it fits. In a race the limit is the smaller of maxSize
// and 2 to the power of MAX_TEXT_SIZE: with 512 and 8 it is 256, so 1024 skips two levels. Menus
// ignore MAX_TEXT_SIZE and use at least 256. An entry in the detail list replaces these limits,
// but not the device's.
TEST(TextureBuild, SkipLevels)
{
    struct Case {
        const char* what;
        int w, h;
        bool race;
        int maxSize;
        float maxText;
        int deviceMax;
        const char* list;  ///< detail list of the current level
        int skip;
    } cases[] = {
        {"race, MAX_TEXT_SIZE 8", 1024, 1024, true, 512, 8.0f, 0, "", 2},
        {"menus lift maxSize 128 to 256", 1024, 1024, false, 128, 8.0f, 0, "", 2},
        {"menus keep a larger maxSize", 1024, 1024, false, 1024, 0.0f, 0, "", 0},
        {"race, maxSize below the level's", 1024, 512, true, 128, 10.0f, 0, "", 3},
        {"MAX_TEXT_SIZE above 11 acts as 11", 4096, 4096, true, 8192, 30.0f, 0, "", 1},
        {"negative MAX_TEXT_SIZE acts as 0", 8, 2, true, 512, -3.0f, 0, "", 3},
        {"device maximum", 1024, 1024, false, 4096, 0.0f, 128, "", 3},
        {"listed width only", 128, 1024, true, 128, 8.0f, 0, "tex 64 -1\n", 1},
        {"listed name alone lifts every limit", 2048, 2048, true, 64, 4.0f, 0, "tex\n", 0},
        {"listed name alone keeps the device's", 2048, 2048, true, 64, 4.0f, 512, "tex\n", 2},
        {"listed limit above the size", 64, 64, true, 4, 1.0f, 0, "tex 128 128\n", 0},
        {"device limit of 0 stops at 1 x 1", 16, 4, false, 512, 0.0f, -1, "", 4},
    };
    // In the width-only case the entry "64 -1" limits 128 x 1024 to a width of 64 and leaves the
    // height free, so one level goes; the general limit of 128 would have taken three off the
    // height.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TexHost host;
        host.race = c.race;
        host.maxTextSize = c.maxText;
        host.rend.maxSize = c.deviceMax;
        host.rendHost.config.SetInt("text", "maxSize", c.maxSize);
        YTextureManager tm(&host);
        tm.ReadSettings();
        // The list is written in each case, empty or not, so ReadDetailSizeFile has a file to
        // read.
        host.dir.Write("l.ds1", c.list);
        tm.ReadDetailSizeFile(1, host.dir.File("l.ds1").c_str());
        EXPECT_EQ(tm.ComputeSkipLevels(c.w, c.h, "tex"), c.skip);
    }
}

// Puts a fixture database on disk and opens it with a manager. The host is declared before the
// manager, which keeps a pointer to it, so it is constructed first and destroyed last.
struct BuildBench {
    TexHost host;
    YTextureManager tm{&host};

    explicit BuildBench(const std::vector<FixtureTexture>& textures)
    {
        host.dir.Write("db.ytx", BuildFixtureDb(textures));
        host.UseDatabase("$(dir)/db.ytx");
        tm.ReadSettings();
        tm.OpenDatabase();
    }
    // Runs one batch for a single texture and returns what the renderer received for frame 0. The
    // handle is read after EndBatch, when the batch is complete; callers check the result for
    // null.
    const CreatedTexture* Load(const char* name, uint32_t flags = 0, int kind = 0)
    {
        tm.BeginBatch();
        const int id = tm.Request(name, kind, flags);
        tm.EndBatch(1);
        return host.rend.Find(tm.GetFrameHandleAt(id, 0));
    }
};

// RawChain fills level n with the byte base + n, so one pixel tells which stored level it came
// from. The name must outlive nothing but this call when the fixture keeps it as a string.
FixtureTexture Chain(const char* name, int w, int h, int format, int base = 0)
{
    FixtureTexture t;
    t.name = name;
    t.width = w;
    t.height = h;
    t.format = format;
    t.blocks = RawChain(w, h, format, base);
    return t;
}

TEST(TextureBuild, SkippedLevelsAreHandedOverFromTheirStoredLevel)
{
    BuildBench b({Chain("wide", 512, 128, 3, 20)});
    // The constructor has already read the settings, so a changed limit needs the second
    // ReadSettings below.
    b.host.rendHost.config.SetInt("text", "maxSize", 64);
    b.host.race = true;
    b.tm.ReadSettings();
    const CreatedTexture* t = b.Load("wide");
    ASSERT_NE(t, nullptr);
    // 512 x 128 halves three times to reach 64 x 16. Of the ten stored levels, 0 to 9, the first
    // three are dropped and seven remain.
    EXPECT_EQ(t->info.width, 64);
    EXPECT_EQ(t->info.height, 16);
    EXPECT_EQ(t->info.width2, 64);
    EXPECT_EQ(t->info.height2, 16);
    EXPECT_EQ(t->info.format, 3);
    EXPECT_EQ(t->levels, 7);
    ASSERT_EQ(t->pixels.size(), 3 * MipChainPixels(64, 16));
    EXPECT_EQ(t->pixels[0], 23);      // stored level 3
    EXPECT_EQ(t->pixels.back(), 29);  // stored level 9, the 1 x 1
}

// The device limit of 256 and the race limit of 2 to the power of 6, 64, would each shrink this
// texture; the flag overrides both. From 1024 down to 1 there are eleven levels.
TEST(TextureBuild, NoSizeLimitFlagKeepsTheStoredSize)
{
    BuildBench b({Chain("big", 1024, 256, 1)});
    b.host.rend.maxSize = 256;
    b.host.race = true;
    b.host.maxTextSize = 6;
    const CreatedTexture* t = b.Load("big", YTextureRequest::kNoSizeLimit | 0x4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->info.width, 1024);
    EXPECT_EQ(t->info.height, 256);
    EXPECT_EQ(t->flags, YTextureRequest::kNoSizeLimit | 0x4u);  // flags pass through
    EXPECT_EQ(t->levels, 11);
}

TEST(TextureBuild, TopLevelOnlyFlagReadsOneLevel)
{
    BuildBench b({Chain("top", 64, 64, 4, 1)});
    const CreatedTexture* t = b.Load("top", YTextureRequest::kTopLevelOnly);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->levels, 1);
    EXPECT_EQ(t->pixels.size(), 64u * 64 * 4);
    // The last byte still has the base value 1, so nothing of level 1, which would be 2, follows
    // the top level.
    EXPECT_EQ(t->pixels.back(), 1);
}

// Both textures are stored alike with one byte per pixel, so the kind given in the request alone
// makes the difference between format 0 and format 1.
TEST(TextureBuild, OneByteTextureOfKind8ReachesTheRendererAsFormat0)
{
    BuildBench b({Chain("mask", 4, 4, 1), Chain("lum", 4, 4, 1)});
    const CreatedTexture* mask = b.Load("mask", 0, 8);
    const CreatedTexture* lum = b.Load("lum", 0, 0);
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(lum, nullptr);
    EXPECT_EQ(b.host.rend.Find(b.tm.GetFrameHandleAt(1, 0))->info.format, 0);
    EXPECT_EQ(lum->info.format, 1);
}

// One request covers the whole sequence under a single id, and its frames are told apart by index.
// Their sizes and fill values differ, so a frame handed over twice or in the wrong order would
// show.
TEST(TextureBuild, AnimatedFramesEachGetTheirOwnTexture)
{
    BuildBench b({Chain("fx0000", 4, 4, 1, 10), Chain("fx0001", 8, 8, 1, 20), Chain("fx0002", 2, 2, 1, 30)});
    b.tm.BeginBatch();
    const int id = b.tm.Request("fx#15", 0, 0);
    ASSERT_EQ(b.tm.EndBatch(1), 1);
    ASSERT_EQ(b.tm.GetFrameCount(id), 3);
    const int base[3] = {10, 20, 30}, size[3] = {4, 8, 2};
    for (int f = 0; f < 3; ++f) {
        const CreatedTexture* t = b.host.rend.Find(b.tm.GetFrameHandleAt(id, f));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->info.width, size[f]);
        EXPECT_EQ(t->pixels[0], base[f]);
    }
}

TEST(TextureBuild, DemoTexturesLoadFromTheirDatabase)
{
    TexHost host;
    // The batch rewrites the database, so the test works on a copy in its own folder.
    ASSERT_TRUE(CopyDemoData(host.dir.Path()));
    host.UseDatabase("$(dir)\\text\\db.ytx");
    host.rend.maxSize = 2048;
    YTextureManager tm(&host);
    tm.ReadSettings();
    tm.ScanTextureFolder();
    // Equal counts mean that each record came from the database and no loose image in the folder
    // added one.
    EXPECT_EQ(tm.DatabaseTextureCount(), tm.RecordCount());
    ASSERT_GE(tm.RecordCount(), 10);
    // Read before the batch, to be compared with the file as the batch leaves it.
    const std::string before = host.dir.Read("text/db.ytx");

    host.detail = 2;
    tm.BeginBatch();
    struct Want {
        const char* name;
        int frames, width, format;
    } wants[] = {
        {"ground", 1, 128, 3},     {"track", 1, 64, 4},         {"car_paint", 1, 64, 4},  {"checkpoint", 1, 64, 4},
        {"sky_01_#10", 5, 128, 3}, {"cloud_cirrus", 1, 128, 4}, {"cloud_puff", 1, 64, 4}, {"smoke", 1, 64, 4},
        {"shadow", 1, 32, 1},      {"spark", 1, 32, 4},         {"flame#f12", 4, 32, 4},
    };
    std::vector<int> ids;
    for (const Want& w : wants)
        ids.push_back(tm.Request(w.name, 0, 0));
    ASSERT_EQ(tm.EndBatch(1), 1);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(wants[i].name);
        ASSERT_GT(ids[i], 0);
        EXPECT_EQ(tm.GetFrameCount(ids[i]), wants[i].frames);
        for (int f = 0; f < wants[i].frames; ++f) {
            const CreatedTexture* t = host.rend.Find(tm.GetFrameHandleAt(ids[i], f));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->info.width, wants[i].width);
            EXPECT_EQ(t->info.format, wants[i].format);
            // Drawn content, not one flat value.
            EXPECT_NE(*std::min_element(t->pixels.begin(), t->pixels.end()),
                      *std::max_element(t->pixels.begin(), t->pixels.end()));
        }
    }
    // The lists of the folder apply: detail level 0 limits the ground to 64.
    ASSERT_NE(tm.FindDetailSize(0, "ground"), nullptr);
    EXPECT_EQ(tm.FindDetailSize(0, "ground")->maxWidth, 64);
    EXPECT_EQ(tm.FindDetailSize(0, "checkpoint")->maxWidth, 32);  // from the database's shift
    EXPECT_EQ(tm.FindDetailSize(0, "car_paint")->noCompression, 1);
    // The rewrite after the batch changes only the header's time.
    const std::string after = host.dir.Read("text/db.ytx");
    ASSERT_EQ(after.size(), before.size());
    // The time occupies bytes 8 to 11 of the header, so the comparison begins at 12.
    EXPECT_EQ(after.substr(12), before.substr(12));

    // Raw and zlib levels come back exactly as the writer built them; the
    // compressed chain is there for a renderer that takes it.
    host.rendHost.config.SetInt("text", "useDXT", 1);
    host.rend.Settings().compressedTextures = 1;
    // Without the release the requests could be met by the textures already built uncompressed.
    tm.ReleaseAll();
    tm.BeginBatch();
    const int ground = tm.Request("ground", 0, 0);
    const int paint = tm.Request("car_paint", 0, 0);
    ASSERT_EQ(tm.EndBatch(1), 1);
    const CreatedTexture* g = host.rend.Find(tm.GetFrameHandleAt(ground, 0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->info.compressed, 1);
    // MipChainCompressedBytes counts 16 bytes for each 4 x 4 block. The ground has format 3, whose
    // blocks take 8, hence the half; car_paint has format 4 and takes the full amount. Its
    // noCompression entry seen above belongs to detail level 0, while the host is at level 2.
    EXPECT_EQ(g->pixels.size(), MipChainCompressedBytes(128, 128) / 2);
    const CreatedTexture* p = host.rend.Find(tm.GetFrameHandleAt(paint, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->info.compressed, 1);
    EXPECT_EQ(p->pixels.size(), MipChainCompressedBytes(64, 64));
}

TEST(TextureBuild, TheDemoSmokeIsClearAtItsCornersAndDenseInItsMiddle)
{
    TexHost host;
    ASSERT_TRUE(CopyDemoData(host.dir.Path()));
    host.UseDatabase("$(dir)\\text\\db.ytx");
    host.rend.maxSize = 2048;
    YTextureManager tm(&host);
    tm.ReadSettings();
    tm.ScanTextureFolder();
    tm.BeginBatch();
    const int id = tm.Request("smoke", 0, 0);
    ASSERT_EQ(tm.EndBatch(1), 1);
    const CreatedTexture* t = host.rend.Find(tm.GetFrameHandleAt(id, 0));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->info.format, 4) << "a texture with its own transparency";
    const int w = t->info.width;
    // Four bytes per pixel with alpha last, read from level 0 at the front of the chain. The width
    // serves as the height too in the calls below, which take the texture as square.
    auto alpha = [&](int x, int y) { return t->pixels[(static_cast<size_t>(y) * w + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(w - 1, w - 1), 0);
    EXPECT_GT(alpha(w / 2, w / 2), 100);
}

TEST(TextureBuild, WriterRefusesWhatTheFormatCannotHold)
{
    struct Case {
        const char* what;
        int w, h, format;
        TextureBlockKind kind;
        bool dxt;
    } cases[] = {
        {"format 2", 4, 4, 2, TextureBlockKind::Raw, false},
        {"zero width", 0, 4, 3, TextureBlockKind::Raw, false},
        {"JPEG with alpha", 4, 4, 4, TextureBlockKind::Jpeg, false},
        {"DXT of grey", 4, 4, 1, TextureBlockKind::Raw, true},
        {"DXT of 6 x 4", 6, 4, 3, TextureBlockKind::Raw, true},
        {"too large", ytx::kMaxEdge * 2, 1, 1, TextureBlockKind::Raw, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureDbWriter w;
        TextureDbSource s;
        s.name = "t";
        s.width = c.w;
        s.height = c.h;
        s.format = c.format;
        s.kind = c.kind;
        s.compressedChain = c.dxt;
        // The buffer is given the size the case describes, so a refusal is due to the shape,
        // format or block kind and not to missing pixels.
        s.pixels.assign(size_t(std::max(c.w, 0)) * c.h * c.format, 0);
        w.Add(s);
        EXPECT_TRUE(w.Build().empty());
        EXPECT_FALSE(w.Error().empty());
    }
}

// Compares the writer's output byte for byte with a fixture laid out separately, so a change to
// the layout in either one shows up here.
TEST(TextureBuild, WriterLaysOutTheTables)
{
    TextureDbWriter w;
    w.SetTime(99);
    TextureDbSource s;
    s.name = "ab";
    s.width = 2;
    s.height = 1;
    s.format = 3;
    s.pixels = {1, 2, 3, 5, 6, 7};
    s.time = 42;
    s.detailShift[1] = 1;
    w.Add(s);
    const std::vector<uint8_t> got = w.Build();
    FixtureTexture t;
    t.name = "ab";
    t.width = 2;
    t.height = 1;
    t.format = 3;
    // Bit 0x10 marks the shift for detail level 1 as present; without it a reader ignores the
    // value.
    t.flags = 0x10;
    t.shift[1] = 1;
    t.time = 42;
    // The writer makes level 1 itself by averaging the two pixels: (1 + 5) / 2 = 3, (2 + 6) / 2 =
    // 4 and (3 + 7) / 2 = 5.
    t.blocks = {{0, std::string("\x01\x02\x03\x05\x06\x07", 6)}, {0, std::string("\x03\x04\x05", 3)}};
    EXPECT_EQ(std::string(got.begin(), got.end()), BuildFixtureDb({t}, 99));
}

}  // namespace
