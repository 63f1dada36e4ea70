// The strip, beam and glow classes in the class registry, and the lights the
// scene's beam-light walk asks of beams and electric beams.

#include "fx/YFxClasses.h"

#include <algorithm>
#include <cstring>

#include "fx/YBeam.h"
#include "fx/YElectricBeam.h"
#include "fx/YGlowEffects.h"
#include "fx/YLight.h"
#include "fx/YRibbonTrail.h"
#include "fx/YStripEffect.h"
#include "scene/YObjectClassRegistry.h"

// Builds a new YLight from the visual's own parameters and returns it by raw pointer, so the
// caller has to take it over. Each IsA test guards the static_cast below it.
YObject* MakeBeamLight(YObject& visual)
{
    if (visual.IsA(kClassBeam)) {
        const auto& beam = static_cast<const YBeam&>(visual);
        const YBeam::Params& b = beam.params;
        if (!(b.flags & YBeam::kFlagLight))
            return nullptr;
        const float(*P)[3] = b.nearCorners;
        const float(*Q)[3] = b.farCorners;
        auto* light = new YLight(visual.owner);
        light->CopyAnimation(beam);
        YLightParams& p = light->params;
        // Depth of the beam from near to far corners along z; with near at 0 and far at 10 the
        // light gets start 20 and range 40.
        const float d = Q[0][2] - P[0][2];
        p.flags = 12;
        p.start = 2.0f * d;
        p.range = 4.0f * d;
        // Each pair holds the half extent at the near end and its growth towards the far end: a
        // beam 2 wide near and 6 wide far gives 1 and 3 - 1 = 2. The differences expect corner 0
        // at low x and high y, corner 1 at high x and corner 3 at low y.
        p.angleA[0] = (P[1][0] - P[0][0]) * 0.5f;
        p.angleA[1] = (Q[1][0] - Q[0][0]) * 0.5f - p.angleA[0];
        p.angleB[0] = (P[0][1] - P[3][1]) * 0.5f;
        p.angleB[1] = (Q[0][1] - Q[3][1]) * 0.5f - p.angleB[0];
        std::memcpy(p.color, b.color, sizeof p.color);
        p.intensity = b.intensity;
        p.extra[0] = p.extra[1] = p.extra[2] = 0.0f;
        light->Prepare();
        // Set after Prepare so that the bounds from the corners are the ones that stand. Low z is
        // 0 whatever the near corners hold.
        light->box.min[0] = std::min(P[3][0], Q[3][0]);
        light->box.min[1] = std::min(P[3][1], Q[3][1]);
        light->box.min[2] = 0.0f;
        light->box.max[0] = std::max(P[1][0], Q[1][0]);
        light->box.max[1] = std::max(P[1][1], Q[1][1]);
        light->box.max[2] = Q[3][2];
        return light;
    }
    if (visual.IsA(kClassElectricBeam)) {
        const auto& bolt = static_cast<const YElectricBeam&>(visual);
        if (!(bolt.lightWords[0] & YElectricBeam::kLightFlag))
            return nullptr;
        auto* light = new YLight(visual.owner);
        light->CopyAnimation(bolt);
        // Here the whole parameter set comes from block B, and the box stays as Prepare leaves it.
        light->params.FromWords(bolt.lightWords);
        light->Prepare();
        return light;
    }
    return nullptr;
}

void RegisterBeamClasses(YObjectClassRegistry& registry)
{
    registry.Register(kClassBeam, [](YSceneHost* h) { return new YBeam(h); });
    registry.Register(kClassElectricBeam, [](YSceneHost* h) { return new YElectricBeam(h); });
    registry.Register(kClassShockWave, [](YSceneHost* h) { return new YShockWave(h); });
    registry.Register(kClassRibbonTrail, [](YSceneHost* h) { return new YRibbonTrail(h); });
    registry.Register(kClassRadialStrips, [](YSceneHost* h) { return new YRadialStrips(h); });
    registry.Register(kClassFlag, [](YSceneHost* h) { return new YFlag(h); });
    registry.Register(kClassFlareLight, [](YSceneHost* h) { return new YFlareLight(h); });
    registry.Register(kClassGlowPoint, [](YSceneHost* h) { return new YGlowPoint(h); });
    registry.Register(kClassStreakEffect, [](YSceneHost* h) { return new YStreakEffect(h); });
    registry.Register(kClassDirectionalGlow, [](YSceneHost* h) { return new YDirectionalGlow(h); });
    registry.SetBeamLightHook([](YObject& visual) { return MakeBeamLight(visual); });
}
