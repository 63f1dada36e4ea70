/*
 * These tests pin down the translation from SDL scancodes to Windows-style keyboard codes. A
 * scancode and the Num Lock state go into LookupKey, and the KeyCode that comes out is checked in
 * three ways: field by field against a table of expected values, through a copy of the shell's
 * key-state table, and as the packed data word of a key message. The middle test works in both
 * directions, so a key must land on its own code and each table row must be reached by some key.
 * The tests share no mutable state and can run in any order.
 */
#include "platform/PlatKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace plat;

// One expected translation: the first two fields are the input to LookupKey, the rest is what must
// come back.
struct KeyCase {
    SDL_Scancode sdl;
    // Matters for the number-pad digits and the decimal key. Divide and multiply are listed with
    // it off to show that they keep their virtual keys.
    bool numLock;
    uint8_t vk;
    // Equals vk except for Shift, Ctrl and Alt, where vk is the shared key and this one tells left
    // from right: both Shift keys give 0x10, but 0xA0 on the left and 0xA1 on the right.
    uint8_t sideVk;
    // The scan code without any extended marker, so both Enter keys carry 0x1C here and differ in
    // the next field.
    uint8_t scan;
    bool extended;
    // Usually the scan code, plus 128 when extended: Up is 0x48 = 72, and 72 + 128 = 200. Num Lock
    // and Pause break the pattern. They share scan code 0x45, yet Num Lock is extended and stays
    // at 69, while Pause is not extended and gives 130. The code can therefore not be computed
    // from the other two fields alone.
    uint8_t dik;
};

TEST(PlatKeysTest, ScancodesGiveVirtualKeyScanExtendedAndDirectInputCode)
{
    const KeyCase cases[] = {
        {SDL_SCANCODE_A, true, 'A', 'A', 0x1E, false, 30},
        {SDL_SCANCODE_Q, true, 'Q', 'Q', 0x10, false, 16},
        {SDL_SCANCODE_M, true, 'M', 'M', 0x32, false, 50},
        {SDL_SCANCODE_0, true, '0', '0', 0x0B, false, 11},
        {SDL_SCANCODE_RETURN, true, 0x0D, 0x0D, 0x1C, false, 28},
        {SDL_SCANCODE_KP_ENTER, true, 0x0D, 0x0D, 0x1C, true, 156},
        {SDL_SCANCODE_ESCAPE, true, 0x1B, 0x1B, 0x01, false, 1},
        {SDL_SCANCODE_BACKSPACE, true, 0x08, 0x08, 0x0E, false, 14},
        {SDL_SCANCODE_TAB, true, 0x09, 0x09, 0x0F, false, 15},
        {SDL_SCANCODE_LSHIFT, true, 0x10, 0xA0, 42, false, 42},
        {SDL_SCANCODE_RSHIFT, true, 0x10, 0xA1, 54, false, 54},
        {SDL_SCANCODE_LCTRL, true, 0x11, 0xA2, 0x1D, false, 29},
        {SDL_SCANCODE_RCTRL, true, 0x11, 0xA3, 0x1D, true, 157},
        {SDL_SCANCODE_LALT, true, 0x12, 0xA4, 0x38, false, 56},
        {SDL_SCANCODE_RALT, true, 0x12, 0xA5, 0x38, true, 184},
        {SDL_SCANCODE_UP, true, 0x26, 0x26, 0x48, true, 200},
        {SDL_SCANCODE_DOWN, true, 0x28, 0x28, 0x50, true, 208},
        {SDL_SCANCODE_LEFT, false, 0x25, 0x25, 0x4B, true, 203},
        {SDL_SCANCODE_RIGHT, false, 0x27, 0x27, 0x4D, true, 205},
        {SDL_SCANCODE_INSERT, true, 0x2D, 0x2D, 0x52, true, 210},
        {SDL_SCANCODE_DELETE, true, 0x2E, 0x2E, 0x53, true, 211},
        {SDL_SCANCODE_HOME, true, 0x24, 0x24, 0x47, true, 199},
        {SDL_SCANCODE_PAGEDOWN, true, 0x22, 0x22, 0x51, true, 209},
        // Number pad with Num Lock on, then off: navigation keys without the
        // extended bit, same scan code and DirectInput code.
        {SDL_SCANCODE_KP_8, true, 0x68, 0x68, 0x48, false, 72},
        {SDL_SCANCODE_KP_8, false, 0x26, 0x26, 0x48, false, 72},
        {SDL_SCANCODE_KP_0, true, 0x60, 0x60, 0x52, false, 82},
        {SDL_SCANCODE_KP_0, false, 0x2D, 0x2D, 0x52, false, 82},
        {SDL_SCANCODE_KP_5, true, 0x65, 0x65, 0x4C, false, 76},
        {SDL_SCANCODE_KP_5, false, 0x0C, 0x0C, 0x4C, false, 76},
        {SDL_SCANCODE_KP_3, false, 0x22, 0x22, 0x51, false, 81},
        {SDL_SCANCODE_KP_PERIOD, true, 0x6E, 0x6E, 0x53, false, 83},
        {SDL_SCANCODE_KP_PERIOD, false, 0x2E, 0x2E, 0x53, false, 83},
        {SDL_SCANCODE_KP_DIVIDE, false, 0x6F, 0x6F, 0x35, true, 181},
        {SDL_SCANCODE_KP_MULTIPLY, false, 0x6A, 0x6A, 0x37, false, 55},
        {SDL_SCANCODE_NUMLOCKCLEAR, true, 0x90, 0x90, 0x45, true, 69},
        {SDL_SCANCODE_PAUSE, true, 0x13, 0x13, 0x45, false, 130},
        {SDL_SCANCODE_PRINTSCREEN, true, 0x2C, 0x2C, 0x37, true, 183},
        {SDL_SCANCODE_F1, true, 0x70, 0x70, 0x3B, false, 59},
        {SDL_SCANCODE_F11, true, 0x7A, 0x7A, 0x57, false, 87},
        {SDL_SCANCODE_F15, true, 0x7E, 0x7E, 0x66, false, 102},
        {SDL_SCANCODE_GRAVE, true, 0xC0, 0xC0, 0x29, false, 41},
        {SDL_SCANCODE_LGUI, true, 0x5B, 0x5B, 0x5B, true, 219},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.sdl) << " numLock " << c.numLock);
        KeyCode k;
        // A failed lookup ends the whole test here, since the comparisons below would have no
        // result to look at.
        ASSERT_TRUE(LookupKey(c.sdl, c.numLock, &k));
        EXPECT_EQ(k.vk, c.vk);
        EXPECT_EQ(k.sideVk, c.sideVk);
        EXPECT_EQ(k.scan, c.scan);
        EXPECT_EQ(k.extended, c.extended);
        EXPECT_EQ(k.dik, c.dik);
    }
    // Keys without a translation are reported by the return value. The null output pointer also
    // requires that a miss writes nothing.
    EXPECT_FALSE(LookupKey(SDL_SCANCODE_UNKNOWN, true, nullptr));
    EXPECT_FALSE(LookupKey(SDL_SCANCODE_AUDIOPLAY, true, nullptr));
}

// The shell's own key-state table maps (virtual key, extended bit, scan
// code) of a key message to its key code, first match winning; -1 matches
// anything. Written out here from that table.
struct StateRow {
    // Plain ints rather than bytes, so that -1 can stand for "anything" in ext and scan.
    int vk, ext, scan, code;
};
// Rows that share a virtual key are told apart by the other columns. The two Shift keys need the
// scan code (42 or 54), because neither is extended. Enter, Ctrl, Alt and the navigation keys need
// the extended bit: 0x26 is the Up arrow (200) when it is set and number-pad 8 (72) when it is
// not.
constexpr StateRow kStateTable[] = {
    {0x08, -1, -1, 14},  {0x09, -1, -1, 15},  {0x0C, 0, -1, 76},   {0x0D, 0, -1, 28},  {0x0D, 1, -1, 156},
    {0x10, -1, 42, 42},  {0x10, -1, 54, 54},  {0x11, 0, -1, 29},   {0x11, 1, -1, 157}, {0x12, 0, -1, 56},
    {0x12, 1, -1, 184},  {0x13, -1, -1, 130}, {0x14, -1, -1, 58},  {0x1B, -1, -1, 1},  {0x20, -1, -1, 57},
    {0x21, 1, -1, 201},  {0x22, 1, -1, 209},  {0x23, 1, -1, 207},  {0x24, 1, -1, 199}, {0x25, 1, -1, 203},
    {0x26, 1, -1, 200},  {0x27, 1, -1, 205},  {0x28, 1, -1, 208},  {0x21, 0, -1, 73},  {0x22, 0, -1, 81},
    {0x23, 0, -1, 79},   {0x24, 0, -1, 71},   {0x25, 0, -1, 75},   {0x26, 0, -1, 72},  {0x27, 0, -1, 77},
    {0x28, 0, -1, 80},   {0x2C, -1, -1, 183}, {0x2D, 1, -1, 210},  {0x2E, 1, -1, 211}, {0x2D, 0, -1, 82},
    {0x2E, 0, -1, 179},  {0x31, -1, -1, 2},   {0x32, -1, -1, 3},   {0x33, -1, -1, 4},  {0x34, -1, -1, 5},
    {0x35, -1, -1, 6},   {0x36, -1, -1, 7},   {0x37, -1, -1, 8},   {0x38, -1, -1, 9},  {0x39, -1, -1, 10},
    {0x30, -1, -1, 11},  {0xBD, -1, -1, 12},  {0xBB, -1, -1, 13},  {0x51, -1, -1, 16}, {0x57, -1, -1, 17},
    {0x45, -1, -1, 18},  {0x52, -1, -1, 19},  {0x54, -1, -1, 20},  {0x59, -1, -1, 21}, {0x55, -1, -1, 22},
    {0x49, -1, -1, 23},  {0x4F, -1, -1, 24},  {0x50, -1, -1, 25},  {0x41, -1, -1, 30}, {0x53, -1, -1, 31},
    {0x44, -1, -1, 32},  {0x46, -1, -1, 33},  {0x47, -1, -1, 34},  {0x48, -1, -1, 35}, {0x4A, -1, -1, 36},
    {0x4B, -1, -1, 37},  {0x4C, -1, -1, 38},  {0x5A, -1, -1, 44},  {0x58, -1, -1, 45}, {0x43, -1, -1, 46},
    {0x56, -1, -1, 47},  {0x42, -1, -1, 48},  {0x4E, -1, -1, 49},  {0x4D, -1, -1, 50}, {0xDB, -1, -1, 26},
    {0xDD, -1, -1, 27},  {0xDC, -1, -1, 43},  {0xBA, -1, -1, 39},  {0xDE, -1, -1, 40}, {0xBC, -1, -1, 51},
    {0xBE, -1, -1, 52},  {0xBF, -1, -1, 53},  {0xC0, -1, -1, 41},  {0x60, -1, -1, 82}, {0x61, -1, -1, 79},
    {0x62, -1, -1, 80},  {0x63, -1, -1, 81},  {0x64, -1, -1, 75},  {0x65, -1, -1, 76}, {0x66, -1, -1, 77},
    {0x67, -1, -1, 71},  {0x68, -1, -1, 72},  {0x69, -1, -1, 73},  {0x6A, -1, -1, 55}, {0x6B, -1, -1, 78},
    {0x6D, -1, -1, 74},  {0x6E, -1, -1, 83},  {0x6F, -1, -1, 181}, {0x70, -1, -1, 59}, {0x71, -1, -1, 60},
    {0x72, -1, -1, 61},  {0x73, -1, -1, 62},  {0x74, -1, -1, 63},  {0x75, -1, -1, 64}, {0x76, -1, -1, 65},
    {0x77, -1, -1, 66},  {0x78, -1, -1, 67},  {0x79, -1, -1, 68},  {0x7A, -1, -1, 87}, {0x7B, -1, -1, 88},
    {0x7C, -1, -1, 100}, {0x7D, -1, -1, 101}, {0x7E, -1, -1, 102}, {0x90, -1, -1, 69}, {0x91, -1, -1, 70},
};
// The test below sizes its reached array and its last loop with the same 115. StateCode writes to
// that array by row index, so a longer table would run past its end unless all of these numbers
// change together.
static_assert(sizeof(kStateTable) / sizeof(kStateTable[0]) == 115, "the key-state table has 115 rows");

// The code of the first matching row, noting which row it was.
int StateCode(const KeyCode& k, bool* reached)
{
    for (size_t i = 0; i < sizeof(kStateTable) / sizeof(kStateTable[0]); ++i) {
        const StateRow& r = kStateTable[i];
        // Number-pad decimal without Num Lock has virtual key 0x2E and no extended bit. It passes
        // over the row {0x2E, 1} and stops at {0x2E, 0}, which gives 179.
        if (r.vk == k.vk && (r.ext == -1 || r.ext == (k.extended ? 1 : 0)) && (r.scan == -1 || r.scan == k.scan)) {
            reached[i] = true;
            return r.code;
        }
    }
    return -1;
}

TEST(PlatKeysTest, KeyMessagesLeadToTheSameCodeThroughTheKeyStateTable)
{
    // What a key message carries must land, through the shell's table, on the
    // key's own DirectInput code. Two keys differ by that table's design: the
    // number-pad decimal key without Num Lock (179), and the Yen key, which
    // shares its virtual key with the backslash key (43).
    bool reached[115] = {};
    // Walks the whole scancode range instead of a chosen list, so a key added to LookupKey is
    // checked without editing this test. Numbers without a translation are skipped.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        // Both states are needed to reach all rows: number-pad 8 gives virtual key 0x68 with Num
        // Lock on, and the non-extended 0x26 only with it off.
        for (bool numLock : {true, false}) {
            KeyCode k;
            if (!LookupKey(sc, numLock, &k))
                continue;
            const int code = StateCode(k, reached);
            if (code < 0)
                continue;  // keys the shell's table leaves out (Windows keys, ...)
            SCOPED_TRACE(testing::Message()
                         << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)) << " numLock " << numLock);
            if (sc == SDL_SCANCODE_KP_PERIOD && !numLock)
                EXPECT_EQ(code, 179);
            else if (sc == SDL_SCANCODE_INTERNATIONAL3)
                EXPECT_EQ(code, 43);
            else
                EXPECT_EQ(code, k.dik);
        }
    }
    // The reverse check. It fails for a row that no key produces, and also for one hidden behind
    // an earlier row that matches the same keys.
    for (int i = 0; i < 115; ++i)
        EXPECT_TRUE(reached[i]) << "no key reaches virtual key " << kStateTable[i].vk;
}

TEST(PlatKeysTest, DataWordBits)
{
    KeyCode a;
    LookupKey(SDL_SCANCODE_A, true, &a);
    KeyCode rctrl;
    LookupKey(SDL_SCANCODE_RCTRL, true, &rctrl);
    KeyCode alt;
    LookupKey(SDL_SCANCODE_LALT, true, &alt);
    // The expected words are built from bit fields: repeat count in bits 0 to 15, scan code in 16
    // to 23, extended in 24, Alt context in 29, previous state in 30 and release in 31. For right
    // Ctrl, 0x1D shifted by 16 is 0x001D0000; adding 0x01000000 for extended and 1 for the count
    // gives 0x011D0001.
    struct {
        // A reference, so the three keys above must outlive this array.
        const KeyCode& key;
        bool release, wasDown, altDown;
        uint16_t repeat;
        uint32_t word;
    } cases[] = {
        {a, false, false, false, 1, 0x001E0001u},      // first press
        {a, false, true, false, 1, 0x401E0001u},       // auto-repeat
        {a, true, true, false, 1, 0xC01E0001u},        // release
        {a, true, false, false, 1, 0xC01E0001u},       // a release always had the key down
        {a, false, false, false, 3, 0x001E0003u},      // repeat count
        {rctrl, false, false, false, 1, 0x011D0001u},  // extended
        {alt, false, false, true, 1, 0x20380001u},     // Alt down: context code
        {alt, true, true, false, 1, 0xC0380001u},      // Alt released
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyData(c.key, c.release, c.wasDown, c.altDown, c.repeat), c.word);
}

}  // namespace
