#pragma once
// YSoundVoice: one sound buffer holding one sample of the sound-effect
// bank, with its 3D buffer in the hardware-3D mode and the pan and volume
// the program computes itself in the positioned mode.
//
// The first voice of a sound is loaded from the bank and owned by the sound
// manager's record of that sound. When the sound must play again while
// every voice of its chain is busy, a duplicate sharing the sample memory
// is linked at the end of the chain with the record's next instance number,
// so that every playing copy has its own handle (sound id in the low 16
// bits, instance number in the high 16 bits). A chain holds at most
// kMaxChainVoices copies; once full, the oldest copy is cut and reused
// under a new number. Each voice owns its next duplicate; the chain is
// freed with the record.
//
// Volumes are linear 0..1 and become hundredths of a decibel through
// (v^SOUND_POW - 1) * 10000, clamped to -10000..0. Positions are in the
// listener's space after the manager's inverse listener matrix. In the
// hardware-3D mode the 3D buffer does the distance and direction: the
// voice sends only the plain volume.
//
// Main thread only.

#include <cstdint>

class YSound;
class YSound;

namespace plat {
class SoundBuffer;
class Sound3DBuffer;
}  // namespace plat

class YSoundVoice {
public:
    /// Play flag: bit 0 loops.
    static constexpr uint8_t kPlayLooping = 0x01;
    /// Seconds added to a sample's length before it counts as ended.
    static constexpr float kLengthMargin = 0.05f;
    /// Most copies of one sound (the loaded voice and its duplicates). A
    /// play that finds them all busy cuts the oldest one-shot (the oldest
    /// loop when every copy loops) and restarts it under a new instance
    /// number.
    static constexpr int32_t kMaxChainVoices = 32;

    explicit YSoundVoice(YSound* sound);
    /// Releases the buffers and deletes the chain below.
    ~YSoundVoice();
    YSoundVoice(const YSoundVoice&) = delete;
    YSoundVoice& operator=(const YSoundVoice&) = delete;

    /// Instance 0 of sound id; creates and fills its buffer. 0 (no buffer)
    /// when the sample cannot be loaded.
    int32_t Load(uint16_t id);
    /// A new buffer for the sample of this voice's sound id, filled from
    /// the bank; in the hardware-3D mode with its 3D buffer. 0 on failure.
    int32_t CreateBuffer();
    /// Copies the sample's bytes into the buffer. 0 on a failed lock or
    /// unlock or a short read.
    int32_t FillBuffer();
    /// A duplicate of source's buffer (sharing its memory), with a 3D
    /// buffer in the hardware-3D mode. 0 on failure.
    int32_t DuplicateBuffer(const YSoundVoice* source);
    /// Release, then duplicate source's buffer and take its length, sample
    /// size and base frequency. 0 when source has no buffer or on failure.
    int32_t CopyFrom(const YSoundVoice* source);

    /// The voice of the chain from here whose instance number is instance.
    YSoundVoice* FindInstance(uint32_t instance);

    /// Plays on the first idle voice of the chain from here, making a new
    /// duplicate when all are busy (reusing the oldest once the chain holds
    /// kMaxChainVoices), and writes that voice's handle to out. Called on
    /// the chain's first voice.
    /// position: three floats (null = origin). flags: kPlayLooping.
    /// enable3D: positioned (pan and attenuation, or the 3D buffer). A
    /// non-zero endEvent is posted after the sample's length; in the
    /// hardware-3D mode a non-looping play also posts event 114.
    void Play(uint32_t* out, const float* position, float volume, uint8_t flags, uint32_t priority, int32_t enable3D,
              int32_t endEvent);
    /// The playing test: 0 without a buffer, while idle, or when the
    /// buffer reports not playing; 1 for a looping play; otherwise whether
    /// the sample's length has not yet passed (stored as the playing flag).
    int32_t UpdatePlaying();
    /// Stops the buffer when playing (3D processing off in mode 2).
    void Stop();
    /// Restarts an idle voice from where its buffer stands, with the last
    /// play's flags (continuous car sounds).
    void StartBuffer();

    /// Frequency = 2 * pitch * base frequency (0.5 plays at the own rate).
    void SetPitch(float pitch);
    void SetPosition(const float* p);
    void SetVelocity(const float* v);
    void Set3DEnabled(int32_t enabled);
    void SetVolume(float volume);

    // Each of these works on this voice and every following duplicate.
    /// Buffer volume = conversion of group volume x voice volume; in mode 1
    /// positioned voices are left to UpdateParams.
    void ApplyVolume();
    /// Pan and attenuation of every playing positioned voice (modes 0
    /// and 1; the 3D buffers of mode 2 do their own).
    void UpdateParams();
    /// Brings lost buffers back (restore and refill, else rebuild).
    /// Always 1.
    int32_t Restore();

    /// Stops and releases the buffer and the 3D buffer.
    void Release();
    /// Stop, release and delete every duplicate below, then Release.
    void ReleaseChain();

    /// Low 16 bits sound id, high 16 bits instance number.
    uint32_t Handle() const { return uint32_t(soundId) | (uint32_t(instance) << 16); }

    // State, read by the manager and by tests.
    plat::SoundBuffer* Buffer() const { return m_buffer; }
    plat::Sound3DBuffer* Buffer3D() const { return m_buffer3D; }
    YSoundVoice* Next() const { return m_next; }
    const YSoundVoice* Source() const { return m_source; }
    float Volume() const { return m_volume; }
    float Length() const { return m_length; }
    float BaseFrequency() const { return m_baseFrequency; }
    uint32_t SampleSize() const { return m_sampleSize; }
    uint8_t Flags() const { return m_flags; }
    int32_t IsPlayingFlag() const { return m_playing; }
    int32_t Is3DEnabled() const { return m_enabled3D; }

    uint16_t soundId = 0xFFFF;
    uint16_t instance = 0xFFFF;

private:
    YSound& Sound() const;
    void StartThis(const float* position, float volume, int32_t enable3D);
    /// The copy of the chain from here that a full chain gives up.
    YSoundVoice* OldestForReuse();
    /// The record's next instance number that no copy of the chain from
    /// here holds.
    uint16_t NewInstance();
    void PostEndEvents(int32_t endEvent);
    int32_t ToBufferVolume(float linear) const;
    void ApplyVolumeOne();
    void UpdateParamsOne();
    void RestoreOne();
    void Resend3D();

    plat::SoundBuffer* m_buffer = nullptr;
    plat::Sound3DBuffer* m_buffer3D = nullptr;
    YSoundVoice* m_next = nullptr;          ///< owned
    const YSoundVoice* m_source = nullptr;  ///< null for a loaded voice
    float m_position[3] = {0, 0, 0};
    float m_velocity[3] = {0, 0, 0};
    float m_volume = 1.0f;
    uint32_t m_priority = 0;
    float m_length = 0.0f;     ///< seconds: bytes / bytes per second + margin
    float m_startTime = 0.0f;  ///< application clock at the last start
    YSound* m_sound;
    uint32_t m_sampleSize = 0;
    uint8_t m_flags = 0;
    uint8_t m_enabled3D = 1;
    uint8_t m_playing = 0;
    float m_baseFrequency = 44100.0f;
};

/// Takes the voice out of a record slot (the slot becomes null), releases
/// its chain and deletes it.
void DeleteSoundVoice(YSoundVoice** slot);
