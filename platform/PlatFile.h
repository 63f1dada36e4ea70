#pragma once
// Files and directories for the engine.
//
// Paths arrive as the engine builds them ("$(dir)\obj\", "\config.yi"):
// every '\' is taken as '/', and when a component named in the path does not
// exist exactly, a directory entry that matches it without regard to letter
// case is used instead. Only this layer touches the file system directly.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// One entry of a directory listing.
struct DirEntry {
    std::string name;  ///< file name without directory
    bool isDir = false;
};

/// Turns an engine path into a file-system path: separators converted, each
/// component that does not exist as written matched case-insensitively
/// against its directory. From the first component that matches nothing on,
/// the rest stays as given (so a file to be created keeps its name).
std::string ResolvePath(std::string_view path);

/// fopen() on a resolved path. Answers null on failure.
FILE* OpenFile(std::string_view path, const char* mode);

/// What ReadFileBounded found.
enum class FileRead { Ok, CannotOpen, TooLarge };
/// Reads a whole file into out, refusing (out emptied) one of more than
/// maxBytes.
FileRead ReadFileBounded(std::string_view path, size_t maxBytes, std::vector<uint8_t>& out);

/// True when the path names an existing regular file.
bool FileExists(std::string_view path);

/// True when the path names an existing directory.
bool DirExists(std::string_view path);

/// Creates one directory (its parent must exist). True when it exists after.
bool MakeDir(std::string_view path);

/// Lists a directory's entries, "." and ".." excluded, sorted by name
/// without regard to letter case (then by exact name). False when the
/// directory cannot be read.
bool ListDir(std::string_view path, std::vector<DirEntry>& out);

/// The process's current directory without a trailing separator.
std::string CurrentDir();

/// Compares two texts without regard to ASCII letter case (<0, 0, >0).
int CompareNoCase(std::string_view a, std::string_view b);

/// Writes a file in place of an existing one without ever leaving it
/// truncated: the data goes to a temporary file beside it, which Commit()
/// renames over the target. Destroyed without Commit(), the target is kept.
class ReplaceFile {
public:
    ReplaceFile() = default;
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    /// Opens the temporary file ("w" text or "wb" binary). Null on failure.
    FILE* Open(std::string_view path, const char* mode);
    /// Flushes, syncs and renames over the target. False when any write
    /// failed or the rename failed; the target is then left as it was.
    bool Commit();
    /// Drops the temporary file.
    void Abort();

private:
    FILE* m_file = nullptr;
    std::string m_target;
    std::string m_temp;
};

}  // namespace plat
