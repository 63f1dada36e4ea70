/*
 * Keeps race results per mission, level and variant, and derives from them which missions each
 * profile has passed or may enter. Results are read from the profiles into shared result sets and
 * ranked, and can be written back from there. The progress pass reads only these sets, so results
 * must be loaded before it for stored ones to count. The list and text methods then report the
 * states as that pass left them.
 */
#include "race/YPlayerRoster.h"

#include <algorithm>
#include <string>

#include "core/YLog.h"
#include "race/YMissionDesc.h"

namespace {

constexpr int32_t kLevels = 8;
constexpr int32_t kVariants = 3;
constexpr int32_t kGroups = 8;
constexpr int32_t kGroupSize = 10;

}  // namespace

// The roster owns the set. Sets are held by unique_ptr, so the returned pointer stays good when
// resultSets grows.
YResultSet* YPlayerRoster::FindOrAddResultSet(int32_t mission, int32_t lv, int32_t variant)
{
    for (const auto& s : resultSets)
        if (s->mission == mission && s->level == lv && s->variant == variant)
            return s.get();
    auto s = std::make_unique<YResultSet>();
    s->mission = mission;
    s->level = lv;
    s->variant = variant;
    resultSets.push_back(std::move(s));
    return resultSets.back().get();
}

void YPlayerRoster::LoadAllResults()
{
    for (int32_t m = 0; m < MissionCount(); ++m) {
        const YMissionDesc* desc = MissionAt(m);
        for (int32_t l = 0; l < kLevels; ++l)
            for (int32_t v = 0; v < kVariants; ++v) {
                if (!IsLevelInList(*desc, l, v))
                    continue;
                YResultSet* set = FindOrAddResultSet(m, l, v);
                for (const auto& p : profiles) {
                    YRaceResult r;
                    // A record already in the set wins over the stored one, so loading again adds
                    // no duplicates.
                    if (set->Find(p->id) || !p->ReadResults(*desc, r))
                        continue;
                    set->records.push_back(r);
                }
                // Ranks once, after all profiles have added their records.
                set->Rank(desc);
            }
    }
}

void YPlayerRoster::WriteAllResults()
{
    for (const auto& s : resultSets) {
        const YMissionDesc* desc = MissionAt(s->mission);
        if (!desc)
            continue;
        // Records whose profile is no longer in the roster are passed over.
        for (const YRaceResult& r : s->records)
            if (YPlayerProfile* p = FindProfileById(r.profileId))
                p->WriteResults(*desc, r);
    }
}

// Rebuilds each profile's states from nothing: 0 is locked, 1 open, 2 passed, 3 tried but not
// passed. Results are judged first and unlocking follows, because only a 2 opens other missions.
void YPlayerRoster::UpdateMissionProgress()
{
    const int32_t n = MissionCount();
    // The flag limits this message to one time, however often progress is updated.
    if (n > YPlayerProfile::kMissionStates && !loggedStateLimit) {
        YLog("roster", "%d missions: those from %d on have no state and stay locked", n,
             YPlayerProfile::kMissionStates);
        loggedStateLimit = true;
    }
    for (const auto& p : profiles) {
        int32_t* st = p->missionState;
        std::fill(st, st + YPlayerProfile::kMissionStates, 0);
        // The first three missions are open even to a profile without results.
        st[0] = st[1] = st[2] = 1;
        for (int32_t m = 0; m < std::min(n, static_cast<int32_t>(YPlayerProfile::kMissionStates)); ++m) {
            const YMissionDesc* desc = MissionAt(m);
            bool any = false, passed = false;
            for (int32_t l = 0; l < kLevels; ++l)
                for (int32_t v = 0; v < kVariants; ++v) {
                    if (!IsLevelInList(*desc, l, v))
                        continue;
                    YResultSet* set = FindOrAddResultSet(m, l, v);
                    if (const YRaceResult* r = set->Find(p->id)) {
                        any = true;
                        passed = passed || ResultPasses(*r, *desc);
                    }
                }
            // One passing result at any level and variant is enough for 2. Without a record the
            // state stays as it was set above.
            if (any)
                st[m] = passed ? 2 : 3;
        }
        for (int32_t g = 0; g < kGroups; ++g) {
            const int32_t k = g * kGroupSize;
            // Passing one of the first 8 places of a group opens the next two places and one in
            // the following group. Passing mission 13 (k = 10, i = 3) opens 14, 15 and 21.
            // Stopping at 8 keeps i + 2 inside the group.
            for (int32_t i = 0; i < 8; ++i) {
                if (st[k + i] != 2)
                    continue;
                for (int32_t j : {k + i + 1, k + i + 2})
                    if (st[j] == 0)
                        st[j] = 1;
                // The last group, at 70, has no group after it.
                if (k < 70 && st[k + 10 + i / 2] == 0)
                    st[k + 10 + i / 2] = 1;
            }
        }
    }
}

namespace {

// A profile's passed missions, and those open to it (open, or tried and failed).
void SplitMissionStates(const YPlayerProfile& p, int32_t missions, std::vector<int32_t>& passed,
                        std::vector<int32_t>& open)
{
    // The count must not exceed kMissionStates; both callers cap it. Locked missions go into
    // neither list.
    for (int32_t m = 0; m < missions; ++m) {
        if (p.missionState[m] == 2)
            passed.push_back(m);
        else if (p.missionState[m] == 1 || p.missionState[m] == 3)
            open.push_back(m);
    }
}

std::string JoinedOrDash(const std::vector<int32_t>& list)
{
    std::string out;
    for (int32_t m : list)
        out += (out.empty() ? "" : ",") + std::to_string(m);
    return out.empty() ? "-" : out;
}

}  // namespace

// Returns false only for an unknown id. The lists are appended to, not cleared first.
bool YPlayerRoster::MissionLists(int32_t profileId, std::vector<int32_t>& passed, std::vector<int32_t>& open) const
{
    const YPlayerProfile* p = FindProfileById(profileId);
    if (!p)
        return false;
    SplitMissionStates(*p, std::min(MissionCount(), static_cast<int32_t>(YPlayerProfile::kMissionStates)), passed,
                       open);
    return true;
}

// Gives one line per profile, such as: profile 2 "Fox": passed 0,1; open 2,3,10. LogMissionStates
// depends on the newline that ends each of them.
std::string YPlayerRoster::MissionStatesText(bool humansOnly) const
{
    std::string out;
    const int32_t n = std::min(MissionCount(), static_cast<int32_t>(YPlayerProfile::kMissionStates));
    for (const auto& p : profiles) {
        if (humansOnly && p->ai)
            continue;
        std::vector<int32_t> passed, open;
        SplitMissionStates(*p, n, passed, open);
        out += "profile " + std::to_string(p->id) + " \"" + (p->name ? p->name : "") + "\": passed " +
               JoinedOrDash(passed) + "; open " + JoinedOrDash(open) + "\n";
    }
    return out;
}

void YPlayerRoster::LogMissionStates(bool humansOnly) const
{
    const std::string text = MissionStatesText(humansOnly);
    size_t from = 0;
    while (from < text.size()) {
        // The text ends with a newline, so find succeeds on each pass. Without it, npos + 1 would
        // wrap to 0 and the loop would start over.
        const size_t end = text.find('\n', from);
        // Passed as an argument rather than as the format, since a profile name may contain a
        // percent sign.
        YLog("missions", "%s", text.substr(from, end - from).c_str());
        from = end + 1;
    }
}
