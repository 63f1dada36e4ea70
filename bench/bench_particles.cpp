// Particle figures per 1,000 particles (goal: update, visibility and
// queueing together at most 0.15 ms on one core): a smoke system's update,
// its visibility test and its sprite queueing, and the same for a blast
// slot of the effects manager.
#include <cmath>

#include <benchmark/benchmark.h>

#include "fx/YEffectsManager.h"
#include "fx/YGameParams.h"
#include "fx/YParticleEmitter.h"
#include "fx/YPlainFxHost.h"
#include "fx/YTerrainMaterials.h"
#include "platform/PlatRand.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YView.h"
#include "tests/render/RecordingRend.h"

namespace {

// Sizes only the blast benchmark, where 1000 / 25 gives 40 EmitSmoke calls. The smoke system gets
// its particles from World's 40 emission updates, so a change here leaves the BM_System figures as
// they are.
constexpr int kParticles = 1000;

// Member order matters: effects keeps pointers to scene, fx, materials and params, and system
// needs scene and effects, so each is declared after what it is built from and destroyed before
// it.
struct World {
    YPlainSceneHost scene;
    YPlainFxHost fx;
    YTerrainMaterials materials;
    YGameParams params;
    TestHost rendHost;
    RecordingRend rend{&rendHost};
    YEffectsManager effects{&scene, &fx, &materials, &params};
    YView view{&scene};
    YParticleEmitter system{&scene, &effects};

    World()
    {
        // A fixed seed restarts the random sequence for every World, so each benchmark begins from
        // the same draws and runs can be compared.
        plat::SRand(5);
        scene.settings.particleLevel = 3;
        scene.renderer = &rend;
        // Normal and distance of two opposed pairs of planes: together they bound x and z to 50
        // units either side of the origin, which leaves the column of smoke near x = 0 well
        // inside.
        const float planes[4][4] = {{1, 0, 0, -50}, {-1, 0, 0, -50}, {0, 0, -1, -50}, {0, 0, 1, -50}};
        // Slots of view.planes that get these four planes. Slots 0 and 3 are not written here and
        // keep what YView's constructor gave them.
        const int index[4] = {1, 2, 4, 5};
        for (int i = 0; i < 4; ++i) {
            for (int a = 0; a < 3; ++a) {
                view.planes[index[i]][a] = planes[i][a];
                // A plane row holds the normal in 0 to 2, its absolute values in 3 to 5 and the
                // distance in 6. The third plane thus becomes 0, 0, -1, 0, 0, 1, -50. A changed
                // normal needs its absolute half changed with it.
                view.planes[index[i]][3 + a] = std::fabs(planes[i][a]);
            }
            view.planes[index[i]][6] = planes[i][3];
        }
        view.camera.SetIdentity();
        effects.InitExplosionKinds();
        system.ownSet.params[kPartOpacChange] = 0.0f;  // nothing dies while measured
        system.ownSet.params[kPartSizeMax] = 10.0f;
        system.ownSet.params[kPartIntensity] = 1.0f;
        system.shape.rate = 0.0f;
        system.keepAlive = 1;
        // 1,000 smoke particles in a column in front of the camera, put in
        // through emission at a huge rate over 40 updates.
        system.shape.rate = 1e6f;
        system.transform.SetIdentity();
        system.transform.m[10] = 20.0f;
        // With both poses equal the emitter counts as standing still, so the emission is not
        // smeared along a path from some earlier pose to y = 20.
        system.previousTransform = system.transform;
        YViewerList viewers;
        viewers.count = 1;
        viewers.v[0] = {{0, 0, 0}, 1.0f};
        for (int i = 0; i < 40; ++i) {
            fx.clock += 0.001f;
            system.Update(viewers);
        }
        // Emission stops once the column is filled, so the number of particles stays the same
        // through the timed loops.
        system.shape.rate = 0.0f;
    }
};

void BM_SystemUpdate(benchmark::State& state)
{
    World w;
    float t = w.fx.clock;
    for (auto _ : state) {
        // The step is tiny so that the cloud hardly changes during a run: 10,000 iterations add up
        // to about one second of particle time.
        t += 1e-4f;
        w.system.UpdateParticles(t);
        // The loop calls UpdateParticles directly instead of Update, so it records the time
        // itself; the next pass then starts one step of 1e-4 after lastTime.
        w.system.lastTime = t;
    }
    state.counters["particles"] = w.system.ParticleCount();
}
BENCHMARK(BM_SystemUpdate);

void BM_SystemVisibility(benchmark::State& state)
{
    World w;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.system.TestVisible(w.view));
    state.counters["visible"] = w.system.visibleCount;
}
BENCHMARK(BM_SystemVisibility);

void BM_SystemQueue(benchmark::State& state)
{
    World w;
    // Done once outside the timing: the drawing needs a visibility result, but its cost belongs to
    // BM_SystemVisibility.
    w.system.TestVisible(w.view);
    for (auto _ : state) {
        // Without this the sprites of all iterations would pile up, and the count reported at the
        // end would not be that of a single pass. The clearing is part of the measured time.
        w.rend.ClearQueues();
        w.system.DrawParticles(w.rend, 255, 1.0f);
    }
    state.counters["sprites"] = w.rend.Sprites().Count();
}
BENCHMARK(BM_SystemQueue);

void BM_SystemFrame(benchmark::State& state)
{
    World w;
    float t = w.fx.clock;
    for (auto _ : state) {
        t += 1e-4f;
        w.system.UpdateParticles(t);
        w.system.lastTime = t;
        w.system.TestVisible(w.view);
        w.rend.ClearQueues();
        w.system.DrawParticles(w.rend, 255, 1.0f);
    }
    state.counters["particles"] = w.system.ParticleCount();
}
BENCHMARK(BM_SystemFrame);

void BM_BlastFrame(benchmark::State& state)
{
    World w;
    YBlastSlot* slot = w.effects.TakeSlot();
    const float at[3] = {0, 20, 0}, up[3] = {0, 0, 1};
    // The blast's frame is set before any smoke is emitted, and puts it at y = 20, the same
    // distance as the smoke system's column.
    w.effects.SetBlastFrame(up, at);
    for (int i = 0; i < kParticles / 25; ++i)
        w.effects.EmitSmoke(0, slot, 0, 100.0f, 1.0f);
    // Must follow the emission, since it reaches only the particles already linked into the slot.
    for (YParticle* p = slot->first; p; p = p->next)
        p->opacity = 1e6f;  // lives through the run
    for (auto _ : state) {
        // UpdateView gets no time argument, so the step has to be made on the host's clock before
        // the call.
        w.fx.clock += 1e-4f;
        w.effects.UpdateView(w.view);
        w.rend.ClearQueues();
        w.effects.DrawView(w.rend, w.view, 255, 1.0f);
    }
    state.counters["visible"] = w.effects.visibleCount;
}
BENCHMARK(BM_BlastFrame);

}  // namespace
