// The server's position block: written from the cars, read back only
// when the whole block is well formed.
#include "race/YServerPositions.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "net/YNetPlayerInfo.h"
#include "vehicles/YCar.h"

namespace {

using namespace snapshot;

// Builds position blocks from a handful of cars and reads them back, checking the layout, the
// limit on the writer's output and the refusal of damaged headers. Cars supplies the input: cars
// with distinct x positions, one player record for each, and the pointer array that Write takes.
// The pointers are collected in a second loop because records may move its elements while it still
// grows. A block is a 16-byte header followed by 116 bytes per car, and the sizes in the tests
// follow from that.
struct Cars {
    explicit Cars(int n)
    {
        for (int i = 0; i < n; ++i) {
            cars.push_back(std::make_unique<YCar>(nullptr));
            cars.back()->state.pos[0] = 1.0f + float(i);
            records.emplace_back();
            records.back().sessionId = 0xA0B0C000u + uint32_t(i);
            records.back().localIndex = i & 1;
            records.back().car = cars.back().get();
        }
        for (YNetPlayerInfo& r : records)
            players.push_back(&r);
    }
    std::vector<std::unique_ptr<YCar>> cars;
    std::vector<YNetPlayerInfo> records;
    std::vector<YNetPlayerInfo*> players;
};

TEST(ServerPositions, ABlockOfFourCarsReadsBackCarByCar)
{
    Cars c(4);
    YNetPlayerInfo noCar;
    // The empty record sits between the first and second car, so a writer that left a gap for it,
    // or counted it in n, would shift every later car against its expected index.
    c.players.insert(c.players.begin() + 1, &noCar);
    uint8_t block[YServerPositions::kBlockBytes];
    const size_t len = YServerPositions::Write(block, sizeof block, 1234, 7, c.players.data(), c.players.size());
    ASSERT_EQ(len, 16u + 4 * 116) << "a record without a car is left out";
    // The header as laid out: step, dropped steps, 0, n.
    EXPECT_EQ(block[0] | block[1] << 8, 1234);
    EXPECT_EQ(block[4], 7);
    EXPECT_EQ(block[8] | block[9] | block[10] | block[11], 0);
    EXPECT_EQ(block[12], 4);
    YServerPositions h;
    ASSERT_TRUE(h.ReadHeader(block, len, 4));
    EXPECT_EQ(h.step, 1234);
    EXPECT_EQ(h.droppedSteps, 7);
    ASSERT_EQ(h.cars, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t session;
        uint8_t local;
        const uint8_t* record;
        YServerPositions::CarAt(block, i, session, local, record);
        EXPECT_EQ(session, 0xA0B0C000u + i);
        EXPECT_EQ(local, i & 1);
        EXPECT_EQ(GetF(record, kPosition), 1.0f + float(i));
        EXPECT_EQ(std::memcmp(record, c.cars[i]->snapshots.outgoing, kBytes), 0);
    }
}

TEST(ServerPositions, TheWriterKeepsToItsCapacity)
{
    Cars c(4);
    uint8_t block[16 + 2 * 116 + 100];
    std::memset(block, 0xEE, sizeof block);
    // Room for two whole cars and 50 bytes more. A third needs 116, so it must be left out
    // entirely and n must say 2; the 0xEE bytes past the capacity reveal any overrun.
    const size_t cap = 16 + 2 * 116 + 50;
    EXPECT_EQ(YServerPositions::Write(block, cap, 1, 0, c.players.data(), 4), 16u + 2 * 116);
    EXPECT_EQ(block[12], 2);
    for (size_t i = cap; i < sizeof block; ++i)
        ASSERT_EQ(block[i], 0xEE);
    EXPECT_EQ(YServerPositions::Write(block, 15, 1, 0, c.players.data(), 4), 0u);
}

TEST(ServerPositions, ABadHeaderIsRefusedWhole)
{
    Cars c(2);
    uint8_t block[YServerPositions::kBlockBytes];
    const size_t len = YServerPositions::Write(block, sizeof block, 50, 3, c.players.data(), 2);
    // Each row overwrites four header bytes and may change the length or car limit. Rows with
    // offset 0 and value 50 rewrite the step already there, so only the sizes are at fault. Three
    // cars would need 16 + 3 * 116 = 364 bytes, but the block has 248. With n = 0x80000000 the
    // product with 116 is 0 in 32 bits, so a check done in that width would pass, and the huge car
    // limit does not catch it either.
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
        size_t len, maxCars;
    } rows[] = {
        {"shorter than the header", 0, 50, 15, 4},
        {"a car cut short", 0, 50, len - 1, 4},
        {"more cars than the race has", 0, 50, len, 1},
        {"n past the bytes", 12, 3, len, 8},
        {"n wrapping the product", 12, 0x80000000u, len, 0xFFFFFFFFu},
        {"a negative step", 0, 0xFFFFFFF0u, len, 4},
        {"negative dropped steps", 4, 0x80000000u, len, 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        uint8_t copy[sizeof block];
        std::memcpy(copy, block, len);
        for (int k = 0; k < 4; ++k)
            copy[r.offset + k] = uint8_t(r.value >> (8 * k));
        YServerPositions h;
        EXPECT_FALSE(h.ReadHeader(copy, r.len, r.maxCars));
        EXPECT_EQ(h.cars, 0u);
    }
    // The untouched block is accepted with a limit equal to its car count, which shows that the
    // refusals above come from the changes.
    YServerPositions h;
    EXPECT_TRUE(h.ReadHeader(block, len, 2));
}

}  // namespace
