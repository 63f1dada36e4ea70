#pragma once
// Free helpers shared by the engine containers: owned raw blocks, records
// owning two or three buffers, and the n-th record of a linked list.
//
// Every raw block these helpers release (a buffer, a buffer record, a
// container's storage) is a std::malloc block and is freed with std::free;
// objects held by pointer arrays are made with new and deleted with delete.

#include <cstdint>
#include <cstdlib>

/// A record owning two malloc'd buffers (either may be null).
struct YBufferPair {
    void* buffers[2];
};

/// A record owning three malloc'd buffers (any may be null).
struct YBufferTriple {
    void* buffers[3];
};

/// When *field holds a block: clears the field, then frees the block.
template <typename T>
inline void FreeOwnedBuffer(T** field)
{
    if (T* block = *field) {
        *field = nullptr;
        std::free(const_cast<void*>(static_cast<const void*>(block)));
    }
}

/// When *rec holds a record: clears *rec, frees the record's buffers from
/// the last to the first (clearing each), then frees the record itself.
void DeleteBufferPair(YBufferPair** rec);
void DeleteBufferTriple(YBufferTriple** rec);

/// The n-th record (0 = first) of a singly linked list, or null when the
/// list is shorter. The link is named by a member pointer (`next` unless
/// given) instead of a fixed byte offset: in the 32-bit record layout the
/// link was the 33rd word, which no 64-bit layout keeps.
template <typename R>
R* ListNth(R* first, int32_t n, R* R::*link = &R::next)
{
    R* r = first;
    for (; r && n > 0; --n)
        r = r->*link;
    return r;
}
