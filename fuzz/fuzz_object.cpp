// The object-file reader: any bytes read as an object file with every class
// this build registers; a template that loads is cloned, walked and freed.
#include <cstdint>
#include <vector>

#include "fx/YEffectsManager.h"
#include "fx/YFxClasses.h"
#include "fx/YGameParams.h"
#include "fx/YMarkerObjects.h"
#include "fx/YParticleSystem.h"
#include "fx/YPlainFxHost.h"
#include "fx/YTerrainMaterials.h"
#include "race/YItemLists.h"
#include "race/YRaceClasses.h"
#include "race/YTriggerList.h"
#include "scene/YLightManager.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObjectReader.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YPortals.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t seed = 1;
    // The trigger list and the class registrations keep to this one object, so it is declared
    // ahead of them and destroyed after them.
    YItemLists items(nullptr, nullptr, nullptr);
    YTriggerList triggers(&seed, &items);
    YPlainSceneHost host;
    YVolumeList volumes;
    RegisterFxClasses(host.classes, &volumes);
    RegisterRaceClasses(host.classes, &items, &triggers);
    YPlainFxHost fxHost;
    YTerrainMaterials materials;
    YGameParams params;
    YEffectsManager effects(&host, &fxHost, &materials, &params);
    RegisterParticleClasses(host.classes, &effects);
    YPortalList portals;
    RegisterPortalClasses(host.classes, &portals);
    // The input's length picks the settings: length 5 gives floatColor 1 and two texture units,
    // length 6 gives floatColor 0 and one.
    host.settings.floatColor = size & 1;
    host.settings.textureUnits = (size & 2) ? 1 : 2;
    YNodeRegistry registry;
    YNodePool pool(&host, &registry);
    host.Attach(pool);
    YLightManager lights(&host, nullptr);
    host.links.lights = &lights;
    YObjectReader reader(&host, pool, &host.classes);
    YObjectFileEntry entry;
    entry.name = "fuzz";
    YSceneNode* root = reader.ReadBytes(data, size, entry);
    // A refused file must leave no node in the pool. The comma expression gives the trap, which
    // has no value, an int to return.
    if (!root)
        return pool.LiveCount() == 0 ? 0 : (__builtin_trap(), 0);
    YSceneNode* copy = root->CloneTree();
    copy->MakeVisualsUnique();
    // World matrices come first, then the boxes of the subtree, then the entry into the world.
    copy->UpdateWorldMatrix(nullptr);
    copy->RecomputeSubtreeBoxes();
    copy->AddToWorld(nullptr, nullptr, false);
    triggers.LinkToObjects();
    copy->MarkMeshCollision();
    copy->MarkCollisionSubtree();
    copy->SetSwitchValue(50.0f);
    copy->InitVisuals();
    // Two frames of the effects' own updates and draws, game time moving.
    YView view(&host);
    view.camera.SetIdentity();
    view.viewMatrix.SetIdentity();
    view.position[1] = -20.0f;
    // The portals' volumes for the view, their bits and the occluders.
    std::vector<YPortalMaskRecord*> records;
    portals.CollectMaskRecords(&view, records);
    // The bits are assigned while the arguments are evaluated, so they are known before
    // TakeMaskBits walks the same records.
    portals.TakeMaskBits(records, AssignPortalMaskBits(records));
    // A lambda cannot name itself, so it is passed in as self. The written return type is needed
    // because the body calls itself before a type could be deduced. Each node is updated and drawn
    // before its children.
    const auto visit = [&view](YSceneNode* n, auto& self) -> void {
        if (n->visual) {
            n->visual->Update(&view, n);
            n->visual->Draw(&view, n);
        }
        for (YSceneNode* c = n->firstChild; c; c = c->nextSibling)
            self(c, self);
    };
    for (int frame = 0; frame < 2; ++frame) {
        // Game time is 0.5 in the first frame and 1.0 in the second.
        host.gameTime = 0.5f * static_cast<float>(frame + 1);
        visit(copy, visit);
    }
    // The particle systems it holds run and draw for some frames near a
    // viewer: whatever their settings, each keeps a bounded number alive.
    std::vector<YParticleSystem*> systems;
    const auto collect = [&systems](YSceneNode* n, auto& self) -> void {
        // The class test guards the cast below it. The pointers collected belong to the copy's
        // nodes and hold only until the copy is freed.
        if (n->visual && n->visual->IsA(kClassParticleSystem))
            systems.push_back(static_cast<YParticleSystem*>(n->visual));
        for (YSceneNode* c = n->firstChild; c; c = c->nextSibling)
            self(c, self);
    };
    collect(copy, collect);
    YViewerList viewers;
    viewers.count = 1;
    viewers.v[0] = {{0.0f, -20.0f, 0.0f}, 1.0f};
    // Both clocks advance together by 0.25, so 24 frames cover 6 units and game time runs from 1.0
    // to 7.0. Without a particle system the loop is skipped.
    for (int frame = 0; frame < 24 && !systems.empty(); ++frame) {
        fxHost.clock += 0.25f;
        host.gameTime += 0.25f;
        for (YParticleSystem* sys : systems) {
            sys->Update(viewers);
            // Checked after each single update, so a system that passes the limit for just one
            // frame is caught too.
            if (sys->ParticleCount() > YParticleSystem::kMaxLive)
                __builtin_trap();
        }
        visit(copy, visit);
    }
    YBox box;
    copy->ComputeBoundingSphere(box);
    // The list of systems points into the copy and must not be used from here on.
    pool.Free(copy);
    pool.Free(root);
    // With both trees freed, no node may be left in the pool and no light in the manager.
    if (pool.LiveCount() != 0 || lights.LightCount() != 0)
        __builtin_trap();
    return 0;
}
