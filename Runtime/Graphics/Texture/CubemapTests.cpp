// Cubemap: the creation checks, the upload as six faces with clamped wraps, the mip rebuild per
// face, the stored form and stored layouts that are not six square faces.

#include "Runtime/Graphics/Texture/Cubemap.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Holds the device limits that creation depends on at known values: edges up to 4096 and
    // restricted support for sizes that are not powers of two. A test that needs other limits sets
    // them itself.
    class CubemapTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            // Runs first so that nothing the base sets can replace the two limits below.
            TextureTestFixture::SetUp();
            GetGraphicsCaps().maxTextureSize = 4096;
            GetGraphicsCaps().npotSupport = NPOTSupport::kRestricted;
        }
        Cubemap* Make() { return Keep(CreateObjectFromCode<Cubemap>()); }
        // An RGBA8 cube of edge size whose face i is filled with bytes 0x10 * (i + 1).
        Cubemap* MakeFilled(int size, uint32_t flags = 0)
        {
            Cubemap* cube = Make();
            EXPECT_TRUE(cube->InitTexture(size, size, kFormatRGBA8_UNorm, flags, nullptr, -1));
            SharedTextureData& store = *cube->GetSharedTextureData();
            // Faces lie GetImageSize() apart, mips included. Face 0 holds 0x10 and face 5 holds
            // 0x60, so swapped or missing faces show in a comparison.
            for (int face = 0; face < Cubemap::kFaceCount; ++face)
                std::memset(store.GetData() + face * store.GetImageSize(), 0x10 * (face + 1), size_t(store.GetImageSize()));
            return cube;
        }
    };

    // Each row is one creation attempt. The three 48 x 48 rows show that the size alone is
    // accepted, and that it is refused only when a mip chain meets restricted device support.
    TEST_F(CubemapTests, CreationWantsSquareFacesAndPowerOfTwoWithMipsUnlessTheDeviceTakesAny)
    {
        struct Row
        {
            int width, height;
            uint32_t flags;
            NPOTSupport npot;
            const char* error; // null: created
        };
        const Row rows[] = {
            {64, 32, 0, NPOTSupport::kFull, "Cubemap faces must be square"},
            {48, 48, 0, NPOTSupport::kRestricted, nullptr},
            {48, 48, Texture2D::kMipChain, NPOTSupport::kRestricted, "NPOT Cubemaps are not supported"},
            {48, 48, Texture2D::kMipChain, NPOTSupport::kFull, nullptr},
            {16, 16, Texture2D::kMipChain, NPOTSupport::kRestricted, nullptr},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
            GetGraphicsCaps().npotSupport = row.npot;
            // A new cube for each row, so that the null check after a refusal cannot see pixels of
            // an earlier row.
            Cubemap* cube = Make();
            TestLogCapture log;
            // The sRGB format is what makes the stored colour space 1 in the last check of the
            // loop.
            EXPECT_EQ(row.error == nullptr, cube->InitTexture(row.width, row.height, kFormatRGBA8_SRGB, row.flags, nullptr, -1));
            if (row.error != nullptr)
            {
                // Compares the whole list, so a second message fails the row just as a wrong one
                // does.
                EXPECT_EQ(std::vector<std::string>{row.error}, log.Errors());
                EXPECT_EQ(nullptr, cube->GetSharedTextureData());
                continue;
            }
            EXPECT_TRUE(log.Errors().empty());
            EXPECT_EQ(6, cube->GetSharedTextureData()->GetImageCount());
            EXPECT_EQ(4, cube->GetDimension());
            EXPECT_EQ(6, cube->GetSliceCount());
            EXPECT_EQ(1, cube->GetStoredColorSpace());
        }
    }

    TEST_F(CubemapTests, UploadSendsSixFacesAndClampsEveryWrap)
    {
        Cubemap* cube = MakeFilled(4, Texture2D::kMipChain);
        // U and W get two different modes other than clamp, so the checks below show that the
        // upload itself changed them.
        cube->GetSettingsForWriting().m_WrapU = TextureSettings::kWrapRepeat;
        cube->GetSettingsForWriting().m_WrapW = TextureSettings::kWrapMirror;
        // Leaves just the calls of the following upload to be counted.
        m_Device.ClearCalls();
        cube->UploadTexture();
        ASSERT_EQ(1, m_Device.Count("UploadTextureCube"));
        // Three levels of 4, 2 and 1 texels an edge: 16 + 4 + 1 = 21 texels of 4 bytes, 84 bytes a
        // face and 504 for the cube.
        const uint64_t face = SharedTextureData::GetImageSize(4, 4, 4, 3);
        bool sized = false;
        for (const std::string& call : m_Device.Calls())
            if (call.rfind("UploadTextureCube", 0) == 0)
                sized = call.find(" " + std::to_string(face * 6) + " " + std::to_string(face) + " 4 ") != std::string::npos;
        EXPECT_TRUE(sized);
        EXPECT_EQ(TextureSettings::kWrapClamp, cube->GetSettings().m_WrapU);
        EXPECT_EQ(TextureSettings::kWrapClamp, cube->GetSettings().m_WrapV);
        EXPECT_EQ(TextureSettings::kWrapClamp, cube->GetSettings().m_WrapW);
        EXPECT_TRUE(cube->IsUploaded());
        EXPECT_EQ(cube, Texture::FindTextureByID(cube->GetTextureID()));

        // A non-readable cube keeps no CPU copy once uploaded.
        cube->SetIsReadable(false);
        // The first upload kept the pixels because the cube was still readable, so this one has
        // data to send before it drops them.
        cube->UploadTexture();
        EXPECT_EQ(nullptr, cube->GetSharedTextureData());
    }

    // Uses faces of one value each: averaging within a face returns that value, while averaging
    // across a face border would give a mixture.
    TEST_F(CubemapTests, MipRebuildWorksFaceByFaceAndRefusesCompressedCubes)
    {
        Cubemap* cube = MakeFilled(4, Texture2D::kMipChain);
        cube->RebuildMipMap();
        const SharedTextureData& store = *cube->GetSharedTextureData();
        for (int face = 0; face < 6; ++face)
        {
            // Level 2 is the single texel at the end of the chain, after 64 and 16 bytes, so 80
            // bytes into its face. Face 2 must show 0x30 there.
            const uint8_t* smallest = store.GetData() + face * store.GetImageSize() + SharedTextureData::GetMipOffset(4, 4, 4, 2);
            EXPECT_EQ(0x10 * (face + 1), smallest[0]) << face;
        }

        Cubemap* compressed = Make();
        ASSERT_TRUE(compressed->InitTexture(8, 8, kFormatRGB_DXT1_UNorm, Texture2D::kMipChain, nullptr, -1));
        // Copies all six faces with their mips, so the comparison at the end covers each byte a
        // refused rebuild could have touched.
        std::vector<uint8_t> before(compressed->GetSharedTextureData()->GetData(), compressed->GetSharedTextureData()->GetData() + 6 * compressed->GetSharedTextureData()->GetImageSize());
        TestLogCapture log;
        compressed->RebuildMipMap();
        EXPECT_EQ(std::vector<std::string>{"Rebuilding mipmaps of compressed textures is not supported"}, log.Errors());
        EXPECT_EQ(0, std::memcmp(before.data(), compressed->GetSharedTextureData()->GetData(), before.size()));
    }

    TEST_F(CubemapTests, TheStoredFormReadsBackInBothReaders)
    {
        // Edge 2 without mips gives 2 x 2 x 4 = 16 bytes a face, which is where the 6 * 16 in the
        // comparison comes from.
        Cubemap* source = MakeFilled(2);
        source->SetName("sky");
        Stored stored = StoreObject(*source);
        for (bool checked : {false, true})
        {
            SCOPED_TRACE(checked ? "checked read" : "stream read");
            Cubemap* read = Make();
            if (checked)
                CheckedReadInto(*read, stored);
            else
                StreamReadValue(stored, *read);
            ASSERT_NE(nullptr, read->GetSharedTextureData());
            EXPECT_EQ(6, read->GetSharedTextureData()->GetImageCount());
            EXPECT_EQ(0, std::memcmp(read->GetSharedTextureData()->GetData(), source->GetSharedTextureData()->GetData(), 6 * 16));
            EXPECT_EQ(6u, read->GetSourceTextures().size());
            EXPECT_EQ(4, read->GetDimension());
            Stored again = StoreObject(*read);
            // Storing the object again must give the same bytes. Passing both ends makes a
            // difference in length fail too.
            EXPECT_TRUE(std::equal(stored.bytes.begin(), stored.bytes.end(), again.bytes.begin(), again.bytes.end()));
        }
    }

    // A stored texture of one face, consistent as a 2-D texture, is no cube map: its pixels
    // are refused before any upload reads six faces from them.
    TEST_F(CubemapTests, StoredDataOfOtherThanSixFacesLoadsWithoutPixels)
    {
        // One texel a face: 4 bytes each and 24 in all, small enough to find and cut in the stored
        // bytes.
        Cubemap* source = MakeFilled(1);
        Stored stored = StoreObject(*source);
        // m_ImageCount 6 then m_TextureDimension 4; the image data: 24 bytes after their count.
        const int32_t countAndDimension[2] = {6, 4};
        const int32_t dataCount = 24;
        size_t countAt = 0, dataAt = 0;
        // Finds both places by their content, in steps of four bytes. The bound leaves room for
        // the eight bytes compared and for the pixel byte looked at after a count.
        for (size_t i = 0; i + 8 <= stored.bytes.size(); i += 4)
        {
            if (countAt == 0 && std::memcmp(stored.bytes.data() + i, countAndDimension, 8) == 0)
                countAt = i;
            // A 24 counts only after the image count was found and when 0x10, the first byte of
            // face 0, follows it. Another field that happens to hold 24 is passed over.
            if (dataAt == 0 && countAt != 0 && std::memcmp(stored.bytes.data() + i, &dataCount, 4) == 0 && stored.bytes[i + 4] == 0x10)
                dataAt = i;
        }
        // Zero still means not found, so a changed stored form stops the test here and does not
        // edit the wrong bytes.
        ASSERT_NE(0u, countAt);
        ASSERT_NE(0u, dataAt);
        Stored oneFace;
        oneFace.tree = stored.tree;
        const int32_t one = 1, four = 4;
        for (size_t i = 0; i < stored.bytes.size(); ++i)
        {
            // The count takes 4 bytes and face 0 the next 4. The 20 bytes from dataAt + 8 up to
            // dataAt + 28 are the other five faces.
            if (i >= dataAt + 8 && i < dataAt + 4 + 24)
                continue; // faces 1..5 dropped
            uint8_t byte = stored.bytes[i];
            // Turns the image count from 6 into 1 and leaves the dimension after it at 4.
            if (i >= countAt && i < countAt + 4)
                byte = reinterpret_cast<const uint8_t*>(&one)[i - countAt];
            // Turns the byte count from 24 into 4, so that it agrees with the one face left.
            if (i >= dataAt && i < dataAt + 4)
                byte = reinterpret_cast<const uint8_t*>(&four)[i - dataAt];
            oneFace.bytes.push_back(byte);
        }
        for (bool checked : {false, true})
        {
            SCOPED_TRACE(checked ? "checked read" : "stream read");
            Cubemap* read = Make();
            TestLogCapture log;
            if (checked)
                CheckedReadInto(*read, oneFace);
            else
                StreamReadValue(oneFace, *read);
            EXPECT_EQ(nullptr, read->GetSharedTextureData());
            // An assertion that ends the test, because the next line reads the first error.
            ASSERT_EQ(1u, log.Errors().size());
            EXPECT_NE(std::string::npos, log.Errors()[0].find("not six square faces"));
            m_Device.ClearCalls();
            // Waking the object is what would normally upload it; with the pixels refused, no cube
            // upload may reach the device.
            read->AwakeFromLoad(0);
            EXPECT_EQ(0, m_Device.Count("UploadTextureCube"));
        }
    }
}
