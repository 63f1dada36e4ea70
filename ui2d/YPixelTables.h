#pragma once
// YPixelTables: the lookup tables of the canvas's software drawing:
// alpha-scaled channel values for 5-, 6- and 8-bit channels (256 alpha
// rows each), the 5- and 6-bit ones also rounded back to channel width,
// and clamping tables for 8-, 6- and 5-bit results.

#include <cstddef>
#include <cstdint>
#include <vector>

struct YPixelTables {
    /// scale5[a * 32 + v], scale6[a * 64 + v], scale8[a * 256 + v]:
    /// trunc(v x (256 / columns) x a / 255).
    std::vector<uint16_t> scale5, scale6, scale8;
    /// The 5- and 6-bit scales rounded back: (x + 4) >> 3, (x + 2) >> 2.
    std::vector<uint8_t> round5, round6;
    /// clamp8[i + 256] for i in -256..511, clamp6[i + 64] for -64..127,
    /// clamp5[i + 32] for -32..63.
    std::vector<uint8_t> clamp8, clamp6, clamp5;

    void Build();
};
