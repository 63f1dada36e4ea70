#pragma once
// The entry function: the whole life of the process. It refuses a second
// copy, prepares the process, builds the root object and the application
// object, runs init-and-run and tears everything down in a fixed order,
// starting the loader program last.

#include <functional>
#include <string>

class YApp;
class YConfig;

/// What AppMain answers.
enum AppMainResult {
    kAppAnotherCopy = 0,  ///< another copy runs: it was activated or the user told
    kAppRunEnded = 1,     ///< the run ended normally
    kAppStartFailed = 2,  ///< start-up failed (a message box told why); shut down as after a run
    kAppBadChoice = 3,    ///< the quick race's choice was refused (exit status 2)
};

/// Runs the program. The process exits with 0 after kAppRunEnded, else 1.
/// A run function, when given, runs instead of the top loop once start-up
/// has succeeded (the tools that show a level without menus or race).
int AppMain(int argc, char** argv, const std::function<int(YApp&)>& run = {});

/// The process command line: the program path followed by the argument
/// text as the entry function left it (option names in upper case).
const char* GetProcessCommandLine();
void SetProcessCommandLine(const char* text);

/// The data folder a command line names: $(dir) as the path variables
/// define it ("-def dir=..." or the program's folder). The single-instance
/// lock is that folder's.
std::string DataFolderOf(const std::string& commandLine);

/// The handler of a failed operator new: a message box, then exit(-1).
[[noreturn]] void OnOutOfMemory();

/// The loader program to start at exit: "LoaderDir" of section "Path"
/// unless "LoaderAutoClose" is 0; empty for none.
std::string LoaderToStart(YConfig& config);
