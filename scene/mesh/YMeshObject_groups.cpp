// YMeshObject: culling a large mesh group by group. A bounding-box tree over
// the groups is built once per node in world space; every view walks it
// against the view's side and far planes and the occluders, marks the groups
// it keeps for Draw and, with distance fade, fades them one by one.

#include "scene/mesh/YMeshObject.h"

#include <cmath>
#include <cstring>

#include "core/YLog.h"
#include "render/YRend.h"
#include "render/YRendTypes.h"
#include "scene/YNodeAttachment.h"
#include "scene/YPortals.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "scene/mesh/YClipVolume.h"
#include "scene/mesh/YMeshFormat.h"
#include "scene/mesh/YMeshVertexData.h"

namespace {

// Decides which groups of a large mesh a view draws and fades them by distance on the way. The
// first ClipToView for a node has BuildGroupTree box each group, merge the boxes in pairs up to
// one root and flatten the result into bytes on the node's cull attachment. Later calls find that
// attachment and walk the tree from the root, dropping whole branches at a time. The visible bits
// and fades exist once per node and the next walk overwrites them, so Draw has to use them before
// ClipToView runs for another view.
constexpr uint32_t kInstDirty = 2;
constexpr uint32_t kInstAlpha = 4;

/// A record of the tree build: a box, its children (a leaf: its group in
/// `first`), leaf and active flags and the measure the merge compares.
struct BuildRecord {
    YBox box;
    uint32_t first = 0;
    uint32_t second = 0;
    bool leaf = false;
    bool active = false;
    float measure = 0.0f;
};

// Two of the side products share a factor: sides 2, 3 and 4 give 2 * (6 + 5 * 4) = 52.
float SurfaceArea(const YBox& b)
{
    const float dx = b.max[0] - b.min[0], dy = b.max[1] - b.min[1], dz = b.max[2] - b.min[2];
    return 2.0f * (dx * dy + (dx + dy) * dz);
}

float Volume(const YBox& b) { return (b.max[0] - b.min[0]) * (b.max[1] - b.min[1]) * (b.max[2] - b.min[2]); }

YBox Union(const YBox& a, const YBox& b)
{
    YBox u;
    for (int k = 0; k < 3; ++k) {
        u.min[k] = std::fmin(a.min[k], b.min[k]);
        u.max[k] = std::fmax(a.max[k], b.max[k]);
    }
    return u;
}

// Stores the bit pattern low byte first whatever the machine's byte order; GetFloat reads it back
// the same way.
void PutFloat(uint8_t* p, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(u >> (8 * i));
}

float GetFloat(const uint8_t* p)
{
    const uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

/// Writes record r and what lies below it from node `counter` on; answers
/// the node index written for r.
int32_t Flatten(const std::vector<BuildRecord>& records, std::vector<uint8_t>& nodes, uint32_t r, int32_t& counter)
{
    // Taking the index before descending puts the first child at k + 1, so only the second child's
    // index has to be stored. The caller must have sized nodes for the whole tree, as nothing
    // grows it here.
    const int32_t k = counter++;
    const BuildRecord& rec = records[r];
    uint8_t* out = &nodes[size_t(k) * YMeshObject::kTreeNodeBytes];
    for (int i = 0; i < 3; ++i) {
        PutFloat(out + 4 * i, (rec.box.min[i] + rec.box.max[i]) * 0.5f);
        PutFloat(out + 12 + 4 * i, (rec.box.max[i] - rec.box.min[i]) * 0.5f);
    }
    int32_t link;
    if (rec.leaf) {
        // The complement makes even group 0 negative: 0 becomes -1 and 5 becomes -6. An inner
        // node's link is a later index and so positive; the sign tells the two apart.
        link = ~static_cast<int32_t>(rec.first);
    } else {
        Flatten(records, nodes, rec.first, counter);
        link = Flatten(records, nodes, rec.second, counter);
    }
    // Links have 16 bits with sign, so node indices may not pass 32767; 16384 groups, with their
    // 32767 nodes, still fit.
    const uint16_t l = static_cast<uint16_t>(static_cast<int16_t>(link));
    out = &nodes[size_t(k) * YMeshObject::kTreeNodeBytes];
    out[24] = static_cast<uint8_t>(l);
    out[25] = static_cast<uint8_t>(l >> 8);
    return k;
}

/// Fade of the group walk: the node's fade plane scaled by its opacity.
struct GroupFade {
    bool on = false;
    float n[3] = {};     ///< times the opacity
    float d = 0.0f;      ///< times the opacity
    float n255[3] = {};  ///< for byte colours
    float d255 = 0.0f;
    float base = 0.0f;   ///< d - n . node position - 1, unscaled
    float absN[3] = {};  ///< |n|, unscaled
    float opacity = 1.0f;
    YMeshVertexData vd;
};

}  // namespace

// Makes the node's cull attachment, or answers null when there are fewer than two groups or too
// many. The boxes are taken with the world matrix as it stands at this call. Each merge searches
// the pairs of active records, so the cost climbs steeply with the group count.
YGroupCullAttachment* YMeshObject::BuildGroupTree(YSceneNode* node)
{
    const uint32_t count = static_cast<uint32_t>(groups.size());
    if (count < 2)
        return nullptr;
    if (count > kMaxCulledGroups) {
        YLog("mesh", "%s: %u groups do not fit the group tree; drawn without group culling",
             node->name ? node->name : "???", count);
        return nullptr;
    }
    // 1.
    GetInstance(node);
    // 2.-3. The leaves.
    const uint32_t total = 2 * count - 1;
    // Merging in pairs adds one record fewer than there are leaves, so 3 groups need 5 records.
    // The leaves come first, each at its group's own index, and the merged records follow.
    std::vector<BuildRecord> records(total);
    for (uint32_t i = 0; i < count; ++i) {
        BuildRecord& r = records[i];
        r.box.Reset(1e10f);
        const uint32_t first = groups[i].baseVertex;
        // The sum is made in 64 bits so that it cannot wrap before it is limited to vertexCount.
        const uint64_t end = std::min<uint64_t>(uint64_t(first) + groups[i].vertexCount, vertexCount);
        for (uint64_t v = first; v < end && (v + 1) * 3 <= positions.size(); ++v) {
            float w[3];
            node->world.TransformPoint(&positions[size_t(v) * 3], w);
            r.box.Extend(w);
        }
        // Reset(1e10f) leaves the box inverted until a vertex extends it, so min above max means
        // that none did.
        if (r.box.min[0] > r.box.max[0]) {
            // A group without vertices: a point at the node.
            const float* p = node->WorldPosition();
            r.box.Reset(0.0f);
            for (int k = 0; k < 3; ++k)
                r.box.min[k] = r.box.max[k] = p[k];
        }
        r.first = i;
        r.second = 0;
        r.leaf = true;
        r.active = true;
        r.measure = SurfaceArea(r.box);
    }
    // 4. Merging: the pair of active records whose union has the least
    // surface; a record whose own measure already reaches the best is
    // skipped. Ties keep the first pair.
    for (uint32_t n = count; n < total; ++n) {
        float best = 1e31f;
        uint32_t pa = 0, pb = 0;
        for (uint32_t a = 0; a + 1 < n; ++a) {
            if (!records[a].active || !(records[a].measure < best))
                continue;
            for (uint32_t b = a + 1; b < n; ++b) {
                if (!records[b].active || !(records[b].measure < best))
                    continue;
                const float area = SurfaceArea(Union(records[a].box, records[b].box));
                if (area < best) {
                    best = area;
                    pa = a;
                    pb = b;
                }
            }
        }
        BuildRecord& r = records[n];
        r.box = Union(records[pa].box, records[pb].box);
        r.first = pa;
        r.second = pb;
        r.leaf = false;
        r.active = true;
        r.measure = Volume(r.box);
        // The merged record stands in for both parts from here on, so each pass leaves one active
        // record fewer.
        records[pa].active = false;
        records[pb].active = false;
    }
    // 5.
    uint32_t root = 0;
    // After count - 1 merges a single active record is left, and its box covers all groups.
    while (root < total && !records[root].active)
        ++root;

    // 6.
    auto* att = new YGroupCullAttachment();
    att->treeNodeCount = static_cast<int32_t>(total);
    // Rounded up to whole 32-bit words: 40 groups take 2 words, or 8 bytes. Group g is bit g & 7
    // of byte g >> 3.
    const size_t words = (count + 31) / 32;
    att->visibleBits.assign(words * 4, 0);
    att->preTransformBits.assign(words * 4, 0);
    // A value no opacity from 0 to 1 can equal, so the first visit to an unfaded group writes its
    // alpha.
    att->fades.assign(count, -1.0f);
    const YRendSettings& settings = owner->RendSettings();
    for (uint32_t g = 0; g < count; ++g) {
        const YMaterialDesc& m = NodeMaterial(g, nullptr);
        const bool blended = KindIsDepthSorted(m.kind);
        // Depth-sorted materials have their own size limit. The comparison below is signed and in
        // 64 bits, so a negative limit marks no group. The walk does not revisit these marks.
        const int32_t limit = blended ? settings.preTransformSemi : settings.preTransform;
        if (static_cast<int64_t>(groups[g].vertexCount) <= limit)
            att->preTransformBits[g >> 3] |= static_cast<uint8_t>(1u << (g & 7));
    }
    // 7.
    att->groupTree.assign(size_t(total) * kTreeNodeBytes, 0);
    int32_t counter = 0;
    Flatten(records, att->groupTree, root, counter);
    node->AppendAttachment(att);
    return att;
}

// Marks the groups that survive the view's planes and the occluders. Each bit of mask stands for a
// plane still to be tested. On an early return the marks of the previous walk stay as they were.
void YMeshObject::ClipToView(YView* view, uint32_t mask, YSceneNode* node)
{
    // 1.
    if (!node || !view || !(flags & meshfile::kGroupCulling) || groups.size() < 2)
        return;
    // 2.
    auto* att = static_cast<YGroupCullAttachment*>(node->FindAttachment(kAttachGroupCull));
    if (!att)
        att = BuildGroupTree(node);
    if (!att)
        return;
    const uint32_t count = static_cast<uint32_t>(groups.size());
    // An attachment that does not match the present group count is not walked, since group numbers
    // and node indices could then reach outside its arrays.
    if (att->treeNodeCount != static_cast<int32_t>(2 * count - 1) ||
        att->groupTree.size() < size_t(att->treeNodeCount) * kTreeNodeBytes || att->visibleBits.size() * 8 < count ||
        att->fades.size() < count)
        return;
    // The walk only sets bits, so those of the previous view have to go first.
    std::fill(att->visibleBits.begin(), att->visibleBits.end(), 0);
    YMeshInstanceAttachment* inst = GetInstance(node);

    // 3. Fade set-up.
    GroupFade fade;
    {
        float n[3] = {}, d = 0.0f;
        // The same conditions as in UpdateVertices, which leaves the alpha alone when it finds
        // both a fade and a cull attachment. Change them together, or a node is faded twice or not
        // at all.
        if (owner->AlphaDistanceParam() != 1.0f && !(node->flags & YSceneNode::kNoDistanceFade) &&
            ComputeFade(node, n, d) == 1) {
            fade.on = true;
            // This may lock renderer arrays until CloseVertexData at the end, so the walk in
            // between must not return early.
            OpenVertexData(fade.vd, inst);
            const float* p = node->WorldPosition();
            // The tree's boxes are in world coordinates while the plane is relative to the node,
            // so the node's position is taken off. Subtracting 1 moves the limit of full alpha to
            // 0.
            fade.base = d - (n[0] * p[0] + n[1] * p[1] + n[2] * p[2]) - 1.0f;
            fade.opacity = node->opacity;
            for (int k = 0; k < 3; ++k) {
                fade.absN[k] = std::fabs(n[k]);
                fade.n[k] = n[k] * fade.opacity;
                fade.n255[k] = fade.n[k] * 255.0f;
            }
            fade.d = d * fade.opacity;
            fade.d255 = fade.d * 255.0f;
            // Has UpdateVertices set the alpha back to opaque once the node stops fading.
            inst->flags |= kInstAlpha;
        }
    }

    const int32_t nodes = att->treeNodeCount;
    const uint8_t* tree = att->groupTree.data();
    int occluderCount = 0;
    const YPortalList* portals = node ? node->Links().portals : nullptr;
    const YClipVolume* const* occluders = portals ? portals->Occluders(&occluderCount) : nullptr;
    if (!occluders)
        occluderCount = 0;

    // 4. The walk.
    struct Entry {
        int32_t index;
        uint32_t mask;
    };
    std::vector<Entry> stack;
    stack.reserve(64);
    stack.push_back({0, mask});
    while (!stack.empty()) {
        Entry e = stack.back();
        stack.pop_back();
        int32_t i = e.index;
        uint32_t m = e.mask;
        // Goes down through first children without using the stack; the range check ends the path
        // if an index leaves the tree.
        while (i >= 0 && i < nodes) {
            const uint8_t* rec = tree + size_t(i) * kTreeNodeBytes;
            float c[3], h[3];
            for (int k = 0; k < 3; ++k) {
                c[k] = GetFloat(rec + 4 * k);
                h[k] = GetFloat(rec + 12 + 4 * k);
            }
            const int16_t link = static_cast<int16_t>(uint16_t(rec[24]) | uint16_t(rec[25]) << 8);
            bool dropped = false;
            // 4.1 The view's planes 1 to 4.
            const uint32_t low = m & 31;
            if (m != 0 && low >= 2) {
                // Only bits 1 to 4 are tested here. low was taken before the loop, so clearing
                // bits in m does not end it early.
                for (int b = 1; (1u << b) <= low && b < YView::kPlaneCount; ++b) {
                    if (!(m & (1u << b)))
                        continue;
                    const YClipPlane& pl = view->clip[b];
                    // s is the centre's signed distance from the plane, r the reach of the half
                    // sizes along its normal. With r = 3, s = -5 is wholly outside and drops the
                    // branch; s = 5 is wholly inside, so the bit is cleared and boxes further down
                    // skip this plane; s = 1 straddles it and keeps the bit.
                    const float s = pl.normal[0] * c[0] + pl.normal[1] * c[1] + pl.normal[2] * c[2] - pl.d;
                    const float r = pl.absNormal[0] * h[0] + pl.absNormal[1] * h[1] + pl.absNormal[2] * h[2];
                    if (s + r < 0.0f) {
                        dropped = true;
                        break;
                    }
                    if (s - r > 0.0f)
                        m &= ~(1u << b);
                }
            }
            // 4.2 The occluders and portals.
            for (int o = 0; !dropped && o < occluderCount; ++o) {
                if (occluders[o] && occluders[o]->TestBox(c, h, m) == YClipVolume::kHidden)
                    dropped = true;
            }
            if (dropped)
                break;
            // 4.3
            if (link >= 0) {
                // The second child waits with the narrowed mask, while the first follows at the
                // next index, where Flatten put it.
                stack.push_back({link, m});
                ++i;
                continue;
            }
            // 4.4 A group's leaf.
            const uint32_t g = static_cast<uint32_t>(~static_cast<int32_t>(link));
            if (g >= count)
                break;
            att->visibleBits[g >> 3] |= static_cast<uint8_t>(1u << (g & 7));
            if (fade.on && fade.vd.HasColours()) {
                const float value = fade.n[0] * c[0] + fade.n[1] * c[1] + fade.n[2] * c[2] + fade.base -
                                    (fade.absN[0] * h[0] + fade.absN[1] * h[1] + fade.absN[2] * h[2]);
                const uint32_t first = groups[g].baseVertex;
                const uint32_t end =
                    static_cast<uint32_t>(std::min<uint64_t>(uint64_t(first) + groups[g].vertexCount, vertexCount));
                // Below 0 part of the box reaches into the fade, so each vertex gets its own
                // alpha; otherwise the whole group takes the node's opacity.
                if (value < 0.0f) {
                    double sum = 0.0;
                    for (uint32_t v = first; v < end; ++v) {
                        const float* p = &positions[size_t(v) * 3];
                        if (fade.vd.floats) {
                            float a = fade.n[0] * p[0] + fade.n[1] * p[1] + fade.n[2] * p[2] + fade.d;
                            a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
                            fade.vd.Float(v)[3] = a;
                            sum += a;
                        } else {
                            long a = std::lround(fade.n255[0] * p[0] + fade.n255[1] * p[1] + fade.n255[2] * p[2] +
                                                 fade.d255);
                            a = a < 0 ? 0 : (a > 255 ? 255 : a);
                            fade.vd.Byte(v)[3] = static_cast<uint8_t>(a);
                            sum += static_cast<double>(a);
                        }
                    }
                    // The mean is over the whole mesh's vertices: Draw only
                    // compares it with 1.
                    float mean = static_cast<float>(sum / vertexCount);
                    if (!fade.vd.floats)
                        mean /= 255.0f;
                    // The minus sign keeps this from matching a positive opacity, so the branch
                    // below refills the vertices once the group leaves the fade.
                    att->fades[g] = -mean;
                } else if (att->fades[g] != fade.opacity) {
                    // Remembering the opacity spares the vertices of an unfaded group from being
                    // rewritten on each walk.
                    att->fades[g] = fade.opacity;
                    long b = static_cast<long>(fade.opacity * 255.0f);
                    b = b < 0 ? 0 : (b > 255 ? 255 : b);
                    for (uint32_t v = first; v < end; ++v) {
                        if (fade.vd.floats)
                            fade.vd.Float(v)[3] = fade.opacity;
                        else
                            fade.vd.Byte(v)[3] = static_cast<uint8_t>(b);
                    }
                }
            }
            break;
        }
    }

    // 5.
    if (fade.on)
        CloseVertexData(fade.vd, inst);
    inst->flags &= ~kInstDirty;
}
