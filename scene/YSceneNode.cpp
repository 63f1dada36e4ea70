/*
 * Keeps a tree of placed nodes consistent: matrices flow down from parent to child, while boxes,
 * radii and subtree flags are gathered upwards. A switch node holds further nodes as entries of an
 * attachment; they lie outside the child list but share the switch's world matrix, so most walks
 * here visit both. Changing a transform updates matrices and the grid at once but leaves boxes
 * alone; UpdateBoundsUpward brings those up to date afterwards. Memory comes from the node's pool,
 * through which the host and the scene links are also reached, and a node without a pool works
 * with neither.
 */
#include "scene/YSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YMath.h"
#include "core/YStr.h"
#include "scene/YCellGrid.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodeOwner.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObject.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"
#include "scene/YSwitchAttachment.h"

namespace {

// Handed to YBox::Reset before a box is gathered; IsEmpty then tells whether anything was added.
constexpr float kEmptyBox = 1e10f;
constexpr float kTransformTolerance = 0.001f;

// Half extents of a box of half extents h turned by the rotation of m.
void RotateExtent(const YMatrix34& m, const float h[3], float out[3])
{
    // Elements 0-2, 3-5 and 6-8 are the turned local axes; absolute values pick the farthest
    // corner on each world axis. Half extents (2, 1, 1) turned 45 degrees about z give 0.707 * 2 +
    // 0.707 * 1 = 2.12 in x.
    for (int j = 0; j < 3; ++j)
        out[j] = std::fabs(m.m[j]) * h[0] + std::fabs(m.m[3 + j]) * h[1] + std::fabs(m.m[6 + j]) * h[2];
}

// Adds the box of an object-space box placed by m.
void AddPlacedBox(YBox& b, const YMatrix34& m, const YBox& objectBox)
{
    // The centre takes the full transform, the half extents only the rotation part, so the result
    // encloses the turned box and can be larger than it. Callers skip empty boxes first, since min
    // above max would make the half extents negative.
    float c[3], h[3], wc[3], wh[3];
    for (int a = 0; a < 3; ++a) {
        c[a] = (objectBox.min[a] + objectBox.max[a]) * 0.5f;
        h[a] = (objectBox.max[a] - objectBox.min[a]) * 0.5f;
    }
    m.TransformPoint(c, wc);
    RotateExtent(m, h, wh);
    b.Extend(wc[0] - wh[0], wc[1] - wh[1], wc[2] - wh[2]);
    b.Extend(wc[0] + wh[0], wc[1] + wh[1], wc[2] + wh[2]);
}

// One inverted axis is enough. A flat box or a single point, with min equal to max, is not empty.
bool IsEmpty(const YBox& b) { return b.min[0] > b.max[0] || b.min[1] > b.max[1] || b.min[2] > b.max[2]; }

float MaxCornerDistance(const YBox& b, const float p[3])
{
    float best = 0.0f;
    // The bits of c choose the corner: c = 5 takes max x, min y and max z. Squares are compared,
    // so one root at the end suffices.
    for (int c = 0; c < 8; ++c) {
        const float q[3] = {(c & 1) ? b.max[0] : b.min[0], (c & 2) ? b.max[1] : b.min[1],
                            (c & 4) ? b.max[2] : b.min[2]};
        const float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
        best = std::max(best, dx * dx + dy * dy + dz * dz);
    }
    return std::sqrt(best);
}

}  // namespace

YSceneHost* YSceneNode::Host() const { return pool ? pool->Host() : nullptr; }

const YSceneLinks& YSceneNode::Links() const
{
    // A record of null members stands in without a pool, so callers test the member they need and
    // never the record.
    static const YSceneLinks kNone;
    return pool ? pool->Links() : kNone;
}

// ---------------------------------------------------------------------------
// Pool and lifetime

void YSceneNode::Init(YNodePool* p, bool withSwitch)
{
    // Every field is overwritten without freeing what it held, so a node in use must go through
    // Release first.
    pool = p;
    flags = 0;
    firstChild = nextSibling = nullptr;
    visual = nullptr;
    attachments = nullptr;
    radius = 0.0f;
    local.SetIdentity();
    world.SetIdentity();
    invWorld.SetIdentity();
    std::memset(box, 0, sizeof box);
    ownerEntity = nullptr;
    registryIndex = -1;
    matrixSlot = 0;
    opacity = opacityTarget = 1.0f;
    name = nullptr;
    parent = nullptr;
    renderRecord = nullptr;
    poolNext = nullptr;
    for (int a = 0; a < 3; ++a) {
        gridRange[a] = 0;
        gridRange[3 + a] = -1;
    }
    // The flag and the switch attachment are set together here and cleared together when
    // attachments are removed.
    if (withSwitch) {
        attachments = new YSwitchAttachment(p);
        flags |= kSwitch;
    }
}

void YSceneNode::Release()
{
    // A freed node leaves the node grid: queries must never meet it again.
    if (flags & kInGrid) {
        if (YCellGrid* grid = Links().nodeGrid)
            grid->Remove(this);
        flags &= ~kInGrid;
    }
    if (pool && pool->Registry())
        pool->Registry()->Unregister(this);
    registryIndex = -1;
    ReleaseAttachments();
    if (visual) {
        // The member is cleared before the reference is given up, so the node never points at an
        // object that may be gone.
        YObject* v = visual;
        visual = nullptr;
        v->Release();
    }
    for (YSceneNode* c = firstChild; c;) {
        // The sibling link is read before Free, after which the child may no longer be read.
        // Without a pool the children are only cut loose.
        YSceneNode* next = c->nextSibling;
        c->parent = nullptr;
        if (pool)
            pool->Free(c);
        c = next;
    }
    firstChild = nullptr;
    FreeOwnedString(&name);
    if (ownerEntity) {
        // ownerEntity is already null when the entity is told, so a call back into this node finds
        // no owner.
        YNodeOwner* e = ownerEntity;
        ownerEntity = nullptr;
        e->AttachNode(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Structure

void YSceneNode::SetVisual(YObject* v)
{
    if (visual)
        visual->Release();
    visual = v;
    if (v)
        v->AddRef();
    flags &= ~(kSubtreeUnbounded | kUnbounded | kSubtreeVisual | kVisualSet);
    if (v && (v->IsA(kClassBeam) || v->IsA(kClassStripEffect)))
        flags |= kUnbounded;
    flags |= kVisualSet;
    // This refreshes the node and what lies below it; ancestors take the change at the next
    // UpdateRootSubtreeFlags.
    UpdateSubtreeFlags();
}

void YSceneNode::UpdateSubtreeFlags()
{
    // The node's own bits are the input and the two subtree bits the result, ORed with those of
    // entries and children after each has recomputed its own.
    bool a = (flags & kUnbounded) != 0;
    bool b = (flags & kVisualSet) != 0;
    if (IsSwitch()) {
        if (YSwitchAttachment* sw = FindSwitch()) {
            for (int32_t i = 0; i < sw->RealCount(); ++i) {
                if (YSceneNode* e = sw->Entry(i).node) {
                    e->UpdateSubtreeFlags();
                    a |= (e->flags & kSubtreeUnbounded) != 0;
                    b |= (e->flags & kSubtreeVisual) != 0;
                }
            }
        }
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        c->UpdateSubtreeFlags();
        a |= (c->flags & kSubtreeUnbounded) != 0;
        b |= (c->flags & kSubtreeVisual) != 0;
    }
    flags = (flags & ~(kSubtreeUnbounded | kSubtreeVisual)) | (a ? kSubtreeUnbounded : 0) | (b ? kSubtreeVisual : 0);
}

void YSceneNode::UpdateRootSubtreeFlags()
{
    // A change anywhere can alter the bits of every ancestor, so the whole tree is recomputed from
    // its top.
    YSceneNode* root = this;
    while (root->parent)
        root = root->parent;
    root->UpdateSubtreeFlags();
}

void YSceneNode::AttachChild(YSceneNode* child, bool keepWorld)
{
    // The sibling link is overwritten, so a child still in another parent's list must be detached
    // first. It goes at the end, which keeps children in the order they were attached.
    child->nextSibling = nullptr;
    if (!firstChild) {
        firstChild = child;
    } else {
        YSceneNode* last = firstChild;
        while (last->nextSibling)
            last = last->nextSibling;
        last->nextSibling = child;
    }
    child->parent = this;
    // The child's local matrix is read as its world placement, which holds for a node without a
    // parent. With unrotated matrices, a parent at x = 10 and a child at x = 12 give a local x of
    // 2, and the update below returns the child to 12.
    if (keepWorld)
        YMatrix34::Multiply(child->local, invWorld, child->local);
    child->UpdateWorldMatrix(&world);
    UpdateRootSubtreeFlags();
}

int YSceneNode::Detach(bool keepWorld)
{
    if (!parent)
        return 0;
    YSceneNode* oldParent = parent;
    // Walking the links rather than the nodes lets the first child be unhooked like the others.
    for (YSceneNode** link = &oldParent->firstChild; *link; link = &(*link)->nextSibling) {
        if (*link == this) {
            *link = nextSibling;
            break;
        }
    }
    nextSibling = nullptr;
    parent = nullptr;
    // Must precede the update, which copies local into world for a root. Without keepWorld the
    // node jumps to where its local matrix puts it.
    if (keepWorld)
        local = world;
    UpdateWorldMatrix(nullptr);
    // The old tree may have lost its only unbounded or visual part.
    oldParent->UpdateRootSubtreeFlags();
    return 1;
}

void YSceneNode::SetName(const char* text)
{
    // Copied before the old name is freed, so text may point into the node's own name.
    char* copy = StrDup(text);
    FreeOwnedString(&name);
    name = copy;
}

YObject* YSceneNode::GetActiveVisual()
{
    YSceneNode* n = this;
    // Entry 0 is followed through nested switches; a switch without entries, or with a null node
    // there, ends in null.
    while (n && n->IsSwitch()) {
        YSwitchAttachment* sw = n->FindSwitch();
        n = (sw && sw->Count() > 0) ? sw->Entry(0).node : nullptr;
    }
    return n ? n->visual : nullptr;
}

// ---------------------------------------------------------------------------
// Attachments

YNodeAttachment* YSceneNode::FindAttachment(int32_t kind) const
{
    for (YNodeAttachment* a = attachments; a; a = a->next) {
        if (a->IsKind(kind))
            return a;
    }
    return nullptr;
}

YSwitchAttachment* YSceneNode::FindSwitch() const
{
    return static_cast<YSwitchAttachment*>(FindAttachment(kAttachSwitch));
}

void YSceneNode::AppendAttachment(YNodeAttachment* a)
{
    a->next = nullptr;
    // Added at the end, so FindAttachment still meets earlier attachments of the same kind first.
    YNodeAttachment** link = &attachments;
    while (*link)
        link = &(*link)->next;
    *link = a;
}

void YSceneNode::RemoveAttachments(int32_t kind, bool recursive)
{
    // The search restarts at the head after each deletion and ends when no attachment of the kind
    // is left.
    for (;;) {
        YNodeAttachment** link = &attachments;
        while (*link && !(*link)->IsKind(kind))
            link = &(*link)->next;
        if (!*link)
            break;
        YNodeAttachment* a = *link;
        *link = a->next;
        if (a->Kind() == kAttachSwitch)
            flags &= ~kSwitch;
        delete a;
    }
    if (!recursive)
        return;
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->RemoveAttachments(kind, true);
    ForEachEntry([&](YSceneNode* e) { e->RemoveAttachments(kind, true); });
}

void YSceneNode::ReleaseAttachments()
{
    // Entries are reached through the switch attachment, so they must be handled before the loop
    // below deletes it.
    if (IsSwitch()) {
        ForEachEntry([](YSceneNode* e) { e->ReleaseAttachments(); });
        flags &= ~kSwitch;
    }
    YSceneHost* host = Host();
    while (attachments) {
        YNodeAttachment* a = attachments;
        attachments = a->next;
        a->ReleaseResources(host);
        delete a;
    }
}

// ---------------------------------------------------------------------------
// Transforms and bounds

void YSceneNode::SetTransform(const YMatrix34& m)
{
    bool same = true;
    // The translation, elements 9 to 11, is compared first, so a node that merely moves leaves the
    // loop early.
    static const int order[12] = {9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int i : order) {
        if (std::fabs(m.m[i] - local.m[i]) > kTransformTolerance) {
            same = false;
            break;
        }
    }
    // An ignored change leaves local as it was, so small steps add up against it. With steps of
    // 0.0004 the first two are dropped and the third, 0.0012 away, is taken.
    if (same)
        return;
    local = m;
    UpdateWorldMatrix(parent ? &parent->world : nullptr);
    // The entity receives the matrix relative to the parent, not the world matrix.
    if (ownerEntity)
        ownerEntity->SetPoseMatrix(m);
}

void YSceneNode::UpdateWorldMatrix(const YMatrix34* parentWorld)
{
    // Saved before world is overwritten, because the grid needs the old position as well as the
    // new one to move the node.
    const float old[3] = {world.m[9], world.m[10], world.m[11]};
    if (parentWorld)
        YMatrix34::Multiply(world, *parentWorld, local);
    else
        world = local;
    UpdateFromWorld(old);
}

void YSceneNode::UpdateFromWorld(const float oldPosition[3])
{
    YMatrix34::Inverse(invWorld, world);
    flags |= kMoved;
    if (flags & kInGrid) {
        if (YCellGrid* grid = Links().nodeGrid)
            grid->Move(this, oldPosition, WorldPosition());
    }
    // Entries take this node's world matrix unchanged and their own local matrix plays no part;
    // the recursion then carries it to their children and nested entries.
    ForEachEntry([&](YSceneNode* e) {
        const float old[3] = {e->world.m[9], e->world.m[10], e->world.m[11]};
        e->flags |= kMoved;
        e->world = world;
        e->invWorld = invWorld;
        e->UpdateFromWorld(old);
    });
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->UpdateWorldMatrix(&world);
}

void YSceneNode::UpdateInverseWorld() { YMatrix34::Inverse(invWorld, world); }

void YSceneNode::RecomputeBox()
{
    YBox b;
    b.Reset(kEmptyBox);
    // Works from the stored boxes of entries and children, so those must be current. A switch node
    // is bounded by its entries and not by a visual of its own.
    if (!IsSwitch()) {
        if (visual && !visual->BoxEmpty())
            AddPlacedBox(b, world, visual->box);
    } else {
        ForEachEntry([&](YSceneNode* e) {
            if (e->radius > 0.0f) {
                b.Extend(e->box[0] - e->box[3], e->box[1] - e->box[4], e->box[2] - e->box[5]);
                b.Extend(e->box[0] + e->box[3], e->box[1] + e->box[4], e->box[2] + e->box[5]);
            }
        });
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        // An empty node has radius 0 and a zeroed box; adding it would stretch this box to the
        // world origin.
        if (c->radius != 0.0f) {
            b.Extend(c->box[0] - c->box[3], c->box[1] - c->box[4], c->box[2] - c->box[5]);
            b.Extend(c->box[0] + c->box[3], c->box[1] + c->box[4], c->box[2] + c->box[5]);
        }
    }
    const float* p = WorldPosition();
    // The box is widened to cover any turn about the vertical axis through the node's position. A
    // farthest reach of 3 in x and 4 in y gives r = 5 on both axes, while z stays as gathered.
    if ((flags & kCameraFacing) && (flags & kKeepScale) && !IsEmpty(b)) {
        const float dx = std::max(b.max[0] - p[0], p[0] - b.min[0]);
        const float dy = std::max(b.max[1] - p[1], p[1] - b.min[1]);
        const float r = std::sqrt(dx * dx + dy * dy);
        b.min[0] = p[0] - r;
        b.max[0] = p[0] + r;
        b.min[1] = p[1] - r;
        b.max[1] = p[1] + r;
    }
    if (!IsEmpty(b)) {
        // The radius is measured from the node's position, not from the box centre. The box is
        // stored as centre and half extents: 2 to 6 becomes 4 and 2.
        radius = MaxCornerDistance(b, p);
        for (int a = 0; a < 3; ++a) {
            box[a] = (b.min[a] + b.max[a]) * 0.5f;
            box[3 + a] = (b.max[a] - b.min[a]) * 0.5f;
        }
        flags |= kBoxValid;
    } else {
        std::memset(box, 0, sizeof box);
        radius = 0.0f;
        flags &= ~kBoxValid;
    }
    // These nodes get a cube around their position with the radius as half edge, which holds the
    // contents however they turn. kBoxValid is cleared although the box is filled in.
    if (ownerEntity || ((flags & kCameraFacing) && !(flags & kKeepScale))) {
        flags &= ~kBoxValid;
        for (int a = 0; a < 3; ++a) {
            box[a] = p[a];
            box[3 + a] = radius;
        }
    }
}

void YSceneNode::RecomputeSubtreeBoxes()
{
    // Entries and children come first, because RecomputeBox reads their finished boxes.
    ForEachEntry([](YSceneNode* e) { e->RecomputeSubtreeBoxes(); });
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->RecomputeSubtreeBoxes();
    RecomputeBox();
}

void YSceneNode::UpdateBoundsUpward()
{
    float remembered[6];
    std::memcpy(remembered, box, sizeof box);
    RecomputeSubtreeBoxes();
    YSceneNode* n = this;
    // Each parent's box is remembered before it is recomputed, and the climb stops at the first
    // node whose box came out bit for bit the same, since its parent would gather the same box
    // again.
    while (n->parent) {
        if (std::memcmp(remembered, n->box, sizeof remembered) == 0)
            break;
        YSceneNode* p = n->parent;
        std::memcpy(remembered, p->box, sizeof remembered);
        p->RecomputeBox();
        n = p;
    }
}

void YSceneNode::CollectBox(YBox& b) const
{
    // The subtree's box in this node's space, with every child placed by
    // its local matrix.
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        YBox cb;
        cb.Reset(kEmptyBox);
        c->CollectBox(cb);
        if (!IsEmpty(cb))
            AddPlacedBox(b, c->local, cb);
    }
    if (!IsSwitch()) {
        if (visual && !visual->BoxEmpty()) {
            b.Extend(visual->box.min);
            b.Extend(visual->box.max);
        }
    } else {
        // Entries share this node's matrix, so their boxes are merged without being placed.
        ForEachEntry([&](YSceneNode* e) { e->CollectBox(b); });
    }
}

void YSceneNode::ComputeBoundingSphere(YBox& out)
{
    if (flags & kCameraFacing) {
        local.Orthonormalize();
        UpdateWorldMatrix(parent ? &parent->world : nullptr);
        world.Orthonormalize();
    }
    YBox b;
    b.Reset(kEmptyBox);
    CollectBox(b);
    radius = 0.0f;
    if (!IsEmpty(b)) {
        // The collected box is in the node's own space, so the radius is measured from the origin
        // and not from the world position as in RecomputeBox.
        const float origin[3] = {0, 0, 0};
        radius = MaxCornerDistance(b, origin);
    }
    if (flags & kShadowCaster) {
        YSceneHost* host = Host();
        float clipMin = (host && host->IsRaceRunning()) ? -2.0f : 0.0f;
        float clipMax = 15.0f;
        if (ownerEntity && ownerEntity->IsKindOf(4))
            ownerEntity->ShadowClip(&clipMin, &clipMax);
        // The sphere must also reach both shadow clip distances. With the defaults of -2 and 15, a
        // caster of radius 3 gets 15; the box handed out is not widened.
        radius = std::max(radius, std::max(std::fabs(clipMin), std::fabs(clipMax)));
    }
    out = b;
}

void YSceneNode::UpdateDistanceSwitch(const float cameraPosition[3], float inverseZoom)
{
    YSwitchAttachment* sw = FindSwitch();
    if (!sw)
        return;
    const float* p = WorldPosition();
    const float dx = p[0] - cameraPosition[0], dy = p[1] - cameraPosition[1], dz = p[2] - cameraPosition[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Distance to the surface of the node's sphere, negative with the camera inside it.
    const float dist = FastSqrt(d2) - radius;
    // The last entry gets no weight here, and a switch with fewer than two entries is left alone.
    for (int32_t i = sw->Count() - 2; i >= 0; --i) {
        YSwitchEntry& e = sw->Entry(i);
        // With dist 90, an entry radius of 5 and an inverse zoom of 0.5, t is 42.5.
        float t = (dist - (e.node ? e.node->radius : 0.0f)) * inverseZoom;
        if (t < 0.0f)
            t = 0.0f;
        const float w = YSwitchAttachment::DistanceWeight(e, t);
        e.weight = w;
        // The stored weight may exceed 1 but the opacity factor may not. An entry of weight 0
        // keeps its former opacity.
        if (w > 0.0f && e.node)
            e.node->SetOpacity(std::min(w, 1.0f) * opacity);
    }
}

// ---------------------------------------------------------------------------
// Cloning

YSceneNode* YSceneNode::CloneTree() const
{
    if (!pool)
        return nullptr;
    // A switch source needs a destination with a switch attachment of its own, which CloneInto
    // then fills.
    YSceneNode* dest = pool->Alloc(IsSwitch());
    CloneInto(*this, *dest);
    return dest;
}

void YSceneNode::CloneInto(const YSceneNode& src, YSceneNode& dest)
{
    dest.local = src.local;
    dest.world = src.world;
    dest.invWorld = src.invWorld;
    if (dest.visual)
        dest.visual->Release();
    // The visual is shared by reference, whereas the name is duplicated because each node frees
    // its own.
    dest.visual = src.visual;
    if (dest.visual)
        dest.visual->AddRef();
    dest.SetName(src.name);
    dest.radius = src.radius;
    dest.matrixSlot = src.matrixSlot;
    std::memcpy(dest.box, src.box, sizeof dest.box);
    // The target is set to the current opacity, so a fade under way in the source does not
    // continue in the clone.
    dest.opacity = dest.opacityTarget = src.opacity;
    // A clone is not in any grid, whatever the source.
    dest.flags = (src.flags & ~kInGrid) | (dest.flags & kSwitch);

    if (src.flags & kShadowCaster) {
        if (const YNodeAttachment* a = src.FindAttachment(kAttachShadowCaster))
            if (YNodeAttachment* c = a->CopyOne())
                dest.AppendAttachment(c);
    }
    if (dest.flags & kHasBody) {
        if (const YNodeAttachment* a = src.FindAttachment(kAttachParams))
            if (YNodeAttachment* c = a->CopyOne())
                dest.AppendAttachment(c);
    }
    if (const YNodeAttachment* a = src.FindAttachment(kAttachTrigger)) {
        if (YNodeAttachment* c = a->CopyOne()) {
            dest.AppendAttachment(c);
            // Binding comes after appending, so the trigger copy is already in the clone's chain
            // when it is tied to the clone.
            c->BindCopy(&dest);
        }
    }
    if (const YNodeAttachment* a = src.FindAttachment(kAttachIndexList))
        if (YNodeAttachment* c = a->CopyOne())
            dest.AppendAttachment(c);

    // Children the destination already has are kept, and the copies follow them in source order.
    YSceneNode* last = nullptr;
    for (YSceneNode* c = dest.firstChild; c; c = c->nextSibling)
        last = c;
    for (const YSceneNode* c = src.firstChild; c; c = c->nextSibling) {
        YSceneNode* copy = c->CloneTree();
        if (!copy)
            continue;
        copy->parent = &dest;
        copy->nextSibling = nullptr;
        if (last)
            last->nextSibling = copy;
        else
            dest.firstChild = copy;
        last = copy;
        const float old[3] = {copy->world.m[9], copy->world.m[10], copy->world.m[11]};
        // The matrix copied from the source is replaced by one built on dest's placement, and
        // UpdateFromWorld passes it further down.
        YMatrix34::Multiply(copy->world, dest.world, copy->local);
        copy->UpdateFromWorld(old);
    }
    dest.UpdateRootSubtreeFlags();

    if (src.IsSwitch()) {
        YSwitchAttachment* from = src.FindSwitch();
        YSwitchAttachment* to = dest.FindSwitch();
        if (from && to) {
            to->SetEntryCount(from->RealCount());
            for (int32_t i = 0; i < from->Count(); ++i) {
                const YSwitchEntry& e = from->Entry(i);
                YSwitchEntry& d = to->Entry(i);
                d = e;
                // The assignment above also copied the source's node pointer; it is replaced at
                // once so the two switches never share a node.
                d.node = e.node ? e.node->CloneTree() : nullptr;
                // An entry's parent is the switch node although it is absent from the child list,
                // so upward walks starting in an entry still reach the root.
                if (d.node)
                    d.node->parent = &dest;
            }
            to->currentIndex = from->currentIndex;
        }
    }
}
