// The game run as a user runs it: the built program with its command line,
// its own runtime folder (the single-instance lock), message boxes answered
// on the error stream, no display (dummy video and audio), and its exit
// status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatProcess.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

std::string GamePath()
{
    return BuildTreePath() + "app/scrapvolt";
}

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
    const ProgramRun r = Game({"-Def", "dir=" + dir});
    EXPECT_EQ(r.output.find("No .yi"), std::string::npos) << r.output;  // the folder was found
    // The configuration is written back where it was read, nowhere else.
    EXPECT_TRUE(std::filesystem::exists(dir + "/config.yb")) << r.output;
    EXPECT_EQ(Entries(base.Path()), std::vector<std::string>{"MixedCase"});
}

TEST_F(ScrapvoltRun, ASecondCopyEndsAndTellsWhyWhenTheFirstHasNoWindow)
{
    TempDir demo;
    ASSERT_TRUE(CopyDemoData(demo.Path()));
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    {
        plat::InstanceLock first("Scrapvolt");  // a first copy without a window yet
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
