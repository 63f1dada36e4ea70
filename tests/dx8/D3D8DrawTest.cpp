// Frames the device layer draws on the real driver (Mesa under Xvfb), read
// back from the presented image: clears and their clipping, pixel centres,
// the 0..1 depth range, culling, the stage cascade, alpha test, fog,
// multisampled and 16-bit back buffers, index buffers with a base vertex.

#include <cstring>

#include <gtest/gtest.h>

#include "tests/dx8/D3D8TestDevice.h"

namespace {

using namespace d3d8test;

// Colours go in as 0xAARRGGBB; Pixel gives back 0xRRGGBB, so expected values carry no alpha.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Opens a 64 x 48 device with an open scene, so that a test body only sets states and draws, then
// calls End before it reads any pixel.
class D3D8DrawTest : public DrawingDeviceTest {
protected:
    void SetUp() override
    {
        DrawingDeviceTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before the device is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Create(64, 48));
        // Lighting is on by default and would replace the vertex colours; culling is off so that
        // the winding of a quad does not matter.
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Untextured: the vertex colour passes.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        // Alpha comes from the vertex too, which the blending test needs for its source alpha.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        PixelProjection();
        device->BeginScene();
        // The background is a dark blue, 0x00004F, that no test draws with; a pixel that still has
        // it was not touched. The depth buffer starts at 1, the farthest value.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x0000004F, 1.0f, 0);
    }
    void End()
    {
        // The image is read from what was presented, so the scene must be closed first.
        device->EndScene();
        PresentAndRead();
    }
    /// A texture of w x h A8R8G8B8 texels.
    IDirect3DTexture8* Texture(UINT w, UINT h, const std::vector<uint32_t>& argb, D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        // The caller does not release the texture: the fixture keeps it in textures until
        // TearDown.
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // Copied row by row because the pitch of the locked level may be larger than w * 4. The
        // source rows are packed at four bytes a texel, so format must be a 32-bit one.
        for (UINT y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, argb.data() + y * w, w * 4);
        t->UnlockRect(0);
        textures.push_back(t);
        return t;
    }
    void TearDown() override
    {
        // Stages are unbound before the textures are released, and both happen before the base
        // class takes the device down. The device is null if the test was skipped or its creation
        // failed.
        if (device)
            for (DWORD s = 0; s < 8; ++s)
                device->SetTexture(s, nullptr);
        for (auto* t : textures)
            t->Release();
        DrawingDeviceTest::TearDown();
    }
    std::vector<IDirect3DTexture8*> textures;
};

TEST_F(D3D8DrawTest, TheClearColourShowsAndClearsStayInTheViewport)
{
    // The viewport covers x 16 to 31 and y 8 to 15, and a clear without rectangles fills just that
    // area.
    D3DVIEWPORT8 vp{16, 8, 16, 8, 0.0f, 1.0f};
    device->SetViewport(&vp);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    const RECT r{0, 40, 8, 48};  // outside the viewport: nothing
    device->Clear(1, &r, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    End();
    ASSERT_EQ(fw, 64);
    ASSERT_EQ(fh, 48);
    EXPECT_EQ(Pixel(0, 0), 0x00004Fu);
    EXPECT_EQ(Pixel(16, 8), 0xFF0000u);
    // The last pixel inside the viewport; (32, 15) and (16, 16) are the first ones outside it, to
    // the right and below.
    EXPECT_EQ(Pixel(31, 15), 0xFF0000u);
    EXPECT_EQ(Pixel(32, 15), 0x00004Fu);
    EXPECT_EQ(Pixel(16, 16), 0x00004Fu);
    // Inside the rectangle passed to the second clear but outside the viewport, so it keeps the
    // background.
    EXPECT_EQ(Pixel(4, 44), 0x00004Fu);
}

TEST_F(D3D8DrawTest, PixelCentresLieOnIntegerCoordinates)
{
    // Edges on half pixels: the pixels whose centres (integer coordinates)
    // lie inside are 10 .. 19 across and 5 .. 9 down.
    DrawTriangles(Quad(9.5f, 4.5f, 19.5f, 9.5f, kGreen));
    End();
    // Each pair of checks straddles one edge: 9 and 10 on the left, 19 and 20 on the right, then 4
    // and 5 at the top, 9 and 10 at the bottom. A shift of half a pixel either way would break one
    // of them.
    EXPECT_EQ(Pixel(9, 7), 0x00004Fu);
    EXPECT_EQ(Pixel(10, 7), 0x00FF00u);
    EXPECT_EQ(Pixel(19, 7), 0x00FF00u);
    EXPECT_EQ(Pixel(20, 7), 0x00004Fu);
    EXPECT_EQ(Pixel(15, 4), 0x00004Fu);
    EXPECT_EQ(Pixel(15, 5), 0x00FF00u);
    EXPECT_EQ(Pixel(15, 9), 0x00FF00u);
    EXPECT_EQ(Pixel(15, 10), 0x00004Fu);
}

TEST_F(D3D8DrawTest, DepthRunsFromZeroToOneAndTheNearerWins)
{
    // The quads overlap between 10 and 20 on both axes, where green at 0.2 must replace red at
    // 0.6.
    DrawTriangles(Quad(0, 0, 20, 20, kRed, 0.6f));
    DrawTriangles(Quad(10, 10, 30, 30, kGreen, 0.2f));
    DrawTriangles(Quad(0, 10, 5, 30, kBlue, 0.8f));     // behind nothing: shows
    DrawTriangles(Quad(40, 0, 60, 20, kBlue, -0.25f));  // in front of the near plane: clipped
    End();
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(15, 15), 0x00FF00u);
    // Below the red quad, so blue at 0.8 only has to beat the cleared depth of 1.
    EXPECT_EQ(Pixel(2, 25), 0x0000FFu);
    // Nothing was drawn here but the quad at depth -0.25, so the background proves the clipping.
    EXPECT_EQ(Pixel(50, 10), 0x00004Fu);
}

TEST_F(D3D8DrawTest, CullClockwiseRemovesWhatTheScreenShowsClockwise)
{
    // Clockwise on the screen (y down): top-left, top-right, bottom-left.
    const std::vector<Vertex> cw = {{2, 2, 0.5f, kRed, 0, 0}, {20, 2, 0.5f, kRed, 0, 0}, {2, 20, 0.5f, kRed, 0, 0}};
    // The same shape moved right by 30, with its last two corners swapped: top-left, bottom-left,
    // top-right.
    const std::vector<Vertex> ccw = {
        {32, 2, 0.5f, kGreen, 0, 0}, {32, 20, 0.5f, kGreen, 0, 0}, {50, 2, 0.5f, kGreen, 0, 0}};
    // SetUp switched culling off, so it has to be chosen again here.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    DrawTriangles(cw);
    DrawTriangles(ccw);
    End();
    EXPECT_EQ(Pixel(5, 5), 0x00004Fu);
    EXPECT_EQ(Pixel(35, 5), 0x00FF00u);
}

TEST_F(D3D8DrawTest, TheStageCascadeModulatesSelectsAndUsesTheFactor)
{
    // 2 x 1 texture: left half white opaque, right half grey with alpha 0.
    IDirect3DTexture8* t = Texture(2, 1, {0xFFFFFFFFu, 0x00808080u});
    // Point filtering keeps the two texels from mixing, so each pixel shows exactly one of them.
    device->SetTexture(0, t);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Alpha is taken from the texture alone, which lets the texel's own alpha decide the alpha
    // test below.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Stage 1 adds the texture factor's blue.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000040u);
    // Left texel: white times the vertex colour FF8000 gives FF8000, and adding the factor 000040
    // gives FF8040.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    // Alpha test: only texels with alpha above 0x7F stay.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_ALPHAREF, 0x7F);
    // Texel centres land on pixel centres with the half-pixel shift.
    DrawTriangles(Quad(-0.5f, -0.5f, 1.5f, 0.5f, 0xFFFF8000u));
    // Without the alpha test the right texel shows, grey x orange + blue.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // The same quad two rows lower, covering pixels 0 and 1 of row 2.
    DrawTriangles(Quad(-0.5f, 1.5f, 1.5f, 2.5f, 0xFFFF8000u));
    End();
    // Every program of the cascade compiled.
    for (const auto& w : LayerRecorder().Warnings())
        ADD_FAILURE() << w;
    EXPECT_EQ(Pixel(0, 0), 0xFF8040u);
    EXPECT_EQ(Pixel(1, 0), 0x00004Fu);  // alpha tested away
    // Grey 0x80 times FF8000 gives 0x80 for red and about 0x40 for green; blue is 0 plus the
    // factor's 0x40. Red and green may be off by one from rounding.
    const uint32_t right = Pixel(1, 2);
    EXPECT_NEAR(static_cast<int>(right >> 16), 0x80, 1);
    EXPECT_NEAR(static_cast<int>((right >> 8) & 0xFF), 0x40, 1);
    EXPECT_EQ(right & 0xFF, 0x40u);
}

TEST_F(D3D8DrawTest, BlendingAndLinearFogFollowTheirStates)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Alpha 0x80 is about one half: red becomes 0x80, and half of the background's blue stays.
    DrawTriangles(Quad(0, 0, 10, 10, 0x80FF0000u));
    // Blending is switched off again so that the fogged quad shows its own result only.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // Linear table fog over eye distance: the pixel projection puts eye z at
    // the vertex z; start 0, end 1 at z 0.75 leaves a quarter of the colour.
    device->SetRenderState(D3DRS_FOGENABLE, 1);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00u);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // Fog distances are floats passed through a DWORD state, so their bit pattern is handed over,
    // not a converted integer.
    device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
    device->SetRenderState(D3DRS_FOGEND, FloatBits(1.0f));
    DrawTriangles(Quad(20, 0, 30, 10, 0xFFFF0000u, 0.75f));
    End();
    const uint32_t blended = Pixel(5, 5);
    EXPECT_NEAR(static_cast<int>(blended >> 16), 0x80, 2);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0x28, 2);  // half of 0x4F
    const uint32_t fogged = Pixel(25, 5);
    // The fog factor is (1 - 0.75) / (1 - 0) = 0.25: red keeps a quarter, 0x40, and the green fog
    // colour supplies three quarters, 0xBF.
    EXPECT_NEAR(static_cast<int>(fogged >> 16), 0x40, 2);
    EXPECT_NEAR(static_cast<int>((fogged >> 8) & 0xFF), 0xBF, 2);
}

TEST_F(D3D8DrawTest, IndexedDrawsTakeTheBaseVertex)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kVertexFvf, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    // The fixture's list takes over the vertex buffer, whereas the index buffer below is released
    // by hand.
    buffers.push_back(vb);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    const auto quadA = Quad(0, 0, 10, 10, kRed);
    const auto quadB = Quad(20, 0, 30, 10, kGreen);
    // Four of each quad's six vertices are enough: the indices 0 1 2 and 0 2 3 rebuild both
    // triangles. Red takes slots 0 to 3 and green slots 4 to 7.
    const Vertex v[8] = {quadA[0], quadA[1], quadA[2], quadA[5], quadB[0], quadB[1], quadB[2], quadB[5]};
    std::memcpy(data, v, sizeof v);
    vb->Unlock();
    IDirect3DIndexBuffer8* ib = nullptr;
    // Twelve bytes hold six 16-bit indices.
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(data, idx, sizeof idx);
    ib->Unlock();
    device->SetVertexShader(kVertexFvf);
    device->SetStreamSource(0, vb, sizeof(Vertex));
    // The base is added to every index, so 0 to 3 address vertices 4 to 7. Were it ignored, the
    // red quad would appear at (5, 5) instead.
    device->SetIndices(ib, 4);  // the second quad
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // The buffers are unbound before the index buffer is released.
    device->SetIndices(nullptr, 0);
    device->SetStreamSource(0, nullptr, 0);
    ib->Release();
    End();
    EXPECT_EQ(Pixel(5, 5), 0x00004Fu);
    EXPECT_EQ(Pixel(25, 5), 0x00FF00u);
}

TEST_F(D3D8DrawTest, OneDynamicBufferFeedsSeveralDrawsOfAFrame)
{
    IDirect3DVertexBuffer8* vb = nullptr;
    // Room for two quads of six vertices, one for each draw.
    ASSERT_EQ(device->CreateVertexBuffer(12 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kVertexFvf,
                                         D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    buffers.push_back(vb);
    device->SetVertexShader(kVertexFvf);
    device->SetStreamSource(0, vb, sizeof(Vertex));
    const auto a = Quad(0, 0, 10, 10, kRed);
    const auto b = Quad(20, 0, 30, 10, kGreen);
    BYTE* data = nullptr;
    // Discard starts the buffer afresh; the second lock promises not to touch vertices that an
    // earlier draw of the frame may still use.
    ASSERT_EQ(vb->Lock(0, 6 * sizeof(Vertex), &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, a.data(), 6 * sizeof(Vertex));
    vb->Unlock();
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    ASSERT_EQ(vb->Lock(6 * sizeof(Vertex), 6 * sizeof(Vertex), &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    std::memcpy(data, b.data(), 6 * sizeof(Vertex));
    vb->Unlock();
    // Starts at vertex 6, where the second quad was written. The red quad must survive this later
    // upload, which it would not if both draws saw only the buffer's final state from offset 0.
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2);
    device->SetStreamSource(0, nullptr, 0);
    End();
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(25, 5), 0x00FF00u);
}

TEST_F(D3D8DrawTest, PalettedTexturesTakeTheCurrentPalette)
{
    PALETTEENTRY pal[256];
    // Red rises and blue falls with the index, so each entry has its own colour and swapped
    // channels would show.
    for (int i = 0; i < 256; ++i)
        pal[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i), 255};
    ASSERT_EQ(device->SetPaletteEntries(0, pal), D3D_OK);
    ASSERT_EQ(device->SetCurrentTexturePalette(0), D3D_OK);
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &t), D3D_OK);
    textures.push_back(t);
    D3DLOCKED_RECT lr;
    t->LockRect(0, &lr, nullptr, 0);
    *static_cast<uint8_t*>(lr.pBits) = 200;
    t->UnlockRect(0);
    device->SetTexture(0, t);
    // Only the texture colour passes, so the green of the quad must not appear.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DrawTriangles(Quad(0, 0, 10, 10, kGreen));
    End();
    // Entry 200 has red 200 = 0xC8 and blue 255 - 200 = 55 = 0x37.
    EXPECT_EQ(Pixel(5, 5), 0xC80037u);
}

// Takes the base fixture without the usual 64 x 48 device, since each case creates one with its
// own back buffer.
class D3D8TargetsTest : public DrawingDeviceTest {};

TEST_F(D3D8TargetsTest, FourSamplesAndSixteenBitBackBuffersDraw)
{
    const struct {
        const char* what;
        D3DFORMAT format;
        D3DFORMAT depth;
        D3DMULTISAMPLE_TYPE samples;
        uint32_t clearColor;
        uint32_t expected;
    } cases[] = {
        {"4 samples", D3DFMT_X8R8G8B8, D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, 0xFF123456u, 0x123456u},
        // 5-6-5 keeps red 0x12 as 2 of 31 (0x10), green 0x34 as 13 of 63
        // (0x34) and blue 0x56 as 10 of 31 (0x52).
        {"R5G6B5 with D16", D3DFMT_R5G6B5, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0xFF123456u, 0x103452u},
    };
    for (const auto& c : cases) {
        D3DCAPS8 caps;
        d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
        // No multisampling is the value 0, so that case skips the query and is always run; the
        // other is passed over where the driver lacks it.
        if (c.samples && Failed(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, c.format, 1, c.samples)))
            continue;
        // A 16-bit back buffer needs a 16-bit display: full screen in the
        // layer's sets, so the desktop's format is reported as 16-bit here.
        ResetLayer();
        // Set after ResetLayer, which would otherwise put the report back to its defaults.
        if (c.format == D3DFMT_R5G6B5)
            LayerReport().desktop = D3DDISPLAYMODE{1280, 1024, 60, D3DFMT_R5G6B5};
        auto p = WindowedParams(c.format);
        p.AutoDepthStencilFormat = c.depth;
        p.MultiSampleType = c.samples;
        // A window left from the previous case goes, but its device is released first because it
        // draws into that window.
        if (window) {
            device->Release();
            device = nullptr;
            plat::DestroyGLWindow(window);
            window = nullptr;
        }
        ASSERT_TRUE(Create(32, 16, p)) << c.what;
        // The sample type's numeric value is the expected count, so a buffer without multisampling
        // reports 0.
        EXPECT_EQ(device->Samples(), static_cast<UINT>(c.samples)) << c.what;
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, c.clearColor, 1.0f, 0);
        device->EndScene();
        PresentAndRead();
        // One pixel is enough because the clear fills the whole target; the expected value already
        // includes the rounding of the back buffer's format.
        EXPECT_EQ(Pixel(3, 3), c.expected) << c.what;
    }
}

}  // namespace
