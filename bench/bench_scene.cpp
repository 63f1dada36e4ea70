// Scene figures: reading the demo loop's ground (goal: at most 30 ms of the
// one-second level budget), moving a node in the spatial grid within its
// cell range (goal 50 ns) and across cells (goal 1 us), and a wheel-sized box
// query that finds the terrain (goal 2 us).
#include <vector>

#include <benchmark/benchmark.h>

#include "fx/YFxClasses.h"
#include "scene/YCellGrid.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObjectReader.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

// The pool is built from host and registry, and the reader from host and pool, so the members must
// stay in this order. Each benchmark frees its nodes before the Scene ends, while the grid still
// exists.
struct Scene {
    Scene() : pool(&host, &registry), reader(&host, pool, &host.classes)
    {
        RegisterFxClasses(host.classes, nullptr);
        // 50 cells of 8 cover x and y from -200 to 200, and 13 cells cover z from -50 to 54.
        const float origin[3] = {-200, -200, -50}, cell[3] = {8, 8, 8};
        const int32_t counts[3] = {50, 50, 13};
        grid.Setup(origin, cell, counts);
        // The grid is set up and linked before the pool is attached to the host, so no node can
        // meet a grid without cells.
        host.links.nodeGrid = &grid;
        host.Attach(pool);
    }
    YPlainSceneHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YObjectReader reader;
    YCellGrid grid;
};

const std::vector<uint8_t>& LoopBytes()
{
    // Built on the first call and kept for the whole program. Callers fetch it ahead of their
    // loops, so the building is never timed.
    static const std::vector<uint8_t> bytes = BuildDemoObject("loop_ground");
    return bytes;
}

void BM_ReadLoopGround(benchmark::State& state)
{
    Scene s;
    const std::vector<uint8_t>& bytes = LoopBytes();
    for (auto _ : state) {
        YObjectFileEntry entry;
        YSceneNode* root = s.reader.ReadBytes(bytes.data(), bytes.size(), entry);
        benchmark::DoNotOptimize(root);
        // Freed in every pass so that the pool doesn't grow with the iterations; the figure
        // therefore covers reading and freeing together.
        s.pool.Free(root);
    }
    state.SetLabel("goal <= 30 ms");
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadLoopGround)->Unit(benchmark::kMillisecond);

// Moves one node of radius 1 back and forth along x between 4 and 4 + step. The start is the
// middle of a cell: (4 + 200) / 8 = 25.5.
void Move(benchmark::State& state, float step)
{
    Scene s;
    YSceneNode* n = s.pool.Alloc(false);
    n->radius = 1.0f;
    n->world.m[9] = n->world.m[10] = n->world.m[11] = 4.0f;
    s.grid.Insert(n);
    float a[3] = {4, 4, 4}, b[3] = {4 + step, 4, 4};
    for (auto _ : state) {
        s.grid.Move(n, a, b);
        // The swap makes the next call's old position the one the grid last received, as the move
        // needs to find the node where it was put.
        std::swap(a, b);
    }
    s.pool.Free(n);
}

void BM_GridMoveWithinCells(benchmark::State& state)
{
    // The node spans x from 3 to 5 and then from 3.5 to 5.5, both within cell 25, so its cell
    // range stays the same.
    Move(state, 0.5f);
    state.SetLabel("goal <= 50 ns");
}
BENCHMARK(BM_GridMoveWithinCells);

void BM_GridMoveAcrossCells(benchmark::State& state)
{
    // A step of one full cell: x = 12 gives 212 / 8 = 26.5, so the node leaves cell 25 for cell 26
    // and must be relinked.
    Move(state, 8.0f);
    state.SetLabel("goal <= 1 us");
}
BENCHMARK(BM_GridMoveAcrossCells);

void BM_WheelBoxQuery(benchmark::State& state)
{
    Scene s;
    const std::vector<uint8_t>& bytes = LoopBytes();
    YObjectFileEntry entry;
    YSceneNode* root = s.reader.ReadBytes(bytes.data(), bytes.size(), entry);
    // The order counts: the boxes are computed from the world matrices, and the nodes enter the
    // grid by their final place.
    root->UpdateWorldMatrix(nullptr);
    root->RecomputeSubtreeBoxes();
    root->AddToWorld(nullptr, nullptr, true);
    // A wheel on the bottom straight of the loop.
    const float lo[3] = {-0.4f, -50.4f, -3.5f}, hi[3] = {0.4f, -49.6f, 3.5f};
    int found = 0;
    for (auto _ : state) {
        // Reset in each pass, so that the counter reports the nodes of one query and not the sum
        // of all.
        found = 0;
        // The grid only yields candidates by cell, so each box is tested exactly. Entries 0 and 1
        // are its centre and 3 and 4 its half sizes: centre y = -50 with half size 3 spans -53 to
        // -47 and overlaps the wheel's -50.4 to -49.6. Height is left out of this test.
        s.grid.ForEachInBox(lo, hi, [&](void* thing) {
            auto* n = static_cast<YSceneNode*>(thing);
            found += (n->flags & YSceneNode::kBoxValid) && n->box[0] - n->box[3] <= hi[0] &&
                     n->box[0] + n->box[3] >= lo[0] && n->box[1] - n->box[4] <= hi[1] && n->box[1] + n->box[4] >= lo[1];
        });
        benchmark::DoNotOptimize(found);
    }
    state.counters["terrain nodes"] = found;
    state.SetLabel("goal <= 2 us");
    for (YSceneNode* c = root->firstChild; c; c = c->nextSibling)
        c->flags &= ~YSceneNode::kInGrid;
    s.pool.Free(root);
}
BENCHMARK(BM_WheelBoxQuery);

}  // namespace
