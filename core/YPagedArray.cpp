#include "core/YPagedArray.h"

#include <cstdlib>
#include <cstring>

template <size_t kRecordSize>
YPagedArray<kRecordSize>::~YPagedArray()
{
    ReleasePages();
    std::free(m_pages);
}

template <size_t kRecordSize>
void YPagedArray<kRecordSize>::ResizeTable(int32_t n)
{
    auto** table = static_cast<unsigned char**>(std::malloc(sizeof(unsigned char*) * static_cast<size_t>(n)));
    if (m_pageCount)
        std::memcpy(table, m_pages, sizeof(unsigned char*) * static_cast<size_t>(m_pageCount));
    std::free(m_pages);
    m_pages = table;
}

template <size_t kRecordSize>
void YPagedArray<kRecordSize>::AddPage()
{
    m_pages[m_pageCount++] = static_cast<unsigned char*>(std::malloc(kPageBytes));
    m_capacity = m_pageCount * kRecordsPerPage;
}

template <size_t kRecordSize>
int32_t YPagedArray<kRecordSize>::Add()
{
    int32_t index = m_count++;
    if (m_count > m_capacity) {
        ResizeTable(m_pageCount + 1);
        AddPage();
    }
    return index;
}

template <size_t kRecordSize>
int32_t YPagedArray<kRecordSize>::IndexOf(const void* p) const
{
    // Compared as integers: the address may belong to no page at all.
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    for (int32_t i = 0; i < m_pageCount; ++i) {
        uintptr_t base = reinterpret_cast<uintptr_t>(m_pages[i]);
        if (a >= base && a < base + kPageBytes)
            return i * kRecordsPerPage + static_cast<int32_t>((a - base) / kRecordSize);
    }
    return 0;
}

template <size_t kRecordSize>
void YPagedArray<kRecordSize>::Resize(int32_t n)
{
    m_count = n;
    if (n <= m_capacity)
        return;
    int32_t need = (n + kRecordsPerPage - 1) / kRecordsPerPage;
    ResizeTable(need);
    while (m_pageCount < need)
        AddPage();
}

template <size_t kRecordSize>
void YPagedArray<kRecordSize>::ReleasePages()
{
    for (int32_t i = m_pageCount - 1; i >= 0; --i) {
        std::free(m_pages[i]);
        m_pages[i] = nullptr;
    }
    m_pageCount = 0;
    m_count = 0;
    m_capacity = 0;
}

// The three instances, member by member: a whole-class instantiation would
// also compile the size-named operations of the other sizes.
template YPagedArray<8>::~YPagedArray();
template int32_t YPagedArray<8>::Add();
template int32_t YPagedArray<8>::IndexOf(const void*) const;
template void YPagedArray<8>::Resize(int32_t);
template void YPagedArray<8>::ReleasePages();
template YPagedArray<12>::~YPagedArray();
template int32_t YPagedArray<12>::Add();
template int32_t YPagedArray<12>::IndexOf(const void*) const;
template void YPagedArray<12>::Resize(int32_t);
template void YPagedArray<12>::ReleasePages();
template YPagedArray<16>::~YPagedArray();
template int32_t YPagedArray<16>::Add();
template int32_t YPagedArray<16>::IndexOf(const void*) const;
template void YPagedArray<16>::Resize(int32_t);
template void YPagedArray<16>::ReleasePages();
