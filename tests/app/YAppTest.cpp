#include "app/YApp.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/YEntry.h"
#include "app/YPlaneFactory.h"
#include "core/YClass.h"
#include "core/YProfiler.h"
#include "menus/YMenuState.h"
#include "menus/YMessageBoxPlane.h"
#include "platform/PlatKeys.h"
#include "platform/PlatSound.h"
#include "platform/PlatWindow.h"
#include "scene/YObjectReader.h"
#include "scene/YSceneNode.h"
#include "state/YAppState.h"
#include "tests/app/AppRunKit.h"
#include "tests/support/AppFixture.h"
#include "tests/support/BankFixtures.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/objects/ObjectWriter.h"
#include "vehicles/YCarDesc.h"

namespace {

class AppTest : public AppFixture {
protected:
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
    // Each refusal shows its own box, and the only one: a catalogue holding
    // only "text" and "snd" (any case) is empty. The demo's snapshot goes,
    // which would bring the demo entries back.
    struct Case {
        const char* file;
        const char* content;
        const char* message;
    } cases[] = {
        {nullptr, nullptr, "message box \"Exit\": No .yi [OK]"},
        {"level.yi", "#YI v1.0\n[level\\text]\n\"a\"=\"b\"\n[level\\Snd]\n\"a\"=\"b\"\n",
         "message box \"Exit\": To small amount of levels [OK]"},
        {"car.yi", "#YI v1.0\n[car\\TEXT]\n\"a\"=\"b\"\n", "message box \"Exit\": Too small amount of cars [OK]"},
        {"mission.yi", "#YI v1.0\n[mission\\text]\n\"a\"=\"b\"\n[mission\\snd]\n\"a\"=\"b\"\n",
         "message box \"Exit\": Too small amount of missions [OK]"},
    };
    for (const Case& c : cases) {
        TempDir d;
        if (c.file) {
            ASSERT_TRUE(CopyDemoData(d.Path()));
            std::remove(d.File("config.yb").c_str());
            d.Write(c.file, c.content);
        }
        TearDown();  // a fresh root and application object for each start
        SetUp();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(d.Path()), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(err.find("message box"), err.rfind("message box")) << err;
    }
    EXPECT_EQ(app->session.missions.Count(), 0);
    EXPECT_GT(app->session.cars.Count(), 0);
}

TEST_F(AppTest, MissingDataFileStopsStartUp)
{
    TempDir d;
    ASSERT_TRUE(CopyDemoData(d.Path()));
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
    WindowSystemOnX11 onX11;
    TempDir d;
    ASSERT_TRUE(CopyDemoData(d.Path()));
    yc = new YClass;
    YApp* app = new YApp;
    SetProcessCommandLine(("scrapvolt -def dir=" + d.Path()).c_str());
    {
        WindowCloser closer;
        EXPECT_EQ(app->InitAndRun(nullptr, nullptr, "", 5), 1);
    }
    EXPECT_EQ(app->modeRequest.Get(), 1);
    EXPECT_EQ(app->control.done, 1);
    EXPECT_EQ(app->currentRenderer, nullptr);  // the display was stopped again
    EXPECT_EQ(yc->config.GetInt("display", "type", -1), 0);
    EXPECT_EQ(yc->config.GetInt("display", "BPP", 0), 32);
    EXPECT_STREQ(app->session.levels.At(0)->name, "arena");  // sorted by name
    app->rendGL.Shutdown();
    delete app;
    yc->config.SaveAndClear();
    EXPECT_TRUE(d.Exists("config.yb"));
    delete yc;
    yc = nullptr;
}

TEST_F(AppTest, WithoutOpenGLTheDisplayStartGivesUp)
{
    if (std::getenv("DISPLAY") &&
        std::string(std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "") != "dummy")
        GTEST_SKIP() << "a display is there";
    TempDir d;
    ASSERT_TRUE(CopyDemoData(d.Path()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(d.Path()), 0);  // the top loop ends as a failed start
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot initialize OpenGL or DirectX"), std::string::npos) << err;
}

TEST_F(AppTest, WindowProcedureTurnsMessagesIntoEvents)
{
    ASSERT_EQ(app->RegisterWindowClass(nullptr), 1);
    app->renderers[0] = app->renderers[1] = nullptr;  // a plain window, no OpenGL
    ASSERT_EQ(app->StartDisplay(1), 1);
    plat::WindowHandle w = app->window;
    app->events.Clear();
    app->control.Init();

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
    app->control.keys.modifiers = 2;
    plat::SendWindowMessage(w, plat::kWmKeyDown, 'B', 0);
    YEvent e;
    ASSERT_EQ(app->events.Get(e), 1);
    EXPECT_EQ(e.id, 105u);
    EXPECT_EQ(e.wParam, static_cast<uint32_t>('B'));
    EXPECT_EQ(e.lParam, 2u);

    // Deactivation mutes effects and music at once.
    plat::SoundDeviceOptions memoryOnly;
    memoryOnly.openOutput = false;
    app->sound.SetDeviceOptions(memoryOnly);
    ASSERT_EQ(app->sound.Start(0, 44100), 1);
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

    struct Cmd {
        int command;
        std::vector<uint32_t> events;
    } cmds[] = {{40002, {100}}, {40005, {123}}, {40006, {103}}, {40007, {104}}, {40101, {101}}};
    for (const Cmd& c : cmds) {
        EXPECT_EQ(s.OnMenuCommand(c.command), 1);
        EXPECT_EQ(Drain(app->events), c.events) << c.command;
    }
    EXPECT_EQ(s.OnMenuCommand(12345), 0);

    // A plane switch drops queued Enter and Esc before the new plane shows.
    s.plane = CreatePlane(3, app);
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
    // (3325 is the main menu's own first step, posted as it was built.)
    EXPECT_EQ(Drain(app->events), (std::vector<uint32_t>{3325, 106, 109}));

    // A focused field takes Enter as character 13 and loses the focus.
    class Field : public YWidget {
    public:
        Field() : YWidget(nullptr) {}
        int32_t Draw() override { return 1; }
        int32_t OnChar(int32_t c) override
        {
            chars.push_back(uint32_t(c));
            return 0;
        }
        std::vector<uint32_t> chars;
    } field;
    YEvent enter{};
    enter.id = kEventEnter;
    s.focus = &field;
    EXPECT_EQ(s.OnEvent(enter), 1);
    EXPECT_EQ(field.chars, std::vector<uint32_t>{13});
    EXPECT_EQ(s.focus, nullptr);
    EXPECT_EQ(Drain(app->events), std::vector<uint32_t>{109});

    // 3192 for another plane only clears the focus: the next Enter is the
    // plane's, not the field's.
    s.focus = &field;
    YEvent closed{};
    closed.id = 3192;
    closed.wParam = 3;
    EXPECT_EQ(s.OnEvent(closed), 0);
    ASSERT_NE(s.plane, nullptr);
    EXPECT_EQ(s.plane->id, 14);
    EXPECT_EQ(s.focus, nullptr);
    s.OnEvent(enter);
    EXPECT_EQ(field.chars, std::vector<uint32_t>{13});
    // 3192 for the current plane deletes it and clears the focus too.
    s.focus = &field;
    closed.wParam = 14;
    EXPECT_EQ(s.OnEvent(closed), 0);
    EXPECT_EQ(s.plane, nullptr);
    EXPECT_EQ(s.focus, nullptr);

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
    struct Case {
        int id;
        const char* name;
    } cases[] = {{1, "PLANE_MM_INTRO"},
                 {21, "PLANE_MM_MESSAGEBOX_BIG"},
                 {25, "PLANE_MM_IG_SCOREBOARD"},
                 {33, "PLANE_MM_IG_SCOREBOARD"},
                 {31, "PLANE_NET_CLIENT_CANNOT_START"}};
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
    app->FreeNode(&a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(app->AllocNode(1), keep);
    for (int i = 0; i < 300; ++i)
        app->AllocNode(0);
    EXPECT_EQ(app->scene.nodePool.PageCount(), 2);
    EXPECT_EQ(app->scene.nodePool.Capacity(), 512);

    YUpdateLink x, y, z;
    app->SetUpdateCategory(&x, 3);
    app->SetUpdateCategory(&y, 3);
    app->SetUpdateCategory(&z, 0);
    EXPECT_EQ(app->updateLists[3].first, &y);  // linked in front
    EXPECT_EQ(app->updateLists[3].last, &x);
    EXPECT_EQ(app->updateCounts[3], 2);
    app->SetUpdateCategory(&y, 5);
    EXPECT_EQ(app->updateLists[3].first, &x);
    EXPECT_EQ(app->updateCounts[3], 1);
    EXPECT_EQ(app->updateCounts[5], 1);
    app->SetUpdateCategory(&x, -1);
    EXPECT_EQ(app->updateLists[3].first, nullptr);
    EXPECT_EQ(app->updateLists[3].last, nullptr);
}

TEST_F(AppTest, LapCountAndMusicFade)
{
    // Elimination: local players + min(limit, AI players) - 1 when above 1,
    // the limit 2 for game type 1 and 3 otherwise; else the lap count or 3.
    struct Case {
        int32_t local;
        int32_t gameType;
        float elimination, ai, laps;
        int expected;
    } cases[] = {{2, 0, 1, 5, 7, 4}, {2, 1, 1, 5, 7, 3}, {2, 2, 1, 5, 7, 4}, {1, 1, 1, 5, 7, 2}, {2, 1, 1, 1, 7, 2},
                 {1, 1, 1, 1, 7, 7}, {1, 0, 1, 0, 0, 3}, {2, 1, 0, 5, 7, 7}, {2, 1, 0, 5, 0, 3}, {2, 1, 0, 5, -2, 3}};
    YMissionDesc& m = app->session.currentMission;
    for (const Case& c : cases) {
        app->session.roster.localCount = c.local;
        app->session.roster.playType = c.gameType;
        m.values[kMisElimination] = c.elimination;
        m.values[kMisNumAiPlayers] = c.ai;
        m.values[kMisLapCount] = c.laps;
        EXPECT_EQ(app->session.GetLapCount(), c.expected)
            << c.local << " local, game type " << c.gameType << ", elimination " << c.elimination << ", " << c.ai
            << " AI, " << c.laps << " laps";
    }

    app->lastInputTime = 0;
    struct Step {
        float clock;
        float fade;
    } steps[] = {{29, 1}, {31, 0.75f}, {33, 0.25f}, {34, 0}, {40, 0}};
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
    for (const char* name : {"zeta", "Alpha", "mid", "SND", "beta", "Mu", "text"})
        yc->config.SetString2("car", name, "k", "1");
    // The entries in the order the configuration hands them out.
    std::vector<std::string> read;
    YConfigChildIter it;
    const char* name = nullptr;
    ASSERT_TRUE(yc->config.FirstChild(&it, yc->config.OpenSection("car", 0)));
    while (yc->config.NextChild(&it, &name))
        if (std::string(name) != "SND" && std::string(name) != "text")
            read.push_back(name);
    ASSERT_EQ(read.size(), 5u);
    const std::vector<std::string> sorted{"Alpha", "Mu", "beta", "mid", "zeta"};  // with case
    ASSERT_NE(read, sorted);  // the sort moves entries, so the index alone does not keep one

    // The current index picks the entry of the read order; the sort keeps
    // that entry current wherever it lands.
    struct Case {
        int32_t current;
        int readIndex;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {9, 4}, {-2, 0}};
    for (const Case& c : cases) {
        app->session.cars.current = c.current;
        app->session.cars.LoadCars(app->DescMakerOf<YCarDesc>());
        ASSERT_EQ(app->session.cars.Count(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(app->session.cars.At(i)->name, sorted[static_cast<size_t>(i)]) << i;
        ASSERT_GE(app->session.cars.current, 0);
        ASSERT_LT(app->session.cars.current, 5);
        EXPECT_EQ(app->session.cars.At(app->session.cars.current)->name, read[static_cast<size_t>(c.readIndex)])
            << c.current;
    }
    EXPECT_EQ(app->session.cars.FindByName("ZETA"), 4);
    EXPECT_EQ(app->session.cars.FindByName("none"), -1);
}

// The menu starts the sound manager and the music stream and plays track
// 201: its samples reach the mixer once the volumes come back.
TEST_F(AppTest, TheMenuPlaysItsMusicIntoTheMemoryMixer)
{
    TempDir d;
    ASSERT_TRUE(CopyDemoData(d.Path()));
    app->renderers[0] = app->renderers[1] = nullptr;  // a plain window
    plat::SoundDeviceOptions o;
    o.openOutput = false;
    app->sound.SetDeviceOptions(o);
    std::atomic<bool> stop{false};
    std::atomic<bool> heard{false};
    std::atomic<int> track{0};
    std::thread listener([&] {
        std::vector<int16_t> out(2 * 2048);
        for (int i = 0; i < 400 && !stop; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            plat::SoundDevice* dev = app->sound.Device();
            if (!dev || !app->music.IsStreaming())
                continue;
            track = app->music.CurrentTrack();
            dev->RenderFrames(out.data(), 2048);
            for (int16_t s : out)
                if (s != 0)
                    heard = true;
            if (heard)
                break;
        }
        while (!stop) {
            if (plat::WindowHandle w = plat::FindWindow("Scrapvolt"))
                plat::PostWindowMessage(w, plat::kWmClose, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    EXPECT_EQ(Run(d.Path()), 1);
    stop = true;
    listener.join();
    EXPECT_EQ(track.load(), 201);
    EXPECT_TRUE(heard.load());
    EXPECT_EQ(app->sound.Mode(), YSound::kModeFlat);
}

// A network notice with a filled-in error: the English format is what is
// looked up, so its translation is used and no filled text becomes a key.
TEST_F(AppTest, TheConnectErrorLooksUpItsFormatBeforeFillingItIn)
{
    const char* english = "Player cannot connect to server.\n %s";
    yc->config.SetString2("menu", "net", english, "Spojeni selhalo:\n %s");
    app->session.net.notice = "timeout";
    TestState s(app);
    YEvent e{};
    e.id = 3026;
    s.OnFrameEvent(e);
    auto* box = static_cast<YMessageBoxPlane*>(s.plane);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->Text(), "Spojeni selhalo:\n timeout");
    YConfigSection* net = yc->config.OpenSection2("menu", "net", 0);
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->keys.Find("Player cannot connect to server.\n timeout"), nullptr);

    // A translation that would read the error as a number is not a format.
    yc->config.SetString2("menu", "net", english, "Chyba %d");
    DeleteOwned(&s.plane);
    s.OnFrameEvent(e);
    box = static_cast<YMessageBoxPlane*>(s.plane);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->Text(), "Player cannot connect to server.\n timeout");
}

// The start-up resets the process-wide profiler, however it was left.
TEST_F(AppTest, TheStartUpResetsTheProfiler)
{
    YProfiler& p = YProfiler::Global();
    YProfSection s{0, 3};
    p.End(s, 1000);
    for (int i = 0; i < 5; ++i)
        p.Sample(long(i) * 10);
    TempDir empty;
    EXPECT_EQ(Run(empty.Path()), 0);  // "No .yi": the reset comes first
    EXPECT_EQ(p.Cycles(3), 0u);
    EXPECT_EQ(p.Calls(3), 0u);
    EXPECT_EQ(p.OldestRow(), 0);
    EXPECT_EQ(p.NewestRow(), 1);
}

// A state that adds its own handling: the fallback of a plane that cannot
// open (no race running) is the base handler's action.
TEST_F(AppTest, APlaneFallbackRunsTheBaseAction)
{
    class Recording : public TestState {
    public:
        using TestState::TestState;
        int OnFrameEvent(const YEvent& e) override
        {
            seen.push_back(e.id);
            return YAppState::OnFrameEvent(e);
        }
        std::vector<uint32_t> seen;
    } s(app);
    YEvent e{};
    e.id = 3029;  // no race: the "Server closed down!" notice instead of plane 28
    s.OnFrameEvent(e);
    EXPECT_EQ(s.seen, std::vector<uint32_t>{3029});
    auto* box = static_cast<YMessageBoxPlane*>(s.plane);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->Text(), "Server closed down!");
}

// The top loop's modes: 5 goes back to the menus, 4, 6 and 7 run a race
// (each race until its player quits it, then the menus come back), 1 ends
// the loop.
TEST_F(AppTest, TheTopLoopRunsTheModeEachMenuSessionAsksFor)
{
    TempDir d;
    ASSERT_TRUE(CopyDemoData(d.Path()));
    app->renderers[0] = app->renderers[1] = nullptr;  // a plain window
    std::atomic<bool> ended{false};
    std::atomic<int> sessions{0};
    std::thread driver([&] {
        const int32_t modes[] = {5, 4, 6, 7, 1};
        for (int32_t mode : modes) {
            // Each mode is asked by a menu session of its own: wait for one,
            // end it with the mode (again until it ends: the session empties
            // the queue as it starts), wait until it is gone.
            // A race runs until it is ended (event 107, as the in-game
            // menu's "Return to Main Menu" ends it).
            for (int i = 0; i < 1500 && !ended && !app->menuState; ++i) {
                if (app->session.currentRace)
                    app->events.Post(kEventEndState);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ++sessions;
            for (int i = 0; i < 100 && !ended && app->menuState; ++i) {
                app->modeRequest.Set(mode);
                app->events.Post(kEventEndState);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        }
    });
    EXPECT_EQ(Run(d.Path()), 1);
    ended = true;
    driver.join();
    EXPECT_EQ(sessions.load(), 5);
    EXPECT_EQ(app->modeRequest.Get(), 1);
    EXPECT_EQ(app->control.done, 1);
    EXPECT_EQ(app->session.currentRace, nullptr);
}

// The application hosts the scene: its node pool and the object classes it
// registered read every demo object with no class left to a plain object.
TEST_F(AppTest, TheApplicationReadsTheDemoObjectsThroughItsRegistry)
{
    YObjectReader reader(app, app->scene.nodePool, &app->scene.objectClasses);
    for (const std::string& name : DemoObjectNames()) {
        const std::vector<uint8_t> bytes = BuildDemoObject(name);
        YObjectFileEntry entry;
        entry.name = name;
        YSceneNode* root = reader.ReadBytes(bytes.data(), bytes.size(), entry);
        ASSERT_NE(root, nullptr) << name << ": " << reader.Error();
        EXPECT_EQ(reader.FallbackCount(), 0) << name;
        app->FreeNode(&root);
    }
}

// A menu session whose resources cannot load answers 0: the top loop ends
// there, without a window being closed.
TEST_F(AppTest, AMenuThatCannotEnterEndsTheTopLoop)
{
    TempDir d;
    ASSERT_TRUE(CopyDemoData(d.Path()));
    // The menu bank keeps its MetaSet but holds none of the Sets and fonts
    // the menu records.
    TinyGraphicsNumbers n;
    n.metaSetBase = 3099;
    n.setBase = 5000;
    n.firstPalette = 5100;
    n.firstPixmap = 5200;
    n.fontBase = 5300;
    d.Write("data/sv_menu.bmb", TinyGraphicsBank(n));
    app->renderers[0] = app->renderers[1] = nullptr;  // a plain window
    std::atomic<bool> ended{false};
    std::atomic<bool> closed{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 500 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!ended) {
            closed = true;
            if (plat::WindowHandle w = plat::FindWindow("Scrapvolt"))
                plat::PostWindowMessage(w, plat::kWmClose, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    EXPECT_EQ(Run(d.Path()), 1);
    ended = true;
    watchdog.join();
    EXPECT_FALSE(closed.load()) << "the top loop ran on";
    EXPECT_EQ(app->control.done, 1);
    EXPECT_EQ(app->menuState, nullptr);
}

TEST_F(AppTest, KeysHeldByAReplayedScriptSurviveTheFocusComingBack)
{
    ASSERT_EQ(app->RegisterWindowClass(nullptr), 1);
    app->renderers[0] = app->renderers[1] = nullptr;  // a plain window, no OpenGL
    ASSERT_EQ(app->StartDisplay(1), 1);
    plat::WindowHandle w = app->window;
    app->control.Init();
    const plat::LParam data = 0x00480001;  // keypad 8
    const uint32_t code = YKeyState::KeyCodeOf(0x68, data);
    ASSERT_NE(code, 0u);
    // A user's keys are let go when the window had lost its input; the
    // keys a script holds stay down.
    for (int hold : {0, 1}) {
        app->holdActive = hold;
        plat::SendWindowMessage(w, plat::kWmKeyDown, 0x68, data);
        ASSERT_EQ(app->control.keys.IsKeyDown(code), 1u);
        plat::SendWindowMessage(w, plat::kWmInputLost, 0, 0);
        EXPECT_EQ(app->control.keys.IsKeyDown(code), static_cast<uint32_t>(hold)) << "hold " << hold;
    }
    app->holdActive = 0;
}
