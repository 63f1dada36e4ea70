/*
 * Loads, copies and frees the data of one mission, and tests whether a level variant is admitted
 * by the mission's level list. Reading drops the old texts, duplicates the six new ones from the
 * configuration section and reads the parameters over the table defaults. The texts are owned
 * copies, so reading and copying both go through Free before new pointers are assigned.
 */
#include "race/YMissionDesc.h"

#include "core/YConfig.h"
#include "core/YStr.h"
#include "race/YRaceHost.h"

YMissionDesc::YMissionDesc(YRaceHost* h, const char* section) : YCatalogDesc(section), host(h) { SetDefaults(); }

YMissionDesc::~YMissionDesc() { Free(); }

void YMissionDesc::Free()
{
    for (char** t : {&displayName, &descBegin, &descEnd, &levels, &cars, &enables})
        FreeOwnedString(t);
}

void YMissionDesc::SetDefaults() { YParamDesc::SetDefaults(values, kValueCount, kMissionParams, kMissionParamRows); }

int YMissionDesc::Read(YConfigSection* section)
{
    YConfig* cfg = host ? host->Config() : nullptr;
    if (!cfg)
        return 0;
    return ReadFrom(*cfg, section);
}

// Free leaves name alone, and it is needed twice here: as the default for displayName and as the
// subsection the parameter values are read from.
int YMissionDesc::ReadFrom(YConfig& cfg, YConfigSection* section)
{
    Free();
    displayName = cfg.ReadValueDup(section, "name", name);
    descBegin = cfg.ReadValueDup(section, "descBegin", "");
    descEnd = cfg.ReadValueDup(section, "descEnd", "");
    levels = cfg.ReadValueDup(section, "levels", "");
    cars = cfg.ReadValueDup(section, "cars", "");
    enables = cfg.ReadValueDup(section, "enables", "");
    SetDefaults();
    YParamDesc::Load2(cfg, "mission", name, values, kValueCount, kMissionParams, kMissionParamRows);
    return 1;
}

// The self test comes first because Free would destroy the very texts about to be copied. Null
// texts stay null, and host keeps its own value.
void YMissionDesc::CopyFrom(const YMissionDesc& other)
{
    if (&other == this)
        return;
    FreeOwnedString(&name);
    name = StrDup(other.name);
    Free();
    displayName = other.displayName ? StrDup(other.displayName) : nullptr;
    descBegin = other.descBegin ? StrDup(other.descBegin) : nullptr;
    descEnd = other.descEnd ? StrDup(other.descEnd) : nullptr;
    levels = other.levels ? StrDup(other.levels) : nullptr;
    cars = other.cars ? StrDup(other.cars) : nullptr;
    enables = other.enables ? StrDup(other.enables) : nullptr;
    for (int i = 0; i < kValueCount; ++i)
        values[i] = other.values[i];
}

int MatchLevelList(const char* text, int32_t n, int32_t m)
{
    if (!text || !*text)
        return 1;
    // Item values grow without bound on long digit runs: kept in 64 bits and
    // capped, so an overlong number matches nothing instead of wrapping.
    constexpr int64_t kCap = int64_t(1) << 40;
    int64_t a = 0, b = 0;
    bool colon = false;
    bool digit = false;  // a digit seen anywhere in the text
    auto matches = [&]() { return a == n && (!colon || b == m); };
    // With "3:2,5", n = 5 and m = 1, the first item gives a = 3, b = 2 and fails at the comma; the
    // second ends as a = 5 without a colon, so the variant is not compared and the answer is 1.
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            int64_t& v = colon ? b : a;
            if (v < kCap)
                v = v * 10 + (c - '0');
            digit = true;
        } else if (c == ':') {
            if (!digit)
                return 0;
            colon = true;
            b = 0;
        } else if (c == ',') {
            if (!digit)
                return 0;
            if (matches())
                return 1;
            a = b = 0;
            colon = false;
        } else {
            return 0;
        }
    }
    return digit && matches() ? 1 : 0;
}

// Zero-based level 4, variant 0 is matched by "5" or by "5:1".
int IsLevelInList(const YMissionDesc& mission, int32_t level, int32_t variant)
{
    return MatchLevelList(mission.levels, level + 1, variant + 1);
}
