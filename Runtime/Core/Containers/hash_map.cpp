/*
 * Finds, inserts, erases and moves entries of an open-addressing table keyed by int. insert() asks
 * probe() for the key or a place for it, and calls rebuild() once its budget of never-used buckets
 * has run out; that budget keeps an empty bucket in the table, without which the probe loops would
 * not end. Writers store in a fixed order and publish new arrays through m_Buckets, because
 * lookups may run beside them. Replaced arrays go to release_storage(), which frees or retires
 * them.
 */
#include "Runtime/Core/Containers/hash_map.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstddef>

namespace core
{
    namespace hash_map_detail
    {
        namespace
        {
            const uint64_t kEmptyTagWord = 0x0101010101010101u * kTagEmpty;

            // What a table without storage reads: one empty bucket and its tag word (all eight
            // tags empty, as a window over it may read them) behind a header of mask 0.
            struct NoStorage
            {
                int_table::header head;
                bucket empty;
                std::atomic<uint64_t> emptyTags;
            };
            // Constant initialization has this ready before dynamic initializers run, so a table
            // with static storage duration can point at it. insert() never writes here:
            // m_NeverUsedLeft is 0 for such a table, which forces a rebuild first.
            constinit NoStorage s_NoStorage = { { 0, 0, nullptr }, { { Pack(kEmpty, 0) }, { nullptr } }, { kEmptyTagWord } };
            static_assert(offsetof(NoStorage, emptyTags) == offsetof(NoStorage, empty) + sizeof(bucket), "the tags follow the bucket");
        }

        // With mask 63, index 60 and step 1 the path is 60, 61, 63, 2, 6: the mask wraps it past
        // the end.
        bucket* LocateOneByOne(bucket* buckets, uint32_t mask, uint32_t hash, uint64_t wanted, uint32_t index, uint32_t step)
        {
            const std::atomic<uint64_t>* tags = TagWordsOf(buckets, mask);
            const uint8_t wantedTag = TagOf(hash);
            for (;; index = (index + step++) & mask)
            {
                // Acquire pairs with the release store in SetTag(): whoever sees a new tag also
                // sees the bucket word written before it.
                const uint8_t tag = TagAt(tags, index, std::memory_order_acquire);
                if (tag == wantedTag && buckets[index].hashAndKey.load(std::memory_order_acquire) == wanted)
                    return &buckets[index];
                if (tag == kTagEmpty)
                    return nullptr;
            }
        }

        int_table::int_table(MemLabelId label)
            : m_Buckets(&s_NoStorage.empty), m_Used(0), m_NeverUsedLeft(0), m_Label(label), m_KeepRetired(false), m_Retired(nullptr)
        {
        }

        int_table::int_table(MemLabelId label, uint32_t bucketCount) : int_table(label)
        {
            rebuild(bucketCount);
        }

        int_table::~int_table()
        {
            // When arrays are being kept, this only puts the current one on the retired list, so
            // free_retired() has to follow.
            release_storage(m_Buckets.load(std::memory_order_relaxed));
            m_KeepRetired = false;
            free_retired();
        }

        void* int_table::lookup_again(int32_t key) const
        {
            void* value;
            // Each read() loads m_Buckets afresh, so a retry follows a rebuild; an absent key ends
            // the loop too, with null.
            while (!read(key, value))
            {
            }
            return value;
        }

        uint32_t int_table::bucket_count() const
        {
            bucket* buckets = m_Buckets.load(std::memory_order_relaxed);
            return buckets == &s_NoStorage.empty ? 0 : header_of(buckets)->mask + 1;
        }

        bucket* int_table::probe(int32_t key, uint32_t hash, bool& found) const
        {
            bucket* buckets = m_Buckets.load(std::memory_order_relaxed);
            const uint32_t mask = header_of(buckets)->mask;
            const std::atomic<uint64_t>* tags = TagWordsOf(buckets, mask);
            const uint8_t wantedTag = TagOf(hash);
            const uint64_t wanted = Pack(hash & ~3u, key);
            bucket* deleted = nullptr;
            const uint32_t home = HomeOf(hash, mask);
            uint32_t index = home;
            uint32_t step = 1;
            // The first six probes from one read of their tags, as the owner's lookup reads
            // them: an insertion's key is mostly new, and the window's first empty probe ends
            // its path without a branch a probe.
            if (home + 15 <= mask)
            {
                const probe_window window = ReadProbeWindowOwned(tags, home, wantedTag);
                for (unsigned candidates = window.matching; candidates != 0; candidates &= candidates - 1)
                {
                    bucket* at = &buckets[home + uint32_t(__builtin_ctz(candidates))];
                    if (at->hashAndKey.load(std::memory_order_relaxed) == wanted)
                    {
                        found = true;
                        return at;
                    }
                }
                unsigned deletedProbes = ReadProbeWindowOwned(tags, home, kTagDeleted).matching;
                if (window.empty != 0)
                {
                    // The first deleted probe ahead of the first empty one, else that empty one.
                    const unsigned firstEmpty = window.empty & (0u - window.empty);
                    // With empty probes at offsets 3 and 10 and deleted ones at 1 and 6,
                    // firstEmpty is 0x8, and deletedProbes goes from 0x42 to 0x2, which gives home
                    // + 1.
                    deletedProbes &= firstEmpty - 1;
                    found = false;
                    return &buckets[home + uint32_t(__builtin_ctz(deletedProbes != 0 ? deletedProbes : firstEmpty))];
                }
                if (deletedProbes != 0)
                    deleted = &buckets[home + uint32_t(__builtin_ctz(deletedProbes))];
                index = (home + kProbesAfterWindow) & mask;
                step = 7;
            }
            for (;; index = (index + step++) & mask)
            {
                const uint8_t tag = TagAt(tags, index, std::memory_order_relaxed);
                if (tag == wantedTag && buckets[index].hashAndKey.load(std::memory_order_relaxed) == wanted)
                {
                    found = true;
                    return &buckets[index];
                }
                // The search goes on past a deleted bucket: the key may still lie further along,
                // and stopping here would insert it twice.
                if (tag == kTagDeleted && deleted == nullptr)
                    deleted = &buckets[index];
                if (tag == kTagEmpty)
                {
                    found = false;
                    return deleted != nullptr ? deleted : &buckets[index];
                }
            }
        }

        std::pair<bucket*, bool> int_table::insert(int32_t key, void* value)
        {
            // One probe finds the key or the place for it; only a rebuild makes a second.
            const uint32_t hash = Hash(key);
            bool found = false;
            bucket* target = probe(key, hash, found);
            if (found)
                return std::make_pair(target, false);
            if (m_NeverUsedLeft == 0)
            {
                // With 64 buckets, up to 20 live entries rebuild at 64 (40 < 42), while 21 or more
                // double the table to 128.
                const uint32_t count = bucket_count();
                if (count == 0)
                    rebuild(kMinimumBuckets);
                else
                    rebuild(2 * m_Used < count * 2 / 3 ? count : count * 2);
                // The earlier target points into the replaced array.
                target = probe(key, hash, found);
            }
            // Tested before the word is overwritten. Reusing a deleted bucket costs no budget,
            // since it was charged when first filled.
            if (target->stored_hash() == kEmpty)
                --m_NeverUsedLeft;
            target->value.store(value, std::memory_order_relaxed);
            target->hashAndKey.store(Pack(hash & ~3u, key), std::memory_order_release);
            // Until the tag is stored, a concurrent lookup passes over the bucket or stops at it,
            // and so misses the key rather than seeing half an entry.
            set_tag(target, TagOf(hash));
            ++m_Used;
            return std::make_pair(target, true);
        }

        // position must be a live bucket of the current array, as set_tag() takes the index from
        // its distance to m_Buckets. The bucket is marked deleted, not empty, so keys further
        // along paths through it stay reachable.
        void int_table::erase(bucket* position)
        {
            position->hashAndKey.store(Pack(kDeleted, position->key()), std::memory_order_release);
            set_tag(position, kTagDeleted);
            --m_Used;
        }

        void int_table::clear()
        {
            bucket* buckets = m_Buckets.load(std::memory_order_relaxed);
            // The shared empty bucket is published before the old array is released, so that later
            // lookups start from it.
            m_Buckets.store(&s_NoStorage.empty, std::memory_order_seq_cst);
            release_storage(buckets);
            m_Used = 0;
            m_NeverUsedLeft = 0;
        }

        uint32_t int_table::deleted_count() const
        {
            uint32_t deleted = 0;
            for (bucket* b = begin_bucket(); b != end_bucket(); ++b)
                deleted += b->stored_hash() == kDeleted;
            return deleted;
        }

        // bucketCount must be a power of two for the mask to work, and two thirds of it must not
        // be below m_Used, or the unsigned budget would wrap around.
        void int_table::rebuild(uint32_t bucketCount)
        {
            const uint32_t mask = bucketCount - 1;
            header* head = static_cast<header*>(TRELM_MALLOC_ALIGNED(m_Label, sizeof(header) + sizeof(bucket) * size_t(bucketCount) + sizeof(uint64_t) * TagWordCount(mask), 16));
            head->mask = mask;
            head->unused = 0;
            head->nextRetired = nullptr;
            bucket* buckets = reinterpret_cast<bucket*>(head + 1);
            std::atomic<uint64_t>* tags = TagWordsOf(buckets, mask);
            for (uint32_t i = 0; i < bucketCount; ++i)
            {
                new (&buckets[i].hashAndKey) std::atomic<uint64_t>(Pack(kEmpty, 0));
                new (&buckets[i].value) std::atomic<void*>(nullptr);
            }
            for (uint32_t w = 0; w < TagWordCount(mask); ++w)
                new (&tags[w]) std::atomic<uint64_t>(kEmptyTagWord);

            // Live entries move by their stored hash; hashes are not recomputed.
            bucket* old = m_Buckets.load(std::memory_order_relaxed);
            // end_bucket() reads m_Buckets, so the new array may be stored there only after this
            // loop.
            for (bucket* b = old; b != end_bucket(); ++b)
            {
                if (!b->live())
                    continue;
                // The stored hash lacks its two low bits, but the home starts at bit 3 and the tag
                // at bit 25, so both come out as for the full hash.
                uint32_t index = HomeOf(b->stored_hash(), mask);
                for (uint32_t step = 1; TagAt(tags, index, std::memory_order_relaxed) != kTagEmpty; ++step)
                    index = (index + step) & mask;
                buckets[index].value.store(b->get(), std::memory_order_relaxed);
                buckets[index].hashAndKey.store(b->hashAndKey.load(std::memory_order_relaxed), std::memory_order_relaxed);
                SetTag(tags, index, TagOf(b->stored_hash()));
            }
            // Deleted buckets were left behind: 21 entries moved into 128 buckets leave 85 - 21 =
            // 64.
            m_NeverUsedLeft = bucketCount * 2 / 3 - m_Used;
            m_Buckets.store(buckets, std::memory_order_seq_cst);
            release_storage(old);
        }

        void int_table::release_storage(bucket* buckets)
        {
            if (buckets == &s_NoStorage.empty)
                return;
            header* head = header_of(buckets);
            if (m_KeepRetired)
            {
                // The list runs through the headers, so retiring allocates nothing and leaves
                // mask, buckets and tags readable.
                head->nextRetired = m_Retired;
                m_Retired = head;
                return;
            }
            TRELM_FREE(m_Label, head);
        }

        void int_table::free_retired()
        {
            while (m_Retired != nullptr)
            {
                header* next = m_Retired->nextRetired;
                TRELM_FREE(m_Label, m_Retired);
                m_Retired = next;
            }
        }
    }
}
