// Helpers shared by the fuzz targets that hand their input to a reader
// that opens files by name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

// One scratch file per process, made on the first call under $TMPDIR (or
// /tmp) as "<stem>-XXXXXX". Later calls return the same path, whatever stem.
inline const std::string& TempPath(const char* stem)
{
    static const std::string path = [stem] {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + stem + "-XXXXXX";
        int fd = mkstemp(&tmpl[0]);
        if (fd >= 0)
            close(fd);
        return tmpl;
    }();
    return path;
}

// Replaces the file at `path` with the input bytes; false if it cannot be opened.
inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

}  // namespace fuzz
