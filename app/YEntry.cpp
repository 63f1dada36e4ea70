#include "app/YEntry.h"
#include "app/YAppKeys.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "app/YApp.h"
#include "core/YClass.h"
#include "platform/PlatMessageBox.h"
#include "platform/PlatProcess.h"
#include "platform/PlatRand.h"
#include "platform/PlatWindow.h"
#include "render/YRend.h"

namespace {

const char kProduct[] = "Scrapvolt";
std::string g_commandLine;

// One argument as the system's command line would hold it.
void AppendArgument(std::string& text, const char* arg)
{
    if (!text.empty())
        text += ' ';
    bool quote = *arg == '\0' || std::string(arg).find_first_of(" \t") != std::string::npos;
    if (quote)
        text += '"';
    text += arg;
    if (quote)
        text += '"';
}

}  // namespace

const char* GetProcessCommandLine()
{
    return g_commandLine.c_str();
}

void SetProcessCommandLine(const char* text)
{
    g_commandLine = text ? text : "";
}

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

int AppMain(int argc, char** argv)
{
    // A quit signal from here on ends the run through the message pump.
    plat::InstallQuitSignals();
    plat::InstanceLock lock(kProduct);
    if (!lock.Acquire()) {
        if (!plat::ActivateRunningInstance(kProduct))
            plat::MessageBox(nullptr, "Another User is using Application", kProduct, plat::kMbOk);
        return 0;
    }
    plat::SRand(static_cast<uint32_t>(std::time(nullptr)));
    std::set_new_handler([] { OnOutOfMemory(); });
    plat::PreloadImage(plat::GetProgramModule(), 0x71F);

    // The arguments reach every later reader in upper case.
    std::string args;
    for (int i = 1; i < argc; ++i)
        AppendArgument(args, argv[i]);
    for (char& c : args)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    g_commandLine.clear();
    AppendArgument(g_commandLine, argc > 0 ? argv[0] : kProduct);
    if (!args.empty())
        g_commandLine += ' ' + args;

    yc = new YClass;
    YApp* app = new YApp;
    int result = app->InitAndRun(nullptr, nullptr, args.c_str(), plat::kSwShow);

    app->rendGL.Shutdown();
    app->rendDX.Shutdown();
    plat::ReleaseCapture();

    if (plat::GetDesktopBitsPerPixel() == 8) {
        // The store saves itself as it is destroyed; no loader is started.
        delete app;
        YClass* root = yc;
        yc = nullptr;
        delete root;
        return result;
    }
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
    return 1;
}
