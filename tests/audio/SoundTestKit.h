#pragma once
// The sound manager under test: a sound host with the sound manager, the
// music streamer and the collision sounds, whose device mixes only into
// memory, its clocks driven by the test, and a small sound-effect bank of
// known samples.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/YCollisionSounds.h"
#include "audio/YMusicStream.h"
#include "audio/YSound.h"
#include "audio/YSoundHost.h"
#include "audio/YSoundVoice.h"
#include "core/YClass.h"
#include "core/YDataFiles.h"
#include "core/YEventQueue.h"
#include "core/YPathVars.h"
#include "core/YStr.h"
#include "platform/PlatSound.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "ui2d/YCanvas.h"

// Samples of the test bank (set 10 = ids 200..203, set 11 = id 204).
constexpr int32_t kSetMain = 10;
constexpr int32_t kSetOther = 11;
constexpr int32_t kShort = 200;     ///< 44100 Hz 16-bit mono, 4410 frames of 10000
constexpr int32_t kSecond = 201;    ///< 22050 Hz 16-bit mono, 44100 bytes (1 s) of 10000
constexpr int32_t kStereo = 202;    ///< 44100 Hz 8-bit stereo, 441 frames
constexpr int32_t kBroken = 203;    ///< 12 bits per sample: never loads
constexpr int32_t kOtherSet = 204;  ///< 44100 Hz 16-bit mono, 100 frames

inline WaveSample ConstantSample(uint32_t rate, uint32_t frames, int16_t value)
{
    WaveSample s;
    s.sampleRate = rate;
    s.bitsPerSample = 16;
    s.channels = 1;
    for (uint32_t i = 0; i < frames; ++i) {
        s.pcm.push_back(uint8_t(uint16_t(value) & 0xFF));
        s.pcm.push_back(uint8_t(uint16_t(value) >> 8));
    }
    return s;
}

inline bool WriteTestBank(const std::string& path)
{
    WaveBankWriter w;
    w.firstSample = kShort;
    w.firstSet = kSetMain;
    w.sets = {{kShort, kOtherSet}, {kOtherSet, kOtherSet + 1}};
    w.samples.push_back(ConstantSample(44100, 4410, 10000));
    w.samples.push_back(ConstantSample(22050, 22050, 10000));
    WaveSample stereo;
    stereo.sampleRate = 44100;
    stereo.bitsPerSample = 8;
    stereo.channels = 2;
    stereo.pcm.assign(441 * 2, 200);
    w.samples.push_back(stereo);
    WaveSample broken = ConstantSample(44100, 100, 1);
    broken.bitsPerSample = 12;
    w.samples.push_back(broken);
    w.samples.push_back(ConstantSample(44100, 100, 5000));
    return w.Write(path);
}

/// What the application holds of the sound code, as its host: the members
/// keep the application object's names.
struct SoundApp : YSoundHost {
    SoundApp() { music.SetSound(&sound); }

    plat::WindowHandle SoundWindow() override { return window; }
    float AppClock() override { return clock; }
    YEventQueue* Events() override { return &events; }
    const YDataFiles* DataFiles() override { return &dataFiles; }
    YSoundBanks* SoundBanks() override { return &canvas; }

    YEventQueue events;
    YCanvas canvas;
    plat::WindowHandle window = nullptr;
    float clock = 0.0f;
    YDataFiles dataFiles;
    YPathVars pathVars;
    YSound sound{this};
    YMusicStream music{this};
    YCollisionSounds collisionSounds{&sound};
};

/// A fresh root object and sound host per test.
using SoundAppFixture = RootFixture<SoundApp>;

class SoundTest : public SoundAppFixture {
protected:
    void SetUp() override
    {
        SoundAppFixture::SetUp();
        app->events.SetClock([this] { return nowMs; });
        app->clock = 0.0f;
        bankPath = dir.File("test.wmw");
        ASSERT_TRUE(WriteTestBank(bankPath));
    }

    YSound& Snd() { return app->sound; }

    /// Adds a sound-effect bank to the data-file list.
    void AddBank(const std::string& path)
    {
        auto* f = new YDataFile(app->pathVars, "bank", 0, 0, 0);
        StrCopyBounded(f->path, sizeof f->path, path.c_str());
        app->dataFiles.AddWmw(f);
    }

    /// Starts a memory-only device on the data-file list (the test bank
    /// unless one was added before).
    int Start(int mode, uint32_t maxSecondaryRate = plat::kFrequencyMax)
    {
        if (app->dataFiles.Waves().Count() == 0)
            AddBank(bankPath);
        plat::SoundDeviceOptions o;
        o.openOutput = false;
        o.maxSecondarySampleRate = maxSecondaryRate;
        Snd().SetDeviceOptions(o);
        return Snd().Start(mode, 44100);
    }

    /// Start, then load both test sets with every sound.
    void StartLoaded(int mode)
    {
        ASSERT_EQ(Start(mode), 1);
        Snd().LoadSoundSet(kSetMain, 0);
        Snd().LoadSoundSet(kSetOther, 0);
    }

    /// Interleaved stereo frames of the output.
    std::vector<int16_t> Render(uint32_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        Snd().Device()->RenderFrames(out.data(), frames);
        return out;
    }

    plat::SoundBuffer* BufferOf(uint32_t handle)
    {
        YSoundVoice* v = Snd().FindVoice(handle);
        return v ? v->Buffer() : nullptr;
    }
    int32_t VolumeOf(uint32_t handle)
    {
        int32_t v = 1;
        plat::SoundBuffer* b = BufferOf(handle);
        if (b)
            b->GetVolume(&v);
        return v;
    }
    int32_t PanOf(uint32_t handle)
    {
        int32_t p = 99999;
        plat::SoundBuffer* b = BufferOf(handle);
        if (b)
            b->GetPan(&p);
        return p;
    }

    static uint32_t Handle(int32_t id, uint32_t instance) { return uint32_t(id) | (instance << 16); }

    TempDir dir;
    std::string bankPath;
    uint32_t nowMs = 0;
};
