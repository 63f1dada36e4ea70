#pragma once
// YRendPool: per-frame records of the render queues, handed out by index
// from whole pages that never move.
//
// Emptying a pool only sets its count to 0: the pages are kept and reused
// next frame, and are freed only by Release (device stop and destruction).
// A record handed out by Add starts value-initialised. Main thread only;
// indices are the callers' and are not checked beyond the debug assertion.

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T, int32_t kPerPage>
class YRendPool {
    static_assert(kPerPage > 0, "pages hold at least one record");

public:
    static constexpr int32_t kRecordsPerPage = kPerPage;

    YRendPool() = default;
    YRendPool(const YRendPool&) = delete;
    YRendPool& operator=(const YRendPool&) = delete;

    /// Index of a new record (the old count), adding a page when full.
    int32_t Add()
    {
        if (m_count == Capacity())
            m_pages.emplace_back(new T[kPerPage]);
        T& rec = At(m_count);
        rec = T{};
        return m_count++;
    }

    T& At(int32_t i)
    {
        assert(i >= 0 && i < Capacity());
        return m_pages[static_cast<size_t>(i / kPerPage)][i % kPerPage];
    }
    const T& At(int32_t i) const
    {
        assert(i >= 0 && i < Capacity());
        return m_pages[static_cast<size_t>(i / kPerPage)][i % kPerPage];
    }
    T& operator[](int32_t i) { return At(i); }
    const T& operator[](int32_t i) const { return At(i); }

    /// Count 0, pages kept.
    void Clear() { m_count = 0; }
    /// Frees every page; count and capacity 0.
    void Release()
    {
        m_pages.clear();
        m_pages.shrink_to_fit();
        m_count = 0;
    }

    int32_t Count() const { return m_count; }
    int32_t PageCount() const { return static_cast<int32_t>(m_pages.size()); }
    int32_t Capacity() const { return PageCount() * kPerPage; }

private:
    std::vector<std::unique_ptr<T[]>> m_pages;
    int32_t m_count = 0;
};
