/*
 * Fills a level and its variants from a configuration section and hands out variants by index.
 * ReadFrom reads the level's own texts, builds an entry for each accepted child section and then
 * sorts them, so an index into variants is valid only until the next read. Texts are owned copies,
 * freed by the destructors or when replaced.
 */
#include "race/YLevelGroup.h"

#include <algorithm>
#include <cstring>

#include "core/YClass.h"
#include "core/YConfig.h"

namespace {

void ReadText(YConfig& cfg, YConfigSection* section, const char* key, const char* def, char** out)
{
    // The new text is read before the old one is freed. def must not point at *out, since it may
    // be copied after that free.
    char* text = section ? cfg.ReadValueDup(section, key, def) : nullptr;
    FreeOwnedString(out);
    *out = text ? text : StrDup(def);
}

}  // namespace

YLevelEntry::YLevelEntry(YRaceHost* app_, const char* sectionName_)
    : sectionName(StrDup(sectionName_ ? sectionName_ : "")), app(app_)
{}

YLevelEntry::~YLevelEntry()
{
    FreeOwnedString(&sectionName);
    FreeOwnedString(&name);
    FreeOwnedString(&file);
}

int YLevelEntry::Read(YConfig& cfg, YConfigSection* section)
{
    ReadText(cfg, section, "name", sectionName, &name);
    ReadText(cfg, section, "file", sectionName, &file);
    pixId = section ? cfg.ReadIntAt(section, "pixId", 0) : 0;
    levelSoundId = section ? cfg.ReadIntAt(section, "levelSoundId", 0) : 0;
    return 1;
}

YLevelGroup::YLevelGroup(YRaceHost* app_, const char* sectionName) : YCatalogDesc(sectionName), app(app_) {}

// name here is the group's own text, which hides the base member that SectionName returns.
YLevelGroup::~YLevelGroup()
{
    FreeOwnedString(&name);
    FreeOwnedString(&name2);
    FreeOwnedString(&desc);
    FreeOwnedString(&desc2);
}

int YLevelGroup::Read(YConfigSection* section) { return ReadFrom(yc->config, section); }

int YLevelGroup::ReadFrom(YConfig& cfg, YConfigSection* section)
{
    const char* self = SectionName();
    ReadText(cfg, section, "name", self, &name);
    ReadText(cfg, section, "name2", self, &name2);
    ReadText(cfg, section, "desc", "???", &desc);
    ReadText(cfg, section, "desc2", "???", &desc2);
    node = section;

    variants.clear();
    YConfigChildIter it;
    const char* child = nullptr;
    if (section && cfg.FirstChild(&it, section)) {
        while (cfg.NextChild(&it, &child)) {
            if (CompareNoCase(child, "text") == 0 || CompareNoCase(child, "snd") == 0)
                continue;
            auto v = std::make_unique<YLevelEntry>(app, child);
            if (v->Read(cfg, cfg.OpenChild(section, child, 0)) == 1)
                variants.push_back(std::move(v));
        }
    }
    // Leaves before the clamp, whose upper bound would be -1 for an empty list.
    if (variants.empty())
        return 1;
    // The index refers to store order here. With variants "b", "a" and index 0, "b" is kept, and
    // after the sort the index is 1.
    currentVariant = std::clamp(currentVariant, 0, VariantCount() - 1);
    char* keep = StrDup(variants[static_cast<size_t>(currentVariant)]->sectionName);
    std::stable_sort(variants.begin(), variants.end(),
                     [](const auto& a, const auto& b) { return std::strcmp(a->sectionName, b->sectionName) < 0; });
    currentVariant = FindEntryByName(variants, keep);
    FreeOwnedString(&keep);
    return 1;
}

YLevelEntry* YLevelGroup::Variant(int32_t i) const
{
    if (variants.empty())
        return nullptr;
    return variants[static_cast<size_t>(std::clamp(i, 0, VariantCount() - 1))].get();
}
