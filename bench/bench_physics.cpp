// Physics figures: 20 awake crates resting on a floor, stepped as the race
// world steps them (every body's Step, then every body's Update) through
// the node walk, the narrow phase over the face trees and the level
// response. Goal: at most 25 us per crate-step on one core.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/YMatrix34.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/vehicles/CollisionShapes.h"
#include "vehicles/YNarrowPhase.h"
#include "vehicles/YPhysicsConstants.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YRigidBody.h"

namespace {

using namespace physshapes;

/// The demo crate's shape: a 1.2 m cube.
YMeshObject* Crate() { return Cube(0.6f); }

YMeshObject* Floor() { return FloorMesh(100.0f); }

// Host and collision sink in one object. Sparks, sounds, contact records and object moves are
// empty, so the figure holds the physics work and not its side effects.
struct World : YPhysicsHost, YCollisionSink {
    World() { constants.Set(1.0f); }
    const YPhysicsConstants& Physics() override { return constants; }
    float GameTime() override { return 0.0f; }
    float AppClock() override { return 0.0f; }
    void DetachBodyNode(YRigidBody&) override {}
    void MoveObject(YRigidBody&, const float*, const float*) override {}
    // Returns a reference to the head pointer itself, so the caller can relink the list of
    // contacted bodies through it.
    YRigidBody*& ContactedHead() override { return contacted; }
    YCollisionSink* CollisionSink() override { return this; }
    void BeginContacts(bool) override {}
    void EmitContactSparks(const float*, int32_t) override {}
    void AddContact(const float*, const float*, const float*, int32_t, float) override {}
    float TerrainFriction(int32_t) override { return 1.0f; }
    float DamageObjectTerrainAmount() override { return 0.0f; }
    float DamageObjectTerrainMin() override { return 0.0f; }
    float SoundRepeatDelay() override { return 0.3f; }
    YSound* Sound() override { return nullptr; }
    YCollisionSounds* CollisionSounds() override { return nullptr; }
    float SoundFade() override { return 1.0f; }
    // The downcast is unchecked: side a must really be a YContactRecord. Pairs passed with tree
    // set are ignored.
    void CollideBodies(YContactSide& a, YContactSide& b, bool tree) override
    {
        if (!tree)
            CollideBodiesStack(*this, static_cast<YContactRecord&>(a), b);
    }
    // The floor is the only static node, so it is handed over directly and no search for nearby
    // nodes is measured. It must be set before the first step, as it starts out null.
    void CollideWithStaticNodes(YContactSide& record) override
    {
        YContactSide partner;
        partner.node = floor;
        CollideBodiesStack(*this, static_cast<YContactRecord&>(record), partner);
    }

    YPhysicsConstants constants;
    YRigidBody* contacted = nullptr;
    YSceneNode* floor = nullptr;
};

void BM_CratesOnTheFloor(benchmark::State& state)
{
    constexpr int kCrates = 20;
    World world;
    YNodePool pool;
    world.floor = pool.Alloc(false);
    world.floor->SetVisual(Floor());
    YMatrix34 id;
    id.SetIdentity();
    world.floor->SetTransform(id);
    world.floor->MarkMeshCollision();
    world.floor->MarkCollisionSubtree();
    // One mesh serves all twenty crate nodes.
    YMeshObject* crate = Crate();
    std::vector<std::unique_ptr<YRigidBody>> bodies;
    for (int i = 0; i < kCrates; ++i) {
        YSceneNode* n = pool.Alloc(false);
        n->SetVisual(crate);
        // Bounding radius of the cube, its half diagonal: 0.6 * sqrt(3) = 1.039, rounded up. It
        // has to follow the size given in Crate().
        n->radius = 1.04f;
        YMatrix34 m;
        m.SetIdentity();
        // Five columns and four rows, 3 m apart: crate 7 stands at x = 6, y = 3. Two radii make
        // only 2.08 m, so neighbours do not touch and each crate meets just the floor.
        m.m[9] = float(i % 5) * 3.0f;
        m.m[10] = float(i / 5) * 3.0f;
        // Half the cube's height plus 1 cm, so the crates start just clear of z = 0 and drop onto
        // the floor while settling.
        m.m[11] = 0.61f;
        n->SetTransform(m);
        n->MarkMeshCollision();
        n->MarkCollisionSubtree();
        auto b = std::make_unique<YRigidBody>(&world);
        YRigidBody::Params p;
        p.mass = 80;
        // A solid cube of side 1.2 has 1.2 * 1.2 / 6 = 0.24 per unit of mass; the mass of 80 is
        // not multiplied in.
        p.inertia[0] = p.inertia[1] = p.inertia[2] = 0.24f;
        p.elasticity = 0.2f;
        p.flags = 0x1;
        b->LoadParams(&p);
        b->AttachNode(n);
        // Cleared after LoadParams and AttachNode, so that nothing those calls leave in the flags
        // carries over into the run.
        b->flags = 0;
        bodies.push_back(std::move(b));
    }
    // Runs on through settling and measuring, so no step number is used twice.
    int step = 0;
    auto worldStep = [&] {
        for (auto& b : bodies)
            b->Step(step, 0, 0, 0);
        for (auto& b : bodies)
            b->Update(step, 0, 0, 0);
        ++step;
    };
    // Kept out of the timing, because the landing makes other contacts than the steady rest that
    // is to be measured.
    for (int i = 0; i < 300; ++i)  // settle on the floor first
        worldStep();
    // One iteration is 20 crate-steps. If 1,000 iterations take 0.4 s, that is 20,000 crate-steps
    // and the inverted rate shows 20 us.
    for (auto _ : state)
        worldStep();
    // Seconds per crate-step (printed with an SI prefix: "u" is microseconds).
    state.counters["crate_step"] = benchmark::Counter(double(state.iterations()) * kCrates,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // A check on the run: a crate lying flat has its centre about 0.6 above the floor. A value far
    // from that means the steps timed were not those of resting crates.
    state.counters["resting_z"] = bodies[7]->state.pos[2];
    for (auto& b : bodies) {
        // The node pointer is read before the body is destroyed, as it can't be reached through b
        // afterwards. The body goes first, then its node returns to the pool, and the floor
        // follows when no crate is left.
        YSceneNode* n = b->node;
        b.reset();
        pool.Free(n);
    }
    pool.Free(world.floor);
}
BENCHMARK(BM_CratesOnTheFloor);

}  // namespace
