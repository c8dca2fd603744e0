// Texture copies on the recording device: the checks of each form with their messages, the
// CPU mirror copies of readable textures (every cube face, the addressed volume slice, region
// blits with conversion, compressed data), the whole-level rule of depth render textures and
// the device copies each form issues.

#include "Runtime/Graphics/CopyTexture/CopyTexture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // Sets the device limits for the copy tests and offers a texture with known bytes, a filter
    // for logged messages and a count of device copies. A refused copy is judged by its message
    // and by that count staying at zero.
    class CopyTextureTests : public TextureTestFixture
    {
    protected:
        // The base fixture is set up first and the caps are changed afterwards, so that its setup
        // cannot overwrite the values chosen here.
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxTextureSize = 4096;
            caps.maxTextureArraySlices = 16;
            caps.npotSupport = NPOTSupport::kFull;
            caps.has3DTextures = caps.has2DArrayTextures = true;
        }
        // An RGBA32 2-D texture whose byte i holds (i + seed) & 0xFF.
        Texture2D* Make2D(int width, int height, int seed, int format = 4, bool mips = false)
        {
            // Every texture is registered with Keep, so the tests themselves never destroy one.
            Texture2D* texture = Keep(CreateObjectFromCode<Texture2D>());
            EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? Texture2D::kMipChain : 0, 1, -1, nullptr));
            SharedTextureData& store = *texture->GetSharedTextureData();
            // Fills one image of the store. The cast wraps, so with seed 1 byte 255 holds 0. Known
            // bytes let a test work out which source byte must turn up at which destination.
            for (uint64_t i = 0; i < store.GetImageSize(); ++i)
                store.GetData()[i] = uint8_t(i + seed);
            return texture;
        }
        static std::vector<std::string> Messages(const TestLogCapture& log, int mode)
        {
            std::vector<std::string> out;
            // Messages and modes are parallel lists. A message is kept if its mode shares at least
            // one bit with the mask, and the logged order is preserved.
            for (size_t i = 0; i < log.Messages().size(); ++i)
                if ((log.Modes()[i] & mode) != 0)
                    out.push_back(log.Messages()[i]);
            return out;
        }
        // Adds up the three device entry points that the overloads use, so a zero means that none
        // of them reached the device.
        int DeviceCopies() const { return m_Device.Count("CopyTexture") + m_Device.Count("CopyTextureElement") + m_Device.Count("CopyTextureRegion"); }
    };

    TEST_F(CopyTextureTests, RefusalsNameTheirValuesAndCopyNothing)
    {
        // a and b differ only in height, a and c only in mip count: c has nine levels, from 256
        // down to 1. Each pair can therefore trip one particular check.
        Texture2D* a = Make2D(256, 256, 1);
        Texture2D* b = Make2D(256, 128, 2);
        Texture2D* c = Make2D(256, 256, 3, 4, true);
        Cubemap* cube = Keep(CreateObjectFromCode<Cubemap>());
        ASSERT_TRUE(cube->InitTexture(4, 4, kFormatRGBA8_UNorm, 0, nullptr, 1));
        struct Row
        {
            const char* name;
            std::function<bool()> copy;
            const char* error;
        };
        // Each row has to pass every check that runs before the one it aims at, or another message
        // would appear. The region rows miss by a little: 250 + 16 = 266 is past a width of 256,
        // and 120 + 16 = 136 is past a height of 128. The element and mip rows use the first
        // invalid index: 6 of six faces, 9 of nine levels.
        const Row rows[] = {
            {"null source", [&] { return CopyTexture(nullptr, a); }, "Graphics.CopyTexture called with null source texture"},
            {"null destination", [&] { return CopyTexture(a, 0, nullptr, 0); }, "Graphics.CopyTexture called with null destination texture"},
            {"onto itself", [&] { return CopyTexture(a, a); }, "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture."},
            {"sizes", [&] { return CopyTexture(a, b); }, "Graphics.CopyTexture called with mismatching texture sizes (src 256x256x1 dst 256x128x1)"},
            {"types", [&] { return CopyTexture(a, cube); }, "Graphics.CopyTexture called with mismatching texture types (src=2 dst=4)"},
            {"mip counts", [&] { return CopyTexture(a, c); }, "Graphics.CopyTexture called with mismatching mip counts (src 1 dst 9)"},
            {"element onto itself", [&] { return CopyTexture(cube, 2, 0, cube, 2, 0); },
             "Graphics.CopyTexture called with identical source and destination element (srcElement 2, srcMip 0, dstElement 2, dstMip 0)."},
            {"source element", [&] { return CopyTexture(cube, 6, cube, 0); }, "Graphics.CopyTexture called with invalid source element index (got 6, have 6 elements/layers)"},
            {"destination mip", [&] { return CopyTexture(a, 0, 0, c, 0, 9); }, "Graphics.CopyTexture called with invalid destination mip level (got 9, have 9 mips)"},
            {"level sizes", [&] { return CopyTexture(a, 0, 0, b, 0, 0); }, "Graphics.CopyTexture called with mismatching sizes (src 256x256 dst 256x128)"},
            {"negative region", [&] { return CopyTexture(a, 0, 0, -1, 0, 16, 16, c, 0, 0, 0, 0); },
             "Graphics.CopyTexture called with negative region coordinate or size (srcX -1, srcY 0, srcWidth 16, srcHeight 16, dstX 0, dstY 0)"},
            {"region past the source", [&] { return CopyTexture(a, 0, 0, 250, 0, 16, 16, c, 0, 0, 0, 0); },
             "Graphics.CopyTexture called with region not fitting in source element (srcX 250, srcY 0, srcWidth 16, srcHeight 16, srcMip 0)"},
            {"region past the destination", [&] { return CopyTexture(a, 0, 0, 0, 0, 16, 16, b, 0, 0, 0, 120); },
             "Graphics.CopyTexture called with region not fitting in destination element (dstX 0, dstY 120, srcWidth 16, srcHeight 16, dstMip 0)"},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            // Drops calls recorded by the setup or an earlier row, so that the count below belongs
            // to this row alone.
            m_Device.ClearCalls();
            // A fresh capture for each row keeps one row's messages out of the next comparison.
            TestLogCapture log;
            EXPECT_FALSE(row.copy());
            // Comparing the whole list also fails if a refusal logs a second error.
            EXPECT_EQ(std::vector<std::string>{row.error}, log.Errors());
            EXPECT_EQ(0, DeviceCopies());
        }
        // Another face of the same cube is no identical element.
        EXPECT_TRUE(CopyTexture(cube, 1, 0, cube, 2, 0));
        // The largest offset that still fits: 240 + 16 is exactly 256. It also shows that a region
        // copy does not need equal mip counts, since a has one level and c has nine.
        EXPECT_TRUE(CopyTexture(a, 0, 0, 240, 0, 16, 16, c, 0, 0, 0, 0));
    }

    TEST_F(CopyTextureTests, WholeCopiesMirrorEveryCubeFaceAndRefuseOtherDataSizes)
    {
        Cubemap* cubes[2];
        for (int i = 0; i < 2; ++i)
        {
            cubes[i] = Keep(CreateObjectFromCode<Cubemap>());
            ASSERT_TRUE(cubes[i]->InitTexture(2, 2, kFormatRGBA8_UNorm, 0, nullptr, 1));
            SharedTextureData& store = *cubes[i]->GetSharedTextureData();
            // One 2x2 RGBA8 face is 16 bytes, so this fills 96 bytes. The two cubes get different
            // values to make a face that was not copied show up.
            std::memset(store.GetData(), i == 0 ? 0x11 : 0x22, size_t(store.GetImageSize() * 6));
        }
        m_Device.ClearCalls();
        ASSERT_TRUE(CopyTexture(cubes[0], cubes[1]));
        // All six faces go to the device in a single call.
        EXPECT_EQ(1, m_Device.Count("CopyTexture"));
        // Checks all 96 bytes. A mirror that copied only the first face would fail at byte 16,
        // where the old 0x22 would remain.
        const SharedTextureData& copied = *cubes[1]->GetSharedTextureData();
        for (uint64_t i = 0; i < copied.GetImageSize() * 6; ++i)
            ASSERT_EQ(0x11, copied.GetData()[i]) << i;

        // Same device size, other formats: the stores differ in size.
        Texture2D* rgba = Make2D(4, 4, 0);
        Texture2D* alpha = Make2D(4, 4, 0, 1);
        TestLogCapture log;
        // Both textures are 4x4 with one level, so the type, size and mip checks pass, and only
        // the comparison of the CPU stores can refuse: 16 texels of 4 bytes against 16 of 1.
        EXPECT_FALSE(CopyTexture(rgba, alpha));
        EXPECT_EQ(std::vector<std::string>{"Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? (srcsize=64 dstsize=16)"},
                  log.Errors());
    }

    TEST_F(CopyTextureTests, ElementCopiesAddressTheirSliceAndIssueOneDeviceCopyPerLevel)
    {
        Texture3D* volumes[2];
        for (int i = 0; i < 2; ++i)
        {
            volumes[i] = Keep(CreateObjectFromCode<Texture3D>());
            // 2x2x4 texels of 4 bytes make 16 bytes per slice and 64 in all.
            ASSERT_TRUE(volumes[i]->InitTexture(2, 2, 4, kFormatRGBA8_UNorm, false));
        }
        // Slice 2 of the source (bytes 32..47) into slice 1 of the destination.
        for (int i = 0; i < 64; ++i)
            volumes[0]->GetImageData()[i] = uint8_t(i);
        m_Device.ClearCalls();
        ASSERT_TRUE(CopyTexture(volumes[0], 2, 0, volumes[1], 1, 0));
        // Different slice numbers on the two sides catch a mix-up of source and destination
        // element, which equal numbers would hide.
        EXPECT_EQ(0, std::memcmp(volumes[0]->GetImageData() + 32, volumes[1]->GetImageData() + 16, 16));
        // The test never writes to the destination volume, so byte 0 still has the value it got at
        // initialisation. This shows that slice 0 was left alone.
        EXPECT_EQ(0xCD, volumes[1]->GetImageData()[0]);
        // The loop below looks for the source's four arguments in the recorded call: texture ID,
        // element 0, mip 0 and a mip count of 1. The requested slice, 2, must not appear as the
        // element.
        ASSERT_EQ(1, m_Device.Count("CopyTextureElement"));
        // 3-D elements go to the device as Z: element 0.
        for (const std::string& call : m_Device.Calls())
            if (call.rfind("CopyTextureElement", 0) == 0)
                EXPECT_NE(std::string::npos, call.find(" " + std::to_string(volumes[0]->GetTextureID()) + " 0 0 1 ")) << call;

        Texture2DArray* arrays[2];
        for (int i = 0; i < 2; ++i)
        {
            arrays[i] = Keep(CreateObjectFromCode<Texture2DArray>());
            // With mips, a 4x4 slice has levels of 64, 16 and 4 bytes, 84 in all.
            ASSERT_TRUE(arrays[i]->InitTexture(4, 4, 3, kFormatRGBA8_UNorm, true));
        }
        // Fills every level of slice 2, so the check further down covers the whole chain and not
        // just level 0.
        std::memset(arrays[0]->GetImageData() + 2 * arrays[0]->GetSliceDataSize(), 0x5A, size_t(arrays[0]->GetSliceDataSize()));
        m_Device.ClearCalls();
        ASSERT_TRUE(CopyTexture(arrays[0], 2, arrays[1], 0));
        // One device copy for each of the three levels.
        EXPECT_EQ(3, m_Device.Count("CopyTextureElement"));
        for (uint64_t i = 0; i < arrays[1]->GetSliceDataSize(); ++i)
            ASSERT_EQ(0x5A, arrays[1]->GetImageData()[i]) << i;
        // The first byte after the copied slice belongs to slice 1 and must keep its initial
        // value, so no level was written past its end.
        EXPECT_EQ(0xFF, arrays[1]->GetImageData()[arrays[1]->GetSliceDataSize()]);
    }

    TEST_F(CopyTextureTests, RegionsBlitWithConversionAndCompressedDataStaysOnTheDevice)
    {
        Texture2D* source = Make2D(8, 8, 0);
        Texture2D* alpha = Make2D(8, 8, 0, 1);
        // The alpha texture has one byte per texel, so these 64 bytes are the whole 8x8 level.
        // Clearing them makes a single written texel stand out.
        std::memset(alpha->GetSharedTextureData()->GetData(), 0, 64);
        // Texel (2, 1) of the RGBA32 source is bytes 40..43; alpha 43 lands at texel (5, 3).
        ASSERT_TRUE(CopyTexture(source, 0, 0, 2, 1, 1, 1, alpha, 0, 0, 5, 3));
        // Row 3, column 5 is byte 29. With seed 0 each source byte equals its index, so the alpha
        // of texel (2, 1), at 1 * 32 + 2 * 4 + 3 = 43, has the value 43.
        EXPECT_EQ(43, alpha->GetSharedTextureData()->GetData()[3 * 8 + 5]);
        // The neighbour to the left stays 0: the blit wrote one texel and not a whole row.
        EXPECT_EQ(0, alpha->GetSharedTextureData()->GetData()[3 * 8 + 4]);
        EXPECT_EQ(1, m_Device.Count("CopyTextureRegion"));

        Texture2D* etc = Keep(CreateObjectFromCode<Texture2D>());
        ASSERT_TRUE(etc->InitTexture(8, 8, 34, 0, 1, 1, nullptr)); // ETC RGB4
        m_Device.ClearCalls();
        TestLogCapture regionLog;
        // A region with a compressed source still succeeds. It warns that the CPU data is not
        // mirrored and leaves the copy to the device.
        EXPECT_TRUE(CopyTexture(etc, 0, 0, 0, 0, 4, 4, source, 0, 0, 0, 0));
        EXPECT_EQ(std::vector<std::string>{"Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (source texture format 34)"},
                  Messages(regionLog, 0x200));
        EXPECT_EQ(1, m_Device.Count("CopyTextureRegion"));

        m_Device.ClearCalls();
        TestLogCapture elementLog;
        // The same pair without a region is refused. The ETC level takes 32 bytes and the RGBA32
        // level 256, so the bytes cannot be copied raw, and compressed data is not converted. The
        // same warning is logged, but nothing reaches the device.
        EXPECT_FALSE(CopyTexture(etc, 0, 0, source, 0, 0));
        EXPECT_EQ(std::vector<std::string>{"Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (source texture format 34)"},
                  Messages(elementLog, 0x200));
        EXPECT_EQ(0, DeviceCopies());
    }

    // A depth render texture copies only whole levels, to (0, 0), as an element copy on the device.
    TEST_F(CopyTextureTests, DepthRenderTexturesCopyWholeLevelsOnly)
    {
        // The render targets need limits and format support that the fixture's setup does not set,
        // so these must be in place before Create() is called.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 256;
        caps.hasRenderToDepthTexture = true;
        for (uint32_t format : {kFormatRGBA8_UNorm, kFormatD16_UNorm, kFormatD24_UNorm_S8_UInt})
            caps.formatCaps[format] = kFormatUsageSample | kFormatUsageRender;
        RenderTexture* targets[2];
        // Loops by reference to the pointer, so the array itself receives the new objects.
        for (RenderTexture*& target : targets)
        {
            target = Keep(CreateObjectFromCode<RenderTexture>());
            target->SetWidth(16);
            target->SetHeight(16);
            target->SetColorFormat(142); // depth
            ASSERT_TRUE(target->Create());
            // Without this check a target that did not count as depth would take the ordinary
            // region path, and the 8x8 copy below would succeed.
            ASSERT_TRUE(target->HasDepthColorFormat());
        }
        m_Device.ClearCalls();
        TestLogCapture log;
        // An 8x8 region fits inside the 16x16 level, so the general region checks pass and only
        // the depth rule can refuse it.
        EXPECT_FALSE(CopyTexture(targets[0], 0, 0, 0, 0, 8, 8, targets[1], 0, 0, 0, 0));
        EXPECT_TRUE(CopyTexture(targets[0], 0, 0, 0, 0, 16, 16, targets[1], 0, 0, 0, 0));
        // The capture spans both calls, so a single error also shows that the full-size copy
        // logged none.
        EXPECT_EQ(std::vector<std::string>{"Graphics.CopyTexture called with depth resource with region not fitting whole subresource"}, log.Errors());
        // Only the accepted call got to the device, and it went out as an element copy although
        // the region overload was used.
        EXPECT_EQ(1, m_Device.Count("CopyTextureElement"));
        EXPECT_EQ(0, m_Device.Count("CopyTextureRegion"));
    }

    // Conversion refusals: each logs its one message, copies nothing and leaves no temporary
    // taken from the pool. Pairings without a draw (a cube into a 2-D texture, a volume as the
    // source) are refused after the temporary was taken, which goes back; a missing blit
    // shader likewise.
    TEST_F(CopyTextureTests, ConversionRefusalsCopyNothingAndReturnTheTemporary)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 256;
        // 31 and the 15 set at the end of the test differ in one bit. The rows below need that
        // bit, because without it a conversion is refused before any other check matters.
        caps.copyTextureSupport = 31;
        caps.formatCaps[kFormatRGBA8_UNorm] = kFormatUsageSample | kFormatUsageRender;
        // R8 can be sampled but not rendered to, so a destination in this format triggers the
        // refusal about render target formats.
        caps.formatCaps[kFormatR8_UNorm] = kFormatUsageSample;
        Texture2D* flat = Make2D(4, 4, 1);
        Texture2D* other = Make2D(4, 4, 2);
        Texture2D* red = Keep(CreateObjectFromCode<Texture2D>());
        // The expected message for this texture names kFormatR8_UNorm, the graphics format that
        // texture format 63 maps to.
        ASSERT_TRUE(red->InitTexture(4, 4, 63, 0, 1, 1, nullptr));
        Cubemap* cube = Keep(CreateObjectFromCode<Cubemap>());
        ASSERT_TRUE(cube->InitTexture(4, 4, kFormatRGBA8_UNorm, 0, nullptr, 1));
        Texture3D* volume = Keep(CreateObjectFromCode<Texture3D>());
        ASSERT_TRUE(volume->InitTexture(4, 4, 2, kFormatRGBA8_UNorm, false));
        // Never created: the conversion has to refuse it for being a render texture, whatever its
        // state.
        RenderTexture* target = Keep(CreateObjectFromCode<RenderTexture>());
        target->SetWidth(4);
        target->SetHeight(4);
        struct Row
        {
            const char* name;
            std::function<bool()> convert;
            // A std::string, unlike in the first test's table, because one of the messages is put
            // together from a format number.
            std::string error;
        };
        // The last row is a valid pair with a renderable format. It gets past the checks that stop
        // the other rows and fails only when the draw finds no shader.
        const Row rows[] = {
            {"render texture destination", [&] { return ConvertTexture(flat, 0, target, 0); },
             "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead."},
            {"null destination", [&] { return ConvertTexture(flat, 0, nullptr, 0); }, "Graphics.CopyTexture called with null destination texture"},
            {"source element", [&] { return ConvertTexture(cube, 6, other, 0); },
             "Graphics.CopyTexture called with invalid source element index (got 6, have 6 elements/layers)"},
            {"format not renderable", [&] { return ConvertTexture(flat, 0, red, 0); },
             "Unsupported destination format in Graphics.ConvertTexture (" + std::to_string(kFormatR8_UNorm) +
                 "). This is likely because the device does not support this format as a rendertarget format."},
            {"cube into 2-D", [&] { return ConvertTexture(cube, 3, other, 0); },
             "Graphics.ConvertTexture called with unsupported source and destination texture types (src=4 dst=2)"},
            {"volume source", [&] { return ConvertTexture(volume, 1, other, 0); },
             "Graphics.ConvertTexture called with unsupported source and destination texture types (src=3 dst=2)"},
            {"no blit shader", [&] { return ConvertTexture(flat, 0, other, 0); }, "Unable to blit. Shader is not yet initialized!"},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            m_Device.ClearCalls();
            TestLogCapture log;
            EXPECT_FALSE(row.convert());
            EXPECT_EQ(std::vector<std::string>{row.error}, log.Errors());
            EXPECT_EQ(0, DeviceCopies());
            // Checked after every row, so a path that returns early without giving its temporary
            // back is reported under that row's name.
            EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());
        }

        // The same pair as the last row now fails with a different message, which shows that
        // device support is tested before the draw is tried.
        caps.copyTextureSupport = 15;
        TestLogCapture log;
        EXPECT_FALSE(ConvertTexture(flat, 0, other, 0));
        EXPECT_EQ(std::vector<std::string>{"Graphics.ConvertTexture is not supported on the target device."}, log.Errors());
        // Temporaries that the rows handed back can still sit in the shared pool, so it is emptied
        // before the test ends.
        GetRenderBufferManager().Cleanup();
    }
}
