// Shadow receiving of meshes: hand-made triangles clipped into a shadow
// volume x, y in -5..5 (s, t), z from 5 down to -5 (depth 0..1).
#include <array>
#include <cstring>
#include <numeric>

#include <gtest/gtest.h>

#include "scene/YFaceList.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/YShadowBuffers.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/vehicles/CollisionShapes.h"

namespace {

using Tri = std::array<std::array<float, 3>, 3>;

YMeshObject* Triangles(YSceneHost* host, const std::vector<Tri>& tris, uint8_t flags)
{
    auto* m = new YMeshObject(host);
    for (const Tri& t : tris) {
        const uint16_t base = static_cast<uint16_t>(m->positions.size() / 3);
        for (const auto& p : t)
            m->positions.insert(m->positions.end(), p.begin(), p.end());
        for (uint16_t i = 0; i < 3; ++i)
            m->faceVertices.push_back(static_cast<uint16_t>(base + i));
        m->faceNormals.insert(m->faceNormals.end(), {0.0f, 0.0f, 1.0f});
        m->faceFlags.push_back(flags);
    }
    physshapes::Finish(m);
    m->normals.assign(m->positions.size(), 0.0f);
    m->SetBoundsFromPoints(m->positions.data(), static_cast<int32_t>(m->vertexCount));
    return m;
}

struct MeshShadowsTest : ::testing::Test {
    MeshShadowsTest() : pool(&host, &registry)
    {
        host.Attach(pool);
        // s = x / 10 + 0.5, t = y / 10 + 0.5, depth = (5 - z) / 10.
        const float rows[3][4] = {{0.1f, 0, 0, 0.5f}, {0, 0.1f, 0, 0.5f}, {0, 0, -0.1f, 0.5f}};
        std::memcpy(q.rows, rows, sizeof rows);
        for (int r = 0; r < 3; ++r) {
            std::memcpy(q.axes[r].dir, rows[r], 12);
            q.axes[r].lower = -rows[r][3];
            q.axes[r].upper = 1.0f - rows[r][3];
        }
        q.direction[2] = -1.0f;
        q.buffers = &buffers;
        int c = 0;
        for (float z : {5.0f, -5.0f})
            for (float y : {-5.0f, 5.0f})
                for (float x : {-5.0f, 5.0f}) {
                    corners[c][0] = x;
                    corners[c][1] = y;
                    corners[c][2] = z;
                    ++c;
                }
    }
    ~MeshShadowsTest() override
    {
        for (YSceneNode* n : nodes)
            pool.Free(n);
    }
    YSceneNode* Show(YMeshObject* m)
    {
        YSceneNode* n = pool.Alloc(false);
        nodes.push_back(n);
        n->SetVisual(m);
        YMatrix34 id;
        id.SetIdentity();
        n->SetTransform(id);
        n->UpdateWorldMatrix(nullptr);
        return n;
    }
    bool Receive(const std::vector<Tri>& tris, uint8_t flags = 4)
    {
        YMeshObject* m = Triangles(&host, tris, flags);
        return m->QueryVolume(q, corners, Show(m));
    }
    const float* Uv(int v) const { return &buffers.uvs[size_t(v) * 2]; }
    float Alpha(int v) const { return buffers.colors[size_t(v) * 4 + 3]; }

    YPlainSceneHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YShadowBuffers buffers;
    YVolumeQuery q{};
    float corners[8][3];
    std::vector<YSceneNode*> nodes;
};

TEST_F(MeshShadowsTest, FacesInsideOutsideFacingAndFlagged)
{
    const Tri inside = {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}};
    const struct {
        const char* what;
        Tri tri;
        uint8_t flags;
        int vertices;
    } cases[] = {
        {"inside", inside, 4, 3},
        {"all s >= 1", {{{6, 0, 0}, {7, 0, 0}, {7, 1, 0}}}, 4, 0},
        {"facing along L", {{{-1, -1, 0}, {1, 1, 0}, {1, -1, 0}}}, 4, 0},
        {"cut into a quadrilateral", {{{-1, -1, 0}, {8, -1, 0}, {-1, 1, 0}}}, 4, 6},
        {"a corner on a side", {{{-1, -1, 0}, {5, -1, 0}, {-1, 1, 0}}}, 4, 3},
        {"flag 0x20", inside, 0x24, 0},
        {"flag 0x40", inside, 0x44, 0},
    };
    for (const auto& c : cases) {
        buffers.vertexCount = 0;
        EXPECT_TRUE(Receive({c.tri}, c.flags)) << c.what;
        EXPECT_EQ(buffers.vertexCount, c.vertices) << c.what;
        EXPECT_TRUE(buffers.touched.empty());
        for (uint32_t w : buffers.vertexBits)
            EXPECT_EQ(w, 0u) << c.what;
    }
    // The inside face keeps its texture coordinates; alpha is 1 - depth.
    buffers.vertexCount = 0;
    Receive({inside});
    EXPECT_FLOAT_EQ(Uv(0)[0], 0.4f);
    EXPECT_FLOAT_EQ(Uv(0)[1], 0.4f);
    EXPECT_FLOAT_EQ(Uv(2)[0], 0.6f);
    EXPECT_FLOAT_EQ(Uv(2)[1], 0.6f);
    EXPECT_FLOAT_EQ(Alpha(0), 0.5f);
    EXPECT_FLOAT_EQ(buffers.positions[2], 0.01f) << "lifted off the ground";
}

TEST_F(MeshShadowsTest, AlphaFallsWithDepth)
{
    const struct {
        float z;
        float alpha;
    } cases[] = {{4.0f, 0.9f}, {0.0f, 0.5f}, {-2.0f, 0.3f}, {-4.5f, 0.05f}};
    for (const auto& c : cases) {
        buffers.vertexCount = 0;
        Receive({{{{-1, -1, c.z}, {1, -1, c.z}, {1, 1, c.z}}}});
        ASSERT_EQ(buffers.vertexCount, 3);
        EXPECT_NEAR(Alpha(0), c.alpha, 1e-5f) << "z " << c.z;
    }
}

TEST_F(MeshShadowsTest, ATriangleCutByAllSixSidesStaysInsideTheVolume)
{
    // Larger than the volume on every side and tilted through its depth.
    buffers.vertexCount = 0;
    Receive({{{{-20, -20, -20}, {30, -10, 10}, {-10, 30, 12}}}});
    const int n = buffers.vertexCount;
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 21);
    EXPECT_EQ(n % 3, 0);
    for (int v = 0; v < n; ++v) {
        EXPECT_GE(Uv(v)[0], -1e-4f);
        EXPECT_LE(Uv(v)[0], 1.0f + 1e-4f);
        EXPECT_GE(Uv(v)[1], -1e-4f);
        EXPECT_LE(Uv(v)[1], 1.0f + 1e-4f);
        EXPECT_GE(Alpha(v), -1e-4f);
        EXPECT_LE(Alpha(v), 1.0f + 1e-4f);
    }
}

TEST_F(MeshShadowsTest, AFullBufferEndsTheQueryWithoutOverrunning)
{
    const Tri inside = {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}};
    // Two faces of three vertices each.
    const struct {
        int32_t start;
        int32_t limit;
        bool result;
        int32_t end;
    } cases[] = {
        {14950, YShadowBuffers::kMaxVertices, true, 14956},
        {14979, YShadowBuffers::kMaxVertices, false, 14982},  // the second face finds no room
        {14990, YShadowBuffers::kMaxVertices, false, 14990},  // no room for a face's worst case
        {100, 110, false, 100},                               // a caster's lower limit
    };
    for (const auto& c : cases) {
        buffers.vertexCount = c.start;
        buffers.limit = c.limit;
        EXPECT_EQ(Receive({inside, inside}), c.result) << "start " << c.start;
        EXPECT_EQ(buffers.vertexCount, c.end) << "start " << c.start;
        EXPECT_LE(buffers.vertexCount, c.limit);
    }
}

}  // namespace
