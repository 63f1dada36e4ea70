// Game controllers: opened SDL joysticks read as the extended state record,
// their force-feedback effects on SDL haptic, and virtual controllers.

#include "platform/PlatInputJoystick.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/PlatInputLocal.h"

namespace plat {

// --- Axis scaling --------------------------------------------------------------

int32_t ScaleAxis(int32_t raw, int32_t rangeMin, int32_t rangeMax, int32_t deadZone)
{
    const double n = std::clamp(raw >= 0 ? raw / 32767.0 : raw / 32768.0, -1.0, 1.0);
    const double d = std::clamp(deadZone, 0, 10000) / 10000.0;
    const double a = std::fabs(n);
    double v = a <= d ? 0.0 : (a - d) / (1.0 - d);
    if (n < 0)
        v = -v;
    const double centre = (static_cast<double>(rangeMin) + rangeMax) / 2.0;
    const double half = (static_cast<double>(rangeMax) - rangeMin) / 2.0;
    const double out =
        std::clamp(std::round(centre + v * half), static_cast<double>(rangeMin), static_cast<double>(rangeMax));
    return static_cast<int32_t>(out);
}

// --- Virtual controller records --------------------------------------------------

namespace {

struct VirtualRegistry {
    std::mutex lock;
    std::vector<std::shared_ptr<VirtualRecord>> records;
};

VirtualRegistry& Virtuals()
{
    static VirtualRegistry r;
    return r;
}

}  // namespace

std::shared_ptr<VirtualRecord> FindVirtualRecord(SDL_JoystickID id)
{
    VirtualRegistry& reg = Virtuals();
    std::lock_guard<std::mutex> guard(reg.lock);
    for (const auto& r : reg.records)
        if (r->id == id)
            return r;
    return nullptr;
}

// --- Haptic -----------------------------------------------------------------------

HapticDevice::~HapticDevice()
{
    if (sdl)
        SDL_HapticClose(sdl);
}

bool HapticDevice::Plays(EffectKind kind) const
{
    if (virt)
        return virt->forceFeedback;
    return (supported & (kind == EffectKind::Sine ? SDL_HAPTIC_SINE : SDL_HAPTIC_SPRING)) != 0;
}

namespace {

int16_t Signed10000(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -10000, 10000) * 32767 / 10000); }

uint16_t Unsigned10000(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 10000) * 65535 / 10000); }

SDL_HapticEffect ToSdl(const HapticEffect& h)
{
    SDL_HapticEffect e;
    SDL_zero(e);
    const Uint32 length = h.length == kInfinite ? SDL_HAPTIC_INFINITY : h.length;
    if (h.kind == EffectKind::Sine) {
        e.type = SDL_HAPTIC_SINE;
        e.periodic.direction.type = SDL_HAPTIC_CARTESIAN;
        e.periodic.direction.dir[0] = h.direction;
        e.periodic.length = length;
        e.periodic.period = h.period;
        e.periodic.magnitude = h.magnitude;
        e.periodic.offset = h.offset;
        e.periodic.phase = h.phase;
    } else {
        e.type = SDL_HAPTIC_SPRING;
        e.condition.direction.type = SDL_HAPTIC_CARTESIAN;
        e.condition.direction.dir[0] = h.direction;
        e.condition.length = length;
        e.condition.right_sat[0] = h.rightSaturation;
        e.condition.left_sat[0] = h.leftSaturation;
        e.condition.right_coeff[0] = h.rightCoefficient;
        e.condition.left_coeff[0] = h.leftCoefficient;
        e.condition.deadband[0] = h.deadBand;
        e.condition.center[0] = h.center;
    }
    return e;
}

VirtualEffectSlot* SlotOf(VirtualRecord& r, EffectKind kind) { return kind == EffectKind::Sine ? &r.sine : &r.spring; }

}  // namespace

HapticEffect ToHapticEffect(EffectKind kind, const EffectDesc& desc)
{
    HapticEffect h;
    h.kind = kind;
    h.length = desc.duration == kInfinite ? kInfinite : desc.duration / 1000;
    h.direction = desc.direction < 0 ? -1 : 1;
    if (kind == EffectKind::Sine) {
        const PeriodicParams& p = desc.periodic;
        h.magnitude = Signed10000(p.magnitude);
        h.offset = Signed10000(p.offset);
        h.phase = static_cast<uint16_t>(p.phase % 36000);
        h.period = static_cast<uint16_t>(std::clamp<uint32_t>(p.period / 1000, 1, 65535));
    } else {
        const ConditionParams& c = desc.condition;
        h.center = Signed10000(c.offset);
        h.rightCoefficient = Signed10000(c.positiveCoefficient);
        h.leftCoefficient = Signed10000(c.negativeCoefficient);
        h.rightSaturation = Unsigned10000(c.positiveSaturation);
        h.leftSaturation = Unsigned10000(c.negativeSaturation);
        h.deadBand = Unsigned10000(c.deadBand);
    }
    return h;
}

// --- Effects ----------------------------------------------------------------------

ForceEffect::ForceEffect(EffectKind kind, std::shared_ptr<HapticDevice> device, const EffectDesc& desc)
    : m_kind(kind), m_device(std::move(device)), m_desc(desc)
{}

ForceEffect::~ForceEffect() { Unload(); }

InputResult ForceEffect::SetParameters(const EffectDesc& desc, uint32_t flags)
{
    if (flags & kDiepDuration)
        m_desc.duration = desc.duration;
    if (flags & kDiepSamplePeriod)
        m_desc.samplePeriod = desc.samplePeriod;
    if (flags & kDiepGain)
        m_desc.gain = desc.gain;
    if (flags & kDiepTriggerButton)
        m_desc.triggerButton = desc.triggerButton;
    if (flags & kDiepTriggerRepeat)
        m_desc.triggerRepeat = desc.triggerRepeat;
    if (flags & kDiepAxes)
        m_desc.axis = desc.axis;
    if (flags & kDiepDirection)
        m_desc.direction = desc.direction;
    if (flags & kDiepTypeSpecific) {
        m_desc.periodic = desc.periodic;
        m_desc.condition = desc.condition;
    }
    if (m_id < 0 && InputFailed(Download()))
        return kDiErrGeneric;
    const HapticEffect h = ToHapticEffect(m_kind, m_desc);
    const bool start = (flags & kDiepStart) != 0;
    HapticDevice& dev = *m_device;
    if (dev.virt) {
        VirtualEffectSlot* slot = SlotOf(*dev.virt, m_kind);
        slot->effect = h;
        ++slot->updates;
        if (start)
            slot->running = true;
        return kDiOk;
    }
    SDL_HapticEffect e = ToSdl(h);
    if (SDL_HapticUpdateEffect(dev.sdl, m_id, &e) < 0)
        return kDiErrGeneric;
    if (start && SDL_HapticRunEffect(dev.sdl, m_id, 1) < 0)
        return kDiErrGeneric;
    return kDiOk;
}

InputResult ForceEffect::Download()
{
    if (m_id >= 0)
        return kDiNoEffect;
    if (m_device->virt) {
        VirtualEffectSlot* slot = SlotOf(*m_device->virt, m_kind);
        slot->loaded = true;
        slot->effect = ToHapticEffect(m_kind, m_desc);
        m_id = 0;
        return kDiOk;
    }
    SDL_HapticEffect e = ToSdl(ToHapticEffect(m_kind, m_desc));
    m_id = SDL_HapticNewEffect(m_device->sdl, &e);
    return m_id < 0 ? kDiErrGeneric : kDiOk;
}

InputResult ForceEffect::Start()
{
    if (m_id < 0)
        return SetParameters(m_desc, kDiepStart);
    if (m_device->virt) {
        SlotOf(*m_device->virt, m_kind)->running = true;
        return kDiOk;
    }
    return SDL_HapticRunEffect(m_device->sdl, m_id, 1) < 0 ? kDiErrGeneric : kDiOk;
}

InputResult ForceEffect::Stop()
{
    if (m_id < 0)
        return kDiNoEffect;
    if (m_device->virt) {
        SlotOf(*m_device->virt, m_kind)->running = false;
        return kDiOk;
    }
    return SDL_HapticStopEffect(m_device->sdl, m_id) < 0 ? kDiErrGeneric : kDiOk;
}

InputResult ForceEffect::Unload()
{
    if (m_id < 0)
        return kDiNoEffect;
    if (m_device->virt) {
        VirtualEffectSlot* slot = SlotOf(*m_device->virt, m_kind);
        slot->running = false;
        slot->loaded = false;
    } else {
        SDL_HapticDestroyEffect(m_device->sdl, m_id);
    }
    m_id = -1;
    return kDiOk;
}

// --- Controllers --------------------------------------------------------------------

struct JoystickDevice::State {
    InputApi api = InputApi::Version8;
    SDL_Joystick* joy = nullptr;
    JoystickInstance info;
    JoystickCaps caps;
    int32_t rangeMin[kJoyAxisCount];
    int32_t rangeMax[kJoyAxisCount];
    int32_t deadZone[kJoyAxisCount];
    WindowHandle window = nullptr;
    uint32_t coop = kDisclNonExclusive | kDisclBackground;
    bool formatSet = false;
    bool acquired = false;
    std::shared_ptr<HapticDevice> haptic;  // null without force feedback

    ~State()
    {
        haptic.reset();
        if (joy)
            SDL_JoystickClose(joy);
    }
};

std::unique_ptr<JoystickDevice> OpenJoystickDevice(int deviceIndex, InputApi api)
{
    SDL_Joystick* joy = SDL_JoystickOpen(deviceIndex);
    if (!joy)
        return nullptr;
    auto s = std::make_unique<JoystickDevice::State>();
    s->api = api;
    s->joy = joy;
    FillInstance(deviceIndex, api, &s->info);
    for (int i = 0; i < kJoyAxisCount; ++i) {
        s->rangeMin[i] = 0;
        s->rangeMax[i] = 65535;
        s->deadZone[i] = 0;
    }
    JoystickCaps& c = s->caps;
    c.flags = kDidcAttached | kDidcPolledDevice;  // states come from polling SDL
    c.devType = s->info.devType;
    c.axes = static_cast<uint32_t>(std::max(0, SDL_JoystickNumAxes(joy)));
    c.buttons = static_cast<uint32_t>(std::clamp(SDL_JoystickNumButtons(joy), 0, kJoyButtonCount));
    c.povs = static_cast<uint32_t>(std::clamp(SDL_JoystickNumHats(joy), 0, kJoyPovCount));
    if (std::shared_ptr<VirtualRecord> v = FindVirtualRecord(SDL_JoystickInstanceID(joy))) {
        if (v->forceFeedback) {
            s->haptic = std::make_shared<HapticDevice>();
            s->haptic->virt = v;
        }
    } else if (SDL_WasInit(SDL_INIT_HAPTIC) && SDL_JoystickIsHaptic(joy) == SDL_TRUE) {
        if (SDL_Haptic* h = SDL_HapticOpenFromJoystick(joy)) {
            auto hd = std::make_shared<HapticDevice>();
            hd->sdl = h;
            hd->supported = SDL_HapticQuery(h);
            if (hd->Plays(EffectKind::Sine) || hd->Plays(EffectKind::Spring))
                s->haptic = hd;
        }
    }
    if (s->haptic)
        c.flags |= kDidcForceFeedback;
    return std::make_unique<JoystickDevice>(std::move(s));
}

JoystickDevice::JoystickDevice(std::unique_ptr<State> state) : m_state(std::move(state)) {}

JoystickDevice::~JoystickDevice() = default;

InputResult JoystickDevice::GetCapabilities(JoystickCaps* out) const
{
    *out = m_state->caps;
    if (!SDL_JoystickGetAttached(m_state->joy))
        out->flags &= ~kDidcAttached;
    return kDiOk;
}

InputResult JoystickDevice::GetDeviceInfo(JoystickInstance* out) const
{
    *out = m_state->info;
    return kDiOk;
}

InputResult JoystickDevice::SetDataFormat()
{
    if (m_state->acquired)
        return kDiErrGeneric;  // not while acquired
    m_state->formatSet = true;
    return kDiOk;
}

InputResult JoystickDevice::SetCooperativeLevel(WindowHandle window, uint32_t flags)
{
    const bool ex = (flags & kDisclExclusive) != 0, nonEx = (flags & kDisclNonExclusive) != 0;
    const bool fg = (flags & kDisclForeground) != 0, bg = (flags & kDisclBackground) != 0;
    if (ex == nonEx || fg == bg || !IsWindow(window))
        return kDiErrInvalidParam;
    m_state->window = window;
    m_state->coop = flags;
    return kDiOk;
}

namespace {

int AxisSlot(uint32_t offset)
{
    if (offset % 4 != 0 || offset > kJoyOffsetSlider1)
        return -1;
    return static_cast<int>(offset / 4);
}

}  // namespace

InputResult JoystickDevice::SetRange(uint32_t offset, int32_t rangeMin, int32_t rangeMax)
{
    const int i = AxisSlot(offset);
    if (i < 0 || rangeMin >= rangeMax)
        return kDiErrInvalidParam;
    m_state->rangeMin[i] = rangeMin;
    m_state->rangeMax[i] = rangeMax;
    return kDiOk;
}

InputResult JoystickDevice::SetDeadZone(uint32_t offset, int32_t deadZone)
{
    const int i = AxisSlot(offset);
    if (i < 0 || deadZone < 0 || deadZone > 10000)
        return kDiErrInvalidParam;
    m_state->deadZone[i] = deadZone;
    return kDiOk;
}

InputResult JoystickDevice::SetAutoCenter(bool on)
{
    HapticDevice* h = m_state->haptic.get();
    if (!h)
        return kDiErrUnsupported;
    if (h->virt) {
        h->virt->autoCenter = on;
        return kDiOk;
    }
    if (!(h->supported & SDL_HAPTIC_AUTOCENTER))
        return kDiErrUnsupported;
    return SDL_HapticSetAutocenter(h->sdl, on ? 100 : 0) < 0 ? kDiErrGeneric : kDiOk;
}

InputResult JoystickDevice::Acquire()
{
    State& s = *m_state;
    if (!SDL_JoystickGetAttached(s.joy))
        return kDiErrUnplugged;
    if (!s.formatSet)
        return kDiErrInvalidParam;
    if ((s.coop & kDisclForeground) && GetActiveWindow() != s.window)
        return kDiErrOtherAppHasPrio;
    if (s.acquired)
        return kDiNoEffect;
    s.acquired = true;
    return kDiOk;
}

InputResult JoystickDevice::Unacquire()
{
    const bool was = m_state->acquired;
    m_state->acquired = false;
    return was ? kDiOk : kDiNoEffect;
}

InputResult JoystickDevice::Poll()
{
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(m_state->joy)) {
        m_state->acquired = false;
        return kDiErrInputLost;
    }
    return m_state->acquired ? kDiOk : kDiErrNotAcquired;
}

namespace {

uint32_t PovOfHat(uint8_t hat)
{
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kPovCentred;
    }
}

}  // namespace

InputResult JoystickDevice::GetDeviceState(JoyState* out)
{
    State& s = *m_state;
    if (!SDL_JoystickGetAttached(s.joy)) {
        s.acquired = false;
        return kDiErrInputLost;
    }
    if (!s.acquired)
        return kDiErrNotAcquired;
    if ((s.coop & kDisclForeground) && GetActiveWindow() != s.window) {
        s.acquired = false;
        return kDiErrInputLost;
    }
    *out = JoyState();
    const int axes = std::min<int>(static_cast<int>(s.caps.axes), kJoyAxisCount);
    for (int i = 0; i < axes; ++i)
        out->axes[i] = ScaleAxis(SDL_JoystickGetAxis(s.joy, i), s.rangeMin[i], s.rangeMax[i], s.deadZone[i]);
    for (int i = 0; i < static_cast<int>(s.caps.povs); ++i)
        out->pov[i] = PovOfHat(SDL_JoystickGetHat(s.joy, i));
    for (int i = 0; i < static_cast<int>(s.caps.buttons); ++i)
        out->buttons[i] = SDL_JoystickGetButton(s.joy, i) ? 0x80 : 0;
    return kDiOk;
}

std::unique_ptr<ForceEffect> JoystickDevice::CreateEffect(EffectKind kind, const EffectDesc& desc, InputResult* result)
{
    State& s = *m_state;
    if (!s.haptic || !s.haptic->Plays(kind)) {
        if (result)
            *result = kDiErrUnsupported;
        return nullptr;
    }
    auto effect = std::make_unique<ForceEffect>(kind, s.haptic, desc);
    if (s.haptic->virt) {
        VirtualEffectSlot* slot = SlotOf(*s.haptic->virt, kind);
        *slot = VirtualEffectSlot();
        slot->created = true;
    } else if (s.haptic->supported & SDL_HAPTIC_GAIN) {
        SDL_HapticSetGain(s.haptic->sdl, static_cast<int>(std::min<uint32_t>(desc.gain, 10000) / 100));
    }
    const InputResult r = effect->Download();
    if (result)
        *result = InputFailed(r) ? kDiErrUnsupported : kDiOk;
    if (InputFailed(r))
        return nullptr;
    return effect;
}

// --- Virtual controllers ----------------------------------------------------------

struct VirtualJoystick::State {
    ControllerServiceRef service;
    SDL_Joystick* joy = nullptr;
    SDL_JoystickID id = -1;
    bool attached = false;
    std::shared_ptr<VirtualRecord> record;
};

std::unique_ptr<VirtualJoystick> VirtualJoystick::Attach(const Desc& desc)
{
    auto s = std::make_unique<State>();
    if (!AcquireControllerService(&s->service))
        return nullptr;
    SDL_VirtualJoystickDesc vd;
    SDL_zero(vd);
    vd.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    vd.type = static_cast<Uint16>(desc.kind == kDevType8Driving   ? SDL_JOYSTICK_TYPE_WHEEL
                                  : desc.kind == kDevType8Gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER
                                                                  : SDL_JOYSTICK_TYPE_FLIGHT_STICK);
    vd.naxes = static_cast<Uint16>(std::clamp(desc.axes, 0, 16));
    vd.nbuttons = static_cast<Uint16>(std::clamp(desc.buttons, 0, 128));
    vd.nhats = static_cast<Uint16>(std::clamp(desc.hats, 0, 4));
    vd.name = desc.name;
    const int index = SDL_JoystickAttachVirtualEx(&vd);
    if (index < 0) {
        ReleaseControllerService(&s->service);
        return nullptr;
    }
    s->id = SDL_JoystickGetDeviceInstanceID(index);
    s->joy = SDL_JoystickOpen(index);
    s->attached = true;
    s->record = std::make_shared<VirtualRecord>();
    s->record->id = s->id;
    s->record->forceFeedback = desc.forceFeedback;
    {
        VirtualRegistry& reg = Virtuals();
        std::lock_guard<std::mutex> guard(reg.lock);
        reg.records.push_back(s->record);
    }
    return std::make_unique<VirtualJoystick>(std::move(s));
}

VirtualJoystick::VirtualJoystick(std::unique_ptr<State> state) : m_state(std::move(state)) {}

VirtualJoystick::~VirtualJoystick()
{
    Detach();
    if (m_state->joy)
        SDL_JoystickClose(m_state->joy);
    {
        VirtualRegistry& reg = Virtuals();
        std::lock_guard<std::mutex> guard(reg.lock);
        reg.records.erase(std::remove(reg.records.begin(), reg.records.end(), m_state->record), reg.records.end());
    }
    ReleaseControllerService(&m_state->service);
}

void VirtualJoystick::SetAxis(int axis, int16_t value)
{
    if (m_state->attached && m_state->joy)
        SDL_JoystickSetVirtualAxis(m_state->joy, axis, value);
}

void VirtualJoystick::SetButton(int button, bool down)
{
    if (m_state->attached && m_state->joy)
        SDL_JoystickSetVirtualButton(m_state->joy, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualJoystick::SetHat(int hat, uint8_t bits)
{
    if (m_state->attached && m_state->joy)
        SDL_JoystickSetVirtualHat(m_state->joy, hat, bits);
}

void VirtualJoystick::Detach()
{
    if (!m_state->attached)
        return;
    m_state->attached = false;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == m_state->id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
}

bool VirtualJoystick::Attached() const { return m_state->attached; }

bool VirtualJoystick::ReadEffect(EffectKind kind, HapticEffect* out, bool* running, int* updates) const
{
    const VirtualEffectSlot& slot = kind == EffectKind::Sine ? m_state->record->sine : m_state->record->spring;
    if (!slot.created)
        return false;
    if (out)
        *out = slot.effect;
    if (running)
        *running = slot.running;
    if (updates)
        *updates = slot.updates;
    return true;
}

}  // namespace plat
