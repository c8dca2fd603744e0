#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDescriptors.h"
#include "Runtime/GfxDevice/GfxDeviceTextureHooks.h"
#include "Runtime/GfxDevice/GfxResourceID.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    // A conversion the texture layer would install: RGB8 to RGBA8 with opaque alpha.
    int s_Conversions = 0;
    // Does tightly packed RGB8 to RGBA8 and turns down any other pair of formats. Only conversions
    // it carries out are counted, so s_Conversions tells a test whether its data was converted or
    // went up as given.
    bool ConvertRGBToRGBA(const void* source, uint32_t sourceFormat, void* destination, uint32_t destinationFormat, int width, int height, int depth)
    {
        if (sourceFormat != kFormatRGB8_UNorm || destinationFormat != kFormatRGBA8_UNorm)
            return false;
        ++s_Conversions;
        const uint8_t* in = static_cast<const uint8_t*>(source);
        uint8_t* out = static_cast<uint8_t*>(destination);
        // Pixel i is read at byte 3i and written at byte 4i, with no row padding. For 10, 20, 30,
        // 40, 50, 60, pixel 1 reads bytes 3 to 5 and writes 40, 50, 60, 255 at bytes 4 to 7. The
        // two buffers must not overlap: pixel 0's alpha lands on byte 3, which would still be
        // unread input.
        for (int i = 0; i < width * height * depth; ++i)
            out[i * 4] = in[i * 3], out[i * 4 + 1] = in[i * 3 + 1], out[i * 4 + 2] = in[i * 3 + 2], out[i * 4 + 3] = 255;
        return true;
    }

    // Remembers the IDs a test uses, so that TearDown can delete them even when an assertion ends
    // the test early.
    class TexturesMetalTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            // A failure here leaves SetUp before the hook is installed. TearDown still runs, but
            // ids is empty by then, so its loop never touches the device.
            ASSERT_NE(nullptr, MakeDevice());
            SetGfxDeviceTextureHooks({&ConvertRGBToRGBA});
            // The counter is shared by the tests in the process, so it starts again from 0 for
            // each one.
            s_Conversions = 0;
        }
        void TearDown() override
        {
            // The list also holds IDs that never got an entry and IDs a test has already deleted,
            // so DeleteTexture has to accept both. The loop comes before the base TearDown because
            // it needs the device.
            for (TextureID id : ids)
                device->DeleteTexture(id);
            SetGfxDeviceTextureHooks({});
            MetalDeviceTestFixture::TearDown();
            EXPECT_EQ(0, MTLStandInErrorCount() - standInErrorsAtStart) << MTLStandInLastError();
        }

        // Reserves a number only; the ID has no entry until something is uploaded or registered
        // under it.
        TextureID NewID()
        {
            ids.push_back(TextureID(AllocateTextureIDValue()));
            return ids.back();
        }
        // The pointer is borrowed from the entry, which holds the reference. After an upload that
        // may replace the texture, ask again instead of using the old pointer.
        MTLTexture* TextureOf(TextureID id) const
        {
            const MetalTextureEntry* entry = device->GetTextures().Find(id);
            return entry != nullptr ? entry->texture : nullptr;
        }
        static std::vector<uint8_t> Level(MTLTexture& texture, NSUInteger level, NSUInteger slice = 0)
        {
            const uint8_t* bytes = texture.standInLevelBytes(level, slice);
            // A volume level has one image per depth step, so a 2x2x3 RGBA8 level gives 16 * 3 =
            // 48 bytes. The bytes are copied, so later writes to the texture do not change a
            // result already taken.
            return std::vector<uint8_t>(bytes, bytes + texture.levelImageBytes(level) * texture.levelDepth(level));
        }
        static std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
        {
            std::vector<uint8_t> bytes(size);
            // The step of 7 is odd, so values repeat only after 256 bytes: seed 1 gives 1, 8, 15
            // and so on. Data read from a wrong offset therefore differs, unless it is off by a
            // multiple of 256.
            for (size_t i = 0; i < size; ++i)
                bytes[i] = uint8_t(seed + i * 7);
            return bytes;
        }
        // A render pass that ends at once: what runs when passes end.
        void RunEmptyPass()
        {
            device->EnsureRenderEncoder();
            device->FinishCurrentPass(true);
            // Waits for the GPU work to complete, so a caller can read the result of a blit as
            // soon as this returns.
            device->Commit(GfxDeviceMetalBase::kCommitWaitCompleted);
        }

        std::vector<TextureID> ids;
        // Set when the fixture object is constructed, before SetUp, so errors raised in SetUp are
        // counted as well.
        int standInErrorsAtStart = MTLStandInErrorCount();
    };
}

TEST_F(TexturesMetalTest, TwoDimensionalUploadsKeepTheirLevelsInOrder)
{
    const TextureID id = NewID();
    // The chain from 8x8 to 1x1 takes 256 + 64 + 16 + 4 = 340 bytes, largest level first, with no
    // gaps.
    const std::vector<uint8_t> data = Pattern(8 * 8 * 4 + 4 * 4 * 4 + 2 * 2 * 4 + 4, 1);
    device->UploadTexture2D(id, kMetalTexture2D, data.data(), data.size(), 8, 8, kFormatRGBA8_UNorm, 4, 0, 0);
    MTLTexture* texture = TextureOf(id);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, texture->pixelFormat());
    EXPECT_EQ(MTLTextureType2D, texture->textureType());
    EXPECT_EQ(4u, texture->mipmapLevelCount());
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 256), Level(*texture, 0));
    // Level 3 starts at byte 256 + 64 + 16 = 336 and is the single pixel that ends the data.
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 256 + 64 + 16, data.end()), Level(*texture, 3));

    // Width 0 makes nothing.
    const TextureID empty = NewID();
    device->UploadTexture2D(empty, kMetalTexture2D, data.data(), data.size(), 0, 8, kFormatRGBA8_UNorm, 1, 0, 0);
    EXPECT_EQ(nullptr, device->GetTextures().Find(empty));

    // An sRGB format picks the sRGB pixel format.
    const TextureID srgb = NewID();
    device->UploadTexture2D(srgb, kMetalTexture2D, data.data(), data.size(), 8, 8, kFormatRGBA8_SRGB, 1, 0, 0);
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm_sRGB, TextureOf(srgb)->pixelFormat());

    device->DeleteTexture(id);
    EXPECT_EQ(nullptr, device->GetTextures().Find(id));
}

// The levels kept are those above the smallest side the format allows: PVRTC 4 bpp stops at
// 8 x 8 in 2-D and at 16 x 16 in a cube; uncompressed formats keep their whole chain.
TEST_F(TexturesMetalTest, MipCountFollowsTheSmallestSideOfTheFormat)
{
    struct Case
    {
        uint32_t format;
        int dimension;
        NSUInteger levels;
    };
    // Each case starts at side 32 and asks for 6 levels. PVRTC keeps 32, 16 and 8 in 2-D, which is
    // 3 levels, and 32 and 16 in a cube, which is 2. RGBA8 goes down to 1 and keeps its 6.
    const Case cases[] = {
        {kFormatRGBA_PVRTC4BPP_UNorm, kMetalTexture2D, 3},
        {kFormatRGBA_PVRTC4BPP_UNorm, kMetalTextureCube, 2},
        {kFormatRGBA8_UNorm, kMetalTexture2D, 6},
    };
    // Room for six faces at the 8192-byte stride used below. The largest chain here, RGBA8 from
    // 32x32 down, needs 5460 bytes, so no case runs short; the contents do not matter, as only
    // level counts are checked.
    const std::vector<uint8_t> data(6 * 8192, 0x5A);
    for (const Case& c : cases)
    {
        const TextureID id = NewID();
        if (c.dimension == kMetalTextureCube)
            device->UploadTextureCube(id, data.data(), data.size(), 8192, 32, int(c.format), 6, 0);
        else
            device->UploadTexture2D(id, c.dimension, data.data(), data.size(), 32, 32, int(c.format), 6, 0, 0);
        MTLTexture* texture = TextureOf(id);
        ASSERT_NE(nullptr, texture) << c.format;
        EXPECT_EQ(c.levels, texture->mipmapLevelCount()) << c.format << " dimension " << c.dimension;
    }
}

// The conversion count separates the two cases: RGB8 has to pass through the installed hook, while
// a packed 16-bit format must leave the count where it was.
TEST_F(TexturesMetalTest, DataInAnotherLayoutIsConvertedFirst)
{
    const TextureID rgb = NewID();
    const std::vector<uint8_t> pixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    device->UploadTexture2D(rgb, kMetalTexture2D, pixels.data(), pixels.size(), 2, 2, kFormatRGB8_UNorm, 1, 0, 0);
    ASSERT_NE(nullptr, TextureOf(rgb));
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, TextureOf(rgb)->pixelFormat());
    EXPECT_EQ(1, s_Conversions);
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}), Level(*TextureOf(rgb), 0));

    // RGBA 4444 goes up as it is.
    const TextureID packed = NewID();
    const std::vector<uint8_t> shorts = Pattern(2 * 2 * 2, 3);
    device->UploadTexture2D(packed, kMetalTexture2D, shorts.data(), shorts.size(), 2, 2, kFormatRGBA4_UNorm, 1, 0, 0);
    // Still 1 from the RGB8 upload above, so the 4444 data did not reach the conversion.
    EXPECT_EQ(1, s_Conversions);
    EXPECT_EQ(MTLPixelFormatABGR4Unorm, TextureOf(packed)->pixelFormat());
    EXPECT_EQ(shorts, Level(*TextureOf(packed), 0));
}

TEST_F(TexturesMetalTest, EveryDimensionUploadsEverySlice)
{
    // A cube: face f's data starts f face sizes in.
    const TextureID cube = NewID();
    const std::vector<uint8_t> faces = Pattern(6 * 16, 9);
    device->UploadTextureCube(cube, faces.data(), faces.size(), 16, 2, kFormatRGBA8_UNorm, 1, 0);
    ASSERT_NE(nullptr, TextureOf(cube));
    EXPECT_EQ(MTLTextureTypeCube, TextureOf(cube)->textureType());
    // Face 5 starts at byte 5 * 16 = 80. Checking the last face shows up a wrong stride, which
    // face 0 would hide.
    EXPECT_EQ(std::vector<uint8_t>(faces.begin() + 5 * 16, faces.end()), Level(*TextureOf(cube), 0, 5));

    // A volume: every depth image of a level, and never sRGB.
    const TextureID volume = NewID();
    // Level 0 is 2x2x3 pixels, or 48 bytes. Depth halves along with the other sides, so level 1 is
    // 1x1x1 and takes the last 4 bytes.
    const std::vector<uint8_t> voxels = Pattern(2 * 2 * 3 * 4 + 1 * 1 * 1 * 4, 4);
    device->UploadTexture3D(volume, voxels.data(), voxels.size(), 2, 2, 3, kFormatRGBA8_SRGB, 2, 0);
    ASSERT_NE(nullptr, TextureOf(volume));
    EXPECT_EQ(MTLTextureType3D, TextureOf(volume)->textureType());
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, TextureOf(volume)->pixelFormat());
    EXPECT_EQ(std::vector<uint8_t>(voxels.begin(), voxels.begin() + 48), Level(*TextureOf(volume), 0));
    EXPECT_EQ(std::vector<uint8_t>(voxels.begin() + 48, voxels.end()), Level(*TextureOf(volume), 1));

    // A 2-D array: size is the bytes of one slice.
    const TextureID array = NewID();
    const std::vector<uint8_t> slices = Pattern(3 * 16, 2);
    // Passes 16, the bytes of one slice, although the buffer holds 48. Slice 2 is then read from
    // byte 32.
    device->UploadTexture2DArray(array, slices.data(), 16, 2, 2, 3, kFormatRGBA8_UNorm, 1, 0);
    ASSERT_NE(nullptr, TextureOf(array));
    EXPECT_EQ(MTLTextureType2DArray, TextureOf(array)->textureType());
    EXPECT_EQ(3u, TextureOf(array)->arrayLength());
    EXPECT_EQ(std::vector<uint8_t>(slices.begin() + 32, slices.end()), Level(*TextureOf(array), 0, 2));

    // Cube arrays are not claimed by this device: nothing is made.
    const TextureID cubeArray = NewID();
    device->UploadTextureCubeArray(cubeArray, faces.data(), 16, 2, 1, kFormatRGBA8_UNorm, 1, 0);
    EXPECT_EQ(nullptr, device->GetTextures().Find(cubeArray));
}

// Sizes come from the texture's file: data short of the levels, or sizes past the device's
// limits, are refused before anything is read or allocated.
TEST_F(TexturesMetalTest, DataShortOfItsLevelsIsRefused)
{
    const std::vector<uint8_t> data(8 * 8 * 4, 1);
    const TextureID shortData = NewID();
    // Two levels need 256 + 64 = 320 bytes and the data has 256. The size check comes after the
    // entry is made, so the ID has a texture even though nothing was uploaded to it.
    device->UploadTexture2D(shortData, kMetalTexture2D, data.data(), data.size(), 8, 8, kFormatRGBA8_UNorm, 2, 0, 0);
    ASSERT_NE(nullptr, TextureOf(shortData)) << "the texture exists, without contents";
    expectedErrors.push_back("Metal: texture " + std::to_string(shortData) + " data of 256 bytes is too small for 1 slices of 2 levels of 8x8x1 (320 bytes); nothing is uploaded");

    const TextureID shortFaces = NewID();
    // A 4x4 RGBA8 face is 64 bytes, so the 256 bytes cover four faces of the six, and the upload
    // is refused as a whole.
    device->UploadTextureCube(shortFaces, data.data(), data.size(), 64, 4, kFormatRGBA8_UNorm, 1, 0);
    expectedErrors.push_back("Metal: texture " + std::to_string(shortFaces) + " data of 256 bytes is too small for 6 slices of 1 levels of 4x4x1 (384 bytes); nothing is uploaded");

    const TextureID huge = NewID();
    device->UploadTexture2D(huge, kMetalTexture2D, data.data(), data.size(), 1 << 20, 8, kFormatRGBA8_UNorm, 1, 0, 0);
    // Unlike short data, a size past the limits leaves no entry at all.
    EXPECT_EQ(nullptr, device->GetTextures().Find(huge));
    expectedErrors.push_back("Metal: texture " + std::to_string(huge) + " of 1048576x8x1 exceeds what the device can hold; nothing is uploaded");
}

// Covers a texture with several levels, where a region update has to write into the existing
// texture and leave the rest of it alone.
TEST_F(TexturesMetalTest, RegionUpdatesWriteTheLevelTheyName)
{
    const TextureID id = NewID();
    // Zeros throughout, so a write to the wrong level shows up in the comparisons below.
    const std::vector<uint8_t> chain(16 * 16 * 4 + 8 * 8 * 4 + 4 * 4 * 4, 0);
    device->UploadTexture2D(id, kMetalTexture2D, chain.data(), chain.size(), 16, 16, kFormatRGBA8_UNorm, 3, 0, 0);
    MTLTexture* texture = TextureOf(id);
    ASSERT_NE(nullptr, texture);

    const std::vector<uint8_t> region = Pattern(2 * 2 * 4, 50);
    // The arguments after the size are level 2, x 2, y 1, then width 2 and height 2.
    device->UploadTextureSubData2D(id, region.data(), region.size(), 2, 2, 1, 2, 2, kFormatRGBA8_UNorm, 0);
    EXPECT_EQ(texture, TextureOf(id)) << "written in place";
    const std::vector<uint8_t> level2 = Level(*texture, 2);
    // Level 2 is 4x4 with 16-byte rows, so row 1 starts at byte 16 and x 2 is 8 bytes further in.
    // The region's first row of 8 bytes is expected at bytes 24 to 31.
    EXPECT_EQ(std::vector<uint8_t>(region.begin(), region.begin() + 8), std::vector<uint8_t>(level2.begin() + 16 + 8, level2.begin() + 16 + 16));
    EXPECT_EQ(std::vector<uint8_t>(8 * 8 * 4, 0), Level(*texture, 1)) << "other levels are untouched";
    EXPECT_EQ(std::vector<uint8_t>(16 * 16 * 4, 0), Level(*texture, 0));

    // Outside the level, past the mips, or data short of the region: refused.
    device->UploadTextureSubData2D(id, region.data(), region.size(), 2, 3, 3, 2, 2, kFormatRGBA8_UNorm, 0);
    expectedErrors.push_back("Metal: texture " + std::to_string(id) + " region (3, 3) 2x2 is outside level 2 (4x4); nothing is uploaded");
    // The texture has levels 0 to 2. Level 3 counts as 0x0, so even a single pixel is outside it.
    device->UploadTextureSubData2D(id, region.data(), region.size(), 3, 0, 0, 1, 1, kFormatRGBA8_UNorm, 0);
    expectedErrors.push_back("Metal: texture " + std::to_string(id) + " region (0, 0) 1x1 is outside level 3 (0x0); nothing is uploaded");
    // A 2x2 RGBA8 region takes 16 bytes, so 15 is the closest size that must be refused.
    device->UploadTextureSubData2D(id, region.data(), 15, 0, 0, 0, 2, 2, kFormatRGBA8_UNorm, 0);
    expectedErrors.push_back("Metal: texture " + std::to_string(id) + " region data of 15 bytes is too small for 2x2 (16 bytes); nothing is uploaded");
    EXPECT_EQ(std::vector<uint8_t>(16 * 16 * 4, 0), Level(*texture, 0));
}

// Tests both sides of the boundary: a region of the full size swaps the entry's texture for a new
// one, and a region one pixel narrower keeps the texture.
TEST_F(TexturesMetalTest, ARegionCoveringASingleLevelTextureMakesANewOne)
{
    const TextureID id = NewID();
    const std::vector<uint8_t> first(4 * 4 * 4, 1);
    device->UploadTexture2D(id, kMetalTexture2D, first.data(), first.size(), 4, 4, kFormatRGBA8_UNorm, 1, 0, 0);
    MTLTexture* original = TextureOf(id);
    const std::vector<uint8_t> whole = Pattern(4 * 4 * 4, 8);
    device->UploadTextureSubData2D(id, whole.data(), whole.size(), 0, 0, 0, 4, 4, kFormatRGBA8_UNorm, 0);
    // The old pointer is only compared here and never read through, since the entry may have held
    // the last reference to it.
    EXPECT_NE(original, TextureOf(id));
    EXPECT_EQ(whole, Level(*TextureOf(id), 0));

    MTLTexture* second = TextureOf(id);
    const std::vector<uint8_t> smaller = Pattern(3 * 4 * 4, 20);
    device->UploadTextureSubData2D(id, smaller.data(), smaller.size(), 0, 0, 0, 3, 4, kFormatRGBA8_UNorm, 0);
    EXPECT_EQ(second, TextureOf(id)) << "one pixel narrower writes in place";
    const std::vector<uint8_t> level = Level(*second, 0);
    // Row 0 is 16 bytes. The 3-pixel region replaces the first 12, and the fourth pixel keeps its
    // value from the earlier full upload.
    EXPECT_EQ(std::vector<uint8_t>(smaller.begin(), smaller.begin() + 12), std::vector<uint8_t>(level.begin(), level.begin() + 12));
    EXPECT_EQ(std::vector<uint8_t>(whole.begin() + 12, whole.begin() + 16), std::vector<uint8_t>(level.begin() + 12, level.begin() + 16));
}

// A texture handed out keeps its identity: later uploads of the same shape reach it by a blit
// when a pass ends; another shape replaces it once, with the warning.
TEST_F(TexturesMetalTest, HandedOutTexturesFollowUploadsOfTheirShape)
{
    const TextureID id = NewID();
    const std::vector<uint8_t> first(4 * 4 * 4, 1);
    device->UploadTexture2D(id, kMetalTexture2D, first.data(), first.size(), 4, 4, kFormatRGBA8_UNorm, 1, 0, 0);
    // From this call on the device must go on returning this same object for the ID, as long as
    // uploads keep its shape.
    MTLTexture* native = static_cast<MTLTexture*>(device->GetNativeTexturePointer(id));
    ASSERT_NE(nullptr, native);

    const std::vector<uint8_t> second = Pattern(4 * 4 * 4, 30);
    device->UploadTexture2D(id, kMetalTexture2D, second.data(), second.size(), 4, 4, kFormatRGBA8_UNorm, 1, 0, 0);
    EXPECT_EQ(native, device->GetNativeTexturePointer(id));
    // The entry has moved to a new texture with the new data, while the handed-out one waits for
    // its copy. The two stay separate objects even after the copy has run.
    EXPECT_NE(native, TextureOf(id));
    EXPECT_EQ(1u, device->GetTextures().GetPendingCopyCount());
    EXPECT_EQ(first, Level(*native, 0)) << "not before a pass ends";
    RunEmptyPass();
    EXPECT_EQ(0u, device->GetTextures().GetPendingCopyCount());
    EXPECT_EQ(second, Level(*native, 0));

    const std::vector<uint8_t> larger(8 * 8 * 4, 3);
    device->UploadTexture2D(id, kMetalTexture2D, larger.data(), larger.size(), 8, 8, kFormatRGBA8_UNorm, 1, 0, 0);
    // The repeat at the same new size must not log the warning again, hence the count of 1 below.
    device->UploadTexture2D(id, kMetalTexture2D, larger.data(), larger.size(), 8, 8, kFormatRGBA8_UNorm, 1, 0, 0);
    EXPECT_EQ(1, std::count_if(log.Messages().begin(), log.Messages().end(),
                     [](const std::string& message) { return message.find("You are reformatting texture, after you got pointer to it") == 0; }));
    EXPECT_EQ(TextureOf(id), device->GetNativeTexturePointer(id)) << "the new texture is handed out from now on";
    // The test holds no reference to the old texture, so this read depends on the device keeping
    // it alive after the replacement.
    EXPECT_EQ(4u, native->width()) << "the old one stays as it was";
}

// Follows reference counts as well as pointers: the test keeps its own references in MTLRef, so a
// count of 1 means the entry has let go of its reference.
TEST_F(TexturesMetalTest, EntriesTakeRegisteredTexturesAndTheirSecondOne)
{
    MTLRef<MTLTextureDescriptor> descriptor = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false));
    MTLRef<MTLTexture> made = MTLRef<MTLTexture>::Adopt(GetMetalGlobals().device->newTextureWithDescriptor(descriptor.get()));
    MTLRef<MTLTexture> resolved = MTLRef<MTLTexture>::Adopt(GetMetalGlobals().device->newTextureWithDescriptor(descriptor.get()));
    const TextureID id = NewID();
    device->RegisterNativeTexture(id, made.get(), 0);
    device->GetTextures().SetSecondTextureForID(id, resolved.get());
    EXPECT_EQ(made.get(), TextureOf(id));
    EXPECT_EQ(resolved.get(), device->GetTextures().Find(id)->secondTexture);
    EXPECT_EQ(2u, made->retainCount()) << "the entry holds its own reference";

    MTLRef<MTLTexture> replacement = MTLRef<MTLTexture>::Adopt(CloneTextureWithUsage(*resolved, MTLTextureUsageShaderWrite, -1));
    ASSERT_TRUE(replacement);
    EXPECT_EQ(MTLTextureUsageShaderRead | MTLTextureUsageShaderWrite, replacement->usage());
    // The old pointer passed in matches the second texture, so that one is replaced and the main
    // texture stays.
    device->GetTextures().ReplaceTextureInEntry(id, resolved.get(), replacement.get());
    EXPECT_EQ(replacement.get(), device->GetTextures().Find(id)->secondTexture);
    EXPECT_EQ(1u, resolved->retainCount());

    // Registering again drops the second texture.
    device->RegisterNativeTexture(id, made.get(), 0);
    EXPECT_EQ(nullptr, device->GetTextures().Find(id)->secondTexture);
    device->UnregisterNativeTexture(id);
    EXPECT_EQ(nullptr, device->GetTextures().Find(id));
    EXPECT_EQ(1u, made->retainCount());

    // Identifiers past the map are logged and hold nothing.
    device->RegisterNativeTexture(GfxResourceIDMap::kMaxID, made.get(), 0);
    EXPECT_EQ(nullptr, device->GetTextures().Find(GfxResourceIDMap::kMaxID));
    expectedErrors.push_back("Resource ID out of range in SetResource: 1048576 (max is 1048575)");
    expectedErrors.push_back("Resource ID out of range in GetResource: 1048576 (max is 1048575)");
}

TEST_F(TexturesMetalTest, SamplerSettingsGoIntoTheEntry)
{
    const TextureID id = NewID();
    const std::vector<uint8_t> data(16, 0);
    device->UploadTexture2D(id, kMetalTexture2D, data.data(), data.size(), 2, 2, kFormatRGBA8_UNorm, 1, 0, 0);
    TextureSamplerParams params {};
    // The three wrap modes differ from one another, so swapped axes would fail the comparison
    // below.
    params.dimension = 2, params.filterMode = 2, params.wrapU = 1, params.wrapV = 3, params.wrapW = 2, params.anisoLevel = 9, params.hasMipMap = true;
    device->SetTextureParams(id, &params);
    const MetalSamplerKey& key = device->GetTextures().Find(id)->sampler;
    // The last value is the key's flags: bit 0 is set and kMetalSamplerCompare, which is 2, is
    // clear.
    EXPECT_EQ((std::vector<int>{2, 1, 3, 2, 9, 1}), (std::vector<int>{key.filter, key.wrapU, key.wrapV, key.wrapW, key.anisotropy, key.flags}));
    device->SetTextureParams(NewID(), &params); // no entry: nothing
}

// The staged path: record, creation and fill on a job thread, the finish on the device thread.
TEST_F(TexturesMetalTest, StagedCreationMakesTheTextureOnTheCallingThread)
{
    const TextureID id = NewID();
    bool flag = false;
    // The staged path turns down cubes even for an ID without an entry; the same ID is accepted
    // for a 2-D texture on the next line.
    EXPECT_FALSE(device->CanCreateTextureAsync(id, kMetalTextureCube, &flag));
    ASSERT_TRUE(device->CanCreateTextureAsync(id, kMetalTexture2D, &flag));
    EXPECT_TRUE(flag);

    const std::vector<uint8_t> pixels = Pattern(4 * 4 * 4 + 2 * 2 * 4 + 4, 11);
    // No data size is passed, so the buffer has to cover the levels asked for: 64 + 16 + 4 = 84
    // bytes for three levels from 4x4.
    void* record = device->CreateTextureUploadRecord(id, kMetalTexture2D, pixels.data(), 4, 4, kFormatRGBA8_UNorm, 3, 0);
    ASSERT_NE(nullptr, record);
    std::thread::id made;
    std::thread job([&] {
        void* handle = nullptr;
        // A failed ASSERT leaves only the lambda. The thread ID in made then keeps its default
        // value and the comparison after the join fails too.
        ASSERT_TRUE(device->CreateTextureForUploadRecord(record, &handle));
        device->FillTextureUpload(record);
        made = static_cast<TextureUploadMetal*>(record)->texture->standInCreationThread();
        // The handle is freed before the upload is finished, and the finish below still finds the
        // texture, because the record has its own reference.
        device->FreeTextureUploadHandle(&handle);
        EXPECT_EQ(nullptr, handle);
    });
    // Has to be read before the join, after which get_id returns the ID of no thread. The join
    // also makes the job's write to made visible here.
    const std::thread::id jobThread = job.get_id();
    job.join();
    EXPECT_EQ(jobThread, made);
    EXPECT_EQ(nullptr, device->GetTextures().Find(id)) << "registered only when finished";
    // Back on the device thread, as registering changes the shared ID map. The entry exists only
    // from this point on.
    device->FinishTextureUpload(record);
    ASSERT_NE(nullptr, TextureOf(id));
    EXPECT_EQ(3u, TextureOf(id)->mipmapLevelCount());
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 64), Level(*TextureOf(id), 0));
    EXPECT_FALSE(device->CanCreateTextureAsync(id, kMetalTexture2D, &flag)) << "an ID with an entry is uploaded in place";
}
