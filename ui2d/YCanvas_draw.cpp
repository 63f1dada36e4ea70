// YCanvas: pixmaps, lines, outlines and fills.
//
// In draw mode 2 every primitive is clipped to the top transform level's
// clip polygon in its own coordinates and handed to the renderer, which
// applies the transform. Integer lines and fills name pixels: pixel (x, y)
// covers x..x+1, y..y+1. A row of pixels x..x2-1 is drawn as the line from
// x + 1/4 to x2 + 1/4 through the row's centres: its ends lie inside the
// first pixel and the one after the last, away from the edges and centres
// where rasterisers differ, and the last point of a line is not drawn.
// In draw mode 1 lines and fills are written into 32-bit target pixels.

#include "ui2d/YCanvas.h"

#include <algorithm>

#include "core/YBankFormat.h"
#include "ui2d/YMatrix4x4.h"

namespace {

/// Where a pixel-naming line starts inside its first pixel.
constexpr float kLineInset = 0.25f;

}  // namespace

// ---- Pixmaps -------------------------------------------------------------------

void YCanvas::BeginBatch(int32_t quadCount) { m_renderer->BeginTriangleBatch(4 * quadCount); }

// Closes the batch that BeginBatch opened, where each quad was counted as four vertices, so the 16
// quads asked for below reserve 64.
void YCanvas::EndBatch() { m_renderer->FlushPrimitive(); }

// The two arguments between y and frame are ignored; the position, frame and result are those of
// DrawPixmapAt.
int32_t YCanvas::DrawPixmap(int32_t n, int32_t x, int32_t y, int32_t, int32_t, int32_t frame, int32_t reserved)
{
    return DrawPixmapAt(n, x, y, frame, reserved);
}

// Returns 1 without drawing outside the renderer mode. Inside it the result is that of
// DrawPixmapF, so 0 means that n or the frame could not be resolved.
int32_t YCanvas::DrawPixmapAt(int32_t n, int32_t x, int32_t y, int32_t frame, int32_t reserved)
{
    if (m_mode != kModeRenderer)
        return 1;
    if (m_useTransform)
        SendTransform();
    BeginBatch(16);
    const int32_t ok = DrawPixmapF(n, float(x), float(y), frame, reserved);
    EndBatch();  // closed on failure as well
    return ok;
}

// Keeps fractional positions in the renderer mode. The other modes go to DrawPixmapAt, which draws
// nothing for them, so cutting x and y to integers there loses nothing.
int32_t YCanvas::DrawPixmapFAt(int32_t n, float x, float y, int32_t frame, int32_t reserved)
{
    if (m_mode != kModeRenderer)
        return DrawPixmapAt(n, int32_t(x), int32_t(y), frame, reserved);
    if (m_useTransform)
        SendTransform();
    BeginBatch(16);
    const int32_t ok = DrawPixmapF(n, x, y, frame, reserved);
    EndBatch();
    return ok;
}

// Resolves n to a frame, the frame to its colour image and the image to a chain of pieces, then
// draws each piece at its offset from x, y. It opens no batch itself, so its callers wrap it in
// BeginBatch and EndBatch.
int32_t YCanvas::DrawPixmapF(int32_t n, float x, float y, int32_t frame, int32_t)
{
    const YSetRecord* rec = nullptr;
    const YLoadedSet* set = PixmapSet(n, &rec);
    if (!set)
        return 0;
    // Piece records are made by CreateSetTextures alone, so a Set loaded outside the renderer mode
    // has none. The call then succeeds with nothing drawn.
    if (set->pieces.empty())
        return 1;
    int64_t frameIndex;
    // Numbers from firstAnim up are animations, lower ones are single frames. With firstPixmap 100
    // and firstAnim 110, n = 103 is frame 3 and n = 112 is animation 2, whose own list gives the
    // frame.
    if (n >= rec->firstAnim) {
        const int64_t a = int64_t(n) - rec->firstAnim;
        if (a >= int64_t(set->anims.size()))
            return 0;
        const uint8_t* anim = set->anims[size_t(a)];
        const int32_t count = int32_t(GetLe16(anim + 8));
        if (count == 0)
            return 0;
        // Out-of-range frames are clamped, not refused: with 5 frames, 7 becomes 4 and -1 becomes
        // 0. GetFrameImages differs here, as it takes -1 for the last frame.
        const int32_t f = frame < 0 ? 0 : frame >= count - 1 ? count - 1 : frame;
        // The frame numbers are 16-bit values starting 10 bytes into the record, so f = 3 is read
        // at byte 16.
        frameIndex = GetLe16(anim + 10 + 2 * size_t(f));
    } else {
        frameIndex = int64_t(n) - rec->firstPixmap;
    }
    // The animation records begin where the frame table ends, so the distance between the two
    // pointers is the table's size. Ten frames take 60 bytes: index 9 starts at 54 and passes,
    // index 10 starts at 60 and is refused.
    if (frameIndex < 0 || size_t(frameIndex) * 6 >= size_t(set->firstAnim - set->frameTable))
        return 0;
    // Image numbers in a frame entry count from 1, and 0 stands for no image.
    const uint32_t colour = GetLe16(set->frameTable + 6 * size_t(frameIndex) + 2);
    if (colour == 0 || colour > set->pieces.size())
        return 0;
    m_renderer->SetColorPacked(ColorFloatsToBytes(Top().colour));
    // The first piece of an image sits at the image's own index; further pieces are reached
    // through next, and -1 ends the chain.
    for (int32_t k = int32_t(colour - 1); k >= 0; k = set->pieces[size_t(k)].next) {
        const YPiece& p = set->pieces[size_t(k)];
        // A page of -1 marks a slot that CreateSetTextures never filled, so there is nothing to
        // draw from it.
        if (p.page < 0 || size_t(p.page) >= set->textures.size())
            break;
        DrawTexturedRect(set->textures[size_t(p.page)], x + float(p.x0), y + float(p.y0), x + float(p.x1),
                         y + float(p.y1), p.tx0, p.ty0, p.tx1, p.ty1, p.rotated);
    }
    return 1;
}

// Corners run top left, bottom left, bottom right, top right. A rotated piece is stored with its
// axes swapped: going down the screen moves along the page's x, so the bottom left corner takes
// (tx1, ty0) instead of (tx0, ty1). This must match how CreateSetTextures copies rotated pieces.
int32_t YCanvas::DrawTexturedRect(int32_t texture, float x0, float y0, float x1, float y1, float tx0, float ty0,
                                  float tx1, float ty1, int32_t rotated)
{
    const float positions[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    const float texcoords[8] = {tx0, ty0, rotated ? tx1 : tx0, rotated ? ty0 : ty1,
                                tx1, ty1, rotated ? tx0 : tx1, rotated ? ty1 : ty0};
    return DrawTexturedPolygon(texture, 4, positions, texcoords);
}

// Position and texture coordinates are interleaved as four floats per vertex, so that vertices
// made by clipping get texture coordinates interpolated along with their positions. Returns 0 when
// nothing is left to draw.
int32_t YCanvas::DrawTexturedPolygon(int32_t texture, int32_t count, const float* positions, const float* texcoords)
{
    if (count < 1)
        return 0;
    m_polyIn.resize(size_t(count) * 4);
    for (int32_t i = 0; i < count; ++i) {
        m_polyIn[4 * size_t(i)] = positions[2 * i];
        m_polyIn[4 * size_t(i) + 1] = positions[2 * i + 1];
        m_polyIn[4 * size_t(i) + 2] = texcoords[2 * i];
        m_polyIn[4 * size_t(i) + 3] = texcoords[2 * i + 1];
    }
    // The clipped vertices are left in m_clipOut with the same four-float stride, and must be
    // copied out before the next clip. Fewer than three enclose no area.
    const int32_t n = ClipToTop(m_polyIn.data(), count, 4);
    if (n < 3)
        return 0;
    m_polyPos.resize(size_t(n) * 2);
    m_polyUv.resize(size_t(n) * 2);
    for (int32_t i = 0; i < n; ++i) {
        m_polyPos[2 * size_t(i)] = m_clipOut[4 * size_t(i)];
        m_polyPos[2 * size_t(i) + 1] = m_clipOut[4 * size_t(i) + 1];
        m_polyUv[2 * size_t(i)] = m_clipOut[4 * size_t(i) + 2];
        m_polyUv[2 * size_t(i) + 1] = m_clipOut[4 * size_t(i) + 3];
    }
    if (m_mode == kModeRenderer)
        SendTransform();
    m_renderer->SetColorPacked(ColorFloatsToBytes(Top().colour));
    m_renderer->DrawTexturedPolygon2D(texture, n, m_polyPos.data(), m_polyUv.data());
    return 1;
}

// ---- Lines -------------------------------------------------------------------------

int32_t YCanvas::DrawLineF(float x1, float y1, float x2, float y2, uint32_t colour)
{
    // Cuts the segment against one clip edge after another, moving its ends in place. A segment
    // wholly outside one edge is dropped and still counts as success, as does a clip polygon with
    // fewer than three corners.
    int32_t m;
    const float* clip = ClipPolygon(&m);
    if (m < 3)
        return 1;
    for (int32_t j = 0; j < m; ++j) {
        // Edge j runs from the previous corner P to corner Q; for j = 0 the previous corner is the
        // last one.
        const float* P = clip + 2 * ((j + m - 1) % m);
        const float* Q = clip + 2 * j;
        // v1 and v2 are positive outside the edge. This holds for corners in the order used for
        // quads here: on a left edge from (0, 0) to (0, 100), x = 5 gives -500.01 and x = -5 gives
        // 499.99. The 0.01 keeps points lying exactly on the edge inside.
        const float nx = P[1] - Q[1], ny = Q[0] - P[0];
        const float d = nx * P[0] + ny * P[1] + 0.01f;
        const float v1 = nx * x1 + ny * y1 - d, v2 = nx * x2 + ny * y2 - d;
        if (v1 > 0.0f && v2 > 0.0f)
            return 1;
        if (v1 > 0.0f || v2 > 0.0f) {
            // The crossing lies where the value reaches zero: v1 = 30 and v2 = -10 give t = 0.75.
            // Just one of the two is positive here, so the divisor cannot be zero.
            const float t = v1 / (v1 - v2);
            const float cx = x1 + (x2 - x1) * t, cy = y1 + (y2 - y1) * t;
            if (v1 > 0.0f) {
                x1 = cx;
                y1 = cy;
            } else {
                x2 = cx;
                y2 = cy;
            }
        }
    }
    SendTransform();
    m_renderer->SetColorPacked(ColorFloatsToBytes(Top().colour));
    // The top byte of the colour is masked off for lines, whereas FillQuadF sets it to 255.
    m_renderer->DrawLine2D(x1, y1, x2, y2, colour & 0x00FFFFFFu);
    return 1;
}

// x2 is exclusive. For x = 10 and x2 = 13 the line runs from 10.25 to 13.25 and passes the centres
// 10.5, 11.5 and 12.5, but not 13.5. An empty or reversed range draws nothing and returns 1.
int32_t YCanvas::DrawHLine(int32_t x, int32_t y, int32_t x2)
{
    if (m_mode == kModeOff)
        return 1;
    if (m_mode == kModeSoftware)
        return DrawHLineSoft(x, y, x2, m_colour32);
    if (x2 <= x)
        return 1;
    return DrawLineF(float(x) + kLineInset, float(y) + 0.5f, float(x2) + kLineInset, float(y) + 0.5f, m_colour32);
}

// The same rule as DrawHLine with the axes swapped: y2 is exclusive and the column's centre is x +
// 0.5.
int32_t YCanvas::DrawVLine(int32_t x, int32_t y, int32_t y2)
{
    if (m_mode == kModeOff)
        return 1;
    if (m_mode == kModeSoftware)
        return DrawVLineSoft(x, y, y2, m_colour32);
    if (y2 <= y)
        return 1;
    return DrawLineF(float(x) + 0.5f, float(y) + kLineInset, float(x) + 0.5f, float(y2) + kLineInset, m_colour32);
}

// Runs from pixel centre to pixel centre without the inset. Software mode has no form for it and
// returns 0.
int32_t YCanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (m_mode == kModeOff)
        return 1;
    if (m_mode == kModeSoftware)
        return 0;
    return DrawLineF(float(x1) + 0.5f, float(y1) + 0.5f, float(x2) + 0.5f, float(y2) + 0.5f, m_colour32);
}

// Truncates towards zero, so -0.5 and 0.5 both name pixel 0. Callers that need fractions use
// DrawLineF.
int32_t YCanvas::DrawLine(float x1, float y1, float x2, float y2)
{
    return DrawLine(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2));
}

// x1 and y1 are exclusive, so the right and bottom lines lie one pixel inside them. The last
// argument is ignored.
int32_t YCanvas::DrawRectOutlineColor(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t)
{
    if (m_mode == kModeOff)
        return 1;
    if (m_mode == kModeSoftware) {
        DrawHLineSoft(x0, y0, x1, colour);
        DrawVLineSoft(x0, y0, y1, colour);
        DrawHLineSoft(x0, y1 - 1, x1, colour);
        DrawVLineSoft(x1 - 1, y0, y1, colour);
        return 1;
    }
    if (x1 <= x0 || y1 <= y0)
        return 1;
    // For a rectangle from 10 to 20 the rows drawn have their centres at 10.5 and 19.5, and the
    // lengthwise inset is the one DrawHLine and DrawVLine use.
    const float l = float(x0), t = float(y0), r = float(x1), b = float(y1), in = kLineInset;
    DrawLineF(l + in, t + 0.5f, r + in, t + 0.5f, colour);
    DrawLineF(l + 0.5f, t + in, l + 0.5f, b + in, colour);
    DrawLineF(l + in, b - 0.5f, r + in, b - 0.5f, colour);
    DrawLineF(r - 0.5f, t + in, r - 0.5f, b + in, colour);
    return 1;
}

int32_t YCanvas::DrawRectOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return DrawRectOutlineColor(x0, y0, x1, y1, m_colour32, 0);
}

// Draws a parallelogram: the top edge is moved sideways by slant while the bottom edge stays in
// place. Software mode ignores both slant and inclusive and draws the plain rectangle.
int32_t YCanvas::DrawSlantedOutline(const int32_t* rect, int32_t inclusive, int32_t, int32_t slant, uint32_t colour,
                                    int32_t)
{
    if (m_mode == kModeOff)
        return 1;
    if (m_mode == kModeSoftware)
        return DrawRectOutlineColor(rect[0], rect[1], rect[2], rect[3], colour, 0);
    const float x0 = float(rect[0]) + 0.5f, y0 = float(rect[1]) + 0.5f, yb = float(rect[3]) - 0.5f;
    // Inclusive makes rect[2] itself the last column. For a right edge of 10 the line is at 10.5
    // when inclusive and at 9.5 otherwise.
    const float xr = float(inclusive ? rect[2] : rect[2] - 1) + 0.5f, s = float(slant);
    DrawLineF(x0 + s, y0, xr + s, y0, colour);
    DrawLineF(x0 + s, y0, x0, yb, colour);
    DrawLineF(x0, yb, xr, yb, colour);
    DrawLineF(xr + s, y0, xr, yb, colour);
    return 1;
}

// ---- Fills ---------------------------------------------------------------------------

int32_t YCanvas::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (m_mode == kModeOff)
        return 1;
    if (m_mode == kModeSoftware)
        return FillRectSoft(x0, y0, x1, y1, m_colour32);
    // An empty rectangle returns 0 here, unlike the line calls, which return 1 for an empty range.
    if (x1 <= x0 || y1 <= y0)
        return 0;
    // Fills take the pixel edges as they are: the inset serves only lines, and a fill's border
    // already falls between pixels.
    return FillQuadF(float(x0), float(y0), float(x1), float(y1), 0, m_colour32, 0.0f);
}

// slant moves the top corners only, as in DrawSlantedOutline. A quad that is clipped away entirely
// counts as success.
int32_t YCanvas::FillQuadF(float left, float top, float right, float bottom, int32_t polygonMode, uint32_t colour,
                           float slant)
{
    const float quad[8] = {left + slant, top, left, bottom, right, bottom, right + slant, top};
    const int32_t n = ClipToTop(quad, 4, 2);
    if (n < 3)
        return 1;
    m_polyPos.assign(m_clipOut.begin(), m_clipOut.begin() + 2 * n);
    // Alpha is forced to 255 and a single colour is passed for the whole polygon.
    const uint32_t c = (colour & 0x00FFFFFFu) | 0xFF000000u;
    SendTransform();
    m_renderer->DrawPolygon2D(n, polygonMode, m_polyPos.data(), &c);
    return 1;
}

// The four colours belong to the corners top left, bottom left, bottom right and top right. Each
// channel travels through the clipper as a float beside the position, so a corner cut off by the
// clip polygon is replaced by vertices with properly blended colours.
int32_t YCanvas::DrawShadedPolygon(const int32_t* rect, const uint32_t* colours)
{
    const float l = float(rect[0]), t = float(rect[1]), r = float(rect[2]), b = float(rect[3]);
    const float xy[8] = {l, t, l, b, r, b, r, t};
    float in[4 * 6];
    const float alpha = Top().colour[3];
    for (int i = 0; i < 4; ++i) {
        in[6 * i] = xy[2 * i];
        in[6 * i + 1] = xy[2 * i + 1];
        for (int c = 0; c < 3; ++c)
            in[6 * i + 2 + c] = float((colours[i] >> (8 * c)) & 0xFF);
        // The corner's alpha is scaled by that of the top level and cut to a whole number: 128
        // with a level alpha of 0.5 becomes 64.
        in[6 * i + 5] = float(uint32_t(float(colours[i] >> 24) * alpha));
    }
    const int32_t n = ClipToTop(in, 4, 6);
    if (n < 3)
        return 1;
    std::vector<float> pos(size_t(n) * 2);
    std::vector<uint32_t> cols(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const float* v = &m_clipOut[6 * size_t(i)];
        pos[2 * size_t(i)] = v[0];
        pos[2 * size_t(i) + 1] = v[1];
        uint32_t packed = 0;
        for (int c = 0; c < 4; ++c) {
            // Each channel is held to 0..255 before packing, so that no value can spill into the
            // neighbouring byte.
            const float x = std::min(255.0f, std::max(0.0f, v[2 + c]));
            packed |= uint32_t(x) << (8 * c);
        }
        cols[size_t(i)] = packed;
    }
    SendTransform();
    m_renderer->DrawPolygon2D(n, 3, pos.data(), cols.data());
    return 1;
}

// ---- Software forms ----------------------------------------------------------------------

int32_t YCanvas::DrawHLineSoft(int32_t x, int32_t y, int32_t x2, uint32_t colour)
{
    // A missing target, a depth other than 32 bits or a row outside the clip area draws nothing
    // and still returns 1.
    YSurfaceDesc* t = m_target;
    if (!t || !t->pixels || t->bitsPerPixel != 32 || y < std::max(0, t->clipY0) || y >= std::min(t->height, t->clipY1))
        return 1;
    // Intersects the row with the clip area and the target. With x = -5, x2 = 20, a clip of 2..50
    // and a width of 16, pixels 2 to 15 are written; if a reaches b the loop does not run.
    const int32_t a = std::max({x, t->clipX0, 0}), b = std::min({x2, t->clipX1, t->width});
    // The pitch is in bytes, so the row offset is added before the pointer is cast to pixels.
    uint32_t* row = reinterpret_cast<uint32_t*>(t->pixels + size_t(y) * size_t(t->pitch));
    for (int32_t i = a; i < b; ++i)
        row[i] = colour | 0xFF000000u;
    return 1;
}

int32_t YCanvas::DrawVLineSoft(int32_t x, int32_t y, int32_t y2, uint32_t colour)
{
    YSurfaceDesc* t = m_target;
    if (!t || !t->pixels || t->bitsPerPixel != 32 || x < std::max(0, t->clipX0) || x >= std::min(t->width, t->clipX1))
        return 1;
    // The column test above has settled x, so only the vertical range still needs to be cut.
    const int32_t a = std::max({y, t->clipY0, 0}), b = std::min({y2, t->clipY1, t->height});
    for (int32_t i = a; i < b; ++i)
        reinterpret_cast<uint32_t*>(t->pixels + size_t(i) * size_t(t->pitch))[x] = colour | 0xFF000000u;
    return 1;
}

int32_t YCanvas::FillRectSoft(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    // Unlike the two line forms, this returns 0 when there is no usable target or the clipped
    // rectangle is empty.
    YSurfaceDesc* t = m_target;
    if (!t || !t->pixels || t->bitsPerPixel != 32)
        return 0;
    const int32_t l = std::max({x0, t->clipX0, 0}), r = std::min({x1, t->clipX1, t->width});
    const int32_t top = std::max({y0, t->clipY0, 0}), b = std::min({y1, t->clipY1, t->height});
    if (l >= r || top >= b)
        return 0;
    for (int32_t y = top; y < b; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(t->pixels + size_t(y) * size_t(t->pitch));
        for (int32_t x = l; x < r; ++x)
            row[x] = colour | 0xFF000000u;
    }
    return 1;
}
