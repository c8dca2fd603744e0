#include "Tools/DataBuilder/WriteRemapper.h"

#include "Runtime/TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

TEST(WriteRemapperTests, ObjectsGetSequentialIdentifiersPerFile)
{
    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    const int32_t shared = remapper.AddFile("sharedassets0.assets");
    EXPECT_EQ(level, remapper.AddFile("level0"));
    EXPECT_EQ(1, remapper.Assign(50, level));
    EXPECT_EQ(1, remapper.Assign(-8, shared));
    EXPECT_EQ(2, remapper.Assign(20, level));
    EXPECT_EQ(2, remapper.Assign(30, shared));
    EXPECT_EQ(2, remapper.Assign(20, level)) << "a second assignment to the same file keeps the identifier";
    EXPECT_EQ(2, remapper.GetObjectCount(level));

    LocalSerializedObjectIdentifier location;
    ASSERT_TRUE(remapper.Find(30, location));
    EXPECT_EQ(shared, location.localSerializedFileIndex);
    EXPECT_EQ(2, location.localIdentifierInFile);
    EXPECT_FALSE(remapper.Find(31, location));

    TestLogCapture log;
    EXPECT_EQ(0, remapper.Assign(30, level));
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
    const LocalSerializedObjectIdentifier other = remapper.ToFileLocal(14, level, writer);
    EXPECT_EQ(1, other.localSerializedFileIndex);
    EXPECT_EQ(2, other.localIdentifierInFile);
    EXPECT_EQ(1, remapper.ToFileLocal(12, level, writer).localSerializedFileIndex);
    EXPECT_EQ(1u, writer.GetExternalCount()) << "one external per referenced file";

    for (int32_t unassigned : { 0, 99 })
    {
        const LocalSerializedObjectIdentifier none = remapper.ToFileLocal(unassigned, level, writer);
        EXPECT_EQ(0, none.localSerializedFileIndex);
        EXPECT_EQ(0, none.localIdentifierInFile);
    }
}
