// Window sums with SSE2, which every x86-64 processor runs: two doubles per
// register, sixteen outputs per pass in eight accumulators, so that the
// sums of different outputs overlap in time.

#include "audio/YMp3SynthKernel.h"

#if defined(__x86_64__)

#include <emmintrin.h>

namespace {

// Outputs j .. j + 2 R - 1 in R accumulators.
template <int R>
inline void Sums(const double (*hist)[32], int32_t p, const double (*window)[32], int32_t j, int16_t* out)
{
    // With R = 4 a call yields eight outputs and with R = 8 sixteen. The rows hold 32 values, so j
    // + 2 R may not pass 32.
    __m128d a[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r)
        a[r] = _mm_setzero_pd();
    for (int32_t age = 0; age < 16; ++age) {
        // The history is a ring of sixteen rows: with p = 14, age 3 reads row 17 & 15 = 1. The
        // window is indexed by age alone and does not rotate.
        const double* h = hist[(p + age) & 15] + j;
        const double* w = window[age] + j;
#pragma GCC unroll 8
        for (int r = 0; r < R; ++r)
            a[r] = _mm_add_pd(a[r], _mm_mul_pd(_mm_loadu_pd(h + 2 * r), _mm_loadu_pd(w + 2 * r)));
    }
    // Clamp (a NaN becomes the bound), truncate toward zero, pack.
    const __m128d hi = _mm_set1_pd(32767.0);
    // The operand order matters: _mm_min_pd returns its second operand when the first is NaN, so a
    // NaN sum becomes 32767. Clamping has to precede the conversion, which turns any value outside
    // int32 into INT_MIN.
    const __m128d lo = _mm_set1_pd(-32768.0);
#pragma GCC unroll 2
    // Four accumulators make eight samples, so R must be a multiple of 4.
    for (int r = 0; r < R; r += 4) {
        __m128i i[4];
        for (int q = 0; q < 4; ++q)
            i[q] = _mm_cvttpd_epi32(_mm_max_pd(_mm_min_pd(a[r + q], hi), lo));
        // The conversion leaves its two integers in the low half of the register; joining low
        // halves gives four outputs in order.
        const __m128i i01 = _mm_unpacklo_epi64(i[0], i[1]);
        const __m128i i23 = _mm_unpacklo_epi64(i[2], i[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j + 2 * r), _mm_packs_epi32(i01, i23));
    }
}

void Sse2WindowSums(const double (*hist)[32], int32_t p, const double (*window)[32], int32_t n, int16_t* out)
{
    // Sums<8> writes sixteen samples at a time, so a count of 8 needs the narrower form; other
    // counts must be multiples of 16.
    if (n == 8) {
        Sums<4>(hist, p, window, 0, out);
        return;
    }
    for (int32_t j = 0; j < n; j += 16)
        Sums<8>(hist, p, window, j, out);
}

// Outputs j .. j + 7 of two channels in eight accumulators, written
// interleaved.
void Sse2StereoWindowSums(const double (*hist0)[32], const double (*hist1)[32], int32_t p, const float (*window)[32],
                          int32_t n, void* out)
{
    uint8_t* bytes = static_cast<uint8_t*>(out);
    const __m128d hi = _mm_set1_pd(32767.0);
    const __m128d lo = _mm_set1_pd(-32768.0);
    // A round writes eight frames, so n must be a multiple of 8.
    for (int32_t j = 0; j < n; j += 8) {
        __m128d a[4], b[4];
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
            a[r] = b[r] = _mm_setzero_pd();
        for (int32_t age = 0; age < 16; ++age) {
            const int32_t slot = (p + age) & 15;
            const double* h0 = hist0[slot] + j;
            const double* h1 = hist1[slot] + j;
            const float* w = window[age] + j;
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r) {
                // Loads exactly two floats, with no alignment needed, and widens them; both
                // channels use the same coefficients.
                const __m128d c =
                    _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + 2 * r))));
                a[r] = _mm_add_pd(a[r], _mm_mul_pd(_mm_loadu_pd(h0 + 2 * r), c));
                b[r] = _mm_add_pd(b[r], _mm_mul_pd(_mm_loadu_pd(h1 + 2 * r), c));
            }
        }
        __m128i l[4], rr[4];
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r) {
            l[r] = _mm_cvttpd_epi32(_mm_max_pd(_mm_min_pd(a[r], hi), lo));
            rr[r] = _mm_cvttpd_epi32(_mm_max_pd(_mm_min_pd(b[r], hi), lo));
        }
        // Lines j .. j + 3 and j + 4 .. j + 7 of each channel, then
        // interleaved and packed.
        const __m128i l03 = _mm_unpacklo_epi64(l[0], l[1]), l47 = _mm_unpacklo_epi64(l[2], l[3]);
        const __m128i r03 = _mm_unpacklo_epi64(rr[0], rr[1]), r47 = _mm_unpacklo_epi64(rr[2], rr[3]);
        // A frame is two 16-bit samples, hence 4 * j bytes. The low unpack gives l0 r0 l1 r1, the
        // high one l2 r2 l3 r3.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 4 * j),
                         _mm_packs_epi32(_mm_unpacklo_epi32(l03, r03), _mm_unpackhi_epi32(l03, r03)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 4 * j + 16),
                         _mm_packs_epi32(_mm_unpacklo_epi32(l47, r47), _mm_unpackhi_epi32(l47, r47)));
    }
}

}  // namespace

YMp3WindowSums YMp3WindowSumsSse2() { return Sse2WindowSums; }

YMp3StereoWindowSums YMp3StereoWindowSumsSse2() { return Sse2StereoWindowSums; }

#else

// Callers must test for null before using the kernel.
YMp3WindowSums YMp3WindowSumsSse2() { return nullptr; }

YMp3StereoWindowSums YMp3StereoWindowSumsSse2() { return nullptr; }

#endif
