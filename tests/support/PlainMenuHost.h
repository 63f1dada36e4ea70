#pragma once
// A menu host for tests of menus/ without a whole application: the plain
// race host (tests/support/PlainRaceHost.h) with the menus' own calls on
// top. The session is the plain session's; there is no music stream (a
// call that needs one stops the test), no widget gallery and no menu
// state unless the test sets one.

#include <cstdio>
#include <cstdlib>

#include "menus/YMenuHost.h"
#include "tests/support/PlainRaceHost.h"

class PlainMenuHost : public PlainHostOf<YMenuHost> {
public:
    YRaceSession& Session() override
    {
        if (!session) {
            std::fprintf(stderr, "PlainMenuHost: no session\n");
            std::abort();
        }
        return *session;
    }
    YMusicStream& Music() override
    {
        std::fprintf(stderr, "PlainMenuHost: the test gave no music stream\n");
        std::abort();
    }
    bool ShowWidgetGallery() override { return false; }
    void SetMenuState(YMenuState* state) override { menuState = state; }
    YMenuState* MenuState() override { return menuState; }
    void SetSoundPause(float) override {}
    void SetMusicAudible(int) override {}
    int32_t& MainMenuFlag() override { return mainMenuFlag; }
    int TopmostWindow() override { return 0; }
    void ReleaseActive() override {}
    void CaptureKeys() override { keys.ClearHoldingBack(); }

    YMenuState* menuState = nullptr;
    int32_t mainMenuFlag = 0;
};

/// A race session on a plain menu host.
using PlainMenuSession = PlainSessionOf<PlainMenuHost>;
