/*
 * Checks an input layer built on SDL: buffered mouse records, controllers, and force feedback. The
 * fixture opens a window and an input system; tests then create a device, set its data format and
 * cooperative level, acquire it and read it. Mouse input is injected through the window functions,
 * and controllers are virtual joysticks whose state the test sets and whose effects it reads back.
 * Acquisition depends on the window being in the foreground, so window and device state are tied
 * together throughout.
 */
#include "platform/PlatInput.h"

#include <cstring>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/PlatInputJoystick.h"
#include "platform/PlatWindow.h"

namespace {

using namespace plat;

constexpr const char* kClass = "SvInputTestWindow";

LResult Proc(WindowHandle w, uint32_t m, WParam wp, LParam lp) { return DefWindowProc(w, m, wp, lp); }

class PlatInputTest : public ::testing::Test {
protected:
    // The order matters: the window must be active before a device bound to it can be acquired in
    // the foreground, and the system is created from the loaded library.
    void SetUp() override
    {
        ASSERT_TRUE(RegisterWindowClass({kClass, 0, Proc}));
        window = CreateWindow(0, kClass, "input", kWsPopup | kWsVisible, 0, 0, 320, 200, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(GetActiveWindow(), window);
        library = LoadInputLibrary(InputApi::Version8);
        ASSERT_NE(library, nullptr);
        InputResult r;
        system = InputSystem::Create(library, 0x0800, &r);
        ASSERT_NE(system, nullptr);
    }
    // Teardown runs backwards: the system goes before the library it came from, and the window
    // system shuts down before its class is unregistered. Devices are locals of the tests, so they
    // are gone by now.
    void TearDown() override
    {
        system.reset();
        FreeInputLibrary(library);
        ShutdownWindowSystem();
        UnregisterWindowClass(kClass);
    }

    // Opens the controller SDL lists last (the one attached last).
    std::unique_ptr<JoystickDevice> OpenLast(JoystickInstance* info = nullptr)
    {
        // Controllers of the machine itself may be listed too, so a test must attach its virtual
        // one just before this call for the last entry to be the right one.
        std::vector<JoystickInstance> found;
        EXPECT_EQ(system->EnumControllers(&found), kDiOk);
        if (found.empty())
            return nullptr;
        if (info)
            *info = found.back();
        InputResult r;
        return system->CreateController(found.back().guid, &r);
    }

    // The mouse comes back configured but not acquired, so a test can first check what happens
    // before Acquire. The buffer size counts records, not bytes.
    std::unique_ptr<MouseDevice> Mouse(uint32_t buffer)
    {
        InputResult r;
        auto m = system->CreateSysMouse(&r);
        EXPECT_EQ(m->SetDataFormat(), kDiOk);
        EXPECT_EQ(m->SetCooperativeLevel(window, kDisclExclusive | kDisclForeground), kDiOk);
        EXPECT_EQ(m->SetBufferSize(buffer), kDiOk);
        return m;
    }

    WindowHandle window = nullptr;
    InputLibrary* library = nullptr;
    std::unique_ptr<InputSystem> system;
};

// The data is kept signed because a motion to the left or up is negative, while the device's
// record holds it unsigned.
struct Rec {
    uint32_t offset;
    int32_t data;
};

// Takes one record at a time until the device fails or has none left. A lost acquisition therefore
// looks like an empty buffer here, and tests about errors call GetDeviceData themselves.
std::vector<Rec> Drain(MouseDevice& m)
{
    std::vector<Rec> out;
    for (;;) {
        MouseRecord r;
        // The count is a result: it starts at 0 and becomes nonzero when a record was delivered.
        uint32_t n = 0;
        if (InputFailed(m.GetDeviceData(&r, &n)) || n == 0)
            break;
        out.push_back({r.offset, static_cast<int32_t>(r.data)});
    }
    return out;
}

}  // namespace

TEST(PlatInputScale, DeadZoneAndRange)
{
    // The dead zone is in ten-thousandths of the half range, and what lies beyond it is stretched
    // over the whole output. For 24576 with 5000, the stick is at 75%, the live part starts at
    // 50%, so it is halfway through and gives 500 of 1000. With 100, the edge is near 327.7, so
    // 327 still gives 0.
    struct Case {
        int32_t raw, lo, hi, deadZone, expected;
    } cases[] = {
        {0, -1000, 1000, 100, 0},          {32767, -1000, 1000, 100, 1000},
        {-32768, -1000, 1000, 100, -1000}, {327, -1000, 1000, 100, 0},  // inside the 1% dead zone
        {16384, -1000, 1000, 0, 500},      {-16384, -1000, 1000, 0, -500},
        {16384, -1000, 1000, 5000, 0},                                      // just at the edge of a 50% dead zone
        {24576, -1000, 1000, 5000, 500},                                    // halfway through the live part
        {-24576, -1000, 1000, 5000, -500}, {32767, -1000, 1000, 10000, 0},  // all dead
        {32767, -1000, 1000, 20000, 0},                                     // clamped to 10000
        {32767, -1000, 1000, -5, 1000},                                     // clamped to 0
        {-32768, 0, 65535, 0, 0},                                           // the default range
        {32767, 0, 65535, 0, 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleAxis(c.raw, c.lo, c.hi, c.deadZone), c.expected) << c.raw << " dz " << c.deadZone;
}

TEST(PlatInputHaptic, UnitsConverted)
{
    EffectDesc d;
    // Magnitudes go from a scale of 10000 to one of 32767, cutting the fraction: -5000 gives
    // -16383.5, hence -16383. The phase wraps at 36000, so 40000 becomes 4000. Periods go from
    // microseconds to milliseconds.
    d.periodic = {10000, -5000, 40000, 250000};
    HapticEffect s = ToHapticEffect(EffectKind::Sine, d);
    EXPECT_EQ(s.magnitude, 32767);
    EXPECT_EQ(s.offset, -16383);
    EXPECT_EQ(s.phase, 4000);  // hundredths of a degree, within one turn
    EXPECT_EQ(s.period, 250);  // milliseconds
    EXPECT_EQ(s.length, kInfinite);
    EXPECT_EQ(s.direction, 1);
    // 10 microseconds would divide down to 0, so the period is raised to 1. A magnitude of 20000
    // is limited to full scale.
    d.periodic.period = 10;
    d.periodic.magnitude = 20000;
    s = ToHapticEffect(EffectKind::Sine, d);
    EXPECT_EQ(s.period, 1);  // at least a millisecond
    EXPECT_EQ(s.magnitude, 32767);

    // Coefficients use the signed scale, where 5000 gives 16383, but saturations use the unsigned
    // one, where 10000 gives 65535. The duration of 2000000 microseconds becomes 2000
    // milliseconds.
    d.condition = {-10000, 5000, 5000, 10000, 10000, 0};
    d.duration = 2000000;
    HapticEffect c = ToHapticEffect(EffectKind::Spring, d);
    EXPECT_EQ(c.center, -32767);
    EXPECT_EQ(c.rightCoefficient, 16383);
    EXPECT_EQ(c.leftCoefficient, 16383);
    EXPECT_EQ(c.rightSaturation, 65535);
    EXPECT_EQ(c.leftSaturation, 65535);
    EXPECT_EQ(c.deadBand, 0);
    EXPECT_EQ(c.length, 2000u);
}

TEST_F(PlatInputTest, MouseRecordsInOrder)
{
    auto m = Mouse(5);
    SendMouseMotion(window, 7, 7);  // before acquisition: not recorded
    ASSERT_EQ(m->Acquire(), kDiOk);
    // Acquiring twice is harmless but has its own result code, so callers must not take every
    // value other than kDiOk for a failure.
    EXPECT_EQ(m->Acquire(), kDiNoEffect);
    ASSERT_TRUE(SendMouseButton(window, 0, true));
    // A motion gives one record per axis that moved, X before Y: this one takes two places and the
    // next, with no X part, takes one. With the button and the wheel, four events fill the buffer
    // of five.
    ASSERT_TRUE(SendMouseMotion(window, 3, -2));
    ASSERT_TRUE(SendMouseMotion(window, 0, 5));
    ASSERT_TRUE(SendMouseWheel(window, 1));
    ASSERT_TRUE(SendMouseButton(window, 1, true));   // the buffer is full: dropped
    ASSERT_TRUE(SendMouseButton(window, 0, false));  // and this one
    std::vector<Rec> got = Drain(*m);
    ASSERT_EQ(got.size(), 5u);
    const Rec want[] = {
        {kMouseOffsetButton0, 0x80}, {kMouseOffsetX, 3}, {kMouseOffsetY, -2}, {kMouseOffsetY, 5}, {kMouseOffsetZ, 120}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i].offset, want[i].offset) << i;
        EXPECT_EQ(got[i].data, want[i].data) << i;
    }
    EXPECT_EQ(m->DroppedRecords(), 2u);
    EXPECT_EQ(m->RecordSize(), 20u);

    ASSERT_EQ(m->Unacquire(), kDiOk);
    MouseRecord r;
    // Starting from 1 shows that a failed call also sets the count to 0.
    uint32_t n = 1;
    EXPECT_EQ(m->GetDeviceData(&r, &n), kDiErrNotAcquired);
    EXPECT_EQ(n, 0u);
}

// A scripted user's pointer is the only one: the window system's own motion
// and clicks reach neither the mouse device nor the window's messages.
TEST_F(PlatInputTest, WithASyntheticPointerOnlyTheSystemsOwnMouseEventsAreIgnored)
{
    auto m = Mouse(16);
    ASSERT_EQ(m->Acquire(), kDiOk);
    SetSyntheticPointerOnly(true);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(SdlWindowOf(window));
    e.motion.xrel = 40;
    // Events pushed straight into the SDL queue count as the window system's own, unlike those
    // made by SendMouseMotion.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The event is a union, and the window id lies at the same place for motion and button events,
    // so it need not be set again.
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    ASSERT_TRUE(SendMouseMotion(window, 3, 0));
    std::vector<Rec> got = Drain(*m);
    // The switch outlives the device, so it is turned off before the assertions below, which could
    // leave the test early.
    SetSyntheticPointerOnly(false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].offset, kMouseOffsetX);
    EXPECT_EQ(got[0].data, 3);
}

TEST_F(PlatInputTest, ForegroundMouseLosesAcquisition)
{
    auto m = Mouse(64);
    ASSERT_EQ(m->Acquire(), kDiOk);
    WindowHandle other = CreateWindow(0, kClass, "other", kWsPopup | kWsVisible, 0, 0, 100, 100, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    ASSERT_EQ(GetActiveWindow(), other);
    MouseRecord r;
    uint32_t n;
    // The loss is reported once and ends the acquisition, so the next call says not acquired. A
    // caller must acquire again, which is refused until the window is back in front.
    EXPECT_EQ(m->GetDeviceData(&r, &n), kDiErrInputLost);
    EXPECT_EQ(m->GetDeviceData(&r, &n), kDiErrNotAcquired);
    EXPECT_EQ(m->Acquire(), kDiErrOtherAppHasPrio);
    SetForegroundWindow(window);
    EXPECT_EQ(m->Acquire(), kDiOk);
    // A cooperative level needs a window, and it cannot be exclusive and nonexclusive at once.
    EXPECT_EQ(m->SetCooperativeLevel(nullptr, kDisclExclusive | kDisclForeground), kDiErrInvalidParam);
    EXPECT_EQ(m->SetCooperativeLevel(window, kDisclExclusive | kDisclNonExclusive | kDisclForeground),
              kDiErrInvalidParam);
}

TEST_F(PlatInputTest, IdenticalControllersKeepApartAndStable)
{
    VirtualJoystick::Desc pad;
    pad.name = "Twin Pad";
    auto a = VirtualJoystick::Attach(pad);
    auto b = VirtualJoystick::Attach(pad);
    ASSERT_TRUE(a && b);
    std::vector<JoystickInstance> first, second;
    ASSERT_EQ(system->EnumControllers(&first), kDiOk);
    ASSERT_GE(first.size(), 2u);
    // Counting from the end skips controllers of the machine itself. These references point into
    // the first list, so later enumerations fill the second one.
    const JoystickInstance& ia = first[first.size() - 2];
    const JoystickInstance& ib = first[first.size() - 1];
    EXPECT_STREQ(ia.name, "Twin Pad");
    EXPECT_STREQ(ib.name, "Twin Pad");
    EXPECT_EQ(std::memcmp(ia.productGuid, ib.productGuid, 16), 0);  // the same model
    EXPECT_NE(ia.guid, ib.guid);                                    // two controllers
    ASSERT_EQ(system->EnumControllers(&second), kDiOk);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(second[second.size() - 2].guid, ia.guid);
    EXPECT_EQ(second[second.size() - 1].guid, ib.guid);

    // The instance id names one controller and the product id its model. The id must stay the same
    // between enumerations, and once its controller is detached it must lead to an error, not to
    // the twin.
    const InstanceGuid gone = ia.guid;
    a->Detach();
    ASSERT_EQ(system->EnumControllers(&second), kDiOk);
    EXPECT_EQ(second.size(), first.size() - 1);
    for (const JoystickInstance& j : second)
        EXPECT_NE(j.guid, gone);
    InputResult r;
    EXPECT_EQ(system->CreateController(gone, &r), nullptr);
    EXPECT_EQ(r, kDiErrDeviceNotReg);
}

TEST_F(PlatInputTest, KindsByDeviceType)
{
    struct Case {
        uint32_t kind;
        uint32_t type8;
        uint32_t typeLegacy;
    } cases[] = {
        {kDevType8Driving, 0x16, 0x0604},
        {kDevType8Gamepad, 0x15, 0x0404},
        {kDevType8Joystick, 0x14, 0x0204},
    };
    InputLibrary* legacyLib = LoadInputLibrary(InputApi::Legacy);
    ASSERT_NE(legacyLib, nullptr);
    InputResult r;
    auto legacy = InputSystem::Create(legacyLib, 0x0500, &r);
    ASSERT_NE(legacy, nullptr);
    // The version must suit the library: 0x0200 is too old for the legacy one, and the version 8
    // library refuses 0x0700.
    EXPECT_EQ(InputSystem::Create(legacyLib, 0x0200, &r), nullptr);
    EXPECT_EQ(r, kDiErrOldVersion);
    EXPECT_EQ(InputSystem::Create(library, 0x0700, &r), nullptr);
    for (const Case& c : cases) {
        VirtualJoystick::Desc d;
        d.kind = c.kind;
        auto v = VirtualJoystick::Attach(d);
        ASSERT_NE(v, nullptr);
        std::vector<JoystickInstance> found;
        system->EnumControllers(&found);
        ASSERT_FALSE(found.empty());
        // Both systems see the same controller, but each reports its kind in the codes of its own
        // interface version.
        EXPECT_EQ(found.back().devType, c.type8);
        legacy->EnumControllers(&found);
        EXPECT_EQ(found.back().devType, c.typeLegacy);
    }
    // As in the fixture, the system goes before its library.
    legacy.reset();
    FreeInputLibrary(legacyLib);
}

TEST_F(PlatInputTest, StateOfAxesHatsAndButtons)
{
    VirtualJoystick::Desc d;
    d.axes = 3;
    d.buttons = 4;
    d.hats = 1;
    auto v = VirtualJoystick::Attach(d);
    ASSERT_NE(v, nullptr);
    JoystickInstance info;
    auto dev = OpenLast(&info);
    ASSERT_NE(dev, nullptr);
    JoystickCaps caps;
    dev->GetCapabilities(&caps);
    EXPECT_EQ(caps.flags & (kDidcAttached | kDidcPolledDevice), kDidcAttached | kDidcPolledDevice);
    EXPECT_EQ(caps.flags & kDidcForceFeedback, 0u);
    EXPECT_EQ(caps.buttons, 4u);
    EXPECT_EQ(caps.povs, 1u);

    JoyState s;
    EXPECT_EQ(dev->Acquire(), kDiErrInvalidParam);  // no data format yet
    ASSERT_EQ(dev->SetDataFormat(), kDiOk);
    ASSERT_EQ(dev->SetCooperativeLevel(window, kDisclExclusive | kDisclForeground), kDiOk);
    EXPECT_EQ(dev->GetDeviceState(&s), kDiErrNotAcquired);
    // Axes are named by byte offset, 4 bytes apart, so 4 means the second axis. An offset of 2
    // falls inside an axis and 32 lies past them, and both are refused.
    ASSERT_EQ(dev->SetRange(0, -1000, 1000), kDiOk);
    ASSERT_EQ(dev->SetRange(4, -1000, 1000), kDiOk);
    ASSERT_EQ(dev->SetDeadZone(4, 5000), kDiOk);
    EXPECT_EQ(dev->SetRange(2, -1000, 1000), kDiErrInvalidParam);
    EXPECT_EQ(dev->SetRange(32, -1000, 1000), kDiErrInvalidParam);
    // The setter refuses a dead zone above 10000, where ScaleAxis would limit it.
    EXPECT_EQ(dev->SetDeadZone(0, 10001), kDiErrInvalidParam);
    ASSERT_EQ(dev->Acquire(), kDiOk);

    v->SetAxis(0, -16384);
    // With its 50% dead zone this axis must read 500, although the raw value is at 75%. The first
    // axis has no dead zone set and reads -500 for half travel.
    v->SetAxis(1, 24576);
    v->SetButton(2, true);
    v->SetHat(0, 2 | 4);  // right and down
    ASSERT_EQ(dev->Poll(), kDiOk);
    ASSERT_EQ(dev->GetDeviceState(&s), kDiOk);
    EXPECT_EQ(s.axes[0], -500);
    EXPECT_EQ(s.axes[1], 500);
    EXPECT_EQ(s.axes[2], 32768);  // default range 0..65535, centred
    EXPECT_EQ(s.axes[3], 0);      // no such axis
    EXPECT_EQ(s.buttons[2], 0x80);
    EXPECT_EQ(s.buttons[0], 0);
    // Hats read as hundredths of a degree clockwise from up, so right and down together are 135
    // degrees.
    EXPECT_EQ(s.pov[0], 13500u);
    EXPECT_EQ(s.pov[1], kPovCentred);

    v->Detach();
    // Both reads report the loss, while Acquire answers that the controller is unplugged, which
    // tells a caller that trying again will not help for now.
    EXPECT_EQ(dev->Poll(), kDiErrInputLost);
    EXPECT_EQ(dev->GetDeviceState(&s), kDiErrInputLost);
    EXPECT_EQ(dev->Acquire(), kDiErrUnplugged);
    dev->GetCapabilities(&caps);
    EXPECT_EQ(caps.flags & kDidcAttached, 0u);
}

TEST_F(PlatInputTest, VirtualForceFeedbackRecordsEffects)
{
    VirtualJoystick::Desc d;
    d.kind = kDevType8Driving;
    d.forceFeedback = true;
    auto v = VirtualJoystick::Attach(d);
    ASSERT_NE(v, nullptr);
    auto dev = OpenLast();
    ASSERT_NE(dev, nullptr);
    JoystickCaps caps;
    dev->GetCapabilities(&caps);
    EXPECT_NE(caps.flags & kDidcForceFeedback, 0u);
    EXPECT_EQ(dev->SetAutoCenter(false), kDiOk);

    EffectDesc desc;
    // The period is in microseconds, so the recorded effect shows 100 milliseconds.
    desc.periodic.period = 100000;
    InputResult r;
    auto sine = dev->CreateEffect(EffectKind::Sine, desc, &r);
    ASSERT_NE(sine, nullptr);
    HapticEffect h;
    // These start with values the read must change, so a read that wrote nothing would be noticed.
    bool running = true;
    int updates = -1;
    ASSERT_TRUE(v->ReadEffect(EffectKind::Sine, &h, &running, &updates));
    // Creating an effect does not start it, and the creation does not count as an update.
    EXPECT_FALSE(running);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(h.period, 100);
    // No spring was created, so the lookup fails. Null outputs are accepted, and the later read
    // after Stop uses them to fetch one value alone.
    EXPECT_FALSE(v->ReadEffect(EffectKind::Spring, nullptr, nullptr, nullptr));

    desc.periodic.magnitude = 5000;
    desc.direction = -3;  // only the type-specific block is taken
    // The flags choose what is taken over: the magnitude arrives as 16383, the direction stays 1,
    // and the start flag sets the effect running in the same call.
    ASSERT_EQ(sine->SetParameters(desc, kDiepTypeSpecific | kDiepStart), kDiOk);
    ASSERT_TRUE(v->ReadEffect(EffectKind::Sine, &h, &running, &updates));
    EXPECT_TRUE(running);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(h.magnitude, 16383);
    EXPECT_EQ(h.direction, 1);
    EXPECT_EQ(sine->Stop(), kDiOk);
    v->ReadEffect(EffectKind::Sine, nullptr, &running, nullptr);
    EXPECT_FALSE(running);

    // A controller without force feedback refuses effects.
    VirtualJoystick::Desc plain;
    // The first controller is still attached, so OpenLast finds this one because it was attached
    // later.
    auto p = VirtualJoystick::Attach(plain);
    auto pdev = OpenLast();
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->CreateEffect(EffectKind::Spring, desc, &r), nullptr);
    EXPECT_EQ(r, kDiErrUnsupported);
    EXPECT_EQ(pdev->SetAutoCenter(false), kDiErrUnsupported);
}
