/*
 * Walks the local players, finds the control set each will start with, and stops at the first
 * fault with a warning box. DeviceFault looks for a missing or unattached controller and returns
 * the text, Warn shows it, and CheckControls compares the two players' sets last.
 */
#include "menus/YControlsCheck.h"

#include "core/YClass.h"
#include "core/YConfig.h"
#include "input/YInput.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "race/YRaceSession.h"

namespace {

int32_t Warn(YMenuHost& host, YPlane* plane, const char* english)
{
    // The text goes in as the argument of "%s", so a percent sign in it is not read as a format.
    // The 0 lets callers return the result directly.
    ShowMessageBox(&host, plane, 1, 0, menuui::Text("message box", "Warning"), "%s",
                   menuui::Text("controls plane", english));
    return 0;
}

/// The text of the device check's failure for the set, or null when it passes.
const char* DeviceFault(YMenuHost& host, int32_t set)
{
    const bool wheel = set == kControlsWheel;
    if (!wheel && set != kControlsGamepad1 && set != kControlsGamepad2)
        return nullptr;
    const char* sub = wheel ? "wheel" : set == kControlsGamepad1 ? "gamepad1" : "gamepad2";
    YInput& input = host.Input();
    // The list is refreshed before the search, so that the search does not run on an old one.
    input.RefreshDevices();
    const int device = input.FindDevice(wheel ? 1 : 0, yc->config.GetString2("joy", sub, "name", ""));
    if (device < 0)
        return wheel ? "There are no wheel device installed on that computer!"
                     : "There are no gamepad device installed on that computer!";
    if (!input.IsDeviceAttached(device))
        return wheel ? "Installed wheel devices are not attached to system"
                     : "Installed gamepad devices are not attached to system";
    return nullptr;
}

}  // namespace

int32_t CheckControls(YMenuHost& host, YPlane* plane)
{
    const YPlayerRoster& roster = host.Session().roster;
    const int32_t players = roster.GetLocalPlayerCount();
    // The two start values differ, so players without a profile do not look like a shared set.
    int32_t sets[2] = {-1, -2};
    for (int32_t slot = 0; slot < players && slot < 2; ++slot) {
        const YPlayerProfile* p = roster.GetLocalProfile(slot);
        if (!p)
            continue;
        sets[slot] = players == 1 ? p->startControls
                     : slot == 0  ? p->startControlsSplitscreen0
                                  : p->startControlsSplitscreen1;
        if (const char* fault = DeviceFault(host, sets[slot]))
            return Warn(host, plane, fault);
    }
    if (players == 2 && sets[0] == sets[1])
        return Warn(host, plane, "Both player cannot use the same controls!");
    return 1;
}
