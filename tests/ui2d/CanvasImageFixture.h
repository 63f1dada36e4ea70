#pragma once
// The set-up of the canvas and widget image tests: the OpenGL back end on
// the real driver (Mesa under Xvfb) at 800 x 600 windowed, canvas textures
// without mipmaps, and a canvas fixture on a bank of solid frames with its
// Set and blocky font loaded.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "tests/gl/GLRendDisplay.h"
#include "tests/support/CanvasFixture.h"

class CanvasImageFixture : public GLRendDisplayTest {
protected:
    /// Starts the renderer and loads the set; the test is skipped without a
    /// display or a driver.
    void StartCanvas(const BankSet& set)
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        GLRendDisplayTest::SetUp();
        if (IsSkipped())
            return;
        rend->ReadSettings(0);
        rend->Init();
        if (rend->GetAdapterCount() == 0)
            GTEST_SKIP() << "no OpenGL driver";
        rend->Settings().mipMode2D = 0;
        ASSERT_EQ(rend->Start(nullptr, 800, 600, 32, 0, 1), 1);
        rend->Settings().mipMode2D = 0;
        f = std::make_unique<CanvasFixture>(set, 256, 24, rend.get());
        ASSERT_EQ(f->opened, 1);
        ASSERT_EQ(f->canvas.LoadSet(1, 0, 1), 1);
        ASSERT_EQ(f->canvas.LoadFont(CanvasFixture::kFont, 1, 0), 1);
    }
    void TearDown() override
    {
        f.reset();
        GLRendDisplayTest::TearDown();
    }

    std::unique_ptr<CanvasFixture> f;
};
