/*
 * Checks a growable array of raw pointers whose public fields (data, count, capacity, grow, owns)
 * steer it. Adding enlarges the block by grow slots, and owns decides whether releasing the array
 * also deletes what its pointers refer to. Objects that log their own destruction show the order
 * and the virtual dispatch of those deletes, while malloc-built records cover the clean-up of
 * plain buffer structs.
 */
#include "core/YPtrArray.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

/// Records its destruction order in a shared log.
struct Logged {
    Logged(std::vector<int>* log, int id) : log(log), id(id) {}
    // A derived destructor body runs before this one, so the id is logged last.
    virtual ~Logged() { log->push_back(id); }
    std::vector<int>* log;
    int id;
};

// The flag stays 0 if a delete through Logged* misses the override.
struct Derived : Logged {
    Derived(std::vector<int>* log, int id, int* flag) : Logged(log, id), flag(flag) {}
    ~Derived() override { *flag = 1; }
    int* flag;
};

// Allocated with malloc, terminator included, like the owned records that carry these buffers.
void* Block(const char* text) { return std::strcpy(static_cast<char*>(std::malloc(std::strlen(text) + 1)), text); }

}  // namespace

TEST(YPtrArray, AddGrowsByStepAndZeroesFreeSlots)
{
    YPtrArray<int> a;
    // With a step of 10, the first add takes the capacity from 0 to 10 and the eleventh takes it
    // to 20. A refused null must not allocate, so data stays null until then.
    a.grow = 10;
    int x[12];
    EXPECT_EQ(a.Add(nullptr), -1);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.data, nullptr);

    EXPECT_EQ(a.Add(&x[0]), 0);
    EXPECT_EQ(a.capacity, 10);
    // Slots 1 to 9 lie past count (1) but within capacity, so they can be read and must be null.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(a[i], nullptr) << i;

    for (int i = 1; i < 12; ++i)
        EXPECT_EQ(a.Add(&x[i]), i);
    EXPECT_EQ(a.capacity, 20);
    EXPECT_EQ(a.Add(nullptr), -1);
    EXPECT_EQ(a.count, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(a[i], &x[i]);
    for (int i = 12; i < 20; ++i)
        EXPECT_EQ(a[i], nullptr) << i;
}

TEST(YPtrArray, AddSlotAppendsAndKeepsUsedSlots)
{
    YPtrArray<int> a;
    a.grow = 2;
    int x[3];
    for (int i = 0; i < 3; ++i) {
        int** slot = a.AddSlot();
        EXPECT_EQ(slot, &a.data[i]);
        *slot = &x[i];
    }
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.capacity, 4);
    int i = 0;
    for (int* p : a)
        EXPECT_EQ(p, &x[i++]);
}

TEST(YPtrArray, InitAndFree)
{
    YPtrArray<Logged> a;
    // Neither value is what InitPtrArray sets, so the checks below prove that it overwrites both.
    a.grow = 3;
    a.owns = 5;
    InitPtrArray(a);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.grow, 10);
    EXPECT_EQ(a.owns, 1);

    // Owned: deleted last to first, null slots skipped; grow and owns kept.
    std::vector<int> log;
    a.Add(new Logged(&log, 1));
    *a.AddSlot() = nullptr;
    a.Add(new Logged(&log, 2));
    a.Add(new Logged(&log, 3));
    PtrArrayFree(a);
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.grow, 10);
    EXPECT_EQ(a.owns, 1);

    // Not owned: only the block goes.
    Logged kept(&log, 9);
    // kept lives on the stack, so an owning free would delete memory that never came from new. It
    // is declared after log because its destructor still writes there.
    a.owns = 0;
    a.Add(&kept);
    PtrArrayFree(a);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);

    PtrArrayFree(a);  // an empty array stays empty
    EXPECT_EQ(a.data, nullptr);
}

TEST(YPtrArray, ClearOwnedUsesVirtualDestructor)
{
    std::vector<int> log;
    int derivedGone = 0;
    YPtrArray<Logged> a;
    InitPtrArray(a);
    a.Add(new Logged(&log, 1));
    a.Add(new Derived(&log, 2, &derivedGone));
    a.ClearOwned();
    EXPECT_EQ(derivedGone, 1);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
}

TEST(YPtrArray, DeleteAllBufferRecords)
{
    // Owned records (and their buffers) go with the storage.
    YPtrArray<YBufferPair> pairs;
    InitPtrArray(pairs);
    pairs.DeleteAllBufferPairs();  // no storage: nothing happens
    for (int i = 0; i < 3; ++i) {
        auto* r = static_cast<YBufferPair*>(std::malloc(sizeof(YBufferPair)));
        r->buffers[0] = Block("first");
        r->buffers[1] = Block("second");
        pairs.Add(r);
    }
    pairs.DeleteAllBufferPairs();
    EXPECT_EQ(pairs.data, nullptr);
    EXPECT_EQ(pairs.count, 0);
    EXPECT_EQ(pairs.capacity, 0);

    YPtrArray<YBufferTriple> triples;
    triples.grow = 4;
    YBufferTriple borrowed = {};
    triples.Add(&borrowed);  // not owned: left alone
    triples.DeleteAllBufferTriples();
    EXPECT_EQ(triples.data, nullptr);
    EXPECT_EQ(triples.count, 0);
}
