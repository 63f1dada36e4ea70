#pragma once
// The mixer core behind the sound device (platform/PlatSound.h): the voices
// of every secondary buffer, the listener, the output format and the master
// gains, and the renderer that mixes them into 16-bit frames.
//
// Every field here is guarded by Mutex(). The buffer objects take it around
// each change; Render takes it for the whole pass, so one pass sees one
// consistent set of parameters.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/PlatSound.h"

namespace plat {

/// 3D settings of one buffer.
struct Mix3D {
    SoundVector position;
    SoundVector velocity;
    float minDistance = kDefaultMinDistance;
    float maxDistance = kDefaultMaxDistance;
    uint32_t mode = kDs3dModeNormal;
};

/// The listener's settings. front, top and right form an orthonormal frame.
struct MixListener {
    SoundVector position;
    SoundVector velocity;
    SoundVector front{0.0f, 0.0f, 1.0f};
    SoundVector top{0.0f, 1.0f, 0.0f};
    SoundVector right{1.0f, 0.0f, 0.0f};
    float distanceFactor = 1.0f;
    float dopplerFactor = 1.0f;
    float rolloffFactor = 1.0f;
};

/// Where a voice's gains and step stand in the output, and the ramp that
/// carries them to the values its settings ask for.
struct MixRamp {
    bool ready = false;  ///< false: the next pass starts at its targets
    float left = 0.0f;   ///< gains of the last frame mixed
    float right = 0.0f;
    uint64_t step = 0;  ///< source frames per output frame, 32.32
    float targetLeft = 0.0f;
    float targetRight = 0.0f;
    uint64_t targetStep = 0;
    uint32_t frames = 0;  ///< frames of the ramp still to go
    float incLeft = 0.0f;
    float incRight = 0.0f;
    int64_t incStep = 0;
};

/// One secondary buffer as the mixer sees it.
struct MixVoice {
    std::shared_ptr<std::vector<uint8_t>> memory;  ///< shared with duplicates
    uint16_t channels = 1;
    uint16_t bitsPerSample = 16;
    uint16_t blockAlign = 2;
    uint32_t frames = 0;      ///< whole frames in memory
    uint32_t formatRate = 0;  ///< the format's samples per second
    uint32_t flags = 0;       ///< kDsbCaps* of the buffer

    uint32_t frequency = 0;  ///< Hz
    int32_t volume = kVolumeMax;
    int32_t pan = kPanCenter;

    bool playing = false;
    bool looping = false;
    bool lost = false;
    uint64_t position = 0;  ///< frames, 32.32 fixed point, below frames << 32 after a pass
    MixRamp ramp;           ///< reset whenever the voice starts from stopped

    Mix3D current3D;   ///< in effect
    Mix3D deferred3D;  ///< what the next commit puts in effect
};

/// Gains and pitch of one voice for one render pass.
struct VoiceGains {
    float left = 1.0f;
    float right = 1.0f;
    double pitch = 1.0;  ///< Doppler factor on the frequency
    bool mono = false;   ///< mix the channels down (positioned voices)
};

/// Gain of a volume in hundredths of a decibel: 10^(volume / 2000), 0 at
/// kVolumeMin and below.
double VolumeGain(int32_t volume);

/// The gains of a voice under the listener (positioning applies to 3D
/// buffers whose mode is not kDs3dModeDisable).
VoiceGains ComputeVoiceGains(const MixVoice& voice, const MixListener& listener);

class SoundMixer {
public:
    SoundMixer();

    std::mutex& Mutex() { return mutex_; }

    // Callers hold Mutex() for everything below except Render.
    void AddVoice(MixVoice* voice);
    void RemoveVoice(MixVoice* voice);
    const std::vector<MixVoice*>& Voices() const { return voices_; }

    void SetOutputFormat(uint32_t rate, uint16_t channels);
    uint32_t OutputRate() const { return rate_; }
    uint16_t OutputChannels() const { return channels_; }

    void SetMaster(int32_t volume, int32_t pan);
    int32_t MasterVolume() const { return masterVolume_; }
    int32_t MasterPan() const { return masterPan_; }
    bool primaryPlaying = false;

    MixListener listener;          ///< in effect
    MixListener deferredListener;  ///< what the next commit puts in effect
    /// Puts the deferred listener and 3D settings in effect.
    void Commit();

    /// Buffers held lost by the device (Restore fails while set).
    bool buffersLostHeld = false;

    /// Mixes frames of output (interleaved, OutputChannels() per frame) and
    /// advances the playing voices. Takes the mutex itself. Called by the
    /// audio callback on its thread, or by anyone mixing into memory.
    void Render(int16_t* out, uint32_t frames);

private:
    static constexpr uint32_t kChunkFrames = 1024;

    void MixVoiceChunk(MixVoice& voice, uint32_t frames);
    /// Takes the pass's gains and step as the voice's new targets: a voice
    /// that just started jumps to them, a playing one ramps to them.
    void AimRamp(MixRamp& ramp, const VoiceGains& g, uint64_t step) const;

    std::mutex mutex_;
    std::vector<MixVoice*> voices_;
    uint32_t rate_ = 22050;
    uint16_t channels_ = 2;
    int32_t masterVolume_ = kVolumeMax;
    int32_t masterPan_ = kPanCenter;
    float masterLeft_ = 1.0f;
    float masterRight_ = 1.0f;
    std::vector<float> mix_;  ///< one chunk, kChunkFrames * 2 samples
};

}  // namespace plat
