// The BMP and JPEG writers and the screenshot request that uses them.

#include "render/YImageWriters.h"

#include <csetjmp>
#include <cstdio>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "platform/PlatRand.h"
#include "tests/render/FileSizeLimit.h"
#include "tests/render/RecordingRend.h"
#include "tests/support/TempDir.h"

namespace {

struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// pub has to stay the first member: libjpeg only knows the jpeg_error_mgr, and DecodeErrorExit
// casts that pointer back to the whole struct to reach jump.
struct DecodeError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default one ends the process. Jumping
// back to DecodeJpeg turns a broken file into a failed expectation instead.
[[noreturn]] void DecodeErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}

/// Decodes a file with libjpeg itself into RGB rows.
Decoded DecodeJpeg(const std::string& path)
{
    Decoded out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    jpeg_decompress_struct cinfo;
    DecodeError err;
    // The error manager is installed before jpeg_create_decompress, since that call can already
    // report errors through it.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = DecodeErrorExit;
    // setjmp returns 0 when first called; a fatal libjpeg error further down comes back here with
    // 1, and the decoder and the file are released on this path.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        out.ok = false;
        return out;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // The output format can be chosen only between reading the header and starting the
    // decompression. RGB is what makes the 3 bytes per pixel in the buffer size below right.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.rgb.resize(size_t(out.width) * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row pointer is worked out afresh on
        // each pass.
        JSAMPROW row = out.rgb.data() + size_t(cinfo.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    out.ok = true;
    return out;
}

// Least significant byte first, as BMP headers store numbers: 70 becomes 46 00 00 00 in hex. The
// initializer list keeps the zero bytes, which a C string would cut off.
std::string Le32(uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

}  // namespace

TEST(YImageWritersTest, BmpHeaderAndBottomUpRows)
{
    TempDir dir;
    // A 2 x 2 rectangle at (1, 0) of a 3 x 2 picture: pixels named by their byte.
    uint8_t pixels[2][3][4];
    // Byte c of pixel (x, y) is 0x10 * (y * 3 + x) + c, so pixel (1, 1) holds 0x40 to 0x43 and a
    // misplaced row, column or channel shows up in the comparison.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[y][x][c] = uint8_t(0x10 * (y * 3 + x) + c);
    // right and bottom are exclusive: 3 - 1 = 2 columns and 2 - 0 = 2 rows. The 12 is the byte
    // pitch of the full 3-pixel source row, not of the rectangle.
    ASSERT_EQ(WriteBmp32(dir.File("shot.bmp").c_str(), &pixels[0][0][0], 12, YRendRect{1, 0, 3, 2}, 32), 1);

    // The pixels start at 54, after a 14-byte file header and a 40-byte info header, and take 2 *
    // 2 * 4 = 16 bytes. The positive height marks the rows as stored bottom-up.
    std::string expected = "BM" + Le32(54 + 16) + Le32(0) + Le32(54) + Le32(40) + Le32(2) + Le32(2);
    // The explicit length 4 is needed because the literal contains zero bytes. It holds 1 plane
    // and 32 bits per pixel.
    expected += std::string("\x01\x00\x20\x00", 4) + Le32(0) + Le32(0) + Le32(2834) + Le32(2834) + Le32(0) + Le32(0);
    ASSERT_EQ(expected.size(), 54u);
    const uint8_t rows[16] = {0x40, 0x41, 0x42, 0x43, 0x50, 0x51, 0x52, 0x53,  // last row first
                              0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23};
    expected.append(reinterpret_cast<const char*>(rows), 16);
    EXPECT_EQ(dir.Read("shot.bmp"), expected);

    EXPECT_EQ(WriteBmp32(dir.File("no/such/dir/shot.bmp").c_str(), &pixels[0][0][0], 12, YRendRect{0, 0, 3, 2}, 32), 0);
    // An unsupported depth has to be refused before the file is opened, so no empty file stays
    // behind.
    EXPECT_EQ(WriteBmp32(dir.File("bits.bmp").c_str(), &pixels[0][0][0], 12, YRendRect{0, 0, 3, 2}, 24), 0);
    EXPECT_FALSE(dir.Exists("bits.bmp"));
}

TEST(YImageWritersTest, JpegDecodesToTheSourceColours)
{
    TempDir dir;
    const int w = 64, h = 32;
    std::vector<uint8_t> bgrx(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Source pixels are in blue, green, red order while the decoder returns red first, so
            // swapped channels would give large differences. The largest values, 63 * 4 = 252 and
            // 31 * 8 = 248, still fit a byte.
            uint8_t* p = &bgrx[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 4);  // blue across
            p[1] = 128;
            p[2] = uint8_t(y * 8);  // red down
            p[3] = 0;
        }
    ASSERT_EQ(WriteJpeg(dir.File("shot.jpg").c_str(), bgrx.data(), w * 4, YRendRect{0, 0, w, h}, 32, 95), 1);
    const Decoded d = DecodeJpeg(dir.File("shot.jpg"));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, w);
    ASSERT_EQ(d.height, h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* rgb = &d.rgb[(size_t(y) * w + x) * 3];
            worst = std::max(worst, std::abs(rgb[0] - y * 8));
            worst = std::max(worst, std::abs(rgb[1] - 128));
            worst = std::max(worst, std::abs(rgb[2] - x * 4));
        }
    // JPEG is lossy, so the largest difference over all pixels and channels is bounded instead of
    // asking for equality.
    EXPECT_LE(worst, 12);

    // 3-byte sources too; a rectangle inside the picture.
    std::vector<uint8_t> bgr(size_t(w) * h * 3, 200);
    // The rectangle is 24 - 8 = 16 by 12 - 4 = 8 pixels. The quality of 150 lies above libjpeg's
    // range of 1 to 100 and must still give a usable file.
    ASSERT_EQ(WriteJpeg(dir.File("part.jpg").c_str(), bgr.data(), w * 3, YRendRect{8, 4, 24, 12}, 24, 150), 1);
    const Decoded part = DecodeJpeg(dir.File("part.jpg"));
    ASSERT_TRUE(part.ok);
    EXPECT_EQ(part.width, 16);
    EXPECT_EQ(part.height, 8);
    EXPECT_NEAR(part.rgb[0], 200, 3);
}

TEST(YImageWritersTest, JpegRefusals)
{
    TempDir dir;
    // Large enough for the whole 4097-pixel row, so the wide case is refused for its width and not
    // for want of data.
    std::vector<uint8_t> px(4097 * 4, 0);
    EXPECT_EQ(WriteJpeg(dir.File("wide.jpg").c_str(), px.data(), 4097 * 4, YRendRect{0, 0, 4097, 1}, 32, 95), 0);
    EXPECT_EQ(WriteJpeg(dir.File("bits.jpg").c_str(), px.data(), 16, YRendRect{0, 0, 4, 1}, 16, 95), 0);
    EXPECT_EQ(WriteJpeg(dir.File("none/x.jpg").c_str(), px.data(), 16, YRendRect{0, 0, 4, 1}, 32, 95), 0);
    EXPECT_FALSE(dir.Exists("wide.jpg"));
    EXPECT_FALSE(dir.Exists("bits.jpg"));
}

TEST(YScreenshotTest, OneSampleWritesAfterTheFirstFrame)
{
    TempDir dir;
    TestHost host;
    RecordingRend rend(&host);
    rend.SetViewport(YRendRect{0, 0, 4, 3});
    rend.ReadSettings(0);
    // The recording renderer fills row r with frameFill + r, so the three rows read back as 0x20,
    // 0x21 and 0x22, bottom row first.
    rend.frameFill = 0x20;
    rend.PrepareScreenshot(0);
    const std::string name = dir.File("screen0000.bmp");
    rend.RequestScreenshot(name.c_str(), YRend::kShotBmp, 1);
    EXPECT_EQ(rend.ScreenshotPending(), 1);
    // With one sample per picture, a single call reads the frame, writes the file and clears the
    // request.
    rend.SaveScreenshot(0);
    EXPECT_EQ(rend.ScreenshotPending(), 0);
    EXPECT_EQ(rend.FrameBuffer(), nullptr);  // freed after the file
    const std::string file = dir.Read("screen0000.bmp");
    ASSERT_EQ(file.size(), 54u + 4 * 4 * 3);
    // The frame reads bottom row first; the file stores rows bottom-up: row k
    // of the file is row k of the frame as read.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(uint8_t(file[54 + k * 16]), 0x20 + k) << k;
}

TEST(YScreenshotTest, SamplesAreAveraged)
{
    TempDir dir;
    TestHost host;
    // The sample count is set before ReadSettings and PrepareScreenshot, which is how it reaches
    // SampleCount below.
    host.config.SetInt("screenShot", "samples", 4);
    RecordingRend rend(&host);
    rend.SetViewport(YRendRect{0, 0, 2, 3});
    rend.ReadSettings(0);
    rend.PrepareScreenshot(0);
    EXPECT_EQ(rend.SampleCount(), 4);
    const std::string name = dir.File("screen0001.bmp");
    rend.RequestScreenshot(name.c_str(), YRend::kShotBmp, 1);
    // A copy of the host's seed is stepped alongside: each sample has to advance the host's
    // generator exactly once.
    uint32_t seed = host.seed;
    for (int frame = 0; frame < 4; ++frame) {
        // Checked before each frame, so the file may appear only after the fourth sample.
        EXPECT_FALSE(dir.Exists("screen0001.bmp")) << frame;
        rend.frameFill = uint8_t(4 * frame);
        rend.SaveScreenshot(0);
        plat::RandStep(seed);
        EXPECT_EQ(host.seed, seed);
    }
    const std::string file = dir.Read("screen0001.bmp");
    ASSERT_EQ(file.size(), 54u + 2 * 3 * 4);
    // Row k averages k + 0, 4, 8, 12: k + 6; the fourth byte becomes 255.
    for (int k = 0; k < 3; ++k) {
        // A row is 2 * 4 = 8 bytes here. For k = 2 the samples are 2, 6, 10 and 14, which average
        // to 8.
        EXPECT_EQ(uint8_t(file[54 + k * 8]), k + 6) << k;
        EXPECT_EQ(uint8_t(file[54 + k * 8 + 3]), 255) << k;
    }
}

TEST(YScreenshotTest, NewRequestFinishesAStartedOneAndStopLosesIt)
{
    TempDir dir;
    TestHost host;
    host.config.SetInt("screenShot", "samples", 3);
    RecordingRend rend(&host);
    rend.SetViewport(YRendRect{0, 0, 2, 2});
    rend.ReadSettings(0);
    rend.PrepareScreenshot(0);
    rend.RequestScreenshot(dir.File("a.jpg").c_str(), YRend::kShotJpeg, 0);
    rend.frameFill = 90;
    rend.SaveScreenshot(0);
    // The first request has one of its three samples. The new request makes it write a.jpg from
    // that one, then starts from zero samples itself.
    rend.RequestScreenshot(dir.File("b.bmp").c_str(), YRend::kShotBmp, 0);
    EXPECT_TRUE(DecodeJpeg(dir.File("a.jpg")).ok);  // finished from its one sample
    EXPECT_EQ(rend.ScreenshotPending(), 1);
    EXPECT_EQ(rend.SamplesTaken(), 0);

    // A request made while the display restarts writes nothing.
    rend.StopDevice();
    rend.SaveScreenshot(0);
    EXPECT_FALSE(dir.Exists("b.bmp"));
    // The request outlives the lost buffers: it stays pending, but no file is written for it.
    EXPECT_EQ(rend.ScreenshotPending(), 1);

    // A viewport grown past the buffers drops the request instead of overrunning.
    rend.PrepareScreenshot(0);
    rend.RequestScreenshot(dir.File("c.bmp").c_str(), YRend::kShotBmp, 0);
    // A frame of this size is 200 * 200 * 4 = 160000 bytes, against 16 for the 2 x 2 viewport the
    // screenshot was prepared for.
    rend.SetViewport(YRendRect{0, 0, 200, 200});
    rend.SaveScreenshot(0);
    EXPECT_FALSE(dir.Exists("c.bmp"));
    EXPECT_EQ(rend.ScreenshotPending(), 0);
}

TEST(YImageWritersTest, FullDiskLeavesNoShortFileAndKeepsTheOldOne)
{
    TempDir dir;
    std::vector<uint8_t> px(64 * 64 * 4);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t((i * 7919) >> 3);  // noise, so the JPEG is large too
    const YRendRect rect{0, 0, 64, 64};
    struct Case {
        const char* name;
        bool jpeg;
    } cases[] = {{"new.bmp", false}, {"new.jpg", true}, {"old.bmp", false}, {"old.jpg", true}};
    // The old files exist before the limit is set; the new ones do not. The two pairs therefore
    // show both outcomes of a failed write.
    dir.Write("old.bmp", "an older picture");
    dir.Write("old.jpg", "an older picture");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int written;
        {
            // The BMP would need 54 + 16384 = 16438 bytes, far above 2000. The limit holds for the
            // whole process, so it is confined to this block and lifted before the checks.
            FileSizeLimit full(2000);
            ASSERT_TRUE(full.Active());
            const std::string path = dir.File(c.name);
            written = c.jpeg ? WriteJpeg(path.c_str(), px.data(), 64 * 4, rect, 32, 95)
                             : WriteBmp32(path.c_str(), px.data(), 64 * 4, rect, 32);
        }
        EXPECT_EQ(written, 0);
        // rfind with position 0 matches only at the start, which makes this a test for the prefix
        // "old".
        if (std::string(c.name).rfind("old", 0) == 0)
            EXPECT_EQ(dir.Read(c.name), "an older picture");
        else
            EXPECT_FALSE(dir.Exists(c.name));
        // A temporary file next to the target must not survive the failure either.
        EXPECT_FALSE(dir.Exists(std::string(c.name) + ".tmp"));
    }
    // With room the same calls replace the old files whole.
    EXPECT_EQ(WriteBmp32(dir.File("old.bmp").c_str(), px.data(), 64 * 4, rect, 32), 1);
    EXPECT_EQ(dir.Read("old.bmp").size(), 54u + 64 * 64 * 4);
    EXPECT_EQ(WriteJpeg(dir.File("old.jpg").c_str(), px.data(), 64 * 4, rect, 32, 95), 1);
    EXPECT_TRUE(DecodeJpeg(dir.File("old.jpg")).ok);
}

TEST(YScreenshotTest, CaptureTooLargeToAllocateIsDroppedWithAMessage)
{
    TempDir dir;
    TestHost host;
    host.config.SetInt("screenShot", "samples", 30);
    RecordingRend rend(&host);
    // One frame would take 4 * 10^12 bytes, and the pixel count of 10^12 alone does not fit 32
    // bits, so the size has to be computed in a wider type to be recognised as too large.
    rend.SetViewport(YRendRect{0, 0, 1000000, 1000000});
    rend.ReadSettings(0);
    // Capturing starts before PrepareScreenshot, so the message counts whichever of the three
    // calls prints it.
    testing::internal::CaptureStderr();
    rend.PrepareScreenshot(0);
    rend.RequestScreenshot(dir.File("huge.bmp").c_str(), YRend::kShotBmp, 1);
    rend.SaveScreenshot(0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("screenshot dropped"), std::string::npos) << log;
    EXPECT_EQ(rend.FrameBuffer(), nullptr);
    EXPECT_FALSE(dir.Exists("huge.bmp"));
    // No frame may be read, since there is no buffer to read it into.
    EXPECT_TRUE(rend.Calls("ReadFrame").empty());

    // The next screenshot of a normal viewport is taken as usual.
    rend.SetViewport(YRendRect{0, 0, 4, 2});
    rend.PrepareScreenshot(0);
    rend.RequestScreenshot(dir.File("small.bmp").c_str(), YRend::kShotBmp, 1);
    // The configuration still asks for 30 samples, so the file is complete only after 30 calls. It
    // is then 54 + 32 = 86 bytes.
    for (int i = 0; i < 30; ++i)
        rend.SaveScreenshot(0);
    EXPECT_EQ(dir.Read("small.bmp").size(), 54u + 4 * 2 * 4);
}

TEST(YScreenshotTest, NumberIsTakenPastExistingFilesAndKeptWhenTheWriteFails)
{
    TempDir dir;
    TestHost host;
    RecordingRend rend(&host);
    rend.SetViewport(YRendRect{0, 0, 16, 16});
    rend.ReadSettings(0);
    host.config.SetInt("screenShot", "num", 0);
    dir.Write("screen0000.bmp", "kept");
    dir.Write("screen0001.bmp", "kept");
    dir.Write("screen0002.jpg", "kept");  // another name: no reason to skip 2

    rend.PrepareScreenshot(0);
    // The last argument selects the format: 0 gives .bmp and 1 gives .jpg. Counting from 0, the
    // names 0000 and 0001 are taken, so 0002 is used and num becomes 3 once the file is written.
    rend.RequestNumberedScreenshot(dir.Path().c_str(), 0);
    EXPECT_EQ(host.config.GetInt("screenShot", "num", -1), 0);  // nothing written yet
    rend.SaveScreenshot(0);
    EXPECT_EQ(dir.Read("screen0000.bmp"), "kept");
    EXPECT_EQ(dir.Read("screen0001.bmp"), "kept");
    EXPECT_EQ(dir.Read("screen0002.bmp").size(), 54u + 16 * 16 * 4);
    EXPECT_EQ(host.config.GetInt("screenShot", "num", -1), 3);

    // A full disk: no file, no short file, the number stays, a message names the file.
    rend.PrepareScreenshot(0);
    // The directory may end in a backslash; the file still has to get the same path as without it.
    rend.RequestNumberedScreenshot((dir.Path() + "\\").c_str(), 0);
    testing::internal::CaptureStderr();
    {
        // The picture needs 54 + 1024 = 1078 bytes, so a limit of 100 makes the write fail
        // partway.
        FileSizeLimit full(100);
        ASSERT_TRUE(full.Active());
        rend.SaveScreenshot(0);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(dir.File("screen0003.bmp") + " not written"), std::string::npos) << log;
    EXPECT_FALSE(dir.Exists("screen0003.bmp"));
    EXPECT_FALSE(dir.Exists("screen0003.bmp.tmp"));
    // num moves on only after a successful write, so the next attempt can use number 3 again.
    EXPECT_EQ(host.config.GetInt("screenShot", "num", -1), 3);

    // A counter set back never overwrites; JPEG names are counted on their own.
    host.config.SetInt("screenShot", "num", 1);
    rend.PrepareScreenshot(0);
    // 0001 exists only as .bmp, so the JPEG takes that number and num becomes 2. The request after
    // it finds screen0002.jpg in place, goes on to 0003 and leaves num at 4.
    rend.RequestNumberedScreenshot(dir.Path().c_str(), 1);
    rend.SaveScreenshot(0);
    EXPECT_TRUE(DecodeJpeg(dir.File("screen0001.jpg")).ok);
    EXPECT_EQ(host.config.GetInt("screenShot", "num", -1), 2);
    rend.PrepareScreenshot(0);
    rend.RequestNumberedScreenshot(dir.Path().c_str(), 1);
    rend.SaveScreenshot(0);
    EXPECT_EQ(dir.Read("screen0002.jpg"), "kept");
    EXPECT_TRUE(DecodeJpeg(dir.File("screen0003.jpg")).ok);
    EXPECT_EQ(host.config.GetInt("screenShot", "num", -1), 4);

    // The number is kept by the save at exit, in the text files and the
    // binary snapshot.
    TempDir saved;
    // Saved to a directory of its own and loaded into fresh configurations, so the 4 can come only
    // from the files. The default of -1 would reveal a missing entry.
    ASSERT_EQ(host.config.SaveText(saved.Path().c_str(), 0), 1);
    ASSERT_EQ(host.config.SaveBinary(saved.Path().c_str()), 1);
    YConfig text, binary;
    ASSERT_EQ(text.LoadTextFiles(saved.Path().c_str(), 1), 1);
    EXPECT_EQ(text.GetInt("screenShot", "num", -1), 4);
    ASSERT_EQ(binary.LoadBinary(saved.Path().c_str()), 1);
    EXPECT_EQ(binary.GetInt("screenShot", "num", -1), 4);
}
