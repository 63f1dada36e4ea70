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
    void TearDown() override
    {
        if (rend) {
            rend->StopDevice();
            rend.reset();
        }
        ResetLayer();
        StopX11Windows();
    }
    bool Start(int singleStream, int forceVCTT)
    {
        host.config.SetInt("rendDX", "singleStream", singleStream);
        host.config.SetInt("rendDX", "forceVCTT", forceVCTT);
        rend->ReadSettings(0);
        rend->Init();
        return rend->GetAdapterCount() > 0 && rend->Start(nullptr, 640, 480, 32, 0, 1) == 1;
    }
    /// A mesh of 4 vertices and 6 indices; answers the instance handle.
    int Mesh(bool secondSet, bool extra, int32_t* shared)
    {
        int32_t descriptor[2] = {extra ? 1 : 0, -1};
        EXPECT_EQ(rend->CreateVertexArray(0, 6, 4, nullptr, indices, positions, nullptr, uv0, secondSet ? uv1 : nullptr,
                                          0, descriptor, shared),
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
    const struct {
        int singleStream, forceVCTT;
        bool secondSet, extra;
        int declaration;
    } cases[] = {
        {1, 0, false, false, 2}, {1, 0, true, false, 3}, {1, 1, false, false, 3},
        {1, 0, false, true, 4},  {1, 0, true, true, 5},  {0, 0, false, false, 6},
        {0, 0, true, false, 7},  {0, 0, false, true, 8}, {0, 0, true, true, 9},
    };
    for (const auto& c : cases) {
        rend->StopDevice();
        ASSERT_TRUE(Start(c.singleStream, c.forceVCTT));
        int32_t shared = -1;
        const int instance = Mesh(c.secondSet, c.extra, &shared);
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
    EXPECT_EQ(stride, 20);
    float uv[2];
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
    LayerReport().lostFrames = 0;
    ASSERT_EQ(rend->BeginFrame(), 1);
    EXPECT_EQ(LayerRecorder().Of(Call::Reset).back().result, D3D_OK);
}

}  // namespace
