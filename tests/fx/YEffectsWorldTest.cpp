// The effects world over a scene world: its classes join the scene's
// registry, and the level draws through its effects pass and lets go of it
// when the effects world goes first.
#include "fx/YEffectsWorld.h"

#include <gtest/gtest.h>

#include "fx/YPlainFxHost.h"
#include "scene/YObject.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneWorld.h"

namespace {

TEST(YEffectsWorld, RegistersItsClassesAndHandsTheLevelItsPassUntilItGoes)
{
    YPlainSceneHost host;
    YPlainFxHost fxHost;
    YSceneWorld scene(host);
    {
        YEffectsWorld fx(host, fxHost, scene, nullptr, fxHost.lists, fxHost.counts);
        for (int32_t id : {kClassVolumeNode, kClassParticleSystem, kClassWheelParticles})
            EXPECT_TRUE(scene.objectClasses.Has(id)) << "class " << id;
        EXPECT_EQ(scene.level.Effects(), &fx.effectsPass);
    }
    EXPECT_EQ(scene.level.Effects(), nullptr);
}

}  // namespace
