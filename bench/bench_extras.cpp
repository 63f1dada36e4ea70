// Scene-extras figures: the shadow pass of one car-sized caster over a
// ground of 2,048 triangles per view (goal: at most 0.3 ms), and the
// weather's update and draw of 3,125 drops per view (goal: at most 1 ms).
#include <benchmark/benchmark.h>

#include <cstring>

#include "fx/YPlainFxHost.h"
#include "fx/YWeather.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/YShadowManager.h"
#include "scene/YView.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/render/RecordingRend.h"
#include "tests/vehicles/CollisionShapes.h"

namespace {

/// A host whose level is one ground mesh node.
class GroundHost : public YPlainSceneHost {
public:
    int RequestShadowTexture(const char*) override { return 1; }
    int ShadowFrameHandle(int, int image) override { return 100 + image; }
    int QueryShadowReceivers(const YVolumeQuery& q, const float corners[8][3], YSceneNode*) override
    {
        return ground && ground->visual->QueryVolume(q, const_cast<float(*)[3]>(corners), ground) ? 1 : 0;
    }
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

}  // namespace
