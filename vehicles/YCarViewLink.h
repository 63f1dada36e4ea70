#pragma once
// YCarViewLink: what a car asks of the player view that follows it (the
// race layer's player view implements it). The car's action handling
// switches cameras, cycles the display and holds the look-back through it.

#include <cstdint>

class YCarViewLink {
public:
    /// how 3 next, 4 previous (the view's camera switching).
    virtual int SwitchCamera(int how) = 0;
    /// Shows the current camera's name and lets a partner view follow.
    virtual void ShowCameraName() = 0;
    virtual void CycleHudVersion() = 0;
    /// The "Reverse camera" action's state.
    virtual void SetControlFlag(int held) = 0;

protected:
    ~YCarViewLink() = default;
};

/// The name shown for camera index i (empty for 5..9 and beyond 15).
const char* CarCameraName(int32_t i);
