/*
 * Alternates between menu and race until done or app->quitting is set, starting a new display for
 * each menu pass and stopping it before a race is built. What comes next travels through
 * app->modeRequest, which is cleared before each menu and read after the menu and again after the
 * race. A race chosen at start-up bypasses this loop.
 */
#include "app/YAppControl.h"

#include "app/YApp.h"
#include "menus/YMenuState.h"
#include "platform/PlatKeys.h"
#include "race/YQuickRace.h"
#include "race/YRaceState.h"

// YApp declares control before input, so the input object is not yet constructed here and only its
// address may be taken.
YAppControl::YAppControl(YApp* a) : bindings(&a->input, &keys), app(a) {}

int YAppControl::Init()
{
    keys.initialised = 1;
    return 1;
}

void YAppControl::Close()
{
    if (!closed) {
        if (app->window)
            plat::DestroyWindow(app->window);
        app->window = nullptr;
    }
    closed = 1;
}

void YAppControl::LoadAccelerators(int id)
{
    if (id)
        app->accelerators = plat::LoadAccelerators(id);
    accelerators = id;
}

int YAppControl::StopDisplay()
{
    app->StopDisplay();
    return 1;
}

int YAppControl::LoadGraphicsBanks()
{
    app->canvas.CloseBanks();
    const YDataFileList& banks = app->dataFiles.Graphics();
    for (int32_t i = 0; i < banks.Count(); ++i) {
        YDataFile* f = banks[i];
        if (!f->HasIds())
            continue;
        // A failure returns 0 at once and leaves the banks opened so far; the next call starts by
        // closing them.
        if (!app->canvas.OpenGraphicsBank(static_cast<int32_t>(f->GetId(32)), f->path, 0))
            return 0;
    }
    return 1;
}

int YAppControl::StartMenuDisplay()
{
    if (!app->StartDisplay(1) || !LoadGraphicsBanks())
        return 0;
    app->canvas.SetMode(2);
    return 1;
}

int YAppControl::RunModes()
{
    if (app->session.quickRace.race) {
        // The quick race (chosen at start-up): no menu pass; the run ends
        // with the race.
        LoadAccelerators(plat::kAccelRace);
        const int ran = RunQuickRace(app->session, app->session.quickRace);
        accelerators = 0;
        done = 1;
        return ran;
    }
    StartFakeClock(*app, app->session.quickRace);
    while (!done && !app->quitting) {
        app->modeRequest.Set(0);
        if (!StartMenuDisplay())
            return 0;
        LoadAccelerators(plat::kAccelMenu);
        int result;
        {
            // The inner block destroys the menu before the mode is read, but after input and
            // display are shut down.
            YMenuState menu(app);
            result = menu.Run();
            accelerators = 0;
            app->input.Shutdown();
            StopDisplay();
        }
        if (!result || app->quitting) {
            done = 1;
            continue;
        }
        int mode = app->modeRequest.Get();
        // Any other value, such as the 0 set above, matches neither branch and brings the menu
        // back.
        if (mode == 1) {
            done = 1;
        } else if (mode == 4 || mode == 6 || mode == 7) {
            LoadAccelerators(plat::kAccelRace);
            {
                YRaceState race(app->session);
                ApplyRaceOptions(app->session, app->session.quickRace, race);
                race.Run(app->session.net.state);
                accelerators = 0;
                app->session.roster.raceSetup = 0;
            }
            if (app->modeRequest.Get() == 1)
                done = 1;
        }
    }
    return 1;
}
