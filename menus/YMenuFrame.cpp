/*
 * Draws the menu background, title and corner mark in 800x600 coordinates, with the background and
 * title stretched to the display. Draw shows the required order: Begin hands the canvas a pointer
 * to m_target, the drawing follows, and End takes it away, so the frame object must live until
 * End.
 */
#include "menus/YMenuFrame.h"

#include <algorithm>

#include "ui2d/YCanvas.h"
#include "ui2d/YPixmapStrip.h"

namespace {

constexpr int32_t kMenuWidth = 800;
constexpr int32_t kMenuHeight = 600;
constexpr int32_t kTextFont = 320;
constexpr int32_t kTitleFont = 321;
constexpr int32_t kTitleX = 22;
constexpr int32_t kTitleY = 118;

}  // namespace

// The second test sees the width already halved. 2560x1024 becomes 1280x1024, giving 1.6 and about
// 1.71; 768x1024 becomes 768x512, giving 0.96 and about 0.85. The factor 0.00125 is 1/800.
void YMenuFrame::Scale(int32_t width, int32_t height, float* scaleX, float* scaleY)
{
    if (width > 2 * height)
        width /= 2;
    if (width < height)
        height /= 2;
    *scaleX = float(width) * 0.00125f;
    *scaleY = float(height) / float(kMenuHeight);
}

void YMenuFrame::Draw(YCanvas& canvas, int32_t displayWidth, int32_t displayHeight, const char* title,
                      uint32_t titleColour, int32_t planeId)
{
    Begin(canvas, displayWidth, displayHeight);
    DrawBackground(canvas, displayWidth, displayHeight, title, titleColour);
    DrawMark(canvas, planeId);
    End(canvas);
}

void YMenuFrame::Begin(YCanvas& canvas, int32_t displayWidth, int32_t displayHeight)
{
    m_target = YSurfaceDesc{};
    m_target.width = displayWidth;
    m_target.height = displayHeight;
    m_target.bitsPerPixel = 32;
    m_target.pitch = displayWidth * 4;
    m_target.clipX1 = kMenuWidth;
    m_target.clipY1 = kMenuHeight;
    canvas.SetTarget(&m_target);
}

void YMenuFrame::DrawBackground(YCanvas& canvas, int32_t displayWidth, int32_t displayHeight, const char* title,
                                uint32_t titleColour)
{
    float sx = 1.0f, sy = 1.0f;
    Scale(displayWidth, displayHeight, &sx, &sy);
    canvas.PushTransform(0.0f, 0.0f, 0.0f, sx, sy, 1.0f);
    canvas.SetGlobalAlpha(255);
    YPixmapStrip::WalkTiles(canvas, kBackgroundTiles, int32_t(sizeof kBackgroundTiles / sizeof kBackgroundTiles[0]), 0,
                            0, true);
    // A null or empty title leaves the background bare.
    if (title && *title) {
        canvas.PushFontColor(kTitleFont, titleColour);
        canvas.DrawText(title, kTitleX, kTitleY, -1);
        canvas.PopTextState();
    }
    canvas.PopTransform();
}

void YMenuFrame::DrawMark(YCanvas& canvas, int32_t planeId)
{
    canvas.SelectFont(kTextFont);
    canvas.SetFontColorPacked(0xFFFFFF, kTextFont);
    // Called after DrawBackground has popped its transform, so this position is not stretched by
    // Scale here.
    if (planeId != 0 && planeId != 1 && planeId != 2)
        canvas.DrawText("DEMO", 700, 10, -1);
}

void YMenuFrame::End(YCanvas& canvas) { canvas.SetTarget(nullptr); }
