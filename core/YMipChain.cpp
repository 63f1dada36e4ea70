#include "core/YMipChain.h"

#include <algorithm>

namespace {

/// Shift that divides a block sum by its pixel count n (1, 2 or 4).
int ShiftFor(int n) { return n == 4 ? 2 : n == 2 ? 1 : 0; }

/// One level of dw x dh made from the sw x sh level src: every channel of
/// bpp averaged, except alpha (the fourth byte) when skipAlpha is set.
void AverageLevel(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh, int bpp, bool skipAlpha)
{
    const int channels = skipAlpha ? 3 : bpp;
    for (int y = 0; y < dh; ++y) {
        const int y0 = 2 * y, ny = (y0 + 1 < sh) ? 2 : 1;
        for (int x = 0; x < dw; ++x) {
            const int x0 = 2 * x, nx = (x0 + 1 < sw) ? 2 : 1;
            const int shift = ShiftFor(nx * ny);
            uint8_t* out = dst + (static_cast<size_t>(y) * dw + x) * bpp;
            for (int c = 0; c < channels; ++c) {
                int sum = 0;
                for (int by = 0; by < ny; ++by)
                    for (int bx = 0; bx < nx; ++bx)
                        sum += src[(static_cast<size_t>(y0 + by) * sw + (x0 + bx)) * bpp + c];
                out[c] = static_cast<uint8_t>(sum >> shift);
            }
        }
    }
}

/// Sum of the alpha bytes of an n-pixel 32-bit level.
long long AlphaSum(const uint8_t* level, size_t n)
{
    long long sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += level[4 * i + 3];
    return sum;
}

/// The alpha of one new 32-bit level with the given weights (they add up
/// to 256): per block (max x wMax + min x wMin) x n + sum x wMean, shifted
/// by 8 plus the block's count shift.
void WeightAlpha(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh, int wMax, int wMin, int wMean)
{
    for (int y = 0; y < dh; ++y) {
        const int y0 = 2 * y, ny = (y0 + 1 < sh) ? 2 : 1;
        for (int x = 0; x < dw; ++x) {
            const int x0 = 2 * x, nx = (x0 + 1 < sw) ? 2 : 1;
            const int n = nx * ny;
            int sum = 0, lo = 255, hi = 0;
            for (int by = 0; by < ny; ++by)
                for (int bx = 0; bx < nx; ++bx) {
                    const int a = src[(static_cast<size_t>(y0 + by) * sw + (x0 + bx)) * 4 + 3];
                    sum += a;
                    lo = std::min(lo, a);
                    hi = std::max(hi, a);
                }
            const int v = ((hi * wMax + lo * wMin) * n + sum * wMean) >> (8 + ShiftFor(n));
            dst[(static_cast<size_t>(y) * dw + x) * 4 + 3] = static_cast<uint8_t>(std::min(v, 255));
        }
    }
}

/// Moves `step` of weight to `to`, taken first from `from` and for the
/// rest from `mean`.
void MoveWeight(int step, int& from, int& mean, int& to)
{
    const int fromFrom = std::min(from, step);
    const int fromMean = std::min(mean, step - fromFrom);
    from -= fromFrom;
    mean -= fromMean;
    to += fromFrom + fromMean;
}

bool ValidArgs(const uint8_t* image, int width, int height, int firstLevel)
{
    return image && width >= 1 && height >= 1 && firstLevel >= 0;
}

template <typename MakeLevel>
void ForEachNewLevel(uint8_t* image, int width, int height, int firstLevel, int bpp, MakeLevel make)
{
    int sw = MipLevelSize(width, firstLevel), sh = MipLevelSize(height, firstLevel);
    uint8_t* src = image;
    for (int k = 1; sw > 1 || sh > 1; ++k) {
        const int dw = MipLevelSize(sw, 1), dh = MipLevelSize(sh, 1);
        uint8_t* dst = src + static_cast<size_t>(sw) * sh * bpp;
        make(k, src, sw, sh, dst, dw, dh);
        src = dst;
        sw = dw;
        sh = dh;
    }
}

void BuildPlain(uint8_t* image, int width, int height, int firstLevel, int bpp)
{
    if (!ValidArgs(image, width, height, firstLevel))
        return;
    ForEachNewLevel(image, width, height, firstLevel, bpp,
                    [bpp](int, const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh) {
                        AverageLevel(src, sw, sh, dst, dw, dh, bpp, false);
                    });
}

}  // namespace

int MipLevelSize(int size, int level)
{
    if (size < 1)
        return 0;
    if (level <= 0)
        return size;
    if (level > 31)
        return 1;
    const long long unit = 1LL << level;
    return static_cast<int>((size + unit - 1) / unit);
}

size_t MipChainBytes(int width, int height, int firstLevel, int bytesPerPixel)
{
    if (width < 1 || height < 1 || firstLevel < 0 || bytesPerPixel < 1)
        return 0;
    size_t total = 0;
    int w = MipLevelSize(width, firstLevel), h = MipLevelSize(height, firstLevel);
    for (;;) {
        total += static_cast<size_t>(w) * h * bytesPerPixel;
        if (w == 1 && h == 1)
            return total;
        w = MipLevelSize(w, 1);
        h = MipLevelSize(h, 1);
    }
}

void BuildMipChain8(uint8_t* image, int width, int height, int firstLevel)
{
    BuildPlain(image, width, height, firstLevel, 1);
}

void BuildMipChain24(uint8_t* image, int width, int height, int firstLevel)
{
    BuildPlain(image, width, height, firstLevel, 3);
}

void BuildMipChain32(uint8_t* image, int width, int height, int firstLevel)
{
    if (!ValidArgs(image, width, height, firstLevel))
        return;

    const int fw = MipLevelSize(width, firstLevel), fh = MipLevelSize(height, firstLevel);
    const size_t firstCount = static_cast<size_t>(fw) * fh;
    const int a0 = static_cast<int>(AlphaSum(image, firstCount) / static_cast<long long>(firstCount));
    int levels = 0;  // halvings of the larger side down to 0: 256 gives 9
    for (int s = std::max(width, height); s > 0; s >>= 1)
        ++levels;

    ForEachNewLevel(image, width, height, firstLevel, 4,
                    [&](int k, const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh) {
                        AverageLevel(src, sw, sh, dst, dw, dh, 4, true);
                        const int f = k * 100 / levels;
                        const int target = (256 - 2 * f) * a0 / 256 + f;
                        const size_t count = static_cast<size_t>(dw) * dh;

                        int wMax = 0, wMin = 0, wMean = 256;
                        WeightAlpha(src, sw, sh, dst, dw, dh, wMax, wMin, wMean);
                        for (int step = 128; step != 0; step >>= 1) {
                            const long long mean = AlphaSum(dst, count) / static_cast<long long>(count);
                            if (target < mean)
                                MoveWeight(step, wMax, wMean, wMin);
                            else
                                MoveWeight(step, wMin, wMean, wMax);
                            WeightAlpha(src, sw, sh, dst, dw, dh, wMax, wMin, wMean);
                        }
                    });
}
