// scrapvolt-mkdata DIR: writes the demo data set into DIR.
#include "tools/mkdata/DemoConfig.h"

#include "platform/PlatFile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: scrapvolt-mkdata DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    plat::MakeDir(dir);
    plat::MakeDir(dir + "/data");
    if (!plat::DirExists(dir)) {
        std::fprintf(stderr, "scrapvolt-mkdata: cannot create %s\n", dir.c_str());
        return 1;
    }
    bool ok = WriteDemoConfig(dir);
    if (!ok)
        return 1;
    std::printf("scrapvolt-mkdata: demo data written to %s\n", dir.c_str());
    return 0;
}
