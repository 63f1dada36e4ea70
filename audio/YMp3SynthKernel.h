#pragma once
// Window sums and matrixing DCT of the polyphase synthesis: one interface,
// a plain path and one path per x86-64 instruction set
// (YMp3SynthKernel_sse2.cpp, YMp3SynthKernel_avx2.cpp), chosen by a
// processor check when a synthesis is set up.
//
// Every path forms each sum in double precision in the same order (age 0
// to 15, newest vector first), and every product of two floats is exact in
// double precision, so all paths give the same samples; the DCT's paths do
// each transform's float operations in the same order (no fused
// multiply-add).

#include <cstdint>

/// Output samples j = 0 .. n - 1 (n = 32, 16 or 8) of one slot and channel:
/// out[j] = the sum over age 0-15 of hist[(p + age) & 15][j] times
/// window[age][j], truncated toward zero and clamped to 16 bits. hist and
/// window are 16 rows of 32 doubles (only the first n used).
using YMp3WindowSums = void (*)(const double (*hist)[32], int32_t p, const double (*window)[32], int32_t n,
                                int16_t* out);

/// The same for two channels at once, each window coefficient loaded once
/// for both (from a float copy of the window: the same values): 16-bit
/// samples j of hist0 and of hist1 interleaved at out (no alignment needed).
using YMp3StereoWindowSums = void (*)(const double (*hist0)[32], const double (*hist1)[32], int32_t p,
                                      const float (*window)[32], int32_t n, void* out);

/// The synthesis DCT-II of eight columns at once: out[k][c] = the sum over
/// i < n of in[i][c] cos((2i + 1) k pi / 2n), k < n (n = 32, 16 or 8), by
/// recursive halving with the factors fac[0] = 0.5 / cos((2m + 1) pi / 64),
/// fac[1] of size 16, ... fac[4] of size 2. Every path does each column's
/// operations in the same order, so all give the same values.
using YMp3Dct8 = void (*)(const float (*in)[8], float (*out)[8], int32_t n, const float* const* fac);

/// The new full-rate vector of one channel from its transform y (32
/// values) into the history: first[j] = V[j], second[j] = V[32 + j], with
/// V[i] = y[16 + i] continued by the symmetries y[64 - m] = -y[m],
/// y[32] = 0 and y[m + 64] = -y[m]; the floats converted exactly.
using YMp3Put32 = void (*)(const float* y, double* first, double* second);

enum class YMp3Kernel { Plain, Sse2, Avx2 };

/// Whether a processor with these features runs the kernel (when it is
/// built): the AVX2 kernel fuses its multiply-adds, so it needs FMA too.
bool YMp3KernelRuns(YMp3Kernel kernel, bool sse2, bool avx2, bool fma);
/// Whether this processor runs the kernel.
bool YMp3KernelAvailable(YMp3Kernel kernel);
/// The fastest kernel this processor runs.
YMp3Kernel YMp3BestKernel();
/// The window sums of a kernel (the plain path for one that is not built).
YMp3WindowSums YMp3WindowSumsOf(YMp3Kernel kernel);
YMp3StereoWindowSums YMp3StereoWindowSumsOf(YMp3Kernel kernel);
/// The DCT of a kernel (the plain four-lane path for one that has none).
YMp3Dct8 YMp3Dct8Of(YMp3Kernel kernel, YMp3Dct8 plain);
/// The history writes of a kernel (plain for one that has none).
YMp3Put32 YMp3Put32Of(YMp3Kernel kernel, YMp3Put32 plain);

// The paths of the instruction sets (null where not built).
YMp3WindowSums YMp3WindowSumsSse2();
YMp3WindowSums YMp3WindowSumsAvx2();
YMp3StereoWindowSums YMp3StereoWindowSumsSse2();
YMp3StereoWindowSums YMp3StereoWindowSumsAvx2();
YMp3Dct8 YMp3Dct8Avx2();
YMp3Put32 YMp3Put32Avx2();
