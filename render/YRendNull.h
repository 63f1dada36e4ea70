#pragma once
// YRendNull: the 2D drawing interface of the renderer, doing nothing.
//
// The 2D canvas draws through these seventeen operations only. Before any
// renderer is started (and after the display stops) the canvas talks to a
// YRendNull: every operation does nothing and answers 0, except
// GetMaxTextureSize, which answers 16, and CreateCanvasTexture, which
// answers kNoTexture. YRend derives from this class, so a
// started renderer offers the same operations in the same order with the
// same arguments and meaning.
//
// Everything here is inline so that the canvas can hold a YRendNull without
// linking the renderer library. Main thread only.

#include <cstdint>

/// What texture creation answers when it fails: no valid handle takes it
/// (handles count from 0). The same in every renderer.
constexpr int kNoTexture = -1;

/// A screen rectangle in pixels.
struct YRendRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class YRendNull {
public:
    YRendNull() = default;
    YRendNull(const YRendNull&) = delete;
    YRendNull& operator=(const YRendNull&) = delete;

    // Slot numbers of the renderer interface are given with each operation.

    /// 0: destructor.
    virtual ~YRendNull() = default;
    /// 1: a texture for the canvas from pixels (format 1: 8 bits, 3: 24 bits,
    /// 4: 32-bit RGBA); with mipmaps wanted the buffer has room for the whole
    /// mip chain behind the image. Texture handle, kNoTexture on failure.
    virtual int CreateCanvasTexture(uint8_t* /*pixels*/, int /*width*/, int /*height*/, int /*mipmaps*/, int /*format*/)
    {
        return kNoTexture;
    }
    /// 2: releases one texture.
    virtual void FreeTexture(int /*texture*/) {}
    /// 3: the device's largest texture edge in pixels.
    virtual int GetMaxTextureSize() { return 16; }
    /// 4: how many quads the next quad batch holds; answers the count.
    virtual int BeginQuadBatch(int /*count*/) { return 0; }
    /// 5: a textured convex polygon of n points (x, y pairs) with their
    /// texture coordinates (u, v pairs) into the open triangle batch.
    virtual void DrawTexturedPolygon2D(int /*texture*/, int /*n*/, const float* /*points*/, const float* /*uvs*/) {}
    /// 6: a textured rectangle into the open quad batch.
    virtual void DrawQuad2D(int /*texture*/, float /*x0*/, float /*y0*/, float /*x1*/, float /*y1*/, float /*u0*/,
                            float /*v0*/, float /*u1*/, float /*v1*/)
    {}
    /// 7: ends the open textured batch, if any.
    virtual void FlushPrimitive() {}
    /// 8: how many triangles the next triangle batch holds; answers the count.
    virtual int BeginTriangleBatch(int /*count*/) { return 0; }
    /// 9: an untextured line in the colour's red, green and blue.
    virtual int DrawLine2D(float /*x0*/, float /*y0*/, float /*x1*/, float /*y1*/, uint32_t /*color*/) { return 0; }
    /// 10: an untextured convex polygon; mode 0 first colour, 1 its alpha
    /// halved, 2 quartered, 3 a colour per point.
    virtual int DrawPolygon2D(int /*n*/, int /*mode*/, const float* /*points*/, const uint32_t* /*colors*/)
    {
        return 0;
    }
    /// 11: an untextured rectangle; mode 0-2 as DrawPolygon2D's alpha.
    virtual int DrawRect2D(float /*x0*/, float /*y0*/, float /*x1*/, float /*y1*/, int /*mode*/, uint32_t /*color*/)
    {
        return 0;
    }
    /// 12: the current vertex colour, 0xAARRGGBB.
    virtual int SetColorPacked(uint32_t /*color*/) { return 0; }
    /// 13: the scissor rectangle.
    virtual void SetScissor(const YRendRect* /*rect*/) {}
    /// 14: SetScissor with the stored viewport rectangle.
    virtual void ReapplyScissor() {}
    /// 15: loads the model-view transform (16 floats, row-major).
    virtual void LoadMatrix(const float* /*m16*/) {}
    /// 16: bytes of texture memory in use.
    virtual int GetTextureBytes() { return 0; }
    /// Forgets the texture bound on a stage (-1: none), so that the next
    /// textured draw binds its texture again.
    virtual void ForgetStageTexture(int /*stage*/) {}
};
