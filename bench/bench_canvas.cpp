// One 2D frame of the canvas: 2,000 glyphs (40 lines of 50 characters in
// font 320) and 200 pixmaps, half of them cut by the clip rectangle, under
// one transform, drawn from the demo menu bank. The counting run times the
// canvas's own work (the goal: at most 2 ms of CPU per frame); the OpenGL
// run adds the back end on the real driver (Mesa's llvmpipe under Xvfb) at
// 800 x 600, when a display is there.

#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/PlatWindow.h"
#include "render/gl/YRendGL.h"
#include "tests/gl/GLRendHost.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "ui2d/YCanvas.h"

namespace {

/// Counts the slot calls; draws nothing.
class CountingRend : public YRendNull {
public:
    int64_t polygons = 0, batches = 0;
    int next = 1;
    int CreateCanvasTexture(uint8_t*, int, int, int, int) override { return next++; }
    int GetMaxTextureSize() override { return 2048; }
    void DrawTexturedPolygon2D(int, int, const float*, const float*) override { ++polygons; }
    int BeginTriangleBatch(int count) override
    {
        ++batches;
        return count;
    }
};

struct Scene {
    TempDir dir;
    YCanvas canvas;
    YSurfaceDesc target;
    std::string lines[40];
    bool ok = false;

    explicit Scene(YRendNull* rend)
    {
        canvas.SetMessageBox([](const char*, const char*) {});
        canvas.SetRenderer(rend);
        canvas.SetMode(YCanvas::kModeRenderer);
        if (!WriteMenuBank(dir.Path()) || !canvas.OpenGraphicsBank(3100, dir.File("sv_menu.bmb").c_str(), 0))
            return;
        ok = canvas.LoadSet(3101, 0, 1) && canvas.LoadFont(320, 1, 0) && canvas.SelectFont(320);
        for (int i = 0; i < 40; ++i)
            for (int k = 0; k < 50; ++k)
                lines[i] += char('A' + (i * 7 + k * 3) % 58);
        target.width = 800;
        target.height = 600;
        target.pitch = 3200;
        target.clipX1 = 800;
        target.clipY1 = 600;
    }

    void Frame()
    {
        canvas.SetTarget(&target);
        canvas.PushTransform(0, 0, 0, 1, 1, 1);
        canvas.PushClipRect(0, 0, 600, 600, 1);
        for (int i = 0; i < 200; ++i)  // every other one half past the clip rectangle's right edge
            canvas.DrawPixmapAt(3107 + i % 4, i % 2 ? 590 : 20 + (i % 20) * 25, (i / 2) % 25 * 22, 0, 0);
        for (int i = 0; i < 40; ++i)
            canvas.DrawText(lines[i].c_str(), 10, 10 + 14 * i, -1);
        canvas.PopClipRect();
        canvas.PopTransform();
    }
};

void BM_CanvasFrameCounting(benchmark::State& state)
{
    CountingRend rend;
    Scene scene(&rend);
    if (!scene.ok) {
        state.SkipWithError("the demo bank did not load");
        return;
    }
    for (auto _ : state)
        scene.Frame();
    state.counters["polygons/frame"] = double(rend.polygons) / double(state.iterations());
    state.counters["batches/frame"] = double(rend.batches) / double(state.iterations());
}
BENCHMARK(BM_CanvasFrameCounting)->Unit(benchmark::kMillisecond);

void BM_CanvasFrameOpenGL(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X display");
        return;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (!plat::InitWindowSystem()) {
        state.SkipWithError("no window system");
        return;
    }
    plat::WindowClassDesc cls;
    cls.name = "Scrapvolt";
    cls.proc = &plat::DefWindowProc;
    plat::RegisterWindowClass(cls);
    {
        GLRendHost host;
        auto rend = std::make_unique<YRendGL>(&host);
        rend->ReadSettings(0);
        rend->Init();
        if (rend->GetAdapterCount() == 0 || rend->Start(nullptr, 800, 600, 32, 0, 1) != 1) {
            state.SkipWithError("no OpenGL driver");
        } else {
            Scene scene(rend.get());
            if (!scene.ok)
                state.SkipWithError("the demo bank did not load");
            else
                for (auto _ : state) {
                    rend->BeginFrame();
                    rend->Begin2D(1);
                    scene.Frame();
                    rend->FlushPrimitive();
                    rend->Finish(0);
                    rend->EndFrame();
                }
            scene.canvas.CloseBanks();
        }
        rend->StopDevice();
        rend->Shutdown();
    }
    plat::UnregisterWindowClass("Scrapvolt");
    plat::ShutdownWindowSystem();
}
BENCHMARK(BM_CanvasFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
