/*
 * Checks that the kit's objects survive a trip through a memory stream and that damaged input is
 * refused without a large allocation. The tests write an object to a Geo::MemoryStream, copy its
 * bytes out, in several cases patch them at fixed offsets, and read them through a second stream.
 * Those offsets follow the written layout, so a change to a fixed part or to the chunk order has
 * to be carried into them. The refusal tests create a RecordingAllocator just before reading, then
 * look at its largest request and, where it matters, its reports.
 */
#include "Platform/Enlighten/BlockObjects.h"

#include "Platform/Enlighten/EnlightenTestSupport.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Platform/Enlighten/KitData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Enlighten
{
namespace
{
    std::vector<uint8_t> Bytes(const Geo::MemoryStream& stream) { return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize()); }

    // A system core with all four blocks filled, blocks i holding i + 1 bytes of value 0x10 + i.
    std::vector<uint8_t> SystemCoreFile()
    {
        RadSystemCore core = {};
        core.m_SystemId = Geo::GeoGuid::Make(1, 2);
        core.m_OutputWidth = 4;
        core.m_OutputHeight = 2;
        // The loop walks the four DataBlock members as an array, so it relies on their declaration
        // order: 0 is m_TexelWeights, 1 m_Unused8, 2 m_AlbedoTexels, 3 m_Unused1. Block 2
        // therefore holds three bytes of 0x12 with flags 102, which the tests below look for.
        DataBlock* blocks = &core.m_TexelWeights;
        for (int i = 0; i < 4; ++i)
        {
            std::vector<uint8_t> data(size_t(i) + 1, uint8_t(0x10 + i));
            SetBlockData(blocks[i], data.data(), int32_t(data.size()));
            blocks[i].m_Id = int16_t(i);
            blocks[i].m_Flags = int16_t(100 + i);
        }
        Geo::MemoryStream out;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(WriteRadSystemCore(out, core));
        // The core itself lives on the stack, so only its blocks are freed; FreeRadSystemCore
        // would try to free the object too.
        for (int i = 0; i < 4; ++i)
            FreeBlock(blocks[i]);
        return Bytes(out);
    }
}

TEST(BlockObjectsTests, SystemCoreKeepsTheFirstBlockAndTheMask4BlockAndSkipsTheOthersByPosition)
{
    const std::vector<uint8_t> file = SystemCoreFile();
    Geo::MemoryStream in(file.data(), file.size());
    RadSystemCore* core = ReadRadSystemCore(in, kRadSystemCoreLoadMask);
    ASSERT_NE(nullptr, core);
    EXPECT_EQ(Geo::GeoGuid::Make(1, 2), core->m_SystemId);
    EXPECT_EQ(4, core->m_OutputWidth);
    // The texel weights have no mask bit, so they are kept although the mask is 4.
    ASSERT_EQ(1, core->m_TexelWeights.m_Length);
    EXPECT_EQ(0x10, *static_cast<uint8_t*>(core->m_TexelWeights.m_DataStart));
    EXPECT_EQ(nullptr, core->m_Unused8.m_DataStart);
    ASSERT_EQ(3, core->m_AlbedoTexels.m_Length);
    EXPECT_EQ(0x12, static_cast<uint8_t*>(core->m_AlbedoTexels.m_DataStart)[2]);
    EXPECT_EQ(102, core->m_AlbedoTexels.m_Flags);
    EXPECT_EQ(nullptr, core->m_Unused1.m_DataStart);
    // The last block is masked out, yet the reader must still step over its bytes, or an object
    // that follows in the same stream would be read from the wrong place.
    EXPECT_EQ(file.size(), in.Tell());
    FreeRadSystemCore(core);

    Geo::MemoryStream again(file.data(), file.size());
    // kLoadAll is -1, which has every bit set, so the blocks of mask 8 and mask 1 are now kept,
    // with their lengths of 2 and 4.
    core = ReadRadSystemCore(again, kLoadAll);
    ASSERT_NE(nullptr, core);
    EXPECT_EQ(2, core->m_Unused8.m_Length);
    EXPECT_EQ(4, core->m_Unused1.m_Length);
    FreeRadSystemCore(core);
}

TEST(BlockObjectsTests, EveryKindReadsBackWhatWasWritten)
{
    const InputPoint point = {{1, 2, 3}, {0, 1, 0}, 0.5f, 7};
    InputWorkspace workspace = {};
    workspace.m_SystemId = Geo::GeoGuid::Make(3, 4);
    SetBlockData(workspace.m_Points, &point, sizeof(point));
    const DebugPoint debug = {{4, 5, 6}, {1, 0, 0}};
    // m_DebugPoints stays empty on purpose: an empty block ahead of a filled one must read back as
    // null without shifting the data after it.
    SetBlockData(workspace.m_LitDebugPoints, &debug, sizeof(debug));

    RadProbeSetCore probes = {};
    probes.m_ProbeSetId = Geo::GeoGuid::Make(5, 6);
    probes.m_ProbeCount = 9;
    const uint32_t entries[4] = {1, 2, 3, 4};
    SetBlockData(probes.m_Entries, entries, sizeof(entries));

    ClusterAlbedoWorkspaceMaterialData materials = {};
    materials.m_SystemId = Geo::GeoGuid::Make(7, 8);
    const uint32_t ids[2] = {0, 0};
    SetBlockData(materials.m_PointMaterials, ids, sizeof(ids));

    // All four objects go into one stream back to back, so each reader has to stop exactly where
    // the next object begins. They must be read in the order they were written.
    Geo::MemoryStream out;
    ASSERT_TRUE(WriteInputWorkspace(out, workspace));
    ASSERT_TRUE(WriteRadProbeSetCore(out, probes));
    ASSERT_TRUE(WriteClusterAlbedoWorkspaceMaterialData(out, materials));
    const std::vector<uint8_t> visibility = EnlightenTest::VisibilityBytes({{{0, 0.25f}}});
    ASSERT_TRUE(WriteVisibilityData(out, visibility.data()));

    const std::vector<uint8_t> file = Bytes(out);
    Geo::MemoryStream in(file.data(), file.size());
    InputWorkspace* readWorkspace = ReadInputWorkspace(in, kLoadAll);
    RadProbeSetCore* readProbes = ReadRadProbeSetCore(in, kLoadAll);
    ClusterAlbedoWorkspaceMaterialData* readMaterials = ReadClusterAlbedoWorkspaceMaterialData(in);
    void* readVisibility = ReadVisibilityData(in);
    // Stops here if any reader answered null, since the checks below dereference all four results.
    ASSERT_TRUE(readWorkspace && readProbes && readMaterials && readVisibility);
    EXPECT_EQ(0, memcmp(&point, readWorkspace->m_Points.m_DataStart, sizeof(point)));
    EXPECT_EQ(0, memcmp(&debug, readWorkspace->m_LitDebugPoints.m_DataStart, sizeof(debug)));
    EXPECT_EQ(nullptr, readWorkspace->m_DebugPoints.m_DataStart);
    EXPECT_EQ(9, readProbes->m_ProbeCount);
    EXPECT_EQ(0, memcmp(entries, readProbes->m_Entries.m_DataStart, sizeof(entries)));
    // The object itself must be 16-byte aligned, not just the data of its blocks.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(readProbes) % 16);
    EXPECT_EQ(Geo::GeoGuid::Make(7, 8), readMaterials->m_SystemId);
    EXPECT_EQ(0, memcmp(visibility.data(), readVisibility, visibility.size()));
    EXPECT_TRUE(in.IsOk());
    EXPECT_EQ(file.size(), in.Tell());

    FreeInputWorkspace(readWorkspace);
    FreeRadProbeSetCore(readProbes);
    FreeClusterAlbedoWorkspaceMaterialData(readMaterials);
    FreeVisibilityData(readVisibility);
    FreeBlock(workspace.m_Points);
    FreeBlock(workspace.m_LitDebugPoints);
    FreeBlock(probes.m_Entries);
    FreeBlock(materials.m_PointMaterials);
}

TEST(BlockObjectsTests, BadHeadersTruncationAndOversizedLengthsFailWithTheirReports)
{
    const std::vector<uint8_t> good = SystemCoreFile();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* report;   // null: no report at all
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = good;
        // The magic is the first field, so changing one bit of byte 0 is enough to spoil it.
        b[0] ^= 1;
        cases.push_back({"wrong magic", b, "ReadRadSystemCore failed : invalid data format\n"});
    }
    {
        std::vector<uint8_t> b = good;
        // Byte 4 is the low byte of the version that follows the magic: 37 becomes 36.
        b[4] = 36;
        cases.push_back({"another version", b, nullptr});
    }
    // The last block has 4 data bytes, of which 2 are left. The load mask skips that block, so
    // this also shows that a skipped block is checked against the end of the stream.
    cases.push_back({"truncated in a block", std::vector<uint8_t>(good.begin(), good.end() - 2), "ReadRadSystemCore failed : corrupt data\n"});
    cases.push_back({"empty", {}, "ReadRadSystemCore failed : invalid data format\n"});
    {
        // The first block's length claims 2 GB: refused before anything that large is asked for.
        std::vector<uint8_t> b = good;
        const int32_t huge = 0x7FFFFFF0;
        // The length sits at byte 60: 8 bytes of magic and version, 48 of fixed part (16 + 8 + 3 *
        // 4 + 12), then 4 for the block's id and flags.
        memcpy(b.data() + 8 + 48 + 4, &huge, 4);
        cases.push_back({"length beyond the file", b, "ReadRadSystemCore failed : corrupt data\n"});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that the reports and the largest request belong to this
        // case alone.
        EnlightenTest::RecordingAllocator allocator;
        Geo::MemoryStream in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(nullptr, ReadRadSystemCore(in, kRadSystemCoreLoadMask));
        // A small bound shows that the stored length was refused before it was used as an
        // allocation size.
        EXPECT_LE(allocator.largest.load(), size_t(4096));
        if (c.report)
        {
            ASSERT_EQ(1u, allocator.reports.size());
            EXPECT_EQ(c.report, allocator.reports[0]);
        }
        else
        {
            EXPECT_TRUE(allocator.reports.empty());
        }
    }
}

TEST(BlockObjectsTests, VisibilityDataLengthMustFitTheFileAndItsHeader)
{
    const std::vector<uint8_t> visibility = EnlightenTest::VisibilityBytes({{{1, 0.5f}}, {{0, 0.5f}}});
    Geo::MemoryStream out;
    ASSERT_TRUE(WriteVisibilityData(out, visibility.data()));
    std::vector<uint8_t> file(out.GetData(), out.GetData() + out.GetSize());

    // length replaces the stored int32 at the front, and keep is how many bytes of the file
    // remain. In the last case both shrink by 4, so the length still fits the stream and only the
    // size implied by the VisibilityHeader can give it away.
    struct Case { const char* name; int32_t length; size_t keep; bool reads; };
    const Case cases[] = {
        {"as written", int32_t(visibility.size()), file.size(), true},
        {"truncated", int32_t(visibility.size()), file.size() - 1, false},
        {"beyond the file", 0x40000000, file.size(), false},
        {"negative", -16, file.size(), false},
        {"shorter than its header says", int32_t(visibility.size()) - 4, file.size() - 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(file.begin(), file.begin() + ptrdiff_t(c.keep));
        memcpy(bytes.data(), &c.length, 4);
        EnlightenTest::RecordingAllocator allocator;
        Geo::MemoryStream in(bytes.data(), bytes.size());
        void* data = ReadVisibilityData(in);
        EXPECT_EQ(c.reads, data != nullptr);
        // Even the claim of 0x40000000 bytes must not lead to a request larger than the input.
        EXPECT_LE(allocator.largest.load(), bytes.size());
        // Also reached with null in the refused cases, where it does nothing.
        FreeVisibilityData(data);
    }
}

TEST(BlockObjectsTests, RGBXTextureReadsItsFormSkippingUnknownChunks)
{
    Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
    ASSERT_TRUE(texture->SetSize(3, 2));
    for (int i = 0; i < 6; ++i)
        texture->GetTexels()[i] = 0x01020300u + uint32_t(i);
    Geo::MemoryStream out;
    ASSERT_TRUE(texture->Write(out));
    texture->Release();
    std::vector<uint8_t> file(out.GetData(), out.GetData() + out.GetSize());

    // An odd-sized chunk "XTRA" (3 bytes and its pad) inserted before "BODY".
    const uint8_t extra[] = {'X', 'T', 'R', 'A', 4, 0, 0, 0, 9, 9, 9, 0};
    // "BODY" starts at byte 24, after the 12-byte form head and the 12 bytes that follow it.
    const size_t bodyAt = 12 + 12;
    file.insert(file.begin() + ptrdiff_t(bodyAt), extra, extra + sizeof(extra));
    uint32_t formLength;
    memcpy(&formLength, file.data() + 4, 4);
    // The form length at byte 4 covers the chunks, so it grows by the 12 inserted bytes; otherwise
    // the end of the body would lie outside the stated form.
    formLength += sizeof(extra);
    memcpy(file.data() + 4, &formLength, 4);

    EnlightenTest::RecordingAllocator allocator;
    Geo::MemoryStream in(file.data(), file.size());
    Geo::GeoRGBXTexture* read = Geo::GeoRGBXTexture::Create();
    ASSERT_TRUE(read->Read(in));
    EXPECT_EQ(3, read->GetWidth());
    EXPECT_EQ(2, read->GetHeight());
    // The sixth texel was written as 0x01020300 + 5; finding it intact shows that the body was
    // read from the right place after the skipped chunk.
    EXPECT_EQ(0x01020305u, read->GetTexels()[5]);
    ASSERT_EQ(1u, allocator.reports.size());
    EXPECT_EQ("Unknown block : XTRA\n", allocator.reports[0]);
    read->Release();
}

TEST(BlockObjectsTests, RGBXTextureRefusesOtherFormsAndSizesItsFileCannotHold)
{
    Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
    ASSERT_TRUE(texture->SetSize(2, 2));
    Geo::MemoryStream out;
    ASSERT_TRUE(texture->Write(out));
    texture->Release();
    const std::vector<uint8_t> file(out.GetData(), out.GetData() + out.GetSize());
    // Byte 32 holds the width, after the 8-byte head of the body chunk at byte 24, and the height
    // follows at byte 36.
    const size_t widthAt = 12 + 12 + 8;

    // Here a null report means that the reports are not looked at, unlike the earlier table where
    // it means there must be none.
    struct Case { const char* name; size_t at; int32_t value; const char* report; };
    const Case cases[] = {
        {"another form type", 8, 0x58455453, "Stream is not a GeoRGBXTexture object"},
        {"width x height overflowing 32 bits", widthAt, 0x10000, nullptr},
        {"negative height", widthAt + 4, -2, nullptr},
        {"body longer than the form", 12 + 12 + 4, 0x7FFFFFFF, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = file;
        memcpy(bytes.data() + c.at, &c.value, 4);
        // The overflow case needs both sides patched: 0x10000 * 0x10000 is 2^32, which wraps to 0
        // in 32 bits and would pass for a tiny texture. The height case starts 4 bytes further on,
        // so it is not doubled.
        if (c.at == widthAt)
            memcpy(bytes.data() + c.at + 4, &c.value, 4);
        EnlightenTest::RecordingAllocator allocator;
        Geo::MemoryStream in(bytes.data(), bytes.size());
        Geo::GeoRGBXTexture* read = Geo::GeoRGBXTexture::Create();
        EXPECT_FALSE(read->Read(in));
        EXPECT_EQ(nullptr, read->GetTexels());
        EXPECT_LE(allocator.largest.load(), size_t(4096));
        if (c.report)
        {
            ASSERT_EQ(1u, allocator.reports.size());
            EXPECT_EQ(c.report, allocator.reports[0]);
        }
        read->Release();
    }
}
}
