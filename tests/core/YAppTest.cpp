/*
 * Drives the application object through its public calls and checks what it leaves behind: return
 * codes, queued events, configuration values, pool and list state. Most tests take a ready
 * application from the shared fixture, while the full run through OpenGL builds and tears down its
 * own. Events are the usual evidence: a test empties the queue, sends a window message, command or
 * event, then drains the queue and compares the ids in order. Start-up tests write demo data to a
 * temporary directory, spoil one thing, and expect the run to stop.
 */
#include "core/YApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>

#include "core/YAppState.h"
#include "core/YClass.h"
#include "core/YEntry.h"
#include "menus/YMenuStandIn.h"
#include "platform/PlatKeys.h"
#include "platform/PlatWindow.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"

namespace {

class AppTest : public AppFixture {
protected:
    // Goes through the real command-line path, so the data directory is found as in a normal
    // start. The answer is 0 when start-up is refused and 1 once the top loop has been reached,
    // even if that loop ends at once.
    int Run(const std::string& dir)
    {
        SetProcessCommandLine(("scrapvolt -def dir=" + dir).c_str());
        return app->InitAndRun(nullptr, nullptr, "", 5);
    }
};

// A state that records what reaches it.
class TestState : public YAppState {
public:
    explicit TestState(YApp* a) : YAppState(a) {}
    int HandleCommand(int command) override { return OnMenuCommand(command); }
};

// Returns the ids in queue order and leaves the queue empty, so consecutive checks don't see each
// other's events. The parameters are dropped; a test that needs them calls Get itself.
std::vector<uint32_t> Drain(YEventQueue& q)
{
    std::vector<uint32_t> ids;
    YEvent e;
    while (q.Get(e))
        ids.push_back(e.id);
    return ids;
}

}  // namespace

TEST_F(AppTest, StartUpRefusals)
{
    {
        TempDir empty;
        EXPECT_EQ(Run(empty.Path()), 0);  // "No .yi"
    }
    TempDir d;
    ASSERT_TRUE(WriteDemoData(d.Path()));
    // A mission catalogue holding only "text" and "snd" is empty.
    d.Write("mission.yi", "#YI v1.0\n[mission\\text]\n\"a\"=\"b\"\n[mission\\snd]\n\"a\"=\"b\"\n");
    // The cars did load, so the empty mission catalogue is what refuses the start.
    EXPECT_EQ(Run(d.Path()), 0);
    EXPECT_EQ(app->missions.Count(), 0);
    EXPECT_GT(app->cars.Count(), 0);
}

TEST_F(AppTest, MissingDataFileStopsStartUp)
{
    TempDir d;
    ASSERT_TRUE(WriteDemoData(d.Path()));
    // Removed after the demo data is written, so this is the only file missing and the error must
    // name it.
    std::remove(d.File("data/sv_splash.bmb").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(d.Path()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot find file"), std::string::npos) << err;
    EXPECT_NE(err.find("sv_splash.bmb"), std::string::npos) << err;
}

// The whole run through OpenGL needs an X display (the suite runs under Xvfb).
TEST(AppRun, StartsTheDisplayRunsTheMenuUntilTheWindowIsClosedAndSavesTheConfiguration)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // Must be set before the application opens its window; the 1 overwrites a driver already
    // chosen in the environment.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    TempDir d;
    ASSERT_TRUE(WriteDemoData(d.Path()));
    // No fixture here: the global has to exist before the application is built, and it outlives it
    // below because the configuration is still read and saved.
    yc = new YClass;
    YApp* app = new YApp;
    std::atomic<bool> stop{false};
    // Other windows on the same display can take the focus, and an inactive
    // window's pump keeps waiting: activate, then close, until the run ends.
    std::thread closer([&] {
        // The window appears only some time into the run, so a failed lookup just means trying
        // again 200 ms later.
        while (!stop) {
            if (plat::WindowHandle w = plat::FindWindow("Scrapvolt")) {
                plat::PostWindowMessage(w, plat::kWmActivate, plat::kWaActive, 0);
                plat::PostWindowMessage(w, plat::kWmClose, 0, 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    SetProcessCommandLine(("scrapvolt -def dir=" + d.Path()).c_str());
    EXPECT_EQ(app->InitAndRun(nullptr, nullptr, "", 5), 1);
    // InitAndRun blocks until the window closes, so the flag is set only afterwards. The thread
    // must be joined before its object goes out of scope, or the program terminates; a fatal
    // assertion between its start and the join would skip that.
    stop = true;
    closer.join();
    EXPECT_EQ(app->modeRequest.Get(), 1);
    EXPECT_EQ(app->control.done, 1);
    EXPECT_EQ(app->currentRenderer, nullptr);  // the display was stopped again
    // The fallbacks -1 and 0 differ from the expected values, so a missing key can't pass.
    EXPECT_EQ(yc->config.GetInt("display", "type", -1), 0);
    EXPECT_EQ(yc->config.GetInt("display", "BPP", 0), 32);
    EXPECT_STREQ(app->levels.At(0)->name, "arena");  // sorted by name
    app->rendGL.Shutdown();
    delete app;
    yc->config.SaveAndClear();
    EXPECT_TRUE(d.Exists("config.yb"));
    delete yc;
    yc = nullptr;
}

TEST_F(AppTest, WithoutOpenGLTheDisplayStartGivesUp)
{
    // An unset driver counts as an empty string, so a machine with a display skips this unless the
    // dummy driver is chosen explicitly.
    if (std::getenv("DISPLAY") && std::string(std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "") != "dummy")
        GTEST_SKIP() << "a display is there";
    TempDir d;
    ASSERT_TRUE(WriteDemoData(d.Path()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(d.Path()), 1);  // the top loop ends; init-and-run still answers 1
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot initialize OpenGL or DirectX"), std::string::npos) << err;
}

TEST_F(AppTest, WindowProcedureTurnsMessagesIntoEvents)
{
    ASSERT_EQ(app->RegisterWindowClass(nullptr), 1);
    app->renderers[0] = app->renderers[1] = nullptr;  // a plain window, no OpenGL
    ASSERT_EQ(app->StartDisplay(1), 1);
    plat::WindowHandle w = app->window;
    // Drops whatever creating the window queued, so the list below holds only the messages sent
    // here.
    app->events.Clear();
    app->control.Init();

    // Closing is only a request: the message is answered and queued as an event, and the window
    // stays until the display is stopped.
    EXPECT_EQ(plat::SendWindowMessage(w, plat::kWmClose, 0, 0), 1);
    EXPECT_TRUE(plat::IsWindow(w));
    plat::SendWindowMessage(w, plat::kWmKeyDown, plat::kVkReturn, 0);
    plat::SendWindowMessage(w, plat::kWmKeyDown, plat::kVkEscape, 0);
    plat::SendWindowMessage(w, plat::kWmKeyDown, 'A', 0);
    plat::SendWindowMessage(w, plat::kWmKeyUp, 'A', 0);
    plat::SendWindowMessage(w, plat::kWmChar, 'a', 0);
    EXPECT_EQ(Drain(app->events), (std::vector<uint32_t>{100, 102, 101, 105, 144, 106}));

    EXPECT_EQ(plat::SendWindowMessage(w, plat::kWmSysKeyDown, plat::kVkTab, 0), 1);
    EXPECT_EQ(plat::SendWindowMessage(w, plat::kWmSysKeyUp, plat::kVkMenu, 0), 1);
    app->control.windowed = 0;
    EXPECT_EQ(plat::SendWindowMessage(w, plat::kWmSysCommand, plat::kScMove, 0), 1);
    app->control.windowed = 1;
    EXPECT_EQ(plat::SendWindowMessage(w, plat::kWmSysCommand, plat::kScScreenSave, 0), 0);

    // The modifier flags ride on the key event.
    app->modifiers = 2;
    plat::SendWindowMessage(w, plat::kWmKeyDown, 'B', 0);
    YEvent e;
    ASSERT_EQ(app->events.Get(e), 1);
    EXPECT_EQ(e.id, 105u);
    EXPECT_EQ(e.wParam, static_cast<uint32_t>('B'));
    EXPECT_EQ(e.lParam, 2u);

    // Deactivation mutes effects and music at once.
    plat::SoundDeviceOptions memoryOnly;
    // Sound is mixed in memory only, so the test needs no audio device. The options must be set
    // before Start.
    memoryOnly.openOutput = false;
    app->sound.SetDeviceOptions(memoryOnly);
    ASSERT_EQ(app->sound.Start(0, 44100), 1);
    // Raised first, so the 0 after deactivation can only come from the mute.
    app->sound.SetGroupVolume(1, 1.0f);
    plat::SendWindowMessage(w, plat::kWmActivate, plat::kWaInactive, 0);
    EXPECT_EQ(app->active, 0);
    EXPECT_EQ(app->sound.groupVolume[1], 0.0f);
    app->musicAllowed = 1;
    plat::SendWindowMessage(w, plat::kWmActivate, plat::kWaActive, 0);
    EXPECT_EQ(app->active, 1);
    app->StopDisplay();
}

TEST_F(AppTest, BaseStateHandler)
{
    TestState s(app);
    app->events.Clear();
    YEvent quit{};
    quit.id = kEventEscape;
    s.OnFrameEvent(quit);
    EXPECT_EQ(app->modeRequest.Get(), 1);
    EXPECT_EQ(Drain(app->events), std::vector<uint32_t>{107});

    struct Cmd { int command; std::vector<uint32_t> events; } cmds[] = {
        {40002, {100}}, {40005, {123}}, {40006, {103}}, {40007, {104}}, {40101, {101}}};
    for (const Cmd& c : cmds) {
        EXPECT_EQ(s.OnMenuCommand(c.command), 1);
        EXPECT_EQ(Drain(app->events), c.events) << c.command;
    }
    EXPECT_EQ(s.OnMenuCommand(12345), 0);

    // A plane switch drops queued Enter and Esc before the new plane shows.
    s.plane = CreatePlane(3, app);
    // Only a request: the switch happens inside the next OnEvent, whatever that event is. Of the
    // three events queued below, the character (106) survives and 109 follows it.
    s.pendingPlane = 14;
    app->events.Post(kEventEnter);
    app->events.Post(kEventEscape);
    app->events.Post(kEventChar, 'x');
    YEvent any{};
    any.id = 5000;
    s.OnEvent(any);
    ASSERT_NE(s.plane, nullptr);
    EXPECT_EQ(s.plane->id, 14);
    EXPECT_STREQ(s.plane->name, "PLANE_MM_OPTIONS");
    EXPECT_EQ(Drain(app->events), (std::vector<uint32_t>{106, 109}));

    // 3192 for another plane only clears the focus.
    YEvent closed{};
    closed.id = 3192;
    // wParam names the plane that closed. Plane 14 is showing, so 3 leaves it in place and 14
    // deletes it.
    closed.wParam = 3;
    s.OnEvent(closed);
    EXPECT_NE(s.plane, nullptr);
    closed.wParam = 14;
    s.OnEvent(closed);
    EXPECT_EQ(s.plane, nullptr);

    // Alt+F4 with "splashEndCount" 0 ends the program at once.
    yc->config.SetInt("menu", "splashEndCount", 0);
    s.OnMenuCommand(40106);
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(app->control.done, 1);
    EXPECT_EQ(app->modeRequest.Get(), 0);
}

TEST_F(AppTest, PlaneFactory)
{
    for (int id : {0, 15, 34, -1})
        EXPECT_EQ(CreatePlane(id, app), nullptr) << id;
    // Ids 25 and 33 share a name, so only the id tells those two planes apart.
    struct Case { int id; const char* name; } cases[] = {
        {1, "PLANE_MM_INTRO"}, {21, "PLANE_MM_MESSAGEBOX_BIG"}, {25, "PLANE_MM_IG_SCOREBOARD"},
        {33, "PLANE_MM_IG_SCOREBOARD"}, {31, "PLANE_NET_CLIENT_CANNOT_START"}};
    for (const Case& c : cases) {
        YPlane* p = CreatePlane(c.id, app);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->id, c.id);
        EXPECT_STREQ(p->name, c.name);
        delete p;
    }
}

TEST_F(AppTest, NodePoolAndUpdateLists)
{
    YSceneNode* a = app->AllocNode(0);
    YSceneNode* keep = a;
    // Freeing clears the caller's pointer, and the next allocation hands out the same node again,
    // hence the copy in keep.
    app->FreeNode(&a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(app->AllocNode(1), keep);
    // With the reused node, 301 are live. A page holds 256, so a second one is needed: 2 x 256 =
    // 512.
    for (int i = 0; i < 300; ++i)
        app->AllocNode(0);
    EXPECT_EQ(app->nodePool.PageCount(), 2);
    EXPECT_EQ(app->nodePool.Capacity(), 512);

    YUpdateLink x, y, z;
    app->SetUpdateCategory(&x, 3);
    app->SetUpdateCategory(&y, 3);
    app->SetUpdateCategory(&z, 0);
    EXPECT_EQ(app->updateLists[3].first, &y);  // linked in front
    EXPECT_EQ(app->updateLists[3].last, &x);
    EXPECT_EQ(app->updateCounts[3], 2);
    // Setting a new category unlinks from the old list first, so both counts change and x is left
    // as first and last.
    app->SetUpdateCategory(&y, 5);
    EXPECT_EQ(app->updateLists[3].first, &x);
    EXPECT_EQ(app->updateCounts[3], 1);
    EXPECT_EQ(app->updateCounts[5], 1);
    // -1 takes the link out of its list without joining another; both ends must be cleared when
    // the last one leaves.
    app->SetUpdateCategory(&x, -1);
    EXPECT_EQ(app->updateLists[3].first, nullptr);
    EXPECT_EQ(app->updateLists[3].last, nullptr);
}

TEST_F(AppTest, LapCountAndMusicFade)
{
    YMissionDesc& m = app->currentMission;
    m.elimination = 1;
    m.numAiPlayers = 5;
    app->roster.gameType = 0;
    EXPECT_EQ(app->GetLapCount(), 3);  // 1 local + 3 - 1
    // Without AI players the mission's own lap count decides, and 0 falls back to 3.
    m.numAiPlayers = 0;
    m.lapCount = 0;
    EXPECT_EQ(app->GetLapCount(), 3);
    m.lapCount = 7;
    EXPECT_EQ(app->GetLapCount(), 7);

    app->lastInputTime = 0;
    // The fade starts 30 s after the last input and lasts 4 s: at 31 it is 1 - 1/4 = 0.75, at 33
    // it is 0.25, and from 34 it stays at 0.
    struct Step { float clock; float fade; } steps[] = {{29, 1}, {31, 0.75f}, {33, 0.25f}, {34, 0}, {40, 0}};
    for (const Step& s : steps) {
        app->clock = s.clock;
        app->UpdateMusicFade();
        EXPECT_FLOAT_EQ(app->sound.musicFade, s.fade) << s.clock;
    }
    app->OnUserInput();  // a key brings the music back at once
    EXPECT_FLOAT_EQ(app->sound.musicFade, 1.0f);
    EXPECT_EQ(app->musicFading, 0);
}

TEST_F(AppTest, CatalogueKeepsTheCurrentEntryByName)
{
    yc->config.SetString2("car", "zeta", "k", "1");
    yc->config.SetString2("car", "Alpha", "k", "1");
    yc->config.SetString2("car", "mid", "k", "1");
    yc->config.SetString2("car", "SND", "k", "1");
    app->cars.LoadCars();
    // Four entries were written, but "SND" is no car: the reserved name is skipped in upper case
    // too.
    ASSERT_EQ(app->cars.Count(), 3);
    EXPECT_STREQ(app->cars.At(0)->name, "Alpha");
    app->cars.current = 2;  // "zeta"
    yc->config.SetString2("car", "beta", "k", "1");
    app->cars.LoadCars();
    // "beta" sorts in before "zeta" and moves it from index 2 to 3, so an index held across a
    // reload goes stale. The lookup ignores case.
    EXPECT_EQ(app->cars.FindByName("ZETA"), 3);
    EXPECT_EQ(app->cars.FindByName("none"), -1);
}
