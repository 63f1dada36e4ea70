/*
 * Chooses which particle systems update in a frame and limits how much smoke a view draws.
 * ScheduleUpdates moves links between the shared update lists through the host. DrawEffects walks
 * list 1 once to add up coverage, passes the sum through Budget, and walks it again to draw. The
 * effects manager follows the same two steps, UpdateView before its coverage is read and DrawView
 * last, so systems and manager share one threshold and alpha factor.
 */
#include "fx/YEffectsPass.h"

#include <cmath>
#include <cstddef>

#include "core/YUpdateList.h"
#include "fx/YEffectsManager.h"
#include "fx/YFxHost.h"
#include "fx/YParticle.h"
#include "fx/YParticleSystem.h"
#include "render/YRend.h"
#include "render/YRendTypes.h"
#include "scene/YSceneHost.h"
#include "scene/YView.h"

YEffectsPass::YEffectsPass(YEffectsManager& effects, YUpdateList* lists, int32_t* counts)
    : m_effects(effects), m_lists(lists), m_counts(counts)
{}

// The cast is unchecked, so the lists visited here may hold only links that are part of a
// YParticleSystem.
YParticleSystem* YEffectsPass::SystemOf(YUpdateLink* link) { return static_cast<YParticleSystem*>(link); }

void YEffectsPass::ScheduleUpdates(YView* const* views, int viewCount)
{
    if (m_effects.ParticleLevel() == 0)
        return;
    YFxHost& host = m_effects.Host();
    YViewerList viewers;
    for (int i = 0; i < viewCount && viewers.count < YViewerList::kMax; ++i) {
        const YView* v = views[i];
        if (!v || !v->enabled)
            continue;
        YViewerList::Viewer& w = viewers.v[viewers.count++];
        for (int a = 0; a < 3; ++a)
            w.pos[a] = v->position[a];
        // Zoom counts as closeness: an inverseZoom of 0.5 gives weight 0.25, so the test below
        // passes up to 200 units instead of 100.
        w.weight = v->inverseZoom * v->inverseZoom;
    }
    // One background category per frame.
    const int category = kFirstBackground + backgroundCursor;
    backgroundCursor = (backgroundCursor + 1) % kBackgroundCount;
    for (YUpdateLink* link = m_lists[category].first; link;) {
        // Read first, because SetUpdateCategory may relink this node.
        YUpdateLink* next = link->next;
        YParticleSystem* s = SystemOf(link);
        const float* p = &s->transform.m[9];
        bool nearViewer = false;
        for (int i = 0; i < viewers.count && !nearViewer; ++i) {
            const YViewerList::Viewer& w = viewers.v[i];
            const float dx = w.pos[0] - p[0], dy = w.pos[1] - p[1], dz = w.pos[2] - p[2];
            nearViewer = (dx * dx + dy * dy + dz * dz) * w.weight < 10000.0f;
        }
        if (nearViewer)
            host.SetUpdateCategory(link, 1);
        else if (!s->FirstParticle() && s->keepAlive == 0 && s->shape.rate == 0.0f)
            host.SetUpdateCategory(link, 0);
        link = next;
    }
    for (YUpdateLink* link = m_lists[1].first; link;) {
        YUpdateLink* next = link->next;
        YParticleSystem* s = SystemOf(link);
        // Update reports through this shared table, so the flag must not carry over from the
        // previous system.
        viewers.allFar = 0;
        if (!s->Update(viewers)) {
            host.SetUpdateCategory(link, 0);
        } else if (viewers.allFar) {
            int best = kFirstBackground;
            for (int c = kFirstBackground + 1; c < kFirstBackground + kBackgroundCount; ++c)
                if (m_counts[c] < m_counts[best])
                    best = c;
            host.SetUpdateCategory(link, best);
        }
        link = next;
    }
}

void YEffectsPass::Budget(float total, float limit, int& keep, float& alpha)
{
    keep = 255;
    alpha = 1.0f;
    if (!(total > limit))
        return;
    // Limit 1 against total 2 gives r 127.5: bytes below the share of 127.5 pick 128, others 127,
    // so the average follows r. The alpha for 128 is about 1.99.
    const float r = limit / total * 255.0f;
    const int a = static_cast<int>(std::ceil(r));
    const int b = static_cast<int>(std::floor(r));
    const float share = (r - static_cast<float>(b)) * 255.0f;
    const int picked = static_cast<float>(RandomByte()) < share ? a : b;
    // The first byte only decides on the floor of 1; otherwise a second one picks the value.
    if (picked < 2)
        keep = 1;
    else
        keep = static_cast<float>(RandomByte()) < share ? a : b;
    alpha = keep > 0 ? 255.0f / static_cast<float>(keep) : 1.0f;
    // Reached when keep is below 85; from there on the smoke gets thinner overall.
    if (alpha > 3.0f)
        alpha = 3.0f;
}

void YEffectsPass::DrawEffects(YRend& rend, YView& view, const YClipVolume* const* occluders, int occluderCount)
{
    const int level = m_effects.ParticleLevel();
    if (level == 0)
        return;
    float total = 0.0f;
    for (YUpdateLink* link = m_lists[1].first; link; link = link->next)
        total += SystemOf(link)->TestVisible(view, occluders, occluderCount);
    m_effects.UpdateView(view, occluders, occluderCount);
    total += m_effects.coverage;
    const float limit = m_effects.Scene().RendSettings().particleAmount[level > 3 ? 2 : level - 1];
    totalCoverage = total;
    Budget(total, limit, keepThreshold, alphaFactor);
    for (YUpdateLink* link = m_lists[1].first; link; link = link->next)
        SystemOf(link)->DrawParticles(rend, keepThreshold, alphaFactor);
    m_effects.DrawView(rend, view, keepThreshold, alphaFactor);
}
