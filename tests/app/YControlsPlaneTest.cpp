// The controls screen on the application with its input manager started
// and virtual controllers attached: captures from the keyboard, buttons
// and axes, the edits of a set, the device rows and the name row among
// identical controllers, and what is kept in the configuration.
#include "menus/YControlsPlane.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/YPlaneFactory.h"
#include "input/YInput.h"
#include "menus/YMessageBoxPlane.h"
#include "platform/PlatInputJoystick.h"
#include "platform/PlatKeys.h"
#include "race/YRaceState.h"
#include "tests/app/InputTestApp.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YRowSelector.h"
#include "ui2d/YScrollArrow.h"
#include "ui2d/YTextLabel.h"

namespace {

constexpr int kKeyboard1 = 0, kWheel = 3, kGamepad1 = 4;
constexpr int kAccelerate = 2, kTurbo = 7, kFire = 8, kGearUp = 13;

std::unique_ptr<plat::VirtualJoystick> Attach(uint32_t kind, const char* name, int buttons = 16)
{
    plat::VirtualJoystick::Desc d;
    d.kind = kind;
    d.name = name;
    d.buttons = buttons;
    return plat::VirtualJoystick::Attach(d);
}

class ControlsPlane : public InputAppTest {
protected:
    void SetUp() override
    {
        InputAppTest::SetUp();
        app->events.SetClock([this] { return now; });
        app->control.keys.initialised = 1;
        ASSERT_EQ(app->input.Start(YInput::kBackendModern), 1);
        ASSERT_EQ(app->input.EnumerateControllers(), 1);
        if (app->input.DeviceCount() != 0)
            GTEST_SKIP() << "the machine has controllers of its own";
    }
    void TearDown() override
    {
        plane.reset();
        InputAppTest::TearDown();
    }
    YControlsPlane& Open()
    {
        plane.reset(static_cast<YControlsPlane*>(CreatePlane(18, app)));
        app->events.Clear();
        return *plane;
    }
    /// Hands the plane every due event, the clock moved by ms; the ids.
    std::vector<uint32_t> Pump(uint32_t ms = 0)
    {
        std::vector<uint32_t> seen;
        for (uint32_t t = 0;; t += 5) {
            YEvent e;
            while (app->events.Get(e)) {
                seen.push_back(e.id);
                plane->HandleEvent(e);
            }
            if (t >= ms)
                break;
            now += 5;
        }
        return seen;
    }
    int32_t Send(uint32_t id)
    {
        YEvent e{};
        e.id = id;
        const int32_t r = plane->HandleEvent(e);
        Pump();
        return r;
    }
    void ClickRow(int row)
    {
        plane->rowSelector->selected = row;
        Send(YControlsPlane::kEvRowClick);
    }
    void ChooseSet(int set)
    {
        plane->deviceRow->SetSelection(set);
        Send(YControlsPlane::kEvDeviceRow);
    }
    /// Key down (vk with its scan code), as the window procedure passes it.
    void KeyDown(uint32_t vk, int scan, bool repeat = false)
    {
        app->control.keys.OnKeyDown(vk, (static_cast<intptr_t>(scan) << 16) | (repeat ? plat::kKeyDataPrevious : 0));
    }
    void KeyUp(uint32_t vk, int scan) { app->control.keys.OnKeyUp(vk, static_cast<intptr_t>(scan) << 16); }
    /// Still polling after 100 ms.
    bool Polling()
    {
        Pump(100);
        return HasPoll(Pump(50));
    }
    static bool HasPoll(const std::vector<uint32_t>& ids)
    {
        for (uint32_t id : ids)
            if (id == YControlsPlane::kEvPoll)
                return true;
        return false;
    }
    std::string Label(int row) { return plane->keyLabels[row]->text; }
    const char* BoxText()
    {
        YPlane* box = plane->FirstChild();
        return box && box->id == 21 ? static_cast<YMessageBoxPlane*>(box)->Text() : "";
    }

    std::unique_ptr<YControlsPlane> plane;
    uint32_t now = 1000;
};

}  // namespace

// Keyboard captures on "Keyboard 1": the key pressed is bound to the row's
// action and taken from any other action of the set; Esc is never bound.
TEST_F(ControlsPlane, AKeyPressedIsBoundToTheRowAndLeavesTheOtherActions)
{
    const struct {
        int row;
        uint32_t vk;
        int scan;
        int32_t code;    // bound to the row's action, 0: nothing bound
        int cleared;     // the action whose binding the key was, -1 none
        int clearedRow;  // its list row
    } cases[] = {
        {0, 'W', 0x11, 17, -1, -1},            // Accelerate on W
        {5, '1', 0x02, 2, kFire, 6},           // Fire's key to Turbo: Fire unbound
        {0, plat::kVkEscape, 0x01, 0, -1, -1}  // Esc only ends the capture
    };
    for (const auto& c : cases) {
        Open();
        const int action = YControlsPlane::kRowAction[c.row];
        const int32_t before = plane->bindings[kKeyboard1][action];
        ClickRow(c.row);
        EXPECT_TRUE(plane->setButton->visible);
        EXPECT_FALSE(plane->defaultAllButton->visible);
        Send(YControlsPlane::kEvSet);
        EXPECT_TRUE(plane->prompt->visible);
        EXPECT_STREQ(plane->prompt->text, "Press a Key");
        EXPECT_TRUE(Polling()) << "polls until a key";
        KeyDown(c.vk, c.scan);
        const bool polling = Polling();
        KeyUp(c.vk, c.scan);
        EXPECT_FALSE(polling) << c.vk << ": a key found ends the polling";
        if (c.code) {
            EXPECT_EQ(plane->bindings[kKeyboard1][action], c.code) << c.vk;
            EXPECT_EQ(plane->editedRow, -1);
            EXPECT_EQ(Label(c.row), std::string("< ") + GetKeyName(c.code, 1) + " >");
        } else {
            EXPECT_EQ(plane->bindings[kKeyboard1][action], before) << "Esc is never bound";
        }
        if (c.cleared >= 0) {
            EXPECT_EQ(plane->bindings[kKeyboard1][c.cleared], 0);
            EXPECT_EQ(Label(c.clearedRow), "<---->");
        }
        for (int a = 0; a < YControlsPlane::kActions; ++a) {
            if (a != action && c.code) {
                EXPECT_NE(plane->bindings[kKeyboard1][a], c.code) << "one action per code";
            }
        }
    }
}

// Esc while "Press a Key" shows ends the capture (its poll removed) with no
// binding; a second Esc goes back to the previous screen.
TEST_F(ControlsPlane, EscEndsTheCaptureAndASecondEscLeaves)
{
    Open();
    ClickRow(2);
    Send(YControlsPlane::kEvSet);
    EXPECT_EQ(Send(kEventEscape), 1);
    EXPECT_EQ(plane->editedRow, -1);
    EXPECT_FALSE(plane->prompt->visible);
    EXPECT_TRUE(plane->defaultAllButton->visible);
    EXPECT_FALSE(Polling()) << "the pending poll went with the capture";
    EXPECT_EQ(plane->bindings[kKeyboard1][0], YBindings::DefaultBinding(kKeyboard1, 0));
    app->events.Clear();
    YEvent esc{};
    esc.id = kEventEscape;
    EXPECT_EQ(plane->HandleEvent(esc), 1);
    YEvent e;
    ASSERT_EQ(app->events.Get(e), 1);
    EXPECT_EQ(e.id, 3519u);
}

// A held Enter starts the capture and does not bind itself, through its
// repeats; pressed again after its release it is bound.
TEST_F(ControlsPlane, TheEnterThatStartsTheCaptureCountsOnlyAfterItsRelease)
{
    Open();
    ClickRow(0);
    KeyDown(plat::kVkReturn, 0x1C);
    EXPECT_EQ(Send(kEventEnter), 1);
    EXPECT_TRUE(plane->prompt->visible);
    KeyDown(plat::kVkReturn, 0x1C, true);
    EXPECT_TRUE(Polling()) << "the held Enter is not captured";
    EXPECT_EQ(plane->bindings[kKeyboard1][kAccelerate], 200);
    EXPECT_EQ(Send(kEventEnter), 0) << "Enter while the prompt shows is not the plane's";
    KeyUp(plat::kVkReturn, 0x1C);
    EXPECT_TRUE(Polling());
    KeyDown(plat::kVkReturn, 0x1C);
    EXPECT_FALSE(Polling());
    EXPECT_EQ(plane->bindings[kKeyboard1][kAccelerate], 28);
    EXPECT_EQ(Label(0), "< Enter >");
}

// Captures from a gamepad: a button with a name, a half-axis above 0.5 (not
// at exactly 0.5); a button past 32 has no name and the polling goes on.
// The pad's triggers rest at one end: held when a capture starts, they are
// not taken.
TEST_F(ControlsPlane, ButtonsAndHalfAxesOfTheOpenPadAreCaptured)
{
    yc->config.SetInt("joy", "deadZone", 0);
    auto pad = Attach(plat::kDevType8Gamepad, "Capture Pad", 40);
    ASSERT_NE(pad, nullptr);
    Open();
    ChooseSet(kGamepad1);
    ASSERT_GE(plane->openDevice, 0);
    EXPECT_EQ(plane->FirstChild(), nullptr) << BoxText();
    // The raw value that reads exactly 0.5 on the positive Y half.
    int16_t half = 0;
    for (int16_t raw = 16300; raw < 16500 && !half; ++raw) {
        pad->SetAxis(1, raw);
        app->input.PollDevice(plane->openDevice);
        if (app->input.GetAxis(plane->openDevice, 2) == 0.5f)
            half = raw;
    }
    ASSERT_NE(half, 0);
    pad->SetAxis(1, 0);
    const struct {
        int button;  // -1 none
        int axis;    // -1 none
        int16_t value;
        int32_t code;  // 0: nothing captured, still polling
    } cases[] = {
        {4, -1, 0, 0x110 + 4},      {35, -1, 0, 0}, {-1, 1, half, 0}, {-1, 1, int16_t(half + 400), 0x100 + 2},
        {-1, 0, -30000, 0x100 + 1},
    };
    for (const auto& c : cases) {
        ClickRow(3);
        Send(YControlsPlane::kEvSet);
        EXPECT_STREQ(plane->prompt->text, "Press Button or Key");
        if (c.button >= 0)
            pad->SetButton(c.button, true);
        if (c.axis >= 0)
            pad->SetAxis(c.axis, c.value);
        const bool polling = Polling();
        if (c.button >= 0)
            pad->SetButton(c.button, false);
        if (c.axis >= 0)
            pad->SetAxis(c.axis, 0);
        EXPECT_EQ(polling, c.code == 0) << c.button << " " << c.axis;
        if (c.code) {
            EXPECT_EQ(plane->bindings[kGamepad1][1], c.code);
            EXPECT_EQ(Label(3), std::string("< ") + GetKeyName(c.code, 1) + " >");
        }
        Send(YControlsPlane::kEvContinue);
        EXPECT_FALSE(Polling());
    }
}

// Remove, Default and Default-all: Default-all restores the thirteen
// listed actions and leaves a hidden one ("Gear UP") as it was; an unknown
// stored name reads as nothing bound.
TEST_F(ControlsPlane, TheEditsOfASet)
{
    yc->config.SetString2("car controls", "Keyboard 1", "Gear UP", "G");
    yc->config.SetString2("car controls", "Keyboard 1", "Fire", "up");
    Open();
    EXPECT_EQ(plane->bindings[kKeyboard1][kGearUp], 34);
    EXPECT_EQ(plane->bindings[kKeyboard1][kFire], 0) << "an unknown name binds nothing";
    EXPECT_EQ(Label(6), "<---->");
    ClickRow(0);
    Send(YControlsPlane::kEvRemove);
    EXPECT_EQ(plane->bindings[kKeyboard1][kAccelerate], 0);
    EXPECT_EQ(plane->editedRow, -1);
    ClickRow(0);
    Send(YControlsPlane::kEvDefault);
    EXPECT_EQ(plane->bindings[kKeyboard1][kAccelerate], 200);
    plane->bindings[kKeyboard1][kTurbo] = 0;
    Send(YControlsPlane::kEvDefaultAll);
    for (int row = 0; row < YControlsPlane::kRows; ++row) {
        const int a = YControlsPlane::kRowAction[row];
        EXPECT_EQ(plane->bindings[kKeyboard1][a], YBindings::DefaultBinding(kKeyboard1, a)) << a;
    }
    EXPECT_EQ(plane->bindings[kKeyboard1][kGearUp], 34) << "Gear UP kept";
    EXPECT_EQ(Label(6), "< 1 >");
}

// The bindings are kept on a set change and on close, by their names, and
// the race's reading finds them.
TEST_F(ControlsPlane, TheBindingsAreKeptOnASetChangeAndOnClose)
{
    Open();
    plane->bindings[kKeyboard1][kAccelerate] = 17;
    ChooseSet(1);
    EXPECT_STREQ(yc->config.GetString2("car controls", "Keyboard 1", "Accelerate", ""), "W");
    EXPECT_EQ(app->session.roster.curStartControls, 1);
    EXPECT_EQ(plane->deviceRow->GetSelection(), 1);
    plane->bindings[1][kTurbo] = 0;
    plane.reset();
    EXPECT_STREQ(yc->config.GetString2("car controls", "Keyboard 2", "Turbo", "x"), "");
    app->control.bindings.Load();
    EXPECT_EQ(app->control.bindings.codes[kKeyboard1][kAccelerate], 17);
    EXPECT_EQ(app->control.bindings.codes[1][kTurbo], 0);
    Open();
    EXPECT_EQ(plane->deviceRow->GetSelection(), 1) << "the set chosen last";
    EXPECT_EQ(Label(0), "< Num8 >");
}

// The wheel set: its stored rows clamped on read-back and kept as clamped
// when the screen closes with the wheel current; no wheel: a warning, the
// set stays current with keys only.
TEST_F(ControlsPlane, TheWheelRowsAreClampedAndKept)
{
    const struct {
        int sens, ff, wantSens, wantFf;
    } cases[] = {{7, 1, 7, 1}, {35, 9, 20, 4}, {-4, -1, 0, 0}};
    for (const auto& c : cases) {
        yc->config.SetInt2("joy", "wheel", "sens", c.sens);
        yc->config.SetInt2("joy", "wheel", "ffType", c.ff);
        app->session.roster.curStartControls = kWheel;
        Open();
        EXPECT_EQ(plane->sensitivityRow->GetSelection(), c.wantSens);
        EXPECT_EQ(plane->forceRow->GetSelection(), c.wantFf);
        EXPECT_TRUE(plane->sensitivityRow->visible);
        EXPECT_FALSE(plane->forceRow->visible) << "no wheel to feel it";
        plane.reset();
        EXPECT_EQ(yc->config.GetInt2("joy", "wheel", "sens", -9), c.wantSens);
        EXPECT_EQ(yc->config.GetInt2("joy", "wheel", "ffType", -9), c.wantFf);
    }
    app->session.roster.curStartControls = kKeyboard1;
    Open();
    ChooseSet(kWheel);
    EXPECT_STREQ(BoxText(), "There are no wheel device installed on that computer!");
    EXPECT_EQ(plane->openDevice, -1);
    EXPECT_EQ(app->session.roster.curStartControls, kWheel);
    EXPECT_FALSE(plane->nameRow->visible);
    ChooseSet(kKeyboard1);
    EXPECT_FALSE(plane->sensitivityRow->visible);
}

// Two controllers of one name: the name row shows "Wheel A" and "Wheel B"
// (or the pads' labels); choosing B stores the name and the occurrence, and
// the same controller opens again; one controller hides the row; a visit
// does not rewrite a stored controller that is not plugged in.
TEST_F(ControlsPlane, TheNameRowPicksOneOfIdenticalControllers)
{
    const struct {
        int set;
        uint32_t kind;
        const char* sub;
        const char* labels[2];
    } kinds[] = {{kWheel, plat::kDevType8Driving, "wheel", {"Wheel A", "Wheel B"}},
                 {5, plat::kDevType8Gamepad, "gamepad2", {"Gamepad A", "Gamepad B"}}};
    for (const auto& k : kinds) {
        const int wheels = k.set == kWheel ? 1 : 0;
        yc->config.SetString2("joy", k.sub, "name", "Gone");
        yc->config.SetInt2("joy", k.sub, "nameIndex", 0);
        auto one = Attach(k.kind, "Twin");
        Open();
        ChooseSet(k.set);
        ASSERT_GE(plane->openDevice, 0) << k.sub;
        EXPECT_FALSE(plane->nameRow->visible) << "one controller";
        EXPECT_STREQ(yc->config.GetString2("joy", k.sub, "name", ""), "Gone") << "a visit keeps it";

        auto two = Attach(k.kind, "Twin");
        ChooseSet(k.set);
        ASSERT_TRUE(plane->nameRow->visible) << k.sub;
        ASSERT_EQ(plane->nameRow->count, 2);
        EXPECT_STREQ(plane->nameRow->valueNames[0], k.labels[0]);
        EXPECT_STREQ(plane->nameRow->valueNames[1], k.labels[1]);
        EXPECT_EQ(plane->nameRow->GetSelection(), 0);
        const int second = app->input.NthDevice(wheels, 1);
        plane->nameRow->SetSelection(1);
        Send(YControlsPlane::kEvNameRow);
        EXPECT_STREQ(yc->config.GetString2("joy", k.sub, "name", ""), "Twin");
        EXPECT_EQ(yc->config.GetInt2("joy", k.sub, "nameIndex", -1), 1);
        EXPECT_EQ(plane->openDevice, second);
        EXPECT_EQ(plane->nameRow->GetSelection(), 1);
        // The race finds the same controller.
        EXPECT_EQ(app->input.FindDevice(wheels, "Twin", 1), plane->openDevice);
        plane.reset();
        Open();
        ChooseSet(k.set);
        EXPECT_EQ(plane->openDevice, second) << k.sub;
        EXPECT_EQ(plane->nameRow->GetSelection(), 1);
        plane.reset();
    }
}

// Closed during a race the screen applies what it kept: the bindings
// reloaded for the cars, the force strength and the steering sensitivity
// of the wheel's rows.
TEST_F(ControlsPlane, ClosedDuringARaceItAppliesTheBindingsAndTheWheelRows)
{
    app->session.raceWorld.Set(1.0f);
    auto race = std::make_unique<YRaceState>(app->session);
    ASSERT_TRUE(app->IsRaceRunning());
    yc->config.SetInt2("joy", "wheel", "sens", 10);
    yc->config.SetInt2("joy", "wheel", "ffType", 1);
    app->input.forceStrength = 2.0f;
    app->input.steeringSensitivity = 0.0f;
    Open();
    plane->bindings[kKeyboard1][kAccelerate] = 17;
    plane.reset();
    EXPECT_EQ(app->control.bindings.codes[kKeyboard1][kAccelerate], 17);
    EXPECT_FLOAT_EQ(app->input.forceStrength, 0.5f);
    EXPECT_FLOAT_EQ(app->input.steeringSensitivity, 0.5f);

    // Outside a race nothing is applied until the next race reads them.
    race.reset();
    ASSERT_FALSE(app->IsRaceRunning());
    Open();
    plane->bindings[kKeyboard1][kAccelerate] = 18;
    plane.reset();
    EXPECT_EQ(app->control.bindings.codes[kKeyboard1][kAccelerate], 17);
}
