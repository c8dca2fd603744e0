#include "Runtime/Serialize/Remapper.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    SerializedObjectIdentifier Id(int32_t file, int64_t local) { return SerializedObjectIdentifier{ file, local }; }

    // Leaves the remapper with the block {first 10, last 20} of file 3.
    void ReserveTenToTwenty(Remapper& remapper)
    {
        remapper.AdvanceHighestID(8 - remapper.GetHighestID());
        int32_t first = 0, last = 0;
        ASSERT_TRUE(remapper.ReserveRange(5, 3, first, last));
        ASSERT_EQ(first, 10);
        ASSERT_EQ(last, 20);
    }
}

TEST(RemapperTests, TableIDsAreEvenStableAndNewAfterRemoval)
{
    Remapper remapper;
    const int32_t a = remapper.GetOrCreateInstanceID(Id(1, 7));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(1, 7)), a);
    EXPECT_EQ(remapper.GetHighestID(), 2);
    const int32_t b = remapper.GetOrCreateInstanceID(Id(2, 7));
    EXPECT_EQ(b, 4);

    SerializedObjectIdentifier found;
    ASSERT_TRUE(remapper.FindFileAndLocalID(b, found));
    EXPECT_EQ(found, Id(2, 7));

    remapper.RemoveInstanceID(a);
    EXPECT_FALSE(remapper.FindFileAndLocalID(a, found));
    EXPECT_EQ(found, Id(-1, 0));
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(1, 7)), 6);
    remapper.RemoveInstanceID(12345);   // no entry: nothing happens
    EXPECT_EQ(remapper.GetEntryCount(), 2u);

    // File index -1 names nothing and creates nothing.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(-1, 9)), 0);
    EXPECT_EQ(remapper.GetEntryCount(), 2u);
    EXPECT_EQ(remapper.GetHighestID(), 6);
}

// Many entries through the tables' growth and removals: files whose runs of identifiers land on
// the same buckets, identifiers beyond 32 bits and negative ones, every second entry removed
// and made again, then all removed and the tables used afresh. Each pair maps both ways.
TEST(RemapperTests, ManyEntriesMapBothWaysThroughGrowthAndRemoval)
{
    Remapper remapper;
    // File 1 hashes identifier x - kSameBuckets as file 0 hashes x: the same tags, told apart by key.
    const int64_t kSameBuckets = 0x9E3779B9ll & 0xFFFFFFF;
    const int64_t bases[] = { 1, 1 - kSameBuckets, (int64_t(1) << 40) + 1, -5000 };
    const int kPerFile = 5000;
    std::vector<std::pair<SerializedObjectIdentifier, int32_t>> pairs;
    for (int32_t file = 0; file < 4; ++file)
    {
        for (int k = 0; k < kPerFile; ++k)
        {
            const SerializedObjectIdentifier identifier = Id(file, bases[file] + k);
            pairs.emplace_back(identifier, remapper.GetOrCreateInstanceID(identifier));
        }
    }
    const auto expectAll = [&](size_t from, size_t step) {
        for (size_t i = from; i < pairs.size(); i += step)
        {
            SerializedObjectIdentifier found;
            ASSERT_TRUE(remapper.FindFileAndLocalID(pairs[i].second, found)) << i;
            ASSERT_EQ(found, pairs[i].first) << i;
            bool created = true;
            ASSERT_EQ(remapper.GetOrCreateInstanceID(pairs[i].first, created), pairs[i].second) << i;
            ASSERT_FALSE(created) << i;
        }
    };
    expectAll(0, 1);
    EXPECT_EQ(remapper.GetEntryCount(), pairs.size());
    EXPECT_EQ(remapper.GetHighestID(), int32_t(2 * pairs.size()));

    for (size_t i = 0; i < pairs.size(); i += 2)
        remapper.RemoveInstanceID(pairs[i].second);
    EXPECT_EQ(remapper.GetEntryCount(), pairs.size() / 2);
    expectAll(1, 2);
    for (size_t i = 0; i < pairs.size(); i += 2)
    {
        SerializedObjectIdentifier found;
        EXPECT_FALSE(remapper.FindFileAndLocalID(pairs[i].second, found));
        pairs[i].second = remapper.GetOrCreateInstanceID(pairs[i].first);
        EXPECT_GT(pairs[i].second, int32_t(2 * pairs.size()));
    }
    expectAll(0, 1);

    for (const auto& pair : pairs)
        remapper.RemoveInstanceID(pair.second);
    EXPECT_EQ(remapper.GetEntryCount(), 0u);
    const int32_t highest = remapper.GetHighestID();
    EXPECT_EQ(remapper.GetOrCreateInstanceID(pairs[0].first), highest + 2);
    SerializedObjectIdentifier found;
    ASSERT_TRUE(remapper.FindFileAndLocalID(highest + 2, found));
    EXPECT_EQ(found, pairs[0].first);
    EXPECT_FALSE(remapper.FindFileAndLocalID(pairs[1].second, found));
}

// Only an ID handed out by the call itself counts as created: not a stored one, not one of the
// reserved block (objects may have those already), not the none file's 0.
TEST(RemapperTests, CreatedTellsOnlyOfIDsTheCallHandedOut)
{
    Remapper remapper;
    bool created = false;
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(1, 7), created), 2);
    EXPECT_TRUE(created);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(1, 7), created), 2);
    EXPECT_FALSE(created);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(-1, 7), created), 0);
    EXPECT_FALSE(created);
    ReserveTenToTwenty(remapper);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 2), created), 14);
    EXPECT_FALSE(created);
}

TEST(RemapperTests, TheReservedBlockTranslatesArithmeticallyBothWays)
{
    Remapper remapper;
    const int32_t before = remapper.GetOrCreateInstanceID(Id(3, 100));   // ID 2, made before the block
    ReserveTenToTwenty(remapper);

    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 4)), 18);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 0)), 10);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 5)), 20);
    EXPECT_EQ(remapper.GetEntryCount(), 1u);

    struct Case { int32_t id; bool found; SerializedObjectIdentifier identifier; };
    const Case cases[] = {
        { 15, true, Id(3, 2) },        // odd IDs inside the block round toward zero
        { 10, true, Id(3, 0) },
        { 20, true, Id(3, 5) },
        { before, true, Id(3, 100) },  // below first: the table
        { 22, false, Id(-1, 0) },      // above last: the table, which has nothing
    };
    for (const Case& c : cases)
    {
        SerializedObjectIdentifier found;
        EXPECT_EQ(remapper.FindFileAndLocalID(c.id, found), c.found) << c.id;
        EXPECT_EQ(found, c.identifier) << c.id;
    }

    // IDs of the block have no entries to remove.
    remapper.RemoveInstanceID(18);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 4)), 18);

    remapper.ClearReservedRange();
    SerializedObjectIdentifier found;
    EXPECT_FALSE(remapper.FindFileAndLocalID(18, found));
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 4)), 22);
}

TEST(RemapperTests, IdentifiersOutsideTheBlockGetTableIDsInsteadOfAliasing)
{
    Remapper remapper;
    ReserveTenToTwenty(remapper);
    // Beyond the largest identifier, negative, or so large that first + 2k would wrap in 32 bits:
    // each gets its own ID above the block, never one of the block's.
    const int64_t locals[] = { 6, -1, INT64_C(0x80000000) + 2, INT64_MAX };
    int32_t previous = 20;
    for (int64_t local : locals)
    {
        const int32_t id = remapper.GetOrCreateInstanceID(Id(3, local));
        EXPECT_EQ(id, previous + 2) << local;
        SerializedObjectIdentifier found;
        ASSERT_TRUE(remapper.FindFileAndLocalID(id, found));
        EXPECT_EQ(found, Id(3, local));
        previous = id;
    }
}

TEST(RemapperTests, ABlockThatDoesNotFitIsRefusedWithAnErrorAndChangesNothing)
{
    struct Case { int32_t highest; int64_t largest; bool fits; };
    const Case cases[] = {
        { 0, INT64_C(0x3FFFFFFE), true },               // 2 + 2 x count = 0x7FFFFFFE
        { 0, INT64_C(0x3FFFFFFF), false },              // one ID too many
        { 0, INT64_C(0x80000000), false },              // 2 x count wraps to 0 in 32 bits
        { 0, INT64_C(0x100000000) + 3, false },         // wraps to a small block in 32 bits
        { 0, -1, false },
        { 0x7FFFFFFE, 0, false },
        { 0x7FFFFFFC, 0, true },
    };
    for (const Case& c : cases)
    {
        Remapper remapper;
        remapper.AdvanceHighestID(c.highest);
        TestLogCapture log;
        int32_t first = -5, last = -5;
        EXPECT_EQ(remapper.ReserveRange(c.largest, 1, first, last), c.fits) << c.largest;
        if (c.fits)
        {
            EXPECT_EQ(log.Count(), 0u);
            EXPECT_EQ(static_cast<int64_t>(last) - first, 2 * c.largest);
            EXPECT_EQ(remapper.GetReservedFileIndex(), 1);
        }
        else
        {
            ASSERT_EQ(log.Count(), 1u) << c.largest;
            EXPECT_NE(log.Messages()[0].find("do not fit in the instance ID range"), std::string::npos);
            EXPECT_EQ(remapper.GetHighestID(), c.highest);
            EXPECT_EQ(remapper.GetReservedFileIndex(), -1);
            EXPECT_EQ(first, -5);
        }
    }
}

// A file's run: its IDs handed out as each identifier is first asked for, found both ways
// beside table IDs of the same and another file; a removed identifier gets a table ID (the
// unpersistent object keeps the run's), and the run goes with its last live ID.
TEST(RemapperTests, AFileRunMapsBothWaysBesideTheTables)
{
    Remapper remapper;
    const int32_t tableBefore = remapper.GetOrCreateInstanceID(Id(7, 1));   // 2
    ASSERT_TRUE(remapper.IndexFile(3, 11, 20, 10));                         // IDs 4..22
    ASSERT_TRUE(remapper.IndexFile(5, -2, 1, 4));                           // IDs 24..30
    EXPECT_EQ(remapper.GetHighestID(), 30);
    EXPECT_TRUE(remapper.IndexFile(3, 12, 20, 9));                          // covered by the run
    EXPECT_FALSE(remapper.IndexFile(3, 11, 21, 11));                        // not covered
    EXPECT_EQ(remapper.GetEntryCount(), 1u);

    bool created = false;
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 13), created), 8);
    EXPECT_TRUE(created);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 13), created), 8);
    EXPECT_FALSE(created);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 20)), 22);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(5, -2)), 24);
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 21)), 32);              // beyond the run: the table
    EXPECT_EQ(remapper.GetEntryCount(), 5u);

    struct Case { int32_t id; bool found; SerializedObjectIdentifier identifier; };
    const Case cases[] = {
        { tableBefore, true, Id(7, 1) },
        { 8, true, Id(3, 13) },
        { 22, true, Id(3, 20) },
        { 24, true, Id(5, -2) },
        { 32, true, Id(3, 21) },
        { 4, false, Id(-1, 0) },       // in the run, never handed out
        { 9, false, Id(-1, 0) },       // odd
        { 30, false, Id(-1, 0) },
        { 34, false, Id(-1, 0) },
    };
    for (const Case& c : cases)
    {
        SerializedObjectIdentifier found;
        EXPECT_EQ(remapper.FindFileAndLocalID(c.id, found), c.found) << c.id;
        EXPECT_EQ(found, c.identifier) << c.id;
    }

    remapper.RemoveInstanceID(8);
    remapper.RemoveInstanceID(8);      // twice: nothing more
    remapper.RemoveInstanceID(4);      // never handed out: nothing
    EXPECT_EQ(remapper.GetEntryCount(), 4u);
    SerializedObjectIdentifier found;
    EXPECT_FALSE(remapper.FindFileAndLocalID(8, found));
    const int32_t again = remapper.GetOrCreateInstanceID(Id(3, 13), created);
    EXPECT_EQ(again, 34);
    EXPECT_TRUE(created);
    ASSERT_TRUE(remapper.FindFileAndLocalID(again, found));
    EXPECT_EQ(found, Id(3, 13));

    // The run's last live ID gone: the file goes back to the tables, and, having table entries
    // now, gets no new run; the old run's IDs name nothing.
    remapper.RemoveInstanceID(22);
    EXPECT_FALSE(remapper.IndexFile(3, 11, 20, 10));
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(3, 20)), 36);
    EXPECT_FALSE(remapper.FindFileAndLocalID(22, found));
    EXPECT_EQ(remapper.GetOrCreateInstanceID(Id(5, -2)), 24);
    EXPECT_EQ(remapper.GetEntryCount(), 5u);
}

// The batch form hands out what the single calls would, in the same order: free, live and
// removed slots of a run, identifiers outside it, a file without a run, the reserved block's file.
TEST(RemapperTests, TheBatchGivesWhatTheSingleCallsGive)
{
    const auto prepare = [](Remapper& remapper) {
        remapper.GetOrCreateInstanceID(Id(9, 4));
        ASSERT_TRUE(remapper.IndexFile(3, 1, 8, 8));
        remapper.GetOrCreateInstanceID(Id(3, 2));
        remapper.GetOrCreateInstanceID(Id(3, 5));
        remapper.RemoveInstanceID(remapper.GetOrCreateInstanceID(Id(3, 5)));
    };
    const int64_t locals[] = { 1, 2, 5, 9, 0, 1, 8, -3 };
    constexpr size_t kCount = sizeof(locals) / sizeof(locals[0]);
    for (int32_t file : { 3, 9, 4 })
    {
        for (bool reserved : { false, true })
        {
            Remapper single, batch;
            prepare(single);
            prepare(batch);
            if (reserved)
            {
                int32_t first = 0, last = 0;
                ASSERT_TRUE(single.ReserveRange(3, file, first, last));
                ASSERT_TRUE(batch.ReserveRange(3, file, first, last));
            }
            int32_t ids[kCount];
            uint8_t created[kCount];
            batch.GetOrCreateInstanceIDs(file, locals, kCount, ids, created);
            for (size_t i = 0; i < kCount; ++i)
            {
                bool made = false;
                EXPECT_EQ(single.GetOrCreateInstanceID(Id(file, locals[i]), made), ids[i]) << file << " " << locals[i];
                EXPECT_EQ(made, created[i] != 0) << file << " " << locals[i];
                SerializedObjectIdentifier found;
                ASSERT_TRUE(batch.FindFileAndLocalID(ids[i], found));
                EXPECT_EQ(found, Id(file, locals[i]));
            }
            EXPECT_EQ(single.GetEntryCount(), batch.GetEntryCount());
            EXPECT_EQ(single.GetHighestID(), batch.GetHighestID());
        }
    }
}

// A run is made only for dense identifiers that fit the ID space, of a file with no table
// entries; a refusal changes nothing.
TEST(RemapperTests, AFileRunIsRefusedWhereItDoesNotFit)
{
    struct Case { int32_t highest; int32_t file; int64_t lowest; int64_t highestLocal; size_t count; bool made; };
    const Case cases[] = {
        { 0, 1, 1, 2 * 10 + 64, 10, true },            // the most slack allowed
        { 0, 1, 1, 2 * 10 + 65, 10, false },           // sparse
        { 0, 1, INT64_MIN, INT64_MAX, 1000, false },   // the span wraps to 0 in 64 bits
        { 0, 1, INT64_MAX - 4, INT64_MAX, 5, true },
        { 0, 1, 5, 4, 1, false },
        { 0, 1, 1, 1, 0, false },
        { 0, -1, 1, 1, 1, false },
        { 0, 2, 1, 1, 1, false },                      // the file has a table entry
        { 0x7FFFFFFE - 2 * 10, 1, 1, 10, 10, true },   // the last ID is the highest there is
        { 0x7FFFFFFE - 2 * 10 + 2, 1, 1, 10, 10, false },
    };
    for (const Case& c : cases)
    {
        Remapper remapper;
        remapper.AdvanceHighestID(c.highest);
        if (c.file == 2)
            remapper.GetOrCreateInstanceID(Id(2, 100));
        const int32_t highest = remapper.GetHighestID();
        EXPECT_EQ(remapper.IndexFile(c.file, c.lowest, c.highestLocal, c.count), c.made) << c.lowest << " " << c.highestLocal;
        if (!c.made)
        {
            EXPECT_EQ(remapper.GetHighestID(), highest);
            continue;
        }
        EXPECT_EQ(int64_t(remapper.GetHighestID()) - highest, 2 * (c.highestLocal - c.lowest + 1));
        const int32_t last = remapper.GetOrCreateInstanceID(Id(c.file, c.highestLocal));
        EXPECT_EQ(last, remapper.GetHighestID());
        SerializedObjectIdentifier found;
        ASSERT_TRUE(remapper.FindFileAndLocalID(last, found));
        EXPECT_EQ(found, Id(c.file, c.highestLocal));
    }
}

TEST(RemapperDeathTest, RunningOutOfInstanceIDsEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Remapper remapper;
    remapper.AdvanceHighestID(2147483646);
    EXPECT_DEATH(remapper.AdvanceHighestID(2), "");
}
