// 2-D textures on the OpenGL ES device (the host's driver, a pbuffer context): inline pixels
// uploaded by the texture, and streamed pixels read from a resource file and uploaded by the
// forced wait, both read back from the GL texture texel for texel. The read-backs go to the
// test's temporary folder as PNG.

#include "Runtime/Graphics/Texture/Texture2D.h"

#include "Platform/EAGL/EAGLCapture.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The sides differ, so a read-back with swapped axes cannot match.
    constexpr int kWidth = 8;
    constexpr int kHeight = 4;

    // RGBA texels that differ in every channel, bottom row first.
    std::vector<uint8_t> Texels()
    {
        std::vector<uint8_t> texels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // No channel wraps: the last texel (x 7, y 3) is 220, 185, 94, 159. Alpha is 128
                // plus x + 8y, which runs through 0..31, so no two of the 32 texels are equal and
                // a misplaced one shows.
                texels.push_back(uint8_t(x * 30 + 10));
                texels.push_back(uint8_t(y * 60 + 5));
                texels.push_back(uint8_t(255 - x * 20 - y * 7));
                texels.push_back(uint8_t(128 + x + y * 8));
            }
        return texels;
    }

    // Sets up the file system, the read manager and a GLES device on the context of the base
    // fixture, and keeps the textures of the tests in m_Textures so that they are destroyed while
    // the device still exists.
    class Texture2DGLESTests : public GLESContextFixture
    {
    protected:
        void SetUp() override
        {
            GLESContextFixture::SetUp();
            // After a skip nothing below is created and m_Device stays null, which is how TearDown
            // knows that it has nothing to release.
            if (IsSkipped())
                return;
            CreateFileSystem();
            CreateAsyncReadManager();
            m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);
            SetGfxDevice(m_Device);
            SetRealGfxDevice(m_Device);
        }
        void TearDown() override
        {
            // Textures go first, because destroying one releases its device texture and needs the
            // device to be registered still.
            for (Texture2D* texture : m_Textures)
                Object::DestroyObject(texture);
            if (m_Device != nullptr)
            {
                // Both pointers are cleared before the device is deleted, so neither is left
                // pointing at freed memory.
                SetGfxDevice(nullptr);
                SetRealGfxDevice(nullptr);
                TRELM_DELETE(m_Device, kMemGfxDevice);
                DestroyAsyncReadManager();
                ReleaseFileSystem();
            }
            GLESContextFixture::TearDown();
        }
        // Gives an 8x4 RGBA32 texture with one image and one level (128 bytes) and leaves its
        // destruction to TearDown. It is marked not readable, so the texture need not keep its CPU
        // copy once uploaded.
        Texture2D* Make()
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_Textures.push_back(texture);
            EXPECT_TRUE(texture->InitTexture(kWidth, kHeight, 4, 0, 1, 1, nullptr)); // RGBA32
            texture->SetIsReadable(false);
            return texture;
        }
        // Every texel of the texture's GL level 0, as read back through a framebuffer.
        std::vector<uint8_t> ReadBack(const Texture2D& texture, const char* png)
        {
            return ReadBackTextureRGBA(*m_Device, texture.GetTextureID(), kWidth, kHeight, png);
        }

        GfxDeviceGLES* m_Device = nullptr;
        ScratchFolder m_Scratch;
        std::vector<Texture2D*> m_Textures;
        TestWatchdog m_Watchdog{"Texture2DGLESTests"};
    };
}

TEST_F(Texture2DGLESTests, InlinePixelsReadBackTexelForTexel)
{
    Texture2D* texture = Make();
    const std::vector<uint8_t> texels = Texels();
    // The bytes go straight into the store that UploadTexture reads. The store is RGBA32 like the
    // read-back, so the two compare byte for byte with no conversion between them.
    std::memcpy(texture->GetSharedTextureData()->GetData(), texels.data(), texels.size());
    texture->UploadTexture();
    EXPECT_EQ(texels, ReadBack(*texture, "texture2d-inline.png"));
}

TEST_F(Texture2DGLESTests, StreamedPixelsReadBackTexelForTexel)
{
    const std::vector<uint8_t> texels = Texels();
    // The pixels start after 32 zero bytes, so a read that ignored the stream offset would return
    // zeros first and fail the comparison.
    std::string file(32, '\0');
    file.append(texels.begin(), texels.end());
    m_Scratch.Write("level0.resS", file);
    Texture2D* texture = Make();
    StreamingInfo& stream = texture->GetStreamDataForWriting();
    const std::string path = m_Scratch / "level0.resS";
    stream.path.assign(path.c_str());
    stream.offset = 32;
    stream.size = uint32_t(texels.size());
    // The order is that of a real load: the threaded step queues the read, and AwakeFromLoad
    // completes it. The checks below therefore need no polling.
    texture->AwakeFromLoadThreaded();
    texture->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(texels, ReadBack(*texture, "texture2d-streamed.png"));
}

TEST_F(Texture2DGLESTests, PixelsTheDeviceCannotSampleAreConvertedToItsFallback)
{
    // RGB24 with RGB8 sampling faked off: the device converts to RGBA8 through the image layer.
    GetGraphicsCaps().formatCaps[GetGraphicsFormat(3, false)] &= ~uint32_t(kFormatUsageSample);
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Textures.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(kWidth, kHeight, 3, 0, 1, 1, nullptr));
    const std::vector<uint8_t> texels = Texels();
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> expected;
    // Every 4 source bytes give 3 bytes to store and 4 to expect, with alpha 255 because RGB24 has
    // no alpha of its own. The 128 source bytes become 96 stored and 128 expected.
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        rgb.insert(rgb.end(), texels.begin() + long(i), texels.begin() + long(i) + 3);
        expected.insert(expected.end(), texels.begin() + long(i), texels.begin() + long(i) + 3);
        expected.push_back(255);
    }
    std::memcpy(texture->GetSharedTextureData()->GetData(), rgb.data(), rgb.size());
    texture->UploadTexture();
    const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(texture->GetTextureID());
    ASSERT_NE(nullptr, entry);
    // Checking the entry's format shows that the conversion took place; matching texels alone
    // would also come from a driver that sampled RGB8 directly.
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), entry->format);
    EXPECT_EQ(expected, ReadBack(*texture, "texture2d-converted.png"));
}

// An upload replaces the device texture of its handle: a new size or format takes new storage
// (storage once allocated is immutable), the same one is written in place.
TEST_F(Texture2DGLESTests, AnUploadOfAnotherLayoutReplacesTheStorage)
{
    Texture2D* texture = Make();
    const TextureID id = texture->GetTextureID();
    // Storage of 4x2 texels (32 bytes) comes first, too small for the 8x4 upload that follows on
    // the same handle.
    const std::vector<uint8_t> small(4 * 2 * 4, 0x40);
    m_Device->UploadTexture2D(id, 2, small.data(), small.size(), 4, 2, kFormatRGBA8_UNorm, 1, 1, 0);
    const std::vector<uint8_t> texels = Texels();
    m_Device->UploadTexture2D(id, 2, texels.data(), texels.size(), kWidth, kHeight, kFormatRGBA8_UNorm, 1, 1, 0);
    // Writing 8x4 texels into immutable 4x2 storage would leave a GL error behind, so this catches
    // storage that was kept by mistake.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    EXPECT_EQ(texels, ReadBack(*texture, "texture2d-replaced.png"));
    const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(id);
    ASSERT_NE(nullptr, entry);
    // The GL name is copied out now, to be compared after the next upload has had its chance to
    // change the entry.
    const uint32_t name = entry->name;
    // The same layout again: the same GL texture, new texels.
    std::vector<uint8_t> again = texels;
    // Inverting changes every byte, since no byte equals 255 minus itself; texels left over from
    // the previous upload cannot pass.
    for (uint8_t& byte : again)
        byte = uint8_t(255 - byte);
    m_Device->UploadTexture2D(id, 2, again.data(), again.size(), kWidth, kHeight, kFormatRGBA8_UNorm, 1, 1, 0);
    EXPECT_EQ(name, m_Device->GetTextureIdMap().GetResource(id)->name);
    EXPECT_EQ(again, ReadBack(*texture, "texture2d-rewritten.png"));
}

// Image data for a texture without a CPU copy: the first creates the device texture, the next
// replaces level 0 in place.
TEST_F(Texture2DGLESTests, ImageDataReachesTheDeviceTexture)
{
    Texture2D* texture = Make();
    // UploadImageData refuses a texture that has a CPU copy, so the store is dropped first.
    texture->ReleaseTextureData();
    std::vector<uint8_t> texels = Texels();
    ASSERT_TRUE(texture->UploadImageData(ImageReference(kWidth, kHeight, kWidth * 4, 4, texels.data()), 1));
    EXPECT_EQ(texels, ReadBack(*texture, "texture2d-image-data.png"));
    // XOR with a non-zero value changes every byte, so the second read-back cannot match the first
    // image.
    for (uint8_t& byte : texels)
        byte = uint8_t(byte ^ 0x5A);
    ASSERT_TRUE(texture->UploadImageData(ImageReference(kWidth, kHeight, kWidth * 4, 4, texels.data()), 1));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    EXPECT_EQ(texels, ReadBack(*texture, "texture2d-image-data-replaced.png"));
}

TEST_F(Texture2DGLESTests, ANativeTextureGivenToAnUploadedOrExternalTextureStaysRegistered)
{
    ApiGLES& api = m_Device->GetApi();
    GLuint names[2] = {};
    api.glGenTextures(2, names);
    for (GLuint name : names)
    {
        api.glBindTexture(GL_TEXTURE_2D, name);
        // The storage has no defined texels; the test looks at names and ownership, not at pixels.
        api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    api.glBindTexture(GL_TEXTURE_2D, 0);
    // The calls above changed texture bindings without the device knowing, so its record of the GL
    // state has to be discarded before it is used again.
    m_Device->InvalidateState();
    Texture2D* texture = Make();
    texture->UploadTexture();
    // First over the engine's own texture, then over the first native one.
    for (GLuint name : names)
    {
        // The pointer argument carries the GL name itself as a number; it is not an address and
        // must not be dereferenced.
        ASSERT_TRUE(texture->InitTexture(kWidth, kHeight, 4, 0, 1, 1, reinterpret_cast<void*>(uintptr_t(name))));
        EXPECT_EQ(uintptr_t(name), reinterpret_cast<uintptr_t>(texture->GetNativeTexturePtr()));
    }
    // Destroyed here rather than in TearDown so that the names can be examined afterwards.
    // Clearing the list keeps TearDown from destroying the texture a second time.
    Object::DestroyObject(texture);
    m_Textures.clear();
    // glIsTexture is true only for a name that was bound at least once and not deleted. Both were
    // bound above, so a false result means a deletion.
    EXPECT_EQ(GL_TRUE, api.glIsTexture(names[0]));
    EXPECT_EQ(GL_TRUE, api.glIsTexture(names[1])) << "a native texture is never the engine's to delete";
    api.glDeleteTextures(2, names);
}

TEST_F(Texture2DGLESTests, ANativeCubeMapIsRegisteredAsACubeMap)
{
    ApiGLES& api = m_Device->GetApi();
    GLuint name = 0;
    api.glGenTextures(1, &name);
    api.glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    // The six face targets are consecutive GL values, from +X to -Z, so a plain increment visits
    // them all. Cube faces must be square, hence the same side twice.
    for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face)
        api.glTexImage2D(face, 0, GL_RGBA8, kHeight, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    api.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    m_Device->InvalidateState();
    Cubemap* cube = CreateObjectFromCode<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(kHeight, kHeight, uint32_t(kFormatRGBA8_UNorm), 0, reinterpret_cast<void*>(uintptr_t(name)), 1));
    const TextureGLES* entry = m_Device->GetTextureIdMap().GetEntry(cube->GetTextureID());
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(name, entry->name);
    // GL fixes a texture's target at its first bind, and binding this name as a 2-D texture would
    // be an error, so the recorded target matters as much as the name.
    EXPECT_EQ(GLenum(GL_TEXTURE_CUBE_MAP), entry->target);
    // The cube map is not in m_Textures, so the test destroys it itself while the device exists,
    // and then deletes the name it still owns.
    Object::DestroyObject(cube);
    api.glDeleteTextures(1, &name);
}
