// YRaceWorld: the race's services to its cars and the start state that a
// restart returns to.
#include "race/YRaceWorld.h"

#include <algorithm>
#include <cstring>

#include "ai/YAiManager.h"
#include "input/YInput.h"
#include "race/YProjectilePools.h"
#include "race/YRaceRules.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YProjectile.h"
#include "vehicles/YRigidBody.h"

void YRaceWorld::HitTestGridNodes(YRayBundleQuery& query)
{
    // The wheels find other cars only where the mission lets cars collide.
    if (m_level)
        m_level->Grids().HitTestGridNodes(query, carRules.carCollide == 0.0f);
}

// The node joins the level before its visuals and bounds are made, and is hidden only once it is
// in the world. The box is only there for the call to fill; nothing here reads it.
void YRaceWorld::TakeIntoLevel(YSceneNode& node, bool hide)
{
    if (!m_level)
        return;
    m_level->AddNode(&node, false);
    node.InitVisuals();
    YBox box;
    node.ComputeBoundingSphere(box);
    node.AddToWorld(nullptr, nullptr, true);
    if (hide)
        node.ShowSubtree(false);
}

void YRaceWorld::CheckRaceEnd()
{
    if (rules)
        rules->CheckRaceEnd();
}

// The answer tells whether race rules exist to take the hit, not whether they gave the car
// anything.
bool YRaceWorld::RewardHit(YCar& car, YGameEntity& target, float dealt, bool destroyed)
{
    if (!rules)
        return false;
    rules->RewardHit(car, target, dealt, destroyed);
    return true;
}

void YRaceWorld::TakeWreckAmmo(YCar& car, const YCar& wreck)
{
    if (rules)
        rules->TakeWreckAmmo(car, wreck);
}

void YRaceWorld::ApplyTimeLimit(YCar& car)
{
    if (rules)
        rules->ApplyTimeLimit(car);
}

void YRaceWorld::PostRespawn(YCar& car, int32_t delayMs)
{
    if (rules)
        rules->PostRespawn(car, delayMs);
}

void YRaceWorld::UpdateRaceRules(YCar& car, bool inPlay)
{
    if (rules)
        rules->UpdateCar(car, inPlay);
}

// Layout of the start state, per object in list order: its flag word
// (uint32, little-endian), then its own state record (NetStateSize bytes).
void YRaceWorld::SaveStartState()
{
    // The whole size is added up first, so the buffer never grows while p points into it. An
    // object with a 20-byte record takes 24 bytes.
    size_t size = 0;
    for (const YEntity* e : objects)
        size += 4 + e->NetStateSize();
    m_startState.assign(size, 0);
    uint8_t* p = m_startState.data();
    for (const YEntity* e : objects) {
        for (int k = 0; k < 4; ++k)
            *p++ = static_cast<uint8_t>(e->flags >> (8 * k));
        uint8_t* before = p;
        e->WriteNetState(p);
        // The cursor moves by NetStateSize, however far WriteNetState moved it. ResetObjects steps
        // the same way, so the two stay aligned.
        p = before + e->NetStateSize();
    }
    SaveItemState();
}

// Puts every object back to the saved start state and builds the world's lists anew from the
// restored flags. A false from the size test leaves the world as it was; a false from
// ResetItemState comes after the objects have been restored. Only the total size is compared, so
// the objects must still be in the order in which they were saved.
bool YRaceWorld::ResetObjects()
{
    size_t need = 0;
    for (const YEntity* e : objects)
        need += 4 + e->NetStateSize();
    if (m_startState.empty() || need != m_startState.size())
        return false;
    // The loop below appends to these lists, so entries left from the last run would appear twice.
    activeEntities.clear();
    views.clear();
    defences.clear();
    cars.clear();
    awakeBodies.clear();
    m_contacted = nullptr;
    if (pools)
        pools->Clear();
    // The rescue points unused again: game time starts over.
    for (YRescuePoint& point : rescuePoints.points)
        point.lastUse = YRescuePoint{}.lastUse;

    const uint8_t* p = m_startState.data();
    size_t left = m_startState.size();
    for (YEntity* e : objects) {
        uint32_t flags = 0;
        for (int k = 0; k < 4; ++k)
            flags |= static_cast<uint32_t>(p[k]) << (8 * k);
        p += 4;
        left -= 4;
        const uint8_t* before = p;
        const size_t size = e->NetStateSize();
        size_t recordLeft = size;
        e->ReadNetState(p, recordLeft);
        p = before + size;
        left -= size;
        // The saved flag word is set after the record is read, so it wins over anything
        // ReadNetState did to the flags.
        e->flags = flags;
        if (e->IsKindOf(YProjectile::kTypeId)) {
            // Every projectile back in its pool, stopped and hidden.
            auto* shot = static_cast<YProjectile*>(e);
            if (shot->flightState != YProjectile::kIdle)
                shot->SetState(YProjectile::kIdle);
            // These flags are added on top of the saved word, so a projectile saved in flight
            // still comes back at rest.
            shot->flags |= YEntity::kDormant | YEntity::kRestRequest;
            if (pools)
                pools->Release(shot);
            // Projectiles stop here and so enter none of the lists below.
            continue;
        }
        // An entity of type 3 is also kept out of the body branch below, so when its flags show it
        // awake it joins activeEntities as well as views.
        if (e->TypeId() == 3) {
            views.push_back(e);
        } else if (e->IsKindOf(YCar::kTypeId)) {
            cars.push_back(e);
        }
        if (e->IsKindOf(YRigidBody::kTypeId) && e->TypeId() != 3) {
            auto* body = static_cast<YRigidBody*>(e);
            // The grid position must match the restored position before ResetGrids files the
            // bodies again.
            std::memcpy(body->gridPos, body->state.pos, sizeof body->gridPos);
            if (body->params.flags & YRigidBody::kStartAsleep)
                body->wakeFlags |= YRigidBody::kWakeNeedsPush;
            // A body saved with only a rest request is made dormant at once. It then stays out of
            // awakeBodies and has its visual updated here instead.
            if (body->flags & (YEntity::kDormant | YEntity::kRestRequest)) {
                body->flags |= YEntity::kDormant;
                body->UpdateVisual();
            } else {
                awakeBodies.push_back(body);
            }
            body->ApplyDamageToNode();
        } else if (!(e->flags & (YEntity::kDormant | YEntity::kRestRequest))) {
            activeEntities.push_back(e);
        }
    }
    // The grids filed again from the objects (bodies, cars and defences).
    ResetGrids(m_bounds, m_colSize);
    // Adds the defences that are not in the list after the grid reset; the search keeps each one
    // from being entered twice.
    for (YEntity* e : objects)
        if (e->IsKindOf(1) && std::find(defences.begin(), defences.end(), e) == defences.end() &&
            (e->TypeId() == 12 || e->TypeId() == 13 || e->TypeId() == 14))
            defences.push_back(e);
    return ResetItemState();
}

bool YRaceWorld::HeldCarPlacement(const YCar& car, float position[3], float rotation[9])
{
    // Without an AI manager the answer is false and neither output array is written.
    return ai && ai->StepHeldCar(car, position, rotation);
}

bool YRaceWorld::ForceDeviceUsable(const YCar& car)
{
    // The driver's inputDevice picks the device here and in the force calls below, which do
    // nothing when there is no input.
    return input && input->IsDeviceUsable(car.driver.inputDevice) != 0;
}

void YRaceWorld::UpdateSpring(YCar& car, float coefficient, float offset)
{
    if (input)
        input->UpdateSpring(car.driver.inputDevice, coefficient, offset);
}

void YRaceWorld::UpdateForces(YCar& car, float amplitude, float frequency, float coefficient, float offset)
{
    if (!input)
        return;
    input->UpdateVibration(car.driver.inputDevice, amplitude, frequency);
    input->UpdateSpring(car.driver.inputDevice, coefficient, offset);
}

void YRaceWorld::StopForces(YCar& car)
{
    if (input)
        input->StopForces(car.driver.inputDevice);
}
