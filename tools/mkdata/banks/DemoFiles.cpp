/*
 * Writes byte vectors to disk, singly or as a batch of built objects that stops at the first
 * failure.
 */
#include "tools/mkdata/banks/DemoFiles.h"

#include <cstdio>

#include "platform/PlatFile.h"

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; buffered bytes may
    // fail only at this point.
    return std::fclose(f) == 0 && ok;
}

bool WriteObjectFiles(const std::string& dir, const std::vector<std::string>& names,
                      std::vector<uint8_t> (*build)(const std::string& name))
{
    const std::string obj = dir + "/obj";
    plat::MakeDir(obj);
    for (const std::string& name : names)
        if (!WriteFileBytes(obj + "/" + name + ".y", build(name)))
            return false;
    return true;
}
