// Window sums with AVX2 and FMA, used when the processor has both: four
// doubles per register, all the outputs of a slot at once in up to eight
// accumulators, so that the sums of different outputs overlap in time. A
// fused multiply-add gives the same sums as a multiply and an add here,
// since the product of two floats is exact in double precision.

#include "audio/YMp3SynthKernel.h"

#if defined(__x86_64__)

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

__attribute__((target("avx2,fma"))) void Avx2WindowSums(const double (*hist)[32], int32_t p,
                                                         const double (*window)[32], int32_t n, int16_t* out)
{
    if (n == 32)
        Sums<8>(hist, p, window, out);
    else if (n == 16)
        Sums<4>(hist, p, window, out);
    else
        Sums<2>(hist, p, window, out);
}

}  // namespace

YMp3WindowSums YMp3WindowSumsAvx2()
{
    return Avx2WindowSums;
}

#else

YMp3WindowSums YMp3WindowSumsAvx2()
{
    return nullptr;
}

#endif
