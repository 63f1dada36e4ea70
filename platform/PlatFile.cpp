/*
 * Turns engine-style paths into POSIX ones and does file and directory work on the result. Path
 * arguments go through Resolve, which keeps a path that exists as written and otherwise walks it,
 * matching letter case against directory entries. ReplaceFile holds state between calls: Open
 * creates a temporary file, the caller writes to the returned stream, and Commit renames it over
 * the target or Abort removes it.
 */
#include "platform/PlatFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::string Convert(std::string_view path)
{
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool Exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Finds the entry of dir whose name matches name without regard to case.
bool MatchEntry(const std::string& dir, const std::string& name, std::string& found)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        // The first match in readdir order wins, and that order is not sorted.
        if (CompareNoCase(e->d_name, name) == 0) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + '/' + name;
}

// Resolves the components of a path one by one. After the first component
// that matches nothing the rest is taken as given.
std::string Resolve(std::string_view path)
{
    std::string conv = Convert(path);
    if (conv.empty() || Exists(conv))
        return conv;

    // With /data/Maps/a.txt on disk, \data\maps\A.TXT is walked as data (exists), maps (matched to
    // Maps) and A.TXT (matched to a.txt).
    std::string out = conv[0] == '/' ? "/" : "";
    bool failed = false;
    size_t pos = 0;
    while (pos < conv.size()) {
        size_t next = conv.find('/', pos);
        if (next == std::string::npos)
            next = conv.size();
        std::string comp = conv.substr(pos, next - pos);
        pos = next + 1;
        // Leading, doubled and trailing slashes give empty components; Join puts a single slash
        // back between the others.
        if (comp.empty())
            continue;
        std::string candidate = Join(out, comp);
        if (!failed && comp != "." && comp != ".." && !Exists(candidate)) {
            std::string found;
            if (MatchEntry(out.empty() ? "." : out, comp, found))
                candidate = Join(out, found);
            else
                failed = true;
        }
        out = candidate;
    }
    // The walk drops a trailing slash, so it is put back here: "obj/" stays "obj/".
    if (conv.back() == '/' && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values other than EOF, hence the cast for bytes above
        // 127.
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string ResolvePath(std::string_view path) { return Resolve(path); }

FILE* OpenFile(std::string_view path, const char* mode) { return std::fopen(ResolvePath(path).c_str(), mode); }

FileRead ReadFileBounded(std::string_view path, size_t maxBytes, std::vector<uint8_t>& out)
{
    out.clear();
    FILE* f = OpenFile(path, "rb");
    if (!f)
        return FileRead::CannotOpen;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Checked before the append, so out never grows past maxBytes; a file of exactly maxBytes
        // is accepted.
        if (out.size() + n > maxBytes) {
            std::fclose(f);
            out.clear();
            return FileRead::TooLarge;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    std::fclose(f);
    return FileRead::Ok;
}

bool FileExists(std::string_view path)
{
    struct stat st;
    std::string p = ResolvePath(path);
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(std::string_view path)
{
    struct stat st;
    std::string p = ResolvePath(path);
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDir(std::string_view path)
{
    std::string p = ResolvePath(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (::mkdir(p.c_str(), 0777) == 0)
        return true;
    // EEXIST also comes up when a plain file has the name, so only a directory counts as success.
    return errno == EEXIST && DirExists(p);
}

bool ListDir(std::string_view path, std::vector<DirEntry>& out)
{
    out.clear();
    std::string p = ResolvePath(path);
    // opendir fails on an empty name; here it means the current directory.
    if (p.empty())
        p = ".";
    DIR* d = ::opendir(p.c_str());
    if (!d)
        return false;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        DirEntry entry;
        entry.name = e->d_name;
        struct stat st;
        std::string full = p + (p.back() == '/' ? "" : "/") + entry.name;
        // stat follows links: a link to a directory is listed as one, a dangling link as a
        // non-directory.
        entry.isDir = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
        int c = CompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return true;
}

std::string CurrentDir()
{
    char buf[4096];
    if (!::getcwd(buf, sizeof buf))
        return std::string();
    std::string s(buf);
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

ReplaceFile::~ReplaceFile() { Abort(); }

FILE* ReplaceFile::Open(std::string_view path, const char* mode)
{
    // An uncommitted earlier file is dropped before its names are overwritten.
    Abort();
    m_target = ResolvePath(path);
    m_temp = m_target + ".tmp";
    // A fresh file of our own: a leftover temporary file or a link of that
    // name is removed first, never written through.
    ::unlink(m_temp.c_str());
    // The descriptor is write-only, so mode has to be a writing one.
    const int fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    m_file = fd >= 0 ? ::fdopen(fd, mode) : nullptr;
    if (fd >= 0 && !m_file) {
        ::close(fd);
        ::unlink(m_temp.c_str());
    }
    if (!m_file)
        m_temp.clear();  // not ours: never removed
    return m_file;
}

bool ReplaceFile::Commit()
{
    if (!m_file)
        return false;
    // Flush, then sync, then rename: the target name moves only to data already handed to the
    // disk.
    bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
    ok = ok && ::fsync(::fileno(m_file)) == 0;
    // fclose stands first in the expression so that the stream is closed even after an earlier
    // step failed.
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    ok = ok && std::rename(m_temp.c_str(), m_target.c_str()) == 0;
    if (!ok)
        std::remove(m_temp.c_str());
    m_temp.clear();
    return ok;
}

// Does nothing once Commit has run or when nothing was opened, so the destructor can call it in
// every state.
void ReplaceFile::Abort()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        std::remove(m_temp.c_str());
        m_temp.clear();
    }
}

}  // namespace plat
