#pragma once
// A script of user input pushed into the window system's event queue, so
// that it takes the same way as real input: the message pump, the input
// manager and the application's event queue.
//
// One command a line; blank lines and lines starting with '#' are skipped:
//   move X Y     the pointer to (X, Y) in client pixels (sent as the motion
//                from the script's last position)
//   down / up    primary button pressed / released
//   rdown / rup  secondary button pressed / released
//   key VK       a key pressed and released (virtual-key code, decimal or 0x..)
//   keydown VK / keyup VK   a key pressed (held) / released
//   text UTF-8   typed text (the rest of the line, at most 31 bytes)
//   wait MS      the next commands wait MS milliseconds
//
// Input can be lost on its way (another window takes the focus for a
// moment): each move and button is checked against what the application
// reports it saw, and sent again until it arrives.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PlatWindow.h"

namespace plat {

class EventScript {
public:
    struct Step {
        enum Kind : uint8_t { Move, Button, Key, Text, Wait } kind = Wait;
        int32_t a = 0,
                b = 0;  ///< Move: x, y; Button: button, down; Key: vk, 0 press and release, 1 down, 2 up; Wait: ms
        std::string text;
    };

    /// Parses the script text. False with a message naming the line on the
    /// first bad command; nothing is kept then.
    bool Parse(const std::string& text, std::string* error);
    /// Reads and parses a file.
    bool Load(const char* path, std::string* error);
    /// What the application's pointer shows now: its position (moves are
    /// sent as the motion from there) and its two buttons.
    void SetObserved(int32_t x, int32_t y, bool primaryDown, bool secondaryDown)
    {
        m_x = x;
        m_y = y;
        m_buttons[0] = primaryDown;
        m_buttons[1] = secondaryDown;
    }
    /// Pushes the commands that are due at nowMs (the first call starts the
    /// clock), up to the next move or button, which must show in the
    /// observed state before the script goes on; stops at a wait that has
    /// not run out. When the window is not the foreground window it is made
    /// so, and the commands wait a pass.
    void Feed(WindowHandle window, uint32_t nowMs);
    bool Finished() const { return m_next >= m_steps.size() && !m_unconfirmed; }
    const std::vector<Step>& Steps() const { return m_steps; }

private:
    std::vector<Step> m_steps;
    bool Arrived(const Step& s) const;
    static Step MoveStep()
    {
        Step s;
        s.kind = Step::Move;
        return s;
    }
    /// The pointer is where the script last moved it (or no move yet).
    bool AtScriptPoint() const { return !m_moved || (m_x == m_scriptX && m_y == m_scriptY); }
    void Send(WindowHandle window, const Step& s);

    size_t m_next = 0;
    bool m_started = false;
    uint32_t m_dueMs = 0;
    int32_t m_x = 0, m_y = 0;
    bool m_buttons[2] = {false, false};
    bool m_moved = false;                  ///< a move has been sent
    int32_t m_scriptX = 0, m_scriptY = 0;  ///< where the script put the pointer
    Step m_fix = MoveStep();               ///< a move sent to put the pointer back
    const Step* m_unconfirmed = nullptr;   ///< the last move or button sent
    int32_t m_resends = 0;
    uint32_t m_sentMs = 0;
};

}  // namespace plat
