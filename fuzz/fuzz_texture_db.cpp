// The texture database reader: any bytes opened as the database, then every
// texture it names built in one batch (plain, top level only, animated, and
// with the compressed copy allowed), through a renderer that accepts block
// compression and clamps sizes as a device does.
#include <cstdint>
#include <string>
#include <vector>

#include "core/YDirScanner.h"
#include "core/YPathVars.h"
#include "fuzz/FuzzSupport.h"
#include "render/YTextureManager.h"
#include "tests/render/RecordingRend.h"

namespace {

class FuzzRend : public RecordingRend {
public:
    using RecordingRend::RecordingRend;
    int next = 1;
    int AllocTexture(int* handles, int, int count) override
    {
        for (int i = 0; i < count; ++i)
            handles[i] = next++;
        return 1;
    }
    int CreateTexture(int, void*, const void* desc, const void* pixels) override
    {
        // Touch the first and last byte of the top level handed over.
        const auto* info = static_cast<const YTextureInfo*>(desc);
        const auto* p = static_cast<const uint8_t*>(pixels);
        const size_t top = info->compressed ? 8 : size_t(info->format ? info->format : 1) * info->width * info->height;
        volatile uint8_t sink = p[0] ^ p[top - 1];
        (void)sink;
        return 1;
    }
    void ClampTextureSize(int* w, int* h) override
    {
        *w = std::min(*w, 256);
        *h = std::min(*h, 256);
    }
};

class FuzzHost : public YTextureHost {
public:
    FuzzHost() : scanner(&vars) {}
    TestHost rendHost;
    FuzzRend rend{&rendHost};
    YPathVars vars;
    YDirScanner scanner;

    YConfig* Config() override { return &rendHost.config; }
    YRend* Renderer() override { return &rend; }
    float AppClock() override { return 0.0f; }
    int DetailLevel() override { return 1; }
    bool IsRaceRunning() override { return false; }
    float MaxTextSize() override { return 10.0f; }
    bool HasCurrentScreen() override { return false; }
    std::string ExpandPath(const char* path) override { return path; }
    YDirScanner* DirScanner() override { return &scanner; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzz::TempPath("fuzz_texture_db");
    if (!fuzz::WriteInput(path, data, size))
        return 0;

    FuzzHost host;
    host.rendHost.config.SetString("text", "ytx", path.c_str());
    host.rendHost.config.SetString("path", "Textures", "/nonexistent-fuzz-folder");
    host.rendHost.config.SetInt("text", "useDXT", 1);
    host.rend.Settings().compressedTextures = 1;
    YTextureManager tm(&host);
    tm.ReadSettings();
    tm.ScanTextureFolder();

    const int records = std::min(tm.RecordCount(), 64);
    tm.BeginBatch();
    for (int i = 0; i < records; ++i) {
        const std::string name = tm.GetRecord(i)->name;
        tm.Request(name.c_str(), i % 9,
                   (i % 3 == 1 ? YTextureRequest::kTopLevelOnly : 0) |
                       (i % 4 == 2 ? YTextureRequest::kNoCompression : 0));
        if (name.size() > 4)
            tm.Request((name.substr(0, name.size() - 4) + "#f7#0.5").c_str(), 0, 0);
    }
    tm.EndBatch(1);
    tm.ReleaseAll();
    return 0;
}
