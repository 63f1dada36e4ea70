/*
 * Hands the view one flare that weakens over a quarter second of game time. Trigger arms it, the
 * first Draw stamps the start time, and a Draw outside that quarter second disarms it again.
 */
#include "fx/YFlashEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YVec3.h"
#include "fx/YFxGeometry.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

YObject* YFlashEffect::Clone() const
{
    auto* e = new YFlashEffect(owner);
    e->CopyAnimation(*this);
    e->active = active;
    e->startTime = startTime;
    // The copy carries the source's identifier until its own Init takes a fresh one.
    e->flareId = flareId;
    std::memcpy(e->color, color, sizeof color);
    return e;
}

int YFlashEffect::Init(YSceneNode*)
{
    flareId = owner ? owner->NextUniqueId() : 0;
    return 1;
}

int YFlashEffect::Draw(YView* view, YSceneNode* node)
{
    // 1.
    if (!active || !view || !node)
        return 0;
    const float now = owner ? owner->GameTime() : 0.0f;
    if (startTime == 0.0f)
        startTime = now;
    // 2.
    const float a = (now - startTime) * 4.0f;
    // At 0.125 s a is 0.5; a game clock set back before startTime also ends the flash.
    if (a < 0.0f || a > 1.0f) {
        active = 0;
        return 0;
    }
    // 3.
    const float f = 1.0f - a;
    float v[3];
    fxgeo::NodeViewPosition(*view, *node, v);
    const float d = std::sqrt(yvec3::Dot(v, v));
    const float s = 15.0f / d;
    // 4.
    const float* w = node->WorldPosition();
    view->AddFlare(w[0], w[1], w[2], v[0], v[1], v[2], static_cast<int>(flareId), 6,
                   (2.0f * f + 1.0f) * std::min(s, 1.1f) * 0.7f, color[0], color[1], color[2], (f + 1.0f) * s, node);
    return 0;
}
