/*
 * Loads one catalogue car from a configuration store into owned strings, a parameter block and a
 * variant list. Construction sets defaults; Read passes the root's store to ReadFrom, which
 * replaces the texts, resets and reloads the block, then rebuilds the variants. currentVariant is
 * an index into that list, so it is looked up again after sorting.
 */
#include "vehicles/YCarDesc.h"

#include <algorithm>
#include <cstring>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YStr.h"

namespace {

// Replaces an owned string by a copy of the stored text or the default.
void ReadText(YConfig& cfg, YConfigSection* section, const char* key, const char* def, char** out)
{
    // The default is copied only after the old string is freed, so def must not point into *out.
    char* text = cfg.ReadValueDup(section, key, def);
    FreeOwnedString(out);
    *out = text ? text : StrDup(def);
}

}  // namespace

// name copies the sectionName member, which relies on sectionName being declared, and so
// initialised, first.
YVariantEntry::YVariantEntry(YAppLink* app_, const char* sectionName_)
    : sectionName(StrDup(sectionName_ ? sectionName_ : "")), name(StrDup(sectionName)), app(app_)
{}

YVariantEntry::~YVariantEntry()
{
    FreeOwnedString(&sectionName);
    FreeOwnedString(&name);
}

int YVariantEntry::Read(YConfig& cfg, YConfigSection* section)
{
    ReadText(cfg, section, "name", sectionName, &name);
    varId = cfg.ReadIntAt(section, "varId", 0);
    return 1;
}

YCarDesc::YCarDesc(YAppLink* app_, const char* sectionName)
    : YCatalogDesc(sectionName), name(StrDup(YCatalogDesc::name)), cl(StrDup("")), type(StrDup("")), desc(StrDup("")),
      file(StrDup(YCatalogDesc::name)), file2(StrDup("")), inside(StrDup("")), app(app_)
{
    carp::SetDefaults(params.data());
}

YCarDesc::~YCarDesc()
{
    variants.clear();
    for (char** s : {&name, &cl, &type, &desc, &file, &file2, &inside})
        FreeOwnedString(s);
}

int YCarDesc::Read(YConfigSection* section)
{
    // Without a root there is no store: the present values stay and the result is still 1.
    if (!yc)
        return 1;
    return ReadFrom(yc->config, section);
}

int YCarDesc::ReadFrom(YConfig& cfg, YConfigSection* section)
{
    node = section;
    const char* self = SectionName();
    ReadText(cfg, section, "name", self, &name);
    ReadText(cfg, section, "cl", "", &cl);
    ReadText(cfg, section, "type", "", &type);
    ReadText(cfg, section, "desc", "", &desc);
    ReadText(cfg, section, "file", self, &file);
    ReadText(cfg, section, "file2", "", &file2);
    ReadText(cfg, section, "inside", "", &inside);

    // Resetting first keeps values from an earlier read out of the new block.
    carp::SetDefaults(params.data());
    YConfigSection* const handles[3] = {cfg.OpenSection("car", 1), section, section};
    YParamDesc::LoadSelected(cfg, handles, params.data(), carp::kBlockSize, carp::kTable, carp::kRowCount);
    wheelsType = cfg.ReadIntAt(section, "WHEELS_TYPE", 0);
    ReadVariants(cfg, section);
    return 1;
}

void YCarDesc::ReadVariants(YConfig& cfg, YConfigSection* section)
{
    variants.clear();
    YConfigSection* list = section ? cfg.OpenChild(section, "var", 1) : nullptr;
    YConfigChildIter it;
    const char* child = nullptr;
    if (list && cfg.FirstChild(&it, list)) {
        while (cfg.NextChild(&it, &child)) {
            if (CompareNoCase(child, "text") == 0 || CompareNoCase(child, "snd") == 0)
                continue;
            auto v = std::make_unique<YVariantEntry>(app, child);
            if (v->Read(cfg, cfg.OpenChild(list, child, 0)) == 1)
                variants.push_back(std::move(v));
        }
    }
    if (variants.empty())
        return;
    // The clamp keeps the index valid for the new list: 7 with three variants becomes 2. The sort
    // moves entries, so the choice is carried by name: with "b", "a" and index 0, "b" is kept and
    // ends at index 1.
    currentVariant = std::clamp(currentVariant, 0, VariantCount() - 1);
    char* keep = StrDup(variants[static_cast<size_t>(currentVariant)]->sectionName);
    std::stable_sort(variants.begin(), variants.end(),
                     [](const auto& a, const auto& b) { return std::strcmp(a->sectionName, b->sectionName) < 0; });
    currentVariant = FindVariant(keep);
    FreeOwnedString(&keep);
}

int YCarDesc::FindVariant(const char* sectionName) const
{
    for (size_t i = 0; i < variants.size(); ++i)
        if (CompareNoCase(variants[i]->sectionName, sectionName) == 0)
            return static_cast<int>(i);
    return -1;
}
