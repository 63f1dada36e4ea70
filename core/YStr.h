#pragma once
// Owned strings and the small text helpers every subsystem uses.
//
// Names and texts that objects keep are heap copies made by StrDup and
// released by FreeOwnedString; nothing else allocates or frees them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

/// A new heap copy of text (the caller owns it), or null for null.
char* StrDup(const char* text);

/// A path as messages show it: every backslash becomes '/' and runs of
/// separators become one. Null gives "".
std::string MessagePath(const char* path);

/// Frees the block held by *field, if any, and clears the field.
template <typename T>
inline void FreeOwnedString(T** field)
{
    if (field && *field) {
        std::free(const_cast<void*>(static_cast<const void*>(*field)));
        *field = nullptr;
    }
}

/// Copies src into dst of cap bytes, always terminated, cut when too long.
/// Answers the number of characters copied.
size_t StrCopyBounded(char* dst, size_t cap, const char* src);

/// The runtime library's case-insensitive comparison (<0, 0, >0);
/// null counts as empty.
int CompareNoCase(const char* a, const char* b);

/// The runtime library's upper-casing of one character (ASCII letters).
inline int ToUpperChar(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

/// The runtime library's lower-casing of one character (ASCII letters).
inline int ToLowerChar(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

/// True when text holds the same printf conversions, in the same order, as
/// reference ("%%" is no conversion; flags, width and precision may
/// differ, the length and conversion letters may not).
bool SameConversions(const char* text, const char* reference);
/// A looked-up translation used as a printf format: the translation when it
/// carries the English format's conversions, else the English format.
inline const char* CheckedFormat(const char* translated, const char* english)
{
    return translated && SameConversions(translated, english) ? translated : english;
}
