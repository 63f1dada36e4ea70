#pragma once
// YNetStartOptions: a network game started from the command line.
//
//   -host [PORT]          host a game (PORT 1..65535; without one, "net"/"port")
//   -join ADDRESS[:PORT]  join the server at ADDRESS (dotted, or a host name
//                         resolved here, once, before any window opens)
//   -name NAME            the session name (else "net"/"name")
//
// The application parses them at start-up and hands them to the session
// after the main menu's first reset, with play type 2. Main thread only.

#include <cstdint>
#include <string>

struct YNetStartOptions {
    enum Mode : int32_t { kNone = 0, kHost = 1, kJoin = 2 };

    int32_t mode = kNone;
    uint16_t port = 0;    ///< 0: the configured port
    std::string address;  ///< the server's dotted IPv4 address (-join)
    std::string name;     ///< empty: the configured session name

    /// Takes the three options out of the tokens. False with a message for
    /// a bad port, a missing value, both -host and -join, or a name that
    /// does not resolve.
    bool Parse(char** tokens, int* count, std::string& error);

    /// a.b.c.d with each part 0..255 and nothing else.
    static bool IsDotted(const std::string& text);
    /// 1..65535 in decimal digits only; 0 otherwise.
    static uint16_t ParsePort(const std::string& text);
};
