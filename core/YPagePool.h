#pragma once
// YPagePool: records of one type handed out from pages that never move,
// with a free list, so a pool that has grown hands out records without
// allocating.
//
// New takes the most recently freed record first, else the next record no
// one has had yet: record i of the pages lies in page i / kPageSize at slot
// i % kPageSize, and a page of default-constructed records is added when
// all are taken. The free list is threaded through a pointer member of the
// record (Next), so a freed record keeps its other fields as the caller
// left them and a reused one comes back that way: callers set the fields
// they rely on. Reset forgets every record and keeps the pages. Main thread
// only.

#include <cstdint>
#include <memory>
#include <vector>

template <typename T, T* T::*Next, int32_t kPageSize = 1024>
class YPagePool {
public:
    YPagePool() = default;
    YPagePool(const YPagePool&) = delete;
    YPagePool& operator=(const YPagePool&) = delete;

    /// A freed record (its Next member still links the rest of the list),
    /// else a fresh one, adding a page when every record is taken.
    T* New()
    {
        if (T* r = m_free) {
            m_free = r->*Next;
            --m_freeCount;
            return r;
        }
        const int32_t i = m_count++;
        if (i >= static_cast<int32_t>(m_pages.size()) * kPageSize)
            m_pages.emplace_back(new T[kPageSize]);
        return &m_pages[static_cast<size_t>(i / kPageSize)][i % kPageSize];
    }

    /// Puts the record at the head of the free list (through its Next).
    void Free(T* r)
    {
        r->*Next = m_free;
        m_free = r;
        ++m_freeCount;
    }

    /// No record taken, none free; the pages stay for the next records.
    void Reset()
    {
        m_count = 0;
        m_free = nullptr;
        m_freeCount = 0;
    }

    /// Records taken from the pages since the last Reset, freed ones included.
    int32_t Count() const { return m_count; }
    /// Records on the free list.
    int32_t FreeCount() const { return m_freeCount; }

private:
    std::vector<std::unique_ptr<T[]>> m_pages;
    int32_t m_count = 0;
    T* m_free = nullptr;
    int32_t m_freeCount = 0;
};
