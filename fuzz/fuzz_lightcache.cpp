// The light cache reader: any bytes read as the cache of a small level (a
// mesh node "ground" of six vertices and a listed point light at (1, 2, 3)),
// from memory and through a file; what attaches is relit, changed and
// cleared again.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fx/YFxClasses.h"
#include "fx/YLight.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YPlainSceneHost host;
    RegisterFxClasses(host.classes, nullptr);
    // The input's length picks the colour settings, so no byte of the cache is spent on them:
    // length 5 gives floatColor 1 and colorBytesRGB 0, length 6 the reverse.
    host.settings.floatColor = size & 1;
    host.settings.colorBytesRGB = (size >> 1) & 1;
    YNodeRegistry registry;
    YNodePool pool(&host, &registry);
    YLevel level(&host);
    YLightManager lights(&host, &level);
    host.Attach(pool);
    level.SetPool(&pool);
    host.links.visible = &level.VisibleList();
    host.links.hidden = &level.HiddenList();
    // The light below is given only the host, so the manager is linked here, before GetLightLink
    // is called.
    host.links.lights = &lights;
    level.CreateView(nullptr);

    auto* light = new YLight(&host);
    // The demo lamp's light (tools/mkdata/objects/DemoLights), which the seeds name.
    light->params.start = 6.0f;
    light->params.range = 28.0f;
    light->params.color[0] = 1.0f;
    light->params.color[1] = 0.85f;
    light->params.color[2] = 0.55f;
    light->params.intensity = 1.0f;
    light->Prepare();
    YSceneNode* lamp = pool.Alloc(false);
    lamp->SetName("lamp");
    lamp->SetVisual(light);
    lamp->local.SetIdentity();
    // Elements 9 to 11 hold the translation, here (1, 2, 3). They must be set before
    // UpdateWorldMatrix derives the world matrix.
    lamp->local.m[9] = 1;
    lamp->local.m[10] = 2;
    lamp->local.m[11] = 3;
    lamp->UpdateWorldMatrix(nullptr);
    level.AddNode(lamp, false);
    light->GetLightLink(lamp);

    auto* mesh = new YMeshObject(&host);
    mesh->vertexCount = 6;
    YSceneNode* ground = pool.Alloc(false);
    ground->SetName("ground");
    ground->SetVisual(mesh);
    ground->local.SetIdentity();
    ground->UpdateWorldMatrix(nullptr);
    auto* inst = new YMeshInstanceAttachment();
    inst->vertexCount = 6;
    // Four values for each of the 6 vertices, 24 in all, in the array that matches the colour
    // setting chosen above.
    if (host.settings.floatColor)
        inst->floatColors.assign(6 * 4, 0.0f);
    else
        inst->colors.assign(6 * 4, 0);
    ground->AppendAttachment(inst);
    level.AddNode(ground, false);

    // Light 0 is the lamp, the only light in this level. Its change is made and applied before the
    // relight.
    if (lights.ReadLightCacheBytes(data, size)) {
        lights.SetLightIntensity(0, 0.5f);
        lights.ApplyLightChanges();
        lights.Relight();
    }
    const std::string& path = fuzz::TempPath("fuzz_lightcache");
    // LoadLightCache gets the path without this ending and the 0 as a separate argument.
    const std::string file = path + ".0.lt";
    // Runs whether or not the read from memory succeeded, so the file may be loaded over a cache
    // that is already attached.
    if (fuzz::WriteInput(file, data, size))
        lights.LoadLightCache("", path.c_str(), 0);
    std::remove(file.c_str());
    lights.ClearCache();
    // After ClearCache the ground may keep no static light, whichever of the two reads attached
    // one.
    if (ground->FindAttachment(kAttachStaticLight))
        __builtin_trap();
    // Closing comes before the count, because the lamp stays registered while its node lives.
    level.Close();
    if (lights.LightCount() != 0)
        __builtin_trap();
    return 0;
}
