#include "core/YParamDesc.h"

#include <cassert>

#include "core/YConfig.h"

namespace {

float Clamp(const YParamDesc& d, float v)
{
    if (v < d.min)
        return d.min;
    if (v > d.max)
        return d.max;
    return v;
}

// Applies read(row) to every value row of the table.
template <typename Read>
void LoadRows(float* values, int valueCount, const YParamDesc* table, int rows, Read read)
{
    for (int i = 0; i < rows; ++i) {
        const YParamDesc& d = table[i];
        if (d.kind == kParamHeader)
            continue;
        assert(d.id >= 0 && d.id < valueCount);
        (void)valueCount;
        values[d.id] = Clamp(d, read(d));
    }
}

}  // namespace

void YParamDesc::SetDefaults(float* values, int valueCount, const YParamDesc* table, int rows)
{
    for (int i = 0; i < rows; ++i) {
        if (table[i].kind == kParamHeader)
            continue;
        assert(table[i].id >= 0 && table[i].id < valueCount);
        (void)valueCount;
        values[table[i].id] = table[i].def;
    }
}

void YParamDesc::Load(YConfig& cfg, const char* section, float* values, int valueCount, const YParamDesc* table,
                      int rows)
{
    LoadRows(values, valueCount, table, rows, [&](const YParamDesc& d) { return cfg.GetFloat(section, d.key, d.def); });
}

void YParamDesc::Load2(YConfig& cfg, const char* section, const char* subsection, float* values, int valueCount,
                       const YParamDesc* table, int rows)
{
    LoadRows(values, valueCount, table, rows,
             [&](const YParamDesc& d) { return cfg.GetFloat2(section, subsection, d.key, d.def); });
}

void YParamDesc::Load3(YConfig& cfg, const char* s1, const char* s2, const char* s3, float* values, int valueCount,
                       const YParamDesc* table, int rows)
{
    LoadRows(values, valueCount, table, rows,
             [&](const YParamDesc& d) { return cfg.GetFloat3(s1, s2, s3, d.key, d.def); });
}

void YParamDesc::LoadSelected(YConfig& cfg, YConfigSection* const handles[3], float* values, int valueCount,
                              const YParamDesc* table, int rows)
{
    LoadRows(values, valueCount, table, rows, [&](const YParamDesc& d) {
        int sel = d.sectionSelector < 0 ? 0 : (d.sectionSelector > 2 ? 2 : d.sectionSelector);
        return cfg.ReadFloatAt(handles[sel], d.key, d.def);
    });
}
