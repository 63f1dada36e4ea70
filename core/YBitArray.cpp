/*
 * Grows a bit array in blocks of 16 words and walks its set bits by shifting them out of the
 * words.
 */
#include "core/YBitArray.h"

#include <cstdlib>
#include <cstring>

YBitArray::~YBitArray() { std::free(words); }

void BitArrayReserve(YBitArray& a, int32_t n)
{
    int32_t w = n >> 5;
    if (w < a.wordCount)
        return;
    // Bit 512 lies in word 16, so (16 + 16) & ~15 gives 32 words.
    int32_t count = (w + 1 + 15) & ~15;
    auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(count)));
    if (a.wordCount)
        std::memcpy(block, a.words, sizeof(uint32_t) * static_cast<size_t>(a.wordCount));
    std::memset(block + a.wordCount, 0, sizeof(uint32_t) * static_cast<size_t>(count - a.wordCount));
    std::free(a.words);
    a.words = block;
    a.wordCount = count;
}

int32_t BitSetNextSetBit(YBitIterator& it)
{
    while (it.cur < it.end) {
        while (*it.cur) {
            uint32_t bit = *it.cur & 1u;
            *it.cur >>= 1;
            ++it.consumed;
            // Bit 5 of word 1 leaves after six shifts: 1 * 32 + 6 - 1 = 37.
            if (bit)
                return static_cast<int32_t>(it.cur - it.first) * 32 + it.consumed - 1;
        }
        ++it.cur;
        it.consumed = 0;
    }
    return -1;
}
