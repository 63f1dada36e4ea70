// The input manager's game controllers: the list kept across enumerations,
// opening and set-up, polling with re-acquisition, the readings and force
// feedback.
#include "input/YInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/YClass.h"
#include "input/YInputHost.h"
#include "input/YInputKeys.h"

namespace {

// Only these two results can be cured by acquiring the device again, so PollDevice retries on them
// and treats every other failure as a read without data.
bool IsLost(plat::InputResult r) { return r == plat::kDiErrInputLost || r == plat::kDiErrNotAcquired; }

/// Every field 0, the point-of-view words too.
void ZeroState(plat::JoyState* s)
{
    *s = plat::JoyState();
    for (uint32_t& p : s->pov)
        p = 0;
}

// Indexed by a setting clamped to 0..4. Step 2 is neutral, and the steps on either side are
// reciprocals: 0.75 against 4/3, 0.5 against 2.
constexpr float kScaleSteps[5] = {0.5f, 0.75f, 1.0f, 1.3333334f, 2.0f};
constexpr float kStrengths[5] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};

// Falls back to the key's own default as long as yc is null, so set-up also works before a
// configuration exists.
int ConfigInt(const YIntKey2& k) { return yc ? Read(yc->config, k) : k.def; }

}  // namespace

// The bounds check that the other methods rely on: an index outside the list gives null, never a
// stray entry.
YInputDevice* YInput::Device(int index) const
{
    if (index < 0 || index >= devices.count)
        return nullptr;
    return devices[index];
}

// Picks the interface that belongs to the current backend. The entry keeps ownership. Null means
// the device is not open for this backend, which is how OpenDevice, SetupDevice and PollDevice
// tell.
plat::JoystickDevice* YInput::BackendInterface(YInputDevice& d) const
{
    if (type == kBackendModern)
        return d.device8.get();
    if (type == kBackendLegacy)
        return d.deviceOld.get();
    return nullptr;
}

// The device type word is packed differently per backend: legacy compares the subtype in bits
// 8-15, modern the type in bits 0-7. Plain joysticks pass here and in IsPadKind, so one device can
// appear in both lists. The result is exactly 0 or 1, which PlaceAmongKind sums.
int YInput::IsWheelKind(int index) const
{
    const YInputDevice* d = Device(index);
    if (!d)
        return 0;
    const uint32_t t = d->instance.devType;
    if (type == kBackendLegacy) {
        const uint32_t sub = (t >> 8) & 0xFF;
        return sub == plat::kDevSubTypeTraditional || sub == plat::kDevSubTypeWheel;
    }
    const uint32_t low = t & 0xFF;
    return low == plat::kDevType8Driving || low == plat::kDevType8Joystick;
}

int YInput::IsPadKind(int index) const
{
    const YInputDevice* d = Device(index);
    if (!d)
        return 0;
    const uint32_t t = d->instance.devType;
    if (type == kBackendLegacy) {
        // Traditional joysticks and gamepads; the subtype of a gamepad is 4.
        const uint32_t sub = (t >> 8) & 0xFF;
        // The last test compares the entire word, so it matches only when no subtype or other bits
        // are added to it.
        return sub == plat::kDevSubTypeTraditional || sub == plat::kDevSubTypeGamepad ||
               t == plat::kDevTypeLegacyJoystick;
    }
    const uint32_t low = t & 0xFF;
    return low == plat::kDevType8Gamepad || low == plat::kDevType8Joystick;
}

// --- The list --------------------------------------------------------------------

int YInput::EnumerateControllers()
{
    // Mark and sweep: all entries start as absent, AddController marks those found again, and the
    // loop at the end deletes the rest.
    for (YInputDevice* d : devices)
        d->present = 0;
    int result = 1;
    if ((type == kBackendModern || type == kBackendLegacy) && m_system) {
        std::vector<plat::JoystickInstance> found;
        m_system->EnumControllers(&found);
        for (const plat::JoystickInstance& f : found)
            AddController(f);
    } else if (type != kBackendModern) {
        // The sweep below still runs when nothing could be enumerated, so the list ends up empty.
        result = 0;
    }
    // Runs backwards because DeleteDevice moves the later entries down; those have already been
    // checked, so none is skipped.
    for (int i = devices.count - 1; i >= 0; --i)
        if (!devices[i]->present)
            DeleteDevice(i);
    return result;
}

void YInput::AddController(const plat::JoystickInstance& found)
{
    plat::InputResult r;
    // A temporary interface, opened just to read capabilities and identity and released on return.
    // If it cannot be created the entry stays unmarked, and a device known from before is then
    // swept away.
    std::unique_ptr<plat::JoystickDevice> probe = m_system->CreateController(found.guid, &r);
    if (!probe)
        return;
    plat::JoystickCaps caps;
    plat::JoystickInstance inst;
    probe->GetCapabilities(&caps);
    probe->GetDeviceInfo(&inst);
    YInputDevice* d = nullptr;
    // Matching by GUID keeps the existing object, so its open interfaces, scales and index order
    // survive a new enumeration. New devices go to the end.
    for (YInputDevice* e : devices)
        if (e->guid == found.guid) {
            d = e;
            break;
        }
    if (!d) {
        d = new YInputDevice;
        devices.Add(d);
    }
    d->guid = found.guid;
    d->caps = caps;
    d->instance = inst;
    d->present = 1;
}

void YInput::DeleteDevice(int index)
{
    if (index < 0 || index >= devices.count)
        return;
    delete devices[index];
    // Closes the gap, so indices above the deleted one drop by one: deleting 1 of 4 moves 2 to 1
    // and 3 to 2, then clears slot 3. An index or pointer kept from before must be looked up
    // again.
    for (int i = index; i + 1 < devices.count; ++i)
        devices[i] = devices[i + 1];
    devices[--devices.count] = nullptr;
}

void YInput::ForgetDevices() { PtrArrayFree(devices); }

// --- Opening ---------------------------------------------------------------------

int YInput::OpenDevice(int index)
{
    YInputDevice* d = Device(index);
    if (!d)
        return 0;
    // Already open: succeeds without repeating the set-up.
    if (BackendInterface(*d))
        return 1;
    if (!m_system)
        return 0;
    plat::InputResult r;
    if (type == kBackendModern)
        d->device8 = m_system->CreateController(d->guid, &r);
    else if (type == kBackendLegacy)
        d->deviceOld = m_system->CreateController(d->guid, &r);
    else
        return 0;
    if (!BackendInterface(*d))
        return 0;
    // A half-configured interface must not stay behind, or the next call would find it and report
    // the device as open.
    if (!SetupDevice(index)) {
        CloseDevice(index);
        return 0;
    }
    return 1;
}

int YInput::CloseDevice(int index)
{
    YInputDevice* d = Device(index);
    if (!d)
        return 0;
    // The entry itself stays in the list and can be opened again by the same index.
    d->ReleaseInterfaces();
    return 1;
}

int YInput::SetupDevice(int index)
{
    YInputDevice* d = Device(index);
    plat::JoystickDevice* dev = d ? BackendInterface(*d) : nullptr;
    if (!dev)
        return 0;
    // Exclusive access is what DirectInput demands for force feedback. Foreground access is lost
    // when the window goes to the background, hence the re-acquisition in PollDevice.
    if (plat::InputFailed(dev->SetDataFormat()) ||
        plat::InputFailed(
            dev->SetCooperativeLevel(host->InputWindow(), plat::kDisclExclusive | plat::kDisclForeground)))
        return 0;
    const int deadZone = std::clamp(yc ? Read(yc->config, inputkeys::kDeadZone) : inputkeys::kDeadZone.def, 0, 10000);
    if (type == kBackendLegacy) {
        d->pollInterface = dev->QueryPollInterface();
        if (d->pollInterface)
            d->pollInterface->Acquire();
    }
    // Steps by 4 because each axis is a 32-bit field of the joystick state. GetAxis depends on the
    // range of 1000. Results are ignored, so an axis the device lacks does not fail the set-up.
    for (uint32_t offset = plat::kJoyOffsetX; offset <= plat::kJoyOffsetSlider1; offset += 4) {
        dev->SetRange(offset, -1000, 1000);
        dev->SetDeadZone(offset, deadZone);
    }
    d->force.Release();
    if (type == kBackendModern && (d->caps.flags & plat::kDidcForceFeedback))
        d->force.Create(*dev, host->AppClock());
    // Both values belong to the manager, not to the device, so opening any device refreshes them
    // for all. A sensitivity setting of 10 becomes 0.5, and the clamp keeps it within 0..1.
    forceStrength = StrengthOfType(ConfigInt(inputkeys::kWheelForceType));
    steeringSensitivity = static_cast<float>(std::clamp(ConfigInt(inputkeys::kWheelSensitivity), 0, 20)) * 0.05f;
    return 1;
}

float YInput::StrengthOfType(int ffType) { return kStrengths[std::clamp(ffType, 0, 4)]; }

// --- Names and kinds -------------------------------------------------------------

int YInput::ListDevices(int wheels, const char** out, int max)
{
    int count = 0;
    for (int i = 0; i < devices.count; ++i) {
        if (!(wheels ? IsWheelKind(i) : IsPadKind(i)))
            continue;
        // With a null array the call only counts, still no further than max.
        if (count >= max)
            break;  // never past the caller's array
        if (out)
            out[count] = devices[i]->instance.name;
        ++count;
    }
    return count;
}

// Tries in order: the given occurrence (from 0) of the name, the first device of that name, the
// first of the kind, then -1. With two devices of one name, occurrence 1 gives the second and
// occurrence 5 falls back to the first.
int YInput::FindDevice(int wheels, const char* name, int occurrence)
{
    int first = -1, firstNamed = -1, seen = 0;
    for (int i = 0; i < devices.count; ++i) {
        if (!(wheels ? IsWheelKind(i) : IsPadKind(i)))
            continue;
        if (first < 0)
            first = i;
        if (!name || std::strcmp(devices[i]->instance.name, name) != 0)
            continue;
        if (seen++ == occurrence)
            return i;
        if (firstNamed < 0)
            firstNamed = i;
    }
    return firstNamed >= 0 ? firstNamed : first;
}

int YInput::NthDevice(int wheels, int n)
{
    // The && makes n count down only on devices of the kind, so n is a zero-based place. A
    // negative n never matches and gives -1.
    for (int i = 0; i < devices.count; ++i)
        if ((wheels ? IsWheelKind(i) : IsPadKind(i)) && n-- == 0)
            return i;
    return -1;
}

// The reverse of NthDevice: in a list of pad, wheel, pad the device at index 2 has place 1 among
// the pads. Gives -1 for a device of the other kind.
int YInput::PlaceAmongKind(int wheels, int index)
{
    if (!Device(index) || !(wheels ? IsWheelKind(index) : IsPadKind(index)))
        return -1;
    int place = 0;
    for (int i = 0; i < index; ++i)
        place += wheels ? IsWheelKind(i) : IsPadKind(i);
    return place;
}

// Counts earlier devices of the same kind and name. Name and count together let FindDevice pick
// the same device among identical ones.
int YInput::OccurrenceOfName(int wheels, int index)
{
    if (!Device(index) || !(wheels ? IsWheelKind(index) : IsPadKind(index)))
        return -1;
    int n = 0;
    for (int i = 0; i < index; ++i)
        n += (wheels ? IsWheelKind(i) : IsPadKind(i)) &&
             std::strcmp(devices[i]->instance.name, devices[index]->instance.name) == 0;
    return n;
}

const char* YInput::GetDeviceName(int index)
{
    const YInputDevice* d = Device(index);
    return d ? d->instance.name : "";
}

int YInput::IsDeviceAttached(int index)
{
    // Reads the flags stored at the last enumeration, not the live state.
    const YInputDevice* d = Device(index);
    return d && (d->caps.flags & plat::kDidcAttached) ? 1 : 0;
}

void YInput::SetDeviceScales(int index, int x, int y)
{
    YInputDevice* d = Device(index);
    if (!d)
        return;
    d->scales[0] = kScaleSteps[std::clamp(x, 0, 4)];
    d->scales[1] = kScaleSteps[std::clamp(y, 0, 4)];
}

// --- Reading -----------------------------------------------------------------------

int YInput::PollDevice(int index)
{
    YInputDevice* d = Device(index);
    if (!d || type == kBackendNone)
        return 0;
    plat::JoystickDevice* dev = BackendInterface(*d);
    if (!dev)
        return 0;
    // A modern device is polled through itself, and only if its capabilities ask for it. A legacy
    // one goes through the interface fetched in SetupDevice, which may be null and then means no
    // polling.
    plat::JoystickDevice* poller = type == kBackendModern ? dev : d->pollInterface;
    const bool needPoll = type == kBackendModern
                              ? (d->caps.flags & (plat::kDidcPolledDevice | plat::kDidcPolledDataFormat)) != 0
                              : poller != nullptr;
    if (needPoll)
        poller->Poll();
    ZeroState(&d->state);
    plat::InputResult r = dev->GetDeviceState(&d->state);
    // One re-acquisition and one retry. A modern device also gets its first acquisition here,
    // since SetupDevice does not acquire it.
    if (IsLost(r)) {
        dev->Acquire();
        if (needPoll)
            poller->Poll();
        r = dev->GetDeviceState(&d->state);
        if (IsLost(r)) {
            ZeroState(&d->state);
            return 0;
        }
    }
    // Other failures still return 1, but with everything released and centred, so no old reading
    // lingers.
    if (plat::InputFailed(r))
        ZeroState(&d->state);
    return 1;
}

int YInput::GetPressedButton(int index)
{
    const YInputDevice* d = Device(index);
    if (!d)
        return -1;
    // The device may report more buttons than the state holds, hence the smaller count. The lowest
    // pressed button wins.
    const int n = std::min<int>(static_cast<int>(d->caps.buttons), plat::kJoyButtonCount);
    for (int b = 0; b < n; ++b)
        if (d->state.buttons[b] & 0x80)
            return b;
    return -1;
}

uint8_t YInput::GetButton(int index, int button)
{
    const YInputDevice* d = Device(index);
    if (!d || button < 0 || button >= static_cast<int>(d->caps.buttons) || button >= plat::kJoyButtonCount)
        return 0;
    // The raw byte: bit 7 is the pressed state, so test 0x80 rather than compare with 1.
    return d->state.buttons[button];
}

// Each axis is split into two halves, even for the positive side and odd for the negative. A raw
// -500 on axis 0 gives 0.0 for half 0 and 0.5 for half 1.
float YInput::GetAxis(int index, int half)
{
    const YInputDevice* d = Device(index);
    if (!d || half < 0 || half >= 2 * plat::kJoyAxisCount)
        return 0.0f;
    // Held in 64 bits so that negating the lowest 32-bit value cannot overflow.
    int64_t raw = d->state.axes[half / 2];
    if (half & 1)
        raw = -raw;
    float v = static_cast<float>(raw) * 0.001f;
    if (v < 0.0f)
        v = 0.0f;
    // Softens the first axis of wheels around the centre while full lock stays 1.0. Sensitivity
    // 0.5 gives exponent 2, so 0.5 reads 0.25; sensitivity 1.0 gives exponent 3 and 0.125. Zero
    // leaves the reading linear.
    const float s = steeringSensitivity;
    if (s != 0.0f && half <= 1 && IsWheelKind(index))
        v = std::pow(v, 2.0f * s + 1.0f);
    return v;
}

// --- Force feedback ------------------------------------------------------------------

int YInput::IsDeviceUsable(int index)
{
    const YInputDevice* d = Device(index);
    return d && type == kBackendModern && d->caps.flags != 0 ? 1 : 0;
}

void YInput::UpdateVibration(int index, float magnitude, float period)
{
    // SetupDevice creates forces for the modern backend only, so other backends drop the request
    // here, as in the two methods below.
    YInputDevice* d = type == kBackendModern ? Device(index) : nullptr;
    if (d)
        d->force.UpdateVibration(forceStrength, magnitude, period, host->AppClock(), forceParams);
}

void YInput::UpdateSpring(int index, float coefficient, float offset)
{
    YInputDevice* d = type == kBackendModern ? Device(index) : nullptr;
    if (d)
        d->force.UpdateSpring(forceStrength, coefficient, offset, host->AppClock(), forceParams);
}

void YInput::StopForces(int index)
{
    YInputDevice* d = type == kBackendModern ? Device(index) : nullptr;
    if (d)
        d->force.Stop();
}
