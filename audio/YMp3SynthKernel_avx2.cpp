// Window sums with AVX2 and FMA, used when the processor has both: four
// doubles per register, all the outputs of a slot at once in up to eight
// accumulators, so that the sums of different outputs overlap in time. A
// fused multiply-add gives the same sums as a multiply and an add here,
// since the product of two floats is exact in double precision.

#include "audio/YMp3SynthKernel.h"

#if defined(__x86_64__)

#include <cstring>
#include <immintrin.h>

namespace {

// Outputs 0 .. 4 R - 1 in R accumulators.
template <int R>
__attribute__((target("avx2,fma"), always_inline)) inline void Sums(const double (*hist)[32], int32_t p,
                                                                    const double (*window)[32], int16_t* out)
{
    __m256d a[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r)
        a[r] = _mm256_setzero_pd();
    for (int32_t age = 0; age < 16; ++age) {
        const double* h = hist[(p + age) & 15];
        const double* w = window[age];
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r)
            a[r] = _mm256_fmadd_pd(_mm256_loadu_pd(h + 4 * r), _mm256_loadu_pd(w + 4 * r), a[r]);
    }
    // Clamp (a NaN becomes the bound), truncate toward zero, pack.
    const __m256d hi = _mm256_set1_pd(32767.0);
    const __m256d lo = _mm256_set1_pd(-32768.0);
#pragma GCC unroll 4
    for (int r = 0; r < R; r += 2) {
        const __m256d v0 = _mm256_max_pd(_mm256_min_pd(a[r], hi), lo);
        const __m256d v1 = _mm256_max_pd(_mm256_min_pd(a[r + 1], hi), lo);
        const __m128i packed = _mm_packs_epi32(_mm256_cvttpd_epi32(v0), _mm256_cvttpd_epi32(v1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * r), packed);
    }
}

__attribute__((target("avx2,fma"))) void Avx2WindowSums(const double (*hist)[32], int32_t p, const double (*window)[32],
                                                        int32_t n, int16_t* out)
{
    if (n == 32)
        Sums<8>(hist, p, window, out);
    else if (n == 16)
        Sums<4>(hist, p, window, out);
    else
        Sums<2>(hist, p, window, out);
}

// Outputs j .. j + 4 R - 1 of two channels in 2 R accumulators, written
// interleaved.
template <int R>
__attribute__((target("avx2,fma"), always_inline)) inline void
StereoSums(const double (*hist0)[32], const double (*hist1)[32], int32_t p, const float (*window)[32], int32_t j,
           uint8_t* out)
{
    __m256d a[R], b[R];
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r)
        a[r] = b[r] = _mm256_setzero_pd();
    for (int32_t age = 0; age < 16; ++age) {
        const int32_t slot = (p + age) & 15;
        const double* h0 = hist0[slot] + j;
        const double* h1 = hist1[slot] + j;
        const float* w = window[age] + j;
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r) {
            const __m256d c = _mm256_cvtps_pd(_mm_loadu_ps(w + 4 * r));
            a[r] = _mm256_fmadd_pd(_mm256_loadu_pd(h0 + 4 * r), c, a[r]);
            b[r] = _mm256_fmadd_pd(_mm256_loadu_pd(h1 + 4 * r), c, b[r]);
        }
    }
    const __m256d hi = _mm256_set1_pd(32767.0);
    const __m256d lo = _mm256_set1_pd(-32768.0);
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) {
        const __m128i l = _mm256_cvttpd_epi32(_mm256_max_pd(_mm256_min_pd(a[r], hi), lo));
        const __m128i rr = _mm256_cvttpd_epi32(_mm256_max_pd(_mm256_min_pd(b[r], hi), lo));
        const __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi32(l, rr), _mm_unpackhi_epi32(l, rr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * (j + 4 * r)), packed);
    }
}

__attribute__((target("avx2,fma"))) void Avx2StereoWindowSums(const double (*hist0)[32], const double (*hist1)[32],
                                                              int32_t p, const float (*window)[32], int32_t n,
                                                              void* out)
{
    uint8_t* bytes = static_cast<uint8_t*>(out);
    if (n == 8) {
        StereoSums<2>(hist0, hist1, p, window, 0, bytes);
        return;
    }
    for (int32_t j = 0; j < n; j += 16)
        StereoSums<4>(hist0, hist1, p, window, j, bytes);
}

// Four values of y from y + i on, as doubles, in reverse order and negated
// when asked.
template <bool Reverse, bool Negate>
__attribute__((target("avx2"), always_inline)) inline __m256d Four(const float* y)
{
    __m128 v = _mm_loadu_ps(y);
    if (Reverse)
        v = _mm_shuffle_ps(v, v, 0x1B);
    if (Negate)
        v = _mm_xor_ps(v, _mm_set1_ps(-0.0f));
    return _mm256_cvtps_pd(v);
}

__attribute__((target("avx2"))) void Avx2Put32(const float* y, double* first, double* second)
{
    for (int32_t j = 0; j < 16; j += 4) {
        _mm256_storeu_pd(first + j, Four<false, false>(y + 16 + j));
        _mm256_storeu_pd(second + j, Four<true, true>(y + 13 - j));
    }
    first[16] = 0.0;
    second[16] = -static_cast<double>(y[0]);
    for (int32_t j = 17; j < 29; j += 4) {
        _mm256_storeu_pd(first + j, Four<true, true>(y + 45 - j));
        _mm256_storeu_pd(second + j, Four<false, true>(y + j - 16));
    }
    for (int32_t j = 29; j < 32; ++j) {
        first[j] = -static_cast<double>(y[48 - j]);
        second[j] = -static_cast<double>(y[j - 16]);
    }
}

}  // namespace

YMp3Put32 YMp3Put32Avx2() { return Avx2Put32; }

// The DCT with eight lanes (AVX, no fused multiply-add, so each lane's
// operations are those of the other paths). Everything here is local to
// this file and compiled for AVX2 only.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

typedef float Float8 __attribute__((vector_size(32)));

inline Float8 Load8(const float* p)
{
    Float8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <int N>
__attribute__((always_inline)) inline void Dct2x8(const Float8* in, Float8* out, const float* const* fac)
{
    Float8 a[N / 2], b[N / 2], ta[N / 2], tb[N / 2];
    const float* f = fac[0];
#pragma GCC unroll 16
    for (int i = 0; i < N / 2; ++i) {
        a[i] = in[i] + in[N - 1 - i];
        b[i] = (in[i] - in[N - 1 - i]) * f[i];
    }
    if constexpr (N == 2) {
        ta[0] = a[0];
        tb[0] = b[0];
    } else {
        Dct2x8<N / 2>(a, ta, fac + 1);
        Dct2x8<N / 2>(b, tb, fac + 1);
    }
#pragma GCC unroll 16
    for (int k = 0; k < N / 2; ++k)
        out[2 * k] = ta[k];
#pragma GCC unroll 16
    for (int k = 0; k < N / 2 - 1; ++k)
        out[2 * k + 1] = tb[k] + tb[k + 1];
    out[N - 1] = tb[N / 2 - 1];
}

template <int N>
inline void Dct8Of(const float (*in)[8], float (*out)[8], const float* const* fac)
{
    Float8 x[N], y[N];
    for (int k = 0; k < N; ++k)
        x[k] = Load8(in[k]);
    Dct2x8<N>(x, y, fac);
    for (int k = 0; k < N; ++k)
        std::memcpy(out[k], &y[k], sizeof y[k]);
}

void Avx2Dct8(const float (*in)[8], float (*out)[8], int32_t n, const float* const* fac)
{
    if (n == 32)
        Dct8Of<32>(in, out, fac);
    else if (n == 16)
        Dct8Of<16>(in, out, fac + 1);
    else
        Dct8Of<8>(in, out, fac + 2);
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

YMp3Dct8 YMp3Dct8Avx2() { return Avx2Dct8; }

YMp3WindowSums YMp3WindowSumsAvx2() { return Avx2WindowSums; }

YMp3StereoWindowSums YMp3StereoWindowSumsAvx2() { return Avx2StereoWindowSums; }

#else

YMp3WindowSums YMp3WindowSumsAvx2() { return nullptr; }

YMp3StereoWindowSums YMp3StereoWindowSumsAvx2() { return nullptr; }

YMp3Dct8 YMp3Dct8Avx2() { return nullptr; }

YMp3Put32 YMp3Put32Avx2() { return nullptr; }

#endif
