#pragma once
// The demo data set, written once per test run and copied for each user:
// the game and the application write into their data folder, so no two
// users share one. Under ctest the DemoData fixture writes the set with
// scrapvolt-mkdata into the folder SCRAPVOLT_DEMO_DATA names (it appears
// there whole or not at all); a suite run on its own, or before the fixture
// has written it, writes the set once per process into a folder of its own.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "tests/support/TempDir.h"
#include "tools/mkdata/DemoData.h"

/// The folder holding the run's demo data ("" when it cannot be written).
inline const std::string& DemoDataSource()
{
    static const std::string source = [] {
        const char* shared = std::getenv("SCRAPVOLT_DEMO_DATA");
        std::error_code ec;
        if (shared && *shared && std::filesystem::is_directory(shared, ec))
            return std::string(shared);
        static const std::unique_ptr<TempDir> own = std::make_unique<TempDir>();
        return !own->Path().empty() && WriteDemoData(own->Path()) ? own->Path() : std::string();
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
