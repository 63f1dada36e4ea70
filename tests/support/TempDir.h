/*
 * The constructor makes the directory and keeps its path, which the file helpers put before the
 * names they are given and the destructor deletes as a tree. Copying is ruled out, so two objects
 * never remove the same directory.
 */
#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <unistd.h>

class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/scrapvolt-test-XXXXXX";
        // mkdtemp writes the final name into tmpl itself. When it fails the path stays empty, and
        // the destructor then removes nothing.
        char* p = mkdtemp(&tmpl[0]);
        m_path = p ? p : "";
    }
    ~TempDir()
    {
        // FTW_DEPTH visits a folder's contents before the folder, which remove needs empty;
        // FTW_PHYS keeps symbolic links from being followed out of the tree.
        if (!m_path.empty())
            nftw(m_path.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream f(File(name), std::ios::binary);
        f << content;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream f(File(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const { return access(File(name).c_str(), F_OK) == 0; }

private:
    static int Remove(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }
    std::string m_path;
};
