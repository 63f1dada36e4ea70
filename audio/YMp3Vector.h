#pragma once
// Four-float vectors of the MPEG audio decoder's transforms, in the
// compiler's portable vector types (SSE on x86-64, NEON on ARM, plain code
// elsewhere): loads and stores without alignment, lane reversal and a 4×4
// transpose.

#include <cstdint>
#include <cstring>

typedef float YMp3Float4 __attribute__((vector_size(16)));

inline YMp3Float4 YMp3Load4(const float* p)
{
    YMp3Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void YMp3Store4(float* p, YMp3Float4 v) { std::memcpy(p, &v, sizeof v); }

/// Lanes of two vectors picked by index (0-3 of a, 4-7 of b).
template <int I0, int I1, int I2, int I3>
inline YMp3Float4 YMp3Shuffle(YMp3Float4 a, YMp3Float4 b)
{
#if defined(__clang__)
    return __builtin_shufflevector(a, b, I0, I1, I2, I3);
#else
    typedef int32_t Int4 __attribute__((vector_size(16)));
    return __builtin_shuffle(a, b, Int4{I0, I1, I2, I3});
#endif
}

inline YMp3Float4 YMp3Reverse4(YMp3Float4 v) { return YMp3Shuffle<3, 2, 1, 0>(v, v); }

/// Rows a-d become the columns.
inline void YMp3Transpose4(YMp3Float4& a, YMp3Float4& b, YMp3Float4& c, YMp3Float4& d)
{
    const YMp3Float4 t0 = YMp3Shuffle<0, 4, 1, 5>(a, b), t1 = YMp3Shuffle<2, 6, 3, 7>(a, b);
    const YMp3Float4 t2 = YMp3Shuffle<0, 4, 1, 5>(c, d), t3 = YMp3Shuffle<2, 6, 3, 7>(c, d);
    a = YMp3Shuffle<0, 1, 4, 5>(t0, t2);
    b = YMp3Shuffle<2, 3, 6, 7>(t0, t2);
    c = YMp3Shuffle<0, 1, 4, 5>(t1, t3);
    d = YMp3Shuffle<2, 3, 6, 7>(t1, t3);
}
