/*
 * Builds a turret or energy station at a level item's place and adds it to the race world.
 * DefenceType turns the item kind and the mission modes into a defence type, ModelName picks a
 * model for that type, and Place uses both to load, position and attach. The list of placed nodes
 * and the running phaseSeed carry over from one call to the next.
 */
#include "race/YDefencePlaces.h"

#include <algorithm>

#include "core/YMatrix34.h"
#include "race/YRaceWorld.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"
#include "vehicles/YDefenceKinds.h"

namespace {

const char* const kGunModels[5] = {"gun_launcher_a", "gun_launcher_b", "gun_launcher_c", "gun_launcher_d",
                                   "gun_launcher_e"};
const char* const kRocketModels[3] = {"rocket_launcher_a", "rocket_launcher_b", "rocket_launcher_c"};
const char* const kStationModels[3] = {"sv_energy_station_a", "sv_energy_station_b", "sv_energy_station_c"};

// Truncates before clamping, so with five names 2.9 gives 2, 7.0 gives 4 and -3.0 gives 0.
int32_t Index(float v, int32_t count) { return std::clamp(static_cast<int32_t>(v), 0, count - 1); }

/// Which defence a place gets: 12 gun, 13 rocket, 14 station, 0 none.
int32_t DefenceType(int32_t kind, const YDefenceMission& m)
{
    // Mode 3 turns a gun place (16) into type 13 and mode 2 turns a rocket place (17) into type
    // 12; mode 1 keeps both kinds.
    const int32_t mode = static_cast<int32_t>(m.launchersMode);
    if (kind == 16)
        return mode == 0 ? 0 : mode == 3 ? 13 : 12;
    if (kind == 17)
        return mode == 0 ? 0 : mode == 2 ? 12 : 13;
    if (kind == 18)
        return m.energyStation != 0.0f ? 14 : 0;
    return 0;
}

}  // namespace

const char* YDefencePlaces::ModelName(int32_t kind) const
{
    switch (DefenceType(kind, mission)) {
    case 12:
        return kGunModels[Index(mission.gunType, 5)];
    case 13:
        return kRocketModels[Index(mission.rocketType, 3)];
    case 14:
        return kStationModels[Index(mission.stationType, 3)];
    default:
        return nullptr;
    }
}

bool YDefencePlaces::Place(int32_t kind, const YSceneNode& itemNode)
{
    const int32_t type = DefenceType(kind, mission);
    const char* name = ModelName(kind);
    if (!name || std::find(m_placed.begin(), m_placed.end(), &itemNode) != m_placed.end())
        return false;
    // Recorded before loading, so a node whose model or attachment fails is not tried again until
    // Clear. A kind without a name has already returned and stays unrecorded.
    m_placed.push_back(&itemNode);
    const YMatrix34& placement = itemNode.world;
    YSceneNode* model = m_level.LoadObjectInstance(name, 0, false);
    if (!model)
        return false;
    YMatrix34 m = placement;
    m.Orthonormalize();
    const int32_t mode = static_cast<int32_t>(mission.launchersMode);
    if (kind == 16 && mode == 3) {
        // The net shift is -0.448 and +0.128 on the translation; the branch for kind 17 applies
        // the exact opposite.
        m.m[9] += -2.011f + 1.563f;
        m.m[10] += -0.703f + 0.831f;
    } else if (kind == 17 && mode == 2) {
        m.m[9] += 2.011f - 1.563f;
        m.m[10] += 0.703f - 0.831f;
    }
    model->SetTransform(m);
    model->AddToWorld(nullptr, nullptr, true);
    phaseSeed = phaseSeed * 214013u + 2531011u;
    // From seed 1 the step gives 2745024, whose upper bits are 41, so the first phase is 41;
    // phases stay within 0..199.
    const int32_t phase = static_cast<int32_t>((phaseSeed >> 16) & 0x7FFF) % 200;
    YStaticDefence* d = nullptr;
    bool ok = false;
    if (type == 12) {
        auto* g = new YGunTurret(&m_app, &m_weapons, phase);
        ok = g->Attach(model);
        d = g;
    } else if (type == 13) {
        auto* r = new YRocketTurret(&m_app, &m_weapons, phase);
        ok = r->Attach(model);
        d = r;
    } else {
        auto* s = new YEnergyStation(&m_app, &m_weapons, phase);
        ok = s->Attach(model);
        d = s;
    }
    if (!ok) {
        delete d;
        return false;
    }
    m_world.AddObject(d);
    return true;
}
