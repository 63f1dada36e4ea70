// Network states of rigid bodies: any bytes read as an 88-byte body state.
// A state that is refused changes nothing; one that is read writes back
// the same bytes (the local bit 0x8 of the flags word aside) and survives
// an integration step.
#include <cstdint>
#include <cstring>
#include <vector>

#include "race/YPlainPhysicsHost.h"
#include "vehicles/YRigidBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YPlainPhysicsHost host;
    host.world.Set(1.0f);
    YRigidBody body(&host);
    std::vector<uint8_t> before(88);
    uint8_t* w = before.data();
    body.WriteNetState(w);

    const uint8_t* cursor = data;
    size_t left = size;
    const bool read = body.ReadNetState(cursor, left);
    std::vector<uint8_t> after(88);
    w = after.data();
    body.WriteNetState(w);
    if (!read) {
        if (cursor != data || left != size || after != before)
            __builtin_trap();
        return 0;
    }
    if (cursor != data + 88 || left != size - 88 || std::memcmp(after.data(), data, 88) != 0)
        __builtin_trap();
    body.Integrate(host.world.stepLength);
    body.AddDamage(0.5f);
    return 0;
}
