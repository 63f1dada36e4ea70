#pragma once
// YCarDesc: one car of the car catalogue (a subsection of section "car"),
// with its texts, its parameter block and its variants; YVariantEntry: one
// variant (a subsection of the car's subsection "var").
//
// The parameter block starts from the table's defaults; each row is then
// read from the place its section selector names: 0 the common section
// "car", 1 and 2 the car's own section, clamped to the row's range (the
// divisors and linked values are put in order when a car applies the
// block). Variants are read in the store's order, "text" and "snd" are no
// variants, then sorted by section name with the current one kept.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/YCatalog.h"
#include "vehicles/YCarParams.h"

class YAppLink;
class YConfig;

class YVariantEntry {
public:
    YVariantEntry(YAppLink* app, const char* sectionName);
    ~YVariantEntry();
    YVariantEntry(const YVariantEntry&) = delete;
    YVariantEntry& operator=(const YVariantEntry&) = delete;
    /// "name" (default the section name) and "varId" (default 0); 1.
    int Read(YConfig& cfg, YConfigSection* section);

    char* sectionName;
    char* name = nullptr;
    int32_t varId = 0;
    YAppLink* app;
};

class YCarDesc : public YCatalogDesc {
public:
    /// Texts at their defaults, the block at the table's defaults.
    YCarDesc(YAppLink* app, const char* sectionName);
    ~YCarDesc() override;

    /// Reads through the root's configuration store; 1.
    int Read(YConfigSection* section) override;
    /// The same from a given store (tests, tools).
    int ReadFrom(YConfig& cfg, YConfigSection* section);

    /// The subsection's name (the catalogue's sort key).
    const char* SectionName() const { return YCatalogDesc::name; }
    int VariantCount() const { return static_cast<int>(variants.size()); }
    /// Index of the first variant of that section name (no letter case), or -1.
    int FindVariant(const char* sectionName) const;

    // The catalogue's name of the entry is YCatalogDesc::name; `name` here
    // is the car's "name" text.
    char* name;    ///< "name", default the section name
    char* cl;      ///< "cl"
    char* type;    ///< "type"
    char* desc;    ///< "desc"
    char* file;    ///< "file", default the section name: the car's object file
    char* file2;   ///< "file2"
    char* inside;  ///< "inside"
    YCarParams params;
    int32_t wheelsType = 0;  ///< "WHEELS_TYPE"
    std::vector<std::unique_ptr<YVariantEntry>> variants;
    int32_t currentVariant = 0;
    YConfigSection* node = nullptr;
    YAppLink* app;

private:
    void ReadVariants(YConfig& cfg, YConfigSection* section);
};
