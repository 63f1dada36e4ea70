// Text configuration files: parse any bytes, then write and read the result back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <unistd.h>

#include "core/YConfig.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string& Dir()
{
    static std::string dir = [] {
        // tmpfs where there is one: the writer syncs every file it replaces.
        char tmpl[] = "/dev/shm/scrapvolt-fuzz-XXXXXX";
        if (access("/dev/shm", W_OK) != 0)
            std::snprintf(tmpl, sizeof tmpl, "/tmp/svfuzz-XXXXXX");
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp") + "/";
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::WriteInput(Dir() + "a.yi", data, size))
        return 0;

    YConfig c;
    if (c.LoadTextDir(Dir().c_str(), 1)) {
        c.BindSectionToFile("menu");
        c.GetString("menu", "k", "d");
        c.SaveText(Dir().c_str(), 1);
        YConfig back;
        back.LoadTextDir(Dir().c_str(), 1);
    }
    std::remove((Dir() + "a.yx").c_str());
    std::remove((Dir() + "config.yi").c_str());
    std::remove((Dir() + "config.yx").c_str());
    std::remove((Dir() + "menu.yx").c_str());
    return 0;
}
