#include "Runtime/Core/Containers/hash_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <vector>

namespace
{
    typedef core::hash_map<int, const char*> Map;

    uint32_t HomeIn64(int key) { return (core::hash_map_detail::Hash(key) >> 3) & 63; }

    // Two keys with the same home bucket in a 64-bucket table.
    std::pair<int, int> SameHomeKeys()
    {
        for (int key = 2;; ++key)
            if (HomeIn64(key) == HomeIn64(1))
                return std::make_pair(1, key);
    }
}

// Reference values of Robert Jenkins' 32-bit integer hash, as the table's lookup contract
// states them for keys 0, 1 and 2.
TEST(hash_mapTests, JenkinsHashReferenceValues)
{
    EXPECT_EQ(0x6B4ED927u, core::hash_map_detail::Hash(0));
    EXPECT_EQ(0xB48681B6u, core::hash_map_detail::Hash(1));
    EXPECT_EQ(0xE267B84Cu, core::hash_map_detail::Hash(2));
}

TEST(hash_mapTests, TableWithoutStorageAnswersEndAndAllocatesNothing)
{
    Map map(kMemTempAlloc);
    EXPECT_EQ(0u, map.bucket_count());
    for (int key : { 0, 1, -12, 0x7FFFFFFF })
    {
        EXPECT_TRUE(map.find(key) == map.end());
        EXPECT_EQ(nullptr, map.lookup(key));
    }
    EXPECT_TRUE(map.begin() == map.end());
    EXPECT_EQ(0u, map.erase(5));
}

TEST(hash_mapTests, FindsAKeyBehindADeletedBucketOnItsProbePath)
{
    // Both keys share a home bucket of a 64-bucket table: the second sits on the first's path.
    std::pair<int, int> keys = SameHomeKeys();
    Map map(kMemTempAlloc);
    map.insert(keys.first, "first");
    map.insert(keys.second, "second");
    ASSERT_EQ(64u, map.bucket_count());
    EXPECT_EQ(1u, map.erase(keys.first));
    EXPECT_EQ(1u, map.deleted_count());
    ASSERT_TRUE(map.find(keys.second) != map.end());
    EXPECT_STREQ("second", map.find(keys.second).value());
    EXPECT_STREQ("second", map.lookup(keys.second));
    EXPECT_TRUE(map.find(keys.first) == map.end());

    // A new key takes the first deleted bucket on its path instead of a never-used one.
    const size_t neverUsed = map.free_before_grow();
    map.insert(keys.first, "again");
    EXPECT_EQ(neverUsed, map.free_before_grow());
    EXPECT_EQ(0u, map.deleted_count());
}

// A new key takes the first deleted bucket of its path, not a never-used one further on, both
// where its first probes are read at once (a home well inside the table) and where they are
// read one at a time (a home near the end, whose path wraps).
TEST(hash_mapTests, AnInsertionTakesTheFirstDeletedBucketOfItsPathAnywhereInTheTable)
{
    const uint32_t mask = 1023;
    auto home = [](int key) { return (core::hash_map_detail::Hash(key) >> 3) & mask; };
    for (bool nearEnd : { false, true })
    {
        int base = 1;
        while ((home(base) + 15 > mask) != nearEnd)
            ++base;
        // Five keys of one home fill its path's first five probes.
        std::vector<int> keys{ base };
        for (int key = base + 1; keys.size() < 6; ++key)
            if (home(key) == home(base))
                keys.push_back(key);
        const int fresh = keys.back();
        keys.pop_back();
        Map map(kMemTempAlloc, mask + 1);
        for (int key : keys)
            map.insert(key, "kept");
        map.erase(keys[1]);
        map.erase(keys[3]);
        const size_t neverUsed = map.free_before_grow();
        EXPECT_TRUE(map.insert(fresh, "fresh").second);
        EXPECT_EQ(neverUsed, map.free_before_grow()) << "near the end: " << nearEnd;
        EXPECT_EQ(1u, map.deleted_count());
        EXPECT_STREQ("fresh", map.lookup(fresh));
        EXPECT_STREQ("kept", map.lookup(keys[4]));
        EXPECT_FALSE(map.insert(fresh, "again").second);
    }
}

TEST(hash_mapTests, ProbePathsOfEightKeysAtHomesInsideAndAtTheEndOfTheTable)
{
    // Eight keys of one home make a path of eight probes through the tags, wrapping at the
    // end of the table for the last homes; the homes take every place in a tag word that
    // changes how many probes one read of the tags covers.
    for (uint32_t home : { 0u, 1u, 5u, 6u, 7u, 57u, 58u, 62u, 63u })
    {
        SCOPED_TRACE(home);
        std::vector<int> keys;
        for (int key = 0; keys.size() < 9; ++key)
            if (HomeIn64(key) == home)
                keys.push_back(key);
        const int absent = keys.back();
        keys.pop_back();
        Map map(kMemTempAlloc);
        for (int key : keys)
            map.insert(key, "v");
        ASSERT_EQ(64u, map.bucket_count());
        for (size_t erased : { size_t(0), size_t(2), size_t(5), size_t(7) })
        {
            for (size_t i = 0; i < keys.size(); ++i)
            {
                // Keys 0, 2, 5 and 7 go in that order.
                const bool present = !((i == 0 || i == 2 || i == 5 || i == 7) && i < erased);
                EXPECT_EQ(present, map.find(keys[i]) != map.end()) << keys[i];
                EXPECT_EQ(present, map.lookup(keys[i]) != nullptr) << keys[i];
                if (present)
                {
                    EXPECT_EQ(keys[i], map.find(keys[i]).key());
                }
            }
            EXPECT_TRUE(map.find(absent) == map.end());
            EXPECT_EQ(nullptr, map.lookup(absent));
            map.erase(keys[erased]);
            EXPECT_TRUE(map.find(keys[erased]) == map.end());
            EXPECT_EQ(nullptr, map.lookup(keys[erased]));
        }
        EXPECT_EQ(4u, map.size());
        // Re-inserted keys take deleted buckets on their path and are found again.
        map.insert(keys[5], "again");
        EXPECT_STREQ("again", map.lookup(keys[5]));
        EXPECT_STREQ("v", map.lookup(keys[6]));
    }
}

TEST(hash_mapTests, KeysWithTheSameStoredHashAreToldApartByTheKey)
{
    // A birthday search: among 300,000 keys some two share their 30 stored hash bits.
    std::pair<int, int> keys(0, 0);
    std::map<uint32_t, int> seen;
    for (int key = 1; key < 300000 && keys.first == 0; ++key)
    {
        std::pair<std::map<uint32_t, int>::iterator, bool> entry = seen.emplace(core::hash_map_detail::Hash(key) & ~3u, key);
        if (!entry.second)
            keys = std::make_pair(entry.first->second, key);
    }
    ASSERT_NE(0, keys.first);
    Map map(kMemTempAlloc);
    map.insert(keys.first, "a");
    EXPECT_TRUE(map.find(keys.second) == map.end());
    map.insert(keys.second, "b");
    EXPECT_STREQ("a", map.find(keys.first).value());
    EXPECT_STREQ("b", map.find(keys.second).value());
    EXPECT_EQ(2u, map.size());
}

TEST(hash_mapTests, InsertKeepsTheExistingEntry)
{
    Map map(kMemTempAlloc);
    EXPECT_TRUE(map.insert(7, "first").second);
    std::pair<Map::iterator, bool> again = map.insert(7, "second");
    EXPECT_FALSE(again.second);
    EXPECT_STREQ("first", again.first.value());
    EXPECT_EQ(1u, map.size());
}

TEST(hash_mapTests, GrowthRebuildsAtTheSameSizeWhenFewAreLiveElseDoubles)
{
    Map map(kMemTempAlloc);
    int key = 0;
    // 64 buckets hold 42 before the table must be rebuilt.
    while (map.size() < 42)
        map.insert(key++, "x");
    EXPECT_EQ(64u, map.bucket_count());
    EXPECT_EQ(0u, map.free_before_grow());
    // Few live: erase most, the next insertion rebuilds at 64 and drops the deleted buckets.
    for (int k = 0; k < 40; ++k)
        map.erase(k);
    map.insert(1000, "y");
    EXPECT_EQ(64u, map.bucket_count());
    EXPECT_EQ(0u, map.deleted_count());
    EXPECT_EQ(42u - 3u, map.free_before_grow());
    // Many live: the rebuild doubles.
    key = 2000;
    while (map.free_before_grow() > 0)
        map.insert(key++, "z");
    map.insert(key++, "z");
    EXPECT_EQ(128u, map.bucket_count());
}

TEST(hash_mapTests, RandomOperationsAgreeWithStdMap)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> keys(-300, 300);
    static const char* const kValues[] = { "a", "b", "c" };
    Map map(kMemTempAlloc);
    std::map<int, const char*> oracle;
    for (int round = 0; round < 20000; ++round)
    {
        int key = keys(random);
        if (random() % 3 == 0)
        {
            EXPECT_EQ(oracle.erase(key), map.erase(key));
        }
        else
        {
            const char* value = kValues[random() % 3];
            bool inserted = oracle.emplace(key, value).second;
            EXPECT_EQ(inserted, map.insert(key, value).second);
        }
    }
    ASSERT_EQ(oracle.size(), map.size());
    for (int key = -310; key <= 310; ++key)
    {
        std::map<int, const char*>::const_iterator expected = oracle.find(key);
        const char* wanted = expected != oracle.end() ? expected->second : nullptr;
        EXPECT_EQ(wanted, map.lookup(key)) << key;
        EXPECT_EQ(wanted != nullptr, map.find(key) != map.end()) << key;
    }
    size_t visited = 0;
    for (const Map::iterator& entry : map)
    {
        ASSERT_EQ(1u, oracle.count(entry.key()));
        EXPECT_EQ(oracle[entry.key()], entry.value());
        ++visited;
    }
    EXPECT_EQ(oracle.size(), visited);
}

// A lookup reads the tags of its first probes at once: the owner's vector read of the sixteen
// tags from home and the concurrent readers' read of two aligned tag words (wrapping past the
// last word) must flag exactly the probes whose tag matches or is empty, markers and
// look-alike bytes included, for every home of a 64-bucket table.
TEST(hash_mapTests, ProbeWindowsFlagExactlyTheMatchingAndEmptyProbes)
{
    using namespace core::hash_map_detail;
    const uint32_t kMask = 63;
    const uint32_t kOffsets[] = { 0, 1, 3, 6, 10, 15 };
    std::mt19937 random(5);
    const uint8_t kSamples[] = { kTagEmpty, kTagDeleted, 0x00, 0x01, 0x7F, 0x2A, 0x7E };
    for (int round = 0; round < 300; ++round)
    {
        std::atomic<uint64_t> words[8];
        for (std::atomic<uint64_t>& word : words)
        {
            uint64_t value = 0;
            for (int i = 0; i < 8; ++i)
                value |= uint64_t(kSamples[random() % 7]) << (8 * i);
            word.store(value, std::memory_order_relaxed);
        }
        const uint8_t wanted = round % 2 == 0 ? 0x2A : uint8_t(random() % 128);
        for (uint32_t home = 0; home <= kMask; ++home)
        {
            SCOPED_TRACE(testing::Message() << "round " << round << " home " << home);
            const uint32_t shift = home & 7;
            const probe_window shared = ReadProbeWindowShared(words, kMask, home, wanted);
            probe_window expectedShared = { 0, 0 };
            probe_window expectedOwned = { 0, 0 };
            for (uint32_t k = 0; k < 6; ++k)
            {
                const uint8_t tag = TagAt(words, (home + kOffsets[k]) & kMask, std::memory_order_relaxed);
                expectedOwned.matching |= unsigned(tag == wanted) << kOffsets[k];
                expectedOwned.empty |= unsigned(tag == kTagEmpty) << kOffsets[k];
                if (k < SharedWindowProbes(home))
                {
                    ASSERT_LT(shift + kOffsets[k], 16u);
                    expectedShared.matching |= unsigned(tag == wanted) << (shift + kOffsets[k]);
                    expectedShared.empty |= unsigned(tag == kTagEmpty) << (shift + kOffsets[k]);
                }
                else
                {
                    EXPECT_GE(shift + kOffsets[k], 16u) << "probe " << k << " is within the two words";
                }
            }
            EXPECT_EQ(expectedShared.matching, shared.matching);
            EXPECT_EQ(expectedShared.empty, shared.empty);
            if (home + 15 <= kMask)
            {
                const probe_window owned = ReadProbeWindowOwned(words, home, wanted);
                EXPECT_EQ(expectedOwned.matching, owned.matching);
                EXPECT_EQ(expectedOwned.empty, owned.empty);
            }
        }
    }
}

TEST(hash_mapTests, KeptRetiredArraysStayReadableUntilFreed)
{
    Map map(kMemTempAlloc);
    map.keep_retired(true);
    for (int key = 0; key < 100; ++key)
        map.insert(key, "v");
    EXPECT_TRUE(map.has_retired());
    map.free_retired();
    EXPECT_FALSE(map.has_retired());
    EXPECT_STREQ("v", map.lookup(99));
}
