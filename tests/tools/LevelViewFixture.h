#pragma once
// The level viewer run as a program on a fresh demo data set, drawing under
// Mesa on the tests' X display: the set-up, the run and the screenshot
// read-back its image tests share.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"

inline std::string LevelViewerPath() { return BuildTreePath() + "tools/scrapvolt-levelview"; }

/// The mean of red + green + blue over the box [x0, x1) x [y0, y1) of the
/// image; -1 when the box is empty or not inside it.
inline double MeanBrightness(const RgbImage& img, int x0, int y0, int x1, int y1)
{
    if (x0 < 0 || y0 < 0 || x1 > img.width || y1 > img.height || x1 <= x0 || y1 <= y0)
        return -1;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = img.At(x, y);
            sum += p[0] + p[1] + p[2];
        }
    return sum / (double(x1 - x0) * (y1 - y0));
}

class LevelViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(access(LevelViewerPath().c_str(), X_OK), 0) << LevelViewerPath() << " is not built";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        ASSERT_TRUE(CopyDemoData(data.Path()));
    }

    /// The viewer on the demo data with args after the data folder, ending
    /// with a screenshot into out/<name>.bmp; the shot's path. A failed run
    /// fails the test.
    std::string Shot(const std::string& name, const std::vector<std::string>& args)
    {
        const std::string shot = out.File(name + ".bmp");
        std::vector<std::string> all = {data.Path()};
        all.insert(all.end(), args.begin(), args.end());
        all.insert(all.end(), {"-shot", shot});
        const ProgramRun r = RunProgram(LevelViewerPath(), all, out.Path(), DrawingRunEnv(out.Path()), 120000);
        EXPECT_EQ(r.status, 0) << r.output;
        return shot;
    }
    /// The shot of name read back (empty when it cannot be read).
    RgbImage ShotImage(const std::string& name, const std::vector<std::string>& args)
    {
        const std::string path = Shot(name, args);
        RgbImage img;
        EXPECT_TRUE(img.Read(path)) << path;
        return img;
    }

    /// Edits a text file of the demo data and drops the binary snapshot
    /// of the configuration, so that the next run reads the text.
    void EditDataText(const std::string& file, const std::function<void(std::string&)>& edit)
    {
        std::string text;
        {
            std::ifstream in(data.File(file));
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        edit(text);
        std::ofstream(data.File(file)) << text;
        std::remove(data.File("config.yb").c_str());
    }

    TempDir data;
    TempDir out;
};
