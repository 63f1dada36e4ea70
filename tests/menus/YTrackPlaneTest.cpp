// The track screen on a plain menu host: free play's selectors, a mission's
// fixed pair (and the first available one when its own is not), the
// pictures' numbers, the notice, the network client's refusal and the
// events of Next and Back.
#include "menus/YTrackPlane.h"

#include "tests/menus/MissionMenuKit.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YTextLabel.h"

namespace {

// Builds the track screen over a catalogue of two tracks and three missions, drives it with event
// ids and reads back the roster, the widgets and the posted events. The roster has to be filled
// before the plane is built, because the constructor takes its selection from there and may
// correct it. Reading the posts also takes them, so tests call Posted once before the event they
// are about.
class TrackPlane : public MissionMenuKit {
protected:
    void SetUp() override
    {
        MissionMenuKit::SetUp();
        // Tracks in catalogue order: "l1" with two variants whose picture
        // numbers lie outside 0..23, "l2" with one.
        Level("l1", "One", {{"v1", -3}, {"v2", 40}});
        Level("l2", "Two", {{"w1", 5}});
        LoadLevels();
        // A pair counts from one, track before variant, while the roster counts from zero: "2:1"
        // is level 1 with variant 0, and "1:2" is level 0 with variant 1. "9:9" matches nothing in
        // this catalogue.
        Missions({{"m0", "Zero", 1, "2:1"}, {"m1", "First", 1, "1:2"}, {"m2", "None", 1, "9:9"}});
        Player(100, {1, 1, 1});
    }
    // Reads the alpha an item ends on, not the one it shows now, so no time has to pass in the
    // test. The item needs at least one keyframe.
    static float Target(YAnimSpriteItem* item) { return item->GetKeyframe(item->keyCount - 1)->alpha; }
    // An empty selector gives an empty string, as its index would point at no name.
    static std::string Value(YOptionSelector* s) { return s->count ? s->valueNames[s->index] : ""; }
};

TEST_F(TrackPlane, FreePlayOffersEveryTrackAndItsVariants)
{
    // A mission of -1 means free play, where both selectors list the whole catalogue.
    Roster().curMission = -1;
    Roster().level = 0;
    Roster().levelVariant = 1;
    YTrackPlane plane(&app->host);
    EXPECT_TRUE(Has(Posted(), 3342)) << "Back shown";
    ASSERT_EQ(plane.trackSelector->count, 2);
    EXPECT_STREQ(plane.trackSelector->valueNames[1], "Two");
    EXPECT_EQ(plane.variantSelector->visible, 1);
    ASSERT_EQ(plane.variantSelector->count, 2);
    EXPECT_EQ(Value(plane.variantSelector), "v2");
    EXPECT_STREQ(plane.trackName->GetText(), "One");
    EXPECT_EQ(plane.picture->pixmap, 3151 + 23) << "picture 40 shows as 23";
    EXPECT_EQ(plane.pictureSet, 0) << "the plain canvas has no set to load";
    EXPECT_EQ(Target(plane.noticeItem), 0.0f);

    // Moving the selector is only half of a user's choice; the event that follows makes the plane
    // read it and write the roster.
    plane.variantSelector->SetSelection(0);
    EXPECT_EQ(plane.HandleEvent(Event(3379)), 1);
    EXPECT_EQ(Roster().levelVariant, 0);
    EXPECT_EQ(plane.picture->pixmap, 3151) << "picture -3 shows as 0";

    // The one-variant track hides the variant row.
    plane.trackSelector->SetSelection(1);
    EXPECT_EQ(plane.HandleEvent(Event(3378)), 1);
    EXPECT_EQ(Roster().level, 1);
    EXPECT_EQ(Roster().levelVariant, 0);
    EXPECT_EQ(plane.variantSelector->visible, 0);
    EXPECT_STREQ(plane.trackName->GetText(), "Two");
    // Picture 5 lies within 0..23 and is used as it is, 3151 + 5 = 3156.
    EXPECT_EQ(plane.picture->pixmap, 3151 + 5);
    Posted();
    EXPECT_EQ(plane.HandleEvent(Event(3310)), 1);
    EXPECT_EQ(Posted(), std::vector<uint32_t>{3366});
}

TEST_F(TrackPlane, AMissionShowsItsPairAndOpensOnTheFirstAvailable)
{
    const struct {
        int32_t mission, level, variant;  // the roster's pair before
        int32_t wantLevel, wantVariant;
        const char* track;
        const char* variantName;
    } cases[] = {
        {1, 0, 1, 0, 1, "One", "v2"},  // its own pair: kept
        {0, 0, 0, 1, 0, "Two", "w1"},  // not in "2:1": the first pair that is
        {1, 1, 0, 0, 1, "One", "v2"},
    };
    for (const auto& k : cases) {
        Roster().curMission = k.mission;
        Roster().level = k.level;
        Roster().levelVariant = k.variant;
        YTrackPlane plane(&app->host);
        EXPECT_EQ(Roster().level, k.wantLevel) << k.mission;
        EXPECT_EQ(Roster().levelVariant, k.wantVariant) << k.mission;
        // A mission fixes its pair, so each selector holds a single entry and has nothing to step
        // to.
        ASSERT_EQ(plane.trackSelector->count, 1);
        ASSERT_EQ(plane.variantSelector->count, 1);
        EXPECT_EQ(Value(plane.trackSelector), k.track);
        EXPECT_EQ(Value(plane.variantSelector), k.variantName);
        // The arrows change nothing.
        plane.HandleEvent(Event(3378));
        plane.HandleEvent(Event(3379));
        EXPECT_EQ(Roster().level, k.wantLevel);
        EXPECT_EQ(Roster().levelVariant, k.wantVariant);
        Posted();
        // Enter leads to the same post as Next, and the missing box below shows that the choice
        // was accepted.
        plane.HandleEvent(Event(kEventEnter));
        EXPECT_EQ(Posted(), std::vector<uint32_t>{3366});
        EXPECT_EQ(Box(plane), nullptr);
    }
}

TEST_F(TrackPlane, AMissionWithoutAnAvailablePairShowsTheNoticeAndRefusesNext)
{
    // The third mission's "9:9" leaves no pair to fall back on, unlike the corrected rows of the
    // test above.
    Roster().curMission = 2;
    YTrackPlane plane(&app->host);
    EXPECT_EQ(Target(plane.noticeItem), 1.0f);
    // The picture stays but ends at three quarters of its alpha while the notice is fully shown.
    EXPECT_EQ(Target(plane.pictureItem), 0.75f);
    Posted();
    plane.HandleEvent(Event(3310));
    EXPECT_FALSE(Has(Posted(), 3366));
    ASSERT_NE(Box(plane), nullptr);
    EXPECT_EQ(Box(plane)->messageText, "You can only select available level!");
    EXPECT_EQ(Box(plane)->titleText, "Info");
}

TEST_F(TrackPlane, OnANetworkClientOnlyTheServerChanges)
{
    Roster().curMission = -1;
    // Play type 2 together with network state 3 makes this a client; the state alone is changed
    // further down to turn the same plane into the server's.
    Roster().playType = 2;
    S().net.state = 3;
    Roster().level = 0;
    YTrackPlane plane(&app->host);
    EXPECT_FALSE(Has(Posted(), 3342)) << "no Back in a network game";
    plane.trackSelector->SetSelection(1);
    plane.HandleEvent(Event(3378));
    EXPECT_EQ(Roster().level, 0);
    // The selector had already moved, so a refusal has to put it back as well as leave the roster
    // alone.
    EXPECT_EQ(plane.trackSelector->GetSelection(), 0);
    ASSERT_NE(Box(plane), nullptr);
    EXPECT_EQ(Box(plane)->messageText, "Only Game Server can change parameters");
    // Takes the message box away, so that a box found later belongs to a later event.
    plane.DeleteChildren();
    plane.variantSelector->SetSelection(1);
    plane.HandleEvent(Event(3379));
    EXPECT_EQ(Roster().levelVariant, 0);
    EXPECT_EQ(plane.variantSelector->GetSelection(), 0);
    Posted();
    plane.HandleEvent(Event(3340));
    EXPECT_TRUE(Posted().empty()) << "Back does nothing";

    // The server changes and announces once, half a second after the last.
    S().net.state = 0;
    plane.DeleteChildren();
    plane.trackSelector->SetSelection(1);
    plane.HandleEvent(Event(3378));
    EXPECT_EQ(Roster().level, 1);
    EXPECT_EQ(Box(plane), nullptr);
    // At 499 ms the announcement must still be waiting, and one more millisecond makes it due.
    now += 499;
    EXPECT_FALSE(Has(Posted(), 3257));
    now += 1;
    EXPECT_TRUE(Has(Posted(), 3257));
}

TEST_F(TrackPlane, BackReturnsToTheMissionsOutsideNetworkGames)
{
    for (int32_t type : {0, 1}) {
        Roster().playType = type;
        YTrackPlane plane(&app->host);
        Posted();
        // Escape acts as Back here. Play type 2 is left out because Back posts nothing on a
        // network client.
        plane.HandleEvent(Event(kEventEscape));
        EXPECT_EQ(Posted(), std::vector<uint32_t>{3333}) << type;
    }
}

TEST_F(TrackPlane, TheTrackNameGoesThroughItsCheckedFormat)
{
    Roster().curMission = -1;
    const struct {
        const char* format;
        const char* shown;
    } cases[] = {{"== %s ==", "== One =="}, {"%s %d", "One"}, {"%n", "One"}};
    for (const auto& k : cases) {
        // The format has to be set before the plane is built, since the name is already composed
        // when the constructor returns. A format with an extra conversion, or with one other than
        // %s, gives way to the bare name.
        yc->config.SetString2("menu", "track plane", "%s", k.format);
        YTrackPlane plane(&app->host);
        EXPECT_STREQ(plane.trackName->GetText(), k.shown) << k.format;
    }
}

using NoTracks = MissionMenuKit;

// Uses the kit without the tracks of the fixture above, under an alias that gives the test a group
// of its own.
TEST_F(NoTracks, AnEmptyCatalogueShowsTheErrorWhoseButtonGoesBack)
{
    Missions({{"m0", "Zero", 1, ""}});
    Player(100, {1});
    YTrackPlane plane(&app->host);
    // The list is kept because reading the posts empties them. Event 3501 is then handed over by
    // the test and opens the box.
    const std::vector<uint32_t> ids = Posted();
    ASSERT_TRUE(Has(ids, 3501));
    plane.HandleEvent(Event(3501));
    ASSERT_NE(Box(plane), nullptr);
    EXPECT_EQ(Box(plane)->messageText, "There are none tracks available!");
    EXPECT_EQ(Box(plane)->titleText, "Error");
    // Event 3340 is the id of Back, so closing the error leaves the screen.
    EXPECT_EQ(Box(plane)->buttonEvent[0], 3340u);
}

}  // namespace
