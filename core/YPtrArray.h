#pragma once
// YPtrArray: the engine's growable array of element pointers.
//
// Grows by a fixed step chosen by its owner (`grow`), never by doubling.
// An owning array (`owns` non-zero) is cleared by its owner through
// PtrArrayFree, ClearOwned or DeleteAllBufferPairs/Triples, whichever suits
// the element type; the destructor only frees the storage block, never the
// elements. The storage is a std::malloc block; elements are new'd objects
// (or, for the buffer-record forms, malloc'd records, see YContainers.h).
// Main thread only.

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/YContainers.h"

template <typename T>
struct YPtrArray;

template <typename T>
void PtrArrayFree(YPtrArray<T>& a);

template <typename T>
struct YPtrArray {
    T** data = nullptr;    ///< storage block, null while empty
    int32_t count = 0;     ///< elements in use
    int32_t capacity = 0;  ///< elements the block holds
    int32_t grow = 0;      ///< slots added per growth; positive before the first Add
    int32_t owns = 0;      ///< non-zero: clearing deletes the elements

    YPtrArray() = default;
    YPtrArray(const YPtrArray&) = delete;
    YPtrArray& operator=(const YPtrArray&) = delete;
    ~YPtrArray() { std::free(data); }

    /// Appends p and answers its index; a null p is refused with -1. A
    /// growth zeroes the new slots, so slots beyond count read null.
    int32_t Add(T* p)
    {
        if (!p)
            return -1;
        if (count >= capacity) {
            T** block = Regrow(capacity);
            std::memset(block + capacity, 0, sizeof(T*) * static_cast<size_t>(grow));
            capacity += grow;
        }
        data[count] = p;
        return count++;
    }

    /// Appends one slot with undefined content and answers its address.
    T** AddSlot()
    {
        if (count >= capacity) {
            Regrow(count);
            capacity += grow;
        }
        return &data[count++];
    }

    /// Like PtrArrayFree, but requires elements destroyed through their own
    /// virtual destructor.
    void ClearOwned()
    {
        static_assert(std::has_virtual_destructor_v<T>, "ClearOwned needs a virtual destructor");
        PtrArrayFree(*this);
    }

    /// For arrays of YBufferPair records: when storage exists and the array
    /// owns its records, DeleteBufferPair on each from the last to the first;
    /// then frees the storage (count and capacity 0).
    void DeleteAllBufferPairs()
    {
        static_assert(std::is_same_v<T, YBufferPair>, "elements must be YBufferPair");
        DeleteAllBufferRecords([](T** slot) { DeleteBufferPair(slot); });
    }

    /// As DeleteAllBufferPairs, for YBufferTriple records.
    void DeleteAllBufferTriples()
    {
        static_assert(std::is_same_v<T, YBufferTriple>, "elements must be YBufferTriple");
        DeleteAllBufferRecords([](T** slot) { DeleteBufferTriple(slot); });
    }

    T*& operator[](int32_t i) { return data[i]; }
    T* operator[](int32_t i) const { return data[i]; }
    T** begin() { return data; }
    T** end() { return data + count; }

private:
    /// Replaces the block by one of capacity + grow slots holding the first
    /// `keep` old slots; answers the new block.
    T** Regrow(int32_t keep)
    {
        assert(grow > 0);
        T** block = static_cast<T**>(std::malloc(sizeof(T*) * static_cast<size_t>(capacity + grow)));
        if (keep)
            std::memcpy(block, data, sizeof(T*) * static_cast<size_t>(keep));
        std::free(data);
        data = block;
        return block;
    }

    template <typename D>
    void DeleteAllBufferRecords(D&& destroy)
    {
        if (!data)
            return;
        if (owns)
            for (int32_t i = count - 1; i >= 0; --i)
                destroy(&data[i]);
        std::free(data);
        data = nullptr;
        count = 0;
        capacity = 0;
    }
};

/// Sets an array to its usual start: empty, grow 10, owning its elements.
template <typename T>
inline void InitPtrArray(YPtrArray<T>& a)
{
    a.data = nullptr;
    a.count = 0;
    a.capacity = 0;
    a.grow = 10;
    a.owns = 1;
}

/// Empties the array: an owning array deletes each non-null element with
/// delete, from the last to the first, clearing each slot; the block is
/// then freed (data null, count and capacity 0; grow and owns kept).
template <typename T>
void PtrArrayFree(YPtrArray<T>& a)
{
    if (a.owns)
        for (int32_t i = a.count - 1; i >= 0; --i)
            if (T* e = a.data[i]) {
                a.data[i] = nullptr;
                delete e;
            }
    std::free(a.data);
    a.data = nullptr;
    a.count = 0;
    a.capacity = 0;
}
