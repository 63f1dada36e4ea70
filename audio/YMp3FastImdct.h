#pragma once
// The fast IMDCTs of the layer III hybrid filter bank, written once for a
// float, for four subbands at a time in the lanes of a four-float vector and
// for eight in an AVX2 vector: the 36-point one through an 18-point DCT-IV (a
// scaled DCT-II halved into two 9-point ones) and the three 12-point ones
// of a short block through 6-point DCT-IVs. Each lane does the operations
// of the float form in the same order, so every form gives the same values.
//
// Included by the decoder and by the AVX2 kernel; everything is local to
// the including file, which compiles its own copy for its instruction set.

#include <cmath>
#include <cstdint>

#include "audio/YMp3Tables.h"

namespace {

// Factors of the fast 18-point DCT-IV.
struct FastImdctTables {
    float twiddle[18];  ///< 2 cos((2k + 1) pi / 72)
    float half[9];      ///< 0.5 / cos((2i + 1) pi / 36)
    // cos(m (2i + 1) pi / 18) for the even m = 2, 4, 6, 8 and the odd
    // m = 1, 3, 5, 7: [i][the four m].
    float even[4][4];
    float odd[4][4];

    FastImdctTables()
    {
        const double pi = 3.14159265358979323846;
        for (int32_t k = 0; k < 18; ++k)
            twiddle[k] = static_cast<float>(2.0 * std::cos((2 * k + 1) * pi / 72.0));
        for (int32_t i = 0; i < 9; ++i)
            half[i] = static_cast<float>(0.5 / std::cos((2 * i + 1) * pi / 36.0));
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t q = 0; q < 4; ++q) {
                even[i][q] = static_cast<float>(std::cos((2 * q + 2) * (2 * i + 1) * pi / 18.0));
                odd[i][q] = static_cast<float>(std::cos((2 * q + 1) * (2 * i + 1) * pi / 18.0));
            }
    }
};

const FastImdctTables& FastTables()
{
    static const FastImdctTables tables;
    return tables;
}

// The fast transforms below are written once for a float and for a vector
// of four floats (four subbands at a time); each lane of the vector form
// does the operations of the float form in the same order.

// 9-point DCT-II, x[m] = sum of y[i] cos(m (2i + 1) pi / 18), through the
// symmetry of the pairs i and 8 - i around the middle line.
template <typename V>
inline void Dct2Of9(const V* y, V* x, const FastImdctTables& f)
{
    const V s0 = y[0] + y[8], s1 = y[1] + y[7], s2 = y[2] + y[6], s3 = y[3] + y[5];
    const V d0 = y[0] - y[8], d1 = y[1] - y[7], d2 = y[2] - y[6], d3 = y[3] - y[5];
    const V mid = y[4];
    x[0] = s0 + s1 + s2 + s3 + mid;
    for (int32_t q = 0; q < 4; ++q) {
        const V sum = s0 * f.even[0][q] + s1 * f.even[1][q] + s2 * f.even[2][q] + s3 * f.even[3][q];
        x[2 * q + 2] = (q & 1) ? sum + mid : sum + (-mid);
        x[2 * q + 1] = d0 * f.odd[0][q] + d1 * f.odd[1][q] + d2 * f.odd[2][q] + d3 * f.odd[3][q];
    }
}

// 18-point DCT-IV, c[m] = sum of in[k] cos((2m + 1)(2k + 1) pi / 72): the
// lines scaled by 2 cos((2k + 1) pi / 72) make a DCT-II U with
// U[m] = c[m] + c[m - 1] (U[0] = 2 c[0]); the DCT-II is halved into two
// 9-point ones, of the folded sums and of the scaled differences.
template <typename V>
inline void FastDct4Of18(const V* in, V* c)
{
    const FastImdctTables& f = FastTables();
    V a[9], b[9];
    for (int32_t i = 0; i < 9; ++i) {
        const V lo = in[i] * f.twiddle[i];
        const V hi = in[17 - i] * f.twiddle[17 - i];
        a[i] = lo + hi;
        b[i] = (lo - hi) * f.half[i];
    }
    V ta[9], tb[9];
    Dct2Of9(a, ta, f);
    Dct2Of9(b, tb, f);
    V u[18];
    for (int32_t k = 0; k < 9; ++k)
        u[2 * k] = ta[k];
    for (int32_t k = 0; k < 8; ++k)
        u[2 * k + 1] = tb[k] + tb[k + 1];
    u[17] = tb[8];
    // c[m] = u[m] - c[m - 1], as two chains of half the length:
    // c[m] = (u[m] - u[m - 1]) + c[m - 2].
    c[0] = u[0] * 0.5f;
    c[1] = u[1] - c[0];
    for (int32_t m = 2; m < 18; ++m)
        c[m] = (u[m] - u[m - 1]) + c[m - 2];
}

// 36-point IMDCT of 18 lines through the fast 18-point DCT-IV c:
// x = c[9..17], -c[17..0], -c[0..8]; then windowed.
template <typename V>
void Imdct36(const V* in, const float* window, V* z)
{
    V c[18];
    FastDct4Of18(in, c);
    for (int32_t i = 0; i < 9; ++i)
        z[i] = c[i + 9] * window[i];
    for (int32_t i = 9; i < 27; ++i)
        z[i] = -c[26 - i] * window[i];
    for (int32_t i = 27; i < 36; ++i)
        z[i] = -c[i - 27] * window[i];
}

// Three 12-point IMDCTs of the interleaved windows, each through a 6-point
// DCT-IV (x = c[3..5], -c[5..0], -c[0..2]), windowed and placed at 6, 12, 18.
// 6-point DCT-IV, c[m] = sum of in[3k] cos((2m + 1)(2k + 1) pi / 24) (the
// lines of one window, three apart), the way of the 18-point one: a scaled
// DCT-II halved into two 3-point ones.
struct Dct6Factors {
    float twiddle[6];  // 2 cos((2k + 1) pi / 24)
    float half[3];     // 0.5 / cos((2i + 1) pi / 12)
    float cos6;        // cos(pi / 6)
    Dct6Factors()
    {
        const double pi = 3.14159265358979323846;
        for (int32_t k = 0; k < 6; ++k)
            twiddle[k] = static_cast<float>(2.0 * std::cos((2 * k + 1) * pi / 24.0));
        for (int32_t i = 0; i < 3; ++i)
            half[i] = static_cast<float>(0.5 / std::cos((2 * i + 1) * pi / 12.0));
        cos6 = static_cast<float>(std::cos(pi / 6.0));
    }
};

const Dct6Factors& Dct6Tables()
{
    static const Dct6Factors factors;
    return factors;
}

template <typename V>
inline void FastDct4Of6(const V* in, V* c)
{
    const Dct6Factors& f = Dct6Tables();
    V a[3], b[3];
    for (int32_t i = 0; i < 3; ++i) {
        const V lo = in[3 * i] * f.twiddle[i];
        const V hi = in[3 * (5 - i)] * f.twiddle[5 - i];
        a[i] = lo + hi;
        b[i] = (lo - hi) * f.half[i];
    }
    // 3-point DCT-II: X0 = y0 + y1 + y2, X1 = (y0 - y2) cos(pi/6),
    // X2 = (y0 + y2) / 2 - y1.
    const V ta0 = a[0] + a[1] + a[2], ta1 = (a[0] - a[2]) * f.cos6, ta2 = (a[0] + a[2]) * 0.5f - a[1];
    const V tb0 = b[0] + b[1] + b[2], tb1 = (b[0] - b[2]) * f.cos6, tb2 = (b[0] + b[2]) * 0.5f - b[1];
    const V u[6] = {ta0, tb0 + tb1, ta1, tb1 + tb2, ta2, tb2};
    c[0] = u[0] * 0.5f;
    for (int32_t m = 1; m < 6; ++m)
        c[m] = u[m] - c[m - 1];
}

// Three 12-point IMDCTs through the fast 6-point DCT-IV.
template <typename V>
void Imdct12x3(const V* in, const YMp3Tables& t, V* z)
{
    for (int32_t i = 0; i < 36; ++i)
        z[i] = V{};
    const float* window = t.window[2];
    for (int32_t w = 0; w < 3; ++w) {
        V c[6];
        FastDct4Of6(in + w, c);
        V* out = z + 6 + 6 * w;
        for (int32_t i = 0; i < 3; ++i)
            out[i] += c[i + 3] * window[i];
        for (int32_t i = 3; i < 9; ++i)
            out[i] += -c[8 - i] * window[i];
        for (int32_t i = 9; i < 12; ++i)
            out[i] += -c[i - 9] * window[i];
    }
}

}  // namespace
