#pragma once
// Input devices of the engine: the system mouse as buffered records and the
// game controllers, on SDL2 (mouse events, raw joysticks, haptic).
//
// The input manager was written against a device service with two
// generations of interface (the "8" interface and an older one), a system
// mouse read as buffered records and game controllers read as a state
// record. This layer gives it that model with the codes it relies on:
// HRESULT-style results (0 succeeds, negative fails), record offsets, the
// capability flags, the device-type words of either generation, axis
// ranges and dead zones, and force-feedback effects in their units.
//
// Library. LoadInputLibrary starts SDL's joystick, game-controller (only
// for telling pads from other controllers) and haptic services; a library
// whose joystick service cannot start is missing, which makes the caller
// fall back to the window messages. Each loaded library holds its own
// reference to the services.
//
// Mouse (MouseDevice). SDL mouse events for the cooperative window become
// records while the device is acquired, in the order they happened: one
// motion event gives an X record (relative motion, when not 0) and then a Y
// record; the wheel a Z record (120 per notch); buttons left, right, middle
// and the first extra one the records of buttons 0..3 with data 0x80 when
// pressed and 0 when released. The buffer holds SetBufferSize records; when
// full, newer records are dropped. An exclusive, foreground device puts the
// mouse in SDL's relative mode while acquired (where the video driver has
// one), so the system cursor is hidden and the motion is not bounded by
// the window. Acquiring needs the cooperative window to be the active
// window; when that window is deactivated the device loses acquisition:
// the next read answers kDiErrInputLost, later ones kDiErrNotAcquired,
// until it is acquired again.
//
// Threads: main thread, except that the records are made inside SDL's event
// watch, under the device's lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/PlatWindow.h"

namespace plat {

using InputResult = int32_t;

constexpr InputResult MakeInputResult(uint32_t code) { return static_cast<InputResult>(code); }

constexpr InputResult kDiOk = 0;
constexpr InputResult kDiNoEffect = 1;  ///< succeeded, nothing to do
constexpr InputResult kDiErrInputLost = MakeInputResult(0x8007001Eu);
constexpr InputResult kDiErrNotAcquired = MakeInputResult(0x8007000Cu);
constexpr InputResult kDiErrOtherAppHasPrio = MakeInputResult(0x80070005u);
constexpr InputResult kDiErrInvalidParam = MakeInputResult(0x80070057u);
constexpr InputResult kDiErrNotInitialized = MakeInputResult(0x80070015u);
constexpr InputResult kDiErrDeviceNotReg = MakeInputResult(0x80040154u);
constexpr InputResult kDiErrUnsupported = MakeInputResult(0x80004001u);
constexpr InputResult kDiErrOldVersion = MakeInputResult(0x8007047Eu);
constexpr InputResult kDiErrUnplugged = MakeInputResult(0x80040209u);
constexpr InputResult kDiErrGeneric = MakeInputResult(0x80004005u);

constexpr bool InputFailed(InputResult r) { return r < 0; }

/// The two generations of the device interface.
enum class InputApi {
    Version8,  ///< "dinput8.dll": record size 20, device types 0x14..0x16, force feedback
    Legacy,    ///< "dinput.dll": record size 16, joystick type 4 with subtypes
};

// Cooperative levels.
constexpr uint32_t kDisclExclusive = 0x1;
constexpr uint32_t kDisclNonExclusive = 0x2;
constexpr uint32_t kDisclForeground = 0x4;
constexpr uint32_t kDisclBackground = 0x8;

// Mouse record offsets (the standard mouse format: X, Y, Z, four buttons).
constexpr uint32_t kMouseOffsetX = 0;
constexpr uint32_t kMouseOffsetY = 4;
constexpr uint32_t kMouseOffsetZ = 8;
constexpr uint32_t kMouseOffsetButton0 = 12;  ///< buttons 0..3 at 12..15

/// One buffered mouse record.
struct MouseRecord {
    uint32_t offset = 0;     ///< kMouseOffset*
    uint32_t data = 0;       ///< signed motion for axes; 0x80 pressed / 0 released for buttons
    uint32_t timeStamp = 0;  ///< TimeMs when it happened
    uint32_t sequence = 0;   ///< order of the records of all devices
};

// Joystick state offsets of the eight axes (X, Y, Z, X rotation, Y rotation,
// Z rotation, slider 0, slider 1).
constexpr int kJoyAxisCount = 8;
constexpr uint32_t kJoyOffsetX = 0;
constexpr uint32_t kJoyOffsetSlider1 = 28;
constexpr int kJoyPovCount = 4;
constexpr int kJoyButtonCount = 128;
/// The point-of-view word of a centred hat (and of a missing one).
constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

/// The extended joystick state record as the manager reads it: eight axes,
/// four point-of-view words (hundredths of a degree clockwise from north),
/// 128 button bytes (bit 7 pressed). The record's velocity, acceleration
/// and force blocks are never read and not kept.
struct JoyState {
    int32_t axes[kJoyAxisCount] = {};
    uint32_t pov[kJoyPovCount] = {kPovCentred, kPovCentred, kPovCentred, kPovCentred};
    uint8_t buttons[kJoyButtonCount] = {};
};

// Capability flags.
constexpr uint32_t kDidcAttached = 0x1;
constexpr uint32_t kDidcPolledDevice = 0x2;
constexpr uint32_t kDidcPolledDataFormat = 0x8;
constexpr uint32_t kDidcForceFeedback = 0x100;

struct JoystickCaps {
    uint32_t flags = 0;  ///< kDidc*
    uint32_t devType = 0;
    uint32_t axes = 0;
    uint32_t buttons = 0;  ///< at most kJoyButtonCount
    uint32_t povs = 0;     ///< at most kJoyPovCount
};

// Device-type words. The "8" interface: the low byte is the type.
constexpr uint32_t kDevType8Joystick = 0x14;
constexpr uint32_t kDevType8Gamepad = 0x15;
constexpr uint32_t kDevType8Driving = 0x16;
// The older interface: type 4 (joystick) in the low byte, subtype in bits 8-15.
constexpr uint32_t kDevTypeLegacyJoystick = 4;
constexpr uint32_t kDevSubTypeTraditional = 2;
constexpr uint32_t kDevSubTypeGamepad = 4;
constexpr uint32_t kDevSubTypeWheel = 6;

/// Identity of one attached controller: stable across enumerations while it
/// stays plugged in, different for two controllers of the same model (made
/// from SDL's joystick GUID and the device path, or SDL's instance id where
/// there is no path).
struct InstanceGuid {
    uint8_t bytes[16] = {};
    bool operator==(const InstanceGuid& o) const;
    bool operator!=(const InstanceGuid& o) const { return !(*this == o); }
};

/// What the enumeration tells of a controller.
struct JoystickInstance {
    InstanceGuid guid;
    uint8_t productGuid[16] = {};  ///< SDL's joystick GUID (equal for equal models)
    uint32_t devType = 0;          ///< in the words of the interface that enumerated it
    char name[260] = "";           ///< instance name
    char productName[260] = "";
};

class InputLibrary;
class MouseDevice;
class JoystickDevice;

/// Starts the controller services for one interface generation; null when
/// SDL's joystick service cannot start.
InputLibrary* LoadInputLibrary(InputApi api);
/// Releases the library's references to the services; null is ignored.
void FreeInputLibrary(InputLibrary* library);

/// The device service object of one interface generation.
class InputSystem {
public:
    /// The object for `version` (0x0800 for the "8" interface; 0x0300..0x0800
    /// for the older one); null with *result set when the version is not
    /// served or the library is null.
    static std::unique_ptr<InputSystem> Create(InputLibrary* library, uint32_t version, InputResult* result);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    InputApi Api() const { return m_api; }
    /// The attached game controllers in SDL's device order.
    InputResult EnumControllers(std::vector<JoystickInstance>* out);
    /// The system mouse.
    std::unique_ptr<MouseDevice> CreateSysMouse(InputResult* result);
    /// The controller with this identity; null with kDiErrDeviceNotReg when
    /// it is not attached.
    std::unique_ptr<JoystickDevice> CreateController(const InstanceGuid& guid, InputResult* result);

private:
    explicit InputSystem(InputApi api) : m_api(api) {}
    InputApi m_api;
};

/// The system mouse (see the header's opening).
class MouseDevice {
public:
    ~MouseDevice();
    MouseDevice(const MouseDevice&) = delete;
    MouseDevice& operator=(const MouseDevice&) = delete;

    /// The standard mouse format; always succeeds.
    InputResult SetDataFormat();
    /// kDiErrInvalidParam for no window or a flag set that is not one of
    /// exclusive/non-exclusive with one of foreground/background.
    InputResult SetCooperativeLevel(WindowHandle window, uint32_t flags);
    /// Records the buffer holds (0..1024); the buffer is emptied.
    InputResult SetBufferSize(uint32_t records);
    /// Starts recording; kDiErrOtherAppHasPrio for a foreground device whose
    /// window is not active; kDiNoEffect when already acquired.
    InputResult Acquire();
    InputResult Unacquire();
    bool IsAcquired() const;
    /// Takes the oldest record: *count 1, or *count 0 when none is left.
    InputResult GetDeviceData(MouseRecord* out, uint32_t* count);
    /// Records dropped because the buffer was full, since creation.
    uint32_t DroppedRecords() const;
    /// Bytes per record of the interface that made it (20 or 16).
    uint32_t RecordSize() const;

    struct State;
    /// Made by InputSystem::CreateSysMouse.
    explicit MouseDevice(InputApi api);

private:
    std::unique_ptr<State> m_state;
};

// --- Synthetic input ------------------------------------------------------

/// The mouse id that synthetic mouse events carry.
constexpr uint32_t kSyntheticMouseId = 0x5C817000u;
/// While on, the mouse devices and the window messages take only synthetic
/// mouse events: a scripted run is the user, and the window system's own
/// pointer (entering the window as it maps, warped by a grab) never moves
/// or clicks for it. Off by default; an event script turns it on.
void SetSyntheticPointerOnly(bool on);
/// True when the mouse event of this id is to be ignored.
bool IgnoredMouseEvent(uint32_t which);

/// Input as if the devices made it: each call pushes one SDL event, which
/// reaches the mouse devices at once and becomes window messages in the
/// pump. False when SDL refuses the event.
bool SendMouseMotion(WindowHandle window, int dx, int dy);
/// button: 0 left, 1 right, 2 middle, 3 the first extra button.
bool SendMouseButton(WindowHandle window, int button, bool down);
bool SendMouseWheel(WindowHandle window, int notches);
/// The key whose DirectInput key code is `dik` (PlatKeys.h; Num Lock on);
/// false for a code no key has.
bool SendKeyboardEvent(WindowHandle window, uint8_t dik, bool down);

}  // namespace plat
