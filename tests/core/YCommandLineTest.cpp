/*
 * Exercises command line splitting, the calls that take options out of the token list, the program
 * search on the path, and the path variables built from all of these. A line is split once into a
 * token array with a count; the option calls and YPathVars::Init then remove what they use from
 * that same array and lower the count. What is left is what the rest of the program would see.
 */
#include "core/YCommandLine.h"

#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/YPathVars.h"

namespace {

// Splits a private, writable copy of the text and turns the tokens into strings before that copy
// goes away. The array has one slot more than the capacity passed, so tokens[n] can be read even
// if n equals the capacity. The count starts at -1 so that a call which never set it would not
// match n.
std::vector<std::string> Split(const std::string& text, int capacity = 100)
{
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    std::vector<char*> tokens(static_cast<size_t>(capacity) + 1, nullptr);
    int count = -1;
    int n = SplitCommandLine(buf.data(), tokens.data(), &count, capacity);
    EXPECT_EQ(n, count);
    EXPECT_EQ(tokens[static_cast<size_t>(n)], nullptr);
    return std::vector<std::string>(tokens.begin(), tokens.begin() + n);
}

using Tokens = std::vector<std::string>;

// Owns a split command line for the option and path-variable calls.
struct Line {
    explicit Line(const std::string& text) : buf(text.begin(), text.end()), tokens(100, nullptr)
    {
        buf.push_back('\0');
        SplitCommandLine(buf.data(), tokens.data(), &count, 100);
    }
    Tokens Left() const { return Tokens(tokens.begin(), tokens.begin() + count); }
    std::vector<char> buf;
    std::vector<char*> tokens;
    int count = 0;
};

}  // namespace

TEST(YCommandLine, Splitting)
{
    // A capacity of 3 yields at most two tokens and leaves the third slot null.
    struct Case {
        const char* text;
        int capacity;
        Tokens want;
    } cases[] = {
        {"a \"b c\" d", 100, {"a", "b c", "d"}},
        {"\"ab\"cd e", 100, {"ab", "cd", "e"}},
        {"a b c d", 3, {"a", "b"}},
        {"  lead\ttab\n end  ", 100, {"lead", "tab", "end"}},
        {"", 100, {}},
        {"\"\" x", 100, {"", "x"}},
        {"\"open to the end", 100, {"open to the end"}},
        // A quote opening a token when the array is full starts nothing.
        {"a \"b\" \"c\" \"d\"", 3, {"a", "b"}},
        {"\"a\"\"b\"\"c\"\"d\"", 3, {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text, c.capacity), c.want) << c.text;
}

TEST(YCommandLine, Options)
{
    Line l("A B -def x=1 C");
    char value[16] = "";
    // The option matches in any letter case, and both it and its value leave the list, so five
    // tokens become three.
    EXPECT_EQ(TakeOptionValue(l.tokens.data(), &l.count, "-DEF", value, sizeof value), 1);
    EXPECT_STREQ(value, "x=1");
    EXPECT_EQ(l.Left(), (Tokens{"A", "B", "C"}));
    // Slot 3 held "x=1" before the call, so a null here shows that the shortened list is closed
    // again.
    EXPECT_EQ(l.tokens[3], nullptr);

    EXPECT_EQ(TakeOptionValue(l.tokens.data(), &l.count, "-def", value, sizeof value), 0);
    EXPECT_EQ(TakeOption(l.tokens.data(), &l.count, "b"), 1);
    EXPECT_EQ(l.Left(), (Tokens{"A", "C"}));
    EXPECT_EQ(TakeOption(l.tokens.data(), &l.count, "b"), 0);

    Line last("run -def");  // no value token: nothing taken
    EXPECT_EQ(TakeOptionValue(last.tokens.data(), &last.count, "-def", value, sizeof value), 0);
    EXPECT_EQ(last.count, 2);

    Line longer("-def 0123456789abcdefghij");  // the copy is bounded by the out size
    char small[8];
    EXPECT_EQ(TakeOptionValue(longer.tokens.data(), &longer.count, "-def", small, sizeof small), 1);
    EXPECT_STREQ(small, "0123456");
}

TEST(YCommandLine, FindFileOnPath)
{
    // The same buffer carries the name in and the found path out. The directory in front does not
    // stop the search, and a failed search leaves the text as it was.
    char buf[260] = "C:\\WINDOWS\\sh";
    ASSERT_GT(FindFileOnPath(buf, sizeof buf), 0);
    EXPECT_EQ(access(buf, X_OK), 0) << buf;
    char missing[260] = "no-such-program-scrapvolt";
    EXPECT_EQ(FindFileOnPath(missing, sizeof missing), 0);
    EXPECT_STREQ(missing, "no-such-program-scrapvolt");
}

TEST(YPathVars, DirFromProgramOrCurrentDirectory)
{
    char cwd[2048];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A program path with a directory supplies "dir", with either kind of separator; a bare name
    // falls back to the current directory.
    struct Case {
        const char* line;
        std::string dir;
    } cases[] = {
        {"E:\\game\\run.exe", "E:\\game"},
        {"\"E:\\game\\run.exe\" -x", "E:\\game"},
        {"/opt/sv/scrapvolt", "/opt/sv"},
        {"run.exe", cwd},
    };
    for (const Case& c : cases) {
        Line l(c.line);
        YPathVars v;
        v.Init(&l.count, l.tokens.data());
        ASSERT_NE(v.Find("dir"), nullptr) << c.line;
        EXPECT_EQ(std::string(v.Find("DIR")), c.dir) << c.line;
    }
}

TEST(YPathVars, DefinitionsAndExpansion)
{
    // The first two definitions have no value, so they define nothing, yet their tokens are still
    // removed from the line.
    Line l("E:\\game\\run.exe -def x -def y= -def DATA=D:\\d\\ -def dir=/srv/data/ tail");
    YPathVars v;
    v.Init(&l.count, l.tokens.data());
    EXPECT_EQ(l.Left(), (Tokens{"E:\\game\\run.exe", "tail"}));
    EXPECT_EQ(v.Find("x"), nullptr);
    EXPECT_EQ(v.Find("y"), nullptr);
    EXPECT_STREQ(v.Find("data"), "D:\\d");                        // one trailing separator removed
    EXPECT_STREQ(v.Expand("$(dir)\\obj\\"), "/srv/data\\obj\\");  // -def dir= overrides
    EXPECT_STREQ(v.Expand("$(DATA)\\a $(dir)"), "D:\\d\\a /srv/data");
    EXPECT_STREQ(v.Expand("plain"), "plain");
    EXPECT_STREQ(v.Expand("$(none)\\x"), "$(none)\\x");
    EXPECT_STREQ(v.Expand("$(dir"), "$(dir");

    YPathVars w;
    w.Add("dir", "E:\\game");
    EXPECT_STREQ(w.Expand("$(dir)\\obj\\"), "E:\\game\\obj\\");
    w.Add("DIR", "E:\\data\\");
    EXPECT_STREQ(w.Find("dir"), "E:\\data");
    // The temporary string dies with this statement, so Add has to keep its own copy, cut to
    // kMaxValue characters.
    w.Add("long", std::string(400, 'a').c_str());
    EXPECT_EQ(std::string(w.Find("long")).size(), YPathVars::kMaxValue);
    w.Clear();
    EXPECT_EQ(w.Find("dir"), nullptr);
}
