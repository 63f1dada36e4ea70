// The mesh queueing of the renderer: runs of groups, the two record forms
// and where their records go.

#include <gtest/gtest.h>

#include "tests/render/RecordingRend.h"

namespace {

YMaterialDesc Desc(int texture, int kind)
{
    YMaterialDesc d;
    d.param31 = 0;
    d.Init();
    // Texture and kind are set after Init, so that Init cannot overwrite them.
    d.texture = texture;
    d.kind = kind;
    return d;
}

/// Groups one after the other: group g has 2 primitives over 4 vertices.
std::vector<YMeshGroup> Groups(const std::vector<uint16_t>& materials)
{
    std::vector<YMeshGroup> out(materials.size());
    for (size_t g = 0; g < materials.size(); ++g) {
        out[g].material = materials[g];
        // Group 3, for example, starts at primitive 6, index 18 and vertex 12. Three indices to a
        // primitive make the step of 6.
        out[g].firstPrim = static_cast<uint32_t>(2 * g);
        out[g].primCount = 2;
        out[g].firstIndex = static_cast<uint32_t>(6 * g);
        out[g].baseVertex = static_cast<uint16_t>(4 * g);
        out[g].vertexCount = 4;
    }
    return out;
}

struct MeshQueueTest : ::testing::Test {
    // Declared before rend, which takes its address: members are built in this order.
    TestHost host;
    RecordingRend rend{&host};
    YPrimGroup prims[16] = {};
    uint16_t indices[96] = {};
};

}  // namespace

TEST_F(MeshQueueTest, ClientArrayItemsCoverTheirRun)
{
    const int32_t handles[2] = {rend.FindOrAddMaterial(Desc(1, 3)), rend.FindOrAddMaterial(Desc(2, 22))};
    const std::vector<YMeshGroup> groups = Groups({0, 0, 0, 1});
    YMeshNodeDraw node;
    node.matrix = 0;
    rend.QueueMeshGroups(handles, 2, nullptr, 4, groups.data(), prims, indices, nullptr, nullptr, nullptr, node,
                         nullptr);
    ASSERT_EQ(rend.DrawItems().Count(), 2);
    // Neighbouring groups of one material become one item: three groups give 3 * 2 = 6 primitives
    // and 3 * 4 = 12 vertices. The item points into the caller's arrays, which must stay alive
    // while it is used.
    const YDrawItem& run = rend.DrawItems()[0];
    EXPECT_EQ(run.range.groupCount, 6);
    EXPECT_EQ(run.range.vertexCount, 12);
    EXPECT_EQ(run.groups, prims);
    const YDrawItem& last = rend.DrawItems()[1];
    EXPECT_EQ(last.groups, prims + 6);
    EXPECT_EQ(last.indices, indices + 18);
    EXPECT_EQ(last.range.firstVertex, 12);
    EXPECT_EQ(last.material, handles[1]);
    EXPECT_EQ(rend.Kind22Queued(), 1);
}

TEST_F(MeshQueueTest, UnknownMaterialsAreRefused)
{
    const int32_t handles[2] = {rend.FindOrAddMaterial(Desc(1, 3)), 57};
    // Index 1 leads to 57, which is no known handle, and index 2 lies beyond the two handles
    // passed. Both are refused, and the valid group is still queued.
    const std::vector<YMeshGroup> groups = Groups({0, 1, 2});
    YMeshNodeDraw node;
    rend.QueueMeshGroups(handles, 2, nullptr, 3, groups.data(), prims, indices, nullptr, nullptr, nullptr, node,
                         nullptr);
    EXPECT_EQ(rend.DrawItems().Count(), 1);
    EXPECT_EQ(rend.RefusedCount(), 2);
}

TEST_F(MeshQueueTest, RendererArrayBatchesAndTheirSortReference)
{
    const int32_t handles[1] = {rend.FindOrAddMaterial(Desc(1, 3))};
    const std::vector<YMeshGroup> groups = Groups({0, 0});
    YMeshNodeDraw node;
    node.opacity = 0.5f;
    rend.QueueMeshGroupsArrays(7, 3, handles, 1, nullptr, 2, groups.data(), prims, node, nullptr);
    ASSERT_EQ(rend.MeshBatches().Count(), 1);
    const YMeshBatch& b = rend.MeshBatches()[0];
    EXPECT_EQ(b.geometry.vertexCount, 8);
    EXPECT_EQ(b.geometry.groupCount, 4);
    // The two array arguments are stored in reverse: the second, 3, comes first.
    EXPECT_EQ(b.arrays[0], 3);
    EXPECT_EQ(b.arrays[1], 7);
    EXPECT_EQ(b.primitives, prims);
    // Half opacity puts the batch in bucket 2, where batch 0 is referred to as kSortMeshBase.
    ASSERT_EQ(rend.Bucket(2).Count(), 1);
    EXPECT_EQ(rend.Bucket(2)[0].ref, kSortMeshBase);
    EXPECT_EQ(rend.Material(handles[0]).firstBatch, -1);  // translucent: no chain

    node.opacity = 1.0f;
    // An opaque node links its batch into the material's chain instead. It is batch 1, since the
    // first call's batch is still queued.
    rend.QueueMeshGroupsArrays(7, 3, handles, 1, nullptr, 2, groups.data(), prims, node, nullptr);
    EXPECT_EQ(rend.Material(handles[0]).firstBatch, 1);
}
