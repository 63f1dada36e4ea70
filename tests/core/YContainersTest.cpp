/*
 * Checks stepping along singly linked lists and releasing heap blocks through the address of the
 * caller's pointer. Each release must leave that pointer null, so a repeated call finds nothing to
 * free.
 */
#include "core/YContainers.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

struct Rec {
    int id;
    Rec* next;
};

struct OtherLink {
    Rec* unused;
    OtherLink* link;
};

// strcpy returns its destination, so the caller receives the malloc block and owns it; the extra
// byte holds the terminator.
void* Block(const char* text) { return std::strcpy(static_cast<char*>(std::malloc(std::strlen(text) + 1)), text); }

}  // namespace

TEST(YContainers, ListNth)
{
    Rec c{2, nullptr}, b{1, &c}, a{0, &b};
    EXPECT_EQ(ListNth(&a, 0), &a);
    EXPECT_EQ(ListNth(&a, 2), &c);
    EXPECT_EQ(ListNth(&a, 3), nullptr);
    EXPECT_EQ(ListNth(&a, 100), nullptr);
    EXPECT_EQ(ListNth<Rec>(nullptr, 0), nullptr);

    // The link here is neither named next nor first in the struct, so ListNth must follow the
    // member pointer it is given.
    OtherLink y{nullptr, nullptr}, x{nullptr, &y};
    EXPECT_EQ(ListNth(&x, 1, &OtherLink::link), &y);
    EXPECT_EQ(ListNth(&x, 2, &OtherLink::link), nullptr);
}

TEST(YContainers, BufferRecordsAndOwnedBuffer)
{
    auto* p = static_cast<YBufferPair*>(std::malloc(sizeof(YBufferPair)));
    p->buffers[0] = Block("a");
    // A null slot beside a filled one: the release has to accept a half-filled pair.
    p->buffers[1] = nullptr;
    DeleteBufferPair(&p);
    EXPECT_EQ(p, nullptr);
    DeleteBufferPair(&p);  // no record: nothing happens

    auto* t = static_cast<YBufferTriple*>(std::malloc(sizeof(YBufferTriple)));
    for (void*& b : t->buffers)
        b = Block("xyz");
    DeleteBufferTriple(&t);
    EXPECT_EQ(t, nullptr);

    char* field = static_cast<char*>(Block("f"));
    FreeOwnedBuffer(&field);
    EXPECT_EQ(field, nullptr);
    FreeOwnedBuffer(&field);
}
