#pragma once
// YSound: the sound manager, a member of the application object.
//
// It owns the sound device and its primary buffer, keeps the sound effects
// of the loaded sound sets as voices (YSoundVoice) and plays them flat
// (menus, widgets) or positioned (race). The music streamer shares its
// device and reads the music group volume here.
//
// Sounds are addressed by 16-bit sound ids, the sample numbers of the
// sound-effect banks. A playing sound is a 32-bit handle: sound id in the
// low 16 bits, instance number in the high 16 bits (0 for the loaded voice,
// 1, 2, ... for its duplicates; a copy cut to make room for a new play takes
// a new number, so the cut play's handle finds nothing). Low 16 bits 0xFFFF
// is no sound; the play operations write kNoHandle when they play nothing.
//
// 3D modes: 0 flat (volume and pan, nothing positioned; the menus), 1
// positioned sounds panned and attenuated by this program, 2 the device's
// 3D buffers and listener with deferred settings committed once per update.
//
// Volume groups 0..3: 0 unused (stays 1), 1 effects, 2 co-driver, 3 music.
// Every sound starts in group 1. Sound set 101 is the menu's (loaded with
// every sound), 100 the race's (loaded with only the registered ids).
//
// Every Start throws away all sets, records and voices and opens the
// sound-effect banks of the data-file list again; the registered ids
// survive until StopAll. Failures never stop the program: the manager
// stays disabled and every play gives the none handle.
//
// Main thread only. The music worker thread uses the device, none of these
// operations.

#include <cstdint>
#include <vector>

#include "core/YGrowArray.h"
#include "core/YMatrix34.h"
#include "platform/PlatSound.h"

class YSoundHost;
class YSoundVoice;

/// The tunable parameters of the sound code (game parameters
/// "SOUND_POW", "SOUND_PAN_SCALE", "SOUND_DIST_SCALE").
struct YSoundParams {
    float pow = 0.25f;       ///< exponent of every volume, 0..1
    float panScale = 1.0f;   ///< pan scale of mode 1, 0..1
    float distScale = 1.0f;  ///< distance scale of mode 1, roll-off of mode 2, 0.1..10
};

class YSound {
public:
    static constexpr uint32_t kNoHandle = 0xFFFFFFFFu;
    static constexpr uint32_t kNoSoundId = 0xFFFFu;
    static constexpr int32_t kModeFlat = 0;
    static constexpr int32_t kModePositioned = 1;
    static constexpr int32_t kModeHardware3D = 2;
    static constexpr int32_t kGroupCount = 4;
    static constexpr int32_t kRaceSet = 100;
    static constexpr int32_t kMenuSet = 101;
    static constexpr uint32_t kEndEventId = 114;  ///< end of a mode-2 play

    /// One per sound id of every loaded set, in load order.
    struct Record {
        YSoundVoice* voice;    ///< first voice; null when not loaded
        float lastStart;       ///< application clock of the last start, seconds
        int32_t nextInstance;  ///< instance number the next new copy tries first, 1..0xFFFF
        int32_t group;         ///< volume group
    };

    /// One per loaded set; the record of id n is records[index + n - first].
    struct SetEntry {
        int32_t first;
        int32_t end;  ///< exclusive
        int32_t set;
        int32_t index;
    };

    explicit YSound(YSoundHost* host);
    ~YSound();
    YSound(const YSound&) = delete;
    YSound& operator=(const YSound&) = delete;

    // ---- Device ------------------------------------------------------------

    /// Unload, then binds the device factory (the platform mixer). 1 when
    /// it is there.
    int32_t LoadLibrary();
    /// StopAll and unbinds the device factory: starts fail until LoadLibrary.
    void Unload();
    /// Options for the devices that later starts create (openOutput false:
    /// a device that mixes only into memory through RenderFrames).
    void SetDeviceOptions(const plat::SoundDeviceOptions& options) { m_options = options; }
    const plat::SoundDeviceOptions& DeviceOptions() const { return m_options; }
    /// Mixes `ms` of output into memory on a device without an open output,
    /// so voices end on the caller's clock rather than the wall clock.
    void AdvanceMemoryOutput(uint32_t ms);

    /// Throws everything away, creates the device for the 3D mode at the
    /// rate and opens every sound-effect bank of the data-file list. 0 (and
    /// everything released) when any step fails.
    int32_t Start(int32_t mode, uint32_t rate);
    int32_t CreateDevice(uint32_t rate);
    /// Releases every voice, record and set, the primary buffer, listener
    /// and device; closes the sound-effect banks and forgets the
    /// registered ids. The manager is disabled afterwards.
    void StopAll();
    /// Stops and deletes every voice; the records stay, without voices.
    void ReleaseVoices();

    // ---- Sets and records --------------------------------------------------

    /// Inserts id into the sorted registered ids; answers its index.
    int32_t RegisterSoundId(int32_t id);
    int32_t IsIdRegistered(int32_t id) const;
    /// Loads sound set `set` once: every sound preloaded, or with
    /// onlyRegistered only the registered ids.
    void LoadSoundSet(int32_t set, int32_t onlyRegistered);
    /// Appends the record of id, with a loaded voice when preload is set.
    /// 0 while disabled, for an id no set holds, or when loading fails.
    int32_t LoadSound(int32_t id, int32_t preload);
    int32_t HasSound(int32_t id) const;
    /// The id's record; null when no set holds the id.
    Record* FindSetEntry(int32_t id);
    /// Volume of the id's group, without the music fade.
    float GetIdGroupVolume(int32_t id);
    /// Moves sound id to volume group 0..3 (ignored for an id no set holds).
    void SetSetGroup(int32_t id, int32_t group);

    // ---- Playing -----------------------------------------------------------
    // Each writes kNoHandle and returns at once while disabled, when no set
    // holds the id, or when the id's record has no voice.

    /// A flat sound: position (0, 0, 0), not looping, not positioned.
    uint32_t* PlayUISound(uint32_t* out, int32_t id, float volume, int32_t endEvent);
    /// A positioned sound. With checkInterval a non-looping sound started
    /// less than the minimum replay interval ago does not play.
    uint32_t* Play3DSound(uint32_t* out, int32_t id, float x, float y, float z, float volume, int32_t loop,
                          int32_t checkInterval, uint32_t priority, int32_t endEvent);
    /// A sound running as long as its source: starts it looping on the
    /// none handle, otherwise UpdateVoice.
    void PlayOrUpdate3D(uint32_t* handle, int32_t id, float volume, const float* position, float vx, float vy, float vz,
                        int32_t checkInterval);
    /// Moves a playing voice (volume -1 keeps its volume); a voice that
    /// stopped is stopped and the handle becomes none.
    void UpdateVoice(uint32_t* handle, float volume, const float* position, float vx, float vy, float vz);
    /// Stops the voice (when found); the handle becomes none.
    void StopVoice(uint32_t* handle);
    /// The voice of a handle, or null (disabled, none, unknown id, no voice,
    /// no voice of that instance).
    YSoundVoice* FindVoice(uint32_t handle);
    int32_t IsVoicePlaying(uint32_t handle);
    /// 1.0 when the handle finds no voice.
    float GetVoiceVolume(uint32_t handle);
    void SetVoiceVolumeByHandle(uint32_t handle, float volume);

    // ---- Volumes and listener ----------------------------------------------

    /// Stores a group volume (0..3) and re-applies it to the group's voices;
    /// nothing while disabled.
    void SetGroupVolume(int32_t group, float volume);
    /// Group volume x music fade; 1.0 while disabled.
    float GetGroupVolume(int32_t group) const;
    void SetMusicFade(float factor) { musicFade = factor; }
    void SetSwap(int32_t swap) { m_swap = swap; }
    /// Takes a new listener transform when any value moved by more than
    /// 0.001: mode 2 sets the device listener (deferred), mode 1 keeps the
    /// inverse for its own panning. 1 when taken, else 0.
    int32_t SetListener(const YMatrix34* matrix, const float* velocity);
    /// Pan and attenuation of every playing positioned voice (modes 0 and
    /// 1), or in mode 2 the commit of the deferred 3D settings.
    void Commit3D();

    // ---- State -------------------------------------------------------------

    int32_t IsEnabled() const { return m_enabled; }
    int32_t Mode() const { return m_mode; }
    int32_t Swap() const { return m_swap; }
    /// The device (the music streamer's too); null while disabled.
    plat::SoundDevice* Device() const { return m_device; }
    plat::SoundBuffer* PrimaryBuffer() const { return m_primary; }
    plat::Sound3DListener* Listener() const { return m_listener; }
    const YMatrix34& InverseListener() const { return m_inverseListener; }
    const YMatrix34& ListenerMatrix() const { return m_listenerMatrix; }
    /// The tunables, clamped to their ranges when set.
    const YSoundParams& Params() const { return m_params; }
    void SetParams(const YSoundParams& params);
    float MinReplayInterval() const { return m_minReplayInterval; }
    uint32_t LoadedBytes() const { return m_loadedBytes; }
    void AddLoadedBytes(uint32_t n) { m_loadedBytes += n; }
    int32_t RecordCount() const { return m_records.count; }
    const Record& RecordAt(int32_t i) const { return m_records.data[i]; }
    int32_t SetCount() const { return m_sets.count; }
    const SetEntry& SetAt(int32_t i) const { return m_sets.data[i]; }
    int32_t RegisteredCount() const { return m_registered.count; }
    int32_t RegisteredAt(int32_t i) const { return m_registered.data[i]; }
    YSoundHost* Host() const { return m_host; }

    /// Read through GetGroupVolume; written through SetGroupVolume.
    float groupVolume[kGroupCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    /// The menu-music fade factor, applied to every group by GetGroupVolume.
    float musicFade = 1.0f;

private:
    using DeviceFactory = plat::SoundResult (*)(const plat::SoundDeviceOptions&, plat::SoundDevice**);

    const SetEntry* FindSet(int32_t id) const;
    /// The record's voice when the id can play, else null with *out none.
    YSoundVoice* PlayableVoice(uint32_t* out, int32_t id);

    DeviceFactory m_create = nullptr;  ///< the bound factory; null when unloaded
    plat::SoundDeviceOptions m_options;
    std::vector<int16_t> m_memoryOutput;  ///< AdvanceMemoryOutput's scratch
    uint32_t m_memoryRemainder = 0;       ///< frames x 1000 not yet mixed
    plat::SoundDevice* m_device = nullptr;
    plat::SoundBuffer* m_primary = nullptr;
    plat::Sound3DListener* m_listener = nullptr;
    YGrowArray<int32_t> m_registered;  ///< sorted ascending, no duplicates
    int32_t m_mode = kModePositioned;
    int32_t m_swap = 0;
    int32_t m_enabled = 0;
    YGrowArray<Record> m_records;
    YGrowArray<SetEntry> m_sets;
    float m_minReplayInterval = 0.1f;
    YMatrix34 m_inverseListener;
    YMatrix34 m_listenerMatrix;
    bool m_listenerSet = false;  ///< false until a listener is taken after StopAll
    uint32_t m_loadedBytes = 0;
    uint32_t m_unusedHandle = kNoHandle;  ///< where a play writes when the caller gives no handle
    YSoundParams m_params;
    YSoundHost* m_host;
};
