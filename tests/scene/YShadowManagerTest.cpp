// The shadow manager: sphere tables, caster records, the strength and image
// choice of a caster, the stream and the buffers' copy for two images.

#include "scene/YShadowManager.h"

#include <cmath>
#include <cstring>

#include "core/YConfig.h"
#include "scene/YNodeAttachment.h"
#include "scene/YSceneQueries.h"
#include "scene/YShadowScene.h"
#include "scene/YView.h"
#include "tests/scene/SceneTestKit.h"

namespace {

/// A host whose level receives every shadow volume as `appendCount`
/// vertices of alpha 1, and whose textures answer handle 100 + image.
class ShadowHost : public YPlainSceneHost, public YShadowScene {
public:
    void ShadowParams(float* d, float* v) override
    {
        *d = shadowDir;
        *v = shadowVal;
    }
    int RequestShadowTexture(const char*) override { return 5; }
    int ShadowFrameHandle(int, int image) override { return image == badImage ? 70000 : 100 + image; }
    int QueryShadowReceivers(const YVolumeQuery& q, const float[8][3], YSceneNode*) override
    {
        ++queries;
        last = q;
        YShadowBuffers* b = q.buffers;
        limitSeen = b->limit;
        for (int i = 0; i < appendCount && b->vertexCount < b->limit; ++i) {
            const int32_t v = b->vertexCount++;
            for (int k = 0; k < 3; ++k)
                b->positions[size_t(v) * 3 + k] = k == 0 ? 0.5f * float(i) : 0.0f;
            b->colors[size_t(v) * 4 + 3] = 1.0f;
        }
        return 1;
    }
    YConfig* Config() override { return useConfig ? &config : nullptr; }
    YSceneNode* ShadowLightNode() override { return lightNode; }
    YConfig config;
    bool useConfig = false;
    YSceneNode* lightNode = nullptr;
    float shadowDir = 0.0f;
    float shadowVal = 1.0f;
    int appendCount = 3;
    int queries = 0;
    int badImage = -1;
    int32_t limitSeen = 0;
    YVolumeQuery last{};
};

/// A caster header: base name, sphere level, symmetry kind, rectangle count.
std::vector<uint8_t> Header(const char* name, uint32_t level, uint32_t symmetry, uint32_t n)
{
    std::vector<uint8_t> h(48, 0);
    std::memcpy(h.data(), name, std::strlen(name));
    for (int i = 0; i < 4; ++i) {
        h[36 + i] = static_cast<uint8_t>(level >> (8 * i));
        h[40 + i] = static_cast<uint8_t>(symmetry >> (8 * i));
        h[44 + i] = static_cast<uint8_t>(n >> (8 * i));
    }
    return h;
}

struct ShadowManagerTest : ::testing::Test {
    ShadowManagerTest() : pool(&host, &registry), manager(&host), view(&host)
    {
        host.Attach(pool);
        manager.SetScene(&host);
        manager.BuildSphereTables();
        for (float& a : host.ambient)
            a = 0.0f;
    }
    ~ShadowManagerTest() override
    {
        for (YSceneNode* n : nodes)
            pool.Free(n);
    }
    /// A caster node at p with a level-k caster of one rectangle per image.
    YShadowCasterAttachment* Caster(const float p[3], uint32_t level = 1)
    {
        YSceneNode* n = pool.Alloc(false);
        nodes.push_back(n);
        YMatrix34 m;
        m.SetIdentity();
        m.m[9] = p[0];
        m.m[10] = p[1];
        m.m[11] = p[2];
        n->SetTransform(m);
        n->UpdateWorldMatrix(nullptr);
        auto* a = new YShadowCasterAttachment();
        const uint32_t images = static_cast<uint32_t>(manager.SpherePoints(int(level)).size());
        const std::vector<uint8_t> h = Header("car_sh", level, 0, images);
        std::memcpy(a->header, h.data(), 48);
        for (uint32_t i = 0; i < images; ++i)
            a->rects.insert(a->rects.end(), {-1.0f, -1.0f, 1.0f, 1.0f});
        n->AppendAttachment(a);
        n->flags |= YSceneNode::kShadowCaster;
        return a;
    }
    /// One view: the caster queued, its textures loaded, the shadows built.
    void RenderOne(YShadowCasterAttachment* a)
    {
        manager.BeginView();
        manager.QueueCaster(a->node ? a->node : nodes.back(), a);
        manager.LoadTextures();
        manager.Render(&view);
    }

    ShadowHost host;
    YNodeRegistry registry;
    YNodePool pool;
    YShadowManager manager;
    YView view;
    std::vector<YSceneNode*> nodes;
};

TEST_F(ShadowManagerTest, SphereLevelsAndTheirSymmetryMaps)
{
    EXPECT_EQ(manager.SpherePoints(0).size(), 12u);
    EXPECT_EQ(manager.SpherePoints(9).size(), 1002u);
    for (int k = 0; k < 10; ++k) {
        const auto& pts = manager.SpherePoints(k);
        const auto& map = manager.SymmetryMap(k, false);
        ASSERT_EQ(map.size(), pts.size());
        int32_t images = 0;
        for (const auto& e : map)
            images = std::max(images, e.image + 1);
        EXPECT_EQ(images, static_cast<int32_t>(pts.size() / 2)) << "level " << k;
        // Map B folds the x mirror as well: never more images.
        int32_t imagesB = 0;
        for (const auto& e : manager.SymmetryMap(k, true))
            imagesB = std::max(imagesB, e.image + 1);
        EXPECT_LE(imagesB, images);
        EXPECT_GT(manager.SpacingCosine(k), 0.0f);
        EXPECT_LT(manager.SpacingCosine(k), 1.0f);
    }
    // Points 0 and 11 of level 0 are the poles: one image, opposite mirrors.
    const auto& a = manager.SymmetryMap(0, false);
    EXPECT_EQ(a[0].image, a[11].image);
    EXPECT_EQ(a[0].mirror, 0);
    EXPECT_EQ(a[11].mirror, 1);
}

TEST_F(ShadowManagerTest, CasterRecordsAreSharedByHeader)
{
    const std::vector<uint8_t> h = Header("crate_sh", 1, 0, 1);
    const float rect[4] = {-1, -1, 1, 1};
    const int32_t s1 = manager.RegisterCaster(h.data(), rect, 1);
    const int32_t s2 = manager.RegisterCaster(h.data(), rect, 1);
    EXPECT_EQ(s1, s2);
    ASSERT_NE(manager.CasterAt(s1), nullptr);
    EXPECT_EQ(manager.CasterAt(s1)->refs, 2);
    const int32_t other = manager.RegisterCaster(Header("tower_sh", 1, 0, 1).data(), rect, 1);
    EXPECT_NE(other, s1);
    manager.ReleaseCaster(s1);
    EXPECT_NE(manager.CasterAt(s1), nullptr);
    manager.ReleaseCaster(s1);
    EXPECT_EQ(manager.CasterAt(s1), nullptr);
    // The freed slot is taken again first.
    EXPECT_EQ(manager.RegisterCaster(h.data(), rect, 1), s1);
}

TEST_F(ShadowManagerTest, AttachmentsHoldTheirRecordAcrossCopiesButNotAcrossAClear)
{
    auto* a = new YShadowCasterAttachment();
    const std::vector<uint8_t> h = Header("crate_sh", 1, 0, 1);
    std::memcpy(a->header, h.data(), 48);
    a->rects = {-1, -1, 1, 1};
    a->Register(&manager);
    YNodeAttachment* copy = a->CopyOne();
    ASSERT_NE(manager.CasterAt(a->casterSlot), nullptr);
    EXPECT_EQ(manager.CasterAt(a->casterSlot)->refs, 2);
    const int32_t slot = a->casterSlot;
    delete copy;
    EXPECT_EQ(manager.CasterAt(slot)->refs, 1);
    // After a clear the slot may hold another level's caster: releasing the
    // old attachment leaves it alone.
    manager.ClearCasters();
    const int32_t other = manager.RegisterCaster(Header("tower_sh", 1, 0, 1).data(), a->rects.data(), 1);
    EXPECT_EQ(other, slot);
    delete a;
    ASSERT_NE(manager.CasterAt(other), nullptr);
    EXPECT_EQ(manager.CasterAt(other)->refs, 1);
}

TEST_F(ShadowManagerTest, StrengthByDistanceAmbientAndOpacity)
{
    const struct {
        float distance;
        float ambient;  // every component
        float shadowVal;
        float opacity;
        float strength;  // -1: skipped
    } cases[] = {
        {10.0f, 0.0f, 1.0f, 1.0f, 1.0f},   {100.0f, 0.0f, 1.0f, 1.0f, 0.5f},   // half strength at 100 units
        {130.0f, 0.0f, 1.0f, 1.0f, -1.0f},                                     // beyond 125: skipped
        {10.0f, 1.0f, 0.0f, 1.0f, 0.0f},                                       // white ambient, SHADOW_VAL 0
        {10.0f, 1.0f, 1.0f, 1.0f, 1.0f},                                       // SHADOW_VAL 1: ambient does not count
        {10.0f, 0.5f, 1.0f, 1.0f, 1.0f},   {10.0f, 0.0f, 1.0f, 0.0f, 0.125f},  // opacity 0: one eighth
    };
    for (const auto& c : cases) {
        for (float& a : host.ambient)
            a = c.ambient;
        host.shadowVal = c.shadowVal;
        const float p[3] = {c.distance, 0.0f, 0.0f};
        YShadowCasterAttachment* a = Caster(p);
        nodes.back()->opacity = c.opacity;
        RenderOne(a);
        if (c.strength < 0.0f) {
            EXPECT_EQ(manager.Buffers().vertexCount, 0) << "distance " << c.distance;
            EXPECT_EQ(manager.StreamCount(), 0);
            continue;
        }
        EXPECT_NEAR(a->strength, c.strength, 1e-4f) << "distance " << c.distance << " ambient " << c.ambient;
        EXPECT_EQ(a->viewCounter, manager.ViewCounter());
    }
}

TEST_F(ShadowManagerTest, ShadowsOffProduceNothing)
{
    host.config.SetInt("shadow", "active", 0);
    host.useConfig = true;
    manager.ReadSettings();
    EXPECT_FALSE(manager.ShadowsOn());
    const float p[3] = {0, 0, 0};
    YShadowCasterAttachment* a = Caster(p);
    RenderOne(a);
    EXPECT_EQ(manager.Buffers().vertexCount, 0);
    EXPECT_EQ(host.queries, 0);
}

TEST_F(ShadowManagerTest, OneOrTwoImagesAndTheirCoverage)
{
    // The light straight down: dir = +z in the caster's frame, the sphere's
    // first point, one image (no neighbour within the spacing cosine).
    const float p[3] = {0, 0, 0};
    YShadowCasterAttachment* a = Caster(p);
    RenderOne(a);
    EXPECT_EQ(manager.StreamCount(), 2);
    EXPECT_EQ(manager.Buffers().vertexCount, 3);
    EXPECT_EQ(manager.Stream()[1], 3);
    EXPECT_EQ(host.limitSeen, YShadowBuffers::kMaxVertices);
    for (int v = 0; v < 3; ++v)
        EXPECT_FLOAT_EQ(manager.Buffers().colors[size_t(v) * 4 + 3], 1.0f);

    // A light between the pole and a ring point: two images whose overlay
    // covers the single-image strength.
    const auto& pts = manager.SpherePoints(1);
    size_t near = 1;
    for (size_t j = 1; j < pts.size(); ++j)
        if (pts[j][2] > pts[near][2])
            near = j;
    float mid[3];
    for (int k = 0; k < 3; ++k)
        mid[k] = 0.6f * pts[0][k] + 0.4f * pts[near][k];
    const float len = std::sqrt(mid[0] * mid[0] + mid[1] * mid[1] + mid[2] * mid[2]);
    // The light node's axis L with SHADOW_DIR 1 gives D = L; dir = -D.
    YSceneNode* light = pool.Alloc(false);
    nodes.push_back(light);
    YMatrix34 lm;
    lm.SetIdentity();
    for (int k = 0; k < 3; ++k)
        lm.m[6 + k] = -mid[k] / len;
    light->SetTransform(lm);
    light->UpdateWorldMatrix(nullptr);
    host.shadowDir = 1.0f;
    host.lightNode = light;
    for (float& c : host.ambient)
        c = 0.5f;
    host.shadowVal = 0.5f;  // a = 0.75
    YShadowCasterAttachment* b = Caster(p);
    RenderOne(b);
    ASSERT_EQ(manager.StreamCount(), 4) << "two images, four stream entries";
    EXPECT_EQ(manager.Buffers().vertexCount, 6) << "the receivers' vertices copied once more";
    EXPECT_EQ(host.limitSeen, (YShadowBuffers::kMaxVertices) / 2);
    const float w0 = manager.Buffers().colors[3];
    const float w1 = manager.Buffers().colors[3 * 4 + 3];
    EXPECT_GT(w0, 0.0f);
    EXPECT_GT(w1, 0.0f);
    EXPECT_NEAR(1.0f - (1.0f - w0) * (1.0f - w1), 0.75f, 1e-4f);
    EXPECT_NE(manager.Stream()[0], manager.Stream()[2]);
}

TEST_F(ShadowManagerTest, AnImageWhoseHandleDoesNotFitIsSkipped)
{
    const float p[3] = {0, 0, 0};
    YShadowCasterAttachment* a = Caster(p);
    host.badImage = manager.SymmetryMap(1, false)[0].image;
    RenderOne(a);
    EXPECT_EQ(manager.StreamCount(), 0);
    EXPECT_EQ(manager.Buffers().vertexCount, 0) << "its receivers' vertices are taken back";
}

TEST_F(ShadowManagerTest, ACasterWithoutItsImageRectangleIsSkipped)
{
    const float p[3] = {0, 0, 0};
    YShadowCasterAttachment* a = Caster(p);
    a->rects.resize(0);         // none: never queued
    a->rects = {-1, -1, 1, 1};  // one rectangle, the image index of the pole is 0
    std::vector<uint8_t> h = Header("one_sh", 1, 0, 1);
    std::memcpy(a->header, h.data(), 48);
    // A light from the side picks an image other than 0.
    YSceneNode* light = pool.Alloc(false);
    nodes.push_back(light);
    YMatrix34 lm;
    lm.SetIdentity();
    lm.m[6] = -1.0f;
    lm.m[8] = 0.0f;
    light->SetTransform(lm);
    light->UpdateWorldMatrix(nullptr);
    host.lightNode = light;
    host.shadowDir = 1.0f;
    RenderOne(a);
    EXPECT_EQ(host.queries, 0);
    EXPECT_EQ(manager.Buffers().vertexCount, 0);
}

}  // namespace
