/*
 * Runs the demo set's writers one after another against a single target directory. A table pairs
 * each writer with the directory it expects, either the root or its data subdirectory, and a loop
 * calls them until one answers false. Files written before a failure stay in place.
 */
#include "tools/mkdata/DemoData.h"

#include <cstdio>

#include "platform/PlatFile.h"
#include "tools/mkdata/DemoConfig.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "tools/mkdata/objects/DemoCockpit.h"
#include "tools/mkdata/objects/DemoPreviewStage.h"
#include "tools/mkdata/race/DemoItems.h"
#include "tools/mkdata/race/DemoLevels.h"
#include "tools/mkdata/race/DemoLightCaches.h"
#include "tools/mkdata/race/DemoTextures.h"
#include "tools/mkdata/race/DemoWeapons.h"
#include "tools/mkdata/routes/DemoAi.h"
#include "tools/mkdata/routes/RouteWriter.h"

bool WriteDemoData(const std::string& dir)
{
    plat::MakeDir(dir);
    // Tests for the directory instead of MakeDir's result, so one that already exists is accepted.
    if (!plat::DirExists(dir)) {
        std::fprintf(stderr, "scrapvolt-mkdata: cannot create %s\n", dir.c_str());
        return false;
    }
    const std::string data = dir + "/data";
    struct Step {
        const char* what;
        bool (*write)(const std::string&);
        const std::string* where;
    } steps[] = {
        {"configuration", WriteDemoConfig, &dir},
        {"data/sv_menu.bmb", WriteMenuBank, &data},
        {"data/sv_splash.bmb", WriteSplashBank, &data},
        {"data/sv_effects.wmw", WriteEffectsBank, &data},
        {"data/sv_tracks_demo.dmd", WriteMusicBank, &data},
        {"text/db.ytx", WriteDemoTextures, &dir},
        {"obj/*.y", WriteDemoObjects, &dir},
        {"obj/sv_item_*.y", WriteDemoItemObjects, &dir},
        {"obj/ weapon objects", WriteDemoWeaponObjects, &dir},
        {"obj/*.hi", WriteDemoLevels, &dir},
        {"obj/*.lt", WriteDemoLightCaches, &dir},
        {"ai/*.ro1", WriteDemoRoutes, &dir},
        {"sc/*.sc, obj/sv_aigraph*.y", WriteDemoAi, &dir},
        {"obj/mm_arrow.y, obj/democar_cockpit.y", WriteDemoViewObjects, &dir},
        {"obj/mm_preview.y", WriteDemoPreviewStage, &dir},
    };
    for (const Step& s : steps) {
        if (!s.write(*s.where)) {
            std::fprintf(stderr, "scrapvolt-mkdata: cannot write %s in %s\n", s.what, dir.c_str());
            return false;
        }
    }
    return true;
}
