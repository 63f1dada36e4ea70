/*
 * Draws a captioned arrow and turns mouse events into a command. The field state links the two
 * sides: the mouse handlers set it to 0 (pointer away), 1 (over) or 2 (pressed), and Draw turns it
 * into the caption's colour. The widget owns its caption and both extra texts as heap copies,
 * replaced by the setters and freed in the destructor.
 */
#include "ui2d/YScrollArrow.h"

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YWidgetHost.h"

YScrollArrow::YScrollArrow(YWidgetHost* a, int32_t dir, int32_t x, int32_t y, const char* text, int32_t cmd)
    : YWidget(a), direction(dir), command(cmd), originX(x), originY(y)
{
    SetPixmap(ArrowPixmap());
    // The size is read after SetPixmap, then carried over to the rectangle at x, y.
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    rect = YRect{x, y, x + w, y + h};
    SetCaption(text);
    enabled = 1;
}

YScrollArrow::~YScrollArrow()
{
    FreeOwnedString(&caption);
    FreeOwnedString(&extraA);
    FreeOwnedString(&extraB);
}

int32_t YScrollArrow::GetTypeId() { return kWidgetScrollArrow; }
bool YScrollArrow::IsKindOf(int32_t typeId) { return typeId == kWidgetScrollArrow || YWidget::IsKindOf(typeId); }

uint8_t YScrollArrow::UpperCase(uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c - 'a' + 'A');
    // Each pair is small letter, capital: 0xB9 becomes 0xA5. A byte found neither here nor in a-z
    // is returned unchanged.
    static const uint8_t kPairs[9][2] = {{0xB9, 0xA5}, {0xE6, 0xC6}, {0xEA, 0xCA}, {0xB3, 0xA3}, {0xF1, 0xD1},
                                         {0xF3, 0xD3}, {0x9C, 0x8C}, {0x9F, 0x8F}, {0xBF, 0xAF}};
    for (const auto& p : kPairs)
        if (c == p[0])
            return p[1];
    return c;
}

void YScrollArrow::SetCaption(const char* text)
{
    FreeOwnedString(&caption);
    // Null becomes an empty string, so the loop below and Draw can use caption without a null
    // test.
    caption = StrDup(text ? text : "");
    for (char* p = caption; *p; ++p)
        *p = static_cast<char>(UpperCase(static_cast<uint8_t>(*p)));
}

void YScrollArrow::SetExtraTexts(const char* a, const char* b)
{
    // Both copies are made before the old texts are freed, so the current extraA or extraB may be
    // passed back in.
    char* ca = a ? StrDup(a) : nullptr;
    char* cb = b ? StrDup(b) : nullptr;
    FreeOwnedString(&extraA);
    FreeOwnedString(&extraB);
    extraA = ca;
    extraB = cb;
}

int32_t YScrollArrow::Draw()
{
    YCanvas* canvas = Canvas();
    if (!visible || !canvas)
        return 1;
    const uint32_t colour = app ? app->MenuButtonColor(locked ? 2 : state) : 0xFFFFFF;
    canvas->DrawPixmapAt(ArrowPixmap(), rect.left, rect.top + 5, 0, 0);
    // The font must be set before MeasureText, as the width depends on it; PopTextState undoes the
    // push.
    canvas->PushFontColor(321, colour);
    int32_t m[2] = {0, 0};
    canvas->MeasureText(caption, m);
    // Centres the caption: with left 100, right 200 and a width of 40 it starts at 100 + 60 / 2 =
    // 130. A caption wider than the arrow starts left of it.
    canvas->DrawText(caption, static_cast<int32_t>(rect.left + (int64_t(rect.right) - m[0] - rect.left) / 2),
                     rect.top + 4, -1);
    canvas->PopTextState();
    return 1;
}

int32_t YScrollArrow::OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    if (!Active())
        return 0;
    if (rect.ContainsPoint(x, y)) {
        state = PrimaryDown(pointer, event) ? 2 : 1;
        *handled = 1;
    } else {
        state = 0;
    }
    return 0;
}

int32_t YScrollArrow::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    if (!Active())
        return 0;
    if (*handled || !rect.ContainsPoint(x, y)) {
        // Drops the pressed look when the button event lies outside or was already handled
        // elsewhere.
        state = 0;
        return 0;
    }
    if (PrimaryDown(pointer, event)) {
        state = 2;
        *handled = 1;
        return 0;
    }
    PlayClick();
    Post(static_cast<uint32_t>(command));
    state = 1;
    Post(kEventPlaneChanged);
    return 0;
}

int32_t YScrollArrow::OnMouseOther(YMousePointer*, const YEvent*, float, float, int32_t*) { return 0; }
