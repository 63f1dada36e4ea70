#pragma once
// RichText: the scanner of the rich-text markup that rich text boxes show.
// A text is words separated by blanks (space, tab, line feed); "/" or "\"
// starts a tag unless doubled (an escaped slash); "~" joins the next word
// to the previous one. Tags: "/b(name,args)" or "\begin(name,args)" open an
// attribute, "/e(name)" or "\end(name)" close it (YRichTextMarkup).
//
// Names compare as unsigned bytes without locale; numbers are read with an
// end pointer and a range check (a token that overflows 32 bits or is not
// finite is refused).

#include <cstdint>

namespace RichText {

/// One scanned word.
struct Word {
    const char* start = nullptr;
    int32_t length = 0;
    int32_t spaceAfter = 0;
    int32_t isTag = 0;
    int32_t escaped = 0;
};

/// Attribute ids of the tags.
enum AttrId : int32_t {
    kAttrNone = 0,
    kAttrColor = 1,
    kAttrRgb = 2,
    kAttrLineSpacing = 3,
    kAttrParSpacing = 4,
    kAttrFontSpacing = 5,
    kAttrBackColor = 6,
    kAttrBackRgb = 7,
    kAttrFont = 8,
    kAttrUnderline = 9,
    kAttrAlign = 10,
};

/// The word at p (the caller skipped blanks and "~"); p moves past it. A
/// tag answers isTag 1, length 0 and leaves p.
Word NextWord(const char*& p);
/// Skips spaces and tabs; consumes one line feed and stops there (true
/// when it did); stops at NUL or any other character.
bool SkipBlanks(const char*& p);
/// The token at p up to NUL, a blank, "/", "\", "," or ")"; p moves past it.
const char* ReadToken(const char*& p, int32_t* length);
/// The attribute id of a name token (a prefix of a keyword matches).
int32_t LookupAttribute(const char* token, int32_t length);
/// Argument readers: each skips blanks, reads one token and answers
/// whether it was accepted.
bool ReadInt(const char*& p, int32_t* value);
bool ReadFloat(const char*& p, float* value);
/// A named colour, packed red << 16 | green << 8 | blue.
bool ReadColorName(const char*& p, uint32_t* rgb);
/// 0 left, 1 right, 2 centre, 3 justified; case-sensitive prefix.
bool ReadAlign(const char*& p, int32_t* align);
/// Skips blanks and consumes the expected character; false when absent.
bool Expect(const char*& p, char c);
/// The named colour of a lower-case name (exact length, any case).
bool FindColor(const char* name, int32_t length, uint32_t* rgb);

}  // namespace RichText
