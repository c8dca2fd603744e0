#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

class FileCacherReadTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        CreateAsyncReadManager();
        m_Bytes.resize(1000);
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = char(i * 13 + 1);
        m_Scratch.Write("data", m_Bytes);
        m_Path = m_Scratch / "data";
    }

    void TearDown() override
    {
        DestroyAsyncReadManager();
        FileSystemTest::TearDown();
    }

    std::string m_Bytes;
    std::string m_Path;
};

TEST_F(FileCacherReadTests, ReadsTheFileWithAndWithoutReadAhead)
{
    for (bool readAhead : { false, true })
    {
        SCOPED_TRACE(readAhead ? "read-ahead" : "no read-ahead");
        FileCacherRead source(kMemFile, m_Path.c_str(), 12, readAhead);
        EXPECT_EQ(source.GetLength(), 1000u);
        EXPECT_EQ(source.GetSourceName(), core::string(m_Path.c_str()));
        CachedReader reader;
        reader.InitRead(source, 0, 1000);
        std::string out(1000, 0);
        // Small reads through the buffers, then whole blocks straight from the file, then a tail.
        for (size_t i = 0; i < 100; i += 5)
            reader.Read(&out[i], 5);
        reader.Read(&out[100], 850);
        reader.Read(&out[950], 50);
        EXPECT_EQ(out, m_Bytes);
        EXPECT_EQ(reader.End(), 1000u);
        EXPECT_FALSE(reader.HasFailed());

        // Backwards again and across a boundary.
        reader.InitRead(source, 0, 1000);
        reader.SetPosition(10);
        char pair[4];
        reader.Read(pair, 4);
        EXPECT_EQ(std::string(pair, 4), m_Bytes.substr(10, 4));
        reader.End();
    }
}

TEST_F(FileCacherReadTests, ABlockAtTheEndIsEmptyAndLeavesTheBuffers)
{
    FileCacherRead source(kMemFile, m_Path.c_str(), 12, false);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    source.LockBlock(0, begin, end);
    ASSERT_EQ(end - begin, 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(begin), 12), m_Bytes.substr(0, 12));
    source.UnlockBlock(0);
    source.LockBlock(83, begin, end);
    EXPECT_EQ(end - begin, 4);
    source.UnlockBlock(83);
    source.LockBlock(84, begin, end);
    EXPECT_EQ(begin, end);
    EXPECT_FALSE(source.HasReadError());
    // Block 0 is still in a buffer: locking it again reads nothing and gives the same bytes.
    source.LockBlock(0, begin, end);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(begin), 12), m_Bytes.substr(0, 12));
    source.UnlockBlock(0);
}

// A failed block read used to leave the buffer labelled as the new block, so the bytes of the
// block read before were served as valid data. The failure now reaches the reader.
TEST_F(FileCacherReadTests, AFailedBlockReadFailsTheReaderInsteadOfServingOldBytes)
{
    for (bool readAhead : { false, true })
    {
        SCOPED_TRACE(readAhead ? "read-ahead" : "no read-ahead");
        m_Scratch.Write("data", m_Bytes);
        FileCacherRead source(kMemFile, m_Path.c_str(), 12, readAhead);
        CachedReader reader;
        reader.InitRead(source, 0, 1000);
        char first[12];
        reader.Read(first, 12);
        EXPECT_EQ(std::string(first, 12), m_Bytes.substr(0, 12));
        // The file shrinks behind the reader's back, and the cached handle is dropped.
        ASSERT_EQ(truncate(m_Path.c_str(), 6), 0);
        GetAsyncReadManager()->CloseCachedFile(m_Path.c_str());

        TestLogCapture log;
        char later[12];
        memset(later, 'x', sizeof(later));
        reader.SetPosition(500);
        reader.Read(later, 12);
        EXPECT_TRUE(source.HasReadError());
        EXPECT_TRUE(reader.HasFailed());
        EXPECT_EQ(std::string(later, 12), std::string(12, 0));
        EXPECT_GE(log.Count(), 1u);
        EXPECT_NE(reader.End(), 512u);
    }
}

// ReadRange logged a range past the end but read it anyway, and for a start past the end the
// length check wrapped around. Such a range is refused.
TEST_F(FileCacherReadTests, ARangePastTheEndIsRefused)
{
    FileCacherRead source(kMemFile, m_Path.c_str(), 12, false);
    std::vector<uint8_t> out(24, 0xAA);
    source.ReadRange(out.data(), 12, 24);
    EXPECT_EQ(std::string(out.begin(), out.end()), m_Bytes.substr(12, 24));
    EXPECT_FALSE(source.HasReadError());

    TestLogCapture log;
    source.ReadRange(out.data(), 990, 24);
    EXPECT_EQ(out, std::vector<uint8_t>(24, 0));
    source.ReadRange(out.data(), 5000, 4);
    EXPECT_TRUE(source.HasReadError());
    EXPECT_EQ(log.Count(), 2u);
}

TEST_F(FileCacherReadTests, AResourceImageHoldsTheWholeFile)
{
    ResourceImage image(m_Path.c_str());
    ASSERT_EQ(image.GetSize(), 1000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.GetData()), image.GetSize()), m_Bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 16, 0u);

    TestLogCapture log;
    ResourceImage missing((m_Scratch / "missing").c_str());
    EXPECT_EQ(missing.GetSize(), 0u);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Resource image couldn't be loaded completely");
}
