/*
 * Turns an SDL key event's scancode into the codes of Windows-style key handling, then packs them
 * into the data word of a key message. A constant table holds one row per key. LookupKey searches
 * it, applies the Num Lock state and fills a KeyCode, and KeyData combines that KeyCode with the
 * press or release state. Neither function keeps state between calls, so the caller tracks Num
 * Lock, Alt, the earlier key state and the repeat count.
 */
#include "platform/PlatKeys.h"

#include <SDL_scancode.h>

namespace plat {

namespace {

// One row per key. vkNumOff is the number-pad key's virtual key with
// Num Lock off (0: the same as vk); sideVk 0 means the same as vk.
struct KeyRow {
    // Search key of the row. LookupKey takes the first match, so a second row for the same
    // scancode would have no effect.
    SDL_Scancode sdl;
    // Generic code for Shift, Ctrl and Alt; both keys of such a pair share it and differ in
    // sideVk.
    uint8_t vk;
    // Set only for the number-pad digits and the decimal key. Zero can mean "no second meaning"
    // because no row needs 0 as a virtual key.
    uint8_t vkNumOff;
    uint8_t sideVk;
    // Not unique by itself: both Ctrl keys have 0x1D and both Enter keys 0x1C, so the extended
    // flag is needed to tell them apart.
    uint8_t scan;
    bool extended;
    // Stored, not computed, because adding 128 for extended keys does not hold in every row. Right
    // Ctrl follows it (29 + 128 = 157), but Num Lock is extended and keeps 69, Pause has 130 for
    // scan code 69, and the number-pad equals key has 141 for scan code 89.
    uint8_t dik;
};

// Two scancodes may share all their codes: the backslash key and the non-US hash key both give
// 0xDC, scan code 0x2B and key code 43, so the engine cannot tell them apart. Row order does not
// matter while each scancode occurs once. A new row must fill every column in order, since the
// values are positional.
constexpr KeyRow kKeys[] = {
    // Letters, by position on the US layout.
    {SDL_SCANCODE_Q, 'Q', 0, 0, 0x10, false, 16},
    {SDL_SCANCODE_W, 'W', 0, 0, 0x11, false, 17},
    {SDL_SCANCODE_E, 'E', 0, 0, 0x12, false, 18},
    {SDL_SCANCODE_R, 'R', 0, 0, 0x13, false, 19},
    {SDL_SCANCODE_T, 'T', 0, 0, 0x14, false, 20},
    {SDL_SCANCODE_Y, 'Y', 0, 0, 0x15, false, 21},
    {SDL_SCANCODE_U, 'U', 0, 0, 0x16, false, 22},
    {SDL_SCANCODE_I, 'I', 0, 0, 0x17, false, 23},
    {SDL_SCANCODE_O, 'O', 0, 0, 0x18, false, 24},
    {SDL_SCANCODE_P, 'P', 0, 0, 0x19, false, 25},
    {SDL_SCANCODE_A, 'A', 0, 0, 0x1E, false, 30},
    {SDL_SCANCODE_S, 'S', 0, 0, 0x1F, false, 31},
    {SDL_SCANCODE_D, 'D', 0, 0, 0x20, false, 32},
    {SDL_SCANCODE_F, 'F', 0, 0, 0x21, false, 33},
    {SDL_SCANCODE_G, 'G', 0, 0, 0x22, false, 34},
    {SDL_SCANCODE_H, 'H', 0, 0, 0x23, false, 35},
    {SDL_SCANCODE_J, 'J', 0, 0, 0x24, false, 36},
    {SDL_SCANCODE_K, 'K', 0, 0, 0x25, false, 37},
    {SDL_SCANCODE_L, 'L', 0, 0, 0x26, false, 38},
    {SDL_SCANCODE_Z, 'Z', 0, 0, 0x2C, false, 44},
    {SDL_SCANCODE_X, 'X', 0, 0, 0x2D, false, 45},
    {SDL_SCANCODE_C, 'C', 0, 0, 0x2E, false, 46},
    {SDL_SCANCODE_V, 'V', 0, 0, 0x2F, false, 47},
    {SDL_SCANCODE_B, 'B', 0, 0, 0x30, false, 48},
    {SDL_SCANCODE_N, 'N', 0, 0, 0x31, false, 49},
    {SDL_SCANCODE_M, 'M', 0, 0, 0x32, false, 50},
    // Digit row.
    {SDL_SCANCODE_1, '1', 0, 0, 0x02, false, 2},
    {SDL_SCANCODE_2, '2', 0, 0, 0x03, false, 3},
    {SDL_SCANCODE_3, '3', 0, 0, 0x04, false, 4},
    {SDL_SCANCODE_4, '4', 0, 0, 0x05, false, 5},
    {SDL_SCANCODE_5, '5', 0, 0, 0x06, false, 6},
    {SDL_SCANCODE_6, '6', 0, 0, 0x07, false, 7},
    {SDL_SCANCODE_7, '7', 0, 0, 0x08, false, 8},
    {SDL_SCANCODE_8, '8', 0, 0, 0x09, false, 9},
    {SDL_SCANCODE_9, '9', 0, 0, 0x0A, false, 10},
    {SDL_SCANCODE_0, '0', 0, 0, 0x0B, false, 11},
    // Main block.
    {SDL_SCANCODE_RETURN, kVkReturn, 0, 0, 0x1C, false, 28},
    {SDL_SCANCODE_ESCAPE, kVkEscape, 0, 0, 0x01, false, 1},
    {SDL_SCANCODE_BACKSPACE, kVkBack, 0, 0, 0x0E, false, 14},
    {SDL_SCANCODE_TAB, kVkTab, 0, 0, 0x0F, false, 15},
    {SDL_SCANCODE_SPACE, kVkSpace, 0, 0, 0x39, false, 57},
    {SDL_SCANCODE_MINUS, 0xBD, 0, 0, 0x0C, false, 12},
    {SDL_SCANCODE_EQUALS, 0xBB, 0, 0, 0x0D, false, 13},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0, 0, 0x1A, false, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0, 0, 0x1B, false, 27},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0, 0, 0x2B, false, 43},
    {SDL_SCANCODE_NONUSHASH, 0xDC, 0, 0, 0x2B, false, 43},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0, 0, 0x27, false, 39},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0, 0, 0x28, false, 40},
    {SDL_SCANCODE_GRAVE, 0xC0, 0, 0, 0x29, false, 41},
    {SDL_SCANCODE_COMMA, 0xBC, 0, 0, 0x33, false, 51},
    {SDL_SCANCODE_PERIOD, 0xBE, 0, 0, 0x34, false, 52},
    {SDL_SCANCODE_SLASH, 0xBF, 0, 0, 0x35, false, 53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0, 0, 0x56, false, 86},
    {SDL_SCANCODE_CAPSLOCK, kVkCapital, 0, 0, 0x3A, false, 58},
    // Modifiers.
    {SDL_SCANCODE_LSHIFT, kVkShift, 0, kVkLShift, 0x2A, false, 42},
    {SDL_SCANCODE_RSHIFT, kVkShift, 0, kVkRShift, 0x36, false, 54},
    {SDL_SCANCODE_LCTRL, kVkControl, 0, kVkLControl, 0x1D, false, 29},
    {SDL_SCANCODE_RCTRL, kVkControl, 0, kVkRControl, 0x1D, true, 157},
    {SDL_SCANCODE_LALT, kVkMenu, 0, kVkLMenu, 0x38, false, 56},
    {SDL_SCANCODE_RALT, kVkMenu, 0, kVkRMenu, 0x38, true, 184},
    {SDL_SCANCODE_LGUI, kVkLWin, 0, 0, 0x5B, true, 219},
    {SDL_SCANCODE_RGUI, kVkRWin, 0, 0, 0x5C, true, 220},
    {SDL_SCANCODE_APPLICATION, kVkApps, 0, 0, 0x5D, true, 221},
    // Function keys.
    {SDL_SCANCODE_F1, 0x70, 0, 0, 0x3B, false, 59},
    {SDL_SCANCODE_F2, 0x71, 0, 0, 0x3C, false, 60},
    {SDL_SCANCODE_F3, 0x72, 0, 0, 0x3D, false, 61},
    {SDL_SCANCODE_F4, 0x73, 0, 0, 0x3E, false, 62},
    {SDL_SCANCODE_F5, 0x74, 0, 0, 0x3F, false, 63},
    {SDL_SCANCODE_F6, 0x75, 0, 0, 0x40, false, 64},
    {SDL_SCANCODE_F7, 0x76, 0, 0, 0x41, false, 65},
    {SDL_SCANCODE_F8, 0x77, 0, 0, 0x42, false, 66},
    {SDL_SCANCODE_F9, 0x78, 0, 0, 0x43, false, 67},
    {SDL_SCANCODE_F10, 0x79, 0, 0, 0x44, false, 68},
    {SDL_SCANCODE_F11, 0x7A, 0, 0, 0x57, false, 87},
    {SDL_SCANCODE_F12, 0x7B, 0, 0, 0x58, false, 88},
    {SDL_SCANCODE_F13, 0x7C, 0, 0, 0x64, false, 100},
    {SDL_SCANCODE_F14, 0x7D, 0, 0, 0x65, false, 101},
    {SDL_SCANCODE_F15, 0x7E, 0, 0, 0x66, false, 102},
    // Print Screen, Scroll Lock, Pause.
    {SDL_SCANCODE_PRINTSCREEN, kVkSnapshot, 0, 0, 0x37, true, 183},
    {SDL_SCANCODE_SCROLLLOCK, kVkScroll, 0, 0, 0x46, false, 70},
    {SDL_SCANCODE_PAUSE, kVkPause, 0, 0, 0x45, false, 130},
    // Navigation block.
    {SDL_SCANCODE_INSERT, kVkInsert, 0, 0, 0x52, true, 210},
    {SDL_SCANCODE_DELETE, kVkDelete, 0, 0, 0x53, true, 211},
    {SDL_SCANCODE_HOME, kVkHome, 0, 0, 0x47, true, 199},
    {SDL_SCANCODE_END, kVkEnd, 0, 0, 0x4F, true, 207},
    {SDL_SCANCODE_PAGEUP, kVkPrior, 0, 0, 0x49, true, 201},
    {SDL_SCANCODE_PAGEDOWN, kVkNext, 0, 0, 0x51, true, 209},
    {SDL_SCANCODE_UP, kVkUp, 0, 0, 0x48, true, 200},
    {SDL_SCANCODE_DOWN, kVkDown, 0, 0, 0x50, true, 208},
    {SDL_SCANCODE_LEFT, kVkLeft, 0, 0, 0x4B, true, 203},
    {SDL_SCANCODE_RIGHT, kVkRight, 0, 0, 0x4D, true, 205},
    // Number pad.
    {SDL_SCANCODE_NUMLOCKCLEAR, kVkNumLock, 0, 0, 0x45, true, 69},
    {SDL_SCANCODE_KP_DIVIDE, kVkDivide, 0, 0, 0x35, true, 181},
    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply, 0, 0, 0x37, false, 55},
    {SDL_SCANCODE_KP_MINUS, kVkSubtract, 0, 0, 0x4A, false, 74},
    {SDL_SCANCODE_KP_PLUS, kVkAdd, 0, 0, 0x4E, false, 78},
    {SDL_SCANCODE_KP_ENTER, kVkReturn, 0, 0, 0x1C, true, 156},
    {SDL_SCANCODE_KP_7, kVkNumpad0 + 7, kVkHome, 0, 0x47, false, 71},
    {SDL_SCANCODE_KP_8, kVkNumpad0 + 8, kVkUp, 0, 0x48, false, 72},
    {SDL_SCANCODE_KP_9, kVkNumpad0 + 9, kVkPrior, 0, 0x49, false, 73},
    {SDL_SCANCODE_KP_4, kVkNumpad0 + 4, kVkLeft, 0, 0x4B, false, 75},
    {SDL_SCANCODE_KP_5, kVkNumpad0 + 5, kVkClear, 0, 0x4C, false, 76},
    {SDL_SCANCODE_KP_6, kVkNumpad0 + 6, kVkRight, 0, 0x4D, false, 77},
    {SDL_SCANCODE_KP_1, kVkNumpad0 + 1, kVkEnd, 0, 0x4F, false, 79},
    {SDL_SCANCODE_KP_2, kVkNumpad0 + 2, kVkDown, 0, 0x50, false, 80},
    {SDL_SCANCODE_KP_3, kVkNumpad0 + 3, kVkNext, 0, 0x51, false, 81},
    {SDL_SCANCODE_KP_0, kVkNumpad0 + 0, kVkInsert, 0, 0x52, false, 82},
    {SDL_SCANCODE_KP_PERIOD, kVkDecimal, kVkDelete, 0, 0x53, false, 83},
    {SDL_SCANCODE_KP_EQUALS, 0x92, 0, 0, 0x59, false, 141},
    {SDL_SCANCODE_KP_COMMA, kVkSeparator, 0, 0, 0x7E, false, 179},
    // Japanese and Brazilian keys.
    {SDL_SCANCODE_INTERNATIONAL1, 0xC1, 0, 0, 0x73, false, 115},
    {SDL_SCANCODE_INTERNATIONAL2, 0x15, 0, 0, 0x70, false, 112},
    {SDL_SCANCODE_INTERNATIONAL3, 0xDC, 0, 0, 0x7D, false, 125},
    {SDL_SCANCODE_INTERNATIONAL4, 0x1C, 0, 0, 0x79, false, 121},
    {SDL_SCANCODE_INTERNATIONAL5, 0x1D, 0, 0, 0x7B, false, 123},
};

}  // namespace

// Searches linearly and stops at the first match. A null out is allowed and turns the call into a
// test of whether the key is known.
bool LookupKey(int sdlScancode, bool numLock, KeyCode* out)
{
    for (const KeyRow& row : kKeys) {
        if (row.sdl != sdlScancode)
            continue;
        if (out) {
            // Number-pad 7 gives 0x67 with Num Lock on and 0x24 (Home) with it off. Only the
            // virtual key changes: scan code 0x47 without the extended bit still separates it from
            // the Home key of the navigation block. For rows with vkNumOff 0 the Num Lock state
            // has no effect.
            out->vk = (!numLock && row.vkNumOff != 0) ? row.vkNumOff : row.vk;
            // Must follow the assignment of vk, because keys without a side code copy the value
            // just chosen, Num Lock included. Left Shift gives vk 0x10 and sideVk 0xA0; number-pad
            // 7 with Num Lock off gives 0x24 in both.
            out->sideVk = row.sideVk != 0 ? row.sideVk : out->vk;
            out->scan = row.scan;
            out->extended = row.extended;
            out->dik = row.dik;
        }
        return true;
    }
    // An unknown key leaves out as the caller passed it, so its contents count only after a true
    // result.
    return false;
}

// Builds the word by setting separate bit fields, so the order of the steps is free. Releasing
// right Ctrl with repeat 1 and Alt up gives 0x00000001 for the count, 0x001D0000 for the scan
// code, then bits 24, 30 and 31: 0xC11D0001 in total.
uint32_t KeyData(const KeyCode& key, bool release, bool wasDown, bool altDown, uint16_t repeat)
{
    // The 16-bit parameter type keeps the count out of the scan-code bits; a repeat of 0 is passed
    // on as 0.
    uint32_t data = repeat;
    data |= static_cast<uint32_t>(key.scan) << 16;
    if (key.extended)
        data |= kKeyDataExtended;
    // Taken from the caller alone: the key being Alt itself does not set this bit.
    if (altDown)
        data |= kKeyDataContext;
    // A key must have been down to be released, so a release sets this bit even when the caller
    // passes wasDown as false.
    if (wasDown || release)
        data |= kKeyDataPrevious;
    if (release)
        data |= kKeyDataRelease;
    return data;
}

}  // namespace plat
