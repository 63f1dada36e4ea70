#pragma once
// YAppControl: the top loop. It starts and stops the display around each
// menu session, loads each state's keyboard accelerators and keeps the
// display and window rectangles, the car-control bindings and the
// keyboard state.

#include <cstdint>

class YApp;

class YAppControl {
public:
    static constexpr int kControlSets = 6;
    static constexpr int kActions = 19;

    explicit YAppControl(YApp* app);
    int Init();
    /// The first call destroys the main window.
    void Close();
    void LoadAccelerators(int id);
    int StopDisplay();
    int LoadGraphicsBanks();
    int StartMenuDisplay();
    int RunModes();

    // Keyboard state: one byte per virtual key, and the modifier flags.
    void OnKeyDown(uint32_t vk, intptr_t keyData);
    void OnKeyUp(uint32_t vk, intptr_t keyData);
    void ClearKeys();

    int32_t accelerators = 0;
    int32_t windowed = 0;
    int32_t displayRect[4] = {0, 0, 0, 0};
    int32_t displayDepth = 0;
    int32_t bindings[kControlSets][kActions] = {};
    int32_t splashProgress = 0;
    uint8_t keys[256] = {};
    int32_t initialised = 0;
    int32_t clientRect[4] = {0, 0, 0, 0};
    int32_t windowRect[4] = {0, 0, 0, 0};
    int32_t done = 0;
    int32_t closed = 0;
    YApp* app;

private:
    void SetModifier(uint32_t vk, bool down);
};
