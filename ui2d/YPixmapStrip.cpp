/*
 * Turns a flat tile list into rows of pixmaps. One walk serves two callers: SetPixmaps runs it
 * without drawing to learn the height and sets the bottom of the rectangle from it, and Draw runs
 * it again over the kept list to paint. Sharing the walk keeps the measured height and the painted
 * rows in step.
 */
#include "ui2d/YPixmapStrip.h"

#include <algorithm>

#include "ui2d/YCanvas.h"

YPixmapStrip::YPixmapStrip(YWidgetHost* a) : YWidget(a) {}

int32_t YPixmapStrip::GetTypeId() { return kWidgetPixmapStrip; }
bool YPixmapStrip::IsKindOf(int32_t typeId) { return typeId == kWidgetPixmapStrip || YWidget::IsKindOf(typeId); }

int32_t YPixmapStrip::WalkTiles(YCanvas& canvas, const int32_t* tiles, int32_t count, int32_t left, int32_t top,
                                bool draw)
{
    int64_t y = top;
    int32_t i = 0;
    // For {2, 3, 7, -1, -2} and a 10 x 20 pixmap 7, the walk draws three copies at left, left + 10
    // and left + 20, does so again 20 lower, and answers 40.
    while (i < count && tiles[i] != -2) {
        const int32_t repeat = tiles[i++];
        int32_t rowHeight = 0;
        const int32_t first = i;
        // Needs both halves of a pair, so a list cut short never reads past count.
        while (i + 1 < count && tiles[i] != -1) {
            int32_t rect[4] = {0, 0, 0, 0}, size[2] = {0, 0};
            canvas.GetPixmapFrameRect(rect, size, 0, tiles[i + 1], 0);
            rowHeight = std::max(rowHeight, size[1]);
            i += 2;
        }
        const int32_t end = i;
        ++i;  // the -1
        for (int32_t r = 0; r < repeat && y < INT32_MAX; ++r) {
            int32_t x = left;
            for (int32_t k = first; draw && k < end; k += 2) {
                int32_t rect[4] = {0, 0, 0, 0}, size[2] = {0, 0};
                canvas.GetPixmapFrameRect(rect, size, 0, tiles[k + 1], 0);
                // The bound on x keeps the step by size[0] from overflowing.
                for (int32_t n = 0; n < tiles[k] && x < INT32_MAX - size[0]; ++n) {
                    canvas.DrawPixmap(tiles[k + 1], x, static_cast<int32_t>(y), 0, 0, 0, 0);
                    x += size[0];
                }
            }
            y += rowHeight;
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(y - top, INT32_MAX));
}

void YPixmapStrip::SetPixmaps(const int32_t* list, int32_t count)
{
    tiles.assign(list, list + (list && count > 0 ? count : 0));
    if (YCanvas* canvas = Canvas()) {
        size.h = WalkTiles(*canvas, tiles.data(), static_cast<int32_t>(tiles.size()), rect.left, rect.top, false);
        rect.bottom = rect.top + size.h;
    }
}

int32_t YPixmapStrip::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    canvas->SetGlobalAlpha(alpha);
    WalkTiles(*canvas, tiles.data(), static_cast<int32_t>(tiles.size()), rect.left, rect.top, true);
    canvas->SetGlobalAlpha(255);
    return 1;
}
