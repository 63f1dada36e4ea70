/*
 * Fills a catalogue from the children of one configuration section, letting the caller's maker
 * choose each descriptor's class. Load empties the old entries first and ends in SelectCurrent,
 * which sorts the new ones and moves the current index along with its entry. Without the global
 * root object the catalogue just stays empty.
 */
#include "core/YCatalog.h"

#include <algorithm>
#include <cstring>

#include "core/YClass.h"

int CompareDescByName(const YCatalogDesc* a, const YCatalogDesc* b)
{
    return std::strcmp(a->name ? a->name : "", b->name ? b->name : "");
}

YCatalog::YCatalog() : m_section(StrDup("???")) {}

YCatalog::~YCatalog()
{
    Clear();
    FreeOwnedString(&m_section);
}

void YCatalog::Clear()
{
    while (!m_entries.empty())
        m_entries.pop_back();  // last to first
    m_entries.shrink_to_fit();
}

void YCatalog::Load(const DescMaker& make, const char* section)
{
    Clear();
    FreeOwnedString(&m_section);
    m_section = StrDup(section);
    if (!yc)
        return;
    YConfig& cfg = yc->config;
    YConfigSection* s = m_parent ? cfg.OpenChild(m_parent, section, 0) : cfg.OpenSection(section, 0);
    YConfigChildIter it;
    const char* name = nullptr;
    if (s && cfg.FirstChild(&it, s)) {
        while (cfg.NextChild(&it, &name)) {
            if (CompareNoCase(name, "text") == 0 || CompareNoCase(name, "snd") == 0)
                continue;
            std::unique_ptr<YCatalogDesc> d = make(name);
            // A descriptor whose Read answers 0 is destroyed at the end of this pass.
            if (d && d->Read(cfg.OpenChild(s, name, 0)))
                m_entries.push_back(std::move(d));
        }
    }
    SelectCurrent();
}

int YCatalog::FindByName(const char* name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (CompareNoCase(m_entries[i]->name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

void YCatalog::SelectCurrent()
{
    if (m_entries.empty())
        return;
    // Load does not reset current, so an index from a longer list must be brought into range.
    current = std::clamp(current, 0, Count() - 1);
    // Sorting changes positions, so the entry is remembered by name and looked up again
    // afterwards.
    char* keep = StrDup(m_entries[static_cast<size_t>(current)]->name);
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto& a, const auto& b) { return CompareDescByName(a.get(), b.get()) < 0; });
    current = std::max(0, FindByName(keep));
    FreeOwnedString(&keep);
}
