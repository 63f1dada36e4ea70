#include "audio/YMp3Synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/YMp3Vector.h"
#include "core/YMath.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "samples are written in host order; the PCM layout is little-endian");

namespace {

constexpr long double kPiL = 3.141592653589793238462643383279502884L;
constexpr double kPi = 3.14159265358979323846;

// The window and the factors of the fast matrixing, built once.
struct SynthTables {
    // window[s][t][j] = W(F (j + n t)) with F = 1 << s and n = 32 / F:
    // the coefficient of output sample j for the vector t slots old at rate
    // shift s. The coefficients are floats, kept as doubles for the sums.
    alignas(64) double window[3][16][32];
    alignas(64) float windowF[3][16][32];  // the same values as floats
    // 0.5 / cos((2m + 1) pi / 2N) for N = 32, 16, 8, 4, 2.
    float fac32[16], fac16[8], fac8[4], fac4[2], fac2[1];
    const float* fac[5];

    SynthTables()
    {
        for (int32_t shift = 0; shift < 3; ++shift)
            for (int32_t t = 0; t < 16; ++t)
                for (int32_t j = 0; j < 32; ++j)
                    window[shift][t][j] = windowF[shift][t][j] =
                        static_cast<float>(YMp3Synth::WindowCoefficient(((j << shift) + 32 * t) & 511));
        float* tables[5] = {fac32, fac16, fac8, fac4, fac2};
        for (int32_t level = 0, n = 32; level < 5; ++level, n /= 2) {
            for (int32_t m = 0; m < n / 2; ++m)
                tables[level][m] = static_cast<float>(0.5 / std::cos((2 * m + 1) * kPi / (2.0 * n)));
            fac[level] = tables[level];
        }
    }
};

const SynthTables& Tables()
{
    static const SynthTables tables;
    return tables;
}

// DCT-II by recursive halving: out[k] = sum of in[i] cos((2i + 1) k pi / 2N).
// The even outputs are the half-size transform of the folded sums, the odd
// ones the neighbour sums of the half-size transform of the scaled
// differences. fac[0] holds the factors of size N, fac[1] of N / 2, ...
using Float4 = YMp3Float4;

// Written once for a float (one transform) and for a vector of four
// floats (four transforms, one per lane, each with the float form's
// operations in the same order).
template <int N, typename V>
__attribute__((always_inline)) inline void Dct2(const V* in, V* out, const float* const* fac)
{
    V a[N / 2], b[N / 2], ta[N / 2], tb[N / 2];
    const float* f = fac[0];
    if constexpr (N >= 8 && sizeof(V) == sizeof(float)) {
// Four folds at a time; the same operations as one at a time.
#pragma GCC unroll 16
        for (int i = 0; i < N / 2; i += 4) {
            const Float4 lo = YMp3Load4(in + i);
            const Float4 hi = YMp3Reverse4(YMp3Load4(in + N - 4 - i));
            YMp3Store4(a + i, lo + hi);
            YMp3Store4(b + i, (lo - hi) * YMp3Load4(f + i));
        }
    } else {
#pragma GCC unroll 16
        for (int i = 0; i < N / 2; ++i) {
            a[i] = in[i] + in[N - 1 - i];
            b[i] = (in[i] - in[N - 1 - i]) * f[i];
        }
    }
    if constexpr (N == 2) {
        ta[0] = a[0];
        tb[0] = b[0];
    } else {
        Dct2<N / 2>(a, ta, fac + 1);
        Dct2<N / 2>(b, tb, fac + 1);
    }
#pragma GCC unroll 16
    for (int k = 0; k < N / 2; ++k)
        out[2 * k] = ta[k];
#pragma GCC unroll 16
    for (int k = 0; k < N / 2 - 1; ++k)
        out[2 * k + 1] = tb[k] + tb[k + 1];
    out[N - 1] = tb[N / 2 - 1];
}

// The DCT of the lowest n (32, 16 or 8) of in into y.
template <typename V>
inline void Dct(const V* in, V* y, int32_t n, const float* const* fac)
{
    if (n == 32)
        Dct2<32>(in, y, fac);
    else if (n == 16)
        Dct2<16>(in, y, fac + 1);
    else
        Dct2<8>(in, y, fac + 2);
}

// Eight columns as two halves of four lanes.
// The first L (4 or 8) of eight columns, four lanes at a time.
template <int N, int L = 8>
void PlainDct8Of(const float (*in)[8], float (*out)[8], const float* const* fac)
{
    for (int32_t half = 0; half < L; half += 4) {
        Float4 x[N], y[N];
        for (int32_t k = 0; k < N; ++k)
            x[k] = YMp3Load4(in[k] + half);
        Dct2<N>(x, y, fac);
        for (int32_t k = 0; k < N; ++k)
            YMp3Store4(out[k] + half, y[k]);
    }
}

void PlainDct8(const float (*in)[8], float (*out)[8], int32_t n, const float* const* fac)
{
    if (n == 32)
        PlainDct8Of<32>(in, out, fac);
    else if (n == 16)
        PlainDct8Of<16>(in, out, fac + 1);
    else
        PlainDct8Of<8>(in, out, fac + 2);
}

// The lowest N values of L (4 or 8) rows (the averages of two channels
// when mixing down) as the columns of in.
template <int N, int L = 8>
__attribute__((always_inline)) inline void Gather(const float* const* rows, bool mixDown, float (*in)[8])
{
#pragma GCC unroll 8
    for (int32_t h = 0; h < L; h += 4) {
        const float* r0 = rows[h];
        const float* r1 = rows[h + 1];
        const float* r2 = rows[h + 2];
        const float* r3 = rows[h + 3];
#pragma GCC unroll 8
        for (int32_t k = 0; k < N; k += 4) {
            Float4 a = YMp3Load4(r0 + k), b = YMp3Load4(r1 + k), c = YMp3Load4(r2 + k), d = YMp3Load4(r3 + k);
            if (mixDown) {
                a = (a + YMp3Load4(r0 + 32 + k)) * 0.5f;
                b = (b + YMp3Load4(r1 + 32 + k)) * 0.5f;
                c = (c + YMp3Load4(r2 + 32 + k)) * 0.5f;
                d = (d + YMp3Load4(r3 + 32 + k)) * 0.5f;
            }
            YMp3Transpose4(a, b, c, d);
            YMp3Store4(in[k] + h, a);
            YMp3Store4(in[k + 1] + h, b);
            YMp3Store4(in[k + 2] + h, c);
            YMp3Store4(in[k + 3] + h, d);
        }
    }
}

// The first L (4 or 8) columns of out as rows of N values.
template <int N, int L = 8>
__attribute__((always_inline)) inline void Scatter(const float (*out)[8], float* const* dest)
{
#pragma GCC unroll 8
    for (int32_t h = 0; h < L; h += 4) {
        float* d0 = dest[h];
        float* d1 = dest[h + 1];
        float* d2 = dest[h + 2];
        float* d3 = dest[h + 3];
#pragma GCC unroll 8
        for (int32_t k = 0; k < N; k += 4) {
            Float4 a = YMp3Load4(out[k] + h), b = YMp3Load4(out[k + 1] + h), c = YMp3Load4(out[k + 2] + h),
                   d = YMp3Load4(out[k + 3] + h);
            YMp3Transpose4(a, b, c, d);
            YMp3Store4(d0 + k, a);
            YMp3Store4(d1 + k, b);
            YMp3Store4(d2 + k, c);
            YMp3Store4(d3 + k, d);
        }
    }
}

// The full-rate history writes, four values at a time, converted to
// doubles exactly.
void PlainPut32(const float* y, double* first, double* second)
{
    typedef double Double4 __attribute__((vector_size(32)));
    auto put = [](double* to, Float4 v) {
        const Double4 d = __builtin_convertvector(v, Double4);
        std::memcpy(to, &d, sizeof d);
    };
    for (int32_t j = 0; j < 16; j += 4) {
        put(first + j, YMp3Load4(y + 16 + j));
        put(second + j, -YMp3Reverse4(YMp3Load4(y + 13 - j)));
    }
    first[16] = 0.0;
    second[16] = -y[0];
    for (int32_t j = 17; j < 29; j += 4) {
        put(first + j, -YMp3Reverse4(YMp3Load4(y + 45 - j)));
        put(second + j, -YMp3Load4(y + j - 16));
    }
    for (int32_t j = 29; j < 32; ++j) {
        first[j] = -y[48 - j];
        second[j] = -y[j - 16];
    }
}

}  // namespace

double YMp3Synth::WindowCoefficient(int32_t m)
{
    const long double c[8] = {
        0.5L,
        -std::sqrt(0.9999277960573325L),
        std::sqrt(0.9924951124314516L),
        -std::sqrt(0.8832327678591261L),
        std::sqrt(0.5L),
        FloatFromBits(0xBEAEF4E7u),
        FloatFromBits(0x3DB16B77u),
        FloatFromBits(0xBC0B3838u),
    };
    long double sum = 0.0L;
    for (int32_t k = 0; k < 8; ++k)
        sum += c[k] * std::cos(k * m * kPiL / 256.0L);
    long double sign = ((m / 64) & 1) ? -1.0L : 1.0L;
    return static_cast<double>(sign * 8192.0L * sum);
}

void YMp3Synth::Init(int32_t inputChannels, int32_t rateShift, int32_t outputChannels)
{
    Tables();
    m_inputChannels = inputChannels == 1 ? 1 : 2;
    m_rateShift = rateShift < 0 ? 0 : rateShift > 2 ? 2 : rateShift;
    m_mixDown = false;
    m_duplicate = false;
    if (outputChannels == -2) {
        m_outputChannels = 2;
        m_duplicate = true;
        m_mixDown = m_inputChannels == 2;
    } else {
        m_outputChannels = (outputChannels == 1 || outputChannels == 2) ? outputChannels : m_inputChannels;
        m_mixDown = m_inputChannels == 2 && m_outputChannels == 1;
        m_duplicate = m_inputChannels == 1 && m_outputChannels == 2;
    }
    m_synthChannels = (!m_mixDown && !m_duplicate && m_inputChannels == 2) ? 2 : 1;
    m_output = nullptr;
    SetKernel(YMp3BestKernel());
    Reset(0);
}

void YMp3Synth::Reset(int32_t ringPosition)
{
    std::memset(m_history, 0, sizeof m_history);
    m_ringPos = ringPosition & 15;
}

void YMp3Synth::Matrix(const float* s, int32_t channel)
{
    float y[32];
    Dct(s, y, 32 >> m_rateShift, Tables().fac);
    Put(y, channel);
}

void YMp3Synth::Put(const float* y, int32_t channel)
{
    const int32_t n = 32 >> m_rateShift;
    // The 2n values of the new vector are V[i] = y[n/2 + i] continued by
    // the symmetries y[2n - m] = -y[m], y[n] = 0 and y[m + 2n] = -y[m].
    const int32_t p = m_ringPos;
    double* first = m_history[channel][p & 1][p];         // V[j]
    double* second = m_history[channel][(p & 1) ^ 1][p];  // V[n + j]
    if (n == 32) {
        m_put32(y, first, second);
        return;
    }
    const int32_t h = n / 2;
    for (int32_t j = 0; j < h; ++j) {
        first[j] = y[h + j];
        second[j] = -y[h - j];
    }
    first[h] = 0.0f;
    second[h] = -y[0];
    for (int32_t j = h + 1; j < n; ++j) {
        first[j] = -y[3 * h - j];
        second[j] = -y[j - h];
    }
}

void YMp3Synth::Window(int32_t channel, int16_t* out) const
{
    m_windowSums(m_history[channel][m_ringPos & 1], m_ringPos, Tables().window[m_rateShift], 32 >> m_rateShift, out);
}

void YMp3Synth::Run(const float* samples)
{
    const int32_t n = 32 >> m_rateShift;
    m_ringPos = (m_ringPos - 1) & 15;

    float mixed[32];
    const float* in = samples;
    if (samples && m_mixDown) {
        for (int32_t k = 0; k < n; ++k)
            mixed[k] = (samples[k] + samples[32 + k]) * 0.5f;
        in = mixed;
    }
    for (int32_t c = 0; c < m_synthChannels; ++c) {
        if (in) {
            Matrix(in + 32 * c, c);
        } else {
            const int32_t p = m_ringPos;
            for (int32_t j = 0; j < n; ++j) {
                m_history[c][0][p][j] = 0.0f;
                m_history[c][1][p][j] = 0.0f;
            }
        }
    }
    Output();
}

void YMp3Synth::SetKernel(YMp3Kernel kernel)
{
    m_windowSums = YMp3WindowSumsOf(kernel);
    m_stereoSums = YMp3StereoWindowSumsOf(kernel);
    m_dct8 = YMp3Dct8Of(kernel, PlainDct8);
    m_put32 = YMp3Put32Of(kernel, PlainPut32);
}

void YMp3Synth::Run(const float* samples, int32_t slots)
{
    const SynthTables& t = Tables();
    const int32_t n = 32 >> m_rateShift;
    // Eight transforms per pass: four slots of two channels (lane 4 c + l
    // holds slot l of channel c) or eight slots of one; the lanes past the
    // last slot repeat it.
    const bool two = m_synthChannels == 2;
    const int32_t group = two ? 4 : 8;
    for (int32_t s = 0; s < slots; s += group) {
        const int32_t count = std::min(group, slots - s);
        float y[8][2][32];  // [slot of the pass][channel]
        const float* rows[8];
        float* dest[8];
        for (int32_t lane = 0; lane < 8; ++lane) {
            const int32_t c = two ? lane / 4 : 0;
            const int32_t l = two ? lane % 4 : lane;
            rows[lane] = samples + 64 * (s + std::min(l, count - 1)) + 32 * c;
            dest[lane] = y[l][c];
        }
        alignas(32) float in[32][8];
        alignas(32) float out[32][8];
        if (!two && count <= 4) {
            // A short last pass of one channel: four lanes.
            if (n == 32) {
                Gather<32, 4>(rows, m_mixDown, in);
                PlainDct8Of<32, 4>(in, out, t.fac);
                Scatter<32, 4>(out, dest);
            } else if (n == 16) {
                Gather<16, 4>(rows, m_mixDown, in);
                PlainDct8Of<16, 4>(in, out, t.fac + 1);
                Scatter<16, 4>(out, dest);
            } else {
                Gather<8, 4>(rows, m_mixDown, in);
                PlainDct8Of<8, 4>(in, out, t.fac + 2);
                Scatter<8, 4>(out, dest);
            }
        } else if (n == 32) {
            Gather<32>(rows, m_mixDown, in);
            m_dct8(in, out, n, t.fac);
            Scatter<32>(out, dest);
        } else if (n == 16) {
            Gather<16>(rows, m_mixDown, in);
            m_dct8(in, out, n, t.fac);
            Scatter<16>(out, dest);
        } else {
            Gather<8>(rows, m_mixDown, in);
            m_dct8(in, out, n, t.fac);
            Scatter<8>(out, dest);
        }
        for (int32_t l = 0; l < count; ++l) {
            m_ringPos = (m_ringPos - 1) & 15;
            for (int32_t c = 0; c < m_synthChannels; ++c)
                Put(y[l][c], c);
            Output();
        }
    }
}

void YMp3Synth::Output()
{
    const int32_t n = 32 >> m_rateShift;
    if (!m_output)
        return;

    if (m_synthChannels == 2) {
        // Both channels' sums at once, written interleaved.
        m_stereoSums(m_history[0][m_ringPos & 1], m_history[1][m_ringPos & 1], m_ringPos, Tables().windowF[m_rateShift],
                     n, m_output);
        m_output += sizeof(int16_t) * 2 * n;
        return;
    }
    int16_t pcm[2][32];
    for (int32_t c = 0; c < m_synthChannels; ++c)
        Window(c, pcm[c]);
    if (m_outputChannels == 1) {
        std::memcpy(m_output, pcm[0], sizeof(int16_t) * n);
        m_output += sizeof(int16_t) * n;
        return;
    }
    int16_t out[64];
    const int32_t second = m_duplicate ? 0 : 1;
    for (int32_t j = 0; j < n; ++j) {
        out[2 * j] = pcm[0][j];
        out[2 * j + 1] = pcm[second][j];
    }
    const size_t bytes = sizeof(int16_t) * n * m_outputChannels;
    std::memcpy(m_output, out, bytes);
    m_output += bytes;
}
