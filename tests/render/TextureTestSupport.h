#pragma once
// The texture manager's test bench: a recording renderer that hands out
// texture handles, clamps sizes like a device and keeps a copy of every
// texture created; a host with plain fields; and a hand-written texture
// database builder that lays the file out field by field from the format's
// tables (not through the writer under test).

#include <cstdint>
#include <string>
#include <vector>

#include "core/YDirScanner.h"
#include "core/YPathVars.h"
#include "platform/PlatFile.h"
#include "render/YTextureDatabase.h"
#include "render/YTextureManager.h"
#include "tests/render/RecordingRend.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/TempDir.h"

/// One texture as the renderer received it.
struct CreatedTexture {
    int handle = -1;
    int kind = 0;
    uint32_t flags = 0;
    YTextureInfo info;
    std::vector<uint8_t> pixels;  ///< every level handed over
    int levels = 0;
};

class TextureRend : public RecordingRend {
public:
    using RecordingRend::RecordingRend;

    int nextHandle = 1000;
    int maxSize = 0;  ///< ClampTextureSize limit, 0 none, negative: clamps to 0
    std::vector<int> allocCounts;
    std::vector<CreatedTexture> created;
    std::vector<int> deleted;

    int AllocTexture(int* handles, int unused, int count) override
    {
        Record("AllocTexture", {double(unused), double(count)});
        allocCounts.push_back(count);
        for (int i = 0; i < count; ++i)
            handles[i] = nextHandle++;
        return 1;
    }
    int CreateTexture(int handle, void* record, const void* desc, const void* pixels) override
    {
        const auto* r = static_cast<const YTextureRequest*>(record);
        const auto* info = static_cast<const YTextureInfo*>(desc);
        CreatedTexture t;
        t.handle = handle;
        t.kind = r->kind;
        t.flags = r->flags;
        t.info = *info;
        int w = info->width, h = info->height;
        size_t bytes = 0;
        for (;;) {
            bytes +=
                info->compressed ? CompressedLevelBytes(w, h, info->format) : size_t(std::max(info->format, 1)) * w * h;
            ++t.levels;
            if ((w == 1 && h == 1) || (r->flags & YTextureRequest::kTopLevelOnly))
                break;
            HalveSize(1, &w, &h);
        }
        const auto* p = static_cast<const uint8_t*>(pixels);
        t.pixels.assign(p, p + bytes);
        created.push_back(std::move(t));
        return 1;
    }
    void DeleteTextures(const int* handles, int count) override { deleted.assign(handles, handles + count); }
    void ClampTextureSize(int* w, int* h) override
    {
        if (maxSize != 0) {
            *w = std::min(*w, std::max(maxSize, 0));
            *h = std::min(*h, std::max(maxSize, 0));
        }
    }
    /// The texture created last with that handle, or null.
    const CreatedTexture* Find(int handle) const
    {
        for (size_t i = created.size(); i-- > 0;)
            if (created[i].handle == handle)
                return &created[i];
        return nullptr;
    }
};

class TexHost : public YTextureHost {
public:
    TexHost() : scanner(&vars)
    {
        vars.Add("dir", dir.Path().c_str());
        // No database unless a test names one.
        rendHost.config.SetInt("text", "useYTX", 0);
    }

    TempDir dir;
    TestHost rendHost;
    TextureRend rend{&rendHost};
    YPathVars vars;
    YDirScanner scanner;
    bool hasRenderer = true;
    float clock = 0.0f;
    int detail = 1;
    bool race = false;
    float maxTextSize = 10.0f;
    bool screen = false;

    YConfig* Config() override { return &rendHost.config; }
    YRend* Renderer() override { return hasRenderer ? &rend : nullptr; }
    float AppClock() override { return clock; }
    int DetailLevel() override { return detail; }
    bool IsRaceRunning() override { return race; }
    float MaxTextSize() override { return maxTextSize; }
    bool HasCurrentScreen() override { return screen; }
    std::string ExpandPath(const char* path) override { return vars.Expand(path); }
    YDirScanner* DirScanner() override { return &scanner; }

    /// Turns the database on, named path.
    void UseDatabase(const std::string& path)
    {
        rendHost.config.SetInt("text", "useYTX", 1);
        rendHost.config.SetString("text", "ytx", path.c_str());
    }
};

/// A texture of a hand-built database.
struct FixtureTexture {
    std::string name;
    int width = 1, height = 1, format = 1;
    uint8_t flags = 0;
    uint8_t shift[3] = {0, 0, 0};
    uint32_t time = 0;
    /// Stored levels, uncompressed chain then the compressed one: {kind, bytes}.
    std::vector<std::pair<uint8_t, std::string>> blocks;
};

/// Where the tables of a hand-built database go. The format fixes only the
/// header at 0 and the string pool at the end of the file.
enum class DbLayout {
    Canonical,         ///< block data, block table at dataEnd, texture table, pool
    TexturesFirst,     ///< block data, texture table, block table, pool
    TablesBeforeData,  ///< texture table and block table right after the header, then the block data, pool
};

/// Lays out a database as its tables say: header, block data, block table
/// at dataEnd, texture table, string pool (or the tables elsewhere).
inline std::string BuildFixtureDb(const std::vector<FixtureTexture>& textures, uint32_t time = 7,
                                  DbLayout layout = DbLayout::Canonical)
{
    uint32_t blockCount = 0;
    for (const FixtureTexture& t : textures)
        blockCount += uint32_t(t.blocks.size());
    const uint32_t tablesBytes = blockCount * 12 + uint32_t(textures.size()) * 24;
    const uint32_t dataStart = layout == DbLayout::TablesBeforeData ? 40 + tablesBytes : 40;
    std::string data, blockTable, textureTable, pool;
    blockCount = 0;
    for (const FixtureTexture& t : textures) {
        ByteWriter e;
        e.U8(t.format).U8(t.flags).U8(0).U8(t.shift[0]).U8(t.shift[1]).U8(t.shift[2]).U16(0);
        e.U32(t.time).U16(t.width).U16(t.height).U32(uint32_t(pool.size())).U32(blockCount);
        textureTable += e.Str();
        pool += t.name + '\0';
        for (const auto& b : t.blocks) {
            ByteWriter bt;
            bt.U8(b.first).U8(0).U8(0).U8(0).U32(uint32_t(dataStart + data.size())).U32(uint32_t(b.second.size()));
            blockTable += bt.Str();
            data += b.second;
            ++blockCount;
        }
    }
    const uint32_t dataEnd = uint32_t(dataStart + data.size());
    uint32_t blockAt = dataEnd, textureAt = uint32_t(dataEnd + blockTable.size());
    std::string body = data + blockTable + textureTable;
    if (layout == DbLayout::TexturesFirst) {
        textureAt = dataEnd;
        blockAt = uint32_t(dataEnd + textureTable.size());
        body = data + textureTable + blockTable;
    } else if (layout == DbLayout::TablesBeforeData) {
        textureAt = 40;
        blockAt = uint32_t(40 + textureTable.size());
        body = textureTable + blockTable + data;
    }
    ByteWriter h;
    h.Text("TEXT").U32(401).U32(time).U32(dataEnd).U32(blockCount).U32(uint32_t(textures.size()));
    h.U32(uint32_t(pool.size())).U32(blockAt).U32(textureAt).U32(uint32_t(40 + body.size()));
    return h.Str() + body + pool;
}

/// Raw blocks for every level of a w x h chain at bpp, level l filled with
/// the byte base + l.
inline std::vector<std::pair<uint8_t, std::string>> RawChain(int w, int h, int bpp, int base)
{
    std::vector<std::pair<uint8_t, std::string>> out;
    for (int l = 0;; ++l) {
        out.push_back({0, std::string(size_t(w) * h * bpp, char(base + l))});
        if (w == 1 && h == 1)
            return out;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}
