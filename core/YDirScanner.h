#pragma once
// YDirScanner: walks a directory tree and hands every file whose extension
// is on the list of the scan's kind to a callback object.
//
// The application object holds one scanner. Its two users scan recursively:
// the texture manager its texture folder (kind 1), the object loader its
// object folder (kind 0). Paths handed to the callback are the absolute
// directory and the file name joined by '\' ("%s\%s"), as every engine path;
// the platform's file layer reads them.
//
// The walk reads each directory through its absolute path and never changes
// the process's current directory, so the scan leaves it as it was and other
// threads' relative paths stay good. Directories named "temp" (any case) or
// beginning with '.' are not entered, nor is a directory that is already on
// the current descent (a link back up the tree). Entries are visited in the
// platform listing's order (by name, without regard to case).
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class YPathVars;

/// What the walk knows of one file.
struct YFindData {
    std::string name;        ///< file name with its extension
    uint64_t size = 0;       ///< bytes
    uint32_t writeTime = 0;  ///< last write, seconds since 1970 (0 when unknown)
};

/// Receiver of the files a scan finds.
class YDirScanCallback {
public:
    virtual ~YDirScanCallback() = default;
    /// One matching file: full path, name without extension, extension
    /// without its dot. Answers 0 to stop the whole walk, else goes on.
    virtual int OnFile(const char* path, const char* name, const char* extension, const YFindData& find) = 0;
};

class YDirScanner {
public:
    /// Scan kinds and their extension lists.
    static constexpr int kObjects = 0;   ///< "y|hi"
    static constexpr int kTextures = 1;  ///< "ds0|ds1|ds2|tga|bmp|pcx|jpeg|jpg|"

    /// Paths are expanded with vars (null: taken as they are).
    explicit YDirScanner(YPathVars* vars);

    /// Walks path (path variables expanded) with the list of kind. A path
    /// that cannot be entered ends the scan without a call.
    void Scan(int kind, const char* path, YDirScanCallback* callback, int recurse);
    /// Walks one directory (an absolute path, components joined by '\' or
    /// '/'): 1 when the callback asked to stop, else 0.
    int Walk(const char* dir, YDirScanCallback* callback, int recurse);
    /// 1 when extension begins with a non-empty entry of the '|'-separated
    /// list, compared without regard to case over the entry's length.
    static int MatchExtension(const char* extension, const char* list);

    /// Kind of the last scan, -1 before the first.
    int Kind() const { return m_kind; }

private:
    int WalkLevel(const std::string& dir, YDirScanCallback* callback, int recurse, std::vector<std::string>& descent);

    int32_t m_kind = -1;
    YPathVars* m_vars = nullptr;
};
