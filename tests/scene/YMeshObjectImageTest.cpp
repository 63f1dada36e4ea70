// A demo object drawn through the mesh code and the real OpenGL back end
// (Mesa under Xvfb), checked at chosen pixels.

#include <cstring>

#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObjectReader.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/gl/GLRendDisplay.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

class ImageHost : public YPlainSceneHost {
public:
    float* AmbientColorRef() override { return ambientColour; }
    const float* LightColor() override { return lightColour; }
    float ambientColour[3] = {0.5f, 0.5f, 0.5f};
    float lightColour[3] = {0.5f, 0.5f, 0.5f};
};

class MeshImageTest : public GLRendDisplayTest {
protected:
    void SetUp() override
    {
        GLRendDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!Start())
            GTEST_SKIP() << "no OpenGL driver";
        rend->Settings().objectsLighted = 1;
        scene.renderer = rend.get();
        scene.settings = rend->Settings();  // the mesh writes colours as this renderer reads them
    }
    void TearDown() override
    {
        if (root)
            pool.Free(root);
        GLRendDisplayTest::TearDown();
    }

    /// Reads a demo object and places it at p.
    YSceneNode* Place(const char* name, const float p[3])
    {
        const std::vector<uint8_t> bytes = BuildDemoObject(name);
        YObjectReader reader(&scene, pool, &scene.classes);
        YObjectFileEntry entry;
        entry.name = name;
        root = reader.ReadBytes(bytes.data(), bytes.size(), entry);
        if (!root)
            return nullptr;
        YMatrix34 m;
        m.SetIdentity();
        std::memcpy(&m.m[9], p, 3 * sizeof(float));
        root->SetTransform(m);
        root->InitVisuals();
        root->UpdateWorldMatrix(nullptr);
        root->UpdateInverseWorld();
        return root;
    }

    /// One frame of the node seen from the origin looking down -z.
    GLFrame Frame(YSceneNode* node, int texture)
    {
        auto* mesh = static_cast<YMeshObject*>(node->visual);
        rend->BeginFrame();
        View3D();
        rend->Clear(1, 1);
        // Every material of the object shows the one texture.
        for (int32_t h : mesh->materialHandles)
            host.frames[rend->Material(h).desc.texture] = {texture};
        rend->SetStackDepth(0);
        rend->SetModelMatrix(node->local, node->flags);
        node->matrixSlot = static_cast<uint32_t>(rend->StoreCurrentMatrix());
        YView view(&scene);
        view.camera.SetIdentity();
        mesh->PrepareDraw(&view, node);
        EXPECT_EQ(mesh->Draw(&view, node), 1);
        rend->SortDrawLists();
        for (int pass = 0; pass < 2; ++pass) {
            rend->RenderPassSetup(nullptr, 0, pass);
            rend->RenderSortedBatches(nullptr, 0, pass);
        }
        return Present();
    }

    ImageHost scene;
    YNodeRegistry registry;
    YNodePool pool{&scene, &registry};
    YSceneNode* root = nullptr;
};

}  // namespace

TEST_F(MeshImageTest, CrateFromAboveLitAndShaded)
{
    const int texture = SolidTexture(200, 120, 40);
    scene.lightColour[1] = 0.25f;  // a tinted light shows the colour order
    scene.lightColour[2] = 0.0f;
    for (int floats : {1, 0}) {
        rend->Settings().floatColor = floats;
        scene.settings = rend->Settings();
        if (root)
            pool.Free(root);
        const float at[3] = {0.0f, 0.0f, -4.0f};  // its top face 2.8 below the camera
        YSceneNode* crate = Place("crate", at);
        ASSERT_NE(crate, nullptr);
        ASSERT_NE(crate->visual, nullptr);
        ASSERT_TRUE(crate->visual->IsA(kClassMesh));

        // Light along the top face's normal: ambient plus light.
        scene.lightDir[0] = 0.0f;
        scene.lightDir[2] = 1.0f;
        crate->opacity = 1.0f;
        GLFrame lit = Frame(crate, texture);
        EXPECT_TRUE(NearColor(lit.Rgb(160, 120), 200, 90, 20)) << floats;
        // The top face is 1.2 m wide at 2.8 m: about 34 pixels either side.
        EXPECT_TRUE(NearColor(lit.Rgb(160 + 25, 120 - 25), 200, 90, 20)) << floats;
        EXPECT_TRUE(NearColor(lit.Rgb(160 + 45, 120), 0, 0, 0)) << floats;
        EXPECT_TRUE(NearColor(lit.Rgb(10, 10), 0, 0, 0)) << floats;

        // Light from the side: the top gets the ambient colour alone, once
        // the colours are marked for a full update.
        scene.lightDir[0] = 1.0f;
        scene.lightDir[2] = 0.0f;
        crate->flags |= YSceneNode::kMoved;
        GLFrame shaded = Frame(crate, texture);
        EXPECT_TRUE(NearColor(shaded.Rgb(160, 120), 100, 60, 20)) << floats;

        // Half opacity: blended over the black background.
        crate->opacity = 0.5f;
        GLFrame faint = Frame(crate, texture);
        EXPECT_TRUE(NearColor(faint.Rgb(160, 120), 50, 30, 10)) << floats;
    }
}
