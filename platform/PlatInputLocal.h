#pragma once
// State shared by the input sources (PlatInput.cpp: library, service
// object, mouse, synthetic input; PlatInputJoystick.cpp: controllers,
// effects, virtual controllers). Only those two include this.

#include <memory>

#include <SDL.h>

#include "platform/PlatInput.h"
#include "platform/PlatInputJoystick.h"

namespace plat {

/// References to SDL's controller services held by one user.
struct ControllerServiceRef {
    bool joystick = false;
    bool gameController = false;
    bool haptic = false;
};

/// Starts the services (joystick needed, game controller and haptic where
/// they start); false when the joystick service cannot start.
bool AcquireControllerService(ControllerServiceRef* ref);
void ReleaseControllerService(ControllerServiceRef* ref);

class InputLibrary {
public:
    InputApi api = InputApi::Version8;
    ControllerServiceRef service;
};

/// Identity, kind and names of the SDL joystick at `deviceIndex`.
InstanceGuid IdentityOfDevice(int deviceIndex);
uint32_t DevTypeOfDevice(int deviceIndex, InputApi api);
void FillInstance(int deviceIndex, InputApi api, JoystickInstance* out);

/// One force-feedback effect slot of a virtual controller.
struct VirtualEffectSlot {
    bool created = false;
    bool loaded = false;
    bool running = false;
    int updates = 0;
    HapticEffect effect;
};

/// What a virtual controller records; shared by the controller object and
/// the devices opened on it.
struct VirtualRecord {
    SDL_JoystickID id = -1;
    bool forceFeedback = false;
    bool autoCenter = true;
    VirtualEffectSlot sine;
    VirtualEffectSlot spring;
};

/// The record of the attached virtual controller with SDL instance id `id`.
std::shared_ptr<VirtualRecord> FindVirtualRecord(SDL_JoystickID id);

/// The force-feedback side of one opened controller: SDL haptic, or the
/// record of a virtual controller.
struct HapticDevice {
    SDL_Haptic* sdl = nullptr;
    unsigned int supported = 0;  ///< SDL_HAPTIC_* bits
    std::shared_ptr<VirtualRecord> virt;
    ~HapticDevice();
    bool Plays(EffectKind kind) const;
};

/// The device for a controller at `deviceIndex`; null when SDL cannot open it.
std::unique_ptr<JoystickDevice> OpenJoystickDevice(int deviceIndex, InputApi api);

}  // namespace plat
