// Collision data: any bytes read as a mesh record (its collision block
// checked by the loader); a mesh that loads is queried by segments, movers
// and rays, searched for faces, and collided with a box body both as level
// geometry and as another body.
#include <cstdint>
#include <cstring>

#include "core/YMatrix34.h"
#include "race/YPlainPhysicsHost.h"
#include "scene/YFaceList.h"
#include "scene/YMemoryStream.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/vehicles/CollisionShapes.h"
#include "vehicles/YNarrowPhase.h"
#include "vehicles/YRigidBody.h"

namespace {

YSceneNode* Place(YNodePool& pool, YObject* visual, const float at[3], float radius)
{
    YSceneNode* n = pool.Alloc(false);
    n->SetVisual(visual);
    YMatrix34 m;
    m.SetIdentity();
    std::memcpy(&m.m[9], at, 3 * sizeof(float));
    n->SetTransform(m);
    n->radius = radius;
    n->MarkMeshCollision();
    n->MarkCollisionSubtree();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YPlainSceneHost host;
    auto* mesh = new YMeshObject(&host);
    YMemoryStream stream(data, size);
    if (!mesh->LoadChunk(stream, size) || !mesh->IsCollisionGeometry() || mesh->faceCount == 0) {
        delete mesh;
        return 0;
    }
    YNodeRegistry registry;
    YNodePool pool(&host, &registry);
    host.Attach(pool);
    const float origin[3] = {0, 0, 0};
    YSceneNode* level = Place(pool, mesh, origin, 1e6f);

    // Queries around the first face's first corner.
    const float* v = &mesh->positions[3 * size_t(mesh->faceVertices[0])];
    const float above[3] = {v[0] + 0.1f, v[1] + 0.2f, v[2] + 2.0f};
    const float below[3] = {v[0] + 0.1f, v[1] + 0.2f, v[2] - 2.0f};
    YSegment seg;
    seg.Set(below, above);
    level->QuerySegment(seg);
    seg.Set(above, below);
    mesh->QuerySegment(level, seg);
    YMoverQuery mover;
    mover.Start(above, below);
    level->CollideMover(mover, nullptr);
    YWheelRay rays[YRayBundleQuery::kMaxRays];
    for (int i = 0; i < YRayBundleQuery::kMaxRays; ++i) {
        const float a[3] = {above[0] + 0.3f * i, above[1], above[2]};
        const float b[3] = {below[0] + 0.3f * i, below[1] - 0.1f * i, below[2]};
        rays[i].Start(a, b);
    }
    YRayBundleQuery bundle;
    bundle.rays = rays;
    bundle.rayCount = YRayBundleQuery::kMaxRays;
    mesh->HitBySphere(level, bundle);
    const float lo[3] = {-1e30f, -1e30f, -1e30f}, hi[3] = {1e30f, 1e30f, 1e30f};
    mesh->CollectFaces(lo, hi, false, *host.faceList);
    mesh->CollectFaces(lo, hi, true, *host.faceList);

    // A box body against the mesh as level geometry, then as a body.
    YPlainPhysicsHost physics;
    physics.world.Set(1.0f);
    YSceneNode* boxNode = Place(pool, physshapes::Cube(0.6f), v, 1.04f);
    YRigidBody box(&physics);
    box.LoadParams(nullptr);
    box.AttachNode(boxNode);
    box.contact.node = boxNode;
    YContactSide levelSide;
    levelSide.node = level;
    CollideBodiesStack(physics, box.contact, levelSide);
    box.ApplyContacts();
    YRigidBody other(&physics);
    other.LoadParams(nullptr);
    other.AttachNode(level);
    box.contact.node = boxNode;
    other.contact.node = level;
    CollideBodiesTree(physics, box.contact, other.contact);
    box.ApplyContacts();
    other.ApplyContacts();
    physics.world.Clear();

    other.AttachNode(nullptr);
    box.AttachNode(nullptr);
    pool.Free(boxNode);
    pool.Free(level);
    return 0;
}
