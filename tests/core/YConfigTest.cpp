/*
 * Checks the configuration store in memory, without files: typed getters and setters, section
 * handles, and the walk over child sections. Most getters do more than read. A missing key is
 * created with the default passed in, and a number that parses may have its stored text rewritten
 * in normal form. The tests therefore look at the stored entry as well as at the returned value.
 */
#include "core/YConfig.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Reads the stored text straight from the section's key table, because a getter would create a
// missing key or rewrite its text. Returns null if the section or key is absent; otherwise the
// pointer belongs to the store.
const char* Value(YConfig& c, const char* sec, const char* key)
{
    YConfigHandle h = c.OpenSection(sec, 0);
    if (!h)
        return nullptr;
    YConfigValue** v = h->keys.Find(key);
    return v ? (*v)->value : nullptr;
}

// The section must already exist, since the handle is used unchecked; the tests call a getter
// first, which creates it.
const char* Default(YConfig& c, const char* sec, const char* key)
{
    YConfigValue** v = c.OpenSection(sec, 0)->keys.Find(key);
    return v ? (*v)->recordedDefault : nullptr;
}

}  // namespace

TEST(YConfig, MissingKeyIsCreatedWithItsDefault)
{
    YConfig c;
    c.SetRecordDefaults(1);
    EXPECT_EQ(c.GetInt("display", "width", 800), 800);
    EXPECT_STREQ(Value(c, "display", "width"), "800");
    EXPECT_STREQ(Default(c, "display", "width"), "800");

    YConfig quiet;  // record defaults off: no default is recorded
    EXPECT_EQ(quiet.GetInt("display", "width", 800), 800);
    EXPECT_EQ(Default(quiet, "display", "width"), nullptr);
}

TEST(YConfig, UnparsableNumberKeepsText)
{
    YConfig c;
    c.SetString("s", "k", "abc");
    // Text that is no number yields the default but is not replaced by it, so a user's entry
    // survives being read as the wrong type.
    EXPECT_EQ(c.GetInt("s", "k", 5), 5);
    EXPECT_STREQ(Value(c, "s", "k"), "abc");
    EXPECT_FLOAT_EQ(c.GetFloat("s", "k", 1.25f), 1.25f);
    EXPECT_STREQ(Value(c, "s", "k"), "abc");
    c.SetString("s", "n", "nan");  // not a number in the files' sense
    EXPECT_FLOAT_EQ(c.GetFloat("s", "n", 2.0f), 2.0f);
    c.SetString("s", "i", " -12xyz");
    // Leading blanks are skipped and reading stops at the first character that is not a digit.
    EXPECT_EQ(c.GetInt("s", "i", 0), -12);
    c.SetString("s", "big", "4294967297");  // wraps to 32 bits like the runtime
    // 4294967297 is 2^32 + 1, so the low 32 bits leave 1.
    EXPECT_EQ(c.GetLong("s", "big", 0), 1);
}

TEST(YConfig, FloatsAreStoredNormalised)
{
    struct Case {
        float v;
        const char* text;
    } cases[] = {{1.5f, "1.5"}, {2.0f, "2"}, {0.0f, "0"}, {100.0f, "100"}, {-0.25f, "-0.25"}};
    YConfig c;
    for (const Case& k : cases) {
        c.SetFloat("f", "v", k.v);
        EXPECT_STREQ(Value(c, "f", "v"), k.text);
    }
    // Reading is enough to normalise: the stored "2.50" becomes "2.5" after the getter has parsed
    // it.
    c.SetString("f", "t", "2.50");
    EXPECT_FLOAT_EQ(c.GetFloat("f", "t", 0), 2.5f);
    EXPECT_STREQ(Value(c, "f", "t"), "2.5");
}

TEST(YConfig, Colors)
{
    // "1 0.5 0" is taken as fractions and scaled by 255, so 0.5 gives 127.5 and is cut to 127.
    // Out-of-range parts are clamped, so 300 becomes 255 and -5 becomes 0.
    struct Case {
        const char* text;
        int r, g, b;
    } cases[] = {
        {"255 128 0", 255, 128, 0},
        {"1 0.5 0", 255, 127, 0},
        {"300 -5 20", 255, 0, 20},
        {"1 2", 9, 8, 7},          // two numbers: the default
        {"001 000 001", 1, 0, 1},  // the writer's own form reads back as bytes
        // Far outside a byte: clamped as floats, never converted first.
        {"1e10 0 0", 255, 0, 0},
        {"-1e10 1e30 7", 0, 255, 7},
        {"3e9 -3e9 255.9", 255, 0, 255},
    };
    // Three different values, so that swapped channels would show.
    YColor3 def;
    def.r = 9;
    def.g = 8;
    def.b = 7;
    YConfig c;
    for (const Case& k : cases) {
        c.SetString("c", "k", k.text);
        YColor3 got = c.GetColor("c", "k", def);
        EXPECT_EQ(got.r, k.r) << k.text;
        EXPECT_EQ(got.g, k.g) << k.text;
        EXPECT_EQ(got.b, k.b) << k.text;
    }
    // Every colour the writer writes reads back unchanged.
    YConfigHandle h = c.OpenSection("c", 1);
    // With the other channels at 1 and 0, the values 0 and 1 give colours with no part above 1,
    // which are the ones that could be mistaken for fractions on the way back.
    for (int v : {0, 1, 2, 127, 255}) {
        YColor3 col;
        col.r = static_cast<uint8_t>(v);
        col.g = 1;
        col.b = 0;
        c.WriteColorAt(h, "rt", col);
        YColor3 back = c.ReadColorAt(h, "rt", def);
        EXPECT_EQ(back.r, v);
        EXPECT_EQ(back.g, 1);
        EXPECT_EQ(back.b, 0);
    }
    // A missing colour writes back the default, red first.
    c.GetColor("c", "missing", def);
    EXPECT_STREQ(Value(c, "c", "missing"), "009 008 007");
}

TEST(YConfig, Vectors)
{
    YConfig c;
    float v[3];
    // GetVec3 brings byte colours down to 0..1, so 255 becomes 1.0, while values already given as
    // fractions pass unchanged.
    c.SetString2("a", "b", "col", "255 255 0");
    c.GetVec3("a", "b", "col", 0, 0, 0, v);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    c.SetString2("a", "b", "col", "0.5 0.5 0.5");
    c.GetVec3("a", "b", "col", 0, 0, 0, v);
    EXPECT_FLOAT_EQ(v[1], 0.5f);
    // GetVec3At does not scale. It takes the two numbers present and fills the third from its
    // default, 9.
    c.SetString2("a", "b", "vec", "1 2");
    c.GetVec3At("a", "b", "vec", 7, 8, 9, v);
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[1], 2);
    EXPECT_FLOAT_EQ(v[2], 9);
    EXPECT_STREQ(c.OpenSection2("a", "b", 0)->keys.Find("vec")[0]->value, "1 2");  // never rewritten
    float v2[2];
    c.GetVec2(c.OpenSection2("a", "b", 1), "two", 3, 4, v2);
    // A missing pair is stored with six decimals, unlike a single float, which is stored in its
    // shortest form.
    EXPECT_STREQ(c.OpenSection2("a", "b", 0)->keys.Find("two")[0]->value, "3.000000 4.000000");
}

TEST(YConfig, RotatingResultBuffers)
{
    YConfig c;
    // Returned strings live in a ring of sixteen buffers. This call and the fifteen in the loop
    // use each buffer once, and the next call overwrites the first result. A caller that keeps a
    // string longer must copy it.
    const char* first = c.GetString("s", "k0", "zero");
    for (int i = 1; i < 16; ++i)
        c.GetString("s", ("k" + std::to_string(i)).c_str(), "x");
    EXPECT_STREQ(first, "zero");
    const char* seventeenth = c.GetString("s", "k16", "again");
    EXPECT_EQ(seventeenth, first);
    EXPECT_STREQ(first, "again");
}

TEST(YConfig, NamesIgnoreLetterCase)
{
    YConfig c;
    c.SetInt("Display", "Width", 640);
    EXPECT_EQ(c.GetInt("display", "width", 800), 640);
    EXPECT_EQ(c.OpenSection("DISPLAY", 0), c.OpenSection("display", 0));
    EXPECT_EQ(c.OpenSection("nothing", 0), nullptr);
    EXPECT_EQ(c.OpenSection(nullptr, 0), c.Root());
}

TEST(YConfig, LocalisationLookupAddsTheEnglishText)
{
    YConfig c;
    // The English text serves as both key and default, so looking up an untranslated text adds an
    // entry that a translator can fill in.
    EXPECT_STREQ(c.GetString2("menu", "track plane", "Back", "Back"), "Back");
    EXPECT_STREQ(c.OpenSection2("menu", "track plane", 0)->keys.Find("Back")[0]->value, "Back");
    c.SetString2("menu", "track plane", "Back", "Zurueck");
    EXPECT_STREQ(c.GetString2("menu", "track plane", "Back", "Back"), "Zurueck");
}

TEST(YConfig, NullHandleAnswersDefaults)
{
    YConfig c;
    char out[8];
    c.ReadValue(nullptr, "k", out, sizeof out, "dflt");
    EXPECT_STREQ(out, "dflt");
    EXPECT_EQ(c.ReadIntAt(nullptr, "k", 3), 3);
    EXPECT_EQ(c.WriteIntAt(nullptr, "k", 3), 0);
    // A bounded buffer receives a cut copy.
    c.SetString("s", "long", "0123456789");
    // Eight bytes hold seven characters and the terminating zero.
    c.GetStringInto("s", "long", out, sizeof out, "");
    EXPECT_STREQ(out, "0123456");
    // The duplicate is not cut, and the caller owns it: it has to be released with
    // FreeOwnedString.
    char* dup = c.GetStringDup("s", "long", "");
    EXPECT_STREQ(dup, "0123456789");
    FreeOwnedString(&dup);
}

TEST(YConfig, ChildWalk)
{
    YConfig c;
    YConfigHandle h = c.OpenSection("level", 1);
    for (const char* n : {"a", "b", "c"})
        c.AddChild(h, n);
    YConfigChildIter it;
    c.FirstChild(&it, h);
    const char* name;
    std::string seen;
    while (c.NextChild(&it, &name))
        seen += name;
    // The names are sorted first because the test does not rely on the order of the walk.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, "abc");
    EXPECT_EQ(it.section, nullptr);
    c.RemoveChild(h, "B");
    EXPECT_EQ(c.OpenChild(h, "b", 0), nullptr);
}

TEST(YConfig, NamesFromTheChildWalkCanBeHandedBack)
{
    // The walk hands out the stored key; replacing or removing the child
    // by that very pointer must not read the key after it is freed.
    YConfig c;
    YConfigHandle h = c.OpenSection("level", 1);
    c.SetString2("level", "loop", "laps", "3");
    c.SetString2("level", "pit", "laps", "5");

    YConfigChildIter it;
    c.FirstChild(&it, h);
    const char* name = nullptr;
    ASSERT_EQ(c.NextChild(&it, &name), 1);
    // Copied now, because the call below frees the stored key that name points to.
    const std::string first = name;
    c.AddChild(h, name);  // replaces the child with an empty one of that name
    YConfigHandle replaced = c.OpenChild(h, first.c_str(), 0);
    ASSERT_NE(replaced, nullptr) << first;
    EXPECT_EQ(replaced->keys.Find("laps"), nullptr);

    // The walk starts over after each change to the children instead of going on with the old
    // iterator.
    c.FirstChild(&it, h);
    std::string names;
    while (c.NextChild(&it, &name))
        names += std::string(name) + ";";
    EXPECT_TRUE(names == "loop;pit;" || names == "pit;loop;") << names;

    c.FirstChild(&it, h);
    ASSERT_EQ(c.NextChild(&it, &name), 1);
    const std::string removed = name;
    c.RemoveChild(h, name);
    EXPECT_EQ(c.OpenChild(h, removed.c_str(), 0), nullptr);
    c.FirstChild(&it, h);
    ASSERT_EQ(c.NextChild(&it, &name), 1);
    EXPECT_NE(std::string(name), removed);
    EXPECT_EQ(c.NextChild(&it, &name), 0);
}
