#include "Runtime/Core/Containers/hash_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace
{
    struct IdentityHash
    {
        uint32_t operator()(uint32_t key) const { return key; }
    };

    // Every key lands on the same home bucket and the same tag.
    struct CollidingHash
    {
        uint32_t operator()(uint32_t) const { return 0x1230; }
    };

    struct Record
    {
        uint64_t key;
        std::string payload;
    };

    struct RecordHash
    {
        uint32_t operator()(uint64_t key) const { return uint32_t(key >> 32); }
        uint32_t operator()(const Record& r) const { return (*this)(r.key); }
    };

    struct RecordEqual
    {
        bool operator()(const Record& r, uint64_t key) const { return r.key == key; }
        bool operator()(const Record& a, const Record& b) const { return a.key == b.key; }
    };

    typedef core::hash_set<uint32_t, IdentityHash> IntSet;
    typedef core::hash_set<uint32_t, CollidingHash> CollidingSet;

    // Keys 0..count-1 on one probe path, then every even one erased: a path with a hole at every
    // other bucket.
    void FillThenEraseEvens(CollidingSet& set, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            set.insert(i);
        for (uint32_t i = 0; i < count; i += 2)
            set.erase(i);
    }
}

TEST(hash_setTests, EmptySetOwnsNothingAndFindsNothing)
{
    IntSet set;
    EXPECT_EQ(0u, set.bucket_count());
    EXPECT_TRUE(set.find(5u) == set.end());
    EXPECT_EQ(0u, set.erase(5u));
    EXPECT_TRUE(set.begin() == set.end());
    EXPECT_EQ(kMemHashMap.identifier, set.get_memory_label().identifier);
}

TEST(hash_setTests, GrowsTo64ThenDoublesAtTwoThirds)
{
    IntSet set;
    set.insert(1u);
    EXPECT_EQ(64u, set.bucket_count());
    EXPECT_EQ(64u * 2 / 3 - 1, set.free_before_grow());

    for (uint32_t i = 2; i <= 42; ++i)
        set.insert(i << 4);
    EXPECT_EQ(42u, set.size());
    EXPECT_EQ(64u, set.bucket_count());
    EXPECT_EQ(0u, set.free_before_grow());

    set.insert(43u << 4);
    EXPECT_EQ(128u, set.bucket_count());
    EXPECT_EQ(128u * 2 / 3 - 43, set.free_before_grow());
    for (uint32_t i = 2; i <= 43; ++i)
        EXPECT_TRUE(set.find(i << 4) != set.end()) << i;
}

// Reserving takes the smallest table whose two thirds hold the count, once; what fits already
// changes nothing.
TEST(hash_setTests, ReserveRebuildsOnceToTheSmallestTableThatHoldsTheCount)
{
    IntSet set;
    set.reserve(42);
    EXPECT_EQ(64u, set.bucket_count());
    set.reserve(43);
    EXPECT_EQ(128u, set.bucket_count());
    for (uint32_t i = 1; i <= 85; ++i)
        set.insert(i << 4);
    EXPECT_EQ(128u, set.bucket_count());
    EXPECT_EQ(0u, set.free_before_grow());
    set.reserve(85);
    EXPECT_EQ(128u, set.bucket_count());
    set.reserve(1000);
    EXPECT_EQ(2048u, set.bucket_count());
    EXPECT_EQ(2048u * 2 / 3 - 85, set.free_before_grow());
    for (uint32_t i = 1; i <= 85; ++i)
        EXPECT_TRUE(set.find(i << 4) != set.end()) << i;
}

TEST(hash_setTests, DeletedBucketsAreReusedThenDroppedByASameSizeRebuild)
{
    IntSet set;
    for (uint32_t i = 0; i < 42; ++i)
        set.insert(i << 4);
    for (uint32_t i = 0; i < 40; ++i)
        EXPECT_EQ(1u, set.erase(i << 4));
    EXPECT_EQ(2u, set.size());
    EXPECT_EQ(0u, set.free_before_grow());   // erasing frees no never-used bucket

    // No free bucket left and 2 live of 64 is under a third: rebuilt at the same size, the
    // deleted buckets disappear.
    set.insert(1000u << 4);
    EXPECT_EQ(64u, set.bucket_count());
    EXPECT_EQ(3u, set.size());
    EXPECT_EQ(64u * 2 / 3 - 3, set.free_before_grow());

    // Re-inserting an erased key takes its deleted bucket: the free count is unchanged.
    set.erase(40u << 4);
    set.insert(40u << 4);
    EXPECT_EQ(64u * 2 / 3 - 3, set.free_before_grow());
    for (uint32_t key : { 40u << 4, 41u << 4, 1000u << 4 })
        EXPECT_TRUE(set.find(key) != set.end()) << key;
    EXPECT_TRUE(set.find(0u) == set.end());
}

TEST(hash_setTests, TagsIgnoreTheTwoLowHashBitsButKeysStillDiffer)
{
    // 0x40..0x43 share a tag (and a home bucket); equality keeps them apart. 0xFFFFFFFF and
    // 0xFFFFFFFE hash to the marker values and must still be stored as live entries.
    IntSet set;
    for (uint32_t key : { 0x40u, 0x41u, 0x42u, 0x43u, 0xFFFFFFFFu, 0xFFFFFFFEu })
        EXPECT_TRUE(set.insert(key).second);
    EXPECT_FALSE(set.insert(0x42u).second);
    EXPECT_EQ(6u, set.size());
    for (uint32_t key : { 0x40u, 0x41u, 0x42u, 0x43u, 0xFFFFFFFFu, 0xFFFFFFFEu })
        EXPECT_EQ(key, *set.find(key));
    size_t visited = 0;
    for (uint32_t key : set)
    {
        (void)key;
        ++visited;
    }
    EXPECT_EQ(6u, visited);
}

TEST(hash_setTests, ProbePathsOfEightElementsAtHomesInsideAndAtTheEndOfTheTable)
{
    // With the identity hash, bits 4..9 pick the home of 64 buckets and bits 10 and up make
    // the tags differ; the paths of the last homes wrap at the end of the table.
    for (uint32_t home : { 0u, 1u, 57u, 58u, 63u })
    {
        SCOPED_TRACE(home);
        IntSet set;
        const auto element = [home](uint32_t i) { return home << 4 | i << 10; };
        for (uint32_t i = 0; i < 8; ++i)
            set.insert(element(i));
        ASSERT_EQ(64u, set.bucket_count());
        for (uint32_t erased : { 0u, 2u, 5u, 7u })
        {
            EXPECT_TRUE(set.find(element(8)) == set.end());
            EXPECT_EQ(1u, set.erase(element(erased)));
            for (uint32_t i = 0; i < 8; ++i)
            {
                const bool gone = i == 0 || i == 2 || i == 5 || i == 7 ? i <= erased : false;
                ASSERT_EQ(!gone, set.find(element(i)) != set.end()) << i;
            }
        }
        set.insert(element(5));
        EXPECT_TRUE(set.find(element(5)) != set.end());
        EXPECT_EQ(5u, set.size());
    }
}

// Tables of 65,536 buckets and more read fewer tags at once: paths of eight probes from homes
// spread over such a table, and homes whose paths wrap at its end, with erasures on the way.
TEST(hash_setTests, LongProbePathsInALargeTable)
{
    IntSet set;
    const uint32_t kHomes = 6000;
    const auto element = [](uint32_t home, uint32_t i) { return home << 4 | i << 21; };
    const auto homeOf = [](uint32_t n) { return n < 5990 ? n * 21 : 131072 - 6000 + n; };
    for (uint32_t n = 0; n < kHomes; ++n)
        for (uint32_t i = 0; i < 8; ++i)
            set.insert(element(homeOf(n), i));
    ASSERT_EQ(131072u, set.bucket_count());
    for (uint32_t n = 0; n < kHomes; n += 3)
        set.erase(element(homeOf(n), n % 8));
    for (uint32_t n = 0; n < kHomes; ++n)
    {
        for (uint32_t i = 0; i < 9; ++i)
        {
            const bool present = i < 8 && !(n % 3 == 0 && i == n % 8);
            ASSERT_EQ(present, set.find(element(homeOf(n), i)) != set.end()) << n << " " << i;
        }
    }
}

TEST(hash_setTests, FullCollisionsProbeThroughDeletedBuckets)
{
    CollidingSet set;
    FillThenEraseEvens(set, 30);
    for (uint32_t i = 0; i < 30; ++i)
        EXPECT_EQ(i % 2 == 1, set.find(i) != set.end()) << i;
}

// Every element on one path: an insertion walks past deleted buckets to the key's own one
// (no second copy), and a new key takes the first deleted bucket, not a never-used one.
TEST(hash_setTests, InsertionsAlongAPathWithDeletedBucketsFindTheKeyOrTakeTheFirstHole)
{
    CollidingSet set;
    FillThenEraseEvens(set, 20);
    const size_t neverUsed = set.free_before_grow();
    for (uint32_t i = 1; i < 20; i += 2)
        EXPECT_FALSE(set.insert(i).second) << i;
    EXPECT_EQ(10u, set.size());
    for (uint32_t i = 100; i < 110; ++i)
        EXPECT_TRUE(set.insert(i).second) << i;
    EXPECT_EQ(neverUsed, set.free_before_grow());
    EXPECT_EQ(20u, set.size());
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(i % 2 == 1, set.find(i) != set.end()) << i;
    size_t visited = 0;
    for (uint32_t key : set)
    {
        (void)key;
        ++visited;
    }
    EXPECT_EQ(20u, visited);
}

TEST(hash_setTests, HeterogeneousLookupAndNonTrivialElements)
{
    core::hash_set<Record, RecordHash, RecordEqual> set;
    for (uint64_t i = 0; i < 200; ++i)
        set.insert(Record { i << 36 | i, std::string(40, char('a' + i % 26)) });
    EXPECT_EQ(200u, set.size());
    EXPECT_EQ(512u, set.bucket_count());
    const auto& constSet = set;
    auto found = constSet.find(uint64_t(7) << 36 | 7);
    ASSERT_TRUE(found != constSet.end());
    EXPECT_EQ(std::string(40, 'h'), found->payload);
    auto it = set.find(uint64_t(7) << 36 | 7);
    set.erase(it);
    EXPECT_TRUE(set.find(uint64_t(7) << 36 | 7) == set.end());
    set.clear();
    EXPECT_EQ(0u, set.bucket_count());
}

// The values sit behind the tags: an over-aligned element keeps its alignment in every table
// size, and each survives the rebuilds with its own contents.
TEST(hash_setTests, OverAlignedElementsStayAlignedAcrossRebuilds)
{
    struct alignas(32) Wide
    {
        uint32_t key;
        uint32_t copy[7];
    };
    struct WideHash
    {
        uint32_t operator()(uint32_t key) const { return key * 2654435761u; }
        uint32_t operator()(const Wide& w) const { return (*this)(w.key); }
    };
    struct WideEqual
    {
        bool operator()(const Wide& w, uint32_t key) const { return w.key == key; }
        bool operator()(const Wide& a, const Wide& b) const { return a.key == b.key; }
    };
    core::hash_set<Wide, WideHash, WideEqual> set;
    for (uint32_t i = 0; i < 300; ++i)
    {
        Wide w{i, {}};
        for (uint32_t& c : w.copy)
            c = i;
        set.insert(w);
        const Wide& stored = *set.find(i);
        ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(&stored) % 32) << i;
    }
    EXPECT_EQ(512u, set.bucket_count());
    for (uint32_t i = 0; i < 300; ++i)
    {
        auto found = set.find(i);
        ASSERT_TRUE(found != set.end()) << i;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&*found) % 32);
        for (uint32_t c : found->copy)
            EXPECT_EQ(i, c);
    }
}

TEST(hash_setTests, RandomisedAgainstStdSet)
{
    std::mt19937 random(1234);
    core::hash_set<uint32_t, IdentityHash> set;
    std::set<uint32_t> oracle;
    for (int i = 0; i < 20000; ++i)
    {
        // A small key range mixes hits, misses, erasures and reinsertions.
        const uint32_t key = random() % 3000 * 2654435761u;
        if (random() % 3 == 0)
            EXPECT_EQ(oracle.erase(key), set.erase(key));
        else
            EXPECT_EQ(oracle.insert(key).second, set.insert(key).second);
        ASSERT_EQ(oracle.size(), set.size());
        ASSERT_LE(set.size(), set.bucket_count() * 2 / 3);
    }
    for (uint32_t key : oracle)
        EXPECT_TRUE(set.find(key) != set.end());
    size_t visited = 0;
    for (uint32_t key : set)
    {
        EXPECT_EQ(1u, oracle.count(key));
        ++visited;
    }
    EXPECT_EQ(oracle.size(), visited);
}

TEST(hash_setTests, PointersOneAlignmentApartGetDistinctHomeBuckets)
{
    // 64 consecutive 16-byte records: each of a 64-bucket table's home buckets once.
    alignas(16) static char records[64 * 16];
    std::set<uint32_t> homes;
    for (int i = 0; i < 64; ++i)
        homes.insert(core::hash_set_detail::HomeOf(core::hash_set_detail::TagOf(core::pointer_hash()(records + 16 * i)), 63));
    EXPECT_EQ(64u, homes.size());
}
