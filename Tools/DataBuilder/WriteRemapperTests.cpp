/*
 * Checks the remapper through its public calls: numbering per file, conversion to file-local
 * references, and objects placed outside. The conversion tests use a real SerializedFileWriter and
 * count its externals, while rejected calls are checked by return value and by the messages
 * TestLogCapture collects.
 */
#include "Tools/DataBuilder/WriteRemapper.h"

#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

TEST(WriteRemapperTests, ObjectsGetSequentialIdentifiersPerFile)
{
    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    const int32_t shared = remapper.AddFile("sharedassets0.assets");
    EXPECT_EQ(level, remapper.AddFile("level0"));
    EXPECT_EQ(1, remapper.Assign(50, level));
    // Each file has its own counter, so this is 1 again. The negative ID also sorts ahead of 50,
    // so entry order differs from assignment order.
    EXPECT_EQ(1, remapper.Assign(-8, shared));
    EXPECT_EQ(2, remapper.Assign(20, level));
    EXPECT_EQ(2, remapper.Assign(30, shared));
    EXPECT_EQ(2, remapper.Assign(20, level)) << "a second assignment to the same file keeps the identifier";
    // Three calls named this file, but the repeated one did not advance the counter.
    EXPECT_EQ(2, remapper.GetObjectCount(level));

    LocalSerializedObjectIdentifier location;
    ASSERT_TRUE(remapper.Find(30, location));
    EXPECT_EQ(shared, location.localSerializedFileIndex);
    EXPECT_EQ(2, location.localIdentifierInFile);
    EXPECT_FALSE(remapper.Find(31, location));

    TestLogCapture log;
    EXPECT_EQ(0, remapper.Assign(30, level));
    // Only indices 0 and 1 exist, so 7 fails the range check and logs the second message.
    EXPECT_EQ(0, remapper.Assign(99, 7));
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Object 30 is assigned to 'level0' but already goes into 'sharedassets0.assets'.", log.Messages()[0]);
}

TEST(WriteRemapperTests, ReferencesBecomeFileLocal)
{
    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    const int32_t shared = remapper.AddFile("sharedassets0.assets");
    remapper.Assign(10, level);
    remapper.Assign(12, shared);
    remapper.Assign(14, shared);

    SerializedFileWriter writer("/data");
    const LocalSerializedObjectIdentifier own = remapper.ToFileLocal(10, level, writer);
    EXPECT_EQ(0, own.localSerializedFileIndex);
    EXPECT_EQ(1, own.localIdentifierInFile);
    // Object 14 was the second one assigned to the shared file, hence identifier 2. The file index
    // is 1 because this is the writer's first external, not because the shared file has index 1 in
    // the remapper.
    const LocalSerializedObjectIdentifier other = remapper.ToFileLocal(14, level, writer);
    EXPECT_EQ(1, other.localSerializedFileIndex);
    EXPECT_EQ(2, other.localIdentifierInFile);
    // A second object from the same file reuses the external already registered.
    EXPECT_EQ(1, remapper.ToFileLocal(12, level, writer).localSerializedFileIndex);
    EXPECT_EQ(1u, writer.GetExternalCount()) << "one external per referenced file";

    // 0 is the null reference and 99 was never assigned; both must come out as {0, 0}.
    for (int32_t unassigned : { 0, 99 })
    {
        const LocalSerializedObjectIdentifier none = remapper.ToFileLocal(unassigned, level, writer);
        EXPECT_EQ(0, none.localSerializedFileIndex);
        EXPECT_EQ(0, none.localIdentifierInFile);
    }
}

// An object another writer puts into a file at a fixed identifier (the built-in resources): a
// reference to it names that file and identifier, and nothing of this side may go there.
TEST(WriteRemapperTests, ObjectsPlacedOutsideKeepTheirFileAndIdentifier)
{
    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    remapper.Assign(10, level);
    ASSERT_TRUE(remapper.PlaceOutside(40, "Library/trelm default resources", 9001));
    // The second placement finds the outside file made by the first. Its lower identifier shows
    // that fixed identifiers need not follow call order.
    ASSERT_TRUE(remapper.PlaceOutside(42, "Library/trelm default resources", 17));
    // AddFile looks up existing paths first, so it returns the outside file's index and leaves its
    // outside flag set.
    const int32_t builtins = remapper.AddFile("Library/trelm default resources");
    EXPECT_TRUE(remapper.IsOutside(builtins));
    EXPECT_FALSE(remapper.IsOutside(level));

    SerializedFileWriter writer("/data");
    const LocalSerializedObjectIdentifier placed = remapper.ToFileLocal(40, level, writer);
    EXPECT_EQ(1, placed.localSerializedFileIndex);
    EXPECT_EQ(9001, placed.localIdentifierInFile);
    EXPECT_EQ(17, remapper.ToFileLocal(42, level, writer).localIdentifierInFile);
    // Both placed objects share one file, so the writer holds a single external.
    EXPECT_EQ(1u, writer.GetExternalCount());

    TestLogCapture log;
    EXPECT_EQ(0, remapper.Assign(50, builtins)) << "the file is written elsewhere";
    EXPECT_FALSE(remapper.PlaceOutside(40, "Library/trelm default resources", 9002)) << "placed already";
    EXPECT_FALSE(remapper.PlaceOutside(10, "Library/trelm default resources", 9003)) << "assigned here already";
    // Object 60 is new, so the rejection comes from the path alone: AddFile registered level0 as a
    // file written here.
    EXPECT_FALSE(remapper.PlaceOutside(60, "level0", 5)) << "a file written here";
    // One message for each of the four rejected calls above.
    EXPECT_EQ(4u, log.Count());
}
