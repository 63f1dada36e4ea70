// YRaceWorld: the cars, defences, rescue points and pooled projectiles the
// race's cars and weapons ask for.
#include "race/YRaceWorld.h"

#include <algorithm>

#include "fx/YGameParams.h"
#include "race/YProjectilePools.h"
#include "vehicles/YCar.h"
#include "vehicles/YDefenceKinds.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YProjectile.h"

// The game's gauge rates go into the car rules clamped to 0..10, so a parameter of 25 gives 10 and
// -1 gives 0.
void ReadGameCarRules(const YGameParams& game, YCarRules& rules)
{
    auto rate = [&](int32_t id) { return std::clamp(game[id], 0.0f, 10.0f); };
    rules.gaugeSpeed = rate(kGpGaugeSpeed);
    rules.gaugeOtherSpeed = rate(kGpOtherSpeed);
}

YRescuePoint* YRaceWorld::RescuePoints(int32_t& count)
{
    count = static_cast<int32_t>(rescuePoints.points.size());
    // The pointer leads into the list's own vector, so it holds only until the points are rebuilt
    // or cleared.
    return count ? rescuePoints.points.data() : nullptr;
}

YCar* YRaceWorld::CarAt(int32_t index)
{
    // The cast is unchecked: it relies on the cars list holding nothing but YCar objects.
    return index >= 0 && index < CarCount() ? static_cast<YCar*>(cars[static_cast<size_t>(index)]) : nullptr;
}

YGameEntity* YRaceWorld::DefenceAt(int32_t index)
{
    return index >= 0 && index < DefenceCount() ? static_cast<YGameEntity*>(defences[static_cast<size_t>(index)])
                                                : nullptr;
}

bool YRaceWorld::IsEnergyStation(const YGameEntity& entity) { return entity.TypeId() == YEnergyStation::kTypeId; }

YProjectile* YRaceWorld::AcquirePooledObject(int32_t kind)
{
    // Without a host the shot is acquired at game time 0; without pools the answer is null, which
    // callers must expect.
    return pools ? pools->Acquire(kind, objects, m_host ? m_host->GameTime() : 0.0f) : nullptr;
}
