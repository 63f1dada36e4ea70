/*
 * Supplies the plain window sums and picks, for a given kernel, the function pointers the
 * synthesis calls. Selection goes through one availability test that combines whether a path was
 * built with what the processor supports. A request that cannot be met falls back to the plain
 * path, not to the next fastest one.
 */
#include "audio/YMp3SynthKernel.h"

#include <cstring>

namespace {

inline int16_t ToSample(double v)
{
    // The bounds come before the cast because converting an out-of-range double to int16_t is
    // undefined. 40000.0 gives 32767 and -0.9 gives 0.
    if (v >= 32767.0 || !(v == v))  // a NaN becomes the bound, as in the vector paths
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return static_cast<int16_t>(v);  // truncation toward zero
}

// W is double or float; a float coefficient widens exactly, so both window tables give the same
// sums.
template <typename W>
void PlainSums(const double (*hist)[32], int32_t p, const W (*window)[32], int32_t n, int16_t* out)
{
    for (int32_t j = 0; j < n; ++j) {
        double a = 0.0;
        // The rows form a ring: with p = 14, ages 0, 1 and 2 read rows 14, 15 and 0.
        for (int32_t age = 0; age < 16; ++age)
            a += hist[(p + age) & 15][j] * window[age][j];
        out[j] = ToSample(a);
    }
}

void PlainWindowSums(const double (*hist)[32], int32_t p, const double (*window)[32], int32_t n, int16_t* out)
{
    PlainSums(hist, p, window, n, out);
}

void PlainStereoWindowSums(const double (*hist0)[32], const double (*hist1)[32], int32_t p, const float (*window)[32],
                           int32_t n, void* out)
{
    int16_t left[32], right[32], both[64];
    PlainSums(hist0, p, window, n, left);
    PlainSums(hist1, p, window, n, right);
    for (int32_t j = 0; j < n; ++j) {
        both[2 * j] = left[j];
        both[2 * j + 1] = right[j];
    }
    // Copied as bytes since out need not be aligned for int16_t.
    std::memcpy(out, both, sizeof(int16_t) * 2 * n);
}

}  // namespace

bool YMp3KernelRuns(YMp3Kernel kernel, bool sse2, bool avx2, bool fma)
{
    switch (kernel) {
    case YMp3Kernel::Plain:
        return true;
    case YMp3Kernel::Sse2:
        return sse2;
    case YMp3Kernel::Avx2:
        return avx2 && fma;
    }
    return false;
}

bool YMp3KernelAvailable(YMp3Kernel kernel)
{
    switch (kernel) {
    case YMp3Kernel::Plain:
        return true;
    case YMp3Kernel::Sse2:
        return YMp3WindowSumsSse2() != nullptr;  // x86-64 always has SSE2
    case YMp3Kernel::Avx2:
#if defined(__x86_64__)
        return YMp3WindowSumsAvx2() != nullptr &&
               YMp3KernelRuns(kernel, true, __builtin_cpu_supports("avx2"), __builtin_cpu_supports("fma"));
#else
        return false;
#endif
    }
    return false;
}

YMp3Kernel YMp3BestKernel()
{
    if (YMp3KernelAvailable(YMp3Kernel::Avx2))
        return YMp3Kernel::Avx2;
    if (YMp3KernelAvailable(YMp3Kernel::Sse2))
        return YMp3Kernel::Sse2;
    return YMp3Kernel::Plain;
}

YMp3WindowSums YMp3WindowSumsOf(YMp3Kernel kernel)
{
    if (kernel != YMp3Kernel::Plain && YMp3KernelAvailable(kernel))
        return kernel == YMp3Kernel::Avx2 ? YMp3WindowSumsAvx2() : YMp3WindowSumsSse2();
    return PlainWindowSums;
}

YMp3StereoWindowSums YMp3StereoWindowSumsOf(YMp3Kernel kernel)
{
    if (kernel != YMp3Kernel::Plain && YMp3KernelAvailable(kernel))
        return kernel == YMp3Kernel::Avx2 ? YMp3StereoWindowSumsAvx2() : YMp3StereoWindowSumsSse2();
    return PlainStereoWindowSums;
}

YMp3Put32 YMp3Put32Of(YMp3Kernel kernel, YMp3Put32 plain)
{
    // SSE2 has no history write of its own, so it gets the caller's plain one.
    if (kernel == YMp3Kernel::Avx2 && YMp3KernelAvailable(kernel) && YMp3Put32Avx2())
        return YMp3Put32Avx2();
    return plain;
}

YMp3Dct8 YMp3Dct8Of(YMp3Kernel kernel, YMp3Dct8 plain)
{
    // As with the history writes, SSE2 keeps the caller's plain transform.
    if (kernel == YMp3Kernel::Avx2 && YMp3KernelAvailable(kernel) && YMp3Dct8Avx2())
        return YMp3Dct8Avx2();
    return plain;
}
