// The profiles' folder names and the move of a renamed profile's folder.
#include "race/YPlayerRoster.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/YLog.h"
#include "platform/PlatDirTree.h"
#include "platform/PlatFile.h"

namespace {

// Returns a pointer into path, not a copy, so it lives only as long as path. Without a backslash
// the whole text is the leaf.
const char* LeafOf(const char* path)
{
    const char* leaf = std::strrchr(path, '\\');
    return leaf ? leaf + 1 : path;
}

}  // namespace

// Builds a folder name from the text and numbers it until neither the disk nor another profile
// uses it. The profile must be the roster's own object, since it is told apart from the others by
// address.
std::string YPlayerRoster::FreeFolderLeaf(const YPlayerProfile& profile, const char* text) const
{
    std::string base = profile.ai ? "__ai__" : "";
    std::string cleaned;
    // Works byte by byte: "Fox 7!" becomes "Fox_7_", and a multi-byte character yields one
    // underscore per byte. Null text ends up as "_".
    for (const char* c = text ? text : ""; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        cleaned += plain ? static_cast<char>(u) : '_';
    }
    if (cleaned.empty())
        cleaned = "_";
    base += cleaned;
    std::vector<plat::DirEntry> entries;
    plat::ListDir(ProfileRoot(), entries);
    // The profile's own folder is no clash.
    const std::string own = profile.dir ? LeafOf(profile.dir) : "";
    auto taken = [&](const std::string& n) {
        for (const plat::DirEntry& e : entries)
            if (plat::CompareNoCase(e.name, n) == 0 && plat::CompareNoCase(e.name, own) != 0)
                return true;
        // Another profile may hold a folder name that is not in the listing, so the roster is
        // checked too.
        for (const auto& p : profiles)
            if (p.get() != &profile && p->dir && plat::CompareNoCase(LeafOf(p->dir), n) == 0)
                return true;
        return false;
    };
    std::string leaf = base;
    // The number is always put on the base: Fox, Fox_0, Fox_1.
    for (int k = 0; taken(leaf); ++k)
        leaf = base + "_" + std::to_string(k);
    return leaf;
}

// Returns 0 for a null profile or when a needed folder move did not happen. The name changes even
// if the folder stays.
int YPlayerRoster::RenameProfile(YPlayerProfile* profile, const char* text)
{
    if (!profile)
        return 0;
    const char* oldName = profile->name ? profile->name : "";
    int moved = 1;
    if (profile->dir && dir) {
        const std::string root = ProfileRoot();
        const std::string oldLeaf = LeafOf(profile->dir);
        // Only a folder of ours directly under the root moves, and only to
        // a plain name directly under the root.
        std::string leaf = FreeFolderLeaf(*profile, text);
        // The root is joined without a separator, so the stored path must match root plus leaf
        // exactly.
        const bool ours = IsPlainFolderName(oldLeaf) && std::string(profile->dir) == root + oldLeaf;
        // The comparison ignores case, so a rename from "fox" to "FOX" keeps the folder and still
        // returns 1.
        if (plat::CompareNoCase(leaf, oldLeaf) == 0 && ours) {
            leaf.clear();  // the same folder: nothing to move
        } else if (!ours || !IsPlainFolderName(leaf) || !plat::IsRealDir(root)) {
            YLog("roster", "the folder %s of \"%s\" is not moved", profile->dir, oldName);
            moved = 0;
            leaf.clear();
        }
        if (!leaf.empty()) {
            // The store is written first and read back from its new place.
            profile->Save();
            const std::string from = plat::ResolvePath(profile->dir);
            const std::string to = plat::ResolvePath(root + leaf);
            // The target is tested again because what std::rename does with an existing one
            // depends on the platform.
            if (plat::FileExists(root + leaf) || plat::DirExists(root + leaf) ||
                std::rename(from.c_str(), to.c_str()) != 0) {
                YLog("roster", "the folder %s of \"%s\" cannot be moved to %s: %s", profile->dir, oldName,
                     (root + leaf).c_str(), std::strerror(errno));
                moved = 0;
            } else {
                const std::string path = root + leaf;
                // The path changes only after a successful rename; on failure the profile still
                // points to its old folder.
                FreeOwnedString(&profile->dir);
                profile->dir = StrDup(path.c_str());
                profile->AttachStore(profile->dir);
            }
        }
    }
    profile->SetName(text);
    return moved;
}
