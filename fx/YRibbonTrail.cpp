/*
 * Keeps a short history of a node's world positions and turns it into a camera-facing triangle
 * strip. Init prepares the material, UpdateStrip adds, moves and expires points, and Draw turns
 * the surviving points into vertices, coordinates and colours for the renderer. The two share the
 * points array, newest first, of which the first pointCount entries are live. The buffers follow
 * params.maxPoints: UpdateStrip and Draw compare it with the array size and rebuild on a
 * difference, so a creator may change it at any time at the cost of the current trail.
 */
#include "fx/YRibbonTrail.h"

#include <cmath>
#include <cstring>

#include "core/YFileStream.h"
#include "core/YVec3.h"
#include "fx/YFxGeometry.h"
#include "render/YRend.h"
#include "render/YRendTypes.h"
#include "scene/YByteIO.h"
#include "scene/YNodeAttachment.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

uint8_t ColorByte(float v)
{
    const long n = std::lround(v * 255.0f);
    return static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
}

}  // namespace

YRibbonTrail::YRibbonTrail(YSceneHost* ownerHost) : YStripEffect(ownerHost) { material.Init(); }

// Leaves the buffers alone. If they were built for another maximum than the default 20, the next
// UpdateStrip or Draw rebuilds them.
void YRibbonTrail::InitParams()
{
    params = Params();
    head[0] = head[1] = head[2] = 0.0f;
    emitFactor = 1.0f;
    pointCount = 0;
}

// The copy takes the parameters and the head position but no points, so it starts with an empty
// trail. The parameters must be copied before BuildStrip, which sizes the buffers from them. The
// texture and material index are not copied; Init sets them.
YObject* YRibbonTrail::Clone() const
{
    auto* e = new YRibbonTrail(owner);
    e->params = params;
    e->BuildStrip();
    std::memcpy(e->head, head, sizeof head);
    e->box.Reset(1e10f);
    e->box.Extend(head);
    return e;
}

int YRibbonTrail::Load(YFileStream& s)
{
    uint8_t b[kBlockBytes];
    if (!LoadChunkBlock(*this, s, b))
        return 0;
    YByteReader r(b, sizeof b);
    // Filled separately so that a refused point count leaves the current parameters untouched. The
    // reads must keep this order, which is the layout of the block.
    Params p;
    p.headWidth = r.F32();
    p.tailWidth = r.F32();
    p.reserved2 = r.F32();
    p.reserved3 = r.U32();
    for (float& f : p.headColor)
        f = r.F32();
    for (float& f : p.tailColor)
        f = r.F32();
    p.maxPoints = r.I32();
    ReadBlockName(r, p.texture, sizeof p.texture);
    p.lifetime = r.F32();
    if (p.maxPoints < kMinPoints || p.maxPoints > kMaxPoints)
        return 0;
    params = p;
    if (s.IsReading()) {
        BuildStrip();
        box.Extend(head);
        if (node)
            RefreshNodeBounds();
    }
    return 1;
}

void YRibbonTrail::BuildStrip()
{
    int32_t m = params.maxPoints;
    m = m < kMinPoints ? kMinPoints : (m > kMaxPoints ? kMaxPoints : m);
    params.maxPoints = m;
    points.assign(static_cast<size_t>(m), Point());
    pointCount = 0;
    // Two vertices per point, one for each edge of the ribbon. At the limit of 1000 points this is
    // 2000.
    const size_t v = static_cast<size_t>(2 * m);
    positions.assign(v * 3, 0.0f);
    drawn.assign(v * 3, 0.0f);
    uvs.assign(v * 2, 0.0f);
    // The across-the-ribbon coordinate is 0 on even vertices and 1 on odd ones and never changes
    // afterwards. Draw fills in the lengthwise one.
    for (size_t i = 0; i < v; i += 2)
        uvs[2 * (i + 1)] = 1.0f;
    // The indices just count upwards, so Draw can show a shorter trail by lowering the counts,
    // without touching this array.
    indices.resize(v + 2);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint16_t>(i);
    strip = YRangeRecord{0, 1, static_cast<uint16_t>(v), 0, 0, 0};
    primitive = YPrimGroup{};
    primitive.type = 3;
    primitive.indexCount = static_cast<uint16_t>(v);
}

int YRibbonTrail::Init(YSceneNode* n)
{
    node = n;
    // An empty name falls back to "ribbon". Name, texture and kind must be set before the material
    // index is looked up, since the lookup takes the whole description.
    fxgeo::CopyName(material.textureName, sizeof material.textureName, params.texture[0] ? params.texture : "ribbon");
    material.texture = fxgeo::RequestTexture(owner, material.textureName, 143);
    material.texture2 = 0;
    material.kind = 25;
    materialIndex = fxgeo::MaterialIndex(owner, material);
    if (n)
        std::memcpy(head, n->WorldPosition(), sizeof head);
    return 1;
}

void YRibbonTrail::Update(YView* view, YSceneNode* n)
{
    if (emitFactor > kEmitThreshold)
        UpdateStrip(view, n);
}

// Copies the effect's box to the node as centre and extent and marks it valid. It uses node
// unchecked, so callers test it first.
void YRibbonTrail::RefreshNodeBounds()
{
    BoxToCenterExtent(box.min, box.max, node->box, node->box + 3);
    node->flags |= YSceneNode::kBoxValid;
}

void YRibbonTrail::UpdateStrip(YView*, YSceneNode*)
{
    // 1.
    if (uvs.empty() || points.size() != static_cast<size_t>(params.maxPoints))
        BuildStrip();
    // Read after the possible rebuild, because BuildStrip clamps params.maxPoints.
    const int32_t maximum = params.maxPoints;
    // 2.
    if (node) {
        std::memcpy(head, node->WorldPosition(), sizeof head);
        const float w = params.headWidth;
        box.Extend(head[0] - w, head[1] - w, head[2] - w);
        box.Extend(head[0] + w, head[1] + w, head[2] + w);
        RefreshNodeBounds();
    }
    // 3. Ageing from the oldest; times ahead of the clock (a reset game
    // time) are pulled back to it.
    const float t = owner ? owner->GameTime() : 0.0f;
    // Points are ordered by age, so the loop can stop at the first one still alive. With a
    // lifetime of 1 and a clock of 10, a point from 8.9 is dropped and one from 9.2 ends the loop.
    while (pointCount > 0) {
        Point& oldest = points[static_cast<size_t>(pointCount - 1)];
        if (oldest.time > t)
            oldest.time = t;
        if (t - oldest.time < params.lifetime)
            break;
        --pointCount;
    }
    // 4.
    if (pointCount > 0 && points[0].time > t)
        points[0].time = t;
    // 5.
    if (pointCount < 2 || (t - points[0].time) * static_cast<float>(maximum) > params.lifetime) {
        // A full array gives up its oldest point, which keeps the shift below inside the array.
        if (pointCount == maximum)
            --pointCount;
        // Runs from the old end so that no point is overwritten before it is moved. The lengths
        // move along and stay right, because points behind the newest no longer change position.
        for (int32_t i = pointCount; i > 0; --i)
            points[static_cast<size_t>(i)] = points[static_cast<size_t>(i - 1)];
        ++pointCount;
        points[0].time = t;
    }
    // 6.
    points[0].alpha = emitFactor;
    // Between emissions the newest point keeps its time but follows the node, so the ribbon stays
    // attached. It becomes fixed when the next point is put in front of it.
    std::memcpy(points[0].pos, head, sizeof head);
    // 7.
    if (pointCount > 1) {
        float d[3];
        for (int a = 0; a < 3; ++a)
            d[a] = points[0].pos[a] - points[1].pos[a];
        points[0].length = FastVectorLength(d);
    }
    // 8.
    box.Reset(1e10f);
    for (int32_t i = 0; i < pointCount; ++i)
        box.Extend(points[static_cast<size_t>(i)].pos);
    const float w = params.headWidth;
    for (int a = 0; a < 3; ++a) {
        box.min[a] -= w;
        box.max[a] += w;
    }
    if (node)
        RefreshNodeBounds();
}

int YRibbonTrail::Draw(YView* view, YSceneNode* n)
{
    // 1.
    if (!node)
        node = n;
    if (!n)
        return 1;
    // A creator that changed the maximum since the last build gets a new,
    // empty strip before any array is read.
    if (uvs.empty() || points.size() != static_cast<size_t>(params.maxPoints))
        BuildStrip();
    const int32_t maximum = params.maxPoints;
    const bool floatColor = owner && owner->RendSettings().floatColor != 0;
    // 2.
    auto* colors = static_cast<YMeshInstanceAttachment*>(n->FindAttachment(kAttachMeshInstance));
    // The attachment is made once and found again on later draws. Its arrays are sized on every
    // draw, so a changed maximum or colour format takes effect, and the array of the other format
    // is emptied.
    if (!colors) {
        colors = new YMeshInstanceAttachment();
        colors->vertexCount = static_cast<uint32_t>(2 * maximum);
        n->AppendAttachment(colors);
    }
    const size_t vertices = static_cast<size_t>(2 * maximum);
    if (floatColor) {
        colors->floatColors.resize(vertices * 4);
        colors->colors.clear();
    } else {
        colors->colors.resize(vertices * 4);
        colors->floatColors.clear();
    }
    colors->vertexCount = static_cast<uint32_t>(vertices);
    // 3.
    const int32_t count = pointCount;
    // A single point has no direction to build a ribbon from.
    if (count <= 1 || !view)
        return 1;
    // 4.
    float total = 0.0f;
    for (int32_t i = 0; i < count - 1; ++i)
        total += points[static_cast<size_t>(i)].length * points[static_cast<size_t>(i)].length;
    // The sum of squared lengths measures the trail. For segments of length 2 and 1 it is 5, and
    // the three points get "along" values of 1, 0.2 and 0. Below 0.1 the factor stays at 10, which
    // avoids dividing by almost zero; a trail that has not moved then takes the tail's width and
    // colour throughout.
    const float inv = total < 0.1f ? 10.0f : 1.0f / total;
    // 5., 6.
    float acc = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const Point& p = points[static_cast<size_t>(i)];
        const Point& q = points[static_cast<size_t>(i == 0 ? 1 : i - 1)];
        float dir[3], toCamera[3], side[3];
        for (int a = 0; a < 3; ++a) {
            // Both cases point from the newer to the older point. With mixed signs the head's two
            // vertices would swap sides and twist the strip.
            dir[a] = i == 0 ? q.pos[a] - p.pos[a] : p.pos[a] - q.pos[a];
            toCamera[a] = p.pos[a] - view->position[a];
        }
        // Perpendicular to both the line of sight and the trail, which turns the ribbon's flat
        // side to the camera.
        yvec3::Cross(toCamera, dir, side);
        yvec3::FastNormalize(side);
        const float along = (total - acc) * inv;
        const float u = along * along;
        // Blended by the square of "along", so the width leaves the head value faster than the
        // colour does. With the default widths, an "along" of 0.2 gives 0.04 * 0.5 + 0.96 * 1.0 =
        // 0.98. It is applied to both sides, so the ribbon is twice as wide as this.
        const float width = u * params.headWidth + (1.0f - u) * params.tailWidth;
        float* v0 = &positions[static_cast<size_t>(6 * i)];
        for (int a = 0; a < 3; ++a) {
            v0[a] = p.pos[a] - side[a] * width;
            v0[3 + a] = p.pos[a] + side[a] * width;
        }
        // Spread by point index, not by distance: three points get 1, 0.5 and 0. The count is at
        // least 2 here, so the divisor is not zero.
        const float v = 1.0f - static_cast<float>(i) / static_cast<float>(count - 1);
        uvs[static_cast<size_t>(4 * i + 1)] = v;
        uvs[static_cast<size_t>(4 * i + 3)] = v;

        const float f = along > 0.0f ? along : 0.0f;
        float c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = f * params.headColor[k] + (1.0f - f) * params.tailColor[k];
        // Uses the emit factor stored with the point, so a change of the factor travels down the
        // trail instead of affecting it all at once.
        c[3] *= p.alpha;
        for (int k = 0; k < 2; ++k) {
            const size_t vi = static_cast<size_t>(2 * i + k);
            if (floatColor) {
                for (int ch = 0; ch < 4; ++ch)
                    colors->floatColors[vi * 4 + ch] = c[ch];
            } else {
                // The byte format stores channels 0 and 2 swapped, while the float format keeps
                // their order.
                colors->colors[vi * 4 + 0] = ColorByte(c[2]);
                colors->colors[vi * 4 + 1] = ColorByte(c[1]);
                colors->colors[vi * 4 + 2] = ColorByte(c[0]);
                colors->colors[vi * 4 + 3] = ColorByte(c[3]);
            }
        }
        if (i < count - 1)
            acc += p.length * p.length;
    }
    // 7.
    strip.vertexCount = static_cast<uint16_t>(2 * count);
    primitive.indexCount = static_cast<uint16_t>(2 * count);
    YRend* rend = owner ? owner->Renderer() : nullptr;
    if (!rend)
        return 1;
    // Converted into a separate array, so the world-space positions stay as computed.
    fxgeo::ToViewSpace(*view, positions.data(), drawn.data(), 2 * count);
    YRendArrays arrays;
    arrays.colors = colors->ColorData();
    rend->QueueTriangles(1, &materialIndex, 1, &strip, &primitive, indices.data(), drawn.data(), uvs.data(), nullptr,
                         &arrays, 0, n->flags | YSceneNode::kBlended, n->opacity);
    return 1;
}
