// scrapvolt-mkdata DIR: writes the demo data set into DIR.
#include <cstdio>
#include <string>

#include "tools/mkdata/DemoData.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: scrapvolt-mkdata DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    // Trailing slashes go so that paths joined with "/" keep a single separator; the size test
    // leaves a lone "/" standing as the root.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (!WriteDemoData(dir))
        return 1;
    std::printf("scrapvolt-mkdata: demo data written to %s\n", dir.c_str());
    return 0;
}
