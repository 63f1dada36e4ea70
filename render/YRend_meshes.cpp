// Queueing of mesh nodes: the draw items of client-array renderers and the
// mesh batches of renderers with vertex arrays of their own.

#include "render/YRend.h"

namespace {

/// The largest item or batch index a sort entry can name.
constexpr int32_t kMaxSortable = kSortMeshBase;
/// Item flags added here.
constexpr uint32_t kItemBlended = 0x80000;
constexpr uint32_t kItemPreTransformed = 0x4000;

}  // namespace

// One loop serves both forms: `add` makes the record for groups [i, j) and
// answers its index (or -1 when refused) and where to chain it.
template <typename AddRecord>
void YRend::QueueGroupRuns(const int32_t* materials, int handleCount, const uint16_t* offsets, int groupCount,
                           const YMeshGroup* groups, const YMeshNodeDraw& node, const YMeshCullData* cull,
                           AddRecord add)
{
    // Both public forms come through here: a run of visible groups is found, its material
    // resolved, one record made through `add`, and that record put in a sort bucket, in its
    // material's chain, or in both.
    if (!groups || !materials || groupCount <= 0)
        return;
    // Fade factors come from the cull data, so without it the node's plain alpha is used.
    const bool fading = cull && node.alphaDistance != 1.0f;
    for (int i = 0; i < groupCount;) {
        const uint32_t gi = static_cast<uint32_t>(i);
        // A hidden group is skipped and also ends a run, so a record does not span indices that
        // were culled.
        if (cull && !cull->Visible(gi)) {
            ++i;
            continue;
        }
        // The run: following visible groups of the same material index.
        int j = i + 1;
        while (j < groupCount && (!cull || cull->Visible(static_cast<uint32_t>(j))) &&
               groups[j].material == groups[i].material)
            ++j;
        const int next = j;

        // The offset of the run's first group applies to the whole run; only the groups' own
        // material indices are compared when the run is built.
        const int d = groups[i].material + (offsets ? offsets[i] : 0);
        if (d >= handleCount || materials[d] < 0 || materials[d] >= m_materials.Count()) {
            // Only this run is dropped; the loop goes on with the groups after it.
            Refuse("mesh group of an unknown material");
            i = next;
            continue;
        }
        const int material = materials[d];
        YRendMaterial& m = m_materials[material];

        uint32_t flags = node.flags;
        float alpha;
        if (fading) {
            // The first group's fade stands for the run, and its sign is discarded. A fade of -0.5
            // at opacity 0.8 gives alpha 0.4, which marks the record as blended; a result of
            // exactly 1 leaves the flags alone.
            const float f = cull->Fade(gi);
            alpha = (f < 0.0f ? -f : f) * node.opacity;
            if (alpha != 1.0f)
                flags |= kItemBlended;
        } else {
            alpha = node.alpha;
        }
        if (cull && cull->PreTransformed(gi))
            flags |= kItemPreTransformed;

        // The record covers the whole run.
        YRangeRecord range;
        // A run of one group copies that group's counts. The start offsets stay 0 because `add`
        // moves the pointers, or stores the first index, for the group itself.
        range.firstIndex = 0;
        range.groupCount = groups[i].primCount;
        range.vertexCount = groups[i].vertexCount;
        range.firstVertex = groups[i].baseVertex;
        range.firstGroup = 0;
        range.materialId = groups[i].material;
        if (j > i + 1) {
            const YMeshGroup& a = groups[i];
            const YMeshGroup& b = groups[j - 1];
            // The counts reach from the start of the first group to the end of the last, so the
            // groups must lie in ascending order. With firstPrim 10 in the first and firstPrim 20,
            // primCount 6 in the last, the run has 16 primitive groups. Both spans must fit in 16
            // bits.
            range.groupCount = static_cast<uint16_t>(b.firstPrim - a.firstPrim + b.primCount);
            range.vertexCount = static_cast<uint16_t>(b.baseVertex - a.baseVertex + b.vertexCount);
        }

        int32_t* chainHead = nullptr;
        int32_t* chainNext = nullptr;
        int32_t ref = 0;
        // `add` fills the chain pointers and the reference only on success. A refusal means the
        // pool is full, so the remaining groups are given up as well, with nothing half linked.
        const int index = add(i, range, material, flags, alpha, chainHead, chainNext, ref);
        if (index < 0)
            return;

        const int pass = (flags & kPass0Flag) ? 0 : 1;
        const int kind = m.desc.kind;
        // Element 11 is the z translation of the node's matrix, so all the groups of one node sort
        // at the same depth. An invalid slot counts as depth 0.
        const float depth = node.matrix >= 0 && node.matrix < m_matrices.Count() ? m_matrices[node.matrix].m[11] : 0.0f;
        const bool sorted = KindIsDepthSorted(kind) || node.opacity != 1.0f;
        // Buckets 0 and 1 belong to pass 0, and 2 and 3 to pass 1, with beams in the odd ones: a
        // beam in pass 1 goes to bucket 3. A kKindChainAndBucket record at full opacity is entered
        // here and also chained below.
        if (sorted || kind == kKindChainAndBucket)
            AddSortEntry((kind == kKindBeam ? 1 : 0) + 2 * pass, ref, depth);
        if (!sorted) {
            *chainNext = *chainHead;
            *chainHead = index;
            // Chaining and listing go together: ClearQueues finds the chains to reset only through
            // the pass lists, so a chained but unlisted material would keep stale indices.
            ListMaterialForPass(material, pass);
        }
        // The mark stays set until ClearQueues.
        if (kind == kKindFlagged)
            m_kind22Queued = 1;
        i = next;
    }
}

void YRend::QueueMeshGroups(const int32_t* materials, int handleCount, const uint16_t* offsets, int groupCount,
                            const YMeshGroup* groups, const YPrimGroup* primitives, const uint16_t* indices,
                            const float* positions, const float* uv0, const float* uv1, const YMeshNodeDraw& node,
                            const YMeshCullData* cull)
{
    // The items store the array pointers, not copies, so the caller's geometry has to stay in
    // place until the queued items have been drawn.
    QueueGroupRuns(materials, handleCount, offsets, groupCount, groups, node, cull,
                   [&](int i, const YRangeRecord& range, int material, uint32_t flags, float alpha, int32_t*& head,
                       int32_t*& next, int32_t& ref) -> int {
                       // References from kSortMeshBase up name mesh batches, so an item index must
                       // stay below that value to be told apart.
                       if (m_items.Count() >= kMaxSortable) {
                           Refuse("draw item beyond the sortable count");
                           return -1;
                       }
                       const int index = m_items.Add();
                       YDrawItem& item = m_items[index];
                       const YMeshGroup& g = groups[i];
                       item.matrix = node.matrix;
                       item.range = range;
                       // Moving the pointers to the group's first primitive and first index is
                       // what lets the range start at 0 for both.
                       item.groups = primitives ? primitives + g.firstPrim : nullptr;
                       item.indices = indices ? indices + g.firstIndex : nullptr;
                       item.positions = positions;
                       item.uv0 = uv0;
                       item.uv1 = uv1;
                       item.uv2 = node.envCoords;
                       item.colors = node.colors;
                       item.material = material;
                       // The material colour is packed at queueing time, so changing
                       // m_materialColor later affects only records queued afterwards.
                       item.color =
                           PackColor(m_materialColor[0], m_materialColor[1], m_materialColor[2], m_materialColor[3]);
                       item.flags = flags;
                       item.opacity = alpha;
                       // The addresses are handed back for QueueGroupRuns to link at once; they
                       // are not kept beyond that step.
                       head = &m_materials[material].firstItem;
                       next = &item.next;
                       ref = index;
                       return index;
                   });
}

void YRend::QueueMeshGroupsArrays(int32_t instanceHandle, int32_t meshHandle, const int32_t* materials, int handleCount,
                                  const uint16_t* offsets, int groupCount, const YMeshGroup* groups,
                                  const YPrimGroup* primitives, const YMeshNodeDraw& node, const YMeshCullData* cull)
{
    // The arrays are marked before culling, so they count as used even when no group of the mesh
    // turns out to be visible.
    MarkArraysUsed(instanceHandle, meshHandle);
    QueueGroupRuns(materials, handleCount, offsets, groupCount, groups, node, cull,
                   [&](int i, const YRangeRecord& range, int material, uint32_t flags, float alpha, int32_t*& head,
                       int32_t*& next, int32_t& ref) -> int {
                       if (m_batches.Count() >= kMaxSortable) {
                           Refuse("mesh batch beyond the sortable count");
                           return -1;
                       }
                       const int index = m_batches.Add();
                       YMeshBatch& b = m_batches[index];
                       const YMeshGroup& g = groups[i];
                       b.matrix = node.matrix;
                       b.geometry = range;
                       b.geometry.firstIndex = 0;
                       // The indices live in the mesh's own arrays, so the start is kept as a
                       // number here, where a draw item would move its pointer.
                       b.firstIndex = g.firstIndex;
                       b.primitives = primitives ? primitives + g.firstPrim : nullptr;
                       b.arrays[0] = meshHandle;
                       b.arrays[1] = instanceHandle;
                       b.material = material;
                       b.color =
                           PackColor(m_materialColor[0], m_materialColor[1], m_materialColor[2], m_materialColor[3]);
                       b.flags = flags;
                       b.opacity = alpha;
                       head = &m_materials[material].firstBatch;
                       next = &b.next;
                       // Adding the base puts batches in their own range of references: batch 5
                       // becomes kSortMeshBase + 5, and CompareSortEntries subtracts the base
                       // again.
                       ref = index + kSortMeshBase;
                       return index;
                   });
}
