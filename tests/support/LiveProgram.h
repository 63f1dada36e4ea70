#pragma once
// A built program run in the background while the test watches its output
// as it comes (standard output and error through one pipe), signals it and
// reaps it. Several run side by side: waiting on one drains every other
// one's pipe too, so none blocks on a full pipe.

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"

class LiveProgram {
public:
    using Clock = std::chrono::steady_clock;

    LiveProgram() = default;
    LiveProgram(const LiveProgram&) = delete;
    LiveProgram& operator=(const LiveProgram&) = delete;
    ~LiveProgram()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0)
            close(m_fd);
    }

    /// Starts program with args; env entries are set on top of the test's
    /// (an empty value unsets).
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& env)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0)
            ExecChild(program, args, "", env, fds);
        close(fds[1]);
        m_fd = fds[0];
        fcntl(m_fd, F_SETFL, O_NONBLOCK);
        return m_pid > 0;
    }
    pid_t Pid() const { return m_pid; }
    const std::string& Output() const { return m_output; }

    /// Reads what waits in the pipe and notes an exit.
    void Drain()
    {
        char buf[4096];
        for (;;) {
            const ssize_t got = m_fd >= 0 ? read(m_fd, buf, sizeof buf) : -1;
            if (got <= 0)
                break;
            m_output.append(buf, size_t(got));
        }
        int status = 0;
        if (m_pid > 0 && !m_reaped && waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    /// Waits until text shows in the output at or after from (drains the
    /// others meanwhile); the position of its end, or npos at the limit.
    size_t WaitFor(const std::string& text, int limitMs, const std::vector<LiveProgram*>& others, size_t from = 0)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            Drain();
            for (LiveProgram* o : others)
                o->Drain();
            const size_t at = m_output.find(text, from);
            if (at != std::string::npos)
                return at + text.size();
            if (Clock::now() > until || (m_reaped && !Readable()))
                return std::string::npos;
            pollfd p{m_fd, POLLIN, 0};
            poll(&p, 1, 20);
        }
    }
    /// Waits for the exit (killed at the limit): the exit status, or -1.
    int WaitExit(int limitMs, const std::vector<LiveProgram*>& others)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
        while (!m_reaped && Clock::now() < until) {
            Drain();
            for (LiveProgram* o : others)
                o->Drain();
            pollfd p{m_fd, POLLIN, 0};
            poll(&p, 1, 20);
        }
        if (!m_reaped)
            Signal(SIGKILL);
        while (!m_reaped)
            Drain();
        Drain();
        return m_status;
    }
    void Signal(int sig)
    {
        if (m_pid > 0 && !m_reaped)
            kill(m_pid, sig);
    }

private:
    bool Readable()
    {
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_reaped = false;
    int m_status = -1;
    std::string m_output;
};
