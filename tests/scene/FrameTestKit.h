// What the frame-walk and frame-render tests share: a renderer that records
// the frame's slots, a host that records the frame's calls into the same
// log, and a visual that records the walks' calls on it.
#pragma once

#include <string>
#include <vector>

#include "scene/YObject.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YPortals.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "tests/render/RecordingRend.h"

/// Records the slots of a frame: clears, views, passes, sky, screen quads.
class FrameRend : public RecordingRend {
public:
    using RecordingRend::RecordingRend;
    void Clear(int color, int depth) override { Record("Clear", {double(color), double(depth)}); }
    void SetView3D(const YRendRect*, float fov, float nearDist, const YMatrix34*) override
    {
        Record("SetView3D", {fov, nearDist});
    }
    void DrawOverlay2D(const YRendRect*, int color, int, int) override { Record("Setup2D", {double(color)}); }
    void DrawScreenQuad(const YRendRect*, int) override { Record("ScreenQuad"); }
    void DrawEnvironment(const YRendView*, int depthTest) override { Record("Sky", {double(depthTest)}); }
    void RenderPassSetup(const YRendView*, int overlay, int pass) override
    {
        Record("PassSetup", {double(overlay), double(pass)});
    }
    void RenderSortedBatches(const YRendView*, int overlay, int pass) override
    {
        Record("Batches", {double(overlay), double(pass)});
    }

    /// The trace of the frame's own calls: the slots above, the host's
    /// pumps and the visuals' walk calls (not the state setters).
    std::vector<std::string> FrameTrace() const
    {
        static const char* const kKept[] = {"Clear",     "SetView3D",  "Setup2D", "ScreenQuad", "Sky",
                                            "PassSetup", "Batches",    "Pump",    "Update",     "PrepareDraw",
                                            "Draw",      "ClipToView", "Light"};
        std::vector<std::string> out;
        for (const std::string& s : Trace()) {
            const std::string op = s.substr(0, s.find(' '));
            for (const char* k : kKept)
                if (op == k)
                    out.push_back(s);
        }
        return out;
    }
};

/// A plain host whose frame calls go into the renderer's log.
class FrameHost : public YPlainSceneHost {
public:
    void PumpNetwork() override
    {
        if (log)
            log->Record("Pump");
    }
    float AlphaDistanceParam() override { return alphaDistance; }
    float ViewDistanceParam() override { return viewDistance; }
    float ViewDistanceRearParam() override { return viewDistanceRear; }
    void SetDrawDistances(float d, float inverseFade) override
    {
        drawDistance = d;
        inverseFadeDistance = inverseFade;
        drawDistances.push_back(d);
    }
    void ShowCarsForView(const YSceneNode* ownCar) override { carsShownFor.push_back(ownCar); }
    float* AmbientColorRef() override { return ambientColor; }
    void RaceCarNodes(std::vector<YSceneNode*>& out) override { out = cars; }
    FrameHost() { links.portals = &portals; }

    RecordingRend* log = nullptr;
    float alphaDistance = 1.0f;
    float viewDistance = 900.0f;
    float viewDistanceRear = 900.0f;
    float drawDistance = 0.0f;
    std::vector<float> drawDistances;             ///< every view's, in draw order
    std::vector<const YSceneNode*> carsShownFor;  ///< every view's own car, in draw order
    float inverseFadeDistance = 0.0f;
    float ambientColor[3] = {0.2f, 0.6f, 0.4f};
    YPortalList portals;            ///< the occluders the walks read
    std::vector<YSceneNode*> cars;  ///< the race world's car nodes
};

/// A visual that logs Update, PrepareDraw, Draw and ClipToView with its name.
class RecVisual : public YObject {
public:
    RecVisual(YSceneHost* host, RecordingRend* log, const char* name) : YObject(host), m_log(log), m_name(name)
    {
        box.min[0] = box.min[1] = box.min[2] = -1.0f;
        box.max[0] = box.max[1] = box.max[2] = 1.0f;
    }
    void Update(YView*, YSceneNode*) override { Log("Update"); }
    void PrepareDraw(YView*, YSceneNode*) override { Log("PrepareDraw"); }
    int Draw(YView*, YSceneNode*) override
    {
        Log("Draw");
        return 1;
    }
    void ClipToView(YView*, uint32_t, YSceneNode*) override { Log("ClipToView"); }
    void ComputeStaticLighting(YSceneNode*) override { Log("Light"); }

private:
    void Log(const char* what)
    {
        if (m_log)
            m_log->Record((std::string(what) + " " + m_name).c_str());
    }
    RecordingRend* m_log;
    std::string m_name;
};

/// Places a node: identity rotation at p, with the given radius.
inline void PlaceNode(YSceneNode& n, float x, float y, float z, float radius)
{
    YMatrix34 m;
    m.SetIdentity();
    m.m[9] = x;
    m.m[10] = y;
    m.m[11] = z;
    n.SetTransform(m);
    n.UpdateWorldMatrix(n.parent ? &n.parent->world : nullptr);
    n.radius = radius;
}
