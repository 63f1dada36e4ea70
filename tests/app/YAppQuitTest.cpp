// A quit signal ends the run whenever it comes: before the window exists,
// and while the window is inactive (the pump's wait does not hold it).
#include <atomic>
#include <chrono>
#include <functional>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/YApp.h"
#include "app/YEntry.h"
#include "platform/PlatProcess.h"
#include "platform/PlatWindow.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/TempDir.h"

namespace {

class QuitTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(CopyDemoData(dir.Path()));
        app->renderers[0] = app->renderers[1] = nullptr;  // a plain window
        // Has to come before any test raises a signal, because the default action of SIGTERM or
        // SIGINT would end the whole test process.
        plat::InstallQuitSignals();
        SetProcessCommandLine(("scrapvolt -def dir=" + dir.Path()).c_str());
    }
    void TearDown() override
    {
        // Signal handlers are process-wide, so the defaults are put back for the tests that
        // follow.
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        AppFixture::TearDown();
    }

    // Runs the program; a watchdog closes the window after `limitMs` and
    // records that it had to.
    int RunWithWatchdog(int limitMs, const std::function<void()>& during = {})
    {
        std::atomic<bool> ended{false};
        // InitAndRun blocks this thread until the program ends, so the extra actions and the time
        // limit run on a second one.
        std::thread side([&] {
            if (during)
                during();
            // The limit starts once `during` has returned, so the pauses inside it are not
            // counted.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
            while (!ended && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Repeats until the run ends, since the window may not exist yet. The activation is
            // posted ahead of the close, so an inactive window is active again when the close
            // arrives.
            while (!ended) {
                watchdogFired = true;
                if (plat::WindowHandle w = plat::FindWindow("Scrapvolt")) {
                    plat::PostWindowMessage(w, plat::kWmActivate, plat::kWaActive, 0);
                    plat::PostWindowMessage(w, plat::kWmClose, 0, 0);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        const int result = app->InitAndRun(nullptr, nullptr, "", 5);
        // Must be set before the join, or the side thread would go on looping and the join would
        // never return.
        ended = true;
        side.join();
        return result;
    }

    TempDir dir;
    std::atomic<bool> watchdogFired{false};
};

}  // namespace

TEST_F(QuitTest, ASignalBeforeTheWindowExistsEndsTheRun)
{
    raise(SIGTERM);
    EXPECT_EQ(RunWithWatchdog(3000), 1);
    EXPECT_FALSE(watchdogFired.load());
    // Start-up may end by either route, so either one is accepted.
    EXPECT_TRUE(app->quitting || app->modeRequest.Get() == 1);
}

TEST_F(QuitTest, ASignalWhileTheWindowIsInactiveEndsTheRun)
{
    EXPECT_EQ(RunWithWatchdog(3000,
                              [] {
                                  plat::WindowHandle w = nullptr;
                                  for (int i = 0; i < 300 && !w; ++i) {
                                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                      w = plat::FindWindow("Scrapvolt");
                                  }
                                  // After about 3 seconds without a window no signal is sent, and
                                  // the watchdog check then fails the test.
                                  if (!w)
                                      return;
                                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                  plat::PostWindowMessage(w, plat::kWmActivate, plat::kWaInactive, 0);
                                  // Gives the pump time to handle the deactivation, so the signal
                                  // finds the window already inactive.
                                  std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                  // Addresses the process as a whole, where raise would deliver
                                  // the signal to this side thread.
                                  kill(getpid(), SIGINT);
                              }),
              1);
    EXPECT_FALSE(watchdogFired.load());
    EXPECT_EQ(app->modeRequest.Get(), 1);
}
