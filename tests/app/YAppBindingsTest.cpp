/*
 * Checks the path from a binding's stored name to the value an action reads. Names and key codes
 * convert both ways, Load fills the codes table from the "car controls" sections, and
 * GetActionState and GetActionAxis look the bound code up in the key state or in a polled
 * controller. The first two tests need no application, while the others share the fixture's app
 * and the global yc store. Order matters there: settings and files go in before Load, and devices
 * are opened and polled before their actions are read.
 */
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/YAppControl.h"
#include "input/YInput.h"
#include "platform/PlatInputJoystick.h"
#include "tests/app/InputTestApp.h"
#include "tests/support/TempDir.h"

namespace {

class BindingsTest : public InputAppTest {
protected:
    YBindings& c() { return app->control.bindings; }
    // Reads the store rather than the loaded codes, and tells an absent key from an unbound one: a
    // missing section, key or value gives "<missing>", while an action saved without a key gives
    // an empty string.
    std::string Stored(const char* set, const char* action)
    {
        YConfigSection* s = yc->config.OpenSection2("car controls", set, 0);
        YConfigValue** v = s ? s->keys.Find(action) : nullptr;
        return v && (*v)->value ? (*v)->value : "<missing>";
    }
};

}  // namespace

TEST(KeyNames, TableRoundTrips)
{
    int named = 0;
    std::set<std::string> names;
    // The range starts below zero and runs past the joystick buttons, which end at 303, so codes
    // outside the table must also answer with an empty name.
    for (int code = -5; code < 400; ++code) {
        const std::string config = GetKeyName(code, 1);
        if (config.empty()) {
            EXPECT_STREQ(GetKeyName(code, 0), "") << code;
            continue;
        }
        ++named;
        names.insert(config);
        EXPECT_EQ(FindKeyCode(config.c_str()), code) << config;
        EXPECT_STRNE(GetKeyName(code, 0), "") << code;
    }
    EXPECT_EQ(named, 171);
    // The set drops duplicates, so its size matches the count only if no two codes share a stored
    // name.
    EXPECT_EQ(names.size(), 171u);
}

TEST(KeyNames, RowsByHand)
{
    // The second argument of GetKeyName picks the column: 1 gives the stored name, 0 the menu
    // name. The sign of an axis half does not follow from odd or even codes: X starts with its
    // plus half at 256, Y with its minus half at 258.
    struct Case {
        int32_t code;
        const char* config;
        const char* menu;
    } cases[] = {
        {1, "Esc", "Esc"},
        {16, "Q", "Q"},
        {30, "A", "A"},
        {50, "M", "M"},
        {43, "\\", "\\"},
        {151, " ", " "},
        {29, "LControl", "Left Control"},
        {157, "RControl", "Right Control"},
        {42, "LShift", "Left Shift"},
        {200, "Up", "Up Arrow"},
        {208, "Down", "Down Arrow"},
        {128, "LMouse", "Left Mouse"},
        {130, "PauseG", "PauseG"},
        {156, "Num Enter", "Num Enter"},
        {256, "Joy Axis X +", "Joy Axis X +"},
        {257, "Joy Axis X -", "Joy Axis X -"},
        {258, "Joy Axis Y -", "Joy Axis Y -"},
        {269, "Joy Slider 0 +", "Joy Slider 0 +"},
        {272, "Button 1", "Button 1"},
        {303, "Button 32", "Button 32"},
    };
    for (const Case& k : cases) {
        EXPECT_STREQ(GetKeyName(k.code, 1), k.config) << k.code;
        EXPECT_STREQ(GetKeyName(k.code, 0), k.menu) << k.code;
    }
    // Code 0 has no name, so FindKeyCode can return 0 for "not found" without clashing with a real
    // key.
    EXPECT_STREQ(GetKeyName(0, 1), "");
    EXPECT_STREQ(GetKeyName(304, 1), "");
    EXPECT_EQ(FindKeyCode("Up"), 200);
    // The lookup is case-sensitive, so a stored name must match the table letter for letter.
    EXPECT_EQ(FindKeyCode("up"), 0);
    EXPECT_EQ(FindKeyCode("Up Arrow"), 0);  // menu names are not stored names
    EXPECT_EQ(FindKeyCode(""), 0);
    EXPECT_EQ(FindKeyCode(nullptr), 0);
}

TEST_F(BindingsTest, DefaultsWrittenToAnEmptyStore)
{
    c().Load();
    int keys = 0;
    for (int s = 0; s < YBindings::kControlSets; ++s) {
        YConfigSection* sec = yc->config.OpenSection2("car controls", YBindings::ControlSetName(s), 0);
        ASSERT_NE(sec, nullptr);
        sec->keys.ForEach([&](const char*, YConfigValue*) { ++keys; });
        for (int a = 0; a < YBindings::kActions; ++a)
            EXPECT_EQ(c().codes[s][a], YBindings::DefaultBinding(s, a)) << s << "/" << a;
    }
    // 6 sets of 19 actions make 114 keys: unbound actions are written too, with an empty name.
    EXPECT_EQ(keys, 114);
    // A few cells of the default table by their stored names.
    EXPECT_EQ(Stored("Keyboard 1", "Left"), "Left");
    EXPECT_EQ(Stored("Keyboard 2", "Accelerate"), "Num8");
    EXPECT_EQ(Stored("Keyboard 3", "Right"), ";");
    EXPECT_EQ(Stored("Keyboard 3", "Brake"), ",");
    EXPECT_EQ(Stored("Wheel", "Left"), "Joy Axis X -");
    EXPECT_EQ(Stored("Wheel", "Accelerate"), "Joy Slider 0 +");
    EXPECT_EQ(Stored("Wheel", "Rescue A"), "A");
    EXPECT_EQ(Stored("Wheel", "Prev Camera"), "C");
    EXPECT_EQ(Stored("Wheel", "Next Camera"), "");
    EXPECT_EQ(Stored("Gamepad 1", "Left"), "Joy Axis X -");  // pads steer as the wheel does
    EXPECT_EQ(Stored("Gamepad 1", "Right"), "Joy Axis X +");
    EXPECT_EQ(Stored("Gamepad 2", "HandBrake"), "Button 8");
    EXPECT_EQ(Stored("Gamepad 2", "Rescue B"), "");
    EXPECT_EQ(Stored("Keyboard 2", "Next Camera"), "End");
    EXPECT_EQ(c().codes[0][0], 203);
    EXPECT_EQ(c().codes[3][2], 269);
    // Button n has code 271 + n, so 276 is "Button 5". An action without a key, as in the next
    // check, holds 0.
    EXPECT_EQ(c().codes[4][2], 276);
    EXPECT_EQ(c().codes[1][6], 0);
}

TEST_F(BindingsTest, StoredNamesThroughTheFiles)
{
    TempDir dir;
    // The four backslashes for Turbo are two in the file, which read back as one, the stored name
    // of code 43.
    dir.Write("controls.yi",
              "#YI v1.0\n[car controls\\Keyboard 1]\n\"Fire\"=\"Space\"\n\"Left\"=\"up\"\n\"Turbo\"=\"\\\\\"\n"
              "[car controls\\Gamepad 1]\n\"Fire\"=\"Button 32\"\n");
    ASSERT_EQ(yc->config.LoadTextDir((dir.Path() + "/").c_str(), 1), 1);
    c().Load();
    EXPECT_EQ(c().codes[0][8], 57);
    // An unknown name leaves the action unbound instead of restoring its default. Only an absent
    // key, like Right below, gets the default.
    EXPECT_EQ(c().codes[0][0], 0);   // "up" names nothing
    EXPECT_EQ(c().codes[0][7], 43);  // "\"
    EXPECT_EQ(c().codes[4][8], 303);
    EXPECT_EQ(c().codes[0][1], 205);  // missing: the default

    // Saved and read back by a fresh store, the table comes out the same.
    ASSERT_EQ(yc->config.SaveText((dir.Path() + "/").c_str(), 1), 1);
    int32_t before[YBindings::kControlSets][YBindings::kActions];
    std::memcpy(before, c().codes, sizeof before);
    // Replacing the store makes sure that the second Load sees only what the files hold.
    delete yc;
    yc = new YClass;
    ASSERT_EQ(yc->config.LoadTextDir((dir.Path() + "/").c_str(), 1), 1);
    // Sets each code to -1, so a cell that Load failed to write would show up in the comparison.
    std::memset(c().codes, 0xFF, sizeof c().codes);
    c().Load();
    EXPECT_EQ(std::memcmp(before, c().codes, sizeof before), 0);
}

TEST_F(BindingsTest, KeyboardActions)
{
    app->control.Init();
    c().Load();
    app->control.keys.keys[57] = 0x80;  // Space: HandBrake of sets 0 and 2
    EXPECT_EQ(c().GetActionState(0, -1, 4), 1);
    EXPECT_EQ(c().GetActionState(2, -1, 4), 1);
    EXPECT_EQ(c().GetActionState(1, -1, 4), 0);
    // Sets -1 and 6 and action 19 lie just outside the table and must read 0.
    EXPECT_EQ(c().GetActionState(-1, -1, 4), 0);
    EXPECT_EQ(c().GetActionState(0, -1, 6), 0);  // unbound
    EXPECT_EQ(c().GetActionState(6, -1, 4), 0);
    EXPECT_EQ(c().GetActionState(0, -1, 19), 0);
    EXPECT_FLOAT_EQ(c().GetActionAxis(0, -1, 0), 0.0f);  // a key is not an axis
    // Axis and button codes with no controller read 0.
    EXPECT_EQ(c().GetActionState(4, -1, 2), 0);
    EXPECT_FLOAT_EQ(c().GetActionAxis(3, -1, 0), 0.0f);
}

TEST_F(BindingsTest, ControllerActions)
{
    yc->config.SetInt("joy", "deadZone", 0);
    yc->config.SetInt2("joy", "wheel", "sens", 20);
    YInput& in = app->input;
    ASSERT_EQ(in.Start(YInput::kBackendModern), 1);
    plat::VirtualJoystick::Desc d;
    d.kind = plat::kDevType8Driving;
    auto wheel = plat::VirtualJoystick::Attach(d);
    d.kind = plat::kDevType8Gamepad;
    auto pad = plat::VirtualJoystick::Attach(d);
    ASSERT_TRUE(wheel && pad);
    ASSERT_EQ(in.EnumerateControllers(), 1);
    // The virtual devices were attached last, the wheel first, so they hold the last two indexes
    // even when the machine has controllers of its own.
    const int wi = in.DeviceCount() - 2, pi = wi + 1;
    ASSERT_EQ(in.OpenDevice(wi), 1);
    ASSERT_EQ(in.OpenDevice(pi), 1);
    app->control.Init();
    c().Load();

    wheel->SetAxis(0, 16384);  // X half 0 reads 0.5 before the curve
    // The slider's plus half is the negative raw direction: -32768 reads as a full 1.0 for
    // Accelerate and leaves Brake at 0.
    wheel->SetAxis(6, -32768);
    pad->SetAxis(0, 32767);
    pad->SetButton(4, true);  // "Button 5"
    ASSERT_EQ(in.PollDevice(wi), 1);
    ASSERT_EQ(in.PollDevice(pi), 1);

    // Set 3 (Wheel): Left and Right are analog only.
    EXPECT_EQ(c().GetActionState(3, wi, 1), 0);
    EXPECT_EQ(c().GetActionState(3, wi, 0), 0);
    // The curve turns the half-way reading into 0.5 to the 15th power, about 0.00003, so the
    // expected value is computed.
    EXPECT_FLOAT_EQ(c().GetActionAxis(3, wi, 1), std::pow(0.5f, 15.0f));
    EXPECT_FLOAT_EQ(c().GetActionAxis(3, wi, 0), 0.0f);
    EXPECT_FLOAT_EQ(c().GetActionAxis(3, wi, 2), 1.0f);  // Accelerate = "Joy Slider 0 +", an odd code
    EXPECT_FLOAT_EQ(c().GetActionAxis(3, wi, 3), 0.0f);  // Brake = "Joy Slider 0 -"
    EXPECT_FLOAT_EQ(c().GetActionAxis(3, wi, 4), 0.0f);  // HandBrake is a button

    // Set 4 (Gamepad 1): the same axis codes also act as digital states;
    // the pad pushed right steers right, as the wheel does.
    EXPECT_EQ(c().GetActionState(4, pi, 1), 1);  // Right = "Joy Axis X +", beyond 0.5
    EXPECT_EQ(c().GetActionState(4, pi, 0), 0);
    EXPECT_FLOAT_EQ(c().GetActionAxis(4, pi, 1), 1.0f);
    EXPECT_FLOAT_EQ(c().GetActionAxis(4, pi, 0), 0.0f);
    // A button passes its raw 0x80 on, while a key or an axis beyond half way gives 1. Callers
    // should therefore test for non-zero, not for 1.
    EXPECT_EQ(c().GetActionState(4, pi, 2), 0x80);  // Accelerate = "Button 5"
    EXPECT_EQ(c().GetActionState(4, pi, 3), 0);
    EXPECT_FLOAT_EQ(c().GetActionAxis(4, pi, 2), 0.0f);
}
