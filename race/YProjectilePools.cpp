/*
 * Projectiles are made in advance, added to the world in a dormant state and kept in one linked
 * free list per kind, threaded through the projectiles themselves. Acquire takes from the head of
 * a list and Release puts back there, with inPool telling which projectiles are listed. The kind
 * is the type id less 7, and this must match the classes chosen in Create.
 */
#include "race/YProjectilePools.h"

#include "race/YRaceWorld.h"
#include "vehicles/YProjectileKinds.h"

void YProjectilePools::Create(YRaceWorld& world, YPhysicsHost* app, YWeaponHost* weapons, int32_t perKind)
{
    // A negative count selects the default; zero creates none.
    const int32_t n = perKind < 0 ? kPerKind : perKind;
    for (int32_t kind = 0; kind < kKinds; ++kind)
        for (int32_t i = 0; i < n; ++i) {
            YProjectile* p = nullptr;
            switch (kind) {
            case 0:
                p = new YMissile(app, weapons);
                break;
            case 1:
                p = new YRocket(app, weapons);
                break;
            case 2:
                p = new YAutoRocket(app, weapons);
                break;
            default:
                p = new YBomb(app, weapons);
                break;
            }
            world.AddObject(p);
            p->flags |= YEntity::kDormant | YEntity::kRestRequest;
            Release(p);
        }
}

YProjectile* YProjectilePools::Acquire(int32_t kind, const std::vector<YEntity*>& objects, float now)
{
    if (kind < 0 || kind >= kKinds)
        return nullptr;
    if (YProjectile* p = freeLists[kind]) {
        freeLists[kind] = p->nextFree;
        p->nextFree = nullptr;
        p->inPool = false;
        return p;
    }
    // With the list empty, the projectile with the earliest stateTime is handed out again, even if
    // in use. Times later than now are passed over, so the result can be null.
    YProjectile* best = nullptr;
    float bestTime = now;
    for (YEntity* e : objects) {
        if (e->TypeId() != kind + 7)
            continue;
        auto* p = static_cast<YProjectile*>(e);
        if (p->stateTime <= bestTime) {
            bestTime = p->stateTime;
            best = p;
        }
    }
    return best;
}

void YProjectilePools::Release(YProjectile* p)
{
    // A second release would link the projectile to itself and make the list endless.
    if (!p || p->inPool)
        return;
    const int32_t kind = p->TypeId() - 7;
    if (kind < 0 || kind >= kKinds)
        return;
    p->nextFree = freeLists[kind];
    freeLists[kind] = p;
    p->inPool = true;
}

void YProjectilePools::Clear()
{
    for (YProjectile*& head : freeLists) {
        for (YProjectile* p = head; p;) {
            // The next link is read before it is cleared. Nothing is deleted here; the projectiles
            // are only unlinked.
            YProjectile* next = p->nextFree;
            p->nextFree = nullptr;
            p->inPool = false;
            p = next;
        }
        head = nullptr;
    }
}

int32_t YProjectilePools::FreeCount(int32_t kind) const
{
    int32_t n = 0;
    if (kind >= 0 && kind < kKinds)
        for (const YProjectile* p = freeLists[kind]; p; p = p->nextFree)
            ++n;
    return n;
}
