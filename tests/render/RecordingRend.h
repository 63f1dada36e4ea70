#pragma once
// A renderer for the tests: every slot call it receives is recorded with its
// arguments, the immediate-mode primitives with their vertices and indices,
// and the state setters then run the base's recording of the cache as a
// back end does.

#include <cstring>
#include <string>
#include <vector>

#include "render/YRend.h"
#include "tests/render/TestHost.h"

/// One recorded slot call.
struct RecCall {
    std::string op;
    std::vector<double> args;
};

/// One primitive as EndPrimitive received it.
struct RecPrimitive {
    int type = 0;
    int announced = 0;
    int texture = -1;  ///< bound on the current stage when it was drawn
    std::vector<YRendVertex> vertices;
    std::vector<uint16_t> indices;
};

class RecordingRend : public YRend {
public:
    explicit RecordingRend(TestHost* host, bool withIndices = true) : YRend(host), m_withIndices(withIndices) {}

    std::vector<RecCall> calls;
    std::vector<RecPrimitive> prims;
    std::vector<std::vector<float>> loadedMatrices;
    // Answers of the device slots.
    int startDeviceResult = 1;
    std::vector<int> failingAdapters;  ///< StartDevice fails on these
    std::vector<int> triedAdapters;
    /// Modes EnumModes lists: {w, h, bpp, refresh, windowed}.
    std::vector<std::vector<int>> modeList;
    uint8_t frameFill = 0;  ///< ReadFrame writes pixels of this value (see ReadFrame)

    void Record(const char* op, std::vector<double> args = {}) { calls.push_back({op, std::move(args)}); }
    /// The calls of one operation.
    std::vector<RecCall> Calls(const std::string& op) const
    {
        std::vector<RecCall> out;
        for (const RecCall& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }
    /// The operation names in order, each with its first argument when it has one.
    std::vector<std::string> Trace() const
    {
        std::vector<std::string> out;
        for (const RecCall& c : calls) {
            std::string s = c.op;
            for (double a : c.args)
                s += " " + Num(a);
            out.push_back(s);
        }
        return out;
    }
    void Forget()
    {
        calls.clear();
        prims.clear();
        loadedMatrices.clear();
    }
    static std::string Num(double v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }

    // Protected state for the tests.
    using YRend::m_initialised;
    using YRend::m_offset2D;
    using YRend::m_settings;
    using YRend::m_stagesInUse;

    // ---- Recorded slots ----------------------------------------------------
    void BeginPrimitive(int type, int count) override
    {
        Record("BeginPrimitive", {double(type), double(count)});
        m_vtx.assign(static_cast<size_t>(count > 0 ? count : 0), YRendVertex{});
        m_idx.assign(static_cast<size_t>(IndexCountFor(type, count)), 0);
        OpenPrimitive(type, count, m_vtx.data(), m_withIndices ? m_idx.data() : nullptr);
        m_announced = count;
    }
    void EndPrimitive() override
    {
        Record("EndPrimitive");
        CloseLineLoop();
        RecPrimitive p;
        p.type = m_primType;
        p.announced = m_announced;
        p.texture = BoundTexture();
        p.vertices.assign(m_vtx.begin(), m_vtx.begin() + m_vertexCount);
        if (m_withIndices)
            p.indices.assign(m_idx.begin(), m_idx.begin() + m_indexCount);
        prims.push_back(std::move(p));
        ResetPrimitive();
        m_openBatchTexture = -1;
    }
    void SetRenderState(int id, int value) override
    {
        Record("SetRenderState", {double(id), double(value)});
        YRend::SetRenderState(id, value);
    }
    void SetBlend(int mode) override
    {
        Record("SetBlend", {double(mode)});
        YRend::SetBlend(mode);
    }
    void SetTexEnv(int env) override
    {
        Record("SetTexEnv", {double(env)});
        YRend::SetTexEnv(env);
    }
    void SetAlphaTest(float ref) override
    {
        Record("SetAlphaTest", {double(ref)});
        YRend::SetAlphaTest(ref);
    }
    void BindTexture(int texture) override
    {
        Record("BindTexture", {double(texture)});
        YRend::BindTexture(texture);
    }
    void SetTextureStage(int count) override
    {
        Record("SetTextureStage", {double(count)});
        YRend::SetTextureStage(count);
    }
    void SetDepthFunc(int f) override
    {
        Record("SetDepthFunc", {double(f)});
        YRend::SetDepthFunc(f);
    }
    void LoadMatrix(const float* m) override
    {
        Record("LoadMatrix");
        loadedMatrices.emplace_back(m, m + 16);
    }
    void SetScissor(const YRendRect* r) override
    {
        Record("SetScissor", {double(r->left), double(r->top), double(r->right), double(r->bottom)});
    }
    int CreateTextureFormat(const uint8_t*, int w, int h, int mipmaps, int format) override
    {
        Record("CreateTextureFormat", {double(w), double(h), double(mipmaps), double(format)});
        return 5;
    }
    void StopDevice() override
    {
        Record("StopDevice");
        YRend::StopDevice();
    }
    int SelectAdapter(int index) override
    {
        Record("SelectAdapter", {double(index)});
        return YRend::SelectAdapter(index);
    }
    int EnumModes(int a, int b) override
    {
        Record("EnumModes", {double(a), double(b)});
        ClearModes();
        for (const auto& m : modeList)
            AddMode(new YDisplayMode(m[0], m[1], m[2], m[3], m[4]));
        return 1;
    }
    int StartDevice(plat::WindowHandle) override
    {
        Record("StartDevice", {double(SelectedAdapter()), double(SelectedMode())});
        triedAdapters.push_back(SelectedAdapter());
        for (int a : failingAdapters)
            if (a == SelectedAdapter())
                return 0;
        if (startDeviceResult)
            m_started = 1;
        return startDeviceResult;
    }
    /// Row r of the viewport's picture gets the value frameFill + r in every
    /// byte, bottom row first, as a frame buffer reads back.
    void ReadFrame(uint8_t* dest) override
    {
        Record("ReadFrame");
        const int w = Viewport().right - Viewport().left, h = Viewport().bottom - Viewport().top;
        for (int r = 0; r < h; ++r)
            std::memset(dest + static_cast<size_t>(r) * w * 4, frameFill + r, static_cast<size_t>(w) * 4);
    }

private:
    bool m_withIndices;
    int m_announced = 0;
    std::vector<YRendVertex> m_vtx;
    std::vector<uint16_t> m_idx;
};
