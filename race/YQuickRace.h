#pragma once
// YQuickRace: the race started from the command line, without a menu pass:
//   -race [L [V [C]]]  level, variant and car by their 1-based positions in
//                      the sorted catalogues;
//   -mission M         the mission (1-based); otherwise the first mission
//                      allowing (L, V), or, without numbers, the first lap
//                      mission and the first pair it allows;
//   -split LAYOUT      split screen (0..3) with two local players;
//   -fakeclock MS      the platform clock moves MS per message-pump pass
//                      and sleeps return at once (a race repeats step for
//                      step);
//   -seed N            the application seed, rand() and the session seeds;
//   -quitafter STEPS   the race ends after that many steps;
//   -autopilot [S]     the computer drives every car from S seconds after
//                      GO (0 without S).
//   -results FILE      the final records go to FILE as JSON when the race
//                      shows its results;
//   -shot FILE@STEP    the first frame drawn once STEP steps have run is
//                      saved to FILE (.bmp, or .jpg); several may be given.
//                      Only frames the race draws anyway are saved, so the
//                      shots change nothing the race does or draws later.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class YRaceHost;
class YRaceSession;
class YRaceState;

/// A frame of the race saved to a file: -shot FILE@STEP.
struct YRaceShot {
    std::string file;
    int64_t step = 0;
};

struct YQuickRaceOptions {
    bool race = false;
    int32_t numbers = 0;  ///< how many of level, variant, car were given
    int32_t level = 0;    ///< 1-based, 0 not given
    int32_t variant = 0;
    int32_t car = 0;
    int32_t mission = 0;       ///< 1-based, 0 not given
    int32_t split = -1;        ///< layout, -1 single player
    uint32_t fakeClockMs = 0;  ///< 0: the real clock
    bool haveSeed = false;
    uint32_t seed = 0;
    int64_t quitAfter = 0;
    float autopilot = -1.0f;       ///< seconds after GO, < 0: off
    std::string resultsFile;       ///< empty: none
    std::vector<YRaceShot> shots;  ///< by step, earliest first
};

/// Takes the quick-race options out of the tokens (count lowered); false
/// with a message naming the bad value. A "-shot" whose value does not end
/// in "@STEP" is left in place (the end-of-run screenshot).
bool ParseQuickRaceOptions(char** tokens, int* count, YQuickRaceOptions& out, std::string& error);

/// The choice against the catalogues: the roster filled (mission, level,
/// variant, car, split) and the mission settings applied. False with a
/// message naming the number or the pair no mission allows.
bool SetupQuickRace(YRaceSession& session, const YQuickRaceOptions& o, std::string& error);

/// The options every race takes, however it was started: the seed, the
/// autopilot, the step shots and the results file.
void ApplyRaceOptions(YRaceSession& session, const YQuickRaceOptions& o, YRaceState& race);
/// "-fakeclock" for a run through the menus: the fake clock runs from the
/// first visit on (started once).
void StartFakeClock(YRaceHost& host, const YQuickRaceOptions& o);

/// Runs the race (the top loop's race pass) on the session; 1 when it ran.
int RunQuickRace(YRaceSession& session, const YQuickRaceOptions& o);
