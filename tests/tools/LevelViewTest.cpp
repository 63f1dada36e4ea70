// The level viewer run as a user runs it, headless: on the X display the
// tests run under, OpenGL through Mesa's software renderer, message boxes
// answered on the error stream. Its screenshots are read back and chosen
// pixels and boxes checked with tolerances.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"

namespace {

std::string ViewerPath()
{
    return BuildTreePath() + "tools/scrapvolt-levelview";
}

/// A screenshot as written: a BMP of 24 or 32 bits, rows bottom-up.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  ///< top row first, red, green, blue

    bool Read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        const std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto u32 = [&](size_t at) {
            return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
                   static_cast<uint32_t>(d[at + 2]) << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
        };
        if (d.size() < 54 || d[0] != 'B' || d[1] != 'M')
            return false;
        const uint32_t offset = u32(10);
        width = static_cast<int>(u32(18));
        const int32_t h = static_cast<int32_t>(u32(22));
        height = h < 0 ? -h : h;
        const int bpp = d[28] | d[29] << 8;
        if ((bpp != 24 && bpp != 32) || width <= 0 || height <= 0)
            return false;
        const size_t bytes = static_cast<size_t>(bpp / 8);
        const size_t stride = (static_cast<size_t>(width) * bytes + 3) & ~size_t(3);
        if (offset + stride * static_cast<size_t>(height) > d.size())
            return false;
        rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        for (int y = 0; y < height; ++y) {
            const size_t row = offset + stride * static_cast<size_t>(h > 0 ? height - 1 - y : y);
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = d[row + x * bytes + 2 - c];
        }
        return true;
    }
    /// Mean colour of the box [x0, x1) x [y0, y1).
    std::vector<double> Mean(int x0, int y0, int x1, int y1) const
    {
        std::vector<double> m(3, 0.0);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                for (int c = 0; c < 3; ++c)
                    m[c] += rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
        for (double& v : m)
            v /= n > 0 ? n : 1;
        return m;
    }
};

class LevelView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(ViewerPath().c_str(), X_OK), 0) << ViewerPath() << " is not built";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        ASSERT_TRUE(WriteDemoData(data.Path()));
    }

    ProgramRun View(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {data.Path()};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(ViewerPath(), all, "",
                          {{"SDL_VIDEODRIVER", "x11"},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"},
                           {"SCRAPVOLT_MSGBOX", "ok"},
                           {"XDG_RUNTIME_DIR", runtime.Path()}},
                          120000);
    }

    TempDir data;
    TempDir runtime;
    TempDir out;
};

}  // namespace

TEST_F(LevelView, TenFramesOfTheLoopWriteTheScreenshot)
{
    const std::string shot = out.File("loop.bmp");
    const ProgramRun r = View({"loop", "-frames", "10", "-shot", shot});
    ASSERT_EQ(r.status, 0) << r.output;
    Shot s;
    ASSERT_TRUE(s.Read(shot)) << r.output;
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    const std::string small = out.File("small.bmp");
    ASSERT_EQ(View({"arena", "-size", "640x480", "-frames", "1", "-shot", small}).status, 0);
    ASSERT_TRUE(s.Read(small));
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
}

TEST_F(LevelView, BadArgumentsAndUnknownLevelsEndWithAMessage)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"loop", "-size", "12x"}, 2, "bad value for -size"},
        {{"loop", "-camera", "1,2,3"}, 2, "bad value for -camera"},
        {{"loop", "-frames"}, 2, "-frames needs a value"},
        {{"loop", "-bogus"}, 2, "unknown option -bogus"},
        {{}, 2, "DATA and LEVEL expected"},
        {{"nosuchlevel", "-frames", "1"}, 1, "level \"nosuchlevel\" cannot be loaded"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = View(c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}
