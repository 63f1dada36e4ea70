#pragma once
// The demo data set, written once per test run and copied for each user:
// the game and the application write into their data folder, so no two
// users share one. Under ctest the DemoData fixture writes the set with
// scrapvolt-mkdata into the folder SCRAPVOLT_DEMO_DATA names (it appears
// there whole or not at all); a suite run on its own, or before the fixture
// has written it, runs the build tree's scrapvolt-mkdata once per process
// into a folder of its own. No suite links the writers for it.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

/// Writes the whole demo data set into dir with the build tree's
/// scrapvolt-mkdata; false when it cannot run or fails.
inline bool RunDemoDataWriter(const std::string& dir)
{
    const std::string tree = BuildTreePath();
    if (tree.empty() || dir.empty())
        return false;
    const ProgramRun r = RunProgramOnce(tree + "tools/mkdata/scrapvolt-mkdata", {dir}, "", {}, 120000);
    if (r.status != 0)
        std::fprintf(stderr, "scrapvolt-mkdata %s failed (%d): %s\n", dir.c_str(), r.status, r.output.c_str());
    return r.status == 0;
}

/// The folder holding the run's demo data ("" when it cannot be written).
inline const std::string& DemoDataSource()
{
    static const std::string source = [] {
        const char* shared = std::getenv("SCRAPVOLT_DEMO_DATA");
        std::error_code ec;
        if (shared && *shared && std::filesystem::is_directory(shared, ec))
            return std::string(shared);
        static const std::unique_ptr<TempDir> own = std::make_unique<TempDir>();
        return !own->Path().empty() && RunDemoDataWriter(own->Path()) ? own->Path() : std::string();
    }();
    return source;
}

/// A copy of the demo data into dir (made when missing); false when the set
/// is not there or a file cannot be copied.
inline bool CopyDemoData(const std::string& dir)
{
    const std::string& from = DemoDataSource();
    if (from.empty() || dir.empty())
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return false;
    fs::copy(from, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

/// A copy of the demo configuration alone (the files at the top of the set:
/// the ".yi" files and the config.yb snapshot) into dir (made when missing);
/// false when the set is not there or a file cannot be copied.
inline bool CopyDemoConfig(const std::string& dir)
{
    const std::string& from = DemoDataSource();
    if (from.empty() || dir.empty())
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return false;
    int copied = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
        if (!e.is_regular_file(ec))
            continue;
        fs::copy_file(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
        ++copied;
    }
    return !ec && copied > 0;
}

/// A copy of the demo data whose only human driver is `name` with the
/// profile id `id`, and the event script `script` as "events.txt".
inline bool CopyDemoDataWithDriver(const TempDir& data, const std::string& name, int id, const std::string& script)
{
    if (!CopyDemoData(data.Path()))
        return false;
    std::error_code ec;
    std::filesystem::create_directories(data.File("sc/" + name), ec);
    if (ec)
        return false;
    data.Write("sc/" + name + "/config.yi",
               "#YI v1.0\n[player]\n\"name\"=\"" + name + "\"\n\"id\"=\"" + std::to_string(id) + "\"\n");
    data.Write("events.txt", script);
    return true;
}
