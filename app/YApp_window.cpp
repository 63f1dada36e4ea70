// The main window's class, its window procedure and the message pump.
#include "app/YApp.h"

#include "core/YClass.h"
#include "platform/PlatKeys.h"
#include "platform/PlatProcess.h"
#include "platform/PlatTime.h"
#include "render/YRend.h"
#include "state/YAppKeys.h"
#include "state/YAppState.h"

namespace {
const char kClassName[] = "Scrapvolt";
}

// Answers 0 when the window system does not start or the class is refused. The window system has
// to be up before the class calls below.
int YApp::RegisterWindowClass(void* inst)
{
    instance = inst;
    if (!plat::InitWindowSystem())
        return 0;
    plat::WindowClassDesc desc;
    desc.name = kClassName;
    desc.style = plat::kCsDblClks;
    // A static function is needed because the class holds a plain function pointer; the object is
    // found again through the window's user data.
    desc.proc = &YApp::StaticWindowProc;
    // An earlier application object of this process may have left the class.
    plat::UnregisterWindowClass(kClassName);
    return plat::RegisterWindowClass(desc) ? 1 : 0;
}

// Ties a window to its application object. The creation message brings the pointer as the creation
// parameter and it is stored in the window's user data; later messages read it back from there. A
// message that finds no pointer is answered 0 without reaching WindowProc.
plat::LResult YApp::StaticWindowProc(plat::WindowHandle w, uint32_t msg, plat::WParam wp, plat::LParam lp)
{
    if (msg == plat::kWmNcCreate) {
        const auto* cp = reinterpret_cast<const plat::CreateParams*>(lp);
        YApp* app = cp ? static_cast<YApp*>(cp->createParam) : nullptr;
        plat::SetWindowLongPtr(w, plat::kGwlpUserData, reinterpret_cast<intptr_t>(app));
        return app ? app->WindowProc(w, msg, wp, lp) : plat::DefWindowProc(w, msg, wp, lp);
    }
    YApp* app = reinterpret_cast<YApp*>(plat::GetWindowLongPtr(w, plat::kGwlpUserData));
    if (!app)
        return 0;
    return app->WindowProc(w, msg, wp, lp);
}

// A case that returns has the last word on its message; a case that breaks goes on to the default
// procedure at the end. Choosing between the two is therefore part of each case's behaviour.
plat::LResult YApp::WindowProc(plat::WindowHandle w, uint32_t msg, plat::WParam wp, plat::LParam lp)
{
    const bool fullScreen = control.windowed == 0;
    switch (msg) {
    case plat::kWmClose:
        // The close is only posted as an event, and the 1 keeps the default procedure from
        // destroying the window on the spot. closeAsked lets PumpMessages return even while the
        // window is inactive, so the event gets read.
        events.Post(kEventQuit);
        closeAsked = 1;
        return 1;
    case plat::kWmEraseBackground:
        // Returning here skips the default painting of the background.
        return 0;
    case plat::kWmSetCursor:
        // In full screen the 1 stops the default procedure from setting a cursor shape; in a
        // window the default shape stays.
        if (fullScreen)
            return 1;
        break;
    case plat::kWmSysCommand: {
        uint32_t cmd = static_cast<uint32_t>(wp);
        // Sizing, moving, maximizing and power saving are refused in full screen only. The test
        // below refuses the key menu and the screen saver in both modes.
        if (fullScreen && (cmd == plat::kScSize || cmd == plat::kScMove || cmd == plat::kScMaximize ||
                           cmd == plat::kScScreenSave || cmd == plat::kScMonitorPower))
            return 1;
        uint32_t low = plat::LowWord(wp);
        if (low == plat::kScKeyMenu || low == plat::kScScreenSave)
            return 0;
        break;
    }
    case plat::kWmMove:
        if (!fullScreen) {
            RecordWindowRects(w);
            events.Post(kEventWindowMoved);
            return 0;
        }
        break;
    case plat::kWmSize:
        return 1;
    case plat::kWmActivate: {
        // The low word is 0 on deactivation and nonzero on activation by click or otherwise; the
        // high word carries the minimized state and must not be mixed in.
        int nowActive = plat::LowWord(wp) != 0;
        if (!nowActive && holdActive)
            return 0;  // a replayed script keeps the window active
        active = nowActive;
        if (currentState)
            currentState->pointer.SetActive(nowActive);
        if (nowActive) {
            plat::SetPriorityClass(Read(yc->config, appkeys::kHighPriority) ? plat::kPriorityHigh
                                                                            : plat::kPriorityNormal);
            if (musicAllowed)
                events.PostDelayed(3008, 1500);
            // Being activated counts as input.
            lastInputTime = clock;
            if (currentRenderer)
                currentRenderer->ResetStateCache();
        } else {
            plat::SetPriorityClass(plat::kPriorityIdle);
            sound.SetGroupVolume(1, 0.0f);
            sound.SetGroupVolume(3, 0.0f);
            music.UpdateVolume();
        }
        // A topmost window would go on covering the one the user switched to, so it drops to the
        // bottom while inactive. The flags keep size and position, so the zeros are ignored.
        if (topmost)
            plat::SetWindowPos(w, nowActive ? plat::kHwndTopmost : plat::kHwndBottom, 0, 0, 0, 0,
                               plat::kSwpNoSize | plat::kSwpNoMove | plat::kSwpShowWindow);
        break;
    }
    case plat::kWmKeyDown:
        OnUserInput();
        // The key table is updated before posting, so the modifiers sent with the event are read
        // after this key has been counted.
        control.keys.OnKeyDown(static_cast<uint32_t>(wp), lp);
        // Return and Escape post their own events in place of the key-down event, while the
        // release below is posted for every key. Readers can therefore see a key-up for these two
        // without a key-down before it.
        if (wp == plat::kVkReturn)
            events.Post(kEventEnter);
        else if (wp == plat::kVkEscape)
            events.Post(kEventEscape);
        else
            events.Post(kEventKeyDown, static_cast<uint32_t>(wp), static_cast<uint32_t>(control.keys.modifiers));
        break;
    case plat::kWmKeyUp:
        OnUserInput();
        control.keys.OnKeyUp(static_cast<uint32_t>(wp), lp);
        events.Post(kEventKeyUp, static_cast<uint32_t>(wp), static_cast<uint32_t>(control.keys.modifiers));
        break;
    case plat::kWmChar:
        OnUserInput();
        events.Post(kEventChar, static_cast<uint32_t>(wp), static_cast<uint32_t>(control.keys.modifiers));
        break;
    case plat::kWmSysKeyDown:
        // System keys change the key table but post no event. Tab and Alt stop here, so the
        // default procedure does not act on them; others go on to it, which is how Alt+F4 still
        // becomes a close.
        control.keys.OnKeyDown(static_cast<uint32_t>(wp), lp);
        if (wp == plat::kVkTab || wp == plat::kVkMenu)
            return 1;
        break;
    case plat::kWmSysKeyUp:
        control.keys.OnKeyUp(static_cast<uint32_t>(wp), lp);
        if (wp == plat::kVkTab || wp == plat::kVkMenu)
            return 1;
        break;
    case plat::kWmCommand:
        // A command the state handles ends here; otherwise the default procedure gets it.
        if (currentState && currentState->HandleCommand(static_cast<int>(plat::LowWord(wp))))
            return 0;
        break;
    case plat::kWmMouseMove:
        input.OnMouseMessage(msg, wp, lp);
        if (currentState)
            currentState->pointer.TrackSystemCursor();
        break;
    case plat::kWmLButtonDown:
    case plat::kWmLButtonUp:
    case plat::kWmLButtonDblClk:
    case plat::kWmRButtonDown:
    case plat::kWmRButtonUp:
    case plat::kWmRButtonDblClk:
        input.OnMouseMessage(msg, wp, lp);
        break;
    case plat::kWmEnterMenuLoop:
    case plat::kWmEnterSizeMove:
        input.SetEnabled(0);
        break;
    case plat::kWmInputLost: {
        plat::PlatPoint p;
        const int32_t* r = control.clientRect;
        // The right and bottom edges are outside the area. Subtracting the corner turns screen
        // into client positions: with the corner at (100, 50), a cursor at (130, 90) sets the
        // pointer to (30, 40).
        if (currentState && plat::GetCursorPos(&p) && p.x >= r[0] && p.x < r[2] && p.y >= r[1] && p.y < r[3])
            currentState->pointer.SetPos(static_cast<float>(p.x - r[0]), static_cast<float>(p.y - r[1]), 1);
        input.ApplyEnabled();
        // A replayed script is the user at the window: the keys it holds
        // stay down while another window had the focus.
        if (!holdActive)
            control.keys.Clear();
        break;
    }
    default:
        break;
    }
    return plat::DefWindowProc(w, msg, wp, lp);
}

void YApp::SetFakeClockStep(uint32_t ms)
{
    // A step above 0 moves the clock by that many milliseconds on each PumpMessages call; 0 ends
    // the stepping.
    fakeClockStepMs = ms;
    // On the fake clock the sound is mixed into memory, a pass's worth at a
    // time, so voices end at the same step of every run.
    if (ms) {
        // The options are read, changed in one field and set again, so the other device options
        // keep their values.
        plat::SoundDeviceOptions o = sound.DeviceOptions();
        o.openOutput = false;
        sound.SetDeviceOptions(o);
    }
}

// Answers 1 when the caller may go on with a pass and 0 once the run has ended. inactiveMs
// receives the time spent waiting inside this call, and 0 when there was no wait.
int YApp::PumpMessages(int* inactiveMs)
{
    *inactiveMs = 0;
    if (quitting)
        return 0;
    // The fake clock moves once per call, outside the loop, so further turns of the loop do not
    // add time. Clock and sound advance by the same amount to stay in step.
    if (fakeClockStepMs) {
        plat::AdvanceFakeClock(fakeClockStepMs);
        sound.AdvanceMemoryOutput(fakeClockStepMs);
    }
    for (;;) {
        plat::WindowMessage m;
        // The queue is emptied before the active flag is tested, because dispatching a message may
        // be what changes it.
        while (plat::PeekWindowMessage(&m, nullptr, plat::kPmRemove)) {
            if (m.message == plat::kWmQuit) {
                // The run ends: every later pump answers 0 too, so no
                // state goes on and the top loop stops.
                exitCode = static_cast<int32_t>(m.wParam);
                quitting = 1;
                return 0;
            }
            if (accelerators && window) {
                // A message the accelerator table takes is not dispatched as well, so one key
                // press does not act twice.
                if (!plat::TranslateAccelerator(window, accelerators, m)) {
                    plat::TranslateWindowMessage(m);
                    plat::DispatchWindowMessage(m);
                }
            } else {
                plat::TranslateWindowMessage(m);
                plat::DispatchWindowMessage(m);
            }
        }
        // While inactive the pump waits, but a close is handled at once.
        if (active || closeAsked) {
            closeAsked = 0;
            return 1;
        }
        if (holdActive && window) {
            // A replayed script is the user: the window takes its
            // activation back (not the display's focus, which another
            // scripted window may hold).
            plat::ActivateWithoutRaising(window);
            continue;
        }
        // The wait is measured rather than counted as 20, since a sleep can last longer than
        // asked.
        uint32_t before = plat::TimeMs();
        plat::SleepMs(20);
        *inactiveMs += static_cast<int>(plat::TimeMs() - before);
        if (active)
            return 1;
    }
}
