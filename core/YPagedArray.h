#pragma once
// YPagedArray: records handed out by index from whole pages that never move.
//
// A record's address stays good while the array grows, and a thousand
// records cost one allocation. Record i lies in page i / 1024 at slot
// i % 1024. The page table is replaced by a longer one when it fills; pages
// are std::malloc blocks and record contents are never initialised.
// Instances exist for 8-, 12- and 16-byte records (8192-, 12288- and
// 16384-byte pages); the size-named operations belong to their instance.
// Main thread only; out-of-range indices are not checked.

#include <cstddef>
#include <cstdint>

template <size_t kRecordSize>
class YPagedArray {
    static_assert(kRecordSize == 8 || kRecordSize == 12 || kRecordSize == 16,
                  "instantiated for 8-, 12- and 16-byte records only");

public:
    static constexpr int32_t kRecordsPerPage = 1024;
    static constexpr size_t kPageBytes = kRecordSize * kRecordsPerPage;

    YPagedArray() = default;
    YPagedArray(const YPagedArray&) = delete;
    YPagedArray& operator=(const YPagedArray&) = delete;
    /// Deletes the pages and frees the page table.
    ~YPagedArray();

    /// Hands out the next record index, adding a page when full.
    int32_t Add();
    int32_t Add8()
    {
        static_assert(kRecordSize == 8);
        return Add();
    }
    int32_t Add12()
    {
        static_assert(kRecordSize == 12);
        return Add();
    }

    /// Index of the record at address p, or 0 for an address in no page
    /// (indistinguishable from record 0).
    int32_t IndexOf(const void* p) const;
    int32_t IndexOf8(const void* p) const
    {
        static_assert(kRecordSize == 8);
        return IndexOf(p);
    }
    int32_t IndexOf12(const void* p) const
    {
        static_assert(kRecordSize == 12);
        return IndexOf(p);
    }
    int32_t IndexOf16(const void* p) const
    {
        static_assert(kRecordSize == 16);
        return IndexOf(p);
    }

    /// Sets the count to n, adding pages until ceil(n / 1024) exist when n
    /// exceeds the capacity; a smaller n keeps the pages.
    void Resize(int32_t n);
    void Resize8(int32_t n)
    {
        static_assert(kRecordSize == 8);
        Resize(n);
    }

    /// Deletes every page, last to first; page count, count and capacity
    /// become 0. The page table block is kept for the next growth.
    void ReleasePages();

    /// Address of record i.
    void* At(int32_t i) const
    {
        return m_pages[i / kRecordsPerPage] + static_cast<size_t>(i % kRecordsPerPage) * kRecordSize;
    }

    int32_t PageCount() const { return m_pageCount; }
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }

private:
    /// Replaces the page table by one of n entries holding the old ones.
    void ResizeTable(int32_t n);
    void AddPage();

    unsigned char** m_pages = nullptr;  ///< page table
    int32_t m_pageCount = 0;
    int32_t m_count = 0;     ///< records handed out
    int32_t m_capacity = 0;  ///< page count * records per page
};
