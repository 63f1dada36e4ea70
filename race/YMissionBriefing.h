#pragma once
// The mission briefing: the objectives, time limit, arena, weapons,
// respawn, computer opponents, threats, special rules and tips of a
// mission, composed as one rich-text string. Every sentence is looked up
// in section "menu", subsection "desc" (key: the English text) and used as
// a format only when it keeps the English conversions. Higher brevity
// levels leave sections out; the check switch adds the designer checks in
// red. Main thread only.

#include <cstdint>
#include <string>

class YCatalog;
class YMissionDesc;
class YRaceSession;

/// The facts of the current game the briefing reads.
struct YBriefingFacts {
    bool raceRunning = false;
    int32_t rosterMission = 0;  ///< the roster's current mission, -1 free play
    int32_t localPlayers = 1;
    int32_t playType = 0;          ///< 0 single, 1 split screen, 2 network
    int32_t currentAiPlayers = 0;  ///< the current mission's NUM_AI_PLAYERS
    int32_t currentElimination = 0;
    int32_t laps = 3;  ///< the race's lap count
    const YCatalog* levels = nullptr;
};

/// The facts of the session: its roster, current mission, lap count and
/// level catalogue; raceRunning as given.
YBriefingFacts BriefingFacts(YRaceSession& session, bool raceRunning);

/// The briefing of the mission at brevity level b.
std::string BuildMissionBriefing(const YMissionDesc& mission, const YBriefingFacts& facts, int32_t b, int check);

/// Sets the text box's briefing at brevity 0, 1, ... 9, stopping at the
/// first level whose laid-out text is less than maxHeight tall (9 stays
/// when none is); answers the level used.
class YRichTextBox;
int32_t FitMissionBriefing(YRichTextBox& box, const YMissionDesc& mission, const YBriefingFacts& facts,
                           int32_t maxHeight);
