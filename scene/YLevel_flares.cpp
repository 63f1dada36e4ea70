// The screen-space decorations of a view, drawn after its blended pass: the
// glows the scene queued this frame, the lens flares of bright lights (and
// the sun's, requested here), and, in a network race, the names of the
// other cars over them.
#include "scene/YLevel.h"

#include <algorithm>
#include <cmath>

#include "core/YMath.h"
#include "render/YRend.h"
#include "render/YRendHost.h"
#include "scene/YNameTags.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

constexpr float kPi = 3.14159265f;
/// Depth of the plane the flare elements and name tags are drawn on.
constexpr float kFlareDepth = -2.2f;
constexpr float kTagDepth = -2.1f;
constexpr float kSunDistance = 10000.0f;

/// Name-tag colours per car index, in the canvas's font byte order.
constexpr uint8_t kTagColours[YView::kTagCars][3] = {
    {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0xFF}, {0x00, 0xA5, 0xFF}, {0xEE, 0x82, 0xEE}};

/// The renderer texture of frame 0 of a request.
int FrameHandle(YRend& rend, int32_t request)
{
    YRendHost* host = rend.Host();
    return host ? host->GetFrameHandle(request, 0.0f, 1.0f) : -1;
}

/// Binds the texture on the first stage unless it is bound there.
void BindFirstStage(YRend& rend, int texture)
{
    if (rend.BoundTexture(0) != texture)
        rend.BindTexture(texture);
}

void DrawGlowPass(YRend& rend, const YView& view, int32_t pass)
{
    for (int32_t i = 0; i < view.glowCount; ++i) {
        const YViewGlow& g = view.glows[i];
        if (g.pass != pass)
            continue;
        YGlowRecord r;
        r.half = g.size;
        r.x = g.position[0];
        r.y = g.position[1];
        r.z = g.position[2];
        r.red = g.red;
        r.green = g.green;
        r.blue = g.blue;
        r.alpha = g.alpha;
        rend.DrawPassQuadB(&r, 0);
    }
}

/// A kept flare request with what its elements share.
struct ActiveFlare {
    const YFlareRequest* request;
    float strength;  ///< the table's strongest element times the intensity
    float line[2];   ///< the flare line's end at the flare's depth
};

}  // namespace

void YLevel::LoadLensFlares() { m_flares.Load(m_host ? m_host->Textures() : nullptr); }

void YLevel::AddSunFlare(YView* view)
{
    if (!m_host || !view || m_host->RendSettings().tint != 0.0f)
        return;
    float sun[3];
    if (!m_host->SunDirection(sun))
        return;
    // Into view space by the transpose of the camera's rotation.
    const float* c = view->camera.m;
    float v[3];
    for (int r = 0; r < 3; ++r)
        v[r] = sun[0] * c[3 * r] + sun[1] * c[3 * r + 1] + sun[2] * c[3 * r + 2];
    if (!(v[2] < 0.0f))
        return;
    const float x = -v[2];
    const float intensity = x * FastInverseSqrt(x);
    view->AddFlare(sun[0] * kSunDistance, sun[1] * kSunDistance, sun[2] * kSunDistance, v[0], v[1], v[2], ownId, 0,
                   intensity, 1.0f, 1.0f, 1.0f, 1.0f, nullptr);
}

int YLevel::LineOfSight(const float from[3], const float to[3], YSceneNode* skip, bool wholeLevel)
{
    YSegment q;
    q.skip = skip;
    q.Set(from, to);
    if (wholeLevel) {
        for (YRenderRecord* r = m_visible.head; r; r = r->next) {
            if (!r->node->QuerySegment(q))
                return 0;
        }
        return 1;
    }
    for (int32_t i = 0; i < m_visibleCount; ++i) {
        YSceneNode* node = m_visibleNodes[static_cast<size_t>(i)];
        if (node->flags & YSceneNode::kBackground)
            continue;
        if (!node->QuerySegment(q))
            return 0;
    }
    return 1;
}

void YLevel::DrawGlowsAndFlares(YView* view)
{
    if (!m_host || !view || m_host->RendSettings().lens == 0)
        return;
    YRend* rend = m_host->Renderer();
    if (!rend)
        return;

    // 1. Glows: additive first, then blended over the scene.
    if (view->glowCount > 0) {
        rend->BeginPassB();
        BindFirstStage(*rend, FrameHandle(*rend, m_flares.GlowTexture()));
        DrawGlowPass(*rend, *view, 0);
        if (rend->BlendMode() != kBlendSrcAlphaInvSrcAlpha)
            rend->SetBlend(kBlendSrcAlphaInvSrcAlpha);
        DrawGlowPass(*rend, *view, 1);
    }

    // 2. Upkeep: a request stays while it is strong enough, in front of the
    // camera, in sight both ways and refreshed this frame.
    const float now = m_host->AppClock();
    const float* eye = &view->camera.m[9];
    for (YFlareRequest* r = view->flareHead; r;) {
        YFlareRequest* next = r->next;
        const YFlareTable* table = m_flares.Table(r->kind);
        const bool keep = table && table->strongest * r->intensity >= YLensFlares::kMinStrength &&
                          r->vector[2] < 0.0f && r->refreshed == now && LineOfSight(eye, r->position, r->skip, false) &&
                          LineOfSight(r->position, eye, r->skip, false);
        if (keep)
            r->shown = r->refreshed;
        else
            view->RetireFlare(r);
        r = next;
    }

    // 3.
    rend->BeginPassA();
    ActiveFlare active[YView::kFlareRecords];
    int count = 0;
    for (int t = 0; t < YLensFlares::kTables; ++t)
        m_flares.MutableTable(t)->used = false;
    for (const YFlareRequest* r = view->flareHead; r && count < YView::kFlareRecords; r = r->next) {
        YFlareTable* table = m_flares.MutableTable(r->kind);
        table->used = true;
        ActiveFlare& a = active[count++];
        a.request = r;
        a.strength = table->strongest * r->intensity;
        const float k = kFlareDepth / r->vector[2];
        a.line[0] = r->vector[0] * k;
        a.line[1] = r->vector[1] * k;
    }
    if (count == 0)
        return;

    // 4.
    const float q = 2.0f * std::sqrt(view->fov * 0.01f);

    // 5. Table by table and element by element, so that the requests of a
    // table share each element's texture.
    for (int t = 0; t < YLensFlares::kTables; ++t) {
        const YFlareTable& table = *m_flares.Table(t);
        if (!table.used || table.count == 0)
            continue;
        for (int32_t i = 0; i < table.count; ++i) {
            const YFlareElement& e = table.elements[static_cast<size_t>(i)];
            BindFirstStage(*rend, FrameHandle(*rend, e.texture));
            for (int k = 0; k < count; ++k) {
                const ActiveFlare& a = active[k];
                if (a.request->kind != t || e.strength * a.strength < YLensFlares::kMinStrength)
                    continue;
                const float centre[3] = {e.position * a.line[0], e.position * a.line[1], kFlareDepth};
                const float size = a.request->scale * e.size * q;
                float colour[3];
                for (int c = 0; c < 3; ++c)
                    colour[c] = e.color[c] * a.request->color[c] * a.strength;
                // The brightest channel at most 1: the hue stays.
                const float top = std::max(colour[0], std::max(colour[1], colour[2]));
                if (top > 1.0f)
                    for (float& c : colour)
                        c /= top;
                rend->DrawPassQuadA(colour, a.strength, centre, size);
            }
        }
    }
}

void YLevel::DrawNameTags(YView* view)
{
    YNameTagSource* tags = m_host ? m_host->NameTags() : nullptr;
    YRend* rend = m_host ? m_host->Renderer() : nullptr;
    if (!tags || !rend || !view)
        return;

    // 1.
    tags->BeginTags();
    rend->BeginPassC();
    YRendHost* rendHost = rend->Host();
    if (rendHost)
        BindFirstStage(*rend, rendHost->GetFrameHandleAt(0, 0));

    // 2-3. The other cars among the first four, farthest first.
    struct Taken {
        const YNameTagCar* car;
        int32_t index;
        float v[3];
    };
    YNameTagCar cars[YView::kTagCars];
    const int n = std::min(std::max(tags->TagCars(view, cars, YView::kTagCars), 0), int(YView::kTagCars));
    Taken taken[YView::kTagCars];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const YNameTagCar& c = cars[i];
        if (!c.name || !*c.name || !c.node || c.viewPlayer)
            continue;
        Taken& t = taken[count++];
        t.car = &c;
        t.index = i;
        view->viewMatrix.TransformPoint(c.node->WorldPosition(), t.v);
    }
    std::stable_sort(taken, taken + count, [](const Taken& a, const Taken& b) { return a.v[2] < b.v[2]; });

    // 4.
    const float k = 230.8f / std::tan(kPi * view->fov / 360.0f);
    if (rend->RenderState(kStateFog))
        rend->SetRenderState(kStateFog, 0);
    const float drawDistance = m_host->DrawDistance();
    const float now = m_host->AppClock();
    const float fadeStart = std::min(m_host->AlphaDistanceParam(), m_host->FogDensityParam()) * drawDistance;

    // 5.
    for (int i = 0; i < count; ++i) {
        const Taken& t = taken[i];
        const float x = t.v[0], y = t.v[1], z = t.v[2];
        if (!(z < 0.0f && z > -drawDistance && !t.car->outOfPlay)) {
            view->tagUnseen[t.index] = now;
            continue;
        }
        float a = 1.0f;
        if (-z > fadeStart)
            a = (z + drawDistance) / (drawDistance - fadeStart);
        view->tagSeen[t.index] = now;
        const float opacity = std::min(now - view->tagUnseen[t.index], 1.0f) * a;

        const float s = -z < 30.0f ? k / (z / 30.0f + 2.0f) : k;
        YMatrix34 m;
        m.SetIdentity();
        m.m[0] = 1.0f / s;
        m.m[4] = -1.0f / s;
        m.m[8] = 1.0f / s;
        m.m[11] = kTagDepth;
        float m16[16];
        YRend::ToMatrix4(m, m16);
        rend->LoadMatrix(m16);

        const float f = s / z * kTagDepth;
        const float point[2] = {x * f, -(y + 3.0f) * f};
        view->tagPoint[t.index][0] = point[0];
        view->tagPoint[t.index][1] = point[1];

        const float alpha = std::clamp(opacity * 255.0f, 0.0f, 255.0f);
        const uint8_t colour[4] = {kTagColours[t.index][0], kTagColours[t.index][1], kTagColours[t.index][2],
                                   static_cast<uint8_t>(alpha)};
        int32_t width = 0, height = 0;
        tags->MeasureTag(t.car->name, &width, &height);
        tags->DrawTag(t.car->name, point[0] - static_cast<float>(width / 2), point[1] - static_cast<float>(height),
                      colour);
        // The matrix the tag took is given back: the next pass loads its own.
        rend->ForgetLoadedMatrix();
    }

    // 6.
    tags->EndTags();
}
