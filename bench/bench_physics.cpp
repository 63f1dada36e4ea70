// Physics figures: 20 awake crates resting on a floor, stepped as the race
// world steps them (every body's Step, then every body's Update) through
// the node walk, the narrow phase over the face trees and the level
// response. Goal: at most 25 us per crate-step on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "core/YMatrix34.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"
#include "vehicles/YNarrowPhase.h"
#include "vehicles/YPhysicsConstants.h"
#include "vehicles/YPhysicsHost.h"
#include "vehicles/YRigidBody.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutF(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

std::vector<uint8_t> BuildTree(const YMeshObject& m, std::vector<uint32_t> faces)
{
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (uint32_t f : faces)
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) {
                const float v = m.positions[3 * m.faceVertices[3 * f + i] + k];
                lo[k] = std::min(lo[k], v);
                hi[k] = std::max(hi[k], v);
            }
    std::vector<uint8_t> out;
    auto header = [&](int32_t link) {
        Put32(out, static_cast<uint32_t>(link));
        for (int k = 0; k < 3; ++k)
            PutF(out, 0.5f * (lo[k] + hi[k]));
        for (int k = 0; k < 3; ++k)
            PutF(out, 0.5f * (hi[k] - lo[k]));
    };
    if (faces.size() == 1) {
        header(static_cast<int32_t>(faces[0] | 0x80000000u));
        return out;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[axis] - lo[axis])
            axis = k;
    auto centroid = [&](uint32_t f) {
        float s = 0;
        for (int i = 0; i < 3; ++i)
            s += m.positions[3 * m.faceVertices[3 * f + i] + axis];
        return s;
    };
    std::sort(faces.begin(), faces.end(), [&](uint32_t a, uint32_t b) { return centroid(a) < centroid(b); });
    const size_t half = faces.size() / 2;
    const std::vector<uint8_t> first = BuildTree(m, {faces.begin(), faces.begin() + half});
    const std::vector<uint8_t> second = BuildTree(m, {faces.begin() + half, faces.end()});
    header(static_cast<int32_t>(first.size()));
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

void AddQuad(YMeshObject& m, const float (&v)[4][3], const float n[3])
{
    const uint16_t base = static_cast<uint16_t>(m.positions.size() / 3);
    for (const auto& p : v)
        m.positions.insert(m.positions.end(), p, p + 3);
    for (uint16_t t : {0, 1, 2, 0, 2, 3})
        m.faceVertices.push_back(static_cast<uint16_t>(base + t));
    for (int i = 0; i < 2; ++i) {
        m.faceNormals.insert(m.faceNormals.end(), n, n + 3);
        m.faceFlags.push_back(4);
    }
}

YMeshObject* Finish(YMeshObject* m)
{
    m->flags = 0x0100;
    m->vertexCount = static_cast<uint32_t>(m->positions.size() / 3);
    m->faceCount = static_cast<uint32_t>(m->faceFlags.size());
    std::vector<uint32_t> all(m->faceCount);
    std::iota(all.begin(), all.end(), 0u);
    m->faceTree = BuildTree(*m, all);
    m->treeBytes = static_cast<uint32_t>(m->faceTree.size());
    return m;
}

/// The demo crate's shape: a 1.2 m cube, outward normals.
YMeshObject* Crate()
{
    auto* m = new YMeshObject(nullptr);
    const float h = 0.6f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            float n[3] = {0, 0, 0};
            n[axis] = float(sign);
            float q[4][3];
            const float uu[4] = {-h, h, h, -h}, ww[4] = {-h, -h, h, h};
            for (int i = 0; i < 4; ++i) {
                q[i][axis] = sign * h;
                q[i][u] = uu[i];
                q[i][w] = sign > 0 ? ww[i] : -ww[i];
            }
            AddQuad(*m, q, n);
        }
    }
    return Finish(m);
}

YMeshObject* Floor()
{
    auto* m = new YMeshObject(nullptr);
    const float q[4][3] = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
    const float up[3] = {0, 0, 1};
    AddQuad(*m, q, up);
    return Finish(m);
}

struct World : YPhysicsHost, YCollisionSink {
    World() { constants.Set(1.0f); }
    const YPhysicsConstants& Physics() override { return constants; }
    float GameTime() override { return 0.0f; }
    float AppClock() override { return 0.0f; }
    void DetachBodyNode(YRigidBody&) override {}
    void MoveObject(YRigidBody&, const float*, const float*) override {}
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
    void CollideBodies(YContactSide& a, YContactSide& b, bool tree) override
    {
        if (!tree)
            CollideBodiesStack(*this, static_cast<YContactRecord&>(a), b);
    }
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
    YMeshObject* crate = Crate();
    std::vector<std::unique_ptr<YRigidBody>> bodies;
    for (int i = 0; i < kCrates; ++i) {
        YSceneNode* n = pool.Alloc(false);
        n->SetVisual(crate);
        n->radius = 1.04f;
        YMatrix34 m;
        m.SetIdentity();
        m.m[9] = float(i % 5) * 3.0f;
        m.m[10] = float(i / 5) * 3.0f;
        m.m[11] = 0.61f;
        n->SetTransform(m);
        n->MarkMeshCollision();
        n->MarkCollisionSubtree();
        auto b = std::make_unique<YRigidBody>(&world);
        YRigidBody::Params p;
        p.mass = 80;
        p.inertia[0] = p.inertia[1] = p.inertia[2] = 0.24f;
        p.elasticity = 0.2f;
        p.flags = 0x1;
        b->LoadParams(&p);
        b->AttachNode(n);
        b->flags = 0;
        bodies.push_back(std::move(b));
    }
    int step = 0;
    auto worldStep = [&] {
        for (auto& b : bodies)
            b->Step(step, 0, 0, 0);
        for (auto& b : bodies)
            b->Update(step, 0, 0, 0);
        ++step;
    };
    for (int i = 0; i < 300; ++i)  // settle on the floor first
        worldStep();
    for (auto _ : state)
        worldStep();
    // Seconds per crate-step (printed with an SI prefix: "u" is microseconds).
    state.counters["crate_step"] = benchmark::Counter(double(state.iterations()) * kCrates,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["resting_z"] = bodies[7]->state.pos[2];
    for (auto& b : bodies) {
        YSceneNode* n = b->node;
        b.reset();
        pool.Free(n);
    }
    pool.Free(world.floor);
}
BENCHMARK(BM_CratesOnTheFloor);

}  // namespace
