// The race's driving recordings: the capture of the local human cars, the
// runs the AI manager loads at the start, and the runs saved at the end.
#include "race/YRaceAi.h"

#include <algorithm>
#include <cstdio>

#include "ai/YAiManager.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "race/YHudParts.h"
#include "race/YItemNode.h"
#include "race/YMissionDesc.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "race/YResultValues.h"
#include "vehicles/YCar.h"

// A null directory leaves just the file part, which starts with the separator. Mission 7 under
// directory p1 gives p1\ssc_7.sc. The longest int32_t takes 11 characters, so the name needs at
// most 20 bytes with its terminator and fits the buffer.
std::string YRaceAi::ProfileRunPath(const char* profileDir, int32_t mission)
{
    char name[32];
    std::snprintf(name, sizeof name, "\\ssc_%d.sc", mission);
    return std::string(profileDir ? profileDir : "") + name;
}

// Gathers the mission's race settings first, then the run files. The early returns hand back a
// race whose settings are filled in but whose later run lists are still empty, so callers must
// expect empty lists.
YAiRecordingRace YRaceAi::RecordingRace()
{
    const YMissionDesc& m = m_session.currentMission;
    YPlayerRoster& roster = m_session.roster;
    YAiRecordingRace race;
    race.lapRace = m.IntValue(kMisGameMode) == kModeLap;
    race.anyOrder = m.IntValue(kMisLapMode) == 2;
    race.mission = roster.curMission >= 0;
    const YRaceState* state = m_session.currentRace;
    race.level = state ? state->levelIndex : 0;
    race.variant = state ? state->variantIndex : 0;
    // A mission with a lap count of 0 or less is treated as one lap.
    race.laps = std::max(1, m.IntValue(kMisLapCount));
    race.checkpoints = CheckpointCount();
    const auto& checkpoints = m_session.items.Selected(kItemCheckpoint);
    // The lambda holds the list of checkpoints by reference, so the returned race must not be used
    // after that list is gone. An index outside the list answers false instead of reading past its
    // end.
    race.contains = [&checkpoints](int32_t k, const float* p) {
        return k >= 0 && k < static_cast<int32_t>(checkpoints.size()) &&
               checkpoints[static_cast<size_t>(k)]->Contains(p, 5.0f) != 0;
    };
    race.glowBugs = m.IntValue(kMisGlowBugs);
    // Run files are gathered just for lap races whose checkpoints are taken in order.
    if (!race.lapRace || race.anyOrder)
        return race;
    // Free play reads the runs of the first mission that lists the level.
    int32_t mission = roster.curMission;
    // The loop runs only when no mission is chosen, and stops at the first match because mission
    // is then no longer negative.
    for (int32_t i = 0; mission < 0 && i < roster.MissionCount(); ++i)
        if (IsLevelInList(*roster.MissionAt(i), race.level, race.variant))
            mission = i;
    if (mission < 0)
        return race;
    const YResultSet* set = roster.FindOrAddResultSet(mission, race.level, race.variant);
    // Records whose profile no longer exists or has no directory are skipped. The runs keep the
    // order of the records, and local players' runs are included here as well.
    for (const YRaceResult& r : set->records)
        if (const YPlayerProfile* p = roster.FindProfileById(r.profileId))
            if (p->dir)
                race.referenceRuns.push_back(ProfileRunPath(p->dir, mission));
    // The split into local and other runs below is needed only with glow bugs, and has nothing to
    // offer when the level has no records.
    if (set->records.empty() || race.glowBugs == 0)
        return race;
    std::vector<int32_t> local;
    for (int32_t s = 0; s < roster.GetLocalPlayerCount(); ++s)
        if (const YPlayerProfile* p = roster.GetLocalProfile(s)) {
            // Two local players on the same profile share one run file, so the id is entered once.
            // It goes into the list even when the profile has no directory.
            if (std::find(local.begin(), local.end(), p->id) != local.end())
                continue;
            local.push_back(p->id);
            if (p->dir)
                race.localRuns.emplace_back(p->id, ProfileRunPath(p->dir, mission));
        }
    for (const YRaceResult& r : set->records) {
        // Local profiles were dealt with above; skipping them keeps a run from appearing in both
        // lists.
        if (std::find(local.begin(), local.end(), r.profileId) != local.end())
            continue;
        if (const YPlayerProfile* p = roster.FindProfileById(r.profileId))
            if (p->dir)
                race.otherRuns.emplace_back(p->id, ProfileRunPath(p->dir, mission));
    }
    return race;
}

// Expects to be called at step 0, where the recordings are created; later calls just extend those.
// A car that joins after step 0 gets no recording from here.
void YRaceAi::Capture()
{
    const YRaceState* race = m_session.currentRace;
    if (!race)
        return;
    YAiManager& ai = m_session.ai;
    const int32_t step = race->stepCounter;
    if (step == 0) {
        ai.DiscardRecordings();
        for (YEntity* e : m_session.raceWorld.cars) {
            YCar* car = static_cast<YCar*>(e);
            if (car->GetControlMode() != 1 || car->driver.playerIndex < 0)
                continue;
            auto r = std::make_unique<YDriveRecord>();
            // The sampling interval goes into the header, as the samples filled below are given a
            // position and no step number.
            r->header[4] = kCaptureInterval;
            r->car = car;
            const YRaceRecord* rec = RecordOf(*car);
            r->profileId = rec ? rec->profileId : -1;
            ai.AddRecordingInProgress(std::move(r));
        }
    }
    // Step 0 passes this test too, so the first sample is the car's position at the start. After
    // it, samples follow at whole multiples of the interval.
    if (step < 0 || step % static_cast<int32_t>(kCaptureInterval) != 0)
        return;
    for (auto& r : ai.recordingsInProgress) {
        // A recording that has lost its car keeps the samples it has and gets no more.
        if (!r->car)
            continue;
        YDriveSample s;
        std::copy(r->car->state.pos, r->car->state.pos + 3, s.pos);
        r->samples.push_back(s);
    }
}

// In a mission a run is saved only when its profile exists, has a directory and is in
// keptProfiles. Outside a mission keptProfiles is not consulted and no profile path is built.
void YRaceAi::SaveRuns(const std::vector<int32_t>& keptProfiles)
{
    YAiManager& ai = m_session.ai;
    YPlayerRoster& roster = m_session.roster;
    const bool keepLoaded = yc && yc->config.GetInt("aigraph", "load", 0) != 0;
    const int32_t perLap = hudparts::CheckpointCount(m_session.items);
    // SaveRecording takes each saved run off the list: walk a copy.
    std::vector<YCar*> cars;
    for (const auto& r : ai.recordingsInProgress)
        if (r->car)
            cars.push_back(r->car);
    for (YCar* car : cars) {
        const YRaceRecord* rec = RecordOf(*car);
        if (!rec)
            continue;
        // Progress counts checkpoints over the whole race: with 5 checkpoints per lap, 2 laps done
        // and 3 taken in the current lap give 2 * 5 + 3 = 13.
        const int32_t progress = rec->lapsDone * perLap + rec->checkInLap;
        std::string file;
        if (m_race.mission) {
            const YPlayerProfile* p = roster.FindProfileById(rec->profileId);
            const bool kept = std::find(keptProfiles.begin(), keptProfiles.end(), rec->profileId) != keptProfiles.end();
            if (!p || !p->dir || !kept)
                continue;
            file = ProfileRunPath(p->dir, roster.curMission);
        }
        ai.SaveRecording(*car, m_race, progress, rec->raceTime, rec->profileId, file, keepLoaded);
    }
}
