// What the portal tests share: placements, little-endian chunk bytes and a
// repeatable point cloud around an occluder.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/YMatrix34.h"

namespace portaltest {

/// Yaw about z (degrees) and a translation.
inline YMatrix34 Placement(float yawDegrees, float x, float y, float z)
{
    YMatrix34 m;
    m.SetIdentity();
    const float a = yawDegrees * 3.14159265f / 180.0f;
    m.m[0] = std::cos(a);
    m.m[1] = std::sin(a);
    m.m[3] = -std::sin(a);
    m.m[4] = std::cos(a);
    m.m[9] = x;
    m.m[10] = y;
    m.m[11] = z;
    return m;
}

inline void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

/// Points spread over a cube of the given half size about the centre, the
/// same ones every run.
inline std::vector<std::vector<float>> PointCloud(const float centre[3], float half, int n)
{
    std::vector<std::vector<float>> out;
    uint32_t s = 12345u;
    const auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
        std::vector<float> p(3);
        for (int k = 0; k < 3; ++k)
            p[k] = centre[k] + (2.0f * next() - 1.0f) * half;
        out.push_back(p);
    }
    return out;
}

}  // namespace portaltest
