#pragma once
// The plain quick race: the game with -race on the demo data, the fake clock
// at 5 ms a pass (a step a frame), seed 7, no keys and no further options.
// Every test that looks at its frames takes them from one run, with a shot
// at each step any of them looks at.

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/SharedRun.h"

/// The steps whose frames the run saves; the last ends the race.
inline const std::vector<int>& PlainRaceSteps()
{
    static const std::vector<int> steps = {200, 400, 460, 800, 900, 1000, 1500, 1900};
    return steps;
}

/// The run, made by the first test that asks (on its data folder, with its
/// runtime folder); the frame of step s is the run's File(PlainRaceShot(s)).
inline SharedRunResult PlainRace(const std::string& dataDir, const std::string& runtimeDir)
{
    return SharedRun("plain-race", [&](const std::string& dir) {
        std::vector<std::string> args = {"-def",
                                         "dir=" + dataDir,
                                         "-race",
                                         "-fakeclock",
                                         "5",
                                         "-seed",
                                         "7",
                                         "-quitafter",
                                         std::to_string(PlainRaceSteps().back())};
        for (int s : PlainRaceSteps())
            args.insert(args.end(), {"-shot", dir + "/" + std::to_string(s) + ".bmp@" + std::to_string(s)});
        return RunProgram(BuildTreePath() + "app/scrapvolt", args, "", DrawingRunEnv(runtimeDir, "x11"), 120000);
    });
}

inline std::string PlainRaceShot(int step) { return std::to_string(step) + ".bmp"; }
