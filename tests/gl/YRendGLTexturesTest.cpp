// The texture table and uploads, on the fake driver.

#include <vector>

#include <gtest/gtest.h>

#include "render/gl/YRendGL.h"
#include "tests/gl/FakeGL.h"
#include "tests/gl/GLRendHost.h"

namespace {

using namespace plat;

// Textures are handles into a table that rend keeps, apart from the names the driver gives out.
// The tests allocate a handle, create or upload an image for it, and then compare the recorded
// calls with the table's own flags, counts and bytes.
class GLTexturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakegl::Install(rend.Gl());
        // Compressed uploads need an entry point that is set here by hand, after Install. The
        // capabilities follow ReadSettings, so they hold for the test whatever the settings said.
        rend.Gl().glCompressedTexImage2DARB = fakegl::CompressedTexImage2D;
        rend.ReadSettings(0);
        rend.Caps().hasBgra = 1;
        rend.Caps().hasEdgeClamp = 1;
    }
    FakeGL& g() { return FakeGL::Get(); }
    // Takes one handle from the table. A failed allocation is reported here and gives back -1 if
    // the handle was not written.
    int Alloc()
    {
        int h = -1;
        EXPECT_EQ(rend.AllocTexture(&h, 0, 1), 1);
        return h;
    }
    /// w, h of each level sent, and the sizes of compressed ones.
    std::vector<std::vector<int>> Levels(const char* call) const
    {
        std::vector<std::vector<int>> out;
        for (const FakeCall& c : FakeGL::Get().Calls(call))
            out.push_back({int(c.args[1]), int(c.args[3]), int(c.args[4]), c.args.size() > 6 ? int(c.args[6]) : 0});
        return out;
    }

    GLRendHost host;
    YRendGL rend{&host};
};

TEST_F(GLTexturesTest, AnUnclampedChainGoesDownToOneByOne)
{
    const int h = Alloc();
    // The buffer is twice the size of the first level, 6144 bytes, because the smaller levels are
    // read from it too. The whole chain needs 4101.
    std::vector<uint8_t> pixels(64 * 16 * 3 * 2, 7);
    YGLTextureDesc d{64, 16, 64, 16, 3, 0};
    ASSERT_EQ(rend.CreateTextureFrom(h, 0, d, pixels.data()), 1);
    std::vector<std::vector<int>> sizes;
    for (const FakeCall& c : g().Calls("glTexImage2D")) {
        EXPECT_EQ(c.args[2], GL_RGB8);
        EXPECT_EQ(c.args[6], GL_BGR_EXT);
        sizes.push_back({int(c.args[1]), int(c.args[3]), int(c.args[4])});
    }
    // Each side is halved until it reaches 1 and then stays there, so the chain runs on after the
    // height is used up at level 4 and ends only when the width is 1 as well.
    const std::vector<std::vector<int>> expected = {{0, 64, 16}, {1, 32, 8}, {2, 16, 4}, {3, 8, 2},
                                                    {4, 4, 1},   {5, 2, 1},  {6, 1, 1}};
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(rend.TextureFlags(h) & YRendGL::kTexUploaded, YRendGL::kTexUploaded);
    EXPECT_EQ(rend.GetTextureBytes(), (1024 + 256 + 64 + 16 + 4 + 2 + 1) * 3);
}

TEST_F(GLTexturesTest, CompressedLevelsHaveTheirBlockSizes)
{
    std::vector<uint8_t> pixels(256, 0);
    int h = Alloc();
    rend.CreateTextureFrom(h, 0, YGLTextureDesc{8, 8, 8, 8, 4, 1}, pixels.data());
    std::vector<int> sizes;
    for (const FakeCall& c : g().Calls("glCompressedTexImage2DARB")) {
        EXPECT_EQ(c.args[2], GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
        sizes.push_back(int(c.args[6]));
    }
    // DXT5 takes 16 bytes for each block of 4 by 4 pixels. The 8 by 8 level has four blocks, 64
    // bytes, and the levels 4, 2 and 1 still fill a whole block each.
    EXPECT_EQ(sizes, (std::vector<int>{64, 16, 16, 16}));
    EXPECT_TRUE(g().Calls("glTexImage2D").empty());

    g().Forget();
    h = Alloc();
    rend.CreateTextureFrom(h, YRendGL::kTexSingleLevel, YGLTextureDesc{2, 2, 2, 2, 3, 1}, pixels.data());
    const auto rgb = g().Calls("glCompressedTexImage2DARB");
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(rgb[0].args[2], GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
    // DXT1 blocks have 8 bytes, and an image of 2 by 2 is rounded up to one block.
    EXPECT_EQ(rgb[0].args[6], 8);
}

// Each row gives the three filter settings and the request's flags, then the OpenGL filters, the
// wrap modes and the number of levels that must result. A flag goes before the setting: in the
// last row minMode asks for linear, but kTexMinNearest makes the filter nearest inside a level and
// leaves the blend between levels linear.
TEST_F(GLTexturesTest, FiltersAndWrapFollowTheRequestAndTheSettings)
{
    struct Case {
        int mipMode, minMode, magMode;
        uint32_t flags;
        GLenum min, mag, wrapS, wrapT;
        size_t levels;
    };
    const Case cases[] = {
        {2, 1, 1, 0, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 4},
        {1, 0, 1, YRendGL::kTexClampS, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_REPEAT, 4},
        {2, 1, 1, YRendGL::kTexSingleLevel | YRendGL::kTexClampT | YRendGL::kTexMagNearest, GL_LINEAR, GL_NEAREST,
         GL_REPEAT, GL_CLAMP_TO_EDGE, 1},
        // mipMode 0 drops the single-level flag: the whole chain goes up, no mipmap filter.
        {0, 1, 0, YRendGL::kTexSingleLevel, GL_LINEAR, GL_NEAREST, GL_REPEAT, GL_REPEAT, 4},
        {2, 1, 1, YRendGL::kTexMinNearest, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 4},
    };
    std::vector<uint8_t> pixels(8 * 8 * 4 * 2, 0);
    for (const Case& c : cases) {
        rend.Settings().mipMode = c.mipMode;
        rend.Settings().minMode = c.minMode;
        rend.Settings().magMode = c.magMode;
        g().Forget();
        const int h = Alloc();
        rend.CreateTextureFrom(h, c.flags, YGLTextureDesc{8, 8, 8, 8, 4, 0}, pixels.data());
        // Keeps the last value sent for each parameter, so the order of the calls does not matter
        // here.
        std::map<int, int> params;
        for (const FakeCall& p : g().Calls("glTexParameteri"))
            params[int(p.args[1])] = int(p.args[2]);
        EXPECT_EQ(params[GL_TEXTURE_MIN_FILTER], int(c.min)) << c.mipMode << " " << c.flags;
        EXPECT_EQ(params[GL_TEXTURE_MAG_FILTER], int(c.mag));
        EXPECT_EQ(params[GL_TEXTURE_WRAP_S], int(c.wrapS));
        EXPECT_EQ(params[GL_TEXTURE_WRAP_T], int(c.wrapT));
        EXPECT_EQ(g().Calls("glTexImage2D").size(), c.levels);
    }
    // Without edge clamping, clamping is GL_CLAMP.
    rend.Caps().hasEdgeClamp = 0;
    g().Forget();
    rend.CreateTextureFrom(Alloc(), YRendGL::kTexClampS, YGLTextureDesc{8, 8, 8, 8, 4, 0}, pixels.data());
    // Index 2 is the third parameter sent, the wrap mode along S, and that is the one this request
    // clamps.
    EXPECT_EQ(g().Calls("glTexParameteri")[2].args[2], GL_CLAMP);
}

TEST_F(GLTexturesTest, FreedHandlesComeBackMostRecentlyFreedFirst)
{
    std::vector<int> handles(6, -1);
    ASSERT_EQ(rend.AllocTexture(handles.data(), 0, 6), 1);
    EXPECT_EQ(handles, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Both handles go in one call and 3 comes back before 5. For a list that hands out the last
    // freed handle first, this means the batch is worked off from its end.
    const int gone[2] = {3, 5};
    rend.DeleteTextures(gone, 2);
    EXPECT_EQ(rend.FreeTextureCount(), 2);
    EXPECT_EQ(rend.TextureFlags(3), 0u);
    EXPECT_EQ(Alloc(), 3);
    EXPECT_EQ(Alloc(), 5);
    // Both freed handles are in use again, so the table has to grow and gives the next new number.
    EXPECT_EQ(Alloc(), 6);

    // Outside the table, negative, or already freed: nothing happens.
    g().Forget();
    rend.FreeTexture(-1);
    // The texture count is the first number past the end of the table, the nearest one that must
    // be refused.
    rend.FreeTexture(rend.TextureCount());
    const int skipped[3] = {-1, -7, 2};
    rend.DeleteTextures(skipped, 3);
    rend.FreeTexture(2);
    EXPECT_EQ(g().Calls("glDeleteTextures").size(), 1u);
    // Handle 2 was freed twice but may be listed only once. If it were listed twice, the next
    // allocation would give 2 again instead of 7, and two textures would share one record.
    EXPECT_EQ(Alloc(), 2);
    EXPECT_EQ(Alloc(), 7);
}

TEST_F(GLTexturesTest, ReuploadsReplaceSubImages)
{
    const int h = Alloc();
    std::vector<uint8_t> pixels(16 * 16 * 4, 9);
    rend.CreateTextureFrom(h, YRendGL::kTexSingleLevel, YGLTextureDesc{16, 16, 16, 16, 4, 0}, pixels.data());
    EXPECT_EQ(g().Calls("glTexImage2D").size(), 1u);
    // The rectangle is left, top, right, bottom, so the driver gets the offset 4, 2 and the size
    // 12 - 4 by 10 - 2, which is 8 by 8.
    const YRendRect rect{4, 2, 12, 10};
    ASSERT_EQ(rend.UploadTexture(h, 0, 0, 4, &rect, 16 * 4, pixels.data()), 1);
    const auto sub = g().Calls("glTexSubImage2D");
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].args, (std::vector<double>{GL_TEXTURE_2D, 0, 4, 2, 8, 8, GL_BGRA_EXT, GL_UNSIGNED_BYTE}));
    // Handle 99 was never allocated. The upload is refused with 0 instead of reaching past the
    // table.
    EXPECT_EQ(rend.UploadTexture(99, 0, 0, 4, &rect, 64, pixels.data()), 0);
}

TEST_F(GLTexturesTest, WithoutBgraTheUploadIsSwappedInACopy)
{
    rend.Caps().hasBgra = 0;
    const int h = Alloc();
    std::vector<uint8_t> pixels = {10, 20, 30, 40, 50, 60, 70, 80};  // two blue-first pixels
    const std::vector<uint8_t> before = pixels;
    rend.CreateTextureFrom(h, YRendGL::kTexSingleLevel, YGLTextureDesc{2, 1, 2, 1, 4, 0}, pixels.data());
    const auto up = g().Calls("glTexImage2D");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].args[6], GL_RGBA);
    // Blue and red change places, 10 and 30, while green and alpha stay. The recorded bytes cover
    // the first pixel only.
    EXPECT_EQ(up[0].bytes, (std::vector<unsigned char>{30, 20, 10, 40}));
    EXPECT_EQ(pixels, before);
}

TEST_F(GLTexturesTest, SixteenBitTexturesUseTheSmallFormatsAndCountTwoBytes)
{
    host.config.SetInt("text", "16bits", 1);
    host.config.SetInt("text", "16bitsDither", 1);
    // The settings are read again because the two entries were added after SetUp had read them.
    // The BGRA capability is set once more afterwards, so the test does not depend on what the
    // reading did to it.
    rend.ReadSettings(0);
    rend.Caps().hasBgra = 1;
    // 0x87 has its three lowest bits set. Five bits per channel leave those three without use, so
    // the masked check below can see that they were cleared.
    std::vector<uint8_t> pixels(4 * 4 * 3, 0x87);
    const std::vector<uint8_t> before = pixels;
    rend.CreateTextureFrom(Alloc(), YRendGL::kTexSingleLevel, YGLTextureDesc{4, 4, 4, 4, 3, 0}, pixels.data());
    const auto up = g().Calls("glTexImage2D");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].args[2], GL_RGB5);
    // The memory count goes by the stored format: 16 pixels of two bytes, not the three bytes per
    // pixel of the source.
    EXPECT_EQ(rend.GetTextureBytes(), 4 * 4 * 2);
    // The dither reduced the bits in the copy sent, not in the caller's pixels.
    EXPECT_EQ(up[0].bytes[0] & 0x07, 0);
    EXPECT_EQ(pixels, before);
}

// Handle 0 is a real texture, so a failure cannot be reported as 0. All the creating calls must
// answer kNoTexture instead, also on a renderer without entry points and on the null renderer.
TEST_F(GLTexturesTest, FailedCreationAnswersAValueNoHandleTakes)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 9);
    // The first texture of the table is handle 0, a valid one.
    const int first = rend.CreateTextureFormat(pixels.data(), 4, 4, 0, 4);
    EXPECT_EQ(first, 0);
    EXPECT_NE(first, kNoTexture);
    EXPECT_NE(rend.TextureName(first), 0u);
    // Without a driver's texture names nothing can be made.
    rend.Gl().glGenTextures = nullptr;
    EXPECT_EQ(rend.CreateTextureFormat(pixels.data(), 4, 4, 0, 4), kNoTexture);
    EXPECT_EQ(rend.CreateCanvasTexture(pixels.data(), 4, 4, 0, 4), kNoTexture);
    // The base and the null renderer answer the same.
    GLRendHost other;
    YRendGL unstarted{&other};
    EXPECT_EQ(unstarted.CreateTextureFormat(pixels.data(), 4, 4, 0, 4), kNoTexture);
    YRendNull null;
    EXPECT_EQ(null.CreateCanvasTexture(pixels.data(), 4, 4, 0, 4), kNoTexture);
}

TEST_F(GLTexturesTest, TwoDImagesKeepOneLevelClampedWithoutLodBias)
{
    rend.Settings().lodBiasSupported = 1;
    rend.Settings().lodBias = 1.5f;
    std::vector<uint8_t> pixels(8 * 8, 1);
    const int h = rend.CreateTextureFormat(pixels.data(), 8, 8, 1, 1);
    // The mask keeps the low byte of the flags, in which exactly these two may be set.
    EXPECT_EQ(rend.TextureFlags(h) & 0xFF, YRendGL::kTexSingleLevel | YRendGL::kTexNoLodBias);
    EXPECT_EQ(g().Calls("glTexImage2D").size(), 1u);
    EXPECT_EQ(g().Calls("glTexImage2D")[0].args[2], GL_LUMINANCE8);
    const auto env = g().Calls("glTexEnvf");
    ASSERT_EQ(env.size(), 1u);
    // A bias of 0 is sent explicitly although the setting is 1.5. The one call proves that the
    // image is not merely left without a bias call.
    EXPECT_EQ(env[0].args[2], 0.0);

    // A texture made for the manager gets the bias.
    g().Forget();
    rend.CreateTextureFrom(Alloc(), YRendGL::kTexSingleLevel, YGLTextureDesc{8, 8, 8, 8, 0, 0}, pixels.data());
    EXPECT_EQ(g().Calls("glTexImage2D")[0].args[2], GL_ALPHA8);
    EXPECT_FLOAT_EQ(float(g().Calls("glTexEnvf")[0].args[2]), 1.5f);
}

TEST_F(GLTexturesTest, MemoryProbeHalvesOnOutOfMemoryAndReleasesEverything)
{
    rend.Settings().maxTextureSize = 2048;
    // The first answer goes to the drain before the probe.
    g().errors = {GL_NO_ERROR, GL_NO_ERROR, GL_OUT_OF_MEMORY};
    // The limit is one byte less than one texture of 512 and two of 256 take together, 1179648.
    // After the first 256 the total is 983040, still below it, so exactly one more has to follow.
    const int limit = 512 * 512 * 3 + 2 * 256 * 256 * 3 - 1;
    EXPECT_EQ(rend.ProbeTextureMemory(limit), 512 * 512 * 3 + 2 * 256 * 256 * 3);
    std::vector<int> edges;
    for (const FakeCall& c : g().Calls("glTexImage2D"))
        edges.push_back(int(c.args[3]));
    EXPECT_EQ(edges, (std::vector<int>{512, 512, 256, 256}));
    EXPECT_EQ(rend.FreeTextureCount(), rend.TextureCount());
    // Four deletions for three counted textures: the one that ran out of memory has to be released
    // too.
    EXPECT_EQ(g().Calls("glDeleteTextures").size(), 4u);

    // Any other error ends the probe.
    g().errors = {GL_NO_ERROR, GL_INVALID_VALUE};
    // The error strikes the first texture, so nothing was counted and the answer is 0.
    EXPECT_EQ(rend.ProbeTextureMemory(1 << 30), 0);
}

// Three records are made: a managed texture, a 2D image that is marked to take no bias, and one
// that is freed again. The refresh may bind and change only the first.
TEST_F(GLTexturesTest, LodBiasRefreshSkipsTwoDImagesAndFreedRecords)
{
    rend.Settings().lodBiasSupported = 1;
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    const int a = Alloc();
    rend.CreateTextureFrom(a, YRendGL::kTexSingleLevel, YGLTextureDesc{4, 4, 4, 4, 4, 0}, pixels.data());
    rend.CreateTextureFormat(pixels.data(), 4, 4, 0, 4);
    const int c = Alloc();
    rend.FreeTexture(c);
    rend.Settings().lodBias = -1.0f;
    g().Forget();
    rend.SetTexEnvFloat();
    const auto env = g().Calls("glTexEnvf");
    ASSERT_EQ(env.size(), 1u);
    EXPECT_EQ(env[0].args[2], -1.0);
    EXPECT_EQ(g().Calls("glBindTexture")[0].args[1], rend.TextureName(a));
}

TEST_F(GLTexturesTest, ApplyingTheLodBiasSendsTheRacesStoredValueAndNothingInTheMenus)
{
    rend.Settings().lodBiasSupported = 1;
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    const int a = Alloc();
    rend.CreateTextureFrom(a, YRendGL::kTexSingleLevel, YGLTextureDesc{4, 4, 4, 4, 4, 0}, pixels.data());
    host.config.SetFloat("text", "LODBias", -2.0f);
    host.raceRunning = true;
    g().Forget();
    rend.ApplyLodBias();
    auto env = g().Calls("glTexEnvf");
    ASSERT_EQ(env.size(), 1u);
    EXPECT_EQ(env[0].args[2], -2.0);
    // The stored value must also arrive in the settings, so that textures created later get the
    // same bias.
    EXPECT_EQ(rend.Settings().lodBias, -2.0f);
    host.raceRunning = false;
    g().Forget();
    // The configuration still holds -2. Outside a race the call sends 0 all the same, so the
    // race's bias does not stay on the textures.
    rend.ApplyLodBias();
    env = g().Calls("glTexEnvf");
    ASSERT_EQ(env.size(), 1u);
    EXPECT_EQ(env[0].args[2], 0.0) << "the menus' textures keep no bias";
}

}  // namespace
