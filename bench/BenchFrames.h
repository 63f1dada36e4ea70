#pragma once
// Frame timing shared by the benchmarks that draw whole frames.

#include <chrono>

#include "render/YRend.h"

namespace benchframes {

inline double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

/// Frames per second of the clear and the present alone.
inline double EmptyFramesPerSecond(YRend* rend)
{
    constexpr int kEmpty = 60;
    const auto e0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kEmpty; ++i) {
        if (rend->BeginFrame()) {
            rend->Clear(1, 1);
            rend->Begin2D(0);
            rend->Finish(0);
            rend->EndFrame();
        }
    }
    return kEmpty / Seconds(e0, std::chrono::steady_clock::now());
}

}  // namespace benchframes
