/*
 * Exercises the process-level services against the real system: instance locks, activation of a
 * running copy, program start, memory and drive queries, image preloading and the screen saver
 * switch. The fixture points XDG_RUNTIME_DIR at a temporary directory before each test, so lock
 * and socket files stay apart from those of a real session. Tests that need another environment
 * change it themselves, and TearDown puts the runtime directory back. The activation test depends
 * on its order: lock, then window, then request, then message loop.
 */
#include "platform/PlatProcess.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PlatWindow.h"
#include "tests/support/TempDir.h"

namespace {

using namespace plat;

// Points $XDG_RUNTIME_DIR at a fresh directory for the test.
class PlatProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
    }
    // Runs after a failed assertion too, so a test that stops halfway leaves neither the changed
    // variable nor an open window system. The shutdown call is also made for tests that never
    // opened a window, and a second time after the activation test.
    void TearDown() override
    {
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        ShutdownWindowSystem();
    }

    TempDir m_dir;
    bool m_hadOld = false;
    std::string m_old;
};

// Waits for the child and reaps it. The result is -1 if the wait fails or a signal ended the
// child; a real exit status is never negative, so the two can't be confused.
int WaitExit(int pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Filled by ProductProc, which is a plain function and has no test object to store into. It must
// be cleared before the step whose messages are of interest.
std::vector<uint32_t> g_messages;

LResult ProductProc(WindowHandle w, uint32_t message, WParam wParam, LParam lParam)
{
    g_messages.push_back(message);
    return DefWindowProc(w, message, wParam, lParam);
}

TEST_F(PlatProcessTest, ASecondLockFailsWhileTheFirstIsHeld)
{
    InstanceLock first("Scrapvolt");
    EXPECT_EQ(first.LockPath(), m_dir.File("Scrapvolt.lock"));
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(first.Held());
    EXPECT_TRUE(m_dir.Exists("Scrapvolt.sock"));

    // Both locks live in one process, so the lock has to exclude a second object and not just a
    // second process.
    InstanceLock second("Scrapvolt");
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.Held());
    InstanceLock other("SomethingElse");
    EXPECT_TRUE(other.Acquire());

    first.Release();
    EXPECT_FALSE(m_dir.Exists("Scrapvolt.sock"));
    // The object that failed earlier can try again once the holder has let go.
    EXPECT_TRUE(second.Acquire());
}

TEST_F(PlatProcessTest, ADataFoldersLockIsNamedByItsRealPath)
{
    TempDir one, two;
    const std::string link = m_dir.File("link-to-one");
    ASSERT_EQ(symlink(one.Path().c_str(), link.c_str()), 0);
    const std::string a = DataFolderLockName("Scrapvolt", one.Path());
    EXPECT_EQ(a.rfind("Scrapvolt-", 0), 0u) << a;
    // The name becomes a single file name inside the runtime directory, so no slash of the
    // folder's path may remain in it.
    EXPECT_EQ(a.find('/'), std::string::npos) << a;
    EXPECT_EQ(DataFolderLockName("Scrapvolt", link), a) << "a link names its target's lock";
    EXPECT_EQ(DataFolderLockName("Scrapvolt", one.Path() + "/."), a);
    EXPECT_NE(DataFolderLockName("Scrapvolt", two.Path()), a);
    // Paths alike in their last characters still differ by the hash.
    EXPECT_NE(DataFolderLockName("Scrapvolt", "/x/demo/data-folder-of-the-game"),
              DataFolderLockName("Scrapvolt", "/y/demo/data-folder-of-the-game"));

    InstanceLock first("Scrapvolt", one.Path());
    EXPECT_EQ(first.LockPath(), m_dir.File(a + ".lock"));
    ASSERT_TRUE(first.Acquire());
    InstanceLock sameFolder("Scrapvolt", link);
    EXPECT_FALSE(sameFolder.Acquire());
    InstanceLock otherFolder("Scrapvolt", two.Path());
    EXPECT_TRUE(otherFolder.Acquire());
    // A lock without a folder has a name of its own and does not collide with the folder locks
    // held above.
    InstanceLock unscoped("Scrapvolt");
    EXPECT_TRUE(unscoped.Acquire());
}

TEST_F(PlatProcessTest, WithoutARuntimeDirectoryTheLockIsTheUsersOwn)
{
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    unsetenv("XDG_RUNTIME_DIR");
    // The paths are read while the variable is still unset. Nothing is acquired, so this test
    // creates no file in /tmp.
    InstanceLock lock("Scrapvolt");
    const std::string uid = std::to_string(getuid());
    EXPECT_EQ(lock.LockPath(), "/tmp/Scrapvolt-" + uid + ".lock");
    EXPECT_EQ(lock.SocketPath(), "/tmp/Scrapvolt-" + uid + ".sock");
    if (!saved.empty())
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST_F(PlatProcessTest, AnotherUsersLockInTmpIsNotUsed)
{
    if (getuid() != 0)
        GTEST_SKIP() << "making another user's file needs root";
    unsetenv("XDG_RUNTIME_DIR");
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    TempDir home;
    setenv("HOME", home.Path().c_str(), 1);
    // The process id keeps this name apart from other runs, since /tmp is shared and the file
    // below must not exist yet.
    const std::string product = "SvLockTest" + std::to_string(getpid());
    const std::string shared = "/tmp/" + product + "-" + std::to_string(getuid());
    // Another user made the lock file and holds it.
    const int foreign = open((shared + ".lock").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(foreign, 0);
    // Changing the owner is the step that needs root. The descriptor stays open, so the lock taken
    // next is held until close.
    ASSERT_EQ(fchown(foreign, 65534, 65534), 0);
    ASSERT_EQ(flock(foreign, LOCK_EX | LOCK_NB), 0);
    {
        InstanceLock lock(product);
        // The shared path is passed over for a dot file in the home directory, so the foreign lock
        // does not block Acquire.
        EXPECT_EQ(lock.LockPath(), home.File("." + product + ".lock"));
        EXPECT_TRUE(lock.Acquire());
        InstanceLock second(product);  // one copy per user still
        EXPECT_FALSE(second.Acquire());
    }
    close(foreign);
    unlink((shared + ".lock").c_str());
    if (savedHome.empty())
        unsetenv("HOME");
    else
        setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(PlatProcessTest, TheActivationRequestReachesTheFirstHoldersWindow)
{
    const char* product = "SvTestProduct";
    EXPECT_FALSE(ActivateRunningInstance(product, 500));  // nobody holds the lock

    InstanceLock lock(product);
    ASSERT_TRUE(lock.Acquire());
    EXPECT_FALSE(ActivateRunningInstance(product, 2000));  // held, but no window yet

    ASSERT_TRUE(RegisterWindowClass({product, 0, ProductProc}));
    WindowHandle w = CreateWindow(0, product, product, kWsPopup | kWsVisible, 0, 0, 100, 80, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Minimized first, so that the restore done by the activation can be seen.
    ShowWindow(w, kSwMinimize);
    ASSERT_TRUE(IsIconic(w));
    // Drops what creation and minimizing sent; an activation message found later must come from
    // the request.
    g_messages.clear();

    EXPECT_TRUE(ActivateRunningInstance(product, 2000));
    WindowMessage m;
    // The request only has to be accepted when the call above returns. Its effect on the window is
    // checked after the queue has been emptied.
    while (PeekWindowMessage(&m, nullptr, kPmRemove))
        DispatchWindowMessage(m);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), kWmActivate), g_messages.end());
    // The window goes away before its class is unregistered.
    ShutdownWindowSystem();
    UnregisterWindowClass(product);
}

TEST_F(PlatProcessTest, ProgramsStartWithoutAShell)
{
    int pid = 0;
    ASSERT_TRUE(StartProgram("/bin/true", &pid));
    EXPECT_EQ(WaitExit(pid), 0);
    // Backslashes are turned into slashes, so this starts /bin/false, which exits with 1.
    ASSERT_TRUE(StartProgram("\\bin\\false", &pid));  // an engine path
    EXPECT_EQ(WaitExit(pid), 1);
    // A setting names one program, never a command: no arguments, no PATH.
    EXPECT_FALSE(StartProgram("/bin/sh -c \"exit 7\"", &pid));
    EXPECT_FALSE(StartProgram("true", &pid));
    EXPECT_FALSE(StartProgram("/bin", &pid));     // not a file
    m_dir.Write("plain", "#!/bin/sh\nexit 3\n");  // not executable
    EXPECT_FALSE(StartProgram(m_dir.File("plain"), &pid));

    // A file whose name has blanks is found as a whole.
    m_dir.Write("my loader", "#!/bin/sh\nexit 5\n");
    // Without the execute bit this file would be refused like the one named "plain" above.
    chmod(m_dir.File("my loader").c_str(), 0755);
    ASSERT_TRUE(StartProgram(m_dir.File("my loader"), &pid));
    EXPECT_EQ(WaitExit(pid), 5);

    EXPECT_FALSE(StartProgram("", &pid));
    EXPECT_FALSE(StartProgram("   ", &pid));
    EXPECT_FALSE(StartProgram(m_dir.File("missing"), &pid));
    EXPECT_FALSE(StartProgram("sv-no-such-program-anywhere", &pid));
}

// Values in kB become bytes. The load is the share not available: (1000 - 250) * 100 / 1000 = 75.
// The page file figures include physical memory: 1000 + 500 = 1500 in total and 250 + 400 = 650
// available. A line that doesn't fit the format is ignored.
TEST_F(PlatProcessTest, MemoryStatusFromMeminfo)
{
    const char* text = "MemTotal:        1000 kB\n"
                       "MemFree:          100 kB\n"
                       "MemAvailable:     250 kB\n"
                       "Buffers:           10 kB\n"
                       "SwapTotal:        500 kB\n"
                       "SwapFree:         400 kB\n"
                       "Garbage line\n";
    MemoryStatus s;
    ASSERT_TRUE(ParseMemInfo(text, &s));
    EXPECT_EQ(s.totalPhys, 1000u * 1024);
    EXPECT_EQ(s.availPhys, 250u * 1024);
    EXPECT_EQ(s.memoryLoad, 75u);
    EXPECT_EQ(s.totalPageFile, 1500u * 1024);
    EXPECT_EQ(s.availPageFile, 650u * 1024);

    MemoryStatus old;
    ASSERT_TRUE(ParseMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 50 kB\n", &old));
    // The estimate is free memory plus buffers plus cache: 100 + 50 + 50 = 200.
    EXPECT_EQ(old.availPhys, 200u * 1024);  // kernels without MemAvailable
    // The total is required; without it the parse fails.
    EXPECT_FALSE(ParseMemInfo("MemFree: 1 kB\n", &old));

    const MemoryStatus live = GetMemoryStatus();
    EXPECT_GT(live.totalPhys, 0u);
    EXPECT_LE(live.availPhys, live.totalPhys);
    EXPECT_GT(live.availVirtual, 0u);
}

TEST_F(PlatProcessTest, DriveTypes)
{
    EXPECT_EQ(GetDriveType(m_dir.File("no/such/dir")), kDriveNoRootDir);
    // The kind of drive depends on the machine running the test, so only the range of valid kinds
    // is checked.
    const int here = GetDriveType(m_dir.Path());
    EXPECT_GE(here, kDriveRemovable);
    EXPECT_LE(here, kDriveRamDisk);
    EXPECT_EQ(GetDriveType("/dev/shm"), kDriveRamDisk);  // tmpfs
}

TEST_F(PlatProcessTest, ImagePreload)
{
    // The segment flags are the ELF ones: 4 read, 2 write, 1 execute. Execute outranks write, so 7
    // counts as code and not as writable data.
    struct {
        uint32_t elf;
        uint32_t cls;
    } classes[] = {
        {5, kPreloadCode},      // r-x
        {4, kPreloadReadOnly},  // r--
        {6, kPreloadWritable},  // rw-
        {7, kPreloadCode},     {0, kPreloadOther},
    };
    for (const auto& c : classes)
        EXPECT_EQ(ClassifySegment(c.elf), c.cls) << c.elf;

    const ModuleHandle self = GetProgramModule();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(PreloadImage(self, 0x71F), 0u);                   // what the entry function asks
    EXPECT_EQ(PreloadImage(self, 0x1F1F), 0u);                  // with the whole image first
    EXPECT_EQ(PreloadImage(self, kPreloadCode), kResultFalse);  // no drive selected
    EXPECT_EQ(PreloadImage(nullptr, 0x71F), kResultInvalidArg);
    // A valid address that lies on the stack, so being readable is not enough to count as a
    // module.
    int local = 0;
    EXPECT_EQ(PreloadImage(&local, 0x71F), kResultInvalidArg);  // not an image

    std::vector<char> buffer(1 << 16, 1);
    EXPECT_EQ(TouchPages(buffer.data(), buffer.size()), 0u);
    EXPECT_EQ(TouchPages(reinterpret_cast<const void*>(0x1000), 0x10000), 0u);  // unmapped: skipped
}

TEST_F(PlatProcessTest, ScreenSaverSwitchAndPriority)
{
    // The switch is outside this test's control at the start, so its state is read first, both
    // values are tried, and the first one is put back.
    const bool before = IsScreenSaverEnabled();
    SetScreenSaverEnabled(false);
    EXPECT_FALSE(IsScreenSaverEnabled());
    SetScreenSaverEnabled(true);
    EXPECT_TRUE(IsScreenSaverEnabled());
    SetScreenSaverEnabled(before);
    EXPECT_FALSE(SetScreenSaverRunning(true));
    EXPECT_TRUE(SetScreenSaverRunning(false));
    EXPECT_TRUE(SetPriorityClass(kPriorityHigh));
    EXPECT_EQ(kPlatformKind, 2);
}

}  // namespace
