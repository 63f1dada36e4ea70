/*
 * Formats a time into six characters and draws each in a cell of equal width, so the digits do not
 * shift as the time runs. Cells does the formatting without touching the label, and Draw adds the
 * minute and second marks between the cells. Drawing uses font and color directly, whether or not
 * their setters were called.
 */
#include "ui2d/YTimeLabel.h"

#include <cmath>

#include "ui2d/YCanvas.h"

YTimeLabel::YTimeLabel(YWidgetHost* a, const YRect* r, int32_t flags, int32_t mode)
    : YTextLabel(a, r, "", flags), signedMode(mode)
{
    color = 0xFFFFFF;
}

int32_t YTimeLabel::GetTypeId() { return kWidgetTimeLabel; }
bool YTimeLabel::IsKindOf(int32_t typeId) { return typeId == kWidgetTimeLabel || YTextLabel::IsKindOf(typeId); }

namespace {

// Keeps only the last digit, so Digit(m / 10) and Digit(m) give the tens and units. v must not be
// negative.
char Digit(int32_t v) { return static_cast<char>('0' + v % 10); }

void Fill(char* out, const char* six)
{
    for (int i = 0; i < 6; ++i)
        out[i] = six[i];
}

}  // namespace

void YTimeLabel::Cells(float t, int32_t mode, int32_t value, char out[6])
{
    if (!mode) {
        // NaN fails the range test as well and shows the dashes.
        if (!(t >= 0.0f && t < 3600.0f)) {
            Fill(out, " -----");
            return;
        }
        // The cast drops the fraction, which then gives the hundredths, cut off and not rounded:
        // 83.5 becomes 1 minute, 23 seconds and 50, or "012350".
        const int32_t s = static_cast<int32_t>(t);
        const int32_t hundredths = static_cast<int32_t>((t - static_cast<float>(s)) * 100.0f);
        const int32_t m = s / 60, sec = s % 60;
        const char cells[6] = {Digit(m / 10),          Digit(m),         Digit(sec / 10), Digit(sec),
                               Digit(hundredths / 10), Digit(hundredths)};
        Fill(out, cells);
        return;
    }
    // NaN must be caught here, because it would pass both limit tests below and reach the integer
    // cast.
    if (!value || std::isnan(t)) {
        Fill(out, "  ----");
        return;
    }
    if (t > 60.0f) {
        Fill(out, "> 6000");
        return;
    }
    if (t < -60.0f) {
        Fill(out, "<-6000");
        return;
    }
    const float a = std::fabs(t);
    const int32_t s = static_cast<int32_t>(a);
    const int32_t hundredths = static_cast<int32_t>((a - static_cast<float>(s)) * 100.0f);
    const int32_t sec = s % 60;
    const char sign = t < 0.0f ? '-' : (t > 0.0f ? '+' : ' ');
    out[0] = ' ';
    // The sign stands directly before the first digit: 12.5 gives " +1250" and -7.25 gives "
    // -725". Zero gets a blank instead of a sign.
    if (sec >= 10) {
        out[1] = sign;
        out[2] = Digit(sec / 10);
    } else {
        out[1] = ' ';
        out[2] = sign;
    }
    out[3] = Digit(sec);
    out[4] = Digit(hundredths / 10);
    out[5] = Digit(hundredths);
}

int32_t YTimeLabel::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    canvas->PushFontColor(font, color);
    int32_t wA = 0, wQ = 0, cell = 0, w0 = 0, h = 0, unused = 0;
    canvas->MeasureChar('\'', &wA, &unused);
    canvas->MeasureChar('"', &wQ, &unused);
    canvas->MeasureChar('0', &cell, &unused);
    canvas->MeasureCharText('0', &w0, &h);
    // The width always includes both marks, in signed mode too, though the minute mark is not
    // drawn there.
    const int32_t total = wA + wQ + 5 * cell + w0;
    const YPoint at = Place(total, h);
    canvas->PushClipRect(rect.left, rect.top, rect.right, rect.bottom, 1);
    char cells[6];
    Cells(seconds, signedMode, hasValue, cells);
    int32_t x = at.x;
    canvas->DrawText(text, x, at.y, -1);
    for (int i = 0; i < 6; ++i) {
        const char one[2] = {cells[i], 0};
        int32_t cw = 0, ch = 0;
        canvas->MeasureChar(static_cast<unsigned char>(cells[i]), &cw, &ch);
        // Characters are aligned to the right of their cell: in a cell of 12 a glyph of width 5
        // starts 7 pixels in.
        canvas->DrawText(one, x + cell - cw, at.y, -1);
        x += cell;
        // With cells of 10 and marks of 4 and 6, the plain-mode cells start at 0, 10, 24, 34, 50
        // and 60. Signed mode has no minutes and skips the first mark.
        if (i == 1 && !signedMode) {
            canvas->DrawText("'", x, at.y, -1);
            x += wA;
        }
        if (i == 3) {
            canvas->DrawText("\"", x, at.y, -1);
            x += wQ;
        }
    }
    canvas->PopClipRect();
    canvas->PopTextState();
    return 1;
}
