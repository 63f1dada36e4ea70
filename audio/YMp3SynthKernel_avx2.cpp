// Window sums with AVX2 and FMA, used when the processor has both: four
// doubles per register, eight outputs per pass in two accumulators. A fused
// multiply-add gives the same sums as a multiply and an add here, since the
// product of two floats is exact in double precision.

#include "audio/YMp3SynthKernel.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace {

__attribute__((target("avx2,fma"))) void Avx2WindowSums(const double (*hist)[32], int32_t p,
                                                         const double (*window)[32], int32_t n, int16_t* out)
{
    const __m256d hi = _mm256_set1_pd(32767.0);
    const __m256d lo = _mm256_set1_pd(-32768.0);
    for (int32_t j = 0; j < n; j += 8) {
        __m256d a0 = _mm256_setzero_pd(), a1 = a0;
        for (int32_t age = 0; age < 16; ++age) {
            const double* h = hist[(p + age) & 15] + j;
            const double* w = window[age] + j;
            a0 = _mm256_fmadd_pd(_mm256_loadu_pd(h), _mm256_loadu_pd(w), a0);
            a1 = _mm256_fmadd_pd(_mm256_loadu_pd(h + 4), _mm256_loadu_pd(w + 4), a1);
        }
        a0 = _mm256_max_pd(_mm256_min_pd(a0, hi), lo);
        a1 = _mm256_max_pd(_mm256_min_pd(a1, hi), lo);
        const __m128i packed = _mm_packs_epi32(_mm256_cvttpd_epi32(a0), _mm256_cvttpd_epi32(a1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), packed);
    }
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
