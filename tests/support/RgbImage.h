#pragma once
// Screenshots read for the image tests: a BMP of 24 or 32 bits in either
// row order, as red, green, blue from the top row; and the environment the
// game and the viewer run in under the tests' X display.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  ///< top row first, red, green, blue

    /// False (and nothing kept) when the file is not such a BMP.
    bool Read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        const std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (d.size() < 54 || d[0] != 'B' || d[1] != 'M')
            return false;
        auto u32 = [&](size_t at) {
            return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
        };
        const size_t offset = u32(10);
        const int w = static_cast<int>(u32(18));
        const int32_t h = static_cast<int32_t>(u32(22));
        const int rows = h < 0 ? -h : h;
        const size_t bytes = static_cast<size_t>(d[28] | d[29] << 8) / 8;
        if ((bytes != 3 && bytes != 4) || w <= 0 || rows <= 0)
            return false;
        const size_t stride = (static_cast<size_t>(w) * bytes + 3) & ~size_t(3);
        if (offset + stride * static_cast<size_t>(rows) > d.size())
            return false;
        width = w;
        height = rows;
        rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(rows) * 3);
        for (int y = 0; y < rows; ++y) {
            const size_t row = offset + stride * static_cast<size_t>(h > 0 ? rows - 1 - y : y);
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = d[row + static_cast<size_t>(x) * bytes + 2 - c];
        }
        return true;
    }
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

/// The environment of a drawing run: Mesa's software renderer, no sound
/// device, message boxes answered, the runtime directory given; video ""
/// for the tools' own choice, "x11" for the game.
inline std::vector<std::pair<std::string, std::string>> DrawingRunEnv(const std::string& runtime,
                                                                      const char* video = "")
{
    return {{"LIBGL_ALWAYS_SOFTWARE", "1"},
            {"SDL_VIDEODRIVER", video},
            {"SDL_AUDIODRIVER", "dummy"},
            {"SCRAPVOLT_MSGBOX", "ok"},
            {"XDG_RUNTIME_DIR", runtime}};
}
