#pragma once
// Host-name look-up for the start-up only: a name given on the command line
// is resolved once, before any window opens, so the game never waits on a
// name server while it runs.

#include <string>

namespace plat {

/// The first IPv4 address of name as dotted text; false with the system's
/// error text when there is none. May block (the name server's time-out).
bool ResolveHostIPv4(const std::string& name, std::string& dotted, std::string& error);

}  // namespace plat
