// YKeyState: the keyboard state kept from the window's key messages.
#include "input/YKeyState.h"

#include "platform/PlatKeys.h"
#include "platform/PlatWindow.h"

namespace {

// Virtual key, extended bit (-1 any), scan code (-1 any) -> DirectInput key
// code; searched in order, the first match wins. Enter, Ctrl and Alt differ
// by the extended bit, the two Shift keys by scan code, the navigation keys
// by the extended bit from the number-pad keys with Num Lock off.
struct VkRow {
    uint8_t vk;
    int8_t extended;
    int16_t scan;
    uint8_t code;
};

// Where a key has two rows, the extended bit or scan code decides: 0x25 gives 203 with the bit set
// and 75 without. Shift has no catch-all row, so a Shift message with a scan code other than 42 or
// 54 finds no code.
constexpr VkRow kVkTable[] = {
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
// Stops the build when a row is lost or added by accident; change the count together with the
// table.
static_assert(sizeof(kVkTable) / sizeof(kVkTable[0]) == 115, "virtual-key table rows");

}  // namespace

uint8_t YKeyState::KeyCodeOf(uint32_t vk, intptr_t keyData)
{
    // Only the low 32 bits carry the fields. For vk 0x26, data 0x01480001 has the extended bit set
    // and gives 200, while 0x00480001 gives 72.
    const uint32_t data = static_cast<uint32_t>(keyData);
    const int extended = static_cast<int>((data >> 24) & 1);
    const int scan = static_cast<int>((data >> 16) & 0xFF);
    for (const VkRow& r : kVkTable) {
        if (r.vk != vk)
            continue;
        if (r.extended != -1 && r.extended != extended)
            continue;
        if (r.scan != -1 && r.scan != scan)
            continue;
        return r.code;
    }
    return 0;
}

void YKeyState::SetModifier(uint32_t vk, bool down)
{
    // One bit serves both the left and right key of a pair. Other keys give 0 and leave the flags
    // alone.
    int bit = vk == plat::kVkControl ? 1 : vk == plat::kVkShift ? 2 : vk == plat::kVkMenu ? 4 : 0;
    if (!bit)
        return;
    if (down)
        modifiers |= bit;
    else
        modifiers &= ~bit;
}

void YKeyState::OnKeyDown(uint32_t vk, intptr_t keyData)
{
    if (!initialised)
        return;
    // Runs before the table lookup and the held-back test, so the modifier flags follow even a key
    // whose press is being ignored.
    SetModifier(vk, true);
    // Code 0 means no table row, so entry 0 is never set. The held-back test also swallows the
    // repeat messages that a held key keeps sending.
    if (uint8_t code = KeyCodeOf(vk, keyData))
        if (!heldBack[code])
            keys[code] |= 0x80;
}

void YKeyState::OnKeyUp(uint32_t vk, intptr_t keyData)
{
    if (!initialised)
        return;
    SetModifier(vk, false);
    // The release ends holding back. If Enter (28) is down during ClearHoldingBack, its repeats
    // are ignored, this clears the mark, and the next press counts again.
    if (uint8_t code = KeyCodeOf(vk, keyData)) {
        keys[code] = 0;
        heldBack[code] = 0;
    }
}

void YKeyState::Clear()
{
    // With the marks gone too, a key still held reads down again at its next repeat message. The
    // modifier flags are not touched.
    for (int i = 0; i < 256; ++i)
        keys[i] = heldBack[i] = 0;
}

void YKeyState::ClearHoldingBack()
{
    for (int i = 0; i < 256; ++i) {
        // Marks are added but never removed here, so a second call while the key is still held,
        // when its entry already reads 0, keeps it held back.
        if (keys[i] & 0x80)
            heldBack[i] = 1;
        keys[i] = 0;
    }
}

uint32_t YKeyState::IsKeyDown(uint32_t code) const
{
    if (code > 255)
        return 0;
    if (initialised) {
        // Stays 0 for every code outside the six modifiers, which then fall through to the key
        // array.
        int vk = 0;
        switch (code) {
        case 42:
            vk = plat::kVkLShift;
            break;
        case 54:
            vk = plat::kVkRShift;
            break;
        case 29:
            vk = plat::kVkLControl;
            break;
        case 157:
            vk = plat::kVkRControl;
            break;
        case 56:
            vk = plat::kVkLMenu;
            break;
        case 184:
            vk = plat::kVkRMenu;
            break;
        default:
            break;
        }
        // The system sets the top bit of the 16-bit result while the key is down, which makes it
        // negative. The stored and held-back entries play no part, so ClearHoldingBack does not
        // silence these six codes.
        if (vk)
            return plat::GetAsyncKeyState(vk) < 0 ? 1 : 0;
    }
    return (keys[code] & 0x80) ? 1 : 0;
}
