/*
 * Packs the cars' snapshots into one byte block and reads such a block back. Write fills the car
 * records first and the header last, when it knows how many went in. A reader must get true from
 * ReadHeader before it calls CarAt, and must keep i below cars, because CarAt tests nothing.
 */
#include "race/YServerPositions.h"

#include "net/YNetPlayerInfo.h"
#include "vehicles/YCar.h"

namespace {

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

size_t YServerPositions::Write(uint8_t* block, size_t capacity, int32_t step, int32_t droppedSteps,
                               YNetPlayerInfo* const* players, size_t count)
{
    if (capacity < kHeaderBytes)
        return 0;
    uint32_t n = 0;
    size_t at = kHeaderBytes;
    for (size_t i = 0; i < count; ++i) {
        YNetPlayerInfo* p = players[i];
        // At 116 bytes a record, a capacity of 8192 has room for 70 cars.
        if (!p || !p->car || at + kCarBytes > capacity)
            continue;
        p->car->PackNetSnapshot();
        Put32(block + at, p->sessionId);
        block[at + 4] = static_cast<uint8_t>(p->localIndex);
        at += 5 + PackBySchema(snapshot::kSchema, block + at + 5, p->car->snapshots.outgoing);
        ++n;
    }
    Put32(block, static_cast<uint32_t>(step));
    Put32(block + 4, static_cast<uint32_t>(droppedSteps));
    Put32(block + 8, 0);
    Put32(block + 12, n);
    return at;
}

bool YServerPositions::ReadHeader(const uint8_t* block, size_t len, size_t maxCars)
{
    if (!block || len < kHeaderBytes)
        return false;
    const uint32_t n = Get32(block + 12);
    const int32_t s = static_cast<int32_t>(Get32(block));
    const int32_t d = static_cast<int32_t>(Get32(block + 4));
    // Dividing the space instead of multiplying n keeps a huge n from overflowing: 480 bytes hold
    // at most 4 cars. The members are set only after all tests pass.
    if (s < 0 || d < 0 || n > maxCars || n > (len - kHeaderBytes) / kCarBytes)
        return false;
    step = s;
    droppedSteps = d;
    cars = n;
    return true;
}

void YServerPositions::CarAt(const uint8_t* block, uint32_t i, uint32_t& sessionId, uint8_t& localIndex,
                             const uint8_t*& record)
{
    const uint8_t* c = block + kHeaderBytes + size_t(i) * kCarBytes;
    sessionId = Get32(c);
    localIndex = c[4];
    record = c + 5;
}
