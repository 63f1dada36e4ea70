#pragma once
// Polyphase synthesis filter bank of the MPEG audio decoder: turns the 32
// subband samples of one time slot and channel into 32 PCM samples (16 or 8
// at half and quarter rate) written as 16-bit integers.
//
// This is the synthesis of ISO/IEC 11172-3 (matrixing into a history of 16
// vectors, windowing with 512 coefficients, 16 products per output sample)
// with our own choices: the window comes from a cosine series scaled to
// 16-bit units, the sums are formed in double precision and truncated toward
// zero and clamped, reduced rates are produced inside the filter bank, and a
// two-channel stream can be mixed down or a one-channel stream duplicated
// while writing.
//
// One state per decoder; whatever thread runs that decoder.

#include <cstdint>

#include "audio/YMp3SynthKernel.h"

class YMp3Synth {
public:
    /// Coefficient m (0-511) of the window in 16-bit units: 32768 times the
    /// standard's D[m], from our cosine series.
    static double WindowCoefficient(int32_t m);

    /// Clears the state and sets the channel handling: inputChannels (1 or
    /// 2) are in the stream; rateShift 0, 1 or 2 (clamped) gives full, half
    /// or quarter rate; outputChannels 0 (as the input), 1 (mono: two inputs
    /// are averaged before the transform), 2 (a mono input is duplicated) or
    /// -2 (two outputs that both carry the average of the inputs); other
    /// values count as 0.
    void Init(int32_t inputChannels, int32_t rateShift, int32_t outputChannels);
    /// Where the next samples go (16-bit, little-endian, channels
    /// interleaved; no alignment needed), or null to write nothing.
    void SetOutput(void* output) { m_output = static_cast<uint8_t*>(output); }
    /// One time slot: samples laid out [channel][32] for the input channels,
    /// or null for silence. Without an output only the history advances.
    void Run(const float* samples);
    /// The same for slots consecutive time slots, 64 floats apart (never null).
    void Run(const float* samples, int32_t slots);
    /// Zeroes the history and puts the newest vector at ring slot
    /// ringPosition (0-15), as it stands after that many slots modulo 16
    /// counted backwards from a fresh start.
    void Reset(int32_t ringPosition);

    /// Uses the window sums and transforms of kernel (the plain path when
    /// this processor cannot run it); Init picks the fastest one.
    void SetKernel(YMp3Kernel kernel);

    int32_t GetOutputChannels() const { return m_outputChannels; }
    int32_t GetRateShift() const { return m_rateShift; }
    int32_t GetRingPosition() const { return m_ringPos; }
    /// The output pointer (null when nothing is written).
    uint8_t* GetOutput() const { return m_output; }

private:
    // Matrixing of one channel's lowest n subbands into its history.
    void Matrix(const float* subbands, int32_t channel);
    // The new vector of one channel from its transform y.
    void Put(const float* y, int32_t channel);
    // Windowing and writing of the slot whose vectors are in the history.
    void Output();
    // Windowing of one channel: sample j of the slot into out[j].
    void Window(int32_t channel, int16_t* out) const;

    int32_t m_ringPos = 0;  ///< ring slot (0-15) of the newest vector
    /// history[channel][parity][slot][j]: for the ring slots of one parity
    /// the first half (j) of each vector, for the other the second half
    /// (n + j), so that parity = ring position & 1 gives for every output
    /// sample j the 16 values it needs, one per slot.
    /// The values are floats, kept as doubles for the window sums.
    alignas(64) double m_history[2][2][16][32] = {};
    YMp3WindowSums m_windowSums = nullptr;
    YMp3StereoWindowSums m_stereoSums = nullptr;
    YMp3Dct8 m_dct8 = nullptr;
    YMp3Put32 m_put32 = nullptr;
    uint8_t* m_output = nullptr;  ///< next sample to write, or null
    bool m_mixDown = false;       ///< two inputs averaged before synthesis
    bool m_duplicate = false;     ///< every sample written to both outputs
    int32_t m_outputChannels = 2;
    int32_t m_rateShift = 0;  ///< 0 full, 1 half, 2 quarter rate
    int32_t m_inputChannels = 2;
    int32_t m_synthChannels = 2;  ///< channels transformed and windowed
};
