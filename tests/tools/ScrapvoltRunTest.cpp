// The game run as a user runs it: the built program with its command line,
// its own runtime folder (the single-instance lock), message boxes answered
// on the error stream, no display (dummy video and audio), and its exit
// status.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatProcess.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"

namespace {

std::string GamePath() { return BuildTreePath() + "app/scrapvolt"; }

class ScrapvoltRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(access(GamePath().c_str(), X_OK), 0) << GamePath() << " is not built"; }

    ProgramRun Game(const std::vector<std::string>& args)
    {
        return RunProgram(GamePath(), args, "",
                          {{"SDL_VIDEODRIVER", "dummy"},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"SCRAPVOLT_MSGBOX", "ok"},
                           {"XDG_RUNTIME_DIR", runtime.Path()}});
    }

    static std::vector<std::string> Entries(const std::string& dir)
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        return names;
    }

    TempDir runtime;
};

}  // namespace

TEST_F(ScrapvoltRun, FailedStartsExitWithAnErrorAndAnEmptyFolderStaysEmpty)
{
    TempDir empty;
    ProgramRun r = Game({"-def", "dir=" + empty.Path()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("No .yi"), std::string::npos) << r.output;
    EXPECT_TRUE(Entries(empty.Path()).empty());

    TempDir demo;
    ASSERT_TRUE(CopyDemoData(demo.Path()));
    std::remove(demo.File("data/sv_menu.bmb").c_str());
    r = Game({"-def", "dir=" + demo.Path()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Cannot find file \"" + demo.Path() + "/data/sv_menu.bmb\""), std::string::npos)
        << r.output;

    TempDir whole;
    ASSERT_TRUE(CopyDemoData(whole.Path()));
    r = Game({"-def", "dir=" + whole.Path()});  // no display: no renderer starts
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Cannot initialize OpenGL or DirectX"), std::string::npos) << r.output;
}

TEST_F(ScrapvoltRun, OptionNamesInAnyCaseValuesInTheirOwn)
{
    TempDir base;
    const std::string dir = base.Path() + "/MixedCase/Demo";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(CopyDemoData(dir));
    std::remove((dir + "/config.yb").c_str());
    // Folders whose names differ only in case: a value whose case was lost
    // would name one of them exactly, and the look-up would take it.
    for (const char* other : {"/MIXEDCASE/DEMO", "/mixedcase/demo"})
        std::filesystem::create_directories(base.Path() + other);
    const ProgramRun r = Game({"-Def", "dir=" + dir});
    EXPECT_EQ(r.output.find("No .yi"), std::string::npos) << r.output;  // the folder was found
    // The configuration is written back where it was read, nowhere else.
    EXPECT_TRUE(std::filesystem::exists(dir + "/config.yb")) << r.output;
    EXPECT_TRUE(Entries(base.Path() + "/MIXEDCASE/DEMO").empty());
    EXPECT_TRUE(Entries(base.Path() + "/mixedcase/demo").empty());
}

TEST_F(ScrapvoltRun, ASecondCopyEndsAndTellsWhyWhenTheFirstHasNoWindow)
{
    TempDir demo;
    ASSERT_TRUE(CopyDemoData(demo.Path()));
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    {
        plat::InstanceLock first("Scrapvolt", demo.Path());  // a first copy without a window yet
        ASSERT_TRUE(first.Acquire());
        const ProgramRun r = Game({"-def", "dir=" + demo.Path()});
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("Another User is using Application"), std::string::npos) << r.output;
    }
    if (saved.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(demo.File("config.yx")));  // the second copy wrote nothing
}

TEST_F(ScrapvoltRun, TheLoaderStartsAtExitUnlessAutoCloseIsOff)
{
    for (int autoClose : {1, 0}) {
        TempDir demo;
        ASSERT_TRUE(CopyDemoData(demo.Path()));
        std::remove(demo.File("config.yb").c_str());
        const std::string marker = demo.File("loader-ran");
        demo.Write("loader.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
        chmod(demo.File("loader.sh").c_str(), 0755);
        demo.Write("path.yi", "#YI v1.0\n[Path]\n\"LoaderAutoClose\"=\"" + std::to_string(autoClose) +
                                  "\"\n\"LoaderDir\"=\"" + demo.File("loader.sh") + "\"\n\"Command Line\"=\"\"\n");
        Game({"-def", "dir=" + demo.Path()});
        bool ran = false;
        for (int i = 0; i < 40 && !ran; ++i) {
            ran = std::filesystem::exists(marker);
            if (!ran)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(ran, autoClose == 1) << "LoaderAutoClose " << autoClose;
    }
}

// A quit signal in the first moments of a start, once the window exists:
// the display start's pump turns it into a window close, and the quit that
// the close posts outlives the menu state's first clear of the queue.
TEST_F(ScrapvoltRun, AQuitSignalEarlyInTheStartEndsTheGame)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    TempDir demo;
    ASSERT_TRUE(WriteDemoData(demo.Path()));
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    for (int delayMs : {0, 50, 100, 200}) {
        TempDir rt;
        chmod(rt.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", rt.Path().c_str(), 1);
        // From the moment the window answers an activation request: the
        // display start runs on, the menu state is still to come.
        const auto signalOnceTheWindowExists = [&](pid_t pid) {
            bool window = false;
            for (int i = 0; i < 600 && !window; ++i) {
                window = plat::ActivateRunningInstance("Scrapvolt", demo.Path(), 200);
                if (!window)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            kill(pid, SIGTERM);
        };
        const ProgramRun r =
            RunProgram(GamePath(), {"-def", "dir=" + demo.Path()}, "", DrawingRunEnv(rt.Path(), "x11"), 60000,
                       signalOnceTheWindowExists);  // a run stalled at its start by a loaded X server runs again
        EXPECT_EQ(r.status, 0) << "signal " << delayMs << " ms after the window\n" << r.output;
    }
    if (saved.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

// A graphics bank whose numbers run past the 32-bit range is refused with
// a message, and the start fails.
TEST_F(ScrapvoltRun, AMenuBankWithNumbersPast31BitsFailsTheStartWithAMessage)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const struct {
        size_t offset;
        uint32_t base;
        const char* message;
    } cases[] = {{56, 0x7FFFFFF0u, "data/sv_menu.bmb: Set numbers run past 2147483647"},
                 {68, 0x7FFFFFFFu, "data/sv_menu.bmb: font numbers run past 2147483647"}};
    for (const auto& c : cases) {
        TempDir demo;
        ASSERT_TRUE(WriteDemoData(demo.Path()));
        const std::string bank = demo.File("data/sv_menu.bmb");
        FILE* f = std::fopen(bank.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        const uint8_t le[4] = {uint8_t(c.base), uint8_t(c.base >> 8), uint8_t(c.base >> 16), uint8_t(c.base >> 24)};
        ASSERT_EQ(std::fseek(f, long(c.offset), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(le, 1, 4, f), 4u);
        std::fclose(f);
        const ProgramRun r =
            RunProgram(GamePath(), {"-def", "dir=" + demo.Path()}, "", DrawingRunEnv(runtime.Path(), "x11"), 30000);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(demo.Path() + "/" + c.message), std::string::npos) << r.output;
    }
}

// A second copy finds the first copy's window and activates it instead of
// starting: it ends without a word.
TEST_F(ScrapvoltRun, ASecondCopyActivatesTheFirstCopysWindowAndEnds)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    TempDir demo;
    ASSERT_TRUE(WriteDemoData(demo.Path()));
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    bool windowFound = false;
    ProgramRun second;
    const ProgramRun first = RunProgram(
        GamePath(), {"-def", "dir=" + demo.Path()}, "", DrawingRunEnv(runtime.Path(), "x11"), 60000, [&](pid_t pid) {
            // The first copy answers once its window exists.
            for (int i = 0; i < 300 && !windowFound; ++i) {
                windowFound = plat::ActivateRunningInstance("Scrapvolt", demo.Path(), 500);
                if (!windowFound)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (windowFound)
                second = RunProgram(GamePath(), {"-def", "dir=" + demo.Path()}, "",
                                    DrawingRunEnv(runtime.Path(), "x11"), 30000);
            kill(pid, SIGTERM);
        });
    if (saved.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    ASSERT_TRUE(windowFound) << first.output;
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_EQ(second.output.find("Another User is using Application"), std::string::npos) << second.output;
    EXPECT_EQ(first.status, 0) << first.output;  // the first copy ran on until the signal
}

// The lock is the data folder's: a copy on a second folder starts and runs
// beside the first (each window answers through its own folder's lock),
// while a copy on the first folder still ends at once.
TEST_F(ScrapvoltRun, CopiesOnTwoDataFoldersRunSideBySide)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    TempDir a, b;
    ASSERT_TRUE(WriteDemoData(a.Path()));
    ASSERT_TRUE(CopyDemoData(b.Path()));
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    const auto waitForWindow = [](const std::string& folder) {
        for (int i = 0; i < 300; ++i) {
            if (plat::ActivateRunningInstance("Scrapvolt", folder, 500))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    bool firstWindow = false, secondWindow = false, secondFolderFree = true;
    ProgramRun second, third;
    const ProgramRun first = RunProgram(
        GamePath(), {"-def", "dir=" + a.Path()}, "", DrawingRunEnv(runtime.Path(), "x11"), 90000, [&](pid_t firstPid) {
            firstWindow = waitForWindow(a.Path());
            if (!firstWindow) {
                kill(firstPid, SIGTERM);
                return;
            }
            // Before the second starts, its folder's lock is free.
            plat::InstanceLock probe("Scrapvolt", b.Path());
            secondFolderFree = probe.Acquire();
            probe.Release();
            second = RunProgram(GamePath(), {"-def", "dir=" + b.Path()}, "", DrawingRunEnv(runtime.Path(), "x11"),
                                60000, [&](pid_t secondPid) {
                                    secondWindow = waitForWindow(b.Path());
                                    third = RunProgram(GamePath(), {"-def", "dir=" + a.Path()}, "",
                                                       DrawingRunEnv(runtime.Path(), "x11"), 30000);
                                    kill(secondPid, SIGTERM);
                                });
            kill(firstPid, SIGTERM);
        });
    if (saved.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    ASSERT_TRUE(firstWindow) << first.output;
    EXPECT_TRUE(secondFolderFree);
    EXPECT_TRUE(secondWindow) << second.output;
    EXPECT_EQ(second.status, 0) << second.output;  // it ran until its signal
    EXPECT_EQ(third.status, 1) << third.output;    // a second copy on the first folder
    EXPECT_EQ(first.status, 0) << first.output;
}
