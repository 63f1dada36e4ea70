#pragma once
// YInputDevice: one game controller found by the enumeration, owned by the
// controller list of YInput. It keeps the controller's identity, what the
// enumeration read of it, its device interfaces once opened, its
// force-feedback effects and its last polled state.

#include <cstdint>
#include <memory>

#include "input/YForceFeedback.h"
#include "platform/PlatInputJoystick.h"

class YInputDevice {
public:
    YInputDevice() = default;
    /// Releases the effects, then the interfaces.
    ~YInputDevice();
    YInputDevice(const YInputDevice&) = delete;
    YInputDevice& operator=(const YInputDevice&) = delete;

    /// Zero force and release of the effects, then unacquire and release of
    /// the interfaces (the second interface of the older back end included).
    void ReleaseInterfaces();

    plat::InstanceGuid guid;
    plat::JoystickCaps caps;          ///< flags (attached, force feedback, polled) and button count
    plat::JoystickInstance instance;  ///< device-type word and instance name
    /// Second interface of the older back end, used only to poll; it is
    /// the older interface itself on this platform, so it is not owned.
    plat::JoystickDevice* pollInterface = nullptr;
    std::unique_ptr<plat::JoystickDevice> device8;  ///< interface of back end 0
    YForceFeedback force;
    std::unique_ptr<plat::JoystickDevice> deviceOld;  ///< interface of back end 1
    /// Factors set by YInput::SetDeviceScales; nothing applies them to the axes.
    float scales[2] = {1.0f, 1.0f};
    plat::JoyState state;
    int32_t present = 0;  ///< set by the enumeration that found it
};
