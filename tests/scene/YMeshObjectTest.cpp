#include "scene/mesh/YMeshObject.h"

#include "scene/YMemoryStream.h"
#include "scene/mesh/YMeshFormat.h"
#include "tests/scene/SceneTestKit.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

// A flat quad in the xy plane facing +z, one material.
MeshSource Quad(const YMaterialDesc& material, bool withUV = true)
{
    MeshSource m;
    m.positions = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
    m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    if (withUV)
        m.uv = {0, 0, 1, 0, 1, 1, 0, 1};
    MeshSource::Group g;
    g.prims.push_back({meshfile::kTriangleList, {0, 1, 2, 0, 2, 3}});
    m.groups.push_back(g);
    m.materialCount = 1;
    m.materials.push_back(material);
    return m;
}

struct MeshTest : SceneTest {
    std::unique_ptr<YMeshObject> Load(const MeshSource& m)
    {
        bytes = BuildMeshRecord(m);
        YMemoryStream s(bytes.data(), bytes.size());
        auto mesh = std::make_unique<YMeshObject>(&host);
        if (!mesh->LoadChunk(s, bytes.size()))
            return nullptr;
        return mesh;
    }
    std::vector<uint8_t> bytes;
};

YMaterialDesc WithSecond(const char* first, const char* second, int32_t kind)
{
    YMaterialDesc d = MakeMaterial(first, kind);
    std::snprintf(d.textureName2, sizeof d.textureName2, "%s", second);
    return d;
}

}  // namespace

TEST_F(MeshTest, SecondTextureKinds)
{
    const struct {
        YMaterialDesc desc;
        int32_t units;
        int32_t kind;
        const char* second;
        bool secondUV;
    } cases[] = {
        {WithSecond("asphalt", "", 5), 2, 5, "micro3", true},       {WithSecond("asphalt", "", 5), 1, 3, "", false},
        {WithSecond("", "detail", 6), 2, 3, "detail", false},       {WithSecond("asphalt", "", 7), 2, 3, "", false},
        {WithSecond("asphalt", "detail", 6), 2, 6, "detail", true}, {MakeMaterial("asphalt", 3), 2, 3, "", false},
    };
    for (const auto& c : cases) {
        host.settings.textureUnits = c.units;
        auto m = Load(Quad(c.desc));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->materials[0].kind, c.kind) << c.desc.kind << " " << c.units;
        EXPECT_STREQ(m->materials[0].textureName2, c.second);
        EXPECT_EQ((m->flags & meshfile::kUV2InUse) != 0, c.secondUV);
        EXPECT_EQ(!m->uv2.empty(), c.secondUV);
    }
    EXPECT_EQ(host.scratchVertices, 4u);
}

TEST_F(MeshTest, SecondCoordinatesByMode)
{
    // Scaled first coordinates.
    YMaterialDesc scaled = WithSecond("asphalt", "detail", 6);
    scaled.sortKey = meshfile::kSecondUVScaled;
    scaled.secondScale = 4.0f;
    auto m = Load(Quad(scaled));
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->uv2[2], 4.0f);
    EXPECT_FLOAT_EQ(m->uv2[5], 4.0f);
    // Planar: light along x, normal +z: U = L x N = (0, -1, 0), W = z x U = (1, 0, 0).
    host.lightDir[0] = 2;
    host.lightDir[1] = 0;
    host.lightDir[2] = 0;
    host.settings.autoMicroScale = 0.5f;
    m = Load(Quad(WithSecond("asphalt", "detail", 6)));
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->uv2[2 * 2], 0.5f * -2.0f);     // vertex 2 (2, 2, 0): U . p = -2
    EXPECT_FLOAT_EQ(m->uv2[2 * 2 + 1], 0.5f * 2.0f);  // W . p = 2
    // Without normals the copied coordinates stay.
    MeshSource bare = Quad(WithSecond("asphalt", "detail", 6));
    bare.normals.clear();
    m = Load(bare);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->uv2, m->uv);
    // No first coordinates: no second ones, whatever the materials.
    m = Load(Quad(WithSecond("asphalt", "", 5), false));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->uv2.empty());
    EXPECT_EQ(m->materials[0].kind, 5);
}

TEST_F(MeshTest, OldSubtreeFormatIsRefusedWithItsMessage)
{
    MeshSource q = Quad(MakeMaterial("asphalt"));
    q.extraFlags = meshfile::kOldSubtree;
    EXPECT_EQ(Load(q), nullptr);
    EXPECT_EQ(host.messages, 1);
}

TEST_F(MeshTest, CloneIsEmptyAndTheCollisionBlockRoundTrips)
{
    MeshSource q = Quad(MakeMaterial("asphalt"));
    q.collision = true;
    q.groups[0].terrain = 6;
    auto m = Load(q);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->faceCount, 2u);
    EXPECT_EQ(m->faceFlags[1], 6);
    EXPECT_FLOAT_EQ(m->faceNormals[2], 1.0f);  // counter-clockwise from above: +z
    EXPECT_EQ(m->TreeDepth(), 2);
    std::unique_ptr<YObject> c(m->Clone());
    auto* copy = static_cast<YMeshObject*>(c.get());
    EXPECT_TRUE(copy->IsA(4));
    EXPECT_EQ(copy->vertexCount, 0u);
    EXPECT_TRUE(copy->BoxEmpty());
    EXPECT_EQ(copy->arrayHandle, -1);
}
