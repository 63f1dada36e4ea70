#pragma once
// The engine's hash-map template.
//
// Separate chaining over a fixed bucket array; nodes come from a paged pool
// with a free list, so a node never moves and a value address answered by
// Insert or Find stays good until that node is removed or the map cleared.
// Every policy (hash, key and value equality, copy and release of keys and
// values, clone) is a virtual operation supplied by the derived map kind:
//
//   YPtrMap<I>        1023 buckets, keys are interned pointers (identity)
//   YStrMap           1023 buckets, owned case-insensitive keys, plain values
//   YStrRecordMap<R>  1023 buckets, owned case-insensitive keys, owned copies
//                     of a record R as values
//   YConfigMap<T>     31 buckets, owned case-insensitive keys, values are
//                     configuration items cloned and deleted through their
//                     own virtual operations
//
// A derived map's destructor calls Clear(), because the release policies are
// its own and cannot be reached from the base destructor.

#include <cstdint>
#include <vector>

#include "core/YStr.h"

/// ELF hash of a text (u32 arithmetic); the empty text hashes to 0.
uint32_t HashStringElf(const char* text);

/// ELF hash with each character (as a signed byte) upper-cased first.
uint32_t HashStringNoCase(const char* text);

/// The configuration maps' hash: the ELF hash of the key's first 255
/// characters, upper-cased (a null key counts as empty).
uint32_t HashConfigKey(const char* text);

template <typename K, typename V, int kBuckets, int kPageNodes>
class YHashMapT {
public:
    /// A chain node: stored key, stored value, next node of the chain.
    struct Node {
        K key;
        V value;
        Node* next;
    };

    static constexpr int kBucketCount = kBuckets;
    static constexpr int kNodesPerPage = kPageNodes;

    YHashMapT()
    {
        for (Node*& b : m_buckets)
            b = nullptr;
    }

    virtual ~YHashMapT() { ReleasePages(); }

    YHashMapT(const YHashMapT&) = delete;
    YHashMapT& operator=(const YHashMapT&) = delete;

    /// Inserts or replaces; answers the address of the node's stored value.
    virtual V* Insert(K key, V value)
    {
        m_iterBucket = -1;
        Node*& head = m_buckets[BucketOf(key)];
        for (Node* n = head; n; n = n->next) {
            if (KeysEqual(n->key, key)) {
                FreeValue(&n->value);
                FreeKey(&n->key);
                n->key = CopyKey(key);
                n->value = CopyValue(value);
                return &n->value;
            }
        }
        Node* n = AllocNode();
        n->key = CopyKey(key);
        n->value = CopyValue(value);
        n->next = head;
        head = n;
        return &n->value;
    }

    /// The address of the value stored under an equal key, or null.
    virtual V* Find(K key)
    {
        for (Node* n = m_buckets[BucketOf(key)]; n; n = n->next)
            if (KeysEqual(n->key, key))
                return &n->value;
        return nullptr;
    }

    /// 1 when a node with an equal key exists, else 0.
    virtual int Contains(K key) { return Find(key) ? 1 : 0; }

    /// The first node (bucket order, then chain order) holding value.
    virtual Node* FindByValue(V value)
    {
        for (Node* head : m_buckets)
            for (Node* n = head; n; n = n->next)
                if (ValuesEqual(n->value, value))
                    return n;
        return nullptr;
    }

    /// Removes every node with an equal key; answers 1 in every case.
    virtual int Remove(K key)
    {
        m_iterBucket = -1;
        Node** link = &m_buckets[BucketOf(key)];
        while (Node* n = *link) {
            if (KeysEqual(n->key, key)) {
                if (n == m_iterNode)
                    m_iterNode = n->next;
                FreeKey(&n->key);
                FreeValue(&n->value);
                *link = n->next;
                n->next = m_freeList;
                m_freeList = n;
                ++m_freeCount;
            } else {
                link = &n->next;
            }
        }
        return 1;
    }

    virtual uint32_t Hash(K key) = 0;
    virtual int KeysEqual(K stored, K key) = 0;
    virtual int ValuesEqual(V stored, V value) { return stored == value; }
    virtual V CopyValue(V value) { return value; }
    virtual K CopyKey(K key) { return key; }
    /// Releases a stored value and clears the word; ends any iteration.
    virtual void FreeValue(V* value)
    {
        (void)value;
        m_iterBucket = -1;
    }
    /// Releases a stored key and clears the word; ends any iteration.
    virtual void FreeKey(K* key)
    {
        (void)key;
        m_iterBucket = -1;
    }
    /// A new map holding this map's nodes; its kind depends on this kind.
    virtual YHashMapT* Clone() = 0;

    /// Releases every key and value, deletes the pool's pages (the page
    /// table is kept) and empties the buckets; node numbers restart at 0.
    void Clear()
    {
        for (Node* head : m_buckets)
            for (Node* n = head; n; n = n->next) {
                FreeKey(&n->key);
                FreeValue(&n->value);
            }
        ReleasePages();
        m_freeList = nullptr;
        m_freeCount = 0;
        for (Node*& b : m_buckets)
            b = nullptr;
        m_iterBucket = -1;
        m_iterNode = nullptr;
    }

    /// Starts walking every node (bucket order, then chain order).
    void StartIteration()
    {
        m_iterBucket = 0;
        m_iterNode = nullptr;
    }

    /// The next node's key and value: 1, or 0 at the end (or when an Insert
    /// or Remove ended the walk).
    int Next(K* key, V* value)
    {
        while (!m_iterNode) {
            if (m_iterBucket < 0 || m_iterBucket >= kBuckets) {
                m_iterBucket = -1;
                return 0;
            }
            m_iterNode = m_buckets[m_iterBucket++];
        }
        *key = m_iterNode->key;
        *value = m_iterNode->value;
        m_iterNode = m_iterNode->next;
        return 1;
    }

    /// Calls f(key, value) for every node, bucket by bucket, chain by chain.
    template <typename F>
    void ForEach(F&& f)
    {
        for (Node* head : m_buckets)
            for (Node* n = head; n; n = n->next)
                f(n->key, n->value);
    }

    /// Bucket of a key: the hash modulo the bucket count (signed remainder).
    int BucketOf(K key) { return static_cast<int32_t>(Hash(key)) % kBuckets; }

    /// Nodes handed out by the pool so far (free-listed ones included).
    int NodesHandedOut() const { return m_handedOut; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    int FreeListLength() const { return m_freeCount; }
    /// Number of the node at address n in the pool, or -1.
    int NodeNumber(const Node* n) const
    {
        for (size_t p = 0; p < m_pages.size(); ++p)
            if (n >= m_pages[p] && n < m_pages[p] + kPageNodes)
                return static_cast<int>(p) * kPageNodes + static_cast<int>(n - m_pages[p]);
        return -1;
    }

protected:
    /// Inserts every node of this map into dst through dst's policies.
    void CopyInto(YHashMapT& dst)
    {
        ForEach([&](K k, V v) { dst.Insert(k, v); });
    }

private:
    Node* AllocNode()
    {
        if (m_freeList) {
            Node* n = m_freeList;
            m_freeList = n->next;
            --m_freeCount;
            return n;
        }
        if (m_handedOut >= static_cast<int>(m_pages.size()) * kPageNodes)
            m_pages.push_back(new Node[kPageNodes]);
        int i = m_handedOut++;
        return &m_pages[i / kPageNodes][i % kPageNodes];
    }

    void ReleasePages()
    {
        for (size_t p = m_pages.size(); p-- > 0;)
            delete[] m_pages[p];
        m_pages.clear();
        m_handedOut = 0;
    }

    std::vector<Node*> m_pages;  ///< page table; pages never move
    int m_handedOut = 0;         ///< node numbers handed out
    Node* m_freeList = nullptr;  ///< most recently freed node first
    int m_freeCount = 0;
    Node* m_buckets[kBuckets];
    int m_iterBucket = -1;       ///< next bucket to visit; -1 no iteration
    Node* m_iterNode = nullptr;  ///< next node to hand out
};

/// The general 1023-bucket map over machine words.
using YHashMap = YHashMapT<const char*, void*, 1023, 1024>;

/// Pointer-keyed map: keys are interned texts compared by identity and
/// hashed by their characters. I tells two otherwise identical kinds apart.
template <int I>
class YPtrMap : public YHashMap {
public:
    ~YPtrMap() override { Clear(); }
    uint32_t Hash(const char* key) override { return HashStringElf(key); }
    int KeysEqual(const char* stored, const char* key) override { return stored == key; }
    /// A map of the same kind holding the same words.
    YPtrMap* Clone() override
    {
        YPtrMap* m = new YPtrMap;
        CopyInto(*m);
        return m;
    }
};

/// String-keyed map with plain values: keys are owned case-insensitive copies.
class YStrMap : public YHashMap {
public:
    ~YStrMap() override { Clear(); }
    uint32_t Hash(const char* key) override { return HashStringNoCase(key); }
    int KeysEqual(const char* stored, const char* key) override { return CompareNoCase(stored, key) == 0; }
    const char* CopyKey(const char* key) override { return StrDup(key); }
    void FreeKey(const char** key) override
    {
        YHashMap::FreeKey(key);
        FreeOwnedString(key);
    }
    /// A pointer-keyed map sharing this map's keys and values (this map
    /// keeps owning them).
    YHashMap* Clone() override
    {
        YPtrMap<0>* m = new YPtrMap<0>;
        CopyInto(*m);
        return m;
    }
};

/// String-keyed map whose values are owned copies of a record R.
template <typename R>
class YStrRecordMap : public YStrMap {
public:
    ~YStrRecordMap() override { Clear(); }
    void* CopyValue(void* value) override { return value ? new R(*static_cast<R*>(value)) : nullptr; }
    void FreeValue(void** value) override
    {
        YStrMap::FreeValue(value);
        delete static_cast<R*>(*value);
        *value = nullptr;
    }
    /// A pointer-keyed map (second kind) sharing this map's keys and values.
    YHashMap* Clone() override
    {
        YPtrMap<1>* m = new YPtrMap<1>;
        ForEach([&](const char* k, void* v) { m->Insert(k, v); });
        return m;
    }
};

/// The configuration store's map: 31 buckets, node pages of 32, owned
/// case-insensitive keys, values of an item class T with virtual Clone.
template <typename T>
class YConfigMap : public YHashMapT<const char*, T*, 31, 32> {
    using Base = YHashMapT<const char*, T*, 31, 32>;

public:
    ~YConfigMap() override { Base::Clear(); }
    uint32_t Hash(const char* key) override { return HashConfigKey(key); }
    int KeysEqual(const char* stored, const char* key) override { return CompareNoCase(stored, key) == 0; }
    const char* CopyKey(const char* key) override { return StrDup(key); }
    T* CopyValue(T* value) override { return value ? static_cast<T*>(value->Clone()) : nullptr; }
    void FreeKey(const char** key) override
    {
        Base::FreeKey(key);
        FreeOwnedString(key);
    }
    void FreeValue(T** value) override
    {
        Base::FreeValue(value);
        delete *value;
        *value = nullptr;
    }
    /// A map of the same kind holding clones of the values.
    YConfigMap* Clone() override
    {
        YConfigMap* m = new YConfigMap;
        this->CopyInto(*m);
        return m;
    }
};
