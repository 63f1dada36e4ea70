#pragma once
// A camera pose as the level viewer's -camera takes it, and where world
// points land on a screen of the viewer's 75-degree horizontal field of
// view.

#include <cmath>
#include <cstdio>
#include <string>

struct ViewerPose {
    /// The viewer's window without -size.
    static constexpr int kDefaultWidth = 800, kDefaultHeight = 600;

    float p[3];
    float yaw, pitch;  ///< degrees

    std::string Arg() const
    {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%g,%g,%g,%g,%g", p[0], p[1], p[2], yaw, pitch);
        return buf;
    }
    /// Screen position of the world point q; false when it is behind the
    /// camera or off the screen.
    bool Project(const float q[3], int width, int height, int& x, int& y) const
    {
        const float k = 3.14159265f / 180.0f;
        const float cy = std::cos(yaw * k), sy = std::sin(yaw * k), cp = std::cos(pitch * k), sp = std::sin(pitch * k);
        const float f[3] = {cp * cy, cp * sy, sp};
        const float r[3] = {sy, -cy, 0.0f};
        const float u[3] = {-sp * cy, -sp * sy, cp};
        const float v[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        const float zc = v[0] * f[0] + v[1] * f[1] + v[2] * f[2];
        if (zc <= 0.1f)
            return false;
        const float xc = v[0] * r[0] + v[1] * r[1] + v[2] * r[2];
        const float yc = v[0] * u[0] + v[1] * u[1] + v[2] * u[2];
        const float scale = 0.5f * static_cast<float>(width) / std::tan(37.5f * k);
        x = static_cast<int>(std::lround(0.5f * width + scale * xc / zc));
        y = static_cast<int>(std::lround(0.5f * height - scale * yc / zc));
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    /// The same on the default window.
    bool Project(const float q[3], int& x, int& y) const { return Project(q, kDefaultWidth, kDefaultHeight, x, y); }
};
