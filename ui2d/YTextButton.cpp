/*
 * Draws a button as text, with an optional shadow copy and marks on both sides. The setters keep
 * bounded copies of the two captions and cache their measured sizes, and Draw relies on those
 * sizes for alignment instead of measuring the captions again. The marks are measured in each
 * Draw, since DrawPass needs their widths to place them. Font, colour and spacing go onto the
 * canvas's text state and are popped before Draw returns.
 */
#include "ui2d/YTextButton.h"

#include <cstring>

#include "core/YStr.h"
#include "ui2d/YCanvas.h"

YTextButton::YTextButton(YWidgetHost* a) : YPixmapButton(a) {}

// Measures inside its own pushed text state, so the canvas's font is unchanged afterwards. Without
// a canvas it returns a default YSize. alwaysSpacing makes SetValue apply a spacing of 0
// explicitly as well.
YSize YTextButton::Measure(const char* text, bool alwaysSpacing)
{
    YSize s;
    YCanvas* canvas = Canvas();
    if (!canvas)
        return s;
    canvas->PushFont(font);
    if (alwaysSpacing || value != 0.0f)
        canvas->SetFontSpacing(value, font);
    int32_t m[2] = {0, 0};
    canvas->MeasureText(text, m);
    canvas->PopTextState();
    s = {m[0], m[1]};
    return s;
}

void YTextButton::SetValue(float v)
{
    value = v;
    captionSize = Measure(caption, true);
    Invalidate();
}

int32_t YTextButton::GetTypeId() { return kWidgetTextButton; }
bool YTextButton::IsKindOf(int32_t typeId) { return typeId == kWidgetTextButton || YPixmapButton::IsKindOf(typeId); }

void YTextButton::SetCaptions(const YRect* r, const char* text, const char* alt, int32_t cmd)
{
    // Setup has to run first, because it clears altCaption and would erase a text stored before
    // it.
    Setup(r, text, cmd);
    StrCopyBounded(altCaption, sizeof altCaption, alt ? alt : "");
    altCaptionSize = Measure(altCaption, false);
}

void YTextButton::Setup(const YRect* r, const char* text, int32_t cmd)
{
    std::memset(caption, 0, sizeof caption);
    std::memset(altCaption, 0, sizeof altCaption);
    StrCopyBounded(caption, sizeof caption, text ? text : "");
    captionSize = Measure(caption, false);
    color = 0;
    font = 0;
    shadowFont = 0;
    align = 8;
    colorSet = 0;
    fontSet = 0;
    command = cmd;
    state = kNormal;
    toggled = 0;
    SetRect(r);
    SetShadowOffset(YPoint{3, 4});
    SetPressedOffset(YPoint{2, 3});
    SetDecorations("-", "-", "<", ">");
    Invalidate();
}

void YTextButton::SetColor(uint32_t rgb)
{
    color = rgb;
    colorSet = 1;
}

void YTextButton::SetFont(int32_t f, int32_t shadow)
{
    font = f;
    shadowFont = shadow;
    fontSet = 1;
    // Draw centres and right-aligns by the cached sizes, so a new font calls for a new
    // measurement. An empty alternative caption is never shown and is skipped.
    captionSize = Measure(caption, false);
    if (altCaption[0])
        altCaptionSize = Measure(altCaption, false);
}

void YTextButton::SetCaption(const char* text)
{
    if (!text)
        text = "";
    if (std::strcmp(text, caption) == 0)
        return;
    StrCopyBounded(caption, sizeof caption, text);
    captionSize = Measure(caption, false);
    Invalidate();
}

const char* YTextButton::GetCaption() { return caption; }

void YTextButton::SetAltCaption(const char* text)
{
    if (!text)
        text = "";
    if (std::strcmp(text, altCaption) == 0)
        return;
    StrCopyBounded(altCaption, sizeof altCaption, text);
    altCaptionSize = Measure(altCaption, false);
    Invalidate();
}

const char* YTextButton::GetAltCaption() { return altCaption; }

void YTextButton::SetDecorations(const char* a, const char* b, const char* c, const char* d)
{
    decorations[0] = a;
    decorations[1] = b;
    decorations[2] = c;
    decorations[3] = d;
}

void YTextButton::SetShadowOffset(YPoint p) { shadowOffset = p; }
void YTextButton::SetPressedOffset(YPoint p) { pressedOffset = p; }

void YTextButton::DrawPass(const char* text, int32_t x, int32_t y, int32_t tw, int left, int right)
{
    // left and right are indexes into decorations, with -1 for no mark. The left mark ends where
    // the text starts and the right one starts at x + tw, so marks never move the caption. The
    // caller has already checked the canvas and filled decorationWidths.
    YCanvas* canvas = Canvas();
    canvas->DrawText(text, x, y, -1);
    if (left >= 0 && decorations[left])
        canvas->DrawText(decorations[left], x - decorationWidths[left], y, -1);
    if (right >= 0 && decorations[right])
        canvas->DrawText(decorations[right], x + tw, y, -1);
}

int32_t YTextButton::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    // The shadow is drawn first, so its font is the one pushed; a shadowFont of -1 means no shadow
    // and pushes the main font at once.
    const int32_t pushedFont = shadowFont == -1 ? font : shadowFont;
    bool pushed = true;
    if (fontSet && colorSet)
        canvas->PushFontColor(pushedFont, color);
    else if (fontSet)
        canvas->PushFont(pushedFont);
    else if (colorSet)
        canvas->PushColor(color);
    else
        pushed = false;
    if (pushed && value != 0.0f)
        canvas->SetFontSpacing(value, 0);

    // The margin is the widest of the four marks, whichever are shown now. Widths of 6, 6, 9 and 9
    // give 9, so a side-aligned caption stays in place when its marks change.
    decorationMargin = 0;
    for (int i = 0; i < 4; ++i) {
        int32_t w = 0, h = 0;
        if (decorations[i] && canvas->MeasureTextFit(decorations[i], &w, &h, -1))
            decorationHeight = h;
        decorationWidths[i] = w;
        if (w > decorationMargin)
            decorationMargin = w;
    }

    const bool showAlt = toggled && altCaption[0];
    const char* text = showAlt ? altCaption : caption;
    const YSize ts = showAlt ? altCaptionSize : captionSize;
    int left = -1, right = -1;
    // A state other than kNormal takes precedence over the toggled marks. The toggled marks appear
    // only when there is no alternative caption to show the toggled look.
    if (state != kNormal) {
        left = 2;
        right = 3;
    } else if (toggled && !showAlt) {
        left = 0;
        right = 1;
    }

    const int32_t m = decorationMargin;
    int32_t x = 0, y = 0;
    bool known = true;
    switch (align) {
    case 0:
        // With a width of 100 and a text of 40 the caption starts 30 pixels from the left edge;
        // the margin plays no part when centring.
        x = rect.left + (size.w - ts.w) / 2;
        y = rect.top + (size.h - ts.h) / 2;
        break;
    case 1:
        x = rect.left + m;
        y = rect.top + (size.h - ts.h) / 2;
        break;
    case 2:
        x = rect.right - m - ts.w;
        y = rect.top + (size.h - ts.h) / 2;
        break;
    case 8:
        x = rect.left + (size.w - ts.w) / 2;
        y = rect.top;
        break;
    case 9:
        x = rect.left + m;
        y = rect.top;
        break;
    case 10:
        x = rect.right - m - ts.w;
        y = rect.top;
        break;
    default:
        // Other alignment values draw no text, but the pushed state is still popped below.
        known = false;
        break;
    }
    if (known) {
        bool shadowRan = false;
        if (fontSet && shadowFont != -1) {
            DrawPass(text, x + shadowOffset.x, y + shadowOffset.y, ts.w, left, right);
            canvas->SelectFont(font);
            shadowRan = true;
        }
        // Outside kNormal the text moves toward its shadow. With the default offsets and a caption
        // at (50, 20), the shadow lies at (53, 24) and the text at (52, 23). Without a shadow pass
        // the text stays at (50, 20).
        if (state != kNormal && shadowRan)
            DrawPass(text, x + pressedOffset.x, y + pressedOffset.y, ts.w, left, right);
        else
            DrawPass(text, x, y, ts.w, left, right);
    }
    if (pushed)
        canvas->PopTextState();
    return 1;
}
