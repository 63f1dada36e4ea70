#pragma once
// YMenuFrame: draws the frame of the full-screen menu on the canvas: the
// background strip of tiles 3100-3102 in the main menu's rows, the screen
// title in font 321, and the "DEMO" mark in font 320 over everything.
//
// The 800 x 600 menu space is scaled to the display; a display more than
// twice as wide as high uses its left half, and a display whose width so
// taken is below its height uses its top half. Main thread only.

#include <cstdint>

#include "ui2d/YCanvasTypes.h"

class YCanvas;

class YMenuFrame {
public:
    /// The tile list of the background strip: rows of (count, Pixmap)
    /// pairs, each group {repeat, pairs..., -1}, the list ended by -2.
    static constexpr int32_t kBackgroundTiles[] = {1, 16, 3102, -1, 8, 16, 3101, -1, 1, 16, 3100, -1, -2};

    /// The menu space's scale for a display of width x height.
    static void Scale(int32_t width, int32_t height, float* scaleX, float* scaleY);

    /// One frame: the canvas's target becomes the display (drawing
    /// rectangle 0, 0, 800, 600); the background and the title (colour
    /// 0x00RRGGBB) are drawn in menu space; "DEMO" at (700, 10) unless
    /// planeId is 0 (no plane), 1 or 2 (the intro and exit screens). The
    /// target is cleared again at the end.
    void Draw(YCanvas& canvas, int32_t displayWidth, int32_t displayHeight, const char* title, uint32_t titleColour,
              int32_t planeId);

    // The parts of Draw, for a frame with a screen drawn between them.
    /// Makes the display the canvas's target (until End).
    void Begin(YCanvas& canvas, int32_t displayWidth, int32_t displayHeight);
    void DrawBackground(YCanvas& canvas, int32_t displayWidth, int32_t displayHeight, const char* title,
                        uint32_t titleColour);
    /// "DEMO" unless planeId is 0, 1 or 2.
    void DrawMark(YCanvas& canvas, int32_t planeId);
    void End(YCanvas& canvas);

private:
    YSurfaceDesc m_target;
};
