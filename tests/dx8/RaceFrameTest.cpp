// One frame of the demo race drawn by the game through both back ends and
// compared by region: the frame is cut into 8 x 6 cells and each cell's
// mean absolute channel difference must stay within 12 (of 255). Cells
// where the Direct3D look differs by design are masked: single-channel
// textures there pass the vertex colour unchanged (SELECTARG2), so the
// headlight beams and the glows around the cars show brighter.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"

namespace {

/// The demo data with the renderer of type (0 OpenGL, 1 Direct3D) chosen,
/// in a 640 x 480 window.
bool WriteData(const std::string& dir, int type)
{
    if (!WriteDemoData(dir))
        return false;
    const std::string d = dir + "/";
    YConfig c;
    if (!c.LoadTextDir(d.c_str(), 1))
        return false;
    c.SetInt("display", "type", type);
    c.SetInt("display", "inWindow", 1);
    c.SetInt("display", "width", 640);
    c.SetInt("display", "height", 480);
    c.SetFloat("sound", "volumeMusic", 0.0f);
    const bool ok = c.SaveText(d.c_str(), 1) == 1;
    c.SetStorageMode(kConfigStoreNothing);
    return ok && std::remove((dir + "/config.yb").c_str()) == 0;
}

class RaceFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        ASSERT_EQ(access((BuildTreePath() + "app/scrapvolt").c_str(), X_OK), 0) << "the game is not built";
    }
    /// The race's frame 600 through the renderer of type; its log in *log.
    bool Frame(int type, RgbImage* out, std::string* log)
    {
        TempDir data;
        TempDir runtime;
        if (!WriteData(data.Path(), type))
            return false;
        const std::string shot = data.Path() + "/frame.bmp";
        const ProgramRun r = RunProgram(BuildTreePath() + "app/scrapvolt",
                                        {"-def", "dir=" + data.Path(), "-race", "-fakeclock", "130", "-seed", "1",
                                         "-quitafter", "600", "-shot", shot},
                                        "", DrawingRunEnv(runtime.Path(), "x11"), 180000);
        *log = r.output;
        EXPECT_EQ(r.status, 0) << r.output;
        return out->Read(shot);
    }
};

TEST_F(RaceFrameTest, BothBackEndsDrawTheDemoRaceAlike)
{
    RgbImage gl;
    RgbImage dx;
    std::string glLog;
    std::string dxLog;
    ASSERT_TRUE(Frame(0, &gl, &glLog)) << glLog;
    ASSERT_TRUE(Frame(1, &dx, &dxLog)) << dxLog;
    EXPECT_NE(dxLog.find("the Direct3D renderer started"), std::string::npos) << dxLog;
    EXPECT_EQ(glLog.find("the Direct3D renderer started"), std::string::npos);
    ASSERT_EQ(gl.width, dx.width);
    ASSERT_EQ(gl.height, dx.height);

    // Cells (column, row) with the beams and glows of single-channel textures,
    // and the one where the edges of the large "GO!" glyphs fill most of it.
    // The opponent on the right has pulled ahead by frame 600: its beams
    // reach up the road ahead of it and the bottom right corner, beside the
    // compass.
    const bool masked[6][8] = {
        {false, false, false, false, false, false, false, false},
        {false, false, false, true, false, false, false, false},
        {false, false, false, false, true, true, false, false},
        {false, false, false, true, true, true, false, false},
        {false, false, false, true, true, true, true, false},
        {false, false, false, false, false, true, true, true},
    };
    const int w = gl.width;
    const int h = gl.height;
    double lit = 0.0;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col) {
            double sum = 0.0;
            int n = 0;
            for (int y = row * h / 6; y < (row + 1) * h / 6; ++y)
                for (int x = col * w / 8; x < (col + 1) * w / 8; ++x)
                    for (int c = 0; c < 3; ++c, ++n) {
                        sum += std::abs(int(gl.At(x, y)[c]) - int(dx.At(x, y)[c]));
                        lit += dx.At(x, y)[c];
                    }
            if (!masked[row][col]) {
                EXPECT_LE(sum / n, 12.0) << "cell " << col << ", " << row;
            }
        }
    // Not a black (or a cleared) frame.
    EXPECT_GT(lit / (double(w) * h * 3), 40.0);
}

}  // namespace
