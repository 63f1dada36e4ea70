// Shared set-up of the scene tests: a plain host with the effect classes, a
// registry, a pool and a reader; helpers that read object bytes.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObjectReader.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"

class SceneTest : public ::testing::Test {
protected:
    SceneTest() : pool(&host, &registry), reader(&host, pool, &host.classes)
    {
        host.Attach(pool);
        RegisterFxClasses(host.classes, nullptr);
        RegisterParticleClasses(host.classes, nullptr);  // the demo car's smoke and dust
    }
    ~SceneTest() override
    {
        for (YSceneNode*& n : owned)
            pool.Free(n);
    }

    /// Reads object bytes; the root is freed with the fixture.
    YSceneNode* Read(const std::vector<uint8_t>& bytes)
    {
        YObjectFileEntry entry;
        entry.name = "test";
        YSceneNode* root = reader.ReadBytes(bytes.data(), bytes.size(), entry);
        if (root)
            owned.push_back(root);
        return root;
    }
    YSceneNode* Node(bool withSwitch = false)
    {
        YSceneNode* n = pool.Alloc(withSwitch);
        owned.push_back(n);
        return n;
    }

    YPlainSceneHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YObjectReader reader;
    std::vector<YSceneNode*> owned;  ///< roots freed at the end
};
