/*
 * Deletes a directory tree depth first, working from open directory handles so that a link inside
 * the tree is unlinked and its target left alone. RemoveDirTree opens the top directory,
 * EmptyDirAt clears it by recursion, and the emptied top goes last, by path. Entries removed
 * before a failure stay removed.
 */
#include "platform/PlatDirTree.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PlatFile.h"

namespace plat {

namespace {

// Empties the directory open at fd (taken over and closed); links are
// removed, never followed. False with the failing name in error.
bool EmptyDirAt(int fd, const std::string& shown, std::string& error)
{
    // On success the stream owns fd, and closedir releases both; on failure fd is still ours to
    // close.
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        error = shown + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    while (ok) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        dirent* e = readdir(d);
        if (!e) {
            if (errno) {
                error = shown + ": " + std::strerror(errno);
                ok = false;
            }
            break;
        }
        const char* name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        // Without following, a link to a directory shows up as a link and takes the plain unlinkat
        // branch below.
        if (fstatat(dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            error = shown + "/" + name + ": " + std::strerror(errno);
            ok = false;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW and O_DIRECTORY make the open fail if the entry has become something
            // other than a directory since fstatat.
            const int sub = openat(dirfd(d), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                error = shown + "/" + name + ": " + std::strerror(errno);
                ok = false;
                break;
            }
            // The subdirectory must be empty before AT_REMOVEDIR can succeed. One handle stays
            // open per level of depth.
            if (!EmptyDirAt(sub, shown + "/" + name, error)) {
                ok = false;
                break;
            }
            if (unlinkat(dirfd(d), name, AT_REMOVEDIR) != 0) {
                error = shown + "/" + name + ": " + std::strerror(errno);
                ok = false;
            }
        } else if (unlinkat(dirfd(d), name, 0) != 0) {
            error = shown + "/" + name + ": " + std::strerror(errno);
            ok = false;
        }
    }
    closedir(d);
    return ok;
}

}  // namespace

bool IsRealDir(std::string_view path)
{
    struct stat st;
    return lstat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveDirTree(std::string_view path, std::string& error)
{
    const std::string p = ResolvePath(path);
    const int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = p + ": " + std::strerror(errno);
        return false;
    }
    // EmptyDirAt closes fd on success and failure alike, so it must not be closed again here.
    if (!EmptyDirAt(fd, p, error))
        return false;
    if (rmdir(p.c_str()) != 0) {
        error = p + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace plat
