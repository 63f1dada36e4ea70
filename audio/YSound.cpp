/*
 * Plays sound effects on a sound device and keeps the volume groups and the listener. Start opens
 * the device and the wave banks; LoadSoundSet then turns a bank's range of ids into consecutive
 * records, which may each hold a voice. A play call looks up the record of an id and lets its
 * voice fill in a handle, with the sound id in the low 16 bits and the instance in the high 16.
 * Later calls find the playing instance again through that handle. Volumes and listener changes
 * are pushed to the voices and the device, and StopAll undoes everything Start and the loads have
 * built.
 */
#include "audio/YSound.h"

#include <algorithm>
#include <cmath>

#include "audio/YSoundHost.h"
#include "audio/YSoundKeys.h"
#include "audio/YSoundVoice.h"
#include "core/YClass.h"
#include "core/YDataFiles.h"
#include "core/YLog.h"

namespace {

constexpr int32_t kArrayStep = 10;
constexpr uint32_t kCoopExclusive = plat::kDssclExclusive;
constexpr uint32_t kCoopPriority = plat::kDssclPriority;
constexpr uint32_t kLowRateLimit = 44100;  ///< below this secondary rate the output runs at 22050
constexpr uint32_t kLowRate = 22050;
constexpr float kDopplerFactor = 10.0f;
constexpr float kListenerTolerance = 0.001f;

// Clearing the pointer after the release lets StopAll run repeatedly, as it does on the way
// through Start and the destructor.
template <typename T>
void Drop(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

uint16_t Low(uint32_t handle) { return uint16_t(handle & 0xFFFF); }

}  // namespace

// LoadLibrary reaches StopAll through Unload, which calls the host's SoundBanks(). The host must
// therefore be non-null and able to answer that call already here, and still in the destructor.
YSound::YSound(YSoundHost* host) : m_host(host)
{
    m_registered.step = kArrayStep;
    m_records.step = kArrayStep;
    m_sets.step = kArrayStep;
    m_inverseListener.SetIdentity();
    m_listenerMatrix.SetIdentity();
    LoadLibrary();
}

YSound::~YSound()
{
    StopAll();
    Unload();
}

// ---------------------------------------------------------------------------
// Device

int32_t YSound::LoadLibrary()
{
    Unload();
    m_create = &plat::CreateSoundDevice;
    return m_create != nullptr;
}

// Without the create function CreateDevice fails, so Start answers 0 until LoadLibrary has run
// again.
void YSound::Unload()
{
    StopAll();
    m_create = nullptr;
}

// StopAll empties the registered ids, the sets and the records, so ids must be registered and sets
// loaded after this call. One bank that cannot be opened takes the whole device down again.
int32_t YSound::Start(int32_t mode, uint32_t rate)
{
    // Set before CreateDevice, which picks the primary buffer's flags and the listener from it.
    m_mode = mode;
    m_minReplayInterval = 0.1f;
    StopAll();
    if (!CreateDevice(rate)) {
        StopAll();
        return 0;
    }
    m_loadedBytes = 0;
    const YDataFileList& banks = m_host->DataFiles()->Waves();
    for (int32_t i = 0; i < banks.Count(); ++i) {
        if (!m_host->SoundBanks()->OpenWaveBank(banks[i]->path)) {
            YLog("sound", "%s: cannot open the sound-effect bank", banks[i]->path);
            StopAll();
            return 0;
        }
    }
    return 1;
}

// Pulls sound from a device whose output is not open, so that playback advances by the given time
// all the same.
void YSound::AdvanceMemoryOutput(uint32_t ms)
{
    if (!m_device || m_device->OutputOpen())
        return;
    const plat::WaveFormat f = m_device->OutputFormat();
    // The division's remainder is carried to the next call so that short steps lose no frames. At
    // 22050 Hz, 15 ms gives 330750: 330 frames and 750 left over; the next 15 ms gives 331500: 331
    // frames and 500 left over.
    const uint64_t scaled = static_cast<uint64_t>(ms) * f.samplesPerSec + m_memoryRemainder;
    const uint32_t frames = static_cast<uint32_t>(scaled / 1000u);
    m_memoryRemainder = static_cast<uint32_t>(scaled % 1000u);
    const uint32_t channels = std::max<uint32_t>(f.channels, 1u);
    constexpr uint32_t kChunk = 4096;
    m_memoryOutput.resize(static_cast<size_t>(kChunk) * channels);
    // Rendering in chunks bounds the scratch buffer whatever the time step: 10000 frames go as
    // 4096, 4096 and 1808.
    for (uint32_t done = 0; done < frames; done += kChunk)
        m_device->RenderFrames(m_memoryOutput.data(), std::min(kChunk, frames - done));
}

// Answers 0 at the first step that fails and leaves what was made so far in the members; Start
// calls StopAll to release it.
int32_t YSound::CreateDevice(uint32_t rate)
{
    if (!m_create || plat::SoundFailed(m_create(m_options, &m_device)) || !m_device)
        return 0;
    // Exclusive access is tried first, and priority is enough. DirectSound accepts a primary
    // format only from priority level upwards, so this must come before SetFormat.
    if (plat::SoundFailed(m_device->SetCooperativeLevel(m_host->SoundWindow(), kCoopExclusive)) &&
        plat::SoundFailed(m_device->SetCooperativeLevel(m_host->SoundWindow(), kCoopPriority)))
        return 0;

    plat::SoundCaps caps;
    if (plat::SoundFailed(m_device->GetCaps(&caps)))
        return 0;
    // A device whose secondary buffers reach only 32000 Hz gets 22050 here, even when the caller
    // asked for 44100.
    const uint32_t primaryRate = caps.maxSecondarySampleRate < kLowRateLimit ? kLowRate : rate;

    plat::BufferDesc desc;
    desc.flags = plat::kDsbCapsPrimaryBuffer | plat::kDsbCapsCtrlVolume;
    if (m_mode == kModePositioned)
        desc.flags |= plat::kDsbCapsCtrlPan;
    else if (m_mode == kModeHardware3D)
        desc.flags |= plat::kDsbCapsCtrl3D;
    if (plat::SoundFailed(m_device->CreateSoundBuffer(desc, &m_primary)))
        return 0;
    plat::WaveFormat format;
    format.formatTag = plat::kWaveFormatPcm;
    format.channels = 2;
    format.samplesPerSec = primaryRate;
    format.bitsPerSample = 16;
    // Two channels of two bytes make a 4-byte frame; at 22050 Hz that is 88200 bytes per second.
    format.blockAlign = 4;
    format.avgBytesPerSec = 4 * primaryRate;
    if (plat::SoundFailed(m_primary->SetFormat(format)))
        return 0;

    if (m_mode == kModeHardware3D) {
        if (plat::SoundFailed(m_primary->GetListener(&m_listener)))
            return 0;
        // Deferred settings wait for CommitDeferredSettings, which Commit3D calls.
        m_listener->SetDopplerFactor(kDopplerFactor, plat::kDs3dDeferred);
        m_listener->SetRolloffFactor(m_params.distScale, plat::kDs3dDeferred);
    }
    if (plat::SoundFailed(m_primary->Play(0, 0, plat::kDsbPlayLooping)))
        return 0;

    // Set only once the primary buffer plays; loading, playing and handle lookups all refuse to
    // work while it is 0.
    m_enabled = 1;
    int32_t speakers = yc ? Read(yc->config, soundkeys::kSpeakerConfig) : soundkeys::kSpeakerConfig.def;
    m_device->SetSpeakerConfig(uint32_t(std::clamp<int32_t>(speakers, 0, 9)));
    return 1;
}

// Voices go first, while the device still exists, then the listener, the primary buffer and the
// device, each before the object it came from. Calling it with nothing open is fine, but the
// host's banks are closed each time.
void YSound::StopAll()
{
    ReleaseVoices();
    m_records.count = 0;
    m_sets.count = 0;
    if (m_primary)
        m_primary->Stop();
    Drop(m_listener);
    Drop(m_primary);
    Drop(m_device);
    m_enabled = 0;
    m_inverseListener.SetIdentity();
    m_listenerSet = false;
    m_host->SoundBanks()->CloseWaveBanks();
    m_registered.count = 0;
}

void YSound::ReleaseVoices()
{
    for (int32_t i = 0; i < m_records.count; ++i)
        DeleteSoundVoice(&m_records.data[i].voice);
}

// NaN and infinities become the default, finite values are clamped: a distScale of 20 becomes 10.
// The hardware listener gets distScale in CreateDevice, not here.
void YSound::SetParams(const YSoundParams& p)
{
    auto clampValue = [](float v, float lo, float hi, float def) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : def;
    };
    m_params.pow = clampValue(p.pow, 0.0f, 1.0f, 0.25f);
    m_params.panScale = clampValue(p.panScale, 0.0f, 1.0f, 1.0f);
    m_params.distScale = clampValue(p.distScale, 0.1f, 10.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// Sets and records

int32_t YSound::RegisterSoundId(int32_t id)
{
    int32_t lo = 0, hi = m_registered.count;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (m_registered.data[mid] < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < m_registered.count && m_registered.data[lo] == id)
        return lo;
    m_registered.AddN(1);
    int32_t* d = m_registered.data;
    for (int32_t i = m_registered.count - 1; i > lo; --i)
        d[i] = d[i - 1];
    d[lo] = id;
    return lo;
}

int32_t YSound::IsIdRegistered(int32_t id) const
{
    const int32_t* first = m_registered.data;
    return std::binary_search(first, first + m_registered.count, id) ? 1 : 0;
}

// Loading a set twice does nothing. With onlyRegistered, ids that were not registered beforehand
// get a record without a voice and stay mute.
void YSound::LoadSoundSet(int32_t set, int32_t onlyRegistered)
{
    if (!m_enabled)
        return;
    for (int32_t i = 0; i < m_sets.count; ++i)
        if (m_sets.data[i].set == set)
            return;
    int32_t first = 0, end = 0;
    if (!m_host->SoundBanks()->GetWaveEntry(set, &first, &end))
        return;
    // Sound ids are 16 bits and 0xFFFF means none; a bank whose set runs
    // outside that range is refused rather than filling memory with records.
    if (first < 0 || end < first || end > int32_t(kNoSoundId)) {
        YLog("sound", "sound set %d: ids %d..%d are not 16-bit sound ids", set, first, end);
        return;
    }
    // The set is added before its sounds because LoadSound refuses ids that belong to no set. It
    // notes the record count at this moment as the index of its first record.
    SetEntry* e = m_sets.AddN(1);
    *e = {first, end, set, m_records.count};
    for (int32_t id = first; id < end; ++id)
        LoadSound(id, (!onlyRegistered || IsIdRegistered(id)) ? 1 : 0);
}

int32_t YSound::LoadSound(int32_t id, int32_t preload)
{
    if (!m_enabled || !HasSound(id))
        return 0;
    YSoundVoice* voice = preload ? new YSoundVoice(this) : nullptr;
    // A record is added even without a voice, and stays when the load fails, because FindSetEntry
    // computes positions from the id. Dropping one would shift the later ids of the set onto wrong
    // records.
    const int32_t index = m_records.count;
    *m_records.AddN(1) = {voice, 0.0f, 1, 1};
    if (voice && !voice->Load(uint16_t(id))) {
        DeleteSoundVoice(&m_records.data[index].voice);
        return 0;
    }
    return 1;
}

const YSound::SetEntry* YSound::FindSet(int32_t id) const
{
    for (int32_t i = 0; i < m_sets.count; ++i) {
        const SetEntry& s = m_sets.data[i];
        if (id >= s.first && id < s.end)
            return &s;
    }
    return nullptr;
}

int32_t YSound::HasSound(int32_t id) const { return FindSet(id) ? 1 : 0; }

YSound::Record* YSound::FindSetEntry(int32_t id)
{
    const SetEntry* s = FindSet(id);
    if (s) {
        // For a set with ids 100 to 103 whose records begin at index 20, id 102 gives 20 + 102 -
        // 100 = 22.
        const int32_t i = s->index + id - s->first;
        if (i >= 0 && i < m_records.count)
            return &m_records.data[i];
    }
    return nullptr;
}

// Gives the plain group volume, without the musicFade that GetGroupVolume multiplies in. An id
// without a record counts as group 1.
float YSound::GetIdGroupVolume(int32_t id)
{
    const Record* r = FindSetEntry(id);
    const int32_t g = r ? r->group : 1;
    return groupVolume[g];
}

// Takes a sound id, not a set number, and moves that one sound. Nothing here reapplies the volume
// to a voice that is already playing.
void YSound::SetSetGroup(int32_t id, int32_t group)
{
    if (group < 0 || group >= kGroupCount || !HasSound(id))
        return;
    if (Record* r = FindSetEntry(id))
        r->group = group;
}

// ---------------------------------------------------------------------------
// Playing

YSoundVoice* YSound::PlayableVoice(uint32_t* out, int32_t id)
{
    *out = kNoHandle;
    if (!m_enabled || !HasSound(id))
        return nullptr;
    Record* r = FindSetEntry(id);
    return r ? r->voice : nullptr;
}

uint32_t* YSound::PlayUISound(uint32_t* out, int32_t id, float volume, int32_t endEvent)
{
    if (!out)
        out = &m_unusedHandle;
    YSoundVoice* v = PlayableVoice(out, id);
    if (!v)
        return out;
    // The record exists, since PlayableVoice has just found its voice. UI sounds skip the replay
    // interval but still stamp the time, which can hold back a checked Play3DSound of the same id.
    FindSetEntry(id)->lastStart = m_host->AppClock();
    static const float kOrigin[3] = {0, 0, 0};
    v->Play(out, kOrigin, volume, 0, 0, 0, endEvent);
    return out;
}

uint32_t* YSound::Play3DSound(uint32_t* out, int32_t id, float x, float y, float z, float volume, int32_t loop,
                              int32_t checkInterval, uint32_t priority, int32_t endEvent)
{
    if (!out)
        out = &m_unusedHandle;
    YSoundVoice* v = PlayableVoice(out, id);
    if (!v)
        return out;
    Record* r = FindSetEntry(id);
    // With an interval of 0.1, a sound last started at 5.00 is refused at 5.05 and the handle
    // stays empty. Looping starts are exempt.
    if (checkInterval && !loop && m_host->AppClock() - r->lastStart < m_minReplayInterval)
        return out;
    r->lastStart = m_host->AppClock();
    const float position[3] = {x, y, z};
    v->Play(out, position, volume, loop ? YSoundVoice::kPlayLooping : 0, priority, 1, endEvent);
    return out;
}

void YSound::PlayOrUpdate3D(uint32_t* handle, int32_t id, float volume, const float* position, float vx, float vy,
                            float vz, int32_t checkInterval)
{
    if (!handle)
        return;
    // An empty handle starts a loop, and a null position then means the origin; for a handle in
    // use, a null position leaves the voice where it is.
    if (Low(*handle) == kNoSoundId) {
        const float zero[3] = {0, 0, 0};
        const float* p = position ? position : zero;
        Play3DSound(handle, id, p[0], p[1], p[2], volume, 1, checkInterval, 0, 0);
        if (YSoundVoice* v = FindVoice(*handle)) {
            const float velocity[3] = {vx, vy, vz};
            v->SetVelocity(velocity);
        }
        return;
    }
    UpdateVoice(handle, volume, position, vx, vy, vz);
}

void YSound::UpdateVoice(uint32_t* handle, float volume, const float* position, float vx, float vy, float vz)
{
    if (!handle || Low(*handle) == kNoSoundId)
        return;
    YSoundVoice* v = FindVoice(*handle);
    if (!v)
        return;
    // A voice that has ended is stopped and the handle's low word is set to the "none" id, so the
    // next PlayOrUpdate3D starts a new loop. The high word survives, which is why handles are
    // tested by their low word.
    if (!v->UpdatePlaying()) {
        v->Stop();
        *handle |= kNoSoundId;
        return;
    }
    // A volume of -1 means leave it unchanged.
    if (volume != -1.0f)
        v->SetVolume(volume);
    if (position)
        v->SetPosition(position);
    const float velocity[3] = {vx, vy, vz};
    v->SetVelocity(velocity);
}

// The handle is marked empty even when its voice was not found.
void YSound::StopVoice(uint32_t* handle)
{
    if (!handle)
        return;
    if (YSoundVoice* v = FindVoice(*handle))
        v->Stop();
    *handle |= kNoSoundId;
}

// Handle 0x00030012 means sound id 18, instance 3. The result is null while disabled, for an empty
// handle and for a sound without a voice.
YSoundVoice* YSound::FindVoice(uint32_t handle)
{
    const int32_t id = Low(handle);
    if (!m_enabled || uint32_t(id) == kNoSoundId || !HasSound(id))
        return nullptr;
    Record* r = FindSetEntry(id);
    if (!r || !r->voice)
        return nullptr;
    return r->voice->FindInstance(handle >> 16);
}

int32_t YSound::IsVoicePlaying(uint32_t handle)
{
    YSoundVoice* v = FindVoice(handle);
    return v ? v->UpdatePlaying() : 0;
}

float YSound::GetVoiceVolume(uint32_t handle)
{
    YSoundVoice* v = FindVoice(handle);
    return v ? v->Volume() : 1.0f;
}

void YSound::SetVoiceVolumeByHandle(uint32_t handle, float volume)
{
    if (YSoundVoice* v = FindVoice(handle))
        v->SetVolume(volume);
}

// ---------------------------------------------------------------------------
// Volumes and listener

void YSound::SetGroupVolume(int32_t group, float volume)
{
    if (!m_enabled || group < 0 || group >= kGroupCount)
        return;
    groupVolume[group] = volume;
    for (int32_t i = 0; i < m_records.count; ++i) {
        const Record& r = m_records.data[i];
        if (r.group == group && r.voice)
            r.voice->ApplyVolume();
    }
}

float YSound::GetGroupVolume(int32_t group) const
{
    if (!m_enabled || group < 0 || group >= kGroupCount)
        return 1.0f;
    // A group at 0.8 with a fade of 0.5 answers 0.4; while disabled the answer is 1.
    return groupVolume[group] * musicFade;
}

int32_t YSound::SetListener(const YMatrix34* matrix, const float* velocity)
{
    if (!matrix)
        return 0;
    if (m_listenerSet) {
        bool moved = false;
        // Compares with the last accepted matrix, not the last one passed in, so slow drift adds
        // up: with steps of 0.0004 the third, at 0.0012, gets through. An unmoved listener also
        // leaves its velocity unsent.
        for (int i = 0; i < 12 && !moved; ++i)
            moved = std::fabs(matrix->m[i] - m_listenerMatrix.m[i]) > kListenerTolerance;
        if (!moved)
            return 0;
    }
    m_listenerMatrix = *matrix;
    m_listenerSet = true;
    if (m_mode == kModeHardware3D) {
        if (m_listener) {
            const float* m = matrix->m;
            m_listener->SetPosition(m[9], m[10], m[11], plat::kDs3dDeferred);
            // DirectSound takes the front vector first and the top vector second, hence elements 6
            // to 8 before 3 to 5.
            m_listener->SetOrientation(m[6], m[7], m[8], m[3], m[4], m[5], plat::kDs3dDeferred);
            if (velocity)
                m_listener->SetVelocity(velocity[0], velocity[1], velocity[2], plat::kDs3dDeferred);
        }
    } else if (m_mode == kModePositioned) {
        YMatrix34::Inverse(m_inverseListener, *matrix);
    }
    return 1;
}

// Call after SetListener: the voices update with the new listener first, then the deferred
// listener values take effect together.
void YSound::Commit3D()
{
    for (int32_t i = 0; i < m_records.count; ++i)
        if (YSoundVoice* v = m_records.data[i].voice)
            v->UpdateParams();
    if (m_mode == kModeHardware3D && m_listener)
        m_listener->CommitDeferredSettings();
}
