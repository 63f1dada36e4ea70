#pragma once
// YMenuState: the application state of one visit to the menus, from the
// intro (the first visit of a run) or the main menu until the user quits or
// asks for a race. It loads the visit's art, fonts, sounds and music, runs
// the menu loop (messages, events, clock, music fade, plane update, render)
// and hands what the visit decided back through the mode request: 1 quit,
// 4, 6 or 7 a race, anything else another visit. Main thread only.
//
// A start-up input script ("-events") is fed into the window before each
// pass; with "-shot FILE" the frame after the script is saved and the run
// ends.

#include <cstdint>

#include "menus/YMenuHost.h"
#include "platform/PlatEventScript.h"
#include "state/YAppState.h"

class YMenuState : public YAppState {
public:
    /// The menu's own plane ids of the first screen.
    static constexpr int32_t kIntroPlane = 1;
    static constexpr int32_t kExitPlane = 2;
    static constexpr int32_t kMainMenuPlane = 3;

    explicit YMenuState(YMenuHost* host);
    /// Saves the roster and forgets the state however its run ended.
    ~YMenuState();
    int HandleCommand(int command) override { return OnMenuCommand(command); }
    /// The common handler first, then the base state handler.
    int OnFrameEvent(const YEvent& e) override;
    int Enter() override;
    int Leave() override;
    int Run() override;
    int Render() override;

    YMenuHost* menuHost;

private:
    /// The start-up script and screenshot; false when the script cannot be
    /// read.
    bool StartScript();
    void AdvanceScript();
    /// The empty level the car preview lights with, and its removal.
    void PreparePreviewLevel();
    void ClearPreviewLevel();

    plat::EventScript* script = nullptr;  ///< the application's
    int32_t passesAfterScript = 0;
    int32_t shotRequested = 0;
    int32_t previewLevel = 0;
};
