#pragma once
// What the Direct3D 8 device layer reports and records, for the renderer's
// tests. The layer answers from this report instead of the machine where a
// field is set (the desktop, the adapters and their strings, the support sets,
// failures of CreateDevice, a lost device), and it records every device call
// with its arguments, keeps a mirror of the device state, and collects
// warnings about misuse: a static buffer left locked at the end of a frame, a
// Reset with default-pool resources alive, an out-of-range state or stage.
//
// One layer per process (it stands in for the system's runtime): the report
// and the recorder are process-wide, main thread only, like the devices.
// Without a drawing context (report.drawing false) a device records and
// mirrors but draws nothing: the null twin the call-level tests use.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/dx8/d3d8/D3D8Types.h"

namespace d3d8 {

/// One adapter as the report gives it.
struct ReportAdapter {
    std::string description;
    std::string driver;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
};

/// The configurable answers of the layer; unset fields answer from the
/// machine (the platform's display, the GL driver).
struct D3D8Report {
    /// False: devices record and mirror only, with no GL context or window.
    bool drawing = true;
    /// Desktop mode of every adapter.
    std::optional<D3DDISPLAYMODE> desktop;
    /// Full-screen modes of every adapter (in the desktop's format unless given).
    std::optional<std::vector<D3DDISPLAYMODE>> modes;
    /// The adapters; one adapter named after the GL renderer otherwise.
    std::optional<std::vector<ReportAdapter>> adapters;
    /// Results of the next CreateDevice calls, in order; an entry of D3D_OK
    /// (or the list's end) lets the call go on.
    std::vector<HRESULT> createDeviceResults;
    /// Display and back-buffer formats, depth formats, texture formats and
    /// sample counts accepted; the layer's own sets otherwise.
    std::optional<std::vector<D3DFORMAT>> displayFormats;
    std::optional<std::vector<D3DFORMAT>> depthFormats;
    std::optional<std::vector<D3DFORMAT>> textureFormats;
    std::optional<std::vector<D3DMULTISAMPLE_TYPE>> sampleTypes;
    /// Capability words replaced after the layer filled them.
    std::optional<DWORD> devCaps;
    std::optional<DWORD> rasterCaps;
    std::optional<DWORD> textureCaps;
    std::optional<DWORD> caps2;
    std::optional<DWORD> maxTextureBlendStages;
    std::optional<DWORD> maxTextureSize;
    /// Device loss: after lostAfterPresents Present calls the device is lost
    /// for lostFrames calls of TestCooperativeLevel (DEVICELOST), then answers
    /// DEVICENOTRESET until Reset.
    int lostAfterPresents = -1;
    int lostFrames = 0;
    /// Results of the next Reset calls, in order (D3D_OK or the list's end
    /// lets Reset go on).
    std::vector<HRESULT> resetResults;
};

/// Device and object calls the recorder logs.
enum class Call : uint16_t {
    CreateDevice,
    TestCooperativeLevel,
    Reset,
    BeginScene,
    EndScene,
    Present,
    Clear,
    SetViewport,
    SetTransform,
    SetRenderState,
    SetTextureStageState,
    SetTexture,
    SetStreamSource,
    SetIndices,
    SetVertexShader,
    CreateVertexShader,
    DeleteVertexShader,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateTexture,
    LockVertexBuffer,
    UnlockVertexBuffer,
    LockIndexBuffer,
    UnlockIndexBuffer,
    LockRect,
    UnlockRect,
    DrawPrimitive,
    DrawIndexedPrimitive,
    SetGammaRamp,
    SetPaletteEntries,
    SetCurrentTexturePalette,
    ResourceManagerDiscardBytes,
    ReleaseDevice,
};

/// Name of a call ("SetRenderState").
const char* CallName(Call call);

/// One logged call: up to six argument words (floats by their bits, pointers
/// as an object number) and the result.
struct CallRecord {
    Call call;
    std::array<uint32_t, 6> args{};
    HRESULT result = D3D_OK;
};

/// The device state as the calls left it.
struct StateMirror {
    std::array<DWORD, kRenderStateCount> renderStates{};
    std::array<std::array<DWORD, kStageStateCount>, kMaxStages> stageStates{};
    std::array<uint32_t, kMaxStages> textures{};  ///< object numbers; 0 none
    D3DMATRIX world, view, projection;
    D3DVIEWPORT8 viewport;
    DWORD vertexShader = 0;
    UINT currentPalette = 0;
    D3DGAMMARAMP gamma;
    bool gammaSet = false;
};

/// The log, the mirror and the warnings.
class D3D8Recorder {
public:
    void Clear();
    void Log(Call call, std::initializer_list<uint32_t> args, HRESULT result = D3D_OK);
    void Warn(std::string text);

    const std::vector<CallRecord>& Calls() const { return m_calls; }
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    StateMirror& Mirror() { return m_mirror; }
    const StateMirror& Mirror() const { return m_mirror; }

    /// Calls of one kind, and the render-state (or stage-state) sets of one
    /// state in the log, in order.
    std::vector<CallRecord> Of(Call call) const;
    std::vector<uint32_t> RenderStateValues(D3DRENDERSTATETYPE state) const;
    std::vector<uint32_t> StageStateValues(DWORD stage, D3DTEXTURESTAGESTATETYPE state) const;

    /// Logging can be paused (a test that looks only at later calls).
    bool enabled = true;

private:
    std::vector<CallRecord> m_calls;
    std::vector<std::string> m_warnings;
    StateMirror m_mirror;
};

/// The layer's process-wide report and recorder.
D3D8Report& LayerReport();
D3D8Recorder& LayerRecorder();
/// Back to the machine's answers and an empty recorder.
void ResetLayer();

/// A float's bits, as the log and render states carry them.
uint32_t FloatBits(float f);
float BitsFloat(uint32_t bits);

}  // namespace d3d8
