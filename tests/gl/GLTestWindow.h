#pragma once
// Fixture and window helper of the GL tests: real X11 windows with real
// contexts (Mesa under Xvfb). Skipped when there is no X display.

#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/PlatGL.h"
#include "platform/PlatGLTable.h"

// Starts SDL video on X11 (the suite runs with the dummy driver).
class GLDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // Xvfb now and then drops a new connection while earlier ones close;
        // a few attempts ride that out.
        for (int attempt = 0; attempt < 20 && !m_video; ++attempt) {
            m_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            if (!m_video)
                SDL_Delay(10);
        }
        ASSERT_TRUE(m_video) << SDL_GetError();
    }
    void TearDown() override
    {
        if (m_video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

private:
    bool m_video = false;
};

// A GL window with its surface, pixel format and current context, torn down
// in the order the back end tears down.
class GLTestWindow {
public:
    GLTestWindow(int w, int h, const plat::GLPixelFormat& want)
    {
        m_window = plat::CreateGLWindow("gl test", 0, 0, w, h, 0, want, &m_asked);
        if (!m_window)
            return;
        m_dc = plat::GetGLDC(m_window);
        if (!m_dc || !plat::SetGLPixelFormat(m_dc, plat::ChooseGLPixelFormat(m_dc, &want)))
            return;
        m_rc = plat::CreateGLContext(m_dc);
        if (!m_rc || !plat::MakeGLCurrent(m_dc, m_rc))
            return;
        m_ok = plat::LoadGlEntryPoints(m_gl, &plat::GetGLProcAddress);
    }
    ~GLTestWindow()
    {
        if (m_rc) {
            plat::MakeGLCurrent(nullptr, nullptr);
            plat::DeleteGLContext(m_rc);
        }
        plat::ReleaseGLDC(m_dc);
        if (m_window)
            SDL_DestroyWindow(m_window);
    }
    GLTestWindow(const GLTestWindow&) = delete;
    GLTestWindow& operator=(const GLTestWindow&) = delete;

    bool ok() const { return m_ok; }
    SDL_Window* window() const { return m_window; }
    plat::GLDC* dc() const { return m_dc; }
    plat::GLRC* rc() const { return m_rc; }
    const plat::GLPixelFormat& asked() const { return m_asked; }
    const plat::GlEntryPoints& gl() const { return m_gl; }

private:
    SDL_Window* m_window = nullptr;
    plat::GLDC* m_dc = nullptr;
    plat::GLRC* m_rc = nullptr;
    plat::GLPixelFormat m_asked;
    plat::GlEntryPoints m_gl;
    bool m_ok = false;
};

// Reads one pixel of the back buffer as RGBA bytes.
inline void ReadPixel(const plat::GlEntryPoints& gl, int x, int y, unsigned char rgba[4])
{
    gl.glPixelStorei(plat::GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(x, y, 1, 1, plat::GL_RGBA, plat::GL_UNSIGNED_BYTE, rgba);
}
