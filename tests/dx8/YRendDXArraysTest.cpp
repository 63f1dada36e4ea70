// The Direct3D back end's vertex arrays on the recorder: the declarations
// the codes choose, component locks, release and reuse.

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/PlatWindow.h"
#include "render/dx8/YRendDX.h"
#include "render/dx8/d3d8/D3D8Layer.h"
#include "tests/dx8/D3D8TestDevice.h"
#include "tests/render/TestHost.h"
#include "tests/support/X11Windows.h"

namespace {

using namespace d3d8;

// Runs the Direct3D back end against a layer that records calls instead of drawing, so the tests
// check handles, declarations and logged calls rather than pixels. Start writes the layout
// settings and brings the device up, and Mesh then builds a quad known by two handles, shared and
// instance, which the tests lock, draw or free. The layer's report and recorder are global state,
// so they are reset before the renderer is made and again after it is gone.
class YRendDXArraysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(StartX11Windows());
        d3d8test::UseRecordingLayer();
        host.direct3D = true;
        rend = std::make_unique<YRendDX>(&host);
    }
    // Runs even when SetUp skipped, so rend may still be null here. The device is stopped and the
    // renderer destroyed before the layer under them is reset.
    void TearDown() override
    {
        if (rend) {
            rend->StopDevice();
            rend.reset();
        }
        ResetLayer();
        StopX11Windows();
    }
    // The two settings must be in the host's configuration before ReadSettings, because they
    // decide the layout of arrays created later. The adapter count is checked first, so without an
    // adapter the answer is false and the device is never started.
    bool Start(int singleStream, int forceVCTT)
    {
        host.config.SetInt("rendDX", "singleStream", singleStream);
        host.config.SetInt("rendDX", "forceVCTT", forceVCTT);
        rend->ReadSettings(0);
        rend->Init();
        return rend->GetAdapterCount() > 0 && rend->Start(nullptr, 640, 480, 32, 0, 1) == 1;
    }
    /// A mesh of 4 vertices and 6 indices; answers the instance handle.
    int Mesh(bool secondSet, bool extra, int32_t* shared, bool firstSet = true)
    {
        // Element 0 asks for the extra set; element 1 receives the instance handle and starts at
        // -1, so a refused mesh can't pass for a valid one.
        int32_t descriptor[2] = {extra ? 1 : 0, -1};
        // EXPECT rather than ASSERT, since an ASSERT can't be used in a function that returns a
        // value. After a failure the test goes on with whatever handle the descriptor holds.
        EXPECT_EQ(rend->CreateVertexArray(0, 6, 4, nullptr, indices, positions, nullptr, firstSet ? uv0 : nullptr,
                                          secondSet ? uv1 : nullptr, 0, descriptor, shared),
                  1);
        return descriptor[1];
    }
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float uv0[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float uv1[8] = {0.5f, 0.5f, 1, 0.5f, 1, 1, 0.5f, 1};
    TestHost host;
    std::unique_ptr<YRendDX> rend;
};

TEST_F(YRendDXArraysTest, CodesChooseTheDeclarations)
{
    // With first coordinates the expected number is a base, 2 for a single stream or 6 for two,
    // plus 1 for a second set and 2 for the extra set: {0, 0, true, true} gives 6 + 1 + 2 = 9.
    // forceVCTT turns 2 into 3 although the mesh has no second set.
    const struct {
        int singleStream, forceVCTT;
        bool secondSet, extra;
        int declaration;
        bool firstSet = true;
    } cases[] = {
        {1, 0, false, false, 2},
        {1, 0, true, false, 3},
        {1, 1, false, false, 3},
        {1, 0, false, true, 4},
        {1, 0, true, true, 5},
        {0, 0, false, false, 6},
        {0, 0, true, false, 7},
        {0, 0, false, true, 8},
        {0, 0, true, true, 9},
        // Without coordinates the extra set is left out, in either mode.
        {1, 0, false, true, 1, false},
        {0, 0, false, true, 1, false},
    };
    for (const auto& c : cases) {
        // Each row needs a device started with its own settings. On the first row nothing has been
        // started yet, so StopDevice must accept that too.
        rend->StopDevice();
        ASSERT_TRUE(Start(c.singleStream, c.forceVCTT));
        int32_t shared = -1;
        const int instance = Mesh(c.secondSet, c.extra, &shared, c.firstSet);
        EXPECT_GE(shared, 0);
        EXPECT_EQ(rend->ArrayDeclaration(instance), c.declaration)
            << c.singleStream << c.forceVCTT << c.secondSet << c.extra;
    }
}

TEST_F(YRendDXArraysTest, ComponentLocksFindTheirBufferAndStride)
{
    ASSERT_TRUE(Start(0, 0));
    int32_t shared = -1;
    const int instance = Mesh(false, false, &shared);  // declaration 6
    void* p = nullptr;
    int stride = 0;
    // The colour of declaration 6 is in the instance buffer, 4 bytes apart.
    ASSERT_EQ(rend->LockVertexArray(shared, instance, 2, 0, 4, &p, &stride), 1);
    EXPECT_EQ(stride, 4);
    // Mesh supplies no colours, so the white read here was filled in by the back end.
    uint32_t white;
    std::memcpy(&white, p, 4);
    EXPECT_EQ(white, 0xFFFFFFFFu);
    // The lock took the count of vertices times the stride.
    EXPECT_EQ(LayerRecorder().Of(Call::LockVertexBuffer).back().args[2], 16u);
    EXPECT_EQ(rend->UnlockVertexArray(shared, instance, 2, &p), 1);
    EXPECT_EQ(p, nullptr);
    // No normal in declaration 6.
    EXPECT_EQ(rend->LockVertexArray(shared, instance, 1, 0, 4, &p, &stride), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(stride, 0);
    // Texture coordinates 0 are in the shared buffer after the position.
    ASSERT_EQ(rend->LockVertexArray(shared, instance, 3, 1, 0, &p, &stride), 1);
    // 12 bytes of position and 8 of coordinates make 20.
    EXPECT_EQ(stride, 20);
    float uv[2];
    // Vertex 2 lies 40 bytes on; its pair in uv0 is (1, 1).
    std::memcpy(uv, static_cast<uint8_t*>(p) + 2 * stride, 8);
    EXPECT_FLOAT_EQ(uv[0], 1.0f);
    EXPECT_FLOAT_EQ(uv[1], 1.0f);
    rend->UnlockVertexArray(shared, instance, 3, &p);
    // Nothing is left locked at the end of the frame.
    ASSERT_EQ(rend->BeginFrame(), 1);
    rend->EndFrame();
    EXPECT_TRUE(LayerRecorder().Warnings().empty());
}

TEST_F(YRendDXArraysTest, FreedRecordsAreReusedAndMinusOneIsIgnored)
{
    ASSERT_TRUE(Start(1, 0));
    int32_t shared = -1;
    int32_t instance = Mesh(false, false, &shared);
    int32_t none = -1;
    rend->FreeVertexArray(&none);
    rend->FreeIndexArray(&none);
    EXPECT_EQ(none, -1);
    EXPECT_EQ(rend->IsArrayValid(&instance, &shared), 1);
    // Freeing writes -1 into the caller's variable, so the numbers are copied first to be compared
    // with those of the next mesh.
    const int32_t oldShared = shared;
    const int32_t oldInstance = instance;
    rend->FreeIndexArray(&instance);
    rend->FreeVertexArray(&shared);
    EXPECT_EQ(instance, -1);
    EXPECT_EQ(shared, -1);
    EXPECT_EQ(rend->IsArrayValid(&instance, &shared), 0);
    int32_t again = -1;
    EXPECT_EQ(Mesh(false, false, &again), oldInstance);
    EXPECT_EQ(again, oldShared);
    // A Reset is not refused by arrays left alive: the back end frees them.
    LayerReport().lostAfterPresents = 0;
    // With both values at 0 the next BeginFrame already finds the device lost and resets it within
    // that one call, while the second mesh is still alive.
    LayerReport().lostFrames = 0;
    ASSERT_EQ(rend->BeginFrame(), 1);
    EXPECT_EQ(LayerRecorder().Of(Call::Reset).back().result, D3D_OK);
}

/// Two mesh groups of two materials over 8 vertices: group 0 one triangle
/// list (6 indices from 0), group 1 two triangle lists and a strip (10
/// indices from 6).
struct TwoGroupMesh {
    const uint16_t indices[16] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 4, 5, 7, 6};
    const float positions[24] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0, 3, 1, 0, 2, 1, 0};
    const float uv[16] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1};
    // Each entry is a kind (2 list, 3 strip) and an index count. The counts 6, 3, 3 and 4 add up
    // to the 16 indices, so the entries start at 0, 6, 9 and 12.
    YPrimGroup prims[4] = {{2, 6, {}}, {2, 3, {}}, {2, 3, {}}, {3, 4, {}}};
    YMeshGroup groups[2];
    TwoGroupMesh()
    {
        groups[0].firstIndex = 0;
        groups[0].primCount = 1;
        groups[0].baseVertex = 0;
        groups[0].vertexCount = 4;
        groups[0].firstPrim = 0;
        groups[0].material = 0;
        groups[1].firstIndex = 6;
        groups[1].primCount = 3;
        groups[1].baseVertex = 4;
        groups[1].vertexCount = 4;
        groups[1].firstPrim = 1;
        groups[1].material = 1;
    }
};

TEST_F(YRendDXArraysTest, MeshBatchesDrawTheirGroupsFromTheArrays)
{
    ASSERT_TRUE(Start(0, 0));
    EXPECT_EQ(rend->Settings().meshVertexArrays, 1);
    const TwoGroupMesh mesh;
    int32_t shared = -1;
    int32_t descriptor[2] = {1, -1};
    ASSERT_EQ(rend->CreateVertexArray(2, 16, 8, mesh.prims, mesh.indices, mesh.positions, nullptr, mesh.uv, nullptr, 0,
                                      descriptor, &shared),
              1);
    const int32_t instance = descriptor[1];
    ASSERT_EQ(rend->ArrayDeclaration(instance), 8);
    ASSERT_EQ(rend->BeginFrame(), 1);
    YMaterialDesc d;
    d.Init();
    d.kind = 3;
    // Only the texture differs between the two descriptions, which is enough to give each group a
    // material of its own.
    d.texture = 1;
    const int a = rend->FindOrAddMaterial(d);
    d.texture = 2;
    const int b = rend->FindOrAddMaterial(d);
    const int32_t handles[2] = {a, b};
    rend->ClearQueues();
    rend->StoreCurrentMatrix();
    YMeshNodeDraw node;
    node.matrix = 0;
    node.flags = YRend::kPass0Flag;
    // Two nodes of the one mesh.
    rend->QueueMeshGroupsArrays(instance, shared, handles, 2, nullptr, 2, mesh.groups, mesh.prims, node, nullptr);
    rend->QueueMeshGroupsArrays(instance, shared, handles, 2, nullptr, 2, mesh.groups, mesh.prims, node, nullptr);
    rend->SortDrawLists();
    // Cleared after queueing and sorting, so the counts below cover only what RenderPassSetup
    // issues.
    LayerRecorder().Clear();
    rend->RenderPassSetup(nullptr, 0, 0);
    const auto draws = LayerRecorder().Of(Call::DrawIndexedPrimitive);
    // Per node: group 0 one list; group 1 its two lists as one call, then
    // the strip after them.
    const std::vector<std::vector<uint32_t>> group0 = {{D3DPT_TRIANGLELIST, 0, 4, 0, 2}};
    // The values are type, lowest vertex, vertex count, first index and triangle count. Lists of 3
    // + 3 indices from 6 merge into 2 triangles; the strip's 4 indices from 12 give 4 - 2 = 2.
    const std::vector<std::vector<uint32_t>> group1 = {{D3DPT_TRIANGLELIST, 4, 4, 6, 2},
                                                       {D3DPT_TRIANGLESTRIP, 4, 4, 12, 2}};
    std::vector<std::vector<uint32_t>> got;
    for (const auto& c : draws)
        got.push_back({c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
    // Two nodes at three calls each; unmerged lists would make it 8.
    ASSERT_EQ(got.size(), 6u);
    int lists0 = 0;
    // Either group may come first after sorting, but a group 1 list must be followed directly by
    // its strip. Two group 0 calls out of six leave exactly two such pairs.
    for (size_t i = 0; i < got.size();) {
        if (got[i] == group0[0]) {
            ++lists0;
            ++i;
        } else {
            ASSERT_LE(i + 2, got.size());
            EXPECT_EQ(got[i], group1[0]);
            EXPECT_EQ(got[i + 1], group1[1]);
            i += 2;
        }
    }
    EXPECT_EQ(lists0, 2);
    // The two streams, the indices and the declaration are bound once.
    EXPECT_EQ(LayerRecorder().Of(Call::SetStreamSource).size(), 2u);
    EXPECT_EQ(LayerRecorder().Of(Call::SetIndices).size(), 1u);
    const auto shaders = LayerRecorder().Of(Call::SetVertexShader);
    ASSERT_EQ(shaders.size(), 1u);
    EXPECT_EQ(shaders[0].args[0], rend->VertexShaderHandle(8));
    rend->EndFrame();
}

TEST_F(YRendDXArraysTest, AResetLeavesTheMeshesHandlesInvalidAndNeverReused)
{
    ASSERT_TRUE(Start(1, 0));
    int32_t shared = -1;
    int32_t instance = Mesh(false, false, &shared);
    ASSERT_EQ(rend->IsArrayValid(&instance, &shared), 1);
    LayerReport().lostAfterPresents = 0;
    LayerReport().lostFrames = 0;
    ASSERT_EQ(rend->BeginFrame(), 1);
    // The reset leaves the numbers in the caller's variables untouched; only the validity check
    // tells that they are stale.
    EXPECT_EQ(rend->IsArrayValid(&instance, &shared), 0);
    // A new mesh gets records of its own, not the ones still held.
    int32_t shared2 = shared;
    const int32_t instance2 = Mesh(false, false, &shared2);
    EXPECT_NE(instance2, instance);
    EXPECT_NE(shared2, shared);
    // Freeing the old handles then recycles their records.
    rend->FreeIndexArray(&instance);
    rend->FreeVertexArray(&shared);
    int32_t shared3 = -1;
    const int32_t instance3 = Mesh(false, false, &shared3);
    // Compared with the live mesh only, because the first mesh's number may now come back. Freeing
    // the stale handles must also leave the second mesh valid.
    EXPECT_NE(instance3, instance2);
    EXPECT_EQ(rend->IsArrayValid(&instance2, &shared2), 1);
    rend->EndFrame();
}

TEST_F(YRendDXArraysTest, IndicesPastTheVerticesAreRefused)
{
    ASSERT_TRUE(Start(1, 0));
    // Four vertices allow indices 0 to 3, so 4 is the first one out of range. The refusal must
    // leave both handles at -1.
    const uint16_t bad[3] = {0, 1, 4};
    int32_t shared = -1;
    int32_t descriptor[2] = {0, -1};
    EXPECT_EQ(rend->BuildBufferPools(3, 4, bad, positions, nullptr, uv0, nullptr, 0, descriptor, &shared), 0);
    EXPECT_EQ(descriptor[1], -1);
    EXPECT_EQ(shared, -1);
}

}  // namespace
