/*
 * Checks a family of chained hash maps that differ in how keys are compared and who owns the
 * contents. Pointer-keyed maps compare addresses, string-keyed maps compare text without case and
 * own key copies, and configuration maps also own clones of their values. Nodes come from
 * fixed-size pages and return to a free list, and one built-in cursor serves StartIteration and
 * Next. Tracker counts the live items and logs clones and deletions, so ownership mistakes show up
 * as wrong counts or a wrong log order.
 */
#include "core/YHashMap.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

/// Counts live items and logs clones and deletions, in order.
struct Tracker {
    // Items hold a pointer to this record, so a Tracker has to be declared before the maps and
    // items that use it.
    int live = 0;
    std::vector<std::string> log;
};

/// A configuration item: cloned and deleted through its virtual operations.
class Item {
public:
    // Both originals and clones pass through this constructor, so live counts every item that
    // currently exists.
    Item(Tracker* t, int v) : tracker(t), value(v) { ++t->live; }
    Item(const Item&) = delete;
    virtual ~Item()
    {
        --tracker->live;
        tracker->log.push_back("delete " + std::to_string(value));
    }
    // Returns a new heap object that the caller owns; in these tests that is the map, which
    // deletes it on replacement, removal or clearing.
    virtual Item* Clone()
    {
        tracker->log.push_back("clone " + std::to_string(value));
        return new Item(tracker, value);
    }

    Tracker* tracker;
    int value;
};

using ConfigMap = YConfigMap<Item>;

/// Four-word record held by value copies.
struct Rec {
    // Pointer-sized words let the tests check both ends of the copy, w[0] and w[3].
    void* w[4];
};

// Turns a small integer into a distinct pointer value. These pointers are compared but never
// dereferenced.
void* Word(intptr_t v) { return reinterpret_cast<void*>(v); }

/// Keys in iteration order (bucket order, then chain order).
template <typename M, typename K, typename V>
std::vector<std::string> Walk(M& m)
{
    // The keys are copied into strings, so the result stays usable after the map changes or is
    // destroyed.
    std::vector<std::string> keys;
    K k;
    V v;
    m.StartIteration();
    while (m.Next(&k, &v))
        keys.push_back(k);
    return keys;
}

// The overloads supply the key and value types, which Walk cannot deduce from the map argument.
std::vector<std::string> WalkKeys(YHashMap& m) { return Walk<YHashMap, const char*, void*>(m); }

std::vector<std::string> WalkKeys(ConfigMap& m) { return Walk<ConfigMap, const char*, Item*>(m); }

}  // namespace

TEST(YHashMap, HashFunctions)
{
    struct Case {
        const char* text;
        uint32_t elf;
    };
    // Each character is added after shifting the hash left by 4: "ab" gives 0x61 * 16 + 0x62 =
    // 0x672, and "<?" gives 0x3C0 + 0x3F = 0x3FF.
    for (Case c : {Case{"", 0u}, Case{"a", 0x61u}, Case{"ab", 0x672u}, Case{"<?", 0x3FFu},
                   Case{"Scrapvolt", 0x887AD94u}, Case{"abcdefghijklmnopqrstuvwxyz", 0x8D1E00Au}}) {
        EXPECT_EQ(HashStringElf(c.text), c.elf) << c.text;
        // The top four bits are folded back and cleared, so a hash always fits in 28 bits.
        EXPECT_LT(HashStringElf(c.text), 1u << 28);
    }
    EXPECT_EQ(HashStringNoCase("wIdTh"), HashStringElf("WIDTH"));
    EXPECT_EQ(HashConfigKey("wIdTh"), HashStringElf("WIDTH"));
    // A null key hashes like the empty string.
    EXPECT_EQ(HashConfigKey(nullptr), 0u);
    EXPECT_NE(HashStringElf("Width"), HashStringElf("WIDTH"));

    // The no-case hash adds characters as signed bytes; the others unsigned.
    EXPECT_EQ(HashStringElf("\xE9"), 0xE9u);
    EXPECT_EQ(HashConfigKey("\xE9"), 0xE9u);
    // As a signed byte 0xE9 is -23, or 0xFFFFFFE9. Folding the top four bits back in as 0xF0 gives
    // 0xFFFFFF19, and clearing them leaves 0x0FFFFF19.
    EXPECT_EQ(HashStringNoCase("\xE9"), 0x0FFFFF19u);
}

TEST(YHashMap, BucketIsHashModulo1023)
{
    YStrMap m;
    YPtrMap<0> p;
    ConfigMap c;
    EXPECT_EQ(YHashMap::kBucketCount, 1023);
    EXPECT_EQ(ConfigMap::kBucketCount, 31);
    // The pointer map also picks its bucket from the text, with case, although it compares keys by
    // address. "z^" hashes to 2046, which is 2 * 1023, so it wraps to bucket 0.
    for (const char* k : {"<?", "<@", "<>", "z^", "", "Scrapvolt", "\xE9\xE9\xE9"}) {
        EXPECT_EQ(p.BucketOf(k), static_cast<int>(HashStringElf(k) % 1023)) << k;
        EXPECT_EQ(m.BucketOf(k), static_cast<int>(HashStringNoCase(k) % 1023)) << k;
        EXPECT_EQ(c.BucketOf(k), static_cast<int>(HashConfigKey(k) % 31)) << k;
    }
    EXPECT_EQ(m.BucketOf("Width"), m.BucketOf("wIDTH"));

    // "<?" hashes to 1023 (bucket 0), "<@" to 1024 (bucket 1), "<>" to 1022
    // (the last bucket): walks and FindByValue visit them in that order.
    for (const char* k : {"<>", "<@", "<?"})
        m.Insert(k, Word(7));
    EXPECT_EQ(WalkKeys(m), (std::vector<std::string>{"<?", "<@", "<>"}));
    for (const char* k : {"<?", "<@", "<>"}) {
        // All three values are equal, so the first node in bucket order is returned; removing it
        // exposes the next one.
        YHashMap::Node* n = m.FindByValue(Word(7));
        ASSERT_NE(n, nullptr);
        EXPECT_STREQ(n->key, k);
        m.Remove(k);
    }
    EXPECT_EQ(m.FindByValue(Word(7)), nullptr);
}

TEST(YHashMap, KeyEqualityPerKind)
{
    // Separate arrays guarantee different addresses, whereas equal string literals may share one.
    // They are declared before the pointer map because it keeps the addresses it is given.
    char upper[] = "WIDTH";
    char lower[] = "width";
    char lowerCopy[] = "width";

    YPtrMap<0> p;
    p.Insert(lower, Word(1));
    EXPECT_NE(p.Find(lower), nullptr);
    EXPECT_EQ(p.Find(lowerCopy), nullptr);  // same text, other pointer
    EXPECT_EQ(p.Find(upper), nullptr);
    EXPECT_EQ(p.Contains(lower), 1);
    EXPECT_EQ(p.Contains(lowerCopy), 0);
    // Equal text means an equal hash, so both keys share a chain and only the address tells them
    // apart.
    p.Insert(lowerCopy, Word(2));  // a second node in the same bucket
    EXPECT_EQ(*p.Find(lower), Word(1));
    EXPECT_EQ(*p.Find(lowerCopy), Word(2));

    YStrMap s;
    s.Insert(lower, Word(1));
    EXPECT_EQ(s.Contains(upper), 1);
    EXPECT_EQ(s.Contains(lowerCopy), 1);
    EXPECT_EQ(s.Contains("widt"), 0);
    EXPECT_EQ(*s.Find("WiDtH"), Word(1));
    EXPECT_EQ(s.Find(nullptr), nullptr);
    s.Insert(upper, Word(2));
    // Text that differs only in case names the same entry, so the second Insert reuses its node.
    EXPECT_EQ(s.NodesHandedOut(), 1);

    Tracker t;
    {
        ConfigMap c;
        // This item is destroyed before the map. That works because the map holds a clone and
        // never this object.
        Item item(&t, 5);
        c.Insert("Width", &item);
        EXPECT_NE(c.Find("WIDTH"), nullptr);
        EXPECT_EQ(c.Contains("width"), 1);
        EXPECT_EQ(c.Contains("height"), 0);
    }
    EXPECT_EQ(t.live, 0);
}

TEST(YHashMap, InsertReplacesKeyAndValueInPlace)
{
    YStrMap s;
    // Insert returns the address of the value slot, which stays the same when the value is
    // replaced.
    void** first = s.Insert("Key", Word(1));
    EXPECT_EQ(*first, Word(1));
    const char* arg = "KEY";
    void** again = s.Insert(arg, Word(2));
    EXPECT_EQ(again, first);
    EXPECT_EQ(*first, Word(2));
    EXPECT_EQ(s.FindByValue(Word(1)), nullptr);
    YHashMap::Node* n = s.FindByValue(Word(2));
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->key, "KEY");  // the new key, as an owned copy
    EXPECT_NE(n->key, arg);

    // Record values are owned copies; a replacement copies the new record.
    YStrRecordMap<Rec> r;
    Rec a = {{Word(1), Word(2), Word(3), Word(4)}};
    void** slot = r.Insert("rec", &a);
    Rec* stored = static_cast<Rec*>(*slot);
    EXPECT_NE(stored, &a);
    // Changing the source after the insert shows that the stored record is a separate copy.
    a.w[0] = Word(9);
    EXPECT_EQ(stored->w[0], Word(1));
    EXPECT_EQ(stored->w[3], Word(4));
    EXPECT_EQ(r.Insert("REC", &a), slot);
    EXPECT_EQ(static_cast<Rec*>(*slot)->w[0], Word(9));
    // A null record is stored as a null value. The slot address is still returned, so a present
    // key with a null value differs from a missing key, for which Find returns null.
    void** none = r.Insert("null", nullptr);
    EXPECT_EQ(r.Find("NULL"), none);
    EXPECT_EQ(*none, nullptr);

    // Configuration items: the old value goes before the new one is cloned.
    Tracker t;
    ConfigMap c;
    Item one(&t, 1), two(&t, 2);
    Item** v = c.Insert("item", &one);
    EXPECT_NE(*v, &one);
    EXPECT_EQ((*v)->value, 1);
    EXPECT_EQ(c.Insert("ITEM", &two), v);
    EXPECT_EQ((*v)->value, 2);
    EXPECT_EQ(t.log, (std::vector<std::string>{"clone 1", "delete 1", "clone 2"}));
    // Three remain alive: the two originals and the clone of the second.
    EXPECT_EQ(t.live, 3);
    EXPECT_EQ(WalkKeys(c), (std::vector<std::string>{"ITEM"}));
}

TEST(YHashMap, RemoveAndFreeList)
{
    Tracker t;
    ConfigMap c;
    Item item(&t, 0);
    // The nodes are numbered 0, 1 and 2 in order of insertion.
    for (const char* k : {"a", "b", "c"})
        c.Insert(k, &item);
    EXPECT_EQ(t.live, 4);

    t.log.clear();
    // Remove returns 1 even for an unknown key, so its result does not tell whether anything was
    // deleted.
    EXPECT_EQ(c.Remove("missing"), 1);
    EXPECT_TRUE(t.log.empty());
    EXPECT_EQ(c.FreeListLength(), 0);
    EXPECT_EQ(c.NodesHandedOut(), 3);
    EXPECT_EQ(WalkKeys(c).size(), 3u);

    // Each value is a separate clone, so looking it up by address leads to exactly one node.
    ConfigMap::Node* b = c.FindByValue(*c.Find("b"));
    ConfigMap::Node* cn = c.FindByValue(*c.Find("c"));
    EXPECT_EQ(c.NodeNumber(b), 1);
    EXPECT_EQ(c.NodeNumber(cn), 2);
    EXPECT_EQ(c.Remove("B"), 1);
    EXPECT_EQ(c.Remove("c"), 1);
    EXPECT_EQ(c.Remove("c"), 1);
    // Three calls but two deletions: the second removal of "c" found nothing.
    EXPECT_EQ(t.log, (std::vector<std::string>{"delete 0", "delete 0"}));
    EXPECT_EQ(c.Find("b"), nullptr);
    EXPECT_EQ(c.FreeListLength(), 2);

    // The most recently freed node first, then new numbers.
    struct Case {
        const char* key;
        int node;
        int freeList;
    };
    // Node 1 was freed before node 2, so "d" takes 2, "e" takes 1, and "f" finds the free list
    // empty and gets the new number 3.
    for (Case k : {Case{"d", 2, 1}, Case{"e", 1, 0}, Case{"f", 3, 0}}) {
        Item** v = c.Insert(k.key, &item);
        EXPECT_EQ(c.NodeNumber(c.FindByValue(*v)), k.node) << k.key;
        EXPECT_EQ(c.FreeListLength(), k.freeList) << k.key;
    }
    // This counts numbers ever given out, so removing nodes does not lower it.
    EXPECT_EQ(c.NodesHandedOut(), 4);
    EXPECT_EQ(WalkKeys(c).size(), 4u);
}

TEST(YHashMap, IterationAgainstRemoveAndInsert)
{
    // key1, key115, key134 and key153 share bucket 0, key2 and key116 bucket 1.
    Tracker t;
    ConfigMap c;
    Item item(&t, 0);
    // New nodes go to the front of their chain, so each bucket is walked in reverse order of
    // insertion: key1, inserted last of its four, comes first.
    for (const char* k : {"key153", "key134", "key115", "key1", "key116", "key2"})
        c.Insert(k, &item);
    EXPECT_EQ(WalkKeys(c), (std::vector<std::string>{"key1", "key115", "key134", "key153", "key2", "key116"}));

    const char* k;
    Item* v;
    c.StartIteration();
    // The cursor already points at the following node, here key115, when Next returns. That is why
    // removing key115 has to move the cursor along.
    ASSERT_EQ(c.Next(&k, &v), 1);
    EXPECT_STREQ(k, "key1");
    EXPECT_EQ(v, *c.Find("key1"));

    // Removing the node about to be handed out moves on to the one behind it;
    // the walk is over once that chain ends.
    c.Remove("key115");
    ASSERT_EQ(c.Next(&k, &v), 1);
    EXPECT_STREQ(k, "key134");
    ASSERT_EQ(c.Next(&k, &v), 1);
    EXPECT_STREQ(k, "key153");
    // Bucket 1 still holds key2 and key116, yet the walk ends here: after the removal the cursor
    // does not cross into later buckets.
    EXPECT_EQ(c.Next(&k, &v), 0);
    EXPECT_EQ(c.Next(&k, &v), 0);

    // An Insert ends the walk even when later buckets hold nodes.
    c.StartIteration();
    // Bucket 0 now holds three nodes, key1, key134 and key153, so three steps reach the end of its
    // chain.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(c.Next(&k, &v), 1);
    EXPECT_STREQ(k, "key153");
    c.Insert("key999", &item);
    EXPECT_EQ(c.Next(&k, &v), 0);

    // Lookups leave a walk alone.
    c.StartIteration();
    c.Next(&k, &v);
    c.Find("key2");
    c.Contains("key1");
    // The map stores clones, so the original is not found and the search passes over every node
    // without touching the cursor.
    c.FindByValue(&item);
    ASSERT_EQ(c.Next(&k, &v), 1);
    EXPECT_STREQ(k, "key134");

    ConfigMap empty;
    empty.StartIteration();
    EXPECT_EQ(empty.Next(&k, &v), 0);
    EXPECT_EQ(empty.Next(&k, &v), 0);  // without a start there is nothing to walk
}

TEST(YHashMap, PagesAndClear)
{
    YStrMap s;
    EXPECT_EQ(YHashMap::kNodesPerPage, 1024);
    std::vector<std::string> keys;
    for (int i = 0; i < 1500; ++i)
        keys.push_back("k" + std::to_string(i));
    std::vector<void**> slots;
    for (const std::string& k : keys)
        slots.push_back(s.Insert(k.c_str(), Word(1)));
    // 1500 nodes need two pages of 1024.
    EXPECT_EQ(s.PageCount(), 2);
    EXPECT_EQ(s.NodesHandedOut(), 1500);
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(s.Find(keys[i].c_str()), slots[i]) << keys[i];  // nodes never move
    // Leaves one node on the free list, so that Clear has something to empty there.
    s.Remove("k7");

    s.Clear();
    EXPECT_EQ(s.PageCount(), 0);
    EXPECT_EQ(s.NodesHandedOut(), 0);
    EXPECT_EQ(s.FreeListLength(), 0);
    EXPECT_EQ(s.Find("k0"), nullptr);
    EXPECT_TRUE(WalkKeys(s).empty());
    // After Clear the numbering starts again at 0 on a fresh page.
    void** v = s.Insert("again", Word(3));
    EXPECT_EQ(s.PageCount(), 1);
    EXPECT_EQ(s.NodeNumber(s.FindByValue(*v)), 0);

    // Configuration maps: 32-node pages; Clear releases every item.
    Tracker t;
    {
        ConfigMap c;
        EXPECT_EQ(ConfigMap::kNodesPerPage, 32);
        Item item(&t, 0);
        Item** last = nullptr;
        for (int i = 0; i < 33; ++i)
            last = c.Insert(("n" + std::to_string(i)).c_str(), &item);
        // The 33rd item does not fit the first page of 32 and becomes node 32, the first on the
        // second page.
        EXPECT_EQ(c.PageCount(), 2);
        EXPECT_EQ(c.NodeNumber(c.FindByValue(*last)), 32);
        // 33 clones and the original.
        EXPECT_EQ(t.live, 34);
        c.Clear();
        EXPECT_EQ(t.live, 1);
        EXPECT_EQ(c.PageCount(), 0);
        for (int i = 0; i < 40; ++i)
            c.Insert(("m" + std::to_string(i)).c_str(), &item);
        EXPECT_EQ(t.live, 41);
    }
    EXPECT_EQ(t.live, 0);  // the destructor clears
}

TEST(YHashMap, ConfigKeyHashesFirst255Characters)
{
    // With 255 leading characters, x and y first differ at character 256, which the hash does not
    // read.
    std::string base(255, 'a');
    std::string x = base + "X", y = base + "y";
    EXPECT_EQ(HashConfigKey(x.c_str()), HashConfigKey(y.c_str()));
    EXPECT_EQ(HashConfigKey(x.c_str()), HashConfigKey(base.c_str()));
    // Here the difference is at character 255, the last one hashed, so the results must differ.
    std::string shorter = std::string(254, 'a') + "X";
    EXPECT_NE(HashConfigKey(shorter.c_str()), HashConfigKey(base.c_str()));

    Tracker t;
    ConfigMap c;
    Item one(&t, 1), two(&t, 2);
    c.Insert(x.c_str(), &one);
    c.Insert(y.c_str(), &two);
    EXPECT_EQ(c.NodesHandedOut(), 2);  // same bucket, compared in full
    EXPECT_EQ((*c.Find(x.c_str()))->value, 1);
    EXPECT_EQ((*c.Find((base + "Y").c_str()))->value, 2);
    // The 255-character key hashes like the two stored ones but matches neither, because the
    // comparison covers the full length.
    EXPECT_EQ(c.Find(base.c_str()), nullptr);
    std::string xl = base + "x";
    EXPECT_EQ((*c.Find(xl.c_str()))->value, 1);
}

TEST(YHashMap, Clones)
{
    // Pointer-keyed: the same kind, the same words.
    char ka[] = "a", kb[] = "b";
    // The map stores the array addresses themselves, so the clone finds its entries through the
    // same arrays.
    YPtrMap<1> p;
    p.Insert(ka, Word(1));
    p.Insert(kb, Word(2));
    YPtrMap<1>* pc = p.Clone();
    EXPECT_EQ(*pc->Find(ka), Word(1));
    EXPECT_EQ(*pc->Find(kb), Word(2));
    EXPECT_EQ(pc->NodesHandedOut(), 2);
    // Clone returns a heap object that the caller has to delete.
    delete pc;

    // String-keyed: pointer-keyed maps sharing the source's keys and values.
    YStrMap s;
    s.Insert("Name", Word(5));
    // The clone borrows its keys and values from s, so it may be used only while s keeps those
    // entries.
    YHashMap* sc = s.Clone();
    EXPECT_NE(dynamic_cast<YPtrMap<0>*>(sc), nullptr);
    const char* stored = s.FindByValue(Word(5))->key;
    EXPECT_EQ(sc->FindByValue(Word(5))->key, stored);
    EXPECT_EQ(sc->Find("Name"), nullptr);  // compared by identity now
    EXPECT_EQ(*sc->Find(stored), Word(5));
    delete sc;
    EXPECT_STREQ(s.FindByValue(Word(5))->key, "Name");  // the source still owns them

    YStrRecordMap<Rec> r;
    Rec rec = {};
    // Keeps the address of the map's own record copy, to show that the clone shares it and that
    // deleting the clone does not free it.
    void* value = *r.Insert("r", &rec);
    YHashMap* rc = r.Clone();
    EXPECT_NE(dynamic_cast<YPtrMap<1>*>(rc), nullptr);
    EXPECT_EQ(rc->FindByValue(value)->key, r.FindByValue(value)->key);
    delete rc;
    EXPECT_EQ(*r.Find("R"), value);

    // Configuration maps: owned copies of keys and clones of the values.
    Tracker t;
    {
        ConfigMap c;
        Item one(&t, 1), two(&t, 2);
        c.Insert("one", &one);
        c.Insert("two", &two);
        ConfigMap* cc = c.Clone();
        // Two originals, two items in c and two in its clone.
        EXPECT_EQ(t.live, 6);
        EXPECT_NE(*cc->Find("ONE"), *c.Find("one"));
        EXPECT_EQ((*cc->Find("ONE"))->value, 1);
        EXPECT_EQ((*cc->Find("two"))->value, 2);
        EXPECT_EQ(WalkKeys(*cc), WalkKeys(c));
        EXPECT_NE(cc->FindByValue(*cc->Find("one"))->key, c.FindByValue(*c.Find("one"))->key);
        delete cc;
        EXPECT_EQ(t.live, 4);
    }
    EXPECT_EQ(t.live, 0);
}
