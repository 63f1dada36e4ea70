#include "tools/mkdata/banks/VectorFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/PlatCodePage.h"
#include "tools/mkdata/banks/BankArt.h"

namespace vfont {

namespace {

enum Mark {
    kNone,
    kAcute,
    kCaron,
    kRing,
    kDot,
    kOgonek,
    kCedilla,
    kBreve,
    kCircumflex,
    kDiaeresis,
    kDoubleAcute,
    kStroke,
    kApostrophe
};

/// Letters of the code page beyond ASCII: code point, base letter, mark.
struct Composite {
    uint32_t code;
    char base;
    Mark mark;
};

const Composite kComposites[] = {
    {0x0160, 'S', kCaron},
    {0x015A, 'S', kAcute},
    {0x0164, 'T', kCaron},
    {0x017D, 'Z', kCaron},
    {0x0179, 'Z', kAcute},
    {0x0161, 's', kCaron},
    {0x015B, 's', kAcute},
    {0x0165, 't', kApostrophe},
    {0x017E, 'z', kCaron},
    {0x017A, 'z', kAcute},
    {0x0141, 'L', kStroke},
    {0x0104, 'A', kOgonek},
    {0x015E, 'S', kCedilla},
    {0x017B, 'Z', kDot},
    {0x0142, 'l', kStroke},
    {0x0105, 'a', kOgonek},
    {0x015F, 's', kCedilla},
    {0x013D, 'L', kApostrophe},
    {0x013E, 'l', kApostrophe},
    {0x017C, 'z', kDot},
    {0x0154, 'R', kAcute},
    {0x00C1, 'A', kAcute},
    {0x00C2, 'A', kCircumflex},
    {0x0102, 'A', kBreve},
    {0x00C4, 'A', kDiaeresis},
    {0x0139, 'L', kAcute},
    {0x0106, 'C', kAcute},
    {0x00C7, 'C', kCedilla},
    {0x010C, 'C', kCaron},
    {0x00C9, 'E', kAcute},
    {0x0118, 'E', kOgonek},
    {0x00CB, 'E', kDiaeresis},
    {0x011A, 'E', kCaron},
    {0x00CD, 'I', kAcute},
    {0x00CE, 'I', kCircumflex},
    {0x010E, 'D', kCaron},
    {0x0110, 'D', kStroke},
    {0x0143, 'N', kAcute},
    {0x0147, 'N', kCaron},
    {0x00D3, 'O', kAcute},
    {0x00D4, 'O', kCircumflex},
    {0x0150, 'O', kDoubleAcute},
    {0x00D6, 'O', kDiaeresis},
    {0x0158, 'R', kCaron},
    {0x016E, 'U', kRing},
    {0x00DA, 'U', kAcute},
    {0x0170, 'U', kDoubleAcute},
    {0x00DC, 'U', kDiaeresis},
    {0x00DD, 'Y', kAcute},
    {0x0162, 'T', kCedilla},
    {0x0155, 'r', kAcute},
    {0x00E1, 'a', kAcute},
    {0x00E2, 'a', kCircumflex},
    {0x0103, 'a', kBreve},
    {0x00E4, 'a', kDiaeresis},
    {0x013A, 'l', kAcute},
    {0x0107, 'c', kAcute},
    {0x00E7, 'c', kCedilla},
    {0x010D, 'c', kCaron},
    {0x00E9, 'e', kAcute},
    {0x0119, 'e', kOgonek},
    {0x00EB, 'e', kDiaeresis},
    {0x011B, 'e', kCaron},
    {0x00ED, 'i', kAcute},
    {0x00EE, 'i', kCircumflex},
    {0x010F, 'd', kApostrophe},
    {0x0111, 'd', kStroke},
    {0x0144, 'n', kAcute},
    {0x0148, 'n', kCaron},
    {0x00F3, 'o', kAcute},
    {0x00F4, 'o', kCircumflex},
    {0x0151, 'o', kDoubleAcute},
    {0x00F6, 'o', kDiaeresis},
    {0x0159, 'r', kCaron},
    {0x016F, 'u', kRing},
    {0x00FA, 'u', kAcute},
    {0x0171, 'u', kDoubleAcute},
    {0x00FC, 'u', kDiaeresis},
    {0x00FD, 'y', kAcute},
    {0x0163, 't', kCedilla},
    // Spacing marks: the mark alone over a small letter's place.
    {0x02C7, '\0', kCaron},
    {0x02D8, '\0', kBreve},
    {0x02DB, '\0', kOgonek},
    {0x00B4, '\0', kAcute},
    {0x00A8, '\0', kDiaeresis},
    {0x00B8, '\0', kCedilla},
    {0x02DD, '\0', kDoubleAcute},
    {0x02D9, '\0', kDot},
};

/// Signs of our own in the 5 x 7 cell form (bit 4 the leftmost column).
struct Sign {
    uint32_t code;
    uint8_t rows[7];
};

const Sign kSigns[] = {
    {0x20AC, {0x07, 0x08, 0x1E, 0x08, 0x1E, 0x08, 0x07}},  // euro
    {0x201A, {0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x08}},  // low single quote
    {0x201E, {0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x14}},  // low double quote
    {0x2026, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x15}},  // ellipsis
    {0x2020, {0x04, 0x1F, 0x04, 0x04, 0x04, 0x04, 0x04}},  // dagger
    {0x2021, {0x04, 0x1F, 0x04, 0x04, 0x1F, 0x04, 0x04}},  // double dagger
    {0x2030, {0x19, 0x1A, 0x02, 0x04, 0x08, 0x0B, 0x13}},  // per mille
    {0x2039, {0x00, 0x02, 0x04, 0x08, 0x04, 0x02, 0x00}},  // single left angle
    {0x203A, {0x00, 0x08, 0x04, 0x02, 0x04, 0x08, 0x00}},  // single right angle
    {0x2018, {0x02, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00}},  // left single quote
    {0x2019, {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},  // right single quote
    {0x201C, {0x09, 0x12, 0x12, 0x00, 0x00, 0x00, 0x00}},  // left double quote
    {0x201D, {0x09, 0x09, 0x12, 0x00, 0x00, 0x00, 0x00}},  // right double quote
    {0x2022, {0x00, 0x00, 0x0E, 0x0E, 0x0E, 0x00, 0x00}},  // bullet
    {0x2013, {0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00}},  // en dash
    {0x2014, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},  // em dash
    {0x2122, {0x1D, 0x0B, 0x0B, 0x00, 0x00, 0x00, 0x00}},  // trade mark
    {0x00A4, {0x00, 0x11, 0x0E, 0x0A, 0x0E, 0x11, 0x00}},  // currency
    {0x00A6, {0x04, 0x04, 0x04, 0x00, 0x04, 0x04, 0x04}},  // broken bar
    {0x00A7, {0x0E, 0x10, 0x0E, 0x11, 0x0E, 0x01, 0x0E}},  // section
    {0x00A9, {0x0E, 0x11, 0x17, 0x19, 0x17, 0x11, 0x0E}},  // copyright
    {0x00AB, {0x00, 0x05, 0x0A, 0x14, 0x0A, 0x05, 0x00}},  // left guillemet
    {0x00AC, {0x00, 0x00, 0x1F, 0x01, 0x01, 0x00, 0x00}},  // not
    {0x00AD, {0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00}},  // soft hyphen
    {0x00AE, {0x0E, 0x11, 0x1D, 0x1B, 0x1D, 0x1B, 0x0E}},  // registered
    {0x00B0, {0x0C, 0x12, 0x12, 0x0C, 0x00, 0x00, 0x00}},  // degree
    {0x00B1, {0x04, 0x04, 0x1F, 0x04, 0x04, 0x00, 0x1F}},  // plus-minus
    {0x00B5, {0x00, 0x00, 0x11, 0x11, 0x13, 0x1D, 0x10}},  // micro
    {0x00B6, {0x0F, 0x1D, 0x1D, 0x0D, 0x05, 0x05, 0x05}},  // pilcrow
    {0x00B7, {0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00}},  // middle dot
    {0x00BB, {0x00, 0x14, 0x0A, 0x05, 0x0A, 0x14, 0x00}},  // right guillemet
    {0x00D7, {0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x00}},  // multiplication
    {0x00F7, {0x00, 0x04, 0x00, 0x1F, 0x00, 0x04, 0x00}},  // division
    {0x00DF, {0x0C, 0x12, 0x12, 0x1C, 0x12, 0x12, 0x1C}},  // sharp s
};

/// The small letters that reach below the baseline, in a 5 x 9 cell form:
/// rows 2 to 6 as the other small letters, rows 7 and 8 the descender.
struct Descender {
    char letter;
    uint8_t rows[9];
};

const Descender kDescenders[] = {
    {'g', {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'j', {0x02, 0x00, 0x06, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x11, 0x11, 0x1E, 0x10, 0x10}},
    {'q', {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x01}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
};

/// The cell rows of a letter or sign and their count: the descender form
/// of g, j, p, q and y, the built-in 5 x 7 font otherwise.
const uint8_t* LetterRows(int c, int* rowCount)
{
    for (const Descender& d : kDescenders)
        if (d.letter == c) {
            *rowCount = 9;
            return d.rows;
        }
    *rowCount = 7;
    return art::GlyphRows(c);
}

/// Strokes joining the lit cells of a 5-column form of rowCount rows:
/// neighbours across and down, and diagonals where no corner joins them
/// already; a lone cell is a dot. Cell (c, r) sits at (c + 0.5, r + 0.5).
void CellStrokes(const uint8_t* rows, int rowCount, bool dropTopRow, std::vector<Stroke>* out, int* minCol, int* maxCol)
{
    auto lit = [&](int c, int r) {
        if (c < 0 || c > 4 || r < 0 || r >= rowCount || (dropTopRow && r == 0))
            return false;
        return ((rows[r] >> (4 - c)) & 1) != 0;
    };
    *minCol = 5;
    *maxCol = -1;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < 5; ++c) {
            if (!lit(c, r))
                continue;
            *minCol = std::min(*minCol, c);
            *maxCol = std::max(*maxCol, c);
            const float x = float(c) + 0.5f, y = float(r) + 0.5f;
            bool joined = false;
            if (lit(c + 1, r)) {
                out->push_back({x, y, x + 1.0f, y});
                joined = true;
            }
            if (lit(c, r + 1)) {
                out->push_back({x, y, x, y + 1.0f});
                joined = true;
            }
            if (lit(c + 1, r + 1) && !lit(c + 1, r) && !lit(c, r + 1)) {
                out->push_back({x, y, x + 1.0f, y + 1.0f});
                joined = true;
            }
            if (lit(c - 1, r + 1) && !lit(c - 1, r) && !lit(c, r + 1)) {
                out->push_back({x, y, x - 1.0f, y + 1.0f});
                joined = true;
            }
            const bool joinedBefore = lit(c - 1, r) || lit(c, r - 1) ||
                                      (lit(c - 1, r - 1) && !lit(c - 1, r) && !lit(c, r - 1)) ||
                                      (lit(c + 1, r - 1) && !lit(c + 1, r) && !lit(c, r - 1));
            if (!joined && !joinedBefore)
                out->push_back({x, y, x, y});
        }
}

/// The strokes of a mark centred on column cx, over a letter whose top is
/// row top (0 capitals and tall letters, 2 small letters), or under the
/// baseline; right is the letter's right edge for the apostrophe form.
void MarkStrokes(Mark m, float cx, float top, float right, std::vector<Stroke>* out)
{
    const float y = top - 1.2f;  // the mark's baseline, above the letter
    switch (m) {
    case kAcute:
        out->push_back({cx - 0.4f, y, cx + 0.6f, y - 0.9f});
        break;
    case kCaron:
        out->push_back({cx - 1.0f, y - 0.8f, cx, y});
        out->push_back({cx, y, cx + 1.0f, y - 0.8f});
        break;
    case kCircumflex:
        out->push_back({cx - 1.0f, y, cx, y - 0.8f});
        out->push_back({cx, y - 0.8f, cx + 1.0f, y});
        break;
    case kBreve:
        out->push_back({cx - 1.0f, y - 0.8f, cx - 0.5f, y});
        out->push_back({cx - 0.5f, y, cx + 0.5f, y});
        out->push_back({cx + 0.5f, y, cx + 1.0f, y - 0.8f});
        break;
    case kRing:
        out->push_back({cx - 0.5f, y - 0.9f, cx + 0.5f, y - 0.9f});
        out->push_back({cx + 0.5f, y - 0.9f, cx + 0.5f, y});
        out->push_back({cx + 0.5f, y, cx - 0.5f, y});
        out->push_back({cx - 0.5f, y, cx - 0.5f, y - 0.9f});
        break;
    case kDot:
        out->push_back({cx, y - 0.4f, cx, y - 0.4f});
        break;
    case kDiaeresis:
        out->push_back({cx - 1.0f, y - 0.4f, cx - 1.0f, y - 0.4f});
        out->push_back({cx + 1.0f, y - 0.4f, cx + 1.0f, y - 0.4f});
        break;
    case kDoubleAcute:
        out->push_back({cx - 1.2f, y, cx - 0.4f, y - 0.9f});
        out->push_back({cx + 0.4f, y, cx + 1.2f, y - 0.9f});
        break;
    case kOgonek:
        out->push_back({right - 0.5f, 6.5f, right - 1.0f, 7.5f});
        out->push_back({right - 1.0f, 7.5f, right - 0.2f, 8.0f});
        break;
    case kCedilla:
        out->push_back({cx, 6.5f, cx + 0.6f, 7.4f});
        out->push_back({cx + 0.6f, 7.4f, cx - 0.4f, 8.0f});
        break;
    case kStroke:
        out->push_back({cx - 1.2f, 4.2f, cx + 0.8f, 2.6f});
        break;
    case kApostrophe:
        out->push_back({right + 0.8f, 0.0f, right + 0.5f, 1.2f});
        break;
    case kNone:
        break;
    }
}

const uint8_t* SignRows(uint32_t code)
{
    for (const Sign& s : kSigns)
        if (s.code == code)
            return s.rows;
    return nullptr;
}

bool TallLetter(char c) { return c < 'a' || std::strchr("bdfhklt", c) != nullptr; }

}  // namespace

bool Glyph(uint8_t byte, std::vector<Stroke>* strokes, float* width)
{
    strokes->clear();
    if (byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98)
        return false;
    const uint32_t code = plat::Cp1250ToUnicode(byte);
    if (code == 0x20 || code == 0xA0) {
        *width = 3.5f;
        return true;
    }
    const uint8_t* rows = nullptr;
    int rowCount = 7;
    Mark mark = kNone;
    char base = 0;
    bool dotless = false;
    if (code < 0x80) {
        rows = LetterRows(int(code), &rowCount);
    } else if ((rows = SignRows(code)) == nullptr) {
        for (const Composite& c : kComposites)
            if (c.code == code) {
                base = c.base;
                mark = c.mark;
                break;
            }
        if (!base && mark == kNone)
            return false;
        if (base) {
            rows = LetterRows(base, &rowCount);
            dotless = base == 'i' && mark != kStroke;  // the mark takes the dot's place
        }
    }
    int minCol = 0, maxCol = 2;
    if (rows) {
        CellStrokes(rows, rowCount, dotless, strokes, &minCol, &maxCol);
        if (maxCol < minCol)
            minCol = maxCol = 2;
    }
    // Shift the glyph to start half a unit from its left edge.
    const float shift = 0.5f - float(minCol);
    for (Stroke& s : *strokes) {
        s.x0 += shift;
        s.x1 += shift;
    }
    const float right = float(maxCol - minCol) + 1.0f + 0.5f;
    if (mark != kNone) {
        const float top = base && !TallLetter(base) ? 2.0f : (base ? 0.0f : 2.0f);
        const float cx = base == 'l' || base == 't' || base == 'i' ? 0.5f + (float(maxCol - minCol) + 1.0f) / 2.0f
                                                                   : right / 2.0f + 0.25f;
        MarkStrokes(mark, cx, top, right - 0.5f, strokes);
    }
    *width = right + (mark == kApostrophe ? 1.5f : 1.0f);
    return true;
}

PixmapImage Render(const std::vector<Stroke>& strokes, float width, float scale, float halfWidth)
{
    const int w = std::max(1, int(std::ceil(width * scale)));
    const int h = int(std::lround(kRows * scale));
    PixmapImage img(w, h);
    const float r = halfWidth * scale;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            // Pixel centre in grid units.
            const float gx = (float(px) + 0.5f) / scale, gy = (float(py) + 0.5f) / scale + kTopRow;
            float best = 1e9f;
            for (const Stroke& s : strokes) {
                const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
                const float len2 = dx * dx + dy * dy;
                float t = len2 > 0.0f ? ((gx - s.x0) * dx + (gy - s.y0) * dy) / len2 : 0.0f;
                t = std::clamp(t, 0.0f, 1.0f);
                const float ex = gx - (s.x0 + t * dx), ey = gy - (s.y0 + t * dy);
                best = std::min(best, std::sqrt(ex * ex + ey * ey));
            }
            const float coverage = std::clamp(r - best * scale + 0.5f, 0.0f, 1.0f);
            if (coverage > 0.0f)
                img.At(px, py) = art::Argb(int(std::lround(coverage * 255.0f)), 255, 255, 255);
        }
    return img;
}

}  // namespace vfont
