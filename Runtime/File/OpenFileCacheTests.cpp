/*
 * Checks which slot is reused and what a failed open leaves behind, with real files in a scratch
 * folder. The slots' paths and stamps show where each file landed.
 */
#include "Runtime/File/OpenFileCache.h"

#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>

class OpenFileCacheTests : public FileSystemTest
{
protected:
    std::string Make(int i)
    {
        // The content equals the name, so reading a file shows which one a slot really holds.
        const std::string name = "file" + std::to_string(i);
        m_Scratch.Write(name, name);
        return m_Scratch / name;
    }
};

TEST_F(OpenFileCacheTests, TheLeastRecentlyUsedFileMakesRoomForAnEleventh)
{
    OpenFileCache cache;
    std::string paths[11];
    for (int i = 0; i < 11; ++i)
        paths[i] = Make(i);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(cache.OpenCached(paths[i].c_str()), nullptr);
    // A hit refreshes the slot and opens nothing.
    File* first = cache.OpenCached(paths[0].c_str());
    EXPECT_EQ(first, cache.OpenCached(paths[0].c_str()));

    // The ten opens stamp slots 0 to 9 with 1 to 10, and the two hits raise slot 0 to 12. Slot 1
    // now has the smallest stamp, 2, so the eleventh file goes there.
    File* eleventh = cache.OpenCached(paths[10].c_str());
    ASSERT_NE(eleventh, nullptr);
    EXPECT_EQ(cache.SlotPath(1), core::string(paths[10].c_str()));
    EXPECT_EQ(cache.SlotPath(0), core::string(paths[0].c_str()));
    char bytes[6] = {};
    EXPECT_EQ(eleventh->ReadAt(0, bytes, 6), 6u);
    EXPECT_EQ(std::string(bytes, 6), "file10");
    for (int slot = 0; slot < OpenFileCache::kSlotCount; ++slot)
        EXPECT_NE(cache.SlotPath(slot), core::string(paths[1].c_str()));
}

TEST_F(OpenFileCacheTests, AFailedOpenLeavesItsSlotFreeForTheNextFile)
{
    OpenFileCache cache;
    ASSERT_NE(cache.OpenCached(Make(0).c_str()), nullptr);
    const std::string missing = m_Scratch / "missing";
    {
        TestLogCapture log;
        EXPECT_EQ(cache.OpenCached(missing.c_str()), nullptr);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0], "Could not open file " + missing + " for read");
    }
    // Slot 1 was the first free one, so the failed open tried it and emptied it again; the next
    // file takes it.
    EXPECT_EQ(cache.SlotStamp(1), 0u);
    EXPECT_EQ(cache.SlotPath(1), core::string(""));

    ASSERT_NE(cache.OpenCached(Make(1).c_str()), nullptr);
    EXPECT_EQ(cache.SlotPath(1), core::string((m_Scratch / "file1").c_str()));

    cache.Close((m_Scratch / "file0").c_str());
    EXPECT_EQ(cache.SlotStamp(0), 0u);
    EXPECT_EQ(cache.SlotPath(0), core::string(""));
}
