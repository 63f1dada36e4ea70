#pragma once
// Runs a built program as a user runs it: its standard output and error
// read together through a pipe, its environment given on top of the test's,
// ended with SIGKILL when it outlives the time limit.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct ProgramRun {
    int status = -1;  ///< exit status, or -1 when it did not end by itself
    std::string output;
};

/// The build tree's root: the test programs sit in its tests/ folder.
inline std::string BuildTreePath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "";
    std::string path(self, size_t(n));
    path.erase(path.rfind('/'));      // .../build/tests
    path.erase(path.rfind('/') + 1);  // .../build/
    return path;
}

/// In a forked child: standard output and error into the pipe's write end
/// (fds from pipe()), the folder and the environment set (an empty value
/// unsets), then program with args. Never returns.
[[noreturn]] inline void ExecChild(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& dir, const std::vector<std::pair<std::string, std::string>>& env,
                                   const int fds[2])
{
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        _exit(126);
    for (const auto& [name, value] : env) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

/// Runs program with args in dir; env entries are set (an empty value
/// unsets). whileRunning, when given, is called with the child's pid once,
/// right after the start. A run still going at limitMs is killed (status -1).
inline ProgramRun RunProgramOnce(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& dir, const std::vector<std::pair<std::string, std::string>>& env,
                                 int limitMs = 30000, const std::function<void(pid_t)>& whileRunning = {})
{
    ProgramRun r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    const pid_t pid = fork();
    if (pid == 0)
        ExecChild(program, args, dir, env, fds);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    if (whileRunning)
        whileRunning(pid);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    bool killed = false, reaped = false;
    int status = 0;
    // Read until the program has exited and its output is drained. A
    // process it started may keep the pipe open after it exits (a message
    // bus a library launched), so the end of the output alone is not
    // waited for.
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[4096];
            const ssize_t got = read(fds[0], buf, sizeof buf);
            if (got <= 0)
                break;
            r.output.append(buf, size_t(got));
            if (std::chrono::steady_clock::now() <= until)
                continue;
        }
        if (!reaped && waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            continue;  // one more pass drains what is left
        }
        if (reaped)
            break;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
    }
    close(fds[0]);
    if (!reaped)
        waitpid(pid, &status, 0);
    if (!killed && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

/// RunProgramOnce; a long run (a limit of a minute or more: the drawing
/// runs) killed at its limit is run once more. Drawing programs have stalled
/// at their start under a heavily loaded X server; the second run shows
/// whether the program or the machine was stuck.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                             const std::vector<std::pair<std::string, std::string>>& env, int limitMs = 30000,
                             const std::function<void(pid_t)>& whileRunning = {})
{
    ProgramRun r = RunProgramOnce(program, args, dir, env, limitMs, whileRunning);
    if (r.status == -1 && limitMs >= 60000) {
        std::fprintf(stderr, "%s was stopped at its limit of %d ms; running it again\n", program.c_str(), limitMs);
        r = RunProgramOnce(program, args, dir, env, limitMs, whileRunning);
    }
    return r;
}
