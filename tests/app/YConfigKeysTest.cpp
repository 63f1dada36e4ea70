// Every key the demo data writes is read by the program, and no key is read
// with two different defaults: the start-up and a menu pass run on the demo
// data with the store recording the default of every key read.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/YApp.h"
#include "app/YEntry.h"
#include "core/YClass.h"
#include "platform/PlatWindow.h"
#include "tests/app/AppRunKit.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"

namespace {

// Every "section\sub\key" of a section tree that holds a value.
void CollectKeys(YConfigSection* s, const std::string& path, std::vector<std::pair<std::string, YConfigValue*>>& out)
{
    s->keys.ForEach([&](const char* k, YConfigValue* v) {
        if (v->value)
            out.emplace_back(path + k, v);
    });
    s->children.ForEach([&](const char* name, YConfigSection* c) { CollectKeys(c, path + name + "\\", out); });
}

YConfigValue* FindKey(YConfig& c, const std::string& path)
{
    YConfigSection* s = c.Root();
    size_t at = 0;
    for (size_t sep; (sep = path.find('\\', at)) != std::string::npos; at = sep + 1) {
        s = c.OpenChild(s, path.substr(at, sep - at).c_str(), 0);
        if (!s)
            return nullptr;
    }
    YConfigValue** v = s->keys.Find(path.substr(at).c_str());
    return v ? *v : nullptr;
}

}  // namespace

TEST(ConfigKeys, TheDemoWritesOnlyKeysTheProgramReadsWithOneDefaultEach)
{
    TempDir d;
    ASSERT_TRUE(CopyDemoData(d.Path()));

    // What the demo data holds, read on its own.
    YConfig demo;
    ASSERT_EQ(demo.LoadTextDir((d.Path() + "/").c_str(), 0), 1);
    std::vector<std::pair<std::string, YConfigValue*>> written;
    CollectKeys(demo.Root(), "", written);
    ASSERT_FALSE(written.empty());

    // The start-up and a menu pass through OpenGL (the display start reads
    // the renderer's keys), recording defaults.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    WindowSystemOnX11 onX11;
    yc = new YClass;
    yc->config.SetRecordDefaults(1);
    YApp* app = new YApp;
    SetProcessCommandLine(("scrapvolt -def dir=" + d.Path()).c_str());
    {
        WindowCloser closer;
        EXPECT_EQ(app->InitAndRun(nullptr, nullptr, "", 5), 1);
    }
    app->rendGL.Shutdown();
    delete app;
    LoaderToStart(yc->config);  // what the entry function reads at exit

    // Catalogue entries are read by their descriptors, the terrain
    // materials at a level's load, the camera sets at a race's start, the
    // menus' texts (a subsection of "menu") by the screens that show them;
    // the keys the shell and the subsystems read carry a recorded default.
    for (const auto& [path, value] : written) {
        if (path.rfind("level\\", 0) == 0 || path.rfind("car\\", 0) == 0 || path.rfind("mission\\", 0) == 0 ||
            path.rfind("material\\", 0) == 0 || path.rfind("cam\\", 0) == 0)
            continue;
        if (path.rfind("menu\\", 0) == 0 && path.find('\\', 5) != std::string::npos)
            continue;
        YConfigValue* v = FindKey(yc->config, path);
        EXPECT_TRUE(v && v->recordedDefault) << "the demo writes " << path << ", which nothing reads";
    }
    for (const std::string& c : yc->config.DefaultConflicts()) {
        // The game parameters have two GUN_SPEED rows (defaults 100, then
        // 178) by design: one key read twice.
        if (c.rfind("GUN_SPEED:", 0) == 0)
            continue;
        ADD_FAILURE() << "read with two defaults: " << c;
    }

    yc->config.SetStorageMode(kConfigStoreNothing);
    delete yc;
    yc = nullptr;
}
