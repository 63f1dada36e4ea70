#pragma once
// YAppControl: the top loop. It starts and stops the display around each
// menu session, loads each state's keyboard accelerators and keeps the
// display and window rectangles; it holds the keyboard state and the
// car-control bindings.

#include <cstdint>

#include "input/YBindings.h"
#include "input/YKeyState.h"

class YApp;

class YAppControl {
public:
    explicit YAppControl(YApp* app);
    int Init();
    /// The first call destroys the main window.
    void Close();
    void LoadAccelerators(int id);
    int StopDisplay();
    int LoadGraphicsBanks();
    int StartMenuDisplay();
    int RunModes();

    int32_t accelerators = 0;
    int32_t windowed = 0;
    int32_t displayRect[4] = {0, 0, 0, 0};
    int32_t displayDepth = 0;
    int32_t splashProgress = 0;
    YKeyState keys;
    YBindings bindings;
    int32_t clientRect[4] = {0, 0, 0, 0};
    int32_t windowRect[4] = {0, 0, 0, 0};
    int32_t done = 0;
    int32_t closed = 0;
    YApp* app;
};
