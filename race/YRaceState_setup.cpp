// YRaceState: the level load and the building of the race (cars, views,
// start slots).
#include "race/YRaceState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/YApp.h"
#include "race/YRaceRulesBinding.h"
#include "core/YClass.h"
#include "core/YLog.h"
#include "core/YMatrix34.h"
#include "platform/PlatRand.h"
#include "platform/PlatTime.h"
#include "race/YItemNode.h"
#include "race/YLevelGroup.h"
#include "race/YControlGlue.h"
#include "race/YPlayerView.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarDesc.h"

namespace {

constexpr int32_t kMisRandomStartId = 18;  // RANDOM_START

constexpr float kCameraBehind = 8.0f;
constexpr float kCameraAbove = 3.0f;

// A camera at p looking along the unit horizontal direction (fx, fy),
// pitched by `pitch` radians (negative: down).
YMatrix34 CameraPose(const float p[3], float fx, float fy, float pitch)
{
    const float f[3] = {std::cos(pitch) * fx, std::cos(pitch) * fy, std::sin(pitch)};
    const float r0[3] = {fy, -fx, 0.0f};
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

}  // namespace

int YRaceState::StartLevel()
{
    YConfig& cfg = yc->config;
    cfg.SetInt2("menu", "in game menu", "pos", 0);
    loading = 1;
    levelIndex = app->roster.curLevel;
    variantIndex = app->roster.curVariant;
    cfg.SetInt("fastLoad", "level", levelIndex);
    cfg.SetInt("fastLoad", "levelVariant", variantIndex);
    app->control.LoadGraphicsBanks();
    resources.AddSet(3101);
    resources.AddFont(320, 1);
    resources.AddFont(321, 0);
    resources.AddFont(322, 0);
    resources.LoadAll();
    fontMain = 320;
    fontSmall = 321;
    InitPointer();
    pointer.Hide();
    if (!LoadRace(0))
        return 0;
    StartAmbientSounds();
    app->raceWorld.SaveStartState();
    Restart();
    return 1;
}

int YRaceState::LoadRace(int reload)
{
    if (reload) {
        loading = 1;
        app->raceWorld.Clear();
        app->level.Clear();
    }
    abortLoading = 0;
    loadWait = 0;
    if (!SelectLevelEntries())
        return 0;
    app->PrepareLevelLoad();
    // The level's description inside the load's texture batch, after the
    // reset: its sky, cloud and map requests are loaded with the level.
    app->levelEnv.Create(levelSection, variantSection, app->roster.detailLevel);
    const int ok = LoadLevel(reload);
    app->FinishLevelLoad();
    if (ok) {
        raceStartMs = plat::TimeMs();
        stepCounter = 0;
        droppedSteps = 0;
        extraSteps = 0;
        if (!reload)
            app->events.Post(kEvLoaded);
    }
    paused = 0;
    loading = 0;
    return ok && !abortLoading ? 1 : 0;
}

int YRaceState::SelectLevelEntries()
{
    const int groups = app->levels.Count();
    if (groups == 0)
        return 0;
    levelIndex = std::clamp(levelIndex, 0, groups - 1);
    // The level catalogue holds level groups only.
    levelEntry = static_cast<YLevelGroup*>(app->levels.At(levelIndex));
    levelSection = levelEntry->SectionName();
    variantEntry = levelEntry->Variant(variantIndex);
    variantSection = variantEntry ? variantEntry->sectionName : nullptr;
    app->ApplySoundSettings(0);
    // A repeatable run plays no music: a paused stream posts no end event.
    if (plat::FakeClockOn())
        app->sound.SetGroupVolume(3, 0.0f);
    paused = 0;
    return 1;
}

int YRaceState::ReportLoadProgress(const char*, float, int)
{
    return abortLoading ? 0 : 1;
}

int YRaceState::LoadLevel(int)
{
    YLevel& level = app->level;
    if (!levelEntry || !variantEntry) {
        YLog("race", "level \"%s\" has no variants", levelEntry ? levelEntry->SectionName() : "");
        return 0;
    }
    level.CreateGlobalLight();
    level.ownId = static_cast<int32_t>(level.NextUniqueId());
    nextTrack = (plat::Rand() >> 4) % 3;
    StartMusic();
    if (!level.LoadLevel(variantEntry->file)) {
        if (!abortLoading)
            app->ShowBox("Cannot read hierarchy file ...\nExiting...", "Caution!", 0);
        YLog("race", "level file \"%s\" cannot be read", variantEntry->file);
        return 0;
    }
    app->levelEnv.Update();
    app->raceWorld.Set(app->levelEnv.Value(kEnvGravity));
    app->raceWorld.ResetGrids(level.Bounds(), yc->config.GetFloat("misc", "colSize", YRaceWorld::kDefaultColSize));
    app->raceWorld.terrain = &app->terrainMaterials;
    level.FinishLoading();
    if (!SetupRace())
        return 0;
    int32_t id = 1;
    for (YEntity* c : app->raceWorld.cars)
        c->id = id++;
    const std::string dir = YLightManager::CacheDirectory(level.LevelPath());
    app->lights.LoadLightCache(dir.c_str(), variantSection, app->roster.detailLevel);
    app->lights.Relight();
    return 1;
}

int YRaceState::SetupRace()
{
    ChooseStartSlots();
    cameraSets.LoadCameraParamSets(yc->config);
    const int32_t n = std::clamp(app->roster.GetLocalPlayerCount(), 1, 2);
    const int32_t* s = app->control.displayRect;
    const int32_t left = s[0], top = s[1], right = s[2], bottom = s[3];
    for (int32_t i = 0; i < n; ++i) {
        const YProfileRecord& p = app->roster.local[i];
        YCar* car = CreatePlayerCar(p.name, p.id, p.curCar, p.curCarVariant, startSlots[i]);
        if (!car)
            return 0;
        int32_t rect[4] = {left, top, right, bottom};
        if (app->roster.gameType == 1) {
            const int32_t w = right - left, h = bottom - top;
            int layout = app->roster.splitLayout;
            if (layout == 3)
                layout = w > 2 * h ? 0 : h > w ? 1 : 2;
            if (layout == 0) {
                rect[0] = i ? right / 2 : 0; rect[1] = 0; rect[2] = i ? right : right / 2; rect[3] = bottom;
            } else if (layout == 1) {
                rect[0] = 0; rect[1] = i ? bottom / 2 : 0; rect[2] = right; rect[3] = i ? bottom : bottom / 2;
            } else {
                rect[0] = i ? right / 2 : 0; rect[1] = bottom / 4; rect[2] = i ? right : right / 2;
                rect[3] = 3 * bottom / 4;
            }
        }
        car->SetController(1, i, n == 1 ? p.startControls : i == 0 ? p.startControlsSplitscreen0 : p.startControlsSplitscreen1);
        CreatePlayerView(p.name, car, rect, 0, 1.0f);
        rules->rules.SetView(*car, car->viewLink != nullptr);
        rules->rules.SetProfile(*car, p.id);
        if (car->viewLink) {
            auto* pv = static_cast<YPlayerView*>(car->viewLink);
            pv->control = SetupControlDevice(*app, *car);
            car->controller = pv->control.get();
        }
        if (i == 0) {
            yc->config.SetInt("fastLoad", "car", p.curCar);
            yc->config.SetInt("fastLoad", "variant", p.curCarVariant);
        }
    }
    return 1;
}

YCar* YRaceState::CreatePlayerCar(const char*, int32_t, int32_t carIndex, int32_t variantIndex, int32_t slot)
{
    if (app->cars.Count() == 0)
        return nullptr;
    // The car catalogue holds car descriptors only.
    auto* desc = static_cast<YCarDesc*>(app->cars.At(std::clamp(carIndex, 0, app->cars.Count() - 1)));
    (void)variantIndex;
    YMatrix34 m;
    m.FromEuler(0.0f, 0.0f, 0.0f);
    const std::string name = std::string(desc->file) + " " + std::to_string(2001 + app->raceWorld.cars.size());
    YSceneNode* node = app->level.LoadLevelObjectInstance(name.c_str(), 0, m, false);
    if (!node) {
        YLog("race", "car object \"%s\" cannot be loaded", desc->file);
        return nullptr;
    }
    auto* car = new YCar(app);
    car->ApplyParamBlock(&desc->params);
    car->carHost = &app->raceWorld;
    car->raceIndex = static_cast<int32_t>(app->raceWorld.cars.size());
    if (!car->AttachModel(node)) {
        delete car;
        return nullptr;
    }
    // Placement.
    const YMissionDesc& mis = app->currentMission;
    const bool random = mis.Value(kMisRandomStartId) != 0 || mis.IntValue(kMisGameMode) == kModeArena;
    if (slot >= 0) {
        const YItemNode* point = app->items.Head(random ? kItemRandomStart : kItemStart);
        for (int32_t k = 0; point && k < slot && point->nextInKind; ++k)
            point = point->nextInKind;
        if (point) {
            for (int k = 0; k < 12; ++k)
                m.m[k] = point->world.m[k];
            // No scale in the rotation.
            for (int c = 0; c < 3; ++c) {
                float* col = &m.m[3 * c];
                const float len = std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
                if (len > 1e-6f)
                    for (int k = 0; k < 3; ++k)
                        col[k] /= len;
            }
            if (random)
                m.m[11] += 3.5f;
        }
    } else {
        m.m[9] = 10.0f;
        m.m[10] = static_cast<float>(-slot) * 10.0f;
        m.m[11] = 0.0f;
    }
    node->SetTransform(m);
    car->SetPoseMatrix(m);
    app->raceWorld.AddObject(car);
    car->SetController(2, 0, -1);
    m_startPoses.push_back(m);
    return car;
}

YView* YRaceState::CreatePlayerView(const char*, YCar* car, const int32_t rect[4], uint32_t, float)
{
    YView* v = app->level.CreateView(nullptr);
    if (!v)
        return nullptr;
    v->SetViewport(rect[0], rect[1], rect[2], rect[3]);
    // A fixed camera behind and above the car's start pose, looking along
    // its forward axis.
    const YMatrix34& start = m_startPoses.empty() ? YMatrix34{} : m_startPoses.back();
    const float* ahead = &start.m[3];
    float fx = ahead[0], fy = ahead[1];
    const float len = std::sqrt(fx * fx + fy * fy);
    fx = len > 1e-6f ? fx / len : 0.0f;
    fy = len > 1e-6f ? fy / len : 1.0f;
    const float p[3] = {start.m[9] - kCameraBehind * fx, start.m[10] - kCameraBehind * fy, start.m[11] + kCameraAbove};
    v->SetCameraMatrix(CameraPose(p, fx, fy, -std::atan2(kCameraAbove, kCameraBehind) * 0.5f));
    v->SetPosition(p[0], p[1], p[2]);
    // The player view follows the car from there.
    auto* pv = new YPlayerView(app, 0);
    pv->cameras = &cameraSets;
    pv->SetView(v);
    pv->SetPoseMatrix(CameraPose(p, fx, fy, -std::atan2(kCameraAbove, kCameraBehind) * 0.5f));
    pv->SetTargetCar(car);
    app->raceWorld.AddObject(pv);
    if (!view)
        view = v;
    return v;
}

void YRaceState::ChooseStartSlots()
{
    const YMissionDesc& mis = app->currentMission;
    const bool random = mis.Value(kMisRandomStartId) != 0 || mis.IntValue(kMisGameMode) == kModeArena;
    int32_t m = 0;
    for (const YItemNode* p = app->items.Head(random ? kItemRandomStart : kItemStart); p; p = p->nextInKind)
        ++m;
    int32_t n = std::min(4, app->roster.GetLocalPlayerCount() + app->roster.opponentCount);
    n = std::min(n, m);
    uint32_t s = app->net.SecondSeed() ^ 0x332351u;
    for (int32_t i = 0; i < n; ++i) {
        int32_t j = 0;
        for (int tries = 0; tries < 100; ++tries) {
            s = s * 214013u + 2531011u;
            j = static_cast<int32_t>((s >> 20) & 0x7FF) % m;
            bool taken = false;
            for (int32_t k = 0; k < i; ++k)
                taken = taken || startSlots[k] == j;
            if (!taken)
                break;
        }
        startSlots[i] = j;
    }
}
