#include "Runtime/GfxDevice/metal/MetalDeviceTestFixture.h"

#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include <cstring>
#include <vector>

namespace
{
    class GfxDeviceMetalResolvesTest : public MetalDeviceTestFixture
    {
    protected:
        void SetUp() override
        {
            MetalDeviceTestFixture::SetUp();
            ASSERT_NE(nullptr, MakeDevice());
            s_Device = device;
            s_Events.clear();
        }
        void TearDown() override
        {
            device->SetRenderTargets(RenderTargetSetup());
            FinishGPUAndWait();
            for (RenderSurfaceBase*& surface : surfaces)
                device->ReleaseRenderSurfaceData(&surface);
            for (TextureID id : textures)
                device->DeleteTexture(id);
            MetalDeviceTestFixture::TearDown();
        }
        RenderSurfaceMetal& Surface(bool color, int format, uint32_t flags = 0, TextureID id = TextureID(0))
        {
            surfaces.push_back(color ? device->CreateRenderSurfaceColor(id, 4, 4, 1, 1, 2, format, flags) : device->CreateRenderSurfaceDepth(id, 4, 4, 1, 1, 2, format, flags));
            return *static_cast<RenderSurfaceMetal*>(surfaces.back());
        }
        static void Fill(MTLTexture& t, uint8_t value)
        {
            std::vector<uint8_t> bytes(t.width() * t.height() * t.formatInfo().bytesPerBlock, value);
            t.replaceRegion(MTLRegionMake2D(0, 0, t.width(), t.height()), 0, bytes.data(), t.width() * t.formatInfo().bytesPerBlock);
        }
        // The plug-in: records its events and the record's fields; fills the texture with data
        // when s_Data is set; deletes the texture on its first event when s_Delete is, and remakes
        // it as a 2 x 2 single-channel texture when s_Remake is.
        static void Callback(int event, void* data)
        {
            s_Events.push_back(event);
            uint8_t* record = static_cast<uint8_t*>(data) - 8;
            if (event == 7 || event == 9)
            {
                std::memcpy(s_Fields, record + (event == 7 ? 24 : 28), sizeof(s_Fields));
                std::memcpy(data, &s_Data, sizeof(void*));
                if (s_Delete)
                    s_Device->DeleteTexture(TextureID(s_DeleteID));
                if (s_Remake)
                {
                    const uint8_t zeros[4] = {};
                    s_Device->UploadTexture2D(TextureID(s_DeleteID), kMetalTexture2D, zeros, sizeof(zeros), 2, 2, kFormatR8_UNorm, 1, 0, 0);
                }
            }
        }
        std::vector<RenderSurfaceBase*> surfaces;
        std::vector<TextureID> textures;
        static GfxDeviceMetal* s_Device;
        static std::vector<int> s_Events;
        static uint32_t s_Fields[4]; // format, width, height, bytes per pixel
        static const void* s_Data;
        static bool s_Delete;
        static bool s_Remake;
        static uint32_t s_DeleteID;
    };
    GfxDeviceMetal* GfxDeviceMetalResolvesTest::s_Device = nullptr;
    std::vector<int> GfxDeviceMetalResolvesTest::s_Events;
    uint32_t GfxDeviceMetalResolvesTest::s_Fields[4];
    const void* GfxDeviceMetalResolvesTest::s_Data = nullptr;
    bool GfxDeviceMetalResolvesTest::s_Delete = false;
    bool GfxDeviceMetalResolvesTest::s_Remake = false;
    uint32_t GfxDeviceMetalResolvesTest::s_DeleteID = 0;
}

TEST_F(GfxDeviceMetalResolvesTest, PluginTextureUpdatesUploadOnlyWhatThePluginGives)
{
    const TextureID id = TextureID(1200);
    std::vector<uint8_t> texels(4 * 4 * 4, 7);
    device->UploadTexture2D(id, kMetalTexture2D, texels.data(), texels.size(), 4, 4, kFormatRGBA8_UNorm, 1, 0, 0);
    textures.push_back(id);
    FinishGPUAndWait();
    // Version 1 (leading byte 0), the plug-in leaves the data null: nothing is uploaded, the end
    // event still arrives.
    uint8_t record[48] = {};
    const uint32_t raw = uint32_t(id);
    std::memcpy(record + 20, &raw, 4);
    s_Data = nullptr;
    device->IssuePluginCustomTextureUpdate(&Callback, record);
    EXPECT_EQ((std::vector<int>{7, 8}), s_Events);
    EXPECT_EQ((std::vector<uint32_t>{4, 4, 4, 4}), std::vector<uint32_t>(s_Fields, s_Fields + 4)); // RGBA32, 4 x 4, 4 bytes
    FinishGPUAndWait();
    EXPECT_EQ(7, device->GetTextures().Find(id)->texture->standInLevelBytes(0, 0)[0]);

    // Version 2 with data: the texture takes it.
    uint8_t second[48] = {1};
    std::memcpy(second + 16, &raw, 4);
    const std::vector<uint8_t> pixels(4 * 4 * 4, 99);
    s_Data = pixels.data();
    s_Events.clear();
    device->IssuePluginCustomTextureUpdate(&Callback, second);
    EXPECT_EQ((std::vector<int>{9, 10}), s_Events);
    FinishGPUAndWait();
    EXPECT_EQ(99, device->GetTextures().Find(id)->texture->standInLevelBytes(0, 0)[5]);

    // A plug-in that deletes the texture in its callback: nothing is uploaded into it.
    s_Delete = true, s_DeleteID = raw;
    s_Events.clear();
    device->IssuePluginCustomTextureUpdate(&Callback, second);
    s_Delete = false;
    textures.clear();
    EXPECT_EQ((std::vector<int>{9, 10}), s_Events);
    EXPECT_EQ(nullptr, device->GetTextures().Find(id));
}

// A plug-in that remakes the texture in another size and format gives data for the texture as it
// now is: the upload takes that texture's format, not the one the record was filled with (which
// read four bytes a texel past the plug-in's single-channel data).
TEST_F(GfxDeviceMetalResolvesTest, PluginTextureUpdateTakesTheTextureThePluginLeft)
{
    const TextureID id = TextureID(1202);
    const uint32_t raw = uint32_t(id);
    std::vector<uint8_t> texels(4 * 4 * 4, 7);
    device->UploadTexture2D(id, kMetalTexture2D, texels.data(), texels.size(), 4, 4, kFormatRGBA8_UNorm, 1, 0, 0);
    textures.push_back(id);
    uint8_t record[48] = {1};
    std::memcpy(record + 16, &raw, 4);
    const std::vector<uint8_t> pixels = {10, 20, 30, 40};
    s_Data = pixels.data();
    s_Remake = true, s_DeleteID = raw;
    device->IssuePluginCustomTextureUpdate(&Callback, record);
    s_Remake = false;
    EXPECT_EQ((std::vector<int>{9, 10}), s_Events);
    EXPECT_EQ((std::vector<uint32_t>{4, 4, 4, 4}), std::vector<uint32_t>(s_Fields, s_Fields + 4)); // what the plug-in was told
    FinishGPUAndWait();
    const MTLTexture& texture = *device->GetTextures().Find(id)->texture;
    EXPECT_EQ(1u, texture.formatInfo().bytesPerBlock);
    EXPECT_EQ(2u, texture.width());
    const uint8_t* bytes = texture.standInLevelBytes(0, 0);
    EXPECT_EQ(pixels, std::vector<uint8_t>(bytes, bytes + 4));
}

TEST_F(GfxDeviceMetalResolvesTest, ColorAndDepthResolvesIntoOtherSurfaces)
{
    RenderSurfaceMetal& source = Surface(true, kFormatRGBA8_UNorm);
    RenderSurfaceMetal& destination = Surface(true, kFormatRGBA8_UNorm, 0, TextureID(1201));
    Fill(*source.texture, 42);
    device->ResolveColorSurface(&source, &destination);
    FinishGPUAndWait();
    EXPECT_EQ(42, destination.texture->standInLevelBytes(0, 0)[15]);

    // A memoryless source hands over its texture, entered under the destination's ID.
    RenderSurfaceMetal& memoryless = Surface(true, kFormatRGBA8_UNorm, kSurfaceMemoryless);
    device->ResolveColorSurface(&memoryless, &destination);
    EXPECT_EQ(memoryless.texture, destination.texture);
    EXPECT_EQ(memoryless.texture, device->GetTextures().Find(TextureID(1201))->texture);

    // The active depth surface's depth into a depth surface's texture.
    RenderSurfaceMetal& color = Surface(true, kFormatRGBA8_UNorm);
    RenderSurfaceMetal& depth = Surface(false, 1);
    RenderSurfaceMetal& copy = Surface(false, 1);
    Fill(*depth.texture, 0x3F);
    RenderTargetSetup setup;
    setup.color[0] = &color;
    setup.colorCount = 1;
    setup.depth = &depth;
    setup.depthLoadAction = kLoadActionLoad;
    device->SetRenderTargets(setup);
    device->ResolveDepthIntoTexture(nullptr, &copy);
    FinishGPUAndWait();
    EXPECT_EQ(0x3F, copy.texture->standInLevelBytes(0, 0)[3]);
}
