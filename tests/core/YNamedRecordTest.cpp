/*
 * Checks that a YNamedRecord keeps its own copy of its name, that SetName replaces or clears it,
 * and that deleting through the base pointer runs the derived destructor.
 */
#include "core/YNamedRecord.h"

#include <gtest/gtest.h>

namespace {

struct Adapter : YNamedRecord {
    Adapter(const char* name, bool* gone) : YNamedRecord(name), gone(gone) {}
    ~Adapter() override { *gone = true; }
    bool* gone;
};

}  // namespace

TEST(YNamedRecord, OwnsItsName)
{
    const char text[] = "Device";
    bool gone = false;
    YNamedRecord* r = new Adapter(text, &gone);
    ASSERT_NE(r->name, nullptr);
    // Compares addresses, not text: the record must not keep the caller's pointer.
    EXPECT_NE(r->name, text);
    EXPECT_STREQ(r->name, "Device");
    r->SetName("Other");
    EXPECT_STREQ(r->name, "Other");
    r->SetName(nullptr);
    EXPECT_EQ(r->name, nullptr);
    r->SetName("Last");
    delete r;
    EXPECT_TRUE(gone);

    YNamedRecord unnamed;
    EXPECT_EQ(unnamed.name, nullptr);
}
