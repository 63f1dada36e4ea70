// scrapvolt-levelview DATA LEVEL [options]: shows a level with a free camera
// and no race. The application starts on DATA as the game does, the level
// loads with the race start's calls, and every frame is the level's frame
// render.
//
//   -mission M            the mission whose values the load reads
//   -detail D             detail level (textures, light caches)
//   -size WxH             window size (default 800x600; the nearest display
//                         mode the renderer lists)
//   -camera x,y,z,yaw,pitch   start pose: metres, degrees (yaw from +x
//                         toward +y, pitch up)
//   -frames N             draws N frames and ends (0: until Esc)
//   -shot FILE            writes the last frame to FILE (.bmp, or .jpg)
//
// Keys: arrows or W/A/S/D move along the ground, Page Up/Down or E/Q lift,
// Shift moves faster; the mouse with the left button held turns the
// camera; F3 writes a numbered screenshot; Esc ends. Game time advances by
// 1/60 s per frame, so a run of N frames always sees the same times.
//
// Options are one table (kOptions): a later option is one row and, where
// it acts on the loaded level, one call in RunViewer.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/YApp.h"
#include "app/YAppKeys.h"
#include "app/YEntry.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "platform/PlatFile.h"
#include "platform/PlatKeys.h"
#include "render/YRend.h"
#include "render/YRendKeys.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFrameTime = 1.0f / 60.0f;

struct ViewerOptions {
    std::string data;
    std::string level;
    std::string mission;
    std::string shot;
    int detail = -1;
    int width = 800;
    int height = 600;
    bool haveCamera = false;
    float camera[5] = {};  ///< x, y, z, yaw, pitch
    long frames = 0;
};

/// One option: its name, whether it takes a value, and what it sets.
struct ViewerOption {
    const char* name;
    bool takesValue;
    std::function<bool(ViewerOptions&, const char*)> apply;
};

bool ParseLong(const char* text, long lo, long hi, long& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

const std::vector<ViewerOption> kOptions = {
    {"-mission", true, [](ViewerOptions& o, const char* v) { return o.mission = v, true; }},
    {"-detail", true,
     [](ViewerOptions& o, const char* v) {
         long d;
         return ParseLong(v, 0, 2, d) && ((o.detail = static_cast<int>(d)), true);
     }},
    {"-size", true,
     [](ViewerOptions& o, const char* v) {
         int w = 0, h = 0;
         char tail = 0;
         if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || w > 4096 || h < 200 || h > 4096)
             return false;
         o.width = w;
         o.height = h;
         return true;
     }},
    {"-camera", true,
     [](ViewerOptions& o, const char* v) {
         char tail = 0;
         float* c = o.camera;
         if (std::sscanf(v, "%f,%f,%f,%f,%f%c", &c[0], &c[1], &c[2], &c[3], &c[4], &tail) != 5)
             return false;
         for (int i = 0; i < 5; ++i)
             if (!std::isfinite(c[i]))
                 return false;
         return o.haveCamera = true;
     }},
    {"-frames", true, [](ViewerOptions& o, const char* v) { return ParseLong(v, 0, 10000000, o.frames); }},
    {"-shot", true, [](ViewerOptions& o, const char* v) { return o.shot = v, !o.shot.empty(); }},
};

bool ParseOptions(int argc, char** argv, ViewerOptions& o, std::string& error)
{
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-') {
            positional.push_back(a);
            continue;
        }
        const ViewerOption* found = nullptr;
        for (const ViewerOption& opt : kOptions)
            if (std::strcmp(opt.name, a) == 0)
                found = &opt;
        if (!found) {
            error = std::string("unknown option ") + a;
            return false;
        }
        const char* value = "";
        if (found->takesValue) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!found->apply(o, value)) {
            error = std::string("bad value for ") + a + ": " + value;
            return false;
        }
    }
    if (positional.size() != 2) {
        error = "DATA and LEVEL expected";
        return false;
    }
    o.data = positional[0];
    o.level = positional[1];
    return true;
}

/// The camera matrix of a pose: rows right, up, backward; yaw from +x
/// toward +y and pitch up, in degrees.
YMatrix34 CameraPose(const float p[3], float yawDegrees, float pitchDegrees)
{
    const float yaw = yawDegrees * kPi / 180.0f, pitch = pitchDegrees * kPi / 180.0f;
    const float f[3] = {std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch)};
    const float r0[3] = {std::sin(yaw), -std::cos(yaw), 0.0f};
    const float r2[3] = {-f[0], -f[1], -f[2]};
    const float r1[3] = {r2[1] * r0[2] - r2[2] * r0[1], r2[2] * r0[0] - r2[0] * r0[2], r2[0] * r0[1] - r2[1] * r0[0]};
    YMatrix34 m{};
    for (int k = 0; k < 3; ++k) {
        m.m[k] = r0[k];
        m.m[3 + k] = r1[k];
        m.m[6 + k] = r2[k];
        m.m[9 + k] = p[k];
    }
    return m;
}

/// The start pose of a level without start points: above the near edge of
/// the level's box, looking across it and down.
void FixedPose(const YLevel& level, float p[3], float& yaw, float& pitch)
{
    const float* b = level.Bounds();
    const bool sane = b[0] <= b[3] && b[1] <= b[4] && b[2] <= b[5] && std::fabs(b[0]) < 1e6f &&
                      std::fabs(b[3]) < 1e6f && std::fabs(b[4]) < 1e6f && std::fabs(b[5]) < 1e6f;
    if (!sane) {
        p[0] = 0.0f;
        p[1] = -50.0f;
        p[2] = 20.0f;
    } else {
        p[0] = 0.5f * (b[0] + b[3]);
        p[1] = b[1] - 20.0f;
        p[2] = std::max(b[5], 0.0f) + 30.0f;
    }
    yaw = 90.0f;
    pitch = -25.0f;
}

/// The level as the race start loads it. The steps of the subsystems not
/// built yet (terrain-material textures, tyre tracks, shadow textures, the
/// weather) join here as they come.
bool LoadLevelAsRace(YApp& app, const char* name, YView*& view, const ViewerOptions& o)
{
    app.PrepareLevelLoad();
    if (!app.level.LoadLevel(name)) {
        std::fprintf(stderr, "scrapvolt-levelview: level \"%s\" cannot be loaded%s%s\n", name,
                     app.level.LastError().empty() ? "" : ": ", app.level.LastError().c_str());
        return false;
    }
    app.level.CreateGlobalLight();
    app.level.ownId = static_cast<int32_t>(app.level.NextUniqueId());
    view = app.level.CreateView(nullptr);
    view->SetViewport(0, 0, o.width, o.height);
    app.level.FinishLoading();
    // The light cache beside the level file: "<dir><variant>.<detail>.lt";
    // the demo levels' variants are named after their files.
    std::string dir = app.level.LevelPath();
    const size_t slash = dir.find_last_of("/\\");
    dir.resize(slash == std::string::npos ? 0 : slash + 1);
    app.lights.LoadLightCache(dir.c_str(), name, app.roster.detailLevel);
    app.lights.Relight();
    app.FinishLevelLoad();
    return true;
}

void TakeScreenshot(YApp& app, YRend& rend)
{
    YConfig& cfg = yc->config;
    rend.PrepareScreenshot(0);
    char path[260];
    cfg.GetStringInto(rendkeys::kScreenshotPath.section, rendkeys::kScreenshotPath.key, path, sizeof path,
                      rendkeys::kScreenshotPath.def);
    std::string dir = app.pathVars.Expand(path);
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    plat::MakeDir(plat::ResolvePath(dir));
    rend.RequestNumberedScreenshot(dir.c_str(), Read(cfg, rendkeys::kScreenshotJpeg));
}

bool EndsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i])
            return false;
    return true;
}

/// The free camera: held keys move it, the mouse with the left button held
/// turns it.
class FreeCamera {
public:
    explicit FreeCamera(YView& view) : m_view(view) {}

    /// Answers false when the event ends the viewer.
    bool OnEvent(const YEvent& e, bool& screenshot)
    {
        switch (e.id) {
        case kEventQuit:
        case kEventEscape:
            return false;
        case kEventKeyDown:
            if (e.wParam == plat::kVkF3)
                screenshot = true;
            m_held.insert(e.wParam);
            break;
        case kEventKeyUp:
            m_held.erase(e.wParam);
            break;
        case kEventLeftButton:
            m_turning = e.wParam != 0;
            break;
        case kEventPointerMove:
            if (m_turning) {
                m_view.SetCameraMode(1);
                m_view.MoveCamera(static_cast<float>(static_cast<int32_t>(e.wParam)),
                                  static_cast<float>(static_cast<int32_t>(e.lParam)));
            }
            break;
        default:
            break;
        }
        return true;
    }

    /// One frame of the held keys.
    void Step()
    {
        const float speed = Held(plat::kVkShift) ? 5.0f : 1.0f;
        float side = 0.0f, back = 0.0f, lift = 0.0f;
        if (Held(plat::kVkLeft) || Held('A'))
            side -= speed;
        if (Held(plat::kVkRight) || Held('D'))
            side += speed;
        if (Held(plat::kVkUp) || Held('W'))
            back -= speed;
        if (Held(plat::kVkDown) || Held('S'))
            back += speed;
        if (Held(plat::kVkPrior) || Held('E'))
            lift += speed;
        if (Held(plat::kVkNext) || Held('Q'))
            lift -= speed;
        if (side != 0.0f || back != 0.0f) {
            m_view.SetCameraMode(3);
            m_view.MoveCamera(side, back);
        }
        if (lift != 0.0f) {
            m_view.SetCameraMode(4);
            m_view.MoveCamera(0.0f, lift);
        }
    }

private:
    bool Held(uint32_t vk) const { return m_held.count(vk) != 0; }

    YView& m_view;
    std::set<uint32_t> m_held;
    bool m_turning = false;
};

int RunViewer(YApp& app, const ViewerOptions& o)
{
    YConfig& cfg = yc->config;
    // The viewer's display settings are its own: nothing is written back.
    cfg.SetStorageMode(kConfigStoreNothing);
    Write(cfg, appkeys::kDisplayWidth, o.width);
    Write(cfg, appkeys::kDisplayHeight, o.height);
    Write(cfg, appkeys::kDisplayDepth, 32);
    Write(cfg, appkeys::kDisplayInWindow, 1);
    if (o.detail >= 0)
        app.roster.detailLevel = o.detail;
    // The mission's values are read by the mission catalogue; the stand-in
    // catalogue reads none yet, so -mission only names it.
    if (!app.StartDisplay(0)) {
        std::fprintf(stderr, "scrapvolt-levelview: the display cannot start\n");
        return 0;
    }
    app.active = 1;
    YRend* rend = app.currentRenderer;
    YView* view = nullptr;
    if (!LoadLevelAsRace(app, o.level.c_str(), view, o)) {
        app.StopDisplay();
        return 0;
    }

    float p[3];
    float yaw, pitch;
    if (o.haveCamera) {
        std::memcpy(p, o.camera, sizeof p);
        yaw = o.camera[3];
        pitch = o.camera[4];
    } else {
        // Behind the first start point once the level's start points are
        // built; a fixed pose until then.
        FixedPose(app.level, p, yaw, pitch);
    }
    view->SetCameraMatrix(CameraPose(p, yaw, pitch));
    view->SetPosition(p[0], p[1], p[2]);

    FreeCamera camera(*view);
    app.events.Clear();
    bool running = true;
    for (long frame = 0; running && (o.frames == 0 || frame < o.frames); ++frame) {
        int inactive = 0;
        if (!app.PumpMessages(&inactive))
            break;
        app.input.Poll();
        bool screenshot = false;
        YEvent e;
        while (running && app.events.Get(e))
            running = camera.OnEvent(e, screenshot);
        if (!running)
            break;
        camera.Step();
        app.UpdateClock();
        app.gameTime = static_cast<float>(frame) * kFrameTime;

        const bool last = o.frames != 0 && frame == o.frames - 1;
        if (screenshot)
            TakeScreenshot(app, *rend);
        if (last && !o.shot.empty()) {
            rend->PrepareScreenshot(0);
            rend->RequestScreenshot(o.shot.c_str(), EndsWith(o.shot, ".jpg") ? YRend::kShotJpeg : YRend::kShotBmp,
                                    1);
        }
        if (!rend->IsStarted() || !rend->BeginFrame())
            continue;
        app.level.Render();
        rend->Begin2D(0);
        rend->Finish(0);
        rend->EndFrame();
        if (rend->ScreenshotPending())
            rend->SaveScreenshot(0);
    }
    app.ClearLevel();
    app.StopDisplay();
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    ViewerOptions o;
    std::string error;
    if (!ParseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "scrapvolt-levelview: %s\n", error.c_str());
        std::fprintf(stderr,
                     "usage: scrapvolt-levelview DATA LEVEL [-mission M] [-detail D] [-size WxH]\n"
                     "                           [-camera x,y,z,yaw,pitch] [-frames N] [-shot FILE]\n");
        return 2;
    }
    std::string dirDef = "dir=" + o.data;
    char program[] = "scrapvolt-levelview";
    char def[] = "-def";
    std::vector<char*> args = {program, def, dirDef.data(), nullptr};
    const int result =
        AppMain(3, args.data(), [&o](YApp& app) { return RunViewer(app, o); });
    return result == kAppRunEnded ? 0 : 1;
}
