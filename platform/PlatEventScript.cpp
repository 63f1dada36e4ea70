#include "platform/PlatEventScript.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <SDL.h>

#include "platform/PlatFile.h"
#include "platform/PlatInput.h"
#include "platform/PlatKeys.h"

namespace plat {

namespace {

bool ParseInt(const std::string& token, long lo, long hi, int32_t* out)
{
    if (token.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(token.c_str(), &end, 0);
    if (errno || *end || v < lo || v > hi)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// The SDL scancode of a virtual key: the first key of the table that sends it.
int ScancodeOfVk(int32_t vk)
{
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        KeyCode k;
        if (LookupKey(sc, true, &k) && k.vk == vk)
            return sc;
    }
    return SDL_SCANCODE_UNKNOWN;
}

uint32_t WindowId(WindowHandle window)
{
    SDL_Window* w = SdlWindowOf(window);
    return w ? SDL_GetWindowID(w) : 0;
}

void Push(SDL_Event& e)
{
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
}

}  // namespace

bool EventScript::Parse(const std::string& text, std::string* error)
{
    std::vector<Step> steps;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string cmd;
        if (!(words >> cmd) || cmd[0] == '#')
            continue;
        std::string a, b, extra;
        Step s;
        bool ok = true;
        if (cmd == "move") {
            words >> a >> b;
            s.kind = Step::Move;
            ok = ParseInt(a, -100000, 100000, &s.a) && ParseInt(b, -100000, 100000, &s.b);
        } else if (cmd == "down" || cmd == "up" || cmd == "rdown" || cmd == "rup") {
            s.kind = Step::Button;
            s.a = cmd[0] == 'r' ? 1 : 0;
            s.b = cmd == "down" || cmd == "rdown";
        } else if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
            words >> a;
            s.kind = Step::Key;
            s.b = cmd == "keydown" ? 1 : cmd == "keyup" ? 2 : 0;
            ok = ParseInt(a, 1, 255, &s.a) && ScancodeOfVk(s.a) != SDL_SCANCODE_UNKNOWN;
        } else if (cmd == "wait") {
            words >> a;
            s.kind = Step::Wait;
            ok = ParseInt(a, 0, 3600000, &s.a);
        } else if (cmd == "text") {
            s.kind = Step::Text;
            const size_t at = line.find("text") + 4;
            s.text = at < line.size() ? line.substr(at + 1) : std::string();
            ok = !s.text.empty() && s.text.size() < sizeof(SDL_TextInputEvent::text);
        } else {
            ok = false;
        }
        if (ok && s.kind != Step::Text && (words >> extra))
            ok = false;
        if (!ok) {
            if (error)
                *error = "event script line " + std::to_string(number) + ": bad command \"" + line + "\"";
            return false;
        }
        steps.push_back(std::move(s));
    }
    m_steps = std::move(steps);
    m_next = 0;
    m_started = false;
    m_unconfirmed = nullptr;
    m_moved = false;
    return true;
}

bool EventScript::Load(const char* path, std::string* error)
{
    FILE* f = OpenFile(path ? path : "", "rb");
    if (!f) {
        if (error)
            *error = std::string("cannot open event script ") + (path ? path : "");
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 20))
        text.append(buf, n);
    std::fclose(f);
    return Parse(text, error);
}

bool EventScript::Arrived(const Step& s) const
{
    if (s.kind == Step::Move)
        return m_x == s.a && m_y == s.b;
    if (s.kind == Step::Button)
        return m_buttons[s.a] == (s.b != 0) && AtScriptPoint();
    return true;
}

void EventScript::Send(WindowHandle window, const Step& s)
{
    const uint32_t id = WindowId(window);
    SDL_Event e;
    SDL_zero(e);
    switch (s.kind) {
    case Step::Wait:
        break;
    case Step::Move:
        e.type = SDL_MOUSEMOTION;
        e.motion.which = kSyntheticMouseId;
        e.motion.windowID = id;
        e.motion.x = s.a;
        e.motion.y = s.b;
        e.motion.xrel = s.a - m_x;
        e.motion.yrel = s.b - m_y;
        Push(e);
        break;
    case Step::Button:
        e.type = s.b ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = kSyntheticMouseId;
        e.button.windowID = id;
        e.button.button = s.a ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        e.button.state = s.b ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = m_x;
        e.button.y = m_y;
        Push(e);
        break;
    case Step::Key: {
        const int sc = ScancodeOfVk(s.a);
        for (int down = 1; down >= 0; --down) {
            if ((s.b == 1 && !down) || (s.b == 2 && down))
                continue;
            SDL_zero(e);
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = id;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = static_cast<SDL_Scancode>(sc);
            e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
            Push(e);
        }
        break;
    }
    case Step::Text:
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::memcpy(e.text.text, s.text.data(), s.text.size());
        Push(e);
        break;
    }
}

void EventScript::Feed(WindowHandle window, uint32_t nowMs)
{
    // A move or button that has not shown after a while went astray and is
    // sent again (a bounded number of times: a pointer held at an edge never
    // reaches some points). Waiting first keeps input that is merely slow
    // from arriving twice.
    constexpr int32_t kMaxResends = 20;
    constexpr uint32_t kResendAfterMs = 200;
    if (!m_started) {
        m_started = true;
        m_dueMs = nowMs;
        SetSyntheticPointerOnly(true);
    }
    // The script is the user at the window: input goes to it even when the
    // window system gave the focus elsewhere. The input devices take the
    // window back on their next poll, so no move or button is sent before
    // that; keys and text go by the window's messages and keep their time.
    bool regained = false;
    if ((m_unconfirmed || m_next < m_steps.size()) && GetForegroundWindow() != window) {
        ActivateWithoutRaising(window);
        regained = true;
    }
    if (m_unconfirmed && regained)
        return;
    if (m_unconfirmed) {
        // Input of the window system's own (the real pointer entering the
        // window as it maps) can move the pointer after the script's move
        // showed: a button waits for it to be put back.
        if (!Arrived(*m_unconfirmed) && m_resends < kMaxResends) {
            if (static_cast<int32_t>(nowMs - m_sentMs) >= static_cast<int32_t>(kResendAfterMs)) {
                ++m_resends;
                m_sentMs = nowMs;
                if (m_unconfirmed->kind == Step::Button && !AtScriptPoint()) {
                    m_fix.a = m_scriptX;
                    m_fix.b = m_scriptY;
                    Send(window, m_fix);
                } else {
                    Send(window, *m_unconfirmed);
                }
            }
            return;
        }
        // A point the pointer never reaches (held at an edge): the script
        // goes on from where it stands.
        if (m_unconfirmed->kind == Step::Move && !Arrived(*m_unconfirmed)) {
            m_scriptX = m_x;
            m_scriptY = m_y;
        }
        m_unconfirmed = nullptr;
    }
    while (m_next < m_steps.size()) {
        if (static_cast<int32_t>(nowMs - m_dueMs) < 0)
            return;
        const Step& s = m_steps[m_next];
        if (regained && (s.kind == Step::Move || s.kind == Step::Button))
            return;
        if (s.kind == Step::Wait) {
            ++m_next;
            m_dueMs = nowMs + static_cast<uint32_t>(s.a);
            continue;
        }
        if (s.kind == Step::Button && !AtScriptPoint()) {
            // Put the pointer back first; the button goes once it shows.
            m_fix.a = m_scriptX;
            m_fix.b = m_scriptY;
            Send(window, m_fix);
            m_unconfirmed = &m_fix;
            m_resends = 0;
            m_sentMs = nowMs;
            return;
        }
        ++m_next;
        if (s.kind == Step::Move) {
            m_moved = true;
            m_scriptX = s.a;
            m_scriptY = s.b;
        }
        Send(window, s);
        if (s.kind == Step::Move || s.kind == Step::Button) {
            m_unconfirmed = &s;
            m_resends = 0;
            m_sentMs = nowMs;
            return;
        }
    }
}

}  // namespace plat
