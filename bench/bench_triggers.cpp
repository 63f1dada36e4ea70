// One trigger record's per-frame update (goal at most 0.5 µs): the demo
// windmill's rotor (four rotation keys, a loop) and the demo gate's arm
// held up by a car in its volume (two keys, a one-shot), each on a node
// of its own.
#include <vector>

#include <benchmark/benchmark.h>

#include "race/YItemLists.h"
#include "race/YTriggerList.h"
#include "scene/YNodePool.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "tools/mkdata/race/DemoTriggers.h"

namespace {

void UpdateOne(benchmark::State& state, const TriggerVariantSource& v, bool touched)
{
    YPlainSceneHost host;
    YNodePool pool(&host, nullptr);
    uint32_t seed = 1;
    float clock = 1.0f;
    YItemLists items(nullptr, &clock, &clock);
    YTriggerList list(&seed, &items, &clock);
    YSceneNode* node = pool.Alloc(false);
    const std::vector<uint8_t> chunk = TriggerChunk(1, BuildTriggerBlock({v}));
    if (list.AddDefinitionsA(node, chunk.data(), chunk.size()) == 0) {
        state.SkipWithError("block refused");
        return;
    }
    YTriggerAttachment& r = *list.Slot(0);
    if (touched)
        list.TouchChain(&r);
    for (auto _ : state) {
        clock += 1.0f / 60.0f;
        list.UpdateRecord(r, clock);
        benchmark::DoNotOptimize(node->local.m[0]);
    }
    pool.Free(node);
}

void BM_TriggerUpdateRotor(benchmark::State& state)
{
    const float axis[3] = {1, 0, 0};
    UpdateOne(state, WindmillVariant(axis), false);
}
BENCHMARK(BM_TriggerUpdateRotor);

void BM_TriggerUpdateHeldArm(benchmark::State& state)
{
    const float axis[3] = {0, 1, 0};
    UpdateOne(state, GateArmVariant(axis), true);
}
BENCHMARK(BM_TriggerUpdateHeldArm);

}  // namespace
