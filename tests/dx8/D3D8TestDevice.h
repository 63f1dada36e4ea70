#pragma once
// Fixtures of the device-layer tests: a layer report reset around each test,
// devices without drawing (the recorder only) and devices drawing into a real
// window under Xvfb.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/dx8/d3d8/D3D8.h"
#include "render/dx8/d3d8/D3D8Layer.h"
#include "tests/gl/GLTestWindow.h"

namespace d3d8test {

using namespace d3d8;

/// A fresh layer that records without drawing, reporting one adapter on a
/// 1024x768 X8R8G8B8 desktop with no full-screen modes.
inline void UseRecordingLayer()
{
    ResetLayer();
    D3D8Report& r = LayerReport();
    r.drawing = false;
    r.desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    r.adapters = std::vector<ReportAdapter>{{"Test Adapter", "test.drv"}};
    r.modes = std::vector<D3DDISPLAYMODE>{};
}

/// Present parameters of a windowed device in the desktop's format with a
/// D24S8 depth buffer.
inline D3DPRESENT_PARAMETERS WindowedParams(D3DFORMAT format = D3DFMT_X8R8G8B8)
{
    D3DPRESENT_PARAMETERS p;
    p.Windowed = 1;
    p.BackBufferFormat = format;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    return p;
}

/// A report with one adapter on a 1024 x 768 X8R8G8B8 desktop and no drawing.
inline void RecordOnly()
{
    ResetLayer();
    D3D8Report& r = LayerReport();
    r.drawing = false;
    r.desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    r.adapters = std::vector<ReportAdapter>{{"Test Adapter", "test.drv"}};
    r.modes = std::vector<D3DDISPLAYMODE>{{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_R5G6B5}};
}

/// The object and a device that records only.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordOnly();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    void TearDown() override
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        ResetLayer();
    }
    /// Creates the device; false when CreateDevice fails.
    bool Create(D3DPRESENT_PARAMETERS p = WindowedParams())
    {
        return Succeeded(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    }
    D3D8Recorder& rec() { return LayerRecorder(); }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

/// One position + colour + texture coordinate vertex, 24 bytes.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
constexpr DWORD kVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

/// A device drawing into a w x h window under Xvfb; skipped without a display
/// or without GL 3.3.
class DrawingDeviceTest : public GLDisplayTest {
protected:
    void SetUp() override
    {
        GLDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetLayer();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        if (d3d->GetAdapterCount() == 0)
            GTEST_SKIP() << "no adapter (no GL driver)";
    }
    void TearDown() override
    {
        for (auto* b : buffers)
            b->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            plat::DestroyGLWindow(window);
        ResetLayer();
        GLDisplayTest::TearDown();
    }
    bool Create(int w, int h, D3DPRESENT_PARAMETERS p = WindowedParams())
    {
        window = plat::CreateGLWindow("dx8 test", 0, 0, w, h, 0, plat::GLPixelFormat{});
        if (!window)
            return false;
        return Succeeded(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    }
    /// A pixel projection: x right, y down, one unit per pixel, z 0..1 kept.
    void PixelProjection()
    {
        D3DMATRIX m;
        const float w = static_cast<float>(device->BackBufferWidth());
        const float h = static_cast<float>(device->BackBufferHeight());
        m.m[0][0] = 2.0f / w;
        m.m[1][1] = -2.0f / h;
        m.m[2][2] = 1.0f;
        m.m[3][0] = -1.0f;
        m.m[3][1] = 1.0f;
        m.m[3][3] = 1.0f;
        device->SetTransform(D3DTS_PROJECTION, &m);
    }
    /// Draws vertices as a triangle list from a fresh dynamic buffer.
    void DrawTriangles(const std::vector<Vertex>& v, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST)
    {
        IDirect3DVertexBuffer8* vb = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(static_cast<UINT>(v.size() * sizeof(Vertex)),
                                             D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kVertexFvf, D3DPOOL_DEFAULT, &vb),
                  D3D_OK);
        buffers.push_back(vb);
        BYTE* data = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(data, v.data(), v.size() * sizeof(Vertex));
        vb->Unlock();
        device->SetVertexShader(kVertexFvf);
        device->SetStreamSource(0, vb, sizeof(Vertex));
        const UINT n = static_cast<UINT>(v.size());
        const UINT prims = type == D3DPT_TRIANGLELIST ? n / 3 : n - 2;
        ASSERT_EQ(device->DrawPrimitive(type, 0, prims), D3D_OK);
        device->SetStreamSource(0, nullptr, 0);
    }
    /// A quad from (l, t) to (r, b) in pixels, as two triangles.
    static std::vector<Vertex> Quad(float l, float t, float r, float b, uint32_t color, float z = 0.5f)
    {
        return {{l, t, z, color, 0, 0}, {r, t, z, color, 1, 0}, {r, b, z, color, 1, 1},
                {l, t, z, color, 0, 0}, {r, b, z, color, 1, 1}, {l, b, z, color, 0, 1}};
    }
    /// Presents and reads the shown frame back.
    void PresentAndRead()
    {
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_TRUE(device->ReadFrame(&fw, &fh, &frame));
    }
    /// The pixel (x, y) of the frame read back, as 0xRRGGBB.
    uint32_t Pixel(int x, int y) const
    {
        const uint8_t* p = frame.data() + (static_cast<size_t>(y) * fw + x) * 4;
        return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    SDL_Window* window = nullptr;
    std::vector<IDirect3DVertexBuffer8*> buffers;
    std::vector<uint8_t> frame;
    int fw = 0;
    int fh = 0;
};

}  // namespace d3d8test
