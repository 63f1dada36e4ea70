// The input library, the device service object with its controller
// enumeration, the system mouse and synthetic input.

#include "platform/PlatInput.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/PlatInputLocal.h"
#include "platform/PlatKeys.h"
#include "platform/PlatTime.h"

namespace plat {

// --- Controller services ---------------------------------------------------

bool AcquireControllerService(ControllerServiceRef* ref)
{
    *ref = ControllerServiceRef();
    // Foreground rules are ours (acquisition); SDL must not drop controller
    // input while the window lacks the keyboard focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The joystick service is the only one that must start. On failure the reference keeps its
    // default state, so the caller has nothing to release.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    ref->joystick = true;
    // The game-controller service only tells pads from other controllers.
    ref->gameController = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Haptic may fail without failing the call; the flag records whether this reference owes SDL a
    // matching quit.
    ref->haptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    // States are read by polling; no controller events pile up in the queue.
    SDL_JoystickEventState(SDL_IGNORE);
    if (ref->gameController)
        SDL_GameControllerEventState(SDL_IGNORE);
    return true;
}

// SDL counts the starts of each subsystem, so one quit is made per recorded success, in reverse
// order. Resetting the reference afterwards keeps a second release from giving back a count that
// another library holds.
void ReleaseControllerService(ControllerServiceRef* ref)
{
    if (ref->haptic)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (ref->gameController)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (ref->joystick)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    *ref = ControllerServiceRef();
}

// The caller owns the returned object and gives it back through FreeInputLibrary, which also drops
// the service references.
InputLibrary* LoadInputLibrary(InputApi api)
{
    auto* lib = new InputLibrary;
    lib->api = api;
    if (!AcquireControllerService(&lib->service)) {
        delete lib;
        return nullptr;
    }
    return lib;
}

void FreeInputLibrary(InputLibrary* library)
{
    if (!library)
        return;
    ReleaseControllerService(&library->service);
    delete library;
}

bool InstanceGuid::operator==(const InstanceGuid& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }

// --- Identity and kinds -------------------------------------------------------

namespace {

// Takes the running hash as h, so calls can be chained: hashing the GUID and then the path gives
// the same value as hashing both as one block.
uint64_t Fnv1a(uint64_t h, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

// Shifts rather than copies, so the byte order is the same on every host: 0x0102 gives out[0] = 2,
// out[1] = 1 and zeros after that.
void PutLe64(uint8_t* out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

InstanceGuid IdentityOfDevice(int deviceIndex)
{
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
    // Two hashes of (GUID, where it is plugged in) with different bases.
    uint64_t a = Fnv1a(0xCBF29CE484222325ull, guid.data, sizeof guid.data);
    // The second base is the first with its 32-bit halves swapped. The two 64-bit hashes over the
    // same input together fill the 16 identity bytes.
    uint64_t b = Fnv1a(0x84222325CBF29CE4ull, guid.data, sizeof guid.data);
    const char* path = SDL_JoystickPathForIndex(deviceIndex);
    if (path && *path) {
        a = Fnv1a(a, path, std::strlen(path));
        b = Fnv1a(b, path, std::strlen(path));
    } else {
        // Without a path, the instance id tells equal models apart. It goes in as a '#' and four
        // bytes, low byte first, so id 258 hashes as '#', 2, 1, 0, 0. SDL gives a new instance id
        // on each connection, so this identity does not survive replugging.
        uint8_t id[5] = {'#'};
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        for (int i = 0; i < 4; ++i)
            id[1 + i] = static_cast<uint8_t>(static_cast<uint32_t>(instance) >> (8 * i));
        a = Fnv1a(a, id, sizeof id);
        b = Fnv1a(b, id, sizeof id);
    }
    InstanceGuid out;
    PutLe64(out.bytes, a);
    PutLe64(out.bytes + 8, b);
    return out;
}

// The same controller gets a different word in each generation. A wheel is 0x16 for Version8 and
// (6 << 8) | 4 = 0x0604 for Legacy; a pad is 0x15 or 0x0404. Types not listed in the switch, such
// as flight sticks and unknown devices, count as plain joysticks.
uint32_t DevTypeOfDevice(int deviceIndex, InputApi api)
{
    enum { kJoystick, kPad, kWheel } kind = kJoystick;
    switch (SDL_JoystickGetDeviceType(deviceIndex)) {
    case SDL_JOYSTICK_TYPE_WHEEL:
        kind = kWheel;
        break;
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
    case SDL_JOYSTICK_TYPE_ARCADE_PAD:
        kind = kPad;
        break;
    default:
        break;
    }
    if (api == InputApi::Version8)
        return kind == kWheel ? kDevType8Driving : kind == kPad ? kDevType8Gamepad : kDevType8Joystick;
    const uint32_t sub = kind == kWheel ? kDevSubTypeWheel : kind == kPad ? kDevSubTypeGamepad : kDevSubTypeTraditional;
    return (sub << 8) | kDevTypeLegacyJoystick;
}

void FillInstance(int deviceIndex, InputApi api, JoystickInstance* out)
{
    *out = JoystickInstance();
    out->guid = IdentityOfDevice(deviceIndex);
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
    std::memcpy(out->productGuid, guid.data, sizeof out->productGuid);
    out->devType = DevTypeOfDevice(deviceIndex, api);
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    // Callers can rely on a name that is not empty. SDL offers one name here, so it serves as both
    // instance and product name, cut to 259 bytes plus the terminator if longer.
    if (!name || !*name)
        name = "Controller";
    SDL_strlcpy(out->name, name, sizeof out->name);
    SDL_strlcpy(out->productName, name, sizeof out->productName);
}

// --- Service object ----------------------------------------------------------

std::unique_ptr<InputSystem> InputSystem::Create(InputLibrary* library, uint32_t version, InputResult* result)
{
    // Too low and too high versions get different errors. For Version8, 0x0700 is kDiErrOldVersion
    // and 0x0900 is kDiErrInvalidParam; Legacy takes 0x0300 to 0x0800 inclusive.
    InputResult r = kDiOk;
    if (!library)
        r = kDiErrNotInitialized;
    else if (library->api == InputApi::Version8 && version != 0x0800)
        r = version < 0x0800 ? kDiErrOldVersion : kDiErrInvalidParam;
    else if (library->api == InputApi::Legacy && (version < 0x0300 || version > 0x0800))
        r = version < 0x0300 ? kDiErrOldVersion : kDiErrInvalidParam;
    if (result)
        *result = r;
    if (InputFailed(r))
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it. The object keeps the
    // interface generation but no pointer to the library.
    return std::unique_ptr<InputSystem>(new InputSystem(library->api));
}

InputSystem::~InputSystem() = default;

InputResult InputSystem::EnumControllers(std::vector<JoystickInstance>* out)
{
    out->clear();
    // As the object does not hold the library, it asks SDL itself whether the joystick service is
    // still running. The list is already cleared, so a failed call leaves it empty.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK))
        return kDiErrNotInitialized;
    SDL_JoystickUpdate();  // notices controllers plugged in or out
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        JoystickInstance ji;
        FillInstance(i, m_api, &ji);
        out->push_back(ji);
    }
    return kDiOk;
}

std::unique_ptr<JoystickDevice> InputSystem::CreateController(const InstanceGuid& guid, InputResult* result)
{
    // Set in advance so that both a stopped service and a search without a match report the device
    // as not registered.
    if (result)
        *result = kDiErrDeviceNotReg;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK))
        return nullptr;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        // SDL's device indices shift as controllers come and go, so the identity is computed
        // afresh for each index instead of keeping an index from an earlier enumeration.
        if (IdentityOfDevice(i) != guid)
            continue;
        // From here on the controller is known to be attached, so a failure to open it is a
        // generic error and not kDiErrDeviceNotReg.
        std::unique_ptr<JoystickDevice> dev = OpenJoystickDevice(i, m_api);
        if (result)
            *result = dev ? kDiOk : kDiErrGeneric;
        return dev;
    }
    return nullptr;
}

std::unique_ptr<MouseDevice> InputSystem::CreateSysMouse(InputResult* result)
{
    if (result)
        *result = kDiOk;
    return std::make_unique<MouseDevice>(m_api);
}

// --- Mouse ------------------------------------------------------------------

struct MouseDevice::State {
    InputApi api = InputApi::Version8;
    mutable std::mutex lock;  // the event watch fills the buffer
    WindowHandle window = nullptr;
    uint32_t sdlWindowId = 0;
    uint32_t coop = 0;
    bool acquired = false;
    bool lost = false;      // acquisition was taken away; the next read says so
    // Used by the device's own methods outside the lock, which works because they run on one
    // thread. The event watch must not touch it.
    bool relative = false;  // we switched SDL's relative mode on
    std::deque<MouseRecord> records;
    // Zero until SetBufferSize is called; until then Push drops and counts every record.
    uint32_t capacity = 0;
    uint32_t dropped = 0;

    void Push(uint32_t offset, uint32_t data, uint32_t time);
};

namespace {

// The devices that MouseWatch serves. The pointers are not owned: a device must leave the list
// before its State is destroyed.
struct MouseRegistry {
    std::mutex lock;
    std::vector<MouseDevice::State*> mice;
    bool watching = false;
};

MouseRegistry& Mice()
{
    static MouseRegistry r;
    return r;
}

// One counter for all mouse devices, so records read from different devices can be put back in
// order.
std::atomic<uint32_t> g_sequence{0};

bool Exclusive(uint32_t coop) { return (coop & kDisclExclusive) != 0; }
bool Foreground(uint32_t coop) { return (coop & kDisclForeground) != 0; }

// Exactly one flag of each pair must be set: 0x5 (exclusive, foreground) passes, 0x1 fails for
// lack of a foreground or background choice, and 0x7 fails because both exclusive flags are set.
// Other bits are not checked.
bool ValidCooperation(WindowHandle window, uint32_t flags)
{
    const bool ex = (flags & kDisclExclusive) != 0, nonEx = (flags & kDisclNonExclusive) != 0;
    const bool fg = (flags & kDisclForeground) != 0, bg = (flags & kDisclBackground) != 0;
    if (ex == nonEx || fg == bg)
        return false;
    return IsWindow(window);
}

// Zero means there is no SDL window, since SDL numbers its windows from 1.
uint32_t SdlIdOf(WindowHandle window)
{
    SDL_Window* w = SdlWindowOf(window);
    return w ? SDL_GetWindowID(w) : 0;
}

// SDL numbers the middle button before the right one, while the records put right at 13 and middle
// at 14, so the mapping cannot be plain arithmetic. Further extra buttons give -1 and make no
// record.
int MouseButtonOffset(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return kMouseOffsetButton0;
    case SDL_BUTTON_RIGHT:
        return kMouseOffsetButton0 + 1;
    case SDL_BUTTON_MIDDLE:
        return kMouseOffsetButton0 + 2;
    case SDL_BUTTON_X1:
        return kMouseOffsetButton0 + 3;
    default:
        return -1;
    }
}

// Atomic because the event watch reads it on whichever thread posts the event.
std::atomic<bool> g_syntheticPointerOnly{false};

// SDL event watch: runs inside SDL's event posting (the pump's thread).
int SDLCALL MouseWatch(void*, SDL_Event* e)
{
    // The mouse id sits in a different union member for each event type, so the type is tested
    // before the id is read. Window events pass through and can still end an acquisition.
    if ((e->type == SDL_MOUSEMOTION && IgnoredMouseEvent(e->motion.which)) ||
        ((e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) && IgnoredMouseEvent(e->button.which)) ||
        (e->type == SDL_MOUSEWHEEL && IgnoredMouseEvent(e->wheel.which)))
        return 1;
    MouseRegistry& reg = Mice();
    // Lock order is registry first, then device. Code that holds a device's lock must not take the
    // registry's, or the two could deadlock.
    std::lock_guard<std::mutex> guard(reg.lock);
    for (MouseDevice::State* m : reg.mice) {
        std::lock_guard<std::mutex> g(m->lock);
        switch (e->type) {
        case SDL_MOUSEMOTION:
            if (!m->acquired || e->motion.windowID != m->sdlWindowId)
                break;
            // Motion is stored as the bits of a signed number, so -3 becomes 0xFFFFFFFD and the
            // reader casts it back. An axis that did not move makes no record.
            if (e->motion.xrel)
                m->Push(kMouseOffsetX, static_cast<uint32_t>(e->motion.xrel), e->motion.timestamp);
            if (e->motion.yrel)
                m->Push(kMouseOffsetY, static_cast<uint32_t>(e->motion.yrel), e->motion.timestamp);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int offset = MouseButtonOffset(e->button.button);
            if (!m->acquired || e->button.windowID != m->sdlWindowId || offset < 0)
                break;
            m->Push(static_cast<uint32_t>(offset), e->type == SDL_MOUSEBUTTONDOWN ? 0x80u : 0u, e->button.timestamp);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (!m->acquired || e->wheel.windowID != m->sdlWindowId)
                break;
            // A flipped wheel reports the opposite sign, which is undone here: y = 2 gives 240
            // normally and -240 when flipped.
            int delta = e->wheel.y * 120;
            if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                delta = -delta;
            if (delta)
                m->Push(kMouseOffsetZ, static_cast<uint32_t>(delta), e->wheel.timestamp);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e->window.windowID == m->sdlWindowId && Foreground(m->coop) && m->acquired &&
                (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST || e->window.event == SDL_WINDOWEVENT_MINIMIZED)) {
                // Only the flags change here. Relative mode stays on until the next GetDeviceData
                // or Unacquire, so SDL's mouse mode is not switched from inside its own event
                // posting.
                m->acquired = false;
                m->lost = true;
            }
            break;
        default:
            break;
        }
    }
    // SDL ignores the result of an event watch, so the event still reaches the queue and the
    // message pump.
    return 1;
}

// The watch is added and removed outside the registry's lock: SDL holds its
// own lock of the watch list while it calls the watch, which takes ours.
void RegisterMouse(MouseDevice::State* m)
{
    MouseRegistry& reg = Mice();
    bool add;
    {
        std::lock_guard<std::mutex> guard(reg.lock);
        reg.mice.push_back(m);
        // Decided under the lock, so only the registration that finds no watch running adds one.
        add = !reg.watching;
        reg.watching = true;
    }
    if (add)
        SDL_AddEventWatch(MouseWatch, nullptr);
}

void UnregisterMouse(MouseDevice::State* m)
{
    MouseRegistry& reg = Mice();
    bool remove;
    {
        // MouseWatch holds this lock for its whole pass over the list. Once the block ends, no
        // pass can still be using m, and its State may be freed.
        std::lock_guard<std::mutex> guard(reg.lock);
        reg.mice.erase(std::remove(reg.mice.begin(), reg.mice.end(), m), reg.mice.end());
        remove = reg.mice.empty() && reg.watching;
        if (remove)
            reg.watching = false;
    }
    if (remove)
        SDL_DelEventWatch(MouseWatch, nullptr);
}

}  // namespace

// The caller must hold the device's lock.
void MouseDevice::State::Push(uint32_t offset, uint32_t data, uint32_t time)
{
    // A full buffer keeps its oldest records and refuses the new one. The refused record takes no
    // sequence number, so drops show in the counter and not as a gap in the sequence.
    if (records.size() >= capacity) {
        ++dropped;
        return;
    }
    MouseRecord r;
    r.offset = offset;
    r.data = data;
    r.timeStamp = time;
    r.sequence = g_sequence.fetch_add(1);
    records.push_back(r);
}

MouseDevice::MouseDevice(InputApi api) : m_state(std::make_unique<State>())
{
    m_state->api = api;
    // The State lives on the heap, so the registered address stays valid. The device is not yet
    // acquired, so events arriving now make no records.
    RegisterMouse(m_state.get());
}

MouseDevice::~MouseDevice()
{
    // Leaves relative mode if it is on, then takes the State off the watch's list before the
    // unique_ptr frees it.
    Unacquire();
    UnregisterMouse(m_state.get());
}

InputResult MouseDevice::SetDataFormat() { return kDiOk; }

InputResult MouseDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags)
{
    if (!ValidCooperation(window, flags))
        return kDiErrInvalidParam;
    const uint32_t id = SdlIdOf(window);
    std::lock_guard<std::mutex> g(m_state->lock);
    m_state->window = window;
    m_state->sdlWindowId = id;
    // Acquisition is left as it is. The watch uses the new window and flags from the next event
    // on, while relative mode is decided only in Acquire.
    m_state->coop = flags;
    return kDiOk;
}

InputResult MouseDevice::SetBufferSize(uint32_t records)
{
    if (records > 1024)
        return kDiErrInvalidParam;
    std::lock_guard<std::mutex> g(m_state->lock);
    // A size of 0 is accepted and turns buffering off. The count of dropped records is kept.
    m_state->capacity = records;
    m_state->records.clear();
    return kDiOk;
}

InputResult MouseDevice::Acquire()
{
    State& s = *m_state;
    if (!s.window || !IsWindow(s.window))
        return kDiErrInvalidParam;
    if (Foreground(s.coop) && GetActiveWindow() != s.window)
        return kDiErrOtherAppHasPrio;
    {
        std::lock_guard<std::mutex> g(s.lock);
        // Returns before the buffer is cleared, so a repeated Acquire loses no waiting records. A
        // real acquisition starts empty, without leftovers from the previous one.
        if (s.acquired)
            return kDiNoEffect;
        s.acquired = true;
        s.lost = false;
        s.records.clear();
    }
    // Exclusive use: hidden cursor and unbounded motion, where the driver can
    // (not for a scripted user, whose pointer is not the system's).
    if (Exclusive(s.coop) && !s.relative && !g_syntheticPointerOnly)
        s.relative = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    return kDiOk;
}

InputResult MouseDevice::Unacquire()
{
    State& s = *m_state;
    bool was;
    {
        std::lock_guard<std::mutex> g(s.lock);
        was = s.acquired;
        s.acquired = false;
        // A deliberate release also clears a pending loss, so the next read answers
        // kDiErrNotAcquired and not kDiErrInputLost.
        s.lost = false;
    }
    // Tested apart from the acquired flag, because a focus loss clears that flag while relative
    // mode is still on.
    if (s.relative) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        s.relative = false;
    }
    return was ? kDiOk : kDiNoEffect;
}

bool MouseDevice::IsAcquired() const
{
    std::lock_guard<std::mutex> g(m_state->lock);
    return m_state->acquired;
}

InputResult MouseDevice::GetDeviceData(MouseRecord* out, uint32_t* count)
{
    State& s = *m_state;
    *count = 0;
    bool lostNow = false;
    {
        std::lock_guard<std::mutex> g(s.lock);
        // Catches a window change that the watch has not yet seen as a focus event, so a read
        // never delivers records to an inactive foreground device.
        if (s.acquired && Foreground(s.coop) && GetActiveWindow() != s.window) {
            s.acquired = false;
            s.lost = true;
        }
        if (!s.acquired) {
            // The loss is reported once: this read returns kDiErrInputLost and the following ones
            // kDiErrNotAcquired. Records still in the buffer are not delivered.
            lostNow = s.lost;
            s.lost = false;
        } else {
            if (!s.records.empty()) {
                *out = s.records.front();
                s.records.pop_front();
                *count = 1;
            }
            // An empty buffer is also a success; the caller tells it by a count of 0.
            return kDiOk;
        }
    }
    if (s.relative) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        s.relative = false;
    }
    return lostNow ? kDiErrInputLost : kDiErrNotAcquired;
}

uint32_t MouseDevice::DroppedRecords() const
{
    std::lock_guard<std::mutex> g(m_state->lock);
    return m_state->dropped;
}

// These are the interface's sizes, not sizeof(MouseRecord), whose four 32-bit fields take 16 bytes
// in either generation.
uint32_t MouseDevice::RecordSize() const { return m_state->api == InputApi::Version8 ? 20 : 16; }

// --- Synthetic input ------------------------------------------------------------

namespace {

// SDL runs event watches inside SDL_PushEvent, so the mouse records exist by the time this
// returns. A result of 0 (filtered out) or below (error) counts as refused.
bool Push(SDL_Event& e)
{
    e.common.timestamp = SDL_GetTicks();
    return SDL_PushEvent(&e) == 1;
}

}  // namespace

void SetSyntheticPointerOnly(bool on) { g_syntheticPointerOnly = on; }

bool IgnoredMouseEvent(uint32_t which) { return g_syntheticPointerOnly && which != kSyntheticMouseId; }

bool SendMouseMotion(WindowHandle window, int dx, int dy)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.which = kSyntheticMouseId;
    e.motion.windowID = SdlIdOf(window);
    int x = 0, y = 0;
    e.motion.state = SDL_GetMouseState(&x, &y);
    e.motion.x = x + dx;
    e.motion.y = y + dy;
    // MouseWatch builds its records from the relative fields; x and y give the position. With the
    // cursor at x = 100, a dx of 5 gives x = 105 and xrel = 5.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return Push(e);
}

bool SendMouseButton(WindowHandle window, int button, bool down)
{
    // The inverse of MouseButtonOffset: index 2 sends SDL's middle button, which comes back as a
    // record at offset 14.
    static const uint8_t kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
    if (button < 0 || button > 3)
        return false;
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = kSyntheticMouseId;
    e.button.windowID = SdlIdOf(window);
    e.button.button = kButtons[button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    e.button.x = x;
    e.button.y = y;
    return Push(e);
}

bool SendMouseWheel(WindowHandle window, int notches)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = kSyntheticMouseId;
    e.wheel.windowID = SdlIdOf(window);
    // One notch becomes a Z record of 120 in MouseWatch; 0 still pushes an event but makes no
    // record.
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return Push(e);
}

bool SendKeyboardEvent(WindowHandle window, uint8_t dik, bool down)
{
    if (dik == 0)
        return false;
    // There is no reverse table, so the scancodes are searched through LookupKey. The first one
    // that yields this code is sent and ends the search.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        KeyCode key;
        if (!LookupKey(sc, true, &key) || key.dik != dik)
            continue;
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SdlIdOf(window);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(sc);
        e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
        // Marks Num Lock as on in the event, whatever the real keyboard's state.
        e.key.keysym.mod = KMOD_NUM;
        return Push(e);
    }
    return false;
}

}  // namespace plat
