#pragma once
// YBitArray: a growable bit array, and a consuming iterator over its set bits.
//
// Bit i lies in word i >> 5 at bit i & 31. The word count is always a
// multiple of 16. The words are a std::malloc block owned by the array.
// Main thread only.

#include <cstdint>

struct YBitArray {
    uint32_t* words = nullptr;
    int32_t wordCount = 0;

    YBitArray() = default;
    YBitArray(const YBitArray&) = delete;
    YBitArray& operator=(const YBitArray&) = delete;
    ~YBitArray();

    /// Bit i must be addressable (see BitArrayReserve).
    void Set(int32_t i) { words[i >> 5] |= 1u << (i & 31); }
    void Reset(int32_t i) { words[i >> 5] &= ~(1u << (i & 31)); }
    /// False for bits beyond the words.
    bool Test(int32_t i) const { return (i >> 5) < wordCount && (words[i >> 5] >> (i & 31) & 1u); }
};

/// Makes bit n addressable: when its word lies beyond the array, the words
/// grow to (n >> 5) + 1 rounded up to a multiple of 16, old words kept and
/// new words zero. A bit already addressable changes nothing.
void BitArrayReserve(YBitArray& a, int32_t n);

/// Iterator over a range of words. It consumes what it visits: every word it
/// passes is zero afterwards, so iterate over a copy or a set no longer needed.
struct YBitIterator {
    uint32_t* cur = nullptr;    ///< current word
    int32_t consumed = 0;       ///< bits shifted out of the current word
    uint32_t* first = nullptr;  ///< first word
    uint32_t* end = nullptr;    ///< one past the last word

    YBitIterator() = default;
    YBitIterator(uint32_t* words, int32_t wordCount) : cur(words), first(words), end(words + wordCount) {}
    explicit YBitIterator(YBitArray& a) : YBitIterator(a.words, a.wordCount) {}
};

/// Index of the next set bit, which is consumed, or -1 at the end.
int32_t BitSetNextSetBit(YBitIterator& it);
