// The steps of a level load that the layers above the scene carry out: the
// lists emptied before the nodes enter the world, the mission items set up
// after, the entities' previous transforms, the arena's start places, and
// the triggers linked last; a cancel at "Level loaded" empties the lists the
// load filled.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "scene/YLevel.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoLevels.h"

namespace {

// Each hook only writes its name to the log. The progress sink writes to the same log, which puts
// hooks and messages in one order.
class HookHost : public YPlainSceneHost {
public:
    void ClearLevelLists() override { log.push_back("clear lists"); }
    void SetupMissionItems() override { log.push_back("mission items"); }
    void SyncEntityTransforms() override { log.push_back("previous transforms"); }
    void PruneArenaStartPlaces() override { log.push_back("arena start places"); }
    void LinkTriggers() override { log.push_back("link triggers"); }
    std::vector<std::string> log;
};

class Sink : public YProgressSink {
public:
    Sink(HookHost& h, const char* cancelAt) : host(h), cancel(cancelAt) {}
    // The text is logged before the answer is given, so a cancelling message still appears. A
    // result of 0 stops the load; 1 lets it go on.
    int Report(const char* text, float) override
    {
        host.log.push_back(text);
        return cancel != text;
    }
    HookHost& host;
    std::string cancel;
};

class LevelLoadHooksTest : public ::testing::Test {
protected:
    // The host's links point into the level's own lists and grid, and the classes and object files
    // are in place before Init, so a test can load at once.
    LevelLoadHooksTest() : pool(&host, &registry), level(&host)
    {
        RegisterFxClasses(host.classes, nullptr);
        host.Attach(pool);
        level.SetPool(&pool);
        host.links.visible = &level.VisibleList();
        host.links.hidden = &level.HiddenList();
        host.links.nodeGrid = &level.Grids().NodeGrid();
        WriteDemoObjects(dir.Path());
        host.objectDirectory = dir.File("obj");
        level.Init();
    }
    // Closing here, in the destructor's body, happens while the pool, registry and host still
    // exist.
    ~LevelLoadHooksTest() override { level.Close(); }

    // Members are destroyed in reverse order, so the level goes before the pool, and the pool
    // before the registry and host it was given.
    TempDir dir;
    HookHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YLevel level;
};

}  // namespace

TEST_F(LevelLoadHooksTest, StepsRunInLoadOrder)
{
    Sink sink(host, "");
    level.SetProgressCallback(&sink);
    const std::vector<uint8_t> bytes = DemoLevel("loop").Build();
    ASSERT_EQ(level.LoadLevelBytes(bytes.data(), bytes.size()), 1) << level.LastError();
    std::vector<std::string> steps;
    // Entries before this message are dropped, so hooks or messages from earlier stages do not
    // affect the comparison.
    bool structures = false;
    for (const std::string& s : host.log) {
        if (s == "Preparing structures ...")
            structures = true;
        if (structures)
            steps.push_back(s);
    }
    // The whole sequence must match, so an extra message or a repeated hook fails too. Triggers
    // come after "Level loaded", the last point at which this load can be cancelled.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"Preparing structures ...", "clear lists", "mission items",
                                        "previous transforms", "arena start places", "Level loaded", "link triggers"}));
    // The sink is local to the test, while the fixture closes the level later, so the pointer is
    // taken back first.
    level.SetProgressCallback(nullptr);
}

TEST_F(LevelLoadHooksTest, CancelAtLevelLoadedEmptiesTheListsAgainAndLinksNothing)
{
    Sink sink(host, "Level loaded");
    level.SetProgressCallback(&sink);
    const std::vector<uint8_t> bytes = DemoLevel("loop").Build();
    EXPECT_EQ(level.LoadLevelBytes(bytes.data(), bytes.size()), 0);
    // Stops the test here if the log is too short, since size() - 2 would wrap around below.
    ASSERT_GE(host.log.size(), 2u);
    // As the last entry follows directly on "Level loaded", no trigger was linked after the
    // cancel.
    EXPECT_EQ(host.log.back(), "clear lists");
    EXPECT_EQ(host.log[host.log.size() - 2], "Level loaded");
    EXPECT_EQ(level.VisibleList().head, nullptr);
    level.SetProgressCallback(nullptr);
}
