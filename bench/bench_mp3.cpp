// Speed of our MPEG audio layer III decoder against libmpg123 on the same
// streams: 20 s of synthesised music encoded by libmp3lame. Both decode the
// whole stream to 16-bit PCM in memory. The ratio benchmark times both in
// the same run and reports ours / libmpg123 (below 1: ours is faster) and
// ours in times real time. The stage benchmark shows where our time goes
// on one stream: Huffman decoding (with the scale factors and the
// requantisation done as the lines are decoded), joint stereo, the hybrid
// filter bank (alias reduction, IMDCT, overlap) and the synthesis, as
// shares of the decode.

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "tests/audio/Mp3TestKit.h"

namespace {

using namespace mp3kit;

struct Stream {
    const char* name;
    int rate;
    int channels;
    Encoding enc;
};

const Stream kStreams[] = {
    {"44k_stereo_192", 44100, 2, {192, JOINT_STEREO}},
    {"44k_mono_96", 44100, 1, {96, MONO}},
    {"22k_stereo_64", 22050, 2, {64, JOINT_STEREO}},
    {"48k_joint_320", 48000, 2, {320, JOINT_STEREO}},
    {"16k_mono_32", 16000, 1, {32, MONO}},
};
constexpr int kStreamCount = static_cast<int>(sizeof kStreams / sizeof kStreams[0]);
constexpr double kSeconds = 20.0;

const std::vector<uint8_t>& Coded(int which)
{
    static std::vector<uint8_t> coded[kStreamCount];
    if (coded[which].empty()) {
        const Stream& s = kStreams[which];
        coded[which] = Encode(MakeSignal(Shape::Music, s.rate, s.channels, kSeconds), s.enc);
    }
    return coded[which];
}

// Decodes the whole stream with our decoder; answers the PCM bytes.
int64_t DecodeWithOurs(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pcm, YMp3StageTimes* stages = nullptr,
                       int kernel = -1)
{
    MemAudioSource src(bytes);
    YMp3Decoder dec;
    int32_t rate = 0;
    int32_t stereo = 0;
    if (!dec.Init(&src, &rate, &stereo, 0, 0))
        return 0;
    if (kernel >= 0)
        dec.SetSynthKernel(static_cast<YMp3Kernel>(kernel));
    dec.SetStageTimes(stages);
    int64_t total = 0;
    for (;;) {
        int32_t n = dec.Read(pcm.data(), static_cast<int32_t>(pcm.size()));
        total += n;
        if (n < static_cast<int32_t>(pcm.size()))
            break;
    }
    return total;
}

// The same with libmpg123 (16-bit output, no gapless trimming).
int64_t DecodeWithMpg123(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pcm)
{
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh)
        return 0;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_format_none(mh);
    for (const Stream& s : kStreams)
        mpg123_format(mh, s.rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    for (long rate : {44100L, 22050L})
        mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    MemReader reader{&bytes, 0};
    mpg123_replace_reader_handle(mh, RefRead, RefSeek, nullptr);
    int64_t total = 0;
    if (mpg123_open_handle(mh, &reader) == MPG123_OK) {
        for (;;) {
            size_t done = 0;
            int rc = mpg123_read(mh, pcm.data(), pcm.size(), &done);
            total += static_cast<int64_t>(done);
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return total;
}

void BM_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Coded(static_cast<int>(state.range(0)));
    std::vector<uint8_t> pcm(1 << 16);
    int64_t bytesOut = 0;
    for (auto _ : state)
        bytesOut += DecodeWithOurs(bytes, pcm);
    state.SetBytesProcessed(bytesOut);
    state.SetLabel(kStreams[state.range(0)].name);
}

void BM_Mpg123(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Coded(static_cast<int>(state.range(0)));
    std::vector<uint8_t> pcm(1 << 16);
    int64_t bytesOut = 0;
    for (auto _ : state)
        bytesOut += DecodeWithMpg123(bytes, pcm);
    state.SetBytesProcessed(bytesOut);
    state.SetLabel(kStreams[state.range(0)].name);
}

// Both decoders in turn; the counter "ours_over_mpg123" is the time ratio.
void BM_Ratio(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Coded(static_cast<int>(state.range(0)));
    std::vector<uint8_t> pcm(1 << 16);
    double ours = 0.0;
    double ref = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DecodeWithOurs(bytes, pcm));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DecodeWithMpg123(bytes, pcm));
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        ref += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ours_over_mpg123"] = ref > 0.0 ? ours / ref : 0.0;
    state.counters["ours_x_realtime"] = ours > 0.0 ? kSeconds * state.iterations() / ours : 0.0;
    state.SetLabel(kStreams[state.range(0)].name);
}

// Our decoder with each stage timed: the stages' shares of the decode time.
void BM_Stages(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Coded(static_cast<int>(state.range(0)));
    std::vector<uint8_t> pcm(1 << 16);
    YMp3StageTimes t;
    double total = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DecodeWithOurs(bytes, pcm, &t));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    auto share = [&](double s) { return total > 0.0 ? s / total : 0.0; };
    state.counters["huffman_requantise"] = share(t.huffman);
    state.counters["stereo"] = share(t.requantise);
    state.counters["hybrid_imdct"] = share(t.hybrid);
    state.counters["synthesis"] = share(t.synthesis);
    state.counters["rest"] = share(total - t.huffman - t.requantise - t.hybrid - t.synthesis);
    state.SetLabel(kStreams[state.range(0)].name);
}

// Our decoder on a stereo and a mono stream with each kernel (0 plain,
// 1 SSE2, 2 AVX2; the plain path where the processor lacks one).
void BM_Kernel(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Coded(static_cast<int>(state.range(1)));
    std::vector<uint8_t> pcm(1 << 16);
    const int kernel = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeWithOurs(bytes, pcm, nullptr, kernel));
    state.SetLabel(std::string(kStreams[state.range(1)].name) +
                   (YMp3KernelAvailable(static_cast<YMp3Kernel>(kernel)) ? "" : " (plain instead)"));
}

}  // namespace

BENCHMARK(BM_Ours)->DenseRange(0, kStreamCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123)->DenseRange(0, kStreamCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->DenseRange(0, kStreamCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stages)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kernel)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
