#include "tools/mkdata/race/DemoRace.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/YConfig.h"
#include "fx/YGameParams.h"
#include "race/YLevelEnvParams.h"
#include "race/YMissionParams.h"

namespace {

struct Row {
    const char* key;
    float value;
};

void WriteEveryMissionKey(YConfig& c, const char* mission, const std::initializer_list<Row>& rows)
{
    YConfigHandle h = c.OpenSection2("mission", mission, 1);
    for (int i = 0; i < kMissionParamRows; ++i) {
        const YParamDesc& d = kMissionParams[i];
        if (d.kind == kParamHeader)
            continue;
        float v = d.def;
        for (const Row& r : rows)
            if (std::strcmp(r.key, d.key) == 0)
                v = r.value;
        c.WriteFloatAt(h, d.key, v);
    }
}

// Writes the keys of the mission that its own writer left out, at their
// defaults or the given values: each key of the mission is written once.
void WriteMissingMissionKeys(YConfig& c, const char* mission, const std::initializer_list<Row>& rows)
{
    YConfigHandle h = c.OpenSection2("mission", mission, 1);
    for (int i = 0; i < kMissionParamRows; ++i) {
        const YParamDesc& d = kMissionParams[i];
        if (d.kind == kParamHeader || !std::isnan(c.ReadFloatAt(h, d.key, std::nanf(""))))
            continue;
        float v = d.def;
        for (const Row& r : rows)
            if (std::strcmp(r.key, d.key) == 0)
                v = r.value;
        c.WriteFloatAt(h, d.key, v);
    }
}

}  // namespace

void FillDemoGameRows(YConfig& c)
{
    // Every row at its table value (of two rows of one key, the later).
    YGameParams values;
    for (const YParamDesc& row : YGameParams::kRows) {
        if (row.kind == kParamHeader)
            continue;
        c.SetFloat(YGameParams::kSection, row.key, values[row.id]);
    }
}

void FillDemoRaceMissions(YConfig& c)
{
    WriteEveryMissionKey(c, "race1",
                         {{"GAME_MODE", 1},
                          {"LAP_COUNT", 2},
                          {"LAP_TIME", 0},
                          {"NUM_AI_PLAYERS", 2},
                          {"LAUNCHERS_MODE", 0},
                          {"ENERGY_STATION", 0},
                          {"NUM_DAMAGE_SPHERES", 0},
                          {"CAR_WITH_GUNS", 1}});
    WriteMissingMissionKeys(c, "rustpit1", {{"GAME_MODE", 5}, {"NUM_AI_PLAYERS", 3}});
    c.SetInt("mission", "schoolMission", 1);
}

void FillDemoMissionRequirements(YConfig& c)
{
    // The lap race: its two laps within 200 s, which the autopilot makes;
    // one ghost of a stored run. The arena asks for more wrecks than a
    // race of the demo gives.
    YConfigHandle race = c.OpenSection2("mission", "race1", 1);
    c.WriteFloatAt(race, "GLOW_BUGS", 1);
    c.WriteFloatAt(race, "REQ_TIME", 200);
    c.WriteFloatAt(c.OpenSection2("mission", "rustpit1", 1), "REQ_DEST_CARS", 50);
}

void FillDemoRaceLevels(YConfig& c)
{
    YConfigHandle v = c.OpenSection3("level", "loop", "loop", 1);
    const Row rows[] = {
        {"SOUND_AMBIENT_A_TYPE", 13},          {"SOUND_AMBIENT_A_VOLUME_MIN", 0.2f},
        {"SOUND_AMBIENT_A_VOLUME_MAX", 0.5f},  {"SOUND_AMBIENT_A_TIME_0", 3},
        {"SOUND_AMBIENT_A_TIME_1", 7},         {"SOUND_AMBIENT_B_TYPE", 2},
        {"SOUND_AMBIENT_B_VOLUME_MIN", 0.05f}, {"SOUND_AMBIENT_B_VOLUME_MAX", 0.15f},
    };
    for (const Row& r : rows)
        c.WriteFloatAt(v, r.key, r.value);
    c.WriteFloatAt(c.OpenSection2("level", "loop", 1), "GRAVITY", 1.0f);
}

void FillDemoRainVariant(YConfig& c)
{
    // Every variant and detail row of the loop's own variant, read back as
    // the writers before left them; then the rain.
    static const char* const kDetails[3] = {"low", "normal", "high"};
    YConfigHandle from = c.OpenSection3("level", "loop", "loop", 1);
    YConfigHandle to = c.OpenSection3("level", "loop", "rain", 1);
    for (int i = 0; i < kLevelEnvParamRows; ++i) {
        const YParamDesc& d = kLevelEnvParams[i];
        if (d.kind == kParamHeader || d.sectionSelector == kEnvLevel)
            continue;
        if (d.sectionSelector == kEnvVariant) {
            c.WriteFloatAt(to, d.key, c.ReadFloatAt(from, d.key, d.def));
            continue;
        }
        for (const char* detail : kDetails)
            c.WriteFloatAt(c.OpenChild(to, detail, 1), d.key,
                           c.ReadFloatAt(c.OpenChild(from, detail, 1), d.key, d.def));
    }
    char key[40], value[260];
    auto copyText = [&](const char* k) {
        c.ReadValue(from, k, value, sizeof value, "");
        std::snprintf(c.Scratch(), YConfig::kScratchSize, "%s", value);
        c.WriteKey(to, k);
    };
    copyText("file");
    for (int i = 0; i < 4; ++i) {
        std::snprintf(key, sizeof key, "CLOUD_LAYER_%c_TEXTURE", 'A' + i);
        copyText(key);
        std::snprintf(key, sizeof key, "CLOUD_%c_TEXTURE", 'A' + i);
        copyText(key);
    }
    c.WriteFloatAt(to, "METEO_RAIN", 2.0f);
    for (const char* detail : kDetails)
        c.WriteFloatAt(c.OpenChild(to, detail, 1), "FOG_DENSITY", 0.006f);
}
