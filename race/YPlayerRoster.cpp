/*
 * Keeps the list of drivers, the choice of current mission and level, and the two local player
 * slots, and picks the computer opponents. Load reads the small binary roster file, then the
 * profile folders, adds the built-in drivers that are absent and finally binds the local slots;
 * SaveAll writes these back. Slots refer to drivers by id rather than by pointer, so ids of human
 * drivers must be unique and stay outside the built-in range 0 to 19. The catalogues should be set
 * before Load, since the values read are clamped against them. A driver whose folder cannot be
 * made stays usable in memory.
 */
#include "race/YPlayerRoster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/YCatalog.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YLog.h"
#include "core/YPathVars.h"
#include "platform/PlatDirTree.h"
#include "platform/PlatFile.h"
#include "platform/PlatRand.h"
#include "race/YLevelGroup.h"
#include "race/YMissionDesc.h"
#include "race/YRaceHost.h"
#include "vehicles/YCarDesc.h"

namespace {

constexpr const char* kRosterFile = "dat.sv";

// Ignores case; a null on either side counts as different, even when both are null.
bool SameName(const char* a, const char* b) { return a && b && plat::CompareNoCase(a, b) == 0; }

}  // namespace

// Accepts ASCII letters, digits and underscores only. A name that passes holds no separator, dot
// or colon, so appended to the root it stays one folder directly below it; making, loading and
// deleting profile folders depend on this.
bool IsPlainFolderName(const std::string& n)
{
    if (n.empty() || n == "." || n == "..")
        return false;
    for (unsigned char c : n)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

namespace {

// Writes the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
// The shifts work on the unsigned value, so negative numbers keep their bit pattern.
void PutI32(unsigned char* p, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

int32_t GetI32(const unsigned char* p)
{
    // The top byte is made unsigned before its shift, because a value of 128 or more would
    // otherwise be shifted into the sign bit of an int. FF FF FF FF reads back as -1.
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

// The position in the table is the driver's id, so reordering the names would detach them from ids
// already saved. An id out of range gives an empty string, not null.
const char* YPlayerRoster::BuiltInName(int32_t id)
{
    static const char* const kNames[kBuiltInDrivers] = {
        "Dorian", "Lucas",   "Alex",   "Mason", "Anna",    "Justin", "Daniel",  "Stephen", "Marcus", "Ian",
        "Max",    "Jackson", "Morgan", "Sean",  "Spencer", "Carson", "Matthew", "Phillip", "Paula",  "Austin"};
    return id >= 0 && id < kBuiltInDrivers ? kNames[id] : "";
}

YPlayerRoster::~YPlayerRoster()
{
    resultSets.clear();
    profiles.clear();
    FreeOwnedString(&dir);
}

const YCatalogDesc* ProfileListGetClamped(const YCatalog& list, int32_t i)
{
    // An empty list has to leave here, since its upper bound would be -1, below the lower one.
    // With 5 entries, index 9 gives entry 4 and index -2 gives entry 0.
    if (list.Count() == 0)
        return nullptr;
    return list.At(std::clamp(i, 0, list.Count() - 1));
}

// An empty path stays empty; a separator added to it would turn it into the root of the drive.
void EnsureTrailingBackslash(std::string& path)
{
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
}

// Answers null for free play (-1) as for other indices out of range. Loops bounded by MissionCount
// can use the result without a test.
const YMissionDesc* YPlayerRoster::MissionAt(int32_t i) const
{
    if (!missions || i < 0 || i >= missions->Count())
        return nullptr;
    return static_cast<const YMissionDesc*>(missions->At(i));
}

int32_t YPlayerRoster::MissionCount() const { return missions ? missions->Count() : 0; }

// ---------------------------------------------------------------------------
// The roster file

int YPlayerRoster::ReadRosterFile()
{
    if (!dir)
        return 0;
    // The file name is appended directly, so dir must already end in a separator.
    const std::string path = std::string(dir) + kRosterFile;
    FILE* f = plat::OpenFile(path, "rb");
    if (!f)
        return 0;
    unsigned char b[32];
    const size_t got = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    // Each field only when the file holds it whole; the magic is not checked.
    int32_t* const fields[7] = {&curMission, &playType, &splitLayout, &menuFlag, &envDetail, &level, &levelVariant};
    // Field i occupies bytes 4 + 4 * i to 7 + 4 * i. A file of 20 bytes therefore yields the first
    // four fields, up to menuFlag, and the rest keep their values.
    for (size_t i = 0; i < 7; ++i)
        if (got >= 8 + 4 * i)
            *fields[i] = GetI32(b + 4 + 4 * i);
    playType = std::clamp(playType, 0, 2);
    splitLayout = std::clamp(splitLayout, 0, 3);
    envDetail = std::clamp(envDetail, 0, 2);
    // With no missions both bounds are -1, so the roster falls back to free play.
    curMission = std::clamp(curMission, -1, std::max(MissionCount() - 1, -1));
    if (levels && levels->Count() > 0) {
        // The level is settled first, because it selects the group whose variant count limits
        // levelVariant.
        level = std::clamp(level, 0, levels->Count() - 1);
        const int variants = static_cast<const YLevelGroup*>(levels->At(level))->VariantCount();
        levelVariant = std::clamp(levelVariant, 0, std::max(variants - 1, 0));
    } else {
        level = std::max(level, 0);
        levelVariant = std::max(levelVariant, 0);
    }
    return 1;
}

int YPlayerRoster::WriteRosterFile()
{
    if (!dir)
        return 0;
    const std::string path = std::string(dir) + kRosterFile;
    unsigned char b[32];
    PutI32(b, static_cast<int32_t>(kRosterMagic));
    // The order is the file format and must match the list in ReadRosterFile: level, at i = 5,
    // lies at bytes 24 to 27.
    const int32_t fields[7] = {curMission, playType, splitLayout, menuFlag, envDetail, level, levelVariant};
    for (int i = 0; i < 7; ++i)
        PutI32(b + 4 + 4 * i, fields[i]);
    plat::ReplaceFile out;
    FILE* f = out.Open(path, "wb");
    // The tests run from left to right, so Commit is reached only after all 32 bytes were
    // accepted, and the old file is not replaced by a partial one.
    if (!f || std::fwrite(b, 1, sizeof b, f) != sizeof b || !out.Commit()) {
        YLog("roster", "%s: cannot be written; the old file is kept", path.c_str());
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Profiles

std::string YPlayerRoster::ProfileRoot() const
{
    // The root stays empty when there is no application object to ask for the configured path.
    std::string root;
    if (yc) {
        const char* text = yc->config.GetString("path", "sc", "$(dir)\\sc");
        root = pathVars ? pathVars->Expand(text) : text;
    }
    EnsureTrailingBackslash(root);
    return root;
}

// Draws until the number is above 19 and not used in the list: 7 is refused as a built-in id, 20
// is accepted when free. Without a host each call starts from seed 0, so only the search through
// profiles keeps ids apart; a new profile must be in the list before the next draw.
int32_t YPlayerRoster::DrawProfileId()
{
    uint32_t local = 0;
    uint32_t& seed = host ? host->RandomSeed() : local;
    for (;;) {
        const int32_t v = plat::RandStep(seed);
        // Records each number drawn, including those then refused.
        lastRandomId = v;
        if (v > kBuiltInDrivers - 1 && !FindProfileById(v))
            return v;
    }
}

YPlayerProfile* YPlayerRoster::FindProfileById(int32_t id) const
{
    for (const auto& p : profiles)
        if (p->id == id)
            return p.get();
    return nullptr;
}

// Looks the id up afresh each time, so a slot whose driver was deleted gives null instead of a
// stale pointer. The slot is not compared with localCount: an id left in an unused slot can still
// be found.
YPlayerProfile* YPlayerRoster::GetLocalProfile(int32_t slot) const
{
    if (slot < 0 || slot > 1)
        return nullptr;
    return FindProfileById(slotProfileIds[slot]);
}

// The slot becomes current even when it has no profile; curStartControls then keeps its previous
// value.
YPlayerProfile* YPlayerRoster::SelectSlot(int32_t slot)
{
    curSlot = slot;
    YPlayerProfile* p = GetLocalProfile(slot);
    if (p)
        curStartControls = p->startControls;
    return p;
}

int YPlayerRoster::MakeDirectory(YPlayerProfile& profile)
{
    if (!dir) {
        // Nothing is written without a data folder; the profile lives on.
        return 0;
    }
    const std::string root = ProfileRoot();
    // The root may not exist yet at a first start and must be there before a folder can be made in
    // it.
    if (!plat::DirExists(root) && !plat::MakeDir(root)) {
        YLog("roster", "the profile root %s cannot be made; \"%s\" stays unsaved", root.c_str(),
             profile.name ? profile.name : "");
        return 0;
    }
    if (!plat::IsRealDir(root)) {
        YLog("roster", "the profile root %s is not a folder; \"%s\" stays unsaved", root.c_str(),
             profile.name ? profile.name : "");
        return 0;
    }
    const std::string leaf = FreeFolderLeaf(profile, profile.name);
    if (!IsPlainFolderName(leaf))
        return 0;
    const std::string path = root + leaf;
    if (!plat::MakeDir(path)) {
        YLog("roster", "the folder %s cannot be made; \"%s\" stays unsaved", path.c_str(),
             profile.name ? profile.name : "");
        return 0;
    }
    // The folder is recorded only once it exists, and before AttachStore, which is given the
    // stored copy.
    FreeOwnedString(&profile.dir);
    profile.dir = StrDup(path.c_str());
    profile.AttachStore(profile.dir);
    return 1;
}

// Clearing the list destroys the profiles in it, so pointers obtained earlier become invalid. An
// unreadable root leaves the list empty, and Load then fills in the built-in drivers.
void YPlayerRoster::LoadProfiles()
{
    profiles.clear();
    const std::string root = ProfileRoot();
    std::vector<plat::DirEntry> entries;
    if (!plat::IsRealDir(root) || !plat::ListDir(root, entries))
        return;
    for (const plat::DirEntry& e : entries) {
        if (!e.isDir || e.name.empty() || e.name[0] == '.')
            continue;
        const std::string path = root + e.name;
        if (!IsPlainFolderName(e.name) || !plat::IsRealDir(path)) {
            YLog("roster", "%s: not a profile folder of ours; skipped", path.c_str());
            continue;
        }
        auto p = std::make_unique<YPlayerProfile>(this);
        p->dir = StrDup(path.c_str());
        if (!p->Load()) {
            // Left on disk as it is: nothing of it may be written back.
            p->store.SetStorageMode(kConfigStoreNothing);
            YLog("roster", "%s: no profile store with a name; skipped, left on disk", path.c_str());
            continue;
        }
        // A human driver may hold neither a built-in id nor one already in the list. The profile
        // itself is not in the list yet, so the search cannot find it and mistake it for a
        // duplicate; when two folders carry the same id, the first one listed keeps it.
        if (!p->ai && (p->id <= kBuiltInDrivers - 1 || FindProfileById(p->id))) {
            const int32_t old = p->id;
            p->id = DrawProfileId();
            YLog("roster", "profile \"%s\": id %d missing or taken; now %d", p->name, old, p->id);
        }
        profiles.push_back(std::move(p));
    }
}

int YPlayerRoster::Load()
{
    if (!dir)
        return 0;
    // Each stage needs the one before it: the built-in drivers are added only where the loaded
    // profiles lack them, and the slots are bound when the list is complete.
    ReadRosterFile();
    LoadProfiles();
    for (int32_t i = 0; i < kBuiltInDrivers; ++i) {
        bool have = false;
        for (const auto& p : profiles)
            if (SameName(p->name, BuiltInName(i)))
                have = true;
        // A built-in renamed keeps its id: no second profile of that id.
        if (have || FindProfileById(i))
            continue;
        auto p = std::make_unique<YPlayerProfile>(this);
        p->SetName(BuiltInName(i));
        p->ai = 1;
        p->id = i;
        // The result is not tested: without a folder the driver still takes part, and SaveAll
        // tries again.
        MakeDirectory(*p);
        profiles.push_back(std::move(p));
    }
    LoadAllResults();
    BindLocalPlayers();
    return 1;
}

// Fills the slots first with the drivers named in the configuration, then with human drivers in
// list order. Slots are filled without gaps: if the first configured name matches nobody, the
// second one's driver goes to slot 0.
void YPlayerRoster::BindLocalPlayers()
{
    int32_t bound = 0;
    auto isBound = [&](int32_t id) {
        for (int32_t s = 0; s < bound; ++s)
            if (slotProfileIds[s] == id)
                return true;
        return false;
    };
    for (int k = 1; k <= 2 && bound < 2; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "Player %d", k);
        std::string wanted = key;
        if (yc)
            wanted = yc->config.GetString("game", key, key);
        for (const auto& p : profiles) {
            if (bound >= 2)
                break;
            if (!SameName(p->name, wanted.c_str()))
                continue;
            if (!p->ai && isBound(p->id))
                continue;
            slotProfileIds[bound++] = p->id;
        }
    }
    for (const auto& p : profiles) {
        if (bound >= 2)
            break;
        if (!p->ai && !isBound(p->id))
            slotProfileIds[bound++] = p->id;
    }
    localCount = bound;
    // Reduces the count to one local player, or creates one when no slot was filled. A second id
    // bound above stays in its slot, outside the count.
    EnsureLocalPlayers(1);
    curSlot = 0;
}

// Sets the count to exactly n after limiting it to 0..2, so it shrinks as well as grows. Missing
// players are taken from human profiles not yet in a counted slot, and created when there are none
// left.
void YPlayerRoster::EnsureLocalPlayers(int32_t n)
{
    n = std::clamp(n, 0, 2);
    size_t scan = 0;
    int32_t number = 1;
    while (localCount < n) {
        YPlayerProfile* chosen = nullptr;
        for (; scan < profiles.size() && !chosen; ++scan) {
            YPlayerProfile* p = profiles[scan].get();
            bool bound = false;
            for (int32_t s = 0; s < localCount; ++s)
                bound = bound || slotProfileIds[s] == p->id;
            if (!p->ai && !bound)
                chosen = p;
        }
        if (!chosen) {
            char name[32];
            // Finds the lowest free number. Names of all profiles count, regardless of case, so
            // with "player 1" present the new one is "Player 2".
            for (;; ++number) {
                std::snprintf(name, sizeof name, "Player %d", number);
                bool used = false;
                for (const auto& p : profiles)
                    used = used || SameName(p->name, name);
                if (!used)
                    break;
            }
            const int32_t index = CreateProfile(name);
            chosen = profiles[static_cast<size_t>(index)].get();
            // No further candidate is left once a profile had to be created, so the next round
            // goes straight to creating another.
            scan = profiles.size();
        }
        slotProfileIds[localCount++] = chosen->id;
    }
    localCount = n;
    // Keeps the current slot inside the new count: slot 1 becomes 0 when only one player remains.
    if (curSlot > n - 1)
        curSlot = std::max(n - 1, 0);
}

// The name must be set before MakeDirectory, which derives the folder from it. A folder that
// cannot be made does not prevent creation; the answer is the new profile's index, valid until the
// list changes.
int32_t YPlayerRoster::CreateProfile(const char* name)
{
    auto p = std::make_unique<YPlayerProfile>(this);
    p->SetName(name);
    p->ai = 0;
    p->id = DrawProfileId();
    MakeDirectory(*p);
    profiles.push_back(std::move(p));
    return static_cast<int32_t>(profiles.size()) - 1;
}

// Finds the profile by its address, so null or a pointer not in the list answers 0. After an
// answer of 1 the caller's pointer is invalid; after 0 a listed profile is still there.
int YPlayerRoster::DeleteProfile(YPlayerProfile* profile)
{
    auto it = std::find_if(profiles.begin(), profiles.end(), [profile](const auto& p) { return p.get() == profile; });
    if (it == profiles.end())
        return 0;
    if (profile->dir) {
        const std::string root = ProfileRoot();
        const char* leaf = std::strrchr(profile->dir, '\\');
        const std::string name = leaf ? leaf + 1 : "";
        // Only a folder of ours directly under the root is removed.
        if (!IsPlainFolderName(name) || std::string(profile->dir) != root + name) {
            YLog("roster", "%s: not a profile folder under %s; kept", profile->dir, root.c_str());
            return 0;
        }
        std::string error;
        // A folder that no longer exists is not an obstacle, and the profile is still taken off
        // the list. When removal fails the profile stays, so that memory and disk do not disagree
        // about it.
        if (plat::IsRealDir(profile->dir) && !plat::RemoveDirTree(profile->dir, error)) {
            YLog("roster", "the profile \"%s\" stays: %s", profile->name ? profile->name : "", error.c_str());
            return 0;
        }
    }
    // Its folder is gone: nothing of it is written again.
    profile->store.SetStorageMode(kConfigStoreNothing);
    profiles.erase(it);
    return 1;
}

int YPlayerRoster::SaveAll()
{
    if (!dir)
        return 0;
    WriteAllResults();
    int ok = WriteRosterFile();
    for (const auto& p : profiles) {
        if (!p->dir)
            MakeDirectory(*p);  // tried again at every save
        // Combining the answers instead of returning at once lets the remaining profiles be saved
        // after one fails. A profile still without a folder answers 1 and does not spoil the
        // total.
        ok &= p->Save();
    }
    for (int32_t i = 0; i < localCount && i < 2; ++i) {
        const YPlayerProfile* p = GetLocalProfile(i);
        if (p && yc) {
            char key[16];
            // These are the keys BindLocalPlayers reads, so a player renamed since the last start
            // is found again under the new name.
            std::snprintf(key, sizeof key, "Player %d", i + 1);
            yc->config.SetString("game", key, p->name ? p->name : "");
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Availability and opponents

int YPlayerRoster::IsCarAvailable(int32_t, int32_t) const
{
    // Car and variant do not enter into the answer: during a mission every car is available, and
    // in free play all are as soon as the first player has one mission that is not locked.
    if (curMission >= 0)
        return 1;
    const YPlayerProfile* p = GetLocalProfile(0);
    if (!p)
        return 0;
    // The catalogue may hold more missions than there are states: of 120 missions only the first
    // 100 are looked at.
    const int32_t n = std::min(MissionCount(), static_cast<int32_t>(YPlayerProfile::kMissionStates));
    for (int32_t m = 0; m < n; ++m)
        if (p->missionState[m] != 0)
            return 1;
    return 0;
}

// In a mission its own list decides. In free play some mission not locked for the first player
// must list the level variant, and the arena and jump modes add a further condition.
int YPlayerRoster::IsLevelAvailable(int32_t lv, int32_t variant) const
{
    if (curMission >= 0) {
        const YMissionDesc* m = MissionAt(curMission);
        return m && IsLevelInList(*m, lv, variant) ? 1 : 0;
    }
    const YPlayerProfile* p = GetLocalProfile(0);
    if (!p)
        return 0;
    const int32_t n = std::min(MissionCount(), static_cast<int32_t>(YPlayerProfile::kMissionStates));
    bool open = false;
    for (int32_t m = 0; m < n && !open; ++m)
        open = p->missionState[m] != 0 && IsLevelInList(*MissionAt(m), lv, variant);
    if (!open)
        return 0;
    // Some arena mission must list the level too, locked or not. If its list is "4:2", arena mode
    // accepts level index 3 only as variant index 1, while jump mode accepts the level for any
    // variant that passed the test above.
    if (rules.mode == kModeArena || rules.mode == kModeJump) {
        for (int32_t m = 0; m < MissionCount(); ++m) {
            const YMissionDesc* d = MissionAt(m);
            if (d->IntValue(kMisGameMode) != kModeArena)
                continue;
            if (rules.mode == kModeArena && IsLevelInList(*d, lv, variant))
                return 1;
            if (rules.mode == kModeJump)
                for (int32_t v = 0; v < 3; ++v)
                    if (IsLevelInList(*d, lv, v))
                        return 1;
        }
        return 0;
    }
    return 1;
}

// Sets the number of opponents, then draws a driver and a car for each, preferring cars that
// fewest participants drive. In free play the opponent count comes from currentMission.
void YPlayerRoster::ChooseAiOpponents()
{
    const YMissionDesc* mission = curMission >= 0 ? MissionAt(curMission) : currentMission;
    int32_t n = mission ? mission->IntValue(kMisNumAiPlayers) : 0;
    // At most two opponents join in split screen and three otherwise; a negative setting gives
    // none.
    n = std::clamp(n, 0, playType == 1 ? 2 : 3);
    if (mission && mission->IntValue(kMisGameMode) == kModeArena && localCount >= 2)
        n = 0;
    aiCount = n;
    struct Candidate {
        int32_t car, variant, uses;
    };
    std::vector<Candidate> candidates;  // sized to the catalogue
    const int32_t carCount = cars ? cars->Count() : 0;
    for (int32_t c = 0; c < carCount; ++c) {
        // A car that reports no variants still counts as having one, so it can be drawn as variant
        // 0.
        const int variants = std::max(static_cast<const YCarDesc*>(cars->At(c))->VariantCount(), 1);
        for (int32_t v = 0; v < variants; ++v)
            if (IsCarAvailable(c, v))
                candidates.push_back({c, v, 0});
    }
    // The local players' cars start with a use, so the opponents turn to other cars first. With
    // cars A and B and one player in A, the first opponent gets B; both then stand at one use, and
    // the second may get either.
    for (int32_t s = 0; s < localCount; ++s)
        if (const YPlayerProfile* p = GetLocalProfile(s))
            for (Candidate& k : candidates)
                if (k.car == p->curCar && k.variant == p->curCarVariant)
                    ++k.uses;
    if (candidates.empty()) {
        std::fill(std::begin(aiCars), std::end(aiCars), 0);
        std::fill(std::begin(aiVariants), std::end(aiVariants), 0);
        return;
    }
    const int32_t count = static_cast<int32_t>(candidates.size());
    for (int32_t i = 0; i < aiCount; ++i) {
        int32_t id = 0;
        // The limit of 200 draws guarantees an end. If each draw were a repeat, the last id would
        // stand.
        for (int draw = 0; draw < 200; ++draw) {
            id = plat::Rand() % kBuiltInDrivers;
            bool repeat = false;
            for (int32_t j = 0; j < i; ++j)
                repeat = repeat || aiDriverIds[j] == id;
            if (!repeat)
                break;
        }
        aiDriverIds[i] = id;
        // Worked out again for each opponent, because the previous pick has raised a use count.
        int32_t least = 1000;
        for (const Candidate& k : candidates)
            least = std::min(least, k.uses);
        int32_t pick = -1;
        for (int draw = 0; draw < 200 && pick < 0; ++draw) {
            const int32_t c = plat::Rand() % count;
            if (candidates[static_cast<size_t>(c)].uses == least)
                pick = c;
        }
        // If the bounded search misses every least-used car, any candidate will do, so pick is a
        // valid index from here on.
        if (pick < 0)
            pick = plat::Rand() % count;
        Candidate& k = candidates[static_cast<size_t>(pick)];
        ++k.uses;
        aiCars[i] = k.car;
        aiVariants[i] = k.variant;
    }
}

// Chooses without chance: the opponents are built-in drivers 0, 1 and 2, all in the first local
// player's car. Unlike ChooseAiOpponents it does not consult availability.
void YPlayerRoster::ChooseQuickOpponents(const YMissionDesc& mission, const YCatalog& carList)
{
    int32_t n = mission.IntValue(kMisNumAiPlayers);
    n = std::min(n, playType == 1 ? 2 : 3);
    if (mission.IntValue(kMisGameMode) == kModeArena && localCount >= 2)
        n = 0;
    aiCount = std::max(n, 0);
    const YPlayerProfile* first = GetLocalProfile(0);
    const int32_t car = first ? first->curCar : 0;
    int32_t variants = 0;
    if (carList.Count() > 0)
        variants = static_cast<const YCarDesc*>(carList.At(std::clamp(car, 0, carList.Count() - 1)))->VariantCount();
    for (int32_t k = 0; k < aiCount; ++k) {
        aiDriverIds[k] = k;
        aiCars[k] = car;
        // Starts from variant 1 and wraps round: with 3 variants the opponents get 1, 2 and 0. The
        // test avoids a division by zero when the catalogue is empty or the car has no variants.
        aiVariants[k] = variants > 0 ? (k + 1) % variants : 0;
    }
}
