#pragma once
// The sound device of the engine: a software mixer on SDL2 audio that gives
// the sound manager, its voices and the music streamer the buffer service
// they were written against.
//
// Model. A device owns one mixer. Secondary buffers hold 8-bit unsigned or
// 16-bit signed PCM, mono or stereo; each is shared sample memory plus its own
// play position, step and gains. Duplicates share the memory and keep their
// own position and settings. The primary buffer carries the output format
// and a master volume and pan; its listener drives the 3D buffers.
//
// Units and laws (the values the callers store and compute with):
// - results are HRESULT-style 32-bit codes: 0 succeeds, negative fails;
// - volume in hundredths of a decibel, -10000 (silent) .. 0 (full): gain
//   10^(volume / 2000);
// - pan -10000 (left) .. 10000 (right): a positive pan attenuates only the
//   left channel by pan hundredths of a decibel, a negative pan only the
//   right channel; +-10000 silences the other side;
// - frequency in Hz, kFrequencyMin .. kFrequencyMax, 0 restores the format's
//   rate; the source is stepped at frequency / output rate frames per output
//   frame with linear interpolation;
// - positions and cursors in bytes of the buffer. A buffer whose size is
//   not a whole number of frames ends at its last whole frame: a position
//   in the partial frame after it is the buffer's end;
// - a change of volume, pan, frequency or 3D setting of a playing buffer
//   reaches the output as a linear ramp over kMixRampFrames output frames
//   (a buffer that starts from stopped starts at its settings).
//
// 3D buffers (hardware-3D mode): distance d from the listener, clamped to
// min .. max distance, gives the gain (min / d)^rolloff; the azimuth's sine s
// in the listener's horizontal plane attenuates the far ear by 20 * |s| dB;
// Doppler changes the pitch by (c - D * vl) / (c - D * vs) with c the speed
// of sound, D the Doppler factor and vl, vs the listener's and the source's
// speeds along the line from source to listener (each term limited to c/2).
// Deferred settings wait for the listener's CommitDeferredSettings. Stereo
// 3D buffers are mixed down to mono for positioning.
//
// Threads. Buffer, 3D buffer and listener calls may come from any thread
// (the music worker locks its stream buffer while the main thread plays
// sounds): the mixer's mutex guards all state the mixer reads. Device calls
// (creating buffers, the primary format, release) belong to one thread. The
// SDL audio callback is the only real-time caller of the mixer. Lock hands
// out a staging copy of the locked bytes, taken under the mutex; Unlock
// copies the written bytes back under the mutex, so the mixer never reads
// memory that a caller is writing.
//
// Without a sound card: opening the output fails cleanly (kDsErrNoDriver),
// and a device made with openOutput = false works the same without any
// output: RenderFrames mixes into memory, which is how tests check the
// output sample by sample.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class SoundMixer;
struct MixVoice;

using SoundResult = int32_t;

constexpr SoundResult MakeSoundResult(uint32_t code) { return static_cast<SoundResult>(code); }

constexpr SoundResult kDsOk = 0;
constexpr SoundResult kDsErrAllocated = MakeSoundResult(0x8878000Au);
constexpr SoundResult kDsErrControlUnavail = MakeSoundResult(0x8878001Eu);
constexpr SoundResult kDsErrInvalidParam = MakeSoundResult(0x80070057u);
constexpr SoundResult kDsErrInvalidCall = MakeSoundResult(0x88780032u);
constexpr SoundResult kDsErrGeneric = MakeSoundResult(0x80004005u);
constexpr SoundResult kDsErrPrioLevelNeeded = MakeSoundResult(0x88780046u);
constexpr SoundResult kDsErrOutOfMemory = MakeSoundResult(0x8007000Eu);
constexpr SoundResult kDsErrBadFormat = MakeSoundResult(0x88780064u);
constexpr SoundResult kDsErrNoDriver = MakeSoundResult(0x88780078u);
constexpr SoundResult kDsErrBufferLost = MakeSoundResult(0x88780096u);
constexpr SoundResult kDsErrNoInterface = MakeSoundResult(0x80004002u);

constexpr bool SoundFailed(SoundResult r) { return r < 0; }

// Buffer description flags.
constexpr uint32_t kDsbCapsPrimaryBuffer = 0x00000001;
constexpr uint32_t kDsbCapsStatic = 0x00000002;
constexpr uint32_t kDsbCapsLocHardware = 0x00000004;
constexpr uint32_t kDsbCapsLocSoftware = 0x00000008;
constexpr uint32_t kDsbCapsCtrl3D = 0x00000010;
constexpr uint32_t kDsbCapsCtrlFrequency = 0x00000020;
constexpr uint32_t kDsbCapsCtrlPan = 0x00000040;
constexpr uint32_t kDsbCapsCtrlVolume = 0x00000080;
constexpr uint32_t kDsbCapsCtrlPositionNotify = 0x00000100;
constexpr uint32_t kDsbCapsStickyFocus = 0x00004000;
constexpr uint32_t kDsbCapsGlobalFocus = 0x00008000;
constexpr uint32_t kDsbCapsGetCurrentPosition2 = 0x00010000;
constexpr uint32_t kDsbCapsMute3DAtMaxDistance = 0x00020000;
constexpr uint32_t kDsbCapsLocDefer = 0x00040000;

// Status bits of GetStatus.
constexpr uint32_t kDsbStatusPlaying = 0x1;
constexpr uint32_t kDsbStatusBufferLost = 0x2;
constexpr uint32_t kDsbStatusLooping = 0x4;

// Play flags.
constexpr uint32_t kDsbPlayLooping = 0x1;

// Lock flags.
constexpr uint32_t kDsbLockFromWriteCursor = 0x1;
constexpr uint32_t kDsbLockEntireBuffer = 0x2;

// Cooperative levels.
constexpr uint32_t kDssclNormal = 1;
constexpr uint32_t kDssclPriority = 2;
constexpr uint32_t kDssclExclusive = 3;
constexpr uint32_t kDssclWritePrimary = 4;

// Speaker configurations (low byte of SetSpeakerConfig's value).
constexpr uint32_t kDsSpeakerStereo = 4;
constexpr uint32_t kDsSpeakerConfigMax = 9;

// 3D: when a setting takes effect, and processing modes.
constexpr uint32_t kDs3dImmediate = 0;
constexpr uint32_t kDs3dDeferred = 1;
constexpr uint32_t kDs3dModeNormal = 0;
constexpr uint32_t kDs3dModeHeadRelative = 1;
constexpr uint32_t kDs3dModeDisable = 2;

constexpr uint16_t kWaveFormatPcm = 1;

// Limits.
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanCenter = 0;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyOriginal = 0;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 100000;
constexpr uint32_t kBufferBytesMin = 4;
constexpr uint32_t kBufferBytesMax = 0x0FFFFFFF;
constexpr uint32_t kMixRampFrames = 1024;  ///< output frames of a settings ramp
constexpr float kDopplerFactorMax = 10.0f;
constexpr float kRolloffFactorMax = 10.0f;
constexpr float kDefaultMinDistance = 1.0f;
constexpr float kDefaultMaxDistance = 1.0e9f;
constexpr float kSpeedOfSound = 343.3f;  ///< metres per second

/// PCM format of a buffer or of the output.
struct WaveFormat {
    uint16_t formatTag = kWaveFormatPcm;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;  ///< blockAlign * samplesPerSec
    uint16_t blockAlign = 0;      ///< channels * bitsPerSample / 8
    uint16_t bitsPerSample = 0;
};

/// What CreateSoundBuffer makes. The primary buffer takes bytes 0 and no
/// format; a secondary buffer takes both.
struct BufferDesc {
    uint32_t flags = 0;
    uint32_t bytes = 0;
    const WaveFormat* format = nullptr;
};

struct BufferCaps {
    uint32_t flags = 0;
    uint32_t bytes = 0;
};

struct SoundCaps {
    uint32_t minSecondarySampleRate = kFrequencyMin;
    uint32_t maxSecondarySampleRate = kFrequencyMax;
};

struct SoundVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct SoundDeviceOptions {
    /// Open the SDL audio output. False makes a device that only mixes into
    /// memory through RenderFrames.
    bool openOutput = true;
    /// Reported by GetCaps as the highest secondary sample rate.
    uint32_t maxSecondarySampleRate = kFrequencyMax;
};

class SoundBuffer;
class Sound3DBuffer;
class Sound3DListener;

/// Reference counting shared by the sound objects: made with one reference,
/// deleted when Release takes the last.
class SoundRefCounted {
public:
    SoundRefCounted(const SoundRefCounted&) = delete;
    SoundRefCounted& operator=(const SoundRefCounted&) = delete;
    uint32_t AddRef();
    /// Answers the references left; the object is gone at 0.
    uint32_t Release();

protected:
    SoundRefCounted() = default;
    virtual ~SoundRefCounted() = default;

private:
    std::atomic<uint32_t> refs_{1};
};

/// The sound device: output format, buffers and the mixer.
class SoundDevice : public SoundRefCounted {
public:
    /// Makes a device. With options.openOutput it opens the SDL audio output
    /// (default format 22050 Hz, 16 bits, stereo, until the primary buffer's
    /// SetFormat) and answers kDsErrNoDriver when there is none; *out is
    /// then null.
    friend SoundResult CreateSoundDevice(const SoundDeviceOptions& options, SoundDevice** out);

    /// Level kDssclNormal .. kDssclWritePrimary; the window is not used.
    SoundResult SetCooperativeLevel(void* window, uint32_t level);
    SoundResult GetCaps(SoundCaps* caps) const;
    /// Low byte 0 .. kDsSpeakerConfigMax; stored only (the output format
    /// decides the channels).
    SoundResult SetSpeakerConfig(uint32_t config);
    SoundResult GetSpeakerConfig(uint32_t* config) const;

    /// A primary buffer (the same object on every call, with one more
    /// reference) or a new, silent, stopped secondary buffer at position 0.
    SoundResult CreateSoundBuffer(const BufferDesc& desc, SoundBuffer** out);
    /// A new secondary buffer sharing the original's sample memory, with its
    /// format, flags, volume, pan, frequency and 3D settings, stopped at 0.
    SoundResult DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** out);

    /// Mixes the next frames of every playing buffer into out (interleaved
    /// 16-bit, the output's channel count) and advances them. Any thread;
    /// the audio callback calls it while the output is open.
    void RenderFrames(int16_t* out, uint32_t frames);

    /// The output format (the primary buffer's).
    WaveFormat OutputFormat() const;
    /// True while the SDL output is open.
    bool OutputOpen() const;

    /// Focus loss: true stops every buffer and marks it lost (Play and Lock
    /// answer kDsErrBufferLost, GetStatus reports it), and Restore fails
    /// until this is called with false. Lost buffers keep their memory.
    void SetBuffersLost(bool lost);

private:
    friend class SoundBuffer;
    explicit SoundDevice(const SoundDeviceOptions& options);
    ~SoundDevice() override;
    bool OpenOutput(const WaveFormat& format);
    void CloseOutput();
    SoundResult SetPrimaryFormat(const WaveFormat& format);

    SoundDeviceOptions options_;
    std::shared_ptr<SoundMixer> mixer_;
    uint32_t outputId_ = 0;  ///< SDL audio device id, 0 when closed
    bool sdlAudioInit_ = false;
    uint32_t cooperativeLevel_ = 0;
    uint32_t speakerConfig_ = kDsSpeakerStereo;
    SoundBuffer* primary_ = nullptr;  ///< weak: cleared when it goes
};

SoundResult CreateSoundDevice(const SoundDeviceOptions& options, SoundDevice** out);

/// A primary or secondary buffer.
class SoundBuffer : public SoundRefCounted {
public:
    SoundResult GetCaps(BufferCaps* caps) const;
    SoundResult GetFormat(WaveFormat* format) const;
    /// Primary only: the output format (16-bit PCM, 1 or 2 channels).
    /// Needs the priority cooperative level.
    SoundResult SetFormat(const WaveFormat& format);

    /// kDsbStatus* bits.
    SoundResult GetStatus(uint32_t* status) const;
    /// Play cursor: the next byte the mixer reads. Write cursor: where data
    /// may be written; the mixer reads memory only while it mixes, so it
    /// equals the play cursor. Either pointer may be null.
    SoundResult GetCurrentPosition(uint32_t* play, uint32_t* write) const;
    /// Bytes from the buffer's start, below its size; rounded down to a
    /// frame (in a trailing partial frame: the end, where a one-shot stops
    /// and a loop wraps).
    SoundResult SetCurrentPosition(uint32_t bytes);

    SoundResult SetVolume(int32_t volume);
    SoundResult GetVolume(int32_t* volume) const;
    SoundResult SetPan(int32_t pan);
    SoundResult GetPan(int32_t* pan) const;
    SoundResult SetFrequency(uint32_t hz);
    SoundResult GetFrequency(uint32_t* hz) const;

    /// reserved must be 0; priority is accepted and not used; flags
    /// kDsbPlayLooping. Playing an already playing buffer only changes its
    /// looping. A non-looping buffer stops at its end with its position
    /// back at 0.
    SoundResult Play(uint32_t reserved, uint32_t priority, uint32_t flags);
    /// Stops; the position stays where it is.
    SoundResult Stop();

    /// Locks bytes at offset for writing. When the range passes the
    /// buffer's end it wraps: part one runs from offset to the end, part two
    /// from the buffer's start (p2 and n2 may be null to take part one
    /// only). kDsbLockFromWriteCursor takes the write cursor as offset;
    /// kDsbLockEntireBuffer locks the whole size. The pointers are a staging
    /// copy of the bytes; one lock at a time per buffer.
    SoundResult Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2, uint32_t flags);
    /// Hands back the pointers of Lock with the byte counts written (at
    /// most those locked); they are copied into the sample memory.
    SoundResult Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2);
    /// Ends the lost state; fails with kDsErrBufferLost while the device's
    /// buffers are held lost.
    SoundResult Restore();

    /// Secondary buffers made with kDsbCapsCtrl3D.
    SoundResult Get3DBuffer(Sound3DBuffer** out);
    /// Primary buffer made with kDsbCapsCtrl3D.
    SoundResult GetListener(Sound3DListener** out);

private:
    friend class SoundDevice;
    friend class Sound3DBuffer;
    friend class Sound3DListener;
    SoundBuffer(SoundDevice* device, std::shared_ptr<SoundMixer> mixer, uint32_t flags,
                std::unique_ptr<MixVoice> voice);
    ~SoundBuffer() override;
    bool IsPrimary() const { return voice_ == nullptr; }

    SoundDevice* device_;  ///< holds a reference
    std::shared_ptr<SoundMixer> mixer_;
    uint32_t flags_;
    std::unique_ptr<MixVoice> voice_;  ///< null for the primary buffer

    // Outstanding lock, guarded by the mixer's mutex.
    bool locked_ = false;
    uint32_t lockOffset_ = 0;
    uint32_t lockN1_ = 0;
    uint32_t lockN2_ = 0;
    std::vector<uint8_t> staging_;
};

/// The 3D settings of one secondary buffer. Holds a reference to it.
class Sound3DBuffer : public SoundRefCounted {
public:
    SoundResult SetPosition(float x, float y, float z, uint32_t apply);
    SoundResult SetVelocity(float x, float y, float z, uint32_t apply);
    /// Distances in the listener's units, above 0.
    SoundResult SetMinDistance(float distance, uint32_t apply);
    SoundResult SetMaxDistance(float distance, uint32_t apply);
    SoundResult SetMode(uint32_t mode, uint32_t apply);

    // Values in effect (deferred ones count after the commit).
    SoundResult GetPosition(SoundVector* out) const;
    SoundResult GetVelocity(SoundVector* out) const;
    SoundResult GetMinDistance(float* out) const;
    SoundResult GetMaxDistance(float* out) const;
    SoundResult GetMode(uint32_t* out) const;

private:
    friend class SoundBuffer;
    explicit Sound3DBuffer(SoundBuffer* buffer);
    ~Sound3DBuffer() override;
    SoundBuffer* buffer_;
};

/// The listener of the device's 3D buffers. Holds a reference to the
/// primary buffer. Orientation: x right, y up, z front.
class Sound3DListener : public SoundRefCounted {
public:
    SoundResult SetPosition(float x, float y, float z, uint32_t apply);
    SoundResult SetVelocity(float x, float y, float z, uint32_t apply);
    /// Front and top, neither zero nor parallel; stored as an orthonormal
    /// frame (top made perpendicular to front).
    SoundResult SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, uint32_t apply);
    /// Metres per unit (for Doppler), above 0.
    SoundResult SetDistanceFactor(float factor, uint32_t apply);
    /// 0 .. kDopplerFactorMax; 1 is the real world.
    SoundResult SetDopplerFactor(float factor, uint32_t apply);
    /// 0 .. kRolloffFactorMax; 1 is the real world (inverse distance).
    SoundResult SetRolloffFactor(float factor, uint32_t apply);
    /// Puts every deferred setting of the listener and of the device's 3D
    /// buffers into effect at once.
    SoundResult CommitDeferredSettings();

    SoundResult GetPosition(SoundVector* out) const;
    SoundResult GetVelocity(SoundVector* out) const;
    SoundResult GetOrientation(SoundVector* front, SoundVector* top) const;
    SoundResult GetDistanceFactor(float* out) const;
    SoundResult GetDopplerFactor(float* out) const;
    SoundResult GetRolloffFactor(float* out) const;

private:
    friend class SoundBuffer;
    explicit Sound3DListener(SoundBuffer* primary);
    ~Sound3DListener() override;
    SoundBuffer* primary_;
};

}  // namespace plat
