/*
 * Builds the demo car's extras: smoke and dust emitters for its object file, sound and shake
 * parameters for the configuration, and the synthesised sounds themselves. The sounds are made as
 * float samples by a few small generators and turned into 16-bit mono at the end. Noise is seeded
 * from the sound id, so the same id gives the same samples on every run. The type numbers written
 * to the configuration select ids that SynthesiseCarSound has to cover, so the two must be changed
 * together.
 */
#include "tools/mkdata/DemoCarExtras.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/YConfig.h"
#include "fx/YParticle.h"
#include "fx/YTerrainMaterials.h"
#include "scene/YObject.h"
#include "tools/mkdata/BankWriter.h"
#include "tools/mkdata/DemoEffects.h"
#include "tools/mkdata/ObjectWriter.h"
#include "vehicles/YCarParams.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kRate = 22050;

// ---- Emitters ---------------------------------------------------------------

ObjectNode Place(const char* name, uint32_t visual, int32_t parent, float x, float y, float z)
{
    ObjectNode n;
    n.name = name;
    n.visual = visual;
    n.parent = parent;
    n.radius = 1.0f;
    n.matrix[9] = x;
    n.matrix[10] = y;
    n.matrix[11] = z;
    return n;
}

EmitterSource EngineSmoke()
{
    EmitterSource e;
    e.shape.kind = kEmitSmoke;
    e.shape.spreadX = e.shape.spreadY = 0.25f;
    e.shape.speed = 0.3f;
    e.shape.size = 0.4f;
    e.shape.rate = 0.0f;  // the car's damage drives it
    e.shape.baseVel[2] = 1.0f;
    // The values are positional and must follow the order of the particle parameters. Too many
    // would not compile, but too few would be filled up with zeros without a word.
    const float p[kParticleParamCount] = {0.3f, 0.3f, 0.3f, 0.8f, 0.15f, 0.15f, 0.15f, 0.6f, 0.05f, 10.0f,
                                          -0.05f, 0.7f, 0.3f, 0.5f, 0.8f, 1.0f, 1.0f, 0.3f, 2.0f};
    std::copy(p, p + kParticleParamCount, e.params.values);
    e.texture = "smoky";
    return e;
}

EmitterSource BodyDust()
{
    EmitterSource e;
    e.shape.kind = kEmitDust;
    e.shape.spreadX = 0.8f;
    e.shape.spreadY = 0.3f;
    e.shape.speed = 0.5f;
    e.shape.size = 0.5f;
    e.shape.rate = 1.0f;
    e.shape.baseVel[2] = 0.5f;
    return e;
}

// ---- Sounds -----------------------------------------------------------------

WaveSample Mono16(const std::vector<float>& w, uint32_t rate = kRate)
{
    WaveSample s;
    s.sampleRate = rate;
    s.bitsPerSample = 16;
    s.channels = 1;
    for (float v : w) {
        // Clamping comes before the conversion, so loud generators clip instead of wrapping round.
        // The low byte goes first: 0.5 becomes 16384, stored as 00 40.
        const auto q = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        s.pcm.push_back(static_cast<uint8_t>(q & 0xFF));
        s.pcm.push_back(static_cast<uint8_t>((static_cast<uint16_t>(q) >> 8) & 0xFF));
    }
    return s;
}

// A linear congruential generator whose state wraps at 32 bits. Bits 16 to 30 give 0 to 32767,
// which is scaled to -1 to 1, both ends included.
struct Noise {
    uint32_t state;
    float Next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 0x7FFF) / 16383.5f - 1.0f;
    }
};

/// A loop of whole periods of f0 (its pitch exact), three harmonics.
std::vector<float> EngineLoop(float f0)
{
    // The period is rounded to whole samples so the loop closes without a jump. For 110 Hz it is
    // 200 samples; 55 of them make 11000 samples, just under half a second, sounding at 110.25 Hz.
    const int period = std::max(2, static_cast<int>(std::lround(static_cast<float>(kRate) / f0)));
    const int periods = std::max(1, static_cast<int>(kRate) / 2 / period);
    std::vector<float> w;
    for (int i = 0; i < period * periods; ++i) {
        const float ph = 2.0f * kPi * static_cast<float>(i % period) / static_cast<float>(period);
        w.push_back(0.45f * std::sin(ph) + 0.25f * std::sin(2.0f * ph) + 0.12f * std::sin(3.0f * ph));
    }
    return w;
}

// A sine of the given tone plus noise under an exponential fade; tau is the time in seconds to
// fall to about 37 percent. Callers choose ms as roughly four times tau, so little is left where
// the sample ends. The sum may pass 1 at the start and is then clipped by Mono16.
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

// Half a second of noise through a one-pole low-pass filter. The nearer smooth is to 1, the duller
// and quieter the result, which is why the gain may be above 1.
std::vector<float> Rumble(float smooth, float gain, uint32_t seed)
{
    Noise n{seed};
    std::vector<float> w;
    float y = 0.0f;
    for (int i = 0; i < static_cast<int>(kRate) / 2; ++i) {
        y = smooth * y + (1.0f - smooth) * n.Next();
        w.push_back(gain * y);
    }
    return w;
}

// ---- Rows -------------------------------------------------------------------

/// A car parameter in the section its row names: the common "car" or the
/// car's own.
void SetCar(YConfig& c, const char* key, float value)
{
    // The parameter table decides the section, so rows need not name it. Header rows are skipped,
    // and a key that is not in the table writes nothing and reports nothing.
    for (const YParamDesc& d : carp::kTable) {
        if (d.kind == kParamHeader || std::strcmp(d.key, key) != 0)
            continue;
        if (d.sectionSelector == 0)
            c.SetFloat("car", key, value);
        else
            c.SetFloat2("car", "volt", key, value);
        return;
    }
}

/// Volume and pitch at ENGINE_MIN_RPH and ENGINE_MAX_RPH of one gear group.
void AddGearGroup(std::vector<DemoCarRow>& rows, const std::string& prefix, float v0, float v1, float f0, float f1)
{
    // Hundredths, so that the text files read back the very floats.
    auto r = [](float x) { return std::round(x * 100.0f) / 100.0f; };
    rows.push_back({prefix + "_VOLUME_MIN_RPH", r(v0)});
    rows.push_back({prefix + "_VOLUME_MAX_RPH", r(v1)});
    rows.push_back({prefix + "_FREQ_MIN_RPH", r(f0)});
    rows.push_back({prefix + "_FREQ_MAX_RPH", r(f1)});
}

std::vector<DemoCarRow> MakeSoundRows()
{
    std::vector<DemoCarRow> rows = {
        {"SOUND_GEAR_TYPE", 1.0f},  // sound id 193
        {"SOUND_GEAR_CHANGE_TYPE", 1.0f},
        {"SOUND_GEAR_CHANGE_VOLUME", 0.05f},
        {"SOUND_RATTLE_TYPE", 1.0f},
        // Collision layers A (a hard knock) and B (a metal crash).
        {"SOUND_COLLISION_A_TYPE", 1.0f},
        {"SOUND_COLLISION_A_VOLUME", 0.8f},
        {"SOUND_COLLISION_A_WEIGHT", 2.0f},
        {"SOUND_COLLISION_B_TYPE", 9.0f},
        {"SOUND_COLLISION_B_VOLUME", 0.6f},
        {"SOUND_COLLISION_B_WEIGHT", 1.0f},
        // A little wheel and body shake and tilt.
        {"WHEEL_SHAKE_H_MAX", 0.02f},
        {"WHEEL_SHAKE_V_MAX", 0.02f},
        {"WHEEL_SHAKE_BODY_SCALE", 0.5f},
        {"WHEEL_SHAKE_BODY_MAX", 0.03f},
        {"WHEEL_SHAKE_BODY_X_SCALE", 0.5f},
        {"WHEEL_SHAKE_BODY_X_MAX", 0.02f},
        {"WHEEL_SHAKE_BODY_Y_SCALE", 0.5f},
        {"WHEEL_SHAKE_BODY_Y_MAX", 0.02f},
        {"TILT", 0.5f},
        {"TILT_MAX", 4.0f},
        {"TILT_FB", 0.5f},
        {"TILT_FB_MAX", 3.0f},
    };
    // Pitch rises from the bottom to the top of each gear's revs.
    AddGearGroup(rows, "SOUND_GEAR_0", 0.35f, 0.6f, 0.7f, 1.5f);
    // The reverse gears share one curve, while each forward gear is pitched a little higher than
    // the one before: the first runs from 0.73 to 1.75, the seventh from 0.91 to 2.05.
    for (int n = 1; n <= 3; ++n)
        AddGearGroup(rows, "SOUND_GEAR_BACK_" + std::to_string(n), 0.45f, 0.8f, 0.75f, 1.6f);
    for (int n = 1; n <= 7; ++n)
        AddGearGroup(rows, "SOUND_GEAR_FRONT_" + std::to_string(n), 0.45f, 0.9f,
                     0.7f + 0.03f * static_cast<float>(n), 1.7f + 0.05f * static_cast<float>(n));
    return rows;
}

}  // namespace

// Hangs one smoke emitter and five dust emitters under the given root node. The dust chunk is
// built once, but each node gets a visual of its own.
void AddDemoCarEmitters(ObjectFileWriter& w, int32_t root)
{
    ObjectVisual smoke;
    smoke.classId = kClassParticleEmitter;
    smoke.classData = BuildEmitterChunk(EngineSmoke());
    w.AddNode(Place("engine", w.AddVisual(smoke), root, 0.0f, 1.6f, 0.95f));
    const struct {
        const char* name;
        float x, y, z;
    } dust[] = {{"EL", -0.9f, 0, 0.1f}, {"ER", 0.9f, 0, 0.1f}, {"EF", 0, 2.0f, 0.1f}, {"EB", 0, -2.0f, 0.1f},
                {"EBU", 0, -2.0f, 0.6f}};
    ObjectVisual d;
    d.classId = kClassParticleEmitter;
    d.classData = BuildEmitterChunk(BodyDust());
    for (const auto& p : dust)
        w.AddNode(Place(p.name, w.AddVisual(d), root, p.x, p.y, p.z));
}

const std::vector<DemoCarRow>& DemoCarSoundRows()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<DemoCarRow> rows = MakeSoundRows();
    return rows;
}

void FillDemoCarSounds(YConfig& c)
{
    for (const DemoCarRow& r : DemoCarSoundRows())
        SetCar(c, r.key.c_str(), r.value);
}

void FillDemoMaterialSounds(YConfig& c)
{
    // Rolling types 1..6 are sound ids 169..174; the highest priority wins.
    const struct {
        const char* name;
        float rolling, priority;
    } rows[] = {{"Asphalt", 1, 10}, {"Grass", 3, 30}, {"Gravel", 2, 20}, {"Wood", 6, 15}, {"Metal", 5, 5}};
    // Grass, for example, has rolling type 3, which is sound id 171 and so a Rumble with smooth
    // 0.93. All five materials share one braking type.
    for (const auto& r : rows) {
        c.SetFloat2(YTerrainMaterials::kSection, r.name, "SOUND_ROLLING_TYPE", r.rolling);
        c.SetFloat2(YTerrainMaterials::kSection, r.name, "SOUND_ROLLING_PRIORITY", r.priority);
        c.SetFloat2(YTerrainMaterials::kSection, r.name, "SOUND_BRAKING_TYPE", 1.0f);
    }
}

// Picks a generator by id range; the ranges do not overlap. For an id outside them it returns
// false and leaves out untouched.
bool SynthesiseCarSound(int id, WaveSample& out)
{
    // The odd multiplier wraps at 32 bits and gives neighbouring ids widely different seeds, so
    // sounds of one kind do not share the same noise.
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
            // The phase is summed sample by sample because the frequency itself swings between
            // 1620 and 1780 Hz, eight times a second. Multiplying the changing frequency by t
            // instead would distort the sweep.
            ph += 2.0f * kPi * (1700.0f + 80.0f * std::sin(2.0f * kPi * 8.0f * t)) / static_cast<float>(kRate);
            w.push_back(0.5f * std::sin(ph) + 0.1f * n.Next());
        }
        out = Mono16(w);
    } else if (id == 175 || id == 176) {  // rattles: clicks every 25 ms
        std::vector<float> w(kRate / 2, 0.0f);
        Noise n{seed};
        // A click starts every 551 samples and lasts 200. The bound keeps the last one inside the
        // buffer, which gives 20 clicks, each faded below one percent by its end.
        for (size_t at = 0; at + 200 < w.size(); at += kRate / 40)
            for (size_t i = 0; i < 200; ++i)
                w[at + i] = 0.6f * n.Next() * std::exp(-static_cast<float>(i) / 40.0f);
        out = Mono16(w);
    } else if (id >= 121 && id <= 168) {  // impacts: a knock and a crash
        out = Mono16(Decay(300, 0.08f, 60.0f + static_cast<float>(id - 121), 0.7f, seed));
    } else if (id >= 259 && id <= 263) {  // turbo: a rising whoosh
        std::vector<float> w = Rumble(0.6f, 1.2f, seed);
        // Half a sine over the whole length: silent at the start, loudest in the middle and almost
        // silent at the end, so neither edge clicks.
        for (size_t i = 0; i < w.size(); ++i)
            w[i] *= std::sin(kPi * static_cast<float>(i) / static_cast<float>(w.size()));
        out = Mono16(w);
    } else if ((id >= 277 && id <= 280) || (id >= 285 && id <= 287)) {  // electric: a crackling buzz
        std::vector<float> w;
        Noise n{seed};
        for (int i = 0; i < static_cast<int>(kRate) / 2; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(kRate);
            // A 100 Hz square wave. The noise passes 0.9 for about one sample in twenty, and those
            // samples get a spike; the peak of 0.8 stays clear of clipping.
            const float sq = std::sin(2.0f * kPi * 100.0f * t) > 0.0f ? 0.3f : -0.3f;
            w.push_back(sq + (n.Next() > 0.9f ? 0.5f : 0.0f));
        }
        out = Mono16(w);
    } else if (id >= 264 && id <= 276) {  // pick-ups: two rising notes
        std::vector<float> w;
        // The second note is one and a half times the first, 600 then 900 Hz for id 264. Steps of
        // 40 Hz make both notes complete whole cycles at 0.1 s, so the change falls on a zero
        // crossing and does not click.
        const float f = 600.0f + 40.0f * static_cast<float>(id - 264);
        for (int i = 0; i < static_cast<int>(kRate) / 4; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(kRate);
            const float g = t < 0.1f ? f : f * 1.5f;
            w.push_back(0.5f * std::sin(2.0f * kPi * g * t) * std::exp(-t * 6.0f));
        }
        out = Mono16(w);
    } else if (id >= 288 && id <= 295) {  // fire: blasts and shots
        // These ids share tone and fade and differ only in their noise.
        out = Mono16(Decay(400, 0.1f, 45.0f, 0.9f, seed));
    } else {
        return false;
    }
    return true;
}
