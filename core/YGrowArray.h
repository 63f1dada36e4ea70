#pragma once
// YGrowArray: a growable array {data, count, capacity, step} of plain
// entries, grown by a fixed step as many times as a request needs.
//
// Growth allocates a new std::malloc block, copies the used entries and
// frees the old block, so entry addresses change when it grows. The named
// forms are those the engine uses: 4-byte, 1-byte and record entries.
// Main thread only.

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename E>
struct YGrowArray {
    static_assert(std::is_trivially_copyable_v<E>, "entries are copied as bytes");

    E* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t step = 0;  ///< entries added per growth; positive before growing

    YGrowArray() = default;
    YGrowArray(const YGrowArray&) = delete;
    YGrowArray& operator=(const YGrowArray&) = delete;
    ~YGrowArray() { std::free(data); }

    /// Appends n entries with undefined content; answers the first of them.
    E* AddN(int32_t n)
    {
        if (count + n > capacity) {
            assert(step > 0);
            int32_t cap = capacity;
            while (count + n > cap)
                cap += step;
            E* block = static_cast<E*>(std::malloc(sizeof(E) * static_cast<size_t>(cap)));
            if (count)
                std::memcpy(static_cast<void*>(block), data, sizeof(E) * static_cast<size_t>(count));
            std::free(data);
            data = block;
            capacity = cap;
        }
        E* first = data + count;
        count += n;
        return first;
    }
};

/// Appends n u32 entries (content undefined); answers the first.
inline uint32_t* UIntArrayAddN(YGrowArray<uint32_t>& a, int32_t n) { return a.AddN(n); }

/// Appends n byte entries (content undefined); answers the first.
inline uint8_t* ByteArrayAddN(YGrowArray<uint8_t>& a, int32_t n) { return a.AddN(n); }

/// Appends n record entries, zeroed; answers the first.
template <typename E>
E* EntryArrayAddN(YGrowArray<E>& a, int32_t n)
{
    E* first = a.AddN(n);
    std::memset(static_cast<void*>(first), 0, sizeof(E) * static_cast<size_t>(n));
    return first;
}
