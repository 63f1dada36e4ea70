// The walks the frame render runs over a node subtree for every view: the
// cull pass, the update walk and the draw walk, and the walks that relight,
// refresh or reset the visuals of a subtree.
//
// Order everywhere: children in list order; a switch node's entries from the
// last real one down (its terminator is never visited). The per-frame walks
// visit a switch entry only while its weight is above 0.
#include "scene/YSceneNode.h"

#include "render/YRend.h"
#include "scene/YNodeAttachment.h"
#include "scene/YObject.h"
#include "scene/YPortals.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"
#include "scene/YShadowManager.h"
#include "scene/YSwitchAttachment.h"
#include "scene/YView.h"
#include "scene/mesh/YClipVolume.h"

namespace {

// Cull writes its result straight into these two bits: 0 clears both, 1 sets crossing, 2 sets
// outside. The later walks therefore read "both clear" as wholly inside.
constexpr uint32_t kCullBits = YSceneNode::kCullCrossing | YSceneNode::kCullOutside;
/// At most this many occluders take part in a sphere test.
constexpr int kSphereOccluders = 4;

YRend* RendererOf(const YSceneNode& n)
{
    // A node without a host yields null. Push, Pop and StoreMatrix accept that, so the walks still
    // run, just without matrix work.
    YSceneHost* host = n.Host();
    return host ? host->Renderer() : nullptr;
}

/// Calls f on every real entry of a switch node whose weight is above 0,
/// from the last entry down.
template <typename F>
void ForEachShownEntry(const YSceneNode& n, F f)
{
    if (!n.IsSwitch())
        return;
    YSwitchAttachment* sw = n.FindSwitch();
    if (!sw)
        return;
    // The last index, Count() - 1, is the terminator. With 4 entries the loop visits 2, 1, 0; with
    // one or none it does not run.
    for (int32_t i = sw->Count() - 2; i >= 0; --i) {
        const YSwitchEntry& e = sw->Entry(i);
        if (e.node && e.weight > 0.0f)
            f(e.node);
    }
}

/// Every real entry, from the last down, whatever its weight.
template <typename F>
void ForEachEntryNode(const YSceneNode& n, F f)
{
    if (!n.IsSwitch())
        return;
    YSwitchAttachment* sw = n.FindSwitch();
    if (!sw)
        return;
    for (int32_t i = sw->Count() - 2; i >= 0; --i) {
        if (YSceneNode* e = sw->Entry(i).node)
            f(e);
    }
}

void Push(YRend* rend, const YSceneNode& child)
{
    // Each Push needs one Pop after the child's visit, or later siblings would be placed relative
    // to the wrong matrix.
    if (rend)
        rend->SetModelMatrix(child.local, child.flags);
}

void Pop(YRend* rend)
{
    if (rend)
        rend->PopTransform();
}

/// The node's matrix slot: the renderer's current matrix stored anew.
void StoreMatrix(YRend* rend, YSceneNode& n)
{
    if (!rend)
        return;
    rend->StoreCurrentMatrix();
    // The stored matrix is the newest, so its index is the count minus one. The renderer's current
    // matrix must already be this node's when this runs.
    n.matrixSlot = static_cast<uint32_t>(rend->MatrixCount() - 1);
}

void SetCullResult(YSceneNode& n, int r) { n.flags = (n.flags & ~kCullBits) | static_cast<uint32_t>(r & 3); }

}  // namespace

void YSceneNode::CullTopLevel(YView* view, YSceneNode** array, int32_t& count)
{
    YRend* rend = RendererOf(*this);
    Push(rend, *this);
    // The matrix is popped whatever the answer, and the node is appended only afterwards. The
    // caller supplies an array with room for one more entry and a count that is already set.
    const bool visible = Cull(view, ~0u);
    Pop(rend);
    if (visible)
        array[count++] = this;
}

bool YSceneNode::Cull(YView* view, uint32_t mask)
{
    YSceneHost* host = Host();
    YRend* rend = host ? host->Renderer() : nullptr;
    int occluderCount = 0;
    const YPortalList* portals = Links().portals;
    const YClipVolume* const* occluders = portals ? portals->Occluders(&occluderCount) : nullptr;
    if (!occluders)
        occluderCount = 0;

    // 1. Classification: 0 wholly inside, 1 crossing, 2 outside.
    int r = 0;
    if (flags & kBoxValid) {
        const float* centre = box;
        const float* half = box + 3;
        for (int k = 1; k <= 4 && r != 2; ++k) {
            const uint32_t bit = 1u << k;
            if (!(mask & bit))
                continue;
            // s is the centre's signed distance to the plane, e the box's reach along the normal.
            // With e = 2, s = -3 gives -1 and the box is outside; s = 5 gives 3 for the nearest
            // point, so the plane's bit is cleared and neither this node's subtree nor ClipToView
            // gets it again; s = 1 straddles and the bit stays.
            const YClipPlane& p = view->clip[k];
            const float s = p.normal[0] * centre[0] + p.normal[1] * centre[1] + p.normal[2] * centre[2] - p.d;
            const float e = p.absNormal[0] * half[0] + p.absNormal[1] * half[1] + p.absNormal[2] * half[2];
            if (s + e < 0.0f)
                r = 2;
            else if (s - e > 0.0f)
                mask &= ~bit;
        }
        // Occluders are asked only about a box the planes did not reject. The strongest answer
        // counts: one hiding occluder ends the search, and a partial one makes the node crossing
        // whatever the planes said.
        if (r != 2) {
            int largest = 0;
            for (int i = 0; i < occluderCount; ++i) {
                if (!occluders[i])
                    continue;
                const int a = occluders[i]->TestBox(centre, half, mask);
                if (a == YClipVolume::kHidden) {
                    largest = 2;
                    break;
                }
                if (a > largest)
                    largest = a;
            }
            if (largest == 2)
                r = 2;
            else if (largest == 1)
                r = 1;
            else
                r = (mask & 0x1F) ? 1 : 0;
        }
    } else {
        // Without a valid box the sphere decides and no plane bit is cleared, so the children get
        // the mask as it came in. The larger result wins: view 0 with occluder 1 gives 1.
        r = view->TestSphere(WorldPosition(), radius);
        if (r != 2 && occluderCount > 0) {
            const int o = TestClipVolumes(WorldPosition(), radius);
            r = o > r ? o : r;
        }
    }

    // 2. The cull bits.
    SetCullResult(*this, r);
    bool answer = r != 2;

    // 3. The node itself.
    if (r != 2) {
        flags |= kInView;
        // Runs before the entries are walked, because the walks below choose them by weight.
        if (IsSwitch())
            UpdateDistanceSwitch(view);
        if (visual) {
            // A finer test of the visual's own box. Failing it only withdraws kInView and skips
            // the slot and Update; the answer stays true and the children are still visited.
            // Unbounded, camera-facing and owned nodes skip the test.
            if (!(flags & (kUnbounded | kCameraFacing)) && !ownerEntity && !BoxInView(view, visual->box)) {
                flags &= ~kInView;
            } else {
                StoreMatrix(rend, *this);
                visual->Update(view, this);
                // The mask covers kCameraFacing, kBoxValid and kCullCrossing. The comparison holds
                // when the node crosses the view and has a valid box, but does not face the
                // camera.
                if ((flags & 0x808001u) == 0x8001u)
                    visual->ClipToView(view, mask, this);
            }
        }
    }

    // 4. Below the node.
    if (!(flags & (kCullCrossing | kSubtreeUnbounded))) {
        // Here r is 0 or 2. An outside node ends the walk with the bits below it untouched; an
        // inside one needs no more tests. A node with kSubtreeUnbounded never gets here, so its
        // children are tested even when it is outside itself.
        if (r == 0 && (flags & kSubtreeVisual)) {
            for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
                Push(rend, *c);
                c->PrepareSubtree(view, true);
                Pop(rend);
            }
            ForEachShownEntry(*this, [&](YSceneNode* e) { e->PrepareSubtree(view, true); });
        }
        return answer;
    }
    if (flags & kHidden) {
        // Only the direct children and shown entries are marked outside; deeper nodes keep their
        // old bits.
        for (YSceneNode* c = firstChild; c; c = c->nextSibling)
            SetCullResult(*c, 2);
        ForEachShownEntry(*this, [](YSceneNode* e) { SetCullResult(*e, 2); });
        return answer;
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        Push(rend, *c);
        // One visible child makes the answer true even if this node was outside, which can happen
        // under kSubtreeUnbounded.
        if (c->Cull(view, mask))
            answer = true;
        Pop(rend);
    }
    ForEachShownEntry(*this, [&](YSceneNode* e) { e->Cull(view, mask); });
    return answer;
}

void YSceneNode::PrepareSubtree(YView* view, bool forced)
{
    YRend* rend = RendererOf(*this);
    // Cull bits and kInView are not written here. The later walks do not need them below a wholly
    // inside node, because they pass "inside" down as forced.
    StoreMatrix(rend, *this);
    if (IsSwitch()) {
        UpdateDistanceSwitch(view);
        ForEachShownEntry(*this, [&](YSceneNode* e) { e->PrepareSubtree(view, true); });
    } else if (visual) {
        visual->Update(view, this);
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        Push(rend, *c);
        c->PrepareSubtree(view, forced);
        Pop(rend);
    }
}

bool YSceneNode::BoxInView(const YView* view, const YBox& b) const
{
    float corners[8][3];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick max over min for x, y and z: i = 5 gives max x, min y, max z.
        const float local[3] = {(i & 1) ? b.max[0] : b.min[0], (i & 2) ? b.max[1] : b.min[1],
                                (i & 4) ? b.max[2] : b.min[2]};
        world.TransformPoint(local, corners[i]);
    }
    // One corner inside per plane is enough, and different corners may serve different planes. So
    // false means the box lies wholly beyond some plane, while true can still be given for a box
    // outside the view. A corner exactly on a plane does not count as inside.
    for (int k = 1; k < YView::kPlaneCount; ++k) {
        const YClipPlane& p = view->clip[k];
        bool anyInside = false;
        for (const float* c : corners) {
            if (p.normal[0] * c[0] + p.normal[1] * c[1] + p.normal[2] * c[2] > p.d) {
                anyInside = true;
                break;
            }
        }
        if (!anyInside)
            return false;
    }
    return true;
}

int YSceneNode::TestClipVolumes(const float centre[3], float r) const
{
    const YPortalList* portals = Links().portals;
    int count = 0;
    const YClipVolume* const* volumes = portals ? portals->Occluders(&count) : nullptr;
    if (!volumes)
        return 0;
    // The cap counts list positions, so a null or inactive occluder uses one up: with six listed
    // and the second inactive, three are tested.
    if (count > kSphereOccluders)
        count = kSphereOccluders;
    int largest = 0;
    for (int i = 0; i < count; ++i) {
        const YClipVolume* v = volumes[i];
        if (!v || !v->active)
            continue;
        const int a = v->TestSphere(centre, r);
        if (a > largest)
            largest = a;
        if (a == YClipVolume::kHidden)
            break;
    }
    return largest;
}

void YSceneNode::UpdateForView(YView* view, bool forced)
{
    if (flags & kHidden)
        return;
    // Reads the bits Cull left, so this walk has to come before DrawSubtree, which clears them.
    const bool inside = forced || !(flags & kCullBits);
    if (IsSwitch()) {
        if (YSwitchAttachment* sw = FindSwitch()) {
            // The loop is written out because entries with no weight need handling too, which
            // ForEachShownEntry would skip.
            for (int32_t i = sw->Count() - 2; i >= 0; --i) {
                const YSwitchEntry& e = sw->Entry(i);
                if (!e.node)
                    continue;
                if (e.weight <= 0.0f)
                    e.node->flags |= kMoved;  // refreshed when it shows again
                else
                    e.node->UpdateForView(view, inside);
            }
        }
    } else if (visual && (inside || (flags & kInView)) && !(flags & kNotDrawn)) {
        visual->PrepareDraw(view, this);
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        // A child's own bits count only while this node is not wholly inside; otherwise they may
        // be left from an earlier pass.
        if (!inside && (c->flags & kCullOutside))
            continue;
        c->UpdateForView(view, inside);
    }
}

int32_t YSceneNode::DrawSubtree(YView* view, bool forced)
{
    if (flags & (kHidden | kOverlay))
        return 0;
    // A nearly transparent subtree queues nothing yet reports 1, so its parent counts it as drawn.
    if (opacity < 0.01f)
        return 1;
    const bool inside = forced || !(flags & kCullBits);
    // A crossing node whose visual failed BoxInView has no kInView: its own geometry and shadow
    // are skipped, its children are not.
    const bool own = (inside || (flags & kInView)) && !(flags & kNotDrawn);
    bool drawn = false;
    if (IsSwitch()) {
        ForEachShownEntry(*this, [&](YSceneNode* e) {
            if (e->DrawSubtree(view, inside))
                drawn = true;
        });
    } else if (visual && own) {
        drawn = visual->Draw(view, this) > 0;
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling) {
        // A child marked outside is still entered when its subtree is unbounded, since something
        // below it may be visible.
        if (!inside && (c->flags & kCullOutside) && !(c->flags & kSubtreeUnbounded))
            continue;
        if (c->DrawSubtree(view, inside))
            drawn = true;
    }
    if ((flags & kShadowCaster) && own)
        QueueShadowCaster();
    // Clears the low byte, which holds the cull bits and kInView, so the next view starts afresh.
    // kMoved (0x100) and higher flags survive. It must come last, as the steps above read those
    // bits.
    flags &= ~0xFFu;
    return drawn ? 1 : 0;
}

void YSceneNode::UpdateDistanceSwitch(const YView* view) { UpdateDistanceSwitch(view->position, view->inverseZoom); }

void YSceneNode::ComputeStaticLightingSubtree()
{
    // An owned node stops the walk, so nothing below it is relit either.
    if (ownerEntity)
        return;
    if (visual)
        visual->ComputeStaticLighting(this);
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->ComputeStaticLightingSubtree();
    ForEachEntryNode(*this, [](YSceneNode* e) { e->ComputeStaticLightingSubtree(); });
}

void YSceneNode::RefreshMaterialsSubtree()
{
    if (visual)
        visual->RefreshMaterials(this);
    // Entries are visited whatever their weight, so one that is switched off now is already
    // refreshed when it shows.
    ForEachEntryNode(*this, [](YSceneNode* e) { e->RefreshMaterialsSubtree(); });
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->RefreshMaterialsSubtree();
}

void YSceneNode::ReleaseRendererData()
{
    // Set on every node of the subtree, whereas the release call goes only to mesh visuals.
    flags |= kMoved;
    if (visual && visual->ClassId() == kClassMesh)
        visual->ReleaseRendererData(this);
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->ReleaseRendererData();
    ForEachEntryNode(*this, [](YSceneNode* e) { e->ReleaseRendererData(); });
}

void YSceneNode::ResetVisuals()
{
    // Visuals can be shared, so one that hangs on several nodes of the subtree is reset once for
    // each.
    if (visual)
        visual->Reset();
    ForEachEntryNode(*this, [](YSceneNode* e) { e->ResetVisuals(); });
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->ResetVisuals();
}

void YSceneNode::QueueShadowCaster()
{
    YShadowManager* shadows = Links().shadows;
    if (!shadows || !shadows->ShadowsOn())
        return;
    // The flag alone is not enough: without a caster attachment nothing is queued. The cast relies
    // on the kind asked for matching the attachment's type.
    if (auto* a = static_cast<YShadowCasterAttachment*>(FindAttachment(kAttachShadowCaster)))
        shadows->QueueCaster(this, a);
}
