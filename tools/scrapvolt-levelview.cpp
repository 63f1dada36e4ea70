// scrapvolt-levelview DATA LEVEL [-mission M] [-detail D] [-size WxH]
//                     [-camera x,y,z,yaw,pitch] [-frames N] [-shot FILE]
//                     [-physics] [-drop OBJECT x,y,z[,yaw,pitch,roll]]...
// Shows a level with a free camera and no race: the application starts on
// DATA as the game does and the viewer (tools/harness/YLevelViewer.h) runs in place of
// the top loop. Exits with 0 after a run, 1 when the start or the level
// failed, 2 for bad arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "app/YEntry.h"
#include "tools/harness/YLevelViewer.h"

int main(int argc, char** argv)
{
    YLevelViewOptions options;
    std::string error;
    if (!ParseLevelViewOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "scrapvolt-levelview: %s\n", error.c_str());
        std::fprintf(stderr, "usage: scrapvolt-levelview DATA LEVEL [-mission M] [-detail D] [-size WxH]\n"
                             "                           [-camera x,y,z,yaw,pitch] [-frames N] [-shot FILE]\n"
                             "                           [-physics] [-drop OBJECT x,y,z[,yaw,pitch,roll]]...\n"
                             "                           [-place OBJECT x,y,z,heading]... [-no-occluders]\n");
        return 2;
    }
    std::string dirDef = "dir=" + options.data;
    char program[] = "scrapvolt-levelview";
    char def[] = "-def";
    std::vector<char*> args = {program, def, dirDef.data(), nullptr};
    const int result = AppMain(3, args.data(), [&options](YApp& app) {
        YLevelViewer viewer(app, options);
        return viewer.Run();
    });
    return result == kAppRunEnded ? 0 : 1;
}
