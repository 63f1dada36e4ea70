#pragma once
// The application as the OpenGL back end's tests stand in for it: the
// renderer tests' host, with texture requests mapped to renderer handles by
// the test, and shadows and widget items it can set.

#include <map>
#include <vector>

#include "tests/render/TestHost.h"

class GLRendHost : public TestHost {
public:
    bool texturesActive = true;
    bool hasRequests = true;
    /// Frames of each texture request: renderer handles.
    std::map<int, std::vector<int>> frames;
    float blendFraction = 0.0f;
    int tyreTexture = 0;
    const YRendShadows* shadows = nullptr;
    struct WidgetCall {
        const void* widget;
        float dx, dy, sx, sy, alpha;
    };
    std::vector<WidgetCall> widgetCalls;

    int GetFrameHandle(int request, float, float) override { return GetFrameHandleAt(request, 0); }
    int GetFrameHandleAt(int request, int n) override
    {
        auto it = frames.find(request);
        if (it == frames.end() || it->second.empty())
            return -1;
        const int last = static_cast<int>(it->second.size()) - 1;
        return it->second[static_cast<size_t>(n < 0 ? 0 : (n > last ? last : n))];
    }
    int GetFrameAt(int request, float, int* h0, int* h1, float* fraction) override
    {
        *h0 = GetFrameHandleAt(request, 0);
        *h1 = GetFrameHandleAt(request, 1);
        *fraction = blendFraction;
        return *h0;
    }
    int GetFrameBlend(int request, int* h0, int* h1, float* fraction) override
    {
        return GetFrameAt(request, 0.0f, h0, h1, fraction);
    }
    bool TexturesActive() override { return texturesActive; }
    bool HasTextureRequests() override { return hasRequests; }
    int TyreTrackTexture() override { return tyreTexture; }
    const YRendShadows* Shadows() override { return shadows; }
    void DrawWidgetItem(const void* widget, float dx, float dy, float sx, float sy, float alpha) override
    {
        widgetCalls.push_back({widget, dx, dy, sx, sy, alpha});
    }
};
