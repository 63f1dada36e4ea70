/*
 * Writes the rainy lap race, the closing tips of three missions and the display texts of the
 * tracks into a YConfig. Numeric mission keys come from the shared parameter table with a short
 * list of overrides, while texts are set directly or passed through the config's scratch buffer.
 */
#include "tools/mkdata/race/DemoMissions.h"

#include <cstdio>
#include <cstring>

#include "core/YConfig.h"
#include "race/YMissionParams.h"

namespace {

// One override: the value replaces the table default of the parameter with the same key.
struct Row {
    const char* key;
    float value;
};

}  // namespace

void FillDemoMissionBriefings(YConfig& c)
{
    // Two laps of the rainy loop in 30 s and a wreck: more than a race of
    // the demo gives.
    const Row race2[] = {{"GAME_MODE", 1},      {"LAP_COUNT", 2},      {"LAP_TIME", 0},           {"NUM_AI_PLAYERS", 2},
                         {"LAUNCHERS_MODE", 0}, {"ENERGY_STATION", 0}, {"NUM_DAMAGE_SPHERES", 0}, {"CAR_WITH_GUNS", 1},
                         {"REQ_TIME", 30},      {"REQ_DEST_CARS", 1}};
    YConfigHandle h = c.OpenSection2("mission", "race2", 1);
    // The table drives the loop, so each of its keys is written even when not overridden:
    // LAP_COUNT gets 2 from the list, and an unlisted key gets its default. An override whose key
    // is not in the table has no effect.
    for (const YParamDesc& d : kMissionParams) {
        // Header rows carry no value to store.
        if (d.kind == kParamHeader)
            continue;
        float v = d.def;
        for (const Row& r : race2)
            if (std::strcmp(r.key, d.key) == 0)
                v = r.value;
        c.WriteFloatAt(h, d.key, v);
    }
    c.SetString2("mission", "race2", "name", "Rain Sprint");
    c.SetString2("mission", "race2", "levels", "2:2");
    c.SetString2("mission", "race2", "descEnd", "Only the loop in the rain counts for this mission.");
    c.SetString2("mission", "race1", "descEnd", "Passing a mission opens the two after it.");
    c.SetString2("mission", "rustpit1", "descEnd", " Free play's arena mode is raced on arena levels only.");
}

void FillDemoTrackTexts(YConfig& c)
{
    c.SetString2("level", "loop", "name2", "Scrap Loop");
    c.SetString2("level", "loop", "desc",
                 "A ring of packed dirt around the scrap yard: two long straights, a ramp over the wrecks and "
                 "tight bends behind the crusher.");
    c.SetString2("level", "arena", "name2", "Rust Pit");
    c.SetString2("level", "arena", "desc",
                 "A closed pit of rusted walls. The turrets and the energy station guard its middle; leave the "
                 "pit and the car takes damage.");
    const struct {
        const char* level;
        const char* variant;
        const char* name;
        int pixId;
    } variants[] = {
        {"loop", "loop", "Clear", 0},
        {"loop", "rain", "Rain", 1},
        {"arena", "arena", "Dusk", 2},
    };
    for (const auto& v : variants) {
        YConfigHandle h = c.OpenSection3("level", v.level, v.variant, 1);
        // WriteKey receives only the handle and the key; the value is the text in the scratch
        // buffer. The buffer must therefore be filled right before each call, and the number is
        // stored as decimal text.
        std::snprintf(c.Scratch(), YConfig::kScratchSize, "%s", v.name);
        c.WriteKey(h, "name");
        std::snprintf(c.Scratch(), YConfig::kScratchSize, "%d", v.pixId);
        c.WriteKey(h, "pixId");
    }
}
