// The network start options of the command line: what each form leaves
// for the session and what is refused.
#include "app/YNetStartOptions.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YCommandLine.h"

namespace {

// Runs command lines through the splitter and the network option parser and checks the outcome.
// Parse gathers the result, the parsed options, the error text and the tokens left over for other
// readers of the command line into one value. The tests compare these for accepted and refused
// forms, then try the address and port helpers on their own.
struct Parsed {
    bool ok = false;
    YNetStartOptions o;
    std::string error;
    std::vector<std::string> left;
};

Parsed Parse(const char* line)
{
    // The splitter needs writable text, and the tokens are pointers used with this buffer, so the
    // leftovers are copied into strings before it goes away.
    std::vector<char> text(line, line + std::strlen(line) + 1);
    char* tokens[32];
    int n = 0;
    SplitCommandLine(text.data(), tokens, &n, 32);
    Parsed p;
    // The count goes in and comes back: the parser takes its own tokens out and lowers n to what
    // remains.
    p.ok = p.o.Parse(tokens, &n, p.error);
    for (int i = 0; i < n; ++i)
        p.left.push_back(tokens[i]);
    return p;
}

TEST(NetStartOptions, EachFormLeavesModePortAddressAndName)
{
    // Port 0 means that none was given. Options match in either case, a name is one token unless
    // quoted, so "Bo x" leaves "x" behind, and localhost comes back as a dotted address.
    const struct {
        const char* line;
        int32_t mode;
        uint16_t port;
        const char* address;
        const char* name;
        std::vector<std::string> left;
    } rows[] = {
        {"-def dir=x", YNetStartOptions::kNone, 0, "", "", {"-def", "dir=x"}},
        {"-HOST", YNetStartOptions::kHost, 0, "", "", {}},
        {"-host 27555 -seed 3", YNetStartOptions::kHost, 27555, "", "", {"-seed", "3"}},
        {"-host -name \"Big Al\"", YNetStartOptions::kHost, 0, "", "Big Al", {}},
        {"-join 10.0.0.7", YNetStartOptions::kJoin, 0, "10.0.0.7", "", {}},
        {"-JOIN 127.0.0.1:65535 -Name Bo x", YNetStartOptions::kJoin, 65535, "127.0.0.1", "Bo", {"x"}},
        {"-join localhost:27461", YNetStartOptions::kJoin, 27461, "127.0.0.1", "", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        const Parsed p = Parse(r.line);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.o.mode, r.mode);
        EXPECT_EQ(p.o.port, r.port);
        EXPECT_EQ(p.o.address, r.address);
        EXPECT_EQ(p.o.name, r.name);
        EXPECT_EQ(p.left, r.left);
    }
}

TEST(NetStartOptions, BadFormsAreRefusedWithAMessage)
{
    // Names under .invalid are reserved and never resolve, so that row does not depend on the
    // network's names.
    const struct {
        const char* line;
        const char* message;
    } rows[] = {
        {"-host 0", "bad port"},
        {"-host 65536", "bad port"},
        {"-host 27x", "bad port"},
        {"-join", "needs ADDRESS"},
        {"-join :27461", "needs ADDRESS"},
        {"-join 10.0.0.1:", "bad port"},
        {"-join 10.0.0.1:99999", "bad port"},
        {"-host -join 10.0.0.1", "together"},
        {"-join no-such-host.invalid", "cannot resolve \"no-such-host.invalid\""},
        {"-join 10.0.0.1 -name", "-name needs NAME"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        const Parsed p = Parse(r.line);
        EXPECT_FALSE(p.ok);
        EXPECT_NE(p.error.find(r.message), std::string::npos) << p.error;
    }
}

TEST(NetStartOptions, DottedAddressesAndPorts)
{
    // A part may have a leading zero but no more than three digits: "020" passes, "1234" does not.
    for (const char* good : {"0.0.0.0", "255.255.255.255", "127.0.0.1", "10.020.3.4"})
        EXPECT_TRUE(YNetStartOptions::IsDotted(good)) << good;
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", "a.b.c.d", "1..2.3", "1.2.3.1234"})
        EXPECT_FALSE(YNetStartOptions::IsDotted(bad)) << bad;
    EXPECT_EQ(YNetStartOptions::ParsePort("1"), 1);
    EXPECT_EQ(YNetStartOptions::ParsePort("65535"), 65535);
    // Zero is the answer for a refusal, which is why port 0 itself cannot be accepted. "000001" is
    // refused although its value would be 1.
    for (const char* bad : {"", "0", "65536", "-1", "+5", "12a", "000001"})
        EXPECT_EQ(YNetStartOptions::ParsePort(bad), 0) << bad;
}

}  // namespace
