#pragma once
// One run of a program shared by the tests that look at it: the game run
// once with all their screenshots instead of once a test. The first test
// process that asks makes the run, under a lock, so that tests running side
// by side wait for it instead of running it again; it keeps the run's exit
// status and output beside the files the run wrote, and the others read
// them. Under ctest the runs lie beside the run's demo data, which the
// DemoData fixture writes afresh (and whose runs it clears) for every test
// run; a suite run on its own keeps them for the process.

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

struct SharedRunResult {
    int status = -1;     ///< the run's exit status, -1 when it did not end by itself
    std::string output;  ///< its standard output and error
    std::string dir;     ///< the folder its files went to
    std::string File(const std::string& name) const { return dir + "/" + name; }
};

/// The folder the shared runs keep their files in.
inline const std::string& SharedRunsFolder()
{
    static const std::string folder = [] {
        const char* shared = std::getenv("SCRAPVOLT_DEMO_DATA");
        if (shared && *shared)
            return std::string(shared) + ".runs";
        static const std::unique_ptr<TempDir> own = std::make_unique<TempDir>();
        return own->Path();
    }();
    return folder;
}

/// The run called name (one name, one set of arguments): made by run(dir),
/// which writes its files into dir, unless an earlier test made it.
inline SharedRunResult SharedRun(const std::string& name, const std::function<ProgramRun(const std::string& dir)>& run)
{
    namespace fs = std::filesystem;
    SharedRunResult r;
    r.dir = SharedRunsFolder() + "/" + name;
    std::error_code ec;
    fs::create_directories(SharedRunsFolder(), ec);
    const std::string statusFile = r.dir + "/.status", outputFile = r.dir + "/.output";
    const int lock = open((r.dir + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock < 0)
        return r;
    while (flock(lock, LOCK_EX) != 0) {
    }
    std::ifstream done(statusFile);
    if (!(done >> r.status)) {
        // Not made yet, or its maker was stopped before it ended: made here.
        fs::remove_all(r.dir, ec);
        fs::create_directories(r.dir, ec);
        const ProgramRun p = run(r.dir);
        r.status = p.status;
        r.output = p.output;
        std::ofstream(outputFile, std::ios::binary) << p.output;
        std::ofstream(statusFile) << p.status << "\n";
    } else {
        std::ifstream out(outputFile, std::ios::binary);
        r.output.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
    }
    flock(lock, LOCK_UN);
    close(lock);
    return r;
}
