/*
 * Builds the demo's text configuration and then the binary snapshot derived from it. Each text
 * file starts from its own empty store, which a callback fills and WriteFile saves in a scratch
 * directory before moving it into place. WriteDemoConfig runs through the files in turn and
 * carries on after a failure, so one run reports each file that could not be written. The snapshot
 * comes last because it is made by reading those text files back from the same directory.
 */
#include "tools/mkdata/DemoConfig.h"

#include <cstdio>
#include <functional>

#include "core/YConfig.h"
#include "platform/PlatFile.h"
#include "state/YAppKeys.h"
#include "tools/mkdata/banks/DemoCameras.h"
#include "tools/mkdata/objects/DemoCarExtras.h"
#include "tools/mkdata/objects/DemoCars.h"
#include "tools/mkdata/objects/DemoEffects.h"
#include "tools/mkdata/race/DemoItems.h"
#include "tools/mkdata/race/DemoMissions.h"
#include "tools/mkdata/race/DemoRace.h"
#include "tools/mkdata/race/DemoTriggers.h"
#include "tools/mkdata/race/DemoWeapons.h"
#include "tools/mkdata/routes/DemoAi.h"

namespace {

// Fills a fresh store with fill() and writes it as dir/name through the
// store's own writer, so the file is in exactly the form the program reads.
bool WriteFile(const std::string& dir, const char* name, const std::function<void(YConfig&)>& fill)
{
    // A new store for each file keeps the rows of one file from turning up in another.
    YConfig c;
    fill(c);
    // SaveText is given a directory, not a file name, and its result is picked up below as
    // config.yi. Saving into a scratch directory keeps that fixed name out of dir, and having the
    // scratch directory inside dir keeps the rename within one file system.
    std::string tmpDir = dir + "/.mkdata";
    plat::MakeDir(tmpDir);
    // The rename runs only after SaveText has answered 1, so a failed save leaves an earlier
    // dir/name as it was.
    bool ok = c.SaveText((tmpDir + "/").c_str(), 1) == 1 &&
              std::rename((tmpDir + "/config.yi").c_str(), (dir + "/" + name).c_str()) == 0;
    // Has to follow the rename: POSIX remove deletes a directory only when it is empty, and the
    // rename has just moved config.yi out. The result is ignored, since a leftover scratch
    // directory does not make the written file wrong.
    std::remove(tmpDir.c_str());
    if (!ok)
        std::fprintf(stderr, "scrapvolt-mkdata: cannot write %s/%s\n", dir.c_str(), name);
    return ok;
}

// Writes config.yb as the program's start-up would leave it: the text files
// of dir (twins included) read, the user-state sections bound, their
// subtrees snapshot. A first run then reads it and keeps the shipped ".yi"
// files as they are. An existing snapshot is the user's and is kept.
bool WriteSnapshot(const std::string& dir)
{
    // Counts as success. Running the tool again over a used directory therefore rewrites the text
    // files but leaves the snapshot alone; delete config.yb first to get one that matches changed
    // defaults.
    if (plat::FileExists(dir + "/config.yb"))
        return true;
    YConfig c;
    bool ok = c.LoadTextDir((dir + "/").c_str(), 1) == 1;
    if (ok) {
        // Belongs between load and save: the sections are bound on the loaded rows, and SaveBinary
        // then stores the store in that bound state.
        c.BindUserState();
        ok = c.SaveBinary((dir + "/").c_str()) == 1;
    }
    // Set on the failed path too, and before c goes out of scope at the return.
    c.SetStorageMode(kConfigStoreNothing);  // nothing else is written back
    if (!ok)
        std::fprintf(stderr, "scrapvolt-mkdata: cannot write %s/config.yb\n", dir.c_str());
    return ok;
}

}  // namespace

namespace {

/// The menus' texts with their English defaults ("menu", by subsection;
/// the key is the English text, the choice entries' keys are opt0..opt6).
void WriteMenuTexts(YConfig& c)
{
    // One row becomes one SetString2 call in section "menu". Outside the optN rows key and text
    // are the same string, so rewording a default means changing text only; changing key as well
    // would store it under another entry.
    struct Text {
        const char* subsection;
        const char* key;
        const char* text;
    };
    // Subsection names are kept exactly as spelt: "ready to go " ends in a blank, and "ingame
    // menu" and "in game menu" are two separate subsections. The optN numbers are part of the key
    // rather than positions, so "in game menu" can go from opt2 to opt4. The %s and %d are stored
    // as they stand and not filled in here.
    static const Text kTexts[] = {
        {"intro", "Press Any Key", "Press Any Key"},
        {"main menu", "Graphics", "Graphics"},
        {"main menu", "Sound", "Sound"},
        {"main menu", "Controls", "Controls"},
        {"main menu", "Results", "Results"},
        {"main menu", "Credits", "Credits"},
        {"main menu", "Exit", "Exit"},
        {"main menu", "Back", "Back"},
        {"main menu", "Next", "Next"},
        {"main menu", "Single Player Mode", "Single Player Mode"},
        {"main menu", "Split Screen Mode", "Split Screen Mode"},
        {"main menu", "Network Mode", "Network Mode"},
        {"main menu", "Mission: %s", "Mission: %s"},
        {"single game mode", "Select Mode", "Select Mode"},
        {"single game mode", "Select Course", "Select Course"},
        {"drivers plane", "Select Vehicle", "Select Vehicle"},
        {"drivers plane", "Vehicle for %s", "Vehicle for %s"},
        {"drivers plane", "Select Driver", "Select Driver"},
        {"drivers plane", "Select 1st Driver", "Select 1st Driver"},
        {"drivers plane", "Select 2nd Driver", "Select 2nd Driver"},
        {"track plane", "Select Battle Camp", "Select Battle Camp"},
        {"ready to go ", "Ready To Go!", "Ready To Go!"},
        {"options", "Configure Options", "Configure Options"},
        {"graphics plane", "Options - Graphics", "Options - Graphics"},
        {"sound plane", "Options - Sound", "Options - Sound"},
        {"sound plane", "Configure Controls", "Configure Controls"},
        {"sound plane", "There are no sound device in the system!", "There are no sound device in the system!"},
        {"multi mode", "Credits", "Credits"},
        {"ingame menu", "Results", "Results"},
        {"ingame menu", "In-game Menu", "In-game Menu"},
        {"ingame menu", "Reconnecting...", "Reconnecting..."},
        {"ingame menu", "Play Again", "Play Again"},
        {"ingame menu", "Would you like to try again?", "Would you like to try again?"},
        {"mode", "opt0", "Single Player Mode"},
        {"mode", "opt1", "Splitscreen Mode"},
        {"mode", "opt2", "Exit"},
        {"options", "opt0", "Graphics"},
        {"options", "opt1", "Sound"},
        {"options", "opt2", "Controls"},
        {"in game menu", "opt0", "Options"},
        {"in game menu", "opt1", "Restart Game"},
        {"in game menu", "opt2", "Return to Main Menu"},
        {"in game menu", "opt4", "Quit to the desktop"},
        {"in game menu", "opt5", "Back to Game"},
        {"in game menu", "opt6", "replay"},
        {"mission plane", "Mission:", "Mission:"},
        {"loading plane", "Exit", "Exit"},
        {"loading plane", "Do you want to exit?", "Do you want to exit?"},
        {"Exit", "Do you really want to leave the game and return to the desktop?",
         "Do you really want to leave the game and return to the desktop?"},
        {"message box", "Warning", "Warning"},
        {"message box", "Error", "Error"},
        {"message box", "Info", "Info"},
        {"message box", "Apply", "Apply"},
        {"message box", "Continue", "Continue"},
        {"message box", "Exit", "Exit"},
        {"demo", "This demonstration holds %d missions, %d tracks and %d cars.",
         "This demonstration holds %d missions, %d tracks and %d cars."},
        {"demo", "Every race's results are shown at its end and booked for its drivers.",
         "Every race's results are shown at its end and booked for its drivers."},
    };
    for (const Text& t : kTexts)
        c.SetString2("menu", t.subsection, t.key, t.text);
}

}  // namespace

bool WriteDemoConfig(const std::string& dir)
{
    bool ok = WriteFile(dir, "path.yi", [](YConfig& c) {
        Write(c, appkeys::kLoaderAutoClose, 0);
        Write(c, appkeys::kCommandLine, "");
    });
    // The call stands to the left of "&& ok" so that it runs even when an earlier file failed.
    // With "ok && WriteFile(...)" a failure in path.yi would skip all the files after it and hide
    // their errors.
    ok = WriteFile(dir, "level.yi",
                   [](YConfig& c) {
                       // The five fillers work on the same store, so their rows end up together in
                       // one level.yi.
                       FillDemoLevelConfig(c);
                       FillDemoRaceLevels(c);
                       FillDemoRaceSetupLevelRows(c);
                       FillDemoRainVariant(c);
                       FillDemoTrackTexts(c);
                   }) &&
         ok;
    ok = WriteFile(dir, "car.yi", FillDemoCars) && ok;
    ok = WriteFile(dir, "material.yi",
                   [](YConfig& c) {
                       FillDemoMaterialSounds(c);
                       FillDemoMaterialSmoke(c);
                   }) &&
         ok;
    ok = WriteFile(dir, "mission.yi",
                   [](YConfig& c) {
                       FillDemoMissionConfig(c);
                       FillDemoRaceSetupMissions(c);
                       FillDemoRaceMissions(c);
                       FillDemoMissionRequirements(c);
                       FillDemoMissionBriefings(c);
                       c.SetString2("mission", "text", "title", "Missions");
                   }) &&
         ok;
    ok = WriteFile(dir, "menu.yi",
                   [](YConfig& c) {
                       // The colours go directly into section "menu", while WriteMenuTexts fills
                       // subsections of it. The initialiser passes blue first and red last;
                       // putting the members in the usual r, g, b order would exchange red and
                       // blue.
                       for (const appkeys::MenuColorKey& k : appkeys::kMenuColors)
                           c.WriteColorAt(c.OpenSection("menu", 1), k.key, YColor3{k.b, k.g, k.r});
                       WriteMenuTexts(c);
                   }) &&
         ok;
    ok = WriteFile(dir, "rend.yi",
                   [](YConfig& c) {
                       Write(c, appkeys::kDisplayWidth, 640);
                       Write(c, appkeys::kDisplayHeight, 480);
                       Write(c, appkeys::kHighPriority, 0);
                       // With the escapes resolved, the stored value is $(dir)\text\db.ytx. The
                       // $(dir) part is written literally, and the rest names the text/db.ytx that
                       // WriteDemoData's texture step produces, so the two must change together.
                       c.SetString("text", "ytx", "$(dir)\\text\\db.ytx");
                       // What runs at full rate on a software renderer (bench_gl): eightfold
                       // anisotropic filtering and four samples each cost it 30-60 % of the
                       // frame rate, two samples up to half of it.
                       Write(c, rendkeys::kAntialias, 0);
                       // A ratio of 1 means no anisotropic filtering.
                       Write(c, rendkeys::kAnisotropic, 1.0f);
                   }) &&
         ok;
    ok = WriteFile(dir, "game.yi",
                   [](YConfig& c) {
                       FillDemoGameRows(c);
                       FillGameSection(c);
                       FillWeaponGameRows(c);
                   }) &&
         ok;
    ok = WriteFile(dir, "ai.yi", FillDemoAiConfig) && ok;
    ok = WriteFile(dir, "cam.yi", FillDemoCameras) && ok;
    // The snapshot is taken only when all the text files were written. One made from a partial set
    // would stay, because WriteSnapshot keeps any config.yb it finds.
    return ok && WriteSnapshot(dir);
}
