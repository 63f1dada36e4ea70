#pragma once
// CameraPose: the camera matrix of a view standing at a point and looking
// along a horizontal direction, pitched up or down.

#include <cmath>

#include "core/YMatrix34.h"

/// A camera at p looking along the horizontal unit direction (fx, fy),
/// pitched by `pitch` radians (negative: down): row 0 the right hand
/// (fy, -fx, 0), row 2 the view direction reversed, row 1 row 2 x row 0,
/// translation p.
inline YMatrix34 CameraPose(const float p[3], float fx, float fy, float pitch)
{
    const float f[3] = {std::cos(pitch) * fx, std::cos(pitch) * fy, std::sin(pitch)};
    const float r0[3] = {fy, -fx, 0.0f};
    const float r2[3] = {-f[0], -f[1], -f[2]};
    const float r1[3] = {r2[1] * r0[2] - r2[2] * r0[1], r2[2] * r0[0] - r2[0] * r0[2], r2[0] * r0[1] - r2[1] * r0[0]};
    YMatrix34 m{};
    for (int k = 0; k < 3; ++k) {
        m.m[k] = r0[k];
        m.m[3 + k] = r1[k];
        m.m[6 + k] = r2[k];
        m.m[9 + k] = p[k];
    }
    return m;
}
