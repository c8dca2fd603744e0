#pragma once
// core::hash_set: the engine's open-addressing hash set. Not thread safe.
//
// Layout: a power-of-two array of buckets {32-bit tag, value}. The tag is the element's 32-bit
// hash with its two low bits cleared, so it never equals the markers 0xFFFFFFFF (empty) and
// 0xFFFFFFFE (deleted). Bits 4 and up of the hash pick the home bucket; probing is triangular
// (steps 1, 2, 3, ... from home), which visits every bucket of a power-of-two table.
// The table never fills beyond two thirds, deleted buckets included: when no free bucket is
// left, an insertion first rebuilds at the same size if fewer than a third of the buckets are
// live (dropping the deleted ones), else at twice the size (64 buckets the first time).
// An empty set owns no memory.
//
// Hash(x) returns uint32_t for an element and for every key type used with find/erase;
// Equal(element, key) compares an element with such a key. Both may be heterogeneous, so a set
// of records can be searched by the record's key alone.
// Elements move (move-construct + destroy) when the table is rebuilt: pointers to elements
// and iterators are invalidated by insertions, not by erasures.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>

namespace core
{
    namespace hash_set_detail
    {
        const uint32_t kEmpty = 0xFFFFFFFFu;
        const uint32_t kDeleted = 0xFFFFFFFEu;
        const uint32_t kMinimumBuckets = 64;

        // Tagged "Runtime/Core/Containers/hash_set" in memory reports.
        void* AllocateBuckets(size_t bytes, size_t alignment, MemLabelId label);
        void FreeBuckets(void* buckets, MemLabelId label);

        inline uint32_t TagOf(uint32_t hash) { return hash & ~3u; }
        inline uint32_t HomeOf(uint32_t tag, uint32_t mask) { return (tag >> 4) & mask; }
        inline uint32_t FreeCapacity(uint32_t bucketCount, uint32_t live) { return bucketCount * 2 / 3 - live; }
    }

    template<typename T, typename Hash, typename Equal = std::equal_to<T> >
    class hash_set
    {
        struct node
        {
            uint32_t tag;
            alignas(T) unsigned char storage[sizeof(T)];

            T& value() { return *std::launder(reinterpret_cast<T*>(storage)); }
            const T& value() const { return *std::launder(reinterpret_cast<const T*>(storage)); }
            bool live() const { return tag < hash_set_detail::kDeleted; }
        };

    public:
        template<typename Node, typename Value>
        class basic_iterator
        {
        public:
            basic_iterator(Node* at, Node* end) : m_At(at), m_End(end) { skip(); }
            Value& operator*() const { return m_At->value(); }
            Value* operator->() const { return &m_At->value(); }
            basic_iterator& operator++() { ++m_At; skip(); return *this; }
            bool operator==(const basic_iterator& other) const { return m_At == other.m_At; }
            bool operator!=(const basic_iterator& other) const { return m_At != other.m_At; }

        private:
            friend class hash_set;
            void skip() { while (m_At != m_End && !m_At->live()) ++m_At; }
            Node* m_At;
            Node* m_End;
        };

        typedef basic_iterator<node, T> iterator;
        typedef basic_iterator<const node, const T> const_iterator;

        explicit hash_set(MemLabelId label = kMemHashMap) : m_Label(label) {}
        ~hash_set() { release(); }
        hash_set(const hash_set&) = delete;
        hash_set& operator=(const hash_set&) = delete;

        size_t size() const { return m_Count; }
        bool empty() const { return m_Count == 0; }
        size_t bucket_count() const { return m_Buckets != nullptr ? size_t(m_Mask) + 1 : 0; }
        // Insertions left before the next rebuild.
        size_t free_before_grow() const { return m_FreeBeforeGrow; }
        MemLabelId get_memory_label() const { return m_Label; }

        iterator begin() { return iterator(m_Buckets, m_Buckets + bucket_count()); }
        iterator end() { node* e = m_Buckets + bucket_count(); return iterator(e, e); }
        const_iterator begin() const { return const_iterator(m_Buckets, m_Buckets + bucket_count()); }
        const_iterator end() const { const node* e = m_Buckets + bucket_count(); return const_iterator(e, e); }

        template<typename K> iterator find(const K& key) { node* n = find_node(key); return n != nullptr ? at(n) : end(); }
        template<typename K> const_iterator find(const K& key) const
        {
            const node* n = find_node(key);
            return n != nullptr ? const_iterator(n, m_Buckets + bucket_count()) : end();
        }
        // Inserts when no equal element exists. Returns the element's position and whether it
        // was inserted (false: the existing element, value unused).
        std::pair<iterator, bool> insert(const T& value) { return emplace_key(value, value); }
        std::pair<iterator, bool> insert(T&& value) { return emplace_key(value, std::move(value)); }
        template<typename K> size_t erase(const K& key);
        void erase(iterator position);
        // Destroys every element and frees the table.
        void clear() { release(); }
        // Room for count elements in all without a rebuild (drops deleted buckets when it rebuilds).
        void reserve(size_t count);

    private:
        template<typename K> node* find_node(const K& key) const;
        template<typename K, typename V> std::pair<iterator, bool> emplace_key(const K& key, V&& value);
        void rebuild(uint32_t bucketCount);
        void release();
        iterator at(node* n) { return iterator(n, m_Buckets + bucket_count()); }

        node* m_Buckets = nullptr;
        uint32_t m_Mask = 0;
        uint32_t m_Count = 0;
        uint32_t m_FreeBeforeGrow = 0;
        MemLabelId m_Label;
        [[no_unique_address]] Hash m_Hash;
        [[no_unique_address]] Equal m_Equal;
    };

    template<typename T, typename Hash, typename Equal>
    template<typename K>
    typename hash_set<T, Hash, Equal>::node* hash_set<T, Hash, Equal>::find_node(const K& key) const
    {
        if (m_Buckets == nullptr)
            return nullptr;
        const uint32_t tag = hash_set_detail::TagOf(m_Hash(key));
        uint32_t index = hash_set_detail::HomeOf(tag, m_Mask);
        for (uint32_t step = 1;; ++step)
        {
            node& n = m_Buckets[index];
            if (n.tag == tag && m_Equal(n.value(), key))
                return &n;
            if (n.tag == hash_set_detail::kEmpty)
                return nullptr;
            index = (index + step) & m_Mask;
        }
    }

    template<typename T, typename Hash, typename Equal>
    template<typename K, typename V>
    std::pair<typename hash_set<T, Hash, Equal>::iterator, bool> hash_set<T, Hash, Equal>::emplace_key(const K& key, V&& value)
    {
        const uint32_t tag = hash_set_detail::TagOf(m_Hash(key));
        if (node* existing = find_node(key))
            return std::make_pair(at(existing), false);
        if (m_FreeBeforeGrow == 0)
        {
            const uint32_t buckets = uint32_t(bucket_count());
            if (buckets == 0)
                rebuild(hash_set_detail::kMinimumBuckets);
            else
                rebuild(buckets * 2 / 3 > m_Count * 2 ? buckets : buckets * 2);
        }

        // First deleted bucket on the way, else the empty one that ends the probe.
        uint32_t index = hash_set_detail::HomeOf(tag, m_Mask);
        node* target = nullptr;
        for (uint32_t step = 1;; ++step)
        {
            node& n = m_Buckets[index];
            if (n.tag == hash_set_detail::kDeleted && target == nullptr)
                target = &n;
            if (n.tag == hash_set_detail::kEmpty)
            {
                if (target == nullptr)
                {
                    target = &n;
                    --m_FreeBeforeGrow;
                }
                break;
            }
            index = (index + step) & m_Mask;
        }
        new (target->storage) T(std::forward<V>(value));
        target->tag = tag;
        ++m_Count;
        return std::make_pair(at(target), true);
    }

    template<typename T, typename Hash, typename Equal>
    template<typename K>
    size_t hash_set<T, Hash, Equal>::erase(const K& key)
    {
        iterator position = find(key);
        if (position == end())
            return 0;
        erase(position);
        return 1;
    }

    template<typename T, typename Hash, typename Equal>
    void hash_set<T, Hash, Equal>::erase(iterator position)
    {
        position.m_At->value().~T();
        position.m_At->tag = hash_set_detail::kDeleted;
        --m_Count;
    }

    template<typename T, typename Hash, typename Equal>
    void hash_set<T, Hash, Equal>::reserve(size_t count)
    {
        if (count <= size_t(m_Count) + m_FreeBeforeGrow || count > 0x40000000u)
            return;
        uint32_t buckets = hash_set_detail::kMinimumBuckets;
        while (size_t(buckets) * 2 / 3 < count)
            buckets *= 2;
        rebuild(buckets);
    }

    template<typename T, typename Hash, typename Equal>
    void hash_set<T, Hash, Equal>::rebuild(uint32_t bucketCount)
    {
        const size_t alignment = alignof(node) > 8 ? alignof(node) : 8;
        node* buckets = static_cast<node*>(hash_set_detail::AllocateBuckets(sizeof(node) * bucketCount, alignment, m_Label));
        for (uint32_t i = 0; i < bucketCount; ++i)
            buckets[i].tag = hash_set_detail::kEmpty;
        const uint32_t mask = bucketCount - 1;

        // Live entries are re-placed by their stored tag; hashes are not recomputed.
        const size_t oldCount = bucket_count();
        for (size_t i = 0; i < oldCount; ++i)
        {
            node& old = m_Buckets[i];
            if (!old.live())
                continue;
            uint32_t index = hash_set_detail::HomeOf(old.tag, mask);
            for (uint32_t step = 1; buckets[index].tag != hash_set_detail::kEmpty; ++step)
                index = (index + step) & mask;
            new (buckets[index].storage) T(std::move(old.value()));
            buckets[index].tag = old.tag;
            old.value().~T();
        }
        if (m_Buckets != nullptr)
            hash_set_detail::FreeBuckets(m_Buckets, m_Label);
        m_Buckets = buckets;
        m_Mask = mask;
        m_FreeBeforeGrow = hash_set_detail::FreeCapacity(bucketCount, m_Count);
    }

    template<typename T, typename Hash, typename Equal>
    void hash_set<T, Hash, Equal>::release()
    {
        if (m_Buckets == nullptr)
            return;
        const size_t count = bucket_count();
        for (size_t i = 0; i < count; ++i)
        {
            if (m_Buckets[i].live())
                m_Buckets[i].value().~T();
        }
        hash_set_detail::FreeBuckets(m_Buckets, m_Label);
        m_Buckets = nullptr;
        m_Mask = 0;
        m_Count = 0;
        m_FreeBeforeGrow = 0;
    }
}
