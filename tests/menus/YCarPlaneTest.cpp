// The vehicle screen on the demo data: availability per mission and free
// play, the second car in its second colour with its bars and texts, the
// notice of an unusable colour, and Next and Back per player.
#include "menus/YCarPlane.h"

#include <string>

#include <gtest/gtest.h>

#include "menus/YCarViewWidget.h"
#include "scene/YSceneNode.h"
#include "tests/menus/MenuPlaneKit.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YStatBar.h"
#include "ui2d/YTextLabel.h"

namespace {

class CarPlane : public MenuPlaneKit {
protected:
    YPlayerProfile& Me() { return *Roster().GetLocalProfile(0); }
    // The notice item stays in place and shows through the alpha of keyframe 1: 0 is hidden, 1 is
    // shown.
    static float NoticeAlpha(YCarPlane& p) { return p.noticeItem->GetKeyframe(1)->alpha; }
};

}  // namespace

TEST_F(CarPlane, EveryCarAndColourIsOfferedForAMissionAndInFreePlayWithAnOpenMission)
{
    ASSERT_EQ(app->session.cars.Count(), 2);
    const struct {
        int32_t mission;
        int32_t openMissions;  ///< missions of the driver not locked
        // Expected in carFlags and for both colours of each car. A mission (0 or 1) gives 1 even
        // with no open missions; free play (-1) needs at least one open.
        int32_t usable;        ///< every table entry
    } cases[] = {{0, 0, 1}, {1, 3, 1}, {-1, 1, 1}, {-1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mission * 10 + c.openMissions);
        Roster().curMission = c.mission;
        // Writes every state, zeros too, so that the three missions opened by the second row don't
        // leak into the third, which wants one.
        for (int32_t m = 0; m < YPlayerProfile::kMissionStates; ++m)
            Me().missionState[m] = m < c.openMissions ? 1 : 0;
        // Built anew for each row, after the roster is set, because the constructor works out the
        // flags from it.
        YCarPlane p(&app->host);
        ASSERT_EQ(p.carCount, 2);
        ASSERT_EQ(p.colourFlags.size(), 2u);
        for (int32_t car = 0; car < 2; ++car) {
            ASSERT_EQ(p.colourFlags[static_cast<size_t>(car)].size(), 2u);
            EXPECT_EQ(p.carFlags[static_cast<size_t>(car)], c.usable);
            for (int32_t v = 0; v < 2; ++v)
                EXPECT_EQ(p.ColourUsable(car, v), c.usable != 0);
            EXPECT_NE(p.carSelector->valueEnabled[car], 0) << "free play passes no flags, a mission all usable";
        }
        // Car 2 and colour 2 are one past the end of the two-entry tables; the answer is false,
        // not a read beyond them.
        EXPECT_FALSE(p.ColourUsable(2, 0));
        EXPECT_FALSE(p.ColourUsable(0, 2));
        // Free play is available whatever the tables say.
        EXPECT_TRUE(p.ChoiceAvailable());
        // Follows ChoiceAvailable, so the preview turns even in the last row, where the flags are
        // 0.
        EXPECT_EQ(p.preview->autoTurn, 1);
    }
}

TEST_F(CarPlane, TheSecondCarInItsSecondColourShowsItsBarsTextsAndPaint)
{
    Roster().curMission = 0;
    Me().curCar = 7;  // beyond the catalogue: clamped
    Me().curCarVariant = -3;
    YCarPlane p(&app->host);
    // The constructor writes the clamped choice back to the profile: car 7 becomes 1, the last of
    // two, and colour -3 becomes 0.
    EXPECT_EQ(Me().curCar, 1);
    EXPECT_EQ(Me().curCarVariant, 0);
    p.carSelector->SetSelection(0);
    // Setting the selector is followed by its event, on which the plane takes the selection into
    // the profile and refreshes the labels.
    p.HandleEvent(Event(3368));
    EXPECT_EQ(Me().curCar, 0);
    EXPECT_STREQ(p.classLabel->GetText(), "Heavy");
    p.carSelector->SetSelection(1);
    p.HandleEvent(Event(3369));
    EXPECT_EQ(Me().curCar, 1);
    EXPECT_STREQ(p.carSelector->valueNames[1], "Volt");
    EXPECT_STREQ(p.classLabel->GetText(), "Light");
    EXPECT_STREQ(p.typeLabel->GetText(), "Street racer");
    const float attribs[YCarPlane::kBars] = {4.5f, 4.0f, 3.5f, 2.0f, 1.5f};
    // Attributes are scaled by a fifth to give the bar's target: 4.5 becomes 0.9 and 1.5 becomes
    // 0.3.
    for (int i = 0; i < YCarPlane::kBars; ++i)
        EXPECT_FLOAT_EQ(p.bars[i]->toValue, attribs[i] * 0.2f) << i;
    ASSERT_EQ(p.colourSelector->count, 2);
    EXPECT_TRUE(p.colourSelector->visible);
    EXPECT_STREQ(p.colourSelector->valueNames[0], "Signal Red");
    EXPECT_STREQ(p.colourSelector->valueNames[1], "Sky Blue");
    p.colourSelector->SetSelection(1);
    p.HandleEvent(Event(3371));
    EXPECT_EQ(Me().curCarVariant, 1);
    ASSERT_NE(p.preview->nodeA, nullptr);
    ASSERT_NE(p.preview->modelNode, nullptr) << "the stage";
    EXPECT_EQ(NoticeAlpha(p), 0.0f);
}

TEST_F(CarPlane, AnUnusableColourShowsTheNoticeStopsThePreviewAndRefusesNext)
{
    Roster().curMission = 0;
    YCarPlane p(&app->host);
    // Cleared by hand after construction, since the constructor fills the table and marks both
    // demo colours usable for a mission.
    p.colourFlags[0][1] = 0;
    p.colourSelector->SetSelection(1);
    p.HandleEvent(Event(3371));
    EXPECT_FALSE(p.ChoiceAvailable());
    EXPECT_EQ(NoticeAlpha(p), 1.0f);
    EXPECT_EQ(p.preview->autoTurn, 0);
    // Empties the queue, so that the check below sees just what Next posts.
    Posted();
    // Next is refused: the plane opens a message box as its child and posts no event to change
    // screens.
    EXPECT_EQ(p.HandleEvent(Event(3310)), 0);
    ASSERT_NE(Box(p), nullptr);
    EXPECT_STREQ(Box(p)->Text(), "You can only select available car!");
    EXPECT_EQ(Box(p)->titleText, "Info");
    EXPECT_TRUE(Posted().empty());
    p.colourSelector->SetSelection(0);
    // Going back to the usable colour undoes both effects, the notice and the stopped preview.
    p.HandleEvent(Event(3370));
    EXPECT_EQ(NoticeAlpha(p), 0.0f);
    EXPECT_EQ(p.preview->autoTurn, 1);
}

TEST_F(CarPlane, NextAndBackWalkThePlayersOfASplitScreenGame)
{
    // Slot 1 needs a profile before the rows below can select it.
    Roster().EnsureLocalPlayers(2);
    const struct {
        int32_t playType, slot;
        uint32_t event;
        int32_t slotAfter;
        // With playType 1, Next in slot 0 moves to slot 1 and posts 3366, and in slot 1 posts
        // 3384; Back runs the other way and ends in 3375. With playType 0 the first step already
        // leaves. Enter acts as Next, and Back does nothing with playType 2.
        uint32_t posted;  ///< 0: none
    } cases[] = {
        {0, 0, 3310, 0, 3384}, {0, 0, 3340, 0, 3375}, {1, 0, 3310, 1, 3366},        {1, 1, 3310, 1, 3384},
        {1, 1, 3340, 0, 3366}, {1, 0, 3340, 0, 3375}, {1, 0, kEventEnter, 1, 3366}, {2, 0, 3340, 0, 0},
    };
    for (const auto& c : cases) {
        Roster().playType = c.playType;
        Roster().SelectSlot(c.slot);
        YCarPlane p(&app->host);
        // Drops what the constructor posted, as the whole list is compared below.
        Posted();
        p.HandleEvent(Event(c.event));
        EXPECT_EQ(Roster().curSlot, c.slotAfter) << c.event;
        EXPECT_EQ(Posted(), c.posted ? std::vector<uint32_t>{c.posted} : std::vector<uint32_t>{})
            << c.playType << " " << c.slot << " " << c.event;
    }
}

TEST_F(CarPlane, ACarWithoutColoursHidesTheColourSelector)
{
    yc->config.SetString2("car", "plain", "file", "democar");
    // The catalogue is read again to take in the new section, and before the plane is built, which
    // sizes its tables from it.
    app->session.cars.LoadCars(app->host.DescMakerOf<YCarDesc>());
    ASSERT_EQ(app->session.cars.Count(), 3);
    // Looked up by name, so the test doesn't depend on where the catalogue puts the new car.
    const int32_t plain = app->session.cars.FindByName("plain");
    Me().curCar = plain;
    // Colour 1 doesn't exist for this car, so the constructor has to bring it back to 0.
    Me().curCarVariant = 1;
    YCarPlane p(&app->host);
    EXPECT_FALSE(p.colourSelector->visible);
    EXPECT_EQ(Me().curCarVariant, 0);
    ASSERT_EQ(p.colourFlags[static_cast<size_t>(plain)].size(), 1u) << "one flag, for colour 0";
    EXPECT_NE(p.preview->nodeA, nullptr);
}

TEST_F(CarPlane, InANetworkGameTheChoiceGoesOutHalfASecondAfterTheLastChange)
{
    uint32_t now = 1000;
    // The queue's time moves only when the test adds to now, which makes the delay exact.
    app->host.events.SetClock([&now] { return now; });
    auto count = [](const std::vector<uint32_t>& ids, uint32_t id) { return std::count(ids.begin(), ids.end(), id); };
    {
        // Scoped, so this plane is gone before the network one is built.
        YCarPlane local(&app->host);
        EXPECT_EQ(count(Posted(), 3342), 1) << "the frame's Back";
    }
    // Set before construction, because the constructor decides whether to post Back.
    Roster().playType = 2;
    YCarPlane p(&app->host);
    EXPECT_EQ(count(Posted(), 3342), 0) << "no Back in a network game";
    p.HandleEvent(Event(3369));
    now += 300;
    // A second change restarts the delay. The first, at 1000, would send at 1500; this one, at
    // 1300, moves that to 1800. So nothing is due at 1700, and one event is at 1900.
    p.HandleEvent(Event(3371));
    now += 400;
    EXPECT_EQ(count(Posted(), 3259), 0);
    now += 200;
    EXPECT_EQ(count(Posted(), 3259), 1);
    now += 1000;
    // A second later nothing more comes: two changes give one send, and it doesn't repeat.
    EXPECT_EQ(count(Posted(), 3259), 0);
}
