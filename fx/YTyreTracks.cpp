/*
 * Keeps a ribbon of vertex pairs for each wheel strip and queues its visible pieces with a
 * distance fade. LoadTextures deletes the strips, so AddStrip has to follow it; AddMark then
 * opens, extends or closes the newest segment, and Draw turns the stored base alphas into drawn
 * ones for one view. A strip's segments lie back to back in its vertex arrays, oldest first, and
 * only the last can be open (state 0). New pairs are therefore appended at the strip's
 * vertexCount, and removing a segment closes the gap at once.
 */
#include "fx/YTyreTracks.h"

#include <cmath>
#include <cstring>

#include "core/YConfigKey.h"
#include "core/YMath.h"
#include "core/YVec3.h"
#include "fx/YTerrainMaterials.h"
#include "render/YRend.h"
#include "render/YTextureManager.h"
#include "scene/YSceneHost.h"
#include "scene/YView.h"
#include "scene/YViewCull.h"

namespace {

constexpr YIntKey kTracksActive{"tracks", "active", 1, 0, 1, "skid marks behind the wheels"};
constexpr float kFadeRange2 = 5625.0f;  // 75 units squared

void CopyPair(float* dst, const float src[2][3]) { std::memcpy(dst, src, 6 * sizeof(float)); }

}  // namespace

YTyreTracks::YTyreTracks(YSceneHost* host, const YTerrainMaterials* materials) : m_host(host), m_materials(materials)
{
    m_strips.reserve(10);
    for (YMaterialDesc& d : m_desc)
        d.Init();
}

YTyreTracks::~YTyreTracks() = default;

void YTyreTracks::ReadSettings()
{
    // Without a host or a configuration the key's own default of 1 applies, so marks are on.
    YConfig* c = m_host ? m_host->Config() : nullptr;
    m_active = (c ? Read(*c, kTracksActive) : kTracksActive.def) != 0;
}

void YTyreTracks::LoadTextures(int32_t budget)
{
    YTextureManager* textures = m_host ? m_host->Textures() : nullptr;
    YRend* rend = m_host ? m_host->Renderer() : nullptr;
    if (textures) {
        std::snprintf(textures->groupName, sizeof textures->groupName, "%s", "Track");
        textures->BeginBatch();
    }
    for (int i = 0; i < 2; ++i) {
        YMaterialDesc& d = m_desc[i];
        // Init comes first so that a repeated load does not build on the values of the previous
        // one.
        d.Init();
        std::snprintf(d.textureName, sizeof d.textureName, "%s", "track");
        d.texture = textures ? textures->Request("track", 0, 129) : 0;
        d.texture2 = 0;
        d.kind = 3;
        if (rend)
            m_materialIndex[i] = rend->FindOrAddMaterial(d);
    }
    m_textureRequest = m_desc[0].texture;
    if (textures)
        textures->EndBatch(1);
    // Strip indices handed out earlier become invalid here; StripAt answers null for them until
    // new strips are added.
    m_strips.clear();
    m_budget = budget;
    m_totalSegments = 0;
}

// The colour format is fixed here from the renderer settings and kept for the strip's life;
// AddPoint and Draw follow the strip's flag, not the current setting.
int32_t YTyreTracks::AddStrip(int32_t trackType, float a, float b)
{
    auto s = std::make_unique<Strip>();
    s->floatColours = m_host && m_host->RendSettings().floatColor != 0;
    s->trackType = trackType;
    // The ribbon is wider than the wheel by a sixth of its width on each side: edges at -3 and 3
    // give w = 1 and offsets -4 and 4.
    const float w = (b - a) * 8.0f / 48.0f;
    s->leftOffset = a - w;
    s->rightOffset = b + w;
    m_strips.push_back(std::move(s));
    return StripCount() - 1;
}

// The strips themselves stay, with their offsets, track type and colour format, so the wheels'
// strip indices remain valid.
void YTyreTracks::Clear()
{
    for (auto& s : m_strips) {
        s->state = 1;
        std::memset(s->lastPosition, 0, sizeof s->lastPosition);
        s->ground = YTrackGround{};
        s->segmentCount = 0;
        s->vertexCount = 0;
        s->pending = false;
    }
    m_totalSegments = 0;
}

// Works out the mark's strength from the skid and the ground material, then either lays a point
// (1) or ends the open mark (2). An inactive object or an unknown strip index changes nothing.
void YTyreTracks::AddMark(int32_t index, const YTrackGround& ground, float skid, bool breakMark, const float point[3],
                          const float side[3])
{
    Strip* s = StripAt(index);
    if (!m_active || !s)
        return;
    // The mask leaves 0 to 31, and the clamp turns 26 to 31 into the last material, 25.
    const int mi = YTerrainMaterials::ClampIndex(ground.material & 0x1F);
    // Indexed directly by the parameter ids. Without a material table it stays zero, so the amount
    // is 0 and the call can only close a mark.
    float t[kTerrTrackScale + 1] = {};
    if (m_materials) {
        const YTerrainMaterial& m = m_materials->Material(mi);
        for (int k = kTerrTrackColorR; k <= kTerrTrackScale; ++k)
            t[k] = m.values[k];
    }
    // 1.
    if (!breakMark) {
        float amount = std::fmin(t[kTerrTrackScale] * skid + t[kTerrTrackDef], t[kTerrTrackMax]);
        amount = Clamp01(amount);
        // Vertices come in pairs, so a segment of 82 still has room and grows to 84. The next call
        // then finds no room, lays nothing and closes the segment; the call after that can open a
        // new one.
        const bool room =
            s->state == 1 || (s->segmentCount > 0 && s->segments[s->segmentCount - 1].vertexCount < kSegmentVertices);
        if (amount > 0.02f && room) {
            const float colour[3] = {t[kTerrTrackColorR], t[kTerrTrackColorG], t[kTerrTrackColorB]};
            if (s->state == 1) {
                if (!AddSegment(*s))
                    return;
                s->state = 0;
                s->smoothed = 0.0f;
                s->alpha = 0;
                std::memcpy(s->colour, colour, sizeof colour);
            } else {
                // Averaging with the previous value lets the strength rise gradually: a steady
                // amount of 0.8 gives 0, 0.4, 0.6, 0.7 on successive calls, and 0.4 becomes a byte
                // alpha of 102.
                s->smoothed = (amount + s->smoothed) * 0.5f;
                const long a = std::lround(s->smoothed * 255.0f);
                s->alpha = static_cast<int32_t>(a < 0 ? 0 : (a > 255 ? 255 : a));
                for (int k = 0; k < 3; ++k)
                    s->colour[k] = (s->colour[k] + colour[k]) * 0.5f;
            }
            PackColor3f(s->colour, s->packed);
            s->packed[3] = 255;
            AddPoint(*s, ground, point, side);
            return;
        }
    }
    // 2.
    if (s->state == 0 && s->segmentCount > 0) {
        Segment& g = s->segments[s->segmentCount - 1];
        // A single pair spans no area, so the segment is dropped instead of being kept as an empty
        // mark.
        if (g.vertexCount < 4) {
            RemoveSegment(*s, s->segmentCount - 1);
        } else {
            // The last pair becomes transparent, so the mark fades out at its end as it fades in
            // at its start.
            for (int32_t v = g.firstVertex + g.vertexCount - 2; v < g.firstVertex + g.vertexCount; ++v) {
                s->floatAlphas[v] = 0.0f;
                s->byteAlphas[v] = 0;
            }
        }
    }
    s->state = 1;
}

// Puts back the position of a last pair that AddPoint had moved along with the wheel. The pair is
// found through the last segment, so this still works after an eviction has shifted the vertices.
// If a new segment without vertices has been opened meanwhile, only the flag is cleared.
void YTyreTracks::WriteBackPending(Strip& s)
{
    if (!s.pending)
        return;
    if (s.segmentCount > 0) {
        const Segment& g = s.segments[s.segmentCount - 1];
        if (g.vertexCount >= 2)
            CopyPair(&s.positions[size_t(g.firstVertex + g.vertexCount - 2) * 3], s.saved);
    }
    s.pending = false;
}

// Extends the open segment. A point far enough from the last fixed one adds a pair; a nearer one
// only drags the last pair along, so the ribbon reaches the wheel without using up vertices.
void YTyreTracks::AddPoint(Strip& s, const YTrackGround& ground, const float pointIn[3], const float side[3])
{
    // 1.
    if (s.state == 1 || s.segmentCount == 0) {
        // With no open segment there is no ribbon to extend.
        WriteBackPending(s);
        return;
    }
    // 2.
    if (ground.lastWord >= 0)
        s.ground = ground;
    // 3.
    Segment* g = &s.segments[s.segmentCount - 1];
    bool add = true;
    if (g->vertexCount >= 2) {
        const float dx = s.lastPosition[0] - pointIn[0], dy = s.lastPosition[1] - pointIn[1],
                    dz = s.lastPosition[2] - pointIn[2];
        // A squared distance, so pairs are laid about 1.41 units apart or more. The first pair of
        // a segment skips this test.
        if (dx * dx + dy * dy + dz * dz < 2.0f)
            add = false;
    }
    if (add && s.vertexCount + 2 > kMaxVertices) {
        EvictOldest(s);
        if (s.segmentCount == 0 || s.vertexCount + 2 > kMaxVertices)
            return;
        // Eviction moves the later segments down one slot, so the old pointer would name the wrong
        // one.
        g = &s.segments[s.segmentCount - 1];
    }
    // 4. Onto the ground plane, 0.02 above it.
    const float* n = s.ground.normal;
    float p[3] = {pointIn[0], pointIn[1], pointIn[2]};
    // The height above the lifted plane, for a unit normal. With normal (0, 1, 0), d = 5 and a
    // point at y = 5.3, h is 0.28 and the point lands at 5.02.
    const float h = n[0] * p[0] + n[1] * p[1] + n[2] * p[2] - s.ground.d - 0.02f;
    for (int k = 0; k < 3; ++k)
        p[k] -= h * n[k];
    // 5.
    int32_t i;
    if (add) {
        // Must run before the new pair is counted, because it restores whichever pair is last in
        // the segment.
        WriteBackPending(s);
        std::memcpy(s.lastPosition, p, sizeof p);
        if (g->vertexCount == 0)
            g->box.Reset(1e10f);
        g->box.Extend(p);
        i = s.vertexCount;
    } else {
        i = s.vertexCount - 2;
        // Only the first move saves the pair; saving again on later moves would replace the laid
        // position with a dragged one.
        if (!s.pending) {
            std::memcpy(s.saved, &s.positions[size_t(i) * 3], sizeof s.saved);
            s.pending = true;
        }
    }
    // 6. The pair's edges.
    float L[3], R[3];
    // The first pair has no predecessor to give a direction, so it is laid along the wheel's side
    // axis; later pairs lie across the line from the previous pair's midpoint.
    const bool firstPair = i == g->firstVertex;
    if (firstPair) {
        for (int k = 0; k < 3; ++k) {
            L[k] = p[k] + s.leftOffset * side[k];
            R[k] = p[k] + s.rightOffset * side[k];
        }
    } else {
        const float* a = &s.positions[size_t(i - 2) * 3];
        const float m0[3] = {(a[0] + a[3]) * 0.5f, (a[1] + a[4]) * 0.5f, (a[2] + a[5]) * 0.5f};
        const float e[3] = {p[0] - m0[0], p[1] - m0[1], p[2] - m0[2]};
        float sh[3];
        yvec3::Cross(e, n, sh);
        yvec3::NormalizeByReciprocal(sh);
        // w is 0 when the ribbon's side vector agrees with the wheel's and 1 when it is opposite,
        // as in reverse travel. Offsets -1 and 3 become -3 and 1 at w = 1, which covers the same
        // ground, and -2 and 2 at w = 0.5. The width stays 4 throughout.
        const float w = 0.5f - yvec3::Dot(sh, side) * 0.5f;
        const float sum = s.leftOffset + s.rightOffset;
        const float left = s.leftOffset - sum * w, right = s.rightOffset - sum * w;
        for (int k = 0; k < 3; ++k) {
            L[k] = p[k] + left * sh[k];
            R[k] = p[k] + right * sh[k];
        }
    }
    std::memcpy(&s.positions[size_t(i) * 3], L, sizeof L);
    std::memcpy(&s.positions[size_t(i + 1) * 3], R, sizeof R);
    // 7.
    const float k = static_cast<float>(g->vertexCount / 2);
    s.uvs[size_t(i) * 2] = 0.0f;
    s.uvs[size_t(i) * 2 + 1] = k;
    s.uvs[size_t(i + 1) * 2] = 1.0f;
    s.uvs[size_t(i + 1) * 2 + 1] = k;
    // 8. The first pair of a segment is transparent: marks fade in.
    for (int32_t v = i; v < i + 2; ++v) {
        if (s.floatColours) {
            float* c = &s.floatColors[size_t(v) * 4];
            c[0] = s.colour[0];
            c[1] = s.colour[1];
            c[2] = s.colour[2];
            c[3] = 1.0f;
            // The base alpha is kept apart from the colour, so Draw can apply a new fade for each
            // view without compounding earlier ones.
            s.floatAlphas[v] = firstPair ? 0.0f : s.smoothed;
        } else {
            std::memcpy(&s.byteColors[size_t(v) * 4], s.packed, 4);
            s.byteAlphas[v] = firstPair ? 0 : static_cast<uint8_t>(s.alpha);
        }
    }
    // 9.
    g->time = m_host ? m_host->AppClock() : 0.0f;
    if (add) {
        g->vertexCount += 2;
        s.vertexCount += 2;
    }
}

// Makes room within the strip, then within the overall budget, and appends an empty segment.
// AddMark calls it while the strip is still closed, so any of the strip's own segments may be
// given up.
YTyreTracks::Segment* YTyreTracks::AddSegment(Strip& s)
{
    if (s.segmentCount >= kMaxSegments)
        EvictOldest(s);
    if (s.segmentCount >= kMaxSegments)
        return nullptr;
    ++m_totalSegments;
    // The new segment is already counted: with a budget of 10 and 9 in place the total reaches 10,
    // one is removed and it returns to 9. The first closed segment in strip order goes; if all are
    // open, none is removed and the total exceeds the budget.
    if (m_totalSegments >= m_budget) {
        bool done = false;
        for (auto& o : m_strips) {
            const int32_t open = o->state == 0 ? o->segmentCount - 1 : -1;
            for (int32_t j = 0; j < o->segmentCount && !done; ++j) {
                if (j == open)
                    continue;
                RemoveSegment(*o, j);
                done = true;
            }
            if (done)
                break;
        }
    }
    Segment& g = s.segments[s.segmentCount++];
    g = Segment{};
    g.box.Reset(1e10f);
    // Read only after the removals above, which may have shortened this very strip.
    g.firstVertex = s.vertexCount;
    return &g;
}

// Removes the closed segment with the smallest product of time and weight; the open one is never a
// candidate. On a tie the lower index wins, which is the segment laid earlier.
void YTyreTracks::EvictOldest(Strip& s)
{
    const int32_t closed = s.state == 0 ? s.segmentCount - 1 : s.segmentCount;
    if (closed <= 0)
        return;
    int32_t best = 0;
    for (int32_t j = 1; j < closed; ++j)
        if (s.segments[j].time * s.segments[j].weight < s.segments[best].time * s.segments[best].weight)
            best = j;
    RemoveSegment(s, best);
}

// Removing the middle one of segments with 10, 20 and 30 vertices moves vertices 30 to 59 down to
// 10 and changes the third segment's firstVertex from 30 to 10. Every per-vertex array has to
// shift by the same amount, and the ranges may overlap, hence memmove.
void YTyreTracks::RemoveSegment(Strip& s, int32_t index)
{
    if (index < 0 || index >= s.segmentCount)
        return;
    const int32_t first = s.segments[index].firstVertex;
    const int32_t n = s.segments[index].vertexCount;
    const int32_t end = first + n;
    const int32_t rest = s.vertexCount - end;
    if (rest > 0 && n > 0) {
        std::memmove(&s.positions[size_t(first) * 3], &s.positions[size_t(end) * 3], size_t(rest) * 12);
        std::memmove(&s.uvs[size_t(first) * 2], &s.uvs[size_t(end) * 2], size_t(rest) * 8);
        std::memmove(&s.floatColors[size_t(first) * 4], &s.floatColors[size_t(end) * 4], size_t(rest) * 16);
        std::memmove(&s.byteColors[size_t(first) * 4], &s.byteColors[size_t(end) * 4], size_t(rest) * 4);
        std::memmove(&s.floatAlphas[first], &s.floatAlphas[end], size_t(rest) * 4);
        std::memmove(&s.byteAlphas[first], &s.byteAlphas[end], size_t(rest));
    }
    for (int32_t j = index + 1; j < s.segmentCount; ++j) {
        s.segments[j - 1] = s.segments[j];
        s.segments[j - 1].firstVertex -= n;
    }
    --s.segmentCount;
    s.vertexCount -= n;
    --m_totalSegments;
}

void YTyreTracks::Draw(YView* view)
{
    if (!m_active || !view)
        return;
    YRend* rend = m_host ? m_host->Renderer() : nullptr;
    const float* c = view->position;
    const auto fade = [c](const float* v) {
        const float dx = v[0] - c[0], dy = v[1] - c[1], dz = v[2] - c[2];
        // 1 at the camera, 0.75 at 37.5 units, 0 at 75 and negative beyond; the clamping is left
        // to the users of the value.
        return (kFadeRange2 - (dx * dx + dy * dy + dz * dz)) / kFadeRange2;
    };
    const auto toByte = [](float f) {
        const long h = std::lround(f * 256.0f);
        return static_cast<int32_t>(h < 0 ? 0 : (h > 255 ? 255 : h));
    };
    for (auto& sp : m_strips) {
        Strip& s = *sp;
        for (int32_t j = 0; j < s.segmentCount; ++j) {
            Segment& g = s.segments[j];
            g.visible = CullBoxInView(*view, g.box);
            if (g.visible == kBoxHidden || g.vertexCount <= 0)
                continue;
            // 1. The fade in runs of 10 vertices.
            const int32_t first = g.firstVertex, end = g.firstVertex + g.vertexCount;
            float a = fade(&s.positions[size_t(first) * 3]);
            float largest = 0.0f;
            int32_t largestH = 0;
            int32_t ha = toByte(a);
            // The distance is measured only at the segment's first vertex and at the last of each
            // run; the vertices between are interpolated, and each run starts from the value the
            // previous one ended with.
            for (int32_t run = first; run < end; run += 10) {
                const int32_t last = std::min(run + 10, end) - 1;
                const float b = fade(&s.positions[size_t(last) * 3]);
                if (s.floatColours) {
                    for (int32_t v = run, k = 0; v <= last; ++v, ++k) {
                        const float f = Clamp01(a + float(k) * (b - a) / 9.0f);
                        largest = std::max(largest, f);
                        s.floatColors[size_t(v) * 4 + 3] = s.floatAlphas[v] * f;
                    }
                } else {
                    const int32_t hb = toByte(b);
                    // 7281 / 65536 is close to 1/9, the nine steps between ten vertices. From 255
                    // to 192 the difference of -63 gives a step of -7.
                    const int32_t step = ((hb - ha) * 7281) >> 16;
                    int32_t h = ha;
                    for (int32_t v = run; v <= last; ++v, h += step) {
                        const int32_t hc = h < 0 ? 0 : (h > 255 ? 255 : h);
                        largestH = std::max(largestH, hc);
                        s.byteColors[size_t(v) * 4 + 3] = static_cast<uint8_t>((s.byteAlphas[v] * hc) >> 8);
                    }
                    ha = hb;
                }
                a = b;
            }
            // Judged by the distance fade alone, not by the mark's own strength.
            if (s.floatColours ? largest < 0.005f : largestH == 0) {
                g.visible = kBoxHidden;
                continue;
            }
            // 2.
            if (rend) {
                // The entry points into the strip's own arrays, including the alphas just written,
                // so they must stay unchanged until the queue has been read.
                YArrayDraw& d = rend->ArrayDraws().At(rend->ArrayDraws().Add());
                d.type = s.trackType;
                d.vertexCount = g.vertexCount;
                d.positions = &s.positions[size_t(first) * 3];
                d.uvs = &s.uvs[size_t(first) * 2];
                d.colors = s.floatColours ? static_cast<const void*>(&s.floatColors[size_t(first) * 4])
                                          : static_cast<const void*>(&s.byteColors[size_t(first) * 4]);
                d.visible = g.visible;
            }
        }
    }
}
