// Entry point of the scrapvolt executable.
//
// For now it runs the services that exist: the command line and path
// variables, then the configuration store's start-up load and its save at
// exit. The application object and its top loop take this place later.
#include "core/YCommandLine.h"
#include "core/YConfig.h"
#include "core/YPathVars.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // One command-line text, as the platform would hand it over.
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i)
            line += ' ';
        line += '"';
        line += argv[i];
        line += '"';
    }
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    char* tokens[100];
    int count = 0;
    SplitCommandLine(text.data(), tokens, &count, 100);

    YPathVars vars;
    vars.Init(&count, tokens);
    std::string dir = vars.Expand("$(dir)\\");

    YConfig config;
    const char* message = nullptr;
    if (!config.LoadForStartup(dir.c_str(), &message)) {
        std::fprintf(stderr, "scrapvolt: %s\n", message ? message : "configuration not loaded");
        return 1;
    }
    std::printf("scrapvolt: configuration loaded from %s (%d files)\n", dir.c_str(), config.FileCount());
    config.SaveAndClear();
    return 0;
}
