// One step's car positions of a 4-car network race (goal: packing and
// unpacking together at most 20 us): the server's block written from four
// cars, and a client reading it into the cars' histories. Then the bytes a
// server sends each client per second, printed: one position answer per
// server step (a client asks again as soon as an answer arrives, and the
// server answers at most once per step), each in a frame of 4 header bytes,
// the type byte, a 4-byte word and the block's 4-byte length, plus 28 bytes
// of IPv4 and UDP headers.
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "net/YNetPlayerInfo.h"
#include "race/YServerPositions.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarSnapshot.h"
#include "vehicles/YPhysicsConstants.h"

namespace {

constexpr int kCars = 4;
constexpr size_t kFrameBytes = 4 + 1 + 4 + 4;
constexpr size_t kIpUdpBytes = 28;

struct Race {
    Race()
    {
        for (int i = 0; i < kCars; ++i) {
            cars.emplace_back(new YCar(nullptr));
            YCar& c = *cars.back();
            const uint16_t angles[3] = {uint16_t(100 * i), uint16_t(65000 + 50 * i), 7};
            AnglesToMatrix16(angles, c.state.rot);
            c.state.pos[0] = 10.0f * i;
            c.damage.damage = 0.1f * i;
            records[i].sessionId = 1000u + uint32_t(i / 2);
            records[i].localIndex = i % 2;
            records[i].car = &c;
            players[i] = &records[i];
        }
    }
    ~Race()
    {
        for (YCar* c : cars)
            delete c;
    }
    std::vector<YCar*> cars;
    YNetPlayerInfo records[kCars];
    YNetPlayerInfo* players[kCars] = {};
};

size_t Pack(Race& r, uint8_t* block, int32_t step)
{
    return YServerPositions::Write(block, YServerPositions::kBlockBytes, step, 0, r.players, kCars);
}

void Unpack(Race& r, const uint8_t* block, size_t len)
{
    YServerPositions h;
    if (!h.ReadHeader(block, len, kCars))
        return;
    for (uint32_t i = 0; i < h.cars; ++i) {
        uint32_t session;
        uint8_t local;
        const uint8_t* packed;
        YServerPositions::CarAt(block, i, session, local, packed);
        for (YNetPlayerInfo& p : r.records) {
            if (p.sessionId == session && p.localIndex == local) {
                uint8_t record[snapshot::kBytes];
                UnpackBySchema(snapshot::kSchema, record, packed);
                p.car->StoreNetSnapshot(record, h.step);
                break;
            }
        }
    }
}

void BM_PackAndUnpackOneStep(benchmark::State& state)
{
    Race server, client;
    static uint8_t block[YServerPositions::kBlockBytes];
    int32_t step = 1;
    for (auto _ : state) {
        const size_t len = Pack(server, block, step++);
        Unpack(client, block, len);
        benchmark::DoNotOptimize(client.cars[0]->snapshots.count);
    }
}
BENCHMARK(BM_PackAndUnpackOneStep);

void BM_PackOneStep(benchmark::State& state)
{
    Race server;
    static uint8_t block[YServerPositions::kBlockBytes];
    int32_t step = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(Pack(server, block, step++));
}
BENCHMARK(BM_PackOneStep);

void BM_UnpackOneStep(benchmark::State& state)
{
    Race server, client;
    static uint8_t block[YServerPositions::kBlockBytes];
    int32_t step = 1;
    const size_t len = Pack(server, block, step);
    for (auto _ : state) {
        // A new step each time, as the client receives them.
        block[0] = uint8_t(step), block[1] = uint8_t(step >> 8), block[2] = uint8_t(step >> 16);
        ++step;
        Unpack(client, block, len);
    }
}
BENCHMARK(BM_UnpackOneStep);

// The bytes a server sends per client and second in a 4-car race.
void BM_ServerBytesPerClient(benchmark::State& state)
{
    Race server;
    static uint8_t block[YServerPositions::kBlockBytes];
    size_t len = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(len = Pack(server, block, 1));
    YPhysicsConstants rates;
    rates.Set(1.0f);
    const double steps = rates.stepsPerSecond;
    const double datagram = double(len + kFrameBytes);
    state.counters["block_bytes"] = double(len);
    state.counters["datagram_bytes"] = datagram;
    state.counters["bytes_per_s_per_client"] = datagram * steps;
    state.counters["wire_bytes_per_s_per_client"] = (datagram + kIpUdpBytes) * steps;
    static bool printed = false;
    if (!printed) {
        printed = true;
        std::printf("4-car race: block %zu bytes, datagram %.0f bytes, %.0f answers/s: %.0f bytes/s per client "
                    "(%.0f with IPv4 and UDP headers), %.0f for 3 clients\n",
                    len, datagram, steps, datagram * steps, (datagram + kIpUdpBytes) * steps,
                    3 * (datagram + kIpUdpBytes) * steps);
    }
}
BENCHMARK(BM_ServerBytesPerClient);

}  // namespace
