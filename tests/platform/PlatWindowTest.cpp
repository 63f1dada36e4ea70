/*
 * Drives the window layer from both ends: synthetic SDL events go in, and the messages that reach
 * a window procedure are compared with exact expected lists. The fixture registers a class and
 * creates one visible window for each test, and RecordingProc appends what it receives to g_log
 * before it hands most of it to the default procedure. A typical test pushes events, calls Drain
 * to pump them through, and then filters the log with Only. The log and the creation flags are
 * globals because the procedure is a plain function, so SetUp has to clear them before each test.
 */
#include "platform/PlatWindow.h"

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/PlatKeys.h"

namespace {

using namespace plat;

// One call of the window procedure. The window handle is left out, so the log can't tell two
// windows apart.
struct Rec {
    uint32_t message;
    WParam wParam;
    LParam lParam;
};

// In order of arrival, whether a message was sent directly or came through the queue and was
// dispatched. Messages a test takes with Peek or Get and doesn't dispatch never appear here.
std::vector<Rec> g_log;
bool g_refuseCreate = false;
// The last pointer handed over at creation. It is only compared, never dereferenced, as it points
// at a local of SetUp that is soon gone.
void* g_createParam = nullptr;

// Logs first and decides afterwards, so refused and withheld messages still show up in g_log. What
// it doesn't answer itself goes to DefWindowProc, which the Alt+F4 and close tests depend on to
// turn a system command into kWmClose.
LResult RecordingProc(WindowHandle w, uint32_t message, WParam wParam, LParam lParam)
{
    g_log.push_back({message, wParam, lParam});
    if (message == kWmNcCreate) {
        g_createParam = reinterpret_cast<const CreateParams*>(lParam)->createParam;
        // Zero from kWmNcCreate refuses the window, and CreateWindow then returns null.
        if (g_refuseCreate)
            return 0;
    }
    if (message == kWmClose)
        return 1;  // the window stays; the program decides
    return DefWindowProc(w, message, wParam, lParam);
}

constexpr const char* kClass = "SvTestWindow";

class PlatWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_refuseCreate = false;
        // Registration fails if the name is taken, so this depends on the previous TearDown having
        // unregistered the class. kCsDblClks is what asks for double-click messages, which the
        // mouse test expects.
        ASSERT_TRUE(RegisterWindowClass({kClass, kCsDblClks, RecordingProc}));
        int tag = 0;
        m_window =
            CreateWindow(0, kClass, "Scrapvolt", kWsPopup | kWsVisible | kWsCaption, 10, 20, 320, 200, nullptr, &tag);
        ASSERT_NE(m_window, nullptr);
        EXPECT_EQ(g_createParam, &tag);
        // Empties the queue of whatever creation left there; the clear that follows then gives
        // each test a log holding only its own messages.
        Drain(nullptr);
        g_log.clear();
    }
    void TearDown() override
    {
        // The windows must go first: a class can't be unregistered while a window of it exists.
        ShutdownWindowSystem();
        UnregisterWindowClass(kClass);
    }

    // SDL events name their window by this id. It needs a live m_window, so a test that shuts the
    // system down can't use the push helpers afterwards.
    uint32_t Id() const { return SDL_GetWindowID(SdlWindowOf(m_window)); }

    // Queues a key event without touching SDL's own keyboard state. The default modifier is Num
    // Lock on, which makes the keypad give digits. A failed ASSERT here leaves only this helper,
    // and the test carries on.
    void PushKey(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NUM, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = Id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Tap(SDL_Scancode sc, Uint16 mod = KMOD_NUM)
    {
        PushKey(sc, true, mod);
        PushKey(sc, false, mod);
    }
    void PushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = Id();
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // The shell's pump: accelerators first, then translation and dispatch.
    void Drain(AccelTable accel)
    {
        WindowMessage m;
        while (PeekWindowMessage(&m, nullptr, kPmRemove)) {
            if (m.message == kWmQuit)
                break;
            // A matched key skips both calls below, so it gives neither a key-down record nor a
            // character. With a null table every message goes straight on.
            if (accel && TranslateAccelerator(m_window, accel, m))
                continue;
            TranslateWindowMessage(m);
            DispatchWindowMessage(m);
        }
    }

    // Keeps the order of the log, not that of ids, so the result can be checked for sequence as
    // well as content. An id listed twice would give its records twice.
    std::vector<Rec> Only(std::initializer_list<uint32_t> ids) const
    {
        std::vector<Rec> out;
        for (const Rec& r : g_log) {
            for (uint32_t id : ids) {
                if (r.message == id)
                    out.push_back(r);
            }
        }
        return out;
    }

    WindowHandle m_window = nullptr;
};

TEST_F(PlatWindowTest, CreationSendsItsMessagesAndAHeadlessWindowStartsActive)
{
    // Removes the fixture's window so that creation is seen from an empty system. The class stays
    // registered, and m_window is stale from here on.
    ShutdownWindowSystem();
    g_log.clear();
    WindowHandle w = CreateWindow(0, kClass, "t", kWsPopup | kWsVisible, 0, 0, 64, 48, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    std::vector<uint32_t> seen;
    for (const Rec& r : g_log)
        seen.push_back(r.message);
    // The order is part of the check, and the indices below rely on it: entry 2 is kWmSize and
    // entry 4 is kWmActivate.
    const std::vector<uint32_t> expected = {kWmNcCreate, kWmCreate, kWmSize, kWmMove, kWmActivate, kWmSetFocus};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(g_log[2].lParam, MakeLParam(64, 48));
    EXPECT_EQ(g_log[4].wParam, kWaActive);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    EXPECT_EQ(FindWindow("svtestwindow"), w);  // class names ignore case

    // Stays set until the next SetUp, so windows created later in this test would be refused too.
    g_refuseCreate = true;
    EXPECT_EQ(CreateWindow(0, kClass, "t", kWsPopup, 0, 0, 64, 48, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindow(0, "NoSuchClass", "t", kWsPopup, 0, 0, 64, 48, nullptr, nullptr), nullptr);
    EXPECT_FALSE(RegisterWindowClass({kClass, 0, RecordingProc}));  // taken
    EXPECT_FALSE(UnregisterWindowClass(kClass));                    // a window of it exists
}

TEST_F(PlatWindowTest, KeysBecomeKeyMessagesWithTheDataWord)
{
    PushKey(SDL_SCANCODE_A, true);
    // The same press again with the repeat flag, which must come out as a second key-down with bit
    // 30 set.
    PushKey(SDL_SCANCODE_A, true, KMOD_NUM, true);
    PushKey(SDL_SCANCODE_A, false);
    Tap(SDL_SCANCODE_RCTRL);
    Tap(SDL_SCANCODE_KP_8);     // Num Lock on
    Tap(SDL_SCANCODE_KP_8, 0);  // Num Lock off
    PushKey(SDL_SCANCODE_RSHIFT, true);
    Drain(nullptr);
    const std::vector<Rec> keys = Only({kWmKeyDown, kWmKeyUp, kWmSysKeyDown, kWmSysKeyUp});
    // The low word is the repeat count, bits 16 to 23 the scan code, bit 24 the extended-key flag,
    // bit 30 "was already down" and bit 31 "released". So A, scan code 0x1E, gives 0x001E0001 when
    // pressed, 0x401E0001 when repeated and 0xC01E0001 when released. Right Ctrl reports the
    // generic code 0x11 and differs from the left key by bit 24 (0x011D). Keypad 8 keeps scan code
    // 0x48, but its key code changes from 0x68 to 0x26 without Num Lock.
    const std::vector<Rec> expected = {
        {kWmKeyDown, 'A', 0x001E0001},
        {kWmKeyDown, 'A', 0x401E0001},
        {kWmKeyUp, 'A', static_cast<LParam>(0xC01E0001u)},
        {kWmKeyDown, 0x11, 0x011D0001},
        {kWmKeyUp, 0x11, static_cast<LParam>(0xC11D0001u)},
        {kWmKeyDown, 0x68, 0x00480001},
        {kWmKeyUp, 0x68, static_cast<LParam>(0xC0480001u)},
        {kWmKeyDown, 0x26, 0x00480001},
        {kWmKeyUp, 0x26, static_cast<LParam>(0xC0480001u)},
        {kWmKeyDown, 0x10, 0x00360001},
    };
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].message, expected[i].message) << i;
        EXPECT_EQ(keys[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(keys[i].lParam, expected[i].lParam) << i;
    }
    // Key state: the side key and the generic key, as reported and as taken.
    EXPECT_LT(GetAsyncKeyState(kVkRShift), 0);
    // A negative result means the top bit is set, that is, the key is down. Right Shift was pushed
    // without a release, so it still counts as held, both by itself and as plain Shift.
    EXPECT_LT(GetAsyncKeyState(kVkShift), 0);
    EXPECT_EQ(GetAsyncKeyState(kVkLShift), 0);
    EXPECT_LT(GetKeyState(kVkShift), 0);
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
}

TEST_F(PlatWindowTest, AltMakesSystemKeysAndAltF4ClosesThroughTheDefaultProcedure)
{
    PushKey(SDL_SCANCODE_LALT, true);
    PushKey(SDL_SCANCODE_F4, true);
    PushKey(SDL_SCANCODE_F4, false);
    PushKey(SDL_SCANCODE_LALT, false);
    // F10 is a system key even without Alt, so its data word lacks bit 29.
    Tap(SDL_SCANCODE_F10);
    Drain(nullptr);
    const std::vector<Rec> keys = Only({kWmKeyDown, kWmKeyUp, kWmSysKeyDown, kWmSysKeyUp});
    // Bit 29 tells that Alt is held: F4 goes down with 0x203E0001 and up with 0xE03E0001, which is
    // bits 31, 30 and 29. Alt's own release has the bit clear again (0xC0380001), as Alt is no
    // longer down by then.
    const std::vector<Rec> expected = {
        {kWmSysKeyDown, 0x12, 0x20380001},
        {kWmSysKeyDown, 0x73, 0x203E0001},
        {kWmSysKeyUp, 0x73, static_cast<LParam>(0xE03E0001u)},
        {kWmSysKeyUp, 0x12, static_cast<LParam>(0xC0380001u)},
        {kWmSysKeyDown, 0x79, 0x00440001},
        {kWmSysKeyUp, 0x79, static_cast<LParam>(0xC0440001u)},
    };
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].message, expected[i].message) << i;
        EXPECT_EQ(keys[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(keys[i].lParam, expected[i].lParam) << i;
    }
    // Alt+F4 went on, as system command close, to a close message.
    const std::vector<Rec> close = Only({kWmSysCommand, kWmClose});
    ASSERT_EQ(close.size(), 2u);
    EXPECT_EQ(close[0].wParam, kScClose);
    EXPECT_EQ(close[1].message, kWmClose);
    EXPECT_TRUE(IsWindow(m_window));  // the procedure kept it
}

TEST_F(PlatWindowTest, ControlKeysAndTypedTextBecomeCharacterMessages)
{
    Tap(SDL_SCANCODE_BACKSPACE);
    Tap(SDL_SCANCODE_TAB);
    Tap(SDL_SCANCODE_RETURN);
    Tap(SDL_SCANCODE_KP_ENTER);
    Tap(SDL_SCANCODE_ESCAPE);
    // Ctrl with a letter gives the letter's place in the alphabet, so C becomes 3.
    PushKey(SDL_SCANCODE_LCTRL, true);
    Tap(SDL_SCANCODE_C);
    PushKey(SDL_SCANCODE_LCTRL, false);
    Tap(SDL_SCANCODE_UP);  // no character
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = Id();
    // The literal is split before the b because a hex escape takes every hex digit that follows,
    // and \xA6b would be read as one escape.
    SDL_strlcpy(text.text.text,
                "a\xC5\xBD\xE2\x82\xAC\xE6\x97\xA5\xC3\xA6"
                "b",
                sizeof(text.text.text));  // a Ž € 日 æ b
    ASSERT_EQ(SDL_PushEvent(&text), 1);
    Drain(nullptr);
    std::vector<WParam> chars;
    for (const Rec& r : Only({kWmChar}))
        chars.push_back(r.wParam);
    // Characters the code page lacks are dropped.
    const std::vector<WParam> expected = {8, 9, 13, 13, 27, 3, 'a', 0x8E, 0x80, 'b'};
    EXPECT_EQ(chars, expected);
    // A key's character comes right after the key.
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].message, kWmKeyDown);
    EXPECT_EQ(g_log[1].message, kWmChar);
    // The character carries the data word of the key press that caused it, here Backspace.
    EXPECT_EQ(g_log[1].lParam, g_log[0].lParam);
}

TEST_F(PlatWindowTest, AcceleratorsSendCommandsAndSwallowTheirKeys)
{
    AccelTable menu = LoadAccelerators(kAccelMenu);
    AccelTable race = LoadAccelerators(kAccelRace);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(LoadAccelerators(102), nullptr);

    // One key press with modifiers held around it, and the command it should give under one of the
    // tables. F3 and Alt+F4 are in both tables, Tab only in the menu's and Escape only in the
    // race's. Modifiers must match exactly: Tab and Shift+Tab are different commands, and Ctrl+Tab
    // is none. Right Alt serves as well as left.
    struct Case {
        AccelTable table;
        std::vector<SDL_Scancode> held;
        SDL_Scancode key;
        int command;  // 0: no match, the key goes through
    } cases[] = {
        {menu, {}, SDL_SCANCODE_TAB, 40006},
        {menu, {SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_TAB, 40007},
        {menu, {SDL_SCANCODE_LALT}, SDL_SCANCODE_Q, 40002},
        {menu, {}, SDL_SCANCODE_F3, 40005},
        {menu, {SDL_SCANCODE_RALT}, SDL_SCANCODE_F4, 40106},
        {menu, {}, SDL_SCANCODE_Q, 0},
        {menu, {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_TAB, 0},
        {menu, {}, SDL_SCANCODE_ESCAPE, 0},
        {race, {}, SDL_SCANCODE_ESCAPE, 40101},
        {race, {}, SDL_SCANCODE_F3, 40005},
        {race, {SDL_SCANCODE_LALT}, SDL_SCANCODE_F4, 40106},
        {race, {}, SDL_SCANCODE_TAB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.key) << " -> " << c.command);
        g_log.clear();
        // The modifiers go down before the key and up after it. The events' mod field says only
        // Num Lock, so the held state has to come from these key events themselves.
        for (SDL_Scancode h : c.held)
            PushKey(h, true);
        PushKey(c.key, true);
        PushKey(c.key, false);
        for (SDL_Scancode h : c.held)
            PushKey(h, false);
        Drain(c.table);
        KeyCode k;
        // Supplies the key code to count by, so that records of the held modifiers are passed over
        // below.
        ASSERT_TRUE(LookupKey(c.key, true, &k));
        int downs = 0, ups = 0;
        for (const Rec& r : g_log) {
            if (r.wParam != k.vk)
                continue;
            if (r.message == kWmKeyDown || r.message == kWmSysKeyDown)
                ++downs;
            if (r.message == kWmKeyUp || r.message == kWmSysKeyUp)
                ++ups;
        }
        const std::vector<Rec> commands = Only({kWmCommand});
        EXPECT_EQ(ups, 1);  // releases are never swallowed
        if (c.command) {
            ASSERT_EQ(commands.size(), 1u);
            // The high word 1 marks a command that came from an accelerator, and the low word is
            // its id: 40006 is 0x9C46, so wParam is 0x00019C46.
            EXPECT_EQ(commands[0].wParam, (WParam{1} << 16) | static_cast<WParam>(c.command));
            EXPECT_EQ(downs, 0);
            EXPECT_TRUE(Only({kWmChar}).empty());
        } else {
            EXPECT_TRUE(commands.empty());
            EXPECT_EQ(downs, 1);
        }
    }
}

TEST_F(PlatWindowTest, MouseMessagesCarryClientCoordinatesAndButtonFlags)
{
    // Coordinates are relative to the window's client area, as SDL reports them, and may lie
    // outside it.
    auto motion = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = Id();
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    };
    auto button = [&](Uint8 b, bool down, Uint8 clicks, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = Id();
        e.button.button = b;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    };
    motion(10, 20);
    button(SDL_BUTTON_LEFT, true, 1, 10, 20);
    // The button is still down here, so this move must carry kMkLButton.
    motion(-5, 300);  // outside, as with the mouse captured
    button(SDL_BUTTON_LEFT, false, 1, -5, 300);
    button(SDL_BUTTON_RIGHT, true, 1, 1, 2);
    button(SDL_BUTTON_RIGHT, false, 1, 1, 2);
    button(SDL_BUTTON_RIGHT, true, 2, 1, 2);  // second click: double click
    button(SDL_BUTTON_RIGHT, false, 2, 1, 2);
    PushKey(SDL_SCANCODE_LSHIFT, true);
    motion(3, 4);
    Drain(nullptr);
    const std::vector<Rec> mouse =
        Only({kWmMouseMove, kWmLButtonDown, kWmLButtonUp, kWmRButtonDown, kWmRButtonUp, kWmRButtonDblClk});
    // A button's flag is already set in its own down message and already clear in its up message.
    // The second right click gives kWmRButtonDblClk in place of kWmRButtonDown, not in addition to
    // it. The last move shows Shift, which was pressed just before.
    const std::vector<Rec> expected = {
        {kWmMouseMove, 0, MakeLParam(10, 20)},
        {kWmLButtonDown, kMkLButton, MakeLParam(10, 20)},
        {kWmMouseMove, kMkLButton, MakeLParam(-5, 300)},
        {kWmLButtonUp, 0, MakeLParam(-5, 300)},
        {kWmRButtonDown, kMkRButton, MakeLParam(1, 2)},
        {kWmRButtonUp, 0, MakeLParam(1, 2)},
        {kWmRButtonDblClk, kMkRButton, MakeLParam(1, 2)},
        {kWmRButtonUp, 0, MakeLParam(1, 2)},
        {kWmMouseMove, kMkShift, MakeLParam(3, 4)},
    };
    ASSERT_EQ(mouse.size(), expected.size());
    for (size_t i = 0; i < mouse.size(); ++i) {
        EXPECT_EQ(mouse[i].message, expected[i].message) << i;
        EXPECT_EQ(mouse[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(mouse[i].lParam, expected[i].lParam) << i;
    }
    // Each coordinate takes 16 signed bits: -5 is stored as 0xFFFB and must come back with its
    // sign, not as 65531.
    EXPECT_EQ(XFromLParam(mouse[2].lParam), -5);
    EXPECT_EQ(YFromLParam(mouse[2].lParam), 300);
}

TEST_F(PlatWindowTest, ActivationFollowsTheFocusAndRegainingItPostsInputLost)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowMessage m;
    // The peek is what takes in the pushed SDL event. The activation messages go straight to the
    // procedure meanwhile, so they are in g_log although the peek finds nothing.
    EXPECT_FALSE(PeekWindowMessage(&m, nullptr, kPmNoRemove));  // sent at once, nothing queued
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].message, kWmActivate);
    EXPECT_EQ(g_log[0].wParam, kWaInactive);
    EXPECT_EQ(g_log[1].message, kWmKillFocus);
    EXPECT_EQ(GetActiveWindow(), nullptr);

    g_log.clear();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // already active: nothing more
    // kWmInputLost is posted, not sent, so it comes out of the queue. It isn't dispatched here,
    // which is why g_log holds just the two sent messages.
    ASSERT_TRUE(PeekWindowMessage(&m, nullptr, kPmRemove));
    EXPECT_EQ(m.message, kWmInputLost);
    EXPECT_EQ(m.window, m_window);
    EXPECT_FALSE(PeekWindowMessage(&m, nullptr, kPmRemove));
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].message, kWmActivate);
    // Only the low word is the activation state; the high word tells whether the window is
    // minimised.
    EXPECT_EQ(LowWord(g_log[0].wParam), kWaActive);
    EXPECT_EQ(g_log[1].message, kWmSetFocus);
    EXPECT_EQ(GetActiveWindow(), m_window);
}

TEST_F(PlatWindowTest, MinimiseDeactivatesAndAnActivationRequestRestores)
{
    ShowWindow(m_window, kSwMinimize);
    EXPECT_TRUE(IsIconic(m_window));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    const std::vector<Rec> first = Only({kWmSize, kWmActivate});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].wParam, kSizeMinimized);
    // Inactive in the low word and 1 in the high word, as the window is already minimised when it
    // loses activation.
    EXPECT_EQ(first[1].wParam, kWaInactive | (1u << 16));

    g_log.clear();
    // Finds the window by its class name and reports false when there is none. The effect is
    // checked only after the pump has run.
    EXPECT_TRUE(RequestActivation(kClass));
    EXPECT_FALSE(RequestActivation("SvNoSuchClass"));
    Drain(nullptr);
    EXPECT_FALSE(IsIconic(m_window));
    EXPECT_EQ(GetActiveWindow(), m_window);
    const std::vector<Rec> second = Only({kWmSize, kWmActivate});
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].wParam, kSizeRestored);
    // The size from creation in SetUp is back after the restore.
    EXPECT_EQ(second[0].lParam, MakeLParam(320, 200));
    EXPECT_EQ(second[1].wParam, kWaActive);
}

TEST_F(PlatWindowTest, CloseMoveAndSizeReachTheWindowProcedure)
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);  // the close again, as SDL reports the last window closing
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 100, 50);
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 100, 50);  // no change, no message
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    Drain(nullptr);
    const std::vector<Rec> got = Only({kWmSysCommand, kWmClose, kWmMove, kWmSize});
    // The close event and SDL_QUIT together give one system command and one close, and the
    // repeated move gives nothing.
    const std::vector<Rec> expected = {
        {kWmSysCommand, kScClose, 0},
        {kWmClose, 0, 0},
        {kWmMove, 0, MakeLParam(100, 50)},
        {kWmSize, kSizeRestored, MakeLParam(640, 480)},
    };
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, expected[i].message) << i;
        EXPECT_EQ(got[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(got[i].lParam, expected[i].lParam) << i;
    }

    // Placing the window reports the new client origin and size at once.
    g_log.clear();
    ASSERT_TRUE(SetWindowPos(m_window, kHwndTopmost, 30, 40, 200, 100, 0));
    const std::vector<Rec> placed = Only({kWmMove, kWmSize});
    ASSERT_EQ(placed.size(), 2u);
    // The size is reported before the position. The client area takes the full 200 x 100 at (30,
    // 40) although the window has kWsCaption, which fits the caption height of 0 that
    // GetSystemMetrics gives.
    EXPECT_EQ(placed[0].lParam, MakeLParam(200, 100));
    EXPECT_EQ(placed[1].lParam, MakeLParam(30, 40));
    PlatRect r;
    ASSERT_TRUE(GetClientRect(m_window, &r));
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
    PlatPoint p{5, 6};
    ASSERT_TRUE(ClientToScreen(m_window, &p));
    // Client origin plus point: 30 + 5 = 35, and 40 + 6 = 46 for y.
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 46);
}

TEST_F(PlatWindowTest, PostedMessagesComeOutInOrderAndQuitComesLast)
{
    // Requested first, yet handed out only once the posted messages are gone.
    PostQuitMessage(3);
    EXPECT_TRUE(PostWindowMessage(m_window, kWmUser + 5, 7, 8));
    EXPECT_TRUE(PostWindowMessage(m_window, kWmInputLost, 0, 0));
    WindowMessage m;
    ASSERT_EQ(GetWindowMessage(&m, nullptr), 1);
    EXPECT_EQ(m.message, kWmUser + 5);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 8);
    ASSERT_EQ(GetWindowMessage(&m, nullptr), 1);
    EXPECT_EQ(m.message, kWmInputLost);
    // Looks without removing, so the quit message is still there for the Get below.
    ASSERT_TRUE(PeekWindowMessage(&m, nullptr, kPmNoRemove));
    EXPECT_EQ(m.message, kWmQuit);
    // Zero is the signal to leave a message loop, and wParam holds the exit code given to
    // PostQuitMessage. The quit is delivered once, so the peek after it finds nothing.
    ASSERT_EQ(GetWindowMessage(&m, nullptr), 0);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekWindowMessage(&m, nullptr, kPmRemove));

    // Messages for a window that is gone are dropped.
    EXPECT_TRUE(PostWindowMessage(m_window, kWmUser + 6, 0, 0));
    // The message posted just before is still queued when its window goes, and must not come out
    // afterwards. Posting to the dead handle then fails outright.
    EXPECT_TRUE(DestroyWindow(m_window));
    EXPECT_FALSE(IsWindow(m_window));
    EXPECT_FALSE(PeekWindowMessage(&m, nullptr, kPmRemove));
    EXPECT_FALSE(PostWindowMessage(m_window, kWmUser + 6, 0, 0));
    const std::vector<Rec> destroy = Only({kWmDestroy, kWmNcDestroy});
    EXPECT_EQ(destroy.size(), 2u);
}

TEST_F(PlatWindowTest, UserDataCursorAndOtherSdlEvents)
{
    EXPECT_GT(GetSystemMetrics(kSmCxScreen), 0);
    EXPECT_EQ(GetSystemMetrics(kSmCyCaption), 0);
    EXPECT_GE(GetDesktopBitsPerPixel(), 15);
    // Returns the value it replaces, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtr(m_window, kGwlpUserData, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(m_window, kGwlpUserData), 1234);
    // The result is the new display count, not the visibility: it starts at 0, hiding takes it to
    // -1 and showing brings it back.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(true), 0);
    ASSERT_TRUE(SetCursorPos(400, 300));
    PlatPoint p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, 300);
    // Returns the previous holder of the capture, and there was none.
    EXPECT_EQ(SetCapture(m_window), nullptr);
    EXPECT_EQ(GetCapture(), m_window);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);

    // Static so that the listener can count without capturing anything, which lets the lambda
    // become a plain function pointer. It is set to zero again below because a static keeps its
    // value if the test is repeated in one process.
    static int seen = 0;
    seen = 0;
    const SdlEventListener listener = [](const SDL_Event& e, void*) {
        if (e.type == SDL_USEREVENT)
            ++seen;
    };
    AddSdlEventListener(listener, nullptr);
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    Drain(nullptr);
    // Takes the same function and user pointer as the registration. The identical event pushed
    // afterwards must not be counted, so the total stays 1.
    RemoveSdlEventListener(listener, nullptr);
    SDL_PushEvent(&e);
    Drain(nullptr);
    EXPECT_EQ(seen, 1);
}

}  // namespace
