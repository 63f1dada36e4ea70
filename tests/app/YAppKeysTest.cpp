/*
 * Feeds the application's key state in three ways: direct OnKeyDown and OnKeyUp calls, system
 * keyboard events whose messages are left unhandled, and the same events pumped through the window
 * procedure. The scan code, plus 128 when the extended bit is set, picks the byte in keys (0x1C
 * gives 28, or 156 when extended), and 0x80 in that byte means down. Key messages count only once
 * control.Init has run.
 */
#include <gtest/gtest.h>

#include "app/YAppControl.h"
#include "platform/PlatInput.h"
#include "platform/PlatKeys.h"
#include "tests/app/InputTestApp.h"

namespace {

// The key-message data word with a scan code and the extended bit.
intptr_t Data(int scan, bool extended)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(scan) << 16) | (extended ? plat::kKeyDataExtended : 0));
}

class KeyStateTest : public InputAppTest {
protected:
    YKeyState& c() { return app->control.keys; }
    int DownCount()
    {
        int n = 0;
        for (uint8_t k : c().keys)
            n += (k & 0x80) != 0;
        return n;
    }
};

}  // namespace

TEST_F(KeyStateTest, IgnoredUntilInitialised)
{
    c().OnKeyDown(0x41, Data(0x1E, false));
    c().OnKeyDown(plat::kVkControl, Data(0x1D, false));
    EXPECT_EQ(DownCount(), 0);
    EXPECT_EQ(c().modifiers, 0);
    app->control.Init();
    c().OnKeyDown(0x41, Data(0x1E, false));
    EXPECT_EQ(c().keys[30], 0x80);
}

TEST_F(KeyStateTest, DownRepeatUpAndModifiers)
{
    app->control.Init();
    c().OnKeyDown(0x0D, Data(0x1C, true));
    c().OnKeyDown(0x0D, Data(0x1C, true));  // auto-repeat
    EXPECT_EQ(c().keys[156], 0x80);
    EXPECT_EQ(c().keys[28], 0);
    // Adds a bit besides 0x80, so a release that cleared only the down bit would fail below.
    c().keys[156] |= 0x01;
    c().OnKeyUp(0x0D, Data(0x1C, true));
    EXPECT_EQ(c().keys[156], 0);  // the whole byte

    c().OnKeyDown(plat::kVkShift, Data(0, false));  // neither Shift key: no key, but the flag
    EXPECT_EQ(DownCount(), 0);
    EXPECT_EQ(c().modifiers, 2);
    c().OnKeyDown(plat::kVkControl, Data(0x1D, true));
    c().OnKeyDown(plat::kVkMenu, Data(0x38, false));
    // The flags combine as bits: 1 for Control, 2 for Shift and 4 for Alt.
    EXPECT_EQ(c().modifiers, 1 | 2 | 4);
    EXPECT_EQ(c().keys[157], 0x80);
    EXPECT_EQ(c().keys[56], 0x80);
    // The press came with scan code 0 and the release with 54, yet the flag clears: it follows the
    // virtual key, not the scan code.
    c().OnKeyUp(plat::kVkShift, Data(54, false));
    EXPECT_EQ(c().modifiers, 1 | 4);
    c().OnKeyUp(plat::kVkControl, Data(0x1D, true));
    EXPECT_EQ(c().modifiers, 4);

    c().OnKeyDown(0x20, Data(0x39, false));
    c().Clear();
    EXPECT_EQ(DownCount(), 0);
    EXPECT_EQ(c().IsKeyDown(57), 0u);
    EXPECT_EQ(c().IsKeyDown(300), 0u);
}

TEST_F(KeyStateTest, ModifiersReadLive)
{
    app->control.Init();
    ASSERT_TRUE(plat::SendKeyboardEvent(app->window, 42, true));
    ASSERT_TRUE(plat::SendKeyboardEvent(app->window, 28, true));
    plat::WindowMessage m;
    plat::PeekWindowMessage(&m, nullptr, plat::kPmNoRemove);  // the system knows; no message reached us
    EXPECT_EQ(c().keys[42], 0);
    EXPECT_EQ(c().IsKeyDown(42), 1u);
    EXPECT_EQ(c().IsKeyDown(54), 0u);
    EXPECT_EQ(c().IsKeyDown(28), 0u);  // only the key state
    c().keys[54] = 0x80;
    EXPECT_EQ(c().IsKeyDown(54), 0u);  // the system says it is up
    // Without initialisation IsKeyDown falls back to the stored bytes: 42 never got a message and
    // reads up, while 54, set by hand above, reads down.
    c().initialised = 0;
    EXPECT_EQ(c().IsKeyDown(42), 0u);
    EXPECT_EQ(c().IsKeyDown(54), 1u);
}

TEST_F(KeyStateTest, WindowProcedureFeedsTheState)
{
    app->control.Init();
    ASSERT_TRUE(plat::SendKeyboardEvent(app->window, 200, true));  // Up arrow
    // Shares its scan code with the Up arrow (200 is 72 + 128), so releasing the arrow must leave
    // this key down.
    ASSERT_TRUE(plat::SendKeyboardEvent(app->window, 72, true));   // number pad 8
    int inactive = 0;
    ASSERT_EQ(app->PumpMessages(&inactive), 1);
    EXPECT_EQ(c().keys[200], 0x80);
    EXPECT_EQ(c().keys[72], 0x80);
    ASSERT_TRUE(plat::SendKeyboardEvent(app->window, 200, false));
    ASSERT_EQ(app->PumpMessages(&inactive), 1);
    EXPECT_EQ(c().keys[200], 0);
    EXPECT_EQ(c().keys[72], 0x80);
}
