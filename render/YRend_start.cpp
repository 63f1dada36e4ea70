// Renderer start: the adapter loop, the display-mode search, the render
// window and the base part of StopDevice.

#include "render/YRend.h"

#include <cmath>

#include "core/YConfig.h"
#include "core/YLog.h"
#include "render/YRendHost.h"

namespace {

// Picks a display mode on one of the adapters, opens the render window and frees the renderer's
// base state again. Start goes round the adapters from the configured one; for each it stops the
// device, selects the adapter, enumerates the modes, searches the list and calls StartDevice,
// until one succeeds. The steps pass their results through members such as the selected adapter,
// the selected mode and the window handle, so their order matters. CreateRenderWindow takes its
// size from the current mode, and StopDevice destroys that window.
constexpr const char* kWindowClass = "Scrapvolt";
constexpr const char* kWindowTitle = "Scrapvolt";

// The upper bound is applied first, so for an empty list the index becomes -1 and then 0.
int ClampIndex(int i, int count)
{
    if (i >= count)
        i = count - 1;
    return i < 0 ? 0 : i;
}

}  // namespace

YRendAdapter* YRend::GetAdapter(int index) const
{
    return index >= 0 && index < m_adapters.count ? m_adapters[index] : nullptr;
}

YDisplayMode* YRend::GetMode(int index) const { return index >= 0 && index < m_modes.count ? m_modes[index] : nullptr; }

// Clamps instead of rejecting: with 2 adapters, index 5 selects adapter 1.
int YRend::SelectAdapter(int index)
{
    m_selectedAdapter = ClampIndex(index, m_adapters.count);
    return 1;
}

// Returns an index into m_modes, or -1. A full match ends the search at once; otherwise the mode
// with the smallest summed difference wins, unless exactOnly is set. A zero in width, height, bpp
// or refresh accepts any value.
int YRend::FindDisplayMode(int width, int height, int bpp, int refresh, int windowed, int exactOnly) const
{
    if (m_modes.count < 2)
        return -1;
    int best = -1;
    double bestDistance = 99999997952.0;
    // From the end down to 1: the first mode of the list is never examined.
    for (int i = m_modes.count - 1; i >= 1; --i) {
        const YDisplayMode& m = *m_modes[i];
        const bool sizeFits = (width == 0 || width == m.width) && (height == 0 || height == m.height);
        const bool depthFits = (bpp == 0 || bpp == m.bitsPerPixel) && (refresh == 0 || refresh == m.refresh);
        // Depth and refresh matter to full-screen requests alone; a windowed request needs just
        // the size and the windowed flag.
        if (sizeFits && (windowed != 0) == (m.windowed != 0) && (windowed || depthFits))
            return i;
        if (exactOnly)
            continue;
        // Each difference is divided by the requested value, which puts pixels and bits on one
        // scale. Asking for 800 x 600 x 32 and meeting 1024 x 768 x 16 gives 0.28 + 0.28 + 0.5 =
        // 1.06.
        double distance = 0.0;
        if (width)
            distance += std::fabs(static_cast<double>(width - m.width)) / width;
        if (height)
            distance += std::fabs(static_cast<double>(height - m.height)) / height;
        if (bpp)
            distance += std::fabs(static_cast<double>(bpp - m.bitsPerPixel)) / bpp;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Returns 1 once a device runs, 0 when there is no adapter or each of them failed.
int YRend::Start(plat::WindowHandle parent, int width, int height, int bpp, int refresh, int windowed)
{
    const int count = m_adapters.count;
    if (count == 0)
        return 0;
    YConfig* config = m_host->Config();
    const char* section = m_host->IsDirect3DRenderer(this) ? "rendDX" : "rendGL";
    // A stored index beyond the present adapters is clamped; the loop below ends when it meets
    // this value again, so it must be a valid one.
    const int first = ClampIndex(config->GetInt(section, "adapter", 0), count);
    int i = first;
    for (;;) {
        // Clears what an earlier run or a failed try on the previous adapter left behind.
        StopDevice();
        if (SelectAdapter(i)) {
            EnumModes(1, 0);
            int m;
            // For 800 x 600 this asks for exactly 1600 x 600, then 800 x 1200, before settling for
            // the nearest single-screen mode.
            if (m_host->IsRaceRunning() && m_host->IsTwoMonitorSplit()) {
                // A race over two monitors looks for a mode spanning both.
                m = FindDisplayMode(2 * width, height, bpp, refresh, windowed, 1);
                if (m < 0)
                    m = FindDisplayMode(width, 2 * height, bpp, refresh, windowed, 1);
                if (m < 0)
                    m = FindDisplayMode(width, height, bpp, refresh, windowed, 0);
            } else {
                m = FindDisplayMode(width, height, bpp, refresh, windowed, 0);
            }
            const YRendAdapter* adapter = GetAdapter(m_selectedAdapter);
            const char* name = adapter && adapter->name ? adapter->name : "";
            if (m < 0) {
                YLog("render", "ADAPTER %s CANNOT FIND RESOLUTION %d x %d x %d bpp", name, width, height, bpp);
            } else {
                m_selectedMode = ClampIndex(m, m_modes.count);
                if (StartDevice(parent)) {
                    config->SetInt(section, "adapter", i);
                    return 1;
                }
                YLog("render", "ADAPTER %s CANNOT START", name);
            }
        }
        // With 3 adapters and first = 1 the order is 1, 2, 0. Coming back to first means all have
        // failed, and the stored choice goes back to 0.
        i = i + 1 >= count ? 0 : i + 1;
        if (i == first) {
            config->SetInt(section, "adapter", 0);
            return 0;
        }
    }
}

plat::WindowHandle YRend::MakeRenderWindow(uint32_t exStyle, uint32_t style, int x, int y, int width, int height)
{
    return plat::CreateWindow(exStyle, kWindowClass, kWindowTitle, style, x, y, width, height, nullptr,
                              m_host->WindowCreateParam());
}

int YRend::CreateRenderWindow(plat::WindowHandle)
{
    // Every caller passes no parent: the renderer makes its own window.
    const YDisplayMode* mode = GetCurrentMode();
    if (!mode)
        return 0;
    const int screenW = plat::GetSystemMetrics(plat::kSmCxScreen);
    const int screenH = plat::GetSystemMetrics(plat::kSmCyScreen);
    const int frameW = plat::GetSystemMetrics(plat::kSmCxDlgFrame);
    const int frameH = plat::GetSystemMetrics(plat::kSmCyDlgFrame);
    const int caption = plat::GetSystemMetrics(plat::kSmCyCaption);
    const int w = mode->width, h = mode->height;
    plat::WindowHandle window;
    if (mode->windowed) {
        // Two monitors side by side (or one above the other): centre on the first.
        const int s = (screenW > 2 * screenH && w < 2 * h) ? screenW / 2 : screenW;
        const int t = (screenW < screenH && w > h) ? screenH / 2 : screenH;
        // On a 3200 x 1200 desktop an 800 x 600 mode gives s = 1600 and x = 400, the middle of the
        // left half.
        const int x = (s - w) / 2;
        // The window starts higher by the caption and frame, and further left by the frame, so
        // that the client area and not the outer border is centred.
        const int y = (t - h) / 2 - caption - frameH;
        const int outerW = w + 2 * frameW, outerH = h + 2 * frameH + caption;
        window = MakeRenderWindow(0, plat::kWsPopup | plat::kWsVisible | plat::kWsCaption | plat::kWsSysMenu,
                                  x - frameW, y, outerW, outerH);
        if (window)
            plat::SetWindowPos(window, plat::kHwndTop, x - frameW, y, outerW, outerH,
                               plat::kSwpNoZOrder | plat::kSwpShowWindow);
    } else {
        window = MakeRenderWindow(0, plat::kWsPopup | plat::kWsVisible, 0, 0, w, h);
        if (window) {
            plat::SetWindowPos(window, plat::kHwndTopmost, 0, 0, w, h, plat::kSwpShowWindow);
            m_host->SetTopmostWindow(1);
        }
    }
    // Stored on failure too: a null window with m_ownWindow 0 leaves StopDevice nothing to
    // destroy.
    m_window = window;
    m_host->SetMainWindow(window);
    m_ownWindow = window ? 1 : 0;
    m_viewport = YRendRect{0, 0, w, h};
    if (window) {
        plat::InvalidateRect(window);
        plat::UpdateWindow(window);
        plat::SetFocus(window);
        m_host->PumpMessagesOnce();
    }
    return window ? 1 : 0;
}

// Must cope with nothing having been started, since Start calls it before its first try.
// m_ownWindow guards the window from a second destroy.
void YRend::StopDevice()
{
    if (m_ownWindow) {
        plat::DestroyWindow(m_window);
        m_host->SetMainWindow(nullptr);
        m_ownWindow = 0;
    }
    m_window = nullptr;

    // clear keeps the capacity, so shrink_to_fit follows to ask for the memory back.
    m_sortScratch.clear();
    m_sortScratch.shrink_to_fit();
    m_listScratch.clear();
    m_listScratch.shrink_to_fit();
    m_materials.Release();
    m_items.Release();
    m_batches.Release();
    m_sprites.Release();
    for (auto& bucket : m_buckets)
        bucket.Release();
    m_passLists[0].Release();
    m_passLists[1].Release();
    m_arrayDraws.Release();
    m_spriteKeyCount = 0;

    m_frameBuffer.reset();
    m_capturedPixels = 0;

    m_kind22Queued = 0;
    m_textureBytes = 0;
}
