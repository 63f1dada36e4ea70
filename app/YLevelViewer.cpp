/*
 * Shows one level in a window without menus or race, with a camera the user can fly. The options
 * are parsed through one table of names and functions, and Run then starts the display, loads the
 * level and draws frames until the count is reached or the user leaves. Load creates m_view and
 * places its camera, so the event and key handling may use it only between Load and Finish. Each
 * frame pumps messages, turns events into held keys and flags, moves the camera and then renders.
 * Once the display has started, Run ends through Finish even when loading fails.
 */
#include "app/YLevelViewer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "app/YApp.h"
#include "app/YAppKeys.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "fx/YWheelParticles.h"
#include "platform/PlatFile.h"
#include "platform/PlatKeys.h"
#include "race/YItemLists.h"
#include "race/YItemNode.h"
#include "race/YMissionDesc.h"
#include "render/YRend.h"
#include "render/YRendKeys.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "scene/YView.h"

namespace {

constexpr float kPi = 3.14159265358979f;
/// The start pose behind the first start point: metres back and up.
constexpr float kBehind = 10.0f;
constexpr float kAbove = 4.0f;
constexpr uint32_t kRandomSeed = 1;

/// One option: its name, whether it takes a value, and what it sets.
struct LevelViewOption {
    const char* name;
    bool takesValue;
    // Answers false to refuse the value; the parser then reports the option and the text it was
    // given.
    std::function<bool(YLevelViewOptions&, const char*)> apply;
};

bool ParseLong(const char* text, long lo, long hi, long& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Refuses empty text, trailing characters such as "12x" and values out of range. A number too
    // big for long comes back as the type's limit, which the callers' ranges here exclude. out is
    // written only on success.
    if (!end || *end || end == text || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

const std::vector<LevelViewOption>& LevelViewOptionTable()
{
    // Built on the first call and kept, so the pointers the parser takes into it stay valid.
    static const std::vector<LevelViewOption> table = {
        {"-mission", true, [](YLevelViewOptions& o, const char* v) { return o.mission = v, !o.mission.empty(); }},
        {"-detail", true,
         [](YLevelViewOptions& o, const char* v) {
             long d = 0;
             if (!ParseLong(v, 0, 2, d))
                 return false;
             o.detail = static_cast<int>(d);
             return true;
         }},
        {"-size", true,
         [](YLevelViewOptions& o, const char* v) {
             int w = 0, h = 0;
             char tail = 0;
             // The extra %c catches trailing text: "640x480" fills two fields and passes,
             // "640x480p" fills three and is refused.
             if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || w > 4096 || h < 200 || h > 4096)
                 return false;
             o.width = w;
             o.height = h;
             return true;
         }},
        {"-camera", true,
         [](YLevelViewOptions& o, const char* v) {
             char tail = 0;
             float* c = o.camera;
             // The five numbers are x, y, z, then yaw and pitch in degrees. They are read straight
             // into the options, so haveCamera, set last, is what marks them as valid.
             if (std::sscanf(v, "%f,%f,%f,%f,%f%c", &c[0], &c[1], &c[2], &c[3], &c[4], &tail) != 5)
                 return false;
             // The scan accepts words such as "nan" and "inf", which would spoil the camera
             // matrix; very large values are refused as well.
             for (int i = 0; i < 5; ++i)
                 if (!std::isfinite(c[i]) || std::fabs(c[i]) > 1e6f)
                     return false;
             return o.haveCamera = true;
         }},
        {"-frames", true, [](YLevelViewOptions& o, const char* v) { return ParseLong(v, 0, 10000000, o.frames); }},
        {"-shot", true, [](YLevelViewOptions& o, const char* v) { return o.shot = v, !o.shot.empty(); }},
        {"-explode", true, ParseExplodeOption},
        {"-wheel", true, ParseWheelOption},
        {"-contact", true, ParseContactOption},
        {"-meteo", true, ParseMeteoOption},
        {"-skid", true, ParseSkidOption},
        {"-particles", true,
         [](YLevelViewOptions& o, const char* v) {
             long n = 0;
             if (!ParseLong(v, 0, 3, n))
                 return false;
             o.particles = static_cast<int>(n);
             return true;
         }},
    };
    return table;
}

// Only s is lowered for the comparison, so tail must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i])
            return false;
    return true;
}

}  // namespace

// Stops at the first problem, with the reason in error; o may by then hold the options read before
// it. Options and the two plain arguments may be mixed in any order.
bool ParseLevelViewOptions(int argc, char** argv, YLevelViewOptions& o, std::string& error)
{
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-') {
            positional.push_back(a);
            continue;
        }
        const LevelViewOption* found = nullptr;
        for (const LevelViewOption& opt : LevelViewOptionTable())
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
            // The next argument is taken as it stands, even with a leading dash, so "-camera
            // -10,0,5,90,0" works.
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

// Builds the camera matrix from right, up, backward and position, three values each, with z as the
// world's up. Yaw turns from +x toward +y and positive pitch looks up. With both at 0 the view
// goes along +x: right is (0, -1, 0), up (0, 0, 1) and backward (-1, 0, 0).
YMatrix34 LevelViewPose(const float p[3], float yawDegrees, float pitchDegrees)
{
    const float yaw = yawDegrees * kPi / 180.0f, pitch = pitchDegrees * kPi / 180.0f;
    const float f[3] = {std::cos(pitch) * std::cos(yaw), std::cos(pitch) * std::sin(yaw), std::sin(pitch)};
    const float r0[3] = {std::sin(yaw), -std::cos(yaw), 0.0f};
    const float r2[3] = {-f[0], -f[1], -f[2]};
    // The cross product of backward and right. Both are unit vectors at right angles, so the
    // result needs no scaling.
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

YLevelViewer::YLevelViewer(YApp& app, const YLevelViewOptions& options) : m_app(app), m_options(options) {}

YLevelViewer::~YLevelViewer() = default;

bool YLevelViewer::StartDisplay()
{
    YConfig& cfg = yc->config;
    // The viewer's display settings are its own: nothing is written back.
    cfg.SetStorageMode(kConfigStoreNothing);
    Write(cfg, appkeys::kDisplayWidth, m_options.width);
    Write(cfg, appkeys::kDisplayHeight, m_options.height);
    Write(cfg, appkeys::kDisplayDepth, 32);
    Write(cfg, appkeys::kDisplayInWindow, 1);
    // Negative means leave the setting alone; the option itself accepts only 0 to 3.
    if (m_options.particles >= 0)
        Write(cfg, rendkeys::kParticleLevel, m_options.particles);
    if (m_options.detail >= 0)
        m_app.roster.detailLevel = m_options.detail;
    // The mission's values come with the mission catalogue; until it reads
    // them -mission only names the mission.
    if (!m_app.StartDisplay(0)) {
        std::fprintf(stderr, "scrapvolt-levelview: the display cannot start\n");
        return false;
    }
    // A headless window may never be told it is active; the pump would wait.
    // A run of a set number of frames keeps it active when another window
    // takes the focus.
    m_app.active = 1;
    m_app.holdActive = m_options.frames != 0;
    // A fixed seed: the clouds and every other random choice repeat from
    // run to run.
    m_app.randomSeed = kRandomSeed;
    return true;
}

// The race start's calls in their order (the shadow textures are loaded by
// FinishLevelLoad).
bool YLevelViewer::Load()
{
    YLevel& level = m_app.level;
    const char* name = m_options.level.c_str();
    // The mission is settled before the load is prepared, so an unknown name fails with no level
    // work begun.
    if (!ChooseMission())
        return false;
    m_app.PrepareLevelLoad();
    // The level's description: the demo levels' variants are named after
    // their levels.
    m_app.levelEnv.Create(name, name, m_app.roster.detailLevel);
    if (!level.LoadLevel(name)) {
        std::fprintf(stderr, "scrapvolt-levelview: level \"%s\" cannot be loaded%s%s\n", name,
                     level.LastError().empty() ? "" : ": ", level.LastError().c_str());
        return false;
    }
    level.CreateGlobalLight();
    // Comes after the global light is made, because the environment is what orients it.
    m_app.levelEnv.Update();
    level.ownId = static_cast<int32_t>(level.NextUniqueId());
    m_view = level.CreateView(nullptr);
    const int32_t* display = m_app.control.displayRect;
    // Width and height are checked separately: a display rectangle of 0, 0, 1024, 768 gives 1024
    // by 768, while an empty side falls back to the requested size.
    const int w = display[2] > display[0] ? display[2] - display[0] : m_options.width;
    const int h = display[3] > display[1] ? display[3] - display[1] : m_options.height;
    m_view->SetViewport(0, 0, w, h);
    level.FinishLoading();
    // The light cache is the level variant's beside the level file; the
    // demo's variants are named after their levels.
    const std::string dir = YLightManager::CacheDirectory(level.LevelPath());
    // A missing cache is reported but does not end the load; the relighting below runs either way.
    if (!m_app.lights.LoadLightCache(dir.c_str(), name, m_app.roster.detailLevel))
        std::fprintf(stderr, "scrapvolt-levelview: no light cache %s\n", m_app.lights.FileName().c_str());
    m_app.lights.Relight();
    ApplyMeteoOption();
    m_app.weather.Setup(3125, 50);
    m_app.tyreTracks.LoadTextures(10000);
    m_app.tyreTracks.Clear();
    m_app.FinishLevelLoad();

    float p[3];
    float yaw = 0.0f, pitch = 0.0f;
    StartPose(p, yaw, pitch);
    m_view->SetCameraMatrix(LevelViewPose(p, yaw, pitch));
    m_view->SetPosition(p[0], p[1], p[2]);
    MakeWheelEffects();
    LaySkidMark();
    return true;
}

// The mission the load reads: -mission by name, else the first mission of
// the catalogue that allows the level (its first variant).
bool YLevelViewer::ChooseMission()
{
    const bool named = !m_options.mission.empty();
    // A level missing from the list gives a negative number; without a mission name nothing can
    // match then.
    const int level = m_app.levels.FindByName(m_options.level.c_str());
    for (int i = 0; i < m_app.missions.Count(); ++i) {
        // The mission catalogue holds mission descriptors only.
        const auto* m = static_cast<const YMissionDesc*>(m_app.missions.At(i));
        const bool match = named ? CompareNoCase(m->name, m_options.mission.c_str()) == 0
                                 : level >= 0 && IsLevelInList(*m, level, 0);
        if (match) {
            m_app.currentMission.CopyFrom(*m);
            return true;
        }
    }
    // Only a mission asked for by name has to exist. Without a name, finding none still succeeds
    // and the current mission stays as it was.
    if (named) {
        std::fprintf(stderr, "scrapvolt-levelview: no mission \"%s\"\n", m_options.mission.c_str());
        return false;
    }
    return true;
}

// Without -camera: behind the first start point, the one the race places
// its first car on without a start slot (the head of the kind's list),
// looking along it (a start point's y axis points along the lap); a level
// without start points is seen from above the near edge of its box, looking
// across it and down.
void YLevelViewer::StartPose(float p[3], float& yaw, float& pitch) const
{
    if (m_options.haveCamera) {
        std::memcpy(p, m_options.camera, 3 * sizeof(float));
        yaw = m_options.camera[3];
        pitch = m_options.camera[4];
        return;
    }
    if (const YItemNode* first = m_app.items.Head(kItemStart)) {
        // In the node's matrix the position starts at element 9 and the y axis at element 3.
        const float* at = &first->world.m[9];
        const float* ahead = &first->world.m[3];
        // The length is taken in the ground plane only, so a sloping start point does not change
        // the distance behind it. An axis that points almost straight up has no usable heading,
        // and +x is used to avoid dividing by nearly zero.
        const float len = std::sqrt(ahead[0] * ahead[0] + ahead[1] * ahead[1]);
        const float fx = len > 1e-6f ? ahead[0] / len : 1.0f, fy = len > 1e-6f ? ahead[1] / len : 0.0f;
        // A start at (100, 50, 2) that faces +y puts the camera at (100, 40, 6) with a yaw of 90.
        p[0] = at[0] - kBehind * fx;
        p[1] = at[1] - kBehind * fy;
        p[2] = at[2] + kAbove;
        yaw = std::atan2(fy, fx) * 180.0f / kPi;
        pitch = -12.0f;
        return;
    }
    const float* b = m_app.level.Bounds();
    bool sane = true;
    // The low corner comes first, then the high one. Inverted and huge boxes fail, and so do
    // values that are not numbers, since comparisons with them are false.
    for (int k = 0; k < 3; ++k)
        sane = sane && b[k] <= b[k + 3] && std::fabs(b[k]) < 1e6f && std::fabs(b[k + 3]) < 1e6f;
    if (sane) {
        // A box from (0, 0, 0) to (200, 300, 40) puts the camera at (100, -20, 70): centred in x,
        // before the near edge, above the top.
        p[0] = 0.5f * (b[0] + b[3]);
        p[1] = b[1] - 20.0f;
        p[2] = std::max(b[5], 0.0f) + 30.0f;
    } else {
        p[0] = 0.0f;
        p[1] = -50.0f;
        p[2] = 20.0f;
    }
    // A yaw of 90 looks along +y, from the near edge into the box.
    yaw = 90.0f;
    pitch = -25.0f;
}

// False means the run should end; Frame passes it on to Run.
bool YLevelViewer::OnEvent(const YEvent& e)
{
    switch (e.id) {
    case kEventQuit:
    case kEventEscape:
        return false;
    case kEventKeyDown:
        if (e.wParam == plat::kVkF3)
            m_screenshot = true;
        m_held.insert(e.wParam);
        break;
    case kEventKeyUp:
        // Releasing a key that is not in the set does nothing. This happens with Return, whose
        // press arrives as a different event.
        m_held.erase(e.wParam);
        break;
    case kEventLeftButton:
        m_turning = e.wParam != 0;
        break;
    case kEventPointerMove:
        if (m_turning) {
            m_view->SetCameraMode(1);
            // The distances are signed but travel in the event's integer fields. Going through
            // int32_t first keeps a move of -1 from turning into a huge positive number.
            m_view->MoveCamera(static_cast<float>(static_cast<int32_t>(e.wParam)),
                               static_cast<float>(static_cast<int32_t>(e.lParam)));
        }
        break;
    default:
        break;
    }
    return true;
}

// Opposite keys held together cancel out. The amounts are per call and not scaled by elapsed time.
// The camera mode is set right before each move, because turning, sliding and lifting share
// MoveCamera and differ only in the mode.
void YLevelViewer::MoveByKeys()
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
        m_view->SetCameraMode(3);
        m_view->MoveCamera(side, back);
    }
    if (lift != 0.0f) {
        m_view->SetCameraMode(4);
        m_view->MoveCamera(0.0f, lift);
    }
}

void YLevelViewer::TakeNumberedScreenshot()
{
    YRend* rend = m_app.currentRenderer;
    YConfig& cfg = yc->config;
    rend->PrepareScreenshot(0);
    rend->Settings().screenshotSamples = Read(cfg, rendkeys::kScreenshotSamples);
    char path[260];
    cfg.GetStringInto(rendkeys::kScreenshotPath.section, rendkeys::kScreenshotPath.key, path, sizeof path,
                      rendkeys::kScreenshotPath.def);
    std::string dir = m_app.pathVars.Expand(path);
    // One trailing separator is cut off, then the folder is created before the renderer is asked
    // to write there.
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    plat::MakeDir(plat::ResolvePath(dir));
    rend->RequestNumberedScreenshot(dir.c_str(), Read(cfg, rendkeys::kScreenshotJpeg));
}

// Answers false to end the run: on quit, on a leaving event or without a renderer. A frame that
// cannot be drawn answers true, so the run goes on and the frame still counts.
bool YLevelViewer::Frame(long index)
{
    int inactive = 0;
    if (!m_app.PumpMessages(&inactive))
        return false;
    m_app.input.Poll();
    YEvent e;
    while (m_app.events.Get(e)) {
        if (!OnEvent(e))
            return false;
    }
    MoveByKeys();
    m_app.UpdateClock();
    // Game time follows the frame number and not the clock, so frame n has the same time in every
    // run, however fast it draws.
    m_app.gameTime = static_cast<float>(index) * kFrameTime;

    YRend* rend = m_app.currentRenderer;
    if (!rend)
        return false;
    if (m_screenshot) {
        m_screenshot = false;
        TakeNumberedScreenshot();
    }
    // With 100 frames the last index is 99. With 0 frames, a run without end, no frame is the
    // last.
    const bool last = m_options.frames != 0 && index == m_options.frames - 1;
    if (last && !m_options.shot.empty()) {
        rend->PrepareScreenshot(0);
        rend->RequestScreenshot(m_options.shot.c_str(),
                                EndsWithNoCase(m_options.shot, ".jpg") ? YRend::kShotJpeg : YRend::kShotBmp, 1);
    }
    if (!rend->IsStarted() || !rend->BeginFrame())
        return true;
    RunEffectOptions(index);
    m_app.level.Render();
    rend->Begin2D(0);
    rend->Finish(0);
    rend->EndFrame();
    // Saved after EndFrame, so the picture is of a finished frame.
    if (rend->ScreenshotPending())
        rend->SaveScreenshot(0);
    return true;
}

void YLevelViewer::Finish()
{
    // The wheel effects and the view pointer are let go before the level is cleared, so neither
    // refers to a level that is gone.
    m_wheels.clear();
    m_view = nullptr;
    m_app.ClearLevel();
    m_app.StopDisplay();
}

// Answers 1 after a run, however it ended, and 0 when the display or the level failed.
int YLevelViewer::Run()
{
    if (!StartDisplay())
        return 0;
    if (!Load()) {
        Finish();
        return 0;
    }
    // Events queued during loading are dropped, so an Escape pressed meanwhile does not end the
    // run at its first frame.
    m_app.events.Clear();
    // A frame count of 0 runs until Frame answers false.
    for (long frame = 0; m_options.frames == 0 || frame < m_options.frames; ++frame) {
        if (!Frame(frame))
            break;
    }
    Finish();
    return 1;
}
