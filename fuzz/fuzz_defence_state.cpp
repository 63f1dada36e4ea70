// Network states of projectiles and static defences: the first byte picks
// the entity (missile, rocket, homing rocket, bomb, gun turret, rocket
// turret, energy station), the rest is read as its state. A refused state
// changes nothing and consumes nothing; one that is read consumes exactly
// its size and writes back the same bytes (the local flag 0x8 and the
// rocket turret's reserved word, written as 0, aside).
#include <cstdint>
#include <memory>
#include <vector>

#include "vehicles/YDefenceKinds.h"
#include "vehicles/YProjectileKinds.h"

namespace {

std::unique_ptr<YEntity> Make(uint8_t which)
{
    switch (which % 7) {
    case 0:
        return std::make_unique<YMissile>(nullptr, nullptr);
    case 1:
        return std::make_unique<YRocket>(nullptr, nullptr);
    case 2:
        return std::make_unique<YAutoRocket>(nullptr, nullptr);
    case 3:
        return std::make_unique<YBomb>(nullptr, nullptr);
    case 4:
        return std::make_unique<YGunTurret>(nullptr, nullptr, 0);
    case 5:
        return std::make_unique<YRocketTurret>(nullptr, nullptr, 0);
    default:
        return std::make_unique<YEnergyStation>(nullptr, nullptr, 0);
    }
}

std::vector<uint8_t> State(const YEntity& e)
{
    std::vector<uint8_t> out(e.NetStateSize());
    uint8_t* w = out.data();
    e.WriteNetState(w);
    if (static_cast<size_t>(w - out.data()) != out.size())
        __builtin_trap();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::unique_ptr<YEntity> e = Make(data[0]);
    const std::vector<uint8_t> before = State(*e);
    const uint8_t* cursor = data + 1;
    size_t left = size - 1;
    const bool read = e->ReadNetState(cursor, left);
    const std::vector<uint8_t> after = State(*e);
    if (!read) {
        if (cursor != data + 1 || left != size - 1 || after != before)
            __builtin_trap();
        return 0;
    }
    const size_t n = e->NetStateSize();
    if (cursor != data + 1 + n || left != size - 1 - n)
        __builtin_trap();
    for (size_t i = 0; i < n; ++i) {
        if (e->TypeId() == YRocketTurret::kTypeId && i >= 28)
            continue;  // the reserved word is written as 0
        const uint8_t mask = i == 0 ? static_cast<uint8_t>(~YEntity::kDeparted) : 0xFF;
        if ((after[i] & mask) != (data[1 + i] & mask))
            __builtin_trap();
    }
    return 0;
}
