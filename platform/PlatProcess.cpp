/*
 * Gives the game its services from the Linux system: a single-instance lock, screen-saver control,
 * quit signals, program start, memory and drive queries, and pre-loading of loaded images. The
 * lock pairs a locked file with a socket of the same base name; a listener thread answers a second
 * copy that asks for the window to come forward. Memory, drive and mapping data come from /proc,
 * /sys and statfs, and a failed read falls back to a default or an error code. PreloadImage builds
 * on the drive query and on the page toucher, which reads only mapped, readable ranges.
 */
#include "platform/PlatProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <errno.h>
#include <fcntl.h>
#include <fstream>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <SDL.h>

#include "platform/PlatFile.h"
#include "platform/PlatWindow.h"

extern char** environ;

namespace plat {

namespace {

// File names made from the product name keep to one path component.
std::string SafeName(std::string_view product)
{
    std::string s(product);
    for (char& c : s) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    return s.empty() ? std::string("_") : s;
}

// The path must fit with its terminating zero, so a path as long as sun_path is refused instead of
// being cut, which would name another file.
bool FillAddress(const std::string& path, sockaddr_un* addr)
{
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr->sun_path))
        return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads up to a line feed (not kept), `max` bytes or the time-out.
std::string ReadLine(int fd, int timeoutMs, size_t max)
{
    // The time-out applies to each byte, not to the whole line. End of stream, error and time-out
    // all return what has arrived so far, so the caller must compare the text and cannot tell
    // these cases apart.
    std::string line;
    while (line.size() < max) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, timeoutMs);
        // A signal interrupts poll even with SA_RESTART, so the wait is begun again.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0 || c == '\n')
            break;
        line += c;
    }
    return line;
}

std::string ReadWholeFile(const char* path)
{
    // A file that cannot be opened gives an empty string. The content is streamed to its end
    // because files in /proc and /sys do not report a useful size.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t PageSize()
{
    static const size_t size = [] {
        const long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t{4096};
    }();
    return size;
}

}  // namespace

// --- Single instance -------------------------------------------------------

// The user's runtime directory; without one the temporary folder, where
// the lock's name carries the user's id (one user's game never refuses
// another's).
std::string InstanceLockDirectory()
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    // A directory that is missing, is no directory or belongs to another user is passed over.
    if (dir && *dir && stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        return dir;
    return "/tmp";
}

// Whether path is free or a file of type `type` that the user owns: in a
// shared folder, another user's file of that name is never used.
bool UsableInShared(const std::string& path, mode_t type)
{
    struct stat st;
    // lstat looks at a link itself, not at its target. Only a name that does not exist counts as
    // free; any other failure counts as unusable.
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return (st.st_mode & S_IFMT) == type && st.st_uid == getuid();
}

// A folder of the user's own: a directory (not a link) that the user owns
// and nobody else may write.
bool OwnFolder(const std::string& dir)
{
    struct stat st;
    return !dir.empty() && lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The lock's and the socket's path without extension. In /tmp the names
// carry the user id; when another user holds them there, the lock moves to
// the user's home folder, else to a folder of this process's own.
std::string InstanceLockName(const std::string& product)
{
    const std::string dir = InstanceLockDirectory();
    if (dir != "/tmp")
        return dir + "/" + product;
    const std::string shared = dir + "/" + product + "-" + std::to_string(getuid());
    // Both names are tested together, since the lock and the socket must share one base name.
    if (UsableInShared(shared + ".lock", S_IFREG) && UsableInShared(shared + ".sock", S_IFSOCK))
        return shared;
    const char* home = std::getenv("HOME");
    if (home && OwnFolder(home))
        return std::string(home) + "/." + product;
    // Made once per process, so the lock path and the socket path built later agree. Another
    // process gets a different folder and does not meet this lock.
    static const std::string own = [] {
        std::string tmpl = "/tmp/scrapvolt-lock-XXXXXX";
        return mkdtemp(&tmpl[0]) ? tmpl : std::string();
    }();
    return own.empty() ? shared : own + "/" + product;
}

// Gives each data folder its own lock, so copies running on different folders do not exclude each
// other. Product, readable path ending and hash are joined by dashes.
std::string DataFolderLockName(std::string_view product, const std::string& dataFolder)
{
    std::string path = dataFolder;
    // Resolving links and relative parts makes all spellings of one folder give the same name. A
    // folder that cannot be resolved is used as written.
    if (char* real = realpath(dataFolder.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    // FNV-1a, 64 bits.
    uint64_t h = 14695981039346656037ull;
    // Hashes the whole path, while the tail keeps only its last 24 bytes; two long paths with the
    // same ending still get different names.
    for (unsigned char c : path)
        h = (h ^ c) * 1099511628211ull;
    // Only for people reading the directory: "/data/My Game" becomes "_data_My_Game".
    std::string tail = path.size() > 24 ? path.substr(path.size() - 24) : path;
    for (char& c : tail) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (!keep)
            c = '_';
    }
    // Sixteen hexadecimal digits and the terminating zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(h));
    return std::string(product) + "-" + tail + "-" + hash;
}

// Only computes names; nothing is opened before Acquire. The product is kept apart from the lock
// name because the listener looks for the window by product.
InstanceLock::InstanceLock(std::string_view product, const std::string& dataFolder)
    : m_product(product), m_name(dataFolder.empty() ? std::string(product) : DataFolderLockName(product, dataFolder))
{}

// The listener must be joined before its std::thread member is destroyed, or the program would
// terminate.
InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::LockPath() const { return InstanceLockName(SafeName(m_name)) + ".lock"; }

std::string InstanceLock::SocketPath() const { return InstanceLockName(SafeName(m_name)) + ".sock"; }

// True means that the lock is held, even if the activation listener could not be started. Calling
// it again while holding the lock changes nothing.
bool InstanceLock::Acquire()
{
    if (Held())
        return true;
    const std::string path = LockPath();
    // Read access is enough for flock, and opening an existing file without
    // O_CREAT works even when another user made it.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT)
        fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // Does not wait: a lock held elsewhere fails at once. The kernel drops the lock when its
    // holder ends, even after a crash, so a leftover file does not block the next start.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_lockFd = fd;

    // The activation listener; without it the lock still holds and a second
    // copy simply finds no window to activate.
    sockaddr_un addr;
    const std::string sock = SocketPath();
    if (!FillAddress(sock, &addr))
        return true;
    // Non-blocking, so that accept cannot hang when a client disappears between poll and accept.
    const int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0)
        return true;
    // bind fails on an existing name, so the old socket file has to go. This must come after
    // taking the lock, which shows that no running holder still uses it.
    unlink(sock.c_str());  // left by a copy that ended without releasing
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(listenFd, 4) != 0 ||
        pipe2(m_wake, O_CLOEXEC) != 0) {
        close(listenFd);
        m_wake[0] = m_wake[1] = -1;
        return true;
    }
    // Set before the thread starts, because Listen reads it without a mutex.
    m_listenFd = listenFd;
    m_listener = std::thread([this] { Listen(); });
    return true;
}

// Undoes Acquire in reverse, with the lock last. If the lock went first, a new holder could create
// its socket and this call would then delete it. The lock file stays, since removing it could let
// two processes lock different files under one name. Repeated calls do nothing.
void InstanceLock::Release()
{
    if (m_listener.joinable()) {
        // The listener waits in poll without a time-out; a byte in the pipe is what wakes it. The
        // pipe may be closed only after the join.
        const char stop = 'x';
        (void)!write(m_wake[1], &stop, 1);
        m_listener.join();
    }
    if (m_listenFd >= 0) {
        close(m_listenFd);
        unlink(SocketPath().c_str());
        m_listenFd = -1;
    }
    for (int& fd : m_wake) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    if (m_lockFd >= 0) {
        flock(m_lockFd, LOCK_UN);
        close(m_lockFd);
        m_lockFd = -1;
    }
}

// Listener thread: one request per connection, "activate", answered "1"
// when a window of the product's class exists, else "0".
void InstanceLock::Listen()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the socket, so a stop request wins over a waiting connection.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int conn = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            continue;
        // Sixty-three bytes are ample for the one known request, and a client that sends nothing
        // is dropped after half a second. Other text gets no answer, only a closed connection.
        if (ReadLine(conn, 500, 63) == "activate") {
            const bool found = RequestActivation(m_product.c_str());
            // Without MSG_NOSIGNAL a client that has already gone would raise SIGPIPE, which by
            // default ends the process.
            send(conn, found ? "1\n" : "0\n", 2, MSG_NOSIGNAL);
        }
        close(conn);
    }
}

// Asks the holder of the lock files named `name` to activate its window.
static bool ActivateNamed(std::string_view name, int timeoutMs)
{
    sockaddr_un addr;
    // Builds the path by the same steps as SocketPath; any change there must be made here too, or
    // the copies no longer find each other.
    if (!FillAddress(InstanceLockName(SafeName(name)) + ".sock", &addr))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool found = false;
    // The nine bytes include the line feed on which the listener's ReadLine stops.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        send(fd, "activate\n", 9, MSG_NOSIGNAL) == 9) {
        // A negative time-out would make poll wait without end, so it is raised to 0.
        found = ReadLine(fd, std::max(0, timeoutMs), 8) == "1";
    }
    close(fd);
    return found;
}

// Uses the name that InstanceLock forms for a non-empty data folder, so product and folder must
// match those of the holder.
bool ActivateRunningInstance(std::string_view product, const std::string& dataFolder, int timeoutMs)
{
    return ActivateNamed(DataFolderLockName(product, dataFolder), timeoutMs);
}

// Reaches a holder that was constructed with an empty data folder.
bool ActivateRunningInstance(std::string_view product, int timeoutMs) { return ActivateNamed(product, timeoutMs); }

// --- Screen saver ------------------------------------------------------------

bool IsScreenSaverEnabled()
{
    // SDL's screen-saver calls work on the video subsystem, so it is brought up first.
    InitWindowSystem();
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void SetScreenSaverEnabled(bool enabled)
{
    InitWindowSystem();
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// Only remembers the flag and returns the one before it; SDL's screen-saver setting is not
// touched. The first call returns false.
bool SetScreenSaverRunning(bool running)
{
    static bool s_running = false;
    const bool previous = s_running;
    s_running = running;
    return previous;
}

// --- Programs -----------------------------------------------------------------

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool HasSeparator(std::string_view s)
{
    return s.find('/') != std::string_view::npos || s.find('\\') != std::string_view::npos;
}

}  // namespace

namespace {
volatile sig_atomic_t g_quitSignal = 0;  // written by the signal handlers only

// Only sets a flag, because little else is allowed inside a signal handler. The program acts on it
// when it next calls TakeQuitSignal.
extern "C" void NoteQuitSignal(int) { g_quitSignal = 1; }
}  // namespace

void InstallQuitSignals()
{
    struct sigaction sa {};
    sa.sa_handler = &NoteQuitSignal;
    sigemptyset(&sa.sa_mask);
    // Lets most interrupted system calls resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// Reading clears the flag, so a request is reported once; several signals arriving between two
// calls count as one.
bool TakeQuitSignal()
{
    if (!g_quitSignal)
        return false;
    g_quitSignal = 0;
    return true;
}

// The whole trimmed text is the program's path: nothing is split off as arguments, and without a
// separator the call fails, so PATH is not searched. On failure pidOut is left unchanged.
bool StartProgram(std::string_view path, int* pidOut)
{
    const std::string_view whole = Trim(path);
    if (whole.empty() || !HasSeparator(whole) || !FileExists(whole))
        return false;
    std::vector<std::string> args{ResolvePath(whole)};
    struct stat st {};
    if (stat(args[0].c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(args[0].c_str(), X_OK) != 0)
        return false;

    // These pointers refer into the strings of args, which must stay unchanged until the spawn
    // call.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The program starts with default signal dispositions and an empty mask.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // An ignored signal stays ignored in a new program, so these are reset by name.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // Returns an error number directly instead of setting errno. The new program is not waited for
    // here.
    const int rc = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return false;
    if (pidOut)
        *pidOut = static_cast<int>(pid);
    return true;
}

// --- Memory and drives ----------------------------------------------------------

bool ParseMemInfo(std::string_view text, MemoryStatus* out)
{
    // Keys that do not occur keep 0. Only MemTotal is required, and MemAvailable has its own flag
    // because 0 is a valid reading.
    uint64_t total = 0, free = 0, available = 0, buffers = 0, cached = 0, swapTotal = 0, swapFree = 0;
    bool haveTotal = false, haveAvailable = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line counts even without a line feed.
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, colon);
        std::string_view rest = Trim(line.substr(colon + 1));
        uint64_t value = 0;
        size_t i = 0;
        // Stops before another digit could overflow the 64-bit value.
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && value < (UINT64_MAX / 10 - 10))
            value = value * 10 + static_cast<uint64_t>(rest[i++] - '0');
        if (i == 0)
            continue;
        rest.remove_prefix(i);
        // "16384 kB" becomes 16777216 bytes; a number without this unit is taken as it is.
        if (Trim(rest) == "kB")
            value = value > UINT64_MAX / 1024 ? UINT64_MAX : value * 1024;
        if (key == "MemTotal")
            total = value, haveTotal = true;
        else if (key == "MemFree")
            free = value;
        else if (key == "MemAvailable")
            available = value, haveAvailable = true;
        else if (key == "Buffers")
            buffers = value;
        else if (key == "Cached")
            cached = value;
        else if (key == "SwapTotal")
            swapTotal = value;
        else if (key == "SwapFree")
            swapFree = value;
    }
    // Nothing is written to out on failure.
    if (!haveTotal || !out)
        return false;
    // Kernels without MemAvailable get an estimate from free memory, buffers and page cache.
    if (!haveAvailable)
        available = free + buffers + cached;
    // Keeps the subtraction below from wrapping around when the figures disagree.
    available = std::min(available, total);
    out->totalPhys = total;
    out->availPhys = available;
    // With 8 GiB in all and 2 GiB available the load is 75 percent.
    out->memoryLoad = total ? static_cast<uint32_t>((total - available) * 100 / total) : 0;
    out->totalPageFile = total + swapTotal;
    out->availPageFile = available + std::min(swapFree, swapTotal);
    return true;
}

MemoryStatus GetMemoryStatus()
{
    MemoryStatus status;
    // The result is not checked: if the file cannot be read, the physical and page-file fields
    // keep their initial values, while the virtual ones are still filled in below.
    ParseMemInfo(ReadWholeFile("/proc/meminfo"), &status);
    // User address space of x86-64 Linux: 128 TiB.
    status.totalVirtual = uint64_t{1} << 47;
    unsigned long long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The first number in statm is the process's whole virtual size in pages; 1000 pages of
        // 4096 bytes count as 4096000 bytes used.
        if (std::fscanf(f, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    const uint64_t used = static_cast<uint64_t>(pages) * PageSize();
    status.availVirtual = used < status.totalVirtual ? status.totalVirtual - used : 0;
    return status;
}

int GetDriveType(std::string_view path)
{
    const std::string resolved = ResolvePath(path);
    struct statfs fs;
    struct stat st;
    if (resolved.empty() || statfs(resolved.c_str(), &fs) != 0 || stat(resolved.c_str(), &st) != 0)
        return kDriveNoRootDir;
    // The cast keeps the low 32 bits, so identifiers with the top bit set, such as CIFS, match
    // even if the field's type is signed.
    switch (static_cast<uint32_t>(fs.f_type)) {
    case 0x6969u:      // NFS
    case 0x517Bu:      // SMB
    case 0xFF534D42u:  // CIFS
    case 0xFE534D42u:  // SMB2
    case 0x73757245u:  // Coda
    case 0x5346414Fu:  // AFS
    case 0x01021997u:  // 9P
    case 0x00C36400u:  // Ceph
    case 0x564Cu:      // NCP
        return kDriveRemote;
    case 0x9660u:      // ISO 9660
    case 0x15013346u:  // UDF
        return kDriveCdRom;
    case 0x01021994u:  // tmpfs
    case 0x858458F6u:  // ramfs
        return kDriveRamDisk;
    default:
        break;
    }
    // A block device says whether its medium is removable; a partition says
    // it through its disk, one level up.
    char sys[96];
    std::snprintf(sys, sizeof(sys), "/sys/dev/block/%u:%u/removable", major(st.st_dev), minor(st.st_dev));
    std::string flag = ReadWholeFile(sys);
    if (flag.empty()) {
        std::snprintf(sys, sizeof(sys), "/sys/dev/block/%u:%u/../removable", major(st.st_dev), minor(st.st_dev));
        flag = ReadWholeFile(sys);
    }
    // When neither file can be read, as for file systems without a block device, the drive counts
    // as fixed.
    return !flag.empty() && flag[0] == '1' ? kDriveRemovable : kDriveFixed;
}

// --- Image pre-load ----------------------------------------------------------------

namespace {

struct Segment {
    uintptr_t start;
    size_t size;
    uint32_t flags;
};

struct Image {
    ModuleHandle handle = nullptr;
    std::string name;  // file name as the loader knows it; empty for the program
    std::vector<Segment> segments;
};

// Carries the request into the dl_iterate_phdr callback and the result back out through its single
// data pointer.
struct ImageQuery {
    ModuleHandle wanted;  // null: the first image, the program
    Image found;
    bool ok = false;
};

// Called once per loaded image; returning 0 goes on to the next one and 1 ends the walk.
int VisitImage(dl_phdr_info* info, size_t, void* data)
{
    auto* q = static_cast<ImageQuery*>(data);
    Image img;
    uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        // Segment addresses in the file are relative, so the image's load offset is added.
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        img.segments.push_back({start, static_cast<size_t>(ph.p_memsz), ph.p_flags});
        // The handle is the page where the lowest segment begins: a start of 0x401234 with
        // 4096-byte pages gives 0x401000.
        lowest = std::min(lowest, start & ~(static_cast<uintptr_t>(PageSize()) - 1));
    }
    if (img.segments.empty())
        return 0;
    img.handle = reinterpret_cast<ModuleHandle>(lowest);
    if (q->wanted && img.handle != q->wanted)
        return 0;
    img.name = info->dlpi_name ? info->dlpi_name : "";
    q->found = std::move(img);
    q->ok = true;
    return 1;
}

bool FindImage(ModuleHandle wanted, Image* out)
{
    ImageQuery q{wanted, {}, false};
    dl_iterate_phdr(VisitImage, &q);
    if (q.ok)
        *out = std::move(q.found);
    return q.ok;
}

struct Region {
    uintptr_t start;
    uintptr_t end;
    bool readable;
};

bool ReadMemoryMap(std::vector<Region>* out)
{
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f)
        return false;
    char line[512];
    while (std::fgets(line, sizeof(line), f)) {
        unsigned long start = 0, end = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%lx-%lx %7s", &start, &end, perms) != 3)
            continue;
        // Pages of the kernel's time data may not be read one by one.
        const bool special = std::strstr(line, "[vvar") != nullptr;
        // Unreadable ranges stay in the list, marked so that TouchPages skips them.
        out->push_back({start, end, perms[0] == 'r' && !special});
    }
    std::fclose(f);
    return true;
}

// Touching pages reads memory no object owns (padding between globals), which
// an address-checking build would report.
__attribute__((no_sanitize_address)) void ReadByte(uintptr_t address)
{
    (void)*reinterpret_cast<const volatile uint8_t*>(address);
}

}  // namespace

ModuleHandle GetProgramModule()
{
    Image img;
    return FindImage(nullptr, &img) ? img.handle : nullptr;
}

// The first match wins: a segment that is readable and executable counts as code, and one that is
// readable and writable counts as writable.
uint32_t ClassifySegment(uint32_t elfFlags)
{
    if (elfFlags & PF_X)
        return kPreloadCode;
    if (elfFlags & PF_W)
        return kPreloadWritable;
    if (elfFlags & PF_R)
        return kPreloadReadOnly;
    return kPreloadOther;
}

// Brings pages into memory by reading one byte of each. The range is cut against the current
// memory map, so gaps inside it are skipped instead of causing a fault.
uint32_t TouchPages(const void* start, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<Region> regions;
    if (!ReadMemoryMap(&regions))
        return kResultUnexpected;
    const uintptr_t page = PageSize();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
    // A range running past the top of the address space is cut off there instead of wrapping
    // around.
    const uintptr_t stop = reinterpret_cast<uintptr_t>(start) + size < reinterpret_cast<uintptr_t>(start)
                               ? UINTPTR_MAX
                               : reinterpret_cast<uintptr_t>(start) + size;
    for (const Region& r : regions) {
        if (!r.readable || r.end <= begin || r.start >= stop)
            continue;
        // With 4096-byte pages, start 0x1FF0 and size 0x20 give begin 0x1000 and stop 0x2010, so
        // one byte each is read at 0x1000 and 0x2000 if both are mapped.
        for (uintptr_t p = std::max(r.start, begin); p < std::min(r.end, stop); p += page) {
            ReadByte(p);
            // Without this check the next step could wrap to a low address and the loop would go
            // on.
            if (p > UINTPTR_MAX - page)
                break;
        }
    }
    return 0;
}

// The flags choose two things: the low bits say on which kinds of drive pre-loading is wanted, the
// others which kinds of segment to touch. A drive that was not asked for gives kResultFalse and
// touches nothing.
uint32_t PreloadImage(ModuleHandle module, uint32_t flags)
{
    if (!module)
        return kResultInvalidArg;
    Image img;
    if (!FindImage(module, &img))
        return kResultInvalidArg;
    std::string file = img.name;
    // The loader gives the program itself no name, so its file is found through /proc.
    if (file.empty()) {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n <= 0)
            return kResultInvalidArg;
        file.assign(buf, static_cast<size_t>(n));
    }

    uint32_t driveBit = 0;
    // With all five drive bits set the kind of drive makes no difference, so the file-system query
    // is skipped.
    if ((flags & 0x1F) == 0x1F) {
        driveBit = kPreloadRemote;
    } else {
        const int type = GetDriveType(file);
        // Maps the drive type to its flag, kDriveRemovable being bit 0. A type outside the range
        // leaves driveBit at 0, and the test below then fails.
        if (type >= kDriveRemovable && type <= kDriveRamDisk)
            driveBit = 1u << (type - kDriveRemovable);
    }
    if (!(flags & driveBit))
        return kResultFalse;

    // Touches the whole span from the lowest to the highest segment, including mapped parts
    // between them that belong to no segment.
    if (flags & kPreloadOther) {
        uintptr_t lo = UINTPTR_MAX, hi = 0;
        for (const Segment& s : img.segments) {
            lo = std::min(lo, s.start);
            hi = std::max(hi, s.start + s.size);
        }
        const uint32_t r = TouchPages(reinterpret_cast<const void*>(lo), hi - lo);
        if (r != 0)
            return r;
    }
    // Stays 0 when no segment matches the flags, so that case counts as success.
    uint32_t result = 0;
    for (const Segment& s : img.segments) {
        if (!(flags & ClassifySegment(s.flags)))
            continue;
        result = TouchPages(reinterpret_cast<const void*>(s.start), s.size);
        if (result != 0)
            return result;
    }
    return result;
}

// --- Priority ------------------------------------------------------------------------

bool SetPriorityClass(uint32_t priorityClass)
{
    (void)priorityClass;
    // Every class is accepted and none changes the scheduling.
    return true;
}

}  // namespace plat
