#include "audio/YSoundVoice.h"

#include <cmath>
#include <cstring>

#include "audio/YSound.h"
#include "audio/YSoundHost.h"
#include "core/YBankFormat.h"
#include "core/YEventQueue.h"
#include "core/YMath.h"
#include "core/YWaveBank.h"
#include "platform/PlatSound.h"

namespace {

constexpr uint32_t kFlagsPlain = plat::kDsbCapsCtrlPan | plat::kDsbCapsCtrlVolume | plat::kDsbCapsCtrlFrequency;
constexpr uint32_t kFlags3D = plat::kDsbCapsCtrl3D | plat::kDsbCapsCtrlVolume | plat::kDsbCapsCtrlFrequency;

template <typename T>
void Drop(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

/// Truncation toward zero, limited to lo..hi (NaN gives lo).
int32_t TruncClamp(float v, int32_t lo, int32_t hi)
{
    if (!(v >= float(lo)))
        return lo;
    if (v >= float(hi))
        return hi;
    const int32_t i = int32_t(v);
    return i < lo ? lo : (i > hi ? hi : i);
}

/// v^pow for a linear volume; 0 for silence whatever the exponent (0^0
/// would otherwise make a muted group play at full volume).
float VolumePow(float v, float pow)
{
    if (!(v > 0.0f))
        return 0.0f;
    return std::pow(v, pow);
}

}  // namespace

YSoundVoice::YSoundVoice(YSound* sound) : m_sound(sound) {}

YSoundVoice::~YSoundVoice() { ReleaseChain(); }

YSound& YSoundVoice::Sound() const { return *m_sound; }

// ---------------------------------------------------------------------------
// Buffers

int32_t YSoundVoice::Load(uint16_t id)
{
    instance = 0;
    soundId = id;
    if (!CreateBuffer()) {
        Release();
        return 0;
    }
    return 1;
}

int32_t YSoundVoice::CreateBuffer()
{
    Release();
    plat::SoundDevice* device = Sound().Device();
    if (!device)
        return 0;
    uint8_t block[YSampleRecord::kFormatSize];
    uint32_t size = 0;
    if (!m_sound->Host()->SoundBanks()->GetSampleFormat(soundId, block, &size) || size == 0)
        return 0;
    const uint32_t rate = GetLe32(block + 4);
    const uint16_t bits = GetLe16(block + 8);
    const uint16_t channels = GetLe16(block + 10);
    const uint64_t align = uint64_t(channels) * bits / 8;
    const uint64_t bytesPerSecond = align * rate;
    if (bytesPerSecond == 0 || bytesPerSecond > UINT32_MAX || align > 0xFFFF)
        return 0;

    plat::WaveFormat format;
    format.formatTag = plat::kWaveFormatPcm;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.avgBytesPerSec = uint32_t(bytesPerSecond);
    format.blockAlign = uint16_t(align);
    format.bitsPerSample = bits;
    m_baseFrequency = float(rate);
    m_sampleSize = size;

    const bool hw3D = Sound().Mode() == YSound::kModeHardware3D;
    plat::BufferDesc desc;
    desc.flags = hw3D ? kFlags3D : kFlagsPlain;
    desc.bytes = size;
    desc.format = &format;
    m_length = float(size) / float(bytesPerSecond) + kLengthMargin;
    if (plat::SoundFailed(device->CreateSoundBuffer(desc, &m_buffer))) {
        desc.flags |= plat::kDsbCapsLocSoftware;
        if (plat::SoundFailed(device->CreateSoundBuffer(desc, &m_buffer)))
            return 0;
    }
    if (!FillBuffer())
        return 0;
    if (hw3D && plat::SoundFailed(m_buffer->Get3DBuffer(&m_buffer3D)))
        return 0;
    m_buffer->SetVolume(plat::kVolumeMin);
    if (Sound().Mode() == YSound::kModePositioned)
        m_buffer->SetPan(plat::kPanCenter);
    if (m_buffer3D)
        m_buffer3D->SetMode(plat::kDs3dModeDisable, plat::kDs3dImmediate);
    return 1;
}

int32_t YSoundVoice::FillBuffer()
{
    if (!m_buffer)
        return 0;
    void* p1 = nullptr;
    uint32_t n1 = 0;
    if (plat::SoundFailed(m_buffer->Lock(0, m_sampleSize, &p1, &n1, nullptr, nullptr, 0)))
        return 0;
    const int32_t got = m_sound->Host()->SoundBanks()->ReadSampleRange(soundId, p1, 0, int32_t(n1));
    Sound().AddLoadedBytes(m_sampleSize);
    const bool unlocked = !plat::SoundFailed(m_buffer->Unlock(p1, n1, nullptr, 0));
    return unlocked && got > 0 && uint32_t(got) == m_sampleSize;
}

int32_t YSoundVoice::DuplicateBuffer(const YSoundVoice* source)
{
    plat::SoundDevice* device = Sound().Device();
    if (!device || !source || plat::SoundFailed(device->DuplicateSoundBuffer(source->m_buffer, &m_buffer)))
        return 0;
    if (Sound().Mode() == YSound::kModeHardware3D && plat::SoundFailed(m_buffer->Get3DBuffer(&m_buffer3D)))
        return 0;
    return 1;
}

int32_t YSoundVoice::CopyFrom(const YSoundVoice* source)
{
    if (!source || !source->m_buffer)
        return 0;
    Release();
    if (!DuplicateBuffer(source)) {
        Release();
        return 0;
    }
    m_length = source->m_length;
    m_sampleSize = source->m_sampleSize;
    m_baseFrequency = source->m_baseFrequency;
    return 1;
}

void YSoundVoice::Release()
{
    if (m_buffer)
        m_buffer->Stop();
    m_playing = 0;
    Drop(m_buffer3D);
    Drop(m_buffer);
}

void YSoundVoice::ReleaseChain()
{
    Stop();
    // Iterative, so that a long chain does not nest destructors.
    YSoundVoice* v = m_next;
    m_next = nullptr;
    while (v) {
        YSoundVoice* next = v->m_next;
        v->m_next = nullptr;
        v->Stop();
        v->Release();
        delete v;
        v = next;
    }
    Release();
}

void DeleteSoundVoice(YSoundVoice** slot)
{
    if (!slot || !*slot)
        return;
    YSoundVoice* v = *slot;
    *slot = nullptr;
    v->ReleaseChain();
    delete v;
}

YSoundVoice* YSoundVoice::FindInstance(uint32_t wanted)
{
    for (YSoundVoice* v = this; v; v = v->m_next)
        if (v->instance == wanted)
            return v;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Playing

void YSoundVoice::Play(uint32_t* out, const float* position, float volume, uint8_t flags, uint32_t priority,
                       int32_t enable3D, int32_t endEvent)
{
    YSoundVoice* v = this;
    for (int32_t voices = 1;; ++voices) {
        if (!v->m_buffer) {
            if (out)
                *out = v->Handle();
            return;
        }
        // The busy test reads the voice's own play flags: a looping voice
        // stays busy whatever the new play asks for.
        if (!v->UpdatePlaying())
            break;
        if (v->m_next) {
            v = v->m_next;
            continue;
        }
        if (voices >= kMaxChainVoices) {
            // The whole chain is busy and may not grow: the oldest copy is
            // cut and takes a new instance number, so that the handle of
            // its old play (and that play's end events) find nothing.
            v = OldestForReuse();
            v->Stop();
            v->instance = NewInstance();
            break;
        }
        YSoundVoice* dup = new YSoundVoice(m_sound);
        dup->m_source = v;
        if (!dup->CopyFrom(v)) {
            delete dup;
            v->m_buffer->Stop();
            v->m_playing = 0;
            break;
        }
        dup->soundId = v->soundId;
        dup->instance = NewInstance();  // before it joins the chain
        v->m_next = dup;
        v = dup;
    }
    v->m_flags = flags;
    v->m_priority = priority;
    v->StartThis(position, volume, enable3D);
    v->PostEndEvents(endEvent);
    if (out)
        *out = v->Handle();
}

YSoundVoice* YSoundVoice::OldestForReuse()
{
    // One-shots go first, so that a burst of short sounds does not cut the
    // loops that continuous sources (engines, fires) hold handles to.
    YSoundVoice* oldestShot = nullptr;
    YSoundVoice* oldest = nullptr;
    for (YSoundVoice* v = this; v; v = v->m_next) {
        if (!v->m_buffer)
            continue;
        if (!oldest || v->m_startTime < oldest->m_startTime)
            oldest = v;
        if (!(v->m_flags & kPlayLooping) && (!oldestShot || v->m_startTime < oldestShot->m_startTime))
            oldestShot = v;
    }
    return oldestShot ? oldestShot : (oldest ? oldest : this);
}

uint16_t YSoundVoice::NewInstance()
{
    YSound::Record* r = Sound().FindSetEntry(soundId);
    int32_t own = 1;  // a chain without a record counts for itself
    int32_t& next = r ? r->nextInstance : own;
    // Numbers run 1..0xFFFF and wrap; one still held by a copy of this
    // chain (the cut copy's own old one too) is skipped, so no two copies
    // ever share a handle and a cut play's handle goes stale. The chain is
    // bounded, so a free number is found within kMaxChainVoices + 1 tries.
    for (;;) {
        int32_t n = next;
        if (n < 1 || n > 0xFFFF)
            n = 1;
        next = n == 0xFFFF ? 1 : n + 1;
        if (!FindInstance(uint32_t(n)))
            return uint16_t(n);
    }
}

void YSoundVoice::StartThis(const float* position, float volume, int32_t enable3D)
{
    static const float kOrigin[3] = {0, 0, 0};
    const bool hw3D = Sound().Mode() == YSound::kModeHardware3D;
    if (hw3D && m_buffer3D)
        m_buffer3D->SetMode(plat::kDs3dModeNormal, plat::kDs3dImmediate);
    Set3DEnabled(enable3D);
    SetPosition(position ? position : kOrigin);
    SetVolume(volume);
    m_playing = 1;
    UpdateParams();
    m_buffer->SetCurrentPosition(0);
    const uint32_t playFlags = (m_flags & kPlayLooping) ? plat::kDsbPlayLooping : 0;
    if (m_buffer->Play(0, m_priority, playFlags) == plat::kDsErrBufferLost) {
        Restore();
        if (m_buffer) {
            // A rebuilt buffer starts with 3D processing off and at the
            // origin: give it this voice's settings again.
            Resend3D();
            m_buffer->SetCurrentPosition(0);
            m_buffer->Play(0, m_priority, playFlags);
        }
    }
    SetVolume(volume);
    UpdateParams();
    m_playing = 1;
    m_startTime = m_sound->Host()->AppClock();
}

void YSoundVoice::Resend3D()
{
    if (!m_buffer3D || Sound().Mode() != YSound::kModeHardware3D)
        return;
    m_buffer3D->SetMode(m_enabled3D ? plat::kDs3dModeNormal : plat::kDs3dModeDisable, plat::kDs3dImmediate);
    m_buffer3D->SetPosition(m_position[0], m_position[1], m_position[2], plat::kDs3dDeferred);
    m_buffer3D->SetVelocity(m_velocity[0], m_velocity[1], m_velocity[2], plat::kDs3dDeferred);
}

void YSoundVoice::PostEndEvents(int32_t endEvent)
{
    // The length is a float; the delay is its value times 1000, truncated.
    const int32_t delay = int32_t(double(m_length) * 1000.0);
    YEvent e;
    e.aux = 0;
    e.flag = 0;
    e.wParam = soundId;
    e.lParam = instance;
    if (Sound().Mode() == YSound::kModeHardware3D && !(m_flags & kPlayLooping)) {
        e.id = YSound::kEndEventId;
        m_sound->Host()->Events()->PostTimed(e, delay);
    }
    if (endEvent) {
        e.id = uint32_t(endEvent);
        m_sound->Host()->Events()->PostTimed(e, delay);
    }
}

int32_t YSoundVoice::UpdatePlaying()
{
    if (!m_buffer || !m_playing)
        return 0;
    uint32_t status = 0;
    if (!plat::SoundFailed(m_buffer->GetStatus(&status)) && !(status & plat::kDsbStatusPlaying))
        return 0;
    if (m_flags & kPlayLooping)
        return 1;
    m_playing = (m_sound->Host()->AppClock() - m_startTime < m_length) ? 1 : 0;
    return m_playing;
}

void YSoundVoice::Stop()
{
    if (!m_buffer || !m_playing)
        return;
    m_buffer->Stop();
    if (Sound().Mode() == YSound::kModeHardware3D && m_buffer3D)
        m_buffer3D->SetMode(plat::kDs3dModeDisable, plat::kDs3dImmediate);
    m_playing = 0;
}

void YSoundVoice::StartBuffer()
{
    if (!m_buffer)
        return;
    if (!m_playing) {
        m_buffer->Play(0, m_priority, (m_flags & kPlayLooping) ? plat::kDsbPlayLooping : 0);
        m_startTime = m_sound->Host()->AppClock();
    }
    m_playing = 1;
}

// ---------------------------------------------------------------------------
// Settings

void YSoundVoice::SetPitch(float pitch)
{
    if (!m_buffer)
        return;
    const double hz = 2.0 * double(pitch) * double(m_baseFrequency);
    const uint32_t f = (hz > 0.0) ? (hz < 4.0e9 ? uint32_t(hz) : 4000000000u) : 0;
    m_buffer->SetFrequency(f);
}

void YSoundVoice::SetPosition(const float* p)
{
    if (!p || (p[0] == m_position[0] && p[1] == m_position[1] && p[2] == m_position[2]))
        return;
    std::memcpy(m_position, p, sizeof m_position);
    if (Sound().Mode() == YSound::kModeHardware3D && m_buffer3D)
        m_buffer3D->SetPosition(p[0], p[1], p[2], plat::kDs3dDeferred);
}

void YSoundVoice::SetVelocity(const float* v)
{
    if (!v || (v[0] == m_velocity[0] && v[1] == m_velocity[1] && v[2] == m_velocity[2]))
        return;
    std::memcpy(m_velocity, v, sizeof m_velocity);
    if (Sound().Mode() == YSound::kModeHardware3D && m_buffer3D)
        m_buffer3D->SetVelocity(v[0], v[1], v[2], plat::kDs3dDeferred);
}

void YSoundVoice::Set3DEnabled(int32_t enabled)
{
    const uint8_t e = enabled ? 1 : 0;
    if (e == m_enabled3D)
        return;
    m_enabled3D = e;
    if (!m_buffer)
        return;
    if (Sound().Mode() == YSound::kModeHardware3D) {
        if (m_buffer3D)
            m_buffer3D->SetMode(e ? plat::kDs3dModeNormal : plat::kDs3dModeDisable, plat::kDs3dImmediate);
    } else if (!e) {
        // Positioned play left its pan behind; a flat sound plays centred.
        if (Sound().Mode() == YSound::kModePositioned)
            m_buffer->SetPan(plat::kPanCenter);
        ApplyVolume();
    }
}

void YSoundVoice::SetVolume(float volume)
{
    m_volume = volume;
    ApplyVolume();
}

int32_t YSoundVoice::ToBufferVolume(float linear) const
{
    const float p = VolumePow(linear, Sound().Params().pow);
    return TruncClamp((p - 1.0f) * 10000.0f, plat::kVolumeMin, plat::kVolumeMax);
}

void YSoundVoice::ApplyVolume()
{
    for (YSoundVoice* v = this; v; v = v->m_next)
        v->ApplyVolumeOne();
}

void YSoundVoice::ApplyVolumeOne()
{
    if (!m_buffer)
        return;
    if (Sound().Mode() == YSound::kModePositioned && m_enabled3D)
        return;
    m_buffer->SetVolume(ToBufferVolume(Sound().GetIdGroupVolume(soundId) * m_volume));
}

void YSoundVoice::UpdateParams()
{
    for (YSoundVoice* v = this; v; v = v->m_next)
        v->UpdateParamsOne();
}

void YSoundVoice::UpdateParamsOne()
{
    if (!m_buffer || !m_playing || !m_enabled3D)
        return;
    YSound& s = Sound();
    // The 3D buffer rolls off with distance and places the source itself
    // (and has no pan control): a loss of our own on top would count the
    // distance twice. Its volume stays the plain one of ApplyVolume.
    if (s.Mode() == YSound::kModeHardware3D)
        return;
    const YSoundParams& prm = s.Params();
    const float* m = s.InverseListener().m;
    float L[3];
    for (int j = 0; j < 3; ++j)
        L[j] = m_position[0] * m[j] + m_position[1] * m[3 + j] + m_position[2] * m[6 + j] + m[9 + j];

    const float q = L[0] * L[0] + L[1] * L[1] + L[2] * L[2];
    const float y = FastInverseSqrt(q);
    const float lateral = L[0] * y;
    const float d = q * y;

    // The pan grows with the square of the lateral part and keeps its side
    // (x to the right of the listener pans right).
    const float sq = d > 0.25f ? lateral * lateral : 0.0f;
    int32_t pan = TruncClamp(prm.panScale * sq * 1000.0f, plat::kPanLeft, plat::kPanRight);
    if (lateral < 0.0f)
        pan = -pan;
    if (s.Swap())
        pan = -pan;
    m_buffer->SetPan(pan);

    float a = prm.distScale * (3332.0f - 2454.0f * std::log(d > 0.01f ? d : 0.01f));
    if (!(a <= 0.0f))
        a = 0.0f;
    if (a < -10000.0f)
        a = -10000.0f;

    const float group = s.GetIdGroupVolume(soundId);
    const float v = (VolumePow(group * m_volume, prm.pow) - 1.0f) * 10000.0f + a;
    int32_t upper = TruncClamp((VolumePow(group, prm.pow) - 1.0f) * 10000.0f, plat::kVolumeMin, plat::kVolumeMax);
    m_buffer->SetVolume(TruncClamp(v, plat::kVolumeMin, upper));
}

// ---------------------------------------------------------------------------
// Lost buffers

int32_t YSoundVoice::Restore()
{
    for (YSoundVoice* v = this; v; v = v->m_next)
        v->RestoreOne();
    return 1;
}

void YSoundVoice::RestoreOne()
{
    if (!m_buffer)
        return;
    uint32_t status = 0;
    const bool known = !plat::SoundFailed(m_buffer->GetStatus(&status));
    // A buffer that is not lost is left alone: rebuilding it would cut a
    // copy that is playing.
    if (known && !(status & plat::kDsbStatusBufferLost))
        return;
    if (known && status == plat::kDsbStatusBufferLost && !plat::SoundFailed(m_buffer->Restore()) && FillBuffer()) {
        ApplyVolumeOne();
        return;
    }
    Release();
    if (m_source) {
        if (CopyFrom(m_source))
            ApplyVolumeOne();
    } else if (!CreateBuffer()) {
        Release();
    }
}
