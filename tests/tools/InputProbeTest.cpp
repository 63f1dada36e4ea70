// scrapvolt-inputprobe run as a user runs it: the built program, its
// output read through a pipe.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

/// The probe sits in the build tree's tools folder, beside tests/.
std::string ProbePath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "";
    std::string path(self, size_t(n));
    path.erase(path.rfind('/'));         // .../build/tests
    path.erase(path.rfind('/') + 1);     // .../build/
    return path + "tools/scrapvolt-inputprobe";
}

struct Run {
    int status = -1;  ///< exit status, or -1 when it did not end by itself
    std::string output;
};

/// Runs the probe in dir with the video driver given (stdout and stderr
/// together); ended after 30 s.
Run RunProbe(const std::string& dir, const char* videoDriver, const std::vector<std::string>& args)
{
    Run r;
    const std::string probe = ProbePath();
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
        std::vector<char*> argv{const_cast<char*>(probe.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(probe.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    bool killed = false;
    for (int waited = 0;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready > 0) {
            char buf[4096];
            const ssize_t got = read(fds[0], buf, sizeof buf);
            if (got <= 0)
                break;
            r.output.append(buf, size_t(got));
        } else if ((waited += 100) > 30000) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!killed && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

void ExpectProbeRuns(const char* videoDriver)
{
    ASSERT_EQ(access(ProbePath().c_str(), X_OK), 0) << ProbePath() << " is not built";
    TempDir dir;
    const Run r = RunProbe(dir.Path(), videoDriver, {"-seconds", "0.6", "-virtual", "pad"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("cannot open the window"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("controllers: 1\n  0: \"Probe Controller\" pad"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("control set 0 \"Keyboard 1\", controller 0"), std::string::npos) << r.output;
    // The virtual pad's sweep reaches the readings.
    EXPECT_NE(r.output.find("\naxes "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nactions "), std::string::npos) << r.output;
}

TEST(InputProbe, RunsOnTheDummyVideoDriver)
{
    ExpectProbeRuns("dummy");
}

TEST(InputProbe, OpensItsWindowOnAnXDisplay)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    ExpectProbeRuns("x11");
}

}  // namespace
