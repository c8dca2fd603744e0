#include "Modules/Video/Public/Base/VideoDataProvider.h"

#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // A 1,000-byte file whose byte i is i % 251, so a read shows where it came from.
    struct VideoDataProviderTests : FileSystemTest
    {
        void SetUp() override
        {
            FileSystemTest::SetUp();
            std::string bytes(1000, '\0');
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = char(i % 251);
            m_Scratch.Write("movie.bin", bytes);
            m_Path = m_Scratch / "movie.bin";
        }
        std::string m_Path;
    };

    TEST_F(VideoDataProviderTests, TheWindowIsClampedToTheFile)
    {
        struct Case { uint64_t offset, size, served; };
        const Case cases[] = {
            { 100, 0, 900 },      // no size: to the end
            { 100, 5000, 900 },   // past the end: to the end
            { 100, 50, 50 },
            { 100, 900, 900 },    // exactly to the end
            { 0, 0, 1000 },
            { 5000, 10, 0 },      // an offset past the end serves nothing
        };
        for (const Case& c : cases)
        {
            VideoDataFileProvider provider;
            ASSERT_TRUE(provider.Init(m_Path.c_str(), c.offset, c.size));
            EXPECT_EQ(provider.GetSize(), c.served) << c.offset << " " << c.size;
            EXPECT_EQ(provider.GetPosition(), 0u);
        }
        VideoDataFileProvider missing;
        EXPECT_FALSE(missing.Init((m_Scratch / "none.bin").c_str(), 0, 0));
        EXPECT_EQ(missing.GetSize(), 0u);
        uint8_t byte = 0;
        EXPECT_EQ(missing.Read(1, &byte), 0u);
        EXPECT_FALSE(missing.Seek(0));
    }

    TEST_F(VideoDataProviderTests, ReadsStayInsideTheWindowAndMoveThePosition)
    {
        VideoDataFileProvider provider;
        ASSERT_TRUE(provider.Init(m_Path.c_str(), 100, 50));
        uint8_t buffer[64] = {};
        // At the end nothing; 10 bytes from 4 before the end give 4.
        EXPECT_EQ(provider.ReadAt(50, 10, buffer), 0u);
        EXPECT_EQ(provider.ReadAt(46, 10, buffer), 4u);
        EXPECT_EQ(buffer[0], uint8_t((100 + 46) % 251));
        EXPECT_EQ(provider.GetPosition(), 50u);

        ASSERT_TRUE(provider.Seek(10));
        EXPECT_EQ(provider.GetPosition(), 10u);
        EXPECT_EQ(provider.Read(5, buffer), 5u);
        EXPECT_EQ(buffer[0], uint8_t(110 % 251));
        EXPECT_EQ(provider.GetPosition(), 15u);
        // A read asking for more than is left gets the rest of the window.
        EXPECT_EQ(provider.Read(64, buffer), 35u);
        EXPECT_EQ(provider.Read(64, buffer), 0u);
        // Seeks past the end stop at it.
        ASSERT_TRUE(provider.Seek(1000));
        EXPECT_EQ(provider.GetPosition(), 50u);

        // Init again: the new window, from its start.
        ASSERT_TRUE(provider.Init(m_Path.c_str(), 990, 0));
        EXPECT_EQ(provider.GetSize(), 10u);
        EXPECT_EQ(provider.Read(64, buffer), 10u);
        EXPECT_EQ(buffer[9], uint8_t(999 % 251));
    }

    TEST_F(VideoDataProviderTests, LocationsBecomeLocalPaths)
    {
        EXPECT_EQ(std::string(URLToLocalPath("FILE:///tmp/a").c_str()), std::string(PathToAbsolutePath("/tmp/a").c_str()));
        EXPECT_EQ(std::string(URLToLocalPath("file:///tmp/a").c_str()), "/tmp/a");
        EXPECT_EQ(std::string(URLToLocalPath("https://example.invalid/clip.mp4").c_str()), "https://example.invalid/clip.mp4");
        EXPECT_EQ(std::string(URLToLocalPath("trelmvideo://clip").c_str()), "trelmvideo://clip");
        // No scheme: a relative path made absolute from the file system's current folder.
        const core::string previous = GetCurrentDirectory();
        SetCurrentDirectory(m_Scratch.Path().c_str());
        EXPECT_EQ(std::string(URLToLocalPath("movies/clip.mp4").c_str()), m_Scratch / "movies/clip.mp4");
        SetCurrentDirectory(previous.c_str());
        // "file:" without its slashes is no file URL, and "1x://" no scheme.
        EXPECT_EQ(std::string(URLToLocalPath("1x://a").c_str()), std::string(PathToAbsolutePath("1x://a").c_str()));
    }
}
