/*
 * Turns command-line tokens into a running race in separate stages. Parsing removes each option it
 * understands from the token array and stores 1-based choices; set-up checks these against the
 * session's catalogues, fills in what was not given and writes 0-based indices to the roster.
 * Running then builds the race state on that session, copies the remaining options into it and
 * enters its loop. Set-up must succeed before the race is run, because running does no checks of
 * its own. Applying options and starting the fake clock are separate steps so that a race reached
 * through the menus can use them too.
 */
#include "race/YQuickRace.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/YStr.h"
#include "platform/PlatRand.h"
#include "platform/PlatTime.h"
#include "race/YLevelGroup.h"
#include "race/YMissionDesc.h"
#include "race/YRaceHost.h"
#include "race/YRaceRulesBinding.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"

namespace {

// Accepts the text when strtoll consumes it to its end and the value lies in lo..hi. "12x" fails
// because the end pointer stops at 'x'; null and empty text fail before the conversion. On failure
// `out` keeps its old value.
bool ParseNumber(const char* text, long long lo, long long hi, long long& out)
{
    if (!text || !*text)
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno || *end || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Tells a number from the next option by form, with bounds far wider than any option's range.
// "-race 0" therefore reaches the strict range check and is reported, instead of the 0 being left
// behind as a stray token.
bool IsNumber(const char* text)
{
    long long v;
    return ParseNumber(text, -(1LL << 62), 1LL << 62, v);
}

// Closes the gap by shifting the later tokens down n places. The loop also copies the entry at
// index *count, so the array needs a readable entry after the last token, as argv has with its
// null.
void RemoveTokens(char** tokens, int* count, int at, int n)
{
    for (int i = at; i + n <= *count; ++i)
        tokens[i] = tokens[i + n];
    *count -= n;
}

// The value after option `name`, taken out with it; null when absent.
// `missing` is set when the option is there without a value.
bool TakeValue(char** tokens, int* count, const char* name, long long lo, long long hi, long long& out, bool& present,
               std::string& error)
{
    present = false;
    for (int i = 0; i < *count; ++i) {
        if (CompareNoCase(tokens[i], name) != 0)
            continue;
        present = true;
        const char* v = i + 1 < *count ? tokens[i + 1] : nullptr;
        // The value may be null here, when the option is the last token; ParseNumber refuses it
        // and the message then shows an empty value. The tokens are left in place on failure.
        if (!ParseNumber(v, lo, hi, out)) {
            error = std::string(name) + ": bad number \"" + (v ? v : "") + "\"";
            return false;
        }
        // Takes out the first occurrence and stops, so a repeated option stays among the tokens.
        RemoveTokens(tokens, count, i, 2);
        return true;
    }
    return true;
}

const YMissionDesc* Mission(const YRaceSession& session, int i)
{
    // The mission catalogue holds mission descriptors only.
    return static_cast<const YMissionDesc*>(session.missions.At(i));
}

const YLevelGroup* Level(const YRaceSession& session, int i)
{
    // The level catalogue holds level groups only.
    return static_cast<const YLevelGroup*>(session.levels.At(i));
}

// The first (level, variant) the mission allows, 0-based; false for none.
bool FirstAllowedPair(const YRaceSession& session, const YMissionDesc& m, int& level, int& variant)
{
    for (int l = 0; l < session.levels.Count(); ++l)
        for (int v = 0; v < Level(session, l)->VariantCount(); ++v)
            if (IsLevelInList(m, l, v)) {
                level = l;
                variant = v;
                return true;
            }
    return false;
}

}  // namespace

// Each option found is removed before the next is searched for, so the order on the command line
// does not matter. On failure the tokens may already be shortened and `out` partly filled; use
// neither as a complete result.
bool ParseQuickRaceOptions(char** tokens, int* count, YQuickRaceOptions& out, std::string& error)
{
    out = YQuickRaceOptions{};
    for (int i = 0; i < *count; ++i) {
        if (CompareNoCase(tokens[i], "-race") != 0)
            continue;
        out.race = true;
        int n = 0;
        int32_t* slots[3] = {&out.level, &out.variant, &out.car};
        // Numbers fill level, variant and car in that order until a token is not a number. "-race
        // 3 2 -split 1" stops at "-split" with n = 2, so level is 3, variant 2, car stays 0, and
        // three tokens are removed.
        while (n < 3 && i + 1 + n < *count && IsNumber(tokens[i + 1 + n])) {
            long long v = 0;
            if (!ParseNumber(tokens[i + 1 + n], 1, 1000000, v)) {
                error = std::string("-race: bad number \"") + tokens[i + 1 + n] + "\"";
                return false;
            }
            *slots[n] = static_cast<int32_t>(v);
            ++n;
        }
        out.numbers = n;
        RemoveTokens(tokens, count, i, 1 + n);
        break;
    }
    long long v = 0;
    bool present = false;
    if (!TakeValue(tokens, count, "-mission", 1, 1000000, v, present, error))
        return false;
    if (present)
        out.mission = static_cast<int32_t>(v);
    if (!TakeValue(tokens, count, "-split", 0, 3, v, present, error))
        return false;
    if (present)
        out.split = static_cast<int32_t>(v);
    if (!TakeValue(tokens, count, "-fakeclock", 1, 1000000, v, present, error))
        return false;
    if (present)
        out.fakeClockMs = static_cast<uint32_t>(v);
    if (!TakeValue(tokens, count, "-seed", 0, 0xFFFFFFFFLL, v, present, error))
        return false;
    if (present) {
        // A separate flag is needed because 0 is a valid seed.
        out.haveSeed = true;
        out.seed = static_cast<uint32_t>(v);
    }
    if (!TakeValue(tokens, count, "-quitafter", 1, 1LL << 40, v, present, error))
        return false;
    if (present)
        out.quitAfter = v;
    // "-autopilot [SECONDS]": the number is optional.
    for (int i = 0; i < *count; ++i) {
        if (CompareNoCase(tokens[i], "-autopilot") != 0)
            continue;
        // Zero already means on, from the start; the default of -1 means off.
        out.autopilot = 0.0f;
        int n = 1;
        if (i + 1 < *count && IsNumber(tokens[i + 1])) {
            if (!ParseNumber(tokens[i + 1], 0, 100000, v)) {
                error = std::string("-autopilot: bad number \"") + tokens[i + 1] + "\"";
                return false;
            }
            out.autopilot = static_cast<float>(v);
            n = 2;
        }
        RemoveTokens(tokens, count, i, n);
        break;
    }
    for (int i = 0; i < *count; ++i) {
        if (CompareNoCase(tokens[i], "-results") != 0)
            continue;
        if (i + 1 >= *count || !tokens[i + 1][0]) {
            error = "-results: no file";
            return false;
        }
        out.resultsFile = tokens[i + 1];
        RemoveTokens(tokens, count, i, 2);
        break;
    }
    // "-shot FILE@STEP", any number of them: a value whose text after its
    // last '@' is not all digits names a plain end-of-run screenshot.
    for (int i = 0; i < *count;) {
        const char* at =
            i + 1 < *count && CompareNoCase(tokens[i], "-shot") == 0 ? std::strrchr(tokens[i + 1], '@') : nullptr;
        // No '@', nothing after it, or a non-digit there means this is not a step shot, and both
        // tokens stay for another reader.
        if (!at || !at[1] || std::strspn(at + 1, "0123456789") != std::strlen(at + 1)) {
            ++i;
            continue;
        }
        YRaceShot shot;
        shot.file.assign(tokens[i + 1], size_t(at - tokens[i + 1]));
        if (shot.file.empty()) {
            error = std::string("-shot: no file before \"") + at + "\"";
            return false;
        }
        if (!ParseNumber(at + 1, 1, 1LL << 40, v)) {
            error = std::string("-shot: bad step \"") + (at + 1) + "\"";
            return false;
        }
        shot.step = v;
        out.shots.push_back(shot);
        // i is not advanced, since the tokens after the removed pair have moved down to this
        // index.
        RemoveTokens(tokens, count, i, 2);
    }
    // Shots for the same step keep their command-line order.
    std::stable_sort(out.shots.begin(), out.shots.end(),
                     [](const YRaceShot& a, const YRaceShot& b) { return a.step < b.step; });
    return true;
}

// Every check comes before the first write to the roster, so a false return leaves the session's
// roster as it was.
bool SetupQuickRace(YRaceSession& session, const YQuickRaceOptions& o, std::string& error)
{
    const int levels = session.levels.Count(), missions = session.missions.Count(), cars = session.cars.Count();
    if (o.level > levels) {
        error = "-race: no level " + std::to_string(o.level) + " (there are " + std::to_string(levels) + ")";
        return false;
    }
    if (o.level > 0 && Level(session, o.level - 1)->VariantCount() == 0) {
        error = "-race: level " + std::to_string(o.level) + " has no variants";
        return false;
    }
    // The level was checked against the catalogue above, so indexing it here is in range.
    if (o.level > 0 && o.variant > Level(session, o.level - 1)->VariantCount()) {
        error = "-race: level " + std::to_string(o.level) + " has no variant " + std::to_string(o.variant);
        return false;
    }
    if (o.car > cars) {
        error = "-race: no car " + std::to_string(o.car) + " (there are " + std::to_string(cars) + ")";
        return false;
    }
    if (o.mission > missions) {
        error = "-mission: no mission " + std::to_string(o.mission) + " (there are " + std::to_string(missions) + ")";
        return false;
    }
    // From here on indices are 0-based and -1 means not chosen. A level given without a variant
    // takes its first one.
    int level = o.level > 0 ? o.level - 1 : -1;
    int variant = o.variant > 0 ? o.variant - 1 : 0;
    int mission = -1;
    if (o.mission > 0) {
        mission = o.mission - 1;
        // A given mission without a level takes the first pair it allows; with a level, the pair
        // is tested further down.
        if (level < 0 && !FirstAllowedPair(session, *Mission(session, mission), level, variant)) {
            error = "-mission: mission " + std::to_string(o.mission) + " allows no level";
            return false;
        }
    } else if (level >= 0) {
        // Level without mission: the first mission in catalogue order that allows the pair wins,
        // whatever its game mode.
        for (int i = 0; i < missions && mission < 0; ++i)
            if (IsLevelInList(*Mission(session, i), level, variant))
                mission = i;
    } else {
        // Neither was given. FirstAllowedPair writes level and variant when it succeeds, which is
        // also when the mission is set and the loop ends.
        for (int i = 0; i < missions && mission < 0; ++i)
            if (Mission(session, i)->IntValue(kMisGameMode) == kModeLap &&
                FirstAllowedPair(session, *Mission(session, i), level, variant))
                mission = i;
        if (mission < 0) {
            error = "-race: no lap mission allows a level";
            return false;
        }
    }
    // Catches both a level no mission allows and a given mission that refuses the given level. The
    // negative test comes first so that Mission is not called with -1.
    if (mission < 0 || !IsLevelInList(*Mission(session, mission), level, variant)) {
        error =
            "-race: no mission allows level " + std::to_string(level + 1) + " variant " + std::to_string(variant + 1);
        if (mission >= 0)
            error = "-mission: mission " + std::to_string(mission + 1) + " does not allow level " +
                    std::to_string(level + 1) + " variant " + std::to_string(variant + 1);
        return false;
    }
    YPlayerRoster& r = session.roster;
    r.curMission = mission;
    r.level = level;
    r.levelVariant = variant;
    r.aiCount = 0;
    if (o.split >= 0) {
        r.playType = 1;
        r.splitLayout = o.split;
        r.EnsureLocalPlayers(2);
    } else {
        r.playType = 0;
        r.EnsureLocalPlayers(1);
    }
    for (int32_t slot = 0; slot < r.GetLocalPlayerCount(); ++slot)
        if (YPlayerProfile* p = r.GetLocalProfile(slot)) {
            // Every local player gets the same car, the catalogue's first when none was given.
            p->curCar = o.car > 0 ? o.car - 1 : 0;
            p->curCarVariant = 0;
        }
    r.ApplyMissionSettings(session.missions, session.currentMission, session.gameParams);
    r.ChooseQuickOpponents(session.currentMission, session.cars);
    return true;
}

// race.rules must already exist, as it is dereferenced here. Call this before Run so that the seed
// and the settings hold from the first step.
void ApplyRaceOptions(YRaceSession& session, const YQuickRaceOptions& o, YRaceState& race)
{
    YRaceHost& host = session.host;
    if (o.haveSeed) {
        // The host's generator, the platform's rand() and the session's second seed are separate
        // states; leaving one unset would let a repeated run differ.
        host.RandomSeed() = o.seed;
        plat::SRand(o.seed);
        session.net.secondSeed = o.seed;
    }
    race.autopilotAfter = o.autopilot;
    race.shots = o.shots;
    race.rules->resultsFile = o.resultsFile;
    // A run on the fake clock keeps its window: losing the focus does not
    // stop it.
    if (o.fakeClockMs)
        host.HoldActive();
}

void StartFakeClock(YRaceHost& host, const YQuickRaceOptions& o)
{
    if (!o.fakeClockMs)
        return;
    // Once per run of the menus, going on from where the clock stands.
    if (!plat::FakeClockOn())
        plat::SetFakeClock(true, 0);
    // The step is set on each call, even when the clock already runs.
    host.SetFakeClockStep(o.fakeClockMs);
}

int RunQuickRace(YRaceSession& session, const YQuickRaceOptions& o)
{
    YRaceHost& host = session.host;
    if (o.fakeClockMs) {
        // Unlike the menu path, this puts the clock back to 0 even if it is already on, and does
        // so before the race state is built.
        plat::SetFakeClock(true, 0);
        host.SetFakeClockStep(o.fakeClockMs);
    }
    YRaceState race(session);
    ApplyRaceOptions(session, o, race);
    race.quitAfterSteps = o.quitAfter;
    race.shotAtEnd = host.ShotFile();
    // A run of a set length keeps its window: losing the focus does not
    // stop it.
    if (o.quitAfter > 0)
        host.HoldActive();
    return race.Run(session.net.state);
}
