#pragma once
// Writer of the texture database (render/YTextureDatabase.h). Used by
// scrapvolt-mkdata and by the tests.
//
// How to call:
//
//     TextureDbWriter db;
//     TextureDbSource t;
//     t.name = "ground";
//     t.width = t.height = 64;
//     t.format = 3;                          // 1 grey, 3 blue-green-red, 4 with alpha
//     t.pixels.assign(64 * 64 * 3, 0x80);    // level 0, rows without padding
//     t.kind = TextureBlockKind::Zlib;       // how every level is stored
//     t.detailShift[0] = 1;                  // detail level 0: half size
//     db.Add(t);
//     if (!db.Write(dir + "/text/db.ytx")) { /* db.Error() tells why */ }
//
// The writer builds the full mip chain of every texture (each halving
// divides a side by two and stops at 1; a level pixel averages its 2 x 2
// source block), and with compressedChain also the block-compressed chain
// (DXT1 for format 3, DXT5 for format 4; sides must then be multiples of 4
// or below 4). JPEG levels serve formats 1 and 3 only. A source that breaks
// these rules makes Build and Write refuse with a message.
// Pure functions and plain objects; any thread.

#include <cstdint>
#include <string>
#include <vector>

/// How the levels of one chain are stored.
enum class TextureBlockKind {
    Raw,   ///< block kind 0
    Zlib,  ///< block kind 1
    Jpeg,  ///< block kind 2 (uncompressed chains of formats 1 and 3)
};

/// One texture to store.
struct TextureDbSource {
    std::string name;
    int width = 0;
    int height = 0;
    int format = 3;               ///< bytes per pixel: 1, 3 or 4
    std::vector<uint8_t> pixels;  ///< level 0: width * height * format bytes, blue first
    TextureBlockKind kind = TextureBlockKind::Raw;
    int jpegQuality = 90;
    bool compressedChain = false;                             ///< also store the DXT chain (flag 0x04)
    TextureBlockKind compressedKind = TextureBlockKind::Raw;  ///< Raw or Zlib
    uint32_t time = 0;                                        ///< seconds since 1970 of the source
    int detailShift[3] = {-1, -1, -1};                        ///< per detail level: size shift, -1 no limit
};

class TextureDbWriter {
public:
    void Add(TextureDbSource source) { m_sources.push_back(std::move(source)); }
    /// Header time of the file written.
    void SetTime(uint32_t time) { m_time = time; }
    /// The whole file; empty when a source is refused.
    std::vector<uint8_t> Build();
    /// Build, then write the file in place of any older one.
    bool Write(const std::string& path);
    /// Why the last Build or Write failed.
    const std::string& Error() const { return m_error; }

private:
    std::vector<TextureDbSource> m_sources;
    uint32_t m_time = 0;
    std::string m_error;
};

/// The mip chain of a w x h image of bpp bytes per pixel: level 0 (a copy of
/// pixels) down to 1 x 1, each side halved and stopping at 1.
std::vector<std::vector<uint8_t>> BuildTextureMipChain(const uint8_t* pixels, int w, int h, int bpp);

/// One S3TC level of a w x h image (bpp 3: DXT1, 4: DXT5), the blocks over
/// max(w, 4) x max(h, 4) with the edge pixels repeated.
std::vector<uint8_t> EncodeDxtLevel(const uint8_t* pixels, int w, int h, int bpp);
