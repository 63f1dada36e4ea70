// A driver's profile store and the roster file through the roster's load:
// the first byte splits the input into "dat.sv" and the profile's
// "config.yi". Every value read must come out clamped, and nothing but the
// profile root may be written.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/YClass.h"
#include "core/YPathVars.h"
#include "fuzz/FuzzSupport.h"
#include "race/YMissionDesc.h"
#include "race/YPlayerRoster.h"

namespace {

const std::string& Dir()
{
    // The folder is made on the first call and kept for the process, so later inputs reuse it.
    static const std::string dir = [] {
        char tmpl[] = "/dev/shm/scrapvolt-fuzz-XXXXXX";
        // The fallback text is shorter than the first template, so it fits the array; both end in
        // the six X's that mkdtemp replaces in place.
        if (access("/dev/shm", W_OK) != 0)
            std::snprintf(tmpl, sizeof tmpl, "/tmp/svfuzz-XXXXXX");
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp/svfuzz");
    }();
    return dir;
}

// nftw stops at the first nonzero return, so a failed removal ends the walk.
int Remove(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // With 11 bytes and a first byte of 4, "dat.sv" gets 4 bytes and "config.yi" the other 6; a
    // first byte of 200 is cut to 10 and leaves "config.yi" empty.
    const size_t cut = std::min<size_t>(data[0], size - 1);
    const std::string root = Dir() + "/sc";
    // Files of the previous input must not leak into this one. FTW_DEPTH visits contents before
    // their folder, since remove fails on a full one; FTW_PHYS keeps the walk from following
    // links.
    nftw(root.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
    mkdir(root.c_str(), 0755);
    mkdir((root + "/P").c_str(), 0755);
    fuzz::WriteInput(Dir() + "/dat.sv", data + 1, cut);
    fuzz::WriteInput(root + "/P/config.yi", data + 1 + cut, size - 1 - cut);
    // This file lies beside the root, not in it, and is read back at the end to show that the load
    // left it alone.
    fuzz::WriteInput(Dir() + "/outside", reinterpret_cast<const uint8_t*>("keep"), 4);

    yc = new YClass;
    {
        // Declared before the roster that points to it, so it is destroyed after it; the block
        // ends both before yc is deleted.
        YPathVars vars;
        vars.Add("dir", Dir().c_str());
        YPlayerRoster roster;
        roster.pathVars = &vars;
        roster.SetDirectory((Dir() + "/").c_str());
        roster.Load();
        Check(roster.playType >= 0 && roster.playType <= 2);
        Check(roster.splitLayout >= 0 && roster.splitLayout <= 3);
        Check(roster.envDetail >= 0 && roster.envDetail <= 2);
        Check(roster.curMission == -1);
        Check(roster.GetLocalProfile(0) != nullptr);
        YMissionDesc lap{nullptr, "m"};
        lap.values[kMisGameMode] = kModeLap;
        for (const auto& p : roster.profiles) {
            Check(p->name && *p->name);
            Check(p->ai || p->id > 19);
            Check(p->hudVersion >= 0 && p->hudVersion <= 3);
            Check(p->startControls >= 0 && p->startControls <= 5);
            Check(p->startControlsSplitscreen0 >= 0 && p->startControlsSplitscreen0 <= 5);
            Check(p->startControlsSplitscreen1 >= 0 && p->startControlsSplitscreen1 <= 5);
            Check(p->curCampaign >= 0 && p->curCampaign <= 7);
            for (int32_t m : p->curMission)
                Check(m >= 0 && m <= 9);
            YRaceResult r;
            if (p->ReadResults(lap, r)) {
                Check(r.chCount >= 0 && r.chCount <= YRaceResult::kMaxCheckTimes);
                Check(std::isfinite(r.time) && std::isfinite(r.bestLap) && std::isfinite(r.damage));
            }
        }
    }
    delete yc;
    yc = nullptr;
    std::ifstream keep(Dir() + "/outside");
    std::string text;
    keep >> text;
    Check(text == "keep");
    return 0;
}
