// The light object: its chunk read from object files (parameter block and
// name list), the derived words and bounds, cloning, and its link into the
// light list when its node enters the world.
#include "fx/YLight.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/YByteIO.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "scene/YNodeAttachment.h"
#include "tests/scene/SceneTestKit.h"
#include "tools/mkdata/objects/DemoLights.h"
#include "tools/mkdata/objects/ObjectWriter.h"

namespace {

// The inputs for one light in a file. The defaults describe type 0 without names, so a test sets
// just the fields it is about.
struct Chunk {
    uint32_t flags = 0;
    float start = 1, range = 10;
    float angles[4] = {};
    std::vector<std::string> names;
    std::vector<uint32_t> offsets;  ///< empty: the names' own offsets
};

// Writes the 17 parameter words in file order, then the name list if there is one, and wraps both
// in an object file with a single node. The 99s stand where the loader puts derived values, so a
// 99 that survives shows a word the loader left alone.
std::vector<uint8_t> LightObject(const Chunk& c)
{
    std::vector<uint8_t> data;
    YByteWriter w(data);
    // The flag and the list go together: the flag is set exactly when the block further down is
    // written.
    w.U32(c.flags | (c.names.empty() && c.offsets.empty() ? 0u : YLightParams::kFlagNames));
    w.F32(c.start);
    w.F32(c.range);
    w.F32(99);  // derived: overwritten
    w.F32(c.angles[0]);
    w.F32(c.angles[1]);
    w.F32(99);
    w.F32(c.angles[2]);
    w.F32(c.angles[3]);
    w.F32(99);
    for (float f : {1.0f, 0.5f, 0.25f, 2.0f, 7.0f, 8.0f, 9.0f})
        w.F32(f);
    if (!c.names.empty() || !c.offsets.empty()) {
        std::string text;
        std::vector<uint32_t> offsets;
        for (const std::string& n : c.names) {
            // Taken before the name is added, so it points at the name's first byte: "a" and "b"
            // start at 0 and 2.
            offsets.push_back(static_cast<uint32_t>(text.size()));
            text += n;
            text += '\0';
        }
        // Offsets given by the test also set the count written below, which lets a test point a
        // name outside the text.
        if (!c.offsets.empty())
            offsets = c.offsets;
        w.U32(0);
        w.U32(static_cast<uint32_t>(offsets.size()));
        w.U32(static_cast<uint32_t>(text.size()));
        for (uint32_t o : offsets)
            w.U32(o);
        w.Bytes(text.data(), text.size());
    }
    ObjectFileWriter f;
    ObjectVisual v;
    v.classId = kClassLight;
    v.classData = data;
    ObjectNode n;
    n.name = "light";
    n.visual = f.AddVisual(v);
    f.AddNode(n);
    return f.Build();
}

class LightObjectTest : public SceneTest {
protected:
    // Null means that the file was refused or that its root carries no light. Otherwise the result
    // is the node's own visual and not a copy.
    YLight* Load(const Chunk& c)
    {
        YSceneNode* root = Read(LightObject(c));
        if (!root || !root->visual || root->visual->ClassId() != kClassLight)
            return nullptr;
        return static_cast<YLight*>(root->visual);
    }
};

TEST_F(LightObjectTest, LoadTurnsAnglesIntoCosinesAndFillsTheReciprocals)
{
    Chunk c;
    c.flags = 2;  // spot
    c.start = 2;
    c.range = 6;
    c.angles[0] = 0.0f;
    c.angles[1] = 1.0f;
    c.angles[2] = 0.5f;
    c.angles[3] = 0.5f;
    YLight* l = Load(c);
    ASSERT_NE(l, nullptr) << reader.Error();
    // 1 / (range - start) = 1 / (6 - 2).
    EXPECT_FLOAT_EQ(l->params.rangeScale, 0.25f);
    EXPECT_FLOAT_EQ(l->params.angleA[1], 1.0f - std::cos(1.0f));
    // The first angle 0 turns into 1 - cos(0) = 0, so the difference of the pair is 1 - cos(1),
    // about 0.46, and its reciprocal about 2.18.
    EXPECT_FLOAT_EQ(l->params.angleAScale, 1.0f / (1.0f - std::cos(1.0f)));
    // Two equal angles have no difference to divide by, so the scale becomes 0.
    EXPECT_FLOAT_EQ(l->params.angleBScale, 0.0f);  // equal angles
    EXPECT_FLOAT_EQ(l->params.intensity, 2.0f);
    // The seven floats after the angles are three of colour, the intensity and three extras, so 9
    // is the last extra.
    EXPECT_FLOAT_EQ(l->params.extra[2], 9.0f);
    // The cone opens along -z.
    EXPECT_NEAR(l->box.max[0], std::tan(1.0f) * 6.0f, 1e-4f);
    EXPECT_NEAR(l->box.max[1], std::tan(0.5f) * 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(l->box.min[2], -6.0f);
    EXPECT_FLOAT_EQ(l->box.max[2], 0.0f);
}

TEST_F(LightObjectTest, BoundsAndDerivedWordsByType)
{
    const struct {
        uint32_t type;
        float min[3], max[3];
        // Tells whether the angle words are turned into cosines. For type 3 they stay as they are
        // in the file, so word 5 remains 3 and is added to the box's far z.
        bool converted;
    } cases[] = {
        {0, {-5, -5, -5}, {5, 5, 5}, true},
        {1, {0, 0, 0}, {0, 0, 0}, true},
        {3, {-5, -5, -5}, {5, 5, 5 + 3}, false},  // word 5 is a length
    };
    for (const auto& k : cases) {
        Chunk c;
        c.flags = k.type;
        c.start = 5;
        c.range = 5;  // equal: word 3 is 0
        c.angles[1] = 3.0f;
        YLight* l = Load(c);
        ASSERT_NE(l, nullptr) << k.type;
        EXPECT_FLOAT_EQ(l->params.rangeScale, 0.0f) << k.type;
        EXPECT_FLOAT_EQ(l->params.angleA[1], k.converted ? 1.0f - std::cos(3.0f) : 3.0f) << k.type;
        // 1 - cos(3) is about 1.99, so the scale is about 0.50. Where nothing is converted, the 99
        // from the file must still be there.
        EXPECT_FLOAT_EQ(l->params.angleAScale, k.converted ? 1.0f / (1.0f - std::cos(3.0f)) : 99.0f) << k.type;
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(l->box.min[a], k.min[a]) << k.type << " " << a;
            EXPECT_FLOAT_EQ(l->box.max[a], k.max[a]) << k.type << " " << a;
        }
    }
}

TEST_F(LightObjectTest, NameListsAreChainedIntoAtMostTwoBuckets)
{
    Chunk one;
    one.names = {"alpha"};
    YLight* l = Load(one);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->buckets.size(), 1u);
    EXPECT_STREQ(l->Name(0), "alpha");

    Chunk five;
    five.names = {"a", "b", "c", "d", "e"};
    l = Load(five);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->buckets.size(), 2u);
    // "a" (97) and the others alternate by their hash's low bit; each
    // bucket lists its names from the last pushed down.
    EXPECT_EQ(l->buckets[1], 4);  // "e" is odd
    // A bucket holds the index of its first name and each link the index of the next. Bucket 1
    // runs 4, 2, 0 and ends at -1, because new names are pushed at the front.
    EXPECT_EQ(l->names[4].link, 2);
    EXPECT_EQ(l->names[2].link, 0);
    EXPECT_EQ(l->names[0].link, -1);
    EXPECT_EQ(l->buckets[0], 3);
    EXPECT_EQ(l->names[3].link, 1);
    // The chains change no index: Name(i) still gives the names in the order of the file.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(l->Name(static_cast<uint32_t>(i))), five.names[static_cast<size_t>(i)]);

    // The clone has its own copy.
    YLight* c = static_cast<YLight*>(l->Clone());
    EXPECT_EQ(c->names.size(), 5u);
    EXPECT_STREQ(c->Name(3), "d");
    EXPECT_FLOAT_EQ(c->params.color[1], 0.5f);
    // The clone hangs on no node, so the test frees it.
    delete c;
}

TEST_F(LightObjectTest, NameOffsetsOutsideTheTextFailTheFile)
{
    Chunk outside;
    outside.names = {"abc"};
    // Offset 4 is the first one past the end, the smallest value that has to be refused.
    outside.offsets = {4};  // the text has 4 bytes: 0..3
    EXPECT_EQ(Read(LightObject(outside)), nullptr);

    // Unterminated: the last name runs to the end of the text.
    std::vector<uint8_t> bytes = LightObject(Chunk{0, 1, 10, {}, {"ab"}, {}});
    // Find the text "ab\0" and replace its terminator.
    for (size_t i = 0; i + 2 < bytes.size(); ++i) {
        if (bytes[i] == 'a' && bytes[i + 1] == 'b' && bytes[i + 2] == 0) {
            // Overwriting the byte keeps every size and offset valid, so the lost terminator is
            // the one reason left for refusing the file.
            bytes[i + 2] = 'c';
            break;
        }
    }
    EXPECT_EQ(Read(bytes), nullptr);
}

TEST_F(LightObjectTest, EnteringTheWorldListsTheLight)
{
    YLevel level(&host);
    YLightManager lights(&host, &level);
    // Must be in place before AddToWorld, because that is when a light looks for the list to join.
    host.links.lights = &lights;
    YSceneNode* root = Read(BuildLampObject());
    ASSERT_NE(root, nullptr) << reader.Error();
    YSceneNode* top = root->FindByName("lamp_light");
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->visual && top->visual->IsA(kClassLight));
    EXPECT_TRUE(top->visual->IsA(kClassEffect));
    root->AddToWorld(nullptr, nullptr, false);
    // The bulb's light, then the light made for the lamp's beam.
    ASSERT_EQ(lights.LightCount(), 2);
    auto* link = static_cast<YLightLinkAttachment*>(top->FindAttachment(kAttachLightLink));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->lightIndex, 0);
    EXPECT_EQ(link->node, top);
    // Entering again finds the same link.
    root->AddToWorld(nullptr, nullptr, false);
    EXPECT_EQ(lights.LightCount(), 2);
    uint32_t words[17], stored[17];
    DemoLampWords(words);
    static_cast<YLight*>(top->visual)->params.ToWords(stored);
    // Words 1 and 13 are the start distance and the intensity. Neither is derived on load, so
    // their bits must match the source exactly.
    EXPECT_EQ(stored[1], words[1]);
    EXPECT_EQ(stored[13], words[13]);
    // Freeing the node takes the light out.
    for (YSceneNode*& n : owned)
        if (n == root) {
            // n refers to the entry in owned itself, so clearing it and erasing it below leaves no
            // pointer to the freed node in the fixture's list.
            pool.Free(n);
            n = nullptr;
        }
    owned.erase(std::remove(owned.begin(), owned.end(), nullptr), owned.end());
    // Both lights hung below root, so freeing that one node has to empty the list.
    EXPECT_EQ(lights.LightCount(), 0);
}

}  // namespace
