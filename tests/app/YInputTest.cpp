/*
 * Drives YInput with synthetic window messages, buffered mouse records and virtual controllers,
 * and checks the events, list positions and axis values that come out. Mouse input reaches the
 * application's event queue either through OnMouseMessage or through PollMouse, depending on the
 * back end that Start selected and on whether input is enabled. Controllers go through a fixed
 * order: attach, EnumerateControllers, OpenDevice, PollDevice, and then GetAxis and GetButton
 * answer from the polled state. Devices are addressed by list index, which can change at the next
 * enumeration, so tests compute indices from the device count or skip when the machine has
 * controllers of its own.
 */
#include "input/YInput.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/PlatInput.h"
#include "platform/PlatInputJoystick.h"
#include "tests/app/InputTestApp.h"

namespace {

using plat::MakeLParam;

// Expected event in signed form: pointer motion can be negative, while the queue's parameters are
// cast to int32_t before they are compared.
struct Ev {
    uint32_t id;
    int32_t w;
    int32_t l;
};

// Compares count, order and both parameters, so an extra or reordered event fails too. Reading the
// queue also empties it, which is why successive calls in one test list just the events posted
// since the previous read.
void ExpectEvents(const std::vector<YEvent>& got, std::initializer_list<Ev> want)
{
    // Stops the helper before got[i] could run past the end. A fatal assertion returns from this
    // function alone, so the calling test carries on after it.
    ASSERT_EQ(got.size(), want.size());
    size_t i = 0;
    for (const Ev& e : want) {
        EXPECT_EQ(got[i].id, e.id) << "event " << i;
        EXPECT_EQ(static_cast<int32_t>(got[i].wParam), e.w) << "event " << i;
        EXPECT_EQ(static_cast<int32_t>(got[i].lParam), e.l) << "event " << i;
        ++i;
    }
}

// The returned pointer is the plug: releasing it unplugs the controller, so a test must keep it in
// a variable for as long as the device should be found. A new device shows up in YInput's list
// after the next EnumerateControllers.
std::unique_ptr<plat::VirtualJoystick> Attach(uint32_t kind, const char* name, bool ff = false)
{
    plat::VirtualJoystick::Desc d;
    d.kind = kind;
    d.name = name;
    d.forceFeedback = ff;
    return plat::VirtualJoystick::Attach(d);
}

class YInputTest : public InputAppTest {
protected:
    YInput& in() { return app->input; }
};

}  // namespace

// Without a device back end, enumeration, opening and polling all report 0, and the mouse works
// from window messages alone. Motion is posted as the difference from the previous position, so
// the absolute coordinates never appear in the events.
TEST_F(YInputTest, WindowMessagesWithoutDevices)
{
    ASSERT_EQ(in().Start(YInput::kBackendNone), 1);
    EXPECT_EQ(in().EnumerateControllers(), 0);
    EXPECT_EQ(in().DeviceCount(), 0);
    EXPECT_EQ(in().OpenDevice(0), 0);
    EXPECT_EQ(in().PollDevice(0), 0);

    in().OnMouseMessage(plat::kWmMouseMove, 0, MakeLParam(100, 50));  // the first has no motion
    // From (100, 50) to (90, 70) gives -10, 20; the next move to (-6, 70) gives -96, 0. Read as
    // unsigned, -6 would be 65530 and the step would be far too large.
    in().OnMouseMessage(plat::kWmMouseMove, 0, MakeLParam(90, 70));
    in().OnMouseMessage(plat::kWmMouseMove, 0, MakeLParam(-6, 70));  // signed 16-bit coordinates
    in().OnMouseMessage(plat::kWmLButtonDown, 0, 0);
    in().OnMouseMessage(plat::kWmLButtonUp, 0, 0);
    in().OnMouseMessage(plat::kWmRButtonDown, 0, 0);
    in().OnMouseMessage(plat::kWmRButtonUp, 0, 0);
    in().OnMouseMessage(plat::kWmLButtonDblClk, 0, 0);
    in().OnMouseMessage(plat::kWmRButtonDblClk, 0, 0);
    in().OnMouseMessage(plat::kWmMButtonDown, 0, 0);
    // The wheel delta sits in the high 16 bits. Neither this message nor the middle button above
    // adds an event, so the list below has nine entries for eleven messages.
    in().OnMouseMessage(plat::kWmMouseWheel, 120 << 16, 0);
    ExpectEvents(Events(), {{110, 0, 0},
                            {110, -10, 20},
                            {110, -96, 0},
                            {111, 1, 0},
                            {111, 0, 0},
                            {112, 1, 0},
                            {112, 0, 0},
                            {125, 0, 0},
                            {126, 0, 0}});

    // Another start of back end 2 keeps the last position; one of back end 0 forgets it.
    ASSERT_EQ(in().Start(YInput::kBackendNone), 1);
    // Measured from the (-6, 70) left by the earlier moves: 0 - (-6) = 6 and 75 - 70 = 5.
    in().OnMouseMessage(plat::kWmMouseMove, 0, MakeLParam(0, 75));
    ExpectEvents(Events(), {{110, 6, 5}});
    ASSERT_EQ(in().Start(YInput::kBackendModern), 1);
    // While the buffered mouse is enabled it owns the motion and window messages are ignored;
    // disabling it lets this move through. It reports 0, 0 because the start above dropped the
    // stored position.
    in().SetEnabled(0);
    in().OnMouseMessage(plat::kWmMouseMove, 0, MakeLParam(30, 30));
    ExpectEvents(Events(), {{110, 0, 0}});
}

// The time of last input moves on a button press but not on a release. The clock is set to a value
// the field does not yet hold, so a change can be told from no change.
TEST_F(YInputTest, ButtonUpsAreNotUserInput)
{
    ASSERT_EQ(in().Start(YInput::kBackendNone), 1);
    app->clock = 7.0f;
    in().OnMouseMessage(plat::kWmLButtonUp, 0, 0);
    in().OnMouseMessage(plat::kWmRButtonUp, 0, 0);
    EXPECT_NE(app->lastInputTime, 7.0f);
    in().OnMouseMessage(plat::kWmRButtonDown, 0, 0);
    EXPECT_EQ(app->lastInputTime, 7.0f);
}

// Both device back ends must behave alike here: PollMouse posts button changes in their order,
// then one motion event with the sum of the records, wherever the motion lay between the presses.
TEST_F(YInputTest, BufferedMousePostsButtonsBeforeMotion)
{
    for (int backend : {YInput::kBackendModern, YInput::kBackendLegacy}) {
        ASSERT_EQ(in().Start(backend), 1) << backend;
        EXPECT_EQ(in().enabled, 1);
        // Empties the queue, so that events left from starting or from the previous back end do
        // not count below.
        Events();
        in().OnMouseMessage(plat::kWmMouseMove, 0, MakeLParam(5, 5));  // the buffered mouse has it
        in().OnMouseMessage(plat::kWmLButtonDown, 0, 0);
        EXPECT_TRUE(Events().empty());

        // A different time for each back end, so the second pass cannot succeed on the time stored
        // by the first.
        app->clock = 5.0f + backend;
        plat::WindowHandle w = app->window;
        plat::SendMouseMotion(w, 4, 1);
        plat::SendMouseButton(w, 0, true);
        plat::SendMouseMotion(w, -1, 2);
        plat::SendMouseButton(w, 1, true);
        plat::SendMouseMotion(w, 3, 0);
        plat::SendMouseWheel(w, 2);
        plat::SendMouseButton(w, 2, true);
        in().PollMouse();
        // The motions add up to 4 - 1 + 3 = 6 and 1 + 2 + 0 = 3. Buffered presses carry 0x80 where
        // window messages carry 1, and the wheel and the third button post nothing.
        ExpectEvents(Events(), {{111, 0x80, 0}, {112, 0x80, 0}, {110, 6, 3}});
        EXPECT_EQ(app->lastInputTime, app->clock);
        plat::SendMouseButton(w, 0, false);
        plat::SendMouseButton(w, 1, false);
        in().PollMouse();
        ExpectEvents(Events(), {{111, 0, 0}, {112, 0, 0}});
        in().PollMouse();
        EXPECT_TRUE(Events().empty());

        // Disabled: nothing is read, and window messages count again.
        in().SetEnabled(0);
        plat::SendMouseMotion(w, 9, 9);
        in().PollMouse();
        in().OnMouseMessage(plat::kWmLButtonDown, 0, 0);
        ExpectEvents(Events(), {{111, 1, 0}});
    }
}

// A flush has to clear two places: pointer moves already posted to the application's queue and
// records still waiting in the mouse buffer. Other events keep their place, as the key press
// between the two moves shows.
TEST_F(YInputTest, FlushDropsMotion)
{
    ASSERT_EQ(in().Start(YInput::kBackendModern), 1);
    app->events.Post(kEventPointerMove, 1, 1);
    app->events.Post(kEventKeyDown, 65, 0);
    app->events.Post(kEventPointerMove, 2, 2);
    plat::SendMouseMotion(app->window, 8, 8);
    app->clock = 3.0f;
    in().FlushMouse();
    EXPECT_EQ(app->lastInputTime, 3.0f);  // each discarded record is user input
    in().PollMouse();
    ExpectEvents(Events(), {{kEventKeyDown, 65, 0}});
}

// Another window in the foreground takes the mouse from the application. PollMouse then posts one
// kWmInputLost to the application's window instead of reading.
TEST_F(YInputTest, LostMouseAsksForReacquisition)
{
    ASSERT_EQ(in().Start(YInput::kBackendModern), 1);
    ASSERT_TRUE(plat::RegisterWindowClass({"SvOther", 0, plat::DefWindowProc}));
    plat::WindowHandle other =
        plat::CreateWindow(0, "SvOther", "other", plat::kWsPopup | plat::kWsVisible, 0, 0, 50, 50, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    plat::SetForegroundWindow(other);
    ASSERT_NE(plat::GetActiveWindow(), app->window);
    plat::WindowMessage m;
    // Clears what the change of foreground window left behind, so the count below covers just what
    // PollMouse posts.
    while (plat::PeekWindowMessage(&m, app->window, plat::kPmRemove)) {
    }
    in().PollMouse();
    int lost = 0;
    while (plat::PeekWindowMessage(&m, app->window, plat::kPmRemove))
        lost += m.message == plat::kWmInputLost;
    EXPECT_EQ(lost, 1);
    plat::DestroyWindow(other);
    plat::UnregisterWindowClass("SvOther");
}

// Enumerating again must keep the entry object of a controller that is still plugged in, since an
// open device hangs on it. The index is not stable: unplugging an earlier controller shifts the
// later ones, so pointers are compared here, not positions.
TEST_F(YInputTest, ControllerListKeptAcrossEnumerations)
{
    ASSERT_EQ(in().Start(YInput::kBackendModern), 1);
    ASSERT_EQ(in().EnumerateControllers(), 1);
    const int base = in().DeviceCount();  // controllers of the machine come first
    auto a = Attach(plat::kDevType8Gamepad, "Twin Pad");
    auto b = Attach(plat::kDevType8Gamepad, "Twin Pad");
    auto w = Attach(plat::kDevType8Driving, "Virtual Wheel");
    ASSERT_TRUE(a && b && w);
    ASSERT_EQ(in().EnumerateControllers(), 1);
    ASSERT_EQ(in().DeviceCount(), base + 3);
    YInputDevice* ra = in().Device(base);
    YInputDevice* rb = in().Device(base + 1);
    YInputDevice* rw = in().Device(base + 2);
    EXPECT_STREQ(in().GetDeviceName(base), "Twin Pad");
    EXPECT_STREQ(in().GetDeviceName(base + 1), "Twin Pad");
    // Names cannot tell the twins apart; the identifiers can.
    EXPECT_NE(ra->guid, rb->guid);
    EXPECT_EQ(in().IsDeviceAttached(base), 1);

    // The second twin is opened before enumerating again, so a rebuilt or swapped entry would show
    // up as a changed pointer or a lost device8.
    ASSERT_EQ(in().OpenDevice(base + 1), 1);
    ASSERT_EQ(in().EnumerateControllers(), 1);
    EXPECT_EQ(in().Device(base), ra);
    EXPECT_EQ(in().Device(base + 1), rb);
    EXPECT_EQ(in().Device(base + 2), rw);
    EXPECT_NE(rb->device8, nullptr);  // an opened controller stays open

    a.reset();  // unplugged: later entries move down
    ASSERT_EQ(in().EnumerateControllers(), 1);
    ASSERT_EQ(in().DeviceCount(), base + 2);
    EXPECT_EQ(in().Device(base), rb);
    EXPECT_EQ(in().Device(base + 1), rw);
    auto c = Attach(plat::kDevType8Joystick, "Virtual Stick");
    ASSERT_EQ(in().EnumerateControllers(), 1);
    ASSERT_EQ(in().DeviceCount(), base + 3);
    EXPECT_EQ(in().Device(base), rb);
    EXPECT_STREQ(in().GetDeviceName(base + 2), "Virtual Stick");

    in().ForgetDevices();
    EXPECT_EQ(in().DeviceCount(), 0);
    EXPECT_STREQ(in().GetDeviceName(0), "");
}

// Kind 0 takes pads and kind 1 takes wheels, while a joystick counts as both. FindDevice returns
// an index into the whole list, not a place within the kind; with no controllers it returns -1.
TEST_F(YInputTest, KindsNamesAndChoice)
{
    ASSERT_EQ(in().Start(YInput::kBackendModern), 1);
    ASSERT_EQ(in().EnumerateControllers(), 1);
    // The expected results below are absolute indices, which hold only if the list starts out
    // empty.
    if (in().DeviceCount() != 0)
        GTEST_SKIP() << "the machine has controllers of its own";
    EXPECT_EQ(in().FindDevice(1, "Virtual Wheel"), -1);
    auto p = Attach(plat::kDevType8Gamepad, "Pad");
    auto w = Attach(plat::kDevType8Driving, "Virtual Wheel");
    auto s = Attach(plat::kDevType8Joystick, "Stick");
    auto q = Attach(plat::kDevType8Gamepad, "Pad Two");
    ASSERT_EQ(in().EnumerateControllers(), 1);
    const char* names[8] = {};
    ASSERT_EQ(in().ListDevices(1, names, 8), 2);  // wheels and joysticks
    EXPECT_STREQ(names[0], "Virtual Wheel");
    EXPECT_STREQ(names[1], "Stick");
    ASSERT_EQ(in().ListDevices(0, names, 8), 3);  // pads and joysticks
    EXPECT_STREQ(names[0], "Pad");
    EXPECT_STREQ(names[1], "Stick");
    EXPECT_STREQ(names[2], "Pad Two");
    EXPECT_EQ(in().ListDevices(1, names, 1), 1);  // never past the array
    EXPECT_EQ(in().ListDevices(0, names, 0), 0);

    EXPECT_EQ(in().FindDevice(0, "Pad Two"), 3);
    EXPECT_EQ(in().FindDevice(0, "pad two"), 0);  // exact names only; else the first of the kind
    // The name exists, but at a pad, so the search among wheels passes over it and falls back to
    // the first wheel, index 1.
    EXPECT_EQ(in().FindDevice(1, "Pad Two"), 1);
    EXPECT_EQ(in().FindDevice(1, nullptr), 1);
    EXPECT_EQ(in().FindDevice(1, "Stick"), 2);
}

// Two pads of one name: the stored occurrence finds the same one again,
// one past the pads of that name finds the first of them, and the place
// and occurrence of each are what the controls screen stores.
TEST_F(YInputTest, TheOccurrenceTellsIdenticalPadsApart)
{
    ASSERT_EQ(in().Start(YInput::kBackendModern), 1);
    ASSERT_EQ(in().EnumerateControllers(), 1);
    if (in().DeviceCount() != 0)
        GTEST_SKIP() << "the machine has controllers of its own";
    auto w = Attach(plat::kDevType8Driving, "Wheel");
    auto a = Attach(plat::kDevType8Gamepad, "Twin Pad");
    auto o = Attach(plat::kDevType8Gamepad, "Other Pad");
    auto b = Attach(plat::kDevType8Gamepad, "Twin Pad");
    ASSERT_EQ(in().EnumerateControllers(), 1);
    ASSERT_EQ(in().DeviceCount(), 4);
    // The list is Wheel 0, Twin Pad 1, Other Pad 2, Twin Pad 3. Occurrences count from 0, so
    // occurrence 1 of Twin Pad is index 3, while occurrence 2 does not exist and gives index 1. An
    // unknown name also gives 1, the first pad.
    const struct {
        const char* name;
        int occurrence;
        int want;
    } finds[] = {{"Twin Pad", 0, 1}, {"Twin Pad", 1, 3}, {"Twin Pad", 2, 1}, {"Other Pad", 1, 2}, {"None", 1, 1}};
    for (const auto& f : finds)
        EXPECT_EQ(in().FindDevice(0, f.name, f.occurrence), f.want) << f.name << " " << f.occurrence;
    EXPECT_EQ(in().FindDevice(1, "Twin Pad", 1), 0) << "no wheel of that name: the first wheel";
    // Expected values by device index. The wheel is not of kind 0 and gets -1 in both; the last
    // pad is third among the pads (place 2) but second of its name (occurrence 1).
    const int places[] = {-1, 0, 1, 2}, occurrences[] = {-1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(in().PlaceAmongKind(0, i), places[i]) << i;
        EXPECT_EQ(in().OccurrenceOfName(0, i), occurrences[i]) << i;
        // NthDevice is the inverse of PlaceAmongKind: places 0 to 2 lead to indices 1 to 3, and
        // place 3 is past the last pad.
        EXPECT_EQ(in().NthDevice(0, i), i < 3 ? i + 1 : -1) << i;
    }
    EXPECT_EQ(in().NthDevice(1, 0), 0);
}

// Axes and kinds must work on the legacy back end as well, but a wheel attached with force
// feedback still gets no force effects there. Polling goes through pollInterface.
TEST_F(YInputTest, OlderInterfaceKindsAndNoForces)
{
    ASSERT_EQ(in().Start(YInput::kBackendLegacy), 1);
    ASSERT_EQ(in().EnumerateControllers(), 1);
    const int base = in().DeviceCount();
    auto p = Attach(plat::kDevType8Gamepad, "Pad");
    auto w = Attach(plat::kDevType8Driving, "Wheel", true);
    auto s = Attach(plat::kDevType8Joystick, "Stick");
    ASSERT_EQ(in().EnumerateControllers(), 1);
    ASSERT_EQ(in().DeviceCount(), base + 3);
    EXPECT_EQ(in().IsPadKind(base), 1);
    EXPECT_EQ(in().IsWheelKind(base), 0);
    EXPECT_EQ(in().IsPadKind(base + 1), 0);
    EXPECT_EQ(in().IsWheelKind(base + 1), 1);
    EXPECT_EQ(in().IsPadKind(base + 2), 1);
    EXPECT_EQ(in().IsWheelKind(base + 2), 1);

    // Set before the device is opened, so that axis values come through without a dead zone.
    yc->config.SetInt("joy", "deadZone", 0);
    ASSERT_EQ(in().OpenDevice(base + 1), 1);
    EXPECT_NE(in().Device(base + 1)->pollInterface, nullptr);
    EXPECT_EQ(in().Device(base + 1)->force.sine, nullptr);  // only back end 0 has forces
    EXPECT_EQ(in().IsDeviceUsable(base + 1), 0);
    w->SetAxis(0, 32767);
    ASSERT_EQ(in().PollDevice(base + 1), 1);
    EXPECT_FLOAT_EQ(in().GetAxis(base + 1, 0), 1.0f);
}

// An axis is split into two halves that read 0 to 1: index 2n is the positive side of axis n and
// 2n + 1 the negative side. Indices outside the range, for device, axis or button, read as zero or
// as no button.
TEST_F(YInputTest, PollingAxisHalvesAndButtons)
{
    yc->config.SetInt("joy", "deadZone", 0);
    ASSERT_EQ(in().Start(YInput::kBackendModern), 1);
    auto w = Attach(plat::kDevType8Driving, "Wheel");
    auto p = Attach(plat::kDevType8Gamepad, "Pad");
    ASSERT_EQ(in().EnumerateControllers(), 1);
    // Counted from the end, because the machine's own controllers come first in the list.
    const int wi = in().DeviceCount() - 2, pi = wi + 1;
    EXPECT_EQ(in().PollDevice(wi), 0);  // not opened yet
    ASSERT_EQ(in().OpenDevice(wi), 1);
    ASSERT_EQ(in().OpenDevice(wi), 1);  // already open
    ASSERT_EQ(in().OpenDevice(pi), 1);

    w->SetAxis(0, -16384);
    w->SetAxis(7, 32767);
    w->SetButton(4, true);
    ASSERT_EQ(in().PollDevice(wi), 1);  // acquires on the way
    // X at -16384 is half way to the negative side, so half 1 reads 0.5 and half 0 stays at 0. No
    // sensitivity has been configured yet, so the wheel is still linear.
    EXPECT_FLOAT_EQ(in().GetAxis(wi, 1), 0.5f);
    EXPECT_FLOAT_EQ(in().GetAxis(wi, 0), 0.0f);
    EXPECT_FLOAT_EQ(in().GetAxis(wi, 15), 0.0f);
    EXPECT_FLOAT_EQ(in().GetAxis(wi, 14), 1.0f);  // slider 1, positive half
    EXPECT_FLOAT_EQ(in().GetAxis(wi, 16), 0.0f);
    EXPECT_FLOAT_EQ(in().GetAxis(wi, -1), 0.0f);
    EXPECT_FLOAT_EQ(in().GetAxis(-1, 1), 0.0f);
    EXPECT_EQ(in().GetButton(wi, 4), 0x80);
    EXPECT_EQ(in().GetButton(wi, 3), 0);
    EXPECT_EQ(in().GetButton(wi, 16), 0);  // past the button count
    EXPECT_EQ(in().GetButton(-1, 4), 0);
    EXPECT_EQ(in().GetPressedButton(wi), 4);
    EXPECT_EQ(in().GetPressedButton(-1), -1);

    // The wheel curve: only for the X halves of a wheel-kind controller.
    yc->config.SetInt2("joy", "wheel", "sens", 20);
    // The device is closed and opened again after the setting changes; the configured 20 then
    // appears as a steeringSensitivity of 1.0.
    in().CloseDevice(wi);
    ASSERT_EQ(in().OpenDevice(wi), 1);
    EXPECT_FLOAT_EQ(in().steeringSensitivity, 1.0f);
    w->SetAxis(0, 16384);
    p->SetAxis(0, 16384);
    ASSERT_EQ(in().PollDevice(wi), 1);
    ASSERT_EQ(in().PollDevice(pi), 1);
    // The same half deflection on both devices: the curve lowers the wheel to 0.125 and leaves the
    // pad at 0.5.
    EXPECT_FLOAT_EQ(in().GetAxis(wi, 0), 0.125f);
    EXPECT_FLOAT_EQ(in().GetAxis(pi, 0), 0.5f);
    EXPECT_FLOAT_EQ(in().GetAxis(wi, 14), 1.0f);

    // The dead zone of the configuration.
    yc->config.SetInt("joy", "deadZone", 5000);
    in().CloseDevice(pi);
    ASSERT_EQ(in().OpenDevice(pi), 1);
    p->SetAxis(1, 24576);
    ASSERT_EQ(in().PollDevice(pi), 1);
    // Axis 1 at 24576 is three quarters of its range. A dead zone of 5000 covers the first half,
    // and the rest is stretched back to 0 to 1: (0.75 - 0.5) / 0.5 = 0.5.
    EXPECT_FLOAT_EQ(in().GetAxis(pi, 2), 0.5f);
    EXPECT_FLOAT_EQ(in().GetAxis(pi, 0), 0.0f);  // 16384 lies in the dead zone now

    // Unplugged: the state reads zero.
    w->Detach();
    // A failed poll clears the stored state. Otherwise button 4, still held when the wheel was
    // pulled out, would stay pressed.
    EXPECT_EQ(in().PollDevice(wi), 0);
    EXPECT_EQ(in().GetButton(wi, 4), 0);
    EXPECT_FLOAT_EQ(in().GetAxis(wi, 1), 0.0f);
}

// Each of the two scales is looked up by its own step. Both start at 1.0.
TEST_F(YInputTest, ScalesByStep)
{
    ASSERT_EQ(in().Start(YInput::kBackendModern), 1);
    auto p = Attach(plat::kDevType8Gamepad, "Pad");
    ASSERT_EQ(in().EnumerateControllers(), 1);
    const int i = in().DeviceCount() - 1;
    EXPECT_FLOAT_EQ(in().Device(i)->scales[0], 1.0f);
    in().SetDeviceScales(i, 0, 3);
    EXPECT_FLOAT_EQ(in().Device(i)->scales[0], 0.5f);
    EXPECT_FLOAT_EQ(in().Device(i)->scales[1], 1.3333334f);
    // Step 9 ends at the top entry, 2.0, and step -2 at the bottom one, 0.5, the same value that
    // step 0 gave above.
    in().SetDeviceScales(i, 9, -2);  // kept to the table
    EXPECT_FLOAT_EQ(in().Device(i)->scales[0], 2.0f);
    EXPECT_FLOAT_EQ(in().Device(i)->scales[1], 0.5f);
    // An index with no device must be ignored; the check is that the call returns.
    in().SetDeviceScales(-1, 0, 0);
}
