// Structural, query and collision walks over a node subtree.
#include "scene/YSceneNode.h"

#include <cmath>
#include <string>

#include "core/YLog.h"
#include "core/YStr.h"
#include "render/YTextureManager.h"
#include "scene/YCellGrid.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodeOwner.h"
#include "scene/YNodePool.h"
#include "scene/YObject.h"
#include "scene/YObjectClassRegistry.h"
#include "scene/YRecordList.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"
#include "scene/YSwitchAttachment.h"
#include "scene/mesh/YMeshObject.h"

namespace {

// Segment against the sphere of a node.
bool SegmentHitsSphere(const YSegment& q, const float c[3], float r)
{
    // p is the centre's position along the segment's direction, and the branches clamp it to the
    // nearest point of the segment. With a start at the origin, direction x, length 10, centre (4,
    // 3, 0) and r = 3, p is 4, the nearest point is (4, 0, 0) and the squared distance 9 equals r
    // * r, which counts as a hit.
    const float p = q.dir[0] * c[0] + q.dir[1] * c[1] + q.dir[2] * c[2];
    float closest[3];
    if (p < q.startProj) {
        for (int a = 0; a < 3; ++a)
            closest[a] = q.start[a];
    } else if (p <= q.endProj) {
        for (int a = 0; a < 3; ++a)
            closest[a] = q.start[a] + (p - q.startProj) * q.dir[a];
    } else {
        for (int a = 0; a < 3; ++a)
            closest[a] = q.end[a];
    }
    const float dx = c[0] - closest[0], dy = c[1] - closest[1], dz = c[2] - closest[2];
    return dx * dx + dy * dy + dz * dz <= r * r;
}

bool NodeBoxHit(const YSceneNode& n, const YSegment& q)
{
    const float min[3] = {n.box[0] - n.box[3], n.box[1] - n.box[4], n.box[2] - n.box[5]};
    const float max[3] = {n.box[0] + n.box[3], n.box[1] + n.box[4], n.box[2] + n.box[5]};
    return SegmentHitsBox(min, max, q);
}

// The entry the collision walks follow; a switch with fewer than two entries answers null, so they
// stop there.
YSceneNode* EntryZero(const YSceneNode& n)
{
    if (!n.IsSwitch())
        return nullptr;
    YSwitchAttachment* sw = n.FindSwitch();
    if (!sw || sw->Count() < 2)
        return nullptr;
    return sw->Entry(0).node;
}

bool IsCollisionMesh(const YObject* v)
{
    return v && v->IsA(kClassMesh) && static_cast<const YMeshObject*>(v)->IsCollisionGeometry();
}

}  // namespace

// Finds the one face plane through which the segment could enter and checks the point on it
// against the other two axes. For a box from 0 to 1 on each axis, start (-2, 0.5, 0.5), direction
// x and length 5, cand[0] is 2, the point there is (0, 0.5, 0.5) and the box is hit.
bool SegmentHitsBox(const float min[3], const float max[3], const YSegment& q)
{
    // -1 marks an axis without a plane to cross: the start lies between its faces or the segment
    // runs parallel to them.
    float cand[3] = {-1.0f, -1.0f, -1.0f};
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        const float o = q.start[a];
        if (o < min[a]) {
            inside = false;
            if (q.dir[a] != 0.0f)
                cand[a] = (min[a] - o) * q.invDir[a];
        } else if (o > max[a]) {
            inside = false;
            if (q.dir[a] != 0.0f)
                cand[a] = (max[a] - o) * q.invDir[a];
        }
    }
    if (inside)
        return true;
    // Of the three planes the farthest is the entry, as the segment is inside the box only after
    // it has passed them all.
    int axis = 0;
    if (cand[1] > cand[axis])
        axis = 1;
    if (cand[2] > cand[axis])
        axis = 2;
    const float t = cand[axis];
    if (!(t >= 0.0f && t <= q.length))
        return false;
    for (int a = 0; a < 3; ++a) {
        if (a == axis)
            continue;
        const float h = q.start[a] + t * q.dir[a];
        if (h < min[a] || h > max[a])
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Structural walks

YSceneNode* YSceneNode::FindByName(const char* text)
{
    // The node itself is tried first, then its children depth first, then its switch entries, so
    // with duplicate names the earliest in that order wins. A null text matches nothing.
    if (name && text && CompareNoCase(name, text) == 0)
        return this;
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        if (YSceneNode* f = c->FindByName(text))
            return f;
    }
    YSceneNode* found = nullptr;
    ForEachEntry([&](YSceneNode* e) {
        if (!found)
            found = e->FindByName(text);
    });
    return found;
}

// Reads the named node's position and then takes the node out of the tree. The match may be the
// very node the call is made on, so a caller must not rely on it still existing afterwards.
bool YSceneNode::ExtractHelperPosition(const char* text, float out[3], bool inWorld)
{
    YSceneNode* n = FindByName(text);
    if (!n) {
        out[0] = out[1] = out[2] = 0.0f;
        return false;
    }
    if (inWorld) {
        YMatrix34 m = n->local;
        // The root's own local matrix is left out: the loop below stops before the node without a
        // parent, and for a root itself the identity gives position zero. In a chain root, a, b
        // the result for b is a's local times b's.
        if (!n->parent)
            m.SetIdentity();
        for (YSceneNode* p = n->parent; p && p->parent; p = p->parent)
            YMatrix34::Multiply(m, p->local, m);
        out[0] = m.m[9];
        out[1] = m.m[10];
        out[2] = m.m[11];
    } else {
        out[0] = n->local.m[9];
        out[1] = n->local.m[10];
        out[2] = n->local.m[11];
    }
    // Read before Detach, which ends the link to the parent. A root is detached but not freed.
    const bool hadParent = n->parent != nullptr;
    n->Detach(false);
    if (hadParent && n->pool)
        n->pool->Free(n);
    return true;
}

void YSceneNode::ShowSubtree(bool show)
{
    const bool hidden = (flags & kHidden) != 0;
    // Equal values mean the state has to change, since one says shown and the other hidden. A node
    // already in the wanted state ends the walk, so descendants with a different state keep it.
    if (show != hidden)
        return;
    if (!parent && renderRecord) {
        YRecordList* from = Links().NodeList(hidden);
        YRecordList* to = Links().NodeList(!hidden);
        if (from && to) {
            from->Remove(renderRecord);
            to->PushFront(renderRecord);
        }
    }
    if (show)
        flags &= ~kHidden;
    else
        flags |= kHidden;
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->ShowSubtree(show);
    ForEachEntry([&](YSceneNode* e) { e->ShowSubtree(show); });
}

void YSceneNode::SetOpacity(float value)
{
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->SetOpacity(value);
    ForEachEntry([&](YSceneNode* e) { e->SetOpacity(value); });
    opacity = opacityTarget = value;
}

void YSceneNode::InvalidateBounds()
{
    // Without this flag QuerySegment falls back to the bounding sphere, while QueryVolume passes
    // over the node and everything under it.
    flags &= ~kBoxValid;
    ForEachEntry([](YSceneNode* e) { e->InvalidateBounds(); });
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->InvalidateBounds();
}

void YSceneNode::SetSwitchValue(float value)
{
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->SetSwitchValue(value);
    if (!IsSwitch())
        return;
    YSwitchAttachment* sw = FindSwitch();
    if (!sw)
        return;
    // In a threshold switch one real entry gets weight 1: the first whose fullUntil reaches the
    // value, or the last when none does. With limits 10, 30 and 60, the value 20 picks entry 1 and
    // 100 picks entry 2. The value is not handed down to the entries in this case.
    if (flags & kThresholdSwitch) {
        const int32_t real = sw->RealCount();
        if (real == 0)
            return;
        int32_t chosen = real - 1;
        for (int32_t i = 0; i < real; ++i) {
            if (sw->Entry(i).fullUntil >= value) {
                chosen = i;
                break;
            }
        }
        for (int32_t i = 0; i < real; ++i)
            sw->Entry(i).weight = i == chosen ? 1.0f : 0.0f;
        sw->currentIndex = static_cast<uint8_t>(chosen);
    } else {
        ForEachEntry([&](YSceneNode* e) { e->SetSwitchValue(value); });
    }
}

void YSceneNode::InitVisuals()
{
    // The visuals request their textures inside a batch of their own: the
    // level load's when one is open, otherwise one loaded when the subtree
    // is done (a request outside any batch answers none, and a mesh's
    // materials are shared by every instance of the object).
    YSceneHost* host = Host();
    YTextureManager* textures = host ? host->Textures() : nullptr;
    if (textures)
        textures->BeginBatch();
    if (visual) {
        if (textures)
            StrCopyBounded(textures->groupName, sizeof textures->groupName, name ? name : "???");
        visual->Init(this);
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->InitVisuals();
    ForEachEntry([](YSceneNode* e) { e->InitVisuals(); });
    // Closed after children and entries, so their nested batches end inside this one.
    if (textures)
        textures->EndBatch(1);
}

void YSceneNode::MakeVisualsUnique()
{
    // A visual with a single reference is already this node's own. Of the shared ones just the
    // listed kinds are cloned; other kinds stay shared, and so does one whose Clone answers null.
    if (visual && visual->refCount >= 2) {
        static const int32_t kinds[] = {kClassQuadPortal,     kClassCompoundPortal, kClassVolumeNode,
                                        kClassParticleSystem, kClassItemNode,       kClassBeam,
                                        kClassElectricBeam,   kClassStripEffect};
        for (int32_t k : kinds) {
            if (visual->IsA(k)) {
                if (YObject* copy = visual->Clone())
                    SetVisual(copy);
                break;
            }
        }
    }
    ForEachEntry([](YSceneNode* e) { e->MakeVisualsUnique(); });
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->MakeVisualsUnique();
}

// The part name applies to this node and its switch entries; children get null, so below this
// level the value is set without a part. Entries are visited even when recursive is false.
void YSceneNode::SetupMeshes(int32_t value, const char* part, bool recursive)
{
    if (visual && visual->IsA(kClassMesh))
        static_cast<YMeshObject*>(visual)->SelectMaterialSet(this, value, part);
    ForEachEntry([&](YSceneNode* e) { e->SetupMeshes(value, part, recursive); });
    if (recursive) {
        for (YSceneNode* c = firstChild; c; c = c->nextSibling)
            c->SetupMeshes(value, nullptr, true);
    }
}

void YSceneNode::AddToWorld(const YMatrix34* parentPlacement, YObject* enclosingPortal, bool enterGrid)
{
    if ((flags & kCollision) && enterGrid) {
        if (YCellGrid* grid = Links().nodeGrid) {
            grid->Insert(this);
            flags |= kInGrid;
        }
    }
    YMatrix34 placement;
    if (parentPlacement)
        YMatrix34::Multiply(placement, *parentPlacement, local);
    else
        placement = local;
    if (visual) {
        if (const YObjectClassRegistry* classes = Links().classes)
            classes->EnterWorld(*visual, *this, placement);
    }
    YObject* portal = (visual && visual->IsA(kClassQuadPortal)) ? visual : nullptr;
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->AddToWorld(&placement, portal, enterGrid);
    // Entries stand in for this node rather than under it: they get the parent's placement, and
    // this node's local matrix is not applied to them.
    ForEachEntry([&](YSceneNode* e) { e->AddToWorld(parentPlacement, enclosingPortal, enterGrid); });
}

int32_t YSceneNode::CreatePhysicsBodies()
{
    int32_t made = 0;
    if (flags & kHasBody) {
        auto* p = static_cast<YParamAttachment*>(FindAttachment(kAttachParams));
        YSceneHost* host = Host();
        if (p && (p->params.flags & YBodyParams::kFlagBody) && host) {
            // Both matrices lose scale and skew before the host gets the node, so the body starts
            // from a plain rotation.
            local.Orthonormalize();
            world.Orthonormalize();
            if (host->CreateBody(*this, p->params))
                ++made;
        }
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        made += c->CreatePhysicsBodies();
    ForEachEntry([&](YSceneNode* e) { made += e->CreatePhysicsBodies(); });
    return made;
}

void YSceneNode::RemoveOwnersFromWorld()
{
    if ((flags & kHasBody) && ownerEntity) {
        if (YSceneHost* host = Host())
            host->RemoveFromRaceWorld(ownerEntity);
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->RemoveOwnersFromWorld();
    ForEachEntry([](YSceneNode* e) { e->RemoveOwnersFromWorld(); });
}

void YSceneNode::AddBeamLights()
{
    // Only beams (12) and electric beams (38) with their light option answer
    // a light; the classes' own layer makes it.
    const YObjectClassRegistry* classes = Links().classes;
    YObject* light = nullptr;
    if (visual && classes && pool && (visual->IsA(kClassBeam) || visual->IsA(kClassElectricBeam)))
        light = classes->MakeBeamLight(*visual);
    if (light) {
        // Alloc may answer null; the light then has no node to own it and is deleted below.
        YSceneNode* n = pool->Alloc(false);
        if (n) {
            n->SetVisual(light);
            AttachChild(n, false);
            YMatrix34 identity;
            identity.SetIdentity();
            n->SetTransform(identity);
            YBox b;
            ComputeBoundingSphere(b);
            const std::string text = std::string(name ? name : "") + "_light";
            n->SetName(text.c_str());
        } else {
            delete light;
        }
    }
    // The light's own node comes last and has nothing to add.
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->AddBeamLights();
}

// True when each node of the subtree has either no visual or one of the listed kinds; a single
// other visual makes the answer false for the nodes above it up to the start.
bool YSceneNode::IsMissionHelper()
{
    bool own;
    if (!visual) {
        own = true;
    } else {
        static const int32_t helpers[] = {kClassDataMarker,    kClassGlobalLight,    kClassQuadPortal,
                                          kClassNamedBoxNode,  kClassCompoundPortal, kClassVolumeNode,
                                          kClassParticleSystem};
        own = false;
        for (int32_t k : helpers)
            own = own || visual->IsA(k);
    }
    if (!own)
        return false;
    bool all = true;
    ForEachEntry([&](YSceneNode* e) { all = all && e->IsMissionHelper(); });
    if (!all)
        return false;
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        if (!c->IsMissionHelper())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Query and collision walks

bool YSceneNode::QuerySegment(YSegment& q)
{
    // True means go on, false ends the whole query up to the first caller. Skipped and hidden
    // nodes, like those whose bounds are missed, answer true for their entire subtree.
    if (q.skip == this || (flags & kHidden))
        return true;
    if (!(flags & kBoxValid) ? !SegmentHitsSphere(q, WorldPosition(), radius) : !NodeBoxHit(*this, q))
        return true;
    if (visual && !(flags & kNotDrawn) && !visual->QuerySegment(this, q))
        return false;
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        if (!c->QuerySegment(q))
            return false;
    }
    return true;
}

bool YSceneNode::QueryVolume(const YVolumeQuery& v, void* argument, bool forced)
{
    // Without a valid box the node and its children are passed over, unlike in QuerySegment, so
    // bounds must be computed before the query.
    if ((flags & (kHidden | kOverlay)) || !(flags & kBoxValid))
        return true;
    if (!(flags & kSubtreeUnbounded)) {
        const float* c = WorldPosition();
        for (const YVolumeQuery::Axis& a : v.axes) {
            const float p = a.dir[0] * c[0] + a.dir[1] * c[1] + a.dir[2] * c[2];
            if (p - radius > a.upper || p + radius < a.lower)
                return true;
        }
    }
    // Neither cull flag set counts as fully inside. This or forced lets children marked outside be
    // visited, and is handed to them as their own forced.
    const bool cullInside = (flags & (kCullCrossing | kCullOutside)) == 0;
    const bool inside = forced || cullInside;
    if (IsSwitch()) {
        YSwitchAttachment* sw = FindSwitch();
        YSceneNode* e = (sw && sw->Count() > 0) ? sw->Entry(0).node : nullptr;
        // A switch answers with the visual of entry 0, but passes itself as the node. kNotDrawn is
        // not tested on this path.
        if (e && e->visual && (inside || (flags & kInView)) && !e->visual->QueryVolume(v, argument, this))
            return false;
    } else if (visual && (inside || (flags & kInView)) && !(flags & kNotDrawn)) {
        if (!visual->QueryVolume(v, argument, this))
            return false;
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        if ((c->flags & kCullOutside) && !inside)
            continue;
        if (!c->QueryVolume(v, argument, forced || cullInside))
            return false;
    }
    // The low eight bits last for one complete walk: they are cleared after the children were
    // tested, and the returns above leave them standing.
    flags &= ~0xFFu;
    return true;
}

void YSceneNode::HitBySphere(YRayBundleQuery& q)
{
    // With a valid box the two boxes are compared, otherwise the spheres. Touching still counts:
    // centres 10 and 13 with halves 2 and 1 differ by 3, which is not more than 3.
    if (flags & kBoxValid) {
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(box[a] - q.centre[a]) > box[3 + a] + q.half[a])
                return;
        }
    } else {
        const float* p = WorldPosition();
        const float dx = p[0] - q.centre[0], dy = p[1] - q.centre[1], dz = p[2] - q.centre[2];
        const float r = radius + q.radius;
        if (r * r < dx * dx + dy * dy + dz * dz)
            return;
    }
    if ((flags & kCollision) && visual)
        visual->HitBySphere(this, q);
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        // Children without the subtree flag are taken to have no collision node below them, so
        // MarkCollisionSubtree must have run first. The car's own node is left out with all it
        // carries.
        if ((c->flags & kSubtreeCollision) && c != q.carNode)
            c->HitBySphere(q);
    }
    YSceneNode* e = EntryZero(*this);
    if (e && (e->flags & kSubtreeCollision) && e != q.carNode)
        e->HitBySphere(q);
}

// Recurses into children but follows entry zero by looping. A missed sphere or box ends the call
// for that node and what hangs under it, so the bounds must enclose the children.
void YSceneNode::CollideMover(YMoverQuery& q, YSceneNode* moverNode)
{
    for (YSceneNode* n = this; n;) {
        if (!SegmentHitsSphere(q, n->WorldPosition(), n->radius))
            return;
        if ((n->flags & kBoxValid) && !NodeBoxHit(*n, q))
            return;
        if ((n->flags & kCollision) && n->visual)
            n->visual->CollideMover(n, q);
        for (YSceneNode* c = n->firstChild; c; c = c->nextSibling) {
            if ((c->flags & kSubtreeCollision) && c != moverNode)
                c->CollideMover(q, moverNode);
        }
        YSceneNode* e = EntryZero(*n);
        n = (e && (e->flags & kSubtreeCollision) && e != moverNode) ? e : nullptr;
    }
}

void YSceneNode::CollectCollisionNodes(YContactSide& record, YCollisionSink& sink)
{
    for (YSceneNode* n = this; n && (n->flags & kSubtreeCollision);) {
        // An owner with flag 0x40 excludes just this node; its children and entry zero are still
        // collected.
        if ((n->flags & kCollision) && (!n->ownerEntity || !(n->ownerEntity->EntityFlags() & 0x40))) {
            record.node = n;
            sink.CollideWithStaticNodes(record);
        }
        for (YSceneNode* c = n->firstChild; c; c = c->nextSibling) {
            if (c->flags & kSubtreeCollision)
                c->CollectCollisionNodes(record, sink);
        }
        n = EntryZero(*n);
    }
}

// Tests each collision node it reaches against the other root's subtree, so the work grows with
// the product of both. With a null otherRoot nothing is tested.
void YSceneNode::CollideSubtree(YContactSide& first, YContactSide& second, YSceneNode* otherRoot, YCollisionSink& sink)
{
    for (YSceneNode* n = this; n && (n->flags & kSubtreeCollision);) {
        if (n->flags & kCollision) {
            first.node = n;
            if (otherRoot)
                otherRoot->CollideNodes(first, second, sink);
        }
        for (YSceneNode* c = n->firstChild; c; c = c->nextSibling) {
            if (c->flags & kSubtreeCollision)
                c->CollideSubtree(first, second, otherRoot, sink);
        }
        n = EntryZero(*n);
    }
}

void YSceneNode::CollideNodes(YContactSide& first, YContactSide& second, YCollisionSink& sink)
{
    for (YSceneNode* n = this; n;) {
        if (n->ownerEntity && n->ownerEntity->IsKindOf(2) && second.mode == 0)
            return;
        const float* a = n->WorldPosition();
        const float* b = first.node->WorldPosition();
        const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        const float r = n->radius + first.node->radius;
        // The return skips children and entry zero as well, so a node's radius has to reach around
        // all of them or contacts are lost.
        if (r * r < dx * dx + dy * dy + dz * dz)
            return;
        if (n->flags & kCollision) {
            second.node = n;
            sink.CollideBodies(first, second, second.mode != 0);
        }
        for (YSceneNode* c = n->firstChild; c; c = c->nextSibling) {
            if (c->flags & kSubtreeCollision)
                c->CollideNodes(first, second, sink);
        }
        YSceneNode* e = EntryZero(*n);
        n = (e && (e->flags & kSubtreeCollision)) ? e : nullptr;
    }
}

// Tests this node alone against first.node, without descending and without looking at kCollision;
// the caller has to pick a suitable node.
void YSceneNode::CollideNodePair(YContactSide& first, YContactSide& second, YCollisionSink& sink)
{
    const float* a = WorldPosition();
    const float* b = first.node->WorldPosition();
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    const float r = radius + first.node->radius;
    if (dx * dx + dy * dy + dz * dz <= r * r) {
        second.node = this;
        sink.CollideBodies(first, second, second.mode != 0);
    }
}

bool YSceneNode::MarkCollisionSubtree()
{
    if (flags & kOverlay)
        return false;
    bool any = (flags & kCollision) != 0;
    // The call has to stand left of the or; swapped, the first true would stop the marking of
    // later siblings.
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        any = c->MarkCollisionSubtree() || any;
    ForEachEntry([&](YSceneNode* e) { any = e->MarkCollisionSubtree() || any; });
    if (any)
        flags |= kSubtreeCollision;
    return any;
}

// Sets kCollision from the meshes, so it belongs before MarkCollisionSubtree, which builds on that
// flag. A camera-facing node is passed over, but its children are still visited.
void YSceneNode::MarkMeshCollision()
{
    if (IsCollisionMesh(visual) && !(flags & kCameraFacing))
        flags |= kCollision;
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->MarkMeshCollision();
    ForEachEntry([](YSceneNode* e) { e->MarkMeshCollision(); });
}
