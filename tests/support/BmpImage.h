#pragma once
// Screenshots as the renderer writes them (32-bit bottom-up BMP) and a
// colour comparison with a tolerance, for the image tests.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

/// A 32-bit bottom-up BMP as the screenshot writes it; pixel (x, y) from
/// the top left as red, green, blue.
struct Bmp {
    int width = 0, height = 0;
    std::vector<uint8_t> data;
    bool Load(const std::string& path)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        uint8_t h[54];
        if (std::fread(h, 1, 54, f) != 54) {
            std::fclose(f);
            return false;
        }
        width = int(h[18] | h[19] << 8 | h[20] << 16);
        height = int(h[22] | h[23] << 8 | h[24] << 16);
        data.resize(size_t(width) * size_t(height) * 4);
        const bool ok = std::fread(data.data(), 1, data.size(), f) == data.size();
        std::fclose(f);
        return ok;
    }
    std::vector<int> Rgb(int x, int y) const
    {
        const uint8_t* p = &data[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
        return {p[2], p[1], p[0]};
    }
};

inline ::testing::AssertionResult Near(const std::vector<int>& got, uint32_t rgb, int tolerance = 12)
{
    const int want[3] = {int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[size_t(i)] - want[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << got[0] << ", " << got[1] << ", " << got[2] << "), want " << std::hex << rgb;
    return ::testing::AssertionSuccess();
}
