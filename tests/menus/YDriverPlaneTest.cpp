// The driver screen on the demo data: the rows (humans only, the first
// player's driver missing from the second's list), new and rename through
// the name-entry box with their refusals, and deleting with its refusals.
#include "menus/YDriverPlane.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/menus/MenuPlaneKit.h"
#include "ui2d/YEditField.h"
#include "ui2d/YRowSelector.h"
#include "ui2d/YTextLabel.h"

namespace {

// Missing paths give false too, so one call tells both that a path exists and that it is a folder.
// As lstat does not follow links, a link to a folder does not count.
bool IsDir(const std::string& p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class DriverPlane : public MenuPlaneKit {
protected:
    // CreateProfile gives an index into profiles, so use names the roster takes. The pointer
    // returned is borrowed: the roster owns the profile, and it ends when that driver is deleted.
    YPlayerProfile* Add(const char* name)
    {
        return Roster().profiles[static_cast<size_t>(Roster().CreateProfile(name))].get();
    }
    // Reads just the first rowCount labels, because the plane keeps further, hidden labels behind
    // the rows in use.
    std::vector<std::string> Rows(const YDriverPlane& p)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < p.rowCount; ++i)
            names.push_back(p.rows[i]->GetText());
        return names;
    }
    /// The name-entry box confirmed with the text.
    void Enter(YDriverPlane& p, int32_t rename, const char* text)
    {
        // Clears a box left by an earlier step, so that Box finds the one this event opens. A
        // failed ASSERT below leaves this helper only; the calling test goes on.
        p.DeleteChildren();
        p.HandleEvent(Event(rename ? 3390 : 3389));
        ASSERT_NE(Box(p), nullptr);
        // Stands in for typing: the confirmation takes its name from this buffer. A text longer
        // than the buffer is cut.
        std::snprintf(p.nameBuffer, sizeof p.nameBuffer, "%s", text);
        // The name-entry box goes before the confirmation is sent. A box found after Enter is
        // therefore a refusal, and no box means the name was taken.
        p.DeleteChildren();
        p.HandleEvent(Event(YMessageBoxPlane::kEventInputDone));
    }
    // A missing box becomes a text no case expects, so a comparison fails with a readable message
    // instead of reading through null.
    std::string BoxText(YDriverPlane& p)
    {
        YMessageBoxPlane* b = Box(p);
        return b ? b->Text() : "(no box)";
    }
    // This is a profile id, not a position in profiles; look it up with FindProfileById.
    int32_t Current() const { return app->session.roster.slotProfileIds[app->session.roster.curSlot]; }
    std::string Root() const { return data.Path() + "/sc/"; }
};

}  // namespace

TEST_F(DriverPlane, TheRowsAreTheHumansAndTheSecondPlayerMissesTheFirstsDriver)
{
    YPlayerProfile* ann = Add("Ann");
    YPlayerProfile* bob = Add("Bob");
    YPlayerProfile* me = Roster().GetLocalProfile(0);
    ASSERT_NE(me, nullptr);
    // Set before the plane is built, since the plane picks its row then: Ann is second of the
    // three humans, hence row 1.
    Roster().slotProfileIds[0] = ann->id;
    {
        YDriverPlane p(&app->host);
        EXPECT_EQ(Rows(p), (std::vector<std::string>{"Player 1", "Ann", "Bob"}));
        EXPECT_EQ(p.selectedRow, 1);
        EXPECT_EQ(p.selector->selected, 1);
        EXPECT_FALSE(p.rows[3]->visible);
        // A click on another row takes its driver, on the chosen row goes on.
        p.selector->selected = 2;
        // Posted hands over the events so far and empties the queue; this call drops those from
        // building the plane.
        Posted();
        // The event compares the selector with the row already chosen. Row 2 against 1 takes Bob
        // and posts nothing; sent again, 2 equals 2 and Enter is posted.
        p.HandleEvent(Event(3497));
        EXPECT_EQ(Current(), bob->id);
        EXPECT_TRUE(Posted().empty());
        p.HandleEvent(Event(3497));
        EXPECT_EQ(Posted(), std::vector<uint32_t>{kEventEnter});
    }
    // Split screen: the second player's list lacks the first's driver and
    // a driver not listed gives way to the first listed.
    Roster().EnsureLocalPlayers(2);
    Roster().playType = 1;
    // Both slots start with Bob, so the second player's choice is one that his own list leaves
    // out. Building the plane moves slot 1 to "Player 1" and must leave slot 0 alone.
    Roster().slotProfileIds[0] = bob->id;
    Roster().slotProfileIds[1] = bob->id;
    Roster().SelectSlot(1);
    YDriverPlane second(&app->host);
    EXPECT_EQ(Rows(second), (std::vector<std::string>{"Player 1", "Ann"}));
    EXPECT_EQ(Roster().slotProfileIds[1], me->id);
    EXPECT_EQ(Roster().slotProfileIds[0], bob->id);
}

TEST_F(DriverPlane, NextAndBackWalkThePlayersOfASplitScreenGame)
{
    Roster().EnsureLocalPlayers(2);
    // With play type 0, next posts 3333 and back posts 3325 at once. With play type 1, a step
    // between the two slots posts 3387, and the same two events come only past the last or before
    // the first player.
    const struct {
        int32_t playType, slot;
        uint32_t event;
        int32_t slotAfter;
        uint32_t posted;
    } cases[] = {
        {0, 0, 3310, 0, 3333}, {0, 0, 3340, 0, 3325}, {1, 0, 3310, 1, 3387},        {1, 1, 3212, 1, 3333},
        {1, 1, 3340, 0, 3387}, {1, 0, 3340, 0, 3325}, {1, 0, kEventEnter, 1, 3387},
    };
    for (const auto& c : cases) {
        Roster().playType = c.playType;
        Roster().SelectSlot(c.slot);
        // A new plane for each case, built after the slot is selected, so that no case starts from
        // the slot the last one moved to.
        YDriverPlane p(&app->host);
        Posted();
        EXPECT_EQ(p.HandleEvent(Event(c.event)), 1);
        EXPECT_EQ(Roster().curSlot, c.slotAfter) << c.event;
        EXPECT_EQ(Posted(), std::vector<uint32_t>{c.posted}) << c.playType << " " << c.slot << " " << c.event;
    }
}

TEST_F(DriverPlane, NewAndRenameTakeTheTrimmedNameOrSayWhyNot)
{
    YDriverPlane p(&app->host);
    // The box: "New Driver" empty, "Rename Driver" with the driver's name.
    p.HandleEvent(Event(3390));
    ASSERT_NE(Box(p), nullptr);
    EXPECT_EQ(Box(p)->titleText, "Rename Driver");
    ASSERT_NE(Box(p)->field, nullptr);
    EXPECT_STREQ(Box(p)->field->GetText(), "Player 1");
    p.DeleteChildren();
    p.HandleEvent(Event(3389));
    ASSERT_NE(Box(p), nullptr);
    EXPECT_EQ(Box(p)->titleText, "New Driver");
    EXPECT_STREQ(Box(p)->field->GetText(), "");

    // The cases share one plane and one roster, so their order counts: each starts with the driver
    // the previous one left. Cy is made and becomes CY, then Dorian is made and becomes Zed Two.
    // Names are compared without regard to case, but a refusal quotes the letters as typed.
    const struct {
        int32_t rename;
        const char* typed;
        const char* refusal;  ///< the box's text, or null when taken
        const char* current;  ///< the current driver's name afterwards
    } cases[] = {
        {0, "  Cy \t", nullptr, "Cy"},
        {0, "player 1", "Player 'player 1' currently exist", "Cy"},
        {0, "   ", "Player has to have name", "Cy"},
        {1, "CY", nullptr, "CY"},  // its own name in other letters
        {1, "PLAYER 1", "Player 'PLAYER 1' currently exist", "CY"},
        {0, "Dorian", nullptr, "Dorian"},  // a computer driver's name
        {1, "Zed Two", nullptr, "Zed Two"},
    };
    for (const auto& c : cases) {
        const size_t before = Roster().profiles.size();
        Enter(p, c.rename, c.typed);
        const YPlayerProfile* now = Roster().FindProfileById(Current());
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now->name, c.current) << c.typed;
        if (c.refusal) {
            EXPECT_EQ(BoxText(p), c.refusal);
            EXPECT_EQ(Box(p)->titleText, "Info");
        } else {
            EXPECT_EQ(Box(p), nullptr) << c.typed;
        }
        // Only a new driver that was not refused adds a profile: "Cy" gives before + 1, while the
        // rename to "CY" and each refusal give before + 0. The difference is tested because
        // profiles holds the computer drivers as well.
        EXPECT_EQ(Roster().profiles.size(), before + (c.rename || c.refusal ? 0 : 1)) << c.typed;
        EXPECT_EQ(Rows(p)[static_cast<size_t>(p.selectedRow)], c.current);
    }
    // The computer driver of that name took the suffix; the renamed driver's
    // folder is the cleaned new name.
    EXPECT_STREQ(Roster().FindProfileById(0)->name, "Dorian <AI>");
    // The space in the name becomes an underscore in the folder's name.
    EXPECT_TRUE(IsDir(Root() + "Zed_Two"));
    EXPECT_FALSE(IsDir(Root() + "Dorian")) << "moved";
    EXPECT_TRUE(IsDir(Root() + "Cy")) << "a change of letters only moves nothing";
    EXPECT_EQ(Rows(p), (std::vector<std::string>{"Player 1", "CY", "Zed Two"}));
}

TEST_F(DriverPlane, ANinthDriverIsRefused)
{
    // Seven drivers and the "Player 1" already there make eight, which fills the list.
    for (int i = 0; i < 7; ++i)
        Add(("D" + std::to_string(i)).c_str());
    YDriverPlane p(&app->host);
    EXPECT_EQ(p.rowCount, 8);
    p.HandleEvent(Event(3389));
    EXPECT_EQ(BoxText(p), "You cannot add more players\n - please use existing ones!");
    EXPECT_EQ(Box(p)->titleText, "Info!");
    // The notice may have no field at all or a hidden one; both mean that no name can be typed.
    EXPECT_EQ(Box(p)->field == nullptr || !Box(p)->field->visible, true) << "no name entry";
}

TEST_F(DriverPlane, DeletingAsksFirstAndIsRefusedWhileTooFewDriversWouldRemain)
{
    YPlayerProfile* me = Roster().GetLocalProfile(0);
    {
        YDriverPlane p(&app->host);
        p.HandleEvent(Event(3391));
        EXPECT_EQ(BoxText(p), "You cannot delete the last player!");
        EXPECT_EQ(Box(p)->titleText, "Info!");
    }
    YPlayerProfile* ann = Add("Ann");
    Roster().EnsureLocalPlayers(2);
    // EnsureLocalPlayers itself gives the second slot a driver, here Ann; the refusals below build
    // on that.
    ASSERT_EQ(Roster().slotProfileIds[1], ann->id);
    {
        // Two drivers serve two players, so deleting either would leave one.
        YDriverPlane p(&app->host);
        p.HandleEvent(Event(3391));
        EXPECT_EQ(BoxText(p), "You need at least two players");
    }
    // Three drivers for two players: the second player's driver stays.
    Add("Bob");
    // Now both slots hold Ann. With three drivers the count no longer forbids the deletion, which
    // leaves the second player's claim as the only reason to refuse.
    Roster().slotProfileIds[0] = ann->id;
    {
        YDriverPlane p(&app->host);
        ASSERT_EQ(p.SelectedProfile(), ann);
        p.HandleEvent(Event(3391));
        EXPECT_EQ(BoxText(p), "This player is chosen by the other player!");
    }
    // One player: Ann goes after the question's first button.
    Roster().localCount = 1;
    YDriverPlane p(&app->host);
    ASSERT_EQ(p.SelectedProfile(), ann);
    p.HandleEvent(Event(3391));
    ASSERT_NE(Box(p), nullptr);
    EXPECT_EQ(Box(p)->titleText, "Caution!");
    EXPECT_EQ(BoxText(p), "Do you really want to remove player:\n 'Ann'?");
    EXPECT_EQ(Box(p)->buttonEvent[0], 3197u);
    // The delete event only asks; the folder must still be there until the question is answered.
    ASSERT_TRUE(IsDir(Root() + "Ann"));
    p.DeleteChildren();
    // Sent by hand in place of a click on the first button. The roster owned Ann's profile, so the
    // pointer is not used from here on.
    p.HandleEvent(Event(3197));
    EXPECT_FALSE(IsDir(Root() + "Ann"));
    EXPECT_EQ(Rows(p), (std::vector<std::string>{"Player 1", "Bob"}));
    EXPECT_EQ(Current(), me->id);
}

TEST_F(DriverPlane, AFolderThatCannotMoveIsSaidAndTheDriverKeepsIt)
{
    YPlayerProfile* ann = Add("Ann");
    Roster().slotProfileIds[0] = ann->id;
    YDriverPlane p(&app->host);
    // Copied as text, because ann->dir is the profile's own buffer and a rename could change it
    // under the comparison.
    const std::string folder = ann->dir;
    // With no folder on the disk the move has to fail. The new name is kept all the same, and no
    // folder is made for it.
    std::filesystem::remove_all(Root() + "Ann");
    Enter(p, 1, "Bea");
    EXPECT_EQ(BoxText(p), "The player's folder could not be renamed; it keeps its old folder.");
    EXPECT_STREQ(ann->name, "Bea");
    EXPECT_EQ(std::string(ann->dir), folder);
    EXPECT_FALSE(IsDir(Root() + "Bea"));
}

TEST_F(DriverPlane, ATranslatedFormatWithOtherConversionsGivesWayToTheEnglishOne)
{
    // The English text is itself the configuration key. A translation is used only if its
    // conversions match: "Gracz '%s' istnieje" takes one string as the key does, while "%d %s" and
    // a second %s would ask for arguments that are not passed.
    const struct {
        const char* key;
        const char* translated;
        const char* shown;
    } cases[] = {
        {"Player '%s' currently exist", "Gracz '%s' istnieje", "Gracz 'player 1' istnieje"},
        {"Player '%s' currently exist", "Gracz %d %s", "Player 'player 1' currently exist"},
        {"Do you really want to remove player:\n '%s'?", "Usun\n '%s' %s?",
         "Do you really want to remove player:\n 'Ann'?"},
    };
    YPlayerProfile* ann = Add("Ann");
    for (const auto& c : cases) {
        yc->config.SetString2("menu", "drivers plane", c.key, c.translated);
        Roster().slotProfileIds[0] = ann->id;
        YDriverPlane p(&app->host);
        // The key's first letter picks the way to its message: P goes through a name already in
        // use, the other through the delete question. No case changes the roster, so Ann serves
        // them all.
        if (c.key[0] == 'P')
            Enter(p, 0, "player 1");
        else
            p.HandleEvent(Event(3391));
        EXPECT_EQ(BoxText(p), c.shown) << c.translated;
    }
}
