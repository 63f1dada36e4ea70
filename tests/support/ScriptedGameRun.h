#pragma once
// The game run as a user runs it, its input a script of keys and clicks
// through the window's pump on the fake clock: the script written into a
// copy of the demo data, the game started on that copy in a drawing window.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/DemoDataCopy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RgbImage.h"
#include "tests/support/TempDir.h"

/// Writes text into the file at path; false when it cannot.
inline bool WriteTextFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fputs(text.c_str(), f);
    return std::fclose(f) == 0;
}

/// The game's arguments for the script data/script on the fake clock of
/// 130 ms a pass, with more after them.
inline std::vector<std::string> ScriptedGameArgs(const TempDir& data, const std::string& script,
                                                 const std::vector<std::string>& more = {})
{
    std::vector<std::string> a = {"-def", "dir=" + data.Path(), "-events", data.File(script), "-fakeclock", "130"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

/// The game on data with the script data/script (ScriptedGameArgs), in an
/// X11 window with runtime as its runtime folder; killed at limitMs.
/// whileRunning as RunProgram's.
inline ProgramRun RunScriptedGame(const TempDir& data, const std::string& script, const TempDir& runtime,
                                  const std::vector<std::string>& more, int limitMs,
                                  const std::function<void(pid_t)>& whileRunning = {})
{
    return RunProgram(BuildTreePath() + "app/scrapvolt", ScriptedGameArgs(data, script, more), "",
                      DrawingRunEnv(runtime.Path(), "x11"), limitMs, whileRunning);
}

/// The planes a run opened, in order, from its "menu: plane N" lines.
inline std::vector<int> OpenedPlanes(const std::string& log)
{
    std::vector<int> ids;
    const std::string tag = "menu: plane ";
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
        ids.push_back(std::atoi(log.c_str() + at + tag.size()));
    return ids;
}
