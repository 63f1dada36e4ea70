/*
 * Checks a synthesis filter bank that turns slots of subband samples into 16-bit PCM. A
 * double-precision model built straight from the defining sums serves as the reference for sample
 * values, truncation and clamping, while the other sample tests compare instances of the
 * synthesiser with each other on the same pseudo-random slots. Each instance is set up by Init, is
 * given a destination by SetOutput, and then Run writes there and moves the destination on. A
 * sample depends on the 16 newest slots, so compared instances must have equivalent recent
 * history, not just the same current slot. Kernel selection from processor features is checked
 * separately, without synthesis.
 */
#include "audio/YMp3Synth.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const double kPi = 3.14159265358979323846;

// The synthesis written straight from its definition, in double precision:
// V_i = sum of cos((n/2 + i)(2k + 1) pi / 2n) S_k, the 16 newest vectors
// interleaved into U, and sample j = sum of U[j + n t] W(f (j + n t)).
class DirectSynth {
public:
    // Each rate shift halves the transform and doubles the window step: shift 1 gives 16 samples
    // per slot and every second coefficient, with 2 * (15 + 16 * 15) = 510 as the highest index
    // used.
    explicit DirectSynth(int shift) : m_n(32 >> shift), m_f(1 << shift) {}

    // One slot of one channel; answers the unrounded samples.
    std::vector<double> Run(const float* s)
    {
        const int n = m_n;
        std::vector<double> v(2 * n);
        for (int i = 0; i < 2 * n; ++i)
            for (int k = 0; k < n; ++k)
                v[i] += std::cos((n / 2.0 + i) * (2 * k + 1) * kPi / (2 * n)) * s[k];
        // The newest vector goes to the front, so an index into the deque is the vector's age in
        // slots; the sum reaches back 16 slots and older vectors drop out.
        m_vectors.push_front(v);
        if (m_vectors.size() > 16)
            m_vectors.pop_back();
        std::vector<double> u(16 * n, 0.0);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < n; ++j) {
                // Even ages supply the first half of their vector and odd ages the second half.
                // Until 16 slots have run, the missing vectors count as zeros, which matches a
                // synthesiser that starts with a silent history.
                if (2 * i < static_cast<int>(m_vectors.size()))
                    u[2 * n * i + j] = m_vectors[2 * i][j];
                if (2 * i + 1 < static_cast<int>(m_vectors.size()))
                    u[2 * n * i + n + j] = m_vectors[2 * i + 1][n + j];
            }
        std::vector<double> out(n);
        for (int j = 0; j < n; ++j)
            for (int t = 0; t < 16; ++t)
                out[j] += u[j + n * t] * static_cast<float>(YMp3Synth::WindowCoefficient(m_f * (j + n * t)));
        // The window already carries the 16-bit scale, so these values are in PCM units and can
        // lie outside the 16-bit range.
        return out;
    }

private:
    int m_n;
    int m_f;
    std::deque<std::vector<double>> m_vectors;
};

// Gives 64 values, 32 for each of two channels; one-channel users read just the first part. The
// caller keeps the state, so successive slots differ while every run of the test repeats the same
// sequence.
std::vector<float> RandomSlot(uint32_t& state, float amplitude)
{
    std::vector<float> s(64);
    for (float& x : s) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The signed view
        // divided by 2^31 then spans -1 to 1 before scaling.
        state = state * 1664525u + 1013904223u;
        x = amplitude * (static_cast<int32_t>(state) / 2147483648.0f);
    }
    return s;
}

int16_t Truncated(double v)
{
    // The limits are tested before the cast because converting an out-of-range double to int16_t
    // is undefined. Inside them the cast drops the fraction: 1.9 gives 1 and -1.9 gives -1.
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return static_cast<int16_t>(v);
}

TEST(YMp3Synth, WindowComesFromTheCosineSeries)
{
    EXPECT_NEAR(YMp3Synth::WindowCoefficient(256), 37519.0, 0.01);
    EXPECT_NEAR(YMp3Synth::WindowCoefficient(32), -13.8, 0.05);
    EXPECT_NEAR(YMp3Synth::WindowCoefficient(0), 0.0, 0.01);
    // The sign flips with every block of 64: W(512 - m) = -W(m).
    for (int m = 1; m < 256; ++m)
        if (m % 64) {
            // Multiples of 64, the block borders, are left out of this check.
            EXPECT_NEAR(YMp3Synth::WindowCoefficient(512 - m), -YMp3Synth::WindowCoefficient(m), 1e-6) << m;
        }
}

// Every output sample is the windowed sum of the definition, truncated
// toward zero (not rounded) and clamped, at full, half and quarter rate.
TEST(YMp3Synth, MatchesTheDefinitionTruncatedAndClamped)
{
    for (int shift = 0; shift <= 2; ++shift) {
        SCOPED_TRACE("rate shift " + std::to_string(shift));
        const int n = 32 >> shift;
        YMp3Synth synth;
        synth.Init(1, shift, 1);
        DirectSynth direct(shift);
        uint32_t rnd = 7;
        // Both counters guard against an empty pass: the test must really have met samples where
        // rounding would differ, and samples that were clamped.
        int truncatedNotRounded = 0;
        int clamped = 0;
        for (int slot = 0; slot < 200; ++slot) {
            // Loud slots now and then drive the sums past the 16-bit range.
            float amplitude = slot % 25 == 24 ? 30.0f : 0.2f;
            std::vector<float> s = RandomSlot(rnd, amplitude);
            std::vector<int16_t> pcm(n);
            synth.SetOutput(pcm.data());
            synth.Run(s.data());
            std::vector<double> ref = direct.Run(s.data() /* first channel */);
            for (int j = 0; j < n; ++j) {
                // The threshold sits a little beyond the range, so a small precision difference
                // cannot decide whether the sample clamps.
                if (std::fabs(ref[j]) > 32769.0) {
                    ASSERT_EQ(pcm[j], ref[j] > 0 ? 32767 : -32768) << "slot " << slot << " sample " << j;
                    ++clamped;
                    continue;
                }
                // Single-precision vectors against the double definition:
                // near an integer either side may be taken.
                double frac = std::fabs(ref[j] - std::trunc(ref[j]));
                // The tolerance grows with magnitude as single-precision error does. At 1000.6 it
                // is about 0.04, so the sample is compared and must give 1000, where rounding
                // would give 1001; 1000.97 is too near 1001 and is skipped.
                double margin = 0.02 + 2e-5 * std::fabs(ref[j]);
                if (frac < margin || frac > 1.0 - margin)
                    continue;
                ASSERT_EQ(pcm[j], Truncated(ref[j])) << "slot " << slot << " sample " << j << " " << ref[j];
                truncatedNotRounded += frac > 0.5;
            }
        }
        EXPECT_GT(truncatedNotRounded, 100);
        EXPECT_GT(clamped, 10);
    }
}

TEST(YMp3Synth, SixteenSilentSlotsClearTheHistory)
{
    uint32_t rnd = 3;
    YMp3Synth used;
    used.Init(2, 0, 2);
    // No output is set here, so these slots just fill the history. With the silent ones, this
    // instance has taken 53 slots, not a multiple of 16, before it is compared with one that has
    // taken none.
    for (int slot = 0; slot < 37; ++slot)
        used.Run(RandomSlot(rnd, 0.5f).data());
    for (int slot = 0; slot < 16; ++slot)
        used.Run(nullptr);
    YMp3Synth fresh;
    fresh.Init(2, 0, 2);
    for (int slot = 0; slot < 40; ++slot) {
        std::vector<float> s = RandomSlot(rnd, 0.5f);
        int16_t a[64], b[64];
        used.SetOutput(a);
        fresh.SetOutput(b);
        used.Run(s.data());
        fresh.Run(s.data());
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(a[i], b[i]) << slot << " " << i;
    }
}

TEST(YMp3Synth, WithoutOutputOnlyTheHistoryAdvances)
{
    uint32_t rnd = 5;
    std::vector<std::vector<float>> slots;
    for (int i = 0; i < 30; ++i)
        slots.push_back(RandomSlot(rnd, 0.5f));
    YMp3Synth a, b;
    a.Init(1, 0, 1);
    b.Init(1, 0, 1);
    // Room for 20 of the 30 slots, since the middle ten are run without output.
    int16_t out[20 * 32];
    int16_t* p = out;
    a.SetOutput(out);
    for (int i = 0; i < 30; ++i) {
        if (i == 10)
            a.SetOutput(nullptr);
        if (i == 20)
            a.SetOutput(out + 10 * 32);
        a.Run(slots[i].data());
    }
    // The muted slots must not move the destination: ten slots before and ten after the gap end
    // exactly here.
    EXPECT_EQ(a.GetOutput(), reinterpret_cast<uint8_t*>(out + 20 * 32));
    for (int i = 0; i < 30; ++i) {
        int16_t ref[32];
        b.SetOutput(ref);
        b.Run(slots[i].data());
        // Slot 20 still sums vectors from slots 5 to 20, so equality after the gap shows that the
        // muted slots entered the history.
        if (i < 10 || i >= 20) {
            for (int j = 0; j < 32; ++j) {
                ASSERT_EQ(*p++, ref[j]) << i << " " << j;
            }
        }
    }
}

// Channel handling: mixing down averages the subband samples before the
// transform; duplication writes the one synthesised sample twice.
TEST(YMp3Synth, MixDownAndDuplication)
{
    uint32_t rnd = 11;
    // An output request of 0 keeps the input channel count, and -2 on stereo input mixes down
    // first and then writes the result twice.
    struct Setup {
        int inputs;
        int outputs;
        int expectedOutputs;
        bool averaged;
        bool doubled;
    } setups[] = {
        {2, 1, 1, true, false},  {2, -2, 2, true, true},  {1, 2, 2, false, true},
        {1, -2, 2, false, true}, {1, 0, 1, false, false}, {2, 0, 2, false, false},
    };
    for (const Setup& s : setups) {
        SCOPED_TRACE(std::to_string(s.inputs) + " -> " + std::to_string(s.outputs));
        YMp3Synth synth, mono, stereo;
        synth.Init(s.inputs, 0, s.outputs);
        mono.Init(1, 0, 1);
        stereo.Init(2, 0, 2);
        EXPECT_EQ(synth.GetOutputChannels(), s.expectedOutputs);
        for (int slot = 0; slot < 20; ++slot) {
            std::vector<float> in = RandomSlot(rnd, 0.4f);
            std::vector<float> single(32);
            // The second channel starts 32 values into the slot. The reference gets the mean
            // before its transform, so its rounding follows the same path as the mix-down and
            // exact equality can be demanded.
            for (int k = 0; k < 32; ++k)
                single[k] = s.averaged ? (in[k] + in[32 + k]) * 0.5f : in[k];
            int16_t out[64], m[32], st[64];
            synth.SetOutput(out);
            mono.SetOutput(m);
            stereo.SetOutput(st);
            synth.Run(in.data());
            // Both references run on every slot, even where one is not compared, so their
            // histories stay in step.
            mono.Run(single.data());
            stereo.Run(in.data());
            for (int j = 0; j < 32; ++j) {
                if (s.expectedOutputs == 1) {
                    ASSERT_EQ(out[j], m[j]);
                } else if (s.doubled) {
                    ASSERT_EQ(out[2 * j], m[j]);
                    ASSERT_EQ(out[2 * j + 1], m[j]);
                } else {
                    ASSERT_EQ(out[2 * j], st[2 * j]);
                    ASSERT_EQ(out[2 * j + 1], st[2 * j + 1]);
                }
            }
        }
    }
}

// A run of several slots (the passes of eight transforms, a short last
// pass) gives the samples of the slots run one at a time, at every rate,
// for every channel setup and on every kernel.
TEST(YMp3Synth, SlotRunsEqualSingleSlots)
{
    struct Setup {
        int inputs;
        int outputs;
    } setups[] = {{2, 0}, {1, 0}, {2, 1}, {2, -2}, {1, 2}};
    for (YMp3Kernel kernel : {YMp3Kernel::Plain, YMp3Kernel::Sse2, YMp3Kernel::Avx2}) {
        // A kernel the processor cannot run is skipped, as executing it would fault on unsupported
        // instructions.
        if (!YMp3KernelAvailable(kernel))
            continue;
        for (int shift = 0; shift < 3; ++shift)
            for (const Setup& s : setups) {
                SCOPED_TRACE(std::to_string(static_cast<int>(kernel)) + " shift " + std::to_string(shift) + " " +
                             std::to_string(s.inputs) + " -> " + std::to_string(s.outputs));
                uint32_t rnd = 21;
                std::vector<float> slots;
                for (int i = 0; i < 3 * 18; ++i) {
                    std::vector<float> one = RandomSlot(rnd, 0.6f);
                    slots.insert(slots.end(), one.begin(), one.end());
                }
                YMp3Synth batched, single;
                batched.Init(s.inputs, shift, s.outputs);
                single.Init(s.inputs, shift, s.outputs);
                // Both instances use the same kernel, so the exact comparison concerns batching
                // alone and not differences between kernels.
                batched.SetKernel(kernel);
                single.SetKernel(kernel);
                const size_t perSlot = static_cast<size_t>((32 >> shift) * batched.GetOutputChannels());
                std::vector<int16_t> a(perSlot * 3 * 18), b(perSlot * 3 * 18);
                batched.SetOutput(a.data());
                single.SetOutput(b.data());
                // Granules of 18 slots, then of 5 and of 13 slots.
                const int runs[] = {18, 5, 13, 18};
                int at = 0;
                for (int count : runs) {
                    // Input slots lie 64 floats apart at every rate and channel count, whereas the
                    // output size per slot varies with both.
                    batched.Run(slots.data() + 64 * at, count);
                    for (int i = 0; i < count; ++i)
                        single.Run(slots.data() + 64 * (at + i));
                    at += count;
                }
                EXPECT_EQ(batched.GetRingPosition(), single.GetRingPosition());
                EXPECT_EQ(a, b);
            }
    }
}

}  // namespace

// The AVX2 kernel fuses its multiply-adds: a processor with AVX2 and
// without FMA runs the SSE2 kernel.
TEST(YMp3Synth, TheAvx2KernelNeedsFmaToo)
{
    // Covers AVX2 without FMA and FMA without AVX2, both of which fall back to SSE2, and a
    // processor with none of them, where the plain kernel remains.
    const struct {
        bool sse2, avx2, fma;
        bool runsAvx2, runsSse2;
    } cases[] = {{true, true, true, true, true},
                 {true, true, false, false, true},
                 {true, false, true, false, true},
                 {false, false, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.avx2) + std::to_string(c.fma));
        EXPECT_EQ(YMp3KernelRuns(YMp3Kernel::Avx2, c.sse2, c.avx2, c.fma), c.runsAvx2);
        EXPECT_EQ(YMp3KernelRuns(YMp3Kernel::Sse2, c.sse2, c.avx2, c.fma), c.runsSse2);
        EXPECT_TRUE(YMp3KernelRuns(YMp3Kernel::Plain, c.sse2, c.avx2, c.fma));
    }
#if defined(__x86_64__)
    // This checks the real processor in one direction: without FMA the kernel must be unavailable,
    // while having FMA alone proves nothing.
    if (!__builtin_cpu_supports("fma")) {
        EXPECT_FALSE(YMp3KernelAvailable(YMp3Kernel::Avx2));
    }
#endif
}
