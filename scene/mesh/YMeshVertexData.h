#pragma once
// YMeshVertexData: a mesh instance's vertex colours and environment
// coordinates as opened for writing, either locked renderer streams (5 and
// 2) or the instance's own buffers. YMeshObject::OpenVertexData and
// CloseVertexData open and release them; used by the vertex update and by
// the group cull pass's fade.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

/// The opened vertex data of an instance: colours as floats or bytes and
/// the environment coordinates, each with its stride in bytes.
struct YMeshVertexData {
    float* floats = nullptr;
    uint8_t* bytes = nullptr;
    int colourStride = 0;
    uint8_t* env = nullptr;
    int envStride = 0;
    bool rgb = false;  ///< bytes red first (own buffers of an RGB renderer)
    void* lockedColours = nullptr;
    void* lockedEnv = nullptr;

    bool HasColours() const { return floats || bytes; }
    float* Float(uint32_t v) const
    {
        return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(floats) + size_t(v) * size_t(colourStride));
    }
    uint8_t* Byte(uint32_t v) const { return bytes + size_t(v) * size_t(colourStride); }
    float* Env(uint32_t v) const { return reinterpret_cast<float*>(env + size_t(v) * size_t(envStride)); }
    void SetRGB(uint32_t v, const float c[3]) const
    {
        if (floats) {
            float* f = Float(v);
            f[0] = c[0];
            f[1] = c[1];
            f[2] = c[2];
        } else {
            uint8_t* b = Byte(v);
            const uint8_t r = static_cast<uint8_t>(std::min(255L, std::lround(c[0] * 255.0f)));
            const uint8_t g = static_cast<uint8_t>(std::min(255L, std::lround(c[1] * 255.0f)));
            const uint8_t bl = static_cast<uint8_t>(std::min(255L, std::lround(c[2] * 255.0f)));
            b[0] = rgb ? r : bl;
            b[1] = g;
            b[2] = rgb ? bl : r;
        }
    }
};
