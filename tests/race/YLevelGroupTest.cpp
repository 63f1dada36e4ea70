// Level groups and their variants read from a store.
#include "race/YLevelGroup.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"

namespace {

using LevelGroup = RootFixture<PlainRaceHost>;

void Put(YConfig& c, const char* variant, const char* key, const char* value)
{
    std::snprintf(c.Scratch(), YConfig::kScratchSize, "%s", value);
    c.WriteKey(c.OpenSection3("level", "hill", variant, 1), key);
}

TEST_F(LevelGroup, ReadsItsTextsAndSortsItsVariantsKeepingTheCurrentOne)
{
    YConfig& c = yc->config;
    c.SetString2("level", "hill", "name", "Hill");
    // "text" and "snd" are no variants; the sort is by bytes, so "Z" comes
    // before "a" and "b".
    Put(c, "b", "file", "hill_b");
    Put(c, "text", "x", "y");
    Put(c, "Z", "pixId", "7");
    Put(c, "snd", "x", "y");
    Put(c, "a", "levelSoundId", "3");
    YLevelGroup g(app, "hill");
    // The current variant is the first in the store's order; it is kept.
    YConfigChildIter it;
    const char* first = nullptr;
    YConfigSection* hill = c.OpenSection2("level", "hill", 0);
    ASSERT_TRUE(c.FirstChild(&it, hill) && c.NextChild(&it, &first));
    const std::string current = first;
    ASSERT_EQ(g.ReadFrom(c, c.OpenSection2("level", "hill", 0)), 1);
    EXPECT_STREQ(g.name, "Hill");
    EXPECT_STREQ(g.name2, "hill");
    EXPECT_STREQ(g.desc, "???");
    ASSERT_EQ(g.VariantCount(), 3);
    EXPECT_STREQ(g.variants[0]->sectionName, "Z");
    EXPECT_STREQ(g.variants[1]->sectionName, "a");
    EXPECT_STREQ(g.variants[2]->sectionName, "b");
    EXPECT_EQ(g.variants[static_cast<size_t>(g.currentVariant)]->sectionName, current);
    EXPECT_STREQ(g.variants[2]->file, "hill_b");
    EXPECT_STREQ(g.variants[1]->file, "a");
    EXPECT_EQ(g.variants[0]->pixId, 7);
    EXPECT_EQ(g.variants[1]->levelSoundId, 3);
    // Found without letter case.
    EXPECT_EQ(FindEntryByName(g.variants, "z"), 0);
    EXPECT_EQ(FindEntryByName(g.variants, "B"), 2);
    EXPECT_EQ(FindEntryByName(g.variants, "c"), -1);
    EXPECT_EQ(g.Variant(99), g.variants[2].get());
}

TEST_F(LevelGroup, AGroupWithoutVariantsHasNone)
{
    YConfig& c = yc->config;
    c.SetString2("level", "flat", "name", "Flat");
    YLevelGroup g(app, "flat");
    ASSERT_EQ(g.ReadFrom(c, c.OpenSection2("level", "flat", 0)), 1);
    EXPECT_EQ(g.VariantCount(), 0);
    EXPECT_EQ(g.Variant(0), nullptr);
}

}  // namespace
