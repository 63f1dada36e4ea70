/*
 * Keeps a damage value scaled per entity, sends it after the base flags word and passes it to the
 * node.
 */
#include "vehicles/YGameEntity.h"

#include <algorithm>
#include <cmath>

#include "scene/YScaledValueNode.h"

YGameEntity::YGameEntity(YPhysicsHost* app_) : YEntity(app_)
{
    damage.Init();
    damage.Reset();
}

void YGameEntity::WriteNetState(uint8_t*& cursor) const
{
    YEntity::WriteNetState(cursor);
    netstate::PutF32(cursor, damage.damage);
    netstate::PutF32(cursor, damage.scale);
}

bool YGameEntity::ReadNetState(const uint8_t*& cursor, size_t& left)
{
    // Everything is checked before the base read moves the cursor or changes the flags; cursor + 4
    // skips the flags word.
    if (left < 12 || !netstate::WordsFinite(cursor + 4, 2))
        return false;
    YEntity::ReadNetState(cursor, left);
    damage.damage = netstate::GetF32(cursor);
    damage.scale = netstate::GetF32(cursor);
    left -= 8;
    return true;
}

bool YGameEntity::AddDamage(float amount)
{
    const bool before = damage.damage >= 1.0f;
    const float next = damage.damage + amount * damage.scale;
    // std::clamp would let a NaN through.
    if (!std::isfinite(next))
        return false;
    damage.damage = std::clamp(next, 0.0f, 1.0f);
    // True once, on the call that reaches 1; later hits find before already set.
    return !before && damage.damage >= 1.0f;
}

void YGameEntity::ApplyDamageToNode()
{
    damage.node = node;
    damage.value = damage.damage;
    ApplyToNode(damage);
}
