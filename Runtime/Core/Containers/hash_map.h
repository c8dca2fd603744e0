#pragma once
// core::hash_map<int, V>: the one table for every int-keyed lookup (the object registry's
// instance-ID map, the type manager's class IDs). V is a pointer type. Not thread safe for
// writers; lookup() may run on any thread while a writer holds the owner's lock (see below).
//
// Buckets {stored hash, key, value}, 16 bytes, power-of-two count. The stored hash is Robert
// Jenkins' 32-bit integer hash of the key with its two low bits cleared, so it never equals the
// markers 0xFFFFFFFF (empty) and 0xFFFFFFFE (deleted). The home bucket is (hash >> 3) masked
// by the bucket count; probing is triangular (home + 1, + 3, + 6, ...) and stops only at an
// empty bucket. Behind the buckets (same allocation) lies one tag byte per bucket: seven high
// bits of the hash for a live bucket, else an empty or deleted marker. Probes read tags and
// look at a bucket only when its tag matches, so a miss reads one byte a bucket, not sixteen;
// a lookup reads the tags of its first probes at once, so it does not branch per probe. The
// tags are stored as atomic 64-bit words of eight (bucket 8w + i in byte i of word w).
// When no never-used bucket is left, an insertion first rebuilds the table: at the same size
// when twice the live count is below two thirds of the buckets, else at twice the size (64
// buckets the first time). So a table with storage always keeps an empty bucket. A table
// without storage reads one shared empty bucket (and its tag) and allocates nothing.
//
// Concurrent readers: buckets are written value first and published by a release store of
// {stored hash, key}, then the tag's word by a release store; lookup() reads the tag words
// with atomic loads and re-checks the bucket's word after reading the value. find() and the
// writers read sixteen tags with one plain vector load: they must not run beside a writer.
// With keep_retired(true), a rebuild keeps the old bucket array readable until the owner,
// knowing no reader holds it any more, calls free_retired().

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core
{
    namespace hash_map_detail
    {
        const uint32_t kEmpty = 0xFFFFFFFFu;
        const uint32_t kDeleted = 0xFFFFFFFEu;
        const uint32_t kMinimumBuckets = 64;

        // Robert Jenkins' 32-bit integer hash.
        inline uint32_t Hash(int32_t key)
        {
            uint32_t h = uint32_t(key);
            h = (h + 0x7ED55D16u) + (h << 12);
            h = (h ^ 0xC761C23Cu) ^ (h >> 19);
            h = (h + 0x165667B1u) + (h << 5);
            h = (h + 0xD3A2646Cu) ^ (h << 9);
            h = (h + 0xFD7046C5u) + (h << 3);
            h = (h ^ 0xB55A4F09u) ^ (h >> 16);
            return h;
        }
        constexpr uint64_t Pack(uint32_t storedHash, int32_t key) { return uint64_t(storedHash) | (uint64_t(uint32_t(key)) << 32); }
        inline uint32_t HomeOf(uint32_t hash, uint32_t mask) { return (hash >> 3) & mask; }
        // Tags: hash bits 25..31 (the home takes bits from 3 up, so tables below 2^22 buckets
        // learn more from them); markers have the high bit set.
        const uint8_t kTagEmpty = 0x80;
        const uint8_t kTagDeleted = 0x81;
        inline uint8_t TagOf(uint32_t hash) { return uint8_t(hash >> 25); }

        struct bucket
        {
            std::atomic<uint64_t> hashAndKey; // stored hash in the low half, key in the high half
            std::atomic<void*> value;

            uint32_t stored_hash() const { return uint32_t(hashAndKey.load(std::memory_order_relaxed)); }
            int32_t key() const { return int32_t(uint32_t(hashAndKey.load(std::memory_order_relaxed) >> 32)); }
            void* get() const { return value.load(std::memory_order_relaxed); }
            bool live() const { return stored_hash() < kDeleted; }
        };
        static_assert(sizeof(bucket) == 16, "16-byte buckets");
        // The tag words follow the buckets; a table without storage (mask 0) has one word.
        // The owner's window reads them as bytes in memory order, so byte i is the low one.
        static_assert(std::endian::native == std::endian::little, "tag i of a word lies at its byte i");
        inline std::atomic<uint64_t>* TagWordsOf(bucket* buckets, uint32_t mask) { return reinterpret_cast<std::atomic<uint64_t>*>(buckets + mask + 1); }
        inline uint32_t TagWordCount(uint32_t mask) { return (mask >> 3) + 1; }
        inline uint8_t TagAt(const std::atomic<uint64_t>* words, uint32_t index, std::memory_order order)
        {
            return uint8_t(words[index >> 3].load(order) >> ((index & 7) * 8));
        }
        // Writers only (one at a time): the other seven tags of the word are stored unchanged.
        inline void SetTag(std::atomic<uint64_t>* words, uint32_t index, uint8_t tag)
        {
            std::atomic<uint64_t>& word = words[index >> 3];
            const unsigned shift = (index & 7) * 8;
            const uint64_t old = word.load(std::memory_order_relaxed);
            word.store((old & ~(uint64_t(0xFF) << shift)) | uint64_t(tag) << shift, std::memory_order_release);
        }

        // The untyped table; hash_map<int, V> is its typed face.
        class int_table
        {
        public:
            explicit int_table(MemLabelId label);
            int_table(MemLabelId label, uint32_t bucketCount);
            ~int_table();
            int_table(const int_table&) = delete;
            int_table& operator=(const int_table&) = delete;

            bucket* begin_bucket() const { return m_Buckets.load(std::memory_order_relaxed); }
            bucket* end_bucket() const
            {
                bucket* buckets = m_Buckets.load(std::memory_order_relaxed);
                return buckets + header_of(buckets)->mask + 1;
            }
            // The bucket of key, or end_bucket(). Changes nothing.
            bucket* find(int32_t key) const;
            // The value of key, or null; safe against one concurrent writer.
            void* lookup(int32_t key) const;
            // lookup() after the key's bucket changed under its value read: reads until one holds.
            void* lookup_again(int32_t key) const;
            // The bucket of key and whether it was inserted (false: the existing entry, unchanged).
            std::pair<bucket*, bool> insert(int32_t key, void* value);
            void erase(bucket* position);
            void clear();

            uint32_t size() const { return m_Used; }
            uint32_t bucket_count() const;
            uint32_t free_before_grow() const { return m_NeverUsedLeft; }
            uint32_t deleted_count() const;
            MemLabelId get_memory_label() const { return m_Label; }

            void keep_retired(bool keep) { m_KeepRetired = keep; }
            bool has_retired() const { return m_Retired != nullptr; }
            void free_retired();

            // In front of every bucket array (the size travels with the array for readers).
            struct header
            {
                uint32_t mask; // bucket count - 1
                uint32_t unused;
                header* nextRetired;
            };

        private:
            static header* header_of(bucket* buckets) { return reinterpret_cast<header*>(buckets) - 1; }
            void set_tag(bucket* position, uint8_t tag)
            {
                bucket* buckets = m_Buckets.load(std::memory_order_relaxed);
                SetTag(TagWordsOf(buckets, header_of(buckets)->mask), uint32_t(position - buckets), tag);
            }
            // One read of key's value (null when absent); false when the bucket changed meanwhile.
            bool read(int32_t key, void*& value) const;
            // The bucket of key, or the first deleted bucket on its probe path, else the empty
            // bucket that ends it; found tells which.
            bucket* probe(int32_t key, uint32_t hash, bool& found) const;
            void rebuild(uint32_t bucketCount);
            void release_storage(bucket* buckets);

            std::atomic<bucket*> m_Buckets;
            uint32_t m_Used;
            uint32_t m_NeverUsedLeft;
            MemLabelId m_Label;
            bool m_KeepRetired;
            header* m_Retired;
        };

        static_assert(sizeof(int_table::header) == 16, "buckets stay 16-byte aligned");

        // The first six probes of a path (home + 0, 1, 3, 6, 10, 15) lie within the sixteen tags
        // from home: one read of those gives, as masks over the sixteen (bit i: home + i), the
        // probes whose tag matches and those that are empty. The read only narrows the search;
        // a bucket's own word decides.
        const unsigned kFirstProbes = 0x844Bu;
        const uint32_t kProbesAfterWindow = 21; // the seventh probe: home + 21, then steps of 7, 8, ...
        struct probe_window
        {
            unsigned matching;
            unsigned empty;
        };
        // The masks of sixteen tag bytes, by bytes; where there is no SSE2.
        inline probe_window MatchBytewise(const uint8_t* tags, uint8_t wantedTag)
        {
            probe_window window = { 0, 0 };
            for (unsigned i = 0; i < 16; ++i)
            {
                window.matching |= unsigned(tags[i] == wantedTag) << i;
                window.empty |= unsigned(tags[i] == kTagEmpty) << i;
            }
            return window;
        }
#if defined(__SSE2__)
        inline probe_window MatchWindow(__m128i window, uint8_t wantedTag)
        {
            const __m128i wanted = _mm_set1_epi32(int(wantedTag * 0x01010101u));
            return probe_window{ unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(window, wanted))),
                unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(window, _mm_set1_epi8(char(kTagEmpty))))) };
        }
#endif
        // Owner's read (no writer beside it): the sixteen tags from home, home + 15 within the
        // table, in one plain vector load. A data race if a writer ran beside it, which is why
        // concurrent readers take ReadProbeWindowShared.
        inline probe_window ReadProbeWindowOwned(const std::atomic<uint64_t>* words, uint32_t home, uint8_t wantedTag)
        {
            const uint8_t* tags = reinterpret_cast<const uint8_t*>(words) + home;
#if defined(__SSE2__)
            probe_window window = MatchWindow(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tags)), wantedTag);
#else
            uint8_t copy[16];
            memcpy(copy, tags, 16);
            probe_window window = MatchBytewise(copy, wantedTag);
#endif
            window.matching &= kFirstProbes;
            window.empty &= kFirstProbes;
            return window;
        }
        // Concurrent reader's read: the two aligned tag words from the one holding home (the
        // second wraps to the first word past the end), by atomic loads. The masks are over
        // those sixteen tags (bit i: bucket (home & ~7) + i, modulo the table); of the six
        // probes they hold the first four always, the fifth when home & 7 <= 5, the sixth
        // when it is 0.
        inline probe_window ReadProbeWindowShared(const std::atomic<uint64_t>* words, uint32_t mask, uint32_t home, uint8_t wantedTag)
        {
            const uint32_t word = home >> 3;
            const uint64_t low = words[word].load(std::memory_order_relaxed);
            const uint64_t high = words[(word + 1) & (mask >> 3)].load(std::memory_order_relaxed);
#if defined(__SSE2__)
            probe_window window = MatchWindow(_mm_set_epi64x(int64_t(high), int64_t(low)), wantedTag);
#else
            uint8_t copy[16];
            for (unsigned i = 0; i < 8; ++i)
            {
                copy[i] = uint8_t(low >> (8 * i));
                copy[i + 8] = uint8_t(high >> (8 * i));
            }
            probe_window window = MatchBytewise(copy, wantedTag);
#endif
            const unsigned probes = kFirstProbes << (home & 7);
            window.matching &= probes;
            window.empty &= probes;
            return window;
        }
        // How many of the first probes ReadProbeWindowShared covers for a home.
        inline uint32_t SharedWindowProbes(uint32_t home)
        {
            const uint32_t offset = home & 7;
            return 4 + uint32_t(offset <= 5) + uint32_t(offset == 0);
        }

        // The bucket holding wanted ({stored hash, key}), or null, probing one bucket at a time
        // from index on (the probe whose step to the next is step): the rest of a path after
        // the window, or a whole path that would wrap inside it.
        bucket* LocateOneByOne(bucket* buckets, uint32_t mask, uint32_t hash, uint64_t wanted, uint32_t index, uint32_t step);

        // The bucket holding wanted, or null; the owner's lookup. A key never lies beyond an
        // empty bucket of its path, so any bucket of the window holding wanted is the key's,
        // and an empty probe in the window ends the search when none does.
        inline bucket* Locate(bucket* buckets, uint32_t mask, uint32_t hash, uint64_t wanted)
        {
            const uint32_t home = HomeOf(hash, mask);
            if (home + 15 > mask)
                return LocateOneByOne(buckets, mask, hash, wanted, home, 1);
            const probe_window window = ReadProbeWindowOwned(TagWordsOf(buckets, mask), home, TagOf(hash));
            for (unsigned candidates = window.matching; candidates != 0; candidates &= candidates - 1)
            {
                bucket* at = &buckets[home + uint32_t(__builtin_ctz(candidates))];
                if (at->hashAndKey.load(std::memory_order_acquire) == wanted)
                    return at;
            }
            if (window.empty != 0)
                return nullptr;
            return LocateOneByOne(buckets, mask, hash, wanted, (home + kProbesAfterWindow) & mask, 7);
        }

        // The same for readers beside a writer: every tag read is atomic (the tags of the
        // first probes from two words; the rest one at a time).
        inline bucket* LocateShared(bucket* buckets, uint32_t mask, uint32_t hash, uint64_t wanted)
        {
            const uint32_t home = HomeOf(hash, mask);
            const uint32_t base = home & ~7u;
            const probe_window window = ReadProbeWindowShared(TagWordsOf(buckets, mask), mask, home, TagOf(hash));
            for (unsigned candidates = window.matching; candidates != 0; candidates &= candidates - 1)
            {
                bucket* at = &buckets[(base + uint32_t(__builtin_ctz(candidates))) & mask];
                if (at->hashAndKey.load(std::memory_order_acquire) == wanted)
                    return at;
            }
            if (window.empty != 0)
                return nullptr;
            const uint32_t covered = SharedWindowProbes(home);
            return LocateOneByOne(buckets, mask, hash, wanted, (home + covered * (covered + 1) / 2) & mask, covered + 1);
        }

        // Lookups are inline: they sit on hot paths (the object registry, the type manager).
        inline bucket* int_table::find(int32_t key) const
        {
            bucket* buckets = m_Buckets.load(std::memory_order_acquire);
            const uint32_t mask = header_of(buckets)->mask;
            const uint32_t hash = Hash(key);
            bucket* at = Locate(buckets, mask, hash, Pack(hash & ~3u, key));
            return at != nullptr ? at : buckets + mask + 1;
        }

        inline bool int_table::read(int32_t key, void*& value) const
        {
            bucket* buckets = m_Buckets.load(std::memory_order_seq_cst);
            const uint32_t hash = Hash(key);
            const uint64_t wanted = Pack(hash & ~3u, key);
            bucket* at = LocateShared(buckets, header_of(buckets)->mask, hash, wanted);
            value = nullptr;
            if (at == nullptr)
                return true;
            value = at->value.load(std::memory_order_acquire);
            // Unchanged around the value read: the value belongs to this key.
            return at->hashAndKey.load(std::memory_order_relaxed) == wanted;
        }

        inline void* int_table::lookup(int32_t key) const
        {
            void* value;
            return read(key, value) ? value : lookup_again(key);
        }
    }

    template<typename Key, typename Value> class hash_map;

    template<typename Value>
    class hash_map<int, Value>
    {
        static_assert(std::is_pointer_v<Value>, "values are pointers");

    public:
        class iterator
        {
        public:
            iterator(hash_map_detail::bucket* at, hash_map_detail::bucket* end) : m_At(at), m_End(end) { skip(); }
            int key() const { return m_At->key(); }
            Value value() const { return static_cast<Value>(m_At->get()); }
            // Writers only; concurrent readers see the old or the new value.
            void set_value(Value value) const { m_At->value.store(const_cast<void*>(static_cast<const void*>(value)), std::memory_order_release); }
            iterator& operator++() { ++m_At; skip(); return *this; }
            bool operator==(const iterator& other) const { return m_At == other.m_At; }
            bool operator!=(const iterator& other) const { return m_At != other.m_At; }
            // For range-for: the iterator is its own element.
            const iterator& operator*() const { return *this; }

        private:
            friend class hash_map;
            void skip() { while (m_At != m_End && !m_At->live()) ++m_At; }
            hash_map_detail::bucket* m_At;
            hash_map_detail::bucket* m_End;
        };

        explicit hash_map(MemLabelId label = kMemHashMap) : m_Table(label) {}
        // Pre-sized: bucketCount is a power of two, at least 64.
        hash_map(MemLabelId label, uint32_t bucketCount) : m_Table(label, bucketCount) {}

        iterator begin() const { return iterator(m_Table.begin_bucket(), m_Table.end_bucket()); }
        iterator end() const { return iterator(m_Table.end_bucket(), m_Table.end_bucket()); }
        iterator find(int key) const { return iterator(m_Table.find(key), m_Table.end_bucket()); }
        // The value of key or null, from any thread (see the header comment).
        Value lookup(int key) const { return static_cast<Value>(m_Table.lookup(key)); }
        std::pair<iterator, bool> insert(int key, Value value)
        {
            std::pair<hash_map_detail::bucket*, bool> r = m_Table.insert(key, const_cast<void*>(static_cast<const void*>(value)));
            return std::make_pair(iterator(r.first, m_Table.end_bucket()), r.second);
        }
        void erase(iterator position) { m_Table.erase(position.m_At); }
        size_t erase(int key)
        {
            hash_map_detail::bucket* at = m_Table.find(key);
            if (at == m_Table.end_bucket())
                return 0;
            m_Table.erase(at);
            return 1;
        }
        void clear() { m_Table.clear(); }

        size_t size() const { return m_Table.size(); }
        bool empty() const { return m_Table.size() == 0; }
        size_t bucket_count() const { return m_Table.bucket_count(); }
        size_t free_before_grow() const { return m_Table.free_before_grow(); }
        size_t deleted_count() const { return m_Table.deleted_count(); }
        MemLabelId get_memory_label() const { return m_Table.get_memory_label(); }

        void keep_retired(bool keep) { m_Table.keep_retired(keep); }
        bool has_retired() const { return m_Table.has_retired(); }
        void free_retired() { m_Table.free_retired(); }

    private:
        hash_map_detail::int_table m_Table;
    };
}
