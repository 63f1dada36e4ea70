#pragma once
// Keyboard codes of the engine.
//
// One table maps each SDL scancode onto what the shell's key handling was
// written against: the Windows virtual-key code that key messages carry, the
// scan code and extended bit of the key-message data word, and the
// DirectInput key code that the key state and the stored bindings use.
//
// Rules the table keeps:
// - Virtual keys follow the US layout by key position (the key left of 'W'
//   is 'Q' whatever the layout prints on it); typed characters arrive apart
//   from the keys, as text (PlatCodePage.h).
// - Shift, Ctrl and Alt carry the generic virtual key (0x10, 0x11, 0x12) in
//   messages; the left/right key is kept as the side key for key-state
//   queries. The two Shift keys differ by scan code (42, 54), Ctrl and Alt by
//   the extended bit.
// - Extended keys: right Ctrl, right Alt, the navigation block (Insert,
//   Delete, Home, End, Page Up/Down, arrows), Num Lock, Print Screen,
//   number-pad divide and Enter, the Windows and menu keys.
// - Number pad: with Num Lock on the digit and decimal keys give
//   VK_NUMPAD0..9 and VK_DECIMAL; with Num Lock off they give the navigation
//   keys (Insert, End, Down, Page Down, Left, Clear, Right, Home, Up,
//   Page Up, Delete) without the extended bit. The scan code and the
//   DirectInput key code stay those of the number-pad key either way.
// - DirectInput key codes are the scan code, plus 128 for extended keys,
//   except Pause, which the engine numbers 130.

#include <cstdint>

namespace plat {

/// Virtual-key codes named by the shell and the layer.
constexpr uint8_t kVkBack = 0x08;
constexpr uint8_t kVkTab = 0x09;
constexpr uint8_t kVkClear = 0x0C;
constexpr uint8_t kVkReturn = 0x0D;
constexpr uint8_t kVkShift = 0x10;
constexpr uint8_t kVkControl = 0x11;
constexpr uint8_t kVkMenu = 0x12;  ///< Alt
constexpr uint8_t kVkPause = 0x13;
constexpr uint8_t kVkCapital = 0x14;
constexpr uint8_t kVkEscape = 0x1B;
constexpr uint8_t kVkSpace = 0x20;
constexpr uint8_t kVkPrior = 0x21;  ///< Page Up
constexpr uint8_t kVkNext = 0x22;   ///< Page Down
constexpr uint8_t kVkEnd = 0x23;
constexpr uint8_t kVkHome = 0x24;
constexpr uint8_t kVkLeft = 0x25;
constexpr uint8_t kVkUp = 0x26;
constexpr uint8_t kVkRight = 0x27;
constexpr uint8_t kVkDown = 0x28;
constexpr uint8_t kVkSnapshot = 0x2C;  ///< Print Screen
constexpr uint8_t kVkInsert = 0x2D;
constexpr uint8_t kVkDelete = 0x2E;
constexpr uint8_t kVkLWin = 0x5B;
constexpr uint8_t kVkRWin = 0x5C;
constexpr uint8_t kVkApps = 0x5D;
constexpr uint8_t kVkNumpad0 = 0x60;  ///< 0x60..0x69: number-pad digits 0..9
constexpr uint8_t kVkMultiply = 0x6A;
constexpr uint8_t kVkAdd = 0x6B;
constexpr uint8_t kVkSeparator = 0x6C;
constexpr uint8_t kVkSubtract = 0x6D;
constexpr uint8_t kVkDecimal = 0x6E;
constexpr uint8_t kVkDivide = 0x6F;
constexpr uint8_t kVkF1 = 0x70;  ///< 0x70..0x7E: F1..F15
constexpr uint8_t kVkF3 = 0x72;
constexpr uint8_t kVkF4 = 0x73;
constexpr uint8_t kVkF10 = 0x79;
constexpr uint8_t kVkNumLock = 0x90;
constexpr uint8_t kVkScroll = 0x91;
constexpr uint8_t kVkLShift = 0xA0;
constexpr uint8_t kVkRShift = 0xA1;
constexpr uint8_t kVkLControl = 0xA2;
constexpr uint8_t kVkRControl = 0xA3;
constexpr uint8_t kVkLMenu = 0xA4;
constexpr uint8_t kVkRMenu = 0xA5;

/// The codes of one key.
struct KeyCode {
    uint8_t vk = 0;         ///< virtual key of the key message
    uint8_t sideVk = 0;     ///< left/right virtual key of Shift, Ctrl, Alt; else equal to vk
    uint8_t scan = 0;       ///< scan code, bits 16-23 of the data word
    bool extended = false;  ///< bit 24 of the data word
    uint8_t dik = 0;        ///< DirectInput key code; 0 when DirectInput names no such key
};

/// Codes of the key with the SDL scancode (an SDL_Scancode value); numLock
/// picks the number-pad meaning. False for keys the table does not know.
bool LookupKey(int sdlScancode, bool numLock, KeyCode* out);

/// The key-message data word: repeat count (bits 0-15), scan code (16-23),
/// extended bit (24), context code (29: Alt is down), previous key state
/// (30: the key was down before; always 1 for a release) and transition
/// state (31: 1 for a release).
uint32_t KeyData(const KeyCode& key, bool release, bool wasDown, bool altDown, uint16_t repeat = 1);

/// Bit masks of the data word.
constexpr uint32_t kKeyDataExtended = 1u << 24;
constexpr uint32_t kKeyDataContext = 1u << 29;
constexpr uint32_t kKeyDataPrevious = 1u << 30;
constexpr uint32_t kKeyDataRelease = 1u << 31;

}  // namespace plat
