/*
 * Turns the network options of a command line into a mode, port, address and session name, and
 * cuts each option it accepts out of the caller's token array. Parse handles -host, then -join,
 * then -name, and that order matters because the -join step learns from mode whether -host was
 * given. On failure it stops at once, so tokens already cut stay cut and fields already set keep
 * their values.
 */
#include "app/YNetStartOptions.h"

#include <cstring>
#include <strings.h>

#include "platform/PlatResolve.h"

namespace {

/// Index of the first token equal to option (no letter case), or -1.
int Find(char** tokens, int count, const char* option)
{
    for (int i = 0; i < count; ++i)
        if (tokens[i] && strcasecmp(tokens[i], option) == 0)
            return i;
    return -1;
}

void Remove(char** tokens, int* count, int at, int n)
{
    // The bound lets i + n reach *count, so the entry just past the last token moves down too,
    // which carries along the closing null of an argv-style array. The array therefore needs
    // *count + 1 readable entries. With a count of 5, at 1 and n 2, slots 3, 4 and 5 move to 1, 2
    // and 3.
    for (int i = at; i + n <= *count; ++i)
        tokens[i] = tokens[i + n];
    *count -= n;
}

}  // namespace

bool YNetStartOptions::IsDotted(const std::string& text)
{
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        size_t digits = 0;
        int value = 0;
        // The limit of three digits keeps value at 999 or less. A fourth digit is left unread and
        // then fails the dot test or the final length test.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
            value = value * 10 + (text[i] - '0');
            ++i, ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
    }
    return i == text.size();
}

uint16_t YNetStartOptions::ParsePort(const std::string& text)
{
    // Five characters hold at most 99999, so the sum below cannot overflow; "65536" gets through
    // the loop and is turned down by the range test.
    if (text.empty() || text.size() > 5)
        return 0;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= 65535 ? static_cast<uint16_t>(v) : 0;
}

bool YNetStartOptions::Parse(char** tokens, int* count, std::string& error)
{
    *this = YNetStartOptions{};
    const int host = Find(tokens, *count, "-host");
    if (host >= 0) {
        mode = kHost;
        int n = 1;
        // The port is optional: a next token that is not an option.
        if (host + 1 < *count && tokens[host + 1] && tokens[host + 1][0] != '-') {
            port = ParsePort(tokens[host + 1]);
            if (!port) {
                error = std::string("-host: bad port \"") + tokens[host + 1] + "\" (1..65535)";
                return false;
            }
            n = 2;
        }
        Remove(tokens, count, host, n);
    }
    const int join = Find(tokens, *count, "-join");
    if (join >= 0) {
        if (mode == kHost) {
            error = "-host and -join cannot be given together";
            return false;
        }
        if (join + 1 >= *count || !tokens[join + 1] || !tokens[join + 1][0]) {
            error = "-join needs ADDRESS[:PORT]";
            return false;
        }
        // Copied before the removal, which shifts other pointers into this slot.
        std::string target = tokens[join + 1];
        Remove(tokens, count, join, 2);
        // Splits at the last colon: "host:2300" gives port 2300 and target "host". Without a colon
        // the port stays 0. A target of ":2300" ends up empty, which the test after the split
        // catches.
        const size_t colon = target.rfind(':');
        if (colon != std::string::npos) {
            port = ParsePort(target.substr(colon + 1));
            if (!port) {
                error = "-join: bad port in \"" + target + "\" (1..65535)";
                return false;
            }
            target.erase(colon);
        }
        if (target.empty()) {
            error = "-join needs ADDRESS[:PORT]";
            return false;
        }
        if (IsDotted(target)) {
            address = target;
        } else {
            std::string why;
            if (!plat::ResolveHostIPv4(target, address, why)) {
                error = "-join: cannot resolve \"" + target + "\": " + why;
                return false;
            }
        }
        // Set only once an address is known, so a failed -join leaves mode at kNone.
        mode = kJoin;
    }
    const int name_ = Find(tokens, *count, "-name");
    if (name_ >= 0) {
        if (name_ + 1 >= *count || !tokens[name_ + 1]) {
            error = "-name needs NAME";
            return false;
        }
        // The next token is taken as it stands, even when it is empty or starts with a dash.
        name = tokens[name_ + 1];
        Remove(tokens, count, name_, 2);
    }
    return true;
}
