#pragma once
// The demo data set's configuration: the text files and the binary snapshot.

#include <string>

/// Writes the shipped ".yi" files of the demo configuration into dir and,
/// when dir has none yet, the snapshot "config.yb" the first run starts
/// from (an existing one holds the user's state and is kept). Answers
/// false, with a message on stderr, when a file cannot be written.
bool WriteDemoConfig(const std::string& dir);
