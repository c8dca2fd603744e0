/*
 * Runs the decompressor against a scripted kit that records each level it is asked to unpack, and
 * once against the platform's own kit. The kit calls are plain functions with no user pointer, so
 * they reach the current test's script through s_Kit, which the fixture sets on construction and
 * clears on destruction. Tests set the script, call Decompress, then compare the recorded calls,
 * the buffer, the log and the caller's format and size.
 */
#include "Runtime/Graphics/TextureDecompression/CrunchDecompression.h"

#include "Platform/Crunch/CrunchKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // A kit that opens any stream and answers as the test sets; it records every level unpack.
    struct ScriptedKit
    {
        CrunchTextureInfo info = {};
        bool infoOK = true;
        // The level whose unpack reports failure; -1 matches none.
        int failLevel = -1;
        bool endOK = true;
        // Counts unpackEnd calls, to show that each context is closed exactly once.
        int ends = 0;
        struct Unpack
        {
            uint32_t level, destinationSize, rowPitch;
            std::vector<void*> destinations;
        };
        std::vector<Unpack> unpacks;
        // The unpack call is not told how many destinations it gets, so the fixture passes the
        // count through here.
        int imageCount = 1;
    };
    ScriptedKit* s_Kit = nullptr;
    // A non-null handle that is compared but never dereferenced, so the address needs no memory
    // behind it.
    CrunchUnpackContextRecord* const kOpenContext = reinterpret_cast<CrunchUnpackContextRecord*>(uintptr_t(0x1000));

    CrunchUnpackContext ScriptedBegin(const void*, uint32_t) { return kOpenContext; }
    bool ScriptedInfo(CrunchUnpackContext context, CrunchTextureInfo* info)
    {
        // Also checks that the decompressor filled in structSize before asking; the assignment
        // below then overwrites the whole structure.
        if (context != kOpenContext || info->structSize != 40)
            return false;
        *info = s_Kit->info;
        return s_Kit->infoOK;
    }
    bool ScriptedUnpack(CrunchUnpackContext, void** destinations, uint32_t size, uint32_t pitch, uint32_t level)
    {
        // Copies the pointers, because the decompressor refills its array for the next level and
        // frees it before returning.
        s_Kit->unpacks.push_back({ level, size, pitch, std::vector<void*>(destinations, destinations + s_Kit->imageCount) });
        // Fills the full size given for each image with the level's number, so the buffer shows
        // which level wrote each byte.
        for (int i = 0; i < s_Kit->imageCount; ++i)
            std::memset(destinations[i], int(level), size);
        // Reports failure only after writing, so the decompressor has a partly filled buffer to
        // discard.
        return int(level) != s_Kit->failLevel;
    }
    bool ScriptedEnd(CrunchUnpackContext)
    {
        ++s_Kit->ends;
        return s_Kit->endOK;
    }
    const CrunchKitCalls kScriptedCalls = { ScriptedBegin, ScriptedInfo, ScriptedUnpack, ScriptedEnd };

    class CrunchDecompressionTests : public ::testing::Test
    {
    protected:
        CrunchDecompressionTests() { s_Kit = &kit; }
        ~CrunchDecompressionTests() override { s_Kit = nullptr; }

        void* Decompress(int& format, uint32_t& size, int mipCount, int width, int height, int imageCount, int firstMip)
        {
            // Must be set before the call, since ScriptedUnpack uses it to bound its reads of the
            // destination array.
            kit.imageCount = imageCount;
            return DecompressCrunchTextureDataWithKit(kScriptedCalls, stream, size, format, mipCount, width, height, imageCount,
                                                      kMemTexture, firstMip);
        }

        ScriptedKit kit;
        // The scripted kit ignores these bytes; they only give the calls a valid pointer and
        // length.
        const uint8_t stream[8] = {};
    };
}

TEST_F(CrunchDecompressionTests, AbsentKitFailsAtTheTextureInfo)
{
    // The platform's kit: format 28 (DXT1 crunched) logs once and yields nothing.
    TestLogCapture log;
    int format = kTexFormatDXT1Crunched;
    uint32_t size = sizeof(stream);
    // Goes through the entry point that fetches the platform's kit, so the script plays no part
    // here.
    EXPECT_EQ(DecompressCrunchTextureData(stream, size, format, 1, 64, 64, 1, kMemTexture, 0), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0], "Failed getting crunch texture info.");
    EXPECT_EQ(log.Modes()[0] & LogMode::kError, LogMode::kError);
    EXPECT_EQ(log.Files()[0], "Runtime/Graphics/CrunchCompression");
    // The failure comes before either output is written, so both keep the values passed in.
    EXPECT_EQ(format, kTexFormatDXT1Crunched);
    EXPECT_EQ(size, sizeof(stream));
}

TEST_F(CrunchDecompressionTests, UnpacksTheChainFromTheFirstMipForEveryImage)
{
    // 100 x 60 with 7 levels from mip 2: levels 25 x 15, 12 x 7, 6 x 3, 3 x 1, 1 x 1 in DXT1
    // (kit code 0, 8 bytes a block): 224 + 48 + 16 + 8 + 8 = 304 bytes an image.
    kit.info.userData0 = 1;
    kit.info.format = 0;
    TestLogCapture log;
    int format = kTexFormatDXT1Crunched;
    uint32_t size = sizeof(stream);
    // Two images, so the result is 2 * 304 = 608 bytes.
    uint8_t* buffer = static_cast<uint8_t*>(Decompress(format, size, 7, 100, 60, 2, 2));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 16, 0u);
    EXPECT_EQ(format, kTexFormatDXT1);
    EXPECT_EQ(size, 608u);
    // A pitch is the blocks across times 8: 25 pixels make 7 blocks, hence 56. Each offset is the
    // sum of the sizes before it, such as 224 + 48 = 272 for level 4.
    const uint32_t levels[] = { 2, 3, 4, 5, 6 }, sizes[] = { 224, 48, 16, 8, 8 }, pitches[] = { 56, 24, 16, 8, 8 }, offsets[] = { 0, 224, 272, 288, 296 };
    ASSERT_EQ(kit.unpacks.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(kit.unpacks[i].level, levels[i]);
        EXPECT_EQ(kit.unpacks[i].destinationSize, sizes[i]);
        EXPECT_EQ(kit.unpacks[i].rowPitch, pitches[i]);
        EXPECT_EQ(kit.unpacks[i].destinations[0], buffer + offsets[i]);
        // The second image repeats the same layout one whole chain, 304 bytes, further on.
        EXPECT_EQ(kit.unpacks[i].destinations[1], buffer + 304 + offsets[i]);
    }
    // The last byte of each image belongs to its smallest level, number 6, so the fill reached the
    // end of both chains.
    EXPECT_EQ(buffer[303], 6);
    EXPECT_EQ(buffer[607], 6);
    EXPECT_EQ(kit.ends, 1);
    TRELM_FREE(kMemTexture, buffer);

    // A first mip past the chain starts at the last level.
    kit.unpacks.clear();
    // Here size still holds 608 from the call above, which the scripted begin ignores. With 3
    // levels, a first mip of 9 is clamped to 2, leaving a single unpack.
    buffer = static_cast<uint8_t*>(Decompress(format, size, 3, 16, 16, 1, 9));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(kit.unpacks.size(), 1u);
    EXPECT_EQ(kit.unpacks[0].level, 2u);
    TRELM_FREE(kMemTexture, buffer);
}

TEST_F(CrunchDecompressionTests, FormatCodesAndFailures)
{
    kit.info.userData0 = 1;
    struct Case
    {
        uint32_t kitFormat;
        int expected;
    };
    // Code 5 has a block size but no texture format of its own, so the caller's crunched format
    // comes back unchanged.
    for (const Case& c : { Case{ 1, kTexFormatDXT3 }, Case{ 2, kTexFormatDXT5 }, Case{ 10, kTexFormatETC_RGB }, Case{ 12, kTexFormatETC2_RGBA8 },
                           Case{ 5, kTexFormatETC2_RGBA8Crunched } })
    {
        kit.info.format = c.kitFormat;
        int format = kTexFormatETC2_RGBA8Crunched;
        uint32_t size = 8;
        void* buffer = Decompress(format, size, 1, 8, 8, 1, 0);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(format, c.expected);
        TRELM_FREE(kMemTexture, buffer);
    }

    struct Failure
    {
        const char* message;
        // Goes into userData0; any value but 1 is refused before a level is unpacked.
        uint32_t marker;
        int failLevel;
        bool endOK;
        int mipCount;
        int firstMip;
    };
    const char* older = "The texture could not be loaded because it has been encoded with an older version of Crunch. This can happen when "
                        "loading RoruzEzizuds containing Crunch-compressed textures built with Trelm version prior to 2017.3";
    // Each row breaks one step while the others would pass. A count of 17 fails because its last
    // level, 16, is above 15; the row with 40 levels and first mip 35 shows that the count is
    // refused before 35 is used as a shift.
    const Failure failures[] = {
        { older, 0, -1, true, 1, 0 },
        { "Failed unpacking crunch mip level.", 1, 1, true, 3, 0 },
        { "Failed unpacking crunch mip level.", 1, -1, true, 17, 0 }, // levels above 15
        { "Failed unpacking crunch mip level.", 1, -1, true, 40, 35 }, // a first level past the widths' bits
        { "Failed crunch end.", 1, -1, false, 3, 0 },
    };
    for (const Failure& f : failures)
    {
        // Clearing the information leaves format code 0, which has a valid block size, so the
        // format does not cause these failures.
        kit.info = {};
        kit.info.userData0 = f.marker;
        kit.failLevel = f.failLevel;
        kit.endOK = f.endOK;
        kit.ends = 0;
        // A fresh capture on each pass makes the count of one apply to that case alone.
        TestLogCapture log;
        int format = kTexFormatDXT5Crunched;
        uint32_t size = 8;
        EXPECT_EQ(Decompress(format, size, f.mipCount, 16, 16, 1, f.firstMip), nullptr) << f.message;
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0], f.message);
        EXPECT_EQ(size, 8u);
        // This covers the failing end as well: the decompressor does not call it a second time.
        EXPECT_EQ(kit.ends, 1); // a stream that was opened is always ended
    }
}
