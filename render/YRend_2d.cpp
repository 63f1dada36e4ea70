// The canvas's 2D drawing on the immediate mode, and the screen-space quads
// of the level passes (glows and fades).

#include "render/YRend.h"

#include "core/YMipChain.h"

namespace {

constexpr float kQuadDepth = -1.1f;     // textured rectangles
constexpr float kPolygonDepth = -2.2f;  // textured polygons

uint32_t WithAlpha(uint32_t rgb, uint32_t alpha) { return (rgb & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24); }

/// A textured square of half size h about (cx, cy) at depth z, corners from
/// (+h, +h) round to (+h, -h), texture corners (0, 0) to (0, 1).
void EmitTexturedSquare(YRend& rend, float cx, float cy, float z, float h)
{
    rend.BeginPrimitive(kPrimQuads, 4);
    rend.SetUV(0.0f, 0.0f);
    rend.EmitVertex(cx + h, cy + h, z);
    rend.SetUV(1.0f, 0.0f);
    rend.EmitVertex(cx - h, cy + h, z);
    rend.SetUV(1.0f, 1.0f);
    rend.EmitVertex(cx - h, cy - h, z);
    rend.SetUV(0.0f, 1.0f);
    rend.EmitVertex(cx + h, cy - h, z);
    rend.EndPrimitive();
}

}  // namespace

int YRend::CreateCanvasTexture(uint8_t* pixels, int width, int height, int mipmaps, int format)
{
    int withMips = 0;
    if (mipmaps && m_settings.mipMode2D != 0 && pixels) {
        switch (format) {
        case 1:
            BuildMipChain8(pixels, width, height, 0);
            withMips = 1;
            break;
        case 3:
            BuildMipChain24(pixels, width, height, 0);
            withMips = 1;
            break;
        case 4:
            BuildMipChain32(pixels, width, height, 0);
            withMips = 1;
            break;
        default:
            break;  // no builder for the format: the texture goes without mipmaps
        }
    }
    return CreateTextureFormat(pixels, width, height, withMips, format);
}

int YRend::BeginQuadBatch(int count)
{
    m_quadCapacity = count;
    return count;
}

int YRend::BeginTriangleBatch(int count)
{
    m_triangleCapacity = count;
    return count;
}

void YRend::Ensure2DBatch(int texture, int type, int capacity, int vertices)
{
    // A batch that cannot take the next shape is ended and the run goes on in
    // a new one, so an underestimated capacity costs a draw call, not shapes.
    // Quads and polygons of one texture still need a batch each: the open
    // one holds a single primitive type.
    if (texture == m_openBatchTexture && type == m_openBatchType && m_vertexCount + vertices <= m_vertexMax)
        return;
    FlushPrimitive();
    if (type == kPrimQuads && m_stagesInUse != 1)
        SetTextureStage(1);
    BindTextureCached(texture);
    BeginPrimitive(type, capacity);
    m_openBatchTexture = texture;
    m_openBatchType = type;
}

void YRend::DrawQuad2D(int texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
{
    if (texture == -1)
        return;
    Ensure2DBatch(texture, kPrimQuads, (m_quadCapacity > 0 ? m_quadCapacity : 1) * 4, 4);
    const float X0 = x0 + m_offset2D[0], Y0 = y0 + m_offset2D[1];
    const float X1 = x1 + m_offset2D[0], Y1 = y1 + m_offset2D[1];
    SetUV(u0, v0);
    EmitVertex(X0, Y0, kQuadDepth);
    SetUV(u1, v0);
    EmitVertex(X1, Y0, kQuadDepth);
    SetUV(u1, v1);
    EmitVertex(X1, Y1, kQuadDepth);
    SetUV(u0, v1);
    EmitVertex(X0, Y1, kQuadDepth);
}

void YRend::DrawTexturedPolygon2D(int texture, int n, const float* points, const float* uvs)
{
    if (texture == -1)
        return;
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    const int capacity = (m_triangleCapacity > 0 ? m_triangleCapacity : 1) * 3;
    Ensure2DBatch(texture, kPrimTriangleList, capacity, 0);
    if (!points || !uvs)
        return;
    const int corner[3] = {0, 1, 2};
    for (int k = 0; k + 2 < n; ++k) {
        Ensure2DBatch(texture, kPrimTriangleList, capacity, 3);
        for (int c = 0; c < 3; ++c) {
            const int i = c == 0 ? 0 : k + corner[c];
            SetUV(uvs[2 * i], uvs[2 * i + 1]);
            EmitVertex(points[2 * i] + m_offset2D[0], points[2 * i + 1] + m_offset2D[1], kPolygonDepth);
        }
    }
}

void YRend::FlushPrimitive()
{
    if (m_openBatchTexture == -1)
        return;
    EndPrimitive();
    m_openBatchTexture = -1;
    m_openBatchType = -1;
}

int YRend::DrawLine2D(float x0, float y0, float x1, float y1, uint32_t color)
{
    if (m_stagesInUse != 0)
        SetTextureStage(0);
    const uint32_t saved = m_color;
    m_color = WithAlpha(color, saved >> 24);
    BeginPrimitive(kPrimLineList, 2);
    EmitVertex(x0, y0, 0.0f);
    EmitVertex(x1, y1, 0.0f);
    EndPrimitive();
    m_color = saved;
    return 1;
}

int YRend::DrawPolygon2D(int n, int mode, const float* points, const uint32_t* colors)
{
    if (m_stagesInUse != 0)
        SetTextureStage(0);
    const uint32_t saved = m_color;
    if (n >= 3 && points && colors) {
        const uint32_t c = colors[0];
        if (mode == 1)
            m_color = WithAlpha(c, (c >> 24) >> 1);
        else if (mode == 2)
            m_color = WithAlpha(c, (c >> 24) >> 2);
        else if (mode != 3)
            m_color = c;
        BeginPrimitive(kPrimTriangleList, 3 * n - 6);
        for (int k = 0; k + 2 < n; ++k) {
            const int fan[3] = {0, k + 1, k + 2};
            for (int i : fan) {
                if (mode == 3)
                    m_color = colors[i];
                EmitVertex(points[2 * i], points[2 * i + 1], 0.0f);
            }
        }
        EndPrimitive();
    }
    m_color = saved;
    return 1;
}

int YRend::DrawRect2D(float x0, float y0, float x1, float y1, int mode, uint32_t color)
{
    if (mode < 0 || mode > 2)
        return 1;  // outside the callers' use: nothing drawn, nothing changed
    if (m_stagesInUse != 0)
        SetTextureStage(0);
    const uint32_t a = m_color >> 24;
    m_color = WithAlpha(color, a >> mode);
    BeginPrimitive(kPrimQuads, 4);
    EmitVertex(x0, y0, 0.0f);
    EmitVertex(x0, y1, 0.0f);
    EmitVertex(x1, y1, 0.0f);
    EmitVertex(x1, y0, 0.0f);
    EndPrimitive();
    SetColor3(1.0f, 1.0f, 1.0f);
    return 1;
}

void YRend::ReapplyScissor() { SetScissor(&m_viewport); }

// ---- Screen-space quads of the level passes -------------------------------------------

void YRend::DrawPassQuadA(const float* rgb, float alpha, const float* centre, float half)
{
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    SetColor4(rgb[0], rgb[1], rgb[2], alpha);
    EmitTexturedSquare(*this, centre[0], centre[1], centre[2], half);
}

void YRend::DrawPassQuadB(const YGlowRecord* glow, int)
{
    if (!glow)
        return;
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    SetColor4(glow->red, glow->green, glow->blue, glow->alpha);
    const float h = glow->half;
    if (glow->z == 0.0f)
        return;  // a point in the eye's plane has no view ray to push along
    // Pushed away from the eye along the point's ray until its depth is
    // z + h; the square keeps its size h.
    const float t = (glow->z + h) / glow->z;
    EmitTexturedSquare(*this, t * glow->x, t * glow->y, t * glow->z, h);
}

void YRend::DrawFade(const float* rgba, float alphaScale)
{
    SetColor4(rgba[0], rgba[1], rgba[2], rgba[3] * alphaScale);
    DisableState(kStateDepthTest);
    DisableState(kStateCull);
    SetTextureStageCached(0);
    EnableState(kStateBlend);
    DisableState(kStateAlphaTest);
    SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
    SetTexEnvCached(kTexEnvReplace);
    const float w = static_cast<float>(m_viewport.right);
    const float h = static_cast<float>(m_viewport.bottom);
    BeginPrimitive(kPrimQuads, 4);
    EmitVertex(0.0f, 0.0f, 0.0f);
    EmitVertex(w, 0.0f, 0.0f);
    EmitVertex(w, h, 0.0f);
    EmitVertex(0.0f, h, 0.0f);
    EndPrimitive();
}
