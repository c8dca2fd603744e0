/*
 * Checks the lazily sorted array on small hand-made keys and then against std::set over a long
 * random sequence. Indexing with [] does not sort, whereas Find, Contains, Remove and
 * GetContentHash do, so the tests depend on which call came last before an element is read. Both
 * forms of the template are used: bare hashes, and records that carry a payload beside the key.
 */
#include "Runtime/Utilities/SortedHashArray.h"

#include "Runtime/Utilities/SpookyHash.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace
{
    Hash128 H(uint64_t first, uint64_t second) { Hash128 h; h.first = first; h.second = second; return h; }

    // The key must come first and be called key, since the array reads it by that name and hashes
    // from its address. The payload makes the stride larger than the key, so hashing takes the
    // gathering path.
    struct Record
    {
        Hash128 key;
        int payload;
    };
}

TEST(SortedHashArrayTests, SortsByFirstThenSecondWordAndKeepsTheEarlierDuplicate)
{
    SortedHashArray<Record> records;
    records.Add({H(2, 1), 10});
    records.Add({H(1, 9), 11});
    records.Add({H(2, 0), 12});
    records.Add({H(1, 9), 13});
    records.Add({H(2, 1), 14});

    // Sorting gives payloads 11, 13, 12, 10, 14. The sort is stable, so the earlier of two equal
    // keys stands first, and dropping the later ones leaves 11, 12, 10.
    records.Sort();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(H(1, 9), records[0].key);
    EXPECT_EQ(11, records[0].payload);
    EXPECT_EQ(H(2, 0), records[1].key);
    EXPECT_EQ(H(2, 1), records[2].key);
    EXPECT_EQ(10, records[2].payload);

    ASSERT_NE(nullptr, records.Find(H(2, 0)));
    EXPECT_EQ(12, records.Find(H(2, 0))->payload);
    EXPECT_EQ(nullptr, records.Find(H(2, 2)));
    // This key would belong at index 0, but an absent key reports size() and not its insertion
    // point.
    EXPECT_EQ(records.size(), records.FindIndex(H(0, 0)));
}

TEST(SortedHashArrayTests, RemoveMovesTheLastIntoTheHoleAndLookupsResort)
{
    SortedHashArray<> hashes;
    for (uint64_t i = 1; i <= 4; ++i)
        hashes.Add(H(i, 0));
    hashes.Sort();

    EXPECT_TRUE(hashes.Remove(H(2, 0)));
    EXPECT_EQ(H(4, 0), hashes[1]);   // the last moved into the hole
    // Even a failed removal looks the key up first, so this call already sorts 1, 4, 3 back into
    // 1, 3, 4.
    EXPECT_FALSE(hashes.Remove(H(2, 0)));
    EXPECT_TRUE(hashes.Contains(H(4, 0)));
    EXPECT_EQ(H(3, 0), hashes[1]);   // the lookup sorted again
    EXPECT_EQ(3u, hashes.size());
}

TEST(SortedHashArrayTests, ContentHashIsSpookyHashOfTheSortedKeysAndFollowsChanges)
{
    SortedHashArray<Record> records;
    records.Add({H(7, 7), 0});
    records.Add({H(3, 4), 0});

    // The keys were added in the opposite order; the expected hash is that of the sorted sequence
    // laid end to end.
    const Hash128 sorted[2] = {H(3, 4), H(7, 7)};
    Hash128 expected;
    SpookyHash::Hash128(sorted, sizeof(sorted), &expected.first, &expected.second);
    EXPECT_EQ(expected, records.GetContentHash());

    // Bare hashes are hashed directly in place, and must agree with the gathered keys of the
    // records.
    SortedHashArray<> sameKeys;
    sameKeys.Add(H(7, 7));
    sameKeys.Add(H(3, 4));
    EXPECT_EQ(expected, sameKeys.GetContentHash());

    records.Add({H(1, 1), 0});
    EXPECT_NE(expected, records.GetContentHash());
    // Removing index 0 of 1, 3, 7 leaves 7, 3, so the old hash returns only if the array is sorted
    // again before hashing.
    records.Remove(H(1, 1));
    EXPECT_EQ(expected, records.GetContentHash());

    Hash128 empty;
    const char nothing = 0;
    SpookyHash::Hash128(&nothing, 0, &empty.first, &empty.second);
    EXPECT_EQ(empty, SortedHashArray<>().GetContentHash());
}

TEST(SortedHashArrayTests, DifferenceListsAddedAndRemovedInKeyOrder)
{
    struct Case
    {
        std::vector<uint64_t> older, newer, added, removed;
        bool changed;
    };
    // The first row ends at the equal content hashes, before any walk. The last one merges: 1
    // removed, 2 added, 3 in both, 5 removed, 6 added, 7 in both, and 8 added once the older side
    // has run out.
    const Case cases[] = {
        {{1, 2, 3}, {3, 2, 1}, {}, {}, false},
        {{}, {5, 1}, {1, 5}, {}, true},
        {{4, 2}, {}, {}, {2, 4}, true},
        {{1, 3, 5, 7}, {2, 3, 6, 7, 8}, {2, 6, 8}, {1, 5}, true},
    };
    for (const Case& c : cases)
    {
        SortedHashArray<> older, newer;
        for (uint64_t v : c.older)
            older.Add(H(v, v));
        for (uint64_t v : c.newer)
            newer.Add(H(v, v));
        dynamic_array<Hash128> added, removed;
        EXPECT_EQ(c.changed, older.Difference(newer, added, removed));
        ASSERT_EQ(c.added.size(), added.size());
        for (size_t i = 0; i < added.size(); ++i)
            EXPECT_EQ(H(c.added[i], c.added[i]), added[i]);
        ASSERT_EQ(c.removed.size(), removed.size());
        for (size_t i = 0; i < removed.size(); ++i)
            EXPECT_EQ(H(c.removed[i], c.removed[i]), removed[i]);
    }
}

TEST(SortedHashArrayTests, RandomAddsAndRemovesMatchAnOrderedSet)
{
    // The fixed seed makes a failing step reproducible.
    std::mt19937_64 random(194);
    SortedHashArray<> hashes;
    std::set<std::pair<uint64_t, uint64_t>> oracle;
    for (int step = 0; step < 4000; ++step)
    {
        // Few distinct words, so duplicates and equal first words are common.
        const Hash128 h = H(random() % 8, random() % 16);
        if (random() % 3 == 0)
        {
            // The results must agree on whether the key was present. The array may hold several
            // copies of h at this point; Remove sorts first, which drops the extras, or one would
            // survive the removal.
            EXPECT_EQ(oracle.erase({h.first, h.second}) == 1, hashes.Remove(h));
        }
        else
        {
            hashes.Add(h);
            oracle.insert({h.first, h.second});
        }
        if (step % 97 == 0)
        {
            // Needed before the sizes are compared, because size() counts duplicates until they
            // are dropped.
            hashes.Sort();
            ASSERT_EQ(oracle.size(), hashes.size());
            size_t i = 0;
            // std::set orders pairs by first and then second, the same order as the array's, so
            // both can be walked in step.
            for (const auto& [first, second] : oracle)
                EXPECT_EQ(H(first, second), hashes[i++]);
        }
    }
}
