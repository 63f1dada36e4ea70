/*
 * Moves a driver's choices and mission results between memory and the driver's configuration
 * store. Load fills the store from the folder and then the fields from the store, bringing indices
 * into range on the way; Save goes the opposite way through StoreFields. Mission records live in
 * section "results" under the mission's name, and ResultKeysFor decides for reader and writer
 * alike which optional keys a mission has. Section and key names therefore have to stay the same
 * in both directions.
 */
#include "race/YPlayerProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/YCatalog.h"
#include "core/YClass.h"
#include "core/YLog.h"
#include "core/YStr.h"
#include "race/YMissionDesc.h"
#include "race/YPlayerRoster.h"
#include "race/YRaceResult.h"
#include "vehicles/YCarDesc.h"

// The order pairs each name with tutor.events[i], and the name becomes part of the stored key, so
// renaming an entry leaves its saved times unread.
const char* const YTutorRecord::kEventNames[kEvents] = {"TE_TURBO",      "TE_TURBO_ROT",   "TE_STABILIZE",
                                                        "TE_AIR_ROT",    "TE_WEAPON_AIM",  "TE_WEAPON_PICK",
                                                        "TE_TURBO_PICK", "TE_HEALTH_PICK", "TE_HANDBRAKE"};

namespace {

constexpr const char* kPlayer = "player";
constexpr int32_t kControlSets = 5;  // 0..5

// Turns NaN and infinities from a stored file into 0, so that they do not spread into later
// arithmetic or comparisons.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

YPlayerProfile::YPlayerProfile(YPlayerRoster* owner) : roster(owner) {}

YPlayerProfile::~YPlayerProfile()
{
    // The store saves itself by its mode as it goes.
    FreeOwnedString(&dir);
    FreeOwnedString(&name);
}

// The old name is freed before the new one is copied, so text must not point into the current
// name. Null becomes an empty string.
void YPlayerProfile::SetName(const char* text)
{
    FreeOwnedString(&name);
    name = StrDup(text ? text : "");
}

// Prepares the store for a folder without touching the profile's fields; unlike Load it goes
// straight to the text files.
void YPlayerProfile::AttachStore(const char* folder)
{
    store.SetWriteBinaryToo(yc ? yc->config.WriteBinaryToo() : 0);
    store.LoadTextDir(folder, 1);
}

int YPlayerProfile::Load()
{
    if (!dir || !*dir)
        return 0;
    store.SetWriteBinaryToo(yc ? yc->config.WriteBinaryToo() : 0);
    // The binary form is tried first. When it cannot be loaded the text files are read instead,
    // with the binary switch forced to 1 whatever the application's configuration says.
    if (!store.LoadBinary(dir)) {
        store.SetWriteBinaryToo(1);
        store.LoadTextDir(dir, 1);
    }
    store.BindSectionToFile("results");

    ai = store.GetInt(kPlayer, "ai", 0) != 0 ? 1 : 0;
    FreeOwnedString(&name);
    name = store.GetStringDup(kPlayer, "name", "");
    networkMode = store.GetInt(kPlayer, "networkMode", 0);
    mode2 = store.GetInt(kPlayer, "mode2", 0);
    // A missing id reads as -1, which makes the roster's LoadProfiles draw a new one for a human
    // driver.
    id = store.GetInt(kPlayer, "id", -1);
    startCamera = store.GetInt(kPlayer, "startCamera", 0);
    startControls = std::clamp(store.GetInt(kPlayer, "startControls", 0), 0, kControlSets);
    // The two split-screen defaults differ, 1 and 2, so new players do not start on the same
    // control set.
    startControlsSplitscreen0 = std::clamp(store.GetInt(kPlayer, "startControlsSplitscreen0", 1), 0, kControlSets);
    startControlsSplitscreen1 = std::clamp(store.GetInt(kPlayer, "startControlsSplitscreen1", 2), 0, kControlSets);
    hudVersion = std::clamp(store.GetInt(kPlayer, "hudVersion", 0), 0, 3);
    curCar = store.GetInt(kPlayer, "curCar", 0);
    curCarVariant = store.GetInt(kPlayer, "curCarVariant", 0);
    const YCatalog* carList = roster ? roster->cars : nullptr;
    if (carList && carList->Count() > 0) {
        // The car is clamped before the variant because the variant's range depends on it. With 12
        // cars a stored 40 becomes 11, and if that car has 3 variants a stored variant 5 becomes
        // 2. A car without variants gives 0.
        curCar = std::clamp(curCar, 0, carList->Count() - 1);
        const int variants = static_cast<const YCarDesc*>(carList->At(curCar))->VariantCount();
        curCarVariant = std::clamp(curCarVariant, 0, std::max(variants - 1, 0));
    } else {
        // Without a catalogue there is no upper bound to apply, so only negative values are
        // corrected.
        curCar = std::max(curCar, 0);
        curCarVariant = std::max(curCarVariant, 0);
    }
    curCampaign = std::clamp(store.GetInt(kPlayer, "curCampaign", 1), 0, 7);
    for (int i = 0; i < kCurMissions; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "%d", i);
        curMission[i] = std::clamp(store.GetInt2(kPlayer, "curMission", key, 0), 0, 9);
    }
    rules.Load(store);
    // The rules read the "mode" key, so this copy has to follow their Load; StoreFields copies the
    // other way before their Save.
    mode = rules.mode;
    tutor.active = store.GetInt("tutor", "active", 1);
    for (int i = 0; i < YTutorRecord::kEvents; ++i) {
        char key[64];
        // Gives keys such as "TE_TURBO.tutorTime". The delay and repeat of an entry are not stored
        // and keep their current values.
        std::snprintf(key, sizeof key, "%s.tutorTime", YTutorRecord::kEventNames[i]);
        tutor.events[i].tutorTime = Finite(store.GetFloat("tutor", key, 0.0f));
        std::snprintf(key, sizeof key, "%s.usageTime", YTutorRecord::kEventNames[i]);
        tutor.events[i].usageTime = Finite(store.GetFloat("tutor", key, 0.0f));
    }
    tutor.counter = 0;
    // Only the name decides the answer: by now the fields are filled even when 0 is returned, and
    // LoadProfiles then discards the profile.
    return name && *name ? 1 : 0;
}

// Besides filling the store this changes the profile itself: rules.mode is overwritten by mode,
// and the tutor's counter goes back to 0.
void YPlayerProfile::StoreFields()
{
    store.SetInt(kPlayer, "ai", ai);
    store.SetString(kPlayer, "name", name ? name : "");
    store.SetInt(kPlayer, "networkMode", networkMode);
    store.SetInt(kPlayer, "mode2", mode2);
    store.SetInt(kPlayer, "id", id);
    store.SetInt(kPlayer, "startCamera", startCamera);
    store.SetInt(kPlayer, "curCar", curCar);
    store.SetInt(kPlayer, "curCarVariant", curCarVariant);
    store.SetInt(kPlayer, "hudVersion", hudVersion);
    store.SetInt(kPlayer, "startControls", startControls);
    store.SetInt(kPlayer, "startControlsSplitscreen0", startControlsSplitscreen0);
    store.SetInt(kPlayer, "startControlsSplitscreen1", startControlsSplitscreen1);
    store.SetInt(kPlayer, "curCampaign", curCampaign);
    for (int i = 0; i < kCurMissions; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "%d", i);
        store.SetInt2(kPlayer, "curMission", key, curMission[i]);
    }
    // "mode" is the rules' key: the field reads the same value.
    rules.mode = mode;
    rules.Save(store);
    store.SetInt("tutor", "active", tutor.active);
    for (int i = 0; i < YTutorRecord::kEvents; ++i) {
        char key[64];
        std::snprintf(key, sizeof key, "%s.tutorTime", YTutorRecord::kEventNames[i]);
        store.SetFloat("tutor", key, tutor.events[i].tutorTime);
        std::snprintf(key, sizeof key, "%s.usageTime", YTutorRecord::kEventNames[i]);
        store.SetFloat("tutor", key, tutor.events[i].usageTime);
    }
    tutor.counter = 0;
}

int YPlayerProfile::Save()
{
    StoreFields();
    // A profile without a folder is not a failure: its fields are in the store, and the answer is
    // 1.
    if (!dir || !store.Directory())
        return 1;
    if (!store.Save()) {
        YLog("roster", "the profile \"%s\" could not be saved in %s", name ? name : "", dir);
        return 0;
    }
    return 1;
}

// When there is no record, out is left untouched. Otherwise it is reset first, so values whose
// keys this mission does not use hold their defaults instead of those of an earlier call.
bool YPlayerProfile::ReadResults(const YMissionDesc& desc, YRaceResult& out)
{
    YConfigHandle h = store.OpenSection2("results", desc.name, 0);
    if (!h)
        return false;
    const YResultKeys k = ResultKeysFor(desc);
    out = YRaceResult{};
    // The id comes from this profile, not from the stored record.
    out.profileId = id;
    out.time = Finite(store.ReadFloatAt(h, "time", 0.0f));
    out.damage = Finite(store.ReadFloatAt(h, "damage", 0.0f));
    out.stPlayed = store.ReadIntAt(h, "stPlayed", 0);
    out.stFinished = store.ReadIntAt(h, "stFinished", 0);
    out.stPassed = store.ReadIntAt(h, "stPassed", 0);
    if (k.checkTimes) {
        const int32_t stored = store.ReadIntAt(h, "chCount", 0);
        if (stored > YRaceResult::kMaxCheckTimes)
            YLog("roster", "profile \"%s\", mission %s: %d checkpoint times, the first %d kept", name ? name : "",
                 desc.name, stored, YRaceResult::kMaxCheckTimes);
        // The count bounds the loop over the fixed array checkTimes, so it must be clamped before
        // use: a stored 450 becomes 400 after the log line above, and -3 becomes 0.
        out.chCount = std::clamp(stored, 0, YRaceResult::kMaxCheckTimes);
        for (int32_t i = 0; i < out.chCount; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "ch%03d", i);
            out.checkTimes[i] = Finite(store.ReadFloatAt(h, key, 0.0f));
        }
    }
    if (k.leftTime)
        out.leftTime = Finite(store.ReadFloatAt(h, "leftTime", 0.0f));
    if (k.lap) {
        out.lapCheck = store.ReadIntAt(h, "lapCheck", 0);
        out.lap = store.ReadIntAt(h, "lap", 0);
        out.check = store.ReadIntAt(h, "check", 0);
        out.bestLap = Finite(store.ReadFloatAt(h, "bestLap", 0.0f));
    }
    if (k.item) {
        out.item = store.ReadIntAt(h, "item", 0);
        out.itemTime = Finite(store.ReadFloatAt(h, "itemTime", 0.0f));
    }
    if (k.points) {
        out.points = store.ReadIntAt(h, "points", 0);
        out.topPoints = store.ReadIntAt(h, "topPoints", 0);
    }
    if (k.destCar)
        out.destCar = store.ReadIntAt(h, "destCar", 0);
    if (k.destStations)
        out.destStations = store.ReadIntAt(h, "destStations", 0);
    return true;
}

// Writes the same keys that ReadResults reads, chosen by the same ResultKeysFor. Floats go out as
// given; non-finite ones are replaced only when read back.
void YPlayerProfile::WriteResults(const YMissionDesc& desc, const YRaceResult& r)
{
    YConfigHandle h = store.OpenSection2("results", desc.name, 1);
    if (!h)
        return;
    const YResultKeys k = ResultKeysFor(desc);
    store.WriteFloatAt(h, "time", r.time);
    store.WriteFloatAt(h, "damage", r.damage);
    store.WriteIntAt(h, "stPlayed", r.stPlayed);
    store.WriteIntAt(h, "stFinished", r.stFinished);
    store.WriteIntAt(h, "stPassed", r.stPassed);
    if (k.checkTimes) {
        // Times that a longer earlier record left beyond n are not erased here; ReadResults
        // ignores them because it stops at chCount.
        const int32_t n = std::clamp(r.chCount, 0, YRaceResult::kMaxCheckTimes);
        store.WriteIntAt(h, "chCount", n);
        for (int32_t i = 0; i < n; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "ch%03d", i);
            store.WriteFloatAt(h, key, r.checkTimes[i]);
        }
    }
    if (k.leftTime)
        store.WriteFloatAt(h, "leftTime", r.leftTime);
    if (k.lap) {
        store.WriteIntAt(h, "lapCheck", r.lapCheck);
        store.WriteIntAt(h, "lap", r.lap);
        store.WriteIntAt(h, "check", r.check);
        store.WriteFloatAt(h, "bestLap", r.bestLap);
    }
    if (k.item) {
        store.WriteIntAt(h, "item", r.item);
        store.WriteFloatAt(h, "itemTime", r.itemTime);
    }
    if (k.points) {
        store.WriteIntAt(h, "points", r.points);
        store.WriteIntAt(h, "topPoints", r.topPoints);
    }
    if (k.destCar)
        store.WriteIntAt(h, "destCar", r.destCar);
    if (k.destStations)
        store.WriteIntAt(h, "destStations", r.destStations);
}
