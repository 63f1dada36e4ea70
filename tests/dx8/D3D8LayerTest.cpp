// The device layer's own semantics on the recorder, without drawing: the
// object's answers from the report, CreateDevice failures, the documented
// default states, buffer locks, Reset, a lost device, the warnings, vertex
// declarations and texture levels.

#include <cstring>

#include <gtest/gtest.h>

#include "tests/dx8/D3D8TestDevice.h"

namespace {

using namespace d3d8test;

TEST(D3D8ObjectTest, OnlyVersion220CreatesTheObject)
{
    // Any mismatch in the version gives a null pointer rather than an error code. The object
    // starts with a single reference, so one Release takes the count to 0.
    EXPECT_EQ(Direct3DCreate8(120), nullptr);
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(RecordingDeviceTest, AdaptersAndModesComeFromTheReport)
{
    // The list in the report replaces the built-in adapter, so the count and both names must come
    // from here.
    LayerReport().adapters = std::vector<ReportAdapter>{{"First Card", "a.dll"}, {"Second Card", "b.dll"}};
    ASSERT_EQ(d3d->GetAdapterCount(), 2u);
    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "Second Card");
    EXPECT_STREQ(id.Driver, "b.dll");
    // Indices start at 0, so 2 is one past the last adapter.
    EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);
    D3DDISPLAYMODE m;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &m), D3D_OK);
    // The report's display mode is not set here: 1024 wide at 32 bits is its default.
    EXPECT_EQ(m.Width, 1024u);
    EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
    // The default mode list has one 32-bit and one 16-bit entry, and index 2 is again one past the
    // end.
    ASSERT_EQ(d3d->GetAdapterModeCount(0), 2u);
    ASSERT_EQ(d3d->EnumAdapterModes(0, 1, &m), D3D_OK);
    EXPECT_EQ(m.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(d3d->EnumAdapterModes(0, 2, &m), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, SupportChecksFollowTheSupportSets)
{
    // The queries run while the array is being built, all against an unchanged report, and the
    // loop below only compares the stored answers. A windowed device must match the desktop's
    // format, which is why R5G6B5 is refused in a window but accepted full screen.
    const struct {
        const char* what;
        HRESULT got;
        HRESULT want;
    } cases[] = {
        {"X8R8G8B8 windowed on the desktop's format",
         d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1), D3D_OK},
        {"R5G6B5 windowed on a 32-bit desktop",
         d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 1), D3DERR_NOTAVAILABLE},
        {"R5G6B5 full screen", d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0), D3D_OK},
        {"X1R5G5B5 full screen", d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, 0), D3D_OK},
        {"R8G8B8 display", d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R8G8B8, D3DFMT_R8G8B8, 0),
         D3DERR_NOTAVAILABLE},
        {"the reference device", d3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1),
         D3DERR_INVALIDCALL},
        {"D24S8 depth",
         d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                D3DFMT_D24S8),
         D3D_OK},
        {"D15S1 depth",
         d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                D3DFMT_D15S1),
         D3DERR_NOTAVAILABLE},
        {"D24X4S4 depth",
         d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                D3DFMT_D24X4S4),
         D3DERR_NOTAVAILABLE},
        {"D32 depth",
         d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                D3DFMT_D32),
         D3DERR_NOTAVAILABLE},
        {"P8 texture", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8),
         D3D_OK},
        {"DXT5 texture", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5),
         D3D_OK},
        {"DXT3 texture", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT3),
         D3DERR_NOTAVAILABLE},
        {"V8U8 texture", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_V8U8),
         D3DERR_NOTAVAILABLE},
        {"YUY2 texture", d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_YUY2),
         D3DERR_NOTAVAILABLE},
        {"render-target surface",
         d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
                                D3DFMT_X8R8G8B8),
         D3D_OK},
        {"two samples",
         d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 1, D3DMULTISAMPLE_2_SAMPLES), D3D_OK},
        {"three samples",
         d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 1, D3DMULTISAMPLE_3_SAMPLES),
         D3DERR_NOTAVAILABLE},
        {"D16 with X8R8G8B8",
         d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16), D3D_OK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(RecordingDeviceTest, TheReportReplacesTheSupportSets)
{
    D3D8Report& r = LayerReport();
    // A list in the report stands in for the built-in set and is not added to it: anything left
    // out becomes unavailable, even D24S8 depth, which the default set accepts.
    r.textureFormats = std::vector<D3DFORMAT>{D3DFMT_A8R8G8B8};
    r.sampleTypes = std::vector<D3DMULTISAMPLE_TYPE>{D3DMULTISAMPLE_2_SAMPLES};
    r.depthFormats = std::vector<D3DFORMAT>{D3DFMT_D16};
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 1, D3DMULTISAMPLE_4_SAMPLES),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    // Zero is a value of its own here, not "use the default", so the gamma capability has to
    // disappear.
    r.caps2 = 0u;
    D3DCAPS8 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA, 0u);
}

TEST_F(RecordingDeviceTest, CreateDeviceFailsWithTheReportedCodesInOrder)
{
    // Each CreateDevice call takes the next code from this list, and once the list is used up
    // creation succeeds. The first two calls therefore fail in this order and the third works.
    LayerReport().createDeviceResults = {D3DERR_OUTOFVIDEOMEMORY, D3DERR_NOTAVAILABLE};
    D3DPRESENT_PARAMETERS p = WindowedParams();
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3DERR_OUTOFVIDEOMEMORY);
    // A failed call must leave the pointer null, since callers and the fixture decide by it
    // whether there is a device.
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(Create());
    // Failed attempts are recorded too, with the behaviour flags as the third argument. The list
    // is taken here, before the two refused calls below.
    const auto calls = rec().Of(Call::CreateDevice);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].args[2], D3DCREATE_MIXED_VERTEXPROCESSING);
    EXPECT_EQ(calls[2].result, D3D_OK);
    // No vertex-processing flag, or two of them, is refused.
    IDirect3DDevice8* other = nullptr;
    // The list of prepared results is empty by now, so these refusals come from the flags alone.
    // Exactly one vertex-processing mode must be given.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &other), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other),
              D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, CreateDeviceRefusesWhatTheSetsLack)
{
    // Each entry changes valid windowed parameters in one respect, two for the flip case, so a
    // refusal can be put down to that change. The lambdas are called on the spot to build each
    // entry in place.
    const struct {
        const char* what;
        D3DPRESENT_PARAMETERS p;
    } cases[] = {
        {"D32 depth",
         [] {
             auto p = WindowedParams();
             p.AutoDepthStencilFormat = D3DFMT_D32;
             return p;
         }()},
        {"three samples",
         [] {
             auto p = WindowedParams();
             p.MultiSampleType = D3DMULTISAMPLE_3_SAMPLES;
             return p;
         }()},
        {"samples with flip",
         [] {
             auto p = WindowedParams();
             p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES;
             // In Direct3D 8 multisampling works only with the discard swap effect, so two
             // samples, a supported count, are refused here because of the flip.
             p.SwapEffect = D3DSWAPEFFECT_FLIP;
             return p;
         }()},
        {"R8G8B8 back buffer", WindowedParams(D3DFMT_R8G8B8)},
        {"full screen without a size",
         [] {
             auto p = WindowedParams();
             // Only a window has a client area to take the back buffer size from; full screen
             // needs an explicit size.
             p.Windowed = 0;
             return p;
         }()},
    };
    // Copied by value because the table is const and CreateDevice takes a pointer to parameters
    // that it may change.
    for (auto c : cases) {
        EXPECT_TRUE(
            Failed(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &c.p, &device)))
            << c.what;
        EXPECT_EQ(device, nullptr) << c.what;
    }
}

TEST_F(RecordingDeviceTest, ADeviceStartsWithTheDocumentedDefaultStates)
{
    ASSERT_TRUE(Create());
    // Values such as FOGEND are floats kept as their bit pattern in a DWORD. The mask 0xF for
    // COLORWRITEENABLE enables all four colour channels.
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } render[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},       {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_ZWRITEENABLE, 1},           {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},  {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},   {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_ALPHABLENDENABLE, 0},       {D3DRS_LIGHTING, 1},
        {D3DRS_FOGEND, FloatBits(1.0f)},   {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_COLORWRITEENABLE, 0xF},     {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},   {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE}, {D3DRS_CLIPPING, 1},
    };
    for (const auto& c : render) {
        DWORD v = 0;
        ASSERT_EQ(device->GetRenderState(c.state, &v), D3D_OK);
        EXPECT_EQ(v, c.value) << "render state " << c.state;
        // The recorder's mirror must agree as well: a default known only to the device's getter
        // would never reach the side that draws.
        EXPECT_EQ(rec().Mirror().renderStates[c.state], c.value) << "mirror of " << c.state;
    }
    // Only stage 0 starts active; every later stage checked here is disabled. TEXCOORDINDEX
    // differs by stage: each one starts with the coordinate set of its own number, hence 5 for
    // stage 5.
    const struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE state;
        DWORD value;
    } stages[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE},   {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
        {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {3, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {2, D3DTSS_COLORARG1, D3DTA_TEXTURE},   {2, D3DTSS_COLORARG2, D3DTA_CURRENT},
        {5, D3DTSS_TEXCOORDINDEX, 5},           {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
        {0, D3DTSS_MAGFILTER, D3DTEXF_POINT},   {0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
        {0, D3DTSS_MAXANISOTROPY, 1},
    };
    for (const auto& c : stages) {
        DWORD v = 0;
        ASSERT_EQ(device->GetTextureStageState(c.stage, c.state, &v), D3D_OK);
        EXPECT_EQ(v, c.value) << "stage " << c.stage << " state " << c.state;
    }
    D3DVIEWPORT8 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 640u);  // a window's client area without drawing
    // Without a depth buffer depth testing starts off.
    device->Release();
    device = nullptr;
    auto p = WindowedParams();
    p.EnableAutoDepthStencil = 0;
    ASSERT_TRUE(Create(p));
    // Preset to 1, so a getter that wrote nothing could not pass for the expected 0.
    DWORD z = 1;
    device->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, static_cast<DWORD>(D3DZB_FALSE));
}

TEST_F(RecordingDeviceTest, OutOfRangeStatesAndStagesAreRefusedAndWarned)
{
    ASSERT_TRUE(Create());
    // Four calls, each with one value out of range: a render state, a stage for a state, a stage
    // state, and a stage for a texture. Stages run from 0 to 7, so 8 is the first bad one.
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(40), 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTexture(9, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(rec().Warnings().size(), 4u);
    // A valid state must not warn, so the count stays at the 4 of the refused calls.
    EXPECT_EQ(device->SetRenderState(D3DRS_ZBIAS, 15), D3D_OK);
    EXPECT_EQ(rec().Warnings().size(), 4u);
}

TEST_F(RecordingDeviceTest, BufferLocksFollowTheDocumentedSemantics)
{
    ASSERT_TRUE(Create());
    IDirect3DVertexBuffer8* dynamic = nullptr;
    IDirect3DVertexBuffer8* fixed = nullptr;
    // Two buffers with different lock rules: the dynamic one drops all its locks with one Unlock,
    // the static one counts them.
    ASSERT_EQ(device->CreateVertexBuffer(960, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dynamic),
              D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &fixed), D3D_OK);

    // A lock of 0 bytes is the whole buffer from the offset on.
    BYTE* a = nullptr;
    ASSERT_EQ(fixed->Lock(0, 0, &a, D3DLOCK_NOSYSLOCK), D3D_OK);
    // The size is recorded after it was worked out: a request of 0 bytes at offset 0 appears as
    // the full 96.
    EXPECT_EQ(rec().Of(Call::LockVertexBuffer).back().args[2], 96u);
    // Locks beyond the end are refused.
    BYTE* b = nullptr;
    // 90 + 12 = 102 bytes would pass the end at 96. The refused lock must not be counted, which
    // the LockCount of 2 further down confirms.
    EXPECT_EQ(fixed->Lock(90, 12, &b, 0), D3DERR_INVALIDCALL);
    // Static locks nest and unlock one by one.
    ASSERT_EQ(fixed->Lock(24, 24, &b, 0), D3D_OK);
    // Nested locks give pointers into the same memory, so offset 24 lies 24 bytes after the first
    // lock's pointer.
    EXPECT_EQ(b, a + 24);
    EXPECT_EQ(fixed->LockCount(), 2);
    // Only one of the two locks is given back here; the other is kept on purpose for the
    // end-of-frame check below.
    fixed->Unlock();
    EXPECT_EQ(fixed->LockCount(), 1);

    // Dynamic locks nest and one unlock clears them all.
    BYTE* d = nullptr;
    ASSERT_EQ(dynamic->Lock(0, 96, &d, D3DLOCK_DISCARD), D3D_OK);
    ASSERT_EQ(dynamic->Lock(96, 96, &d, D3DLOCK_NOOVERWRITE), D3D_OK);
    ASSERT_EQ(dynamic->Lock(192, 96, &d, D3DLOCK_NOOVERWRITE), D3D_OK);
    // Discard and no-overwrite locks count alike: three locks without an Unlock in between.
    EXPECT_EQ(dynamic->LockCount(), 3);
    EXPECT_EQ(dynamic->Unlock(), D3D_OK);
    EXPECT_EQ(dynamic->LockCount(), 0);
    // With no lock left there is nothing to undo, so the call is refused instead of taking the
    // count below 0.
    EXPECT_EQ(dynamic->Unlock(), D3DERR_INVALIDCALL);

    // The static buffer still locked at the end of a frame is warned about.
    device->BeginScene();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Exactly one warning: the refused Lock and Unlock above report through their result only, and
    // the dynamic buffer is no longer locked.
    ASSERT_EQ(rec().Warnings().size(), 1u);
    EXPECT_NE(rec().Warnings()[0].find("left locked"), std::string::npos);
    fixed->Unlock();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // With the last lock gone, a further Present adds no warning.
    EXPECT_EQ(rec().Warnings().size(), 1u);
    fixed->Release();
    dynamic->Release();
}

TEST_F(RecordingDeviceTest, ResetIsRefusedWhileDefaultPoolResourcesLive)
{
    ASSERT_TRUE(Create());
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DTexture8* managed = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(48, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    // Zero levels asks for the full mipmap chain.
    ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    // Moved away from its default of 1, so the check after the Reset can tell whether states are
    // restored.
    device->SetRenderState(D3DRS_LIGHTING, 0);
    D3DPRESENT_PARAMETERS p = WindowedParams();
    // Resources in the default pool do not survive a Reset, so the application has to release them
    // first. The refusal also leaves a warning that names the pool.
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    ASSERT_EQ(rec().Warnings().size(), 1u);
    EXPECT_NE(rec().Warnings()[0].find("default-pool"), std::string::npos);
    // This was the buffer's only reference, so the same Reset can now succeed although the managed
    // texture is still alive.
    vb->Release();
    // Managed textures survive a Reset; states go back to their defaults.
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, 1u);
    EXPECT_EQ(device->SetTexture(0, managed), D3D_OK);
    // Unbound before the release, so that stage 0 no longer refers to the texture.
    device->SetTexture(0, nullptr);
    managed->Release();
}

TEST_F(RecordingDeviceTest, ALostDeviceAnswersLostThenNotResetUntilReset)
{
    // The device is lost at its first Present and then answers "lost" to three polls before it can
    // be reset.
    LayerReport().lostAfterPresents = 1;
    LayerReport().lostFrames = 3;
    ASSERT_TRUE(Create());
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST) << i;
    // Present keeps failing with "lost" although the three polls are used up; only
    // TestCooperativeLevel tells that a Reset may now be tried.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Asked twice because this answer must last: only a successful Reset ends it, not further
    // polling.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // One prepared failure: the first Reset takes it and the device stays in the "not reset"
    // state, and the second finds the list empty and succeeds.
    LayerReport().resetResults = {D3DERR_DEVICELOST};
    D3DPRESENT_PARAMETERS p = WindowedParams();
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(RecordingDeviceTest, DeclarationsBecomeOddHandles)
{
    ASSERT_TRUE(Create());
    // Two streams: position and one texture coordinate pair from stream 0, the diffuse colour from
    // stream 1. The stream and end tokens are no elements, so three are left.
    const DWORD decl[] = {
        D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),  D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
        D3DVSD_STREAM(1), D3DVSD_REG(D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR), D3DVSD_END()};
    DWORD h1 = 0;
    DWORD h2 = 0;
    ASSERT_EQ(device->CreateVertexShader(decl, nullptr, &h1, 0), D3D_OK);
    ASSERT_EQ(device->CreateVertexShader(decl, nullptr, &h2, 0), D3D_OK);
    // Direct3D 8 passes vertex formats and shader handles through the same DWORD. Bit 0 is unused
    // in a vertex format code, so a set bit marks a handle.
    EXPECT_EQ(h1 & 1, 1u);
    // The same declaration created twice still gives two handles, so deleting one leaves the other
    // in place.
    EXPECT_NE(h1, h2);
    EXPECT_EQ(rec().Of(Call::CreateVertexShader)[0].args[1], 3u);  // three elements
    // Function code (a programmable shader) is not offered.
    const DWORD code[] = {0xFFFE0101, 0x0000FFFF};
    DWORD h3 = 0;
    EXPECT_EQ(device->CreateVertexShader(decl, code, &h3, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DeleteVertexShader(h1), D3D_OK);
    // The handle was removed by the first delete and must not be accepted again.
    EXPECT_EQ(device->DeleteVertexShader(h1), D3DERR_INVALIDCALL);
    // A vertex format code was never created as a handle, so there is nothing to delete.
    EXPECT_EQ(device->DeleteVertexShader(kVertexFvf), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, TextureLevelsHaveTheFormatsSizes)
{
    ASSERT_TRUE(Create());
    // Compressed formats are stored in 4 x 4 blocks, and their pitch counts a row of blocks: a 2 x
    // 2 DXT1 level still takes one whole block of 8 bytes, and an 8 x 4 one takes two, 16 bytes.
    // Other formats are packed without padding: 3 x 3 R5G6B5 has a pitch of 6 and 18 bytes in all.
    const struct {
        D3DFORMAT format;
        UINT w, h;
        UINT level0Bytes;
        int pitch;
        DWORD levels;
    } cases[] = {
        {D3DFMT_DXT1, 2, 2, 8, 8, 2},       {D3DFMT_DXT5, 2, 2, 16, 16, 2},  {D3DFMT_DXT1, 8, 4, 16, 16, 4},
        {D3DFMT_A8R8G8B8, 4, 2, 32, 16, 3}, {D3DFMT_R5G6B5, 3, 3, 18, 6, 2}, {D3DFMT_P8, 16, 16, 256, 16, 5},
    };
    for (const auto& c : cases) {
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(device->CreateTexture(c.w, c.h, 0, 0, c.format, D3DPOOL_MANAGED, &t), D3D_OK) << c.format;
        // Zero levels were asked for, so the chain runs down to 1 x 1: 8 x 4 gives 8, 4, 2 and 1
        // across, four levels, and 3 x 3 gives only 3 and 1.
        EXPECT_EQ(t->GetLevelCount(), c.levels) << c.format;
        D3DSURFACE_DESC desc;
        t->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Size, c.level0Bytes) << c.format;
        IDirect3DSurface8* s = nullptr;
        ASSERT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
        EXPECT_EQ(lr.Pitch, c.pitch) << c.format;
        // Unlike buffer locks, a surface lock does not nest.
        EXPECT_EQ(s->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
        s->UnlockRect();
        // The surface holds the texture.
        EXPECT_EQ(t->Release(), 1u);
        // The caller's reference to the texture is gone, so this lock works only because the
        // surface keeps it alive. Releasing the surface afterwards gives up the last reference.
        EXPECT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
        s->UnlockRect();
        s->Release();
    }
    IDirect3DTexture8* t = nullptr;
    // The same format that the support check reports as unavailable for textures.
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    // The format itself is fine for a texture; the render-target usage is what is refused.
    EXPECT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
              D3DERR_INVALIDCALL);
}

TEST(D3D8FormatsTest, ConversionsGiveTheTexelsADisplayShows)
{
    // The bytes are in memory order, low byte first, so 0x0821 is written 21 08. Narrow channels
    // are widened by repeating their top bits: 0x0821 has 1 in each channel, which gives 8 for the
    // 5-bit ones and 4 for the 6-bit one, while a full channel reaches 255. Formats without alpha
    // come out opaque, and the alpha bit of A1R5G5B5 gives 0 or 255.
    const struct {
        const char* what;
        D3DFORMAT format;
        std::vector<uint8_t> bytes;
        uint8_t rgba[4];
    } cases[] = {
        {"A4R4G4B4 0x8888", D3DFMT_A4R4G4B4, {0x88, 0x88}, {0x88, 0x88, 0x88, 0x88}},
        {"A4R4G4B4 0xFFFF", D3DFMT_A4R4G4B4, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {"R5G6B5 0x0821", D3DFMT_R5G6B5, {0x21, 0x08}, {8, 4, 8, 255}},
        {"R5G6B5 0xFFFF", D3DFMT_R5G6B5, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {"X1R5G5B5 0x7C00", D3DFMT_X1R5G5B5, {0x00, 0x7C}, {255, 0, 0, 255}},
        {"A1R5G5B5 0x001F", D3DFMT_A1R5G5B5, {0x1F, 0x00}, {0, 0, 255, 0}},
        {"A8R8G8B8", D3DFMT_A8R8G8B8, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"X8R8G8B8", D3DFMT_X8R8G8B8, {1, 2, 3, 4}, {3, 2, 1, 255}},
        {"R8G8B8", D3DFMT_R8G8B8, {1, 2, 3}, {3, 2, 1, 255}},
        {"A8", D3DFMT_A8, {0x80}, {0, 0, 0, 0x80}},
        {"L8", D3DFMT_L8, {0x80}, {0x80, 0x80, 0x80, 255}},
        {"A8L8", D3DFMT_A8L8, {0x10, 0x20}, {0x10, 0x10, 0x10, 0x20}},
        {"A4L4", D3DFMT_A4L4, {0x8F}, {255, 255, 255, 0x88}},
        {"P8 grey palette", D3DFMT_P8, {0x40}, {0x40, 0x40, 0x40, 0x40}},
        {"A8P8 grey palette", D3DFMT_A8P8, {0x40, 0x90}, {0x40, 0x40, 0x40, 0x90}},
    };
    for (const auto& c : cases) {
        uint8_t out[4] = {};
        // With a single texel the pitch is simply its byte count. The null palette makes palette
        // indices come out as grey: index 0x40 gives 0x40 in all four channels for P8, while A8P8
        // takes its alpha from the second byte.
        ASSERT_TRUE(ConvertToRGBA(c.format, c.bytes.data(), static_cast<int>(c.bytes.size()), 1, 1, nullptr, out))
            << c.what;
        EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(c.rgba, c.rgba + 4)) << c.what;
    }
    uint8_t out[4];
    const uint8_t uyvy[2] = {};
    // An unsupported format is reported by the result, so callers have to check it before they use
    // the output.
    EXPECT_FALSE(ConvertToRGBA(D3DFMT_V8U8, uyvy, 2, 1, 1, nullptr, out));
}

TEST(D3D8FormatsTest, DxtBlocksDecode)
{
    // DXT1: colour 0 red, colour 1 blue, texels 0, 1, 2, 3 along the first row.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    uint8_t rgba[16 * 4];
    // Colour 0 is 0xF800 and greater than colour 1, 0x001F, so the block has four opaque colours.
    // The index byte 0xE4 is 11 10 01 00 in binary and is read from the low bits up, which gives
    // texels 0 to 3 the indices 0 to 3.
    ASSERT_TRUE(ConvertToRGBA(D3DFMT_DXT1, dxt1, 8, 4, 4, nullptr, rgba));
    EXPECT_EQ(rgba[0], 255);  // red
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[4], 0);  // blue
    EXPECT_EQ(rgba[6], 255);
    // Index 2 mixes two parts of colour 0 with one of colour 1: 255 * 2 / 3 = 170. Index 3 does
    // the reverse, which byte 14, the blue of texel 3, shows.
    EXPECT_EQ(rgba[8], 170);   // two thirds red
    EXPECT_EQ(rgba[14], 170);  // two thirds blue
    // c0 <= c1: the fourth colour is transparent black.
    const uint8_t dxt1a[8] = {0x1F, 0x00, 0x00, 0xF8, 0x03, 0, 0, 0};
    // The endpoints are swapped, and the index byte 0x03 gives texel 0 the index 3. A 2 x 2 image
    // still reads one whole block but writes only its own four texels.
    ASSERT_TRUE(ConvertToRGBA(D3DFMT_DXT1, dxt1a, 8, 2, 2, nullptr, rgba));
    EXPECT_EQ(rgba[3], 0);
    // DXT5: alpha 255 and 0 interpolated in eighths; index 2 is 6/7 of a0.
    const uint8_t dxt5[16] = {255, 0, 0x02, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    ASSERT_TRUE(ConvertToRGBA(D3DFMT_DXT5, dxt5, 16, 4, 4, nullptr, rgba));
    // Texel 0 has alpha index 2: (6 * 255 + 1 * 0) / 7 is 218.6, rounded to 219. Texel 1 has index
    // 0 and takes the first endpoint, 255.
    EXPECT_EQ(rgba[3], 219);
    EXPECT_EQ(rgba[7], 255);
    // Both colour endpoints are 0xFFFF and all colour indices are 0, so the colour is white
    // whatever the alpha.
    EXPECT_EQ(rgba[0], 255);  // colour white
}

}  // namespace
