// The end of a race: completion, the booking of a mission race's cars
// into the result sets, the runs of the local drivers, the progress and
// the save.
#include "race/YPlayerRoster.h"

#include <algorithm>
#include <cstdio>

#include "ai/YAiManager.h"
#include "core/YLog.h"
#include "race/YHudParts.h"
#include "race/YItemLists.h"
#include "race/YMissionDesc.h"
#include "race/YRaceRules.h"
#include "race/YRaceWorld.h"
#include "race/YResultValues.h"
#include "vehicles/YCar.h"

namespace {

// Turns the records of a finished race into results, merges them into the stored sets and saves.
// OnRaceEnd drives it: the optional completion comes first because the booking reads the records
// it changes, then BookRace turns each car's record into a result with ResultOf and hands it to
// BookResult. CommitRaceResults takes just the closing steps. The mission's index picks the sets,
// while currentMission supplies the values a record is converted by.
constexpr int32_t kLevels = 8;
constexpr int32_t kVariants = 3;

}  // namespace

YRaceResult YPlayerRoster::ResultOf(const YRaceRecord& r, const YMissionDesc& m, int32_t k) const
{
    // The caller passes k of at least 1, so lapCheck puts cars in different laps on one scale: 2
    // laps of 5 checkpoints plus 3 more give 13.
    YRaceResult x;
    x.profileId = r.profileId;
    x.time = r.raceTime;
    // Time left exists only under a time limit: a limit of 60 with 15 bonus and 70 driven leaves
    // 5.
    if (m.Value(kMisLapTime) != 0)
        x.leftTime = m.Value(kMisLapTime) + r.bonusTime - r.raceTime;
    x.lap = r.lapsDone;
    x.check = r.checkInLap;
    x.lapCheck = r.lapsDone * k + r.checkInLap;
    x.item = r.itemCount;
    x.itemTime = r.lastItemTime;
    const int32_t mode = m.IntValue(kMisGameMode);
    x.points = mode == kModeDestroyCars || mode == kModeArena ? r.demolitionPoints : r.points;
    x.topPoints = r.bestJump;
    x.destCar = r.car ? r.car->carsDestroyed : 0;
    x.destStations = r.launchersDestroyed;
    x.damage = r.car ? r.car->damage.damage : 0.0f;
    x.bestLap = r.fastestLap;
    if (mode == kModeLap && m.IntValue(kMisLapMode) != 2) {
        // The clamp keeps the copy inside the result's fixed array, whatever the record counted.
        x.chCount = std::clamp(r.checkTimeCount, 0, YRaceResult::kMaxCheckTimes);
        std::copy(r.checkTimes, r.checkTimes + x.chCount, x.checkTimes);
    }
    return x;
}

bool YPlayerRoster::BookResult(const YRaceResult& fresh, bool finished, int32_t mission, int32_t lv, int32_t variant)
{
    const YMissionDesc* m = MissionAt(mission);
    if (!m)
        return false;
    // Passing is judged by the catalogue's mission, and the same descriptor serves the old record
    // below, so both are measured alike.
    const bool passes = ResultPasses(fresh, *m);
    bool keptInRaceSet = false;
    for (int32_t l = 0; l < kLevels; ++l)
        for (int32_t v = 0; v < kVariants; ++v) {
            // The set of the level and variant just raced is booked even when the mission does not
            // list it.
            if (!IsLevelInList(*m, l, v) && !(l == lv && v == variant))
                continue;
            YResultSet* set = FindOrAddResultSet(mission, l, v);
            YRaceResult* old = set->Find(fresh.profileId);
            // Counters carry over from the old record, so a driver's first booking starts at 1
            // played.
            YRaceResult next = fresh;
            next.stPlayed = (old ? old->stPlayed : 0) + 1;
            next.stFinished = (old ? old->stFinished : 0) + (finished ? 1 : 0);
            next.stPassed = (old ? old->stPassed : 0) + (passes ? 1 : 0);
            bool replace = !old;
            if (old) {
                const bool oldPasses = ResultPasses(*old, *m);
                // Compared on the race alone: both with the same counters.
                YRaceResult a = fresh, b = *old;
                a.stPlayed = b.stPlayed;
                a.stFinished = b.stFinished;
                a.stPassed = b.stPassed;
                // A passing result beats a failing one whatever the other values; between equals
                // the new one must rank strictly ahead, so a tie keeps the old record.
                replace = (passes && !oldPasses) || (passes == oldPasses && CompareResults(a, b, m) < 0);
            }
            if (!old) {
                set->records.push_back(next);
            } else if (replace) {
                *old = next;
            } else {
                // A result that loses still counts as a race played, so just the counters move.
                old->stPlayed = next.stPlayed;
                old->stFinished = next.stFinished;
                old->stPassed = next.stPassed;
            }
            set->Rank(m);
            if (l == lv && v == variant)
                keptInRaceSet = replace;
        }
    return keptInRaceSet;
}

void YPlayerRoster::BookRace(YRaceRules& rules, const YItemLists& items, std::vector<int32_t>* kept)
{
    const YMissionDesc* m = MissionAt(curMission);
    if (!m || !currentMission)
        return;
    const int32_t k = std::max(hudparts::CheckpointCount(items), 1);
    for (const YRaceRecord& r : rules.Records()) {
        // Cars without a profile have no owner for a record and are left out.
        if (!r.car || !FindProfileById(r.profileId))
            continue;
        // Judged by the race's own mission values (the catalogue's copy
        // with what every mission gets).
        const YRaceResult x = ResultOf(r, *currentMission, k);
        // State 3 also covers cars that the completion finished on a projection.
        const bool finished = r.car->race.state == 3;
        if (BookResult(x, finished, curMission, level, levelVariant) && kept)
            kept->push_back(r.profileId);
    }
}

void YPlayerRoster::OnRaceEnd(int complete, YRaceRules& rules, const YItemLists& items, int32_t laps)
{
    if (complete && raceWorld)
        CompleteRace(rules, items, *raceWorld, laps);
    std::vector<int32_t> kept;
    // Free play has index -1 and books nothing, so saveRuns then receives an empty list.
    if (curMission >= 0)
        BookRace(rules, items, &kept);
    // Must come before the recordings are discarded.
    if (saveRuns)
        saveRuns(kept);
    if (ai)
        ai->DiscardRecordings();
    // Progress is worked out after the booking and before the save, so the save includes this
    // race.
    UpdateMissionProgress();
    // What the race changed for the human drivers (the results file keeps
    // the cars' records alone).
    LogMissionStates(true);
    SaveAll();
}

void YPlayerRoster::CommitRaceResults()
{
    if (ai)
        ai->DiscardRecordings();
    UpdateMissionProgress();
    SaveAll();
}
