#include "race/YRaceCompass.h"

#include "race/YItemNode.h"
#include "race/YLevelEnv.h"
#include "race/YMissionDesc.h"
#include "race/YPlayerView.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "vehicles/YCar.h"

namespace {

void FromCar(const YCar& car, YCompassCar* out)
{
    for (int k = 0; k < 3; ++k)
        out->pos[k] = car.state.pos[k];
    out->heading01 = car.state.rot[1];
    out->heading11 = car.state.rot[4];
    out->state = car.race.state;
    out->outOfPlay = car.rescue.outOfPlay != 0;
    out->finished = car.race.state == 3;
}

const YItemNode* NthOfKind(const YRaceSession& session, int kind, int32_t i)
{
    if (i < 0)
        return nullptr;
    const YItemNode* n = session.items.Head(kind);
    for (; n && i > 0; --i)
        n = n->nextInKind;
    return n;
}

int32_t CountOfKind(const YRaceSession& session, int kind)
{
    int32_t n = 0;
    for (const YItemNode* p = session.items.Head(kind); p; p = p->nextInKind)
        ++n;
    return n;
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
    FromCar(*static_cast<const YCar*>(m_session.raceWorld.cars[size_t(i)]), out);
    return true;
}

int32_t YRaceCompass::CheckpointCount() { return CountOfKind(m_session, kItemCheckpoint); }

bool YRaceCompass::Checkpoint(int32_t i, float* pos)
{
    const YItemNode* n = NthOfKind(m_session, kItemCheckpoint, i);
    if (!n)
        return false;
    for (int k = 0; k < 3; ++k)
        pos[k] = n->world.m[9 + k];
    return true;
}

int32_t YRaceCompass::ItemCount() { return CountOfKind(m_session, kItemPick); }

bool YRaceCompass::Item(int32_t i, float* pos, bool* taken)
{
    const YItemNode* n = NthOfKind(m_session, kItemPick, i);
    if (!n)
        return false;
    for (int k = 0; k < 3; ++k)
        pos[k] = n->world.m[9 + k];
    *taken = false;
    return true;
}
