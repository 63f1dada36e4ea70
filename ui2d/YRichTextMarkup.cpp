/*
 * Reads begin and end tags and applies them to a running text state, which the caller sets before
 * the first tag and reads between words. Opening a tag pushes a record of the values it replaces;
 * closing one finds its record and puts them back. Font and font spacing changes go to the canvas
 * in either pass, because they alter how words measure, while a colour tag reaches it only when
 * drawing.
 */
#include "ui2d/YRichTextMarkup.h"

#include <cstddef>
#include <cstring>

#include "ui2d/RichText.h"
#include "ui2d/YCanvas.h"

using namespace RichText;

namespace {

// Folds only p, so word must be given in lower case. The end of p's string differs from every
// character of word and stops the scan there.
bool StartsNoCase(const char* p, const char* word)
{
    for (; *word; ++p, ++word) {
        const unsigned char a = static_cast<unsigned char>(*p), b = static_cast<unsigned char>(*word);
        const unsigned char la = a >= 'A' && a <= 'Z' ? static_cast<unsigned char>(a + 32) : a;
        if (la != b)
            return false;
    }
    return true;
}

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Expects three numbers, each led by a comma. Values above 255 are cut: 300, 0 and 16 give
// 0xFF0010. On failure *rgb is untouched, but p stays where reading stopped.
bool ReadRgb(const char*& p, uint32_t* rgb)
{
    int32_t c[3];
    for (int i = 0; i < 3; ++i)
        if (!Expect(p, ',') || !ReadInt(p, &c[i]))
            return false;
    *rgb = uint32_t(Clamp255(c[0])) << 16 | uint32_t(Clamp255(c[1])) << 8 | uint32_t(Clamp255(c[2]));
    return true;
}

/// The canvas packs blue low and red high as well; our colours are red << 16.
uint32_t FromCanvas(const uint8_t* bgr) { return uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0]; }

}  // namespace

void YRichTextMarkup::SetFontColor(uint32_t rgb, int32_t font)
{
    if (m_canvas)
        m_canvas->SetFontColorPacked(rgb, font);
}

int32_t YRichTextMarkup::ParseTag(const char*& p, int32_t drawing)
{
    const char* first = p;
    // Moves on even for an unknown tag, so a caller's loop cannot stall here.
    ++p;
    if (StartsNoCase(p, "begin(")) {
        p += 6;
        return Open(p, drawing);
    }
    if (*first == '/' && StartsNoCase(first, "/b(")) {
        // The short form is matched from its slash, so its three characters are counted from first
        // rather than p.
        p = first + 3;
        return Open(p, drawing);
    }
    if (StartsNoCase(p, "end(")) {
        p += 4;
        return Close(p, drawing);
    }
    if (*first == '/' && StartsNoCase(first, "/e(")) {
        p = first + 3;
        return Close(p, drawing);
    }
    return 0;
}

int32_t YRichTextMarkup::Open(const char*& p, int32_t drawing)
{
    SkipBlanks(p);
    int32_t n = 0;
    const char* name = ReadToken(p, &n);
    const int32_t id = LookupAttribute(name, n);
    YRichTextAttr rec;
    switch (id) {
    case kAttrColor:
    case kAttrRgb: {
        uint32_t rgb = 0;
        // Values are read before anything is changed, so a return here leaves state and stack as
        // they were.
        if (id == kAttrColor ? !(Expect(p, ',') && ReadColorName(p, &rgb)) : !ReadRgb(p, &rgb))
            return 0;
        rec.id = kAttrColor;
        rec.colour = state.textColor;
        // Kept so that Close recolours this font, even if another is selected by then.
        rec.word = state.font;
        if (drawing && rgb != state.textColor)
            SetFontColor(rgb, state.font);
        state.textColor = rgb;
        break;
    }
    case kAttrLineSpacing:
    case kAttrParSpacing:
    case kAttrFontSpacing: {
        float v = 0.0f;
        if (!Expect(p, ',') || !ReadFloat(p, &v))
            return 0;
        rec.id = id;
        float& field = id == kAttrLineSpacing  ? state.lineSpacing
                       : id == kAttrParSpacing ? state.parSpacing
                                               : state.fontSpacing;
        rec.number = field;
        field = v;
        if (id == kAttrFontSpacing && m_canvas)
            m_canvas->SetFontSpacing(v, 0);
        break;
    }
    case kAttrBackColor:
    case kAttrBackRgb: {
        uint32_t rgb = 0;
        int32_t unused = 0;
        // The last number must be there, though its value is not used: the box gets alpha 255.
        if (id == kAttrBackColor) {
            if (!Expect(p, ',') || !ReadColorName(p, &rgb) || !Expect(p, ',') || !ReadInt(p, &unused))
                return 0;
        } else if (!ReadRgb(p, &rgb) || !Expect(p, ',') || !ReadInt(p, &unused)) {
            return 0;
        }
        rec.id = kAttrBackColor;
        rec.colour = state.backColor;
        rec.word = state.backAlpha;
        state.backColor = rgb;
        state.backAlpha = 255;
        break;
    }
    case kAttrFont: {
        int32_t font = 0;
        if (Expect(p, ',')) {
            SkipBlanks(p);
            int32_t len = 0;
            const char* t = ReadToken(p, &len);
            char fontName[32];
            // Leaves room for the terminator; a 40-character name is looked up by its first 31.
            const size_t keep = size_t(len < 31 ? len : 31);
            std::memcpy(fontName, t, keep);
            fontName[keep] = 0;
            font = m_canvas ? m_canvas->FindFontByName(fontName) : 0;
        }
        if (!font) {
            Expect(p, ')');  // nothing of the tag remains as text
            return 0;
        }
        rec.id = kAttrFont;
        rec.word = state.font;
        state.font = font;
        if (m_canvas) {
            m_canvas->SelectFont(font);
            uint8_t own[4] = {0, 0, 0, 0};
            // Read before SetFontColor below overwrites it, so that Close can put the font's
            // earlier colour back.
            m_canvas->GetFontColor(own, font);
            rec.colour = FromCanvas(own);
        }
        SetFontColor(state.textColor, font);
        break;
    }
    case kAttrUnderline: {
        float offset = 0.0f;
        int32_t count = 0;
        if (!Expect(p, ',') || !ReadFloat(p, &offset) || !Expect(p, ',') || !ReadInt(p, &count))
            return 0;
        rec.id = kAttrUnderline;
        rec.number = state.underlineOffset;
        rec.word = state.underlineCount;
        state.underlineOn = 1;
        state.underlineOffset = offset;
        state.underlineCount = count;
        break;
    }
    case kAttrAlign: {
        int32_t align = 0;
        if (!Expect(p, ',') || !ReadAlign(p, &align))
            return 0;
        rec.id = kAttrAlign;
        rec.align = state.align;
        state.align = align;
        break;
    }
    default:
        return 0;
    }
    m_stack.push_back(rec);
    // The record is pushed by now: a tag without its closing bracket takes effect although the
    // answer is 0.
    return Expect(p, ')') ? 1 : 0;
}

int32_t YRichTextMarkup::Close(const char*& p, int32_t drawing)
{
    SkipBlanks(p);
    int32_t n = 0;
    const char* name = ReadToken(p, &n);
    int32_t id = LookupAttribute(name, n);
    if (id == kAttrNone || !Expect(p, ')'))
        return 0;
    // Open files both spellings under one id, so either name closes either.
    if (id == kAttrRgb)
        id = kAttrColor;
    if (id == kAttrBackRgb)
        id = kAttrBackColor;
    // Searches from the newest record and takes out just that one, so tags may overlap: after a
    // colour and then a font, closing the colour removes the first record and leaves the font's in
    // place.
    size_t i = m_stack.size();
    while (i > 0 && m_stack[i - 1].id != id)
        --i;
    if (i == 0)
        return 0;
    const YRichTextAttr rec = m_stack[i - 1];
    m_stack.erase(m_stack.begin() + static_cast<std::ptrdiff_t>(i - 1));
    switch (id) {
    case kAttrColor:
        state.textColor = rec.colour;
        if (drawing)
            SetFontColor(rec.colour, rec.word);
        break;
    case kAttrLineSpacing:
        state.lineSpacing = rec.number;
        break;
    case kAttrParSpacing:
        state.parSpacing = rec.number;
        break;
    case kAttrFontSpacing:
        state.fontSpacing = rec.number;
        if (m_canvas)
            m_canvas->SetFontSpacing(rec.number, 0);
        break;
    case kAttrBackColor:
        state.backColor = rec.colour;
        state.backAlpha = rec.word;
        break;
    case kAttrFont:
        // Must come before state.font changes, as it recolours the font being left. The font
        // returned to then takes the current text colour, which may have changed since the tag was
        // opened.
        SetFontColor(rec.colour, state.font);
        state.font = rec.word;
        if (m_canvas)
            m_canvas->SelectFont(state.font);
        SetFontColor(state.textColor, state.font);
        break;
    case kAttrUnderline:
        state.underlineOn = 0;
        state.underlineOffset = rec.number;
        state.underlineCount = rec.word;
        break;
    case kAttrAlign:
        state.align = rec.align;
        break;
    default:
        break;
    }
    return 1;
}
