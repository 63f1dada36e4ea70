#pragma once
// Writing the demo data's files: one whole file of bytes, and a list of
// named objects into the data directory's "obj" folder.

#include <cstdint>
#include <string>
#include <vector>

/// The bytes as the whole file at path; false when it cannot be made,
/// written or closed.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

/// Each name's object, made by build, as dir/obj/<name>.y (the folder made
/// first); false at the first file that fails.
bool WriteObjectFiles(const std::string& dir, const std::vector<std::string>& names,
                      std::vector<uint8_t> (*build)(const std::string& name));
