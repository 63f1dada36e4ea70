#pragma once
// YGameEntity (type id 1): an entity that can be damaged: rigid bodies,
// cars and static defences. Adds the damage record (damage 0..1, damage
// scale, the last collision sound and its voice). Its net state is 12
// bytes: the entity's flags word, the damage and the damage scale.
// Main thread only.

#include "core/YMath.h"
#include "vehicles/YEntity.h"

class YGameEntity : public YEntity {
public:
    static constexpr int32_t kTypeId = 1;

    /// The damage record initialised (scale 1, no voice) and reset.
    explicit YGameEntity(YPhysicsHost* app);

    bool IsKindOf(int32_t type) const override { return type == kTypeId || type == TypeId(); }
    int32_t TypeId() const override { return kTypeId; }
    size_t NetStateSize() const override { return 12; }
    void WriteNetState(uint8_t*& cursor) const override;
    bool ReadNetState(const uint8_t*& cursor, size_t& left) override;
    size_t SizeOf() const override { return sizeof(YGameEntity); }

    /// damage += amount * damage scale, clamped to [0, 1]; true when the
    /// damage has just reached 1. A non-finite result changes nothing.
    virtual bool AddDamage(float amount);
    /// The weapon kind of an entity that is a weapon; -1 for others.
    virtual int32_t WeaponKind() const { return -1; }

    /// The node's threshold switches show the damage (damage * 100).
    void ApplyDamageToNode();

    YScaledValue damage;
};
