/*
 * Keeps the process-wide report and recorder that the device layer shares, and answers queries on
 * the recorded calls. Log appends to the call list while logging is enabled, and the query methods
 * scan that list from its start, so results come out in call order. Both shared objects are
 * function-local statics, built on first use and then handed out by reference. ResetLayer puts the
 * report back to its defaults and empties the log between tests.
 */
#include "render/dx8/d3d8/D3D8Layer.h"

#include <cstring>
#include <utility>

namespace d3d8 {

const char* CallName(Call call)
{
    // Indexed by the value of Call, so the names must follow the enum's order exactly; an entry
    // added to one has to be added at the same place in the other.
    static const char* const kNames[] = {
        "CreateDevice",
        "TestCooperativeLevel",
        "Reset",
        "BeginScene",
        "EndScene",
        "Present",
        "Clear",
        "SetViewport",
        "SetTransform",
        "SetRenderState",
        "SetTextureStageState",
        "SetTexture",
        "SetStreamSource",
        "SetIndices",
        "SetVertexShader",
        "CreateVertexShader",
        "DeleteVertexShader",
        "CreateVertexBuffer",
        "CreateIndexBuffer",
        "CreateTexture",
        "LockVertexBuffer",
        "UnlockVertexBuffer",
        "LockIndexBuffer",
        "UnlockIndexBuffer",
        "LockRect",
        "UnlockRect",
        "DrawPrimitive",
        "DrawIndexedPrimitive",
        "SetGammaRamp",
        "SetPaletteEntries",
        "SetCurrentTexturePalette",
        "ResourceManagerDiscardBytes",
        "ReleaseDevice",
    };
    const auto i = static_cast<size_t>(call);
    return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

void D3D8Recorder::Clear()
{
    // The mirror and the enabled flag are left as they are.
    m_calls.clear();
    m_warnings.clear();
}

void D3D8Recorder::Log(Call call, std::initializer_list<uint32_t> args, HRESULT result)
{
    if (!enabled)
        return;
    CallRecord r{call};
    size_t i = 0;
    // Arguments beyond the record's array are dropped, and unused slots stay 0.
    for (uint32_t a : args)
        if (i < r.args.size())
            r.args[i++] = a;
    r.result = result;
    m_calls.push_back(r);
}

void D3D8Recorder::Warn(std::string text) { m_warnings.push_back(std::move(text)); }

std::vector<CallRecord> D3D8Recorder::Of(Call call) const
{
    std::vector<CallRecord> out;
    for (const CallRecord& r : m_calls)
        if (r.call == call)
            out.push_back(r);
    return out;
}

std::vector<uint32_t> D3D8Recorder::RenderStateValues(D3DRENDERSTATETYPE state) const
{
    std::vector<uint32_t> out;
    for (const CallRecord& r : m_calls)
        if (r.call == Call::SetRenderState && r.args[0] == state)
            out.push_back(r.args[1]);
    return out;
}

std::vector<uint32_t> D3D8Recorder::StageStateValues(DWORD stage, D3DTEXTURESTAGESTATETYPE state) const
{
    std::vector<uint32_t> out;
    for (const CallRecord& r : m_calls)
        if (r.call == Call::SetTextureStageState && r.args[0] == stage && r.args[1] == state)
            out.push_back(r.args[2]);
    return out;
}

D3D8Report& LayerReport()
{
    static D3D8Report report;
    return report;
}

D3D8Recorder& LayerRecorder()
{
    static D3D8Recorder recorder;
    return recorder;
}

void ResetLayer()
{
    LayerReport() = D3D8Report{};
    LayerRecorder().Clear();
    LayerRecorder().enabled = true;
}

uint32_t FloatBits(float f)
{
    uint32_t b;
    // Copying the bytes reads the representation without breaking aliasing rules: 1.0f gives
    // 0x3F800000.
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float BitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace d3d8
