/*
 * Keeps a list of numbered Sets and fonts and replays it against the canvas: entries are recorded
 * first, then loaded together, then released together. Each entry carries its own canvas pointer,
 * so the canvas must outlive the list, whose destructor may still call it.
 */
#include "ui2d/YResourceList.h"

#include "ui2d/YCanvas.h"

namespace {
constexpr size_t kInitialCapacity = 10;
}

YResourceList::YResourceList(YCanvas* canvas) : m_canvas(canvas) { m_entries.reserve(kInitialCapacity); }

YResourceList::~YResourceList() { ReleaseAll(-1); }

int32_t YResourceList::AddSet(int32_t n)
{
    m_entries.push_back({m_canvas, n, 0});
    return Count() - 1;
}

int32_t YResourceList::AddFont(int32_t n, int32_t makeCurrent)
{
    if (makeCurrent)
        m_currentFont = n;
    m_entries.push_back({m_canvas, n, 1});
    return Count() - 1;
}

int32_t YResourceList::LoadAll()
{
    int32_t all = 1;
    for (const Entry& e : m_entries) {
        int32_t ok = e.isFont ? e.canvas->LoadFont(e.number, 1, 0) : e.canvas->LoadSet(e.number, 0, 1);
        if (!ok)
            all = 0;
    }
    if (m_currentFont && m_canvas)
        m_canvas->SelectFont(m_currentFont);
    return all;
}

void YResourceList::ReleaseAll(int32_t newCapacity)
{
    for (const Entry& e : m_entries) {
        if (e.isFont)
            e.canvas->ReleaseFont(e.number, 0);
        else
            e.canvas->ReleaseSet(e.number);
    }
    // Emptying the list keeps a later call, the destructor's included, from releasing the same
    // entries twice.
    m_entries.clear();
    m_currentFont = 0;
    if (newCapacity > 0)
        m_entries.reserve(size_t(newCapacity));
}
