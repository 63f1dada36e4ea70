// YCanvas: fonts, the text-state stack, text measurement and drawing.
//
// A font's glyphs are frames of its glyph Set; character c is Pixmap
// (first Pixmap + glyph index[c]) and advances advance[c] (0: skipped).
// Characters index the tables as unsigned bytes.

#include "ui2d/YCanvas.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/YBankFormat.h"
#include "core/YPixmap.h"

namespace {

// PushTextState carves its records from pages of this size, so a push allocates only when the free
// list is empty.
constexpr int32_t kTextPageRecords = 16;
// Stands in for a negative maxChars, so measuring and drawing stop there even in longer texts.
constexpr int32_t kMaxTextChars = 65535;

/// Rounds up, saturating at the int32 range (a NaN measures 0): spacings
/// and font heights come from configuration texts and banks.
int32_t Ceil(float v)
{
    const float c = std::ceil(v);
    // Written as a negated comparison so that NaN, for which every comparison is false, lands here
    // too. Converting a float outside the int32 range is undefined, hence both range tests before
    // the cast.
    if (!(c > -2147483648.0f))
        return std::isnan(c) ? 0 : INT32_MIN;
    if (!(c < 2147483648.0f))
        return INT32_MAX;
    return int32_t(c);
}

/// The format with the long modifiers of d, i, u, x, X, o and c removed,
/// so that "%ld" reads a 32-bit value.
std::string With32BitLongs(const char* format)
{
    // Copies the format and drops one l per conversion: "%-5ld" becomes "%-5d", while "%lld" stays
    // as it is because its second l is not in the list of conversions.
    std::string out;
    for (const char* p = format; *p; ++p) {
        out += *p;
        if (*p != '%')
            continue;
        ++p;
        // strchr also finds the terminating zero, so *p has to be tested first or the scan would
        // run past the end of the format.
        while (*p && std::strchr("-+ #0123456789.*", *p))
            out += *p++;
        if (*p == 'l' && p[1] && std::strchr("diuxXoc", p[1]))
            ++p;
        // A format ending inside a conversion stops here; the loop's ++p would otherwise step over
        // the terminator.
        if (!*p)
            break;
        // Copying the conversion character here also consumes the second % of "%%", which would
        // otherwise be taken as the start of a new conversion.
        out += *p;
    }
    return out;
}

}  // namespace

// ---- Fonts -------------------------------------------------------------------------

int32_t YCanvas::SelectFontGetShadow(int32_t n)
{
    if (!SelectFont(n))
        return 0;
    const YFontRecord* f = FontRecord(n);
    return f ? f->shadowFont : 0;
}

int32_t YCanvas::FindFontByName(const char* name) const
{
    if (!name)
        return 0;
    // One byte longer than a stored name and zeroed, so the text is terminated even when strncpy
    // fills all kNameSize bytes. Longer names are compared by their first kNameSize characters
    // only.
    char want[YFontRecord::kNameSize + 1] = {};
    std::strncpy(want, name, YFontRecord::kNameSize);
    for (int32_t i = 0; i < m_banks.count; ++i) {
        const YGraphicsBank* bank = m_banks[i];
        if (!bank->loaded)
            continue;
        for (size_t k = 0; k < bank->fonts.size(); ++k) {
            char have[YFontRecord::kNameSize + 1] = {};
            std::memcpy(have, bank->fonts[k].name, YFontRecord::kNameSize);
            // Case is ignored and the first match in bank order wins. Font numbers are one-based
            // within a bank: with fontBase 300, the font at index 19 is number 320. The result 0
            // is left to mean not found.
            if (strncasecmp(want, have, YFontRecord::kNameSize) == 0)
                return int32_t(int64_t(bank->header.fontBase) + 1 + int64_t(k));
        }
    }
    return 0;
}

int32_t YCanvas::SetFontColor(const uint8_t* colour, int32_t font)
{
    if (font == 0)
        font = m_currentFont;
    YFontRecord* rec = FontRecord(font);
    YFontState* state = FontState(font);
    if (!rec || !state)
        return 0;
    // The font state takes the colour before the glyph image is looked up, so it keeps the new
    // colour even when the call then returns 0.
    std::memcpy(state->colour, colour, 4);
    int32_t frame = 0;
    const uint8_t* image = nullptr;
    if (!GetFrameImages(rec->firstPixmap + 1, &frame, &image, nullptr) || !image)
        return 0;
    // Indexed glyphs are also coloured through their palette's tint, which has no alpha. The
    // pixmap at firstPixmap + 1 supplies the palette on behalf of the whole font.
    if ((GetLe16(image + kPixmapOffFlags) & kPixmapFormatBits) == kPixmapIndexed)
        if (YPaletteRecord* pal = GlyphPalette(rec->firstPixmap + 1, image))
            std::memcpy(pal->tint, colour, 3);
    return 1;
}

int32_t YCanvas::SetFontColorPacked(uint32_t rgb, int32_t font)
{
    // The lowest byte goes first: 0xFF8000 becomes {0, 128, 255, 255}, so red ends up at index 2.
    const uint8_t c[4] = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 255};
    return SetFontColor(c, font);
}

// Reads the tint that SetFontColor leaves in the palette, not the font state. Font 0 gives grey
// here instead of meaning the current font, an unknown font gives black, and glyphs without a
// palette give white. Three bytes are written, no alpha.
void YCanvas::GetFontColor(uint8_t* out, int32_t font) const
{
    if (font == 0) {
        out[0] = out[1] = out[2] = 128;
        return;
    }
    const YFontRecord* rec = FontRecord(font);
    if (!rec) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    out[0] = out[1] = out[2] = 255;
    int32_t frame = 0;
    const uint8_t* image = nullptr;
    if (GetFrameImages(rec->firstPixmap + 1, &frame, &image, nullptr) && image &&
        (GetLe16(image + kPixmapOffFlags) & kPixmapFormatBits) == kPixmapIndexed)
        if (const YPaletteRecord* pal = GlyphPalette(rec->firstPixmap + 1, image))
            std::memcpy(out, pal->tint, 3);
}

// The palette number in the image header is relative to a bank, so the bank that holds the pixmap
// has to be found first.
YPaletteRecord* YCanvas::GlyphPalette(int32_t pixmap, const uint8_t* image) const
{
    YGraphicsBank* bank = FindPixmap(pixmap, nullptr);
    return bank ? BankPalette(*bank, GetLe16(image + kPixmapOffPalette)) : nullptr;
}

int32_t YCanvas::SetFontSpacing(float spacing, int32_t font)
{
    YFontState* state = FontState(font ? font : m_currentFont);
    if (!state)
        return 0;
    state->spacing = spacing;
    return 1;
}

// ---- Text-state stack ----------------------------------------------------------------

void YCanvas::PushTextState(int32_t font, const uint32_t* rgb, const float* spacing)
{
    // A new page is threaded onto the free list through the same below link that later chains the
    // records in use; a record is on one of the two lists at a time.
    if (!m_textFree) {
        m_textPages.emplace_back(new YTextState[kTextPageRecords]);
        YTextState* page = m_textPages.back().get();
        for (int32_t i = 0; i < kTextPageRecords; ++i) {
            page[i].below = m_textFree;
            m_textFree = &page[i];
        }
    }
    YTextState* rec = m_textFree;
    m_textFree = rec->below;

    rec->previousFont = m_currentFont;
    // Font 0 stands for the current font. The asked number is kept so that the pop restores the
    // colour of the font that was recoloured, even if the switch below does not happen.
    rec->askedFont = font ? font : m_currentFont;
    if (const YFontState* s = FontState(rec->askedFont)) {
        std::memcpy(rec->colour, s->colour, 3);
        rec->spacing = s->spacing;
        rec->extraWidth = s->extraWidth;
    } else {
        GetFontColor(rec->colour, rec->askedFont);
        rec->spacing = rec->extraWidth = 0.0f;
    }
    // A font that no bank holds leaves the current font in place; the record is still pushed, so
    // every push needs its pop.
    if (font && FindFontBank(font))
        m_currentFont = font;
    if (rgb)
        SetFontColorPacked(*rgb, rec->askedFont);
    if (spacing)
        SetFontSpacing(*spacing, m_currentFont);
    rec->below = m_textTop;
    m_textTop = rec;
}

void YCanvas::PushFontSpacing(int32_t font, uint32_t rgb, float spacing) { PushTextState(font, &rgb, &spacing); }
void YCanvas::PushFontColor(int32_t font, uint32_t rgb) { PushTextState(font, &rgb, nullptr); }
void YCanvas::PushFont(int32_t font) { PushTextState(font, nullptr, nullptr); }
void YCanvas::PushColor(uint32_t rgb) { PushTextState(0, &rgb, nullptr); }

void YCanvas::PopTextState()
{
    YTextState* rec = m_textTop;
    if (!rec)
        return;
    m_textTop = rec->below;
    // Runs before the previous font is selected again, because the spacing and extra width belong
    // to the font that was current during the push.
    if (YFontState* s = FontState(m_currentFont)) {
        s->spacing = rec->spacing;
        s->extraWidth = rec->extraWidth;
    }
    // The record holds three colour bytes, so alpha comes back as 255.
    const uint8_t colour[4] = {rec->colour[0], rec->colour[1], rec->colour[2], 255};
    SetFontColor(colour, rec->askedFont);
    if (rec->previousFont && FindFontBank(rec->previousFont))
        m_currentFont = rec->previousFont;
    // The record returns to the free list for the next push; its memory stays with m_textPages.
    rec->below = m_textFree;
    m_textFree = rec;
}

int32_t YCanvas::TextStackDepth() const
{
    int32_t n = 0;
    for (const YTextState* r = m_textTop; r; r = r->below)
        ++n;
    return n;
}

// ---- Measurement -------------------------------------------------------------------------

int32_t YCanvas::MeasureTextRaw(const char* text, float* width, float* height, int32_t maxChars) const
{
    const YFontRecord* font = FontRecord(m_currentFont);
    const YFontState* state = FontState(m_currentFont);
    if (!font || !state || !text)
        return 0;
    const int32_t limit = maxChars < 0 ? kMaxTextChars : maxChars;
    // The current transform level adds its own offset to the font's spacing, so the same text can
    // measure differently under another transform.
    const float spacing = state->spacing + m_transforms[m_depth - 1].spacingOffset;
    float w = 0.0f;
    int32_t counted = 0;
    for (int32_t i = 0; i < limit && text[i]; ++i) {
        const uint8_t adv = font->advance[uint8_t(text[i])];
        if (!adv)
            continue;
        // Spacing goes between counted glyphs, not after the last one: advances 10, 0 and 8 with
        // spacing 2 give 10 + 2 + 8 = 20, the zero advance taking no spacing either.
        if (counted++)
            w += spacing;
        w += float(adv);
    }
    *width = w;
    *height = float(font->height);
    return 1;
}

// Replaces the last character's advance by the width of its pixmap, so the result reaches to the
// edge of the drawn image. A raw width of 18 whose last glyph advances 8 but is 11 wide becomes
// 21.
int32_t YCanvas::MeasureTextLastGlyph(const char* text, float* width, float* height, int32_t maxChars) const
{
    if (!MeasureTextRaw(text, width, height, maxChars))
        return 0;
    size_t len = std::strlen(text);
    if (maxChars >= 0 && size_t(maxChars) < len)
        len = size_t(maxChars);
    // Without this return an empty text, or maxChars 0, would read text[-1] below.
    if (len == 0) {
        *width = 0.0f;
        return 1;
    }
    const YFontRecord* font = FontRecord(m_currentFont);
    const uint8_t c = uint8_t(text[len - 1]);
    uint8_t header[24];
    // If the header cannot be read, the width stays the plain sum of advances and the call still
    // succeeds.
    if (GetPixmapHeader(header, 0, font->firstPixmap + font->glyphIndex[c], 0))
        *width += float(GetLe16(header + kPixmapOffWidth)) - float(font->advance[c]);
    return 1;
}

int32_t YCanvas::MeasureTextN(const char* text, int32_t* width, int32_t* height, int32_t maxChars) const
{
    float w = 0.0f, h = 0.0f;
    if (!MeasureTextLastGlyph(text, &w, &h, maxChars))
        return 0;
    *width = Ceil(w);
    *height = Ceil(h);
    return 1;
}

int32_t YCanvas::MeasureText(const char* text, int32_t* size) const
{
    return MeasureTextN(text, &size[0], &size[1], -1);
}

// Uses the raw sum of advances, so its width can differ from that of MeasureTextN when the last
// glyph's image is wider or narrower than its advance.
int32_t YCanvas::MeasureTextFit(const char* text, int32_t* width, int32_t* height, int32_t maxChars) const
{
    float w = 0.0f, h = 0.0f;
    if (!MeasureTextRaw(text, &w, &h, maxChars))
        return 0;
    *width = Ceil(w);
    *height = Ceil(h);
    return 1;
}

int32_t YCanvas::MeasureTextFitPair(const char* text, int32_t* size, int32_t maxChars) const
{
    return MeasureTextFit(text, &size[0], &size[1], maxChars);
}

// Unlike a one-character text, a single character here includes the spacing and the extra width:
// advance 10, spacing 2 and extra width 1 give 13.
int32_t YCanvas::MeasureCharRaw(int32_t c, float* width, float* height) const
{
    const YFontRecord* font = FontRecord(m_currentFont);
    const YFontState* state = FontState(m_currentFont);
    if (!font || !state)
        return 0;
    *width =
        state->spacing + m_transforms[m_depth - 1].spacingOffset + float(font->advance[uint8_t(c)]) + state->extraWidth;
    *height = float(font->height);
    return 1;
}

int32_t YCanvas::MeasureChar(int32_t c, int32_t* width, int32_t* height) const
{
    float w = 0.0f, h = 0.0f;
    if (!MeasureCharRaw(c, &w, &h))
        return 0;
    *width = Ceil(w);
    *height = Ceil(h);
    return 1;
}

// Measures the character as a text of length one, which leaves out the spacing and takes the
// pixmap's width instead of the advance.
int32_t YCanvas::MeasureCharText(int32_t c, int32_t* width, int32_t* height) const
{
    const char text[2] = {char(c), '\0'};
    return MeasureTextN(text, width, height, -1);
}

// ---- Drawing --------------------------------------------------------------------------------

int32_t YCanvas::DrawTextF(const char* text, float x, float y, int32_t maxChars)
{
    const YFontRecord* font = FontRecord(m_currentFont);
    const YFontState* state = FontState(m_currentFont);
    if (!font || !state || font->refCount == 0 || !text)
        return 0;
    const int32_t limit = maxChars < 0 ? kMaxTextChars : maxChars;
    const float spacing = state->spacing + Top().spacingOffset;
    // Outside renderer mode nothing is drawn, but the pen still moves by the same advances and
    // spacings, so callers that read it get the same position.
    if (m_mode != kModeRenderer) {
        bool first = true;
        for (int32_t i = 0; i < limit && text[i]; ++i) {
            const uint8_t adv = font->advance[uint8_t(text[i])];
            if (!adv)
                continue;
            if (!first)
                x += spacing;
            first = false;
            x += float(adv);
        }
        m_penX = x;
        m_penY = y;
        return 1;
    }
    if (m_useTransform)
        SendTransform();
    // The font colour is multiplied into the transform level only while the glyphs are drawn; the
    // copy is put back before either return below.
    float saved[4];
    std::memcpy(saved, Top().colour, sizeof saved);
    // The state's bytes run in the opposite order to the level's channels: 0xFF8000 is stored as
    // {0, 128, 255}, giving factors of 1, about 0.5 and 0 for red, green and blue.
    Top().colour[0] *= float(state->colour[2]) / 255.0f;
    Top().colour[1] *= float(state->colour[1]) / 255.0f;
    Top().colour[2] *= float(state->colour[0]) / 255.0f;
    Top().colour[3] *= float(state->colour[3]) / 255.0f;
    // An upper bound for the batch, since characters with advance 0 are counted here but not
    // drawn.
    const size_t len = strnlen(text, size_t(limit));
    BeginBatch(int32_t(len));
    bool drawn = false;
    int32_t result = 1;
    for (size_t i = 0; i < len; ++i) {
        const uint8_t c = uint8_t(text[i]);
        const uint8_t adv = font->advance[c];
        if (!adv)
            continue;
        if (drawn)
            x += spacing;
        // A glyph that fails ends the text, yet the batch is still closed and the colour restored.
        // The pen then keeps its old position.
        if (!DrawPixmapF(font->firstPixmap + font->glyphIndex[c], x, y, 0, 0)) {
            result = 0;
            break;
        }
        drawn = true;
        x += float(adv);
    }
    EndBatch();
    std::memcpy(Top().colour, saved, sizeof saved);
    if (!result)
        return 0;
    m_renderer->SetColorPacked(0xFFFFFFFFu);
    m_penX = x;
    m_penY = y;
    return 1;
}

int32_t YCanvas::DrawText(const char* text, int32_t x, int32_t y, int32_t maxChars)
{
    return DrawTextF(text, float(x), float(y), maxChars);
}

int32_t YCanvas::DrawTextV(float x, float y, const char* format, va_list args)
{
    if (!format)
        return 0;
    char buffer[kFormatBuffer];
    const std::string f = With32BitLongs(format);
    std::vsnprintf(buffer, sizeof buffer, f.c_str(), args);  // cut at 1023 characters
    return DrawTextF(buffer, x, y, -1);
}

int32_t YCanvas::DrawTextFormat(int32_t x, int32_t y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The result is held in a variable because va_end has to run before the function returns.
    const int32_t r = DrawTextV(float(x), float(y), format, args);
    va_end(args);
    return r;
}

int32_t YCanvas::DrawTextFormatF(float x, float y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t r = DrawTextV(x, y, format, args);
    va_end(args);
    return r;
}

int32_t YCanvas::DrawNumber(const DigitArray& digits, int32_t x, int32_t y, int32_t cellWidth, int32_t count,
                            int32_t font, uint32_t rgb, int32_t groupSeparators)
{
    // Keeps the index below within the digit array.
    if (count > DigitArray::kDigits)
        count = DigitArray::kDigits;
    PushFontColor(font, rgb);
    // Commas are drawn in the first pass and digits in the second, so digits lie over the commas.
    // Both passes skip leading zeros in the same way because any restarts in each.
    for (int pass = 0; pass < 2; ++pass) {
        bool any = false;
        for (int32_t i = count - 1; i >= 0; --i) {
            const int32_t d = digits.digits[i];
            // digits[0] is the rightmost digit. It is drawn even when zero, so the value 0 shows
            // as "0" instead of nothing.
            if (d == 0 && !any && i != 0)
                continue;
            const int32_t cell = x + (count - 1 - i) * cellWidth;
            if (pass == 0) {
                // A comma needs a digit already placed to its left: 1234 gets one before the 2 at
                // i = 2, while 123 gets none.
                if (groupSeparators && i % 3 == 2 && any) {
                    int32_t w = 0, h = 0;
                    MeasureChar(',', &w, &h);
                    // Centres the comma on the left edge of the cell: width 6 starts it at cell -
                    // 5 + 2, three pixels to the left.
                    DrawTextF(",", float(cell - (w + 4) / 2 + 2), float(y), 1);
                }
            } else {
                const char text[2] = {char('0' + (d < 0 ? 0 : d > 9 ? 9 : d)), '\0'};
                int32_t w = 0, h = 0;
                MeasureChar(text[0], &w, &h);
                DrawTextF(text, float(cell + (cellWidth - w) / 2), float(y), 1);
            }
            any = true;
        }
    }
    PopTextState();
    return 1;
}
