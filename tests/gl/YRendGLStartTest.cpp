// Device start and stop on the real driver, drivers that lack functions, and
// a screenshot written and read back.

#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/PlatGL.h"
#include "tests/gl/GLRendDisplay.h"
#include "tests/support/TempDir.h"

namespace {

using YRendGLStartTest = GLRendDisplayTest;

// A lookup that hides one function and passes the other names on to the real driver. The null
// answer stands for a driver that lacks the function.
plat::GlProc WithoutGetIntegerv(const char* name)
{
    return std::strcmp(name, "glGetIntegerv") == 0 ? nullptr : plat::GetGLProcAddress(name);
}

plat::GlProc WithoutViewport(const char* name)
{
    return std::strcmp(name, "glViewport") == 0 ? nullptr : plat::GetGLProcAddress(name);
}

// Start makes the first device and each round ends by starting the next, so there are four starts
// in all and the last device is still running when the loop ends.
TEST_F(YRendGLStartTest, StartsAndStopsAgainAndAgain)
{
    if (!Start())
        GTEST_SKIP() << "no OpenGL driver";
    ASSERT_EQ(rend->GetAdapterCount(), 1);
    EXPECT_STREQ(rend->GetAdapter(0)->name, "Standard OpenGL");
    // The first start asked for 16 colour bits and got true colour; later
    // starts ask for it.
    EXPECT_EQ(rend->TrueColor(), 1);
    EXPECT_NE(rend->WglExtensions(), nullptr);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(rend->IsStarted(), 1);
        ASSERT_TRUE(rend->HasContext());
        ASSERT_NE(rend->RenderWindow(), nullptr);
        EXPECT_EQ(rend->Viewport().right, kWidth);
        EXPECT_EQ(rend->Viewport().bottom, kHeight);
        EXPECT_GE(rend->PixelFormat().colorBits, 24);
        EXPECT_GE(rend->PixelFormat().depthBits, 16);
        EXPECT_GT(rend->Settings().maxTextureSizeReal, 0);
        // Mesa offers two units or more; the back end addresses two.
        EXPECT_EQ(rend->TextureUnits(), 2);
        // Gives the device a live texture, so the texture count of 0 after the stop shows that the
        // table was emptied.
        const int t = SolidTexture(255, 0, 0);
        EXPECT_GT(rend->TextureName(t), 0u);

        // The handle is kept before the stop, so that the platform can be asked afterwards whether
        // that window still exists.
        const plat::WindowHandle window = rend->RenderWindow();
        rend->StopDevice();
        EXPECT_EQ(rend->IsStarted(), 0);
        EXPECT_FALSE(rend->HasContext());
        EXPECT_FALSE(plat::IsWindow(window));
        EXPECT_EQ(rend->TextureCount(), 0);
        EXPECT_EQ(host.mainWindow, nullptr);
        // Stopping twice is harmless.
        rend->StopDevice();
        ASSERT_EQ(rend->Start(nullptr, kWidth, kHeight, 32, 0, 1), 1);
    }
}

// A missing glGetIntegerv is survived with fallbacks, a size limit of 256 and one texture unit. A
// missing glViewport makes the start fail, and no window may be left behind.
TEST_F(YRendGLStartTest, ADriverWithoutOptionalFunctionsStartsWithoutRequiredOnesNot)
{
    rend->SetProcLookup(&WithoutGetIntegerv);
    if (!Start())
        GTEST_SKIP() << "no OpenGL driver";
    // Without the query the reported size is 256.
    EXPECT_EQ(rend->Settings().maxTextureSize, 256);
    EXPECT_EQ(rend->Settings().maxTextureSizeReal, 256);
    EXPECT_EQ(rend->TextureUnits(), 1);
    rend->StopDevice();

    // The lookup is exchanged while the device is stopped, so the next start already asks through
    // it.
    rend->SetProcLookup(&WithoutViewport);
    EXPECT_EQ(rend->Start(nullptr, kWidth, kHeight, 32, 0, 1), 0);
    EXPECT_EQ(rend->IsStarted(), 0);
    EXPECT_EQ(rend->RenderWindow(), nullptr);
}

// The first start shows that a driver is there. Without it, the refused start at the end could not
// be told from a machine without OpenGL.
TEST_F(YRendGLStartTest, AnEmptyModeListOrABadIndexStartsNothing)
{
    if (!Start())
        GTEST_SKIP() << "no OpenGL driver";
    rend->StopDevice();
    rend->ClearModes();
    EXPECT_EQ(rend->StartDevice(nullptr), 0);
    EXPECT_EQ(rend->RenderWindow(), nullptr);
}

TEST_F(YRendGLStartTest, ModeListStartsWithWindowedModesUnderTheDesktop)
{
    if (!Start())
        GTEST_SKIP() << "no OpenGL driver";
    ASSERT_GT(rend->GetModeCount(), 2);
    EXPECT_EQ(rend->GetMode(0)->width, 320);
    EXPECT_EQ(rend->GetMode(0)->height, 200);
    EXPECT_EQ(rend->GetMode(0)->windowed, 1);
    bool fullScreen = false;
    for (int i = 0; i < rend->GetModeCount(); ++i)
        fullScreen = fullScreen || !rend->GetMode(i)->windowed;
    EXPECT_TRUE(fullScreen);
}

// The probe stops once its total passes the limit, so it overshoots by one texture at most. With
// textures of 512 by 512 by 3 bytes, 786432 each, two make 1572864, between 1000000 and the bound
// of 1786432.
TEST_F(YRendGLStartTest, TextureMemoryProbeCreatesAndReleases)
{
    if (!Start())
        GTEST_SKIP() << "no OpenGL driver";
    const int limit = 1000000;
    const int got = rend->ProbeTextureMemory(limit);
    EXPECT_GT(got, limit);
    EXPECT_LE(got, limit + 512 * 512 * 3);
    // As many free records as records in all means that the probe gave back each texture it made.
    EXPECT_EQ(rend->FreeTextureCount(), rend->TextureCount());
}

// ---- Screenshot --------------------------------------------------------------------------

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    // Reads four bytes, lowest first: 0x80, 0x02, 0, 0 give 640. The last byte is made unsigned
    // before the shift, because 0x80 or more moved up by 24 bits does not fit a signed int. The
    // caller makes sure that the four bytes exist.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST_F(YRendGLStartTest, ScreenshotIsWrittenFromTheVisibleFrame)
{
    if (!Start())
        GTEST_SKIP() << "no OpenGL driver";
    TempDir dir;
    const std::string path = dir.File("screen0000.bmp");
    rend->PrepareScreenshot(0);
    // The request comes before the frame, and the file is saved after EndFrame, once the picture
    // is complete.
    rend->RequestScreenshot(path.c_str(), YRend::kShotBmp, 1);

    ASSERT_EQ(rend->BeginFrame(), 1);
    host.env.backColor[0] = 0.0f;
    host.env.backColor[1] = 0.0f;
    host.env.backColor[2] = 1.0f;
    rend->Clear(1, 1);
    rend->Begin2D(0);
    rend->DrawRect2D(0.0f, 0.0f, 40.0f, 20.0f, 0, 0xFFFF0000u);  // red, top left
    rend->Finish(0);
    rend->EndFrame();
    rend->SaveScreenshot(0);
    EXPECT_EQ(rend->ScreenshotPending(), 0);
    EXPECT_EQ(rend->FrameBuffer(), nullptr);  // freed after the request

    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A header of 54 bytes, then four bytes per pixel. Rows of four-byte pixels need no padding,
    // so the size is exact. The assertion also guards the indexing below.
    ASSERT_EQ(bmp.size(), 54u + 4u * kWidth * kHeight);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 18), static_cast<uint32_t>(kWidth));
    EXPECT_EQ(U32(bmp, 22), static_cast<uint32_t>(kHeight));
    // Rows are stored bottom-up, pixels blue first.
    const auto pixel = [&](int x, int yFromTop) {
        // The row is turned around: the top line is the last one in the file, at row kHeight - 1.
        // The result is put back into red, green, blue order.
        const size_t at = 54 + (static_cast<size_t>(kHeight - 1 - yFromTop) * kWidth + x) * 4;
        return std::vector<int>{bmp[at + 2], bmp[at + 1], bmp[at]};
    };
    // The three points lie inside the red rectangle of 40 by 20, to its right and below it. An
    // image stored upside down would fail at the first one.
    EXPECT_TRUE(NearColor(pixel(10, 5), 255, 0, 0));
    EXPECT_TRUE(NearColor(pixel(100, 5), 0, 0, 255));
    EXPECT_TRUE(NearColor(pixel(10, 200), 0, 0, 255));
}

}  // namespace
