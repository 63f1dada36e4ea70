#pragma once
// YInput: the input manager, a member of the application object, which it
// reaches through YInputHost. It reads
// the mouse and the game controllers (gamepads, joysticks, wheels) and turns
// mouse activity into application events; the keyboard goes through
// the key state instead (window procedure -> YKeyState).
//
// Back ends, numbered as the configuration stores them ("input"/"type"):
//   0  the "8" device interface: buffered mouse, controllers, force feedback;
//   1  the older device interface: buffered mouse and controllers;
//   2  none: the mouse comes from window messages, no controller exists.
// The display start tries Start(0), then 1, then 2.
//
// Mouse events (application event queue): 110 motion (dx, dy), 111 left
// and 112 right button (0x80 pressed / 0 released from the buffered mouse,
// 1 / 0 from window messages), 125 and 126 double clicks. One PollMouse
// queues the button events it read before its single summed motion event.
//
// Controllers. EnumerateControllers keeps the list across calls: a
// controller seen before keeps its record and its place, a new one is
// appended, one that has gone is deleted and later ones move down. A
// controller is opened per car (OpenDevice) and polled once per simulation
// step (PollDevice); its state is read as axis halves 0..15 (GetAxis: even
// half the positive side, odd half the negative side of axis half/2, each
// 0..1) and buttons (GetButton: 0x80 pressed). On a wheel-kind controller
// with a steering sensitivity s, the X axis halves follow the curve
// v^(2s + 1).
//
// Kinds: wheel-kind is a driving controller or a joystick, pad-kind a
// gamepad or a joystick (a joystick is both).
//
// Force feedback (back end 0 only): IsDeviceUsable, UpdateVibration,
// UpdateSpring, StopForces; see YForceFeedback.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "core/YPtrArray.h"
#include "input/YForceFeedback.h"
#include "input/YInputDevice.h"
#include "platform/PlatInput.h"

class YInputHost;

class YInput {
public:
    static constexpr int kBackendModern = 0;
    static constexpr int kBackendLegacy = 1;
    static constexpr int kBackendNone = 2;
    /// The last window mouse position when there is none.
    static constexpr int32_t kNoPosition = -10000;
    /// Records the buffered mouse keeps.
    static constexpr uint32_t kMouseBufferSize = 64;

    explicit YInput(YInputHost* host);
    /// Frees the library and every controller record.
    ~YInput();
    YInput(const YInput&) = delete;
    YInput& operator=(const YInput&) = delete;

    /// Starts back end `type`: 1 on success, 0 when its library, service
    /// object or mouse cannot be had (type 2 always starts).
    int Start(int type);
    /// Deletes every controller record, writes "mouse"/"speed", disables the
    /// input, releases the mouse and the service object, frees the library.
    void Shutdown();

    /// Stores a changed flag and applies it (ApplyEnabled).
    void SetEnabled(int enabled);
    /// Back ends 0 and 1: acquires or unacquires the mouse; back end 2:
    /// captures the mouse for the main window or releases it.
    void ApplyEnabled();

    /// Reads the buffered mouse, once per pass of the menu and race loops.
    void PollMouse();
    /// PollMouse under the loops' name.
    void Poll() { PollMouse(); }
    /// Mouse messages of the window procedure; ignored while the input is
    /// enabled and a buffered mouse exists.
    void OnMouseMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    /// Drops queued motion events and empties the mouse buffer (the system
    /// cursor entered the client area).
    void FlushMouse();

    // --- Controllers ---------------------------------------------------------
    /// 1, except 0 for back end 2 and without a service object.
    int EnumerateControllers();
    /// EnumerateControllers under the menus' name.
    int RefreshDevices() { return EnumerateControllers(); }
    void ForgetDevices();
    /// Creates the controller's interface of the current back end and sets it
    /// up; 1 when it is (or already was) usable.
    int OpenDevice(int index);
    int CloseDevice(int index);
    /// Names of the wheel-kind (`wheels` nonzero) or pad-kind controllers in
    /// list order, at most `max`; answers their count.
    int ListDevices(int wheels, const char** out, int max);
    /// The controller of the kind named `name` (exact) that is the
    /// `occurrence`-th (0 the first) of that kind and name; else the first of
    /// the kind and name; else the first of the kind; else -1. So among
    /// identical pads the stored occurrence finds the same one again.
    int FindDevice(int wheels, const char* name, int occurrence = 0);
    /// The n-th (0 the first) controller of the kind in list order, or -1.
    int NthDevice(int wheels, int n);
    /// How many controllers of the kind come before `index` in the list
    /// (its place among them), and how many of those have its name (its
    /// occurrence); -1 each for an index of another kind or outside the list.
    int PlaceAmongKind(int wheels, int index);
    int OccurrenceOfName(int wheels, int index);
    /// Instance name; "" for an index outside the list.
    const char* GetDeviceName(int index);
    int IsDeviceAttached(int index);
    /// Scale factors from 0.5, 0.75, 1.0, 1.3333334, 2.0 by x and y (0..4).
    void SetDeviceScales(int index, int x, int y);
    /// Polls and reads the controller's state: 1, or 0 for no such
    /// controller, back end 2, no interface or input lost for good (the state
    /// then reads zero).
    int PollDevice(int index);
    /// First pressed button 0..count-1, else -1.
    int GetPressedButton(int index);
    float GetAxis(int index, int half);
    uint8_t GetButton(int index, int button);
    /// Data format, cooperation, dead zone ("joy"/"deadZone"), axis ranges
    /// -1000..1000, force-feedback effects, strength and sensitivity; 1 / 0.
    int SetupDevice(int index);

    int DeviceCount() const { return devices.count; }
    /// The controller record, or null.
    YInputDevice* Device(int index) const;
    int IsWheelKind(int index) const;
    int IsPadKind(int index) const;

    // --- Force feedback --------------------------------------------------------
    int IsDeviceUsable(int index);
    void UpdateVibration(int index, float magnitude, float period);
    void UpdateSpring(int index, float coefficient, float offset);
    void StopForces(int index);
    /// Takes the tunables of the game parameter table (clamped to their ranges).
    void SetForceParams(const YForceParams& params);

    /// Strength of every force by "joy"/"wheel"/"ffType" 0..4.
    static float StrengthOfType(int ffType);

    int32_t type = -1;  ///< back end, -1 before the first Start
    YInputHost* host;
    int32_t enabled = 0;
    float mouseSpeed = 1.0f;  ///< factor on every mouse delta
    int32_t lastMouseX = kNoPosition;
    int32_t lastMouseY = kNoPosition;
    float forceStrength = 0.0f;        ///< 0..2; the controls menu writes it too
    float steeringSensitivity = 0.0f;  ///< 0..1; the controls menu writes it too
    YForceParams forceParams;
    YPtrArray<YInputDevice> devices;  ///< the controller list, owning

private:
    int LoadDirectInput();
    int CreateDevices(int withMouse);
    void AddController(const plat::JoystickInstance& found);
    void DeleteDevice(int index);
    /// The interface of the current back end, or null.
    plat::JoystickDevice* BackendInterface(YInputDevice& d) const;
    void PostLost();
    void NoteMouseActivity(bool userInput);

    plat::InputLibrary* m_library = nullptr;
    std::unique_ptr<plat::InputSystem> m_system;  ///< service object of the started back end
    std::unique_ptr<plat::MouseDevice> m_mouse;   ///< its system mouse
};
