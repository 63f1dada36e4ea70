/*
 * Lists Sets and fonts by id, loads them through a canvas and follows the canvas's reference
 * counts. LoadAll takes the references, and ReleaseAll or the list's destructor gives them back. A
 * font also holds a reference on the Set with its glyphs, so the counts of Set 21 cover both kinds
 * of entry.
 */
#include "ui2d/YResourceList.h"

#include <gtest/gtest.h>

#include "tests/support/BankFixtures.h"
#include "tests/support/TempDir.h"
#include "ui2d/YCanvas.h"

namespace {

// A canvas with the tiny graphics bank open: Set 21, font 51 (glyphs in Set 21).
struct TinyCanvas {
    // Declared before the canvas and so destroyed after it: the bank file outlives the canvas that
    // opened it.
    TempDir dir;
    YCanvas canvas;
    TinyCanvas()
    {
        dir.Write("tiny.bmb", TinyGraphicsBank());
        EXPECT_EQ(canvas.OpenGraphicsBank(11, dir.File("tiny.bmb").c_str(), 0), 1);
    }
    int Refs(int32_t set) { return canvas.LoadedSet(set)->refCount; }
};

TEST(YResourceList, LoadsAndReleasesEveryEntry)
{
    TinyCanvas t;
    YResourceList list(&t.canvas);
    EXPECT_EQ(list.LoadAll(), 1);  // an empty list
    // The two calls answer the new entry's index, 0 and then 1.
    EXPECT_EQ(list.AddSet(21), 0);
    EXPECT_EQ(list.AddFont(51, 1), 1);
    EXPECT_EQ(list.LoadAll(), 1);
    EXPECT_EQ(t.Refs(21), 2);  // the Set and the font's glyph Set
    EXPECT_EQ(t.canvas.FontRecord(51)->refCount, 1);
    EXPECT_EQ(t.canvas.CurrentFont(), 51);
    list.ReleaseAll(-1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(t.Refs(21), 0);
    EXPECT_EQ(t.canvas.FontRecord(51)->refCount, 0);
    // At a count of 0 the Set's data is dropped, while its record stays and can still be asked
    // for.
    EXPECT_TRUE(t.canvas.LoadedSet(21)->block.empty());
}

TEST(YResourceList, AFailedEntryFailsTheLoadButTheRestLoadsAndTheFontIsSelected)
{
    TinyCanvas t;
    YResourceList list(&t.canvas);
    list.AddFont(51, 1);
    // Placed in the middle, so the load of Set 21 after it proves that LoadAll goes on past a
    // failure.
    list.AddSet(999);  // no bank holds it
    list.AddSet(21);
    EXPECT_EQ(list.LoadAll(), 0);
    EXPECT_EQ(t.Refs(21), 2);
    EXPECT_EQ(t.canvas.CurrentFont(), 51);
}

TEST(YResourceList, TheDestructorReleasesWhatIsRecorded)
{
    TinyCanvas t;
    {
        YResourceList list(&t.canvas);
        list.AddSet(21);
        ASSERT_EQ(list.LoadAll(), 1);
        EXPECT_EQ(t.Refs(21), 1);
    }
    EXPECT_EQ(t.Refs(21), 0);
}

}  // namespace
