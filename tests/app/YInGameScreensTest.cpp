// The menus' screens over a race: the loading screen's exit question, the
// end-of-race frame with the results and the play-again question, the
// notice frames the common handler opens, the in-game menu's restart, and
// the replay of a network game on real sockets.

#include <gtest/gtest.h>

#include "app/YPlaneFactory.h"
#include "menus/YMenuPlane.h"
#include "menus/YMessageBoxPlane.h"
#include "platform/PlatTime.h"
#include "race/YRaceState.h"
#include "tests/app/MenuStateKit.h"
#include "tests/net/NetSessionKit.h"

namespace {

class InGame : public MenuKit {
protected:
    void SetUp() override
    {
        MenuKit::SetUp();
        app->session.raceWorld.Set(1.0f);
        race = new YRaceState(app->session);
    }
    void TearDown() override
    {
        delete race;
        MenuKit::TearDown();
    }
    /// Hands every due event to the race, the clock moved by ms.
    std::vector<uint32_t> Run(uint32_t ms = 0)
    {
        std::vector<uint32_t> seen;
        for (uint32_t t = 0;; t += 10) {
            YEvent e;
            while (app->events.Get(e)) {
                seen.push_back(e.id);
                race->HandleEvent(e);
            }
            if (t >= ms)
                break;
            now += 10;
        }
        return seen;
    }
    void Post(uint32_t id, uint32_t w = 0)
    {
        app->events.Post(id, w);
        Run();
    }
    YRaceState* race = nullptr;
};

}  // namespace

// The in-game row: Esc opens the in-game menu (plane 22) unless a screen
// is open or the game is over; 3520 opens it unless a screen is open.
TEST_F(InGame, EscAndTheOutsideEventOpenTheInGameMenu)
{
    YEvent esc{};
    esc.id = kEventEscape;
    race->HandleEvent(esc);
    ASSERT_NE(race->plane, nullptr);
    EXPECT_EQ(race->plane->id, YRaceState::kInGameMenuPlane);
    YPlane* open = race->plane;
    race->HandleEvent(YEvent{YRaceState::kEvOpenMenu, 0, 0, 0, 0});
    EXPECT_EQ(race->plane, open) << "3520 leaves an open screen";
    DeleteOwned(&race->plane);
    app->session.net.localPlayState = 5;
    race->HandleEvent(esc);
    EXPECT_EQ(race->plane, nullptr) << "a finished game opens no menu";
    race->HandleEvent(YEvent{YRaceState::kEvOpenMenu, 0, 0, 0, 0});
    ASSERT_NE(race->plane, nullptr);
    EXPECT_EQ(race->plane->id, YRaceState::kInGameMenuPlane);
    app->session.net.localPlayState = 0;
}

TEST_F(InGame, EscWhileLoadingAsksAndTheAnswerStopsOrGoesOn)
{
    const struct {
        uint32_t button;  // 3194 first, 3195 second; 0: the box goes with the screen
        int abort;
    } answers[] = {{3194, 1}, {3195, 0}, {0, 0}};
    for (const auto& a : answers) {
        race->abortLoading = 0;
        race->plane = CreatePlane(19, app);
        ASSERT_EQ(race->loadingScreen, static_cast<YLoadingScreen*>(static_cast<YMenuPlane*>(race->plane)));
        Post(kEventEscape);
        EXPECT_EQ(race->loadWait, 1);
        YPlane* box = race->plane->FirstChild();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->id, 21);
        EXPECT_EQ(static_cast<YMessageBoxPlane*>(box)->kind, 1);
        if (a.button)
            Post(a.button);
        else
            race->plane->DeleteChildren();
        EXPECT_EQ(race->loadWait, 0) << a.button;
        EXPECT_EQ(race->abortLoading, a.abort) << a.button;
        DeleteOwned(&race->plane);
        EXPECT_EQ(race->loadingScreen, nullptr);
    }
}

TEST_F(InGame, TheResultsOpenTheEndOfRaceFrameAndItsPlayAgainQuestion)
{
    race->HandleEvent(YEvent{YRaceState::kEvResults, 0, 0, 0, 0});
    ASSERT_NE(race->plane, nullptr);
    EXPECT_EQ(race->plane->id, 6);
    EXPECT_EQ(race->levelRendering, 0);
    Run();
    auto* frame = static_cast<YMenuPlane*>(race->plane);
    ASSERT_NE(frame->FirstChild(), nullptr);
    EXPECT_EQ(frame->FirstChild()->id, 7);
    EXPECT_STREQ(frame->Title(), "Results");
    Post(kEventEnter);  // the results are done: 3515
    YPlane* box = frame->FirstChild()->FirstChild();
    ASSERT_NE(box, nullptr);
    auto* question = static_cast<YMessageBoxPlane*>(box);
    EXPECT_STREQ(question->Text(), "Would you like to try again?");
    EXPECT_EQ(question->buttonEvent[0], 3504u);
    EXPECT_EQ(question->buttonEvent[1], 3507u);
    // The second button: back to the menus.
    Post(3195);
    EXPECT_EQ(race->done, 1);
    EXPECT_EQ(app->modeRequest.Get(), 0);
}

TEST_F(InGame, ANoticeDuringARaceOpensItsFrameAndTheFrameItsBox)
{
    const struct {
        uint32_t event;
        int32_t frame;
        const char* text;
    } notices[] = {
        {3027, 26, "Player cannot connect to server. Do you want to reconnect?"},
        {3029, 28, "Server closed down!"},
        {3031, 27, "Server cannot initialize level..."},
    };
    for (const auto& n : notices) {
        Post(n.event);
        ASSERT_NE(race->plane, nullptr) << n.event;
        EXPECT_EQ(race->plane->id, n.frame);
        YPlane* box = race->plane->FirstChild();
        ASSERT_NE(box, nullptr) << n.event;
        EXPECT_STREQ(static_cast<YMessageBoxPlane*>(box)->Text(), n.text);
        DeleteOwned(&race->plane);
    }
}

TEST_F(InGame, RestartClosesTheMenuAndRestartsTheRace)
{
    Post(kEventEscape);
    ASSERT_NE(race->plane, nullptr);
    EXPECT_EQ(race->plane->FirstChild()->id, 23);
    race->stepCounter = 500;
    Post(3505);  // no car has finished: as replay
    EXPECT_EQ(race->plane, nullptr);
    EXPECT_EQ(race->stepCounter, 0);
    EXPECT_EQ(race->levelRendering, 1);
}

namespace {

/// server hosts on a free port and joiner joins it over the loopback.
bool ServeAndJoin(YNetSession& server, YNetSession& joiner)
{
    server.port = joiner.port = FreeUdpPort();
    if (!server.StartNetwork() || !joiner.StartNetwork())
        return false;
    server.Listen();
    server.StartServer();
    return JoinOverLoopback(joiner, server, server.port);
}

}  // namespace

// "replay" in a network game: a server's restarts every computer's race
// (3506 to all, then its 3210 to all); a client's asks the server, which
// answers all, and the client restarts only at the server's word.
TEST_F(InGame, AReplayInANetworkGameRestartsEveryComputersRaceAtTheServersWord)
{
    YNetSession& own = app->session.net;
    KitHost otherHost{"Cleo"};
    YNetSession other(&otherHost);
    race->HandleEvent(YEvent{YRaceState::kEvResults, 0, 0, 0, 0});
    ASSERT_NE(race->plane, nullptr);
    Run();

    // This computer serves.
    ASSERT_TRUE(ServeAndJoin(own, other));
    otherHost.events.Clear();
    std::vector<uint32_t> seen = Run();
    app->events.Post(3504);
    seen = Run();
    other.Update();
    EXPECT_TRUE(Has(seen, 3506));
    EXPECT_TRUE(Has(seen, YRaceState::kEvRestart));
    EXPECT_TRUE(otherHost.Took(3506));
    EXPECT_TRUE(otherHost.Took(YRaceState::kEvRestart));

    // This computer joins the other.
    other.Reset();
    own.Reset();
    otherHost.events.Clear();
    Run();
    race->HandleEvent(YEvent{YRaceState::kEvResults, 0, 0, 0, 0});
    Run();
    ASSERT_TRUE(ServeAndJoin(other, own));
    Run();
    app->events.Post(3504);
    seen = Run();
    EXPECT_FALSE(Has(seen, 3506)) << "a client asks; it does not replay alone";
    other.Update();
    EXPECT_TRUE(otherHost.Took(3506)) << "the server replays on a client's word";
    own.Update();
    seen = Run();
    EXPECT_TRUE(Has(seen, 3506));
    EXPECT_FALSE(Has(seen, YRaceState::kEvRestart)) << "the client waits for the server's restart";
    own.Reset();
    other.Reset();
}
