#include "race/YControlGlue.h"

#include <algorithm>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "input/YInput.h"
#include "input/YInputKeys.h"
#include "race/YPlayerView.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "vehicles/YCar.h"
#include "vehicles/YHumanController.h"

int32_t ClampDeviceScale(int32_t v) { return std::clamp(v, 0, 4); }

namespace {

/// The car's control set and device from its slot's profile and the stored
/// device choice; the device opened with its scales. Set -1 and device -1
/// when the set's device is absent or not attached.
void ChooseControlDevice(YRaceSession& session, YCar& car)
{
    YRaceHost& host = session.host;
    const int32_t slot = std::clamp(car.driver.playerIndex, 0, 1);
    static const YPlayerProfile kNone;
    const YPlayerProfile* bound = session.roster.GetLocalProfile(slot);
    const YPlayerProfile& p = bound ? *bound : kNone;
    int32_t set = session.roster.GetLocalPlayerCount() <= 1 ? p.startControls
                  : slot == 0                               ? p.startControlsSplitscreen0
                                                            : p.startControlsSplitscreen1;
    int32_t device = -1;
    const char* sub = set == 3 ? "wheel" : set == 4 ? "gamepad1" : set == 5 ? "gamepad2" : nullptr;
    if (sub) {
        YConfig& cfg = yc->config;
        const YIntKey2* occurrence = inputkeys::DeviceOccurrenceKey(sub);
        device = host.Input().FindDevice(set == 3 ? 1 : 0, cfg.GetString2("joy", sub, inputkeys::kDeviceNameKey, ""),
                                         occurrence ? std::max(Read(cfg, *occurrence), 0) : 0);
        if (device >= 0 && host.Input().IsDeviceAttached(device)) {
            host.Input().OpenDevice(device);
            const int32_t sy = ClampDeviceScale(cfg.GetInt2("joy", sub, "scaleY", 4));
            const int32_t sx = ClampDeviceScale(cfg.GetInt2("joy", sub, "scaleX", 4));
            host.Input().SetDeviceScales(device, sx, sy);
        } else {
            device = -1;
            set = -1;
        }
    }
    car.controlSet = set;
    car.driver.inputDevice = device;
    // The chassis step feeds the device's forces while it can take them.
    car.forceFeedbackOn = device >= 0 && host.Input().IsDeviceUsable(device) != 0;
}

}  // namespace

std::unique_ptr<YHumanController> SetupControlDevice(YRaceSession& session, YCar& car)
{
    ChooseControlDevice(session, car);
    if (car.controlSet < 0)
        return nullptr;
    return std::make_unique<YHumanController>(&session.host.Bindings(), car.controlSet, car.driver.inputDevice);
}

void RefreshControlDevices(YRaceSession& session)
{
    for (YEntity* e : session.raceWorld.views) {
        if (e->TypeId() != YPlayerView::kTypeId)
            continue;
        auto* pv = static_cast<YPlayerView*>(e);
        if (!pv->car)
            continue;
        YCar& car = *pv->car;
        ChooseControlDevice(session, car);
        if (pv->control) {
            // Whoever drives the car (the autopilot too) keeps the same
            // controller; only its set and device change.
            pv->control->Rebind(car.controlSet, car.driver.inputDevice);
        } else if (car.controlSet >= 0) {
            pv->control =
                std::make_unique<YHumanController>(&session.host.Bindings(), car.controlSet, car.driver.inputDevice);
            if (!car.controller)
                car.controller = pv->control.get();
        }
    }
}
