// The pick-up item: its record read from hand-written bytes (and refused
// when bad), registration by kind, the point test, and the spin, bob and
// pulse of its look.
#include "race/YItemNode.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "race/YItemLists.h"
#include "scene/YMemoryStream.h"
#include "scene/YNodePool.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"

namespace {

// Builds item records byte by byte, feeds them through a memory stream into YItemNode::Load, and
// checks what loading, registering, updating and drawing do to an item and to the per-kind lists.
// The fixture owns two plain floats, the race time and the clock, and gives their addresses to the
// lists, so a test moves time by assigning a float before it calls Update or Draw. Items are
// locals of the tests and so are destroyed before the lists that their destructors unlink them
// from. A test that takes scene nodes from the pool frees the parent node at its end.
struct Bytes {
    std::vector<uint8_t> b;
    // Writes the low byte first whatever the host's own byte order, so 513 goes out as 01 02 00
    // 00. Returning the object lets Record chain its fields in order.
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& U16(uint16_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    // memcpy takes the bit pattern without breaking the aliasing rules, so NaN and infinity reach
    // the record unchanged.
    Bytes& F32(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return U32(u);
    }
    // Takes up 32 bytes whatever the text's length: the array starts zeroed and at most 31
    // characters are copied, so a longer text is cut and the last byte stays a terminator.
    Bytes& Name(const char* s)
    {
        char n[32] = {};
        std::strncpy(n, s, 31);
        b.insert(b.end(), n, n + 32);
        return *this;
    }
};

// kind, shape, name, number, number2, radius, half extents, name2.
std::vector<uint8_t> Record(int32_t kind, int32_t shape, float radius, const float h[3], uint16_t number = 0)
{
    // The fields add up to 92 bytes: 4 + 4 + 32 + 2 + 2 + 4 + 12 + 32. number2 is fixed at 77, so
    // a test can tell it from number.
    Bytes r;
    r.U32(static_cast<uint32_t>(kind)).U32(static_cast<uint32_t>(shape)).Name("gate").U16(number).U16(77);
    r.F32(radius).F32(h[0]).F32(h[1]).F32(h[2]).Name("second");
    return r.b;
}

class ItemTest : public ::testing::Test {
protected:
    // Passes on the item's own result: 1 for a record taken, 0 for one refused.
    int Load(YItemNode& item, const std::vector<uint8_t>& bytes)
    {
        YMemoryStream s(bytes.data(), bytes.size());
        return item.Load(s);
    }
    // Follows nextInKind from the head until null, so it counts links; a list closed into a ring
    // would keep it from ending.
    int ListLength(int kind)
    {
        int n = 0;
        for (const YItemNode* it = lists.Head(kind); it; it = it->nextInKind)
            ++n;
        return n;
    }

    float raceTime = 0.0f, clock = 0.0f;
    YItemLists lists{nullptr, &raceTime, &clock};
    YPlainSceneHost host;
    // Declared after the host it points to, so it is destroyed before the host.
    YNodePool pool{&host, nullptr};
};

TEST_F(ItemTest, RecordFieldsAreReadInTheirPlaces)
{
    YItemNode item(nullptr, &lists);
    const float h[3] = {1, 2, 3};
    // 513 is 0x0201, so its two bytes differ: read in the wrong order it would come out as 258.
    ASSERT_EQ(Load(item, Record(0, 1, 4.5f, h, 513)), 1);
    EXPECT_EQ(item.rec.kind, 0);
    EXPECT_EQ(item.rec.shape, 1);
    EXPECT_STREQ(item.rec.name, "gate");
    EXPECT_EQ(item.rec.number, 513);
    EXPECT_EQ(item.rec.number2, 77);
    EXPECT_FLOAT_EQ(item.rec.radius, 4.5f);
    EXPECT_FLOAT_EQ(item.rec.halfExtents[2], 3.0f);
    EXPECT_STREQ(item.rec.name2, "second");
    // A box spans its half extents.
    EXPECT_FLOAT_EQ(item.box.min[1], -2.0f);
    EXPECT_FLOAT_EQ(item.box.max[2], 3.0f);
    // The copy keeps the record and the placement, nothing of the look.
    item.flareId = 4;
    // Like flareId above, set away from its starting value, so that the copy's 0 and -1 can only
    // come from a fresh start.
    item.state = 1;
    YItemNode copy(nullptr, item);
    EXPECT_EQ(copy.rec.number, 513);
    EXPECT_STREQ(copy.rec.name2, "second");
    EXPECT_EQ(copy.flareId, -1);
    EXPECT_EQ(copy.state, 0);
    EXPECT_EQ(copy.active, 1);
}

TEST_F(ItemTest, BadRecordsAreRefused)
{
    const float h[3] = {1, 1, 1};
    const float nan = std::nanf("");
    const float badH[3] = {1, nan, 1};
    // The byte dropped is padding behind "second", so the length alone is wrong with this record.
    std::vector<uint8_t> cut = Record(4, 0, 2, h);
    cut.pop_back();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"one byte short", cut},
        {"empty", {}},
        {"radius not a number", Record(4, 0, nan, h)},
        {"infinite radius", Record(4, 0, INFINITY, h)},
        {"half extent not a number", Record(4, 1, 2, badH)},
    };
    for (const auto& c : cases) {
        YItemNode item(nullptr, &lists);
        EXPECT_EQ(Load(item, c.bytes), 0) << c.what;
    }
}

TEST_F(ItemTest, KindsOutsideTheListsLoadButStayUnregistered)
{
    const float h[3] = {0, 0, 0};
    YMatrix34 m;
    m.SetIdentity();
    // -1 and 21 lie just outside the range of listed kinds and 20 just inside it. An unlisted kind
    // still loads with 1; it is registration that leaves it out.
    for (int32_t kind : {-1, 21, 1000, 20}) {
        // Made anew in each round, so its destructor runs before the next kind is tried and before
        // the last check of list 20.
        YItemNode item(nullptr, &lists);
        ASSERT_EQ(Load(item, Record(kind, 0, 2, h)), 1) << kind;
        item.RegisterNodeByKind(m);
        if (kind == 20)
            EXPECT_EQ(lists.Head(20), &item);
        else
            for (int k = 0; k < YItemLists::kKinds; ++k)
                EXPECT_EQ(lists.Head(k), nullptr) << kind;
    }
    // The destructor took kind 20's item off its list again.
    EXPECT_EQ(lists.Head(20), nullptr);
}

TEST_F(ItemTest, PickItemsHaveRadiusSeven)
{
    const float h[3] = {0, 0, 0};
    YItemNode item(nullptr, &lists);
    // The record says radius 3, but loading an item of this kind puts 7 in its place. The half
    // extents, 0 in the record, are 7 once CreateVisual has run.
    ASSERT_EQ(Load(item, Record(kItemPick, 0, 3.0f, h)), 1);
    EXPECT_FLOAT_EQ(item.rec.radius, 7.0f);
    item.CreateVisual();
    for (float e : item.rec.halfExtents)
        EXPECT_FLOAT_EQ(e, 7.0f);
}

TEST_F(ItemTest, RegistrationPushesNewestFirstAndUnlinksOnDestruction)
{
    YMatrix34 m;
    m.SetIdentity();
    auto a = std::make_unique<YItemNode>(nullptr, &lists);
    auto b = std::make_unique<YItemNode>(nullptr, &lists);
    auto c = std::make_unique<YItemNode>(nullptr, &lists);
    for (YItemNode* it : {a.get(), b.get(), c.get()}) {
        // The kind chooses the list, so it must be set before registration; no record is loaded
        // here.
        it->rec.kind = kItemHealth;
        it->RegisterNodeByKind(m);
    }
    // Registered twice, it is not in the list twice.
    b->RegisterNodeByKind(m);
    // The pushes gave c, b, a. Registering b again takes it out of the middle and puts it in
    // front: b, c, a, still three items.
    EXPECT_EQ(lists.Head(kItemHealth), b.get());
    EXPECT_EQ(ListLength(kItemHealth), 3);
    c.reset();
    EXPECT_EQ(ListLength(kItemHealth), 2);
    YItemNode stranger(nullptr, &lists);
    // Unlinking an item that is not in the list gives null and leaves the list as it was.
    EXPECT_EQ(YItemLists::UnlinkFromKindList(lists.heads[kItemHealth], &stranger), nullptr);
    EXPECT_EQ(ListLength(kItemHealth), 2);
}

TEST_F(ItemTest, ContainsBySphereAndBox)
{
    YMatrix34 m;
    m.SetIdentity();
    m.m[9] = 100.0f;  // placed at x = 100
    YItemNode sphere(nullptr, nullptr);
    sphere.rec.radius = 5.0f;
    // With no lists given, registration still places the item, which Contains needs to measure
    // from x = 100.
    sphere.RegisterNodeByKind(m);
    YItemNode box(nullptr, nullptr);
    box.rec.shape = 1;
    box.rec.halfExtents[0] = 3;
    box.rec.halfExtents[1] = 4;
    box.rec.halfExtents[2] = 12;
    box.RegisterNodeByKind(m);
    // Registration derives a box's radius from its half extents as the sphere around its corners:
    // sqrt(9 + 16 + 144) = 13.
    EXPECT_FLOAT_EQ(box.rec.radius, 13.0f);
    // The sphere compares strictly, the box includes its faces. The margin widens both: the face
    // at z = 12 moves to 12.4 with a margin of 0.4, so 12.5 stays outside.
    const struct {
        const YItemNode* item;
        float p[3];
        float margin;
        int inside;
    } cases[] = {
        {&sphere, {107.0f, 0, 0}, 2.0f, 0},  // exactly at radius + margin: outside
        {&sphere, {106.99f, 0, 0}, 2.0f, 1}, {&sphere, {100, 5.5f, 0}, 0.0f, 0},
        {&box, {103.5f, 0, 0}, 0.0f, 0},                                      // in the sphere, 0.5 beyond a face
        {&box, {103.5f, 0, 0}, 0.5f, 1},     {&box, {100, 0, -12}, 0.0f, 1},  // on a face counts as inside
        {&box, {100, 0, 12.5f}, 0.4f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.item->Contains(c.p, c.margin), c.inside) << c.p[0] << " " << c.p[1] << " " << c.p[2];
}

TEST_F(ItemTest, LookSpinsAndBobsWithRaceTimeAndPulsesWithTheClock)
{
    YSceneNode* node = pool.Alloc(false);
    YSceneNode* look = pool.Alloc(false);
    // Update moves the child, not the node passed to it, so the checks below read the child's
    // local matrix.
    node->AttachChild(look, false);
    YItemNode item(nullptr, &lists);
    item.rec.kind = kItemTurbo;
    item.spinPhase = 0.25f;
    item.spinRate = 0.5f;
    item.bobPhase = 1.0f;
    item.bobRate = 0.9f;
    for (float t : {0.0f, 0.4f, 1.3f}) {
        raceTime = t;
        clock = 100.0f;  // the spin does not follow the clock
        item.Update(nullptr, node);
        // The rate counts half turns a second and the phase is in radians: at t = 0.4 the angle is
        // 0.5 * 0.4 * pi + 0.25, about 0.88.
        const float a = 0.5f * t * 3.14159265f + 0.25f;
        // Adding 1 to the cosine keeps the height from 0 to 0.6, so the look never sinks below its
        // node. At t = 0 it is 0.3 * (cos 1 + 1), about 0.46.
        const float h = 0.3f * (std::cos(0.9f * t * 3.14159265f + 1.0f) + 1.0f);
        YMatrix34 want;
        want.FromEuler(0, 0, a);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(look->local.m[i], want.m[i], 1e-4f) << t;
        EXPECT_NEAR(look->local.m[11], h, 1e-4f) << t;
        EXPECT_GE(look->local.m[11], 0.0f);
        EXPECT_LE(look->local.m[11], 0.6f);
        // The flag must be down once the look has moved, since a box kept from the earlier pose
        // would no longer fit.
        EXPECT_EQ(look->flags & YSceneNode::kBoxValid, 0u);
    }
    // A damage sphere pulses about its radius with the application clock.
    item.rec.kind = kItemDamageSphere;
    item.rec.radius = 4.0f;
    for (float c : {0.0f, 0.3f, 2.0f}) {
        clock = c;
        // Held at one value, so the change in size can come from the clock alone.
        raceTime = 55.0f;
        item.Update(nullptr, node);
        // The sine sways the scale by half a unit either way: at 0.3 s it is 4 + 0.5 * sin 1.5,
        // about 4.5.
        const float s = 4.0f + 0.5f * std::sin(5.0f * c);
        EXPECT_NEAR(look->local.m[0], s, 1e-4f);
        EXPECT_NEAR(look->local.m[4], s, 1e-4f);
        EXPECT_NEAR(look->local.m[8], s, 1e-4f);
    }
    // Checkpoints stand still.
    item.rec.kind = kItemCheckpoint;
    // A copy, not a reference, because Update would write into the same matrix.
    const YMatrix34 before = look->local;
    raceTime = 9.0f;
    item.Update(nullptr, node);
    EXPECT_EQ(std::memcmp(before.m, look->local.m, sizeof before.m), 0);
    pool.Free(node);
}

TEST_F(ItemTest, SetActiveShowsAndHidesTheNodeAndItsLook)
{
    YSceneNode* node = pool.Alloc(false);
    YSceneNode* look = pool.Alloc(false);
    node->AttachChild(look, false);
    YItemNode item(nullptr, &lists);
    item.SetActive(0);  // no node yet: nothing happens
    EXPECT_EQ(item.active, 1);
    item.Init(node);
    // Set by hand to show that SetActive also ends a running fade.
    item.fadingOut = 1;
    item.SetActive(0);
    EXPECT_NE(node->flags & YSceneNode::kHidden, 0u);
    EXPECT_NE(look->flags & YSceneNode::kHidden, 0u);
    EXPECT_EQ(item.active, 0);
    EXPECT_EQ(item.fadingOut, 0);
    item.SetActive(1);
    EXPECT_EQ(node->flags & YSceneNode::kHidden, 0u);
    EXPECT_EQ(look->flags & YSceneNode::kHidden, 0u);
    EXPECT_EQ(item.SetState(1), 1);
    EXPECT_EQ(item.GetState(), 1);
    pool.Free(node);
}

TEST_F(ItemTest, ATakenItemFadesOutInItsDrawsAndComesBackOnItsEvent)
{
    YSceneNode* node = pool.Alloc(false);
    YSceneNode* look = pool.Alloc(false);
    node->AttachChild(look, false);
    YItemNode item(nullptr, &lists);
    item.rec.kind = kItemTurbo;
    item.rec.radius = 5.0f;
    item.Init(node);
    // Must follow Init, because SetActive does nothing while the item has no node.
    item.SetActive(1);
    item.SetState(1);
    // Filled by hand, since the item is not registered here: with these two rows index 0 is valid
    // for the kind and index 1 is not.
    lists.counts[kItemTurbo] = {1, 1};
    lists.selectedItems[kItemTurbo] = {&item};
    auto hidden = [](const YSceneNode* n) { return (n->flags & YSceneNode::kHidden) != 0; };

    // Touched with the cars' margin: 6.99 from the centre is in, 7 is out.
    const float in[3] = {6.99f, 0, 0}, out[3] = {7, 0, 0};
    EXPECT_EQ(lists.FindTouched(kItemTurbo, in, 2.0f), 0);
    EXPECT_EQ(lists.FindTouched(kItemTurbo, out, 2.0f), -1);
    const struct {
        int32_t kind, index;
    } bad[] = {{kItemTurbo, 1}, {kItemTurbo, -1}, {21, 0}, {-1, 0}};
    for (const auto& b : bad) {
        EXPECT_FALSE(lists.TakeItem(b.kind, b.index));
        EXPECT_FALSE(lists.RespawnItem(b.kind, b.index));
        // The touch test takes no index, so the two turbo rows still find item 0, which also shows
        // that the refused takes left it in play.
        EXPECT_EQ(lists.FindTouched(b.kind, in, 2.0f), b.kind == kItemTurbo ? 0 : -1);
    }

    ASSERT_TRUE(lists.TakeItem(kItemTurbo, 0));
    EXPECT_EQ(item.GetState(), 0);
    EXPECT_EQ(lists.FindTouched(kItemTurbo, in, 2.0f), -1) << "a taken item is out of play";
    EXPECT_TRUE(hidden(look)) << "the model goes at once";
    EXPECT_FALSE(hidden(node));
    // A fade begun at race time 0 counts from the first draw after it.
    EXPECT_EQ(item.Draw(nullptr, node), 1);
    raceTime = 1.0f;
    item.Draw(nullptr, node);
    EXPECT_FLOAT_EQ(item.fadeStart, 1.0f);
    // 0.49 s after the start at 1.0, just short of the half second.
    raceTime = 1.49f;
    item.Draw(nullptr, node);
    EXPECT_FALSE(hidden(node)) << "still fading";
    // Only draws advance the fade: the next one after 0.5 s ends it.
    raceTime = 4.0f;
    // The draw that ends the fade returns 0; the draws before and after it return 1.
    EXPECT_EQ(item.Draw(nullptr, node), 0);
    EXPECT_TRUE(hidden(node));
    EXPECT_EQ(item.active, 0);
    EXPECT_EQ(item.fadingOut, 0);
    EXPECT_EQ(item.Draw(nullptr, node), 1) << "no fade runs";

    ASSERT_TRUE(lists.RespawnItem(kItemTurbo, 0));
    EXPECT_EQ(item.GetState(), 1);
    EXPECT_FALSE(hidden(node));
    EXPECT_FALSE(hidden(look));
    EXPECT_EQ(item.fadingIn, 1);
    // This draw, at race time 4.0, starts the count of the fade-in; the next, 0.6 s later, is past
    // the half second and ends it.
    item.Draw(nullptr, node);
    raceTime = 4.6f;
    item.Draw(nullptr, node);
    EXPECT_EQ(item.active, 1);
    EXPECT_EQ(item.fadingIn, 0);

    // The saved state: the low bytes of state and active; reading it back
    // ends a fade and shows the item as it was.
    uint8_t saved[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // WriteState moves the pointer past what it wrote. The 0xAA left in the third byte shows that
    // it stopped after two.
    uint8_t* w = saved;
    ASSERT_EQ(item.StateSize(), 2);
    item.WriteState(w);
    EXPECT_EQ(w, saved + 2);
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(saved[1], 1);
    EXPECT_EQ(saved[2], 0xAA);
    // Puts the item into a fade first, so that reading the saved bytes has something to undo.
    lists.TakeItem(kItemTurbo, 0);
    const uint8_t* r = saved;
    item.ReadState(r);
    EXPECT_EQ(r, saved + 2);
    EXPECT_EQ(item.GetState(), 1);
    EXPECT_EQ(item.fadingOut, 0);
    EXPECT_FALSE(hidden(look));
    const uint8_t gone[2] = {0, 0};
    r = gone;
    item.ReadState(r);
    EXPECT_TRUE(hidden(node));
    EXPECT_EQ(item.active, 0);
    pool.Free(node);
}

}  // namespace
