/*
 * Drives the cache by insert, find, erase, clear and create-on-miss, first on one thread and then
 * from several. Small entries carry a flag that tells a stored value from the missing one, and a
 * release callback counts into a shared counter that a test resets before relying on it. Frame
 * ends are triggered by hand, because values given up by Clear or Erase are released only at a
 * frame end with no read scope open. The threaded tests join their threads before they flush.
 */
#include "Runtime/Core/Containers/GfxDoubleCache.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    struct Entry
    {
        // 0 in stored entries and 1 only in kMissing, so a lookup result shows whether the key was
        // found even when value is 0.
        uint8_t missing;
        uint64_t value;
    };

    struct SpreadHasher
    {
        // The product wraps modulo 2^64, and the shift brings its higher bits down to where the
        // table's bucket mask reads them.
        size_t operator()(uint64_t key) const { return size_t(key * 0x9E3779B97F4A7C15ull >> 20); }
    };
    // Every key starts at bucket 0 or 1: long probe runs across growth.
    struct CollidingHasher
    {
        size_t operator()(uint64_t key) const { return size_t(key & 1); }
    };

    const Entry kMissing { 1, 0 };

    template<class Hasher>
    using Cache = GfxDoubleCache<uint64_t, Entry, Hasher>;

    // Two frame ends, since the first after a Clear releases nothing yet and the second does, as
    // the Clear test checks step by step.
    void FlushRetiredTables()
    {
        EndOfFrameCallback::TriggerAll();
        EndOfFrameCallback::TriggerAll();
    }

    // Shared by the tests and not atomic: those that count releases use no threads of their own.
    int s_Released = 0;
    void CountRelease(Entry& entry)
    {
        // Only stored entries may reach a release callback, never the missing value.
        EXPECT_EQ(entry.missing, 0);
        ++s_Released;
    }
}

TEST(GfxDoubleCacheTests, InsertKeepsTheFirstValueAndGrowsPastHalfFull)
{
    Cache<CollidingHasher> cache(kMemDefault, kMissing);
    EXPECT_EQ(cache.Find(7).missing, 1);
    bool inserted = false;
    // A table has room while (used + 1) * 2 <= buckets, so from 32 buckets keys 17, 33 and 65 each
    // force a doubling, and 100 keys end in 256 buckets.
    for (uint64_t key = 1; key <= 100; ++key)
    {
        EXPECT_EQ(cache.Insert(key, Entry { 0, key * 10 }, &inserted).value, key * 10);
        EXPECT_TRUE(inserted);
    }
    EXPECT_EQ(cache.Insert(5, Entry { 0, 999 }, &inserted).value, 50u) << "entries are never replaced";
    EXPECT_FALSE(inserted);
    EXPECT_EQ(cache.GetCount(), 100u);
    for (uint64_t key = 1; key <= 100; ++key)
        EXPECT_EQ(cache.Find(key).value, key * 10) << key;
    EXPECT_EQ(cache.Find(101).missing, 1);

    // The reserved keys are never stored.
    for (uint64_t reserved : { Cache<CollidingHasher>::EmptyKey(), Cache<CollidingHasher>::DeletedKey() })
    {
        EXPECT_EQ(cache.Insert(reserved, Entry { 0, 1 }, &inserted).missing, 1);
        EXPECT_FALSE(inserted);
        EXPECT_EQ(cache.Find(reserved).missing, 1);
    }
    FlushRetiredTables();
}

TEST(GfxDoubleCacheTests, ClearReleasesValuesOnlyWhenTheOldTableGoes)
{
    Cache<SpreadHasher> cache(kMemDefault, kMissing);
    for (uint64_t key = 1; key <= 5; ++key)
        cache.Insert(key, Entry { 0, key });
    s_Released = 0;
    cache.Clear(&CountRelease);
    EXPECT_EQ(cache.Find(1).missing, 1);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(s_Released, 0) << "a lookup may still be inside the old table";
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Released, 0);
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Released, 5);

    cache.Insert(9, Entry { 0, 9 });
    cache.ClearImmediately(&CountRelease);
    // The count goes on from the 5 above: the one value stored since is released within the call,
    // with no frame end.
    EXPECT_EQ(s_Released, 6);
    EXPECT_EQ(cache.Find(9).missing, 1);
}

// A loading thread's reader may stay inside a lookup, or hold a value, for many frames: the old
// table and the values Clear releases must wait for it, not for a frame count.
TEST(GfxDoubleCacheTests, AnOpenReadScopeKeepsRetiredTablesOverFrames)
{
    Cache<SpreadHasher> cache(kMemDefault, kMissing);
    for (uint64_t key = 1; key <= 5; ++key)
        cache.Insert(key, Entry { 0, key });
    s_Released = 0;
    {
        // Lives until the closing brace, so the frame ends in the loop below run with a reader
        // open and the one after the block without.
        Cache<SpreadHasher>::ReadScope scope(cache);
        cache.Clear(&CountRelease);
        for (uint64_t key = 1; key <= 40; ++key) // grows: a second table retires
            cache.Insert(key, Entry { 0, key });
        for (int frame = 0; frame < 5; ++frame)
            EndOfFrameCallback::TriggerAll();
        EXPECT_EQ(s_Released, 0) << "a reader is still open";
        EXPECT_EQ(cache.Find(40).value, 40u);
    }
    EndOfFrameCallback::TriggerAll();
    // Still 5 after the growth: growing copies live entries into the new table, so the table left
    // behind must not release their values.
    EXPECT_EQ(s_Released, 5) << "the first frame end without a reader frees them";
    FlushRetiredTables();
}

// Readers look keys up while the writer inserts and grows the table many times. A key the writer
// announced must be found with its value; retired tables stay valid until the frame ends.
TEST(GfxDoubleCacheTests, LookupsWithoutLockSeeEveryPublishedEntry)
{
    for (int round = 0; round < 3; ++round)
    {
        // Growing from 32 buckets to hold 20000 keys takes 11 doublings, to 65536, and the readers
        // probe throughout.
        Cache<SpreadHasher> cache(kMemDefault, kMissing);
        constexpr uint64_t kKeys = 20000;
        std::atomic<uint64_t> published { 0 };
        std::atomic<bool> failed { false };
        std::atomic<bool> done { false };
        std::vector<std::thread> readers;
        for (int r = 0; r < 3; ++r)
        {
            // r is captured by value because the loop changes it while the thread runs.
            readers.emplace_back([&, r] {
                uint64_t probe = uint64_t(r) * 7919;
                while (!done.load(std::memory_order_acquire))
                {
                    const uint64_t limit = published.load(std::memory_order_acquire);
                    // Nothing is announced yet, and the remainder below would divide by zero.
                    if (limit == 0)
                        continue;
                    // Stays within 1..limit, the keys already announced. With probe 7919 and limit
                    // 10 the remainder is 1, so the key is 2 and its value must be 6.
                    const uint64_t key = 1 + (probe++ * 104729) % limit;
                    const Entry entry = cache.Find(key);
                    if (entry.missing != 0 || entry.value != key * 3)
                        failed.store(true);
                    // Keys above kKeys are never inserted, so a hit here would be an entry that
                    // does not exist.
                    if (cache.Find(kKeys + key).missing == 0)
                        failed.store(true);
                }
            });
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (uint64_t key = 1; key <= kKeys && std::chrono::steady_clock::now() < deadline; ++key)
        {
            cache.Insert(key, Entry { 0, key * 3 });
            // Stored after Insert with release order, paired with the readers' acquire load: a
            // reader that sees this number must also find the key.
            published.store(key, std::memory_order_release);
        }
        done.store(true, std::memory_order_release);
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_FALSE(failed.load()) << "round " << round;
        EXPECT_EQ(published.load(), kKeys) << "the writer ran out of time";
        FlushRetiredTables();
    }
}

namespace
{
    // A pipeline-sized key: compared and hashed over all its bytes.
    struct WideKey
    {
        std::array<uint8_t, 56> bytes;
    };
    WideKey MakeWideKey(uint32_t seed)
    {
        // The zero fill matters because each byte counts in hash and comparison: bytes left unset
        // would make two keys of one seed differ. The seed takes bytes 20 to 23.
        WideKey key;
        key.bytes.fill(0);
        std::memcpy(key.bytes.data() + 20, &seed, sizeof(seed));
        return key;
    }

    struct Made
    {
        uint32_t seed;
    };
    typedef GfxDoubleCache<WideKey, const Made*> WideCache;
}

TEST(GfxDoubleCacheTests, GetMakesEachKeyOnceAndGrowsPastHalfOfItsBuckets)
{
    WideCache cache(kMemDefault, nullptr);
    // Sized up front so that the element addresses held by the cache stay valid.
    std::vector<Made> made(40);
    int created = 0;
    auto creator = [&](const WideKey& key) {
        uint32_t seed;
        std::memcpy(&seed, key.bytes.data() + 20, sizeof(seed));
        ++created;
        made[seed] = Made { seed };
        return &made[seed];
    };
    for (uint32_t seed = 0; seed < 16; ++seed)
        EXPECT_EQ(cache.Get(MakeWideKey(seed), creator), &made[seed]);
    // The 16th key still fits, as (15 + 1) * 2 = 32; the 17th gives 34 and does not.
    EXPECT_EQ(cache.GetBucketCount(), 32u) << "16 keys fit in 32 buckets";
    const Made* first = cache.Get(MakeWideKey(0), creator);
    cache.Get(MakeWideKey(16), creator);
    EXPECT_EQ(cache.GetBucketCount(), 64u) << "the 17th key doubles the table";
    EXPECT_EQ(created, 17);
    EXPECT_EQ(cache.Get(MakeWideKey(0), creator), first) << "values survive the growth";
    EXPECT_EQ(created, 17);

    // A key differing in one byte that carries no number is another key.
    WideKey other = MakeWideKey(3);
    other.bytes[55] = 1;
    EXPECT_EQ(cache.Find(other), nullptr);

    // Reserved keys (every byte 0xFE or 0xFF) are never made or stored.
    for (uint8_t fill : { uint8_t(0xFE), uint8_t(0xFF) })
    {
        WideKey reserved;
        reserved.bytes.fill(fill);
        EXPECT_EQ(cache.Get(reserved, creator), nullptr);
        EXPECT_EQ(cache.Insert(reserved, &made[0]), nullptr);
    }
    EXPECT_EQ(created, 17);
    EXPECT_EQ(cache.GetCount(), 17u);
    FlushRetiredTables();
}

// Null is also this cache's missing value, so Find's result cannot tell a stored null from an
// absent key. Get must recognise the stored entry before it calls the creator again.
TEST(GfxDoubleCacheTests, AStoredNullTakesTheLockedPathWithoutMakingAgain)
{
    WideCache cache(kMemDefault, nullptr);
    int created = 0;
    auto failing = [&](const WideKey&) -> const Made* { ++created; return nullptr; };
    EXPECT_EQ(cache.Get(MakeWideKey(7), failing), nullptr);
    EXPECT_EQ(cache.Get(MakeWideKey(7), failing), nullptr);
    EXPECT_EQ(created, 1) << "a failed key is remembered, not made again";
    EXPECT_EQ(cache.GetCount(), 1u);
    cache.ClearImmediately(nullptr);
}

// Threads missing the same keys at once: each key is made once and everyone gets that value.
TEST(GfxDoubleCacheTests, ConcurrentMissesMakeOneValuePerKey)
{
    constexpr uint32_t kKeys = 300;
    WideCache cache(kMemDefault, nullptr);
    std::vector<Made> made(kKeys);
    // Counts creator calls per key. Comparing pointers would not reveal a second call, as both
    // would return the same element.
    std::atomic<int> created[kKeys] = {};
    std::atomic<bool> wrong { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < kKeys; ++i)
            {
                // Even threads go up and odd ones down: at i = 0 they ask for 0 and 299. Threads
                // of the same direction compete for the same key, and opposite ones cross midway.
                const uint32_t seed = t % 2 == 0 ? i : kKeys - 1 - i;
                const Made* value = cache.Get(MakeWideKey(seed), [&](const WideKey&) {
                    created[seed].fetch_add(1);
                    made[seed].seed = seed;
                    return &made[seed];
                });
                // Reading the seed through the pointer also checks that the creator's plain write
                // is visible to threads that did not make the value.
                if (value != &made[seed] || value->seed != seed)
                    wrong.store(true);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(wrong.load());
    for (uint32_t seed = 0; seed < kKeys; ++seed)
        EXPECT_EQ(created[seed].load(), 1) << seed;
    EXPECT_EQ(cache.GetCount(), kKeys);
    FlushRetiredTables();
}

// An erased key is gone at once for lookups; its value is released only when no reader can
// still hold it, and the key can be stored again.
TEST(GfxDoubleCacheTests, EraseReleasesTheValueAfterReadersAreDone)
{
    Cache<CollidingHasher> cache(kMemDefault, kMissing);
    // Odd keys start at bucket 1 and even ones at 0, so keys 1 to 6 land in buckets 1, 0, 2, 3, 4
    // and 5.
    for (uint64_t key = 1; key <= 6; ++key)
        cache.Insert(key, Entry { 0, key });
    s_Released = 0;
    {
        Cache<CollidingHasher>::ReadScope scope(cache);
        EXPECT_TRUE(cache.Erase(3, &CountRelease));
        // The erased marker no longer matches its key, so probing runs on to an empty bucket and
        // reports the key absent.
        EXPECT_FALSE(cache.Erase(3, &CountRelease));
        EXPECT_EQ(cache.Find(3).missing, 1);
        // Key 5 sits in bucket 4 and is reached through bucket 2, which key 3 left. Were that
        // bucket marked empty instead of erased, the probe would stop there.
        EXPECT_EQ(cache.Find(5).value, 5u) << "keys probed past the erased one are still found";
        EndOfFrameCallback::TriggerAll();
        EndOfFrameCallback::TriggerAll();
        EXPECT_EQ(s_Released, 0);
    }
    FlushRetiredTables();
    EXPECT_EQ(s_Released, 1);
    EXPECT_EQ(cache.GetCount(), 5u);
    // The table does not reuse the erased bucket: key 3 goes into the next empty one, which counts
    // towards growth.
    EXPECT_EQ(cache.Insert(3, Entry { 0, 33 }).value, 33u);
    EXPECT_EQ(cache.Find(3).value, 33u);
    cache.ClearImmediately(nullptr);
}
