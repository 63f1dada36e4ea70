#pragma once
// Shared set-up of the strip, beam and glow tests: the scene test world with
// the recording renderer, a view at the origin looking along -z (view space
// equals world space), and object files of one effect node.

#include <vector>

#include "scene/YView.h"
#include "tests/render/RecordingRend.h"
#include "tests/scene/SceneTestKit.h"
#include "tools/mkdata/objects/ObjectWriter.h"

class BeamTest : public SceneTest {
protected:
    BeamTest()
    {
        host.renderer = &rend;
        host.settings.lens = 1;
        view.camera.SetIdentity();
        view.viewMatrix.SetIdentity();
        rend.ClearQueues();
    }

    /// An object file of one node whose visual is the class chunk.
    static std::vector<uint8_t> OneNode(uint32_t classId, std::vector<uint8_t> data, const float* matrix12 = nullptr)
    {
        ObjectFileWriter w;
        ObjectVisual v;
        v.classId = classId;
        v.classData = std::move(data);
        ObjectNode n;
        n.name = "fx";
        n.visual = w.AddVisual(v);
        if (matrix12)
            std::copy(matrix12, matrix12 + 12, n.matrix);
        w.AddNode(n);
        return w.Build();
    }
    /// Places a node's world matrix at a point with the identity rotation.
    static void Place(YSceneNode* n, float x, float y, float z)
    {
        n->world.SetIdentity();
        n->world.m[9] = x;
        n->world.m[10] = y;
        n->world.m[11] = z;
    }
    int ItemCount() { return rend.DrawItems().Count(); }

    TestHost rendHost;
    RecordingRend rend{&rendHost};
    YView view{&host};
};
