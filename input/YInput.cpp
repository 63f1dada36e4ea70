// The input manager: start and shutdown of the back ends, enabling, and the
// mouse (buffered records and window messages).
#include "input/YInput.h"

#include <algorithm>
#include <cstdint>

#include "core/YClass.h"
#include "core/YEventQueue.h"
#include "input/YInputHost.h"
#include "input/YInputKeys.h"
#include "platform/PlatWindow.h"

namespace {

// Both results mean the mouse has to be acquired again; another failure just ends the read without
// a notice.
bool IsLost(plat::InputResult r) { return r == plat::kDiErrInputLost || r == plat::kDiErrNotAcquired; }

/// Takes the next buffered mouse record: false once the buffer is empty or
/// the read fails (`lost` set when the device was lost).
bool NextMouseRecord(plat::MouseDevice& mouse, plat::MouseRecord* rec, bool* lost)
{
    uint32_t n = 0;
    const plat::InputResult r = mouse.GetDeviceData(rec, &n);
    // lost is written only on failure, so callers must set it to false beforehand.
    if (plat::InputFailed(r)) {
        *lost = IsLost(r);
        return false;
    }
    return n != 0;
}

/// (i32)(sum × speed), truncated toward zero and kept inside 32 bits.
int32_t ScaleMotion(int64_t sum, float speed)
{
    // A double holds every 32-bit value exactly, so the limits below are compared without
    // rounding. At speed 0.5 a sum of 7 gives 3 and -7 gives -3.
    const double v = static_cast<double>(sum) * speed;
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace

YInput::YInput(YInputHost* h) : host(h) { InitPtrArray(devices); }

// Objects go before what they came from: controllers and mouse, then the service object, then the
// library holding their code. The mouse speed is not saved here, unlike in Shutdown.
YInput::~YInput()
{
    ForgetDevices();
    m_mouse.reset();
    m_system.reset();
    plat::FreeInputLibrary(m_library);
    m_library = nullptr;
}

int YInput::Start(int backend)
{
    mouseSpeed = 1.0f;
    type = backend;
    // Clears an earlier start, including one that failed halfway, so back ends can be tried one
    // after another.
    Shutdown();
    // Input stays disabled on this path, as only CreateDevices enables it; the caller must do so
    // to capture the mouse.
    if (backend == kBackendNone)
        return 1;
    if (!LoadDirectInput())
        return 0;
    return CreateDevices(1) ? 1 : 0;
}

int YInput::LoadDirectInput()
{
    // A loaded library is kept whatever the type, so it has to be freed before changing back end,
    // as Start does through Shutdown.
    if (m_library)
        return 1;
    if (type != kBackendModern && type != kBackendLegacy)
        return 0;
    m_library = plat::LoadInputLibrary(type == kBackendModern ? plat::InputApi::Version8 : plat::InputApi::Legacy);
    return m_library ? 1 : 0;
}

int YInput::CreateDevices(int withMouse)
{
    // Forgets the old window position, so the first move message afterwards yields no jump.
    lastMouseX = lastMouseY = kNoPosition;
    plat::InputResult r = plat::kDiOk;
    if (type == kBackendModern) {
        m_system = plat::InputSystem::Create(m_library, 0x0800, &r);
    } else if (host->IsNT()) {
        // On NT the older back end asks for 0x0300 alone; elsewhere it tries 0x0800 first and
        // falls back to 0x0300.
        m_system = plat::InputSystem::Create(m_library, 0x0300, &r);
    } else {
        m_system = plat::InputSystem::Create(m_library, 0x0800, &r);
        if (!m_system)
            m_system = plat::InputSystem::Create(m_library, 0x0300, &r);
    }
    if (!m_system)
        return 0;
    if (!withMouse)
        return 1;
    m_mouse = m_system->CreateSysMouse(&r);
    // Format, cooperative level and buffer size are set while the mouse is unacquired, since
    // DirectInput refuses to change them afterwards. Foreground access is lost when the window
    // goes to the background, which the reads then report.
    if (!m_mouse || plat::InputFailed(m_mouse->SetDataFormat()) ||
        plat::InputFailed(
            m_mouse->SetCooperativeLevel(host->InputWindow(), plat::kDisclExclusive | plat::kDisclForeground)) ||
        plat::InputFailed(m_mouse->SetBufferSize(kMouseBufferSize)))
        return 0;
    // Acquires the mouse only if the flag was 0, as it is after Shutdown.
    SetEnabled(1);
    return 1;
}

void YInput::Shutdown()
{
    ForgetDevices();
    if (yc)
        Write(yc->config, inputkeys::kMouseSpeed, mouseSpeed);
    // Must precede the reset of the mouse, because ApplyEnabled can unacquire only a mouse that
    // still exists.
    SetEnabled(0);
    m_mouse.reset();
    m_system.reset();
    plat::FreeInputLibrary(m_library);
    m_library = nullptr;
}

void YInput::SetEnabled(int value)
{
    // An unchanged flag does nothing, so taking the mouse again after a loss needs a direct call
    // to ApplyEnabled.
    if (value == enabled)
        return;
    enabled = value;
    ApplyEnabled();
}

void YInput::ApplyEnabled()
{
    if (type == kBackendModern || type == kBackendLegacy) {
        if (!m_mouse)
            return;
        if (enabled)
            m_mouse->Acquire();
        else
            m_mouse->Unacquire();
    } else if (type == kBackendNone) {
        if (enabled) {
            if (host->InputWindow())
                plat::SetCapture(host->InputWindow());
        } else {
            plat::ReleaseCapture();
        }
    }
}

void YInput::PostLost()
{
    // Posted rather than handled here, so the window procedure deals with the loss after the
    // current read is over.
    if (host->InputWindow())
        plat::PostWindowMessage(host->InputWindow(), plat::kWmInputLost, 0, 0);
}

void YInput::NoteMouseActivity(bool userInput)
{
    host->OnPointerActivity();
    if (userInput)
        host->OnUserInput();
}

void YInput::PollMouse()
{
    if (!enabled || type == kBackendNone || !m_mouse)
        return;
    // Motion is summed before scaling to lose less to truncation: at speed 0.5, three records of 1
    // give 1, but scaled singly they would give 0.
    int64_t dx = 0, dy = 0;
    bool lost = false;
    for (;;) {
        plat::MouseRecord rec;
        if (!NextMouseRecord(*m_mouse, &rec, &lost))
            break;
        switch (rec.offset) {
        case plat::kMouseOffsetX:
            // The record holds a signed step in an unsigned field; without the cast, -1 would add
            // 4294967295.
            dx += static_cast<int32_t>(rec.data);
            break;
        case plat::kMouseOffsetY:
            dy += static_cast<int32_t>(rec.data);
            break;
        case plat::kMouseOffsetButton0:
        case plat::kMouseOffsetButton0 + 1:
            // The 0x80 bit is set on a press and clear on a release; here both count as user
            // input.
            host->Events()->Post(rec.offset == plat::kMouseOffsetButton0 ? kEventLeftButton : kEventRightButton,
                                 rec.data & 0x80, 0);
            NoteMouseActivity(true);
            break;
        default:
            break;  // the wheel, buttons 2 and 3
        }
    }
    // Motion read before the loss is still posted below.
    if (lost)
        PostLost();
    if (dx || dy) {
        host->Events()->Post(kEventPointerMove, static_cast<uint32_t>(ScaleMotion(dx, mouseSpeed)),
                             static_cast<uint32_t>(ScaleMotion(dy, mouseSpeed)));
        NoteMouseActivity(true);
    }
}

void YInput::OnMouseMessage(uint32_t message, uintptr_t, intptr_t lParam)
{
    // The buffered mouse already reports the same actions, so handling the messages too would
    // double them.
    if (enabled && m_mouse)
        return;
    if (message == plat::kWmMouseMove) {
        const int32_t x = plat::XFromLParam(lParam);
        const int32_t y = plat::YFromLParam(lParam);
        // Without a previous position the delta is 0, though the event is still posted. From 100
        // to 103 at speed 1.5 the delta is 4.
        const int32_t dx = lastMouseX == kNoPosition ? 0 : ScaleMotion(x - lastMouseX, mouseSpeed);
        const int32_t dy = lastMouseY == kNoPosition ? 0 : ScaleMotion(y - lastMouseY, mouseSpeed);
        // Kept unscaled, so truncation errors do not build up in the position.
        lastMouseX = x;
        lastMouseY = y;
        host->Events()->Post(kEventPointerMove, static_cast<uint32_t>(dx), static_cast<uint32_t>(dy));
        NoteMouseActivity(true);
        return;
    }
    // Left and right button messages; the middle button and the wheel post nothing.
    struct ButtonMessage {
        uint32_t message;
        uint32_t event;
        uint32_t down;   ///< first event value
        bool userInput;  ///< a press or double click, not a release
    };
    // Windows sends a double click in place of the second press, so that press posts only the
    // double-click event.
    static constexpr ButtonMessage kButtons[] = {
        {plat::kWmLButtonDown, kEventLeftButton, 1, true},
        {plat::kWmLButtonUp, kEventLeftButton, 0, false},
        {plat::kWmRButtonDown, kEventRightButton, 1, true},
        {plat::kWmRButtonUp, kEventRightButton, 0, false},
        {plat::kWmLButtonDblClk, kEventLeftDoubleClick, 0, true},
        {plat::kWmRButtonDblClk, kEventRightDoubleClick, 0, true},
    };
    for (const ButtonMessage& b : kButtons) {
        if (b.message == message) {
            host->Events()->Post(b.event, b.down, 0);
            NoteMouseActivity(b.userInput);
            return;
        }
    }
}

void YInput::FlushMouse()
{
    // Only motion leaves the queue; button events already posted stay.
    host->Events()->RemoveById(kEventPointerMove);
    if (!m_mouse)
        return;
    bool lost = false;
    for (;;) {
        plat::MouseRecord rec;
        if (!NextMouseRecord(*m_mouse, &rec, &lost))
            break;
        // Discarded records, buttons included, post no event but still count as user activity.
        host->OnUserInput();
    }
    if (lost)
        PostLost();
}

void YInput::SetForceParams(const YForceParams& params)
{
    forceParams = params;
    // Limits the stored copy, leaving the caller's values alone: a delay of 0.01 becomes 0.05.
    forceParams.Clamp();
}
