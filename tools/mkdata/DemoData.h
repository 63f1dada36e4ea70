#pragma once
// The whole demo data set.

#include <string>

/// Writes the demo configuration and every demo data file into dir
/// (created when missing). Answers false, with a message on stderr, at the
/// first file that cannot be written.
bool WriteDemoData(const std::string& dir);
