// Window sums with SSE2, which every x86-64 processor runs: two doubles per
// register, eight outputs per pass in four accumulators.

#include "audio/YMp3SynthKernel.h"

#if defined(__x86_64__)

#include <emmintrin.h>

namespace {

void Sse2WindowSums(const double (*hist)[32], int32_t p, const double (*window)[32], int32_t n, int16_t* out)
{
    const __m128d hi = _mm_set1_pd(32767.0);
    const __m128d lo = _mm_set1_pd(-32768.0);
    for (int32_t j = 0; j < n; j += 8) {
        __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
        for (int32_t age = 0; age < 16; ++age) {
            const double* h = hist[(p + age) & 15] + j;
            const double* w = window[age] + j;
            a0 = _mm_add_pd(a0, _mm_mul_pd(_mm_loadu_pd(h), _mm_loadu_pd(w)));
            a1 = _mm_add_pd(a1, _mm_mul_pd(_mm_loadu_pd(h + 2), _mm_loadu_pd(w + 2)));
            a2 = _mm_add_pd(a2, _mm_mul_pd(_mm_loadu_pd(h + 4), _mm_loadu_pd(w + 4)));
            a3 = _mm_add_pd(a3, _mm_mul_pd(_mm_loadu_pd(h + 6), _mm_loadu_pd(w + 6)));
        }
        // Clamp (a NaN becomes the bound), truncate toward zero, pack.
        a0 = _mm_max_pd(_mm_min_pd(a0, hi), lo);
        a1 = _mm_max_pd(_mm_min_pd(a1, hi), lo);
        a2 = _mm_max_pd(_mm_min_pd(a2, hi), lo);
        a3 = _mm_max_pd(_mm_min_pd(a3, hi), lo);
        const __m128i i01 = _mm_unpacklo_epi64(_mm_cvttpd_epi32(a0), _mm_cvttpd_epi32(a1));
        const __m128i i23 = _mm_unpacklo_epi64(_mm_cvttpd_epi32(a2), _mm_cvttpd_epi32(a3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(i01, i23));
    }
}

}  // namespace

YMp3WindowSums YMp3WindowSumsSse2()
{
    return Sse2WindowSums;
}

#else

YMp3WindowSums YMp3WindowSumsSse2()
{
    return nullptr;
}

#endif
