#include "tools/harness/YLevelViewer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "app/YApp.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "fx/YWheelParticles.h"
#include "platform/PlatFile.h"
#include "platform/PlatKeys.h"
#include "platform/PlatRand.h"
#include "platform/PlatTime.h"
#include "race/YItemLists.h"
#include "race/YItemNode.h"
#include "race/YMissionDesc.h"
#include "render/YRend.h"
#include "render/YRendKeys.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "state/YAppKeys.h"
#include "tools/harness/YViewerDrive.h"
#include "vehicles/YRigidBody.h"

namespace {

constexpr float kPi = 3.14159265358979f;
/// The start pose behind the first start point: metres back and up.
constexpr float kBehind = 10.0f;
constexpr float kAbove = 4.0f;
constexpr uint32_t kRandomSeed = 1;

/// The fake clock from 0 while it lives, when on.
class FakeClockScope {
public:
    explicit FakeClockScope(bool on) : m_on(on)
    {
        if (m_on)
            plat::SetFakeClock(true, 0);
    }
    ~FakeClockScope()
    {
        if (m_on)
            plat::SetFakeClock(false);
    }
    FakeClockScope(const FakeClockScope&) = delete;
    FakeClockScope& operator=(const FakeClockScope&) = delete;

private:
    bool m_on;
};

/// One option: its name, whether it takes a value, and what it sets.
struct LevelViewOption {
    const char* name;
    bool takesValue;
    std::function<bool(YLevelViewOptions&, const char*)> apply;
    /// A second value follows the first (given to apply as "first second").
    bool takesTwo = false;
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

const std::vector<LevelViewOption>& LevelViewOptionTable()
{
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
             if (std::sscanf(v, "%f,%f,%f,%f,%f%c", &c[0], &c[1], &c[2], &c[3], &c[4], &tail) != 5)
                 return false;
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
        {"-drive", false, [](YLevelViewOptions& o, const char*) { return o.drive = true; }},
        {"-car", true, [](YLevelViewOptions& o, const char* v) { return o.car = v, !o.car.empty(); }},
        {"-variant", true, [](YLevelViewOptions& o, const char* v) { return o.variant = v, !o.variant.empty(); }},
        {"-script", true, [](YLevelViewOptions& o, const char* v) { return o.script = v, !o.script.empty(); }},
        {"-shot-every", true,
         [](YLevelViewOptions& o, const char* v) { return ParseLong(v, 1, 1000000, o.shotEvery); }},
        {"-cars", true,
         [](YLevelViewOptions& o, const char* v) {
             long n = 0;
             if (!ParseLong(v, 1, 16, n))
                 return false;
             o.cars = static_cast<int>(n);
             return true;
         }},
        {"-drive-at", true,
         [](YLevelViewOptions& o, const char* v) {
             char tail = 0;
             float* c = o.driveStart;
             if (std::sscanf(v, "%f,%f,%f%c", &c[0], &c[1], &c[2], &tail) != 3)
                 return false;
             for (int i = 0; i < 3; ++i)
                 if (!std::isfinite(c[i]) || std::fabs(c[i]) > 1e6f)
                     return false;
             return o.driveAt = true;
         }},
        {"-pose-log", true, [](YLevelViewOptions& o, const char* v) { return o.poseLog = v, !o.poseLog.empty(); }},
        {"-meteo", true, ParseMeteoOption},
        {"-skid", true, ParseSkidOption},
        {"-place", true, ParsePlaceOption, true},
        {"-no-occluders", false, [](YLevelViewOptions& o, const char*) { return o.noOccluders = true; }},
        {"-particles", true,
         [](YLevelViewOptions& o, const char* v) {
             long n = 0;
             if (!ParseLong(v, 0, 3, n))
                 return false;
             o.particles = static_cast<int>(n);
             return true;
         }},
        {"-physics", false, [](YLevelViewOptions& o, const char*) { return o.physics = true; }},
        {"-drop", true,
         [](YLevelViewOptions& o, const char* v) {
             const char* space = std::strrchr(v, ' ');
             YPhysicsSandbox::Drop d;
             if (!space || space == v || !YPhysicsSandbox::ParsePlacement(space + 1, d))
                 return false;
             d.object.assign(v, space);
             o.drops.push_back(d);
             return o.physics = true;
         },
         true},
    };
    return table;
}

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
        std::string joined;
        if (found->takesValue) {
            const int count = found->takesTwo ? 2 : 1;
            if (i + count >= argc) {
                error = std::string(a) + (count == 2 ? " needs two values" : " needs a value");
                return false;
            }
            value = argv[++i];
            if (count == 2) {
                joined = std::string(value) + " " + argv[++i];
                value = joined.c_str();
            }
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
    if (m_options.particles >= 0)
        Write(cfg, rendkeys::kParticleLevel, m_options.particles);
    if (m_options.detail >= 0)
        m_app.session.roster.envDetail = m_options.detail;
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
    // run to run. The runtime generator too: the entry point seeds it from
    // the calendar, which gave pick-ups' phases and sparkles a new draw each
    // second.
    m_app.randomSeed = kRandomSeed;
    plat::SRand(kRandomSeed);
    return true;
}

// The race start's calls in their order (the shadow textures are loaded by
// FinishLevelLoad).
bool YLevelViewer::Load()
{
    YLevel& level = m_app.scene.level;
    const char* name = m_options.level.c_str();
    if (!ChooseMission())
        return false;
    m_app.PrepareLevelLoad();
    // The level's description: the demo levels' variants are named after
    // their levels.
    const char* variant = m_options.variant.empty() ? name : m_options.variant.c_str();
    m_app.session.levelEnv.Create(name, variant, m_app.session.roster.envDetail);
    if (!level.LoadLevel(name)) {
        std::fprintf(stderr, "scrapvolt-levelview: level \"%s\" cannot be loaded%s%s\n", name,
                     level.LastError().empty() ? "" : ": ", level.LastError().c_str());
        return false;
    }
    level.CreateGlobalLight();
    m_app.session.levelEnv.Update();
    level.ownId = static_cast<int32_t>(level.NextUniqueId());
    m_view = level.CreateView(nullptr);
    const int32_t* display = m_app.control.displayRect;
    const int w = display[2] > display[0] ? display[2] - display[0] : m_options.width;
    const int h = display[3] > display[1] ? display[3] - display[1] : m_options.height;
    m_view->SetViewport(0, 0, w, h);
    level.FinishLoading();
    // The light cache is the level variant's beside the level file; the
    // demo's variants are named after their levels.
    const std::string dir = YLightManager::CacheDirectory(level.LevelPath());
    if (!m_app.scene.lights.LoadLightCache(dir.c_str(), variant, m_app.session.roster.envDetail))
        std::fprintf(stderr, "scrapvolt-levelview: no light cache %s\n", m_app.scene.lights.FileName().c_str());
    m_app.scene.lights.Relight();
    ApplyMeteoOption();
    m_app.fx.weather.Setup(3125, 50);
    m_app.fx.tyreTracks.LoadTextures(10000);
    m_app.fx.tyreTracks.Clear();
    m_app.FinishLevelLoad();

    if (!PlaceObjects())
        return false;
    if (m_options.physics && !StartPhysics())
        return false;

    float p[3];
    float yaw = 0.0f, pitch = 0.0f;
    StartPose(p, yaw, pitch);
    m_view->SetCameraMatrix(LevelViewPose(p, yaw, pitch));
    m_view->SetPosition(p[0], p[1], p[2]);
    MakeWheelEffects();
    if (m_options.drive) {
        YDriveServices s;
        s.level = &m_app.scene.level;
        s.world = &m_app.session.raceWorld;
        s.physics = &m_app;
        s.scene = &m_app;
        s.effects = &m_app.fx.effects;
        s.materials = &m_app.fx.terrainMaterials;
        s.game = &m_app.session.gameParams;
        s.items = &m_app.session.items;
        s.seed = &m_app.randomSeed;
        s.gameTime = &m_app.gameTime;
        s.bindings = &m_app.control.bindings;
        s.mission = &m_app.session.currentMission;
        s.tracks = &m_app.fx.tyreTracks;
        s.input = &m_app.input;
        m_drive = std::make_unique<YViewerDrive>(s, m_options.car, m_options.script, m_options.poseLog, m_options.cars);
        // -camera holds the camera still; -drive-at moves the car's start.
        m_drive->fixedCamera = m_options.haveCamera;
        if (m_options.driveAt)
            m_drive->SetStart(m_options.driveStart);
        // Sound on: the car's registered ids of the race set.
        if (!m_app.sound.IsEnabled())
            m_app.ApplySoundSettings(0);
        if (!m_drive->Start())
            return false;
        m_app.sound.LoadSoundSet(YSound::kRaceSet, 1);
        // The weapons' hit and turret sounds with ids above the race set.
        m_app.sound.LoadSoundSet(YSound::kMenuSet, 1);
        m_drive->PlaceCamera(*m_view);
        StartWeaponLine();
    }
    LaySkidMark();
    return true;
}

// The mission the load reads: -mission by name, else the first mission of
// the catalogue that allows the level (its first variant).
bool YLevelViewer::ChooseMission()
{
    const bool named = !m_options.mission.empty();
    const int level = m_app.session.levels.FindByName(m_options.level.c_str());
    for (int i = 0; i < m_app.session.missions.Count(); ++i) {
        // The mission catalogue holds mission descriptors only.
        const auto* m = static_cast<const YMissionDesc*>(m_app.session.missions.At(i));
        const bool match =
            named ? CompareNoCase(m->name, m_options.mission.c_str()) == 0 : level >= 0 && IsLevelInList(*m, level, 0);
        if (match) {
            m_app.session.currentMission.CopyFrom(*m);
            return true;
        }
    }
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
    if (const YItemNode* first = m_app.session.items.Head(kItemStart)) {
        const float* at = &first->world.m[9];
        const float* ahead = &first->world.m[3];
        const float len = std::sqrt(ahead[0] * ahead[0] + ahead[1] * ahead[1]);
        const float fx = len > 1e-6f ? ahead[0] / len : 1.0f, fy = len > 1e-6f ? ahead[1] / len : 0.0f;
        p[0] = at[0] - kBehind * fx;
        p[1] = at[1] - kBehind * fy;
        p[2] = at[2] + kAbove;
        yaw = std::atan2(fy, fx) * 180.0f / kPi;
        pitch = -12.0f;
        return;
    }
    const float* b = m_app.scene.level.Bounds();
    bool sane = true;
    for (int k = 0; k < 3; ++k)
        sane = sane && b[k] <= b[k + 3] && std::fabs(b[k]) < 1e6f && std::fabs(b[k + 3]) < 1e6f;
    if (sane) {
        p[0] = 0.5f * (b[0] + b[3]);
        p[1] = b[1] - 20.0f;
        p[2] = std::max(b[5], 0.0f) + 30.0f;
    } else {
        p[0] = 0.0f;
        p[1] = -50.0f;
        p[2] = 20.0f;
    }
    yaw = 90.0f;
    pitch = -25.0f;
}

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
        m_held.erase(e.wParam);
        break;
    case kEventLeftButton:
        m_turning = e.wParam != 0;
        break;
    case kEventPointerMove:
        if (m_turning) {
            m_view->SetCameraMode(1);
            m_view->MoveCamera(static_cast<float>(static_cast<int32_t>(e.wParam)),
                               static_cast<float>(static_cast<int32_t>(e.lParam)));
        }
        break;
    default:
        break;
    }
    return true;
}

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
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    plat::MakeDir(plat::ResolvePath(dir));
    rend->RequestNumberedScreenshot(dir.c_str(), Read(cfg, rendkeys::kScreenshotJpeg));
}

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
    // A run of a set number of frames is timed by its frames alone (the
    // fake clock Run switched on).
    if (m_options.frames != 0)
        plat::AdvanceFakeClock(static_cast<uint32_t>((index + 1) * 1000 / 60 - index * 1000 / 60));
    m_app.UpdateClock();
    if (m_drive) {
        m_drive->Advance(static_cast<float>(index) * kFrameTime);
        m_drive->PlaceCamera(*m_view);
    } else {
        MoveByKeys();
        m_app.gameTime = static_cast<float>(index) * kFrameTime;
        if (m_options.physics)
            StepPhysics();
    }

    YRend* rend = m_app.currentRenderer;
    if (!rend)
        return false;
    if (m_screenshot) {
        m_screenshot = false;
        TakeNumberedScreenshot();
    }
    if (m_options.shotEvery > 0 && index % m_options.shotEvery == 0) {
        // Beside -shot's file (or here): shot00000.bmp, shot00001.bmp, ...
        std::string dir = ".";
        const size_t slash = m_options.shot.find_last_of('/');
        if (slash != std::string::npos)
            dir = m_options.shot.substr(0, slash);
        char file[32];
        std::snprintf(file, sizeof file, "/shot%05ld.bmp", index / m_options.shotEvery);
        rend->PrepareScreenshot(0);
        rend->RequestScreenshot((dir + file).c_str(), YRend::kShotBmp, 1);
    }
    const bool last = m_options.frames != 0 && index == m_options.frames - 1;
    if (last && !m_options.shot.empty()) {
        rend->PrepareScreenshot(0);
        rend->RequestScreenshot(m_options.shot.c_str(),
                                EndsWithNoCase(m_options.shot, ".jpg") ? YRend::kShotJpeg : YRend::kShotBmp, 1);
    }
    if (!rend->IsStarted() || !rend->BeginFrame())
        return true;
    RunEffectOptions(index);
    m_app.scene.level.Render();
    rend->Begin2D(0);
    DrawWeaponLine();
    rend->Finish(0);
    rend->EndFrame();
    if (rend->ScreenshotPending())
        rend->SaveScreenshot(0);
    return true;
}

bool YLevelViewer::StartPhysics()
{
    YRaceWorld& world = m_app.session.raceWorld;
    world.Set(1.0f);
    world.ResetGrids(m_app.scene.level.Bounds(), YRaceWorld::kDefaultColSize);
    m_steps = 0;
    int n = 0;
    for (const YPhysicsSandbox::Drop& d : m_options.drops) {
        YMatrix34 m;
        const float k = kPi / 180.0f;
        m.FromEuler(d.angles[1] * k, d.angles[2] * k, d.angles[0] * k);
        for (int a = 0; a < 3; ++a)
            m.m[9 + a] = d.position[a];
        const std::string name = d.object + " " + std::to_string(1001 + n++);
        YSceneNode* node = m_app.scene.level.LoadLevelObjectInstance(name.c_str(), 0, m, false);
        YEntity* e = node ? world.FindOwner(node->ownerEntity) : nullptr;
        if (!e || !e->IsKindOf(YRigidBody::kTypeId)) {
            std::fprintf(stderr, "scrapvolt-levelview: \"%s\" cannot be dropped: %s\n", d.object.c_str(),
                         node ? "it is no rigid body" : "no such object");
            return false;
        }
        world.DropObject(static_cast<YRigidBody*>(e));
    }
    return true;
}

void YLevelViewer::StepPhysics()
{
    // The steps due by the frame's game time, each seeing its own time.
    YRaceWorld& world = m_app.session.raceWorld;
    const float frameTime = m_app.gameTime;
    const int64_t due = static_cast<int64_t>(std::floor(double(frameTime) * world.stepsPerSecond + 1e-6));
    while (m_steps < due) {
        world.Update(static_cast<int32_t>(m_steps), 1, m_steps + 1 == due, 0);
        ++m_steps;
        m_app.gameTime = static_cast<float>(m_steps * 1000 / world.stepsPerSecond) * 0.001f;
    }
    m_app.gameTime = frameTime;
    world.UpdateObjects();
}

void YLevelViewer::ReleaseLevel()
{
    m_wheels.clear();
    m_drive.reset();
    m_view = nullptr;
    m_app.session.raceWorld.Clear();
    m_app.ClearLevel();
}

void YLevelViewer::Finish()
{
    ReleaseLevel();
    m_app.StopDisplay();
}

int YLevelViewer::Run()
{
    // A run of a set number of frames is timed by its frames alone, from the
    // start: the load and frame n see the same clock in every run, so that
    // clouds, particles, pulsing items and bodies repeat exactly (a clock
    // started at the real time of the first frame would give each run its
    // own phase).
    const FakeClockScope fakeClock(m_options.frames != 0);
    if (!StartDisplay())
        return 0;
    if (!Load()) {
        Finish();
        return 0;
    }
    m_app.events.Clear();
    for (long frame = 0; m_options.frames == 0 || frame < m_options.frames; ++frame) {
        if (!Frame(frame))
            break;
    }
    Finish();
    return 1;
}
