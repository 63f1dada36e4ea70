#pragma once
// The shared byte lookup tables of the colour code:
//   clamp table          index -256..511 -> the index limited to 0..255;
//                        clamps a sum of colour terms with one lookup
//   byte-to-float table  b -> b / 255 as f32 (b x 0.003921568859)
// Both are compile-time constants, so there is nothing to build at start-up
// and any thread may read them.

#include <cassert>
#include <cstdint>

struct YByteTables {
    static constexpr int kClampMin = -256;
    static constexpr int kClampMax = 511;
    static constexpr int kClampSize = kClampMax - kClampMin + 1;  ///< 768

    uint8_t clamp[kClampSize];  ///< entry i is index i + kClampMin
    float toFloat[256];
};

constexpr YByteTables MakeByteTables()
{
    YByteTables t{};
    for (int i = 0; i < YByteTables::kClampSize; ++i) {
        const int v = i + YByteTables::kClampMin;
        t.clamp[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    for (int b = 0; b < 256; ++b)
        t.toFloat[b] = static_cast<float>(b) * 0.003921568859f;
    return t;
}

inline constexpr YByteTables kByteTables = MakeByteTables();

/// The clamp table addressed by the value itself: ClampTable()[v] for v in
/// -256..511.
inline const uint8_t* ClampTable() { return kByteTables.clamp - YByteTables::kClampMin; }

/// v (-256..511) limited to 0..255.
inline uint8_t ClampByte(int v)
{
    assert(v >= YByteTables::kClampMin && v <= YByteTables::kClampMax);
    return kByteTables.clamp[v - YByteTables::kClampMin];
}

/// The byte-to-float table: ByteToFloatTable()[b] = b / 255.
inline const float* ByteToFloatTable() { return kByteTables.toFloat; }

inline float ByteToFloat(uint8_t b) { return kByteTables.toFloat[b]; }
