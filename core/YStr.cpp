#include "core/YStr.h"

#include <cstring>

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
    if (n >= cap)
        n = cap - 1;
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = '\0';
    return n;
}

int CompareNoCase(const char* a, const char* b)
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++pa, ++pb) {
        int ca = ToLowerChar(*pa);
        int cb = ToLowerChar(*pb);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}
