#pragma once
// core::hash_set: the engine's open-addressing hash set. Not thread safe.
//
// Layout: a power-of-two count of buckets, each a 32-bit tag and a value, the tags in one
// array and the values in a second behind it (one allocation), so that a probe reads only tags
// until one matches: four bytes a bucket instead of the value's size. The tag is the element's
// 32-bit hash with its two low bits cleared, so it never equals the markers 0xFFFFFFFF (empty)
// and 0xFFFFFFFE (deleted). Bits 4 and up of the hash pick the home bucket; probing is
// triangular (steps 1, 2, 3, ... from home), which visits every bucket of a power-of-two table.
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

        // The first six probes of a path (home + 0, 1, 3, 6, 10, 15) lie within the sixteen
        // tags from home: one read of those gives, as masks over the sixteen (bit i: home + i),
        // the probes whose tag matches and those that are empty, so a lookup does not branch
        // per probe. Tables whose tags outgrow the caches read only the first eight tags (four
        // probes): the sixteen span a second cache line there, which costs more than the
        // branches saved.
        const uint32_t kWideWindowBelow = 65536; // buckets (256 KiB of tags)
        struct probe_window
        {
            unsigned matching;
            unsigned empty;
            uint32_t probes; // how many of the path's first probes the masks cover
        };
        inline probe_window ReadProbeWindow(const uint32_t* tags, uint32_t tag, bool wide)
        {
            const unsigned covered = wide ? 0x844Bu : 0x4Bu;
#if defined(__SSE2__)
            const __m128i wanted = _mm_set1_epi32(int(tag));
            const __m128i none = _mm_set1_epi32(int(kEmpty));
            const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tags));
            const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tags + 4));
            // Equal lanes are all ones: packing keeps them -1 and the others 0, one byte a tag.
            __m128i matching = _mm_packs_epi32(_mm_cmpeq_epi32(t0, wanted), _mm_cmpeq_epi32(t1, wanted));
            __m128i empty = _mm_packs_epi32(_mm_cmpeq_epi32(t0, none), _mm_cmpeq_epi32(t1, none));
            __m128i matchingHigh = _mm_setzero_si128();
            __m128i emptyHigh = _mm_setzero_si128();
            if (wide)
            {
                const __m128i t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tags + 8));
                const __m128i t3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tags + 12));
                matchingHigh = _mm_packs_epi32(_mm_cmpeq_epi32(t2, wanted), _mm_cmpeq_epi32(t3, wanted));
                emptyHigh = _mm_packs_epi32(_mm_cmpeq_epi32(t2, none), _mm_cmpeq_epi32(t3, none));
            }
            matching = _mm_packs_epi16(matching, matchingHigh);
            empty = _mm_packs_epi16(empty, emptyHigh);
            return probe_window{ unsigned(_mm_movemask_epi8(matching)) & covered, unsigned(_mm_movemask_epi8(empty)) & covered, wide ? 6u : 4u };
#else
            probe_window window = { 0, 0, wide ? 6u : 4u };
            for (uint32_t step = 0, offset = 0; offset < (wide ? 16u : 8u); offset += ++step)
            {
                window.matching |= unsigned(tags[offset] == tag) << offset;
                window.empty |= unsigned(tags[offset] == kEmpty) << offset;
            }
            return window;
#endif
        }
    }

    // The hash of sets of pointers: the address times an odd constant, so addresses that differ
    // above their alignment differ in the bits that pick the home bucket.
    struct pointer_hash
    {
        uint32_t operator()(const void* pointer) const { return uint32_t(uintptr_t(pointer) * 0x5497FDB5ull); }
    };

    template<typename T, typename Hash, typename Equal = std::equal_to<T> >
    class hash_set
    {
        struct slot
        {
            alignas(T) unsigned char storage[sizeof(T)];

            T& value() { return *std::launder(reinterpret_cast<T*>(storage)); }
            const T& value() const { return *std::launder(reinterpret_cast<const T*>(storage)); }
        };
        static bool live(uint32_t tag) { return tag < hash_set_detail::kDeleted; }
        struct live_bucket {}; // an iterator made at a live bucket skips nothing
        static constexpr uint32_t kNone = 0xFFFFFFFFu;

    public:
        template<typename Slot, typename Value>
        class basic_iterator
        {
        public:
            basic_iterator(const uint32_t* tag, const uint32_t* end, Slot* at) : m_Tag(tag), m_End(end), m_At(at) { skip(); }
            Value& operator*() const { return m_At->value(); }
            Value* operator->() const { return &m_At->value(); }
            basic_iterator& operator++() { ++m_Tag; ++m_At; skip(); return *this; }
            bool operator==(const basic_iterator& other) const { return m_Tag == other.m_Tag; }
            bool operator!=(const basic_iterator& other) const { return m_Tag != other.m_Tag; }

        private:
            friend class hash_set;
            basic_iterator(const uint32_t* tag, const uint32_t* end, Slot* at, live_bucket) : m_Tag(tag), m_End(end), m_At(at) {}
            void skip()
            {
                while (m_Tag != m_End && !live(*m_Tag))
                {
                    ++m_Tag;
                    ++m_At;
                }
            }
            const uint32_t* m_Tag;
            const uint32_t* m_End;
            Slot* m_At;
        };

        typedef basic_iterator<slot, T> iterator;
        typedef basic_iterator<const slot, const T> const_iterator;

        explicit hash_set(MemLabelId label = kMemHashMap) : m_Label(label) {}
        ~hash_set() { release(); }
        hash_set(const hash_set&) = delete;
        hash_set& operator=(const hash_set&) = delete;

        size_t size() const { return m_Count; }
        bool empty() const { return m_Count == 0; }
        size_t bucket_count() const { return m_Tags != nullptr ? size_t(m_Mask) + 1 : 0; }
        // Insertions left before the next rebuild.
        size_t free_before_grow() const { return m_FreeBeforeGrow; }
        MemLabelId get_memory_label() const { return m_Label; }

        iterator begin() { return at(0); }
        iterator end() { return at(uint32_t(bucket_count())); }
        const_iterator begin() const { return at(0); }
        const_iterator end() const { return at(uint32_t(bucket_count())); }

        template<typename K> iterator find(const K& key)
        {
            const uint32_t index = find_index(key, hash_set_detail::TagOf(m_Hash(key)));
            return index != kNone ? at_live(index) : end();
        }
        template<typename K> const_iterator find(const K& key) const
        {
            const uint32_t index = find_index(key, hash_set_detail::TagOf(m_Hash(key)));
            return index != kNone ? at_live(index) : end();
        }
        // Inserts when no equal element exists. Returns the element's position and whether it
        // was inserted (false: the existing element, value unused).
        std::pair<iterator, bool> insert(const T& value) { return emplace_key(value, value); }
        std::pair<iterator, bool> insert(T&& value) { return emplace_key(value, std::move(value)); }
        // Starts fetching the home bucket of key (its tag and its value) for a coming insertion.
        template<typename K> void prefetch_insert(const K& key) const
        {
            if (m_Tags == nullptr)
                return;
            const uint32_t home = hash_set_detail::HomeOf(hash_set_detail::TagOf(m_Hash(key)), m_Mask);
            __builtin_prefetch(&m_Tags[home], 1);
            __builtin_prefetch(&slots()[home], 1);
        }
        template<typename K> size_t erase(const K& key);
        void erase(iterator position);
        // Destroys every element and frees the table.
        void clear() { release(); }
        // Room for count elements in all without a rebuild (drops deleted buckets when it rebuilds).
        void reserve(size_t count);

    private:
        // The bucket of key (whose tag is given), or kNone. Inline the ends of most lookups: a hit
        // at home, a miss that the window of tags from home settles; the rest out of line.
        template<typename K> uint32_t find_index(const K& key, uint32_t tag) const
        {
            if (m_Tags == nullptr)
                return kNone;
            const uint32_t home = hash_set_detail::HomeOf(tag, m_Mask);
            // Tried first, the element's read starts before the window's.
            if (m_Tags[home] == tag && m_Equal(slots()[home].value(), key))
                return home;
            // A path that would wrap inside the window goes one bucket at a time.
            if (home + 15 > m_Mask)
                return find_from(key, tag, home, 1);
            // One branch, not one for an empty home: which misses meet one is not predictable.
            const hash_set_detail::probe_window window = hash_set_detail::ReadProbeWindow(m_Tags + home, tag, m_Mask < hash_set_detail::kWideWindowBelow);
            if (((window.matching & ~1u) == 0) & (window.empty != 0))
                return kNone;
            return find_past_home(key, tag, home, window);
        }
        // The rest of a lookup whose window from home (read by find_index) did not settle it.
        template<typename K> __attribute__((noinline)) uint32_t find_past_home(const K& key, uint32_t tag, uint32_t home, hash_set_detail::probe_window window) const;
        // One bucket at a time from index, whose probe step to the next is step.
        template<typename K> __attribute__((noinline)) uint32_t find_from(const K& key, uint32_t tag, uint32_t index, uint32_t step) const;
        template<typename K, typename V> std::pair<iterator, bool> emplace_key(const K& key, V&& value);
        void rebuild(uint32_t bucketCount);
        void release();
        // The values follow the tags; 64 or more buckets keep them aligned for any T up to 256.
        static slot* slots_of(uint32_t* tags, uint32_t bucketCount) { return reinterpret_cast<slot*>(tags + bucketCount); }
        slot* slots() const { return slots_of(m_Tags, m_Mask + 1); }
        iterator at(uint32_t index)
        {
            const uint32_t count = uint32_t(bucket_count());
            return iterator(m_Tags + index, m_Tags + count, m_Tags != nullptr ? slots() + index : nullptr);
        }
        const_iterator at(uint32_t index) const
        {
            const uint32_t count = uint32_t(bucket_count());
            return const_iterator(m_Tags + index, m_Tags + count, m_Tags != nullptr ? slots() + index : nullptr);
        }
        // A live bucket (so the table has storage).
        iterator at_live(uint32_t index) { return iterator(m_Tags + index, m_Tags + m_Mask + 1, slots() + index, live_bucket()); }
        const_iterator at_live(uint32_t index) const { return const_iterator(m_Tags + index, m_Tags + m_Mask + 1, slots() + index, live_bucket()); }

        uint32_t* m_Tags = nullptr;
        uint32_t m_Mask = 0;
        uint32_t m_Count = 0;
        uint32_t m_FreeBeforeGrow = 0;
        MemLabelId m_Label;
        [[no_unique_address]] Hash m_Hash;
        [[no_unique_address]] Equal m_Equal;
    };

    template<typename T, typename Hash, typename Equal>
    template<typename K>
    uint32_t hash_set<T, Hash, Equal>::find_past_home(const K& key, uint32_t tag, uint32_t home, hash_set_detail::probe_window window) const
    {
        // A key never lies beyond an empty bucket of its path, so any probe of the window
        // holding it is its bucket, and an empty probe ends the search when none does.
        for (unsigned candidates = window.matching & ~1u; candidates != 0; candidates &= candidates - 1)
        {
            const uint32_t at = home + uint32_t(__builtin_ctz(candidates));
            if (m_Equal(slots()[at].value(), key))
                return at;
        }
        if (window.empty != 0)
            return kNone;
        // The next probe: home + 10 (step 5 to the one after) or home + 21 (step 7).
        const uint32_t step = window.probes + 1;
        return find_from(key, tag, (home + window.probes * step / 2) & m_Mask, step);
    }

    template<typename T, typename Hash, typename Equal>
    template<typename K>
    uint32_t hash_set<T, Hash, Equal>::find_from(const K& key, uint32_t tag, uint32_t index, uint32_t step) const
    {
        for (;; ++step)
        {
            const uint32_t found = m_Tags[index];
            if (found == tag && m_Equal(slots()[index].value(), key))
                return index;
            if (found == hash_set_detail::kEmpty)
                return kNone;
            index = (index + step) & m_Mask;
        }
    }

    template<typename T, typename Hash, typename Equal>
    template<typename K, typename V>
    std::pair<typename hash_set<T, Hash, Equal>::iterator, bool> hash_set<T, Hash, Equal>::emplace_key(const K& key, V&& value)
    {
        const uint32_t tag = hash_set_detail::TagOf(m_Hash(key));
        if (m_FreeBeforeGrow != 0)
        {
            // Room without a rebuild: one walk of the path finds the key or the place for it,
            // the first deleted bucket on the way, else the empty one that ends it.
            uint32_t index = hash_set_detail::HomeOf(tag, m_Mask);
            uint32_t target = kNone;
            for (uint32_t step = 1;; ++step)
            {
                const uint32_t found = m_Tags[index];
                if (found == tag && m_Equal(slots()[index].value(), key))
                    return std::make_pair(at_live(index), false);
                if (found == hash_set_detail::kEmpty)
                {
                    if (target == kNone)
                    {
                        target = index;
                        --m_FreeBeforeGrow;
                    }
                    break;
                }
                if (found == hash_set_detail::kDeleted && target == kNone)
                    target = index;
                index = (index + step) & m_Mask;
            }
            new (slots()[target].storage) T(std::forward<V>(value));
            m_Tags[target] = tag;
            ++m_Count;
            return std::make_pair(at_live(target), true);
        }
        const uint32_t existing = find_index(key, tag);
        if (existing != kNone)
            return std::make_pair(at_live(existing), false);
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
        uint32_t target = kNone;
        for (uint32_t step = 1;; ++step)
        {
            const uint32_t found = m_Tags[index];
            if (found == hash_set_detail::kDeleted && target == kNone)
                target = index;
            if (found == hash_set_detail::kEmpty)
            {
                if (target == kNone)
                {
                    target = index;
                    --m_FreeBeforeGrow;
                }
                break;
            }
            index = (index + step) & m_Mask;
        }
        new (slots()[target].storage) T(std::forward<V>(value));
        m_Tags[target] = tag;
        ++m_Count;
        return std::make_pair(at_live(target), true);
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
        m_Tags[position.m_Tag - m_Tags] = hash_set_detail::kDeleted;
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
        static_assert(alignof(T) <= hash_set_detail::kMinimumBuckets * sizeof(uint32_t), "values follow the tags aligned");
        const size_t alignment = alignof(T) > 8 ? alignof(T) : 8;
        uint32_t* tags = static_cast<uint32_t*>(hash_set_detail::AllocateBuckets((sizeof(uint32_t) + sizeof(slot)) * bucketCount, alignment, m_Label));
        slot* values = slots_of(tags, bucketCount);
        for (uint32_t i = 0; i < bucketCount; ++i)
            tags[i] = hash_set_detail::kEmpty;
        const uint32_t mask = bucketCount - 1;

        // Live entries are re-placed by their stored tag; hashes are not recomputed.
        const uint32_t oldCount = uint32_t(bucket_count());
        for (uint32_t i = 0; i < oldCount; ++i)
        {
            const uint32_t tag = m_Tags[i];
            if (!live(tag))
                continue;
            uint32_t index = hash_set_detail::HomeOf(tag, mask);
            for (uint32_t step = 1; tags[index] != hash_set_detail::kEmpty; ++step)
                index = (index + step) & mask;
            T& old = slots()[i].value();
            new (values[index].storage) T(std::move(old));
            tags[index] = tag;
            old.~T();
        }
        if (m_Tags != nullptr)
            hash_set_detail::FreeBuckets(m_Tags, m_Label);
        m_Tags = tags;
        m_Mask = mask;
        m_FreeBeforeGrow = hash_set_detail::FreeCapacity(bucketCount, m_Count);
    }

    template<typename T, typename Hash, typename Equal>
    void hash_set<T, Hash, Equal>::release()
    {
        if (m_Tags == nullptr)
            return;
        const uint32_t count = uint32_t(bucket_count());
        for (uint32_t i = 0; i < count; ++i)
        {
            if (live(m_Tags[i]))
                slots()[i].value().~T();
        }
        hash_set_detail::FreeBuckets(m_Tags, m_Label);
        m_Tags = nullptr;
        m_Mask = 0;
        m_Count = 0;
        m_FreeBeforeGrow = 0;
    }
}
