// The frame render of the level: every active camera view in turn, then the
// overlay pass of every view; and the menu preview's reduced sequence.
//
// Order of one frame (Render):
//   1. floating-point environment saved; network pump
//   2. rendering disabled: every active view filled with dark grey, done
//   3. every active view places its overlay node; pump
//   4. the renderer's tint from the one active view's player flash (else
//      0; several views set it view by view); colour and depth cleared
//   5. AI recording views placed (not built yet)
//   6. per active view: its tint when several are active, queues reset, zoom and distances, sky node moved to
//      the camera, planes, portal bits, set-up, sky first when distant
//      geometry fades, vertex light colours, cull (pump), light changes
//      (pump), update pass (pump), draw pass (pump), the sorted opaque
//      pass, sky last when nothing fades (pump), weather and tracks (pump),
//      effects, queued items, shadows, the blended pass, name tags
//      (network races), glows and flares, screen effects (pump)
//   7. depth cleared, queues reset
//   8. overlay pass of every active view with an overlay node
//   9. pump; floating-point environment restored
#include "scene/YLevel.h"

#include <algorithm>
#include <cfenv>

#include "core/YProfiler.h"
#include "render/YRend.h"
#include "scene/YLightManager.h"
#include "scene/YNameTags.h"
#include "scene/YNodeOwner.h"
#include "scene/YPortalMask.h"
#include "scene/YPortals.h"
#include "scene/YRecordList.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"
#include "scene/YSceneNode.h"
#include "scene/YShadowManager.h"
#include "scene/YView.h"
#include "scene/YViewOwner.h"

namespace {

// Profiler counters of the frame render's steps.
enum : int32_t {
    kProfCollect = 40,
    kProfUpdatePass = 41,
    kProfDrawPass = 42,
    kProfSortedPasses = 43,
    kProfEnvironment = 44,
    kProfOverlay = 45,
};

constexpr float kGrey[4] = {0.2f, 0.2f, 0.2f, 1.0f};

/// Fills the view's rectangle with an opaque colour.
void FillViewport(YRend& rend, const YRendRect& rect, const float rgba[4])
{
    const YRendRect window = rend.Viewport();
    rend.SetViewport(rect);
    rend.DrawFade(rgba, 1.0f);
    rend.SetViewport(window);
}

}  // namespace

int32_t AssignPortalMaskBits(std::vector<YPortalMaskRecord*>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const YPortalMaskRecord* a, const YPortalMaskRecord* b) { return a->distance < b->distance; });
    int32_t next = 5;
    int32_t served = 0;
    for (YPortalMaskRecord* r : records) {
        const int32_t n = r->bitCount < 0 ? 0 : r->bitCount;
        if (next + n > 31)
            break;
        r->shift = next;
        r->mask = n == 0 ? 0u : (((n >= 32 ? ~0u : (1u << n) - 1u)) << next);
        next += n;
        ++served;
    }
    return served;
}

void YLevel::FinishLoading()
{
    PrimeNodes();
    // The object files are read whole when first needed; no stream stays
    // open to be closed here.
}

void YLevel::PrimeNodes()
{
    if (m_views.empty())
        return;
    YRend* rend = m_host ? m_host->Renderer() : nullptr;
    if (rend)
        rend->ClearQueues();
    YView* first = m_views.front();
    for (YRecordList* list : {&m_hidden, &m_visible}) {
        for (YRenderRecord* r = list->head; r; r = r->next) {
            if (rend) {
                rend->StoreCurrentMatrix();
                r->node->matrixSlot = static_cast<uint32_t>(rend->MatrixCount() - 1);
            }
            r->node->UpdateForView(first, true);
        }
    }
}

void YLevel::CollectVisibleNodes(YView* view)
{
    YProfSection section = YProfiler::Begin(kProfCollect);
    m_visibleCount = 0;
    for (YRenderRecord* r = m_visible.head; r; r = r->next) {
        // CullTopLevel appends at most one node.
        if (static_cast<size_t>(m_visibleCount) >= m_visibleNodes.size())
            m_visibleNodes.resize(std::max<size_t>(2000, 2 * m_visibleNodes.size()));
        r->node->CullTopLevel(view, m_visibleNodes.data(), m_visibleCount);
    }
    YProfiler::Global().End(section);
}

void YLevel::UpdateCarDistances()
{
    if (!m_host)
        return;
    m_host->RaceCarNodes(m_carNodes);
    const float now = m_host->AppClock();
    const auto dist2 = [](const float* a, const float* b) {
        float d = 0.0f;
        for (int k = 0; k < 3; ++k)
            d += (a[k] - b[k]) * (a[k] - b[k]);
        return d;
    };
    for (YSceneNode* node : m_carNodes) {
        YCarSight* sight = node && node->ownerEntity ? node->ownerEntity->Sight() : nullptr;
        if (!sight)
            continue;
        if (node->flags & YSceneNode::kInView)
            sight->seenTime = now;
        const float* pos = &node->world.m[9];
        float camera = 1e10f, car = 1e11f;
        for (const YView* v : m_views) {
            // The camera matrix is rigid: the squared length in view space
            // is the squared distance to the camera.
            camera = std::min(camera, dist2(pos, &v->camera.m[9]));
            YSceneNode* followed = v->playerView ? v->playerView->FollowedCarNode() : nullptr;
            if (followed && followed != node)
                car = std::min(car, dist2(pos, &followed->world.m[9]));
        }
        sight->cameraDist2 = camera;
        sight->viewedCarDist2 = car;
    }
}

void YLevel::RunUpdatePass(YView* view)
{
    YProfSection section = YProfiler::Begin(kProfUpdatePass);
    for (int32_t i = 0; i < m_visibleCount; ++i)
        m_visibleNodes[static_cast<size_t>(i)]->UpdateForView(view, false);
    YProfiler::Global().End(section);
}

void YLevel::RunDrawPass(YView* view)
{
    YProfSection section = YProfiler::Begin(kProfDrawPass);
    for (int32_t i = 0; i < m_visibleCount; ++i)
        m_visibleNodes[static_cast<size_t>(i)]->DrawSubtree(view, false);
    YProfiler::Global().End(section);
}

void YLevel::AssignPortalMaskBits(YView* view)
{
    std::vector<YPortalMaskRecord*> records;
    YPortalList* portals = Links().portals;
    if (portals)
        portals->CollectMaskRecords(view, records);
    const int32_t served = records.empty() ? 0 : ::AssignPortalMaskBits(records);
    if (portals)
        portals->TakeMaskBits(records, served);
}

int YLevel::Render()
{
    // 1.
    std::fenv_t fpEnvironment;
    std::fegetenv(&fpEnvironment);
    YSceneHost* host = m_host;
    YRend* rend = host ? host->Renderer() : nullptr;
    const auto pump = [host] {
        if (host)
            host->PumpNetwork();
    };
    pump();

    // 2.
    if (!m_renderEnabled) {
        for (YView* view : m_views) {
            if (!view->IsActive())
                continue;
            if (rend)
                rend->ClearQueues();
            view->Setup(0);
            if (rend)
                FillViewport(*rend, view->viewport, kGrey);
            view->DrawScreenEffects();
        }
        std::fesetenv(&fpEnvironment);
        return 1;
    }

    // 3.
    for (YView* view : m_views) {
        if (view->IsActive())
            view->PlaceOverlayNode();
    }
    pump();

    // 4. One active view tints the frame by its player's flash; several
    // set theirs view by view.
    int activeViews = 0;
    YView* onlyView = nullptr;
    for (YView* view : m_views) {
        if (view->IsActive()) {
            ++activeViews;
            onlyView = view;
        }
    }
    const auto flashOf = [](const YView* view) { return view->playerView ? view->playerView->FlashAmount() : 0.0f; };
    if (rend) {
        rend->Settings().tint = activeViews == 1 ? flashOf(onlyView) : 0.0f;
        rend->Clear(1, 1);
    }

    // 5.
    if (host)
        host->PlaceGraphViews();
    const float viewDist = host ? host->ViewDistanceParam() : 900.0f;
    const float alphaDistance = host ? host->AlphaDistanceParam() : 1.0f;
    const bool noFade = alphaDistance == 1.0f;

    // 6.
    YView* firstPlayerView = nullptr;
    for (YView* view : m_views)
        if (view->playerView && !view->playerView->IsMirrorView()) {
            firstPlayerView = view;
            break;
        }
    bool firstView = true;
    for (YView* view : m_views) {
        if (!view->IsActive())
            continue;
        YViewOwner* player = view->playerView;
        // 6.1.
        if (player && player->SharesFirstCamera() && firstPlayerView && firstPlayerView != view) {
            view->camera = firstPlayerView->camera;
            view->fov = firstPlayerView->fov;
        }
        // 6.2.
        if (rend && activeViews > 1)
            rend->Settings().tint = flashOf(view);
        // 6.3. Every player view shows its car's inside parts only in its
        // own view.
        for (YView* other : m_views)
            if (other->playerView)
                other->playerView->SetInsideView(other == view ? 1 : 0);
        // 6.4.
        if (host)
            host->ShowCarsForView(player ? player->FollowedCarNode() : nullptr);
        // 6.5.
        if (rend)
            rend->ClearQueues();
        // 6.6.
        view->zoom = player && player->ZoomsWithFieldOfView() && view->fov > 0.0f ? 60.0f / view->fov : 1.0f;
        view->inverseZoom = 1.0f / view->zoom;
        const float drawDistance =
            (player && player->LooksBack() && host ? host->ViewDistanceRearParam() : viewDist) * view->zoom;
        const float fade = std::max((1.0f - alphaDistance) * drawDistance, 1e-7f);
        if (host)
            host->SetDrawDistances(drawDistance, 1.0f / fade);
        // 6.7.
        if (YShadowManager* shadows = Links().shadows)
            shadows->BeginView();
        // 6.8.
        if (YSceneNode* sky = host ? host->SkyNode() : nullptr) {
            YMatrix34 m;
            m.SetIdentity();
            for (int k = 0; k < 3; ++k)
                m.m[9 + k] = view->camera.m[9 + k];
            sky->SetTransform(m);
            sky->UpdateWorldMatrix(nullptr);
        }
        // 6.9, 6.10.
        view->Update(0.0f, drawDistance, nullptr);
        AssignPortalMaskBits(view);
        // 6.11.
        view->Setup(activeViews > 1 && rend && rend->Settings().tint != 0.0f ? 1 : 0);
        // 6.12.
        if (!noFade && rend) {
            YProfSection s = YProfiler::Begin(kProfEnvironment);
            rend->DrawEnvironment(view, 0);
            YProfiler::Global().End(s);
        }
        // 6.13.
        if (rend)
            rend->LightVertexColors(view);
        // 6.14.
        CollectVisibleNodes(view);
        UpdateCarDistances();
        pump();
        // 6.15. Only the frame's first view finds changes.
        if (YLightManager* lights = Links().lights)
            lights->ApplyLightChanges();
        pump();
        // 6.16.
        RunUpdatePass(view);
        pump();
        // 6.17.
        RunDrawPass(view);
        AddSunFlare(view);
        if (host)
            host->DrawGraphs(view);
        pump();
        // 6.18.
        if (rend) {
            YProfSection s = YProfiler::Begin(kProfSortedPasses);
            rend->SortDrawLists();
            rend->RenderPassSetup(view, 0, 0);
            rend->RenderSortedBatches(view, 0, 0);
            rend->RenderPassSetup(view, 0, 1);
            YProfiler::Global().End(s);
        }
        // 6.19.
        if (noFade && rend) {
            YProfSection s = YProfiler::Begin(kProfEnvironment);
            rend->DrawEnvironment(view, 1);
            YProfiler::Global().End(s);
        }
        pump();
        // 6.20. For the first view the weather advances and the particle
        // systems' update categories are scheduled.
        if (firstView) {
            firstView = false;
            if (host)
                host->UpdateWeather();
            ScheduleUpdates();
        }
        // 6.21.
        if (host)
            host->DrawWeather(view);
        pump();
        if (host)
            host->DrawTyreTracks(view);
        pump();
        // 6.22.
        DrawEffects(view);
        if (rend)
            rend->FlushSprites();
        // 6.23.
        if (YShadowManager* shadows = Links().shadows)
            shadows->Render(view);
        // 6.24.
        if (rend)
            rend->RenderSortedBatches(view, 0, 1);
        // 6.25.
        if (YNameTagSource* tags = host ? host->NameTags() : nullptr) {
            if (tags->NetworkRace())
                DrawNameTags(view);
        }
        // 6.26.
        DrawGlowsAndFlares(view);
        // 6.27.
        view->DrawScreenEffects();
        pump();
    }

    // 7.
    if (rend) {
        rend->Clear(0, 1);
        rend->ClearQueues();
    }

    // 8.
    {
        YProfSection s = YProfiler::Begin(kProfOverlay);
        for (YView* view : m_views) {
            if (!view->IsActive() || !view->DrawOverlay())
                continue;
            if (!rend)
                continue;
            rend->SortDrawLists();
            rend->RenderPassSetup(view, 1, 0);
            rend->RenderPassSetup(view, 1, 1);
            rend->RenderSortedBatches(view, 1, 0);
            rend->RenderSortedBatches(view, 1, 1);
            rend->ClearQueues();
        }
        YProfiler::Global().End(s);
    }

    // 9.
    pump();
    std::fesetenv(&fpEnvironment);
    return 1;
}

int YLevel::RenderPreview(YView* view)
{
    std::fenv_t fpEnvironment;
    std::fegetenv(&fpEnvironment);
    YSceneHost* host = m_host;
    YRend* rend = host ? host->Renderer() : nullptr;
    view->zoom = 10.0f;
    view->inverseZoom = 0.1f;
    const float drawDistance = host ? host->ViewDistanceParam() : 900.0f;
    const float alphaDistance = host ? host->AlphaDistanceParam() : 1.0f;
    const float fade = std::max((1.0f - alphaDistance) * drawDistance, 0.0001f);
    if (host)
        host->SetDrawDistances(drawDistance, 1.0f / fade);
    YShadowManager* shadows = Links().shadows;
    if (shadows)
        shadows->BeginView();
    if (rend)
        rend->ClearQueues();
    view->Setup(0);
    view->Update(0.0f, drawDistance, nullptr);
    AssignPortalMaskBits(view);
    CollectVisibleNodes(view);
    if (rend)
        rend->Clear(0, 1);
    RunUpdatePass(view);
    RunDrawPass(view);
    if (rend)
        rend->SortDrawLists();
    if (host)
        host->DrawTyreTracks(view);
    if (shadows)
        shadows->Render(view);
    if (rend) {
        rend->RenderPassSetup(view, 0, 0);
        rend->RenderSortedBatches(view, 0, 0);
        rend->RenderPassSetup(view, 0, 1);
        rend->RenderSortedBatches(view, 0, 1);
    }
    DrawGlowsAndFlares(view);
    view->DrawScreenEffects();
    std::fesetenv(&fpEnvironment);
    return 1;
}
