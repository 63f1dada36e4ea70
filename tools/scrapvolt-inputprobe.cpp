// scrapvolt-inputprobe: opens a window of the game's window class (no
// renderer: it draws nothing) and prints what the input subsystem makes of
// the keyboard, the mouse and the game controllers: the key code and key
// names of each key pressed, the controller list, the live axis halves and
// buttons of one controller and the 19 action states of a control set.
//
// Usage: scrapvolt-inputprobe [-set N] [-backend N] [-device I] [-seconds S]
//                             [-virtual wheel|pad|stick]
//   -set N      control set 0..5 whose actions are shown (default 0)
//   -backend N  input back end 0, 1 or 2 (default: 0, else 1, else 2)
//   -device I   controller index to read (default: the set's own choice)
//   -seconds S  stop after S seconds (default: run until the window closes)
//   -virtual K  attach a virtual controller of that kind whose X axis sweeps
//               and whose first buttons take turns, to see the path work
//               without a controller
// Without a display (SDL_VIDEODRIVER=dummy) it prints the list and the
// readings and ends after -seconds.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/YApp.h"
#include "app/YAppControl.h"
#include "core/YClass.h"
#include "input/YInput.h"
#include "platform/PlatInputJoystick.h"
#include "platform/PlatTime.h"
#include "platform/PlatWindow.h"

namespace {

struct Options {
    int set = 0;
    int backend = -1;
    int device = -2;  // -2: chosen by the set
    double seconds = -1.0;
    std::string virtualKind;
};

bool ParseArgs(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* v = argv[++i];
        if (a == "-set")
            o->set = std::atoi(v);
        else if (a == "-backend")
            o->backend = std::atoi(v);
        else if (a == "-device")
            o->device = std::atoi(v);
        else if (a == "-seconds")
            o->seconds = std::atof(v);
        else if (a == "-virtual")
            o->virtualKind = v;
        else
            return false;
    }
    const std::string& k = o->virtualKind;
    return o->set >= 0 && o->set < YBindings::kControlSets && o->backend >= -1 && o->backend <= 2 &&
           (k.empty() || k == "wheel" || k == "pad" || k == "stick");
}

const char* KindOf(YInput& in, int i)
{
    const bool wheel = in.IsWheelKind(i), pad = in.IsPadKind(i);
    return wheel && pad ? "joystick" : wheel ? "wheel" : pad ? "pad" : "other";
}

void PrintControllers(YInput& in)
{
    std::printf("controllers: %d\n", in.DeviceCount());
    for (int i = 0; i < in.DeviceCount(); ++i) {
        const YInputDevice* d = in.Device(i);
        std::printf("  %d: \"%s\" %s, %u buttons%s%s\n", i, in.GetDeviceName(i), KindOf(in, i), d->caps.buttons,
                    in.IsDeviceAttached(i) ? "" : ", not attached",
                    (d->caps.flags & plat::kDidcForceFeedback) ? ", force feedback" : "");
    }
}

int ChooseDevice(YApp& app, int set)
{
    YConfig& cfg = yc->config;
    switch (set) {
    case 3:
        return app.input.FindDevice(1, cfg.GetString2("joy", "wheel", "name", ""));
    case 4:
        return app.input.FindDevice(0, cfg.GetString2("joy", "gamepad1", "name", ""));
    case 5:
        return app.input.FindDevice(0, cfg.GetString2("joy", "gamepad2", "name", ""));
    default:
        return app.input.DeviceCount() > 0 ? 0 : -1;
    }
}

std::string ControllerLine(YInput& in, int dev)
{
    std::string line = "axes";
    char buf[32];
    for (int h = 0; h < 16; ++h) {
        std::snprintf(buf, sizeof buf, " %.2f", in.GetAxis(dev, h));
        line += buf;
    }
    line += " buttons";
    bool any = false;
    for (int b = 0; b < 32; ++b)
        if (in.GetButton(dev, b) & 0x80) {
            std::snprintf(buf, sizeof buf, " %d", b + 1);
            line += buf;
            any = true;
        }
    if (!any)
        line += " -";
    return line;
}

// The 19 action states (hex bytes) with the names of the active ones, and
// the analog values of the first four.
std::string ActionLine(const YBindings& c, int set, int dev)
{
    std::string line = "actions", active;
    char buf[64];
    for (int a = 0; a < YBindings::kActions; ++a) {
        const uint8_t v = c.GetActionState(set, dev, a);
        std::snprintf(buf, sizeof buf, " %02X", v);
        line += buf;
        if (v) {
            std::snprintf(buf, sizeof buf, " [%s]", YBindings::ActionName(a));
            active += buf;
        }
    }
    line += active;
    for (int a = 0; a < 4; ++a) {
        std::snprintf(buf, sizeof buf, " %s=%.3f", YBindings::ActionName(a), c.GetActionAxis(set, dev, a));
        line += buf;
    }
    return line;
}

void PrintKeyChanges(const YKeyState& c, uint8_t* last)
{
    for (int code = 0; code < 256; ++code) {
        const bool down = (c.keys[code] & 0x80) != 0, was = (last[code] & 0x80) != 0;
        if (down != was)
            std::printf("key %s: code %d \"%s\" (menu \"%s\")\n", down ? "down" : "up", code, GetKeyName(code, 1),
                        GetKeyName(code, 0));
        last[code] = c.keys[code];
    }
}

// The probe reads the devices whether or not its window has the focus, so
// it pumps the messages without the game's wait while inactive.
bool PumpWithoutWaiting()
{
    plat::WindowMessage m;
    while (plat::PeekWindowMessage(&m, nullptr, plat::kPmRemove)) {
        if (m.message == plat::kWmQuit)
            return false;
        plat::TranslateWindowMessage(m);
        plat::DispatchWindowMessage(m);
    }
    return true;
}

int Run(const Options& o)
{
    std::unique_ptr<YApp> app(new YApp);
    // The probe draws nothing: without renderers the display start opens a
    // plain window of the main window class, which SDL's dummy driver gives
    // too, and starts the input back end on it.
    app->renderers[0] = nullptr;
    app->renderers[1] = nullptr;
    if (!app->RegisterWindowClass(nullptr) || !app->StartDisplay(1)) {
        std::fprintf(stderr, "inputprobe: cannot open the window\n");
        return 1;
    }
    YInput& in = app->input;
    int started = -1;
    if (in.type < 0) {  // the display start may have started it already
        for (int b = o.backend < 0 ? 0 : o.backend; b <= 2; ++b) {
            if (in.Start(b)) {
                started = b;
                break;
            }
            if (o.backend >= 0)
                break;
        }
    } else {
        started = in.type;
    }
    std::printf("input back end: %d\n", started);
    std::unique_ptr<plat::VirtualJoystick> virt;
    if (!o.virtualKind.empty()) {
        plat::VirtualJoystick::Desc d;
        d.kind = o.virtualKind == "wheel" ? plat::kDevType8Driving
                 : o.virtualKind == "pad" ? plat::kDevType8Gamepad
                                          : plat::kDevType8Joystick;
        d.name = "Probe Controller";
        d.forceFeedback = true;
        virt = plat::VirtualJoystick::Attach(d);
        if (!virt)
            std::printf("no virtual controller could be attached\n");
    }
    app->control.Init();
    app->control.bindings.Load();
    in.EnumerateControllers();
    PrintControllers(in);
    const int dev = o.device >= -1 ? o.device : ChooseDevice(*app, o.set);
    if (dev >= 0 && !in.OpenDevice(dev))
        std::printf("controller %d cannot be opened\n", dev);
    std::printf("control set %d \"%s\", controller %d\n", o.set, YBindings::ControlSetName(o.set), dev);

    uint8_t lastKeys[256] = {};
    std::string lastPad, lastActions;
    const uint32_t start = plat::TimeMs();
    uint32_t nextRead = start;
    bool quit = false;
    while (!quit) {
        if (!PumpWithoutWaiting())
            break;
        in.PollMouse();
        YEvent e;
        while (app->events.Get(e)) {
            switch (e.id) {
            case kEventQuit:
                quit = true;
                break;
            case kEventKeyDown:
            case kEventKeyUp:
                std::printf("vk 0x%02X %s\n", e.wParam, e.id == kEventKeyDown ? "down" : "up");
                break;
            case kEventPointerMove:
                std::printf("mouse %d %d\n", static_cast<int32_t>(e.wParam), static_cast<int32_t>(e.lParam));
                break;
            case kEventLeftButton:
            case kEventRightButton:
                std::printf("mouse %s %s\n", e.id == kEventLeftButton ? "left" : "right", e.wParam ? "down" : "up");
                break;
            default:
                break;
            }
        }
        PrintKeyChanges(app->control.keys, lastKeys);
        const uint32_t now = plat::TimeMs();
        if (static_cast<int32_t>(now - nextRead) >= 0) {
            nextRead = now + 100;
            if (virt) {
                const uint32_t t = now - start;
                virt->SetAxis(0, static_cast<int16_t>(((t / 100) % 9) * 8191 - 32767));
                for (int b = 0; b < 4; ++b)
                    virt->SetButton(b, (t / 500) % 4 == static_cast<uint32_t>(b));
            }
            if (dev >= 0) {
                in.PollDevice(dev);
                const std::string pad = ControllerLine(in, dev);
                if (pad != lastPad)
                    std::printf("%s\n", (lastPad = pad).c_str());
            }
            const std::string actions = ActionLine(app->control.bindings, o.set, dev);
            if (actions != lastActions)
                std::printf("%s\n", (lastActions = actions).c_str());
        }
        std::fflush(stdout);
        if (o.seconds >= 0 && (now - start) >= o.seconds * 1000.0)
            break;
        plat::SleepMs(5);
    }
    in.Shutdown();
    app->StopDisplay();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseArgs(argc, argv, &o)) {
        std::fprintf(stderr, "usage: scrapvolt-inputprobe [-set 0..5] [-backend 0..2] [-device I] [-seconds S] "
                             "[-virtual wheel|pad|stick]\n");
        return 2;
    }
    yc = new YClass;
    const int rc = Run(o);
    delete yc;
    yc = nullptr;
    plat::ShutdownWindowSystem();
    return rc;
}
