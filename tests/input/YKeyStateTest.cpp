#include "input/YKeyState.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/PlatKeys.h"

namespace {

// The key-message data word with a scan code and the extended bit.
intptr_t Data(int scan, bool extended)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(scan) << 16) | (extended ? plat::kKeyDataExtended : 0));
}

}  // namespace

TEST(YKeyState, VirtualKeyTable)
{
    struct Case {
        uint32_t vk;
        int scan;
        bool extended;
        uint8_t code;
    } cases[] = {
        {0x0D, 0x1C, false, 28}, {0x0D, 0x1C, true, 156},  {0x10, 42, false, 42},   {0x10, 54, false, 54},
        {0x10, 0, false, 0},     {0x11, 0x1D, false, 29},  {0x11, 0x1D, true, 157}, {0x12, 0x38, true, 184},
        {0x26, 0x48, true, 200}, {0x26, 0x48, false, 72},  {0x2E, 0x53, true, 211}, {0x2E, 0x53, false, 179},
        {0x6E, 0x53, false, 83}, {0x13, 0x45, false, 130}, {0x41, 0x1E, false, 30}, {0xC0, 0x29, false, 41},
        {0x7E, 0, false, 102},   {0x90, 0x45, true, 69},   {0x5B, 0x5B, true, 0},   {0x0C, 0x4C, true, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(YKeyState::KeyCodeOf(k.vk, Data(k.scan, k.extended)), k.code) << std::hex << k.vk;
}

// A key held when the state is cleared for a capture reads up through its
// repeats and counts again only after its release; other keys are not held
// back, and a plain clear drops the hold.
TEST(YKeyState, KeysHeldAtAHoldingBackClearCountAfterTheirRelease)
{
    YKeyState k;
    k.initialised = 1;
    const intptr_t enter = Data(0x1C, false), w = Data(0x11, false);
    k.OnKeyDown(0x0D, enter);
    k.ClearHoldingBack();
    EXPECT_EQ(k.keys[28], 0);
    k.OnKeyDown(0x0D, enter | plat::kKeyDataPrevious);  // auto-repeat
    EXPECT_EQ(k.keys[28], 0) << "a repeat of the held key";
    k.OnKeyDown(0x57, w);
    EXPECT_EQ(k.keys[17], 0x80) << "a key pressed after the clear";
    k.OnKeyUp(0x0D, enter);
    k.OnKeyDown(0x0D, enter);
    EXPECT_EQ(k.keys[28], 0x80) << "pressed again after its release";

    k.ClearHoldingBack();
    k.Clear();
    k.OnKeyDown(0x0D, enter | plat::kKeyDataPrevious);
    EXPECT_EQ(k.keys[28], 0x80) << "a plain clear holds nothing back";
}
