#pragma once
// The effects tests' world: a plain scene host on the recording renderer,
// a plain effects host with a clock the test steps, the terrain materials,
// the game parameters, the effects manager, and a box-shaped view looking
// along +y from the origin. The runtime generator is seeded fixed.

#include <cmath>
#include <vector>

#include "fx/YEffectsManager.h"
#include "fx/YGameParams.h"
#include "fx/YPlainFxHost.h"
#include "fx/YTerrainMaterials.h"
#include "platform/PlatRand.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YView.h"
#include "tests/render/RecordingRend.h"

struct FxFixture {
    YPlainSceneHost scene;
    YPlainFxHost fx;
    YTerrainMaterials materials;
    YGameParams params;
    TestHost rendHost;
    RecordingRend rend{&rendHost};
    YEffectsManager effects{&scene, &fx, &materials, &params};
    YView view{&scene};

    FxFixture()
    {
        plat::SRand(7);
        scene.settings.particleLevel = 3;
        scene.settings.specialEffects = 1;
        scene.settings.lens = 1;
        scene.settings.particleAmount[0] = 1.0f;
        scene.settings.particleAmount[1] = 2.5f;
        scene.settings.particleAmount[2] = 4.0f;
        scene.renderer = &rend;
        // Sides at x = ±50 and z = ±50 at every depth; the camera looks along +y.
        SetPlane(1, 1, 0, 0, -50);
        SetPlane(2, -1, 0, 0, -50);
        SetPlane(4, 0, 0, -1, -50);
        SetPlane(5, 0, 0, 1, -50);
        view.camera.SetIdentity();
        view.camera.m[6] = 0.0f;
        view.camera.m[7] = -1.0f;  // backward: -y
        view.camera.m[8] = 0.0f;
        effects.InitExplosionKinds();
        rend.ClearQueues();
    }
    void SetPlane(int i, float nx, float ny, float nz, float d)
    {
        const float n[3] = {nx, ny, nz};
        for (int a = 0; a < 3; ++a) {
            view.planes[i][a] = n[a];
            view.planes[i][3 + a] = std::fabs(n[a]);
        }
        view.planes[i][6] = d;
    }
    /// The modes of the sprites queued since the last ClearQueues, by key.
    std::vector<int> QueuedModes()
    {
        std::vector<int> modes;
        for (int k = 0; k < rend.SpriteKeyCount(); ++k)
            for (int s = rend.SpriteKey(k).first; s >= 0; s = rend.Sprites()[s].next)
                modes.push_back(rend.SpriteKey(k).mode);
        return modes;
    }
    int SpriteCount() { return static_cast<int>(QueuedModes().size()); }
};
