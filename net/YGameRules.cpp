/*
 * Moves the rule fields through a packet as single bytes and limits them to their choices; Read
 * keeps out-of-range values, so Clamp belongs after it.
 */
#include "net/YGameRules.h"

#include <algorithm>

#include "net/YNetPacket.h"

namespace {

/// Each field's choice range, in the table's order.
constexpr int32_t kRange[17][2] = {{0, 7}, {0, 5}, {0, 5}, {0, 3}, {0, 3}, {0, 5}, {0, 4}, {0, 1}, {0, 1},
                                   {0, 1}, {0, 1}, {0, 3}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}};

}  // namespace

void YGameRules::Write(YNetPacket& p) const
{
    for (const Key& k : kKeys)
        p.WriteByte(static_cast<uint8_t>(this->*k.field & 0xFF));
}

void YGameRules::Read(YNetPacket& p)
{
    for (const Key& k : kKeys)
        this->*k.field = static_cast<int8_t>(p.ReadByte());
}

void YGameRules::Clamp()
{
    // kRange pairs with kKeys by index: laps, entry 11, turns -56 into 0 and 9 into 3.
    for (int i = 0; i < 17; ++i)
        this->*kKeys[i].field = std::clamp(this->*kKeys[i].field, kRange[i][0], kRange[i][1]);
}
