// The frame render applies the frame's light changes: a lamp whose
// animation dims it in the cull pass has its ground's colours rebuilt in the
// same frame.
#include <cstring>

#include "fx/YFxClasses.h"
#include "fx/YLight.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "scene/YNodeAttachment.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/scene/FrameTestKit.h"
#include "tests/scene/SceneTestKit.h"
#include "tools/mkdata/objects/LightCacheWriter.h"

namespace {

// Checks the path from a lamp's flicker to the vertex colours of the ground it lights, within one
// call of Render. A hand-built light cache holds the ground's base colours and the lamp's share
// per vertex, and the light manager reads it while the lamp is at full intensity. The flicker is
// then halved, and the frame must notice this, take the new intensity into the manager's entry and
// mix base and share again.
TEST(LevelRenderLights, TheFrameAppliesChangedIntensities)
{
    TestHost rendHost;
    rendHost.hasEnvironment = false;
    FrameRend rend(&rendHost);
    FrameHost host;
    YNodeRegistry registry;
    YNodePool pool(&host, &registry);
    YLevel level(&host);
    YLightManager lights(&host, &level);
    RegisterFxClasses(host.classes, nullptr);
    host.renderer = &rend;
    host.Attach(pool);
    level.SetPool(&pool);
    host.links.visible = &level.VisibleList();
    host.links.hidden = &level.HiddenList();
    host.links.lights = &lights;
    host.settings.colorBytesRGB = 1;

    auto* light = new YLight(&host);
    light->params.range = 10.0f;
    light->params.intensity = 1.0f;
    light->params.color[0] = light->params.color[1] = light->params.color[2] = 1.0f;
    light->Prepare();
    YSceneNode* lamp = pool.Alloc(false);
    lamp->SetVisual(light);
    PlaceNode(*lamp, 0.0f, 0.0f, -10.0f, 1.0f);
    level.AddNode(lamp, false);
    light->GetLightLink(lamp);

    auto* mesh = new YMeshObject(&host);
    mesh->vertexCount = 2;
    YSceneNode* ground = pool.Alloc(false);
    ground->SetName("ground");
    ground->SetVisual(mesh);
    ground->local.SetIdentity();
    ground->UpdateWorldMatrix(nullptr);
    auto* inst = new YMeshInstanceAttachment();
    inst->vertexCount = 2;
    // Four bytes for each of the two vertices, so vertex 1 starts at index 4; zeros make sure that
    // the colours checked later were written by the code under test.
    inst->colors.assign(8, 0);
    ground->AppendAttachment(inst);
    level.AddNode(ground, false);
    YView* view = level.CreateView(nullptr);
    view->SetViewport(0, 0, 100, 100);

    lightcache::Cache c;
    lightcache::BaseRecord base;
    base.name = "ground";
    base.vertexCount = 2;
    std::memcpy(base.matrix, ground->world.m, sizeof base.matrix);
    c.bases.push_back(base);
    c.colours.assign(6, 10);
    lightcache::LightRecord rec;
    // Parameters, position and matrices are copied from the live light and nodes, so the cache
    // describes this very scene.
    light->params.ToWords(rec.params);
    std::memcpy(rec.position, lamp->WorldPosition(), sizeof rec.position);
    c.lights.push_back(rec);
    lightcache::ContributionRecord k;
    k.name = "ground";
    k.vertexCount = 2;
    std::memcpy(k.matrix, ground->world.m, sizeof k.matrix);
    k.block = EncodeLightLevels({200, 100});
    c.contributions.push_back(k);
    const std::vector<uint8_t> bytes = BuildLightCache(c);
    ASSERT_EQ(lights.ReadLightCacheBytes(bytes.data(), bytes.size()), 1);

    // Set after the cache is read, so that the change from 1 to 0.5 is left for the frame to find.
    light->flicker.gain = 0.5f;  // constant, at half
    ASSERT_EQ(level.Render(), 1);
    EXPECT_FLOAT_EQ(lights.Entry(0).intensity, 0.5f);
    EXPECT_TRUE(lights.ChangedLights().empty());
    // Base 10 plus half of the cached level: 200 gives 110 here, and 100 gives 60 for the second
    // vertex.
    EXPECT_EQ(inst->colors[0], 10 + 100);
    EXPECT_EQ(inst->colors[4], 10 + 50);
    // The light manager is declared after the level and so is destroyed before it; closing here
    // happens while both still exist.
    level.Close();
}

}  // namespace
