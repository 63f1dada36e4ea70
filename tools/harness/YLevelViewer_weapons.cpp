// The level viewer's weapon line: in -drive, the current weapon and its
// count in a line of canvas text at the top left, until the player view
// brings the head-up display.

#include "tools/harness/YLevelViewer.h"

#include <cstdio>
#include <string>

#include "app/YApp.h"
#include "tools/harness/YViewerDrive.h"

namespace {

constexpr int32_t kLineFont = 320;

}  // namespace

void YLevelViewer::StartWeaponLine()
{
    if (!m_app.control.LoadGraphicsBanks()) {
        std::fprintf(stderr, "scrapvolt-levelview: no graphics banks: the weapon line is not drawn\n");
        return;
    }
    m_app.canvas.SetMode(2);
    m_lineFont = m_app.canvas.LoadFont(kLineFont, 1, 1) ? kLineFont : 0;
}

void YLevelViewer::DrawWeaponLine()
{
    if (!m_drive || m_lineFont == 0)
        return;
    const std::string line = m_drive->WeaponLine();
    if (line.empty())
        return;
    // The display as it came up (the nearest mode to -size).
    const int32_t* r = m_app.control.displayRect;
    const int32_t w = r[2] > r[0] ? r[2] - r[0] : m_options.width;
    const int32_t h = r[3] > r[1] ? r[3] - r[1] : m_options.height;
    YSurfaceDesc target{};
    target.width = w;
    target.height = h;
    target.bitsPerPixel = 32;
    target.pitch = w * 4;
    target.clipX1 = w;
    target.clipY1 = h;
    YCanvas& canvas = m_app.canvas;
    canvas.SetTarget(&target);
    canvas.PushFontColor(m_lineFont, 0xFFFF40);
    canvas.DrawText(line.c_str(), 12, 10, -1);
    canvas.PopTextState();
    canvas.SetTarget(nullptr);
}
