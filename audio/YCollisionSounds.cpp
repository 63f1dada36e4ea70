/*
 * Turns the name of a hit object into a sound id and a volume. Load reduces object names to a
 * sorted table of distinct keys and fills its values from defaults, then from the configuration;
 * Choose looks a key up and draws one of its audible variants. The draw is kept in the object and
 * not in the entry, so GetSoundId and GetVolume depend on the latest successful Choose. Clear
 * drops table and draw together, so a stored index does not outlive its entries.
 */
#include "audio/YCollisionSounds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/YSound.h"
#include "core/YClass.h"
#include "core/YStr.h"
#include "platform/PlatRand.h"

namespace {

constexpr int32_t kEntryStep = 10;
constexpr int32_t kFirstTypeSoundId = 120;  ///< type t plays sound 120 + t
constexpr const char* kSection = "collision sound";

}  // namespace

// The position in this list is the type value from which SoundIdOfType derives the id: COLLISION1
// stands at 3 and plays 123, LAND3 at 48 plays 168. Inserting or moving a name shifts the ids of
// the names behind it.
const char* const YCollisionSounds::kTypeNames[kTypeCount + 1] = {
    "NONE",
    "BONECRUNCH1",
    "BONECRUNCH2",
    "COLLISION1",
    "COLLISION2",
    "COLLISION3",
    "COLLISION4",
    "COLLISION5",
    "COLLISION6",
    "COLLISION7",
    "COLLISION8",
    "COLLISION9",
    "CRASH_BIG1",
    "CRASH_BIG2",
    "CRASH_BIG3",
    "CRASH_BIG4",
    "CRASH_BIG5",
    "CRASH_BIG6",
    "CRASH_BIG7",
    "CRASH_BIG8",
    "CRASH_BIG9",
    "CRASH_SMALL1",
    "CRASH_SMALL2",
    "CRASH_SMALL3",
    "CRASH_SMALL4",
    "CRASH_SMALL5",
    "CRASH_SMALL6",
    "HI_HIT1",
    "HI_HIT2",
    "HI_HIT3",
    "HI_HIT4",
    "HI_HIT5",
    "HI_HIT6",
    "HI_HIT7",
    "HI_HIT8",
    "HI_HIT9",
    "METAL_AGAINST_METAL1",
    "METAL_AGAINST_METAL2",
    "METAL_IMPACT_WITH_GLASS",
    "OUTHOUSE_SMASH_1",
    "OUTHOUSE_SMASH_2",
    "OUTHOUSE_SMASH_3",
    "OUTHOUSE_SMASH_4",
    "OUTHOUSE_SMASH_5",
    "OUTHOUSE_SMASH_6",
    "OUTHOUSE_SMASH_7",
    "LAND1",
    "LAND2",
    "LAND3",
    nullptr,
};

// Types and volumes alternate behind the flag, so variant k has its type at 1 + 2k and its volume
// at 2 + 2k. The methods below compute these indexes, so the ids must keep this spacing.
const YParamDesc YCollisionSounds::kParams[YCollisionSoundEntry::kValueCount] = {
    {kParamFlag, kOnce, "ONCE", "Only when first hit", 0, 1, 0, -1, -1, nullptr, 0},
    {kParamChoice, kSoundA, "SOUND_A", "Sound type", 0, 49, 0, -1, -1, kTypeNames, 0},
    {kParamFloat, kSoundAVolume, "SOUND_A_VOLUME", "Sound Volume", 0, 1, 1, -1, -1, nullptr, 0},
    {kParamChoice, kSoundB, "SOUND_B", "Sound type", 0, 49, 0, -1, -1, kTypeNames, 0},
    {kParamFloat, kSoundBVolume, "SOUND_B_VOLUME", "Sound Volume", 0, 1, 1, -1, -1, nullptr, 0},
    {kParamChoice, kSoundC, "SOUND_C", "Sound type", 0, 49, 0, -1, -1, kTypeNames, 0},
    {kParamFloat, kSoundCVolume, "SOUND_C_VOLUME", "Sound Volume", 0, 1, 1, -1, -1, nullptr, 0},
};

YCollisionSounds::YCollisionSounds(YSound* sound) : m_sound(sound) { m_entries.step = kEntryStep; }

void YCollisionSounds::Clear()
{
    std::free(m_entries.data);
    m_entries.data = nullptr;
    m_entries.count = 0;
    m_entries.capacity = 0;
    m_chosenEntry = -1;
    m_chosenVariant = -1;
}

void YCollisionSounds::NormalizeName(const char* name, char* out)
{
    StrCopyBounded(out, YCollisionSoundEntry::kNameSize, name ? name : "");
    size_t n = std::strlen(out);
    // Stops at one character, so a name made of digits still has a key: "12" becomes "1", not the
    // empty string.
    while (n > 1 && out[n - 1] >= '0' && out[n - 1] <= '9')
        out[--n] = '\0';
}

int32_t YCollisionSounds::CompareNames(const YCollisionSoundEntry& a, const YCollisionSoundEntry& b)
{
    return CompareNoCase(a.name, b.name);
}

// A linear search, because Load calls it while the table is still unsorted.
int32_t YCollisionSounds::FindEntry(const char* normalised) const
{
    for (int32_t i = 0; i < m_entries.count; ++i)
        if (CompareNoCase(m_entries.data[i].name, normalised) == 0)
            return i;
    return -1;
}

void YCollisionSounds::Load(const std::vector<const char*>& objectNames)
{
    Clear();
    char name[YCollisionSoundEntry::kNameSize];
    for (const char* objectName : objectNames) {
        // Skipped here because NormalizeName would turn null into an empty name, which would then
        // get an entry of its own.
        if (!objectName)
            continue;
        NormalizeName(objectName, name);
        if (FindEntry(name) >= 0)
            continue;
        YCollisionSoundEntry* e = EntryArrayAddN(m_entries, 1);
        std::memcpy(e->name, name, sizeof name);
    }
    // Sorting changes the indexes of the entries. That does no harm here, since Clear has reset
    // the stored choice.
    std::sort(m_entries.data, m_entries.data + m_entries.count,
              [](const YCollisionSoundEntry& a, const YCollisionSoundEntry& b) { return CompareNames(a, b) < 0; });
    const int rows = YCollisionSoundEntry::kValueCount;
    // Defaults go in before the early return below, so the values are defined even without an
    // application object to read from.
    for (int32_t i = 0; i < m_entries.count; ++i)
        YParamDesc::SetDefaults(m_entries.data[i].values, rows, kParams, rows);
    if (!yc)
        return;
    for (int32_t i = 0; i < m_entries.count; ++i) {
        YCollisionSoundEntry& e = m_entries.data[i];
        YParamDesc::Load2(yc->config, kSection, e.name, e.values, rows, kParams, rows);
    }
}

// The tests are negated so that a NaN fails them and gives 0. A type of 3.9 gives 123; 0.5 and 49
// give 0.
int32_t YCollisionSounds::SoundIdOfType(float type)
{
    // Truncation toward zero; the choice rows accept 49, which names no
    // sound and so plays none.
    if (!(type >= 1.0f) || !(type < float(kTypeCount)))
        return 0;
    return kFirstTypeSoundId + int32_t(type);
}

void YCollisionSounds::RegisterSounds()
{
    for (int32_t i = 0; i < m_entries.count; ++i) {
        const float* v = m_entries.data[i].values;
        for (int k = 0; k < kVariantCount; ++k) {
            const float type = v[kSoundA + 2 * k];
            const float volume = v[kSoundAVolume + 2 * k];
            const int32_t id = SoundIdOfType(type);
            // Wider than the test in Choose: a volume of 0.005 is registered though it is not
            // drawn, while a variant that Choose can draw passes here too.
            if (type != 0.0f && volume != 0.0f && id != 0)
                m_sound->RegisterSoundId(id);
        }
    }
}

int32_t YCollisionSounds::Choose(const char* name)
{
    char normalised[YCollisionSoundEntry::kNameSize];
    NormalizeName(name, normalised);
    const int32_t entry = FindEntry(normalised);
    if (entry < 0)
        return -1;
    const float* v = m_entries.data[entry].values;
    int usable[kVariantCount];
    int count = 0;
    for (int k = 0; k < kVariantCount; ++k)
        if (SoundIdOfType(v[kSoundA + 2 * k]) != 0 && v[kSoundAVolume + 2 * k] > kMinUsableVolume)
            usable[count++] = k;
    if (count == 0)
        return -1;
    // The draw is over the usable variants only: with A and C usable the list is 0, 2, and r = 1
    // picks variant 2.
    const int r = (plat::Rand() >> 3) % count;
    m_chosenEntry = entry;
    m_chosenVariant = usable[r];
    return entry;
}

const YCollisionSoundEntry* YCollisionSounds::Entry(int32_t i) const
{
    return (i >= 0 && i < m_entries.count) ? &m_entries.data[i] : nullptr;
}

// Takes the index that the last Choose answered; with another index it would apply that draw to a
// foreign entry. A failed Choose can be passed on as it is, because Entry maps -1 to null and the
// result is 0.
int32_t YCollisionSounds::GetSoundId(int32_t entry) const
{
    const YCollisionSoundEntry* e = Entry(entry);
    if (!e || m_chosenVariant < 0)
        return 0;
    return SoundIdOfType(e->values[kSoundA + 2 * m_chosenVariant]);
}

float YCollisionSounds::GetVolume(int32_t entry) const
{
    const YCollisionSoundEntry* e = Entry(entry);
    if (!e || m_chosenVariant < 0)
        return 0.0f;
    return e->values[kSoundAVolume + 2 * m_chosenVariant];
}

// Needs no earlier Choose, since the flag belongs to the entry and not to a variant.
int32_t YCollisionSounds::IsOnce(int32_t entry) const
{
    const YCollisionSoundEntry* e = Entry(entry);
    return (e && e->values[kOnce] != 0.0f) ? 1 : 0;
}
