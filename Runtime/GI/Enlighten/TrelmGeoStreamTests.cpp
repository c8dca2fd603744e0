/*
 * Checks the stream against real scratch files, then the texture adapter and the reference helpers
 * against small stubs. The stream tests tell the paged path from the direct one by what shows
 * outside: the end flag after a read, and the file's size after a write. The stubs count their
 * releases and free nothing, so they can live on the stack.
 */
#include "Runtime/GI/Enlighten/TrelmGeoStream.h"

#include "Runtime/GI/Enlighten/TrelmGPUTexture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace
{
    class TrelmGeoStreamTests : public FileSystemTest
    {
    protected:
        // The step of 7 is odd, so 256 bytes in a row all differ and a read that is off by a few
        // bytes shows up.
        std::string Bytes(size_t count)
        {
            std::string bytes(count, '\0');
            for (size_t i = 0; i < count; ++i)
                bytes[i] = char(i * 7 + 1);
            return bytes;
        }
        // Returns void because the fatal assertion needs it; a failure leaves this helper, not the
        // calling test.
        void Open(FileAccessor& file, const std::string& name, FileOpenMode mode) { ASSERT_TRUE(file.Open((m_Scratch / name).c_str(), mode)); }
    };
}

TEST_F(TrelmGeoStreamTests, ReadsInsideAPageComeFromItAndOthersGoToTheFile)
{
    const std::string contents = Bytes(10000);
    m_Scratch.Write("data", contents);
    FileAccessor file;
    Open(file, "data", kFileOpenRead);
    TrelmGeoStream stream(file);
    EXPECT_EQ(10000u, stream.GetLength());

    // Fills the page with bytes 0 to 4095, and a paged read leaves the end flag alone.
    char four[4];
    ASSERT_EQ(1u, stream.Read(four, 4, 1));
    EXPECT_EQ(0, memcmp(contents.data(), four, 4));
    EXPECT_FALSE(stream.IsEof());

    // 4 bytes at 4094 straddle two pages: read from the file, which sets the end flag.
    stream.Seek(4094);
    ASSERT_EQ(2u, stream.Read(four, 2, 2));
    EXPECT_EQ(0, memcmp(contents.data() + 4094, four, 4));
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(4098u, stream.Tell());

    // A seek beyond the page refills it at the new position.
    stream.Seek(9000);
    // Position 9000 lies in the page from 8192, of which the file has 1,808 bytes, enough for
    // these eight.
    char eight[8];
    ASSERT_EQ(8u, stream.Read(eight, 1, 8));
    EXPECT_EQ(0, memcmp(contents.data() + 9000, eight, 8));
    EXPECT_TRUE(stream.IsOk());

    // Empty requests return 0 before the file or the flags are touched.
    EXPECT_EQ(0u, stream.Read(eight, 0, 8));
    EXPECT_EQ(0u, stream.Read(eight, 8, 0));
}

TEST_F(TrelmGeoStreamTests, AShortFileFailsTheReadAndClearsTheGoodFlag)
{
    m_Scratch.Write("short", Bytes(10));
    FileAccessor file;
    Open(file, "short", kFileOpenRead);
    TrelmGeoStream stream(file);
    char sixteen[16];
    // The file holds 10 of the 16 bytes; a partial item counts as none.
    EXPECT_EQ(0u, stream.Read(sixteen, 16, 1));
    EXPECT_FALSE(stream.IsOk());

    // A large request is no allocation of the stream's: it fails on the file.
    TrelmGeoStream again(file);
    std::string big(70000, '\0');
    EXPECT_EQ(0u, again.Read(big.data(), 1, big.size()));
    EXPECT_FALSE(again.IsOk());
    // With a 64-bit size_t the product wraps to 2^64 - 4, which divided by the size gives 1, not
    // 4, so no byte is copied.
    EXPECT_EQ(0u, again.Read(big.data(), SIZE_MAX / 2, 4));   // size × count overflows
}

TEST_F(TrelmGeoStreamTests, WritesGatherInThePageUntilOneFallsOutsideIt)
{
    FileAccessor file;
    Open(file, "out", kFileOpenReadWrite);
    // The first two blocks together take 200 bytes, well inside one page.
    const std::string a = Bytes(100), b = Bytes(100), c(16, 'c');
    {
        TrelmGeoStream stream(file);
        ASSERT_EQ(100u, stream.Write(a.data(), 1, 100));
        ASSERT_EQ(1u, stream.Write(b.data(), 100, 1));
        EXPECT_EQ(0u, file.GetSize());   // both still in the page
        EXPECT_EQ(200u, stream.GetLength());
        // Seeking alone writes nothing; the next write finds itself outside the window and
        // flushes.
        stream.Seek(8000);
        ASSERT_EQ(16u, stream.Write(c.data(), 1, 16));
        EXPECT_EQ(200u, file.GetSize());   // the pending 200 went first
        // A write larger than a page goes straight to the file.
        const std::string large = Bytes(5000);
        // The write starts at 8016, after the 16 gathered bytes. Those go out first, then the
        // 5,000 directly, ending at 13016.
        ASSERT_EQ(5000u, stream.Write(large.data(), 1, 5000));
        EXPECT_EQ(8016u + 5000u, file.GetSize());
    }
    // The stream's destructor had nothing left to write, so the size stays the same.
    EXPECT_EQ(13016u, file.GetSize());
    file.Close();
    const std::string written = m_Scratch.Read("out");
    EXPECT_EQ(a + b, written.substr(0, 200));
    EXPECT_EQ(c, written.substr(8000, 16));
}

namespace
{
    // The count is held by reference outside the stub, so the test can read it after the texture
    // is gone.
    struct Updater : Enlighten::IGpuTextureUpdater
    {
        explicit Updater(int& released) : m_Released(released) {}
        void Release() override { ++m_Released; }
        void* GetDataPointer() override { return nullptr; }
        int32_t GetRowPitch() override { return 0; }
        int32_t GetSliceIndex() override { return 0; }
        bool IsCpuWritable() override { return true; }
        void BeginUpdate() override {}
        void EndUpdate() override {}
        void Flush() override {}
        void Invalidate() override {}
        bool IsFormat(int32_t) override { return true; }
        int& m_Released;
    };

    // Starts at one, standing for the creator's own reference.
    struct Counted
    {
        std::atomic<int32_t> m_ReferenceCount {1};
        int releases = 0;
        void Release() { ++releases; }
    };
}

TEST(TrelmGPUTextureTests, TheAdapterOwnsItsUpdaterAndCountedObjectsGoAtTheLastReference)
{
    EXPECT_EQ(nullptr, TrelmGPUTexture::Create(nullptr));
    int released = 0;
    Updater updater(released);
    TrelmGPUTexture* texture = TrelmGPUTexture::Create(&updater);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(&updater, texture->GetTextureUpdater());
    texture->Release();
    EXPECT_EQ(1, released);

    // The count goes 1, 2, 1, 0, and Release runs on the last step alone.
    Counted counted;
    KitAddReference(&counted);
    KitDropReference(&counted);
    EXPECT_EQ(0, counted.releases);
    KitDropReference(&counted);
    EXPECT_EQ(1, counted.releases);
}
