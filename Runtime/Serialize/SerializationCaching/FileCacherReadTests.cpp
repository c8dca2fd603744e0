#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <random>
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

// Readers of one source, as a read made from inside another read of the file is: the source
// picked a buffer for a block it did not hold without looking at its lock, so a second reader
// refilled the block the first still read through its pointers, and one reader's unlock
// cleared the lock of another on the same block.
TEST_F(FileCacherReadTests, ReadersOfOneSourceNeverSeeEachOthersBlocks)
{
    struct Step { const char* name; int reader; uint64_t position; uint64_t count; };
    const Step steps[] = {
        { "the outer reader in block 0", 0, 0, 4 },
        { "an inner reader far away", 1, 500, 8 },
        { "the outer reader on in block 0", 0, 4, 4 },
        { "a third reader while two blocks are locked", 2, 700, 6 },
        { "the inner reader on in its block", 1, 508, 4 },
        { "the outer reader to the end of block 0", 0, 8, 4 },
        { "the third reader on in its block", 2, 706, 6 },
        { "a second reader of block 0", 1, 0, 2 },
    };
    for (bool readAhead : { false, true })
    {
        SCOPED_TRACE(readAhead ? "read-ahead" : "no read-ahead");
        FileCacherRead source(kMemFile, m_Path.c_str(), 12, readAhead);
        CachedReader readers[3];
        for (CachedReader& reader : readers)
            reader.InitRead(source, 0, 1000);
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.name);
            CachedReader& reader = readers[step.reader];
            reader.SetPosition(step.position);
            std::string out(step.count, 0);
            reader.Read(&out[0], step.count);
            EXPECT_EQ(out, m_Bytes.substr(step.position, step.count));
        }
        // The second reader of block 0 lets it go: the outer reader's lock on it stays.
        readers[1].End();
        readers[2].SetPosition(300);
        char rest[2];
        readers[0].SetPosition(10);
        readers[0].Read(rest, 2);
        EXPECT_EQ(std::string(rest, 2), m_Bytes.substr(10, 2));
        for (CachedReader* reader : { &readers[0], &readers[2] })
        {
            reader->End();
            EXPECT_FALSE(reader->HasFailed());
        }
        EXPECT_FALSE(source.HasReadError());
    }
}

// Several readers of one source at random positions, reads, ends and new starts interleaved,
// against the file's bytes.
TEST_F(FileCacherReadTests, InterleavedReadersOfOneSourceReadTheFile)
{
    for (bool readAhead : { false, true })
    {
        SCOPED_TRACE(readAhead ? "read-ahead" : "no read-ahead");
        FileCacherRead source(kMemFile, m_Path.c_str(), 12, readAhead);
        std::mt19937 random(77);
        constexpr int kReaders = 4;
        CachedReader readers[kReaders];
        uint64_t positions[kReaders] = {};
        for (CachedReader& reader : readers)
            reader.InitRead(source, 0, 1000);
        for (int i = 0; i < 2000; ++i)
        {
            const int which = int(random() % kReaders);
            CachedReader& reader = readers[which];
            uint64_t& position = positions[which];
            switch (random() % 5)
            {
                case 0:
                    position = random() % 1000;
                    reader.SetPosition(position);
                    break;
                case 1:
                    reader.End();
                    reader.InitRead(source, 0, 1000);
                    position = 0;
                    break;
                default:
                {
                    const uint64_t count = std::min<uint64_t>(random() % 30, 1000 - position);
                    std::string out(count, 0);
                    reader.Read(out.data(), count);
                    ASSERT_EQ(out, m_Bytes.substr(position, count)) << "step " << i << ", reader " << which;
                    position += count;
                }
            }
        }
        for (CachedReader& reader : readers)
        {
            reader.End();
            EXPECT_FALSE(reader.HasFailed());
        }
    }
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
