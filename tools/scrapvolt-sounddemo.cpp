// scrapvolt-sounddemo: plays the demo sound effects through the sound
// manager.
//
//   scrapvolt-sounddemo [--wav FILE] [--mode 1|2] [--seconds S] [DIR]
//
// Opens the sound-effect bank "data\sv_effects.wmw" of the data directory
// DIR (without DIR a demo bank is written to a temporary directory first),
// plays the menu set's click (318) and three beeps by id, then moves the
// looping engine sound 100 of the race set once around the listener in S
// seconds (default 4): ahead, right, behind, left. Mode 1 (default) pans
// and attenuates in the program, mode 2 uses the device's 3D buffers.
//
// With --wav the device mixes into memory and the whole run is written to
// FILE (PCM, 16 bits, stereo, 44100 Hz) instead of being played, so the
// demo runs without a sound card.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/YApp.h"
#include "audio/YSound.h"
#include "audio/YSoundVoice.h"
#include "core/YBankFormat.h"
#include "core/YClass.h"
#include "core/YStr.h"
#include "platform/PlatTime.h"
#include "tools/mkdata/banks/BankWriter.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrameMs = 20;
constexpr uint32_t kFramesPerStep = kRate * kFrameMs / 1000;
constexpr int32_t kClick = 318;
constexpr int32_t kBeeps[3] = {300, 304, 308};
constexpr int32_t kEngine = 100;
constexpr float kRadius = 4.0f;
constexpr float kPi = 3.14159265f;

struct Options {
    std::string wav;
    std::string dir;
    int mode = YSound::kModePositioned;
    float seconds = 4.0f;
};

int Usage()
{
    std::fprintf(stderr, "usage: scrapvolt-sounddemo [--wav FILE] [--mode 1|2] [--seconds S] [DIR]\n");
    return 2;
}

bool ParseArgs(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--wav" && i + 1 < argc) {
            o.wav = argv[++i];
        } else if (a == "--mode" && i + 1 < argc) {
            o.mode = std::atoi(argv[++i]);
            if (o.mode != YSound::kModePositioned && o.mode != YSound::kModeHardware3D)
                return false;
        } else if (a == "--seconds" && i + 1 < argc) {
            o.seconds = float(std::atof(argv[++i]));
            if (!(o.seconds >= 0.5f && o.seconds <= 60.0f))
                return false;
        } else if (!a.empty() && a[0] != '-' && o.dir.empty()) {
            o.dir = a;
        } else {
            return false;
        }
    }
    return true;
}

/// Writes interleaved 16-bit stereo frames as a PCM WAV file.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> b(44 + dataBytes);
    std::memcpy(&b[0], "RIFF", 4);
    PutLe32(&b[4], 36 + dataBytes);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    PutLe32(&b[16], 16);
    PutLe16(&b[20], 1);  // PCM
    PutLe16(&b[22], 2);
    PutLe32(&b[24], kRate);
    PutLe32(&b[28], kRate * 4);
    PutLe16(&b[32], 4);
    PutLe16(&b[34], 16);
    std::memcpy(&b[36], "data", 4);
    PutLe32(&b[40], dataBytes);
    for (size_t i = 0; i < samples.size(); ++i)
        PutLe16(&b[44 + 2 * i], uint16_t(samples[i]));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

class Demo {
public:
    Demo(YApp& app, const Options& o) : m_app(app), m_sound(app.sound), m_opt(o) {}

    int Run()
    {
        m_app.events.SetClock([this] { return m_nowMs; });
        if (!m_sound.Start(m_opt.mode, kRate)) {
            std::fprintf(stderr, "scrapvolt-sounddemo: the sound could not start%s\n",
                         m_opt.wav.empty() ? " (no sound device? try --wav FILE)" : "");
            return 1;
        }
        m_sound.LoadSoundSet(YSound::kMenuSet, 0);
        m_sound.RegisterSoundId(kEngine);
        m_sound.LoadSoundSet(YSound::kRaceSet, 1);
        std::printf("sound sets %d and %d: %d sounds, %u bytes of samples\n", YSound::kMenuSet, YSound::kRaceSet,
                    m_sound.RecordCount(), m_sound.LoadedBytes());

        uint32_t h = 0;
        m_sound.PlayUISound(&h, kClick, 0.35f, 0);
        std::printf("menu click %d: handle 0x%08X\n", kClick, h);
        Advance(0.3f);
        for (int32_t id : kBeeps) {
            m_sound.PlayUISound(&h, id, 0.6f, 0);
            std::printf("menu beep %d: handle 0x%08X\n", id, h);
            Advance(0.3f);
        }
        Circle();
        Advance(0.3f);
        if (!m_opt.wav.empty()) {
            int peak = 0;
            for (int16_t s : m_out)
                peak = std::max(peak, std::abs(int(s)));
            if (!WriteWav(m_opt.wav, m_out)) {
                std::fprintf(stderr, "scrapvolt-sounddemo: cannot write %s\n", m_opt.wav.c_str());
                return 1;
            }
            std::printf("wrote %s: %zu frames, peak %d\n", m_opt.wav.c_str(), m_out.size() / 2, peak);
        }
        m_sound.StopAll();
        return 0;
    }

private:
    /// The engine loop once around the listener, ahead first, then right.
    void Circle()
    {
        uint32_t h = YSound::kNoHandle;
        YMatrix34 listener;
        listener.SetIdentity();
        const float still[3] = {0, 0, 0};
        const int steps = int(m_opt.seconds * 1000.0f) / int(kFrameMs);
        int nextReport = 0;
        for (int i = 0; i <= steps; ++i) {
            const float a = 2.0f * kPi * float(i) / float(steps);
            const float p[3] = {kRadius * std::sin(a), 0.0f, kRadius * std::cos(a)};
            const float speed = 2.0f * kPi * kRadius / m_opt.seconds;
            m_sound.PlayOrUpdate3D(&h, kEngine, 0.8f, p, speed * std::cos(a), 0.0f, -speed * std::sin(a), 0);
            m_sound.SetListener(&listener, still);
            m_sound.Commit3D();
            if (i * 4 >= nextReport * steps && nextReport < 4) {
                Report(h, nextReport * 90);
                ++nextReport;
            }
            Step();
        }
        m_sound.StopVoice(&h);
    }

    void Report(uint32_t h, int degrees)
    {
        YSoundVoice* v = m_sound.FindVoice(h);
        int32_t volume = 0, pan = 0;
        if (v && v->Buffer()) {
            v->Buffer()->GetVolume(&volume);
            v->Buffer()->GetPan(&pan);
        }
        std::printf("engine %d at %3d degrees: handle 0x%08X, volume %d, pan %d\n", kEngine, degrees, h, volume, pan);
    }

    void Advance(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += float(kFrameMs) * 0.001f)
            Step();
    }

    /// One 20 ms step: the clocks move, end events stop their voices, and
    /// the output is mixed into memory or played.
    void Step()
    {
        m_nowMs += kFrameMs;
        m_app.clock = float(m_nowMs) * 0.001f;
        YEvent e;
        while (m_app.events.Get(e))
            if (e.id == YSound::kEndEventId)
                if (YSoundVoice* v = m_sound.FindVoice((e.wParam & 0xFFFF) | ((e.lParam & 0xFFFF) << 16)))
                    v->Stop();
        if (!m_opt.wav.empty()) {
            const size_t at = m_out.size();
            m_out.resize(at + kFramesPerStep * 2);
            m_sound.Device()->RenderFrames(&m_out[at], kFramesPerStep);
        } else {
            plat::SleepMs(kFrameMs);
        }
    }

    YApp& m_app;
    YSound& m_sound;
    const Options& m_opt;
    uint32_t m_nowMs = 0;
    std::vector<int16_t> m_out;
};

/// A temporary directory holding data/sv_effects.wmw, or "" on failure.
std::string MakeDemoDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/scrapvolt-sounddemo-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
        return "";
    return WriteEffectsBank(tmpl + "/data") ? tmpl : "";
}

}  // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!ParseArgs(argc, argv, opt))
        return Usage();
    std::string tempDir;
    if (opt.dir.empty()) {
        tempDir = MakeDemoDir();
        if (tempDir.empty()) {
            std::fprintf(stderr, "scrapvolt-sounddemo: cannot write the demo bank\n");
            return 1;
        }
        opt.dir = tempDir;
    }

    yc = new YClass;
    YApp* app = new YApp;
    const std::string bank = opt.dir + "\\data\\sv_effects.wmw";
    auto* file = new YDataFile(app->pathVars, "data\\sv_effects.wmw", 0, 0, 0);
    StrCopyBounded(file->path, sizeof file->path, bank.c_str());
    app->dataFiles.AddWmw(file);
    plat::SoundDeviceOptions devOpt;
    devOpt.openOutput = opt.wav.empty();
    app->sound.SetDeviceOptions(devOpt);

    const int rc = Demo(*app, opt).Run();
    delete app;
    delete yc;
    yc = nullptr;
    if (!tempDir.empty()) {
        std::remove((tempDir + "/data/sv_effects.wmw").c_str());
        rmdir((tempDir + "/data").c_str());
        rmdir(tempDir.c_str());
    }
    return rc;
}
