// The material table, the queues' routing of primitives, sprites and image
// items, the sorting of pass lists and buckets, and the per-view reset.

#include <cmath>

#include <gtest/gtest.h>

#include "tests/render/RecordingRend.h"

namespace {

YMaterialDesc Desc(int texture, int kind, int texture2 = 0, int sortKey = 0)
{
    YMaterialDesc d;
    // Init() does not write param31, so it gets a value here first; without this line the field
    // would hold an indeterminate value when the description is copied.
    d.param31 = 0;
    d.Init();
    d.texture = texture;
    d.kind = kind;
    d.texture2 = texture2;
    d.sortKey = sortKey;
    return d;
}

// The id given here is not a table index but a position in the remap passed along with the range;
// only the remap turns it into a material of the table.
YRangeRecord Range(uint16_t material, uint16_t firstIndex = 0)
{
    YRangeRecord r;
    r.materialId = material;
    r.firstIndex = firstIndex;
    r.groupCount = 1;
    return r;
}

/// Queues one range of a material with a depth given through a pool matrix.
/// The range names its material through a remap, as the mesh code does.
void Queue(RecordingRend& rend, int material, float opacity, uint32_t flags = 0, float depth = 0.0f,
           const YPrimGroup* groups = nullptr)
{
    const int m = rend.AllocMatrixSlot();
    // Element 11 is the z part of the matrix's translation, which the queue takes as the depth for
    // sorting. The pool hands out a read-only pointer, so writing it needs the cast.
    const_cast<float*>(rend.PoolMatrix(m))[11] = depth;
    const int32_t remap[1] = {material};
    YRangeRecord r = Range(0);
    rend.QueueTriangles(1, remap, 1, &r, groups, nullptr, nullptr, nullptr, nullptr, nullptr, m, flags, opacity);
}

}  // namespace

TEST(YMaterialTest, DescriptionDefaults)
{
    YMaterialDesc d;
    // Filling every byte first makes a field that Init() skips visible: it keeps the pattern
    // instead of a default. param31 shows this, as four bytes of 0x5A read back as 0x5A5A5A5A.
    std::memset(&d, 0x5A, sizeof d);
    d.Init();
    EXPECT_EQ(d.vectors[3][2], 0.0f);
    EXPECT_EQ(d.textureName[0], 0);
    EXPECT_EQ(d.textureName2[31], 0);
    EXPECT_EQ(d.texture, 0);
    EXPECT_EQ(d.param30, 1.0f);
    EXPECT_EQ(d.param31, 0x5A5A5A5A);  // left as it was
    EXPECT_EQ(d.secondScale, 30.0f);
    EXPECT_EQ(d.sortKey, 0);
    EXPECT_EQ(d.kind, 3);
}

TEST(YMaterialTest, MatchByTextureKindAndSecondTextureWhereItMatters)
{
    TestHost host;
    RecordingRend rend(&host);
    // A new description gets the next free index and a match returns the index of the earlier
    // entry, so the results 0, 0, 1, 2, 1 also show that no duplicate was added.
    EXPECT_EQ(rend.FindOrAddMaterial(Desc(7, 3, 1)), 0);
    EXPECT_EQ(rend.FindOrAddMaterial(Desc(7, 3, 2)), 0);  // kind 3 ignores the second texture
    EXPECT_EQ(rend.FindOrAddMaterial(Desc(7, 5, 1)), 1);
    EXPECT_EQ(rend.FindOrAddMaterial(Desc(7, 5, 2)), 2);  // kind 5 tells them apart
    EXPECT_EQ(rend.FindOrAddMaterial(Desc(7, 5, 1)), 1);
    YMaterialDesc other = Desc(7, 3, 1, 99);
    other.vectors[0][0] = 0.5f;
    EXPECT_EQ(rend.FindOrAddMaterial(other), 0);  // colours and sort key take no part
    EXPECT_EQ(rend.Material(0).desc.sortKey, 0);  // the first one's values stay
    EXPECT_EQ(rend.Material(2).firstItem, -1);
    EXPECT_EQ(rend.MaterialCount(), 3);

    const int second[] = {5, 6, 7, 23, 24, 27, 28, 29, 30, 32};
    const int sorted[] = {4, 10, 15, 16, 17, 18, 19, 20, 25, 26, 34};
    int secondCount = 0, sortedCount = 0;
    // The loop runs one step past both ends of the kinds, so values out of range are tried too.
    // Since each listed kind must return true, totals of 10 and 11 leave no room for an unlisted
    // one.
    for (int k = -1; k <= kMaterialKindCount; ++k) {
        secondCount += KindUsesSecondTexture(k);
        sortedCount += KindIsDepthSorted(k);
    }
    EXPECT_EQ(secondCount, 10);
    EXPECT_EQ(sortedCount, 11);
    for (int k : second)
        EXPECT_TRUE(KindUsesSecondTexture(k)) << k;
    for (int k : sorted)
        EXPECT_TRUE(KindIsDepthSorted(k)) << k;

    rend.StopDevice();
    EXPECT_EQ(rend.MaterialCount(), 0);  // the table lives while the renderer is started
}

TEST(YRenderQueueTest, PrimitivesGoToChainsOrBuckets)
{
    TestHost host;
    RecordingRend rend(&host);
    const int opaque = rend.FindOrAddMaterial(Desc(1, 3));
    const int beam = rend.FindOrAddMaterial(Desc(2, kKindBeam));
    const int both = rend.FindOrAddMaterial(Desc(3, kKindChainAndBucket));
    const int flagged = rend.FindOrAddMaterial(Desc(4, kKindFlagged));
    rend.ClearQueues();

    Queue(rend, opaque, 1.0f, YRend::kPass0Flag, 5.0f);    // item 0: chain, pass 0
    // An opacity below 1 is enough to send a kind that is otherwise chained into a bucket. The
    // bucket number works out as 2 * pass, plus 1 for the beam kind: item 1 in pass 0 gives 0,
    // item 3 in pass 1 gives 2 and item 2 in pass 1 gives 3.
    Queue(rend, opaque, 0.999f, YRend::kPass0Flag, 6.0f);  // item 1: bucket 0
    Queue(rend, beam, 1.0f, 0, 7.0f);                      // item 2: bucket 1 + 2
    Queue(rend, both, 1.0f, 0, 8.0f);                      // item 3: bucket 2 and chain, pass 1
    Queue(rend, opaque, 1.0f, YRend::kPass0Flag, 9.0f);    // item 4: chain again
    EXPECT_EQ(rend.Kind22Queued(), 0);
    Queue(rend, flagged, 1.0f, 0, 1.0f);  // item 5: chain, pass 1

    EXPECT_EQ(rend.Kind22Queued(), 1);
    ASSERT_EQ(rend.Bucket(0).Count(), 1);
    EXPECT_EQ(rend.Bucket(0)[0].ref, 1);
    EXPECT_EQ(rend.Bucket(0)[0].depth, 6.0f);
    ASSERT_EQ(rend.Bucket(3).Count(), 1);
    EXPECT_EQ(rend.Bucket(3)[0].ref, 2);
    ASSERT_EQ(rend.Bucket(2).Count(), 1);
    EXPECT_EQ(rend.Bucket(2)[0].ref, 3);
    EXPECT_EQ(rend.Bucket(1).Count(), 0);

    // Newest first along the chain; a material appears once per pass list.
    EXPECT_EQ(rend.Material(opaque).firstItem, 4);
    // The opaque chain runs 4, 0, -1. Item 1 has the same material but is absent, because it went
    // to a bucket instead; -1 marks the end of a chain and an empty one too.
    EXPECT_EQ(rend.DrawItems()[4].next, 0);
    EXPECT_EQ(rend.DrawItems()[0].next, -1);
    EXPECT_EQ(rend.Material(both).firstItem, 3);
    EXPECT_EQ(rend.Material(beam).firstItem, -1);
    ASSERT_EQ(rend.PassListCount(0), 1);
    EXPECT_EQ(rend.PassListEntry(0, 0), &rend.Material(opaque));
    ASSERT_EQ(rend.PassListCount(1), 2);
    EXPECT_EQ(rend.PassListEntry(1, 0), &rend.Material(both));
    EXPECT_EQ(rend.PassListEntry(1, 1), &rend.Material(flagged));
    EXPECT_EQ(rend.Material(opaque).passBits, 1);
    EXPECT_EQ(rend.DrawItems()[0].color, 0xFFFFFFFFu);  // the material colour, packed
}

TEST(YRenderQueueTest, MaterialIdsBeyondTheBoundBecomeZero)
{
    TestHost host;
    RecordingRend rend(&host);
    for (int t = 0; t < 4; ++t)
        rend.FindOrAddMaterial(Desc(t, 3));
    rend.ClearQueues();
    // The bound is the remap's length, not the size of the table. With two entries, id 1 gives
    // remap[1] = 2, while 2 and 40 both fall back to id 0 and give remap[0] = 3.
    const int32_t remap[2] = {3, 2};
    const YRangeRecord ranges[3] = {Range(1), Range(2), Range(40)};
    rend.QueueTriangles(2, remap, 3, ranges, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1.0f);
    EXPECT_EQ(rend.DrawItems()[0].material, 2);
    EXPECT_EQ(rend.DrawItems()[1].material, 3);  // id 2 >= 2 -> 0 -> remap[0]
    EXPECT_EQ(rend.DrawItems()[2].material, 3);

    const YRangeRecord single[2] = {Range(0), Range(1)};
    rend.QueueTriangles(0, nullptr, 2, single, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1.0f);
    EXPECT_EQ(rend.DrawItems()[4].material, 0);  // without a remap the bound is 1

    const YRendArrays arrays{reinterpret_cast<const float*>(&host), &rend};
    rend.QueueTriangles(0, nullptr, 1, single, nullptr, nullptr, nullptr, nullptr, nullptr, &arrays, 0, 0, 1.0f);
    EXPECT_EQ(rend.DrawItems()[5].uv2, arrays.uv2);
    EXPECT_EQ(rend.DrawItems()[5].colors, arrays.colors);
    // This variant takes the colour array directly instead of a pair of arrays, so the item has
    // colours but a null uv2.
    rend.QueueTrianglesRemapped(0, nullptr, 1, single, nullptr, nullptr, nullptr, nullptr, nullptr, &host, 0, 0, 1.0f);
    EXPECT_EQ(rend.DrawItems()[6].uv2, nullptr);
    EXPECT_EQ(rend.DrawItems()[6].colors, &host);

    // A remap that names no material of the table is refused, not followed.
    const int32_t bad[1] = {57};
    // Material 57 is past the four in the table. The count stays at 3 + 2 + 1 + 1 = 7, so the
    // refused range leaves no item behind.
    rend.QueueTriangles(1, bad, 1, single, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1.0f);
    EXPECT_EQ(rend.DrawItems().Count(), 7);
}

TEST(YRenderQueueTest, PassListsSortByTextureKindSecondTextureAndKey)
{
    TestHost host;
    RecordingRend rend(&host);
    // Material 3 has sort key 7 and still has to precede material 5 with key 1, which shows that
    // kind outranks the key.
    const YMaterialDesc descs[] = {
        Desc(9, 3), Desc(2, 5, 8), Desc(2, 5, 1), Desc(2, 3, 0, 7), Desc(1, 3), Desc(2, 6, 4, 1),
    };
    for (const YMaterialDesc& d : descs)
        rend.FindOrAddMaterial(d);
    rend.ClearQueues();
    for (int m = 0; m < 6; ++m)
        Queue(rend, m, 1.0f);
    rend.SortDrawLists();
    // Texture 1; texture 2 kinds 3, 5 (second texture 1 then 8), 6; texture 9.
    const int expected[] = {4, 3, 2, 1, 5, 0};
    ASSERT_EQ(rend.PassListCount(1), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rend.PassListEntry(1, i), &rend.Material(expected[i])) << i;
}

TEST(YRenderQueueTest, BucketsSortBackToFrontOrderThenByKind)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.FindOrAddMaterial(Desc(1, 4));
    rend.FindOrAddMaterial(Desc(2, 4));
    rend.ClearQueues();
    // Both groups live in one array so that their addresses have a defined order: among the items
    // of material 0 at depth 5, the one with groups[0] has to come before the one with groups[1].
    const YPrimGroup groups[2];
    Queue(rend, 1, 1.0f, 0, 5.0f, &groups[0]);  // item 0
    Queue(rend, 0, 1.0f, 0, 5.0f, &groups[1]);  // item 1
    Queue(rend, 0, 1.0f, 0, 5.0f, &groups[0]);  // item 2
    Queue(rend, 0, 1.0f, 0, -3.0f);             // item 3
    // Two mesh batches at the same depth, material 1 then 0.
    for (int m : {1, 0}) {
        const int b = rend.MeshBatches().Add();
        rend.MeshBatches()[b].material = m;
        rend.AddSortEntry(2, kSortMeshBase + b, 5.0f);
    }
    const float color[4] = {1, 1, 1, 1}, p[3] = {0, 0, 5.0f}, q[3] = {};
    rend.QueueSprite(0, color, 3, 1.0f, p, q, 0, 0, 0);
    rend.FlushSprites();
    // NaN compares false with every number, which could upset an ordinary ordering by depth; the
    // entry is expected at the very end.
    const float nan = std::nanf("");
    rend.AddSortEntry(2, 3, nan);

    ASSERT_EQ(rend.SortBucket(1, 0), 8);
    // Entries of equal depth go by what they are: the sprite, stored as ~index and so negative,
    // then primitives, then mesh batches from kSortMeshBase up. Primitives then go by material and
    // group, so items 2 and 1 of material 0 precede item 0 of material 1. The batches go by
    // material as well, so batch 1 comes first.
    const int32_t expected[] = {3, ~0, 2, 1, 0, kSortMeshBase + 1, kSortMeshBase + 0, 3};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rend.SortedEntry(i)->ref, expected[i]) << i;
    // Ref 3 stands at both ends of the result; the depth tells that the first is the item at -3
    // and not the NaN entry.
    EXPECT_EQ(rend.SortedEntry(0)->depth, -3.0f);
}

TEST(YRenderQueueTest, SpritesByKeyNewestFirstAndModesToBuckets)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.ClearQueues();
    const float color[4] = {1, 0.5f, 0.25f, 1};
    const float q[3] = {};
    for (int mode = 0; mode <= 8; ++mode) {
        const float p[3] = {float(mode), 0, 10.0f + mode};
        rend.QueueSprite(4, color, mode, 2.0f, p, q, 1, 2, 3);
    }
    const float p2[3] = {0, 0, 30.0f};
    rend.QueueSprite(4, color, 5, 2.0f, p2, q, 0, 0, 0);  // sprite 9, same key as sprite 5
    // Ten sprites share nine keys, as material and mode together form the key.
    EXPECT_EQ(rend.SpriteKeyCount(), 9);
    EXPECT_EQ(rend.SpriteKey(5).first, 9);
    EXPECT_EQ(rend.Sprites()[9].next, 5);
    EXPECT_EQ(rend.Sprites()[5].values[2], 3.0f);

    rend.FlushSprites();
    auto refs = [&](int bucket) {
        std::vector<int32_t> out;
        for (int i = 0; i < rend.Bucket(bucket).Count(); ++i)
            out.push_back(rend.Bucket(bucket)[i].ref);
        return out;
    };
    // The keys are walked in the order they were made and each chain from its newest sprite, so
    // bucket 3 gets 9 and 5, then 6 from the next key.
    EXPECT_EQ(refs(2), (std::vector<int32_t>{~3, ~8}));
    EXPECT_EQ(refs(3), (std::vector<int32_t>{~9, ~5, ~6}));
    EXPECT_EQ(rend.Bucket(3)[0].depth, 30.0f);
    EXPECT_EQ(refs(0).size() + refs(1).size(), 0u);  // modes 0, 1, 2, 4, 7 never enter a bucket
}

TEST(YRenderQueueTest, SpriteKeysAreLimitedPerFrame)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.ClearQueues();
    const float c[4] = {}, p[3] = {}, q[3] = {};
    for (int m = 0; m < kMaxSpriteKeys; ++m)
        ASSERT_EQ(rend.QueueSprite(m, c, 0, 1, p, q, 0, 0, 0), 1);
    EXPECT_EQ(rend.QueueSprite(kMaxSpriteKeys, c, 0, 1, p, q, 0, 0, 0), 0);
    EXPECT_EQ(rend.QueueSprite(3, c, 0, 1, p, q, 0, 0, 0), 1);  // an existing key still takes sprites
    // The refused sprite left no record: the count is one for each key plus the last sprite, which
    // joined an existing one.
    EXPECT_EQ(rend.Sprites().Count(), kMaxSpriteKeys + 1);
}

TEST(YRenderQueueTest, ImageItemsGoToTheSecondPassBucket)
{
    TestHost host;
    RecordingRend rend(&host);
    rend.ClearQueues();
    rend.SetModelMatrix(YMatrix34{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 12.0f}}, 0);
    // The slot holds the model matrix set above, and the item's depth of 12 comes from the z
    // translation in that slot.
    const int16_t slot = int16_t(rend.StoreCurrentMatrix());
    const float size[2] = {3, 4}, source[4] = {0, 0, 1, 1};
    rend.QueueDrawItem(size, source, 0.5f, &host, 0x400000u, slot);
    ASSERT_EQ(rend.Bucket(2).Count(), 1);
    EXPECT_EQ(rend.Bucket(2)[0].depth, 12.0f);
    const YDrawItem& item = rend.DrawItems()[rend.Bucket(2)[0].ref];
    EXPECT_TRUE(item.image);
    EXPECT_EQ(item.range.firstIndex, 0);
    EXPECT_EQ(item.imageSize[1], 4.0f);
    EXPECT_EQ(item.imageFactor, 0.5f);
    EXPECT_EQ(item.imageObject, &host);
    EXPECT_EQ(item.flags, 0x400000u);
    EXPECT_EQ(item.matrix, slot);
}

TEST(YRenderQueueTest, ClearQueuesEmptiesAndEndsWithFogOff)
{
    TestHost host;
    RecordingRend rend(&host);
    const int m = rend.FindOrAddMaterial(Desc(1, 22));
    rend.ClearQueues();
    // On a fresh renderer the switch to on and the switch to off both count as changes, so both
    // reach the trace.
    EXPECT_EQ(rend.Trace(), (std::vector<std::string>{"SetRenderState 6 1", "SetRenderState 6 0"}));
    Queue(rend, m, 1.0f);
    const float c[4] = {}, p[3] = {}, q[3] = {};
    rend.QueueSprite(m, c, 3, 1, p, q, 0, 0, 0);
    rend.FlushSprites();
    rend.SelectMatrix(0);
    // With fog already on, setting it on again is filtered out, which leaves a single call in the
    // trace of the next clear.
    rend.SetRenderState(kStateFog, 1);
    rend.Forget();

    rend.ClearQueues();
    EXPECT_EQ(rend.Trace(), (std::vector<std::string>{"SetRenderState 6 0"}));
    EXPECT_EQ(rend.Material(m).firstItem, -1);
    EXPECT_EQ(rend.Material(m).passBits, 0);
    EXPECT_EQ(rend.PassListCount(1), 0);
    EXPECT_EQ(rend.DrawItems().Count(), 0);
    EXPECT_EQ(rend.Sprites().Count(), 0);
    EXPECT_EQ(rend.SpriteKeyCount(), 0);
    EXPECT_EQ(rend.Bucket(2).Count(), 0);
    EXPECT_EQ(rend.MatrixCount(), 1);
    EXPECT_EQ(rend.LoadedMatrix(), -1);
    EXPECT_EQ(rend.Kind22Queued(), 0);
    EXPECT_GT(rend.DrawItems().PageCount(), 0);  // pages are kept
}
