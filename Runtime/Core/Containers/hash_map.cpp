#include "Runtime/Core/Containers/hash_map.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace core
{
    namespace hash_map_detail
    {
        namespace
        {
            constexpr uint64_t Pack(uint32_t storedHash, int32_t key) { return uint64_t(storedHash) | (uint64_t(uint32_t(key)) << 32); }
            uint32_t StoredHashOf(uint64_t word) { return uint32_t(word); }
            uint32_t HomeOf(uint32_t hash, uint32_t mask) { return (hash >> 3) & mask; }
        }

        uint32_t Hash(int32_t key)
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

        struct int_table::header
        {
            uint32_t mask; // bucket count - 1
            uint32_t unused;
            header* nextRetired;
        };
        static_assert(sizeof(int_table::header) == 16, "buckets stay 16-byte aligned");

        namespace
        {
            // What a table without storage reads: one empty bucket behind a header of mask 0.
            struct NoStorage
            {
                int_table::header head;
                bucket empty;
            };
            constinit NoStorage s_NoStorage = { { 0, 0, nullptr }, { { Pack(kEmpty, 0) }, { nullptr } } };
        }

        int_table::header* int_table::header_of(bucket* buckets)
        {
            return reinterpret_cast<header*>(buckets) - 1;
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
            release_storage(m_Buckets.load(std::memory_order_relaxed));
            m_KeepRetired = false;
            free_retired();
        }

        uint32_t int_table::bucket_count() const
        {
            bucket* buckets = m_Buckets.load(std::memory_order_relaxed);
            return buckets == &s_NoStorage.empty ? 0 : header_of(buckets)->mask + 1;
        }

        bucket* int_table::begin_bucket() const
        {
            return m_Buckets.load(std::memory_order_relaxed);
        }

        bucket* int_table::end_bucket() const
        {
            bucket* buckets = m_Buckets.load(std::memory_order_relaxed);
            return buckets + header_of(buckets)->mask + 1;
        }

        bucket* int_table::find(int32_t key) const
        {
            bucket* buckets = m_Buckets.load(std::memory_order_acquire);
            const uint32_t mask = header_of(buckets)->mask;
            const uint32_t hash = Hash(key);
            const uint64_t wanted = Pack(hash & ~3u, key);
            uint32_t index = HomeOf(hash, mask);
            for (uint32_t step = 1;; ++step)
            {
                const uint64_t word = buckets[index].hashAndKey.load(std::memory_order_acquire);
                if (word == wanted)
                    return &buckets[index];
                if (StoredHashOf(word) == kEmpty)
                    return buckets + mask + 1;
                index = (index + step) & mask;
            }
        }

        void* int_table::lookup(int32_t key) const
        {
            bucket* buckets = m_Buckets.load(std::memory_order_seq_cst);
            const uint32_t mask = header_of(buckets)->mask;
            const uint32_t hash = Hash(key);
            const uint64_t wanted = Pack(hash & ~3u, key);
            uint32_t index = HomeOf(hash, mask);
            for (uint32_t step = 1;;)
            {
                const uint64_t word = buckets[index].hashAndKey.load(std::memory_order_acquire);
                if (word == wanted)
                {
                    void* value = buckets[index].value.load(std::memory_order_acquire);
                    // Unchanged around the value read: the value belongs to this key. Else look again.
                    if (buckets[index].hashAndKey.load(std::memory_order_relaxed) == wanted)
                        return value;
                    continue;
                }
                if (StoredHashOf(word) == kEmpty)
                    return nullptr;
                index = (index + step++) & mask;
            }
        }

        std::pair<bucket*, bool> int_table::insert(int32_t key, void* value)
        {
            bucket* existing = find(key);
            if (existing != end_bucket())
                return std::make_pair(existing, false);
            if (m_NeverUsedLeft == 0)
            {
                const uint32_t count = bucket_count();
                if (count == 0)
                    rebuild(kMinimumBuckets);
                else
                    rebuild(2 * m_Used < count * 2 / 3 ? count : count * 2);
            }

            bucket* buckets = m_Buckets.load(std::memory_order_relaxed);
            const uint32_t mask = header_of(buckets)->mask;
            const uint32_t hash = Hash(key);
            // The first deleted bucket on the probe path, else the empty one that ends it.
            bucket* target = nullptr;
            uint32_t index = HomeOf(hash, mask);
            for (uint32_t step = 1;; index = (index + step++) & mask)
            {
                const uint32_t stored = buckets[index].stored_hash();
                if (stored == kDeleted && target == nullptr)
                    target = &buckets[index];
                if (stored == kEmpty)
                {
                    if (target == nullptr)
                    {
                        target = &buckets[index];
                        --m_NeverUsedLeft;
                    }
                    break;
                }
            }
            target->value.store(value, std::memory_order_relaxed);
            target->hashAndKey.store(Pack(hash & ~3u, key), std::memory_order_release);
            ++m_Used;
            return std::make_pair(target, true);
        }

        void int_table::erase(bucket* position)
        {
            position->hashAndKey.store(Pack(kDeleted, position->key()), std::memory_order_release);
            --m_Used;
        }

        void int_table::clear()
        {
            bucket* buckets = m_Buckets.load(std::memory_order_relaxed);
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

        void int_table::rebuild(uint32_t bucketCount)
        {
            header* head = static_cast<header*>(TRELM_MALLOC_ALIGNED(m_Label, sizeof(header) + sizeof(bucket) * size_t(bucketCount), 16));
            head->mask = bucketCount - 1;
            head->unused = 0;
            head->nextRetired = nullptr;
            bucket* buckets = reinterpret_cast<bucket*>(head + 1);
            for (uint32_t i = 0; i < bucketCount; ++i)
            {
                new (&buckets[i].hashAndKey) std::atomic<uint64_t>(Pack(kEmpty, 0));
                new (&buckets[i].value) std::atomic<void*>(nullptr);
            }

            // Live entries move by their stored hash; hashes are not recomputed.
            bucket* old = m_Buckets.load(std::memory_order_relaxed);
            for (bucket* b = old; b != end_bucket(); ++b)
            {
                if (!b->live())
                    continue;
                uint32_t index = HomeOf(b->stored_hash(), head->mask);
                for (uint32_t step = 1; buckets[index].stored_hash() != kEmpty; ++step)
                    index = (index + step) & head->mask;
                buckets[index].value.store(b->get(), std::memory_order_relaxed);
                buckets[index].hashAndKey.store(b->hashAndKey.load(std::memory_order_relaxed), std::memory_order_relaxed);
            }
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
