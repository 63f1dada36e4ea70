/*
 * Precomputes alpha scaling, rounding and clamping so that drawing can look the results up. Build
 * fills the scale tables first because the rounded ones are derived from them.
 */
#include "ui2d/YPixelTables.h"

namespace {

std::vector<uint16_t> ScaleTable(int rows, int columns)
{
    std::vector<uint16_t> t(size_t(rows) * size_t(columns));
    // With 32 columns, alpha 128 and v 31, 31 x 8 x 128 / 255 truncates to 124, which Build rounds
    // to (124 + 4) >> 3 = 16.
    for (int a = 0; a < rows; ++a)
        for (int v = 0; v < columns; ++v)
            t[size_t(a) * size_t(columns) + size_t(v)] = uint16_t(int64_t(v) * (256 / columns) * a / (rows - 1));
    return t;
}

std::vector<uint8_t> ClampTable(int low, int high, int max)
{
    std::vector<uint8_t> t;
    for (int i = low; i <= high; ++i)
        t.push_back(uint8_t(i < 0 ? 0 : i > max ? max : i));
    return t;
}

}  // namespace

void YPixelTables::Build()
{
    scale5 = ScaleTable(256, 32);
    scale6 = ScaleTable(256, 64);
    scale8 = ScaleTable(256, 256);
    // Emptied because the loops below append; a second Build would otherwise double them.
    round5.clear();
    round6.clear();
    for (uint16_t x : scale5)
        round5.push_back(uint8_t((x + 4) >> 3));
    for (uint16_t x : scale6)
        round6.push_back(uint8_t((x + 2) >> 2));
    clamp8 = ClampTable(-256, 511, 255);
    clamp6 = ClampTable(-64, 127, 63);
    clamp5 = ClampTable(-32, 63, 31);
}
