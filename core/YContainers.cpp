/*
 * Frees records of two or three owned buffers through one template, which takes the buffer count
 * from the record's own array type.
 */
#include "core/YContainers.h"

namespace {

template <typename R>
void DeleteBufferRecord(R** rec)
{
    R* r = *rec;
    if (!r)
        return;
    *rec = nullptr;
    constexpr int n = sizeof r->buffers / sizeof r->buffers[0];
    for (int i = n - 1; i >= 0; --i)
        FreeOwnedBuffer(&r->buffers[i]);
    std::free(r);
}

}  // namespace

void DeleteBufferPair(YBufferPair** rec) { DeleteBufferRecord(rec); }

void DeleteBufferTriple(YBufferTriple** rec) { DeleteBufferRecord(rec); }
