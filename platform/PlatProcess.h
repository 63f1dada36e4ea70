#pragma once
// Process services of the engine: the single-instance lock and the
// activation of the running copy, the screen-saver switch, the start of the
// loader program, memory status, drive types, the image pre-load and the
// process priority.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace plat {

// --- Single instance -------------------------------------------------------

/// The lock that keeps a second copy of the program from running: an
/// advisory flock on "<product>.lock" in $XDG_RUNTIME_DIR (else /tmp). While
/// it is held, a listener thread answers activation requests on the local
/// socket "<product>.sock" beside it: it asks the first window of the class
/// named like the product to restore itself and come to the foreground (the
/// message pump carries that out) and tells the requester whether such a
/// window exists.
///
/// With a data folder the lock is that folder's: its files are named
/// "<product>-<tag>" with the tag made from the folder's real path (the
/// path's last characters and a hash of the whole), so copies on different
/// folders run side by side and two on one folder do not. The window class
/// asked for stays the product's.
class InstanceLock {
public:
    explicit InstanceLock(std::string_view product, const std::string& dataFolder = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// Takes the lock; false when another holder (another process, or
    /// another lock of this one) has it, or the lock file cannot be opened.
    bool Acquire();
    /// Stops the listener and gives the lock up.
    void Release();
    bool Held() const { return m_lockFd >= 0; }

    std::string LockPath() const;
    std::string SocketPath() const;

private:
    void Listen();

    std::string m_product;
    std::string m_name;  ///< the files' name without directory and extension
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_listener;
};

/// The directory of the lock: $XDG_RUNTIME_DIR when it names a directory,
/// else /tmp.
std::string InstanceLockDirectory();

/// From a second copy: asks the lock holder of `product` to activate its
/// window. True when the holder has a window of that class (it restores and
/// raises it); false when it has none yet, does not answer within timeoutMs,
/// or cannot be reached.
bool ActivateRunningInstance(std::string_view product, int timeoutMs = 2000);
/// The same for the lock holder of `product` on a data folder.
bool ActivateRunningInstance(std::string_view product, const std::string& dataFolder, int timeoutMs = 2000);

/// The name of a data folder's lock: "<product>-<tag>", the tag the last 24
/// characters of the folder's real path (the path as given when it does not
/// resolve), every character outside letters, digits, '.', '-' and '_' as
/// '_', then '-' and 16 hex digits of a hash of that path.
std::string DataFolderLockName(std::string_view product, const std::string& dataFolder);

// --- Screen saver ------------------------------------------------------------

/// Whether the desktop's screen saver may start.
bool IsScreenSaverEnabled();
/// Lets the screen saver start (SDL_EnableScreenSaver) or keeps it off
/// (SDL_DisableScreenSaver).
void SetScreenSaverEnabled(bool enabled);
/// Tells the system that a full-screen program runs in place of a screen
/// saver; Linux has no such notion, so only the value is kept. Answers the
/// previous value.
bool SetScreenSaverRunning(bool running);

// --- Programs -----------------------------------------------------------------

/// Starts a program without a shell and without waiting for it. path names
/// one existing executable file (engine paths with '\' are resolved as
/// files are), started with no arguments: nothing is split into arguments
/// and nothing is looked up on PATH, so a setting names a program, never a
/// command. False when path names no executable file or the start failed.
bool StartProgram(std::string_view path, int* pidOut = nullptr);

/// SIGTERM and SIGINT ask the program to end. The handlers only note the
/// request; the message pump turns it into a close of the first window, or
/// a quit message when there is none, as a close from the desktop would.
/// Installed once, at the start of the run.
void InstallQuitSignals();
/// True once after a quit signal arrived (the note is cleared). Any thread.
bool TakeQuitSignal();

// --- Memory and drives ----------------------------------------------------------

/// Global memory status, in bytes.
struct MemoryStatus {
    uint32_t memoryLoad = 0;  ///< percent of physical memory in use
    uint64_t totalPhys = 0;
    uint64_t availPhys = 0;
    uint64_t totalPageFile = 0;  ///< physical memory plus swap
    uint64_t availPageFile = 0;
    uint64_t totalVirtual = 0;  ///< the process's address space
    uint64_t availVirtual = 0;
};

/// Fills the physical and page-file figures from the text of /proc/meminfo.
/// False when MemTotal is missing.
bool ParseMemInfo(std::string_view text, MemoryStatus* out);
/// The status of this machine and process.
MemoryStatus GetMemoryStatus();

/// The platform kind of the system information: 2, the NT-like family.
constexpr int kPlatformKind = 2;

// Drive types.
constexpr int kDriveUnknown = 0;
constexpr int kDriveNoRootDir = 1;
constexpr int kDriveRemovable = 2;
constexpr int kDriveFixed = 3;
constexpr int kDriveRemote = 4;
constexpr int kDriveCdRom = 5;
constexpr int kDriveRamDisk = 6;

/// The kind of drive that holds the path: from the file-system type
/// (network file systems remote, ISO 9660 and UDF CD-ROM, tmpfs and ramfs
/// RAM disk) and the block device's removable flag; kDriveNoRootDir when
/// the path does not exist.
int GetDriveType(std::string_view path);

// --- Image pre-load ----------------------------------------------------------------

/// A loaded image: the address of its first loaded byte (its ELF header).
using ModuleHandle = const void*;

/// The program's own image.
ModuleHandle GetProgramModule();

// Pre-load flags: drive kinds (bit = 1 << (drive type - 2)) and segment classes.
constexpr uint32_t kPreloadRemovable = 0x001;
constexpr uint32_t kPreloadFixed = 0x002;
constexpr uint32_t kPreloadRemote = 0x004;
constexpr uint32_t kPreloadCdRom = 0x008;
constexpr uint32_t kPreloadRamDisk = 0x010;
constexpr uint32_t kPreloadCode = 0x100;
constexpr uint32_t kPreloadReadOnly = 0x200;
constexpr uint32_t kPreloadWritable = 0x400;
constexpr uint32_t kPreloadResource = 0x800;  ///< ELF images have no resource section
constexpr uint32_t kPreloadOther = 0x1000;    ///< unclassified segments; also the whole image first

constexpr uint32_t kResultInvalidArg = 0x80070057u;
constexpr uint32_t kResultUnexpected = 0x8000FFFFu;
constexpr uint32_t kResultFalse = 1;

/// The class bit of a loaded segment from its ELF flags (PF_X 1, PF_W 2,
/// PF_R 4): executable 0x100, else writable 0x400, else readable 0x200,
/// else 0x1000.
uint32_t ClassifySegment(uint32_t elfFlags);

/// Reads every page of the range so that none is fetched later from a slow
/// medium. Unmapped and unreadable pages are skipped. 0, or
/// kResultUnexpected when the memory map cannot be read.
uint32_t TouchPages(const void* start, size_t size);

/// Touches the segments of the image whose classes are in `flags`, when the
/// drive that holds the image's file is selected there (all five drive bits
/// count as any drive). kResultInvalidArg for an unknown module or an
/// unreadable file name, kResultFalse when the drive is not selected,
/// otherwise the result of the last range touched (0 on success).
uint32_t PreloadImage(ModuleHandle module, uint32_t flags);

// --- Priority ------------------------------------------------------------------------

constexpr uint32_t kPriorityNormal = 0x20;
constexpr uint32_t kPriorityIdle = 0x40;
constexpr uint32_t kPriorityHigh = 0x80;

/// An unprivileged process could not raise its priority back after lowering
/// it, so the priority class is left as it is. Always true.
bool SetPriorityClass(uint32_t priorityClass);

}  // namespace plat
