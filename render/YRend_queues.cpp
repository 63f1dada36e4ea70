// The material table, the per-view render queues and their sorting.

#include "render/YRend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Collects one view's draws and puts them in drawing order. Opaque items are chained to their
// material, which is listed once per pass; depth-sorted or translucent ones become entries in one
// of four buckets, chosen by pass and by beam or not. Sprites gather under material and mode keys
// until FlushSprites turns some of them into entries, so it must run before SortBucket.
// SortDrawLists orders the materials, and SortBucket orders a bucket into a shared scratch array.
// ClearQueues empties everything but the material table and must run before the next view is
// queued.
constexpr bool kSecondTexture[kMaterialKindCount] = {
    // 5, 6, 7, 23, 24, 27, 28, 29, 30, 32
    false, false, false, false, false, true,  true,  true,  false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, false, true,
    true,  false, false, true,  true,  true,  true,  false, true,  false, false, false,
};
// Kinds marked here go to the sort buckets even at full opacity; the others do so only when
// translucent, apart from kKindChainAndBucket.
constexpr bool kDepthSorted[kMaterialKindCount] = {
    // 4, 10, 15-20, 25, 26, 34
    false, false, false, false, true,  false, false, false, false, false, true,  false,
    false, false, false, true,  true,  true,  true,  true,  true,  false, false, false,
    false, true,  true,  false, false, false, false, false, false, false, true,  false,
};

/// The largest draw-item index a sort entry can name.
constexpr int32_t kMaxDrawItems = kSortMeshBase;

// Callers subtract in 64 bits, so the difference of two extreme 32-bit values cannot overflow and
// flip its sign.
int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// std::less gives a consistent order even for pointers into unrelated arrays, which the built-in <
// does not promise and a sort needs.
template <typename T>
int ComparePointers(const T* a, const T* b)
{
    return std::less<const T*>()(a, b) ? -1 : (std::less<const T*>()(b, a) ? 1 : 0);
}

}  // namespace

// Kinds outside the table answer false, so a bad kind is treated as single-textured.
bool KindUsesSecondTexture(int32_t kind) { return kind >= 0 && kind < kMaterialKindCount && kSecondTexture[kind]; }

bool KindIsDepthSorted(int32_t kind) { return kind >= 0 && kind < kMaterialKindCount && kDepthSorted[kind]; }

void YMaterialDesc::Init()
{
    // Kind 3, set below, neither uses a second texture nor is depth-sorted, so a description left
    // at its defaults is matched by its first texture alone and goes to the material chains.
    std::memset(vectors, 0, sizeof vectors);
    std::memset(textureName, 0, sizeof textureName);
    std::memset(textureName2, 0, sizeof textureName2);
    texture = 0;
    texture2 = 0;
    param30 = 1.0f;
    param32 = 0;
    param33 = 0;
    secondScale = 30.0f;
    sortKey = 0;
    param36 = 0;
    kind = 3;
}

// ---- Materials ---------------------------------------------------------------------

int YRend::FindOrAddMaterial(const YMaterialDesc& desc)
{
    // A material is identified by texture and kind, plus the second texture for kinds that use
    // one. Two kind 3 descriptions that differ only in texture2 share an index, while two of kind
    // 5 do not. The other fields are not compared, so the first description's values stay in
    // force.
    const bool second = KindUsesSecondTexture(desc.kind);
    for (int i = 0; i < m_materials.Count(); ++i) {
        const YMaterialDesc& d = m_materials[i].desc;
        if (d.texture == desc.texture && d.kind == desc.kind && (!second || d.texture2 == desc.texture2))
            return i;
    }
    const int index = m_materials.Add();
    YRendMaterial& m = m_materials[index];
    m.desc = desc;
    // -1 marks an empty chain, since 0 is a valid index.
    m.firstItem = -1;
    m.firstBatch = -1;
    m.passBits = 0;
    return index;
}

void YRend::ListMaterialForPass(int material, int pass)
{
    if (material < 0 || material >= m_materials.Count() || pass < 0 || pass > 1)
        return;
    YRendMaterial& m = m_materials[material];
    // The bit for the pass keeps a material from being listed twice, however many items are
    // chained to it.
    if (m.passBits & (1 << pass))
        return;
    // The list holds the element's address, not its index, so a listed material must not move in
    // memory until the lists are cleared.
    m_passLists[pass][m_passLists[pass].Add()] = &m;
    m.passBits |= 1 << pass;
}

int YRend::AddSortEntry(int bucket, int32_t ref, float depth)
{
    if (bucket < 0 || bucket > 3)
        return 0;
    YSortEntry& e = m_buckets[bucket][m_buckets[bucket].Add()];
    // The reference also tells what it names: negative for a sprite, from 0 for a draw item, from
    // kSortMeshBase for a mesh batch.
    e.ref = ref;
    e.depth = depth;
    return 1;
}

// ---- Queueing ------------------------------------------------------------------------

void YRend::QueueTriangles(int remapCount, const int32_t* remap, int count, const YRangeRecord* ranges,
                           const YPrimGroup* groups, const uint16_t* indices, const float* positions, const float* uv0,
                           const float* uv1, const YRendArrays* arrays, int matrix, uint32_t flags, float opacity)
{
    if (count < 1 || !ranges)
        return;
    const int pass = (flags & kPass0Flag) ? 0 : 1;
    // An id at or above the bound falls back to entry 0. With the remap {8, 9, 12}, id 2 gives
    // material 12 and id 5 gives 8. With a count of 0 the bound is 1, so id 4 becomes material 0
    // directly.
    const int bound = remapCount > 1 ? remapCount : 1;
    // One matrix serves all the ranges, so they share one depth; the reference then settles their
    // order where material and groups agree.
    const float depth = matrix >= 0 && matrix < m_matrices.Count() ? m_matrices[matrix].m[11] : 0.0f;
    const uint32_t color = PackColor(m_materialColor[0], m_materialColor[1], m_materialColor[2], m_materialColor[3]);
    for (int p = 0; p < count; ++p) {
        const YRangeRecord& range = ranges[p];
        int material = range.materialId < bound ? range.materialId : 0;
        if (remapCount > 0 && remap)
            material = remap[material];
        if (material < 0 || material >= m_materials.Count()) {
            Refuse("primitive of an unknown material");
            continue;
        }
        // A full pool ends the whole call, whereas an unknown material skips just its own range.
        if (m_items.Count() >= kMaxDrawItems) {
            Refuse("draw item beyond the sortable count");
            return;
        }
        const int index = m_items.Add();
        YDrawItem& item = m_items[index];
        item.matrix = matrix;
        // The range is stored as given and the pointers are not moved, so its start offsets count
        // from the beginning of the shared arrays, unlike in the mesh group path.
        item.range = range;
        item.groups = groups;
        item.indices = indices;
        item.positions = positions;
        item.uv0 = uv0;
        item.uv1 = uv1;
        item.uv2 = arrays ? arrays->uv2 : nullptr;
        item.colors = arrays ? arrays->colors : nullptr;
        item.material = material;
        item.color = color;
        item.flags = flags;
        item.opacity = opacity;

        YRendMaterial& m = m_materials[material];
        const int kind = m.desc.kind;
        // Any opacity other than 1 moves the item from the material chain to a sort bucket, since
        // blending depends on the drawing order.
        const bool sorted = KindIsDepthSorted(kind) || opacity != 1.0f;
        if (sorted || kind == kKindChainAndBucket)
            AddSortEntry((kind == kKindBeam ? 1 : 0) + 2 * pass, index, depth);
        if (!sorted) {
            // Items are pushed at the head, so walking a chain meets the newest first.
            item.next = m.firstItem;
            m.firstItem = index;
            ListMaterialForPass(material, pass);
        }
        if (kind == kKindFlagged)
            m_kind22Queued = 1;
    }
}

void YRend::QueueTrianglesRemapped(int remapCount, const int32_t* remap, int count, const YRangeRecord* ranges,
                                   const YPrimGroup* groups, const uint16_t* indices, const float* positions,
                                   const float* uv0, const float* uv1, const void* colors, int matrix, uint32_t flags,
                                   float opacity)
{
    // A local is enough here because QueueTriangles copies the members out of it and keeps no
    // pointer to the structure.
    YRendArrays arrays;
    arrays.colors = colors;
    QueueTriangles(remapCount, remap, count, ranges, groups, indices, positions, uv0, uv1, &arrays, matrix, flags,
                   opacity);
}

void YRend::QueueDrawItem(const float size[2], const float source[4], float factor, const void* imageObject,
                          uint32_t nodeFlags, int16_t nodeMatrix)
{
    if (m_items.Count() >= kMaxDrawItems) {
        Refuse("draw item beyond the sortable count");
        return;
    }
    const int index = m_items.Add();
    YDrawItem& item = m_items[index];
    // This mark tells an image from a geometry item. No material is assigned, so the item is not
    // chained anywhere and can be reached only through its sort entry.
    item.image = true;
    item.imageSize[0] = size[0];
    item.imageSize[1] = size[1];
    for (int i = 0; i < 4; ++i)
        item.imageSource[i] = source[i];
    item.imageFactor = factor;
    item.imageObject = imageObject;
    item.flags = nodeFlags;
    item.matrix = nodeMatrix;
    const float depth = nodeMatrix >= 0 && nodeMatrix < m_matrices.Count() ? m_matrices[nodeMatrix].m[11] : 0.0f;
    // Images go to bucket 2, the pass 1 bucket without beams, whatever pass nodeFlags name.
    AddSortEntry(2, index, depth);
}

int YRend::QueueSprite(int material, const float color[4], int mode, float size, const float p[3], const float q[3],
                       float value0, float value1, float value2)
{
    int key = 0;
    // A linear search is enough for the small fixed table of keys; the same material in another
    // mode is a separate key.
    while (key < m_spriteKeyCount && (m_spriteKeys[key].material != material || m_spriteKeys[key].mode != mode))
        ++key;
    if (key == m_spriteKeyCount) {
        // Only a new key can be refused. Sprites for existing keys are still accepted when the
        // table is full, and a refusal happens before a record is added.
        if (m_spriteKeyCount >= kMaxSpriteKeys) {
            Refuse("sprite beyond the frame's sprite keys");
            return 0;
        }
        m_spriteKeys[key] = YSpriteKey{material, mode, -1};
        ++m_spriteKeyCount;
    }
    const int index = m_sprites.Add();
    YSpriteRecord& s = m_sprites[index];
    s.key = key;
    for (int i = 0; i < 4; ++i)
        s.color[i] = color[i];
    for (int i = 0; i < 3; ++i) {
        s.p[i] = p[i];
        s.q[i] = q[i];
    }
    s.size = size;
    s.values[0] = value0;
    s.values[1] = value1;
    s.values[2] = value2;
    // Newest first: a key's sprites are drawn in the reverse order of queueing.
    s.next = m_spriteKeys[key].first;
    m_spriteKeys[key].first = index;
    return 1;
}

void YRend::FlushSprites()
{
    // Only modes 3, 8, 5 and 6 are depth-sorted; the sprites of other modes stay reachable through
    // their key's chain alone. A second call before ClearQueues would enter the same sprites
    // again.
    for (int k = 0; k < m_spriteKeyCount; ++k) {
        const YSpriteKey& key = m_spriteKeys[k];
        int bucket;
        if (key.mode == 3 || key.mode == 8)
            bucket = 2;
        else if (key.mode == 5 || key.mode == 6)
            bucket = 3;
        else
            continue;
        // The complement makes the reference negative even for sprite 0: sprite 0 becomes -1 and
        // sprite 4 becomes -5, and ~ref gives the index back.
        for (int s = key.first; s >= 0; s = m_sprites[s].next)
            AddSortEntry(bucket, ~s, m_sprites[s].p[2]);
    }
}

void YRend::ClearQueues()
{
    // The materials outlive the view, so their chains must be emptied before the lists that lead
    // to them are cleared. Going through the lists avoids touching materials that were not used.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < m_passLists[pass].Count(); ++i) {
            YRendMaterial* m = m_passLists[pass][i];
            m->firstItem = -1;
            m->firstBatch = -1;
            m->passBits = 0;
        }
    for (auto& bucket : m_buckets)
        bucket.Clear();
    m_passLists[0].Clear();
    m_passLists[1].Clear();
    m_items.Clear();
    m_batches.Clear();
    m_arrayDraws.Clear();
    m_sprites.Clear();
    m_matrices.Clear();

    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The first slot added after clearing is index 0, and BeginPassA and BeginPassB select it
    // expecting the identity.
    std::memcpy(m_matrices[m_matrices.Add()].m, kIdentity, sizeof kIdentity);
    // Without this, SelectMatrix would take a reused slot number for the matrix already loaded and
    // skip the new contents.
    m_loadedMatrix = -1;

    m_kind22Queued = 0;
    m_spriteKeyCount = 0;

    // The fog ends off, and at least one change reaches the back end.
    SetRenderStateCached(kStateFog, 1);
    SetRenderStateCached(kStateFog, 0);
}

// ---- Sorting ---------------------------------------------------------------------------

int YRend::CompareDrawItems(const YRendMaterial& a, const YRendMaterial& b)
{
    // Texture comes first so that materials sharing one end up next to each other and it need not
    // be bound again between them.
    if (a.desc.texture != b.desc.texture)
        return Sign(static_cast<int64_t>(a.desc.texture) - b.desc.texture);
    if (a.desc.kind != b.desc.kind)
        return Sign(static_cast<int64_t>(a.desc.kind) - b.desc.kind);
    // The kinds are equal by this point, so asking about one of them covers both.
    if (KindUsesSecondTexture(a.desc.kind) && a.desc.texture2 != b.desc.texture2)
        return Sign(static_cast<int64_t>(a.desc.texture2) - b.desc.texture2);
    return Sign(static_cast<int64_t>(a.desc.sortKey) - b.desc.sortKey);
}

void YRend::SortDrawLists()
{
    std::vector<YRendMaterial*>& list = m_listScratch;
    for (int pass = 0; pass < 2; ++pass) {
        YRendPool<YRendMaterial*, 64>& pl = m_passLists[pass];
        // std::sort needs iterators, so the pool's pointers are copied to a vector and written
        // back in order. Only the material order changes; the chains inside each material stay as
        // they are.
        list.assign(static_cast<size_t>(pl.Count()), nullptr);
        for (int i = 0; i < pl.Count(); ++i)
            list[static_cast<size_t>(i)] = pl[i];
        std::sort(list.begin(), list.end(),
                  [](const YRendMaterial* a, const YRendMaterial* b) { return CompareDrawItems(*a, *b) < 0; });
        for (int i = 0; i < pl.Count(); ++i)
            pl[i] = list[static_cast<size_t>(i)];
    }
}

int YRend::CompareSortEntries(const YSortEntry& a, const YSortEntry& b) const
{
    // Ascending depth; a depth that is not a number sorts after every other.
    const bool nanA = std::isnan(a.depth), nanB = std::isnan(b.depth);
    // Every comparison with NaN is false, which would make it equal to all depths at once and
    // break the consistent ordering std::sort requires.
    if (nanA != nanB)
        return nanA ? 1 : -1;
    if (!nanA) {
        // Two equal infinities subtract to NaN, fail both tests below and are treated as the same
        // depth.
        const float d = a.depth - b.depth;
        if (d < 0.0f)
            return -1;
        if (d > 0.0f)
            return 1;
    }
    const bool batchA = a.ref >= kSortMeshBase, batchB = b.ref >= kSortMeshBase;
    const bool itemA = a.ref >= 0 && !batchA, itemB = b.ref >= 0 && !batchB;
    // Two records of the same type at equal depth are grouped by material, then by pointer, so
    // that similar draws follow each other. References of different types, or beyond their pool,
    // go straight to the final comparison.
    if (batchA && batchB && a.ref - kSortMeshBase < m_batches.Count() && b.ref - kSortMeshBase < m_batches.Count()) {
        const YMeshBatch& x = m_batches[a.ref - kSortMeshBase];
        const YMeshBatch& y = m_batches[b.ref - kSortMeshBase];
        if (x.material != y.material)
            return x.material < y.material ? -1 : 1;
        if (int c = ComparePointers(x.ranges, y.ranges))
            return c;
    } else if (itemA && itemB && a.ref < m_items.Count() && b.ref < m_items.Count()) {
        const YDrawItem& x = m_items[a.ref];
        const YDrawItem& y = m_items[b.ref];
        if (x.material != y.material)
            return x.material < y.material ? -1 : 1;
        // Items cut from the same primitive array stay together.
        if (int c = ComparePointers(x.groups, y.groups))
            return c;
    }
    // Sprites (negative) before draw items before mesh batches; the
    // reference also orders what is otherwise equal.
    return a.ref < b.ref ? -1 : (a.ref > b.ref ? 1 : 0);
}

int YRend::SortBucket(int pass, int second)
{
    // The numbering matches the one used when queueing: pass 1 with second set gives bucket 3, the
    // beams of that pass.
    const int b = (second ? 1 : 0) + 2 * (pass ? 1 : 0);
    YRendPool<YSortEntry, 1024>& bucket = m_buckets[b];
    // The result is left in m_sortScratch as pointers into the bucket and only the count is
    // returned. The caller has to use it before the next SortBucket call, which overwrites it, and
    // before the bucket changes.
    m_sortScratch.resize(static_cast<size_t>(bucket.Count()));
    for (int i = 0; i < bucket.Count(); ++i)
        m_sortScratch[static_cast<size_t>(i)] = &bucket[i];
    // std::sort does not keep equal elements in order, but the comparison ends on the reference,
    // so the result is the same on each run.
    std::sort(m_sortScratch.begin(), m_sortScratch.end(),
              [this](const YSortEntry* x, const YSortEntry* y) { return CompareSortEntries(*x, *y) < 0; });
    return bucket.Count();
}

int YRend::KindWithoutDamage(int kind)
{
    // Five of the kinds with a second texture are mapped to kinds that use one texture and are not
    // depth-sorted, so a record drawn this way needs only its first texture. Other kinds come back
    // unchanged, including 5, 6, 7, 23 and 24, which keep their second texture.
    switch (kind) {
    case 27:
        return 0;
    case 28:
        return 1;
    case 29:
        return 2;
    case 30:
        return 21;
    case 32:
        return 3;
    default:
        return kind;
    }
}
