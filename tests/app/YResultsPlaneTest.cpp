// The results screen: at most four rows in the standings' order, the
// verdict per car in a campaign mission, the headings by their count, one
// question per lead-on, and the network client's exit question.

#include "menus/YResultsPlane.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/YMessageBoxPlane.h"
#include "tests/app/MenuStateKit.h"
#include "ui2d/YTextLabel.h"

namespace {

// Fixture for tests that build a results plane on the kit's application and inspect it through its
// public rows, columns and child widgets, or through the events it leaves in the queue.
class ResultsPlane : public MenuKit {
protected:
    /// Whether a text label with that text exists on the plane.
    static bool HasLabel(const YPlane& p, const char* text)
    {
        for (size_t i = 0; i < p.WidgetCount(); ++i) {
            YWidget* w = p.WidgetAt(i);
            // The type check comes first, so the cast is reached only for text labels; wrapping
            // the text in a string compares characters, not pointers.
            if (w->GetTypeId() == kWidgetTextLabel && std::string(static_cast<YTextLabel*>(w)->text) == text)
                return true;
        }
        return false;
    }
};

// Fills only the fields that these tests vary; the rest keep the defaults of YStandingsCar.
YStandingsCar Car(int32_t id, const char* name, int32_t status, int32_t laps, float time)
{
    YStandingsCar c;
    c.carId = id;
    c.name = name;
    c.raceStatus = status;
    c.lapsDone = laps;
    c.raceTime = time;
    return c;
}

}  // namespace

TEST_F(ResultsPlane, FourRowsInOrderWithTheirVerdicts)
{
    YResultsPlane p(app);
    EXPECT_TRUE(p.rows.empty()) << "no race, no rows";
    const std::vector<YStandingsCar> cars = {
        Car(1, "Ann", 3, 3, 70.0f),                                   // too slow
        Car(2, "Dorian", 3, 3, 50.0f), Car(3, "Lucas", 4, 3, 40.0f),  // out: unfinished
        Car(4, "Alex", 2, 1, 20.0f),   Car(5, "Mason", 2, 0, 5.0f),
    };
    YStandingsMission m;
    m.gameMode = 1;
    m.laps = 3;
    m.checks = 4;
    m.reqTime = 60.0f;
    m.campaign = true;
    p.BuildTable(cars, m);
    // Five cars go in and four rows come out; stopping here on a mismatch keeps the indexing below
    // in range.
    ASSERT_EQ(p.rows.size(), 4u);
    // Status 3 ranks first, by time: Dorian's 50 beats Ann's 70. Lucas has the lower time of 40
    // but status 4, so he follows them, and Alex with one lap beats Mason with none. Only Dorian
    // is both finished and within the required 60.
    const char* const names[4] = {"Dorian", "Ann", "Lucas", "Alex"};
    const char* const verdicts[4] = {"PASSED", "FAILED", "FAILED", "FAILED"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.rows[static_cast<size_t>(i)].name, names[i]) << i;
        EXPECT_EQ(p.rows[static_cast<size_t>(i)].status, verdicts[i]) << i;
    }
    EXPECT_TRUE(HasLabel(p, "4."));
    EXPECT_FALSE(HasLabel(p, "5."));
    EXPECT_FALSE(HasLabel(p, "Mason"));
    // Four columns: the long headings.
    EXPECT_TRUE(HasLabel(p, "Laps/Checks"));
    EXPECT_TRUE(HasLabel(p, "Best Lap"));
    EXPECT_TRUE(HasLabel(p, "Status"));
    EXPECT_TRUE(HasLabel(p, "3/0")) << "a finished car's laps";
    EXPECT_TRUE(HasLabel(p, "1/0"));

    // Same cars and mission with only the flag changed, so Dorian's lost verdict comes from the
    // flag alone.
    m.campaign = false;
    YResultsPlane free(app);
    free.BuildTable(cars, m);
    EXPECT_EQ(free.rows[0].status, "") << "free play has no verdict";
    EXPECT_EQ(free.columns.size(), 3u) << "no status column";

    m.gameMode = 7;  // no such mode: the name and the place only
    // The flag is set again so that the empty status below is due to the mode, not to free play.
    m.campaign = true;
    YResultsPlane none(app);
    none.BuildTable(cars, m);
    EXPECT_TRUE(none.columns.empty());
    EXPECT_EQ(none.rows.size(), 4u);
    EXPECT_EQ(none.rows[0].status, "");
}

TEST_F(ResultsPlane, AKeyAsksThePlayAgainQuestionOnce)
{
    KitState s(app);
    YResultsPlane* p = new YResultsPlane(app);
    s.plane = p;
    YEvent key;
    key.id = kEventKeyDown;
    YEvent ch;
    ch.id = kEventChar;
    // Both events must be reported as handled, although only the first may queue the question.
    EXPECT_EQ(p->HandleEvent(key), 1);
    EXPECT_EQ(p->HandleEvent(ch), 1);
    std::vector<uint32_t> ids;
    YEvent e;
    while (app->events.Get(e))
        ids.push_back(e.id);
    // Counting one id lets other events share the queue without failing the test.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 3515u), 1);
}

TEST_F(ResultsPlane, EscOnANetworkClientAsksToExit)
{
    // The session is set up before the plane exists, so its constructor already sees the client's
    // state.
    app->session.roster.playType = 2;
    app->session.net.state = 3;
    KitState s(app);
    YResultsPlane* p = new YResultsPlane(app);
    s.plane = p;
    YEvent esc;
    esc.id = kEventEscape;
    EXPECT_EQ(p->HandleEvent(esc), 1);
    const YMessageBoxPlane* box = static_cast<const YMessageBoxPlane*>(p->FirstChild());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->Text(), "Would you like to exit?");
    EXPECT_EQ(box->buttonEvent[0], 3507u);
    YEvent e;
    // Escape must open the exit box instead of the play-again question, not in addition to it.
    while (app->events.Get(e))
        EXPECT_NE(e.id, 3515u);
}
