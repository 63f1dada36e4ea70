/*
 * Writes the text that describes a mission to the player and picks the longest form that fits a
 * text box. BriefingFacts collects what is needed from the race session, BuildMissionBriefing
 * turns the mission's values into blocks of marked-up sentences, and FitMissionBriefing rebuilds
 * the text with a rising level b, which leaves out or shortens blocks, until it is low enough.
 * Sentences are looked up by their English wording, so changing a wording here also changes its
 * configuration key. Flags worked out first are shared by the blocks, and the objectives must be
 * written before the threats, because they record whether turrets and stations were already named.
 */
#include "race/YMissionBriefing.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/YCatalog.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YStr.h"
#include "race/YLevelGroup.h"
#include "race/YMissionDesc.h"
#include "race/YRaceSession.h"
#include "ui2d/YRichTextBox.h"

namespace {

// Written before each block that follows the objectives: a line break inside a line_spacing tag of
// -6.
constexpr const char* kGap = "/b(line_spacing,-6)\n/e(line_spacing)";

/// The text of key english in section "menu", subsection "desc".
const char* Local(const char* english)
{
    // The English text serves as both key and default, and is returned as it is when there is no
    // root object.
    return yc ? yc->config.GetString2("menu", "desc", english, english) : english;
}

/// Appends the localised sentence, used as a format when it keeps the
/// English conversions.
void Add(std::string& out, const char* english, ...)
{
    // The arguments are laid out for the English sentence, so a translation may serve as the
    // format only if its conversions agree with it. Callers must match their arguments to the
    // English text.
    const char* format = CheckedFormat(Local(english), english);
    va_list args;
    va_start(args, english);
    // The text is formatted twice, first to measure and then to write. The first pass uses up its
    // argument list, so it works on a copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An empty result or a formatting error appends nothing. The extra byte in the buffer holds
    // the terminator, which is not appended.
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        out.append(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
}

/// The mission value of the parameter named key (0 for an unknown key).
float Val(const YMissionDesc& m, const char* key)
{
    // Searches the parameter table by key on each call and skips headers and ids outside the value
    // array. A misspelt key gives no notice: it reads as 0, which most tests below take as "not
    // set".
    for (const YParamDesc& d : kMissionParams)
        if (d.kind != kParamHeader && std::strcmp(d.key, key) == 0 && d.id >= 0 && d.id < YMissionDesc::kValueCount)
            return m.values[d.id];
    return 0.0f;
}

// Drops the fraction, so a value of 0.5 is non-zero through Val but 0 through Int.
int32_t Int(const YMissionDesc& m, const char* key) { return static_cast<int32_t>(Val(m, key)); }

/// "N minutes and M seconds" with the numbers highlighted.
std::string TimeText(float value)
{
    // Whole seconds are split into minutes and a rest, and a zero part is left out: 125 gives "2
    // minutes and 5 seconds", 120 gives "2 minutes", 45 gives "45 seconds". Zero itself takes the
    // singular, "0 second".
    const int32_t t = static_cast<int32_t>(value);
    const int32_t m = t / 60, s = t % 60;
    std::string out;
    const char* one = "/b(rgb,200,255,255)%d/e(rgb) %s";
    if (m == 0)
        Add(out, one, s, Local(s <= 1 ? "second" : "seconds"));
    else if (s == 0)
        Add(out, one, m, Local(m <= 1 ? "minute" : "minutes"));
    else
        Add(out, "/b(rgb,200,255,255)%d/e(rgb) %s and /b(rgb,200,255,255)%d/e(rgb) %s", m,
            Local(m <= 1 ? "minute" : "minutes"), s, Local(s <= 1 ? "second" : "seconds"));
    return out;
}

// Conditions derived once from the mission and the facts. launchersMentioned starts false and is
// set by the objectives when they name turrets or stations, which keeps the threats block from
// listing them again. timeSuffix ends an objective that was written without its full stop.
struct Flags {
    bool freePlayRace;  ///< a race is running in free play
    bool timed;
    bool opponents;
    bool turrets, gunTurrets, rocketTurrets, stations;
    bool weapon[5];
    bool anyWeapon;
    bool launchersMentioned = false;
    std::string timeSuffix;
};

}  // namespace

YBriefingFacts BriefingFacts(YRaceSession& s, bool raceRunning)
{
    // The AI count, elimination and lap count come from the session's current state, not from the
    // mission that is later described. levels points into the session, so the facts must not
    // outlive it.
    YBriefingFacts f;
    f.raceRunning = raceRunning;
    f.rosterMission = s.roster.curMission;
    f.localPlayers = s.roster.GetLocalPlayerCount();
    f.playType = s.roster.playType;
    f.currentAiPlayers = s.currentMission.IntValue(kMisNumAiPlayers);
    f.currentElimination = s.currentMission.IntValue(kMisElimination);
    f.laps = s.GetLapCount();
    f.levels = &s.levels;
    return f;
}

std::string BuildMissionBriefing(const YMissionDesc& m, const YBriefingFacts& facts, int32_t b, int check)
{
    Flags f;
    // A negative roster mission means that no mission is selected. Together with a running race
    // this is free play, where the required time is ignored and goals are worded without targets.
    f.freePlayRace = facts.raceRunning && facts.rosterMission < 0;
    f.timed = Val(m, "REQ_TIME") > 0.0f && !f.freePlayRace;
    const int32_t ai = Int(m, "NUM_AI_PLAYERS");
    // Other local players count as opponents too, so a goal of destroying cars makes sense without
    // any AI car.
    f.opponents = Val(m, "NUM_AI_PLAYERS") > 0.0f || facts.localPlayers > 1;
    const int32_t launchers = Int(m, "LAUNCHERS_MODE");
    f.turrets = launchers != 0;
    // Mode 1 has both kinds of turret, 2 only guns and 3 only rockets; 0 has none.
    f.gunTurrets = launchers == 1 || launchers == 2;
    f.rocketTurrets = launchers == 1 || launchers == 3;
    f.stations = Val(m, "ENERGY_STATION") != 0.0f;
    static const char* const kWeaponKeys[5][3] = {
        {"CAR_GUN_MAX", "CAR_GUN_START", "NUM_ITEM_WEAPON_GUN"},
        {"CAR_ROCKET_MAX", "CAR_ROCKET_START", "NUM_ITEM_WEAPON_ROCKET"},
        {"CAR_AUTO_ROCKET_MAX", "CAR_AUTO_ROCKET_START", "NUM_ITEM_WEAPON_AUTO_ROCKET"},
        {"CAR_BOMB_MAX", "CAR_BOMB_START", "NUM_ITEM_WEAPON_BOMB"},
        {"CAR_ELECTRIC_MAX", "CAR_ELECTRIC_START", "NUM_ITEM_WEAPON_ELECTRIC"},
    };
    f.anyWeapon = false;
    for (int i = 0; i < 5; ++i) {
        // A weapon counts only if cars carry guns, its maximum is not zero and there is some way
        // to get ammunition, either at the start or from pick-ups. A maximum of 10 with no start
        // ammunition and no items leaves the weapon out.
        f.weapon[i] = Val(m, "CAR_WITH_GUNS") != 0.0f && Val(m, kWeaponKeys[i][0]) != 0.0f &&
                      (Val(m, kWeaponKeys[i][1]) != 0.0f || Val(m, kWeaponKeys[i][2]) != 0.0f);
        f.anyWeapon = f.anyWeapon || f.weapon[i];
    }
    // Objectives that can be timed are written without an end, and this suffix closes them: either
    // " in less than 2 minutes. " for a required time of 120, or just a full stop. Both forms end
    // the line.
    if (f.timed) {
        f.timeSuffix.clear();
        Add(f.timeSuffix, " in less than %s. \n", TimeText(Val(m, "REQ_TIME")).c_str());
    } else {
        f.timeSuffix = Local(".\n");
    }
    const int32_t mode = Int(m, "GAME_MODE");
    const float respawn = Val(m, "CAR_RESPAWN_TIME");
    const float lapTime = Val(m, "LAP_TIME");
    const float destCars = Val(m, "REQ_DEST_CARS");
    const float destLaunchers = Val(m, "REQ_DEST_LAUNCHERS");

    std::string out;
    Add(out, "/b(rgb,200,200,255)OBJECTIVES:/e(rgb)\n");
    // With check set, mission settings that contradict each other are reported in red inside the
    // text, by the names of the values. FitMissionBriefing passes 0, so its text has none of these
    // lines.
    if (check) {
        if (respawn != 0.0f && lapTime == 0.0f && Val(m, "REQ_TIME") == 0.0f)
            Add(out, "/b(rgb,255,0,0)MIS_CAR_RESPAWN_TIME != 0 && MIS_LAP_TIME == 0 && MIS_REQ_TIME == 0\n/e(rgb)");
        if (mode == kModeJump && ai != 0)
            Add(out, "/b(rgb,255,0,0)MIS_GAME_MODE == SVM_JUMP && MIS_NUM_AI_PLAYERS != 0\n/e(rgb)");
    }
    // The label is written only when a second goal is set as well; a single objective stands
    // without it.
    auto primary = [&](bool both) {
        if (both)
            Add(out, "/b(rgb,220,220,220)PRIMARY:/e(rgb) ");
    };
    auto secondary = [&]() { Add(out, "/b(rgb,220,220,220)SECONDARY:/e(rgb) "); };
    // The secondary objective of the lap race and the pick-up.
    auto carsOrLaunchers = [&](bool capitals) {
        // A car goal takes precedence: once it is set, the launcher goal is not mentioned here,
        // even if the car line itself is dropped for lack of opponents.
        if (destCars != 0.0f) {
            if (f.opponents) {
                secondary();
                Add(out, "Destroy /b(rgb,200,255,255)%d/e(rgb) cars. \n", static_cast<int32_t>(destCars));
            }
            return;
        }
        if (destLaunchers == 0.0f)
            return;
        // Each case is a whole sentence, because the sentence is the lookup key; the capitalised
        // forms are therefore separate keys. The text stays null, and nothing is written, when the
        // mission has neither turrets nor stations.
        const char* text = nullptr;
        if (f.turrets && f.stations)
            text = capitals ? "Destroy /b(rgb,200,255,255)%d/e(rgb) Turrets and Stations. \n"
                            : "Destroy /b(rgb,200,255,255)%d/e(rgb) turrets or stations. \n";
        else if (f.turrets)
            text = capitals ? "Destroy /b(rgb,200,255,255)%d/e(rgb) Turrets. \n"
                            : "Destroy /b(rgb,200,255,255)%d/e(rgb) turrets. \n";
        else if (f.stations)
            text = capitals ? "Destroy /b(rgb,200,255,255)%d/e(rgb) Stations. \n"
                            : "Destroy /b(rgb,200,255,255)%d/e(rgb) stations. \n";
        if (text) {
            secondary();
            Add(out, text, static_cast<int32_t>(destLaunchers));
            f.launchersMentioned = true;
        }
    };
    const bool carsOrLauncherGoal = destCars != 0.0f || destLaunchers != 0.0f;
    switch (mode) {
    case kModeLap: {
        primary(carsOrLauncherGoal);
        // Only whether this is zero matters below, and it is zero exactly when the session's
        // current mission has no AI cars. Without them the elimination sentence is not used.
        const int32_t last = std::min(facts.currentAiPlayers, facts.playType == 1 ? 2 : 3);
        // The first goal that applies wins: a checkpoint count, then elimination, then the lap
        // goal. The first two are complete sentences, while the three lap wordings stop before the
        // full stop so that the time suffix can follow.
        if (Val(m, "REQ_LAP_CHECK") > 0.0f) {
            Add(out, "Drive through at least /b(rgb,200,255,255)%d/e(rgb) checkpoints. \n", Int(m, "REQ_LAP_CHECK"));
        } else if (facts.currentElimination != 0 && last != 0) {
            Add(out, "Car in last place is eliminated after each lap.\n");
        } else {
            if (Int(m, "LAP_MODE") == 2)
                Add(out, "Drive through all checkpoints in any order");
            else if (facts.laps == 1)
                Add(out, "You have to drive through all checkpoints");
            else
                Add(out, "You have to complete /b(rgb,200,255,255)%d/e(rgb) laps", facts.laps);
            out += f.timeSuffix;
        }
        carsOrLaunchers(false);
        break;
    }
    case kModePick: {
        primary(carsOrLauncherGoal);
        const int32_t items = Int(m, "REQ_ITEMS");
        // The time is needed on its own here, since it stands inside the sentence rather than in
        // the common suffix.
        const std::string time = f.timed ? TimeText(Val(m, "REQ_TIME")) : std::string();
        // With an item count set, the wording becomes "at least" when AI cars take part. The count
        // is always the first argument and the time the second, so both wordings of a pair must
        // keep that order.
        if (Val(m, "REQ_ITEMS") != 0.0f) {
            if (f.timed)
                Add(out,
                    ai > 0 ? "Pick at least /b(rgb,200,255,255)%d/e(rgb) \"Euro\" items in less than %s."
                           : "Pick /b(rgb,200,255,255)%d/e(rgb) \"Euro\" items in less than %s.",
                    items, time.c_str());
            else
                Add(out,
                    ai > 0 ? "Pick at least /b(rgb,200,255,255)%d/e(rgb) \"Euro\" items."
                           : "Pick /b(rgb,200,255,255)%d/e(rgb) \"Euro\" items.",
                    items);
        } else if (f.timed && ai == 0) {
            // Without a count the goal is all items, stated for a timed mission without AI cars or
            // while a race is running. In other cases the player gets no sentence, and check
            // reports the missing value.
            Add(out, "Pick all \"Euro\" items in less than %s.", time.c_str());
        } else if (facts.raceRunning) {
            Add(out, "Pick all \"Euro\" items.");
        } else if (check) {
            Add(out, ai != 0 ? "/b(rgb,255,0,0)SVM_PICK && not MIS_REQ_ITEMS && MIS_NUM_AI_PLAYERS > 0\n/e(rgb)"
                             : "/b(rgb,255,0,0)SVM_PICK && not MIS_REQ_ITEMS && not MIS_REQ_TIMES\n/e(rgb)");
        }
        out += "\n";
        carsOrLaunchers(true);
        break;
    }
    case kModeJump:
        if (f.freePlayRace)
            Add(out, "Get points for air tricks.\n");
        else
            Add(out, "Get /b(rgb,200,255,255)%d/e(rgb) points for air tricks.\n", Int(m, "REQ_POINTS"));
        break;
    case kModeDestroyCars:
    case kModeArena: {
        // In these modes the launcher goal is a second objective beside cars or points, so it
        // decides whether the labels appear.
        const int32_t launcherGoal = Int(m, "REQ_DEST_LAUNCHERS");
        primary(launcherGoal != 0);
        const float points = Val(m, "REQ_POINTS");
        if (f.freePlayRace) {
            Add(out, "Destroy cars\n");
        } else if (destCars == 0.0f && points == 0.0f) {
            if (check)
                Add(out, "/b(rgb,255,0,0)MIS_REQ_DEST_CARS == 0 && MIS_REQ_POINTS == 0/e(rgb)");
        } else if (destCars != 0.0f) {
            // If cars do not come back, no more can be asked for than there are AI cars. With 3 AI
            // cars and no respawn, a goal of 5 gives no sentence, only the red line under check. A
            // goal of 3 passes.
            if (respawn == 0.0f && destCars > Val(m, "NUM_AI_PLAYERS")) {
                if (check)
                    Add(out, "/b(rgb,255,0,0)MIS_CAR_RESPAWN_TIME == 0 &&\n MIS_REQ_DEST_CARS > "
                             "MIS_NUM_AI_PLAYERS\n/e(rgb)");
            } else {
                Add(out, "Destroy /b(rgb,200,255,255)%d/e(rgb) cars", static_cast<int32_t>(destCars));
                out += f.timeSuffix;
            }
        } else if (respawn == 0.0f && Val(m, "NUM_AI_PLAYERS") * 100.0f < points) {
            if (check)
                Add(out, "/b(rgb,255,0,0)MIS_CAR_RESPAWN_TIME == 0 &&\n MIS_REQ_POINTS > "
                         "MIS_NUM_AI_PLAYERS*100\n/e(rgb)");
        } else {
            Add(out, "Get /b(rgb,200,255,255)%d/e(rgb) points for smashing other cars", static_cast<int32_t>(points));
            out += f.timeSuffix;
        }
        // Unlike in the lap and pick modes, this goal is added even if a car goal was written
        // above.
        if (launcherGoal != 0) {
            const char* text = nullptr;
            if (f.turrets && f.stations)
                text = "Destroy /b(rgb,200,255,255)%d/e(rgb) Turrets and Stations. \n";
            else if (f.turrets)
                text = "Destroy /b(rgb,200,255,255)%d/e(rgb) Turrets. \n";
            else if (f.stations)
                text = "Destroy /b(rgb,200,255,255)%d/e(rgb) Stations. \n";
            if (text) {
                secondary();
                Add(out, text, launcherGoal);
                f.launchersMentioned = true;
            }
        }
        break;
    }
    case kModeDestroyLaunchers: {
        primary(Int(m, "REQ_DEST_CARS") != 0);
        // Launchers cannot be a goal without a weapon to destroy them, so the sentence then gives
        // way to a red line under check.
        if (!f.anyWeapon) {
            if (check)
                Add(out, "/b(rgb,255,0,0)no kesh\n/e(rgb)");
        } else {
            f.launchersMentioned = true;
            // The amount is prepared as text so that one sentence can take either the word "all"
            // or a highlighted number. A goal of zero means all of them.
            std::string count;
            if (destLaunchers == 0.0f)
                count = Local("all");
            else
                Add(count, "/b(rgb,200,255,255)%d/e(rgb)", static_cast<int32_t>(destLaunchers));
            const char* text = nullptr;
            // The combinations are tested from the most to the least specific. Moving a single
            // test such as gunTurrets up would hide the cases that join it with rockets or
            // stations.
            if (f.gunTurrets && f.rocketTurrets && f.stations)
                text = "Destroy %s Turrets and Stations";
            else if (f.gunTurrets && f.rocketTurrets)
                text = "Destroy %s Gun and Rocket Turrets";
            else if (f.gunTurrets && f.stations)
                text = "Destroy %s Gun Turrets and Energy Stations";
            else if (f.gunTurrets)
                text = "Destroy %s Gun Turrets";
            else if (f.rocketTurrets && f.stations)
                text = "Destroy %s Rocket Turrets and Energy Stations";
            else if (f.rocketTurrets)
                text = "Destroy %s Rocket Turrets";
            else if (f.stations)
                text = "Destroy %s Energy Stations";
            if (text) {
                Add(out, text, count.c_str());
                out += f.timeSuffix;
            }
        }
        if (destCars != 0.0f && f.opponents) {
            secondary();
            Add(out, "Destroy /b(rgb,200,255,255)%d/e(rgb) cars. \n", static_cast<int32_t>(destCars));
        }
        break;
    }
    default:
        break;
    }

    // This is the time the player starts with, separate from the required time in the objectives.
    // The sentence is left open after "available" so that either the bonus text or a plain full
    // stop can end it.
    if (lapTime != 0.0f) {
        out += kGap;
        Add(out, "/b(rgb,200,200,255)MISSION TIME:/e(rgb)\n %s available", TimeText(lapTime).c_str());
        if (Val(m, "LAP_TIME_FOR_CHECKPOINT") != 0.0f && (mode == kModePick || mode == kModeLap))
            Add(out, ". For each %s you get additional time.\n",
                Local(mode == kModePick ? "\"Euro\" item" : "checkpoint"));
        else
            Add(out, ".\n");
    }

    // The arena is the last block to be given up as b rises; it is gone from 5 on.
    if (b < 5) {
        if (f.freePlayRace) {
            out += kGap;
            Add(out, "/b(rgb,200,200,255)BATTLE ARENA:/e(rgb)\nAll.\n");
        } else if (facts.levels) {
            bool found = false;
            // Only the first variant that matches the mission's level list is named, and found
            // stops both loops. The list counts levels and variants from 1, hence the added ones:
            // the first variant of the first level is asked for as 1, 1. If nothing matches, the
            // block is left out.
            for (int32_t l = 0; l < facts.levels->Count() && !found; ++l) {
                // The cast is unchecked, so the catalogue in the facts must hold YLevelGroup
                // objects.
                const auto* g = static_cast<const YLevelGroup*>(facts.levels->At(l));
                for (int32_t v = 0; v < g->VariantCount() && !found; ++v) {
                    if (!MatchLevelList(m.levels, l + 1, v + 1))
                        continue;
                    found = true;
                    const YLevelEntry& e = *g->variants[static_cast<size_t>(v)];
                    out += kGap;
                    Add(out, "/b(rgb,200,200,255)BATTLE ARENA:/e(rgb)\n %s - %s.\n", g->name2 ? g->name2 : "",
                        e.name ? e.name : "");
                }
            }
        }
    }

    out += kGap;
    Add(out, "/b(rgb,200,200,255)WEAPONS:/e(rgb)\n");
    static const char* const kWeaponNames[5] = {"Chaingun", "Rockets", "S.V.M. Rockets", "Jumpy Bombs",
                                                "Electric Bolts"};
    // The full set shrinks to "All." only from b 4 on; below that the five names are written out.
    const bool all = f.weapon[0] && f.weapon[1] && f.weapon[2] && f.weapon[3] && f.weapon[4];
    if (!f.anyWeapon) {
        Add(out, "NONE.\n");
    } else if (all && b >= 4) {
        Add(out, "All.\n");
    } else {
        bool first = true;
        for (int i = 0; i < 5; ++i) {
            if (!f.weapon[i])
                continue;
            if (!first)
                out += ", ";
            out += Local(kWeaponNames[i]);
            first = false;
        }
        out += ".\n";
    }

    // Zero means destroyed cars do not return, so there is no block. Fractions are cut: 2.5 is
    // shown as 2.
    if (respawn != 0.0f) {
        out += kGap;
        Add(out, "/b(rgb,200,200,255)RESPAWN:/e(rgb)\nAfter /b(rgb,200,255,255)%d/e(rgb) seconds\n",
            static_cast<int32_t>(respawn));
    }

    out += kGap;
    Add(out, "/b(rgb,200,200,255)AI OPPONENTS:/e(rgb)\n");
    // With two or more local players, an arena is described as having no AI drivers, whatever
    // count the mission sets.
    if (mode == kModeArena && facts.localPlayers >= 2) {
        Add(out, "NONE.\n");
    } else if (Val(m, "NUM_AI_PLAYERS") > 0.0f) {
        // At most 3 AI drivers are announced, and at most 4 cars together with the local players:
        // 3 AI cars and 2 players give 2 drivers.
        int32_t k = std::min(ai, 3);
        if (k + facts.localPlayers > 4)
            k = 4 - facts.localPlayers;
        Add(out, "/b(rgb,200,255,255)%d/e(rgb)  AI drivers.\n", k);
    } else {
        Add(out, "NONE.\n");
    }

    const bool spheres = Val(m, "NUM_DAMAGE_SPHERES") != 0.0f;
    // Turrets and stations are listed only if no objective has named them; damage spheres are
    // listed in either case.
    if ((!f.launchersMentioned && (f.turrets || f.stations)) || spheres) {
        out += kGap;
        Add(out, "/b(rgb,200,200,255)ADDITIONAL THREATS:/e(rgb)\n");
        const char* separator = "";
        if (!f.launchersMentioned) {
            static const char* const kGunTypes[5] = {"Glimmer Death", "Solid Fist", "Black Hole", "Quick Wasp",
                                                     "Iron Bow"};
            static const char* const kRocketTypes[3] = {"Nitrogen Comet", "Strong Hammer", "Deadly Owl"};
            static const char* const kStationTypes[3] = {"Electron Nightmare", "Neutron Pestle", "Proton Plume"};
            // Adds one threat and sets the shared separator, so the first entry gets none and
            // later ones a comma. Below b 2 the type name is included, as in "'Solid Fist' Gun
            // Turrets"; from 2 on only "Gun Turrets" remains.
            auto kind = [&](bool present, const char* word, const char* type) {
                if (!present)
                    return;
                if (b < 2)
                    Add(out, "%s'%s' %s", separator, Local(type), Local(word));
                else
                    out += std::string(separator) + Local(word);
                separator = ", ";
            };
            // The type is looked up even when that threat is absent, so the clamp must keep every
            // mission value inside its table. A gun type of 7 becomes 4, "Iron Bow".
            kind(f.gunTurrets, "Gun Turrets", kGunTypes[std::clamp(Int(m, "LAUNCH_GUN_TYPE"), 0, 4)]);
            kind(f.rocketTurrets, "Rocket Turrets", kRocketTypes[std::clamp(Int(m, "LAUNCH_ROCKET_TYPE"), 0, 2)]);
            kind(f.stations, "Energy Stations", kStationTypes[std::clamp(Int(m, "ENERGY_STATION_TYPE"), 0, 2)]);
        }
        if (spheres)
            out += std::string(separator) + Local("Neutron Zones");
        out += ".\n";
    }

    // Items can only come back from another car, so this needs a second local player or AI cars.
    const bool itemBack = Val(m, "ITEM_BACK") != 0.0f && (facts.localPlayers > 1 || ai != 0);
    // Each of these tests has its own line in the block, so the heading does not appear without
    // text. A new line that should open the block by itself needs its test here as well.
    if (Val(m, "RANDOM_START") != 0.0f || Val(m, "CAR_COLLIDE") == 0.0f || mode == kModeArena ||
        Val(m, "CAR_DEMOLITION_AMOUNT") > 0.0f || mode == kModeJump || Val(m, "CAR_DAMAGED_START") != 0.0f ||
        itemBack) {
        out += kGap;
        Add(out, "/b(rgb,200,200,255)MISCELLANEOUS:/e(rgb)\n");
        if (Val(m, "RANDOM_START") != 0.0f)
            Add(out, "Start point is selected randomly.\n");
        if (Val(m, "CAR_DAMAGED_START") != 0.0f)
            Add(out, "Your car is damaged at the begining of the level\n");
        if (Val(m, "CAR_COLLIDE") == 0.0f)
            Add(out, "Cars do not collide one with another.\n");
        if (Val(m, "SCALE_CAR_DAMAGE_AMOUNT") > 2.0f || Val(m, "SCALE_CAR_DAMAGE_COLLISION_AMOUNT") > 2.0f)
            Add(out, "Your car could be more easily destroyed in that mode - try to not hit anything!\n");
        if (mode == kModeArena) {
            Add(out, "/b(rgb,200,255,255)Arena/e(rgb) - you fight with other drivers in closed arena.");
            if (Val(m, "ARENA_DAMAGE") != 0.0f)
                Add(out, "When you drive outside arena your car is damaged.\n");
            else
                out += "\n";
        }
        if (Val(m, "CAR_DEMOLITION_AMOUNT") > 0.0f) {
            Add(out, "/b(rgb,200,255,255)Destruction/e(rgb) mode - hit other car to destroy it.\n");
            if (check && Val(m, "NUM_ITEM_INV") != 0.0f)
                Add(out, "/b(rgb,255,0,0)MIS_NUM_ITEM_INV != 0\n/e(rgb)");
        }
        if (mode == kModeJump)
            Add(out, "/b(rgb,200,255,255)Jump/e(rgb) mode - you get points for jumping in the air and for any trick "
                     "you perform when you are flying.\n");
        if (itemBack)
            Add(out, "Items from destroyed car reappear at the battle arena.\n");
    }

    // The mission's closing text may be null or empty, and both count as absent.
    const bool descEnd = m.descEnd && m.descEnd[0];
    const bool turboTip = mode == kModeJump && Val(m, "CAR_TURBO_MAX") != 0.0f;
    const bool healthTip = Val(m, "NUM_ITEM_HEALTH") == 0.0f && respawn == 0.0f;
    const float launcherRespawn = Val(m, "LAUNCHERS_RESPAWN_TIME");
    // Tips are the first thing to go: they appear only at b 0.
    if (b < 1 && (turboTip || healthTip || launcherRespawn != 0.0f || descEnd)) {
        out += kGap;
        Add(out, "/b(rgb,200,200,255)TIPS:/e(rgb)\n");
        if (turboTip)
            Add(out, "Use turbo to accelerate car, try to make car spinning in the air, and do not press "
                     "stabilizer!\n");
        if (healthTip)
            Add(out, "There are no health item at the battle arena - so try to not destroy your car.\n");
        if (launcherRespawn > 1.0f) {
            const int32_t t = static_cast<int32_t>(launcherRespawn);
            if (f.gunTurrets && f.rocketTurrets && f.stations)
                Add(out, "Stations and Turrets are automatically respawned after /b(rgb,200,255,255)%d/e(rgb)sec.", t);
            else if (f.gunTurrets || f.rocketTurrets)
                Add(out, "Turrets are automatically respawned after /b(rgb,200,255,255)%d/e(rgb)sec.", t);
            else if (f.stations)
                Add(out, "Stations are automatically respawned after /b(rgb,200,255,255)%d/e(rgb)sec.", t);
        }
        // Appended directly rather than through Add, so it is not looked up in the configuration
        // and a percent sign in it stays as written.
        if (descEnd)
            out += m.descEnd;
    }
    return out;
}

int32_t FitMissionBriefing(YRichTextBox& box, const YMissionDesc& mission, const YBriefingFacts& facts,
                           int32_t maxHeight)
{
    // The text gets shorter at b 1, 2, 4 and 5 and stays the same from 5 to 9. Each try replaces
    // the box's text, so on return the box holds the text of the level that is returned.
    for (int32_t b = 0; b <= 9; ++b) {
        box.SetText(BuildMissionBriefing(mission, facts, b, 0).c_str());
        box.Layout();
        YRect r{};
        box.GetTextBounds(&r);
        // The height must be strictly below the limit; a text of exactly maxHeight moves on to the
        // next level.
        if (r.bottom - r.top < maxHeight)
            return b;
    }
    // Even the shortest form was too high. It stays in the box, and 9 is also what a fit at the
    // last level would return, so the caller cannot tell the two apart from the result.
    return 9;
}
