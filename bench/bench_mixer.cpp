// Mixer cost: one output period (1024 stereo frames at 44100 Hz) with a
// number of playing voices, flat (volume and pan) or positioned (3D), with
// settings that stay or that change every period (so every pass ramps).

#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/PlatSound.h"

using namespace plat;

namespace {

WaveFormat Pcm(uint32_t rate, uint16_t bits, uint16_t channels)
{
    WaveFormat f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    // Set before the byte rate, which is derived from it: 16-bit stereo gives 2 * 16 / 8 = 4 bytes
    // a frame, and at 44100 Hz 176400 bytes a second.
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
}

// Sets up the device and its voices outside the timed loop, so only the mixing, and with changing
// the setter calls too, is measured.
void MixVoices(benchmark::State& state, bool positioned, bool changing = false)
{
    const int voices = static_cast<int>(state.range(0));
    SoundDeviceOptions options;
    // With no output opened, the loop itself asks for each period through RenderFrames.
    options.openOutput = false;
    SoundDevice* device = nullptr;
    CreateSoundDevice(options, &device);
    device->SetCooperativeLevel(nullptr, kDssclExclusive);
    BufferDesc pd;
    pd.flags = kDsbCapsPrimaryBuffer | kDsbCapsCtrlVolume | kDsbCapsCtrl3D;
    SoundBuffer* primary = nullptr;
    device->CreateSoundBuffer(pd, &primary);
    primary->SetFormat(Pcm(44100, 16, 2));

    // One second of 22050 Hz 16-bit mono noise, shared by duplicates.
    const WaveFormat f = Pcm(22050, 16, 1);
    BufferDesc desc;
    // A buffer takes either 3D control or pan, since DirectSound's rules do not allow both on one
    // buffer.
    desc.flags = kDsbCapsCtrlVolume | kDsbCapsCtrlFrequency | (positioned ? kDsbCapsCtrl3D : kDsbCapsCtrlPan);
    desc.bytes = 44100;
    desc.format = &f;
    SoundBuffer* first = nullptr;
    device->CreateSoundBuffer(desc, &first);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    first->Lock(0, desc.bytes, &p1, &n1, nullptr, nullptr, 0);
    uint32_t seed = 1;
    for (uint32_t i = 0; i < n1; ++i) {
        // A fixed seed gives the same noise in every run; the first step makes 2745024, whose bits
        // 16 to 23 give the byte 41.
        seed = seed * 214013u + 2531011u;
        static_cast<uint8_t*>(p1)[i] = static_cast<uint8_t>(seed >> 16);
    }
    first->Unlock(p1, n1, nullptr, 0);

    std::vector<SoundBuffer*> buffers{first};
    std::vector<Sound3DBuffer*> positions;
    // Starts at 1 because the first buffer is itself voice 0.
    for (int i = 1; i < voices; ++i) {
        SoundBuffer* d = nullptr;
        device->DuplicateSoundBuffer(first, &d);
        buffers.push_back(d);
    }
    for (int i = 0; i < voices; ++i) {
        SoundBuffer* b = buffers[i];
        // Levels are in hundredths of a decibel: voice 0 plays at -6 dB and 11025 Hz, voice 31 at
        // -21.5 dB and 41932 Hz, so the voices need different resampling steps.
        b->SetVolume(-600 - 50 * i);
        b->SetFrequency(11025 + 997 * static_cast<uint32_t>(i));
        if (positioned) {
            Sound3DBuffer* b3 = nullptr;
            b->Get3DBuffer(&b3);
            // Spreads the voices from -3 to 3 across and ever farther ahead: voice 8 stands at x =
            // -2, z = 10.
            b3->SetPosition(static_cast<float>(i % 7) - 3.0f, 0.0f, 2.0f + static_cast<float>(i), kDs3dImmediate);
            b3->SetVelocity(0.0f, 0.0f, -5.0f, kDs3dImmediate);
            positions.push_back(b3);
        } else {
            b->SetPan(-5000 + 300 * i);
        }
        // Looping keeps every voice sounding; a one-second sound would otherwise end during the
        // run and leave less to mix.
        b->Play(0, 0, kDsbPlayLooping);
    }

    std::vector<int16_t> out(2 * 1024);
    int32_t period = 0;
    for (auto _ : state) {
        if (changing) {
            ++period;
            for (int i = 0; i < voices; ++i) {
                // The low bit of period flips each pass, so voice 0 alternates between -700 at
                // 11075 Hz and -600 at 11025 Hz and no pass repeats the settings before it.
                buffers[i]->SetVolume(-600 - 50 * i - 100 * (period & 1));
                buffers[i]->SetFrequency(11025 + 997 * static_cast<uint32_t>(i) + 50 * (period & 1));
            }
        }
        device->RenderFrames(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // An item is one stereo frame, so 44100 items per second would be real time.
    state.SetItemsProcessed(state.iterations() * 1024);

    // Each interface obtained above is released once, with the device last, after the buffers it
    // created.
    for (Sound3DBuffer* b3 : positions) {
        b3->Release();
    }
    for (SoundBuffer* b : buffers) {
        b->Release();
    }
    primary->Release();
    device->Release();
}

void BM_MixFlat(benchmark::State& state) { MixVoices(state, false); }

void BM_MixPositioned(benchmark::State& state) { MixVoices(state, true); }

void BM_MixFlatChanging(benchmark::State& state) { MixVoices(state, false, true); }

}  // namespace

// The argument is the number of voices; 8 and 32 occur in all three benchmarks, so their costs can
// be compared.
BENCHMARK(BM_MixFlat)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
BENCHMARK(BM_MixFlatChanging)->Arg(8)->Arg(32);
BENCHMARK(BM_MixPositioned)->Arg(8)->Arg(32);
