#pragma once
// Game controllers of the engine: raw SDL joysticks (not the game-controller
// mapping, so that button n and the axes keep their order) read as the
// extended joystick state record, and their force-feedback effects on SDL
// haptic.
//
// State. SDL axes 0..7 fill X, Y, Z, X rotation, Y rotation, Z rotation,
// slider 0 and slider 1 in that order (missing ones read 0), hats 0..3 the
// point-of-view words, buttons 0..127 the button bytes. An axis value is
// scaled by ScaleAxis: SDL's -32768..32767 taken as -1..1, a dead zone of
// d/10000 of each half around the centre reads as the centre, and the rest
// of each half is stretched over the half of the range set for the axis
// (default 0..65535), rounded to the nearest integer; so the values leave
// the centre continuously at the edge of the dead zone and reach the range's
// ends at full deflection.
//
// Kinds. SDL's device type names the controller: a wheel is "driving"
// (0x16) for the "8" interface and subtype wheel (0x0604) for the older
// one; a game controller or arcade pad is "gamepad" (0x15 / 0x0404); any
// other controller is "joystick" (0x14 / 0x0204).
//
// Acquisition. Reads need an acquired device; an exclusive foreground
// device loses acquisition when its window is no longer active (the next
// read answers kDiErrInputLost) and an unplugged one answers
// kDiErrInputLost to every read.
//
// Force feedback. A controller with SDL haptic that plays sine or spring
// effects (or a virtual controller made with force feedback) reports
// kDidcForceFeedback. Effects are described in the interface's units and
// converted for SDL by ToHapticEffect: magnitudes, offsets and coefficients
// -10000..10000 to -32767..32767, saturations and dead bands 0..10000 to
// 0..65535, periods in microseconds to milliseconds (at least 1), phases
// stay in hundredths of a degree, an infinite duration stays infinite, and
// a Cartesian direction on the X axis becomes SDL's Cartesian direction.
//
// Virtual controllers (SDL's virtual joysticks) stand in for real ones in
// tests and probes; their force-feedback effects are recorded instead of
// played, and can be read back.
//
// Threads: main thread only.

#include <cstdint>
#include <memory>

#include "platform/PlatInput.h"

namespace plat {

struct HapticDevice;

/// Scales a raw SDL axis value into [rangeMin, rangeMax] with a dead zone of
/// deadZone/10000 of each half (clamped to 0..10000).
int32_t ScaleAxis(int32_t raw, int32_t rangeMin, int32_t rangeMax, int32_t deadZone);

/// Force-feedback effect kinds.
enum class EffectKind { Sine, Spring };

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

/// Type-specific block of a periodic effect.
struct PeriodicParams {
    uint32_t magnitude = 0;  ///< 0..10000
    int32_t offset = 0;      ///< -10000..10000
    uint32_t phase = 0;      ///< hundredths of a degree, 0..35999
    uint32_t period = 0;     ///< microseconds
};

/// Type-specific block of a condition effect (one axis).
struct ConditionParams {
    int32_t offset = 0;               ///< -10000..10000
    int32_t positiveCoefficient = 0;  ///< -10000..10000
    int32_t negativeCoefficient = 0;
    uint32_t positiveSaturation = 0;  ///< 0..10000
    uint32_t negativeSaturation = 0;
    int32_t deadBand = 0;  ///< 0..10000
};

// Effect description flags.
constexpr uint32_t kDieffObjectOffsets = 0x02;
constexpr uint32_t kDieffCartesian = 0x10;
constexpr uint32_t kDiebNoTrigger = 0xFFFFFFFFu;

/// An effect description. Only one axis exists: the effect works on the X
/// axis (offset 0), its direction a single Cartesian value.
struct EffectDesc {
    uint32_t flags = kDieffObjectOffsets | kDieffCartesian;
    uint32_t duration = kInfinite;  ///< microseconds
    uint32_t samplePeriod = 0;
    uint32_t gain = 10000;  ///< 0..10000
    uint32_t triggerButton = kDiebNoTrigger;
    uint32_t triggerRepeat = 0;
    uint32_t axis = kJoyOffsetX;
    int32_t direction = 1;
    PeriodicParams periodic;    ///< type-specific block of a sine
    ConditionParams condition;  ///< type-specific block of a spring
    uint32_t startDelay = 0;
};

// SetParameters flags.
constexpr uint32_t kDiepDuration = 0x01;
constexpr uint32_t kDiepSamplePeriod = 0x02;
constexpr uint32_t kDiepGain = 0x04;
constexpr uint32_t kDiepTriggerButton = 0x08;
constexpr uint32_t kDiepTriggerRepeat = 0x10;
constexpr uint32_t kDiepAxes = 0x20;
constexpr uint32_t kDiepDirection = 0x40;
constexpr uint32_t kDiepEnvelope = 0x80;
constexpr uint32_t kDiepTypeSpecific = 0x100;
constexpr uint32_t kDiepStart = 0x20000000;

/// An effect in SDL's units, as it is handed to the device.
struct HapticEffect {
    EffectKind kind = EffectKind::Sine;
    uint32_t length = kInfinite;  ///< milliseconds, kInfinite for ever
    int16_t direction = 1;        ///< Cartesian X
    // Sine.
    int16_t magnitude = 0;
    int16_t offset = 0;
    uint16_t phase = 0;
    uint16_t period = 0;  ///< milliseconds
    // Spring, X axis.
    int16_t center = 0;
    int16_t rightCoefficient = 0;
    int16_t leftCoefficient = 0;
    uint16_t rightSaturation = 0;
    uint16_t leftSaturation = 0;
    uint16_t deadBand = 0;
};

HapticEffect ToHapticEffect(EffectKind kind, const EffectDesc& desc);

/// One effect of a controller.
class ForceEffect {
public:
    ~ForceEffect();
    ForceEffect(const ForceEffect&) = delete;
    ForceEffect& operator=(const ForceEffect&) = delete;

    /// Takes the parts of `desc` that `flags` name (kDiep*), sends the effect
    /// to the device (loading it again after Unload) and starts it with
    /// kDiepStart.
    InputResult SetParameters(const EffectDesc& desc, uint32_t flags);
    /// Puts the effect on the device (CreateEffect does); kDiNoEffect when it is there.
    InputResult Download();
    InputResult Start();
    InputResult Stop();
    /// Removes the effect from the device; the next SetParameters loads it again.
    InputResult Unload();

    /// Made by JoystickDevice::CreateEffect.
    ForceEffect(EffectKind kind, std::shared_ptr<HapticDevice> device, const EffectDesc& desc);

private:
    EffectKind m_kind;
    std::shared_ptr<HapticDevice> m_device;
    EffectDesc m_desc;
    int m_id = -1;  ///< the device's effect id, -1 while not loaded
};

/// One opened controller (see the header's opening).
class JoystickDevice {
public:
    ~JoystickDevice();
    JoystickDevice(const JoystickDevice&) = delete;
    JoystickDevice& operator=(const JoystickDevice&) = delete;

    InputResult GetCapabilities(JoystickCaps* out) const;
    InputResult GetDeviceInfo(JoystickInstance* out) const;
    /// The extended joystick format; always succeeds.
    InputResult SetDataFormat();
    InputResult SetCooperativeLevel(WindowHandle window, uint32_t flags);
    /// Range and dead zone of the axis at state offset `offset` (0, 4, .. 28);
    /// kDiErrInvalidParam for another offset, rangeMin >= rangeMax or a dead
    /// zone outside 0..10000.
    InputResult SetRange(uint32_t offset, int32_t rangeMin, int32_t rangeMax);
    InputResult SetDeadZone(uint32_t offset, int32_t deadZone);
    /// The device's own centring spring; kDiErrUnsupported without force feedback.
    InputResult SetAutoCenter(bool on);
    /// The second interface of the older generation, which can poll: this
    /// device itself (never null).
    JoystickDevice* QueryPollInterface() { return this; }
    InputResult Acquire();
    InputResult Unacquire();
    /// Brings SDL's joystick states up to date.
    InputResult Poll();
    InputResult GetDeviceState(JoyState* out);
    /// A new effect on the device; null with *result kDiErrUnsupported when
    /// the device cannot play it.
    std::unique_ptr<ForceEffect> CreateEffect(EffectKind kind, const EffectDesc& desc, InputResult* result);

    struct State;
    /// Made by InputSystem::CreateController.
    explicit JoystickDevice(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> m_state;
};

/// A virtual controller, attached while the object lives.
class VirtualJoystick {
public:
    struct Desc {
        uint32_t kind = kDevType8Gamepad;  ///< kDevType8Joystick, kDevType8Gamepad or kDevType8Driving
        int axes = 8;
        int buttons = 16;
        int hats = 1;
        const char* name = "Virtual Pad";
        bool forceFeedback = false;
    };
    /// Null when SDL cannot attach one.
    static std::unique_ptr<VirtualJoystick> Attach(const Desc& desc);
    ~VirtualJoystick();
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    /// Values show in the next Poll (SDL's -32768..32767; hat bits 1 up,
    /// 2 right, 4 down, 8 left).
    void SetAxis(int axis, int16_t value);
    void SetButton(int button, bool down);
    void SetHat(int hat, uint8_t bits);
    /// Unplugs it (the object stays, answering no further changes).
    void Detach();
    bool Attached() const;
    /// The effect of that kind as last sent and whether it runs; false when
    /// none was created. `updates` counts the sends.
    bool ReadEffect(EffectKind kind, HapticEffect* out, bool* running, int* updates) const;

    struct State;
    /// Made by Attach.
    explicit VirtualJoystick(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> m_state;
};

}  // namespace plat
