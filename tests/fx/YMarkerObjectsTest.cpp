/*
 * Builds small object files in memory, reads them through the scene fixture and checks the nodes
 * and visuals that come out. VolumeChunk packs the class data of a volume, OneVisual wraps class
 * data in a file with a single node, and Read turns the bytes into a node tree, or null when a
 * class refuses its data. The fixture registers the fx classes with its own volume list, so a
 * volume placed in the world becomes the head of that list and leaves it when its node is freed.
 */
#include "fx/YMarkerObjects.h"

#include <cmath>

#include "fx/YFxClasses.h"
#include "scene/YByteIO.h"
#include "tests/scene/SceneTestKit.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

std::vector<uint8_t> VolumeChunk(float x, float y, float z, float margin)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    for (float f : {x, y, z, margin})
        w.F32(f);
    return out;
}

// Init comes before the two assignments so that it cannot undo them. Kind 6 and frequency 3 are
// the values by which a test recognises the block later.
std::vector<uint8_t> OneVisual(uint32_t classId, std::vector<uint8_t> data, bool animation = false)
{
    ObjectFileWriter w;
    ObjectVisual v;
    v.classId = classId;
    v.classData = std::move(data);
    if (animation) {
        v.hasAnimation = true;
        v.animation.Init();
        v.animation.kind = 6;
        v.animation.frequency = 3;
    }
    ObjectNode n;
    n.name = "marker";
    n.visual = w.AddVisual(v);
    w.AddNode(n);
    return w.Build();
}

struct MarkerTest : SceneTest {
    MarkerTest() { RegisterFxClasses(host.classes, &volumes); }
    YVolumeList volumes;
};

}  // namespace

TEST_F(MarkerTest, VolumeWithANegativeSizeMovesItsOrigin)
{
    YSceneNode* n = Read(OneVisual(kClassVolumeNode, VolumeChunk(4, -6, 2, 1)));
    ASSERT_NE(n, nullptr);
    auto* v = static_cast<YVolumeNode*>(n->visual);
    // The cast above is unchecked; this assertion stops the test before v is used as a volume.
    ASSERT_TRUE(v->IsA(32));
    YMatrix34 place;
    place.SetIdentity();
    place.m[9] = 10;
    place.m[10] = 20;
    n->local = place;
    // The placement must be in local by now, because the volume takes its world box from it here.
    // With x from 10, y from 20 and size (4, -6, 2) the box is x 10..14, y 14..20, z 0..2.
    n->AddToWorld(nullptr, nullptr, false);
    EXPECT_EQ(volumes.head, v);
    EXPECT_FLOAT_EQ(v->extent[1], 6);
    EXPECT_FLOAT_EQ(v->centre[1], 17);  // covers y 14..20
    // The factor is the distance outside the box divided by the margin, held at 1: x = 14.5 is 0.5
    // past the face with margin 1, so 0.5.
    const struct {
        float p[3];
        float factor;
    } cases[] = {
        {{12, 17, 1}, 0.0f},                          // inside
        {{14, 17, 1}, 0.0f},                          // on the face x = 14
        {{15, 17, 1}, 1.0f},                          // the margin's outer edge
        {{14.5f, 17, 1}, 0.5f}, {{12, 21, 1}, 1.0f},  // beyond y = 20 by the margin
        {{30, 30, 30}, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(v->ShelterFactor(c.p), c.factor, 1e-5f) << c.p[0] << "," << c.p[1];
    // The list loses the volume with it.
    YSceneNode* gone = owned.back();
    // Taken off owned first, so that the fixture keeps no pointer to the freed node.
    owned.pop_back();
    pool.Free(gone);
    EXPECT_EQ(volumes.head, nullptr);
}

TEST_F(MarkerTest, MarginZeroHasNoBorder)
{
    YSceneNode* n = Read(OneVisual(kClassVolumeNode, VolumeChunk(2, 2, 2, 0)));
    ASSERT_NE(n, nullptr);
    auto* v = static_cast<YVolumeNode*>(n->visual);
    v->Register(n->world);
    // The box ends at 2, so x = 2.1 is barely outside, yet it must give a full 1 with no division
    // by the zero margin.
    const float inside[3] = {1, 1, 1}, outside[3] = {2.1f, 1, 1};
    EXPECT_EQ(v->ShelterFactor(inside), 0.0f);
    EXPECT_EQ(v->ShelterFactor(outside), 1.0f);
}

TEST_F(MarkerTest, WordObjectsAndFailingClasses)
{
    std::vector<uint8_t> words(56, 0);
    // Words are little-endian, so setting the first byte alone makes word 0 equal 7.
    words[0] = 7;
    YSceneNode* n = Read(OneVisual(kClassDataMarker, words));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(static_cast<YDataMarker*>(n->visual)->words[0], 7u);
    EXPECT_FLOAT_EQ(n->visual->box.max[0], 10.0f);
    EXPECT_TRUE(n->IsMissionHelper());
    EXPECT_NE(Read(OneVisual(kClassFlickerEffect, std::vector<uint8_t>(60))), nullptr);
    // Empty class data is enough for the image panel, while the two classes after it make the
    // whole read fail.
    EXPECT_NE(Read(OneVisual(kClassImagePanel, {})), nullptr);
    EXPECT_EQ(Read(OneVisual(kClassParamObject, {})), nullptr);
    EXPECT_EQ(Read(OneVisual(kClassValueObject, {})), nullptr);
}

TEST_F(MarkerTest, EffectsTakeTheirRecordsAnimationBlock)
{
    YSceneNode* n = Read(OneVisual(kClassFlickerEffect, std::vector<uint8_t>(60), true));
    ASSERT_NE(n, nullptr);
    auto* e = static_cast<YFlickerEffect*>(n->visual);
    EXPECT_EQ(e->flicker.kind, 6);
    EXPECT_FLOAT_EQ(e->flicker.frequency, 3.0f);
    // Without the chunk: the defaults, partial multiplier 0 is 1.
    YSceneNode* plain = Read(OneVisual(kClassFlickerEffect, std::vector<uint8_t>(60)));
    auto* d = static_cast<YFlickerEffect*>(plain->visual);
    EXPECT_EQ(d->flicker.kind, 0);
    EXPECT_FLOAT_EQ(d->flicker.gain, 1.0f);
    EXPECT_FLOAT_EQ(d->flicker.overtones[0].factor, 1.0f);
    EXPECT_GE(d->flicker.phase, 0.0f);
    EXPECT_LE(d->flicker.phase, 1.0f);
}

TEST_F(MarkerTest, BoxesAndClones)
{
    const float half[3] = {2, 2, 2}, colour[3] = {1.0f, 0.7f, 0.7f};
    // Set before the box is built, since the constructor picks the byte order: entry 0 then holds
    // the blue 0.7, not the red 1.0.
    host.settings.colorBytesRGB = 0;
    YNamedBoxNode box(&host, half, 0, colour);
    EXPECT_FLOAT_EQ(box.color[0], 0.7f);  // blue first
    EXPECT_FLOAT_EQ(box.box.min[2], -2.0f);
    YMatrix34 m;
    m.SetIdentity();
    m.m[9] = 3;
    box.SetName("missing_thing", m);
    YObject* copy = box.Clone();
    auto* named = static_cast<YNamedBoxNode*>(copy);
    EXPECT_STREQ(named->name, "missing_thing");
    EXPECT_FLOAT_EQ(named->matrix.m[9], 3.0f);
    EXPECT_FLOAT_EQ(named->half[0], 2.0f);
    EXPECT_TRUE(copy->IsA(16));
    delete copy;
    YParamObject p(&host);
    EXPECT_FLOAT_EQ(p.values[3], 2.0f);
    EXPECT_TRUE(p.BoxEmpty());
    YGlobalLight sun(&host);
    EXPECT_TRUE(sun.IsA(39));
    EXPECT_TRUE(sun.IsA(10));
}

TEST_F(MarkerTest, SharedVolumesBecomeOnePerInstance)
{
    ObjectFileWriter w;
    ObjectVisual v;
    v.classId = kClassVolumeNode;
    v.classData = VolumeChunk(1, 1, 1, 0);
    const uint32_t vol = w.AddVisual(v);
    ObjectNode root;
    root.name = "shelters";
    root.visual = vol;
    w.AddNode(root);
    // The copy keeps the visual index, so both nodes refer to one volume; parent 0 is the index of
    // the root.
    ObjectNode child = root;
    child.name = "second";
    child.parent = 0;
    w.AddNode(child);
    YSceneNode* n = Read(w.Build());
    ASSERT_NE(n, nullptr);
    YObject* shared = n->visual;
    EXPECT_EQ(shared->refCount, 2);
    // A volume stores its own world centre and extent, so two nodes sharing one would overwrite
    // each other's placement.
    n->MakeVisualsUnique();
    EXPECT_NE(n->visual, n->firstChild->visual);
    EXPECT_EQ(n->visual->refCount, 1);
    EXPECT_EQ(n->firstChild->visual->refCount, 1);
    EXPECT_TRUE(n->visual->IsA(32));
    EXPECT_FLOAT_EQ(static_cast<YVolumeNode*>(n->visual)->size[0], 1.0f);
}

TEST_F(MarkerTest, AVolumeWithANonFiniteSizeOrMarginIsRefused)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const float cases[][4] = {{nan, 2, 2, 1}, {2, inf, 2, 1}, {2, 2, -inf, 1}, {2, 2, 2, nan}, {2, 2, 2, inf}};
    for (const auto& c : cases) {
        EXPECT_EQ(Read(OneVisual(kClassVolumeNode, VolumeChunk(c[0], c[1], c[2], c[3]))), nullptr)
            << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
        // A refused volume must not stay behind in the list.
        EXPECT_EQ(volumes.head, nullptr);
    }
}
