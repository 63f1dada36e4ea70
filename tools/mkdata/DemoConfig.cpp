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
#include "tools/mkdata/race/DemoRace.h"
#include "tools/mkdata/race/DemoTriggers.h"
#include "tools/mkdata/race/DemoWeapons.h"
#include "tools/mkdata/routes/DemoAi.h"

namespace {

// Fills a fresh store with fill() and writes it as dir/name through the
// store's own writer, so the file is in exactly the form the program reads.
bool WriteFile(const std::string& dir, const char* name, const std::function<void(YConfig&)>& fill)
{
    YConfig c;
    fill(c);
    std::string tmpDir = dir + "/.mkdata";
    plat::MakeDir(tmpDir);
    bool ok = c.SaveText((tmpDir + "/").c_str(), 1) == 1 &&
              std::rename((tmpDir + "/config.yi").c_str(), (dir + "/" + name).c_str()) == 0;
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
    if (plat::FileExists(dir + "/config.yb"))
        return true;
    YConfig c;
    bool ok = c.LoadTextDir((dir + "/").c_str(), 1) == 1;
    if (ok) {
        c.BindUserState();
        ok = c.SaveBinary((dir + "/").c_str()) == 1;
    }
    c.SetStorageMode(kConfigStoreNothing);  // nothing else is written back
    if (!ok)
        std::fprintf(stderr, "scrapvolt-mkdata: cannot write %s/config.yb\n", dir.c_str());
    return ok;
}

}  // namespace

bool WriteDemoConfig(const std::string& dir)
{
    bool ok = WriteFile(dir, "path.yi", [](YConfig& c) {
        Write(c, appkeys::kLoaderAutoClose, 0);
        Write(c, appkeys::kCommandLine, "");
    });
    ok = WriteFile(dir, "level.yi",
                   [](YConfig& c) {
                       FillDemoLevelConfig(c);
                       FillDemoRaceLevels(c);
                       FillDemoRaceSetupLevelRows(c);
                       FillDemoRainVariant(c);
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
                       c.SetString2("mission", "text", "title", "Missions");
                   }) &&
         ok;
    ok = WriteFile(dir, "menu.yi",
                   [](YConfig& c) {
                       for (const appkeys::MenuColorKey& k : appkeys::kMenuColors)
                           c.WriteColorAt(c.OpenSection("menu", 1), k.key, YColor3{k.b, k.g, k.r});
                   }) &&
         ok;
    ok = WriteFile(dir, "rend.yi",
                   [](YConfig& c) {
                       Write(c, appkeys::kDisplayWidth, 640);
                       Write(c, appkeys::kDisplayHeight, 480);
                       Write(c, appkeys::kHighPriority, 0);
                       c.SetString("text", "ytx", "$(dir)\\text\\db.ytx");
                       // What runs at full rate on a software renderer (bench_gl): eightfold
                       // anisotropic filtering and four samples each cost it 30-60 % of the
                       // frame rate, two samples up to half of it.
                       Write(c, rendkeys::kAntialias, 0);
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
    return ok && WriteSnapshot(dir);
}
