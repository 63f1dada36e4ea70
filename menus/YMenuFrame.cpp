#include "menus/YMenuFrame.h"

#include <algorithm>

#include "ui2d/YCanvas.h"

namespace {

constexpr int32_t kMenuWidth = 800;
constexpr int32_t kMenuHeight = 600;
constexpr int32_t kTextFont = 320;
constexpr int32_t kTitleFont = 321;
constexpr int32_t kTitleX = 22;
constexpr int32_t kTitleY = 118;

}  // namespace

void YMenuFrame::Scale(int32_t width, int32_t height, float* scaleX, float* scaleY)
{
    if (width > 2 * height)
        width /= 2;
    if (width < height)
        height /= 2;
    *scaleX = float(width) * 0.00125f;
    *scaleY = float(height) / float(kMenuHeight);
}

int32_t YMenuFrame::DrawTiles(YCanvas& canvas, const int32_t* tiles, int32_t count, int32_t left, int32_t top)
{
    int32_t y = top;
    int32_t i = 0;
    while (i < count && tiles[i] != -2) {
        const int32_t repeat = tiles[i++];
        int32_t rowHeight = 0;
        const int32_t first = i;
        while (i + 1 < count && tiles[i] != -1) {
            int32_t rect[4] = {0, 0, 0, 0}, size[2] = {0, 0};
            canvas.GetPixmapFrameRect(rect, size, 0, tiles[i + 1], 0);
            rowHeight = std::max(rowHeight, size[1]);
            i += 2;
        }
        const int32_t end = i;
        ++i;  // the -1
        for (int32_t r = 0; r < repeat; ++r) {
            int32_t x = left;
            for (int32_t k = first; k < end; k += 2) {
                int32_t rect[4] = {0, 0, 0, 0}, size[2] = {0, 0};
                canvas.GetPixmapFrameRect(rect, size, 0, tiles[k + 1], 0);
                for (int32_t n = 0; n < tiles[k]; ++n) {
                    canvas.DrawPixmap(tiles[k + 1], x, y, 0, 0, 0, 0);
                    x += size[0];
                }
            }
            y += rowHeight;
        }
    }
    return y - top;
}

void YMenuFrame::Draw(YCanvas& canvas, int32_t displayWidth, int32_t displayHeight, const char* title,
                      uint32_t titleColour, int32_t planeId)
{
    m_target = YSurfaceDesc{};
    m_target.width = displayWidth;
    m_target.height = displayHeight;
    m_target.bitsPerPixel = 32;
    m_target.pitch = displayWidth * 4;
    m_target.clipX1 = kMenuWidth;
    m_target.clipY1 = kMenuHeight;
    canvas.SetTarget(&m_target);

    float sx = 1.0f, sy = 1.0f;
    Scale(displayWidth, displayHeight, &sx, &sy);
    canvas.PushTransform(0.0f, 0.0f, 0.0f, sx, sy, 1.0f);
    canvas.SetGlobalAlpha(255);
    DrawTiles(canvas, kBackgroundTiles, int32_t(sizeof kBackgroundTiles / sizeof kBackgroundTiles[0]), 0, 0);
    if (title && *title) {
        canvas.PushFontColor(kTitleFont, titleColour);
        canvas.DrawText(title, kTitleX, kTitleY, -1);
        canvas.PopTextState();
    }
    canvas.PopTransform();

    canvas.SelectFont(kTextFont);
    canvas.SetFontColorPacked(0xFFFFFF, kTextFont);
    if (planeId != 0 && planeId != 1 && planeId != 2)
        canvas.DrawText("DEMO", 700, 10, -1);
    canvas.SetTarget(nullptr);
}
