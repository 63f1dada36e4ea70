// YCanvas: the target, the 2D transform stack and the clip polygons.
//
// Every transform level keeps its own copy of the clip polygon in its local
// coordinates, so a primitive is clipped in its own coordinates before the
// renderer transforms it. Polygons are runs of the shared vertex pool,
// later levels after earlier ones.

#include "ui2d/YCanvas.h"

#include <algorithm>
#include <cstring>

#include "ui2d/YMatrix4x4.h"

// Discards all transform and clip levels and starts again with an identity base level, so pushes
// made before this call must not be popped after it.
void YCanvas::SetTarget(YSurfaceDesc* surface)
{
    m_target = surface;
    YTransformEntry& base = m_transforms[0];
    SetIdentity4x4(base.matrix);
    for (float& f : base.colour)
        f = 1.0f;
    base.spacingOffset = base.secondOffset = 0.0f;
    // These limits stand in for the clip rectangle when there is no surface.
    float x0 = -10000.0f, y0 = -10000.0f, x1 = 10000.0f, y1 = 10000.0f;
    if (surface) {
        x0 = float(surface->clipX0);
        y0 = float(surface->clipY0);
        x1 = float(surface->clipX1);
        y1 = float(surface->clipY1);
    }
    // The corner order matters: ClipToTop decides which side of an edge is inside from the
    // direction in which the polygon runs. PushClipRect uses the same order.
    const float corners[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    std::memcpy(m_pool, corners, sizeof corners);
    m_poolUsed = 4;
    base.polyStart = 0;
    base.polyCount = 4;
    m_clipDepth = 0;
    m_depth = 1;
    m_refusedTransforms = m_refusedClips = 0;
}

void YCanvas::CopyTransformEntry(YTransformEntry* destination, const YTransformEntry* source)
{
    *destination = *source;
}

const float* YCanvas::ClipPolygon(int32_t* count) const
{
    const YTransformEntry& t = m_transforms[m_depth - 1];
    *count = t.polyCount;
    return m_pool + 2 * t.polyStart;
}

int32_t YCanvas::PushMatrix(const float* matrix)
{
    const YTransformEntry& top = m_transforms[m_depth - 1];
    // Once a push is refused, all later ones are refused as well until their pops have been
    // counted off. Otherwise a pop meant for a refused push would remove a level that exists.
    if (m_refusedTransforms > 0 || m_depth >= kMaxTransforms || m_poolUsed + top.polyCount > kClipPoolSize) {
        ++m_refusedTransforms;
        return 0;
    }
    YTransformEntry& next = m_transforms[m_depth];
    CopyTransformEntry(&next, &top);
    Multiply4x4(next.matrix, top.matrix, matrix);
    float inv[16];
    next.polyStart = m_poolUsed;
    // A matrix that cannot be inverted leaves the level with an empty polygon, and ClipToTop then
    // returns 0 for any primitive.
    next.polyCount = 0;
    if (InvertMatrix4x4(inv, matrix) != 0.0f) {
        // The top's polygon carried into the new level's coordinates.
        const float* src = m_pool + 2 * top.polyStart;
        float* dst = m_pool + 2 * m_poolUsed;
        for (int32_t i = 0; i < top.polyCount; ++i) {
            const float x = src[2 * i], y = src[2 * i + 1];
            // The inverse carries the parent's clip into local coordinates: under a shift of 100
            // to the right, a clip edge at 640 becomes 540.
            dst[2 * i] = inv[0] * x + inv[1] * y + inv[3];
            dst[2 * i + 1] = inv[4] * x + inv[5] * y + inv[7];
        }
        next.polyCount = top.polyCount;
        m_poolUsed += top.polyCount;
    }
    ++m_depth;
    // The renderer still has the old matrix; the next SendTransform loads the new one.
    m_transformSent = 0;
    return 1;
}

int32_t YCanvas::PushTransform(float x, float y, float angle, float scaleX, float scaleY, float alphaFactor)
{
    float m[16];
    MakeTransformMatrix(m, x, y, angle, scaleX, scaleY);
    // A refused push still returns 1, but the colour is left alone because Top() is still the
    // caller's level. The matching PopTransform is needed either way.
    if (!PushMatrix(m))
        return 1;
    // Mirroring along one axis reverses the direction of the polygon, which would swap inside and
    // outside in ClipToTop. Two negative scales cancel out.
    if (scaleX * scaleY < 0.0f)
        ReverseClipPolygon();
    Top().colour[3] *= alphaFactor;
    return 1;
}

int32_t YCanvas::SetTransformColor(float x, float y, float angle, float scaleX, float scaleY, float red, float green,
                                   float blue, float alpha, float spacingOffset, float secondOffset)
{
    float m[16];
    MakeTransformMatrix(m, x, y, angle, scaleX, scaleY);
    if (!PushMatrix(m))
        return 1;
    if (scaleX * scaleY < 0.0f)
        ReverseClipPolygon();
    YTransformEntry& t = Top();
    t.colour[0] *= red;
    t.colour[1] *= green;
    t.colour[2] *= blue;
    t.colour[3] *= alpha;
    // Adds to the offsets copied from the parent level, so nested levels accumulate them while
    // colours multiply.
    t.spacingOffset += spacingOffset;
    t.secondOffset += secondOffset;
    return 1;
}

int32_t YCanvas::PopTransform()
{
    if (m_refusedTransforms > 0) {
        --m_refusedTransforms;
        return 1;
    }
    // The base level made by SetTarget is never popped.
    if (m_depth <= 1)
        return 1;
    // Releases the pool from this level's polygon onwards, which works because later levels store
    // theirs after earlier ones.
    m_poolUsed = m_transforms[m_depth - 1].polyStart;
    --m_depth;
    m_transformSent = 0;
    return 1;
}

void YCanvas::SendTransform()
{
    // Loading is deferred until something is drawn, so several pushes and pops in a row cost one
    // matrix load.
    if (m_mode != kModeRenderer || m_transformSent)
        return;
    m_transformSent = 1;
    m_renderer->LoadMatrix(Top().matrix);
}

void YCanvas::ReverseClipPolygon()
{
    const YTransformEntry& t = Top();
    float* p = m_pool + 2 * t.polyStart;
    for (int32_t i = 0, j = t.polyCount - 1; i < j; ++i, --j) {
        std::swap(p[2 * i], p[2 * j]);
        std::swap(p[2 * i + 1], p[2 * j + 1]);
    }
}

// Cuts the polygon by one clip edge after another. Each vertex has stride floats, x and y first,
// and the others are interpolated along. The result is left in m_clipOut until the next call; 0
// means nothing remains.
int32_t YCanvas::ClipToTop(const float* points, int32_t n, int32_t stride)
{
    int32_t m;
    const float* clip = ClipPolygon(&m);
    if (m < 3 || n < 1)
        return 0;
    const size_t st = size_t(stride);
    // A convex polygon gains at most one vertex per clip edge; the buffers
    // grow when a caller's polygon is not convex.
    const size_t cap = size_t(n + m + 1) * st;
    if (m_clipIn.size() < cap)
        m_clipIn.resize(cap);
    if (m_clipOut.size() < cap)
        m_clipOut.resize(cap);
    // The input starts in the output buffer because every round begins by swapping the two.
    std::copy(points, points + size_t(n) * st, m_clipOut.begin());
    int32_t count = n;
    for (int32_t j = 0; j < m; ++j) {
        const float* P = clip + 2 * ((j + m - 1) % m);
        const float* Q = clip + 2 * j;
        const float nx = P[1] - Q[1], ny = Q[0] - P[0];
        // The 0.01 keeps points lying on the edge. For the edge from (0, 0) to (0, 10), nx is -10:
        // x = 5 gives -50.01 and stays, x = -1 gives 9.99 and is cut.
        const float d = nx * P[0] + ny * P[1] + 0.01f;
        m_clipIn.swap(m_clipOut);
        // Each vertex can emit itself and one crossing, so twice the count is enough for any
        // shape.
        if (m_clipOut.size() < size_t(2 * count + 1) * st)
            m_clipOut.resize(size_t(2 * count + 1) * st);
        int32_t out = 0;
        for (int32_t i = 0; i < count; ++i) {
            const float* S = &m_clipIn[size_t((i + count - 1) % count) * st];
            const float* E = &m_clipIn[size_t(i) * st];
            const float vS = nx * S[0] + ny * S[1] - d;
            const float vE = nx * E[0] + ny * E[1] - d;
            if (vS <= 0.0f)
                std::copy(S, S + stride, &m_clipOut[size_t(out++) * st]);
            if (vS * vE < 0.0f) {
                // The fraction of the way from S to E at which the edge is crossed: values -3 and
                // 1 give 0.75.
                const float t = vS / (vS - vE);
                float* o = &m_clipOut[size_t(out++) * st];
                for (int32_t k = 0; k < stride; ++k)
                    o[k] = S[k] + (E[k] - S[k]) * t;
            }
        }
        if (out == 0)
            return 0;
        count = out;
    }
    return count;
}

void YCanvas::PushClipRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t intersect)
{
    YTransformEntry& top = Top();
    // The pool must have room for the rectangle's 4 corners plus one vertex for each edge of the
    // current polygon. Refusals are counted as in PushMatrix.
    if (m_refusedClips > 0 || m_clipDepth >= kMaxClipRects || !m_target ||
        m_poolUsed + 4 + top.polyCount > kClipPoolSize) {
        ++m_refusedClips;
        return;
    }
    YClipRectEntry& e = m_clipRects[m_clipDepth++];
    e.clip[0] = m_target->clipX0;
    e.clip[1] = m_target->clipY0;
    e.clip[2] = m_target->clipX1;
    e.clip[3] = m_target->clipY1;
    e.polyStart = top.polyStart;
    e.polyCount = top.polyCount;
    // intersect affects only the surface's rectangle; the polygon below is cut by the current one
    // whatever its value.
    if (intersect) {
        m_target->clipX0 = std::max(x0, e.clip[0]);
        m_target->clipY0 = std::max(y0, e.clip[1]);
        m_target->clipX1 = std::min(x1, e.clip[2]);
        m_target->clipY1 = std::min(y1, e.clip[3]);
    } else {
        m_target->clipX0 = x0;
        m_target->clipY0 = y0;
        m_target->clipX1 = x1;
        m_target->clipY1 = y1;
    }
    const float corners[8] = {float(x0), float(y0), float(x0), float(y1), float(x1), float(y1), float(x1), float(y0)};
    int32_t count = 4;
    const float* result = corners;
    if (e.polyCount > 0) {
        count = ClipToTop(corners, 4, 2);
        // Fetched after the call, since ClipToTop swaps and may resize its buffers.
        result = m_clipOut.data();
    }
    std::copy(result, result + 2 * count, m_pool + 2 * m_poolUsed);
    // The old polygon stays in the pool below the new one, so the pop can restore it by index
    // alone.
    top.polyStart = m_poolUsed;
    top.polyCount = count;
    m_poolUsed += count;
}

void YCanvas::PopClipRect()
{
    if (m_refusedClips > 0) {
        --m_refusedClips;
        return;
    }
    if (m_clipDepth <= 0)
        return;
    const YClipRectEntry& e = m_clipRects[--m_clipDepth];
    if (m_target) {
        m_target->clipX0 = e.clip[0];
        m_target->clipY0 = e.clip[1];
        m_target->clipX1 = e.clip[2];
        m_target->clipY1 = e.clip[3];
    }
    // The saved polygon goes to the current top level, so a clip has to be popped at the transform
    // level that pushed it.
    YTransformEntry& top = Top();
    top.polyStart = e.polyStart;
    top.polyCount = e.polyCount;
    m_poolUsed = e.polyStart + e.polyCount;
}
