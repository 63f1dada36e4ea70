#pragma once
// A plain application state on the application object, with the event
// queue on a clock the test moves, for the menu screens' suites.

#include <cstdint>
#include <vector>

#include "core/YEventQueue.h"
#include "state/YAppState.h"
#include "tests/support/AppFixture.h"

struct KitState : YAppState {
    explicit KitState(YApp* a) : YAppState(a) {}
    int HandleCommand(int c) override { return OnMenuCommand(c); }
    int OnFrameEvent(const YEvent& e) override
    {
        if (OnEvent(e))
            return 1;
        return YAppState::OnFrameEvent(e);
    }
};

class MenuKit : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app->events.SetClock([this] { return now; });
        app->events.Clear();
    }
    /// Hands every due event to the state, moving the clock by ms in 10 ms
    /// steps; the ids handed, in order.
    std::vector<uint32_t> Pump(YAppState& s, uint32_t ms = 0)
    {
        std::vector<uint32_t> seen;
        for (uint32_t t = 0;; t += 10) {
            YEvent e;
            while (app->events.Get(e)) {
                seen.push_back(e.id);
                s.OnFrameEvent(e);
            }
            if (t >= ms)
                break;
            now += 10;
        }
        return seen;
    }
    static bool Has(const std::vector<uint32_t>& ids, uint32_t id)
    {
        for (uint32_t i : ids)
            if (i == id)
                return true;
        return false;
    }
    uint32_t now = 1000;
};
