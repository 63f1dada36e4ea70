/*
 * Turns the shadow casters queued for one view into textured triangles and a stream of runs for
 * the renderer to read. Casters are kept by header in reference-counted slots, and a generation
 * number makes slots from before a clearing invalid. BuildSphereTables has to run before Render
 * draws anything, and LoadTextures gives the casters the texture request without which they are
 * passed over. In each view BeginView empties the queue and the counts, QueueCaster collects
 * attachments, Render has the scene's receivers append triangles to the shared buffers, and
 * Shadows hands out pointers to the result.
 */
#include "scene/YShadowManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/YConfigKey.h"
#include "core/YLog.h"
#include "core/YMath.h"
#include "core/YMatrix34.h"
#include "core/YVec3.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodeOwner.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/YShadowScene.h"
#include "scene/YView.h"

namespace {

constexpr YIntKey kShadowActive{"shadow", "active", 1, 0, 1, "soft shadows under cars and objects"};

/// Row vector v times the rotation of m.
void Rotate(const float v[3], const float* m, float out[3])
{
    // The three sums are taken before out is written, so out may be the same array as v.
    const float x = v[0] * m[0] + v[1] * m[3] + v[2] * m[6];
    const float y = v[0] * m[1] + v[1] * m[4] + v[2] * m[7];
    const float z = v[0] * m[2] + v[1] * m[5] + v[2] * m[8];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

float ApplyPlane(const float p[4], const float x[3]) { return p[0] * x[0] + p[1] * x[1] + p[2] * x[2] + p[3]; }

}  // namespace

YShadowManager::YShadowManager(YSceneHost* host) : m_host(host), m_stream(kStreamEntries, 0)
{
    m_casters.reserve(10);
    m_queue.reserve(10);
}

YShadowManager::~YShadowManager()
{
    ClearCasters();
    FreeBuffers();
}

void YShadowManager::ReadSettings()
{
    YConfig* c = m_host ? m_host->Config() : nullptr;
    // Without a host or configuration the key's own default decides.
    m_on = c ? Read(*c, kShadowActive) != 0 : kShadowActive.def != 0;
}

void YShadowManager::Reset()
{
    ReadSettings();
    m_viewCounter = 0;
    m_casters.clear();
    m_casters.shrink_to_fit();
    // Attachments made earlier still hold slot numbers; the new generation turns their later
    // releases into no-ops, so they cannot take a reference from a caster that got the same slot.
    ++m_generation;
}

void YShadowManager::BuildSphereTables()
{
    for (int k = 0; k < kLevels; ++k) {
        YDirectionTable& pts = m_points[k];
        BuildGeodesicSphere(pts, k + 1);
        // The largest dot product of two different points is the cosine of the smallest angle
        // between neighbours. RenderCaster takes a direction as near only when it is closer than
        // that.
        float best = -2.0f;
        for (size_t i = 0; i < pts.size(); ++i)
            for (size_t j = i + 1; j < pts.size(); ++j)
                best = std::max(best, yvec3::Dot(pts[i].data(), pts[j].data()));
        m_spacing[k] = best;

        // Symmetry maps: the first earlier point that passes a test decides.
        for (int which = 0; which < 2; ++which) {
            // Each direction gets an image number and a mirror flag; opposite directions share one
            // image, and the second map also joins those mirrored in x. For points p, -p and an
            // unrelated r the map is {0, 0}, {0, 1}, {1, 0}, so two images serve three directions.
            std::vector<SymmetryEntry>& map = which ? m_mapB[k] : m_mapA[k];
            map.assign(pts.size(), SymmetryEntry{});
            int32_t next = 0;
            for (size_t i = 0; i < pts.size(); ++i) {
                const float* p = pts[i].data();
                const float m[3] = {-p[0], p[1], p[2]};
                bool found = false;
                for (size_t j = 0; j < i && !found; ++j) {
                    const float* q = pts[j].data();
                    if (yvec3::Dot(p, q) < -0.9995f) {
                        map[i] = {map[j].image, 1};
                        found = true;
                    } else if (which == 1 && yvec3::Dot(m, q) < -0.9995f) {
                        map[i] = {map[j].image, 0};
                        found = true;
                    } else if (which == 1 && yvec3::Dot(m, q) > 0.9995f) {
                        map[i] = {map[j].image, 1};
                        found = true;
                    }
                }
                if (!found)
                    map[i] = {next++, 0};
            }
        }
    }
    // Red, green and blue are filled here and stay 1; the shadow's strength goes into alpha alone.
    std::fill(m_buffers.colors.begin(), m_buffers.colors.end(), 1.0f);
}

int32_t YShadowManager::RegisterCaster(const uint8_t header[kHeaderBytes], const float* rects, uint32_t n)
{
    // The first hole is remembered but the search goes on, since the same header may sit in a
    // later slot. With slots A, empty, B, registering B answers 2 with one more reference, and a
    // new C lands in slot 1.
    int32_t free = -1;
    for (size_t i = 0; i < m_casters.size(); ++i) {
        Caster* c = m_casters[i].get();
        if (!c) {
            if (free < 0)
                free = static_cast<int32_t>(i);
            continue;
        }
        if (std::memcmp(c->key, header, kHeaderBytes) == 0) {
            // The rectangles passed in are ignored for a known header; those of the first
            // registration stay.
            ++c->refs;
            return static_cast<int32_t>(i);
        }
    }
    auto c = std::make_unique<Caster>();
    std::memcpy(c->key, header, kHeaderBytes);
    c->refs = 1;
    if (rects && n)
        c->rects.assign(rects, rects + size_t(n) * 4);
    if (free < 0) {
        free = static_cast<int32_t>(m_casters.size());
        m_casters.push_back(std::move(c));
    } else {
        m_casters[static_cast<size_t>(free)] = std::move(c);
    }
    return free;
}

void YShadowManager::AddCasterRef(int32_t slot)
{
    if (slot >= 0 && slot < CasterSlots() && m_casters[size_t(slot)])
        ++m_casters[size_t(slot)]->refs;
}

void YShadowManager::ReleaseCaster(int32_t slot)
{
    if (slot < 0 || slot >= CasterSlots() || !m_casters[size_t(slot)])
        return;
    // The slot is emptied, not erased, so the numbers other attachments hold still fit.
    if (--m_casters[size_t(slot)]->refs <= 0)
        m_casters[size_t(slot)].reset();
}

void YShadowManager::AddCasterRef(int32_t slot, uint32_t generation)
{
    if (generation == m_generation)
        AddCasterRef(slot);
}

void YShadowManager::ReleaseCaster(int32_t slot, uint32_t generation)
{
    if (generation == m_generation)
        ReleaseCaster(slot);
}

const YShadowManager::Caster* YShadowManager::CasterAt(int32_t slot) const
{
    return slot >= 0 && slot < CasterSlots() ? m_casters[size_t(slot)].get() : nullptr;
}

void YShadowManager::LoadTextures()
{
    if (!m_host)
        return;
    for (auto& c : m_casters) {
        if (!c)
            continue;
        char base[37];
        // The first 36 header bytes serve as the texture's name and may lack a terminator, so one
        // is added.
        std::memcpy(base, c->key, 36);
        base[36] = 0;
        char name[48];
        std::snprintf(name, sizeof name, "%s#1", base);
        c->textureRequest = m_host->RequestShadowTexture(name);
    }
}

void YShadowManager::BeginView()
{
    m_streamCount = 0;
    m_buffers.vertexCount = 0;
    m_buffers.limit = YShadowBuffers::kMaxVertices;
    ++m_viewCounter;
    m_queue.clear();
}

void YShadowManager::QueueCaster(YSceneNode* node, YShadowCasterAttachment* att)
{
    if (!node || !att)
        return;
    // The attachment's slot is checked against its header: a slot from a
    // cleared level is registered again.
    const Caster* c = att->manager == this && att->generation == m_generation ? CasterAt(att->casterSlot) : nullptr;
    if (!c || std::memcmp(c->key, att->header, kHeaderBytes) != 0) {
        att->Register(this);
        c = CasterAt(att->casterSlot);
    }
    if (!c || c->rects.empty())
        return;
    att->node = node;
    // The queue holds plain pointers, so attachment and node must stay alive until Render has run.
    m_queue.push_back(att);
}

void YShadowManager::ClearCasters()
{
    ++m_generation;
    m_casters.clear();
    m_casters.shrink_to_fit();
    m_queue.clear();
}

void YShadowManager::FreeBuffers()
{
    for (int k = 0; k < kLevels; ++k) {
        // Swapping with an empty table gives the memory back, which clear would not. Render
        // returns at once from then on until BuildSphereTables has run again; the vertex buffers
        // themselves are kept.
        YDirectionTable().swap(m_points[k]);
        std::vector<SymmetryEntry>().swap(m_mapA[k]);
        std::vector<SymmetryEntry>().swap(m_mapB[k]);
    }
}

// The pointers refer to the manager's own buffers, so the result is to be read after Render and
// before the next BeginView. runWords counts words, two for each run.
const YRendShadows* YShadowManager::Shadows()
{
    m_rendShadows.mode = m_on ? 1u : 0u;
    m_rendShadows.vertexCount = m_buffers.vertexCount;
    m_rendShadows.positions = m_buffers.positions.data();
    m_rendShadows.uvs = m_buffers.uvs.data();
    m_rendShadows.colors = m_buffers.colors.data();
    m_rendShadows.runs = m_stream.data();
    m_rendShadows.runWords = m_streamCount;
    return &m_rendShadows;
}

// Builds two unit axes at right angles to dir. Near the vertical the cross product with up becomes
// too short (below 0.2 for a unit dir), so x takes over: for dir (0, 1, 0) v is (0, 0, 1) and u is
// (1, 0, 0).
void YShadowManager::BuildBasis(const float dir[3], float u[3], float v[3])
{
    const float up[3] = {0.0f, 1.0f, 0.0f};
    yvec3::Cross(dir, up, v);
    if (yvec3::Dot(v, v) < 0.04f) {
        const float x[3] = {1.0f, 0.0f, 0.0f};
        yvec3::Cross(x, dir, v);
    }
    yvec3::Cross(dir, v, u);
    yvec3::NormalizeByReciprocal(u);
    yvec3::NormalizeByReciprocal(v);
}

// Makes the plane that reads 0 at origin + a and 1 at origin + b. With origin x = 10, a = -2 and b
// = 2, the slope is 4 / 16 = 0.25 and the offset -2, so x = 8 gives 0 and x = 12 gives 1. Equal
// points give a plane that is 0 everywhere.
void YShadowManager::TexturePlane(const float origin[3], const float a[3], const float b[3], float out[4])
{
    const float e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float l2 = yvec3::Dot(e, e);
    for (int k = 0; k < 3; ++k)
        out[k] = l2 > 0.0f ? e[k] / l2 : 0.0f;
    const float x[3] = {origin[0] + a[0], origin[1] + a[1], origin[2] + a[2]};
    out[3] = -yvec3::Dot(out, x);
}

void YShadowManager::Render(YView* view)
{
    if (!m_on || !view || m_points[0].empty())
        return;
    // 1. Casters keep the order of earlier views.
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](const YShadowCasterAttachment* a, const YShadowCasterAttachment* b) {
                         return a->firstStream < b->firstStream;
                     });
    // 2. The light.
    float L[3] = {0.0f, 0.0f, 1.0f};
    if (YSceneNode* light = m_scene ? m_scene->ShadowLightNode() : nullptr) {
        L[0] = light->world.m[6];
        L[1] = light->world.m[7];
        L[2] = light->world.m[8];
    }
    float s = 0.5f, v = 0.5f;
    if (m_host)
        m_host->ShadowParams(&s, &v);
    s = Clamp01(s);
    // Blends from straight +z at s = 0 to the light's axis at s = 1; for s = 0.5 and L = (1, 0, 0)
    // this is (0.5, 0, 0.5) before normalising.
    float D[3] = {s * L[0], s * L[1], s * (L[2] - 1.0f) + 1.0f};
    yvec3::NormalizeByReciprocal(D);
    float m = 0.0f;
    if (const float* amb = m_host ? m_host->AmbientColorRef() : nullptr)
        m = (amb[0] + amb[1] + amb[2]) * 0.33333334f;
    // 3.
    for (YShadowCasterAttachment* att : m_queue) {
        const Caster* c = CasterAt(att->casterSlot);
        if (!c || c->textureRequest == 0 || !att->node)
            continue;
        // False means the vertex count has passed its stop mark; the casters after this one get no
        // shadow in this view.
        if (!RenderCaster(view, *att, D, v, m))
            break;
    }
}

// Adds one caster's shadow: picks one or two stored images nearest to the light direction, lets
// the receivers append triangles in the shadow's box, then gives them texture coordinates and
// alpha. True also stands for a caster that was skipped; false comes only from the vertex count at
// the end.
bool YShadowManager::RenderCaster(YView* view, YShadowCasterAttachment& att, const float D[3], float v, float m)
{
    Caster& caster = *m_casters[size_t(att.casterSlot)];
    YSceneNode* node = att.node;
    const uint32_t level = att.SphereLevel();
    if (level >= static_cast<uint32_t>(kLevels)) {
        if (!caster.skipLogged)
            YLog("shadow", "caster at sphere level %u skipped (levels 0-9)", level);
        caster.skipLogged = true;
        return true;
    }
    const YDirectionTable& points = m_points[level];
    const float spacing = m_spacing[level];

    // 3.1 P and the direction in the caster's frame.
    float P[3] = {node->world.m[9], node->world.m[10], node->world.m[11]};
    // The direction table lives in the caster's frame, so the light is turned into it; normalised
    // rows take the node's scale out.
    YMatrix34 inv = node->invWorld;
    inv.NormalizeRows();
    const float minusD[3] = {-D[0], -D[1], -D[2]};
    float dir[3];
    Rotate(minusD, inv.m, dir);
    // 3.2 Distance.
    const float z = view->zoom;
    const float dx = view->position[0] - P[0], dy = view->position[1] - P[1], dz = view->position[2] - P[2];
    const float r2 = dx * dx + dy * dy + dz * dz;
    float f = 1.0f;
    // The shadow is whole up to 75 times the zoom and fades to nothing at 125 times. At zoom 1 and
    // distance 100 the factor is 1 - 25 * 0.02 = 0.5.
    if (r2 > 15625.0f * z * z)
        return true;
    if (r2 >= 5625.0f * z * z)
        f = 1.0f - (std::sqrt(r2) - 75.0f * z) * view->inverseZoom * 0.02f;
    // 3.3 Strength.
    float a = (1.0f - m * (1.0f - v)) * f;
    // Opacity 1 leaves the strength as it is, opacity 0 keeps an eighth of it.
    a = a * (node->opacity * 7.0f + 1.0f) * 0.125f;
    // 3.4 Range along the shadow.
    float rmin = (m_host && m_host->IsRaceRunning()) ? -2.0f : 0.0f;
    float rmax = 15.0f;
    // 3.5 The rotation.
    YMatrix34 R = node->world;
    R.NormalizeRows();
    if (YNodeOwner* o = node->ownerEntity; o && o->IsKindOf(4)) {
        float lo = rmin, hi = rmax;
        if (o->ShadowClip(&lo, &hi)) {
            rmin = lo;
            rmax = hi;
        }
        float com[3];
        if (o->CentreOfMassOffset(com)) {
            float w[3];
            Rotate(com, R.m, w);
            for (int k = 0; k < 3; ++k)
                P[k] += w[k];
        }
    }
    if (m_host)
        m_host->PumpNetwork();
    att.firstStream = m_streamCount;
    att.firstVertex = m_buffers.vertexCount;

    // 3.6 Candidate directions.
    const int32_t n = static_cast<int32_t>(points.size());
    // The list of directions survives between views and is rebuilt in table order only when it
    // does not fit this level.
    if (static_cast<int32_t>(att.links.size()) != n || att.listHead < -1 || att.listHead >= n) {
        att.links.assign(size_t(n), {0, -1});
        for (int32_t i = 0; i < n; ++i)
            att.links[size_t(i)] = {i, i + 1 < n ? i + 1 : -1};
        att.listHead = n > 0 ? 0 : -1;
    }
    int32_t taken[2] = {-1, -1};
    float takenDot[2] = {0.0f, 0.0f};
    int takenCount = 0;
    int32_t best = -1;
    float bestDot = -1e30f;
    {
        int32_t prev = -1;
        int32_t e = att.listHead;
        int guard = 0;
        while (e >= 0 && e < n && takenCount < 2 && guard++ <= n) {
            const int32_t next = att.links[size_t(e)].next;
            const int32_t d = att.links[size_t(e)].direction;
            const float dot = (d >= 0 && d < n) ? yvec3::Dot(dir, points[size_t(d)].data()) : -1e30f;
            // The best direction seen is the fallback for when none passes the spacing test.
            if (dot >= bestDot) {
                bestDot = dot;
                best = d;
            }
            if (dot > spacing) {
                if (prev < 0)
                    att.listHead = next;
                else
                    att.links[size_t(prev)].next = next;
                taken[takenCount] = e;
                takenDot[takenCount] = dot;
                ++takenCount;
            } else {
                prev = e;
            }
            e = next;
        }
        // Back at the head, the last taken first.
        for (int t = 0; t < takenCount; ++t) {
            // Moving the hits to the front lets the next view, if its direction is similar, find
            // them early. Taking 1 and 3 from the list 0, 1, 2, 3 leaves 3, 1, 0, 2.
            att.links[size_t(taken[t])].next = att.listHead;
            att.listHead = taken[t];
        }
    }
    int32_t used[2] = {-1, -1};
    float weight[2] = {0.0f, 0.0f};
    int usedCount = 1;
    a = Clamp01(a);
    if (takenCount < 2) {
        used[0] = takenCount == 1 ? att.links[size_t(taken[0])].direction : best;
        weight[0] = a;
    } else {
        // 3.7 Two images whose overlay covers a.
        int i0 = takenDot[0] >= takenDot[1] ? 0 : 1;
        const float e0 = takenDot[i0] - spacing, e1 = takenDot[1 - i0] - spacing;
        used[0] = att.links[size_t(taken[i0])].direction;
        // A second direction right at the spacing would make q nearly 0, and q is divided by
        // below.
        if (e1 < 0.00001f) {
            weight[0] = a;
        } else {
            const float q = e1 / e0;
            // Solves w0 + w1 - w0 * w1 = a with w1 = q * w0, the strength of two layers blended
            // over each other. For q = 1 and a = 0.75 the root is (2 - 1) / 2 = 0.5, and 0.5 + 0.5
            // - 0.25 gives 0.75 again.
            const float w0 =
                ((1.0f + q) - std::sqrt(std::max(0.0f, (1.0f + q) * (1.0f + q) - 4.0f * q * a))) / (2.0f * q);
            used[1] = att.links[size_t(taken[1 - i0])].direction;
            weight[0] = w0;
            weight[1] = q * w0;
            usedCount = 2;
        }
    }
    if (used[0] < 0 || used[0] >= n)
        return true;

    // 3.8 The footprint frame.
    float U[3], V[3];
    BuildBasis(dir, U, V);
    float smin = 1e11f, smax = -1e11f, tmin = 1e11f, tmax = -1e11f;
    // 3.9 Each image's rectangle and texture planes.
    const std::vector<SymmetryEntry>& map =
        (caster.key[40] | caster.key[41] << 8 | caster.key[42] << 16 | uint32_t(caster.key[43]) << 24) == 1u
            ? m_mapB[level]
            : m_mapA[level];
    int32_t image[2] = {0, 0};
    float S[2][4], T[2][4];
    const uint32_t rectCount = static_cast<uint32_t>(caster.rects.size() / 4);
    for (int k = 0; k < usedCount; ++k) {
        float Uk[3], Vk[3];
        BuildBasis(points[size_t(used[k])].data(), Uk, Vk);
        const SymmetryEntry se = map[size_t(used[k])];
        // Directions that share an image differ in the sign of this axis; the flag decides which
        // of them is turned over.
        if (se.mirror == 0)
            for (float& x : Vk)
                x = -x;
        image[k] = se.image;
        if (se.image < 0 || static_cast<uint32_t>(se.image) >= rectCount) {
            if (!caster.skipLogged)
                YLog("shadow", "caster image %d has no rectangle; skipped", se.image);
            caster.skipLogged = true;
            return true;
        }
        const float* rc = &caster.rects[size_t(se.image) * 4];
        const float ra = rc[0], rb = rc[1], rcc = rc[2], rd = rc[3];
        const float ab[2][2] = {{ra, rb}, {ra, rd}};
        const float cd[2][2] = {{rcc, rd}, {rcc, rb}};
        // The rectangles of both images widen the same footprint, so one receiver query serves the
        // two.
        for (const auto* pair : {ab[0], ab[1], cd[0], cd[1]}) {
            float corner[3];
            for (int j = 0; j < 3; ++j)
                corner[j] = pair[0] * Uk[j] + pair[1] * Vk[j];
            const float su = yvec3::Dot(corner, U), tv = yvec3::Dot(corner, V);
            smin = std::min(smin, su);
            smax = std::max(smax, su);
            tmin = std::min(tmin, tv);
            tmax = std::max(tmax, tv);
        }
        // Drops the part of the axis along the shadow direction, so the texture is laid out in the
        // plane across it, then turns the result to world space.
        const auto worldOf = [&](const float* axis, float scale, float out[3]) {
            const float x[3] = {axis[0] * scale, axis[1] * scale, axis[2] * scale};
            const float pu = yvec3::Dot(x, U), pv = yvec3::Dot(x, V);
            const float flat[3] = {pu * U[0] + pv * V[0], pu * U[1] + pv * V[1], pu * U[2] + pv * V[2]};
            Rotate(flat, R.m, out);
        };
        float A[3], B[3], C[3], Dk[3];
        worldOf(Uk, ra, A);
        worldOf(Uk, rcc, C);
        worldOf(Vk, rb, B);
        worldOf(Vk, rd, Dk);
        TexturePlane(P, A, C, S[k]);
        TexturePlane(P, B, Dk, T[k]);
    }
    // 3.10 The box.
    float Uw[3], Vw[3], W[3];
    Rotate(U, R.m, Uw);
    Rotate(V, R.m, Vw);
    Rotate(dir, R.m, W);
    float corners[8][3];
    const float st[8][3] = {{smax, tmax, rmax}, {smin, tmax, rmax}, {smin, tmin, rmax}, {smax, tmin, rmax},
                            {smax, tmax, rmin}, {smin, tmax, rmin}, {smin, tmin, rmin}, {smax, tmin, rmin}};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            corners[i][k] = P[k] + st[i][0] * Uw[k] + st[i][1] * Vw[k] + st[i][2] * W[k];
    // 3.11 The projection onto the unit cube.
    YVolumeQuery q{};
    const float bounds[3][2] = {{smin, smax}, {tmin, tmax}, {rmin, rmax}};
    const float* axes[3] = {Uw, Vw, W};
    for (int r = 0; r < 3; ++r) {
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = bounds[r][0] * axes[r][k];
            hi[k] = bounds[r][1] * axes[r][k];
        }
        TexturePlane(P, lo, hi, q.rows[r]);
        for (int k = 0; k < 3; ++k)
            q.axes[r].dir[k] = q.rows[r][k];
        q.axes[r].lower = -q.rows[r][3];
        q.axes[r].upper = 1.0f - q.rows[r][3];
    }
    std::copy(W, W + 3, q.direction);
    q.buffers = &m_buffers;
    // 3.12 The receivers; with two images they leave room for the copy.
    const int32_t first = m_buffers.vertexCount;
    // The triangles are copied for a second image, so receivers may use only half of the room
    // left: with first = 5000 the limit is 10000, and the copy of up to 5000 vertices ends at
    // 15000.
    m_buffers.limit =
        usedCount == 2 ? first + (YShadowBuffers::kMaxVertices - first) / 2 : YShadowBuffers::kMaxVertices;
    if (m_scene)
        m_scene->QueryShadowReceivers(q, corners, node);
    m_buffers.limit = YShadowBuffers::kMaxVertices;
    const int32_t appended = std::max(0, m_buffers.vertexCount - first);

    // 3.13 Images whose frame handle fits the stream's 16 bits.
    if (appended > 0) {
        int32_t handle[2] = {-1, -1};
        int kept = 0;
        int32_t keptImage[2];
        float keptWeight[2];
        float keptS[2][4], keptT[2][4];
        for (int k = 0; k < usedCount; ++k) {
            const int h = m_host ? m_host->ShadowFrameHandle(caster.textureRequest, image[k]) : -1;
            if (h < 0 || h > 0xFFFF) {
                YLog("shadow", "frame handle %d of shadow image %d does not fit 16 bits; skipped", h, image[k]);
                continue;
            }
            if (m_streamCount + 2 * (kept + 1) > kStreamEntries) {
                YLog("shadow", "the shadow stream is full; image %d skipped", image[k]);
                continue;
            }
            // Kept images are packed to the front, so a refused one leaves no gap and the other is
            // drawn alone.
            handle[kept] = h;
            keptImage[kept] = image[k];
            keptWeight[kept] = weight[k];
            std::memcpy(keptS[kept], S[k], sizeof S[k]);
            std::memcpy(keptT[kept], T[k], sizeof T[k]);
            ++kept;
        }
        (void)keptImage;
        if (kept == 0 || first + kept * appended > YShadowBuffers::kMaxVertices) {
            // Taking the count back drops the receivers' triangles, which would otherwise belong
            // to no run.
            m_buffers.vertexCount = first;
        } else {
            if (kept == 2) {
                // The copy comes before the weights are applied, since the loop below multiplies
                // alpha in place and the second image needs the original.
                std::memcpy(&m_buffers.positions[size_t(first + appended) * 3], &m_buffers.positions[size_t(first) * 3],
                            size_t(appended) * 12);
                std::memcpy(&m_buffers.uvs[size_t(first + appended) * 2], &m_buffers.uvs[size_t(first) * 2],
                            size_t(appended) * 8);
                std::memcpy(&m_buffers.colors[size_t(first + appended) * 4], &m_buffers.colors[size_t(first) * 4],
                            size_t(appended) * 16);
                m_buffers.vertexCount = first + 2 * appended;
            }
            for (int k = 0; k < kept; ++k) {
                // A run is the frame handle and its vertex count; appended is at most 15000 here
                // and fits 16 bits.
                m_stream[size_t(m_streamCount)] = static_cast<uint16_t>(handle[k]);
                m_stream[size_t(m_streamCount) + 1] = static_cast<uint16_t>(appended);
                m_streamCount += 2;
                const int32_t base = first + k * appended;
                for (int32_t i = 0; i < appended; ++i) {
                    const size_t vi = size_t(base + i);
                    m_buffers.colors[vi * 4 + 3] *= keptWeight[k];
                    const float* x = &m_buffers.positions[vi * 3];
                    m_buffers.uvs[vi * 2] = ApplyPlane(keptS[k], x);
                    m_buffers.uvs[vi * 2 + 1] = ApplyPlane(keptT[k], x);
                }
            }
            att.strength = a;
        }
    }
    // 3.14
    att.streamCount = m_streamCount - att.firstStream;
    att.vertexCount = m_buffers.vertexCount - att.firstVertex;
    std::copy(dir, dir + 3, att.direction);
    std::copy(P, P + 3, att.position);
    att.viewCounter = m_viewCounter;
    return m_buffers.vertexCount <= kVertexStop;
}
