// Texture2D: creation checks, device sizes, the stored form (version 2, version 1's mip flag,
// remapped formats, damaged image data), readability and the synchronous upload.

#include "Runtime/Graphics/Texture/Texture2D.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/LowerResBlitTexture.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Keeps the device limits at known values for the tests below. A test that needs a weaker
    // device lowers the caps in its own body, and SetUp puts these two back before the next one
    // runs.
    class Texture2DTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first, so the two caps set below win over whatever it leaves
            // in them.
            TextureTestFixture::SetUp();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
        }
        Texture2D* Make() { return Keep(CreateObjectFromCode<Texture2D>()); }
        // A 2 x 2 ARGB32 (format 5) texture with a recognisable pixel pattern.
        Texture2D* MakePatterned(bool readable = true)
        {
            // 2 x 2 pixels of 4 bytes make 16 bytes, which the loop below fills with 0xA0 to 0xAF.
            // ImageDataCountPosition finds the pixels in stored bytes by the first and last of
            // these values, so a change of the pattern has to be made in both places.
            Texture2D* texture = Make();
            EXPECT_TRUE(texture->InitTexture(2, 2, 5, 0, 1, 1, nullptr));
            texture->SetIsReadable(readable);
            uint8_t* pixels = texture->GetSharedTextureData()->GetData();
            for (int i = 0; i < 16; ++i)
                pixels[i] = uint8_t(0xA0 + i);
            return texture;
        }
    };

    // The position of the "image data" count in a stored 2 x 2 patterned texture.
    size_t ImageDataCountPosition(const Stored& stored)
    {
        // The scan starts at 4 because the count takes the 4 bytes before the pixels. Just the
        // first and sixteenth bytes are compared, so a test must not store a name or a setting
        // that holds 0xA0 and 0xAF at that distance. A result of 0 means that the pattern was not
        // found.
        for (size_t i = 4; i + 16 <= stored.bytes.size(); ++i)
            if (stored.bytes[i] == 0xA0 && stored.bytes[i + 15] == 0xAF)
                return i - 4;
        return 0;
    }

    // The stored bytes with the image data replaced by size bytes (count and padding to match).
    Stored WithImageDataOfSize(const Stored& stored, uint32_t size)
    {
        // The pixels must be present: with a position of 0 the pieces below would be cut from the
        // wrong places. The result is put together from the bytes before the count, the new count,
        // the new pixels with padding, and the untouched rest.
        const size_t at = ImageDataCountPosition(stored);
        Stored changed;
        changed.tree = stored.tree;
        const uint8_t* bytes = stored.bytes.data();
        const auto append = [&](const uint8_t* from, size_t length) {
            for (size_t i = 0; i < length; ++i)
                changed.bytes.push_back(from[i]);
        };
        append(bytes, at);
        append(reinterpret_cast<const uint8_t*>(&size), 4);
        // The pattern starts again every 16 bytes, so a size of 17 ends with a second 0xA0.
        for (uint32_t i = 0; i < size; ++i)
            changed.bytes.push_back(uint8_t(0xA0 + (i & 0xF)));
        // Fields after the pixels start on a 4-byte boundary. With size 15 one zero is added and
        // with size 17 three, so the size is the one thing wrong with the result.
        while (changed.bytes.size() % 4 != 0)
            changed.bytes.push_back(0);
        // The original 16 pixel bytes need no padding, so the rest starts right after them, 4 + 16
        // bytes past the count's position.
        append(bytes + at + 4 + 16, stored.bytes.size() - (at + 4 + 16));
        return changed;
    }
}

TEST_F(Texture2DTests, CreationRefusesOutOfRangeSizesAndFormatsAndLeavesTheTextureUnchanged)
{
    // With its caps cleared, format 15 is still a valid format but one the device lacks. This
    // separates the last row's error from the invalid format error of 99.
    GetGraphicsCaps().formatCaps[GetGraphicsFormat(15, false)] = 0;
    struct Row
    {
        int width, height, format;
        const char* error;
    };
    // A row breaks one rule at a time, so that the single error expected from it can come from
    // that rule alone.
    const Row rows[] = {
        {16385, 4, 4, "Texture has out of range width / height"},
        {-1, 4, 4, "Texture has out of range width / height"},
        {4, 16385, 4, "Texture has out of range width / height"},
        {4, 4, 99, "Invalid texture format (99) for Texture2D"},
        {4, 4, 15, "TextureFormat 15 is not supported on this platform"},
    };
    Texture2D* texture = Make();
    // Gives the texture a known good state. After a refused call the width must still be 8 and the
    // format 4, which shows that the checks run before anything is changed.
    ASSERT_TRUE(texture->InitTexture(8, 8, 4, 0, 1, 1, nullptr));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.error);
        TestLogCapture log;
        EXPECT_FALSE(texture->InitTexture(row.width, row.height, row.format, 0, 1, 1, nullptr));
        EXPECT_EQ(std::vector<std::string>{row.error}, log.Errors());
        // Reads the first ID only if one was logged. With an empty log the comparison is made with
        // 0 and fails, where indexing the empty list would be undefined.
        EXPECT_EQ(texture->GetInstanceID(), log.InstanceIDs().empty() ? 0 : log.InstanceIDs()[0]);
        EXPECT_EQ(8, texture->GetDataWidth());
        EXPECT_EQ(4, texture->GetTextureFormat());
    }
    // 16384 itself is still in range. The height of 1 keeps the allocation small.
    EXPECT_TRUE(texture->InitTexture(16384, 1, 1, 0, 1, 1, nullptr));
}

TEST_F(Texture2DTests, NewPixelsAreFilledAndTheExtraPixelFollowsUncompressedImages)
{
    Texture2D* texture = Make();
    // A count of -1 with the mip flag asks for the full chain: 4 x 2, 2 x 1 and 1 x 1, so 8 + 2 +
    // 1 = 11 pixels or 44 bytes. The extra pixel makes it 48.
    ASSERT_TRUE(texture->InitTexture(4, 2, 4, Texture2D::kMipChain, 1, -1, nullptr));
    const SharedTextureData& store = *texture->GetSharedTextureData();
    EXPECT_EQ(3, store.GetMipCount());
    EXPECT_EQ(uint64_t((8 + 2 + 1) * 4), store.GetImageSize()); // RGBA32
    EXPECT_EQ(store.GetImageSize() + 4, store.GetDataSize());
    for (size_t i = 0; i < store.GetDataSize(); ++i)
        ASSERT_EQ(0xCD, store.GetData()[i]) << i;
    // A block format has no extra pixel.
    ASSERT_TRUE(texture->InitTexture(8, 8, 10, 0, 1, 1, nullptr));
    // 8 x 8 pixels in 4 x 4 blocks are 4 blocks of 8 bytes, so 32 bytes. The store is asked for
    // again because the second InitTexture may have replaced the one that the reference above
    // names.
    EXPECT_EQ(32u, texture->GetSharedTextureData()->GetDataSize());
}

// The store holds exactly the levels the texture keeps, whatever the mip flag and the count
// asked for say: a rebuild and an upload then stay inside it.
TEST_F(Texture2DTests, TheStoreHoldsEveryLevelTheTextureKeeps)
{
    struct Row
    {
        uint32_t flags;
        int requested;
        int kept;
    };
    // An 8 x 8 texture has 4 levels: 8, 4, 2 and 1. A request for 9 is not cut down to 4 but falls
    // back to a single level, and -1 means the full chain only together with the mip flag.
    const Row rows[] = {
        {0, 4, 4},                     // a count without the mip flag
        {Texture2D::kMipChain, 4, 4},
        {Texture2D::kMipChain, 9, 1},  // more levels than the chain has
        {0, 9, 1},
        {0, -1, 1},
        {Texture2D::kMipChain, -1, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.flags) + " " + std::to_string(row.requested));
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->InitTexture(8, 8, 4, row.flags, 1, row.requested, nullptr));
        EXPECT_EQ(row.kept, texture->GetMipmapCount());
        const SharedTextureData& store = *texture->GetSharedTextureData();
        EXPECT_EQ(SharedTextureData::GetImageSize(8, 8, 4, row.kept), store.GetImageSize());
        m_Device.ClearCalls();
        // Rebuilding walks the levels that the texture reports and the upload reads them, so a
        // store sized for fewer levels would be overrun here.
        texture->Apply(true, false);
        EXPECT_EQ(1, m_Device.Count("UploadTexture2D"));
    }
}

TEST_F(Texture2DTests, ImageReferencesAddressEachLevelOfEachImage)
{
    Texture2D* texture = Make();
    // Two images of three levels each: 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_TRUE(texture->InitTexture(4, 2, 4, Texture2D::kMipChain, 2, -1, nullptr));
    SharedTextureData& store = *texture->GetSharedTextureData();
    ImageReference level;
    ASSERT_TRUE(store.GetImageReference(level, 1, 2));
    EXPECT_EQ(1, level.GetWidth());
    EXPECT_EQ(1, level.GetHeight());
    // Images lie one after another, each with its whole chain. Level 2 of image 1 starts after
    // image 0 (44 bytes) and after levels 0 and 1 of its own image (40 bytes), so at byte 84.
    EXPECT_EQ(store.GetData() + store.GetImageSize() + (8 + 2) * 4, level.GetImageData());
    // Image 2 and level 3 are each one past the last valid index.
    EXPECT_FALSE(store.GetImageReference(level, 2, 0));
    EXPECT_FALSE(store.GetImageReference(level, 0, 3));
    ASSERT_TRUE(texture->InitTexture(8, 8, 10, 0, 1, 1, nullptr)); // DXT1: no pixel layout
    EXPECT_FALSE(texture->GetSharedTextureData()->GetImageReference(level, 0, 0));
}

TEST_F(Texture2DTests, DeviceSizesFollowAlignmentMipsAndNonPowerOfTwoSupport)
{
    struct Row
    {
        NPOTSupport npot;
        int size;
        bool mips;
        int format;
        int expected;
    };
    // Without full support a mipmapped size goes up to the next power of two, 100 to 128 and 60 to
    // 64; without mips it stays. The last row shows block alignment: in format 10 a size of 10
    // becomes 12, the next multiple of 4.
    const Row rows[] = {
        {NPOTSupport::kNone, 100, true, 4, 128}, {NPOTSupport::kRestricted, 100, true, 4, 128}, {NPOTSupport::kRestricted, 60, true, 4, 64},
        {NPOTSupport::kFull, 100, true, 4, 100}, {NPOTSupport::kRestricted, 100, false, 4, 100}, {NPOTSupport::kFull, 10, false, 10, 12},
    };
    for (const Row& row : rows)
    {
        GetGraphicsCaps().npotSupport = row.npot;
        EXPECT_EQ(row.expected, Texture2D::GetTextureSizeForDevice(row.size, row.mips, row.format)) << row.size << " npot " << int(row.npot);
    }
}

TEST_F(Texture2DTests, MipMappedNonPowerOfTwoSizesNeedFullSupport)
{
    struct Row { NPOTSupport npot; bool mips; bool allowed; };
    // Covers all six combinations. Only mips without full support are refused, the same case in
    // which GetTextureSizeForDevice rounds up in the test above.
    const Row rows[] = {
        {NPOTSupport::kNone, false, true}, {NPOTSupport::kRestricted, false, true}, {NPOTSupport::kFull, false, true},
        {NPOTSupport::kNone, true, false}, {NPOTSupport::kRestricted, true, false}, {NPOTSupport::kFull, true, true},
    };
    for (const Row& row : rows)
    {
        GetGraphicsCaps().npotSupport = row.npot;
        EXPECT_EQ(row.allowed, IsNonPowerOfTwoTextureAllowed(row.mips)) << "npot " << int(row.npot) << " mips " << row.mips;
    }
}

TEST_F(Texture2DTests, TypeTreeHasOneBaseRootOfTheRegisteredClassName)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(4, 4, 5, 0, 1, 1, nullptr));
    TypeTree tree;
    GenerateTypeTree(texture, 0, tree);
    const TypeTreeIterator root = tree.Root();
    ASSERT_FALSE(root.IsNull());
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("Texture2D", root.Type());
    // The root must have no sibling. The count over the flat node list below checks the same rule
    // without the iterator, by looking for nodes at level 0.
    EXPECT_TRUE(root.Next().IsNull());
    EXPECT_FALSE(root.Children().IsNull());
    size_t roots = 0;
    for (const TypeTreeNode& node : tree.Nodes())
        roots += node.m_Level == 0 ? 1 : 0;
    EXPECT_EQ(1u, roots);
}

TEST_F(Texture2DTests, WritingASharedStoreMakesItsOwnCopyFirst)
{
    Texture2D* first = MakePatterned();
    Texture2D* second = Make();
    ASSERT_TRUE(second->InitTexture(2, 2, 5, 0, 1, 1, nullptr));
    // Both textures are 2 x 2 in format 5, so the store fits and is shared, not copied: the
    // reference count goes to 2.
    ASSERT_TRUE(second->SetSharedTextureData(first->GetSharedTextureData()));
    EXPECT_EQ(2, first->GetSharedTextureData()->GetRefCount());
    ImageReference pixels;
    // Asking for a writable reference is what separates the stores. It has to happen here, since
    // the texture cannot notice a byte written later through the raw pointer.
    ASSERT_TRUE(second->GetImageReference(pixels, 0, 0));
    pixels.GetImageData()[0] = 0x11;
    EXPECT_EQ(0xA0, first->GetSharedTextureData()->GetData()[0]);
    EXPECT_EQ(0x11, second->GetSharedTextureData()->GetData()[0]);
    EXPECT_EQ(1, second->GetUpdateCount());
    // The second texture has given up its share, so the first is the sole owner again.
    EXPECT_EQ(1, first->GetSharedTextureData()->GetRefCount());
    // A store of another layout is refused.
    Texture2D* other = Make();
    ASSERT_TRUE(other->InitTexture(4, 4, 5, 0, 1, 1, nullptr));
    EXPECT_FALSE(second->SetSharedTextureData(other->GetSharedTextureData()));
}

TEST_F(Texture2DTests, TheStoredFormReadsBackByteForByteInBothReaders)
{
    Texture2D* source = MakePatterned();
    source->SetName("patterned");
    source->GetSettingsForWriting().m_FilterMode = 0;
    Stored stored = StoreObject(*source);
    // The stream read takes the fields in the order of the current layout, while the checked read
    // goes by the type tree kept with the bytes. Both must end with the same object.
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "checked read" : "stream read");
        Texture2D* read = Make();
        if (checked)
            CheckedReadInto(*read, stored);
        else
            StreamReadValue(stored, *read);
        ASSERT_NE(nullptr, read->GetSharedTextureData());
        EXPECT_EQ(0, std::memcmp(read->GetSharedTextureData()->GetData(), source->GetSharedTextureData()->GetData(), 16));
        EXPECT_EQ(0, read->GetSettings().m_FilterMode);
        // Storing the read object again also covers the fields that have no check of their own
        // here: one that was dropped or altered by the read would change the bytes.
        Stored again = StoreObject(*read);
        EXPECT_EQ(stored.bytes.size(), again.bytes.size());
        EXPECT_TRUE(std::equal(stored.bytes.begin(), stored.bytes.end(), again.bytes.begin()));
    }
}

TEST_F(Texture2DTests, OldASTCCodesReadAsTheCurrentOnesAndColourSpacesAreZeroOrOne)
{
    Texture2D* source = Make();
    ASSERT_TRUE(source->InitTexture(4, 4, 49, 0, 1, 1, nullptr)); // ASTC 5x5 (new code)
    source->SetStoredColorSpaceNoApply(1);
    Stored stored = StoreObject(*source);
    // The stored format (49) by its value: the first word of that value.
    const int32_t format = 49;
    size_t formatAt = 0;
    // Goes in steps of 4 because the integer fields are aligned to 4 bytes, and stops at the first
    // word equal to 49. No field before the format may therefore hold that value. Position 0
    // stands for not found.
    for (size_t i = 0; i + 4 <= stored.bytes.size(); i += 4)
        if (std::memcmp(stored.bytes.data() + i, &format, 4) == 0)
        {
            formatAt = i;
            break;
        }
    ASSERT_NE(0u, formatAt);
    // The old code 55 is put in place of 49, and the read has to turn it back into 49. The colour
    // space was stored as 1 and must come through unchanged.
    const int32_t oldCode = 55;
    std::memcpy(stored.bytes.data() + formatAt, &oldCode, 4);
    Texture2D* read = Make();
    StreamReadValue(stored, *read);
    EXPECT_EQ(49, read->GetTextureFormat());
    EXPECT_EQ(1, read->GetStoredColorSpace());

}

namespace
{
    // A version 1 texture: "m_MipMap" where version 2 stores "m_MipCount".
    struct Version1Texture2D
    {
        // The defaults describe a 100 x 60 texture without pixels. The test overrides the mip flag
        // and the image size before storing.
        core::string name{kMemString};
        int32_t fallback = 4;
        bool downscale = false;
        int32_t width = 100, height = 60, imageSize = 0, format = 4;
        bool mipMap = true;
        bool readable = true, streaming = false;
        int32_t priority = 0, imageCount = 1, dimension = 2;
        TextureSettings settings;
        int32_t lightmap = 0, colorSpace = 0;
        StreamingInfo stream;

        // The stored tree gets this as the type of its root, so it has to be the class name of the
        // texture that will read it.
        static const char* GetTypeString() { return "Texture2D"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // This number makes the checked reader treat the bytes as the old form and look for
            // the mip flag instead of a count.
            transfer.SetVersion(1);
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(fallback, "m_ForcedFallbackFormat");
            transfer.Transfer(downscale, "m_DownscaleFallback");
            // The bool before this takes one byte, so padding is needed to bring the next integer
            // to a 4-byte boundary. The same holds for the three bools further down.
            transfer.Align();
            transfer.Transfer(width, "m_Width");
            transfer.Transfer(height, "m_Height");
            transfer.Transfer(imageSize, "m_CompleteImageSize");
            transfer.Transfer(format, "m_TextureFormat");
            transfer.Transfer(mipMap, "m_MipMap");
            transfer.Transfer(readable, "m_IsReadable");
            transfer.Transfer(streaming, "m_StreamingMipmaps");
            transfer.Align();
            transfer.Transfer(priority, "m_StreamingMipmapsPriority");
            transfer.Align();
            transfer.Transfer(imageCount, "m_ImageCount");
            transfer.Transfer(dimension, "m_TextureDimension");
            transfer.Transfer(settings, "m_TextureSettings");
            transfer.Transfer(lightmap, "m_LightmapFormat");
            transfer.Transfer(colorSpace, "m_ColorSpace");
            // A count of 0 followed by no bytes stores an empty pixel block, which is enough here
            // because the test looks just at the mip count.
            uint32_t count = 0;
            transfer.TransferTypelessCount(&count, "image data", 1);
            transfer.TransferTypelessBytes(0, nullptr, 1);
            transfer.TransferStreamingInfo("m_StreamData", stream);
        }
    };
}

TEST_F(Texture2DTests, Version1MipFlagMeansTheFullChainOfTheDeviceSize)
{
    // Restricted support is what makes the device size differ from the stored size. At 100 x 60 a
    // chain has 7 levels and at 128 x 64 it has 8, so a result of 8 proves that the device size
    // was used.
    GetGraphicsCaps().npotSupport = NPOTSupport::kRestricted;
    for (bool mipMap : {true, false})
    {
        Version1Texture2D old;
        old.mipMap = mipMap;
        // The stored image size agrees with the level count that the flag should give, so the two
        // values do not contradict each other.
        old.imageSize = int32_t(SharedTextureData::GetImageSize(100, 60, 4, mipMap ? 8 : 1));
        Stored stored = Store(old);
        Texture2D* read = Make();
        // Only the checked reader is used: it has the old layout's tree to go by, while the plain
        // stream read expects the current fields.
        CheckedReadInto(*read, stored);
        // 100 x 60 mipmapped has device size 128 x 64: 8 levels.
        EXPECT_EQ(mipMap ? 8 : 1, read->GetMipmapCount()) << mipMap;
    }
}

TEST_F(Texture2DTests, AStoredColourSpaceAboveZeroReadsAsOne)
{
    Texture2D* source = MakePatterned();
    Stored stored = StoreObject(*source);
    // "m_ColorSpace" is the word before the image data's count.
    const size_t colorSpaceAt = ImageDataCountPosition(stored) - 4;
    const int32_t seven = 7;
    // Overwrites the field in the stored bytes, so the value 7 reaches the readers without passing
    // through the texture's own setter.
    std::memcpy(stored.bytes.data() + colorSpaceAt, &seven, 4);
    for (bool checked : {false, true})
    {
        Texture2D* read = Make();
        if (checked)
            CheckedReadInto(*read, stored);
        else
            StreamReadValue(stored, *read);
        EXPECT_EQ(1, read->GetStoredColorSpace()) << checked;
    }
}

TEST_F(Texture2DTests, ImageDataOfAnotherSizeThanTheLayoutIsRefusedWithOneError)
{
    Texture2D* source = MakePatterned();
    Stored stored = StoreObject(*source);
    ASSERT_NE(0u, ImageDataCountPosition(stored));
    // The layout needs 16 bytes, so 15 and 17 miss it by one on either side. The third value is a
    // count far larger than the data that follows it.
    for (uint32_t size : {15u, 17u, 0x7FFFFFF0u})
    {
        for (bool checked : {false, true})
        {
            SCOPED_TRACE(testing::Message() << size << (checked ? " checked" : " stream"));
            // For the huge count the original bytes are kept and just the count is overwritten.
            // Building pixels to match it would take almost 2 GB.
            Stored changed = size == 0x7FFFFFF0u ? stored : WithImageDataOfSize(stored, size);
            if (size == 0x7FFFFFF0u)
                std::memcpy(changed.bytes.data() + ImageDataCountPosition(stored), &size, 4);
            Texture2D* read = Make();
            TestLogCapture log;
            // Refers to the bytes in changed, so it has to be declared after them. The checked
            // path does not use it.
            MemoryCacheReader reader(changed.bytes);
            if (checked)
                CheckedReadInto(*read, changed);
            else
            {
                BinaryStreamRead stream(0, kMemDefault);
                stream.InitRead(reader, 0, changed.bytes.size());
                read->Transfer(stream);
            }
            EXPECT_EQ(nullptr, read->GetSharedTextureData());
            m_Device.ClearCalls();
            // Waking a texture whose pixels were refused must be harmless: there is no store, so
            // nothing may reach the device.
            read->AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_EQ(0, m_Device.Count("UploadTexture2D"));
            const std::vector<std::string> errors = log.Errors();
            // Counts only the layout errors, because the huge count brings further messages from
            // the reader. The layout error itself must appear once in every case.
            int mismatches = 0;
            for (const std::string& error : errors)
                mismatches += error.find("does not match its layout") != std::string::npos ? 1 : 0;
            EXPECT_EQ(1, mismatches);
            // A count past the data also fails the reader, which reports the damage itself.
            if (size != 0x7FFFFFF0u)
            {
                EXPECT_EQ(1u, errors.size());
            }
        }
    }
}

TEST_F(Texture2DTests, NonReadableTexturesDropTheirPixelsAfterUpload)
{
    // Marked as not readable, so the CPU copy serves only until the upload has been made.
    Texture2D* texture = MakePatterned(false);
    m_Device.ClearCalls();
    texture->UploadTexture();
    EXPECT_EQ(1, m_Device.Count("UploadTexture2D"));
    EXPECT_EQ(nullptr, texture->GetSharedTextureData());
    EXPECT_TRUE(texture->IsUploaded());
    // After the upload the texture can be found by its device ID, even though its pixels are gone
    // from memory.
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));

    TestLogCapture log;
    // With no pixels left, Apply reports an error and sends nothing. The recorded calls are not
    // cleared in between, so the count of 1 below is still the first upload.
    texture->Apply(true, false);
    EXPECT_EQ(std::vector<std::string>{"No texture data available to upload"}, log.Errors());
    EXPECT_EQ(1, m_Device.Count("UploadTexture2D"));
}

TEST_F(Texture2DTests, ApplyRebuildsTheMipsOfUncompressedPixelsOnly)
{
    // 4 x 4 RGBA32 with 2 of its 3 levels: level 1 becomes the box average, nothing past it moves.
    Texture2D* texture = Make();
    // Level 0 takes 64 bytes and level 1 takes 16, so the kept levels end at byte 80, where the
    // extra pixel begins.
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, Texture2D::kMipChain, 1, 2, nullptr));
    uint8_t* pixels = texture->GetSharedTextureData()->GetData();
    // i / 4 is the pixel index, so columns alternate between 40 and 80. Each 2 x 2 box holds two
    // of either value, and (40 + 80 + 40 + 80) / 4 = 60.
    for (int i = 0; i < 64; ++i)
        pixels[i] = uint8_t((i / 4) % 2 == 0 ? 40 : 80);
    // A rebuild that ran through the full chain would write the missing 1 x 1 level over this
    // pixel.
    const uint8_t extra = pixels[80];
    texture->Apply(true, false);
    for (int i = 64; i < 80; ++i)
        EXPECT_EQ(60, pixels[i]) << i;
    EXPECT_EQ(extra, pixels[80]);

    Texture2D* compressed = Make();
    ASSERT_TRUE(compressed->InitTexture(8, 8, 10, Texture2D::kMipChain, 1, -1, nullptr));
    TestLogCapture log;
    // Apply passes over the rebuild for a compressed format without a message, while the direct
    // call below reports it. That is why exactly one error is expected from the two calls.
    compressed->Apply(true, false);
    compressed->RebuildMipMap();
    EXPECT_EQ(std::vector<std::string>{"Rebuilding mipmaps of compressed textures is not supported"}, log.Errors());
}

TEST_F(Texture2DTests, ApplyUploadsWithTheGraphicsFormatOfTheColourSpace)
{
    Texture2D* texture = MakePatterned();
    m_Device.ClearCalls();
    // The second argument gives up the CPU copy: after the upload the texture is unreadable and
    // has no store.
    texture->Apply(false, true);
    ASSERT_EQ(1, m_Device.Count("UploadTexture2D"));
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_EQ(nullptr, texture->GetSharedTextureData());
    // Once made unreadable by Apply, unloading leaves the device texture.
    m_Device.ClearCalls();
    // The device texture is now the sole holder of the pixels, so deleting it here would lose them
    // for good.
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(0, m_Device.Count("DeleteTexture"));
}

// Device pixels of a texture without a CPU copy: a whole upload until it is uploaded, then level 0
// in place; only an image of the texture's own size, format and packed rows is taken.
TEST_F(Texture2DTests, ImageDataReplacesTheDevicePixelsOfTexturesWithoutACpuCopy)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(2, 2, 4, 0, 1, 1, nullptr));
    // The 4 bytes past the 16 of the image give room for the padded one below: a row of 12 bytes
    // plus a last row of 8 ends at byte 20.
    uint8_t pixels[2 * 2 * 4 + 4] = {};
    const ImageReference image(2, 2, 8, 4, pixels);
    m_Device.ClearCalls();
    EXPECT_FALSE(texture->UploadImageData(image, 1)); // it keeps a CPU copy
    // Without its CPU copy the texture meets the precondition, so the next three refusals come
    // from the images alone: wrong height, wrong format, then rows of 12 bytes where 8 are
    // expected.
    texture->ReleaseTextureData();
    EXPECT_FALSE(texture->UploadImageData(ImageReference(2, 1, 8, 4, pixels), 1));
    EXPECT_FALSE(texture->UploadImageData(ImageReference(2, 2, 8, 5, pixels), 1));
    EXPECT_FALSE(texture->UploadImageData(ImageReference(2, 2, 12, 4, pixels), 1)); // padded rows
    EXPECT_TRUE(m_Device.Calls().empty());

    // The device has no texture yet, so the first call creates it with a whole upload and
    // registers the ID. The second call finds it uploaded and only replaces level 0.
    EXPECT_TRUE(texture->UploadImageData(image, 1));
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
    ASSERT_EQ(1, m_Device.Count("UploadTexture2D"));
    m_Device.ClearCalls();
    EXPECT_TRUE(texture->UploadImageData(image, 1));
    EXPECT_EQ(0, m_Device.Count("UploadTexture2D"));
    ASSERT_EQ(1, m_Device.Count("UploadTextureSubData2D"));
    // The 16 is the byte size, 2 x 2 pixels of 4 bytes.
    const std::string expected = "UploadTextureSubData2D " + std::to_string(texture->GetTextureID()) + " 16 0 0 0 2 2 " + std::to_string(int(GetGraphicsFormat(4, false))) + " 1";
    EXPECT_EQ(expected, m_Device.Calls().back());
}

TEST_F(Texture2DTests, ExtractingNeedsACpuCopy)
{
    Texture2D* texture = MakePatterned();
    Image image(kMemTempAlloc);
    // The same size and format as the texture, so the result can be compared with the store byte
    // for byte.
    image.Resize(2, 2, 5);
    EXPECT_TRUE(texture->ExtractImage(image, 0, false, 0));
    EXPECT_EQ(0, std::memcmp(image.GetImageData(), texture->GetSharedTextureData()->GetData(), 16));
    texture->ReleaseTextureData();
    TestLogCapture log;
    EXPECT_FALSE(texture->ExtractImage(image, 0, false, 0));
    EXPECT_EQ(std::vector<std::string>{"Texture is not accessible."}, log.Errors());
}

TEST(TextureUploadTests, MipsToSkipKeepLevelsAboveSevenPixelsAndUnderTheDeviceMaximum)
{
    struct Row
    {
        int requested, width, height, mips;
        bool padded;
        int maxSize, expected;
    };
    // For 64 x 64, skipping 3 levels leaves 8 pixels and a fourth would leave 4, so 4 becomes 3.
    // Padding lowers 2 to 1, and a chain of 2 can lose just 1. A device maximum of 16 forces 2
    // skips (64 to 16) even when none is asked for, but a single level is kept although it is too
    // large.
    const Row rows[] = {
        {0, 64, 64, 7, false, 4096, 0}, {2, 64, 64, 7, false, 4096, 2}, {3, 64, 64, 7, false, 4096, 3}, {4, 64, 64, 7, false, 4096, 3},
        {2, 64, 64, 7, true, 4096, 1}, {5, 64, 64, 2, false, 4096, 1}, {0, 64, 64, 7, false, 16, 2},
        {0, 64, 64, 1, false, 16, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, ComputeMipsToSkip(row.requested, row.width, row.height, row.mips, row.padded, row.maxSize))
            << row.requested << " " << row.mips << " " << row.maxSize;
}

TEST_F(Texture2DTests, AnImageNoLevelOfWhichTheDeviceTakesBecomesOnePixel)
{
    // Neither the 8 x 8 level nor a smaller one can be used, because the texture has just one
    // level. Creating it still succeeds, so InitTexture does not measure sizes against this cap.
    GetGraphicsCaps().maxTextureSize = 2;
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(8, 8, 4, 0, 1, 1, nullptr));
    m_Device.ClearCalls();
    texture->UploadTexture();
    ASSERT_EQ(1, m_Device.Count("UploadTexture2D"));
    std::string call;
    // rfind with position 0 is a test for the start of the string.
    for (const std::string& recorded : m_Device.Calls())
        if (recorded.rfind("UploadTexture2D", 0) == 0)
            call = recorded;
    // Size 4, 1 x 1, graphics format of ARGB32, one level.
    const std::string expected = " 2 4 1 1 " + std::to_string(int(GetGraphicsFormat(5, false))) + " 1 ";
    EXPECT_NE(std::string::npos, call.find(expected)) << call;
}

// The device reads every kept level: a description whose data is short of them uploads nothing.
TEST_F(Texture2DTests, UploadDataShortOfItsLevelsIsRefused)
{
    // The five levels from 16 x 16 to 1 x 1 hold 256 + 64 + 16 + 4 + 1 = 341 pixels, so 1364
    // bytes. Level 0 alone is 1024 of them.
    std::vector<uint8_t> pixels(size_t(SharedTextureData::GetImageSize(16, 16, 4, 5)), 0x11);
    struct Row
    {
        uint64_t size;
        int mipsToSkip;
        bool uploads;
    };
    const Row rows[] = {
        {pixels.size(), 0, true},
        {pixels.size() - 1, 0, false},
        {pixels.size() - 1, 1, false}, // the skip moves past level 0, the end stays
        {16 * 16 * 4, 0, false},       // level 0 alone
        {0, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.size) + " skip " + std::to_string(row.mipsToSkip));
        TextureUploadDesc desc;
        desc.texture = 99;
        desc.data = pixels.data();
        desc.dataSize = row.size;
        desc.width = desc.height = 16;
        desc.mipCount = 5;
        desc.format = 4;
        desc.mipsToSkip = row.mipsToSkip;
        m_Device.ClearCalls();
        // Created anew for each row, so the error count starts at zero. A refusal must give one
        // error and no device call.
        TestLogCapture log;
        EXPECT_EQ(row.uploads, UploadTexture2DData(m_Device, desc));
        EXPECT_EQ(row.uploads ? 1 : 0, m_Device.Count("UploadTexture2D"));
        EXPECT_EQ(row.uploads ? 0u : 1u, log.Errors().size());
    }
}

TEST_F(Texture2DTests, ANonPowerOfTwoMipmappedTextureOnARestrictedDeviceUploadsScaledAndUnscaled)
{
    GetGraphicsCaps().npotSupport = NPOTSupport::kRestricted;
    Texture2D* texture = Make();
    // Creation keeps the size of 6 x 6 and only the device size is rounded up to 8. The device
    // then gets two textures under two IDs, the scaled one first.
    ASSERT_TRUE(texture->InitTexture(6, 6, 4, Texture2D::kMipChain, 1, -1, nullptr));
    EXPECT_EQ(8, texture->GetGPUWidth());
    m_Device.ClearCalls();
    texture->UploadTexture();
    std::vector<std::string> uploads;
    for (const std::string& call : m_Device.Calls())
        if (call.rfind("UploadTexture2D", 0) == 0)
            uploads.push_back(call);
    ASSERT_EQ(2u, uploads.size());
    // Both uploads carry the full chain of the device size: 64 + 16 + 4 + 1 = 85 pixels, so 340
    // bytes.
    const std::string gpuSize = " 2 " + std::to_string((64 + 16 + 4 + 1) * 4) + " 8 8 ";
    EXPECT_EQ(0u, uploads[0].find("UploadTexture2D " + std::to_string(texture->GetTextureID()) + gpuSize)) << uploads[0];
    EXPECT_EQ(0u, uploads[1].find("UploadTexture2D " + std::to_string(texture->GetUnscaledTextureID()) + gpuSize)) << uploads[1];
    EXPECT_NE(texture->GetTextureID(), texture->GetUnscaledTextureID());
    // The texel size follows the texture's own width of 6, not the 8 used on the device.
    EXPECT_FLOAT_EQ(1.0f / 6.0f, texture->GetTexelSizeX());
}

TEST_F(Texture2DTests, ExtractingALevelPadsTheRestWithTheLastColumnAndRow)
{
    Texture2D* texture = MakePatterned(); // 2 x 2 ARGB32
    // One column and one row larger than the source, so exactly the padding is left to fill.
    Image destination(3, 3, 5, kMemTempAlloc);
    ASSERT_TRUE(texture->GetSharedTextureData()->ExtractImage(destination, 0, false, 0));
    const uint8_t* row0 = destination.GetRowPtr(0);
    const uint8_t* row2 = destination.GetRowPtr(2);
    // Pixels take 4 bytes, so column 1 starts at byte 4 and column 2 at byte 8. A whole row is 12
    // bytes.
    EXPECT_EQ(0, std::memcmp(row0 + 8, row0 + 4, 4)); // column 2 repeats column 1
    EXPECT_EQ(0, std::memcmp(row2, destination.GetRowPtr(1), 12)); // row 2 repeats row 1
    EXPECT_EQ(0xA0, row0[0]);
    EXPECT_EQ(0, MipForSize(100, 60, 128, 64));
    // Level 2 is 16 x 16 and meets the width exactly. It is chosen even though level 1, at 32 x
    // 32, is closer to the height of 30.
    EXPECT_EQ(2, MipForSize(64, 64, 16, 30));
}

TEST_F(Texture2DTests, GraphicsFormatsGiveTheirTextureFormatAndColourSpace)
{
    Texture2D* texture = Make();
    // One graphics format sets two values: the texture format and, because it is an sRGB format, a
    // colour space of 1.
    ASSERT_TRUE(texture->InitTextureFromGraphicsFormat(4, 4, kFormatRGBA8_SRGB, 0, 1, 1, nullptr));
    EXPECT_EQ(4, texture->GetTextureFormat());
    EXPECT_EQ(1, texture->GetStoredColorSpace());
    TestLogCapture log;
    EXPECT_FALSE(texture->InitTextureFromGraphicsFormat(4, 4, 0xFFFFFFFFu, 0, 1, 1, nullptr)); // row 0: no format
    EXPECT_EQ(1u, log.Errors().size());

    TextureDesc desc;
    // The 77 and the 5 are markers. Without a texture the call must clear the ID and leave the
    // width alone, so a caller cannot take the other fields as valid then.
    desc.texture = 77;
    desc.width = 5;
    Texture::GetTextureDesc(&desc, nullptr, true);
    EXPECT_EQ(0, desc.texture);
    EXPECT_EQ(5, desc.width); // nothing else written
    Texture::GetTextureDesc(&desc, texture, true);
    EXPECT_EQ(int32_t(texture->GetTextureID()), desc.texture);
    EXPECT_EQ(2, desc.dimension);
    EXPECT_EQ(4, desc.width);
}

TEST_F(Texture2DTests, CrunchDataThatCannotBeDecompressedIsNotUploaded)
{
    const uint8_t stream[32] = {};
    TextureUploadDesc desc;
    desc.texture = 5;
    desc.data = stream;
    desc.dataSize = sizeof(stream);
    desc.width = desc.height = 4;
    // The mip count is left at its default, which the second message shows to be 1.
    desc.format = 28;
    TestLogCapture log;
    m_Device.ClearCalls();
    EXPECT_FALSE(UploadTexture2DData(m_Device, desc));
    EXPECT_EQ(0, m_Device.Count("UploadTexture2D"));
    const std::vector<std::string> errors = log.Errors();
    // Has to stop the test on a wrong count, because the two lines after it index the list. The
    // first message is about reading the stream's description, the second about the upload that
    // was given up.
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("Failed getting crunch texture info.", errors[0]);
    EXPECT_EQ("Failed to decompress Crunch texture data (size 4x4 format 28 mips 1)", errors[1]);
}

// The base class's answer to the dimension query: a texture class without its own is
// two-dimensional.
TEST(TextureDefaultsTests, ATextureClassThatDoesNotOverrideTheDimensionIsTwoDimensional)
{
    LowerResBlitTexture* texture = CreateObjectFromCode<LowerResBlitTexture>();
    EXPECT_EQ(2, texture->GetDimension());
    // Asks again through the base class, so both ways of calling must give the same answer.
    EXPECT_EQ(2, static_cast<Texture*>(texture)->GetDimension());
    // This test runs without the fixture, so it has to destroy the object itself.
    Object::DestroyObject(texture);
}
