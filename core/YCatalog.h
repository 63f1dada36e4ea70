#pragma once
// YCatalog: the level, car or mission catalogue, read from the
// subsections of one configuration section and kept sorted by name.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YConfigItem.h"
#include "core/YStr.h"

class YApp;

/// Base of the catalogue descriptors; the name comes first.
class YCatalogDesc {
public:
    YCatalogDesc(YApp* app, const char* n) : name(StrDup(n ? n : "")), owner(app) {}
    virtual ~YCatalogDesc() { FreeOwnedString(&name); }
    YCatalogDesc(const YCatalogDesc&) = delete;
    YCatalogDesc& operator=(const YCatalogDesc&) = delete;
    /// Reads the descriptor's subsection; 0 when it is not usable.
    virtual int Read(YConfigSection* section) = 0;

    char* name;
    YApp* owner;
};

/// Orders two descriptors by name, byte by byte with case.
int CompareDescByName(const YCatalogDesc* a, const YCatalogDesc* b);

class YCatalog {
public:
    enum Kind { kLevels, kCars, kMissions };

    explicit YCatalog(YApp* app);
    ~YCatalog();
    YCatalog(const YCatalog&) = delete;
    YCatalog& operator=(const YCatalog&) = delete;

    void LoadLevels();
    void LoadCars();
    void LoadMissions();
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
    void Load(Kind kind, const char* section);
    void Clear();

    std::vector<std::unique_ptr<YCatalogDesc>> m_entries;
    char* m_section;
    YApp* m_app;
    YConfigSection* m_parent = nullptr;
};
