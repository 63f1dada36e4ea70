#pragma once
// Fixture of the OpenGL back end's drawing tests: the real back end on the
// real driver (Mesa under Xvfb), started in a window on the X display; the
// frames it draws are read back through its own ReadFrame. Skipped without
// an X display or without an OpenGL driver.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatWindow.h"
#include "render/gl/YRendGL.h"
#include "tests/gl/GLRendHost.h"
#include "tests/support/X11Windows.h"

/// A frame as ReadFrame delivers it: blue, green, red, alpha, bottom row first.
struct GLFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    /// The pixel at (x, y) counted from the top left, as red, green, blue.
    std::vector<int> Rgb(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        return {p[2], p[1], p[0]};
    }
};

/// Whether every channel is within tolerance of the expected colour.
inline ::testing::AssertionResult NearColor(const std::vector<int>& got, int r, int g, int b, int tolerance = 8)
{
    const int want[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[static_cast<size_t>(i)] - want[i]) > tolerance)
            return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << "), want ("
                                                 << r << ", " << g << ", " << b << ")";
    return ::testing::AssertionSuccess();
}

class GLRendDisplayTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(StartX11Windows());
        host.env.fog = 0.0f;
        host.env.backColor[0] = host.env.backColor[1] = host.env.backColor[2] = 0.0f;
        rend = std::make_unique<YRendGL>(&host);
    }
    void TearDown() override
    {
        if (rend) {
            rend->StopDevice();
            rend->Shutdown();
            rend.reset();
        }
        StopX11Windows();
    }

    /// Settings, adapters and a windowed start; false when there is no driver.
    bool Start(int width = kWidth, int height = kHeight)
    {
        rend->ReadSettings(0);
        rend->Init();
        if (rend->GetAdapterCount() == 0)
            return false;
        return rend->Start(nullptr, width, height, 32, 0, 1) == 1;
    }

    /// Reads the frame drawn so far (the back buffer) and presents it.
    GLFrame Present()
    {
        GLFrame f;
        f.width = rend->Viewport().right - rend->Viewport().left;
        f.height = rend->Viewport().bottom - rend->Viewport().top;
        f.pixels.assign(static_cast<size_t>(f.width) * static_cast<size_t>(f.height) * 4, 0);
        rend->ReadFrame(f.pixels.data());
        rend->EndFrame();
        return f;
    }

    /// A texture of one colour (bytes red, green, blue, alpha) with a full
    /// mip chain, as the texture manager hands it over.
    int SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255, int size = 4)
    {
        std::vector<uint8_t> pixels;
        for (int w = size, h = size;; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) {
            for (int i = 0; i < w * h; ++i)
                pixels.insert(pixels.end(), {b, g, r, a});
            if (w == 1 && h == 1)
                break;
        }
        int handle = -1;
        rend->AllocTexture(&handle, 0, 1);
        YGLTextureDesc d{size, size, size, size, 4, 0};
        rend->CreateTextureFrom(handle, 0, d, pixels.data());
        return handle;
    }

    /// A view looking down -z with the whole window as its rectangle.
    void View3D(const YMatrix34* camera = nullptr)
    {
        YMatrix34 identity;
        identity.SetIdentity();
        rend->ClearQueues();
        const YRendRect r = rend->Viewport();
        rend->SetView3D(&r, 90.0f, 1.0f, camera ? camera : &identity);
    }

    GLRendHost host;
    std::unique_ptr<YRendGL> rend;
};
