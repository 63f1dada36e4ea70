/*
 * Checks how a switch node picks or blends its entries. A threshold switch takes a value through
 * SetSwitchValue and gives one entry the full weight, while a distance switch derives a weight per
 * entry from the camera distance and passes it on as opacity. Each test sets the entry count
 * before it fills the entries.
 */
#include "scene/YSwitchAttachment.h"

#include "scene/YView.h"
#include "tests/scene/SceneTestKit.h"

using SwitchTest = SceneTest;

TEST_F(SwitchTest, EntryCountAddsTheTerminatorAndGrowsInSteps)
{
    YSceneNode* sw = Node(true);
    YSwitchAttachment* a = sw->FindSwitch();
    a->SetEntryCount(3);
    EXPECT_EQ(a->Count(), 4);
    EXPECT_EQ(a->RealCount(), 3);
    EXPECT_EQ(a->Capacity(), 10);
    // Ten real entries and the terminator make 11, one more than the capacity of 10, so the
    // storage grows by another step to 20.
    a->SetEntryCount(10);
    EXPECT_EQ(a->Capacity(), 20);
}

TEST_F(SwitchTest, ThresholdChoosesTheFirstEntryAtLeastTheValue)
{
    YSceneNode* sw = Node(true);
    sw->flags |= YSceneNode::kThresholdSwitch;
    YSwitchAttachment* a = sw->FindSwitch();
    a->SetEntryCount(3);
    const float until[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i)
        a->SetEntry(sw, i, pool.Alloc(false), 0, until[i], 0, until[i]);
    // Index 3 is the terminator and has no node. Its range would cover 40, yet 40 must still
    // choose index 2, the last real entry.
    a->SetEntry(sw, 3, nullptr, 30, 100000, 30, 100000);
    const struct {
        float value;
        int chosen;
    } cases[] = {{15, 1}, {30, 2}, {40, 2}, {-5, 0}, {10, 0}};
    for (const auto& c : cases) {
        sw->SetSwitchValue(c.value);
        EXPECT_EQ(a->currentIndex, c.chosen) << c.value;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a->Entry(i).weight, i == c.chosen ? 1.0f : 0.0f);
    }
}

TEST_F(SwitchTest, ValueReachesThresholdSwitchesInsideEntries)
{
    YSceneNode* outer = Node(true);
    YSwitchAttachment* a = outer->FindSwitch();
    a->SetEntryCount(1);
    YSceneNode* inner = pool.Alloc(true);
    inner->flags |= YSceneNode::kThresholdSwitch;
    a->SetEntry(outer, 0, inner, 0, 100, 0, 100);
    YSwitchAttachment* b = inner->FindSwitch();
    b->SetEntryCount(2);
    b->SetEntry(inner, 0, pool.Alloc(false), 0, 50, 0, 50);
    b->SetEntry(inner, 1, pool.Alloc(false), 0, 100, 0, 100);
    // The outer switch lacks kThresholdSwitch and only passes the value on. Inside, 70 is past the
    // first end of 50 but within 100, so index 1 wins.
    outer->SetSwitchValue(70);
    EXPECT_EQ(b->currentIndex, 1);
}

TEST_F(SwitchTest, DistanceWeightsFadeInAndOut)
{
    YSwitchEntry e;
    e.fadeInStart = 10;
    e.fullFrom = 20;
    e.fullUntil = 50;
    e.fadeOutEnd = 60;
    // Weights peak at 1.1, not 1. At 15 the fade-in is halfway from 10 to 20, and at 55 the
    // fade-out is halfway from 50 to 60, so both give 0.55.
    const struct {
        float t, weight;
    } cases[] = {{5, 0}, {15, 0.55f}, {30, 1.1f}, {55, 0.55f}, {60, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(YSwitchAttachment::DistanceWeight(e, c.t), c.weight, 1e-5f) << c.t;
}

TEST_F(SwitchTest, DistanceSwitchSetsEntryOpacityFromTheCamera)
{
    YSceneNode* sw = Node(true);
    sw->opacity = 0.5f;
    YSwitchAttachment* a = sw->FindSwitch();
    a->SetEntryCount(2);
    YSceneNode* nearLook = pool.Alloc(false);
    YSceneNode* farLook = pool.Alloc(false);
    a->SetEntry(sw, 0, nearLook, 0, 50, 0, 50);
    a->SetEntry(sw, 1, farLook, 50, 200, 50, 400);
    const float camera[3] = {100, 0, 0};
    sw->UpdateDistanceSwitch(camera, 1.0f);
    EXPECT_EQ(a->Entry(0).weight, 0.0f);
    EXPECT_NEAR(a->Entry(1).weight, 1.1f, 1e-5f);
    EXPECT_FLOAT_EQ(farLook->opacity, 0.5f);   // min(1.1, 1) * the switch's opacity
    EXPECT_FLOAT_EQ(nearLook->opacity, 1.0f);  // weight 0: left alone
    // The inverse zoom scales the distance: at 100 with 0.25 the near look shows.
    sw->UpdateDistanceSwitch(camera, 0.25f);
    EXPECT_NEAR(a->Entry(0).weight, 1.1f, 1e-5f);
}
