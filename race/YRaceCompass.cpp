/*
 * Answers the compass's questions straight from the race session, caching nothing, so two calls
 * can differ if the race moves on between them. Lists are read by asking for a count and then for
 * entries by index. Lookups that fill an output return false before writing to it, and the caller
 * must check that result. The view, its car, the current race and its rules may each be absent, in
 * which case progress reads as none.
 */
#include "race/YRaceCompass.h"

#include "race/YItemNode.h"
#include "race/YLevelEnv.h"
#include "race/YMissionDesc.h"
#include "race/YPlayerView.h"
#include "race/YRaceHost.h"
#include "race/YRaceRules.h"
#include "race/YRaceRulesBinding.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YGameEntity.h"

namespace {

void FromCar(const YCar& car, YCompassCar* out)
{
    for (int k = 0; k < 3; ++k)
        out->pos[k] = car.state.pos[k];
    // Two elements of the rotation matrix stand for the heading, so no angle has to be computed
    // here.
    out->heading01 = car.state.rot[1];
    out->heading11 = car.state.rot[4];
    out->state = car.race.state;
    out->outOfPlay = car.rescue.outOfPlay != 0;
    out->finished = car.race.state == 3;
}

int32_t SelectedCount(const YRaceSession& session, int kind)
{
    // The stored count and the list's size can differ, so the smaller is used and a negative count
    // becomes 0: a count of 12 with 10 entries gives 10, and -1 gives 0.
    const int32_t n = session.items.counts[kind].selected;
    const int32_t cap = static_cast<int32_t>(session.items.Selected(kind).size());
    return n < 0 ? 0 : n < cap ? n : cap;
}

bool NodePosition(const YItemNode* n, float* pos)
{
    if (!n)
        return false;
    // Elements 9 to 11 of the node's world matrix hold its position.
    for (int k = 0; k < 3; ++k)
        pos[k] = n->world.m[9 + k];
    return true;
}

}  // namespace

float YRaceCompass::MaxDistance() { return m_session.levelEnv.Value(kEnvCompassMaxDist); }

int32_t YRaceCompass::GameMode() { return m_session.currentMission.IntValue(kMisGameMode); }

int32_t YRaceCompass::LapMode() { return m_session.currentMission.IntValue(kMisLapMode); }

bool YRaceCompass::Reference(YCompassCar* out)
{
    if (!m_view || !m_view->car)
        return false;
    FromCar(*m_view->car, out);
    return true;
}

int32_t YRaceCompass::CarCount() { return static_cast<int32_t>(m_session.raceWorld.cars.size()); }

bool YRaceCompass::Car(int32_t i, YCompassCar* out)
{
    if (i < 0 || i >= CarCount())
        return false;
    // The world's list holds base entities; the cast relies on this list containing nothing but
    // cars.
    FromCar(*static_cast<const YCar*>(m_session.raceWorld.cars[size_t(i)]), out);
    return true;
}

int32_t YRaceCompass::CheckpointCount() { return SelectedCount(m_session, kItemCheckpoint); }

bool YRaceCompass::Checkpoint(int32_t i, float* pos)
{
    return NodePosition(m_session.items.SelectedAt(kItemCheckpoint, i), pos);
}

const YRaceRecord* YRaceCompass::Record() const
{
    // Every link is tested in turn, since a view can lack a car and a race can exist before its
    // rules do.
    const YRaceState* race = m_session.currentRace;
    return m_view && m_view->car && race && race->rules ? race->rules->rules.Record(*m_view->car) : nullptr;
}

int32_t YRaceCompass::NextCheckpoint()
{
    const YRaceRecord* r = Record();
    // Without a record the answer is 0, the same as for a car that has taken no checkpoint in this
    // lap.
    return r ? r->checkInLap : 0;
}

bool YRaceCompass::CheckpointTaken(int32_t i)
{
    const YRaceRecord* r = Record();
    // The limit is the size of the record's table and not the mission's checkpoint count, so an
    // index past the last checkpoint is still a valid read.
    return r && i >= 0 && i < YRaceRecord::kMaxChecks && r->checkPassed[i] != 0;
}

int32_t YRaceCompass::ItemCount() { return SelectedCount(m_session, kItemPick); }

bool YRaceCompass::Item(int32_t i, float* pos, bool* taken)
{
    // The position is settled first; a missing node ends the call with taken left unset. Without
    // rules, or for an index beyond the holder table's 300 entries, an existing item counts as not
    // taken.
    if (!NodePosition(m_session.items.SelectedAt(kItemPick, i), pos))
        return false;
    // The rules mark an item held by the slot of the car that took it.
    const YRaceState* race = m_session.currentRace;
    *taken = race && race->rules && i < 300 && race->rules->rules.pickHolders[i] != 0;
    return true;
}

int32_t YRaceCompass::DefenceCount() { return m_session.raceWorld.DefenceCount(); }

bool YRaceCompass::Defence(int32_t i, YCompassDefence* out)
{
    const YGameEntity* e = m_session.raceWorld.DefenceAt(i);
    // The position comes from the scene node, so an entity without one cannot be shown.
    if (!e || !e->node)
        return false;
    for (int k = 0; k < 3; ++k)
        out->pos[k] = e->node->world.m[9 + k];
    out->kind = e->TypeId();
    out->damage = e->damage.damage;
    return true;
}

int32_t YRaceCompass::CoursePointCount() { return static_cast<int32_t>(m_session.ai.mapPoints.size()); }

bool YRaceCompass::CoursePoint(int32_t i, float* pos)
{
    const auto& points = m_session.ai.mapPoints;
    if (i < 0 || i >= static_cast<int32_t>(points.size()))
        return false;
    // The map is flat: the course lies at the height of the disc.
    pos[0] = points[static_cast<size_t>(i)][0];
    pos[1] = points[static_cast<size_t>(i)][1];
    // With no car to take the height from, the point is placed at height 0.
    pos[2] = m_view && m_view->car ? m_view->car->state.pos[2] : 0.0f;
    return true;
}
