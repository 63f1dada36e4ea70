// Scene-extras figures: the shadow pass of one car-sized caster over a
// ground of 2,048 triangles per view (goal: at most 0.3 ms), the weather's
// update and draw of 3,125 drops per view (goal: at most 1 ms), and on the
// system's driver the glow and flare pass of one view and two frame ratios
// of the demo loop at 800 x 600: facing the pit building with occluders
// over without, and along the loop with the ground's group culling over
// without. The driver's figures need a display (run as xvfb-run -a -s
// "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 bench_extras);
// without one they are skipped.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/YApp.h"
#include "app/YEntry.h"
#include "bench/BenchFrames.h"
#include "fx/YPlainFxHost.h"
#include "fx/YWeather.h"
#include "scene/YLevel.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YRecordList.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/YShadowManager.h"
#include "scene/YShadowScene.h"
#include "scene/YView.h"
#include "scene/mesh/YMeshFormat.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/render/RecordingRend.h"
#include "tests/render/TestHost.h"
#include "tests/vehicles/CollisionShapes.h"
#include "tools/harness/YLevelViewer.h"
#include "tools/mkdata/DemoData.h"
#include "tools/mkdata/objects/DemoSceneExtras.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

std::string g_dataDir;
/// The application with its display and renderer, when there is a display.
YApp* g_app = nullptr;

/// A host whose level is one ground mesh node.
class GroundHost : public YPlainSceneHost, public YShadowScene {
public:
    int RequestShadowTexture(const char*) override { return 1; }
    int ShadowFrameHandle(int, int image) override { return 100 + image; }
    int QueryShadowReceivers(const YVolumeQuery& q, const float corners[8][3], YSceneNode*) override
    {
        return ground && ground->visual->QueryVolume(q, const_cast<float(*)[3]>(corners), ground) ? 1 : 0;
    }
    YSceneNode* ShadowLightNode() override { return nullptr; }
    YSceneNode* ground = nullptr;
};

/// A 32 x 32 grid of quads, 1 unit each, centred on the origin.
YMeshObject* Ground(YSceneHost* host)
{
    auto* m = new YMeshObject(host);
    const float up[3] = {0, 0, 1};
    for (int y = -16; y < 16; ++y)
        for (int x = -16; x < 16; ++x) {
            const float fx = float(x), fy = float(y);
            const float q[4][3] = {{fx, fy, 0}, {fx + 1, fy, 0}, {fx + 1, fy + 1, 0}, {fx, fy + 1, 0}};
            physshapes::AddQuad(*m, q, up);
        }
    physshapes::Finish(m);
    m->normals.assign(m->positions.size(), 0.0f);
    for (size_t i = 2; i < m->normals.size(); i += 3)
        m->normals[i] = 1.0f;
    m->SetBoundsFromPoints(m->positions.data(), static_cast<int32_t>(m->vertexCount));
    return m;
}

struct ShadowWorld {
    GroundHost host;
    YNodeRegistry registry;
    YNodePool pool{&host, &registry};
    YShadowManager shadows{&host};
    YView view{&host};
    YSceneNode* caster = nullptr;
    YShadowCasterAttachment* att = nullptr;

    ShadowWorld()
    {
        host.Attach(pool);
        shadows.SetScene(&host);
        shadows.BuildSphereTables();
        YMatrix34 id;
        id.SetIdentity();
        host.ground = pool.Alloc(false);
        host.ground->SetVisual(Ground(&host));
        host.ground->SetTransform(id);
        host.ground->UpdateWorldMatrix(nullptr);
        caster = pool.Alloc(false);
        YMatrix34 m = id;
        m.m[11] = 0.5f;
        caster->SetTransform(m);
        caster->UpdateWorldMatrix(nullptr);
        att = new YShadowCasterAttachment();
        const uint32_t images = static_cast<uint32_t>(shadows.SpherePoints(1).size());
        att->header[36] = 1;
        att->header[44] = static_cast<uint8_t>(images);
        std::memcpy(att->header, "car_sh", 6);
        for (uint32_t i = 0; i < images; ++i)
            att->rects.insert(att->rects.end(), {-2.0f, -1.0f, 2.0f, 1.0f});
        caster->AppendAttachment(att);
    }
    ~ShadowWorld()
    {
        pool.Free(caster);
        pool.Free(host.ground);
    }
};

void BM_ShadowPassOneCaster(benchmark::State& state)
{
    ShadowWorld w;
    int64_t vertices = 0;
    for (auto _ : state) {
        w.shadows.BeginView();
        w.shadows.QueueCaster(w.caster, w.att);
        if (vertices == 0)
            w.shadows.LoadTextures();
        w.shadows.Render(&w.view);
        vertices = w.shadows.Buffers().vertexCount;
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_ShadowPassOneCaster)->Unit(benchmark::kMillisecond);

/// The glow and flare pass of one view over the ground on the system's
/// driver: 20 flare requests (every table), each with its two line-of-sight
/// queries through the ground mesh, and 200 glows, drawn in a frame of
/// their own. The counters give the empty frame's time (its clear and
/// present) beside it, and the records the renderer refused (0: every glow
/// and flare was drawn).
void BM_FlarePass20Flares200Glows(benchmark::State& state)
{
    if (!g_app || !g_app->currentRenderer) {
        state.SkipWithError("no display");
        return;
    }
    YRend* rend = g_app->currentRenderer;
    GroundHost host;
    host.settings.lens = 1;
    host.renderer = rend;
    YNodeRegistry registry;
    YNodePool pool{&host, &registry};
    host.Attach(pool);
    YLevel level(&host);
    level.SetPool(&pool);
    host.links.visible = &level.VisibleList();
    host.links.hidden = &level.HiddenList();
    level.LoadLensFlares();
    YSceneNode* ground = pool.Alloc(false);
    ground->SetVisual(Ground(&host));
    YMatrix34 id;
    id.SetIdentity();
    ground->SetTransform(id);
    ground->UpdateWorldMatrix(nullptr);
    level.AddNode(ground, false);
    YView* view = level.CreateView(nullptr);
    view->SetViewport(0, 0, 800, 600);
    // At the ground's edge, 1.5 m up, looking across it (+y).
    YMatrix34 cam{};
    const float rows[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, -16, 1.5f};
    std::memcpy(cam.m, rows, sizeof rows);
    view->SetCameraMatrix(cam);
    view->Update(0.0f, 900.0f, nullptr);
    view->Setup(0);
    level.CollectVisibleNodes(view);
    int64_t kept = 0, refused = 0;
    for (auto _ : state) {
        if (!rend->BeginFrame())
            continue;
        rend->Clear(1, 1);
        view->glowCount = 0;
        for (int i = 0; i < 20; ++i) {
            const float x = static_cast<float>(i - 10), y = 10.0f, z = 2.0f + 0.1f * static_cast<float>(i);
            float v[3];
            view->viewMatrix.TransformPoint(std::array<float, 3>{x, y, z}.data(), v);
            view->AddFlare(x, y, z, v[0], v[1], v[2], i + 1, i % 8, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f, nullptr);
        }
        for (int i = 0; i < 200; ++i) {
            const float p[3] = {static_cast<float>(i % 20 - 10), 1.0f, -5.0f - static_cast<float>(i / 20)};
            view->AddGlow(p, 1.0f, 0.8f, 0.6f, 0.5f, i & 1, 1.0f);
        }
        level.DrawGlowsAndFlares(view);
        kept = 0;
        for (YFlareRequest* r = view->flareHead; r; r = r->next)
            ++kept;
        benchmark::DoNotOptimize(kept);
        refused += rend->RefusedCount();
        rend->Begin2D(0);
        rend->Finish(0);
        rend->EndFrame();
    }
    state.counters["flares_kept"] = static_cast<double>(kept);
    state.counters["refused"] = static_cast<double>(refused);
    state.counters["empty_frame_ms"] = 1000.0 / benchframes::EmptyFramesPerSecond(rend);
    level.Close();
}
BENCHMARK(BM_FlarePass20Flares200Glows)->Unit(benchmark::kMillisecond);

class RainHost : public YPlainFxHost {
public:
    void WeatherEnvironment(YWeatherEnv& out) override { out = env; }
    YWeatherEnv env;
};

void BM_WeatherUpdateAndDraw3125(benchmark::State& state)
{
    YPlainSceneHost scene;
    TestHost rendHost;
    RecordingRend rend{&rendHost};
    scene.renderer = &rend;
    RainHost fx;
    fx.seed = 7;
    fx.env.rain = 5.0f;
    YWeather weather(&scene, &fx);
    weather.Setup(3125, 50);
    YView view(&scene);
    view.camera.SetIdentity();
    float t = 1.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        fx.env.gameTime = t;
        rend.ClearQueues();
        weather.Update();
        weather.Draw(&view);
        benchmark::DoNotOptimize(rend.Sprites().Count());
    }
    state.counters["drops"] = weather.Count();
}
BENCHMARK(BM_WeatherUpdateAndDraw3125)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Frames of the demo loop on the system's driver, inside the application

using benchframes::Seconds;

/// Group culling on or off on every mesh under the terrain node.
void SetGroupCulling(YLevel& level, bool on)
{
    for (YRenderRecord* r = level.VisibleList().head; r; r = r->next) {
        if (!r->node->name || std::strcmp(r->node->name, "loop_ground") != 0)
            continue;
        for (YSceneNode* c = r->node->firstChild; c; c = c->nextSibling) {
            if (c->visual && c->visual->IsA(kClassMesh)) {
                auto* mesh = static_cast<YMeshObject*>(c->visual);
                mesh->flags = static_cast<uint16_t>(on ? mesh->flags | meshfile::kGroupCulling
                                                       : mesh->flags & ~meshfile::kGroupCulling);
            }
        }
    }
}

/// The loop seen from the camera pose (x, y, z, yaw, pitch), frames with a
/// setting on and off in turn; the counters give both frame times (ms) and
/// the ratio on / off.
template <typename Set>
void CompareFrames(benchmark::State& state, const float camera[5], Set set)
{
    if (!g_app) {
        state.SkipWithError("no display");
        return;
    }
    YApp& app = *g_app;
    YLevelViewOptions options;
    options.data = g_dataDir;
    options.level = "loop";
    options.haveCamera = true;
    std::memcpy(options.camera, camera, sizeof options.camera);
    YLevelViewer viewer(app, options);
    if (!viewer.Load()) {
        state.SkipWithError("the demo loop does not load");
        return;
    }
    YRend* rend = app.currentRenderer;
    const auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        if (rend->BeginFrame()) {
            app.scene.level.Render();
            rend->Begin2D(0);
            rend->Finish(0);
            rend->EndFrame();
        }
        return Seconds(t0, std::chrono::steady_clock::now());
    };
    double on = 0.0, off = 0.0;
    for (auto _ : state) {
        set(app, true);
        on += frame();
        set(app, false);
        off += frame();
    }
    set(app, true);
    const double n = static_cast<double>(state.iterations());
    state.counters["on_ms"] = 1000.0 * on / n;
    state.counters["off_ms"] = 1000.0 * off / n;
    state.counters["ratio"] = off > 0.0 ? on / off : 0.0;
    app.ClearLevel();
}

void BM_FrameFacingThePitBuildingOccludersOverNone(benchmark::State& state)
{
    const SceneExtraPlaces p = DemoSceneExtraPlaces();
    const float camera[5] = {p.pit[0], p.pit[1] + 26.0f, p.pit[2] + 3.0f, -90.0f, -5.0f};
    CompareFrames(state, camera, [](YApp& app, bool on) { app.scene.portals.enabled = on; });
}
BENCHMARK(BM_FrameFacingThePitBuildingOccludersOverNone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameAlongTheLoopGroupCullingOverNone(benchmark::State& state)
{
    float c[2], t[2];
    DemoLoopAt(0.0f, c, t);
    const float camera[5] = {c[0] - 10.0f * t[0], c[1] - 10.0f * t[1], DemoGroundHeight(c[0], c[1]) + 3.0f,
                             std::atan2(t[1], t[0]) * 57.2957795f, -5.0f};
    CompareFrames(state, camera, [](YApp& app, bool on) { SetGroupCulling(app.scene.level, on); });
}
BENCHMARK(BM_FrameAlongTheLoopGroupCullingOverNone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    g_dataDir = std::string(tmp && *tmp ? tmp : "/tmp") + "/scrapvolt-bench-extras";
    if (!WriteDemoData(g_dataDir)) {
        std::fprintf(stderr, "bench_extras: cannot write the demo data into %s\n", g_dataDir.c_str());
        return 1;
    }
    // The frame figures need the display; without one the others still run.
    if (!std::getenv("DISPLAY")) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    YLevelViewOptions options;
    options.data = g_dataDir;
    options.level = "loop";
    std::string dirDef = "dir=" + g_dataDir;
    char program[] = "bench_extras";
    char def[] = "-def";
    std::vector<char*> args = {program, def, dirDef.data(), nullptr};
    const int result = AppMain(3, args.data(), [&options](YApp& app) {
        YLevelViewer display(app, options);
        if (!display.StartDisplay())
            return 0;
        g_app = &app;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_app = nullptr;
        app.StopDisplay();
        return 1;
    });
    return result == kAppRunEnded ? 0 : 1;
}
