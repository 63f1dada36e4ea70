/*
 * Flows marked-up text into lines and paints it. Changes of text, font, alignment or spacing mark
 * the layout stale; the next Draw then runs LayoutPass, which fills the line records, and DrawPass
 * reads the same text again, using those records to know where each line ends and how much room it
 * has left. The records point into the markup string, so they are cleared whenever that string is
 * replaced.
 */
#include "ui2d/YRichTextBox.h"

#include <algorithm>
#include <cmath>

#include "core/YLog.h"
#include "core/YStr.h"
#include "ui2d/RichText.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YWidgetHost.h"

namespace {

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// The negated tests also catch NaN, which fails every ordered comparison and so gives INT32_MIN.
// Casting a float outside the int32 range is undefined, hence the bounds; 2147483648.0f is 2^31
// exactly.
int32_t CeilToInt(float v)
{
    const float c = std::ceil(v);
    if (!(c > -2147483648.0f))
        return INT32_MIN;
    if (!(c < 2147483648.0f))
        return INT32_MAX;
    return static_cast<int32_t>(c);
}

/// a + b, saturated at the int32 range.
int32_t AddSat(int32_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

int32_t ToInt(float v)
{
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (!(v < 2147483648.0f))
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace

YRichTextBox::YRichTextBox(YWidgetHost* a) : YWidget(a) { state.font = 1; }

YRichTextBox::~YRichTextBox() { FreeOwnedString(&markup); }

void YRichTextBox::SetRect(const YRect* r)
{
    YWidget::SetRect(r);
    layoutRect = *r;
}

void YRichTextBox::SetFocus(int32_t flag)
{
    YWidget::SetFocus(flag);
    Invalidate();
}

int32_t YRichTextBox::SetText(const char* text)
{
    lines.clear();
    // Copied before the old string is freed, so text may point into the current markup.
    char* copy = StrDup(text ? text : "");
    FreeOwnedString(&markup);
    markup = copy;
    layoutValid = 0;
    return 1;
}

int32_t YRichTextBox::SetFont(int32_t font, int32_t, int32_t, int32_t)
{
    lines.clear();
    state.font = font;
    layoutValid = 0;
    return 0;
}

void YRichTextBox::SetAlign(int32_t a)
{
    state.align = a;
    layoutValid = 0;
}

void YRichTextBox::SetSpacing(float s)
{
    state.lineSpacing = s;
    layoutValid = 0;
}

void YRichTextBox::SetValue(float v)
{
    state.fontSpacing = v;
    layoutValid = 0;
}

int32_t YRichTextBox::GetValueInt() { return CeilToInt(state.fontSpacing + 0.5f); }
float YRichTextBox::GetValue() { return state.fontSpacing; }
int32_t YRichTextBox::GetTypeId() { return kWidgetRichTextBox; }
bool YRichTextBox::IsKindOf(int32_t typeId) { return typeId == kWidgetRichTextBox || YWidget::IsKindOf(typeId); }

int32_t YRichTextBox::OnKeyDown(int32_t key, int32_t)
{
    if (!visible || !layoutValid)
        return 0;
    return key == 33 || key == 34 || key == 35 || key == 36 || key == 38 || key == 40 ? 1 : 0;
}

// Margins wider than the box collapse the area to zero size instead of turning it inside out: with
// rect 0 to 1 and margin 1, left is 1 and right goes from 0 back to 1.
void YRichTextBox::ComputeLayoutRect()
{
    layoutRect = {rect.left + margin, rect.top + margin, rect.right - margin, rect.bottom - margin};
    if (layoutRect.right < layoutRect.left)
        layoutRect.right = layoutRect.left;
    if (layoutRect.bottom < layoutRect.top)
        layoutRect.bottom = layoutRect.top;
}

int32_t YRichTextBox::Layout()
{
    YCanvas* canvas = Canvas();
    lines.clear();
    if (canvas) {
        YRichTextMarkup m(canvas);
        // Tags change only this copy, so the defaults hold for the next pass.
        m.state = state;
        canvas->PushFontSpacing(state.font, state.textColor, state.fontSpacing);
        LayoutPass(*canvas, m);
        canvas->PopTextState();
    }
    Invalidate();
    return 1;
}

int32_t YRichTextBox::GetTextBounds(YRect* out)
{
    Layout();
    *out = textBounds;
    return 1;
}

int32_t YRichTextBox::Draw()
{
    if (!visible)
        return 0;
    if (!layoutValid)
        Layout();
    YCanvas* canvas = Canvas();
    if (!canvas)
        return 1;
    YRichTextMarkup m(canvas);
    m.state = state;
    canvas->PushFontSpacing(state.font, state.textColor, state.fontSpacing);
    DrawPass(*canvas, m);
    canvas->SetGlobalAlpha(255);
    canvas->PopTextState();
    return 1;
}

void YRichTextBox::LayoutPass(YCanvas& canvas, YRichTextMarkup& m)
{
    const char* p = Text();
    ComputeLayoutRect();
    // With a default font that no bank holds, every word measures 0.
    const bool fontKnown = canvas.FontRecord(state.font) != nullptr;
    const float available = static_cast<float>(layoutRect.right - layoutRect.left);
    float x = 0.0f, lineHeight = 0.0f, widest = 0.0f, y = 0.0f;
    int32_t k = 0;
    bool lineStart = true;
    bool full = false;
    lines.push_back({});
    lines.back().start = p;

    // Closes the line being filled and opens the next one at the new y. The blank's height counts
    // too, which gives a line without words its height. cur must be filled before push_back, which
    // can move the records.
    auto finish = [&](float slack) {
        float sw = 0.0f, sh = 0.0f;
        if (fontKnown)
            canvas.MeasureCharRaw(' ', &sw, &sh);
        lineHeight = std::max(lineHeight, sh);
        y += m.state.lineSpacing + lineHeight;
        YRichTextLine& cur = lines.back();
        // Three counted words leave two gaps; a line without words gets -1, which DrawPass passes
        // over by its gaps > 0 test.
        cur.gaps = k - 1;
        cur.slack = slack;
        cur.height = lineHeight;
        cur.end = p;
        cur.lineSpacing = m.state.lineSpacing;
        cur.align = m.state.align;
        YRichTextLine next;
        next.y = y;
        next.start = p;
        lines.push_back(next);
        x = 0.0f;
        k = 0;
        lineHeight = 0.0f;
        if (lines.size() >= kMaxRecords) {
            full = true;
            if (!m_cutLogged) {
                m_cutLogged = true;
                YLog("ui2d", "rich text: layout ends at %zu lines", kMaxRecords - 1);
            }
        }
    };

    while (!full) {
        const char* blanks = p;
        while (IsSpaceOrTab(*p))
            ++p;
        if (*p == '\n') {
            ++p;
            // Added ahead of finish, so the space lands below this line: with parSpacing 4,
            // lineSpacing 2 and height 16 the next line starts 22 lower.
            y += m.state.parSpacing;
            finish(m.state.align == 3 ? 0.0f : available - x);
            lineStart = true;
            continue;
        }
        const bool atEnd = *p == 0;
        if (atEnd && (p == blanks || lineStart))
            break;  // no blanks before the end: no extra word
        bool glued = false;
        if (*p == '~') {
            glued = true;
            ++p;
        }
        const char* wordPos = p;
        RichText::Word word;
        word.start = p;
        if (*p) {
            word = RichText::NextWord(p);
            if (word.isTag) {
                m.ParseTag(p, 0);
                continue;
            }
        }
        int32_t wi = 0, hi = 0;
        if (word.length > 0 && fontKnown)
            canvas.MeasureTextFit(word.start, &wi, &hi, word.length);
        float w = static_cast<float>(wi);
        lineHeight = std::max(lineHeight, static_cast<float>(hi));
        const float remaining = available - x;
        // The blank before a word is charged to that word. With k at 0 there is no counted word
        // before it on the line, so nothing is added; glued and escaped words pay nothing either.
        if (k > 0 && !glued && !word.escaped && fontKnown) {
            int32_t sw = 0, sh = 0;
            canvas.MeasureChar(' ', &sw, &sh);
            w += static_cast<float>(sw);
        }
        // An exact fit breaks too: with 100 available and x at 60, a word of 40 moves down. The
        // first word on a line is taken whatever its width; otherwise one wider than the box would
        // break again and again.
        if (!lineStart && w >= remaining) {
            // Goes back so the word is read and measured again on the new line, there without its
            // leading blank.
            p = word.escaped ? wordPos : word.start;
            finish(remaining);
            lineStart = true;
            continue;
        }
        if (word.spaceAfter)
            ++k;
        x += w;
        widest = std::max(widest, x);
        lineStart = false;
        if (atEnd || !*p)
            break;
    }
    // When full, the last record is already in place and another line would pass the limit.
    if (!full)
        finish(m.state.align == 3 ? 0.0f : available - x);
    // The record opened after the last finished line stays, empty.
    textBounds = {layoutRect.left, layoutRect.top, AddSat(layoutRect.left, CeilToInt(widest)),
                  AddSat(layoutRect.top, CeilToInt(y))};
    layoutValid = 1;
}

void YRichTextBox::DrawPass(YCanvas& canvas, YRichTextMarkup& m)
{
    if (app)
        app->BindAnimatedTexture(0, 0, 1.0f);
    if (lines.size() < 2 || !canvas.FontRecord(state.font))
        return;  // no finished line, or a default font that no bank holds
    const size_t finished = lines.size() - 1;
    const char* p = Text();
    ComputeLayoutRect();
    size_t index = 0;
    float x = 0.0f, total = 0.0f, prevEnd = 0.0f;
    int32_t k = 0;
    bool prevUnder = false, prevBack = false;
    float lineTop = static_cast<float>(layoutRect.top) + lines[0].y;
    bool visibleLine = lineTop + lines[0].height > static_cast<float>(layoutRect.top);

    // Steps to the line that holds p; false when the pass ends.
    auto track = [&]() {
        // end is where the layout stopped, which for a wrapped line is the start of the next word.
        // A position equal to it therefore does not step on yet.
        while (lines[index].end && p > lines[index].end) {
            if (index + 1 >= finished)
                return false;
            ++index;
            x = 0.0f;
            k = 0;
            total = 0.0f;
            prevUnder = false;
            prevBack = false;
            lineTop = static_cast<float>(layoutRect.top) + lines[index].y;
            if (lineTop > static_cast<float>(layoutRect.bottom))
                return false;
            visibleLine = lineTop + lines[index].height > static_cast<float>(layoutRect.top);
        }
        return true;
    };

    while (*p) {
        while (IsSpaceOrTab(*p))
            ++p;
        if (*p == '\n') {
            ++p;
            continue;
        }
        if (!track())
            return;
        if (!*p)
            break;
        bool glued = false;
        if (*p == '~') {
            glued = true;
            ++p;
        }
        if (!*p)
            break;
        const RichText::Word word = RichText::NextWord(p);
        if (word.isTag) {
            m.ParseTag(p, 1);
            continue;
        }
        // Asked again now that p is past the word. If a line ends at offset 12 and the next word
        // spans 12 to 17, the first call stays at 12 and this one, at 17, steps on.
        if (!track())
            return;
        // Only words are skipped; tags above the visible part have been parsed already, so colours
        // and fonts are right further down.
        if (!visibleLine)
            continue;
        const YRichTextLine& line = lines[index];
        int32_t wi = 0, hi = 0;
        if (word.length > 0)
            canvas.MeasureTextFit(word.start, &wi, &hi, word.length);
        const float w = static_cast<float>(wi), h = static_cast<float>(hi);
        const float top = lineTop + (line.height - h) * 0.5f;
        const int32_t align = m.state.align;
        if (k == 0) {
            // Slack is applied once, ahead of the first word: all of it puts the line against the
            // right edge, half centres it.
            if (align == 1)
                x += line.slack;
            else if (align == 2)
                x += line.slack * 0.5f;
        } else if (!glued && !word.escaped) {
            float sw = 0.0f, sh = 0.0f;
            canvas.MeasureCharRaw(' ', &sw, &sh);
            x += sw;
            if (align == 3 && line.gaps > 0) {
                // Works from the total due so far and adds only what is still missing, so rounding
                // does not pile up: with slack 10 and 4 gaps the totals are 2.5, 5, 7.5 and 10.
                const float upto = static_cast<float>(k) * line.slack / static_cast<float>(line.gaps);
                x += upto - total;
                total = upto;
            }
        }
        const float end = x + w;
        const float left = static_cast<float>(layoutRect.left);
        if (m.state.backAlpha > 0) {
            canvas.SetGlobalAlpha(m.state.backAlpha);
            canvas.SetColor(m.state.backColor);
            canvas.FillRect(ToInt(static_cast<float>(rect.left) + (prevBack ? prevEnd : x)), ToInt(top),
                            ToInt(left + end), ToInt(top + h));
        }
        if (m.state.underlineOn && m.state.underlineCount > 0) {
            // The underline's rows, at most 64, in one filled rectangle.
            const int32_t y0 = ToInt(top + h + m.state.underlineOffset);
            canvas.SetGlobalAlpha(255);
            canvas.SetColor(m.state.textColor);
            // Starts at the previous word's end if that was underlined, so the rule also spans the
            // blank between them.
            canvas.FillRect(ToInt(left + (prevUnder ? prevEnd : x)), y0, AddSat(ToInt(left + end), 1),
                            AddSat(y0, std::min<int32_t>(m.state.underlineCount, 64)));
        }
        if (word.length > 0)
            canvas.DrawTextF(word.start, left + x, top, word.length);
        ++k;
        x = end;
        prevEnd = end;
        prevUnder = m.state.underlineOn != 0;
        prevBack = m.state.backAlpha > 0;
    }
}
