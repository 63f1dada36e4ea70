/*
 * Runs a race's simulation step and owns its entities. Entities enter through AddObject, which
 * sorts them by type into plain pointer lists and grids; objects alone decides lifetime. The
 * dormant flag and the stepped lists must agree: Activate lists an entity and clears the flag,
 * Retire does the reverse once rest is requested. In Update, awake bodies move first, contacts
 * they cause link resting bodies through contactedNext, and Drain then wakes those bodies or drops
 * their pushes. Pools, rules, sounds and the computer drivers' manager are optional, and their
 * work is skipped when the pointer is null.
 */
#include "race/YRaceWorld.h"

#include <algorithm>
#include <cstring>

#include "ai/YAiManager.h"
#include "audio/YCollisionSounds.h"
#include "fx/YGameParams.h"
#include "race/YPlayerView.h"
#include "race/YProjectilePools.h"
#include "race/YRaceRules.h"
#include "scene/YLevel.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YProjectile.h"
#include "vehicles/YRigidBody.h"

namespace {

constexpr int32_t kViewType = 3;
constexpr int32_t kCarType = 4;
constexpr int32_t kBodyType = 2;
constexpr int32_t kGameEntityType = 1;
// Car control modes: a person, the network.
constexpr int32_t kHumanDriver = 1;
constexpr int32_t kNetworkDriver = 3;

// Compares exact type ids, so a kind derived from one of these three would not count as a defence.
bool IsDefence(const YEntity* e)
{
    const int32_t t = e->TypeId();
    return t == 12 || t == 13 || t == 14;
}

// Removes every entry equal to e and does nothing when there is none. The comparison is on plain
// addresses, so pass the pointer as the type the list holds.
template <typename T>
void Erase(std::vector<T*>& list, const void* e)
{
    list.erase(std::remove(list.begin(), list.end(), e), list.end());
}

}  // namespace

// stepLength is in seconds, 150 steps to one second; Drain divides by it to turn summed pushes
// into a force.
YRaceWorld::YRaceWorld(YPhysicsHost* host, YLevel* level) : m_host(host), m_level(level) { stepLength = 1.0f / 150; }

YRaceWorld::~YRaceWorld()
{
    // The sound services may be gone before the world (members of the
    // same application declared after it).
    sounds = SoundServices{};
    // Clear still calls pools when it is set, so the pools must outlive the world or be unset
    // before this point.
    Clear();
}

// ---------------------------------------------------------------------------
// Lists

void YRaceWorld::AddObject(YEntity* entity)
{
    // Null and an entity already owned are ignored, so adding twice cannot lead to a double
    // delete.
    if (!entity || std::find(objects.begin(), objects.end(), entity) != objects.end())
        return;
    objects.push_back(entity);
    // Views leave here, before the body branches, and so stay out of bodyGrid; ResetGrids excludes
    // them in the same way.
    if (entity->TypeId() == kViewType) {
        views.push_back(entity);
        Activate(entity);
        return;
    }
    // A car is also a kind of body, so this test has to come before the one for loose bodies,
    // which would put it to rest.
    if (entity->IsKindOf(kCarType)) {
        cars.push_back(entity);
        Activate(entity);
        // Filed like the loose bodies, so that cars find each other.
        bodyGrid.InsertObject(entity);
    } else if (entity->IsKindOf(kBodyType)) {
        auto* body = static_cast<YRigidBody*>(entity);
        // The dormant flag is what makes a later Activate put the body on awakeBodies; without it
        // Activate would only clear flags.
        body->flags |= YEntity::kDormant | YEntity::kRestRequest;
        // Such a body ignores ordinary contacts: Drain wakes it only when its parameters allow a
        // strong push to do so and the push passes the threshold.
        if (body->params.flags & YRigidBody::kStartAsleep)
            body->wakeFlags |= YRigidBody::kWakeNeedsPush;
        for (int k = 0; k < 3; ++k)
            body->smoothedDisp[k] = body->smoothedAngVel[k] = 1.0f;
        std::memcpy(body->heldPos, body->state.pos, sizeof body->heldPos);
        std::memcpy(body->heldRot, body->state.rot, sizeof body->heldRot);
        bodyGrid.InsertObject(body);
    }
    // Reached by cars and loose bodies alike. The return leaves a loose body dormant, while a car
    // has been activated above.
    if (entity->IsKindOf(kBodyType)) {
        auto* body = static_cast<YRigidBody*>(entity);
        std::memcpy(body->gridPos, body->state.pos, sizeof body->gridPos);
        std::memcpy(body->startVel, body->state.vel, sizeof body->startVel);
        std::memcpy(body->startAngMom, body->state.angMom, sizeof body->startAngMom);
        return;
    }
    if (entity->IsKindOf(kGameEntityType) && IsDefence(entity)) {
        defences.push_back(entity);
        defenceGrid.InsertObject(entity);
    }
    Activate(entity);
}

void YRaceWorld::DropObject(YRigidBody* body)
{
    if (!body)
        return;
    // AddObject leaves a loose body dormant, so the Activate below is needed for new and known
    // bodies alike.
    if (std::find(objects.begin(), objects.end(), body) == objects.end())
        AddObject(body);
    Activate(body);
    // Must follow Activate, which fills both arrays from the current velocities when it wakes a
    // dormant body and would overwrite these values.
    for (int k = 0; k < 3; ++k) {
        body->smoothedDisp[k] = 10.0f;
        body->smoothedAngVel[k] = 0.0f;
    }
    if (m_host)
        body->lastContactTime = m_host->GameTime();
}

void YRaceWorld::Activate(YEntity* entity)
{
    if (!entity)
        return;
    // An entity without the dormant flag counts as listed already, so only its flags are touched
    // and its smoothed motion is kept.
    if (entity->flags & YEntity::kDormant) {
        if (entity->IsKindOf(kBodyType)) {
            auto* body = static_cast<YRigidBody*>(entity);
            // The search keeps a body from being listed twice, which would step it twice in each
            // pass.
            if (std::find(awakeBodies.begin(), awakeBodies.end(), body) == awakeBodies.end())
                awakeBodies.push_back(body);
            std::memcpy(body->smoothedDisp, body->state.vel, sizeof body->smoothedDisp);
            std::memcpy(body->smoothedAngVel, body->derived.omega, sizeof body->smoothedAngVel);
            body->wakeFlags &= ~YRigidBody::kWakeNeedsPush;
        } else if (std::find(activeEntities.begin(), activeEntities.end(), entity) == activeEntities.end()) {
            activeEntities.push_back(entity);
        }
    }
    entity->flags &= ~(YEntity::kDormant | YEntity::kRestRequest);
}

void YRaceWorld::Unlist(YRigidBody* body)
{
    // p points at the link that leads to the current body, first the head and then each
    // contactedNext, so the first entry is unlinked like any other. A body that is not listed is
    // left alone.
    for (YRigidBody** p = &m_contacted; *p; p = &(*p)->contactedNext) {
        if (*p == body) {
            *p = body->contactedNext;
            body->contactedNext = nullptr;
            return;
        }
    }
}

void YRaceWorld::RemoveObject(YEntity* entity)
{
    auto it = std::find(objects.begin(), objects.end(), entity);
    if (it == objects.end())
        return;
    // The grid, awakeBodies and the contacted chain hold bare pointers, so the body must be out of
    // all three before the delete below.
    if (entity->IsKindOf(kBodyType)) {
        auto* body = static_cast<YRigidBody*>(entity);
        bodyGrid.RemoveObject(entity);
        Erase(awakeBodies, body);
        Unlist(body);
    }
    if (IsDefence(entity)) {
        Erase(defences, entity);
        defenceGrid.RemoveObject(entity);
    }
    Erase(activeEntities, entity);
    Erase(cars, entity);
    Erase(views, entity);
    objects.erase(std::find(objects.begin(), objects.end(), entity));
    delete entity;
    dirty = 1;
}

YEntity* YRaceWorld::FindOwner(const YNodeOwner* owner) const
{
    // The cast compares the YNodeOwner part of each entity, whose address may differ from that of
    // the YEntity itself.
    for (YEntity* e : objects) {
        if (static_cast<const YNodeOwner*>(e) == owner)
            return e;
    }
    return nullptr;
}

void YRaceWorld::RemoveOwner(YNodeOwner* owner)
{
    if (YEntity* e = owner ? FindOwner(owner) : nullptr)
        RemoveObject(e);
}

void YRaceWorld::Clear()
{
    // The pools are emptied while the entities still exist; the deletes come last.
    if (pools)
        pools->Clear();
    m_contacted = nullptr;
    defences.clear();
    activeEntities.clear();
    awakeBodies.clear();
    cars.clear();
    views.clear();
    bodyGrid.Clear();
    defenceGrid.Clear();
    // Ownership moves to a local list first, so a destructor that calls back into RemoveObject
    // finds objects empty and nothing is deleted twice.
    std::vector<YEntity*> all;
    all.swap(objects);
    for (YEntity* e : all)
        delete e;
    dirty = 0;
    if (sounds.collision)
        sounds.collision->Clear();
}

void YRaceWorld::ResetGrids(const float bounds[6], float colSize)
{
    // Written as a negated test so that NaN falls back to the default together with zero and
    // negative sizes.
    if (!(colSize > 0.0f))
        colSize = kDefaultColSize;
    // The caller may pass m_bounds itself to set the grids up again; memcpy must not copy a block
    // onto itself.
    if (bounds != m_bounds)
        std::memcpy(m_bounds, bounds, sizeof m_bounds);
    m_colSize = colSize;
    // With colSize 8 the body cells measure 8 by 8 and the defence cells 16 by 16.
    const float first[3] = {colSize, colSize, kCellHeight};
    const float second[3] = {2 * colSize, 2 * colSize, kCellHeight};
    bodyGrid.Setup(bounds, first);
    defenceGrid.Setup(bounds, second);
    for (YEntity* e : objects) {
        if (e->IsKindOf(kBodyType) && e->TypeId() != kViewType) {  // loose bodies and cars
            bodyGrid.InsertObject(e);
            auto* body = static_cast<YRigidBody*>(e);
            // gridPos records where the body was filed, so it is renewed with the new filing.
            std::memcpy(body->gridPos, body->state.pos, sizeof body->gridPos);
        } else if (IsDefence(e)) {
            defenceGrid.InsertObject(e);
        }
    }
}

bool YRaceWorld::CreateBody(YSceneNode& node, const YBodyParams& params)
{
    if (!m_host)
        return false;
    auto* body = new YRigidBody(m_host);
    // AddObject reads the body's flags and copies its state, so the parameters and the node have
    // to be in place before it.
    body->LoadParams(params);
    body->AttachNode(&node);
    AddObject(body);
    return true;
}

// ---------------------------------------------------------------------------
// Body services

void YRaceWorld::DetachBodyNode(YRigidBody& body)
{
    YSceneNode* n = body.node;
    // A node without a parent is already free, so a repeated call changes nothing, the impulse
    // flag included.
    if (!n || !n->parent)
        return;
    n->Detach(true);
    n->InvalidateBounds();
    if (m_level && !n->renderRecord)
        m_level->AddNodeRecord(n);
    if (n->GetRegistryIndex() == -1 && n->Pool() && n->Pool()->Registry())
        n->Pool()->Registry()->Register(n);
    // The car impulse is switched off for as long as the body is awake; Retire clears the flag
    // again when it comes to rest.
    if (body.params.flags & YRigidBody::kNoImpulseWhileMoving)
        body.params.flags |= YRigidBody::kNoImpulseToCar;
}

void YRaceWorld::MoveObject(YRigidBody& body, const float[3], const float newPosition[3])
{
    // The old position is left unused: the grid is given just the body and its new place.
    bodyGrid.MoveObject(&body, newPosition);
}

// ---------------------------------------------------------------------------
// The step

void YRaceWorld::Update(int32_t step, int32_t first, int32_t last, int32_t mode)
{
    // 1. The keys fly the current view's camera.
    if (!views.empty()) {
        // Views may have been removed since the last step; with two views left, an index of 5
        // becomes 1.
        currentView = std::clamp(currentView, 0, static_cast<int32_t>(views.size()) - 1);
        static_cast<YPlayerView*>(views[static_cast<size_t>(currentView)])->FreeCamera();
    }
    // 2. The computer drivers' plans.
    if (ai)
        ai->Update();
    // 3. The cars' controls.
    for (YEntity* c : cars)
        if (!(c->flags & YEntity::kDormant))
            static_cast<YCar*>(c)->UpdateControl(step);
    // UpdateObjects reads this number to hold the triggers still until step 2.
    lastStep = step;
    // 4. No car is in a trigger volume yet in this step.
    triggers.ClearTouched();
    // 5. Bodies: every step slot before any update slot. A body woken in
    // this step's drain joins the list at its end and is not stepped again.
    const size_t n = awakeBodies.size();
    // Both loops index the first n entries, so these must stay in place: a RemoveObject of an
    // awake body from inside a Step or Update would shift them.
    for (size_t i = 0; i < n; ++i)
        awakeBodies[i]->Step(step, first, last, mode);
    for (size_t i = 0; i < n; ++i)
        awakeBodies[i]->Update(step, first, last, mode);
    TouchTriggers();
    // 6. The bodies that contacts touched.
    Drain(step, first, last, mode);
    // 7. The other active entities.
    for (size_t i = 0; i < activeEntities.size(); ++i)
        activeEntities[i]->Update(step, first, last, mode);
    // 8. Retire what requested rest.
    Retire();
    // 10. The wheels' terrain materials after the step.
    for (YEntity* c : cars)
        static_cast<YCar*>(c)->UpdateWheelSurfaces();
    // 11. Finished and wrecked computer cars leave the view after a while.
    HideFinishedComputerCars(step);
    // The cars' rattle level, after every body has moved.
    for (YEntity* c : cars)
        static_cast<YCar*>(c)->UpdateRattle();
}

void YRaceWorld::ShowCarsForView(const YSceneNode* ownCar)
{
    for (YEntity* e : cars) {
        auto* car = static_cast<YCar*>(e);
        // The node test keeps a car without a node from matching a null ownCar.
        car->ShowForView(car->node && car->node == ownCar);
    }
}

void YRaceWorld::HideFinishedComputerCars(int32_t step)
{
    const float after = fx.game ? fx.game->value[kGpDestroyedCarRemove] : 0.0f;
    // At 150 steps a second this looks about every 0.43 seconds. A missing game table gives 0,
    // which turns the hiding off.
    if (step % 64 != 0 || after == 0.0f || !m_host)
        return;
    // The finish and the destruction are stamped on the application clock.
    const float now = m_host->AppClock();
    for (YEntity* e : cars) {
        auto* car = static_cast<YCar*>(e);
        const int32_t mode = car->GetControlMode();
        if (mode == kHumanDriver || mode == kNetworkDriver)
            continue;
        // With a setting of 5, a car whose state changed at 100 is hidden at the first check after
        // 105.
        if ((car->race.state == 3 || car->race.state == 4) && now - car->race.stateChangeTime > after)
            car->SetModelVisible(0);
    }
}

void YRaceWorld::DamageObject(int32_t attacker, YGameEntity& entity, float amount)
{
    // With rules set they apply the damage and any credit for it. Here only the growth is
    // measured, and it is reported with -1 as the attacker's index.
    if (rules) {
        const float before = entity.damage.damage;
        rules->DamageObject(attacker, entity, amount);
        if (entity.IsKindOf(YCar::kTypeId))
            OnCarDamaged(static_cast<YCar&>(entity).raceIndex, -1, entity.damage.damage - before);
        return;
    }
    YCar* by = nullptr;
    // Only the low 8 bits of a car's id are compared, so id 0x104 answers to attacker 4. If no car
    // matches, the damage is still done but nobody is credited.
    if (attacker != 0)
        for (YEntity* c : cars)
            if ((c->id & 0xFF) == attacker)
                by = static_cast<YCar*>(c);
    // A catch-up factor of 1 leaves the amount whole, 0.5 turns 100 into 53.25, and 0 still lets
    // 6.5 through.
    if (by && by->GetControlMode() == YCar::kComputerDriver)
        amount *= by->catchUp * 0.935f + 0.065f;
    const float before = entity.damage.damage;
    const bool destroyed = entity.AddDamage(amount);
    entity.ApplyDamageToNode();
    // The credit is the change in the entity's damage, not the amount asked for, so whatever
    // AddDamage does not take up is not counted.
    if (by) {
        by->damageDealt += entity.damage.damage - before;
        if (destroyed && entity.IsKindOf(YCar::kTypeId))
            ++by->carsDestroyed;
    }
    if (entity.IsKindOf(YCar::kTypeId))
        OnCarDamaged(static_cast<YCar&>(entity).raceIndex, by ? by->raceIndex : -1, entity.damage.damage - before);
}

void YRaceWorld::Drain(int32_t step, int32_t first, int32_t last, int32_t mode)
{
    // The whole chain is taken off the head first, so bodies touched while others wake start a new
    // chain and wait for the next drain.
    YRigidBody* b = m_contacted;
    m_contacted = nullptr;
    while (b) {
        // The link is read and cleared before the wake, whose collision pass may list bodies again
        // and reuse the field.
        YRigidBody* next = b->contactedNext;
        b->contactedNext = nullptr;
        b->ApplyDamageToNode();
        bool woken = false;
        if (b->node && !(b->wakeFlags & YRigidBody::kWakeNeedsPush)) {
            Wake(*b, step, first, last, mode);
            woken = true;
        } else if (b->params.flags & (YRigidBody::kStrongPushWakes | YRigidBody::kHeld)) {
            const YContactRecord& c = b->contact;
            float push2 = 0.0f;
            if (c.contactCount != 0) {
                // Averages the pushes over the contacts and divides by the step time. Two contacts
                // at 1/150 give f = 75, so a linear sum of 4 along one axis becomes 300 and push2
                // 90000.
                const float f = 1.0f / (static_cast<float>(c.contactCount) * stepLength);
                for (int k = 0; k < 3; ++k)
                    push2 += (c.linearSum[k] * f) * (c.linearSum[k] * f);
            }
            const float threshold = b->params.activationThreshold;
            // Both sides are squares, which saves a root. For push2 = 90000 the left side is
            // 0.0045: a threshold of 0.05 (0.0025) wakes the body, 0.1 (0.01) does not. With no
            // contacts push2 is 0 and even a zero threshold fails.
            if (b->node && 5e-8f * push2 > threshold * threshold) {
                Wake(*b, step, first, last, mode);
                woken = true;
            }
        }
        if (!woken) {
            // Pushes that did not wake the body are forgotten, so that the
            // next contact lists it again.
            YContactRecord& c = b->contact;
            c.contactCount = 0;
            for (int k = 0; k < 3; ++k)
                c.linearSum[k] = c.angularSum[k] = c.pointSum[k] = 0.0f;
            c.averaged = 0;
        }
        b = next;
    }
}

void YRaceWorld::Wake(YRigidBody& b, int32_t step, int32_t first, int32_t last, int32_t mode)
{
    DetachBodyNode(b);
    // Unless the body keeps its velocity, it starts with no sideways motion and with launchSpeed
    // along the vertical axis.
    if (!(b.wakeFlags & YRigidBody::kWakeKeepVelocity)) {
        b.state.vel[0] = b.state.vel[1] = 0.0f;
        b.state.vel[2] = b.params.launchSpeed;
    }
    // A body being woken was not in this step's Step loop, so its weight is added here, before the
    // Update that follows.
    b.force[2] += b.massProps.mass * gravity;
    if (!(b.params.flags & YRigidBody::kNoCollision))
        b.Collide();
    b.contact.contactCount = 0;
    // Every wake counts as a contact for the rest test.
    if (m_host)
        b.lastContactTime = m_host->GameTime();
    // Update runs before Activate, which clears a rest request the update
    // may raise.
    b.Update(step, first, last, mode);
    // Also lists the body and seeds its smoothed motion from the velocities that Update has just
    // left.
    Activate(&b);
}

void YRaceWorld::Retire()
{
    // Returns true for an entity that leaves its stepped list. It stays in objects, so it remains
    // owned and can be activated again.
    auto retire = [&](YEntity* e) {
        if (!(e->flags & YEntity::kRestRequest))
            return false;
        e->flags |= YEntity::kDormant;
        // UpdateObjects visits only the stepped lists, so this is the last chance to bring the
        // visual to the resting pose.
        e->UpdateVisual();
        if (e->IsKindOf(kCarType))
            Erase(cars, e);
        if (e->TypeId() == kViewType)
            Erase(views, e);
        if (pools && e->IsKindOf(YProjectile::kTypeId))
            pools->Release(static_cast<YProjectile*>(e));
        if (e->IsKindOf(kBodyType)) {
            auto* body = static_cast<YRigidBody*>(e);
            if (body->params.flags & YRigidBody::kNoImpulseWhileMoving)
                body->params.flags &= ~YRigidBody::kNoImpulseToCar;
        }
        return true;
    };
    // remove_if calls the lambda once per entry, so its side effects happen once. Its own erases
    // touch cars and views, not the list being walked.
    awakeBodies.erase(std::remove_if(awakeBodies.begin(), awakeBodies.end(), retire), awakeBodies.end());
    activeEntities.erase(std::remove_if(activeEntities.begin(), activeEntities.end(), retire), activeEntities.end());
}

void YRaceWorld::UpdateObjects()
{
    for (YEntity* e : activeEntities)
        e->UpdateVisual();
    for (YRigidBody* b : awakeBodies)
        b->UpdateVisual();
    // lastStep starts at -1, so the triggers also stay still before the first Update.
    if (lastStep >= 2)
        triggers.Update();
}
