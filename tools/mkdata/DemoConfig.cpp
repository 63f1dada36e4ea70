#include "tools/mkdata/DemoConfig.h"

#include "core/YConfig.h"
#include "platform/PlatFile.h"

#include <cstdio>
#include <functional>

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

}  // namespace

bool WriteDemoConfig(const std::string& dir)
{
    bool ok = WriteFile(dir, "path.yi", [](YConfig& c) {
        c.SetInt("Path", "LoaderAutoClose", 0);
        c.SetString("Path", "LoaderDir", "");
        c.SetString("Path", "Command Line", "");
    });
    ok = WriteFile(dir, "level.yi", [](YConfig& c) {
        c.SetString2("level", "loop", "name", "Scrap Loop");
        c.SetString2("level", "arena", "name", "Rust Pit");
    }) && ok;
    ok = WriteFile(dir, "car.yi", [](YConfig& c) {
        c.SetString2("car", "volt", "name", "Volt");
        c.SetString2("car", "brick", "name", "Brick");
    }) && ok;
    ok = WriteFile(dir, "mission.yi", [](YConfig& c) {
        c.SetString2("mission", "race1", "name", "Loop Race");
        c.SetString2("mission", "text", "title", "Missions");
    }) && ok;
    ok = WriteFile(dir, "menu.yi", [](YConfig& c) {
        c.SetInt("menu", "intro", 1);
        c.SetInt("menu", "splashEndCount", 0);
    }) && ok;
    ok = WriteFile(dir, "rend.yi", [](YConfig& c) {
        c.SetInt("rend", "width", 640);
        c.SetInt("rend", "height", 480);
        c.SetInt("path", "highPriority", 0);
        c.SetString("text", "ytx", "$(dir)\\text\\db.ytx");
        // What runs at full rate on a software renderer (bench_gl): eightfold
        // anisotropic filtering and four samples each cost it 30-60 % of the
        // frame rate, two samples up to half of it.
        c.SetInt("rend", "antialias", 0);
        c.SetFloat("text", "anisotropic", 1.0f);
    }) && ok;
    return ok;
}
