/*
 * Builds short mono waves in code, so that the car sounds need no recordings. SynthesiseCarSound
 * picks a recipe by id range, fills a float buffer at kRate and hands it to Mono16, which clips it
 * and packs it as 16-bit PCM. Noise is seeded from the id, so an id gives the same wave on each
 * run.
 */
#include "tools/mkdata/banks/DemoCarSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/mkdata/banks/BankWriter.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kRate = 22050;

// Clips to -1..1 before scaling, since several recipes can overshoot and the int16_t cast needs a
// value in range. The bytes go out low first: 1.0 becomes 32767, stored as FF 7F.
WaveSample Mono16(const std::vector<float>& w, uint32_t rate = kRate)
{
    WaveSample s;
    s.sampleRate = rate;
    s.bitsPerSample = 16;
    s.channels = 1;
    for (float v : w) {
        const auto q = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        s.pcm.push_back(static_cast<uint8_t>(q & 0xFF));
        s.pcm.push_back(static_cast<uint8_t>((static_cast<uint16_t>(q) >> 8) & 0xFF));
    }
    return s;
}

struct Noise {
    uint32_t state;
    float Next()
    {
        // Unsigned wrap-around is part of the generator. Bits 16 to 30 give 0..32767, which the
        // division maps onto -1..1.
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 0x7FFF) / 16383.5f - 1.0f;
    }
};

/// A loop of whole periods of f0 (its pitch exact), three harmonics.
std::vector<float> EngineLoop(float f0)
{
    // The period is rounded to whole samples so that the loop's end meets its start. For 110 Hz it
    // is 200 samples, and 55 periods fill about half a second with 11000 samples.
    const int period = std::max(2, static_cast<int>(std::lround(static_cast<float>(kRate) / f0)));
    const int periods = std::max(1, static_cast<int>(kRate) / 2 / period);
    std::vector<float> w;
    for (int i = 0; i < period * periods; ++i) {
        const float ph = 2.0f * kPi * static_cast<float>(i % period) / static_cast<float>(period);
        w.push_back(0.45f * std::sin(ph) + 0.25f * std::sin(2.0f * ph) + 0.12f * std::sin(3.0f * ph));
    }
    return w;
}

// A tone plus noise under one falling envelope; tau is the time in seconds to fall to about 37 %.
// With 90 ms and tau 0.02 the wave ends near 1 % of its start.
std::vector<float> Decay(int ms, float tau, float tone, float noise, uint32_t seed)
{
    Noise n{seed};
    std::vector<float> w;
    const int count = static_cast<int>(kRate) * ms / 1000;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kRate);
        const float env = std::exp(-t / tau);
        w.push_back(env * (0.6f * std::sin(2.0f * kPi * tone * t) + noise * n.Next()));
    }
    return w;
}

std::vector<float> Rumble(float smooth, float gain, uint32_t seed)
{
    Noise n{seed};
    std::vector<float> w;
    float y = 0.0f;
    for (int i = 0; i < static_cast<int>(kRate) / 2; ++i) {
        // A one-pole low-pass filter: the nearer smooth is to 1, the darker and weaker the noise,
        // which gain makes up for.
        y = smooth * y + (1.0f - smooth) * n.Next();
        w.push_back(gain * y);
    }
    return w;
}

}  // namespace

// The id ranges do not overlap, so the order of the branches is free. For an unknown id out keeps
// its old content.
bool SynthesiseCarSound(int id, WaveSample& out)
{
    const uint32_t seed = static_cast<uint32_t>(id) * 2654435761u;
    if (id >= 193 && id <= 248) {  // engines: a clear pitch, 110 Hz at 193
        out = Mono16(EngineLoop(110.0f + 5.0f * static_cast<float>(id - 193)));
    } else if (id >= 249 && id <= 251) {  // gear clunks
        out = Mono16(Decay(90, 0.02f, 70.0f + 15.0f * static_cast<float>(id - 249), 0.4f, seed));
    } else if (id >= 169 && id <= 174) {  // rolling: low rumbles, rougher up the table
        out = Mono16(Rumble(0.97f - 0.02f * static_cast<float>(id - 169), 3.0f, seed));
    } else if (id == 190) {  // screech: a wavering squeal
        std::vector<float> w;
        Noise n{seed};
        float ph = 0.0f;
        for (int i = 0; i < static_cast<int>(kRate) / 2; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(kRate);
            // The phase is summed step by step because the frequency swings between 1620 and 1780
            // Hz, eight times a second.
            ph += 2.0f * kPi * (1700.0f + 80.0f * std::sin(2.0f * kPi * 8.0f * t)) / static_cast<float>(kRate);
            w.push_back(0.5f * std::sin(ph) + 0.1f * n.Next());
        }
        out = Mono16(w);
    } else if (id == 175 || id == 176) {  // rattles: clicks every 25 ms
        std::vector<float> w(kRate / 2, 0.0f);
        Noise n{seed};
        // Clicks start 551 samples apart and last 200, so they never overlap and silence remains
        // between them.
        for (size_t at = 0; at + 200 < w.size(); at += kRate / 40)
            for (size_t i = 0; i < 200; ++i)
                w[at + i] = 0.6f * n.Next() * std::exp(-static_cast<float>(i) / 40.0f);
        out = Mono16(w);
    } else if (id >= 121 && id <= 168) {  // impacts: a knock and a crash
        out = Mono16(Decay(300, 0.08f, 60.0f + static_cast<float>(id - 121), 0.7f, seed));
    } else if (id >= 259 && id <= 263) {  // turbo: a rising whoosh
        std::vector<float> w = Rumble(0.6f, 1.2f, seed);
        for (size_t i = 0; i < w.size(); ++i)
            w[i] *= std::sin(kPi * static_cast<float>(i) / static_cast<float>(w.size()));
        out = Mono16(w);
    } else if ((id >= 277 && id <= 280) || (id >= 285 && id <= 287)) {  // electric: a crackling buzz
        std::vector<float> w;
        Noise n{seed};
        for (int i = 0; i < static_cast<int>(kRate) / 2; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(kRate);
            const float sq = std::sin(2.0f * kPi * 100.0f * t) > 0.0f ? 0.3f : -0.3f;
            // About one sample in twenty exceeds 0.9 and adds a crackle to the 100 Hz square wave.
            w.push_back(sq + (n.Next() > 0.9f ? 0.5f : 0.0f));
        }
        out = Mono16(w);
    } else if (id >= 264 && id <= 276) {  // pick-ups: two rising notes
        std::vector<float> w;
        const float f = 600.0f + 40.0f * static_cast<float>(id - 264);
        for (int i = 0; i < static_cast<int>(kRate) / 4; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(kRate);
            // The second note is a fifth higher, 600 then 900 Hz for id 264. At 0.1 s both have
            // completed whole cycles (60 and 90), so the change makes no jump.
            const float g = t < 0.1f ? f : f * 1.5f;
            w.push_back(0.5f * std::sin(2.0f * kPi * g * t) * std::exp(-t * 6.0f));
        }
        out = Mono16(w);
    } else if (id >= 288 && id <= 295) {  // fire: blasts and shots
        out = Mono16(Decay(400, 0.1f, 45.0f, 0.9f, seed));
    } else {
        return false;
    }
    return true;
}
