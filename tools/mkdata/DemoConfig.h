#pragma once
// The demo data set's configuration text files.

#include <string>

/// Writes the shipped ".yi" files of the demo configuration into dir.
/// Answers false, with a message on stderr, when a file cannot be written.
bool WriteDemoConfig(const std::string& dir);
