// The sky box, the cloud ring and the cloud layers.

#include <cmath>

#include <gtest/gtest.h>

#include "platform/PlatRand.h"
#include "tests/render/RecordingRend.h"

namespace {

const float kS = YRend::SkyBoxHalfSize(900.0f);

struct SkyFixture {
    // The renderer is built from the host's address, so host is declared first: it is then
    // constructed before the renderer and destroyed after it.
    TestHost host;
    RecordingRend rend{&host};
    YRendView view;

    SkyFixture()
    {
        view.camera.SetIdentity();
        host.env.skyTexture = 3;  // face frames 300 + n
        // Layers are off in this fixture, so that tests of the box see the faces alone; the layer
        // tests turn them on again.
        host.env.cloudLayerCount = 0.0f;
    }
};

void ExpectXyz(const YRendVertex& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
    EXPECT_NEAR(v.z, z, 1e-3f);
}

}  // namespace

TEST(YRendSkyTest, BoxHalfSizeByViewDistance)
{
    EXPECT_NEAR(YRend::SkyBoxHalfSize(3000.0f), 2217.025f, 1e-3f);
    EXPECT_NEAR(YRend::SkyBoxHalfSize(1500.0f), 2117.025f, 1e-3f);
    EXPECT_NEAR(YRend::SkyBoxHalfSize(900.0f), 2117.025f, 1e-3f);
}

TEST(YRendSkyTest, FogOverrideDrawsNothing)
{
    SkyFixture f;
    f.host.clock = 5.0f;
    f.rend.SetFogOverride(0.5f);
    f.rend.DrawEnvironment(&f.view, 0);
    EXPECT_TRUE(f.rend.calls.empty());
    // The clock stood at 5, so 0 shows that the call returned before it recorded the time.
    EXPECT_EQ(f.rend.LastEnvironmentTime(), 0.0f);
}

TEST(YRendSkyTest, FiveFacesAroundTheCamera)
{
    SkyFixture f;
    // The last three numbers are the position. It is far from 0, so if it were not removed it
    // would show in elements 12 to 14 of the loaded matrix.
    f.view.camera = YMatrix34{{0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 200, 300}};
    f.rend.SetRenderState(kStateBlend, 1);
    f.rend.DrawEnvironment(&f.view, 1);
    ASSERT_EQ(f.rend.loadedMatrices.size(), 1u);
    // The camera's rotation inverted (world to camera), without its position.
    const std::vector<float> rotationOnly = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(f.rend.loadedMatrices[0], rotationOnly);
    EXPECT_EQ(f.rend.LoadedMatrix(), -1);

    ASSERT_EQ(f.rend.prims.size(), 5u);
    const int frames[5] = {304, 303, 301, 300, 302};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f.rend.prims[i].texture, frames[i]) << i;
        EXPECT_EQ(f.rend.prims[i].vertices.size(), 4u);
        EXPECT_EQ(f.rend.prims[i].vertices[0].color, 0xFFFFFFFFu);
    }
    const float s = kS;
    const RecPrimitive& top = f.rend.prims[0];
    ExpectXyz(top.vertices[0], -s, s, s);
    ExpectXyz(top.vertices[1], s, s, s);
    ExpectXyz(top.vertices[2], s, -s, s);
    ExpectXyz(top.vertices[3], -s, -s, s);
    EXPECT_EQ(top.vertices[1].v, 1.0f);
    const RecPrimitive& face3 = f.rend.prims[3];
    ExpectXyz(face3.vertices[0], s, s, 0);  // SKY_POS 0.5: half a cube from the horizon up
    EXPECT_EQ(face3.vertices[0].u, 0.0f);
    EXPECT_EQ(face3.vertices[0].v, 1.0f);
    ExpectXyz(face3.vertices[2], s, -s, s);

    EXPECT_EQ(f.rend.RenderState(kStateDepthTest), 1);
    EXPECT_EQ(f.rend.RenderState(kStateBlend), 0);
    EXPECT_EQ(f.rend.RenderState(kStateCull), 0);
    EXPECT_EQ(f.rend.TexEnv(), 1);
    EXPECT_EQ(f.rend.StagesInUse(), 1);
}

TEST(YRendSkyTest, LowerBorderAndCulledFaces)
{
    // The lower border of the walls lies at (2 * skyPos - 1) * kS: -kS for 0, kS for 1, and 0 for
    // the 0.5 of the test above.
    for (float pos : {0.0f, 1.0f}) {
        SkyFixture f;
        f.host.env.skyPos = pos;
        f.rend.DrawEnvironment(&f.view, 0);
        ExpectXyz(f.rend.prims[2].vertices[2], kS, -kS, pos == 0.0f ? -kS : kS);
    }

    SkyFixture f;
    // The plane rejects points with z above 0. The top face has all its corners at kS and goes,
    // while the walls begin at z = 0, on the plane itself, and stay, which leaves four.
    f.view.planes[0][2] = -1.0f;  // every corner above the horizon lies behind it
    f.rend.DrawEnvironment(&f.view, 0);
    ASSERT_EQ(f.rend.prims.size(), 4u);
    for (const RecCall& c : f.rend.Calls("BindTexture"))
        EXPECT_NE(c.args[0], 304.0);
    EXPECT_EQ(f.rend.RenderState(kStateDepthTest), 0);

    SkyFixture none;
    none.host.env.hasSkyNode = true;
    none.rend.DrawEnvironment(&none.view, 0);
    EXPECT_TRUE(none.rend.prims.empty());
}

TEST(YRendSkyTest, CloudsAreMadeOnceFromTheGenerator)
{
    SkyFixture f;
    f.host.env.sky = 0.0f;
    f.host.env.cloudKindCount = 3;
    for (int k = 0; k < 3; ++k) {
        f.host.env.cloudKinds[k].texture = 10 + k;
        f.host.env.cloudKinds[k].widthFactor = 0.5f;
    }
    f.host.seed = 1234;
    f.rend.DrawEnvironment(&f.view, 0);
    ASSERT_EQ(f.rend.CloudCount(), 10);
    // Ten clouds over three kinds leave a remainder of one, which goes to the first kind: 4, 3, 3.
    const int kinds[10] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2};
    uint32_t seed = 1234;
    for (int i = 0; i < 10; ++i) {
        const YCloud& c = f.rend.Cloud(i);
        EXPECT_EQ(c.kind, kinds[i]) << i;
        EXPECT_FLOAT_EQ(c.radius, kS - 50 - 5 * i);
        // The generator is replayed from the same seed. The five draws have to keep this order, as
        // each feeds a different property; swapping two would compare a cloud with the wrong
        // numbers.
        const int r1 = plat::RandStep(seed), r2 = plat::RandStep(seed), r3 = plat::RandStep(seed);
        const int r4 = plat::RandStep(seed), r5 = plat::RandStep(seed);
        EXPECT_EQ(c.mirrored, r1 & 0x10);
        // The random part spans 0 to 0.5, so heights run from 750 to 1250 and widths from 1500 to
        // 2500.
        EXPECT_FLOAT_EQ(c.heightFactor, 1000.0f * (0.75f + (r2 & 0xFF) / 510.0f));
        EXPECT_FLOAT_EQ(c.widthFactor, 2000.0f * (0.75f + (r3 & 0xFF) / 510.0f));
        EXPECT_FLOAT_EQ(c.heightFraction, (r4 & 0xFF) / 255.0f);
        EXPECT_NEAR(c.angle, (r5 & 0x1FF) * 2 * 3.14159265f / 511.0f, 1e-5f);
    }
    // Two values per cloud per frame follow the ten making ones.
    for (int i = 0; i < 20; ++i)
        plat::RandStep(seed);
    // Equal seeds show that the renderer drew 10 * 5 + 10 * 2 = 70 values, no more and no fewer.
    EXPECT_EQ(f.host.seed, seed);

    // Each cloud stands on its circle, facing the centre, hanging from its top.
    ASSERT_EQ(f.rend.prims.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const YCloud& c = f.rend.Cloud(i);
        const RecPrimitive& p = f.rend.prims[i];
        EXPECT_EQ(p.texture, (10 + kinds[i]) * 100);
        const float top = (0.2f + 0.3f * c.heightFraction) * kS;
        ExpectXyz(p.vertices[0], c.radius * std::cos(c.angle), c.radius * std::sin(c.angle), top);
        const float w = 0.5f * c.widthFactor * 0.5f, h = c.heightFactor * 0.5f;
        const float dx = p.vertices[1].x - p.vertices[0].x, dy = p.vertices[1].y - p.vertices[0].y;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), w, 0.05f);
        // A dot product of 0 puts the top edge at right angles to the radius, so the cloud faces
        // the centre. The products can reach about a million, hence the wide tolerance.
        EXPECT_NEAR(dx * p.vertices[0].x + dy * p.vertices[0].y, 0.0f, 1.0f);
        EXPECT_NEAR(p.vertices[2].z, top - h, 1e-2f);
        EXPECT_EQ(p.vertices[0].u, c.mirrored ? 1.0f : 0.0f);
    }

    // A later frame moves the same clouds.
    const float angle = f.rend.Cloud(0).angle;
    f.host.clock = 0.05f;
    f.rend.DrawEnvironment(&f.view, 0);
    EXPECT_EQ(f.rend.CloudCount(), 10);
    EXPECT_NE(f.rend.Cloud(0).angle, angle);
}

TEST(YRendSkyTest, LayersScrollByTheCappedTimeStep)
{
    SkyFixture f;
    f.host.env.sky = 0.0f;
    f.host.env.cloudLayerCount = 1.0f;
    f.host.env.layers[0].texture = 4;
    f.view.position[0] = 1000.0f;
    f.host.clock = 1.0f;
    f.rend.DrawEnvironment(&f.view, 0);
    f.host.clock = 1.5f;
    f.rend.DrawEnvironment(&f.view, 0);
    EXPECT_NEAR(f.rend.LayerOffset(0)[0], 0.005f, 1e-6f);
    EXPECT_NEAR(f.rend.LayerOffset(0)[1], 0.005f, 1e-6f);
    EXPECT_EQ(f.rend.LastEnvironmentTime(), 1.5f);
    f.rend.DrawEnvironment(&f.view, 0);  // the same clock: a time step of 0
    EXPECT_NEAR(f.rend.LayerOffset(0)[0], 0.005f, 1e-6f);

    // The ring of layer A: centre, inner and outer radius.
    const RecPrimitive& ring = f.rend.prims.back();
    EXPECT_EQ(ring.type, kPrimTriangleList);
    // Eight sectors of three triangles: one from the centre to the inner radius and two from there
    // to the outer one, so 8 * 3 * 3 = 72 vertices.
    EXPECT_EQ(ring.announced, 72);
    ASSERT_EQ(ring.vertices.size(), 72u);
    EXPECT_EQ(ring.texture, 400);
    const float z = 0.275f * (kS - 50), r0 = 0.2f * kS, r1 = 0.8f * kS;
    ExpectXyz(ring.vertices[0], 0, 0, z);
    // The camera's x of 1000 adds 2 / 1.275, about 1.569, to the scroll of 0.005; its y is 0, so v
    // holds the scroll alone.
    EXPECT_NEAR(ring.vertices[0].u, 2 / 1.275f * 1000 * 0.001f + 0.005f, 1e-5f);
    EXPECT_NEAR(ring.vertices[0].v, 0.005f, 1e-6f);
    ExpectXyz(ring.vertices[1], r0, 0, z);
    ExpectXyz(ring.vertices[2], 0.7f * r0, 0.7f * r0, z);
    ExpectXyz(ring.vertices[5], r1, 0, z);
    EXPECT_EQ(ring.vertices[5].color, 0x00FFFFFFu);
    EXPECT_EQ(ring.vertices[4].color, 0xFFFFFFFFu);
    EXPECT_NEAR(ring.vertices[5].u - ring.vertices[0].u, 0.8f * 3.5f, 1e-4f);
    EXPECT_EQ(f.rend.BlendMode(), 3);
}

TEST(YRendSkyTest, DiscsAndTheLayerCount)
{
    SkyFixture f;
    f.host.env.sky = 0.0f;
    // A layer is drawn while its index is below the count, so 1.5 gives indices 0 and 1.
    f.host.env.cloudLayerCount = 1.5f;  // layers A and B
    // Without an inner radius each sector is one triangle, 8 * 3 = 24 vertices, which fades from
    // the centre to the edge.
    f.host.env.layers[0].dist0 = 0.0f;
    f.host.env.layers[0].color[3] = 0.5f;
    f.rend.DrawEnvironment(&f.view, 0);
    ASSERT_EQ(f.rend.prims.size(), 2u);
    const RecPrimitive& disc = f.rend.prims[0];
    EXPECT_EQ(disc.announced, 24);
    ASSERT_EQ(disc.vertices.size(), 24u);
    // 0.5 * 255 = 127.5 rounds up to 128, which is 0x80.
    EXPECT_EQ(disc.vertices[0].color, 0x80FFFFFFu);
    EXPECT_EQ(disc.vertices[1].color, 0x00FFFFFFu);
    ExpectXyz(disc.vertices[23], 0.8f * kS, 0, 0.275f * (kS - 50));
    EXPECT_EQ(f.rend.prims[1].announced, 72);

    SkyFixture g;
    g.host.env.sky = 0.0f;
    g.host.env.cloudLayerCount = 3.0f;
    // Leaving out layer 1 does not end the drawing: layers 0 and 2 make up the two primitives.
    g.host.env.layers[1].dist1 = 0.005f;  // too small: not drawn
    g.rend.DrawEnvironment(&g.view, 0);
    EXPECT_EQ(g.rend.prims.size(), 2u);
}
