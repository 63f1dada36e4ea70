/*
 * Small text helpers that share no state; each function declared in the header accepts null source
 * text. Conversions reduces a printf format to a key of its argument-taking parts, and
 * SameConversions compares two such keys, which is how CheckedFormat decides between a translation
 * and the English format.
 */
#include "core/YStr.h"

#include <cstring>
#include <string>

std::string MessagePath(const char* path)
{
    std::string out;
    for (const char* p = path ? path : ""; *p; ++p) {
        const char c = *p == '\\' ? '/' : *p;
        // Compares with the last character written, not read, so mixed separators such as "a\/b"
        // also give "a/b".
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    return out;
}

char* StrDup(const char* text)
{
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

size_t StrCopyBounded(char* dst, size_t cap, const char* src)
{
    if (cap == 0)
        return 0;
    size_t n = src ? std::strlen(src) : 0;
    // With cap 4, "hello" is cut to n = 3, which leaves dst[3] for the terminator.
    if (n >= cap)
        n = cap - 1;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = '\0';
    return n;
}

int CompareNoCase(const char* a, const char* b)
{
    // Read as unsigned, so bytes above 127 sort after ASCII.
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++pa, ++pb) {
        int ca = ToLowerChar(*pa);
        int cb = ToLowerChar(*pb);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

namespace {

// The conversions of a format, each as its length modifiers and letter; a
// '*' width or precision counts as an int argument of its own.
std::string Conversions(const char* f)
{
    std::string out;
    for (const char* p = f; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // strchr also finds the terminating zero, so *p is tested first.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        // The first pass takes the width, the second the precision after a '.': "%-5.*f" gives
        // "*,f,".
        for (int part = 0; part < 2; ++part) {
            if (*p == '*') {
                out += "*,";
                ++p;
            }
            while (*p >= '0' && *p <= '9')
                ++p;
            if (part == 0 && *p == '.')
                ++p;
            else
                break;
        }
        while (*p && std::strchr("hlLqjzt", *p))
            out += *p++;
        if (!*p) {
            out += '!';  // a format that ends inside a conversion matches nothing
            break;
        }
        out += *p;
        out += ',';
    }
    return out;
}

}  // namespace

bool SameConversions(const char* text, const char* reference)
{
    if (!text || !reference)
        return false;
    return Conversions(text) == Conversions(reference);
}
