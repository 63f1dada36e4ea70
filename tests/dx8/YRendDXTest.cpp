// The Direct3D back end on the device layer's recorder: adapter names, the
// windowed sizes, the device-creation ladder, the state caches, immediate
// batches, texture formats and conversions, views, gamma, a lost device and
// the release order, the capability report and the error trace.

#include "render/dx8/YRendDX.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/PlatWindow.h"
#include "render/dx8/d3d8/D3D8Layer.h"
#include "tests/dx8/D3D8TestDevice.h"
#include "tests/render/TestHost.h"
#include "tests/support/X11Windows.h"

namespace {

using namespace d3d8;

/// The back end in windows on the X display, its device recording only.
class YRendDXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(StartX11Windows());
        // The recording layer has to be in place before the renderer is built. The renderer is not
        // started here, so a test can first change LayerReport or the configuration and then call
        // Start.
        d3d8test::UseRecordingLayer();
        host.direct3D = true;
        host.env.fog = 0.0f;
        rend = std::make_unique<YRendDX>(&host);
    }
    void TearDown() override
    {
        // A skipped SetUp leaves rend empty. StopDevice also runs here for tests that never
        // started a device or have stopped it themselves.
        if (rend) {
            rend->StopDevice();
            rend->Shutdown();
            // The renderer goes before the layer beneath it is reset.
            rend.reset();
        }
        ResetLayer();
        StopX11Windows();
    }
    /// Settings, adapters and a windowed 640 x 480 start.
    bool Start(int antialias = 1, int width = 640, int height = 480)
    {
        rend->ReadSettings(0);
        rend->Init();
        // Set after ReadSettings and Init so that neither can overwrite it, and before Start,
        // which chooses the sample count from it.
        rend->Settings().antialias = antialias;
        if (rend->GetAdapterCount() == 0)
            return false;
        return rend->Start(nullptr, width, height, 32, 0, 1) == 1;
    }
    /// The log from here on.
    void Mark() { LayerRecorder().Clear(); }
    // The values sent for one render state since the last Mark, in order. An empty list means the
    // cache held the change back.
    std::vector<uint32_t> States(D3DRENDERSTATETYPE s) const { return LayerRecorder().RenderStateValues(s); }
    D3D8Recorder& rec() { return LayerRecorder(); }

    // Declared before rend so that it is destroyed after it; the renderer holds its address.
    TestHost host;
    std::unique_ptr<YRendDX> rend;
};

TEST_F(YRendDXTest, AdapterNamesAreShortenedAndToldApart)
{
    // Replaced before Init, which reads the list.
    LayerReport().adapters = std::vector<ReportAdapter>{
        {"Example Display Adapter Model 3000 Series", "a.dll"},
        {"Same Card", "b.dll"},
        {"same card", "c.dll"},
        {"Same Card", "d.dll"},
    };
    rend->Init();
    ASSERT_EQ(rend->GetAdapterCount(), 4);
    // The name of 41 characters comes back as its first 29, ending on a whole word.
    EXPECT_STREQ(rend->GetAdapter(0)->name, "Example Display Adapter Model");
    EXPECT_STREQ(rend->GetAdapter(1)->name, "Same Card");
    // Names are compared without regard to case, yet each keeps its own spelling. The first stays
    // bare and the later ones are numbered from 2.
    EXPECT_STREQ(rend->GetAdapter(2)->name, "same card 2");
    EXPECT_STREQ(rend->GetAdapter(3)->name, "Same Card 3");
    EXPECT_TRUE(rend->IsInitialised());
}

TEST_F(YRendDXTest, NoAdapterLeavesTheRendererUninitialised)
{
    LayerReport().adapters = std::vector<ReportAdapter>{};
    rend->Init();
    // An empty list is an ordinary result: the count is 0, which the Start helper checks before it
    // goes on.
    EXPECT_EQ(rend->GetAdapterCount(), 0);
    EXPECT_FALSE(rend->IsInitialised());
}

TEST_F(YRendDXTest, ADesktopOf1024x768GivesTwelveWindowedSizes)
{
    rend->Init();
    // An adapter has to be selected before its modes are listed.
    ASSERT_TRUE(rend->SelectAdapter(0));
    rend->EnumModes(1, 0);
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < rend->GetModeCount(); ++i) {
        EXPECT_EQ(rend->GetMode(i)->windowed, 1);
        sizes.emplace_back(rend->GetMode(i)->width, rend->GetMode(i)->height);
    }
    // The order counts. First come the full sizes, then halved heights (640 x 400 gives 640 x 200,
    // the desktop's 1024 x 768 gives 1024 x 384), then halved widths (640 x 400 gives 320 x 400).
    // The desktop's own size is absent, though its halves are listed.
    const std::vector<std::pair<int, int>> want = {{320, 200},  {320, 240}, {512, 384}, {640, 400},
                                                   {640, 480},  {800, 600}, {640, 200}, {640, 240},
                                                   {1024, 384}, {320, 400}, {320, 480}, {512, 768}};
    EXPECT_EQ(sizes, want);
    // An 8-bit desktop has no windowed modes.
    LayerReport().desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_P8};
    // Listing again replaces the old modes, so the count falls from 12 to 0.
    rend->EnumModes(1, 0);
    EXPECT_EQ(rend->GetModeCount(), 0);
}

TEST_F(YRendDXTest, OutOfVideoMemoryClimbsDownTheLadder)
{
    // One scripted result is used up by each CreateDevice call, so all five attempts fail.
    LayerReport().createDeviceResults = std::vector<HRESULT>(5, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(Start(2));
    const auto calls = rec().Of(Call::CreateDevice);
    ASSERT_EQ(calls.size(), 5u);
    // (samples, back buffers) per attempt.
    const uint32_t want[5][2] = {{4, 3}, {2, 3}, {2, 2}, {0, 2}, {0, 1}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(calls[i].args[3], want[i][0]) << i;
        EXPECT_EQ(calls[i].args[4], want[i][1]) << i;
    }
}

TEST_F(YRendDXTest, NotAvailableTriesMixedThenSoftwareProcessing)
{
    // Two refusals are scripted; the third attempt finds none left and succeeds.
    LayerReport().createDeviceResults = {D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE};
    ASSERT_TRUE(Start());
    const auto calls = rec().Of(Call::CreateDevice);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args[2], D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(calls[1].args[2], D3DCREATE_MIXED_VERTEXPROCESSING);
    EXPECT_EQ(calls[2].args[2], D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST_F(YRendDXTest, WithoutMultisamplingTheDefaultLevelStartsWithout)
{
    LayerReport().sampleTypes = std::vector<D3DMULTISAMPLE_TYPE>{};
    rend->Init();
    // Set before Start, which reads the settings again. Direct3D 8 allows multisampling only with
    // the discard swap effect, so flipping can be honoured here just because no sample type is
    // offered.
    host.config.SetInt("rendDX", "swapEffectFlip", 1);
    ASSERT_TRUE(Start(1));
    EXPECT_EQ(rend->PresentParameters().MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(rend->PresentParameters().SwapEffect, D3DSWAPEFFECT_FLIP);
    // Level 1 was asked for; the level reports what the device really got.
    EXPECT_EQ(rend->AntialiasLevel(), 0);
    EXPECT_EQ(rend->ProbeTextureMemory(0), 16777216);
    // The first visible image is dark blue; the depth format has a stencil.
    const auto clears = rec().Of(Call::Clear);
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears[0].args[2], 0x0000004Fu);
    EXPECT_EQ(rend->DepthFormat(), D3DFMT_D24X8);
    // Vertex colours go as four bytes, blue first, which is how a D3DCOLOR lies in memory on a
    // little-endian machine.
    EXPECT_EQ(rend->Settings().floatColor, 0);
    EXPECT_EQ(rend->Settings().colorBytesRGB, 0);
}

TEST_F(YRendDXTest, StateCachesSendOnlyChanges)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(rend->BeginFrame(), 1);
    // Gives the blend cache a known start, so that the log after Mark holds just what mode 2
    // changes.
    rend->SetBlend(5);
    Mark();
    rend->SetBlend(2);
    rend->SetBlend(2);
    // One entry for two calls: the second finds the value cached.
    EXPECT_EQ(States(D3DRS_SRCBLEND), std::vector<uint32_t>{D3DBLEND_SRCALPHA});
    EXPECT_EQ(States(D3DRS_DESTBLEND), std::vector<uint32_t>{});  // ONE already, from mode 5
    rend->SetAlphaTest(0.5f);
    // 0.5 x 255 = 127.5, cut to 127.
    EXPECT_EQ(States(D3DRS_ALPHAREF), std::vector<uint32_t>{127});
    Mark();
    rend->SetAlphaTest(0.5f);
    // No call of any kind reaches the device, not merely no render state.
    EXPECT_TRUE(rec().Calls().empty());

    // Stages 2, 1 and 0 disabled in that order (the caller had set them up).
    rend->SetTextureStage(2);
    // Each stage gets a working operation first. A stage already cached as disabled would send
    // nothing, and the order could not be seen.
    for (int stage = 0; stage < 3; ++stage) {
        rend->SetTextureStageStateCached(stage, 2, D3DTOP_MODULATE);
        rend->SetTextureStageStateCached(stage, 5, D3DTOP_MODULATE);
    }
    Mark();
    rend->SetTextureStage(0);
    // Pairs of stage and state. The comparison is exact, so an extra stage call or another order
    // fails as well.
    std::vector<std::pair<uint32_t, uint32_t>> disabled;
    for (const CallRecord& c : rec().Of(Call::SetTextureStageState))
        disabled.emplace_back(c.args[0], c.args[1]);
    const std::vector<std::pair<uint32_t, uint32_t>> want = {{2, D3DTSS_COLOROP}, {2, D3DTSS_ALPHAOP},
                                                             {1, D3DTSS_COLOROP}, {1, D3DTSS_ALPHAOP},
                                                             {0, D3DTSS_COLOROP}, {0, D3DTSS_ALPHAOP}};
    EXPECT_EQ(disabled, want);
    EXPECT_EQ(rend->StagesInUse(), 0);

    // Multisampling antialias with level 0 changes only the engine cache.
    rend->Settings().antialias = 0;
    Mark();
    rend->SetRenderState(8, 1);
    EXPECT_TRUE(rec().Of(Call::SetRenderState).empty());
    // The engine cache still takes the value, so a caller asking for the state reads back what it
    // set.
    EXPECT_EQ(rend->RenderState(8), 1);
}

TEST_F(YRendDXTest, FogTakesTheOverrideOrTheLevel)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(rend->BeginFrame(), 1);
    // With an override of 1 the fog settings do not come from the level's fogMode.
    rend->SetFogOverride(1.0f);
    Mark();
    rend->SetRenderState(6, 1);
    EXPECT_EQ(States(D3DRS_FOGCOLOR), std::vector<uint32_t>{0xFFFFDFB6u});
    EXPECT_EQ(States(D3DRS_FOGTABLEMODE), std::vector<uint32_t>{D3DFOG_EXP2});
    // Direct3D 8 takes float states as the raw bits of the float in a 32-bit value.
    EXPECT_EQ(States(D3DRS_FOGDENSITY), std::vector<uint32_t>{FloatBits(0.017f)});
    const struct {
        float mode;
        uint32_t want;
    } modes[] = {{3.0f, D3DFOG_EXP2}, {0.4f, D3DFOG_LINEAR}, {1.2f, D3DFOG_EXP}, {-2.0f, D3DFOG_LINEAR}};
    // An override of 0 hands the choice back to the level.
    rend->SetFogOverride(0.0f);
    for (const auto& m : modes) {
        host.env.fogMode = m.mode;
        // State 6 is cached too, so it is switched off and on again to have the new mode taken up.
        rend->SetRenderState(6, 0);
        rend->SetRenderState(6, 1);
        // Read from the cache and not the log: the first mode wants EXP2, which the device already
        // has, so nothing need be sent.
        EXPECT_EQ(rend->DeviceStateCache(4), m.want) << m.mode;
    }
    // Where fog is not allowed only the engine cache changes.
    LayerReport().adapters = std::vector<ReportAdapter>{{"RAGE XL AGP 2X", "ati2drad.dll"}};
    // The adapter list is read by Init inside Start, so the device is stopped and started again to
    // meet the new adapter.
    rend->StopDevice();
    ASSERT_TRUE(Start());
    EXPECT_EQ(rend->FogAllowed(), 0);
    Mark();
    rend->SetRenderState(6, 1);
    EXPECT_TRUE(rec().Of(Call::SetRenderState).empty());
    EXPECT_EQ(rend->RenderState(6), 1);
    EXPECT_EQ(rend->Settings().minMode, 0);
}

TEST_F(YRendDXTest, TwoQuadsAreOneDrawOfFourTriangles)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(rend->BeginFrame(), 1);
    Mark();
    for (int q = 0; q < 2; ++q) {
        // No EndPrimitive stands between the quads: a second Begin of the same kind adds to the
        // open batch, and the one End draws both.
        rend->BeginPrimitive(kPrimQuads, 4);
        for (int i = 0; i < 4; ++i)
            rend->EmitVertex(static_cast<float>(i), static_cast<float>(q), 0.0f);
    }
    rend->EndPrimitive();
    const auto draws = rec().Of(Call::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], static_cast<uint32_t>(D3DPT_TRIANGLELIST));
    EXPECT_EQ(draws[0].args[2], 8u);  // vertices
    // Each quad of 4 vertices becomes 2 triangles.
    EXPECT_EQ(draws[0].args[4], 4u);  // triangles
    // A line loop of 5 vertices draws 5 segments; nothing for 0 vertices.
    Mark();
    // A count of 0 opens nothing that would need closing; the next Begin follows at once and there
    // is still one draw.
    rend->BeginPrimitive(kPrimLineLoop, 0);
    rend->BeginPrimitive(kPrimLineLoop, 5);
    for (int i = 0; i < 5; ++i)
        rend->EmitVertex(static_cast<float>(i), 0.0f, 0.0f);
    rend->EndPrimitive();
    const auto loop = rec().Of(Call::DrawIndexedPrimitive);
    ASSERT_EQ(loop.size(), 1u);
    EXPECT_EQ(loop[0].args[0], static_cast<uint32_t>(D3DPT_LINESTRIP));
    // A strip of 5 vertices has 4 segments. The fifth leads back to the first vertex, so the strip
    // runs through 6 indices.
    EXPECT_EQ(loop[0].args[4], 5u);
}

TEST_F(YRendDXTest, TyreTracksDrawAtTheCamerasMatrix)
{
    // The strips lie in the world: pool entry 1 (the camera's), not the
    // view-space entry 0.
    ASSERT_TRUE(Start());
    ASSERT_EQ(rend->BeginFrame(), 1);
    rend->ClearQueues();
    YMatrix34 camera;
    camera.SetIdentity();
    // Entry 11 of the 3 x 4 matrix is the z translation, a value that can be recognised in the
    // log.
    camera.m[11] = -5.0f;
    rend->SetStackDepth(0);
    rend->SetModelMatrix(camera, 0);
    // Storing puts the matrix just set into the pool, where the strip has to find it.
    rend->StoreCurrentMatrix();
    const float positions[12] = {-2, -1, 0, -2, 1, 0, 0, -1, 0, 0, 1, 0};
    const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint8_t colors[16] = {0, 0, 0, 200, 0, 0, 0, 200, 0, 0, 0, 200, 0, 0, 0, 200};
    YArrayDraw& d = rend->ArrayDraws()[rend->ArrayDraws().Add()];
    d.vertexCount = 4;
    d.positions = positions;
    d.uvs = uvs;
    d.colors = colors;
    // Marked after the matrix is stored, so the world transform found below was sent by DrawArrayA
    // itself.
    Mark();
    rend->DrawArrayA(0);
    // Ends up as the z translation of the last world transform before the draw. Without one it
    // stays 0 and the check against -5 fails.
    uint32_t z = 0;
    bool drawn = false;
    for (const CallRecord& c : rec().Calls()) {
        if (c.call == Call::SetTransform && c.args[0] == D3DTS_WORLD)
            z = c.args[4];
        if (c.call == Call::DrawPrimitive) {
            drawn = true;
            break;
        }
    }
    ASSERT_TRUE(drawn);
    EXPECT_EQ(BitsFloat(z), -5.0f);
    rend->EndFrame();
}

TEST_F(YRendDXTest, TexturesTakeTheirFormatsAndConversions)
{
    ASSERT_TRUE(Start());
    // Compressed levels: 8 bytes for a 2 x 2 DXT1 level, 16 for DXT5.
    const struct {
        int kind;
        D3DFORMAT format;
        UINT bytes;
    } dxt[] = {{3, D3DFMT_DXT1, 8}, {4, D3DFMT_DXT5, 16}};
    for (const auto& c : dxt) {
        int h = -1;
        rend->AllocTexture(&h, 0, 1);
        const int32_t record[2] = {0, 0x1};
        const int32_t desc[6] = {2, 2, 2, 2, c.kind, 1};
        // Enough for the larger of the two blocks. The contents do not matter, as only format and
        // size are checked.
        std::vector<uint8_t> blocks(16, 0xAB);
        ASSERT_EQ(rend->CreateTexture(h, const_cast<int32_t*>(record), desc, blocks.data()), 1);
        IDirect3DTexture8* t = rend->TextureOf(h);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Format(), c.format);
        D3DSURFACE_DESC d;
        t->GetLevelDesc(0, &d);
        EXPECT_EQ(d.Size, c.bytes);
    }
    // The conversions, with the support sets that reach them.
    const struct {
        const char* what;
        std::vector<D3DFORMAT> support;
        int kind;
        std::vector<uint8_t> pixel;
        D3DFORMAT format;
        uint16_t value;
    } conv[] = {
        {"one byte 0x80 into A4R4G4B4", {D3DFMT_A4R4G4B4}, 0, {0x80}, D3DFMT_A4R4G4B4, 0x8888},
        {"one byte 0xFF into A4R4G4B4", {D3DFMT_A4R4G4B4}, 0, {0xFF}, D3DFMT_A4R4G4B4, 0xFFFF},
        {"blue 4, green 2, red 4 into R5G6B5", {D3DFMT_R5G6B5}, 3, {4, 2, 4}, D3DFMT_R5G6B5, 0x0821},
        {"white into R5G6B5", {D3DFMT_R5G6B5}, 3, {255, 255, 255}, D3DFMT_R5G6B5, 0xFFFF},
    };
    for (const auto& c : conv) {
        LayerReport().textureFormats = c.support;
        // The supported formats are taken up at the start, so each set needs a fresh one.
        rend->StopDevice();
        ASSERT_TRUE(Start()) << c.what;
        // Set after Start, which reads the settings anew. Dithering would shift the single pixel's
        // value.
        rend->Settings().textures16Dither = 0;
        const int h = rend->CreateTextureFormat(c.pixel.data(), 1, 1, 0, c.kind);
        ASSERT_GT(h, -1) << c.what;
        IDirect3DTexture8* t = rend->TextureOf(h);
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(t->Format(), c.format) << c.what;
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        uint16_t v;
        // Copied out before the unlock, after which the pointer is no longer valid.
        std::memcpy(&v, lr.pBits, 2);
        t->UnlockRect(0);
        EXPECT_EQ(v, c.value) << c.what;
    }
    // Freeing -1 or twice does nothing; DeleteTextures never frees twice.
    const int h = rend->CreateTextureFormat(nullptr, 4, 4, 0, 3);
    rend->FreeTexture(-1);
    // The handle stands in the list twice; the second time it is no longer in use and is passed
    // over.
    const int both[2] = {h, h};
    rend->DeleteTextures(both, 2);
    EXPECT_EQ(rend->TextureFlags(h) & YRendDX::kTexInUse, 0u);
}

TEST_F(YRendDXTest, TheViewsProjectionHasTheHorizontalFieldOfView)
{
    ASSERT_TRUE(Start(1, 800, 600));
    ASSERT_EQ(rend->BeginFrame(), 1);
    const YRendRect r{0, 0, 800, 600};
    YMatrix34 camera;
    camera.SetIdentity();
    rend->SetView3D(&r, 90.0f, 2.0f, &camera);
    const D3DMATRIX& p = rec().Mirror().projection;
    // 1 / tan(45 degrees) = 1 across. The height is 3/4 of the width, so the vertical scale is 4/3
    // and the vertical angle 2 x atan(3/4) = 73.74 degrees.
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(p.m[1][1], 4.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(2.0f * std::atan(1.0f / p.m[1][1]) * 180.0f / 3.14159265f, 73.74f, 0.01f);
    // Far / (near - far), with near 2 as passed and far 4096. Together with the -1 below this is
    // the right-handed form, looking along -z.
    EXPECT_NEAR(p.m[2][2], 4096.0f / (2.0f - 4096.0f), 1e-5f);
    EXPECT_FLOAT_EQ(p.m[2][3], -1.0f);
    EXPECT_EQ(rec().Mirror().viewport.Width, 800u);
}

TEST_F(YRendDXTest, GammaTablesAtTheirEdges)
{
    uint16_t t[256];
    // Three tens are neutral: entry i is i x 257, which takes 255 to exactly 65535. The function
    // is static and needs no device.
    YRendDX::GammaTable(10, 10, 10, t);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t[i], i * 257) << i;
    // The second value at 20 lifts the ramp by half its range. Entry 128 would be 32896 + 32767 =
    // 65663, past 16 bits, and is held at 65535 where wrapping round would make it nearly black.
    YRendDX::GammaTable(10, 20, 10, t);
    EXPECT_EQ(t[0], 32767);
    for (int i = 128; i < 256; ++i)
        ASSERT_EQ(t[i], 65535) << i;
    // The third value at 0 flattens the ramp to the middle half of the range, from a quarter to
    // three quarters.
    YRendDX::GammaTable(10, 10, 0, t);
    EXPECT_EQ(t[0], 16383);
    EXPECT_EQ(t[255], 49151);
}

TEST_F(YRendDXTest, ALostDeviceIsResetAndEveryCachedStateSentAgain)
{
    LayerReport().lostAfterPresents = 2;  // the start's first image, then one frame
    LayerReport().lostFrames = 3;
    ASSERT_TRUE(Start());
    ASSERT_EQ(rend->BeginFrame(), 1);
    rend->SetBlend(5);
    // This is the second present, after which the device is lost.
    rend->EndFrame();
    // While the device is lost BeginFrame returns 0 and the caller has no frame to draw in.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rend->BeginFrame(), 0) << i;
    Mark();
    // The fourth try finds the device ready, resets it and opens a frame, all in one call.
    ASSERT_EQ(rend->BeginFrame(), 1);
    EXPECT_EQ(rec().Of(Call::Reset).size(), 1u);
    EXPECT_EQ(rec().Of(Call::Reset)[0].result, D3D_OK);
    // Caches back at their marker: the start's states go to the device again.
    EXPECT_FALSE(States(D3DRS_SRCBLEND).empty());
    EXPECT_FALSE(rec().StageStateValues(3, D3DTSS_MINFILTER).empty());
    // The marker stands for an unknown value in the caches, so that whatever comes next counts as
    // a change. It must not itself reach the device.
    for (const CallRecord& c : rec().Of(Call::SetRenderState))
        EXPECT_NE(c.args[1], YRendDX::kMarker) << "state " << c.args[0];
    EXPECT_TRUE(rec().Warnings().empty());
}

TEST_F(YRendDXTest, StopDeviceReleasesInOrder)
{
    ASSERT_TRUE(Start());
    Mark();
    rend->StopDevice();
    const auto& calls = rec().Calls();
    ASSERT_FALSE(calls.empty());
    // The device goes last, since the releases before it still need it.
    EXPECT_EQ(calls.back().call, Call::ReleaseDevice);
    std::vector<uint32_t> deleted;
    for (const CallRecord& c : calls)
        if (c.call == Call::DeleteVertexShader)
            deleted.push_back(c.args[0]);
    ASSERT_EQ(deleted.size(), 12u);
    // Read backwards the handles ascend, so they were deleted from the highest to the lowest.
    EXPECT_TRUE(std::is_sorted(deleted.rbegin(), deleted.rend()));
    // Textures unbound before the shaders go.
    EXPECT_EQ(calls.front().call, Call::SetTexture);
    EXPECT_EQ(rend->Device(), nullptr);
    EXPECT_EQ(rend->Traces().back(), "Release(device)");
}

// Without the fixture: the report and the error texts need neither a display nor a device.
TEST(YRendDXReportTest, TheReportHas151RowsAndTheTraceKnows585Codes)
{
    EXPECT_EQ(DeviceCapsRowCount(), 151);
    D3DCAPS8 caps;
    // One bit set is enough for row 0 to say YES while row 1 still says NO.
    caps.TextureOpCaps = 0x40;
    const auto lines = ReportDeviceCaps(caps);
    ASSERT_EQ(lines.size(), 151u);
    EXPECT_EQ(lines[0].rfind("YES: ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("NO: ", 0), 0u);
    EXPECT_EQ(TraceDxError(0), "Unknown Error 0");
    // A code that is known gives an empty string here; unknown ones give a text with the code as a
    // signed decimal, so 0x88760001 reads -2005532671.
    EXPECT_EQ(TraceDxError(D3DERR_INVALIDCALL), "");
    EXPECT_EQ(TraceDxError(D3DERR_DEVICELOST), "");
    EXPECT_EQ(TraceDxError(static_cast<HRESULT>(0x88760001u)), "Unknown Error -2005532671");
    int known = 0;
    // Builds each code from its parts: severity in bit 31, facility from bit 16, code in the low
    // 16 bits. 2 x 12 x 65536 = 1572864 values are tried, and 0x876 is Direct3D's own facility.
    for (uint32_t severity : {0u, 1u})
        for (uint32_t facility : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 9u, 11u, 12u, 15u, 0x876u})
            for (uint32_t code = 0; code <= 0xFFFF; ++code)
                known += IsKnownDxError(static_cast<HRESULT>(severity << 31 | facility << 16 | code)) ? 1 : 0;
    EXPECT_EQ(known, 585);
}

}  // namespace
