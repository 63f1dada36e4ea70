#pragma once
// YCatalog: the level, car or mission catalogue, read from the
// subsections of one configuration section and kept sorted by name.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/YConfigItem.h"
#include "core/YStr.h"

/// Base of the catalogue descriptors; the name comes first.
class YCatalogDesc {
public:
    explicit YCatalogDesc(const char* n) : name(StrDup(n ? n : "")) {}
    virtual ~YCatalogDesc() { FreeOwnedString(&name); }
    YCatalogDesc(const YCatalogDesc&) = delete;
    YCatalogDesc& operator=(const YCatalogDesc&) = delete;
    /// Reads the descriptor's subsection; 0 when it is not usable.
    virtual int Read(YConfigSection* section) = 0;

    char* name;
};

/// Orders two descriptors by name, byte by byte with case.
int CompareDescByName(const YCatalogDesc* a, const YCatalogDesc* b);

class YCatalog {
public:
    /// Makes the descriptor of one subsection (its name); the catalogue's
    /// owner knows the descriptor classes.
    using DescMaker = std::function<std::unique_ptr<YCatalogDesc>(const char* name)>;

    YCatalog();
    ~YCatalog();
    YCatalog(const YCatalog&) = delete;
    YCatalog& operator=(const YCatalog&) = delete;

    /// Reads section "level", "car" or "mission": one descriptor per
    /// subsection but "text" and "snd", kept when its Read succeeds.
    void LoadLevels(const DescMaker& make) { Load(make, "level"); }
    void LoadCars(const DescMaker& make) { Load(make, "car"); }
    void LoadMissions(const DescMaker& make) { Load(make, "mission"); }
    /// Index of the first entry named so (no letter case), or -1.
    int FindByName(const char* name) const;
    /// Re-sorts the entries, keeping the current entry by name.
    void SelectCurrent();
    void ClearLevels() { Clear(); }
    void ClearCars() { Clear(); }
    void ClearMissions() { Clear(); }

    int Count() const { return static_cast<int>(m_entries.size()); }
    YCatalogDesc* At(int i) const { return m_entries[static_cast<size_t>(i)].get(); }
    const char* SectionName() const { return m_section; }

    int32_t current = 0;

private:
    void Load(const DescMaker& make, const char* section);
    void Clear();

    std::vector<std::unique_ptr<YCatalogDesc>> m_entries;
    char* m_section;
    YConfigSection* m_parent = nullptr;
};
