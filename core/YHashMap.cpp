/*
 * Computes the bucket hashes of the map kinds; the three functions differ in how they prepare each
 * character before ElfStep mixes it in.
 */
#include "core/YHashMap.h"

namespace {

inline uint32_t ElfStep(uint32_t h, uint32_t c)
{
    h = (h << 4) + c;
    // The top four bits are folded into bits 4 to 7 and then cleared, so the hash stays below 2^28
    // and BucketOf's signed remainder cannot be negative.
    uint32_t t = h & 0xF0000000u;
    if (t)
        h = h ^ (t >> 24) ^ t;
    return h;
}

}  // namespace

uint32_t HashStringElf(const char* text)
{
    uint32_t h = 0;
    if (text)
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            h = ElfStep(h, *p);
    return h;
}

uint32_t HashStringNoCase(const char* text)
{
    uint32_t h = 0;
    if (text)
        for (const signed char* p = reinterpret_cast<const signed char*>(text); *p; ++p)
            h = ElfStep(h, static_cast<uint32_t>(ToUpperChar(*p)));
    return h;
}

uint32_t HashConfigKey(const char* text)
{
    char buf[256];
    size_t n = StrCopyBounded(buf, sizeof buf, text);
    for (size_t i = 0; i < n; ++i)
        buf[i] = static_cast<char>(ToUpperChar(static_cast<unsigned char>(buf[i])));
    return HashStringElf(buf);
}
