#pragma once
// Test signals, the reference encoder (libmp3lame) and the reference
// decoder (libmpg123) for the MPEG audio decoder's tests and benchmark.
// Header only, so that the benchmark program can use it too.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <lame/lame.h>
#include <mpg123.h>

#include "audio/YMp3Decoder.h"
#include "tests/support/MemAudioSource.h"

namespace mp3kit {

/// Interleaved float samples in -1..1.
struct Signal {
    int rate = 44100;
    int channels = 2;
    std::vector<float> samples;
    size_t Frames() const { return samples.size() / channels; }
};

/// IsoSweep: the compliance test's sine sweep, 20 Hz to 10 kHz (or 0.45 of
/// the rate) at -20 dB of full scale. NoiseLeftToneRight: wide-band noise
/// left and a low tone right, so that the right channel's upper bands are
/// empty. SharedNoiseSideTone: the same noise on both channels and a low tone
/// of opposite signs, so that the side channel's upper bands are empty.
/// BurstsLeftToneRight: noise bursts left (short blocks) and a steady low
/// tone right, so that the right channel's upper short bands are empty.
enum class Shape {
    Sweep,
    Noise,
    Transients,
    Silence,
    FullScale,
    DifferentLR,
    Music,
    IsoSweep,
    NoiseLeftToneRight,
    SharedNoiseSideTone,
    BurstsLeftToneRight
};

inline uint32_t NextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

inline float RandomUnit(uint32_t& state)
{
    return static_cast<float>(static_cast<int32_t>(NextRandom(state))) / 2147483648.0f;
}

/// A test signal of the given shape, seconds long.
inline Signal MakeSignal(Shape shape, int rate, int channels, double seconds, uint32_t seed = 1)
{
    Signal s;
    s.rate = rate;
    s.channels = channels;
    const size_t frames = static_cast<size_t>(seconds * rate);
    s.samples.resize(frames * channels);
    const double pi = 3.14159265358979323846;
    uint32_t rnd = seed;
    double phase = 0.0;
    double phase2 = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        float l = 0.0f;
        float r = 0.0f;
        switch (shape) {
        case Shape::Sweep: {
            // 20 Hz up to just below the Nyquist rate, exponentially.
            double f = 20.0 * std::pow(rate * 0.45 / 20.0, t / seconds);
            phase += 2.0 * pi * f / rate;
            l = r = static_cast<float>(0.5 * std::sin(phase));
            break;
        }
        case Shape::IsoSweep: {
            double top = std::min(10000.0, rate * 0.45);
            double f = 20.0 * std::pow(top / 20.0, t / seconds);
            phase += 2.0 * pi * f / rate;
            l = r = static_cast<float>(0.1 * std::sin(phase));
            break;
        }
        case Shape::NoiseLeftToneRight:
            l = 0.3f * RandomUnit(rnd);
            r = static_cast<float>(0.5 * std::sin(2.0 * pi * 220.0 * t));
            break;
        case Shape::BurstsLeftToneRight: {
            double within = std::fmod(t, 0.25);
            double env = within < 0.08 ? std::exp(-within * 60.0) : 0.0;
            l = static_cast<float>(0.8 * env * RandomUnit(rnd));
            r = static_cast<float>(0.3 * std::sin(2.0 * pi * 220.0 * t));
            break;
        }
        case Shape::SharedNoiseSideTone: {
            float n = 0.3f * RandomUnit(rnd);
            float tone = static_cast<float>(0.3 * std::sin(2.0 * pi * 330.0 * t));
            l = n + tone;
            r = n - tone;
            break;
        }
        case Shape::Noise:
            l = 0.4f * RandomUnit(rnd);
            r = 0.4f * RandomUnit(rnd);
            break;
        case Shape::Transients: {
            // Clicks and decaying bursts over silence: short blocks.
            double within = std::fmod(t, 0.25);
            double env = within < 0.08 ? std::exp(-within * 60.0) : 0.0;
            float n = RandomUnit(rnd);
            l = static_cast<float>(0.8 * env * n);
            r = static_cast<float>(0.8 * env * std::sin(2.0 * pi * 3000.0 * t) * (within < 0.002 ? 1.0 : env));
            break;
        }
        case Shape::Silence:
            break;
        case Shape::FullScale: {
            // A square wave at full scale and a full-scale sine.
            double f = 440.0;
            l = std::fmod(t * f, 1.0) < 0.5 ? 1.0f : -1.0f;
            r = static_cast<float>(std::sin(2.0 * pi * 1000.0 * t));
            break;
        }
        case Shape::DifferentLR: {
            double f = 100.0 * std::pow(40.0, t / seconds);
            phase += 2.0 * pi * f / rate;
            l = static_cast<float>(0.6 * std::sin(phase));
            r = 0.3f * RandomUnit(rnd);
            break;
        }
        case Shape::Music: {
            // Chords with vibrato, a bass line and hi-hat ticks.
            double vib = 1.0 + 0.003 * std::sin(2.0 * pi * 5.0 * t);
            double base = 220.0 * std::pow(2.0, std::floor(std::fmod(t * 2.0, 4.0)) / 12.0 * 3.0);
            phase += 2.0 * pi * base * vib / rate;
            phase2 += 2.0 * pi * base * 0.5 / rate;
            double v = 0.25 * std::sin(phase) + 0.15 * std::sin(phase * 1.5) + 0.1 * std::sin(phase * 2.0);
            double bass = 0.3 * std::sin(phase2);
            double hat = std::fmod(t, 0.125) < 0.01 ? 0.2 * RandomUnit(rnd) : 0.0;
            l = static_cast<float>(v + bass + hat);
            r = static_cast<float>(0.8 * v + bass - hat);
            break;
        }
        }
        if (channels == 1) {
            s.samples[i] = channels == 1 && shape == Shape::DifferentLR ? l : 0.5f * (l + r);
        } else {
            s.samples[2 * i] = l;
            s.samples[2 * i + 1] = r;
        }
    }
    return s;
}

/// Encoder settings; mode is lame's MPEG_mode (STEREO, JOINT_STEREO,
/// DUAL_CHANNEL, MONO).
struct Encoding {
    int bitrate = 128;  ///< kbit/s, or the VBR maximum when vbr
    MPEG_mode mode = JOINT_STEREO;
    bool vbr = false;
    int vbrQuality = 4;
    bool crc = false;
    bool forceMs = false;
    int quality = 5;
};

/// The signal encoded by libmp3lame, without tag frames.
inline std::vector<uint8_t> Encode(const Signal& s, const Encoding& e)
{
    lame_global_flags* gf = lame_init();
    lame_set_in_samplerate(gf, s.rate);
    lame_set_out_samplerate(gf, s.rate);
    lame_set_num_channels(gf, s.channels);
    lame_set_mode(gf, e.mode);
    lame_set_quality(gf, e.quality);
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_error_protection(gf, e.crc ? 1 : 0);
    lame_set_force_ms(gf, e.forceMs ? 1 : 0);
    if (e.vbr) {
        lame_set_VBR(gf, vbr_mtrh);
        lame_set_VBR_quality(gf, static_cast<float>(e.vbrQuality));
    } else {
        lame_set_VBR(gf, vbr_off);
        lame_set_brate(gf, e.bitrate);
    }
    std::vector<uint8_t> out;
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return out;
    }
    const int frames = static_cast<int>(s.Frames());
    std::vector<unsigned char> buf(static_cast<size_t>(1.25 * frames) + 7200 + 16384);
    int n;
    if (s.channels == 2)
        n = lame_encode_buffer_interleaved_ieee_float(gf, s.samples.data(), frames, buf.data(),
                                                      static_cast<int>(buf.size()));
    else
        n = lame_encode_buffer_ieee_float(gf, s.samples.data(), s.samples.data(), frames, buf.data(),
                                          static_cast<int>(buf.size()));
    if (n > 0)
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    n = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (n > 0)
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    lame_close(gf);
    return out;
}

/// Byte offsets of the frames of a stream without tags, walked by their
/// header's frame length.
inline std::vector<size_t> FrameOffsets(const std::vector<uint8_t>& b)
{
    std::vector<size_t> frames;
    size_t p = 0;
    while (p + 4 <= b.size()) {
        MemAudioSource src(std::vector<uint8_t>(b.begin() + p, b.begin() + p + 4), false);
        YMp3Decoder::FirstHeader h;
        if (!YMp3Decoder::ParseFirstHeader(&src, &h, nullptr, nullptr))
            break;
        frames.push_back(p);
        p += h.bitrate * (h.version == 0 ? 144 : 72) / h.rate + h.padding;
    }
    return frames;
}

inline uint32_t GetBitsAt(const std::vector<uint8_t>& b, size_t bit, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit)
        v = v << 1 | ((b[bit / 8] >> (7 - bit % 8)) & 1);
    return v;
}

inline void SetBitsAt(std::vector<uint8_t>& b, size_t bit, int n, uint32_t v)
{
    for (int i = n - 1; i >= 0; --i, ++bit) {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
        b[bit / 8] = static_cast<uint8_t>(((v >> i) & 1) ? b[bit / 8] | mask : b[bit / 8] & ~mask);
    }
}

/// Bit position (from the stream's start) of the side information of
/// granule gr and channel ch of the frame at offset (no CRC).
inline size_t GranuleBits(const std::vector<uint8_t>& b, size_t offset, int gr, int ch)
{
    const bool lsf = ((b[offset + 1] >> 3) & 1) == 0;
    const int nch = (b[offset + 3] >> 6) == 3 ? 1 : 2;
    size_t bit = (offset + 4) * 8;
    if (lsf)
        return bit + 8 + nch + 63 * ch;
    return bit + 9 + (nch == 1 ? 5 : 3) + 4 * nch + 59 * (gr * nch + ch);
}

/// A decode: interleaved samples at rate with channels.
struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  ///< full scale 1.0
};

struct MemReader {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

inline mpg123_ssize_t RefRead(void* handle, void* buf, size_t n)
{
    MemReader* r = static_cast<MemReader*>(handle);
    size_t k = std::min(n, r->bytes->size() - r->pos);
    std::memcpy(buf, r->bytes->data() + r->pos, k);
    r->pos += k;
    return static_cast<mpg123_ssize_t>(k);
}

inline off_t RefSeek(void* handle, off_t offset, int whence)
{
    MemReader* r = static_cast<MemReader*>(handle);
    off_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<off_t>(r->pos)
                                      : static_cast<off_t>(r->bytes->size());
    off_t p = base + offset;
    if (p < 0 || p > static_cast<off_t>(r->bytes->size()))
        return -1;
    r->pos = static_cast<size_t>(p);
    return p;
}

/// libmpg123's decode in floating point, without gapless trimming;
/// downSample 1 or 2 asks for its half or quarter rate.
inline Decoded DecodeReference(const std::vector<uint8_t>& bytes, int downSample = 0)
{
    Decoded d;
#if MPG123_API_VERSION < 46
    mpg123_init();
#endif
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh)
        return d;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    if (downSample)
        mpg123_param(mh, MPG123_DOWN_SAMPLE, downSample, 0.0);
    MemReader reader{&bytes, 0};
    mpg123_replace_reader_handle(mh, RefRead, RefSeek, nullptr);
    if (mpg123_open_handle(mh, &reader) != MPG123_OK) {
        mpg123_delete(mh);
        return d;
    }
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        size_t done = 0;
        int rc = mpg123_read(mh, buf.data(), buf.size(), &done);
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int enc = 0;
            mpg123_getformat(mh, &rate, &channels, &enc);
            d.rate = static_cast<int>(rate);
            d.channels = channels;
        }
        const float* f = reinterpret_cast<const float*>(buf.data());
        d.samples.insert(d.samples.end(), f, f + done / sizeof(float));
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    return d;
}

/// Our decode of the whole stream, read in pieces of chunk bytes.
inline Decoded DecodeOurs(const std::vector<uint8_t>& bytes, int downsampling = 0, int outputChannels = 0,
                          int chunk = 1 << 16)
{
    Decoded d;
    MemAudioSource src(bytes);
    YMp3Decoder dec;
    int32_t rate = 0;
    int32_t stereo = 0;
    if (!dec.Init(&src, &rate, &stereo, downsampling, outputChannels))
        return d;
    d.rate = rate;
    d.channels = stereo ? 2 : 1;
    std::vector<int16_t> pcm(static_cast<size_t>(chunk) / 2 + 1);
    for (;;) {
        int32_t n = dec.Read(pcm.data(), chunk);
        for (int32_t i = 0; i < n / 2; ++i)
            d.samples.push_back(pcm[i] / 32768.0f);
        if (n < chunk)
            break;
    }
    return d;
}

/// Errors of ours against the reference, in 16-bit units; the reference
/// is clipped to the 16-bit range first.
struct Difference {
    double rms = 0.0;
    double maxAbs = 0.0;
    size_t compared = 0;
};

inline Difference Compare(const std::vector<float>& ours, const std::vector<float>& ref)
{
    Difference d;
    d.compared = std::min(ours.size(), ref.size());
    double sum = 0.0;
    for (size_t i = 0; i < d.compared; ++i) {
        double r = std::clamp(static_cast<double>(ref[i]), -1.0, 32767.0 / 32768.0) * 32768.0;
        double e = ours[i] * 32768.0 - r;
        sum += e * e;
        d.maxAbs = std::max(d.maxAbs, std::fabs(e));
    }
    d.rms = d.compared ? std::sqrt(sum / d.compared) : 0.0;
    return d;
}

}  // namespace mp3kit
