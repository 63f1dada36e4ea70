#pragma once
// YCollisionSounds: the sounds of hits on level objects, chosen by the name
// of the object that was hit. A member of the application object.
//
// One entry per distinct object name of the current race offers up to
// three variants A, B and C (a sound type and a volume each) and a flag
// that limits the sound to the object's first hit. Entries are built at
// race start from the names of the race world's entities and read from
// section "collision sound", one subsection per name, through the
// descriptor table below. Names are compared without regard to case and
// without their trailing digits, so crate1 and Crate2 share one entry.
//
// Race start: Clear (race world reset), Load (level load), RegisterSounds
// (last of the race's sound-id registrations), then the race set loads
// with only the registered ids. At a contact: Choose (name), then
// GetSoundId and GetVolume with the index Choose answered.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "core/YGrowArray.h"
#include "core/YParamDesc.h"

class YSound;

/// One object name and its seven values, indexed by the descriptor ids.
struct YCollisionSoundEntry {
    static constexpr int kNameSize = 32;
    static constexpr int kValueCount = 7;

    char name[kNameSize];       ///< normalised name, at most 31 characters
    float values[kValueCount];  ///< ONCE, then type and volume of A, B, C
};

class YCollisionSounds {
public:
    // Value ids of the descriptor table.
    static constexpr int kOnce = 0;
    static constexpr int kSoundA = 1;
    static constexpr int kSoundAVolume = 2;
    static constexpr int kSoundB = 3;
    static constexpr int kSoundBVolume = 4;
    static constexpr int kSoundC = 5;
    static constexpr int kSoundCVolume = 6;

    static constexpr int kVariantCount = 3;
    static constexpr int kTypeCount = 49;  ///< types 0 (NONE) .. 48
    /// A variant sounds only above this volume.
    static constexpr float kMinUsableVolume = 0.01f;

    static const YParamDesc kParams[YCollisionSoundEntry::kValueCount];
    static const char* const kTypeNames[kTypeCount + 1];  ///< null-terminated

    explicit YCollisionSounds(YSound* sound);
    YCollisionSounds(const YCollisionSounds&) = delete;
    YCollisionSounds& operator=(const YCollisionSounds&) = delete;

    /// Frees the entries; no choice.
    void Clear();
    /// Rebuilds the entries from the scene-node names of the race world's
    /// entities, in list order (null for an entity without a node or a node
    /// without a name), then reads their values from the configuration.
    void Load(const std::vector<const char*>& objectNames);
    /// Registers the sound id of every variant whose type and volume are
    /// not 0.
    void RegisterSounds();
    /// The entry of the name with a randomly chosen usable variant, or -1
    /// (the previous choice stays).
    int32_t Choose(const char* name);
    /// Sound id of the chosen variant's type in entry (0 none).
    int32_t GetSoundId(int32_t entry) const;
    /// Volume of the chosen variant in entry (0 when there is none).
    float GetVolume(int32_t entry) const;
    /// 1 when the entry's ONCE is not 0.
    int32_t IsOnce(int32_t entry) const;
    /// Sort order of the entries: names without regard to case.
    static int32_t CompareNames(const YCollisionSoundEntry& a, const YCollisionSoundEntry& b);

    /// The sound id of a type: 0 for NONE and for types outside 1..48,
    /// else 120 + type (the value truncated toward zero).
    static int32_t SoundIdOfType(float type);
    /// Cuts name to 31 characters and removes trailing digits, never the
    /// first character. out holds kNameSize bytes.
    static void NormalizeName(const char* name, char* out);

    int32_t EntryCount() const { return m_entries.count; }
    const YCollisionSoundEntry& EntryAt(int32_t i) const { return m_entries.data[i]; }
    int32_t ChosenEntry() const { return m_chosenEntry; }
    int32_t ChosenVariant() const { return m_chosenVariant; }

private:
    const YCollisionSoundEntry* Entry(int32_t i) const;
    int32_t FindEntry(const char* normalised) const;

    int32_t m_chosenEntry = -1;
    int32_t m_chosenVariant = -1;
    YGrowArray<YCollisionSoundEntry> m_entries;
    YSound* m_sound;
};
