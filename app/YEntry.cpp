/*
 * Turns the arguments into one command line and runs a single application object inside the
 * lifetime of the global yc. AppMain stores the line in g_commandLine, and DataFolderOf parses
 * that same line to find the folder that the instance lock is taken for. The order of the teardown
 * matters: the application is deleted while yc still exists, the loader's path is read before the
 * configuration is cleared, and yc is set to null before its object is deleted.
 */
#include "app/YEntry.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "app/YApp.h"
#include "core/YClass.h"
#include "core/YCommandLine.h"
#include "core/YPathVars.h"
#include "platform/PlatMessageBox.h"
#include "platform/PlatProcess.h"
#include "platform/PlatRand.h"
#include "platform/PlatWindow.h"
#include "render/YRend.h"
#include "state/YAppKeys.h"

namespace {

const char kProduct[] = "Scrapvolt";
std::string g_commandLine;

// One argument as the system's command line would hold it.
void AppendArgument(std::string& text, const char* arg)
{
    if (!text.empty())
        text += ' ';
    // An empty argument is quoted because it would otherwise vanish between the blanks. Blanks and
    // tabs need quotes so that the text splits back into the same arguments.
    bool quote = *arg == '\0' || std::string(arg).find_first_of(" \t") != std::string::npos;
    if (quote)
        text += '"';
    text += arg;
    if (quote)
        text += '"';
}

}  // namespace

std::string DataFolderOf(const std::string& commandLine)
{
    // The splitter takes writable text, so it works on a terminated copy. The token array has more
    // slots than the text has characters, so it cannot run short.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    std::vector<char*> tokens(line.size() + 1);
    int count = 0;
    SplitCommandLine(line.data(), tokens.data(), &count, static_cast<int>(tokens.size()));
    YPathVars vars;
    vars.Init(&count, tokens.data());
    const char* dir = vars.Find("dir");
    // The text is copied into the returned string before vars is destroyed.
    return dir ? dir : "";
}

// The pointer is into the stored string and may go stale once the command line is set again.
const char* GetProcessCommandLine() { return g_commandLine.c_str(); }

void SetProcessCommandLine(const char* text) { g_commandLine = text ? text : ""; }

void OnOutOfMemory()
{
    plat::ShowCursor(true);
    plat::MessageBox(nullptr, "MEMORYALLOCATION", kProduct, plat::kMbOk);
    plat::ShowCursor(false);
    std::exit(-1);
}

std::string LoaderToStart(YConfig& config)
{
    if (!Read(config, appkeys::kLoaderAutoClose))
        return {};
    char loader[260] = "";
    config.GetStringInto(appkeys::kLoaderDir.section, appkeys::kLoaderDir.key, loader, sizeof loader,
                         appkeys::kLoaderDir.def);
    return loader;
}

int AppMain(int argc, char** argv, const std::function<int(YApp&)>& run)
{
    // A quit signal from here on ends the run through the message pump.
    plat::InstallQuitSignals();
    // Option names reach every later reader in upper case; values keep
    // their case (a path variable's value is a path). The name of a "-def"
    // variable is upper-cased too: names compare without case anyway.
    std::string args;
    bool defValue = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option is upper-cased whole, the argument after "-DEF" up to its equals sign, others
        // not at all: "-def dir=C:\Data" becomes "-DEF DIR=C:\Data". Without an equals sign the
        // search gives a huge value, and the loop's second test stops at the argument's end.
        const size_t upTo = arg[0] == '-' ? arg.size() : defValue ? arg.find('=') : 0;
        for (size_t k = 0; k < upTo && k < arg.size(); ++k)
            arg[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[k])));
        defValue = arg == "-DEF";
        AppendArgument(args, arg.c_str());
    }
    g_commandLine.clear();
    AppendArgument(g_commandLine, argc > 0 ? argv[0] : kProduct);
    if (!args.empty())
        g_commandLine += ' ' + args;

    // One copy per data folder.
    const std::string dataFolder = DataFolderOf(g_commandLine);
    plat::InstanceLock lock(kProduct, dataFolder);
    if (!lock.Acquire()) {
        if (!plat::ActivateRunningInstance(kProduct, dataFolder))
            plat::MessageBox(nullptr, "Another User is using Application", kProduct, plat::kMbOk);
        // Neither yc nor the application exists yet, so there is nothing to tear down.
        return kAppAnotherCopy;
    }
    plat::SRand(static_cast<uint32_t>(std::time(nullptr)));
    // Installed before the two big objects are built, so running out of memory while building them
    // is reported too.
    std::set_new_handler([] { OnOutOfMemory(); });
    plat::PreloadImage(plat::GetProgramModule(), 0x71F);

    yc = new YClass;
    YApp* app = new YApp;
    // The hook refers to the caller's function instead of copying it, so it may only be called
    // while AppMain is running.
    if (run)
        app->runHook = [app, &run] { return run(*app); };
    int result = app->InitAndRun(nullptr, nullptr, args.c_str(), plat::kSwShow);
    // Copied out now because the application is deleted before the answer is chosen.
    const bool badChoice = app->startStatus == 2;

    app->rendGL.Shutdown();
    app->rendDX.Shutdown();
    plat::ReleaseCapture();

    if (plat::GetDesktopBitsPerPixel() == 8) {
        // The store saves itself as it is destroyed; no loader is started.
        delete app;
        YClass* root = yc;
        yc = nullptr;
        delete root;
        return badChoice ? kAppBadChoice : result ? kAppRunEnded : kAppStartFailed;
    }
    // Released before the loader starts, so a copy that starts afterwards finds the folder free.
    lock.Release();
    delete app;
    const std::string loader = LoaderToStart(yc->config);
    yc->config.SaveAndClear();
    YClass* root = yc;
    yc = nullptr;
    delete root;
    plat::ShutdownWindowSystem();
    if (!loader.empty())
        plat::StartProgram(loader.c_str());
    return badChoice ? kAppBadChoice : result ? kAppRunEnded : kAppStartFailed;
}
