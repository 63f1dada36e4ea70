#pragma once
// YParamDesc: one row of a static table describing a tunable parameter
// block. The values live in the owner's float array, indexed by the row's
// id; integers, flags and choices are stored as floats too. Header rows
// only title the rows after them for a human reader of the files.

#include <cstdint>

class YConfig;
class YConfigSection;

/// Parameter kinds.
enum YParamKind : int32_t {
    kParamFloat = 0,
    kParamInt = 1,
    kParamFlag = 2,
    kParamChoice = 3,  ///< one of the names in `names`
    kParamHeader = 4,  ///< title row, carries no value
};

struct YParamDesc {
    int32_t kind;             ///< YParamKind
    int32_t id;               ///< index into the owner's values; -1 in header rows
    const char* key;          ///< configuration key, or the title of a header row
    const char* description;  ///< for a human reader; may be empty
    float min;
    float max;
    float def;
    int32_t lowerLink;         ///< id bounding this one from below, -1 none (data only)
    int32_t upperLink;         ///< id bounding this one from above, -1 none (data only)
    const char* const* names;  ///< choice names for kind 3, else null
    int32_t sectionSelector;   ///< 0..2: which handle LoadSelected reads from

    /// values[id] = default for every row that is not a header.
    static void SetDefaults(float* values, int valueCount, const YParamDesc* table, int rows);
    /// values[id] = GetFloat(section, key, default), clamped to min..max.
    static void Load(YConfig& cfg, const char* section, float* values, int valueCount, const YParamDesc* table,
                     int rows);
    static void Load2(YConfig& cfg, const char* section, const char* subsection, float* values, int valueCount,
                      const YParamDesc* table, int rows);
    static void Load3(YConfig& cfg, const char* s1, const char* s2, const char* s3, float* values, int valueCount,
                      const YParamDesc* table, int rows);
    /// Reads each row at handles[selector] (selector clamped to 0..2).
    static void LoadSelected(YConfig& cfg, YConfigSection* const handles[3], float* values, int valueCount,
                             const YParamDesc* table, int rows);
};
