/*
 * Writes GI files of one system and one probe set under a scratch folder and loads them back
 * through the public loaders, from a single file up to a whole scene. The helpers in GIFilesTest
 * build the bytes, so a test can damage a chosen field or delete a file before loading. The
 * results are judged by the objects returned, by the errors a TestLogCapture collected and, for
 * damaged files, by the largest allocation made while loading. Scene loads also need
 * CommitPendingData with the same scene handle before the repository finds anything.
 */
#include "Runtime/GI/HashFile.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/GI/ChartMask.h"
#include "Runtime/GI/Enlighten/EnlightenReports.h"
#include "Runtime/GI/Enlighten/GIDataRepository.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/GIFilesTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Gives each test its scratch folder and the Enlighten report handler. TearDown undoes the two
    // steps of SetUp in reverse order.
    class HashFileTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            InstallEnlightenReportHandler();
        }
        void TearDown() override
        {
            UninstallEnlightenReportHandler();
            FileSystemTest::TearDown();
        }
        // The same path as FolderText, in the string type the loaders take; the file writers take
        // std::string. The two must stay equal, or the loaders look where nothing was written.
        core::string Folder() const { return core::string((m_Scratch / "Data").c_str()); }
        std::string FolderText() const { return m_Scratch / "Data"; }
        // MakeHash sets the first two bytes; the rest count up from 0x12 to 0x1f. The first byte
        // names the subfolder, so the system's files lie under "3a" and the probe set's under
        // "5c".
        const Hash128 m_System = GIFilesTest::MakeHash(0x3a, 0x07);
        const Hash128 m_ProbeSet = GIFilesTest::MakeHash(0x5c, 0x01);
    };
}

TEST(HashFilePathTests, TheHashInLowercaseHexUnderItsFirstTwoDigitsWithTheSolverName)
{
    const Hash128 hash = GIFilesTest::MakeHash(0x3a, 0x07);
    // The solver name is part of the extension passed in; the path builder only puts it after the
    // hash and a dot.
    EXPECT_STREQ("3a/3a0712131415161718191a1b1c1d1e1f.iws.neo", BuildHashFileRelativePath(hash, "iws.neo").c_str());
    struct Case { int solver; const char* name; };
    // Both -1 and 5 answer "neo", so the name does not lead back to one solver number.
    const Case cases[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {4, "nil"}, {5, "neo"}, {6, "nil"}, {-2, "nil"}};
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, GetHashFileSolverName(c.solver)) << c.solver;
}

TEST_F(HashFileTests, ASceneLoadsItsSystemsAndProbeSetsAsPendingData)
{
    GIFilesTest::WriteSystemFiles(FolderText(), m_System);
    GIFilesTest::WriteProbeSetFiles(FolderText(), m_ProbeSet);
    // Captured from here on, so only what the load logs is counted.
    TestLogCapture log;
    GIDataRepository repository;
    SortedHashArray<> systems, probeSets;
    systems.Add(m_System);
    probeSets.Add(m_ProbeSet);
    // The handle 7 ties this load to the commit below. Until that commit the lookup by hash still
    // answers null.
    LoadSceneGIData(repository, 7, Folder(), systems, probeSets);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(nullptr, repository.FindRadiosityData(m_System));
    repository.CommitPendingData(7);

    RadiosityData* data = repository.FindRadiosityData(m_System);
    ASSERT_NE(nullptr, data);
    EXPECT_TRUE(data->m_InputWorkspace && data->m_VisibilityData && data->m_SystemCore && data->m_MaterialData);
    ASSERT_TRUE(data->m_RGBXTexture && data->m_ChartMask);
    EXPECT_EQ(4, data->m_RGBXTexture->GetWidth());
    // Only the product is checked: a mask of 4 x 2 and one of 2 x 4 would both pass.
    EXPECT_EQ(8, data->m_ChartMask->m_Width * data->m_ChartMask->m_Height);
    EXPECT_EQ(m_System, data->m_SystemHash);
    // The system core keeps the texel weights and the mask-4 block only.
    EXPECT_NE(nullptr, data->m_SystemCore->m_AlbedoTexels.m_DataStart);
    EXPECT_EQ(nullptr, data->m_SystemCore->m_Unused8.m_DataStart);
    EXPECT_EQ(nullptr, data->m_SystemCore->m_Unused1.m_DataStart);
    EXPECT_EQ(data->m_InputWorkspace, repository.GetInputWorkspace(m_System));

    ProbeSetData* probes = repository.FindProbeSetData(m_ProbeSet);
    ASSERT_NE(nullptr, probes);
    // The core and the positions come from two files of the set, and both must speak of the same
    // single probe.
    EXPECT_EQ(1, probes->m_ProbeSetCore->m_ProbeCount);
    EXPECT_EQ(1u, probes->m_Positions->m_Positions.size());

    repository.RemoveUnusedRadiosityData(nullptr, nullptr);
    repository.RemoveUnusedProbeSetData(nullptr, nullptr);
}

TEST_F(HashFileTests, AMissingFileIsOneOpenErrorTheOthersAreStillTriedAndNothingIsAdded)
{
    GIFilesTest::WriteSystemFiles(FolderText(), m_System);
    // Spelled out by hand instead of through BuildHashFileRelativePath, so the folder "3a" must
    // follow the first byte of m_System.
    const std::string vis = FolderText() + "/3a/" + GIFilesTest::Hex(m_System) + ".vis";
    ASSERT_EQ(0, remove(vis.c_str()));

    TestLogCapture log;
    RadiosityData data;
    data.Clear();
    EXPECT_FALSE(LoadRadiosityDataFiles(Folder(), m_System, data));
    // One error for one missing file: the five files that are there load without a word, and the
    // missing one does not stop the files tried after it.
    ASSERT_EQ(1u, log.Errors().size());
    const std::string relative = "3a/" + GIFilesTest::Hex(m_System) + ".vis";
    EXPECT_EQ("Failed opening GI file at relative path: '" + relative + "'. Absolute path: '" + FolderText() + "/" + relative + "'.\n", log.Errors()[0]);
    EXPECT_TRUE(data.m_InputWorkspace && data.m_SystemCore && data.m_RGBXTexture && data.m_ChartMask && data.m_MaterialData);
    EXPECT_EQ(nullptr, data.m_VisibilityData);
    // After a failed load the caller still owns the five objects that were read and has to destroy
    // them.
    data.Destroy();

    // The same five files through the scene path: the incomplete system is dropped before the
    // commit, so the count stays 0.
    GIDataRepository repository;
    SortedHashArray<> systems, none;
    systems.Add(m_System);
    LoadSceneGIData(repository, 1, Folder(), systems, none);
    repository.CommitPendingData(1);
    EXPECT_EQ(0u, repository.GetRadiosityDataCount());

    // The silent flag answers success without a word.
    TestLogCapture quiet;
    // Starts as a non-null address, so the null found afterwards must have been stored by the
    // loader.
    void* visibility = &data;
    EXPECT_FALSE(LoadHashFile(&visibility, Folder(), m_System, kHashFileSilent));
    EXPECT_EQ(nullptr, visibility);
    EXPECT_EQ(0u, quiet.Count());
}

TEST_F(HashFileTests, UnreadableFilesFailWithTheirReportsAndNoLargeAllocation)
{
    struct Case
    {
        const char* name;
        const char* extension;
        std::vector<uint8_t> bytes;
        size_t errors;   // "Failed reading from" is always the last
    };
    std::vector<uint8_t> hugeBlock = GIFilesTest::SystemCoreFile(m_System);
    // Still positive as an int32, but only 15 below its maximum: adding 16 to it would overflow.
    const int32_t huge = 0x7FFFFFF0;
    // Overwrites the four bytes at offset 60, the length of a block inside the system core file.
    memcpy(hugeBlock.data() + 8 + 48 + 4, &huge, 4);
    std::vector<uint8_t> hugeVisibility = GIFilesTest::VisibilityFile();
    // The visibility file begins with its length, so the patch goes to offset 0.
    memcpy(hugeVisibility.data(), &huge, 4);
    std::vector<uint8_t> hugeTexture = GIFilesTest::RGBXFile();
    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits; a size check done in 32 bits would take
    // the image for an empty one.
    const int32_t side = 0x10000;
    memcpy(hugeTexture.data() + 32, &side, 4);
    memcpy(hugeTexture.data() + 36, &side, 4);
    // The mask cases aim at the product of the sides. 0x10000 x 0x10001 wraps to 65536 in 32 bits,
    // and -4 x -2 gives 8, exactly the number of ids in that file, so the signs have to be checked
    // apart from the product.
    const std::vector<Case> cases = {
        {"a system core of another version", "rsc.neo", GIFilesTest::SystemCoreFile(m_System, 36), 1},
        {"a block longer than the file", "rsc.neo", hugeBlock, 2},
        {"visibility longer than the file", "vis", hugeVisibility, 1},
        {"an image of 2^32 texels", "rgb", hugeTexture, 1},
        {"chart mask width x height overflowing 32 bits", "ecm", GIFilesTest::ChartMaskFile(0x10000, 0x10001, 4), 1},
        {"chart mask with fewer ids than it declares", "ecm", GIFilesTest::ChartMaskFile(4, 2, 7), 1},
        {"chart mask of negative size", "ecm", GIFilesTest::ChartMaskFile(-4, -2, 8), 1},
        {"positions declaring 3 and holding 2", "pos", GIFilesTest::PositionsFile(3, 2), 1},
        {"positions declaring 2^32 - 1", "pos", GIFilesTest::PositionsFile(0xFFFFFFFFu, 1), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cases with the same extension share one path, so each write replaces the file of the
        // case before.
        GIFilesTest::WriteHashFile(FolderText(), m_System, c.extension, c.bytes);
        TestLogCapture log;
        // Created after the file is written, so that building the test data does not count towards
        // the largest allocation.
        GIFilesTest::LargestAllocation allocator;
        bool loaded;
        const std::string ext = c.extension;
        // The type of the out pointer selects the overload, hence a branch per kind. Only the
        // system core takes a solver here, and -1 must match the "neo" in the written name.
        if (ext == "rsc.neo")
        {
            Enlighten::RadSystemCore* core;
            loaded = LoadHashFile(&core, Folder(), m_System, -1, 0);
        }
        else if (ext == "vis")
        {
            void* visibility;
            loaded = LoadHashFile(&visibility, Folder(), m_System, 0);
        }
        else if (ext == "rgb")
        {
            Geo::GeoRGBXTexture* texture;
            loaded = LoadHashFile(&texture, Folder(), m_System, 0);
        }
        else if (ext == "ecm")
        {
            ChartMask* mask;
            loaded = LoadHashFile(&mask, Folder(), m_System, 0);
        }
        else
        {
            ProbeSetPositions* positions;
            loaded = LoadHashFile(&positions, Folder(), m_System, 0);
        }
        EXPECT_FALSE(loaded);
        // A declared size has to be held against the file before memory is asked for; a block of
        // 0x7FFFFFF0 bytes would otherwise show up here as a request of about 2 GB.
        EXPECT_LE(allocator.largest, size_t(4096));
        const std::vector<std::string> errors = log.Errors();
        // An assertion, not an expectation: errors.back() below needs at least one element.
        ASSERT_EQ(c.errors, errors.size());
        EXPECT_EQ("Failed reading from: '3a/" + GIFilesTest::Hex(m_System) + "." + ext + "'.\n", errors.back());
    }
}

TEST_F(HashFileTests, AChartMaskOfWidthZeroReadsWithNoTexels)
{
    // 0 x 5 declares no ids and the file holds none, so this is a valid mask. It differs from a
    // failed load by the non-null mask, whose id pointer is null.
    GIFilesTest::WriteHashFile(FolderText(), m_System, "ecm", GIFilesTest::ChartMaskFile(0, 5, 0));
    ChartMask* mask = nullptr;
    ASSERT_TRUE(LoadHashFile(&mask, Folder(), m_System, 0));
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(0, mask->m_Width);
    EXPECT_EQ(nullptr, mask->m_Ids);
    ChartMask::Destroy(mask);
}
