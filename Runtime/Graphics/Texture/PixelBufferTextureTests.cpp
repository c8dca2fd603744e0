// The 3-D texture, the 2-D texture array and the cube-map array: creation checks with their
// messages, new pixel fills, mip counts, uploads by device support, readability, mip rebuilds,
// pixel reads, the stored forms (current and version 1) read against a stand-in written field
// by field, and stored layouts whose bytes disagree with their sizes.

#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // The project colour space that the format hook reports. SetUp puts it back to Linear for
    // every test, because the version 1 test flips it inside its loop and leaves it at Gamma.
    ColorSpace s_ColorSpace = ColorSpace::Linear;
    ColorSpace TestColorSpace() { return s_ColorSpace; }

    class PixelBufferTextureTests : public TextureTestFixture
    {
    public:
        // Public: the creation table's rows call it through the fixture.
        using TextureTestFixture::Make;

        void SetUp() override
        {
            // The base set-up comes first, so nothing it does to the caps can override the values
            // written below, which the expected messages quote.
            TextureTestFixture::SetUp();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxTextureSize = 4096;
            // One limit serves both array kinds: a 2-D array may hold 60 slices, while a cube-map
            // array spends six on each cube and so stops at 60 / 6 = 10, the figure in its
            // messages.
            caps.maxTextureArraySlices = 60;
            // Restricted support refuses a mipped 4x4x3 volume yet accepts the same size without
            // mips. Tests that need mipped odd sizes raise this to full themselves.
            caps.npotSupport = NPOTSupport::kRestricted;
            caps.has3DTextures = caps.has2DArrayTextures = caps.hasCubeArrayTextures = true;
            // Both RGBA8 forms can be sampled and filtered here; the filtering test takes the
            // linear bit away again.
            caps.formatCaps[kFormatRGBA8_UNorm] = caps.formatCaps[kFormatRGBA8_SRGB] = kFormatUsageSample | kFormatUsageLinear;
            s_ColorSpace = ColorSpace::Linear;
            SetTextureFormatHooks({&TestColorSpace});
        }
        void TearDown() override
        {
            // The hook stays installed until the base tear-down is over, so anything destroyed
            // there still sees the test's colour space.
            TextureTestFixture::TearDown();
            SetTextureFormatHooks({});
        }
    };

    TEST_F(PixelBufferTextureTests, CreationChecksInOrderWithTheirMessages)
    {
        // One creation attempt. The lambda takes the fixture instead of a ready object, so each
        // row makes its own texture inside the loop and none inherits state from the row before.
        struct Row
        {
            const char* name;
            std::function<bool(PixelBufferTextureTests&)> init;
            const char* error; // null: created
        };
        // Limits are probed from both sides where it matters: 60 slices pass and 0 fail, 10 cubes
        // pass and 11 fail. The 2049-wide volume is no power of two either, but it asks for no
        // mips, so the range check is the one that answers.
        const Row rows[] = {
            {"3-D NPOT with mips", [](PixelBufferTextureTests& t) { return t.Make<Texture3D>()->InitTexture(4, 4, 3, kFormatRGBA8_UNorm, true); },
             "NPOT Texture3D is not supported (4x4x3)"},
            {"3-D NPOT without mips", [](PixelBufferTextureTests& t) { return t.Make<Texture3D>()->InitTexture(4, 4, 3, kFormatRGBA8_UNorm, false); }, nullptr},
            {"3-D wide", [](PixelBufferTextureTests& t) { return t.Make<Texture3D>()->InitTexture(2049, 1, 1, kFormatRGBA8_UNorm, false); },
             "Texture3D has out of range width / height / depth (2049x1x1, max allowed 2048)"},
            {"3-D negative", [](PixelBufferTextureTests& t) { return t.Make<Texture3D>()->InitTexture(-1, 1, 1, kFormatRGBA8_UNorm, false); },
             "Texture3D has out of range width / height / depth (-1x1x1, max allowed 2048)"},
            {"3-D compressed", [](PixelBufferTextureTests& t) { return t.Make<Texture3D>()->InitTexture(4, 4, 4, kFormatRGB_DXT1_UNorm, false); },
             "Texture3D does not support compressed formats (format 97)"},
            {"3-D format", [](PixelBufferTextureTests& t) { return t.Make<Texture3D>()->InitTexture(4, 4, 4, 999, false); }, "Invalid texture format (999) for Texture3D"},
            {"array depth 0", [](PixelBufferTextureTests& t) { return t.Make<Texture2DArray>()->InitTexture(4, 4, 0, kFormatRGBA8_UNorm, false); },
             "Texture2DArray has out of range depth (got 0 max supported 60)"},
            {"array at the slice limit", [](PixelBufferTextureTests& t) { return t.Make<Texture2DArray>()->InitTexture(4, 4, 60, kFormatRGBA8_UNorm, false); }, nullptr},
            {"array height", [](PixelBufferTextureTests& t) { return t.Make<Texture2DArray>()->InitTexture(4, 4097, 1, kFormatRGBA8_UNorm, false); },
             "Texture2DArray has out of range height (got 4097 max supported 4096)"},
            {"cube array count 0", [](PixelBufferTextureTests& t) { return t.Make<CubemapArray>()->InitTexture(4, 4, 0, kFormatRGBA8_UNorm, false); },
             "TextureCubeArray has out of range cubemap count (got 0 max supported 10)"},
            {"cube array width 0", [](PixelBufferTextureTests& t) { return t.Make<CubemapArray>()->InitTexture(0, 4, 1, kFormatRGBA8_UNorm, false); },
             "TextureCubeArray has out of range width (got 0 max supported 4096)"},
            {"cube array one past the limit", [](PixelBufferTextureTests& t) { return t.Make<CubemapArray>()->InitTexture(4, 4, 11, kFormatRGBA8_UNorm, false); },
             "TextureCubeArray has out of range cubemap count (got 11 max supported 10)"},
            {"cube array at the limit", [](PixelBufferTextureTests& t) { return t.Make<CubemapArray>()->InitTexture(4, 4, 10, kFormatRGBA8_UNorm, false); }, nullptr},
            {"cube array format", [](PixelBufferTextureTests& t) { return t.Make<CubemapArray>()->InitTexture(4, 4, 1, 151, false); }, "Invalid texture format (151) for TextureCubeArray"},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            TestLogCapture log;
            // The expected result follows from the message column: a null error means that
            // creation has to succeed.
            EXPECT_EQ(row.error == nullptr, row.init(*this));
            if (row.error != nullptr)
            {
                // The whole list is compared, so a check that logged its message and then ran on
                // into a second one would fail here.
                EXPECT_EQ(std::vector<std::string>{row.error}, log.Errors());
                // The object is found as the last one kept, which works because each lambda makes
                // exactly one texture. A refused creation must leave it without a pixel buffer.
                EXPECT_EQ(nullptr, static_cast<PixelBufferTexture*>(m_Objects.back())->GetImageData());
            }
            else
                EXPECT_TRUE(log.Errors().empty());
        }
    }

    TEST_F(PixelBufferTextureTests, DevicesWithoutTheKindRefuseArraysAndMetalRefusesYUV2Arrays)
    {
        // The caps are cleared before anything is made, and the sizes and format are otherwise
        // acceptable, so the missing device support is the only ground for refusal.
        GetGraphicsCaps().has2DArrayTextures = GetGraphicsCaps().hasCubeArrayTextures = false;
        TestLogCapture log;
        EXPECT_FALSE(Make<Texture2DArray>()->InitTexture(4, 4, 1, kFormatRGBA8_UNorm, false));
        EXPECT_FALSE(Make<CubemapArray>()->InitTexture(4, 4, 1, kFormatRGBA8_UNorm, false));
        EXPECT_EQ((std::vector<std::string>{"Texture2DArray is not supported on this platform/GPU", "TextureCubeArray is not supported on this platform/GPU"}),
                  log.Errors());

        // Array support comes back first; otherwise the Metal case would stop at the platform
        // message and never reach the format check.
        GetGraphicsCaps().has2DArrayTextures = true;
        RecordingGfxDevice metal(GfxDeviceRenderer::kMetal);
        SetGfxDevice(&metal);
        TestLogCapture metalLog;
        // Size, depth and mip setting match the next line, which succeeds in RGBA8, so the refusal
        // hangs on format 141 alone.
        EXPECT_FALSE(Make<Texture2DArray>()->InitTexture(4, 4, 1, 141, false));
        EXPECT_TRUE(Make<Texture2DArray>()->InitTexture(4, 4, 1, kFormatRGBA8_UNorm, false));
        EXPECT_EQ(std::vector<std::string>{"Metal do not support YUV2 texture format for Texture2DArray"}, metalLog.Errors());
        // Objects made under the Metal device are released while it is still current. It is a
        // local that dies with this test, so the fixture's own device has to be put back before
        // the end.
        DestroyKept();
        SetGfxDevice(&m_Device);
    }

    TEST_F(PixelBufferTextureTests, NewPixelsFillsAndMipCounts)
    {
        Texture3D* volume = Make<Texture3D>();
        ASSERT_TRUE(volume->InitTexture(4, 2, 2, kFormatRGBA8_UNorm, true));
        // Depth shrinks along with the other sides: 4x2x2, 2x1x1 and 1x1x1 hold 16 + 2 + 1 = 19
        // texels, or 76 bytes at four bytes each.
        EXPECT_EQ(3, volume->GetMipmapCount());
        EXPECT_EQ(uint64_t((16 + 2 + 1) * 4), volume->GetImageDataSize());
        // A new volume is filled with 0xCD throughout, mips included, whereas the two array kinds
        // below start at 0xFF.
        for (uint64_t i = 0; i < volume->GetImageDataSize(); ++i)
            ASSERT_EQ(0xCD, volume->GetImageData()[i]) << i;

        // Width 17 is no power of two and asks for mips, which the restricted setting from SetUp
        // would not allow for.
        GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
        // Sides halve rounding down, so both widths give five levels: 16, 8, 4, 2, 1 and 17, 8, 4,
        // 2, 1.
        for (int width : {16, 17})
        {
            CubemapArray* cubes = Make<CubemapArray>();
            ASSERT_TRUE(cubes->InitTexture(width, width, 2, kFormatRGBA8_SRGB, true));
            EXPECT_EQ(5, cubes->GetMipmapCount()) << width;
            // Slices count faces, not cubes: 2 cubes x 6 faces = 12. The total size below is built
            // on the same count.
            EXPECT_EQ(12, cubes->GetSliceCount());
            EXPECT_EQ(1, cubes->GetStoredColorSpace());
            EXPECT_EQ(cubes->GetSliceDataSize() * 12, cubes->GetImageDataSize());
            for (uint64_t i = 0; i < cubes->GetImageDataSize(); ++i)
                ASSERT_EQ(0xFF, cubes->GetImageData()[i]) << i;
        }
        Texture2DArray* array = Make<Texture2DArray>();
        ASSERT_TRUE(array->InitTexture(8, 4, 3, kFormatRGBA8_UNorm, false));
        // Without mips a slice is its single level, 8 x 4 texels x 4 bytes = 128. The last byte of
        // the three slices, at index 383, is then read to show that the fill reaches the end.
        EXPECT_EQ(uint64_t(8 * 4 * 4), array->GetSliceDataSize());
        EXPECT_EQ(0xFF, array->GetImageData()[array->GetImageDataSize() - 1]);
    }

    TEST_F(PixelBufferTextureTests, TwoGigabytesAreRefusedBeforeAnythingIsAllocated)
    {
        // The limits are raised so that these sizes pass the range checks; with the SetUp values
        // the requests would be refused for their dimensions and the size check would not be
        // reached.
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().maxTextureArraySlices = 2048;
        TestLogCapture log;
        // One cube of 16384-texel RGBA8 faces: 6 GiB.
        EXPECT_FALSE(Make<CubemapArray>()->InitTexture(16384, 16384, 1, kFormatRGBA8_UNorm, false));
        // 2048 slices of 512 x 512 RGBA8: exactly 2 GiB.
        EXPECT_FALSE(Make<Texture2DArray>()->InitTexture(512, 512, 2048, kFormatRGBA8_UNorm, false));
        // 1024 x 1024 x 512 texels x 4 bytes is 2^31, exactly 2 GiB. Like the array above it sits
        // right on the bound, which shows that the bound itself is already too large.
        EXPECT_FALSE(Make<Texture3D>()->InitTexture(1024, 1024, 512, kFormatRGBA8_UNorm, false));
        EXPECT_EQ((std::vector<std::string>{"TextureCubeArray is too large; only support up to 2GB sizes", "Texture2DArray is too large; only support up to 2GB sizes",
                                            "Texture3D (1024x1024x512) is too large, currently up to 2GB is allowed"}),
                  log.Errors());
    }

    TEST_F(PixelBufferTextureTests, UploadsFollowDeviceSupportAndNonReadableTexturesDropTheirPixels)
    {
        // All three are created while the device supports them, since the array kinds refuse
        // creation otherwise. Support is withdrawn only afterwards, which leaves the upload as the
        // step under test.
        Texture3D* volume = Make<Texture3D>();
        Texture2DArray* array = Make<Texture2DArray>();
        CubemapArray* cubes = Make<CubemapArray>();
        ASSERT_TRUE(volume->InitTexture(2, 2, 2, kFormatRGBA8_UNorm, false));
        ASSERT_TRUE(array->InitTexture(2, 2, 3, kFormatRGBA8_UNorm, false));
        ASSERT_TRUE(cubes->InitTexture(2, 2, 1, kFormatRGBA8_UNorm, false));
        GetGraphicsCaps().has3DTextures = GetGraphicsCaps().has2DArrayTextures = GetGraphicsCaps().hasCubeArrayTextures = false;
        // Calls recorded up to here are dropped, so the counts further down cover the uploads
        // alone.
        m_Device.ClearCalls();
        for (PixelBufferTexture* texture : std::initializer_list<PixelBufferTexture*>{volume, array, cubes})
            texture->UploadTexture();
        // Without support an upload is skipped quietly: the device sees no call and the texture
        // does not claim to be uploaded.
        EXPECT_TRUE(m_Device.Calls().empty());
        EXPECT_FALSE(volume->IsUploaded());

        // The same objects are used again, so an upload skipped earlier must still be possible
        // once the support is there.
        GetGraphicsCaps().has3DTextures = GetGraphicsCaps().has2DArrayTextures = GetGraphicsCaps().hasCubeArrayTextures = true;
        for (PixelBufferTexture* texture : std::initializer_list<PixelBufferTexture*>{volume, array, cubes})
        {
            // The flag has to be cleared before the upload, because the upload is what releases
            // the CPU copy of a non-readable texture. With the pixels gone the extra memory is
            // zero and the texture cannot be reloaded from its own data.
            texture->SetIsReadable(false);
            texture->UploadTexture();
            EXPECT_TRUE(texture->IsUploaded());
            EXPECT_EQ(nullptr, texture->GetImageData());
            EXPECT_EQ(0u, texture->GetExtraMemorySize());
            EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
            EXPECT_FALSE(texture->CanReload());
        }
        // One call for each kind, through its own device entry point. The counts also confirm that
        // the unsupported round added nothing.
        EXPECT_EQ(1, m_Device.Count("UploadTexture3D"));
        EXPECT_EQ(1, m_Device.Count("UploadTexture2DArray"));
        EXPECT_EQ(1, m_Device.Count("UploadTextureCubeArray"));
        volume->UnloadFromGfxDevice(false);
        EXPECT_FALSE(volume->IsUploaded());
        EXPECT_EQ(1, m_Device.Count("DeleteTexture"));
    }

    TEST_F(PixelBufferTextureTests, UnfilterableFormatsFallBackToPointFiltering)
    {
        // Sampling stays allowed and only the linear bit goes, so the format is still good enough
        // to create the texture but not to filter it.
        GetGraphicsCaps().formatCaps[kFormatRGBA8_UNorm] = kFormatUsageSample;
        Texture2DArray* array = Make<Texture2DArray>();
        ASSERT_TRUE(array->InitTexture(2, 2, 1, kFormatRGBA8_UNorm, false));
        array->GetSettingsForWriting().m_FilterMode = TextureSettings::kFilterTrilinear;
        array->ApplySettings();
        // The fallback is written into the texture's own settings: the trilinear request itself is
        // replaced, not merely overruled on the device.
        EXPECT_EQ(TextureSettings::kFilterPoint, array->GetSettings().m_FilterMode);
    }

    TEST_F(PixelBufferTextureTests, MipRebuildsAverageEachSliceAndRefuseCompressedPixels)
    {
        Texture2DArray* array = Make<Texture2DArray>();
        ASSERT_TRUE(array->InitTexture(2, 2, 2, kFormatRGBA8_UNorm, true));
        // This pointer is used again after Apply, so the test relies on the mips being rebuilt in
        // place, in the same buffer.
        uint8_t* pixels = array->GetImageData();
        // Level 0 of a 2x2 RGBA8 slice takes 16 bytes and level 1 the next 4, so the second slice
        // begins at byte 20. Each slice gets its own flat value.
        std::memset(pixels, 0x40, 16);
        std::memset(pixels + array->GetSliceDataSize(), 0x80, 16);
        array->Apply(true);
        // Byte 16 is the first of the slice's 1x1 level. An average that ran across slices would
        // give 0x60 in both places instead of 0x40 and 0x80.
        EXPECT_EQ(0x40, pixels[16]);
        EXPECT_EQ(0x80, pixels[array->GetSliceDataSize() + 16]);

        Texture3D* volume = Make<Texture3D>();
        ASSERT_TRUE(volume->InitTexture(2, 2, 2, kFormatRGBA8_UNorm, true));
        // A volume does average through its depth. Its two 16-byte layers hold 0x20 and 0x60, so
        // the single texel of level 1, which starts at byte 32, becomes 0x40.
        std::memset(volume->GetImageData(), 0x20, 16);
        std::memset(volume->GetImageData() + 16, 0x60, 16);
        volume->RebuildMipMap();
        EXPECT_EQ(0x40, volume->GetImageData()[32]);

        GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
        CubemapArray* compressed = Make<CubemapArray>();
        ASSERT_TRUE(compressed->InitTexture(8, 8, 1, kFormatRGB_DXT1_UNorm, true));
        TestLogCapture log;
        compressed->RebuildMipMap();
        EXPECT_EQ(std::vector<std::string>{"Rebuilding mipmaps of compressed CubemapArray textures is not supported"}, log.Errors());
        // The last byte still holds the creation fill, so the refusal left the compressed data
        // alone.
        EXPECT_EQ(0xFF, compressed->GetImageData()[compressed->GetImageDataSize() - 1]);
    }

    TEST_F(PixelBufferTextureTests, VolumePixelsByLevel)
    {
        Texture3D* volume = Make<Texture3D>();
        ASSERT_TRUE(volume->InitTexture(8, 8, 8, kFormatRGBA8_UNorm, true));
        // Level 1 starts after the 512 texels of level 0, at byte 2048, and holds 4 x 4 x 4 = 64
        // texels.
        uint8_t* level1 = volume->GetImageData() + 8 * 8 * 8 * 4;
        // Only red is written. Green keeps the 0xCD fill, so the checks below show both the right
        // texel and the right channel order.
        for (int i = 0; i < 64; ++i)
            level1[i * 4] = uint8_t(i);
        std::vector<ColorRGBAf> colors(64);
        ASSERT_TRUE(volume->GetPixels(colors.data(), 1));
        EXPECT_FLOAT_EQ(63.0f / 255.0f, colors[63].r);
        EXPECT_FLOAT_EQ(0xCD / 255.0f, colors[63].g);
        TestLogCapture log;
        // A side of 8 gives the levels 0 to 3, so 4 is the first index past the chain.
        EXPECT_FALSE(volume->GetPixels(colors.data(), 4));
        EXPECT_FALSE(volume->GetPixels(nullptr, 0));
        // Two calls failed but one message is expected: a null destination is turned down without
        // logging.
        EXPECT_EQ(std::vector<std::string>{"Invalid mip level"}, log.Errors());
    }

    // The stored form as each class lays it out, written field by field.
    struct StoredPixelTexture
    {
        // The number written to the stream, which also picks the layout in Transfer. Version 1 is
        // the old form; Kinds supplies the current one for each class.
        int16_t version = 2;
        // These flags are not stored. They select which fields are written and under what names.
        bool cubes = false, volume = false;
        core::string name{kMemString};
        int32_t fallback = 4;
        bool downscale = false;
        int32_t colorSpace = 0, format = kFormatRGBA8_UNorm, width = 2, height = 2, depth = 1, mipCount = 1;
        bool mipMap = false;
        uint32_t dataSize = 0;
        TextureSettings settings;
        bool readable = true;
        std::vector<uint8_t> pixels;
        uint32_t pixelCount = 0xFFFFFFFF; // the stored count: pixels.size() unless set
        StreamingInfo stream;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The order of the calls below is the stored layout itself, so moving one changes the
            // bytes that every stored-form test reads.
            transfer.SetVersion(version);
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(fallback, "m_ForcedFallbackFormat");
            transfer.Transfer(downscale, "m_DownscaleFallback");
            transfer.Align();
            transfer.Transfer(colorSpace, "m_ColorSpace");
            transfer.Transfer(format, "m_Format");
            transfer.Transfer(width, "m_Width");
            // Cube faces are square and only their width is stored. Changing height in a
            // description therefore has no effect on the cube kind.
            if (!cubes)
                transfer.Transfer(height, "m_Height");
            transfer.Transfer(depth, cubes ? "m_CubemapCount" : "m_Depth");
            // The old volume form keeps a one-byte flag where the others keep a 32-bit level
            // count, so a reader has to work the count out from the size.
            if (volume && version == 1)
                transfer.Transfer(mipMap, "m_MipMap");
            else
                transfer.Transfer(mipCount, "m_MipCount");
            // The one-byte flag leaves the stream off its boundary, and the 32-bit data size comes
            // next.
            if (volume)
                transfer.Align();
            transfer.Transfer(dataSize, "m_DataSize");
            transfer.Transfer(settings, "m_TextureSettings");
            transfer.Transfer(readable, "m_IsReadable");
            transfer.Align();
            // The count is kept apart from the bytes so that a test can announce more data than
            // follows; the bytes written are always just those in pixels.
            uint32_t count = pixelCount != 0xFFFFFFFF ? pixelCount : uint32_t(pixels.size());
            transfer.TransferTypelessCount(&count, "image data", 1);
            transfer.TransferTypelessBytes(uint32_t(pixels.size()), pixels.data(), 1);
            transfer.TransferStreamingInfo("m_StreamData", stream);
        }
    };

    // Through the object's own readers (the class's walk, not its base's).
    void ReadStored(Object& object, Stored& stored, bool checked)
    {
        // The two paths read the same bytes through different readers, and callers run both
        // because each has its own code for fields and blocks.
        if (checked)
        {
            CheckedReadInto(object, stored);
            return;
        }
        MemoryCacheReader source(stored.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, stored.bytes.size());
        object.TransferStreamRead(reader);
        reader.GetCachedReader().End();
    }

    struct Kind
    {
        const char* type;
        bool cubes, volume;
        int16_t version;
        std::function<PixelBufferTexture*(PixelBufferTextureTests&)> make;
        uint64_t bytes; // of a 2 x 2 x 2 (or 2 cubes) RGBA8 texture without mips
    };

    // The three classes with what sets their stored forms apart. Two RGBA8 slices of 2x2 take 2 x
    // 16 = 32 bytes; two cubes have twelve such faces, 12 x 16 = 192.
    std::vector<Kind> Kinds()
    {
        return {
            {"Texture3D", false, true, 3, [](PixelBufferTextureTests& t) -> PixelBufferTexture* { return t.Make<Texture3D>(); }, 32},
            {"Texture2DArray", false, false, 2, [](PixelBufferTextureTests& t) -> PixelBufferTexture* { return t.Make<Texture2DArray>(); }, 32},
            {"CubemapArray", true, false, 2, [](PixelBufferTextureTests& t) -> PixelBufferTexture* { return t.Make<CubemapArray>(); }, 192},
        };
    }

    // Builds a consistent description whose recorded size, byte count and layout all agree, so a
    // test that changes one field knows that this field causes the outcome.
    StoredPixelTexture Describe(const Kind& kind)
    {
        StoredPixelTexture stored;
        stored.version = kind.version;
        stored.cubes = kind.cubes;
        stored.volume = kind.volume;
        stored.depth = 2;
        stored.dataSize = uint32_t(kind.bytes);
        // Even the longest run, 192 bytes, stays below 256, so no value repeats and a shifted or
        // swapped slice shows up in the comparison.
        for (uint64_t i = 0; i < kind.bytes; ++i)
            stored.pixels.push_back(uint8_t(i));
        return stored;
    }

    TEST_F(PixelBufferTextureTests, StoredFormsReadAsTheirFieldsSayAndWriteBackTheSame)
    {
        for (const Kind& kind : Kinds())
        {
            SCOPED_TRACE(kind.type);
            StoredPixelTexture described = Describe(kind);
            // Set explicitly so that the settings block is checked on the way in, not just the
            // pixels.
            described.settings.m_FilterMode = TextureSettings::kFilterPoint;
            Stored stored = Store(described, kind.type);
            for (bool checked : {false, true})
            {
                PixelBufferTexture* read = kind.make(*this);
                TestLogCapture log;
                ReadStored(*read, stored, checked);
                EXPECT_TRUE(log.Errors().empty());
                // These two stop the test on failure because the memcmp below would otherwise read
                // through a null or shorter buffer.
                ASSERT_NE(nullptr, read->GetImageData());
                ASSERT_EQ(kind.bytes, read->GetImageDataSize());
                EXPECT_EQ(0, std::memcmp(described.pixels.data(), read->GetImageData(), size_t(kind.bytes)));
                EXPECT_EQ(kind.cubes ? 12 : 2, read->GetSliceCount());
                EXPECT_EQ(TextureSettings::kFilterPoint, read->GetSettings().m_FilterMode);
                Stored again = StoreObject(*read);
                // The four-iterator form compares lengths as well as contents, so a field missing
                // from the end or an added one fails too. This ties the object's writer to the
                // hand-written layout.
                EXPECT_TRUE(std::equal(stored.bytes.begin(), stored.bytes.end(), again.bytes.begin(), again.bytes.end()));
            }
        }
    }

    TEST_F(PixelBufferTextureTests, Version1FormatsAreTextureFormatsTurnedSRGBInLinearProjects)
    {
        for (const Kind& kind : Kinds())
            for (ColorSpace space : {ColorSpace::Linear, ColorSpace::Gamma})
            {
                SCOPED_TRACE(std::string(kind.type) + (space == ColorSpace::Linear ? " linear" : " gamma"));
                s_ColorSpace = space;
                StoredPixelTexture described = Describe(kind);
                described.version = 1;
                described.format = 4; // TextureFormat RGBA32
                // A stored value of 3 that must not survive: after the read the colour space is 1
                // in both kinds of project.
                described.colorSpace = 3;
                Stored stored = Store(described, kind.type);
                PixelBufferTexture* read = kind.make(*this);
                CheckedReadInto(*read, stored);
                // The same stored number gives two results: 4 becomes the sRGB format in a linear
                // project and the plain one in a gamma project.
                EXPECT_EQ(space == ColorSpace::Linear ? uint32_t(kFormatRGBA8_SRGB) : uint32_t(kFormatRGBA8_UNorm), read->GetGraphicsFormat());
                EXPECT_EQ(1, read->GetStoredColorSpace());
                EXPECT_NE(nullptr, read->GetImageData());
            }
        // A version-1 volume's mip flag gives the full chain of its largest side.
        StoredPixelTexture old;
        old.version = 1;
        old.volume = true;
        old.format = 4;
        old.width = 16;
        old.height = 8;
        old.depth = 4;
        old.mipMap = true;
        Stored stored = Store(old, "Texture3D");
        Texture3D* read = Make<Texture3D>();
        CheckedReadInto(*read, stored);
        // Only the level count matters here, as no pixels are stored. The largest side is 16,
        // giving 16, 8, 4, 2, 1.
        EXPECT_EQ(5, read->GetMipmapCount());
    }

    TEST_F(PixelBufferTextureTests, StoredSizesThatDisagreeLoadWithoutPixelsAndOneError)
    {
        struct Hostile
        {
            const char* name;
            // A plain function pointer, not a std::function, because the check below tells one
            // case apart by comparing pointers.
            void (*change)(StoredPixelTexture&);
        };
        // The fifth row is looked up by its index below, so new rows belong after it. Each row
        // breaks one agreement: a 4x4 layout needs 128 bytes for two slices where 32 are stored, a
        // 2x2 level has a chain of two and not nine, and 6 x 635757607 = 3814545642 is above the
        // largest int, 2147483647.
        const Hostile cases[] = {
            {"recorded size short", [](StoredPixelTexture& s) { s.dataSize -= 4; }},
            {"recorded size long", [](StoredPixelTexture& s) { s.dataSize *= 2; }},
            {"bytes short of the layout", [](StoredPixelTexture& s) { s.pixels.resize(s.pixels.size() - 4); s.dataSize = uint32_t(s.pixels.size()); }},
            {"layout larger than the bytes", [](StoredPixelTexture& s) { s.width = 4; s.height = 4; }},
            {"count past the file", [](StoredPixelTexture& s) { s.pixelCount = 0x7FFFFFF0u; s.pixels.clear(); }},
            {"mips past the chain", [](StoredPixelTexture& s) { s.mipCount = 9; }},
            {"no format", [](StoredPixelTexture& s) { s.format = -3; }},
            {"no slices", [](StoredPixelTexture& s) { s.depth = 0; }},
            // Six faces of so many cubes overflow an int.
            {"slices past any limit", [](StoredPixelTexture& s) { s.depth = 635757607; }},
            {"negative slices", [](StoredPixelTexture& s) { s.depth = -939524097; }},
            {"huge sizes", [](StoredPixelTexture& s) { s.width = s.height = 1 << 20; }},
        };
        for (const Kind& kind : Kinds())
            for (const Hostile& hostile : cases)
                for (bool checked : {false, true})
                {
                    SCOPED_TRACE(std::string(kind.type) + ": " + hostile.name + (checked ? " checked" : " stream"));
                    StoredPixelTexture described = Describe(kind);
                    hostile.change(described);
                    Stored stored = Store(described, kind.type);
                    PixelBufferTexture* read = kind.make(*this);
                    TestLogCapture log;
                    ReadStored(*read, stored, checked);
                    EXPECT_EQ(nullptr, read->GetImageData());
                    EXPECT_EQ(0u, read->GetImageDataSize());
                    // One error naming the texture; a count past the file fails the reader itself
                    // (the checked one refuses the block before the texture sees it).
                    const std::vector<std::string> errors = log.Errors();
                    // Counts the messages that give the class followed by the texture's quoted
                    // name, to separate the texture's own report from one made by a reader.
                    const auto ours = std::count_if(errors.begin(), errors.end(),
                                                    [&](const std::string& e) { return e.find(std::string(kind.type) + " ''") != std::string::npos; });
                    if (hostile.change == cases[4].change)
                        EXPECT_FALSE(errors.empty());
                    else
                    {
                        // Together these demand a single message that is also the texture's own.
                        EXPECT_EQ(1, ours);
                        EXPECT_EQ(1u, errors.size());
                    }
                    m_Device.ClearCalls();
                    // A texture left without pixels must get through the rest of loading, and an
                    // upload asked for by hand, without reaching the device.
                    read->AwakeFromLoad(0);
                    read->UploadTexture();
                    EXPECT_TRUE(m_Device.Calls().empty());
                }
    }
}
