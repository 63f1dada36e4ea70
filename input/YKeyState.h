#pragma once
// YKeyState: the keyboard state. One byte per DirectInput key code (bit 7
// down), set from the window's key messages while the initialised flag is
// set; the modifier flags follow Ctrl, Shift and Alt. The top-loop control
// object holds one. Main thread only.

#include <cstdint>

class YKeyState {
public:
    void OnKeyDown(uint32_t vk, intptr_t keyData);
    void OnKeyUp(uint32_t vk, intptr_t keyData);
    /// Clears all 256 entries (and the held-back keys).
    void Clear();
    /// Clears all 256 entries; the keys down now read up until their
    /// release, so a key that is still held (or repeats) does not count as a
    /// new press. For a capture of the next key pressed.
    void ClearHoldingBack();
    /// 1 when the key is down: the six Shift, Ctrl and Alt codes are read
    /// live from the system while initialised, every other code from the
    /// key state.
    uint32_t IsKeyDown(uint32_t code) const;
    /// The DirectInput key code of a key message (virtual key and data word:
    /// extended bit 24, scan code bits 16-23); 0 when the table has none.
    static uint8_t KeyCodeOf(uint32_t vk, intptr_t keyData);

    uint8_t keys[256] = {};
    int32_t initialised = 0;
    int32_t modifiers = 0;       ///< bit 0 Ctrl, bit 1 Shift, bit 2 Alt
    uint8_t heldBack[256] = {};  ///< 1: the key's presses are ignored until its release

private:
    void SetModifier(uint32_t vk, bool down);
};
