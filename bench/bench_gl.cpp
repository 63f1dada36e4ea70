// OpenGL back end against plain OpenGL: frames per second of one fixed scene
// at 800 x 600 on the system's driver (Mesa's llvmpipe under Xvfb: run as
// xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 bench_gl).
//
// The scene: 80 opaque patches of 200 triangles with a two-pass material
// (base, then a detail texture multiplied in), 20 translucent patches of 200
// triangles in the depth-sorted bucket, 200 sprites and 200 2D quads: about
// 20,000 textured triangles of the level. The renderer draws it as a race
// frame does (queues, sort, both render passes, 2D, present); the ceiling
// draws the same triangles with the same textures through the most direct
// fixed-function calls (prebuilt arrays, one glDrawElements per patch and
// pass, the order fixed beforehand). Arguments: antialiasing level (0 off,
// 1 two samples, 2 four) and the anisotropic filtering setting. The counters
// give both rates and their ratio.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "platform/PlatWindow.h"
#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"
#include "render/gl/YRendGL.h"

using namespace plat;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kGrid = 10;  // quads per side of a patch: 200 triangles
constexpr int kOpaquePatches = 80;
constexpr int kSortedPatches = 20;
constexpr int kSprites = 200;
constexpr int kQuads2D = 200;
constexpr GLenum kProjectionMatrix = 0x0BA7;  // GL_PROJECTION_MATRIX

class BenchHost : public YRendHost {
public:
    YConfig config;
    YEventQueue events{[] { return 0u; }};
    uint32_t seed = 1;
    YRendEnvironment env;
    std::map<int, int> handles;  ///< texture request -> renderer handle

    YConfig* Config() override { return &config; }
    YEventQueue* Events() override { return &events; }
    uint32_t& RandomSeed() override { return seed; }
    float AppClock() override { return 0.0f; }
    float ViewDistance() override { return 900.0f; }
    bool IsRaceRunning() override { return true; }
    bool IsTwoMonitorSplit() override { return false; }
    bool IsDirect3DRenderer(const YRend*) override { return false; }
    void PumpNetwork() override {}
    void* WindowCreateParam() override { return this; }
    void SetMainWindow(WindowHandle) override {}
    void SetTopmostWindow(int) override {}
    void PumpMessagesOnce() override {}
    int GetFrameHandle(int request, float, float) override { return GetFrameHandleAt(request, 0); }
    int GetFrameHandleAt(int request, int) override
    {
        auto it = handles.find(request);
        return it == handles.end() ? -1 : it->second;
    }
    int GetFrameAt(int request, float, int* h0, int* h1, float* f) override
    {
        *h0 = *h1 = GetFrameHandleAt(request, 0);
        *f = 0.0f;
        return *h0;
    }
    const YRendEnvironment* Environment() override { return &env; }
};

/// One patch: a kGrid x kGrid grid of quads facing the camera (+z).
struct Patch {
    std::vector<float> positions;
    std::vector<float> uv0, uv1;
    std::vector<uint16_t> indices;
    YPrimGroup group{};
    YRangeRecord range;
    int material = -1;
    int texture = -1, texture2 = -1;  ///< renderer handles, for the ceiling
    float z = 0.0f;

    Patch(float x0, float y0, float w, float h, float zz) : z(zz)
    {
        for (int j = 0; j <= kGrid; ++j)
            for (int i = 0; i <= kGrid; ++i) {
                const float u = float(i) / kGrid, v = float(j) / kGrid;
                positions.insert(positions.end(), {x0 + u * w, y0 + v * h, zz});
                uv0.insert(uv0.end(), {u * 2.0f, v * 2.0f});
                uv1.insert(uv1.end(), {u * 7.0f, v * 7.0f});
            }
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                const uint16_t a = uint16_t(j * (kGrid + 1) + i), b = uint16_t(a + 1);
                const uint16_t c = uint16_t(a + kGrid + 1), d = uint16_t(c + 1);
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
        group.type = 2;
        group.indexCount = uint16_t(indices.size());
        range.groupCount = 1;
        range.vertexCount = uint16_t((kGrid + 1) * (kGrid + 1));
    }
};

/// A 64 x 64 pattern with its mip chain, blue first, as the texture manager
/// hands textures over.
std::vector<uint8_t> PatternChain(int seed, uint8_t alpha)
{
    std::vector<uint8_t> out;
    for (int w = 64; w >= 1; w /= 2)
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) {
                const int cell = ((x * 8 / w) ^ (y * 8 / w)) & 1;
                out.insert(out.end(), {uint8_t(cell ? 60 + 20 * seed : 230), uint8_t(120 + 15 * seed),
                                       uint8_t(cell ? 200 : 40 + 25 * seed), alpha});
            }
    return out;
}

class Scene {
public:
    BenchHost host;
    std::unique_ptr<YRendGL> rend;
    std::vector<Patch> opaque, sorted;
    std::vector<float> spritePoints;
    int spriteMaterial = -1;
    int spriteTexture = -1;
    int glyphTexture = -1;
    float projection[16] = {};

    /// False (with the reason) when no display or driver is there.
    bool Start(int antialias, float anisotropy, std::string* why)
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            *why = "no X display (run under xvfb-run)";
            return false;
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        bool up = false;
        for (int attempt = 0; attempt < 20 && !(up = InitWindowSystem()); ++attempt) {
            ShutdownWindowSystem();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!up) {
            *why = "the window system does not start";
            return false;
        }
        WindowClassDesc cls;
        cls.name = "Scrapvolt";
        cls.proc = &DefWindowProc;
        RegisterWindowClass(cls);
        host.env.fog = 0.0f;
        host.config.SetFloat("text", "anisotropic", anisotropy);
        rend = std::make_unique<YRendGL>(&host);
        rend->ReadSettings(0);
        rend->Settings().antialias = antialias;
        rend->Init();
        if (rend->GetAdapterCount() == 0 || rend->Start(nullptr, kWidth, kHeight, 32, 0, 1) != 1) {
            *why = "no OpenGL driver";
            return false;
        }
        Build();
        return true;
    }

    void Stop()
    {
        if (rend) {
            rend->StopDevice();
            rend->Shutdown();
            rend.reset();
        }
        UnregisterWindowClass("Scrapvolt");
        ShutdownWindowSystem();
    }

    int Texture(int request, int seed, uint8_t alpha)
    {
        std::vector<uint8_t> pixels = PatternChain(seed, alpha);
        int handle = -1;
        rend->AllocTexture(&handle, 0, 1);
        rend->CreateTextureFrom(handle, 0, YGLTextureDesc{64, 64, 64, 64, 4, 0}, pixels.data());
        host.handles[request] = handle;
        return handle;
    }

    int Material(int kind, int request, int request2)
    {
        YMaterialDesc d;
        d.Init();
        d.kind = kind;
        d.texture = request;
        d.texture2 = request2;
        return rend->FindOrAddMaterial(d);
    }

    void Build()
    {
        // Eight base textures, a detail texture, two translucent ones, a
        // sprite and a glyph texture.
        for (int i = 0; i < 8; ++i)
            Texture(10 + i, i, 255);
        const int detail = Texture(20, 3, 255);
        Texture(30, 1, 150);
        Texture(31, 5, 150);
        spriteTexture = Texture(40, 2, 200);
        glyphTexture = Texture(50, 4, 255);

        // The opaque patches tile the view at z = -10 (20 x 15 units there).
        for (int k = 0; k < kOpaquePatches; ++k) {
            const int col = k % 10, row = k / 10;
            Patch p(-10.0f + 2.0f * col, -7.5f + 1.875f * row, 2.0f, 1.875f, -10.0f - 0.01f * (k % 3));
            p.material = Material(35, 10 + k % 8, 20);
            p.texture = host.handles[10 + k % 8];
            p.texture2 = detail;
            opaque.push_back(std::move(p));
        }
        // The translucent ones overlap in front, at several depths.
        for (int k = 0; k < kSortedPatches; ++k) {
            const float z = -5.0f - 0.2f * float((k * 7) % kSortedPatches);
            Patch p(-4.5f + 0.45f * float((k * 3) % 20), -3.0f + 0.3f * float((k * 11) % 20), 2.0f, 1.5f, z);
            p.material = Material(25, 30 + k % 2, 0);
            p.texture = host.handles[30 + k % 2];
            sorted.push_back(std::move(p));
        }
        spriteMaterial = Material(4, 40, 0);
        for (int k = 0; k < kSprites; ++k)
            spritePoints.insert(spritePoints.end(),
                                {-7.0f + 0.07f * float((k * 37) % 200), -5.0f + 0.05f * float((k * 53) % 200), -8.0f});
        // Sorted far to near once, for the ceiling.
        std::sort(sorted.begin(), sorted.end(), [](const Patch& a, const Patch& b) { return a.z < b.z; });
    }

    void Queue(Patch& p)
    {
        YRendArrays arrays;
        const int32_t remap[1] = {p.material};
        rend->QueueTriangles(1, remap, 1, &p.range, &p.group, p.indices.data(), p.positions.data(), p.uv0.data(),
                             p.uv1.data(), &arrays, 0, YRend::kPass0Flag, 1.0f);
    }

    /// One frame as the race draws it.
    void EngineFrame()
    {
        YMatrix34 camera;
        camera.SetIdentity();
        rend->BeginFrame();
        rend->ClearQueues();
        const YRendRect r = rend->Viewport();
        rend->SetView3D(&r, 90.0f, 1.0f, &camera);
        rend->Clear(1, 1);
        for (Patch& p : opaque)
            Queue(p);
        for (Patch& p : sorted)
            Queue(p);
        YRendView view;
        view.camera.SetIdentity();
        rend->LightVertexColors(&view);
        const float white[4] = {1, 1, 1, 1};
        const float q[3] = {0, 0, 0};
        for (int k = 0; k < kSprites; ++k)
            rend->QueueSprite(spriteMaterial, white, 0, 0.15f, &spritePoints[3 * size_t(k)], q, 0, 1, 0);
        rend->FlushSprites();
        rend->SortDrawLists();
        rend->RenderPassSetup(nullptr, 0, 0);
        rend->RenderSortedBatches(nullptr, 0, 0);
        rend->RenderPassSetup(nullptr, 0, 1);
        rend->RenderSortedBatches(nullptr, 0, 1);
        rend->Begin2D(0);
        rend->BeginQuadBatch(kQuads2D);
        for (int k = 0; k < kQuads2D; ++k) {
            const float x = 10.0f + 9.0f * float(k % 80), y = 10.0f + 14.0f * float(k / 80);
            rend->DrawQuad2D(glyphTexture, x, y, x + 8.0f, y + 12.0f, 0, 0, 0.25f, 0.25f);
        }
        rend->FlushPrimitive();
        rend->Finish(0);
        rend->EndFrame();
        rend->Gl().glFinish();
    }

    /// The ceiling's fixed state and arrays.
    void PlainSetUp()
    {
        // The projection the renderer's view uses.
        YMatrix34 camera;
        camera.SetIdentity();
        const YRendRect r = rend->Viewport();
        rend->SetView3D(&r, 90.0f, 1.0f, &camera);
        rend->Gl().glGetFloatv(kProjectionMatrix, projection);
        plainSprites.clear();
        plainSpriteUv.clear();
        for (int k = 0; k < kSprites; ++k) {
            const float* p = &spritePoints[3 * size_t(k)];
            const float s = 0.15f;
            plainSprites.insert(plainSprites.end(), {p[0] - s, p[1] - s, p[2], p[0] + s, p[1] - s, p[2], p[0] + s,
                                                     p[1] + s, p[2], p[0] - s, p[1] + s, p[2]});
            plainSpriteUv.insert(plainSpriteUv.end(), {0, 1, 1, 1, 1, 0, 0, 0});
        }
        plainQuads.clear();
        plainQuadUv.clear();
        for (int k = 0; k < kQuads2D; ++k) {
            const float x = 10.0f + 9.0f * float(k % 80), y = 10.0f + 14.0f * float(k / 80);
            plainQuads.insert(plainQuads.end(), {x, y, x + 8, y, x + 8, y + 12, x, y + 12});
            plainQuadUv.insert(plainQuadUv.end(), {0, 0, 0.25f, 0, 0.25f, 0.25f, 0, 0.25f});
        }
    }

    /// The same frame in plain fixed-function calls.
    void PlainFrame()
    {
        const GlEntryPoints& gl = rend->Gl();
        gl.glViewport(0, 0, kWidth, kHeight);
        gl.glClearColor(0, 0, 0, 0);
        gl.glDepthMask(GL_TRUE);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadMatrixf(projection);
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        gl.glEnable(GL_CULL_FACE);
        gl.glEnable(GL_TEXTURE_2D);
        gl.glDisable(GL_BLEND);
        gl.glDisable(GL_ALPHA_TEST);
        gl.glColor4ub(255, 255, 255, 255);
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        gl.glEnableClientState(GL_VERTEX_ARRAY);
        gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        const auto draw = [&](const Patch& p, const std::vector<float>& uv, int texture) {
            gl.glBindTexture(GL_TEXTURE_2D, rend->TextureName(texture));
            gl.glVertexPointer(3, GL_FLOAT, 0, p.positions.data());
            gl.glTexCoordPointer(2, GL_FLOAT, 0, uv.data());
            gl.glDrawElements(GL_TRIANGLES, GLsizei(p.indices.size()), GL_UNSIGNED_SHORT, p.indices.data());
        };
        // Base pass, then the detail multiplied in.
        for (const Patch& p : opaque)
            draw(p, p.uv0, p.texture);
        gl.glDepthMask(GL_FALSE);
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
        for (const Patch& p : opaque)
            draw(p, p.uv1, p.texture2);
        // Translucent patches far to near, then the sprites.
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (const Patch& p : sorted)
            draw(p, p.uv0, p.texture);
        gl.glBindTexture(GL_TEXTURE_2D, rend->TextureName(spriteTexture));
        gl.glVertexPointer(3, GL_FLOAT, 0, plainSprites.data());
        gl.glTexCoordPointer(2, GL_FLOAT, 0, plainSpriteUv.data());
        gl.glDrawArrays(GL_QUADS, 0, kSprites * 4);
        // 2D over everything.
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDisable(GL_CULL_FACE);
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glOrtho(0, kWidth, kHeight, 0, -10, 10);
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glBindTexture(GL_TEXTURE_2D, rend->TextureName(glyphTexture));
        gl.glVertexPointer(2, GL_FLOAT, 0, plainQuads.data());
        gl.glTexCoordPointer(2, GL_FLOAT, 0, plainQuadUv.data());
        gl.glDrawArrays(GL_QUADS, 0, kQuads2D * 4);
        rend->EndFrame();
        gl.glFinish();
    }

private:
    std::vector<float> plainSprites, plainSpriteUv, plainQuads, plainQuadUv;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

/// Args: antialiasing level, anisotropic filtering setting. The loop times
/// the renderer's frames; the ceiling runs as many frames after it.
void BM_GLScene(benchmark::State& state)
{
    Scene scene;
    std::string why;
    if (!scene.Start(static_cast<int>(state.range(0)), static_cast<float>(state.range(1)), &why)) {
        scene.Stop();
        state.SkipWithError(why.c_str());
        return;
    }
    for (int i = 0; i < 3; ++i)
        scene.EngineFrame();  // first uploads and allocations
    int64_t frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.EngineFrame();
        ++frames;
    }
    const double engine = Seconds(std::chrono::steady_clock::now() - t0);

    scene.PlainSetUp();
    for (int i = 0; i < 3; ++i)
        scene.PlainFrame();
    const int64_t plainFrames = std::max<int64_t>(frames, 20);
    const auto t1 = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < plainFrames; ++i)
        scene.PlainFrame();
    const double plain = Seconds(std::chrono::steady_clock::now() - t1);

    const double engineFps = frames / engine;
    const double plainFps = double(plainFrames) / plain;
    state.counters["engine_fps"] = engineFps;
    state.counters["plain_fps"] = plainFps;
    state.counters["ratio"] = engineFps / plainFps;
    state.counters["aa_level"] = scene.rend->Settings().antialias;
    state.counters["aniso"] = scene.rend->Settings().anisotropic;
    scene.Stop();
}

}  // namespace

BENCHMARK(BM_GLScene)
    ->ArgNames({"aa", "aniso"})
    ->Args({0, 1})
    ->Args({0, 8})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({2, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
