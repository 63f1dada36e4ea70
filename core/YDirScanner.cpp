/*
 * Walks a directory tree and reports files whose extension fits the list chosen by the scan kind.
 * Scan stores the kind, expands path variables and resolves the directory before descending; Walk
 * takes the directory as given and uses the kind already held in m_kind. Both hand over to
 * WalkLevel, which calls itself for subdirectories. A callback answer of 0 ends the whole scan,
 * passed up through the levels as a result of 1.
 */
#include "core/YDirScanner.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/YPathVars.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"

namespace fs = std::filesystem;

namespace {

// Indexed by the scan kind; a kind outside the table gets an empty list, which matches nothing.
const char* const kLists[] = {
    "y|hi",
    "ds0|ds1|ds2|tga|bmp|pcx|jpeg|jpg|",
};

// The absolute, link-free form of a directory, or "" when it is none.
std::string CanonicalDir(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::canonical(plat::ResolvePath(path), ec);
    if (ec || !fs::is_directory(p, ec) || ec)
        return std::string();
    return p.string();
}

// Last write time in seconds since 1970. The file clock's epoch is not the
// system clock's in C++17, so the offset between the two is measured and
// rounded to whole seconds (the clocks differ by a whole number of them).
uint32_t WriteTimeOf(const fs::path& p)
{
    std::error_code ec;
    fs::file_time_type t = fs::last_write_time(p, ec);
    if (ec)
        return 0;
    using namespace std::chrono;
    const auto sysNow = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
    const auto fileNow = duration_cast<nanoseconds>(fs::file_time_type::clock::now().time_since_epoch());
    // The clocks are read one after the other, so the difference is slightly off; rounding removes
    // that error.
    const seconds offset = round<seconds>(sysNow - fileNow);
    const long long s = floor<seconds>(duration_cast<nanoseconds>(t.time_since_epoch()) + offset).count();
    // Times before 1970 give 0, the same answer as a failed read.
    if (s <= 0)
        return 0;
    return s >= 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(s);
}

}  // namespace

YDirScanner::YDirScanner(YPathVars* vars) : m_vars(vars) {}

void YDirScanner::Scan(int kind, const char* path, YDirScanCallback* callback, int recurse)
{
    m_kind = kind;
    if (!path || !callback)
        return;
    YPathVars* vars = m_vars;
    const std::string expanded = vars ? vars->Expand(path) : path;
    // The full path of the directory, as reading the current directory after
    // entering it would give.
    const std::string dir = CanonicalDir(expanded);
    if (dir.empty())
        return;
    std::vector<std::string> descent;
    WalkLevel(dir, callback, recurse, descent);
}

int YDirScanner::Walk(const char* dir, YDirScanCallback* callback, int recurse)
{
    if (!dir || !callback)
        return 0;
    std::vector<std::string> descent;
    return WalkLevel(dir, callback, recurse, descent);
}

int YDirScanner::WalkLevel(const std::string& dir, YDirScanCallback* callback, int recurse,
                           std::vector<std::string>& descent)
{
    std::vector<plat::DirEntry> entries;
    if (!plat::ListDir(dir, entries) || entries.empty())
        return 0;
    const std::string self = CanonicalDir(dir);
    // The list holds the resolved directories from the start down to this one, so a link back to a
    // parent ends here instead of recursing without end. Entries are removed on the way out, so a
    // directory reached by two separate links is scanned twice.
    if (self.empty() || std::find(descent.begin(), descent.end(), self) != descent.end())
        return 0;
    descent.push_back(self);

    const char* list = (m_kind >= 0 && m_kind < static_cast<int>(std::size(kLists))) ? kLists[m_kind] : "";
    int stop = 0;
    for (const plat::DirEntry& e : entries) {
        if (stop)
            break;
        const std::string full = dir + "\\" + e.name;
        if (e.isDir) {
            if (!recurse || CompareNoCase(e.name.c_str(), "temp") == 0 || e.name[0] == '.')
                continue;
            if (WalkLevel(full, callback, recurse, descent))
                stop = 1;
            continue;
        }
        // Splits at the last dot: a.b.tga gives a.b and tga. A name without a dot has an empty
        // extension and is not reported.
        const size_t dot = e.name.rfind('.');
        const std::string name = dot == std::string::npos ? e.name : e.name.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : e.name.substr(dot + 1);
        if (!MatchExtension(ext.c_str(), list))
            continue;
        YFindData find;
        find.name = e.name;
        const fs::path p = plat::ResolvePath(full);
        std::error_code ec;
        const uintmax_t size = fs::file_size(p, ec);
        // A file whose size cannot be read is still reported, with size 0.
        find.size = ec ? 0 : static_cast<uint64_t>(size);
        find.writeTime = WriteTimeOf(p);
        if (callback->OnFile(full.c_str(), name.c_str(), ext.c_str(), find) == 0)
            stop = 1;
    }
    descent.pop_back();
    return stop;
}

// Tests whether the extension begins with one of the list's entries, ignoring case. The entry "y"
// therefore accepts yi and yx, while jpe fails against "jpeg" because the entry is longer. Empty
// entries are skipped, since they would match everything.
int YDirScanner::MatchExtension(const char* extension, const char* list)
{
    if (!extension || !*extension || !list)
        return 0;
    const size_t extLen = std::strlen(extension);
    const char* p = list;
    while (*p) {
        const char* end = std::strchr(p, '|');
        const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len > 0 && len <= extLen) {
            size_t i = 0;
            while (i < len && ToLowerChar(extension[i]) == ToLowerChar(p[i]))
                ++i;
            if (i == len)
                return 1;
        }
        if (!end)
            break;
        p = end + 1;
    }
    return 0;
}
