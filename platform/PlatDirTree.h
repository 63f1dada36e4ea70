#pragma once
// Directory trees without following links: what deleting a driver's folder
// and checking the folders of the profile root need.

#include <string>
#include <string_view>

namespace plat {

/// True when the path is a directory itself, not a link to one.
bool IsRealDir(std::string_view path);

/// Removes everything inside the directory and then the directory, through
/// directory handles: a symbolic link is removed, never followed. Stops at
/// the first failure with the failing path and reason in error.
bool RemoveDirTree(std::string_view path, std::string& error);

}  // namespace plat
