// Display start with its fallback questions, and display stop.
#include "app/YApp.h"

#include <cstdio>
#include <string>

#include "core/YClass.h"
#include "core/YStr.h"
#include "platform/PlatMessageBox.h"
#include "platform/PlatProcess.h"
#include "render/YDisplayMode.h"
#include "render/YRend.h"
#include "state/YAppKeys.h"

namespace {

// The English text is both key and fallback, so the questions can be shown without a translation.
std::string RendText(const char* english) { return yc->config.GetString2("menu", "rend", english, english); }

}  // namespace

bool YApp::RendererFailed(int type) const
{
    // The mask keeps the index within the two slots. A renderer counts as failed if it is absent,
    // finds no adapter or is not initialised.
    const YRend* r = renderers[type & 1];
    return !r || r->GetAdapterCount() == 0 || !r->IsInitialised();
}

int YApp::Ask(const std::string& text, const char* caption)
{
    return ShowBox(text.c_str(), caption, plat::kMbYesNo) == plat::kIdYes;
}

// Returns 1 once display and input both run, otherwise 0. Each pass of the loop tries one
// renderer; after a failure the user may agree to change the renderer, then window mode, then the
// colour depth, and the loop goes round with that change.
int YApp::StartDisplay(int menuMode)
{
    if (!renderers[0] && !renderers[1])
        return StartPlainWindow();
    YConfig& cfg = yc->config;
    int type = Read(cfg, appkeys::kDisplayType);
    // Negative values are caught before the mask, because -1 & 1 would select renderer 1 instead
    // of 0.
    if (type < 0)
        type = 0;
    type &= 1;
    int width = Read(cfg, appkeys::kDisplayWidth);
    int height = Read(cfg, appkeys::kDisplayHeight);
    int depth = Read(cfg, appkeys::kDisplayDepth);
    if (depth != 15 && depth != 16 && depth != 24 && depth != 32)
        depth = 16;
    int refresh = Read(cfg, appkeys::kDisplayRefresh);
    int windowed = Read(cfg, appkeys::kDisplayInWindow);
    if (windowed < 0)
        windowed = 0;
    // Menus run at a fixed size; for the same reason the size is not written back to the
    // configuration below.
    if (menuMode) {
        width = 800;
        height = 600;
    }

    // A renderer that failed to start is not offered again until the mode
    // asked for changes, so the questions come to an end.
    bool startFailed[2] = {false, false};
    for (;;) {
        if (RendererFailed(0) && RendererFailed(1)) {
            ShowBox(RendText("Cannot initialize OpenGL or DirectX - exiting. Please update your video card "
                             "drivers!")
                        .c_str(),
                    "Error", plat::kMbOk);
            return 0;
        }
        // At least one renderer is usable here, so the flip lands on a working one.
        if (RendererFailed(type))
            type ^= 1;
        YRend* rend = renderers[type];
        // Set before the settings are read, so that RendSettings already answers from this
        // renderer; a failed start clears it again.
        currentRenderer = rend;
        rendererType = type;
        rend->ReadSettings(0);
        scene.shadows.ReadSettings();
        fx.weather.ReadSettings();
        fx.tyreTracks.ReadSettings();
        if (yc)
            session.ai.SetupDirectories(yc->config, pathVars);
        rend->Settings().antialias = Read(cfg, rendkeys::kAntialias);
        rend->Settings().antialiasQuincunx = Read(cfg, rendkeys::kAntialiasQuincunx);

        if (rend->Start(nullptr, width, height, depth, refresh, windowed))
            break;
        currentRenderer = nullptr;
        startFailed[type] = true;

        // The other renderer is offered only if it has not failed in this mode too. When OpenGL
        // fails and then DirectX, both flags are set and the questions move on to the window mode.
        if (!RendererFailed(type ^ 1) && !startFailed[type ^ 1]) {
            std::string mode = RendText(windowed ? "window mode" : "fullscreen mode");
            const char* question =
                type == 0
                    ? "An attempt to use OpenGL in %d bits in %s failed. Do you want to try to start in DirectX mode?"
                    : "An attempt to use DirectX in %d bits in %s failed. Do you want to try to start in OpenGL mode?";
            char text[512];
            const std::string translated = RendText(question);
            std::snprintf(text, sizeof text, CheckedFormat(translated.c_str(), question), depth, mode.c_str());
            if (Ask(text, "Info")) {
                type ^= 1;
                continue;
            }
        }
        if (windowed && Ask(RendText("An attempt to start in windowed mode failed. Do you want to try to start "
                                     "in fullscreen mode?"),
                            "Info")) {
            windowed = 0;
            startFailed[0] = startFailed[1] = false;
            continue;
        }
        // Accepting sets the depth to 16, which fails this test, so the question cannot come
        // twice. It also switches to fullscreen, even if that was declined just before.
        if (depth == 32 || depth == 24) {
            const char* q =
                depth == 32 ? "An attempt to start in 32 bit mode failed. Do you want to try to start in 16 bit mode?"
                            : "An attempt to start in 24 bit mode failed. Do you want to try to start in 16 bit mode?";
            if (Ask(RendText(q), "Info")) {
                windowed = 0;
                depth = 16;
                startFailed[0] = startFailed[1] = false;
                continue;
            }
        }
        ShowBox(RendText("Cannot start in DirectX or in OpenGL mode. Please update your video card drivers!").c_str(),
                "Error", plat::kMbOk);
        return 0;
    }

    YRend* rend = currentRenderer;
    canvas.SetRenderer(rend);
    // The mode actually obtained is stored, which can differ from the one requested.
    if (YDisplayMode* mode = rend->GetCurrentMode()) {
        Write(cfg, appkeys::kDisplayType, rendererType);
        if (!menuMode) {
            // A mode more than twice as wide as high is saved with half its width: 2048 by 768 is
            // stored as 1024, while 1600 by 800 stays 1600.
            int w = mode->width > 2 * mode->height ? mode->width / 2 : mode->width;
            Write(cfg, appkeys::kDisplayWidth, w);
            Write(cfg, appkeys::kDisplayHeight, mode->height);
        }
        Write(cfg, appkeys::kDisplayDepth, mode->bitsPerPixel);
        Write(cfg, appkeys::kDisplayRefresh, mode->refresh);
        control.windowed = mode->windowed;
        control.displayRect[0] = control.displayRect[1] = 0;
        control.displayRect[2] = mode->width;
        control.displayRect[3] = mode->height;
        control.displayDepth = mode->bitsPerPixel;
    }

    if (!StartInput())
        return 0;
    RecordWindowRects(window);
    if (!control.windowed)
        savedScreenSaverRunning = plat::SetScreenSaverRunning(true) ? 1 : 0;
    return 1;
}

int YApp::StartInput()
{
    YConfig& cfg = yc->config;
    Read(cfg, appkeys::kInputType);
    // The first back end that starts, tried in the order 0, 1, 2, is used and recorded. If none
    // does, the display start fails as a whole.
    for (int backEnd = 0; backEnd < 3; ++backEnd) {
        if (input.Start(backEnd)) {
            Write(cfg, appkeys::kInputType, backEnd);
            return 1;
        }
    }
    return 0;
}

void YApp::RecordWindowRects(plat::WindowHandle w)
{
    if (!w)
        return;
    plat::PlatRect r;
    if (plat::GetWindowRect(w, &r)) {
        control.windowRect[0] = r.left;
        control.windowRect[1] = r.top;
        control.windowRect[2] = r.right;
        control.windowRect[3] = r.bottom;
    }
    plat::PlatRect c;
    if (plat::GetClientRect(w, &c)) {
        // The client rectangle is relative to the window's client area, so both corners are
        // converted to screen coordinates. An 800 by 600 area at 100, 120 is stored as 100, 120,
        // 900, 720.
        plat::PlatPoint tl{c.left, c.top}, br{c.right, c.bottom};
        plat::ClientToScreen(w, &tl);
        plat::ClientToScreen(w, &br);
        control.clientRect[0] = tl.x;
        control.clientRect[1] = tl.y;
        control.clientRect[2] = br.x;
        control.clientRect[3] = br.y;
    }
}

int YApp::StopDisplay()
{
    if (!renderers[0] && !renderers[1])
        return StopPlainWindow();
    // Stopping a display that is not running counts as success.
    if (!currentRenderer)
        return 1;
    if (!control.windowed)
        plat::SetScreenSaverRunning(false);
    // The canvas closes its banks and lets go of the renderer while the device still exists; only
    // then is the device stopped.
    canvas.CloseBanks();
    canvas.SetRenderer(nullptr);
    currentRenderer->StopDevice();
    currentRenderer = nullptr;
    return 1;
}

// Without renderers (the shell on its own, as its tests run it): a plain
// window of the main window class, so that the top loop runs.
int YApp::StartPlainWindow()
{
    // A second start keeps the open window and reports success.
    if (window)
        return 1;
    YConfig& cfg = yc->config;
    int w = Read(cfg, appkeys::kDisplayWidth);
    int h = Read(cfg, appkeys::kDisplayHeight);
    window = plat::CreateWindow(0, "Scrapvolt", "Scrapvolt", plat::kWsCaption | plat::kWsSysMenu | plat::kWsVisible,
                                plat::kCwUseDefault, plat::kCwUseDefault, w, h, nullptr, this);
    if (!window)
        return 0;
    control.windowed = 1;
    control.displayRect[0] = control.displayRect[1] = 0;
    control.displayRect[2] = w;
    control.displayRect[3] = h;
    control.displayDepth = 32;
    RecordWindowRects(window);
    return StartInput();
}

int YApp::StopPlainWindow()
{
    // The window may already have been destroyed from outside, so the handle is checked first.
    // Clearing it lets StartPlainWindow open a new one.
    if (window && plat::IsWindow(window))
        plat::DestroyWindow(window);
    window = nullptr;
    return 1;
}
