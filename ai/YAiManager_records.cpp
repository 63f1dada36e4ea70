// The AI manager's recordings: the reference run that becomes the track
// map, the ghosts of other drivers, and the record written at a race end.
#include "ai/YAiManager.h"

#include <cstdio>

#include "ai/YAiRaceHost.h"
#include "core/YLog.h"

// One file serves each level, variant and kind of race: level 3, variant 1 with several laps gives
// "tm2_3_1_1.sc". The name is appended to recordingsDir with no separator added. LoadRecordings
// and SaveRecording both come here, so a change of pattern orphans existing files.
std::string YAiManager::TrackRecordPath(int32_t level, int32_t variant, bool manyLaps) const
{
    char name[64];
    std::snprintf(name, sizeof name, "tm2_%d_%d_%d.sc", level, variant, manyLaps ? 1 : 0);
    return recordingsDir + name;
}

void YAiManager::LoadRecordings(const YAiRecordingRace& race)
{
    best = YDriveBest{};
    mapPoints.clear();
    graphViews.clear();
    loadedRecordings.clear();
    loadedMain.clear();
    if (!race.lapRace || race.anyOrder)
        return;
    if (race.checkpoints > 0) {
        YDriveRecord run;
        bool loaded = false;
        // The candidates are tried in order and the first that parses wins, so their order is
        // their priority. The header of that file fills best.
        for (const std::string& f : race.referenceRuns)
            if ((loaded = drivefile::Read(f, true, run, best)))
                break;
        if (!loaded)
            loaded = drivefile::Read(TrackRecordPath(race.level, race.variant, race.laps > 1), true, run, best);
        if (loaded && race.contains)
            mapPoints = BuildTrackMap(run, race.checkpoints, race.laps, race.mission, race.contains);
    }
    if (race.glowBugs == 0)
        return;
    // Ghost files are read as the writer writes them: with the header.
    YDriveBest ignored;
    // Ghost headers go into ignored so that best keeps the result SaveRecording compares with. A
    // file that fails adds to neither list, which keeps loadedRecordings[i] and loadedMain[i]
    // about the same ghost.
    auto load = [&](const std::pair<int32_t, std::string>& run, bool main) {
        auto r = std::make_unique<YDriveRecord>();
        if (!drivefile::Read(run.second, true, *r, ignored))
            return;
        r->profileId = run.first;
        loadedRecordings.push_back(std::move(r));
        loadedMain.push_back(main);
    };
    for (const auto& run : race.localRuns)
        load(run, true);
    // The glowBugs limit applies to these runs alone: with a limit of 4 and three local ghosts
    // loaded, one more is taken; five local ghosts all stay and none is added.
    for (const auto& run : race.otherRuns) {
        if (static_cast<int32_t>(loadedRecordings.size()) >= race.glowBugs)
            break;
        load(run, false);
    }
    MakeGraphViews();
}

void YAiManager::MakeGraphViews()
{
    // Resizing keeps existing views and adds null ones, so a later call creates just what is
    // missing. Without a level the entries stay null, which is why the users of graphViews test
    // each one.
    graphViews.resize(loadedRecordings.size());
    if (!m_level)
        return;
    for (size_t i = 0; i < graphViews.size(); ++i)
        if (!graphViews[i]) {
            graphViews[i] = std::make_unique<YAiGraphView>(*m_level, loadedMain[i]);
            graphViews[i]->Show(graphsVisible != 0);
        }
}

void YAiManager::SetGraphsVisible(int32_t flag)
{
    if (flag == graphsVisible)
        return;
    graphsVisible = flag;
    for (auto& v : graphViews)
        if (v)
            v->Show(flag != 0);
}

void YAiManager::PlaceGraphViews()
{
    if (!graphsVisible || !host)
        return;
    const int32_t step = host->StepCounter();
    for (size_t i = 0; i < graphViews.size() && i < loadedRecordings.size(); ++i)
        if (graphViews[i])
            graphViews[i]->Place(*loadedRecordings[i], step);
}

void YAiManager::DrawGraphs(YView* view)
{
    if (!graphsVisible || !host || !view)
        return;
    const int32_t step = host->StepCounter();
    for (size_t i = 0; i < graphViews.size() && i < loadedRecordings.size(); ++i)
        if (graphViews[i])
            graphViews[i]->Draw(*loadedRecordings[i], step, *view, stripMaterial);
}

void YAiManager::SaveRecording(const YCar& car, const YAiRecordingRace& race, int32_t progress, float raceTime,
                               int32_t profileId, const std::string& profileFile, bool keepLoaded)
{
    size_t at = 0;
    while (at < recordingsInProgress.size() && recordingsInProgress[at]->car != &car)
        ++at;
    if (at == recordingsInProgress.size())
        return;
    std::string file;
    if (!race.mission) {
        // Progress is cut to one more than the checkpoint count: with 8 checkpoints, 25 counts as
        // 9, and from there the time decides. An equal time still replaces the stored run.
        const int32_t cap = race.checkpoints + 1;
        progress = progress < cap ? progress : cap;
        if (progress < best.progress || (progress == best.progress && best.time < raceTime))
            return;
        best.progress = progress;
        best.time = raceTime;
        file = TrackRecordPath(race.level, race.variant, race.laps > 1);
    } else {
        file = profileFile;
    }
    drivefile::Write(file, *recordingsInProgress[at], true, best);
    // The recording is moved out before its slot is erased, since erasing would destroy the run
    // that may be kept below.
    std::unique_ptr<YDriveRecord> r = std::move(recordingsInProgress[at]);
    recordingsInProgress.erase(recordingsInProgress.begin() + static_cast<ptrdiff_t>(at));
    if (!keepLoaded)
        return;
    // The index advances only when nothing was erased, because the next entry slides into the
    // freed place. The parallel lists lose the same index together.
    for (size_t i = 0; i < loadedRecordings.size();) {
        if (loadedRecordings[i]->profileId == profileId) {
            loadedRecordings.erase(loadedRecordings.begin() + static_cast<ptrdiff_t>(i));
            loadedMain.erase(loadedMain.begin() + static_cast<ptrdiff_t>(i));
            if (i < graphViews.size())
                graphViews.erase(graphViews.begin() + static_cast<ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    r->profileId = profileId;
    r->car = nullptr;
    loadedRecordings.push_back(std::move(r));
    loadedMain.push_back(profileId > 19);
    MakeGraphViews();
}
