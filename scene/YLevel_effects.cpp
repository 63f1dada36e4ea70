// The frame render's effects steps: the level hands its views, the
// renderer and the view's occluders to the effects pass.

#include "scene/YLevel.h"

#include "render/YRend.h"
#include "scene/YLevelEffects.h"
#include "scene/YPortals.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"

void YLevel::ScheduleUpdates()
{
    if (m_effects && !m_views.empty())
        m_effects->ScheduleUpdates(m_views.data(), static_cast<int>(m_views.size()));
}

void YLevel::DrawEffects(YView* view)
{
    YRend* rend = m_host ? m_host->Renderer() : nullptr;
    if (!m_effects || !view || !rend)
        return;
    int count = 0;
    const YPortalList* portals = Links().portals;
    const YClipVolume* const* occluders = portals ? portals->Occluders(&count) : nullptr;
    m_effects->DrawEffects(*rend, *view, occluders, occluders ? count : 0);
}
