#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    class CopyTextureMetalTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
        }
        void TearDown() override
        {
            FinishGPUAndWait();
            for (TextureID id : ids)
                device->DeleteTexture(id);
            for (TextureID id : natives)
                device->UnregisterNativeTexture(id);
            MetalDeviceTestFixture::TearDown();
        }
        // An 8 x 8 texture of the format whose texel (x, y) holds bytes (x, y, 100 + x, 200).
        TextureID Texture(uint32_t format, int size = 8)
        {
            const TextureID id = TextureID(1000 + int(ids.size()));
            std::vector<uint8_t> data;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    for (int v : {x, y, 100 + x, 200})
                        data.push_back(uint8_t(v));
            device->UploadTexture2D(id, kMetalTexture2D, data.data(), data.size(), size, size, int(format), 1, 0, 0);
            ids.push_back(id);
            return id;
        }
        const uint8_t* Texel(TextureID id, int x, int y)
        {
            MTLTexture* t = device->GetTextures().Find(id)->texture;
            return t->standInLevelBytes(0, 0) + (NSUInteger(y) * t->width() + NSUInteger(x)) * 4;
        }
        // The calls on the frame's command buffer so far whose selector starts with prefix.
        int Calls(const std::string& prefix)
        {
            MTLCommandBuffer* buffer = device->GetCommandBuffer(false);
            if (buffer == nullptr)
                return 0;
            const std::vector<std::string> trace = buffer->standInTrace();
            return int(std::count_if(trace.begin(), trace.end(), [&](const std::string& line) { return line.compare(0, prefix.size(), prefix) == 0; }));
        }
        std::vector<std::string> Lines(const std::string& prefix)
        {
            std::vector<std::string> found;
            if (MTLCommandBuffer* buffer = device->GetCommandBuffer(false))
                for (const std::string& line : buffer->standInTrace())
                    if (line.compare(0, prefix.size(), prefix) == 0)
                        found.push_back(line);
            return found;
        }
        std::vector<TextureID> ids, natives;
    };

    std::vector<int> Bytes(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
}

TEST_F(CopyTextureMetalTest, SameFormatsBlitAndOtherRenderableFormatsCopyByRendering)
{
    const TextureID rgba = Texture(kFormatRGBA8_UNorm), other = Texture(kFormatRGBA8_UNorm), bgra = Texture(kFormatBGRA8_UNorm);
    FinishGPUAndWait();
    device->CopyTexture(rgba, other);
    EXPECT_EQ(1, Calls("copyFromTexture:"));
    EXPECT_EQ(0, Calls("renderCommandEncoderWithDescriptor:"));
    FinishGPUAndWait();
    EXPECT_EQ((std::vector<int>{3, 5, 103, 200}), Bytes(Texel(other, 3, 5)));

    // RGBA8 into BGRA8: drawn by the copy shader, the channels where BGRA keeps them.
    device->CopyTexture(rgba, bgra);
    EXPECT_EQ(1, Calls("renderCommandEncoderWithDescriptor:"));
    EXPECT_EQ(1, Calls("drawPrimitives:"));
    FinishGPUAndWait();
    EXPECT_EQ((std::vector<int>{103, 5, 3, 200}), Bytes(Texel(bgra, 3, 5)));
    EXPECT_EQ((std::vector<int>{107, 7, 7, 200}), Bytes(Texel(bgra, 7, 7)));
    EXPECT_NE(0u, device->GetTextures().Find(bgra)->texture->usage() & MTLTextureUsageRenderTarget) << "the ID's texture was made renderable";
}

// The copy text compiles the same each time: a copy by rendering whose text failed to compile
// draws nothing, and the copies after it neither compile it again nor print the failure again.
TEST_F(CopyTextureMetalTest, ACopyTextThatDoesNotCompileIsCompiledAndPrintedOnce)
{
    const TextureID rgba = Texture(kFormatRGBA8_UNorm), bgra = Texture(kFormatBGRA8_UNorm);
    FinishGPUAndWait();
    ExpectCompiledAndPrintedOnce("no copy compiler", [&] { device->CopyTexture(rgba, bgra); });
    EXPECT_EQ(0, Calls("drawPrimitives:"));
}

TEST_F(CopyTextureMetalTest, ARegionBetweenEqualTexelSizesBlitsThroughAView)
{
    const TextureID rgba = Texture(kFormatRGBA8_UNorm), bgra = Texture(kFormatBGRA8_UNorm);
    FinishGPUAndWait();
    // source id, element, mip, mips, x, y, z, width, height, depth, destination id, element, mip, mips, x, y, z
    const int32_t arguments[17] = {int32_t(rgba), 0, 0, 1, 2, 3, 0, 4, 2, 1, int32_t(bgra), 0, 0, 1, 1, 1, 0};
    device->CopyTextureRegion(arguments);
    // The destination is made a copy that allows views (one whole copy), then the region.
    EXPECT_EQ(2, Calls("copyFromTexture:"));
    EXPECT_EQ(0, Calls("drawPrimitives:"));
    FinishGPUAndWait();
    // The bytes as they were: the view reads the destination as the source's format.
    EXPECT_EQ((std::vector<int>{2, 3, 102, 200}), Bytes(Texel(bgra, 1, 1)));
    EXPECT_EQ((std::vector<int>{5, 4, 105, 200}), Bytes(Texel(bgra, 4, 2)));
    EXPECT_EQ((std::vector<int>{0, 0, 100, 200}), Bytes(Texel(bgra, 0, 0))) << "outside the region";
    EXPECT_NE(0u, device->GetTextures().Find(bgra)->texture->usage() & MTLTextureUsagePixelFormatView);
}

TEST_F(CopyTextureMetalTest, ElementsOfCompressedCubeAndPVRTCTextures)
{
    // Mip 3 of a 16 x 16 ETC2 texture is 2 x 2: the copy takes a whole 4 x 4 block. (The device's
    // own uploads keep no level below a block: these are native textures with every level.)
    const TextureID etc[2] = {TextureID(1100), TextureID(1101)};
    for (TextureID id : etc)
    {
        MTLRef<MTLTextureDescriptor> d = MTLRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatETC2_RGB8, 16, 16, true));
        MTLRef<MTLTexture> texture = MTLRef<MTLTexture>::Adopt(s_Device->newTextureWithDescriptor(d.get()));
        ASSERT_EQ(5u, texture->mipmapLevelCount());
        device->RegisterNativeTexture(id, texture.get(), 0);
        natives.push_back(id);
    }
    const int32_t element[8] = {int32_t(etc[0]), 0, 3, 5, int32_t(etc[1]), 0, 3, 5};
    device->CopyTextureElement(element);
    EXPECT_EQ((std::vector<std::string>{"copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:destinationLevel:destinationOrigin: <object> 0 3 {0,0,0} {4,4,1} <object> 0 3 {0,0,0}"}),
        Lines("copyFromTexture:"));
    FinishGPUAndWait();

    // A cube's six faces and a 2-D texture have one element in common.
    const TextureID cube = TextureID(1102);
    const std::vector<uint8_t> faces(6 * 8 * 8 * 4, 9);
    device->UploadTextureCube(cube, faces.data(), faces.size(), faces.size() / 6, 8, kFormatRGBA8_UNorm, 1, 0);
    ids.push_back(cube);
    const TextureID flat = Texture(kFormatRGBA8_UNorm);
    FinishGPUAndWait();
    device->CopyTexture(cube, flat);
    EXPECT_EQ(1, Calls("copyFromTexture:"));
    FinishGPUAndWait();
    EXPECT_EQ((std::vector<int>{9, 9, 9, 9}), Bytes(Texel(flat, 4, 4)));

    // A PVRTC sub-region is refused with its message.
    const TextureID pvrtc[2] = {TextureID(1103), TextureID(1104)};
    const std::vector<uint8_t> pvrtcBlocks(4 * 8 * 2, 0);
    for (TextureID id : pvrtc)
    {
        device->UploadTexture2D(id, kMetalTexture2D, pvrtcBlocks.data(), pvrtcBlocks.size(), 8, 8, kFormatRGBA_PVRTC4BPP_UNorm, 1, 0, 0);
        ids.push_back(id);
    }
    FinishGPUAndWait();
    ConsoleCapture console;
    const int32_t region[17] = {int32_t(pvrtc[0]), 0, 0, 1, 4, 4, 0, 4, 4, 1, int32_t(pvrtc[1]), 0, 0, 1, 0, 0, 0};
    device->CopyTextureRegion(region);
    EXPECT_EQ(0, Calls("copyFromTexture:"));
    EXPECT_EQ("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n", console.Text());
}

TEST_F(CopyTextureMetalTest, UnregisteredAndOutOfRangeIDsCopyNothing)
{
    const TextureID rgba = Texture(kFormatRGBA8_UNorm);
    FinishGPUAndWait();
    device->CopyTexture(rgba, TextureID(4242));
    expectedErrors.push_back("Resource ID out of range in GetResource: 1048576 (max is 1048575)");
    device->CopyTexture(TextureID(0x100000), rgba);
    EXPECT_EQ(0, Calls("copyFromTexture:"));
}
