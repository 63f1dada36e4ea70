// The demo loop's occluders in the frame render: what stands behind the pit
// building never reaches the visible-node array, what shows through the
// wall's window does, and without occluders both are sent.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "scene/YLevel.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPortals.h"
#include "scene/YSceneNode.h"
#include "tests/scene/FrameTestKit.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/DemoSceneExtras.h"
#include "tools/mkdata/objects/LevelWriter.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "tools/mkdata/race/DemoLevels.h"

namespace {

/// The frame host whose portal lists the level load empties.
class PortalHost : public FrameHost {
public:
    void ClearLevelLists() override { portals.Clear(); }
};

class LevelPortalsTest : public ::testing::Test {
protected:
    LevelPortalsTest() : rend(&rendHost), pool(&host, &registry), level(&host)
    {
        RegisterFxClasses(host.classes, nullptr);
        RegisterPortalClasses(host.classes, &host.portals);
        host.renderer = &rend;
        host.Attach(pool);
        level.SetPool(&pool);
        host.links.visible = &level.VisibleList();
        host.links.hidden = &level.HiddenList();
        host.links.nodeGrid = &level.Grids().NodeGrid();
        rendHost.hasEnvironment = false;
        WriteDemoObjects(dir.Path());
        host.objectDirectory = dir.File("obj");
        level.Init();
    }
    ~LevelPortalsTest() override { level.Close(); }

    /// The view at eye looking along the ground toward target.
    void LookAt(YView* v, const float eye[3], const float target[3])
    {
        float f[3] = {target[0] - eye[0], target[1] - eye[1], 0.0f};
        const float len = std::sqrt(f[0] * f[0] + f[1] * f[1]);
        f[0] /= len;
        f[1] /= len;
        YMatrix34 m;
        m.SetIdentity();
        const float rows[9] = {f[1], -f[0], 0, 0, 0, 1, -f[0], -f[1], 0};  // right, up, backward
        std::memcpy(m.m, rows, sizeof rows);
        for (int k = 0; k < 3; ++k)
            m.m[9 + k] = eye[k];
        v->SetCameraMatrix(m);
    }
    /// Whether the frame's cull left the named node and all above it in
    /// view (cull result not 2).
    bool Sent(const char* name)
    {
        for (YRenderRecord* r = level.VisibleList().head; r; r = r->next) {
            const YSceneNode* n = r->node->FindByName(name);
            if (!n)
                continue;
            for (; n; n = n->parent)
                if ((n->flags & 3u) == 2)
                    return false;
            return true;
        }
        ADD_FAILURE() << "no node " << name;
        return false;
    }
    /// How many nodes with a visual the frame's cull left in view.
    int SentCount()
    {
        int count = 0;
        const std::function<void(const YSceneNode*)> walk = [&](const YSceneNode* n) {
            if ((n->flags & 3u) == 2)
                return;
            count += n->visual ? 1 : 0;
            for (const YSceneNode* c = n->firstChild; c; c = c->nextSibling)
                walk(c);
        };
        for (YRenderRecord* r = level.VisibleList().head; r; r = r->next)
            walk(r->node);
        return count;
    }

    TempDir dir;
    TestHost rendHost;
    FrameRend rend;
    PortalHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YLevel level;
};

}  // namespace

TEST_F(LevelPortalsTest, BehindThePitBuildingNothingIsSentButThroughTheWindowItIs)
{
    const std::vector<uint8_t> bytes = DemoLevel("loop").Build();
    ASSERT_EQ(level.LoadLevelBytes(bytes.data(), bytes.size()), 1) << level.LastError();
    ASSERT_NE(host.portals.quadHead, nullptr);
    ASSERT_NE(host.portals.compoundHead, nullptr);
    const SceneExtraPlaces p = DemoSceneExtraPlaces();

    const float pitEye[3] = {p.pit[0], p.pit[1] + 23.0f, p.pit[2] + 2.0f};
    YView* view = level.CreateView(nullptr);
    view->SetViewport(0, 0, 320, 240);
    LookAt(view, pitEye, p.pit);
    struct Case {
        bool occluders;
        bool hiddenSent;
    } cases[] = {{true, false}, {false, true}};
    int32_t counts[2] = {};
    for (int i = 0; i < 2; ++i) {
        host.portals.enabled = cases[i].occluders;
        ASSERT_EQ(level.Render(), 1);
        EXPECT_TRUE(Sent("pit_building 1")) << i;
        EXPECT_EQ(Sent("tyre_stack 6"), cases[i].hiddenSent) << i;
        counts[i] = SentCount();
    }
    EXPECT_LT(counts[0], counts[1]);

    // Before the wall, level with its window: the stack behind it shows.
    const float wallEye[3] = {p.window[0], p.window[1] - 10.0f, p.window[2]};
    LookAt(view, wallEye, p.wall);
    host.portals.enabled = true;
    ASSERT_EQ(level.Render(), 1);
    EXPECT_TRUE(Sent("wall 1"));
    EXPECT_TRUE(Sent("tyre_stack 5"));
    int count = 0;
    host.portals.Occluders(&count);
    EXPECT_GE(count, 1);
}
