#pragma once
// YLevelGroup: one level of the level catalogue (a subsection of section
// "level") with its texts and its variants; YLevelEntry: one variant (a
// subsection of the level's section), naming the level file to load.
// Variants are read in the store's order ("text" and "snd" are none), then
// sorted by section name, byte by byte, the current one kept by name.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YCatalog.h"
#include "core/YStr.h"

class YRaceHost;
class YConfig;

class YLevelEntry {
public:
    YLevelEntry(YRaceHost* app, const char* sectionName);
    ~YLevelEntry();
    YLevelEntry(const YLevelEntry&) = delete;
    YLevelEntry& operator=(const YLevelEntry&) = delete;
    /// "name" and "file" (default the section name), "pixId",
    /// "levelSoundId" (default 0); 1.
    int Read(YConfig& cfg, YConfigSection* section);

    char* sectionName;
    char* name = nullptr;
    char* file = nullptr;
    int32_t pixId = 0;
    int32_t levelSoundId = 0;
    YRaceHost* app;
};

class YLevelGroup : public YCatalogDesc {
public:
    YLevelGroup(YRaceHost* app, const char* sectionName);
    ~YLevelGroup() override;

    /// Through the root's configuration store; 1.
    int Read(YConfigSection* section) override;
    /// The same from a given store (tests, tools).
    int ReadFrom(YConfig& cfg, YConfigSection* section);

    /// The subsection's name (the catalogue's sort key).
    const char* SectionName() const { return YCatalogDesc::name; }
    int VariantCount() const { return static_cast<int>(variants.size()); }
    /// Variant clamp(i), or null without variants.
    YLevelEntry* Variant(int32_t i) const;

    char* name = nullptr;   ///< "name", default the section name
    char* name2 = nullptr;  ///< "name2", default the section name
    char* desc = nullptr;   ///< "desc", default "???"
    char* desc2 = nullptr;  ///< "desc2", default "???"
    std::vector<std::unique_ptr<YLevelEntry>> variants;
    int32_t currentVariant = 0;
    YConfigSection* node = nullptr;
    YRaceHost* app;
};

/// Index of the first entry whose section name equals name without regard
/// to letter case, or -1.
template <class Entry>
int FindEntryByName(const std::vector<std::unique_ptr<Entry>>& list, const char* name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (name && CompareNoCase(list[i]->sectionName, name) == 0)
            return static_cast<int>(i);
    return -1;
}
