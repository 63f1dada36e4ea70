// Speed of the math helpers on the hot paths: matrix products and
// inverses of the scene and collision code, the mip-chain builders run
// before texture uploads, and an event round trip through the queue.

#include <vector>

#include <benchmark/benchmark.h>

#include "core/YEventQueue.h"
#include "core/YMatrix34.h"
#include "core/YMipChain.h"

namespace {

// The rotation comes from three angles scaled from a, and the translation goes in m[9] to m[11],
// behind the nine rotation elements: Pose(0.3f) turns by 0.3, 0.15 and -0.075 and moves by (0.3,
// 2, -0.3).
YMatrix34 Pose(float a)
{
    YMatrix34 m;
    m.FromEuler(a, 0.5f * a, -0.25f * a);
    m.m[9] = a, m.m[10] = 2, m.m[11] = -a;
    return m;
}

void BM_Multiply(benchmark::State& state)
{
    YMatrix34 a = Pose(0.3f), b = Pose(1.1f), out;
    for (auto _ : state) {
        YMatrix34::Multiply(out, a, b);
        // The operands never change, so without these two barriers the compiler could move the
        // product out of the loop or drop it.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Multiply);

void BM_Inverse(benchmark::State& state)
{
    YMatrix34 a = Pose(0.7f), out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(YMatrix34::Inverse(out, a));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Inverse);

void BM_MipChain24(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    // The builder gets no other buffer, so this one has room for the smaller levels as well as the
    // top image.
    std::vector<uint8_t> img(MipChainBytes(size, size, 0, 3));
    for (size_t i = 0; i < img.size(); ++i)
        img[i] = static_cast<uint8_t>(i * 31);
    for (auto _ : state) {
        BuildMipChain24(img.data(), size, size, 0);
        benchmark::ClobberMemory();
    }
    // Counts the top image alone, not the smaller levels: 256 x 256 x 3 = 196608 bytes a pass.
    state.SetBytesProcessed(state.iterations() * int64_t(size) * size * 3);
}
BENCHMARK(BM_MipChain24)->Arg(256)->Arg(1024);

void BM_MipChain32(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    std::vector<uint8_t> img(MipChainBytes(size, size, 0, 4));
    for (size_t i = 0; i < img.size(); ++i)
        img[i] = static_cast<uint8_t>(i * 31);
    for (auto _ : state) {
        BuildMipChain32(img.data(), size, size, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(size) * size * 4);
}
BENCHMARK(BM_MipChain32)->Arg(256)->Arg(1024);

void BM_EventRoundTrip(benchmark::State& state)
{
    // The callback answers a constant 0, so no system call for the time enters the measurement.
    YEventQueue q([] { return 0u; });
    YEvent ev;
    for (auto _ : state) {
        q.Post(3000, 1, 2);
        benchmark::DoNotOptimize(q.Get(ev));
    }
}
BENCHMARK(BM_EventRoundTrip);

}  // namespace
