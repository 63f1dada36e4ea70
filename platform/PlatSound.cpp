/*
 * Implements a sound device, its buffers and their 3D interfaces as reference-counted objects over
 * one shared SoundMixer. SDL's callback pulls frames from the mixer, or a caller pulls them
 * through RenderFrames. A secondary buffer owns a MixVoice registered with the mixer; the primary
 * has none and acts on the master settings and the output format. Voice and listener settings
 * change under the mixer's mutex, which is not recursive, so a method that takes it must not be
 * called while it is held. 3D changes are written to a deferred copy and, when immediate, to the
 * copy in effect too.
 */
#include "platform/PlatSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <SDL.h>

#include "platform/PlatSoundMixer.h"

namespace plat {

namespace {

// CreateSoundBuffer refuses any flag outside this set, so support for a further flag has to be
// entered here too.
constexpr uint32_t kKnownBufferFlags =
    kDsbCapsPrimaryBuffer | kDsbCapsStatic | kDsbCapsLocHardware | kDsbCapsLocSoftware | kDsbCapsCtrl3D |
    kDsbCapsCtrlFrequency | kDsbCapsCtrlPan | kDsbCapsCtrlVolume | kDsbCapsCtrlPositionNotify | kDsbCapsStickyFocus |
    kDsbCapsGlobalFocus | kDsbCapsGetCurrentPosition2 | kDsbCapsMute3DAtMaxDistance | kDsbCapsLocDefer;

// Flags a primary buffer may not have.
constexpr uint32_t kNotForPrimary = kDsbCapsStatic | kDsbCapsCtrlFrequency | kDsbCapsCtrlPositionNotify |
                                    kDsbCapsLocDefer | kDsbCapsMute3DAtMaxDistance;

// Play flags of deferred-location buffers (location and voice management),
// accepted and not used.
constexpr uint32_t kDeferredPlayFlags = 0x3E;

// Output period of the SDL device, in frames.
constexpr uint16_t kOutputFrames = 1024;

// Secondary buffers may have 8 or 16 bits, the primary only 16. The derived sizes must agree with
// the other fields: 16-bit stereo at 44100 Hz needs blockAlign 4 and avgBytesPerSec 176400, and a
// mismatch is an invalid parameter, not a bad format. Passing this check also means that
// blockAlign is at least 1, which the later divisions by it rely on.
SoundResult CheckFormat(const WaveFormat& f, bool primary)
{
    if (f.formatTag != kWaveFormatPcm || f.channels < 1 || f.channels > 2) {
        return kDsErrBadFormat;
    }
    if (f.bitsPerSample != 16 && (primary || f.bitsPerSample != 8)) {
        return kDsErrBadFormat;
    }
    if (f.samplesPerSec < kFrequencyMin || f.samplesPerSec > kFrequencyMax) {
        return kDsErrBadFormat;
    }
    if (f.blockAlign != f.channels * f.bitsPerSample / 8 || f.avgBytesPerSec != f.blockAlign * f.samplesPerSec) {
        return kDsErrInvalidParam;
    }
    return kDsOk;
}

// One NaN or infinite part refuses the whole vector, so none reaches the mixer's settings.
bool Finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

bool ValidApply(uint32_t apply) { return apply == kDs3dImmediate || apply == kDs3dDeferred; }

// SDL calls this on its own audio thread. len counts bytes, and a frame is one 16-bit sample per
// channel: 4096 bytes of stereo are 4096 / 4 = 1024 frames.
void AudioCallback(void* user, Uint8* stream, int len)
{
    auto* mixer = static_cast<SoundMixer*>(user);
    // The output's channel count cannot change while the device is open
    // (a new format reopens it), so reading it here without the lock is safe.
    const uint32_t frameBytes = 2u * mixer->OutputChannels();
    mixer->Render(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / frameBytes);
}

}  // namespace

// ---- reference counting -------------------------------------------------

uint32_t SoundRefCounted::AddRef() { return refs_.fetch_add(1) + 1; }

// The last reference deletes the object, so a caller must not use it after its own Release. The
// remaining count is kept in a local because the members no longer exist when it is returned.
uint32_t SoundRefCounted::Release()
{
    const uint32_t left = refs_.fetch_sub(1) - 1;
    if (left == 0) {
        delete this;
    }
    return left;
}

// ---- device -------------------------------------------------------------

SoundResult CreateSoundDevice(const SoundDeviceOptions& options, SoundDevice** out)
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    *out = nullptr;
    auto* device = new (std::nothrow) SoundDevice(options);
    if (device == nullptr) {
        return kDsErrOutOfMemory;
    }
    // Without openOutput SDL is not touched at all, and frames come out only through RenderFrames.
    if (options.openOutput) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            device->Release();
            return kDsErrNoDriver;
        }
        // Set before the output is opened, so that the destructor undoes the SDL start even when
        // opening fails.
        device->sdlAudioInit_ = true;
        if (!device->OpenOutput(device->OutputFormat())) {
            device->Release();
            return kDsErrNoDriver;
        }
    }
    *out = device;
    return kDsOk;
}

SoundDevice::SoundDevice(const SoundDeviceOptions& options) : options_(options), mixer_(std::make_shared<SoundMixer>())
{}

// The output is closed first because SDL's callback holds a plain pointer to the mixer. A primary
// buffer that outlives the device loses its link and from then on answers format calls with
// kDsErrInvalidCall. Secondary buffers share ownership of the mixer and need no device.
SoundDevice::~SoundDevice()
{
    CloseOutput();
    if (sdlAudioInit_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (primary_ != nullptr) {
        primary_->device_ = nullptr;
    }
}

// The mixer must already be set to this format: the callback works out its frame size from the
// mixer's channel count, not from the format given here.
bool SoundDevice::OpenOutput(const WaveFormat& format)
{
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = kOutputFrames;
    want.callback = AudioCallback;
    want.userdata = mixer_.get();
    SDL_AudioSpec have;
    // No changes allowed: SDL converts our format to the card's.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        return false;
    }
    outputId_ = id;
    // SDL opens a device paused; the callback starts running only after this call.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

// SDL never gives out 0 as a device id, so 0 stands for closed and a repeated call does nothing.
void SoundDevice::CloseOutput()
{
    if (outputId_ != 0) {
        // Returns once the callback has finished.
        SDL_CloseAudioDevice(outputId_);
        outputId_ = 0;
    }
}

// The window is ignored. The level counts in SetPrimaryFormat, which refuses anything below
// kDssclPriority.
SoundResult SoundDevice::SetCooperativeLevel(void* /*window*/, uint32_t level)
{
    if (level < kDssclNormal || level > kDssclWritePrimary) {
        return kDsErrInvalidParam;
    }
    cooperativeLevel_ = level;
    return kDsOk;
}

SoundResult SoundDevice::GetCaps(SoundCaps* caps) const
{
    if (caps == nullptr) {
        return kDsErrInvalidParam;
    }
    caps->minSecondarySampleRate = kFrequencyMin;
    caps->maxSecondarySampleRate = options_.maxSecondarySampleRate;
    return kDsOk;
}

// Only the low byte is checked against the limit. The higher bits are stored unchecked, and
// GetSpeakerConfig returns the whole value.
SoundResult SoundDevice::SetSpeakerConfig(uint32_t config)
{
    if ((config & 0xFF) > kDsSpeakerConfigMax) {
        return kDsErrInvalidParam;
    }
    speakerConfig_ = config;
    return kDsOk;
}

SoundResult SoundDevice::GetSpeakerConfig(uint32_t* config) const
{
    if (config == nullptr) {
        return kDsErrInvalidParam;
    }
    *config = speakerConfig_;
    return kDsOk;
}

// Makes the primary buffer or a secondary one, according to the flags. Once out itself has been
// accepted, it holds null after every failure. On success the caller has one reference to give
// back with Release.
SoundResult SoundDevice::CreateSoundBuffer(const BufferDesc& desc, SoundBuffer** out)
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    *out = nullptr;
    const uint32_t flags = desc.flags;
    // Requests that contradict each other fail: hardware with software placement, deferred
    // placement with either of them, and 3D control with pan.
    if ((flags & ~kKnownBufferFlags) != 0 || ((flags & kDsbCapsLocHardware) && (flags & kDsbCapsLocSoftware)) ||
        ((flags & kDsbCapsLocDefer) && (flags & (kDsbCapsLocHardware | kDsbCapsLocSoftware))) ||
        ((flags & kDsbCapsCtrl3D) && (flags & kDsbCapsCtrlPan))) {
        return kDsErrInvalidParam;
    }

    if (flags & kDsbCapsPrimaryBuffer) {
        // The primary stands for the output, so it has no size or format of its own to give here;
        // its format is changed later with SetFormat.
        if (desc.bytes != 0 || desc.format != nullptr || (flags & kNotForPrimary) != 0) {
            return kDsErrInvalidParam;
        }
        // A device has one primary buffer. A second request gets the same object with one more
        // reference, and the flags of the first request stay in force.
        if (primary_ != nullptr) {
            primary_->AddRef();
            *out = primary_;
            return kDsOk;
        }
        auto* primary = new (std::nothrow) SoundBuffer(this, mixer_, flags, nullptr);
        if (primary == nullptr) {
            return kDsErrOutOfMemory;
        }
        // A plain pointer that holds no reference. The buffer's destructor clears it, so a later
        // request makes a new primary.
        primary_ = primary;
        *out = primary;
        return kDsOk;
    }

    if (desc.format == nullptr) {
        return kDsErrInvalidParam;
    }
    const WaveFormat& f = *desc.format;
    const SoundResult formatOk = CheckFormat(f, false);
    if (SoundFailed(formatOk)) {
        return formatOk;
    }
    if (desc.bytes < kBufferBytesMin || desc.bytes > kBufferBytesMax) {
        return kDsErrInvalidParam;
    }

    std::unique_ptr<MixVoice> voice(new (std::nothrow) MixVoice);
    if (!voice) {
        return kDsErrOutOfMemory;
    }
    try {
        // Silence: 128 for unsigned 8-bit samples, 0 for 16-bit.
        voice->memory =
            std::make_shared<std::vector<uint8_t>>(desc.bytes, static_cast<uint8_t>(f.bitsPerSample == 8 ? 0x80 : 0));
    } catch (const std::bad_alloc&) {
        return kDsErrOutOfMemory;
    }
    voice->channels = f.channels;
    voice->bitsPerSample = f.bitsPerSample;
    voice->blockAlign = f.blockAlign;
    // The size need not be a multiple of the frame size: 1001 bytes of 16-bit stereo give 1001 / 4
    // = 250 frames, and the odd byte belongs to none.
    voice->frames = desc.bytes / f.blockAlign;
    // formatRate stays as created, while frequency is the playing rate that SetFrequency changes
    // and can set back to formatRate.
    voice->formatRate = f.samplesPerSec;
    voice->frequency = f.samplesPerSec;
    voice->flags = flags;

    // The device is passed as null because a secondary buffer reaches everything it needs through
    // the mixer.
    auto* buffer = new (std::nothrow) SoundBuffer(nullptr, mixer_, flags, std::move(voice));
    if (buffer == nullptr) {
        return kDsErrOutOfMemory;
    }
    *out = buffer;
    return kDsOk;
}

// The copy shares the original's sample memory, so bytes unlocked into one buffer are heard from
// both. Volume, pan, frequency and 3D settings are taken over as they stand and afterwards change
// separately.
SoundResult SoundDevice::DuplicateSoundBuffer(SoundBuffer* original, SoundBuffer** out)
{
    if (out == nullptr || original == nullptr) {
        return kDsErrInvalidParam;
    }
    *out = nullptr;
    // A primary has no voice to copy, and a buffer with another mixer belongs to another device.
    if (original->IsPrimary() || original->mixer_ != mixer_) {
        return kDsErrInvalidCall;
    }
    std::unique_ptr<MixVoice> voice(new (std::nothrow) MixVoice);
    if (!voice) {
        return kDsErrOutOfMemory;
    }
    {
        // Held for the whole copy, so that another thread's change to the original cannot leave
        // the new voice half old and half new.
        std::lock_guard<std::mutex> lock(mixer_->Mutex());
        *voice = *original->voice_;
    }
    // The duplicate starts stopped at its first frame, even when the original is playing, and with
    // a fresh gain ramp.
    voice->playing = false;
    voice->looping = false;
    voice->lost = false;
    voice->position = 0;
    voice->ramp = MixRamp();
    auto* buffer = new (std::nothrow) SoundBuffer(nullptr, mixer_, original->flags_, std::move(voice));
    if (buffer == nullptr) {
        return kDsErrOutOfMemory;
    }
    *out = buffer;
    return kDsOk;
}

void SoundDevice::RenderFrames(int16_t* out, uint32_t frames) { mixer_->Render(out, frames); }

// Builds the format from the mixer's rate and channel count. It takes the mutex itself, so callers
// must not hold it.
WaveFormat SoundDevice::OutputFormat() const
{
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = mixer_->OutputChannels();
    f.samplesPerSec = mixer_->OutputRate();
    f.bitsPerSample = 16;
    f.blockAlign = static_cast<uint16_t>(f.channels * 2);
    f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
    return f;
}

bool SoundDevice::OutputOpen() const { return outputId_ != 0; }

// Losing the buffers stops and marks every registered voice and makes Restore fail while the loss
// is held. Passing false only lifts the hold: each voice stays lost until its own buffer is
// restored, and it then has to be played again.
void SoundDevice::SetBuffersLost(bool lost)
{
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    mixer_->buffersLostHeld = lost;
    if (lost) {
        for (MixVoice* v : mixer_->Voices()) {
            v->playing = false;
            v->lost = true;
        }
    }
}

// Changes the output format for the primary buffer. Only rate and channels are compared with the
// present ones, since CheckFormat has already fixed the sample size at 16 bits; an equal format
// succeeds without interrupting the output.
SoundResult SoundDevice::SetPrimaryFormat(const WaveFormat& format)
{
    if (cooperativeLevel_ < kDssclPriority) {
        return kDsErrPrioLevelNeeded;
    }
    const SoundResult ok = CheckFormat(format, true);
    if (SoundFailed(ok)) {
        return ok;
    }
    const WaveFormat old = OutputFormat();
    if (old.samplesPerSec == format.samplesPerSec && old.channels == format.channels) {
        return kDsOk;
    }
    // The output is closed before the mixer changes, because the callback reads the channel count
    // without the lock. It is closed outside the mutex, since closing waits for the callback and a
    // callback waiting for that mutex would never finish. An output that was not open stays
    // closed, and only the mixer's format changes.
    const bool wasOpen = OutputOpen();
    CloseOutput();
    {
        std::lock_guard<std::mutex> lock(mixer_->Mutex());
        mixer_->SetOutputFormat(format.samplesPerSec, format.channels);
    }
    // When the new format cannot be opened, the mixer is set back before the old output is tried
    // again, so that the callback's frame size fits the device. The caller is told of the failure
    // in either case.
    if (wasOpen && !OpenOutput(format)) {
        {
            std::lock_guard<std::mutex> lock(mixer_->Mutex());
            mixer_->SetOutputFormat(old.samplesPerSec, old.channels);
        }
        OpenOutput(old);
        return kDsErrGeneric;
    }
    return kDsOk;
}

// ---- buffers ------------------------------------------------------------

SoundBuffer::SoundBuffer(SoundDevice* device, std::shared_ptr<SoundMixer> mixer, uint32_t flags,
                         std::unique_ptr<MixVoice> voice)
    : device_(device), mixer_(std::move(mixer)), flags_(flags), voice_(std::move(voice))
{
    // The primary buffer comes without a voice and registers nothing. For the others the mixer
    // stores the voice's plain address, so the voice must stay where it is until the destructor
    // removes it.
    if (voice_) {
        std::lock_guard<std::mutex> lock(mixer_->Mutex());
        mixer_->AddVoice(voice_.get());
    }
}

// The voice leaves the mixer here in the body, before voice_ is destroyed with the other members;
// otherwise the mixer would keep an address of freed memory. For the primary it is the playing
// state that ends.
SoundBuffer::~SoundBuffer()
{
    if (voice_) {
        std::lock_guard<std::mutex> lock(mixer_->Mutex());
        mixer_->RemoveVoice(voice_.get());
    } else {
        std::lock_guard<std::mutex> lock(mixer_->Mutex());
        mixer_->primaryPlaying = false;
    }
    // device_ is null for secondary buffers, and for a primary whose device was destroyed first.
    if (device_ != nullptr && device_->primary_ == this) {
        device_->primary_ = nullptr;
    }
}

SoundResult SoundBuffer::GetCaps(BufferCaps* caps) const
{
    if (caps == nullptr) {
        return kDsErrInvalidParam;
    }
    caps->flags = flags_;
    caps->bytes = IsPrimary() ? 0 : static_cast<uint32_t>(voice_->memory->size());
    return kDsOk;
}

// A secondary buffer answers the format it was created with, so samplesPerSec does not follow
// SetFrequency. The primary answers the current output format, and the mutex is not taken here
// because OutputFormat takes it.
SoundResult SoundBuffer::GetFormat(WaveFormat* format) const
{
    if (format == nullptr) {
        return kDsErrInvalidParam;
    }
    if (IsPrimary()) {
        if (device_ == nullptr) {
            return kDsErrInvalidCall;
        }
        *format = device_->OutputFormat();
        return kDsOk;
    }
    WaveFormat f;
    f.channels = voice_->channels;
    f.samplesPerSec = voice_->formatRate;
    f.bitsPerSample = voice_->bitsPerSample;
    f.blockAlign = voice_->blockAlign;
    f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
    *format = f;
    return kDsOk;
}

// Only the primary's format can change, and only while its device exists.
SoundResult SoundBuffer::SetFormat(const WaveFormat& format)
{
    if (!IsPrimary() || device_ == nullptr) {
        return kDsErrInvalidCall;
    }
    return device_->SetPrimaryFormat(format);
}

// Looping is reported only together with playing. The primary reports both at once, since Play
// accepts it only with the looping flag.
SoundResult SoundBuffer::GetStatus(uint32_t* status) const
{
    if (status == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    if (IsPrimary()) {
        *status = mixer_->primaryPlaying ? (kDsbStatusPlaying | kDsbStatusLooping) : 0;
        return kDsOk;
    }
    uint32_t s = 0;
    if (voice_->playing) {
        s |= kDsbStatusPlaying;
        if (voice_->looping) {
            s |= kDsbStatusLooping;
        }
    }
    if (voice_->lost) {
        s |= kDsbStatusBufferLost;
    }
    *status = s;
    return kDsOk;
}

// position is a fixed-point number with the whole frame in its upper 32 bits, so frame 250 with
// blockAlign 4 reads as byte 1000. Both cursors give the same value, and either pointer may be
// null. The primary answers 0.
SoundResult SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const
{
    uint32_t bytes = 0;
    if (!IsPrimary()) {
        std::lock_guard<std::mutex> lock(mixer_->Mutex());
        bytes = static_cast<uint32_t>(voice_->position >> 32) * voice_->blockAlign;
    }
    if (play != nullptr) {
        *play = bytes;
    }
    if (write != nullptr) {
        *write = bytes;
    }
    return kDsOk;
}

SoundResult SoundBuffer::SetCurrentPosition(uint32_t bytes)
{
    if (IsPrimary()) {
        return kDsErrInvalidCall;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    if (bytes >= voice_->memory->size()) {
        return kDsErrInvalidParam;
    }
    // Rounds down to a whole frame and clears the fraction: byte 10 with blockAlign 4 becomes
    // frame 2, which GetCurrentPosition reports as byte 8.
    voice_->position = static_cast<uint64_t>(bytes / voice_->blockAlign) << 32;
    return kDsOk;
}

// The control flag is tested before the range, so a buffer created without volume control answers
// kDsErrControlUnavail whatever the value.
SoundResult SoundBuffer::SetVolume(int32_t volume)
{
    if ((flags_ & kDsbCapsCtrlVolume) == 0) {
        return kDsErrControlUnavail;
    }
    if (volume < kVolumeMin || volume > kVolumeMax) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    if (IsPrimary()) {
        // SetMaster takes volume and pan together, so the present pan is passed along to keep it.
        mixer_->SetMaster(volume, mixer_->MasterPan());
    } else {
        voice_->volume = volume;
    }
    return kDsOk;
}

SoundResult SoundBuffer::GetVolume(int32_t* volume) const
{
    if (volume == nullptr) {
        return kDsErrInvalidParam;
    }
    if ((flags_ & kDsbCapsCtrlVolume) == 0) {
        return kDsErrControlUnavail;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    *volume = IsPrimary() ? mixer_->MasterVolume() : voice_->volume;
    return kDsOk;
}

// A buffer with 3D control fails here, because CreateSoundBuffer refuses that flag together with
// pan control. On the primary the pan becomes the mixer's master pan, and the master volume is
// passed back unchanged.
SoundResult SoundBuffer::SetPan(int32_t pan)
{
    if ((flags_ & kDsbCapsCtrlPan) == 0) {
        return kDsErrControlUnavail;
    }
    if (pan < kPanLeft || pan > kPanRight) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    if (IsPrimary()) {
        mixer_->SetMaster(mixer_->MasterVolume(), pan);
    } else {
        voice_->pan = pan;
    }
    return kDsOk;
}

SoundResult SoundBuffer::GetPan(int32_t* pan) const
{
    if (pan == nullptr) {
        return kDsErrInvalidParam;
    }
    if ((flags_ & kDsbCapsCtrlPan) == 0) {
        return kDsErrControlUnavail;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    *pan = IsPrimary() ? mixer_->MasterPan() : voice_->pan;
    return kDsOk;
}

// kFrequencyOriginal is let past the range check and stands for the rate the buffer was created
// with. GetFrequency then answers that rate, not the constant.
SoundResult SoundBuffer::SetFrequency(uint32_t hz)
{
    if (IsPrimary() || (flags_ & kDsbCapsCtrlFrequency) == 0) {
        return kDsErrControlUnavail;
    }
    if (hz != kFrequencyOriginal && (hz < kFrequencyMin || hz > kFrequencyMax)) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    voice_->frequency = hz == kFrequencyOriginal ? voice_->formatRate : hz;
    return kDsOk;
}

SoundResult SoundBuffer::GetFrequency(uint32_t* hz) const
{
    if (hz == nullptr) {
        return kDsErrInvalidParam;
    }
    if (IsPrimary() || (flags_ & kDsbCapsCtrlFrequency) == 0) {
        return kDsErrControlUnavail;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    *hz = voice_->frequency;
    return kDsOk;
}

// Neither Play nor Stop moves the position, so playing after a stop goes on from where the voice
// stands. On a voice that already plays, only the looping state changes. The priority is ignored.
SoundResult SoundBuffer::Play(uint32_t reserved, uint32_t /*priority*/, uint32_t flags)
{
    if (reserved != 0) {
        return kDsErrInvalidParam;
    }
    // The placement flags are accepted only on a buffer created with kDsbCapsLocDefer; elsewhere
    // they fail like any unknown flag.
    const uint32_t allowed = kDsbPlayLooping | ((flags_ & kDsbCapsLocDefer) != 0 ? kDeferredPlayFlags : 0);
    if ((flags & ~allowed) != 0) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    if (IsPrimary()) {
        if ((flags & kDsbPlayLooping) == 0) {
            return kDsErrInvalidParam;
        }
        mixer_->primaryPlaying = true;
        return kDsOk;
    }
    // A lost buffer has to go through Restore before it can play.
    if (voice_->lost) {
        return kDsErrBufferLost;
    }
    voice_->looping = (flags & kDsbPlayLooping) != 0;
    if (!voice_->playing) {
        // Starting from silence: no ramp from the last play's gains.
        voice_->ramp.ready = false;
    }
    voice_->playing = true;
    return kDsOk;
}

SoundResult SoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    if (IsPrimary()) {
        mixer_->primaryPlaying = false;
    } else {
        voice_->playing = false;
    }
    return kDsOk;
}

// Hands out a staging copy of the range and not the sample memory itself, so the mixer keeps the
// old samples until Unlock writes the new ones back. The copy starts with the present contents, so
// bytes the caller leaves alone come back unchanged. A buffer holds one lock at a time, and the
// pointers belong to the buffer.
SoundResult SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2,
                              uint32_t flags)
{
    if (p1 == nullptr || n1 == nullptr || (flags & ~(kDsbLockFromWriteCursor | kDsbLockEntireBuffer))) {
        return kDsErrInvalidParam;
    }
    *p1 = nullptr;
    *n1 = 0;
    if (p2 != nullptr) {
        *p2 = nullptr;
    }
    if (n2 != nullptr) {
        *n2 = 0;
    }
    if (IsPrimary()) {
        return kDsErrPrioLevelNeeded;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    const std::vector<uint8_t>& mem = *voice_->memory;
    const uint32_t size = static_cast<uint32_t>(mem.size());
    if (voice_->lost) {
        return kDsErrBufferLost;
    }
    if (locked_) {
        return kDsErrInvalidCall;
    }
    // The caller's offset is replaced by the start of the current frame, the same byte that
    // GetCurrentPosition reports.
    if (flags & kDsbLockFromWriteCursor) {
        offset = static_cast<uint32_t>(voice_->position >> 32) * voice_->blockAlign;
    }
    // Only the length is replaced. The offset still counts, so a lock of the entire buffer from
    // its middle wraps around to the start.
    if (flags & kDsbLockEntireBuffer) {
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) {
        return kDsErrInvalidParam;
    }
    // A range that passes the end continues at the start of the buffer. With size 100, offset 80
    // and 50 bytes, first is 20 and second is 30.
    uint32_t first = std::min(bytes, size - offset);
    uint32_t second = bytes - first;
    // A caller that does not take both second outputs gets only the part up to the end, 20 bytes
    // in that example.
    if (p2 == nullptr || n2 == nullptr) {
        second = 0;
    }
    try {
        staging_.resize(first + second);
    } catch (const std::bad_alloc&) {
        return kDsErrOutOfMemory;
    }
    std::memcpy(staging_.data(), mem.data() + offset, first);
    if (second > 0) {
        std::memcpy(staging_.data() + first, mem.data(), second);
    }
    // Set only after the staging memory has been obtained, so a Lock that fails leaves nothing to
    // unlock.
    locked_ = true;
    lockOffset_ = offset;
    lockN1_ = first;
    lockN2_ = second;
    *p1 = staging_.data();
    *n1 = first;
    if (second > 0) {
        *p2 = staging_.data() + first;
        *n2 = second;
    }
    return kDsOk;
}

// Copies the staged bytes back into the sample memory and ends the lock. n1 and n2 say how much
// was written; they may be smaller than what was locked, and then only that much is copied. A call
// refused for its arguments leaves the lock in place, so it can be repeated with the right ones.
SoundResult SoundBuffer::Unlock(void* p1, uint32_t n1, void* p2, uint32_t n2)
{
    if (IsPrimary()) {
        return kDsErrInvalidCall;
    }
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    if (!locked_) {
        return kDsErrInvalidCall;
    }
    uint8_t* stage = staging_.data();
    // Without a wrapped part Lock gave no second pointer, and p2 is checked only when n2 is above
    // 0.
    void* expected2 = lockN2_ > 0 ? stage + lockN1_ : nullptr;
    if (p1 != stage || n1 > lockN1_ || (n2 > 0 && p2 != expected2) || n2 > lockN2_) {
        return kDsErrInvalidParam;
    }
    std::vector<uint8_t>& mem = *voice_->memory;
    std::memcpy(mem.data() + lockOffset_, stage, n1);
    if (n2 > 0) {
        // The second part is the wrapped one, so it goes to the start of the memory.
        std::memcpy(mem.data(), stage + lockN1_, n2);
    }
    locked_ = false;
    return kDsOk;
}

// Takes away only the lost mark. Samples and position are left as they are, and the voice stays
// stopped until Play. While SetBuffersLost holds the loss, this fails for the primary as well.
SoundResult SoundBuffer::Restore()
{
    std::lock_guard<std::mutex> lock(mixer_->Mutex());
    if (mixer_->buffersLostHeld) {
        return kDsErrBufferLost;
    }
    if (!IsPrimary()) {
        voice_->lost = false;
    }
    return kDsOk;
}

// Each call makes a new object, but all of them for one buffer work on the settings of that
// buffer's voice.
SoundResult SoundBuffer::Get3DBuffer(Sound3DBuffer** out)
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    *out = nullptr;
    if (IsPrimary() || (flags_ & kDsbCapsCtrl3D) == 0) {
        return kDsErrNoInterface;
    }
    auto* b = new (std::nothrow) Sound3DBuffer(this);
    if (b == nullptr) {
        return kDsErrOutOfMemory;
    }
    *out = b;
    return kDsOk;
}

// The listener is reached through a primary buffer created with 3D control; a secondary buffer has
// none.
SoundResult SoundBuffer::GetListener(Sound3DListener** out)
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    *out = nullptr;
    if (!IsPrimary() || (flags_ & kDsbCapsCtrl3D) == 0) {
        return kDsErrNoInterface;
    }
    auto* l = new (std::nothrow) Sound3DListener(this);
    if (l == nullptr) {
        return kDsErrOutOfMemory;
    }
    *out = l;
    return kDsOk;
}

// ---- 3D buffer ----------------------------------------------------------

Sound3DBuffer::Sound3DBuffer(SoundBuffer* buffer) : buffer_(buffer) { buffer_->AddRef(); }

// Gives back the reference taken by the constructor. That reference keeps the buffer and its voice
// in existence while this object uses them, and releasing it may destroy the buffer.
Sound3DBuffer::~Sound3DBuffer() { buffer_->Release(); }

namespace {

// Runs set on the deferred settings and, for an immediate change, on the
// settings in effect too (so that a later commit keeps it).
template <typename Set>
SoundResult Apply3D(SoundMixer& mixer, MixVoice& voice, uint32_t apply, Set set)
{
    // Checked before either copy is touched, so an unknown value changes nothing.
    if (!ValidApply(apply)) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mixer.Mutex());
    set(voice.deferred3D);
    if (apply == kDs3dImmediate) {
        set(voice.current3D);
    }
    return kDsOk;
}

// Works like Apply3D, but the listener's settings exist once in the mixer and not per voice, so
// all listener objects of a device change the same ones.
template <typename Set>
SoundResult ApplyListener(SoundMixer& mixer, uint32_t apply, Set set)
{
    if (!ValidApply(apply)) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mixer.Mutex());
    set(mixer.deferredListener);
    if (apply == kDs3dImmediate) {
        set(mixer.listener);
    }
    return kDsOk;
}

}  // namespace

SoundResult Sound3DBuffer::SetPosition(float x, float y, float z, uint32_t apply)
{
    if (!Finite(x, y, z)) {
        return kDsErrInvalidParam;
    }
    return Apply3D(*buffer_->mixer_, *buffer_->voice_, apply, [&](Mix3D& p) { p.position = {x, y, z}; });
}

SoundResult Sound3DBuffer::SetVelocity(float x, float y, float z, uint32_t apply)
{
    if (!Finite(x, y, z)) {
        return kDsErrInvalidParam;
    }
    return Apply3D(*buffer_->mixer_, *buffer_->voice_, apply, [&](Mix3D& p) { p.velocity = {x, y, z}; });
}

// Each distance is checked by itself; minimum and maximum are not compared with each other here.
SoundResult Sound3DBuffer::SetMinDistance(float distance, uint32_t apply)
{
    if (!std::isfinite(distance) || distance <= 0.0f) {
        return kDsErrInvalidParam;
    }
    return Apply3D(*buffer_->mixer_, *buffer_->voice_, apply, [&](Mix3D& p) { p.minDistance = distance; });
}

SoundResult Sound3DBuffer::SetMaxDistance(float distance, uint32_t apply)
{
    if (!std::isfinite(distance) || distance <= 0.0f) {
        return kDsErrInvalidParam;
    }
    return Apply3D(*buffer_->mixer_, *buffer_->voice_, apply, [&](Mix3D& p) { p.maxDistance = distance; });
}

SoundResult Sound3DBuffer::SetMode(uint32_t mode, uint32_t apply)
{
    // mode is unsigned, so the upper limit is the only bound to test.
    if (mode > kDs3dModeDisable) {
        return kDsErrInvalidParam;
    }
    return Apply3D(*buffer_->mixer_, *buffer_->voice_, apply, [&](Mix3D& p) { p.mode = mode; });
}

// The getters answer the settings in effect. A position set with kDs3dDeferred is therefore not
// seen here until it has been committed.
SoundResult Sound3DBuffer::GetPosition(SoundVector* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(buffer_->mixer_->Mutex());
    *out = buffer_->voice_->current3D.position;
    return kDsOk;
}

SoundResult Sound3DBuffer::GetVelocity(SoundVector* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(buffer_->mixer_->Mutex());
    *out = buffer_->voice_->current3D.velocity;
    return kDsOk;
}

SoundResult Sound3DBuffer::GetMinDistance(float* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(buffer_->mixer_->Mutex());
    *out = buffer_->voice_->current3D.minDistance;
    return kDsOk;
}

SoundResult Sound3DBuffer::GetMaxDistance(float* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(buffer_->mixer_->Mutex());
    *out = buffer_->voice_->current3D.maxDistance;
    return kDsOk;
}

SoundResult Sound3DBuffer::GetMode(uint32_t* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(buffer_->mixer_->Mutex());
    *out = buffer_->voice_->current3D.mode;
    return kDsOk;
}

// ---- listener -----------------------------------------------------------

Sound3DListener::Sound3DListener(SoundBuffer* primary) : primary_(primary) { primary_->AddRef(); }

// The listener's reference keeps the primary buffer, and through it the mixer, in existence until
// here.
Sound3DListener::~Sound3DListener() { primary_->Release(); }

SoundResult Sound3DListener::SetPosition(float x, float y, float z, uint32_t apply)
{
    if (!Finite(x, y, z)) {
        return kDsErrInvalidParam;
    }
    return ApplyListener(*primary_->mixer_, apply, [&](MixListener& l) { l.position = {x, y, z}; });
}

SoundResult Sound3DListener::SetVelocity(float x, float y, float z, uint32_t apply)
{
    if (!Finite(x, y, z)) {
        return kDsErrInvalidParam;
    }
    return ApplyListener(*primary_->mixer_, apply, [&](MixListener& l) { l.velocity = {x, y, z}; });
}

// The vectors need neither unit length nor a right angle between them. Front (0, 0, 2) with top
// (0, 3, 3) gives front (0, 0, 1), then top (0, 3, 3) less 3 times front = (0, 3, 0), scaled to
// (0, 1, 0), and right (1, 0, 0). The sums are done in double, where the square of even the
// largest float does not overflow.
SoundResult Sound3DListener::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, uint32_t apply)
{
    if (!Finite(fx, fy, fz) || !Finite(tx, ty, tz)) {
        return kDsErrInvalidParam;
    }
    // Orthonormal frame: front normalised, top made perpendicular to it,
    // right = top x front (x right, y up, z front).
    const double fl = std::sqrt(double(fx) * fx + double(fy) * fy + double(fz) * fz);
    // A front of zero length has no direction and could not be divided by its length.
    if (fl <= 0.0) {
        return kDsErrInvalidParam;
    }
    const double f[3] = {fx / fl, fy / fl, fz / fl};
    // The share of top that runs along front; taking it away leaves the part at a right angle.
    const double along = tx * f[0] + ty * f[1] + tz * f[2];
    double t[3] = {tx - along * f[0], ty - along * f[1], tz - along * f[2]};
    const double tl = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    const double tin = std::sqrt(double(tx) * tx + double(ty) * ty + double(tz) * tz);
    // Refuses a top that is zero or almost parallel to front, as what is left would give no
    // dependable direction. The limit is relative to top's own length, so short vectors are judged
    // like long ones: a top of length 0.001 needs a remainder above 1e-9.
    if (tl <= 1e-6 * tin || tl <= 0.0) {
        return kDsErrInvalidParam;
    }
    for (double& c : t) {
        c /= tl;
    }
    const SoundVector front{float(f[0]), float(f[1]), float(f[2])};
    const SoundVector top{float(t[0]), float(t[1]), float(t[2])};
    const SoundVector right{float(t[1] * f[2] - t[2] * f[1]), float(t[2] * f[0] - t[0] * f[2]),
                            float(t[0] * f[1] - t[1] * f[0])};
    // All three axes change under one lock, so no reader holding the mutex finds a frame made of
    // old and new axes.
    return ApplyListener(*primary_->mixer_, apply, [&](MixListener& l) {
        l.front = front;
        l.top = top;
        l.right = right;
    });
}

// The factor must be above 0, unlike the Doppler and rolloff factors, which may be 0.
SoundResult Sound3DListener::SetDistanceFactor(float factor, uint32_t apply)
{
    if (!std::isfinite(factor) || factor <= 0.0f) {
        return kDsErrInvalidParam;
    }
    return ApplyListener(*primary_->mixer_, apply, [&](MixListener& l) { l.distanceFactor = factor; });
}

SoundResult Sound3DListener::SetDopplerFactor(float factor, uint32_t apply)
{
    // Written as a negated range test because NaN fails both comparisons and is refused with the
    // rest.
    if (!(factor >= 0.0f && factor <= kDopplerFactorMax)) {
        return kDsErrInvalidParam;
    }
    return ApplyListener(*primary_->mixer_, apply, [&](MixListener& l) { l.dopplerFactor = factor; });
}

SoundResult Sound3DListener::SetRolloffFactor(float factor, uint32_t apply)
{
    if (!(factor >= 0.0f && factor <= kRolloffFactorMax)) {
        return kDsErrInvalidParam;
    }
    return ApplyListener(*primary_->mixer_, apply, [&](MixListener& l) { l.rolloffFactor = factor; });
}

// Commits under a single lock, so settings collected with kDs3dDeferred take effect together.
SoundResult Sound3DListener::CommitDeferredSettings()
{
    std::lock_guard<std::mutex> lock(primary_->mixer_->Mutex());
    primary_->mixer_->Commit();
    return kDsOk;
}

SoundResult Sound3DListener::GetPosition(SoundVector* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(primary_->mixer_->Mutex());
    *out = primary_->mixer_->listener.position;
    return kDsOk;
}

SoundResult Sound3DListener::GetVelocity(SoundVector* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(primary_->mixer_->Mutex());
    *out = primary_->mixer_->listener.velocity;
    return kDsOk;
}

// Answers the stored frame and not the vectors that were given: a front set as (0, 0, 2) reads
// back as (0, 0, 1).
SoundResult Sound3DListener::GetOrientation(SoundVector* front, SoundVector* top) const
{
    if (front == nullptr || top == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(primary_->mixer_->Mutex());
    *front = primary_->mixer_->listener.front;
    *top = primary_->mixer_->listener.top;
    return kDsOk;
}

SoundResult Sound3DListener::GetDistanceFactor(float* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(primary_->mixer_->Mutex());
    *out = primary_->mixer_->listener.distanceFactor;
    return kDsOk;
}

SoundResult Sound3DListener::GetDopplerFactor(float* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(primary_->mixer_->Mutex());
    *out = primary_->mixer_->listener.dopplerFactor;
    return kDsOk;
}

SoundResult Sound3DListener::GetRolloffFactor(float* out) const
{
    if (out == nullptr) {
        return kDsErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(primary_->mixer_->Mutex());
    *out = primary_->mixer_->listener.rolloffFactor;
    return kDsOk;
}

}  // namespace plat
