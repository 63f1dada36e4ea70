// YPlayerView: the models the race set-up gives a view, the direction
// arrow over the camera view and the car's cockpit.

#include "race/YPlayerView.h"

#include "core/YLog.h"
#include "race/YMissionDesc.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "vehicles/YCar.h"

void YPlayerView::LoadViewModels()
{
    const int32_t mode = session.currentMission.IntValue(kMisGameMode);
    if (view && mode != kModeJump && mode != kModeArena) {
        // Kept out of the level's lists: the camera view owns and draws it.
        if (YSceneNode* arrow = host.Level().LoadObjectInstance("mm_arrow", 0, true))
            view->SetOverlayNode(arrow);
        else
            YLog("view", "no \"mm_arrow\" object: the view has no direction arrow");
    }
    if (car && !car->entry.cockpit.empty()) {
        const char* variant = car->entry.variant.empty() ? nullptr : car->entry.variant.c_str();
        YSceneNode* node = host.Level().LoadObjectInstance(car->entry.cockpit.c_str(), 0, false, variant);
        if (node)
            SetCockpit(node);
        else
            YLog("view", "cockpit object \"%s\" cannot be loaded", car->entry.cockpit.c_str());
    }
}
