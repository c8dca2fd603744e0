// Cube maps, 3-D textures, 2-D arrays and copies on the OpenGL ES device (the host's driver, a
// pbuffer context at ES 3.0): every face and slice read back from the GL texture, a cube-map
// array that this level cannot hold uploads nothing, a region copy on the device equals the CPU
// mirror copy, textures carry their names as GL labels, and a copy between format groups is
// refused with the device's message; surfaces, framebuffers and plug-in texture updates.

#include "Runtime/Graphics/CopyTexture/CopyTexture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The edge in texels of the cube faces, volume slices and array layers below; one such RGBA8
    // image is 4 * 4 * 4 = 64 bytes.
    constexpr int kEdge = 4;

    class TextureKindsGLESTests : public GLESDeviceFixture
    {
    protected:
        // The kept objects go first, while the device and its GL context still exist; the base
        // class then takes those down.
        void TearDown() override
        {
            for (Object* object : m_Objects)
                Object::DestroyObject(object);
            GLESDeviceFixture::TearDown();
        }
        // Hands the pointer straight back, so creation can be wrapped in place; from here on
        // TearDown destroys the object, and a test must not destroy it itself.
        template<class T>
        T* Keep(T* texture)
        {
            m_Objects.push_back(texture);
            return texture;
        }
        // The device's GL record for the texture's ID, null when the ID has none. ReadBack copes
        // with null, but tests that read a field directly need a texture that has been uploaded.
        const TextureGLES* Entry(const Texture& texture) const { return m_Device->GetTextureIdMap().GetResource(texture.GetTextureID()); }

        // The texels of one face or layer (layer -1: a 2-D texture) of level 0.
        std::vector<uint8_t> ReadBack(const Texture& texture, GLenum faceTarget, int layer)
        {
            // An empty vector never equals the expected texels, so a texture without a GL record
            // fails the comparison instead of crashing.
            const TextureGLES* entry = Entry(texture);
            if (entry == nullptr)
                return {};
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            // A 3-D slice and an array layer are both attached by index; a cube face or a plain
            // 2-D texture is attached by its target, so faceTarget is ignored when layer is 0 or
            // more.
            if (layer >= 0)
                glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, entry->name, 0, layer);
            else
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, faceTarget, entry->name, 0);
            // Starts as zeros and stays so if the framebuffer is incomplete, which the non-zero
            // values expected of the faces and slices then expose.
            std::vector<uint8_t> pixels(size_t(texture.GetDataWidth() * texture.GetDataHeight() * 4));
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            {
                // Rows are written without padding whatever pack alignment was set before, so the
                // result compares byte for byte with the CPU pixels.
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, texture.GetDataWidth(), texture.GetDataHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            // The raw GL calls above changed the framebuffer binding and pack alignment without
            // going through the device, so it must not rely on what it remembers of them.
            m_Device->InvalidateState();
            return pixels;
        }

        // All four channels hold the same byte, matching images written with memset.
        static std::vector<uint8_t> Filled(size_t texels, uint8_t value) { return std::vector<uint8_t>(texels * 4, value); }

        std::vector<Object*> m_Objects;
        TestWatchdog m_Watchdog{"TextureKindsGLESTests"};
    };
}

TEST_F(TextureKindsGLESTests, EveryCubeFaceAndEverySliceReadsBackItsTexels)
{
    Cubemap* cube = Keep(CreateObjectFromCode<Cubemap>());
    ASSERT_TRUE(cube->InitTexture(kEdge, kEdge, kFormatRGBA8_UNorm, 0, nullptr, 1));
    SharedTextureData& store = *cube->GetSharedTextureData();
    // Faces lie one image size apart in the store. They get 0x20, 0x40 and so on up to 0xC0 for
    // face 5: all different and none zero, so a swapped or missing face shows.
    for (int face = 0; face < 6; ++face)
        std::memset(store.GetData() + face * store.GetImageSize(), 0x20 * (face + 1), size_t(store.GetImageSize()));
    cube->UploadTexture();

    Texture3D* volume = Keep(CreateObjectFromCode<Texture3D>());
    Texture2DArray* array = Keep(CreateObjectFromCode<Texture2DArray>());
    ASSERT_TRUE(volume->InitTexture(kEdge, kEdge, 4, kFormatRGBA8_UNorm, false));
    ASSERT_TRUE(array->InitTexture(kEdge, kEdge, 4, kFormatRGBA8_UNorm, false));
    // The volume's slices are filled with 0x30, 0x60, 0x90 and 0xC0, the array's with 0x31, 0x62,
    // 0x93 and 0xC4, so neither a wrong slice nor a mix-up of the two textures can pass. Volume
    // slices follow each other tightly, while the array is stepped by its own slice size.
    for (int slice = 0; slice < 4; ++slice)
    {
        std::memset(volume->GetImageData() + slice * kEdge * kEdge * 4, 0x30 * (slice + 1), kEdge * kEdge * 4);
        std::memset(array->GetImageData() + slice * array->GetSliceDataSize(), 0x31 * (slice + 1), size_t(array->GetSliceDataSize()));
    }
    volume->UploadTexture();
    array->UploadTexture();
    // Checked before the readbacks, whose own GL calls could otherwise be the source of an error.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // The six GL face targets are consecutive values from positive X, so the face index is simply
    // added.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(Filled(kEdge * kEdge, uint8_t(0x20 * (face + 1))), ReadBack(*cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), -1)) << face;
    for (int slice = 0; slice < 4; ++slice)
    {
        EXPECT_EQ(Filled(kEdge * kEdge, uint8_t(0x30 * (slice + 1))), ReadBack(*volume, 0, slice)) << slice;
        EXPECT_EQ(Filled(kEdge * kEdge, uint8_t(0x31 * (slice + 1))), ReadBack(*array, 0, slice)) << slice;
    }
    // Guards the dereferences below; the volume and array have already been read back through
    // their own entries.
    ASSERT_NE(nullptr, Entry(*cube));
    EXPECT_EQ(GLenum(GL_TEXTURE_CUBE_MAP), Entry(*cube)->target);
    EXPECT_EQ(GLenum(GL_TEXTURE_3D), Entry(*volume)->target);
    EXPECT_EQ(GLenum(GL_TEXTURE_2D_ARRAY), Entry(*array)->target);

    // ES 3.0 holds no cube-map arrays: the texture cannot even be made.
    EXPECT_FALSE(GetGraphicsCaps().hasCubeArrayTextures);
    TestLogCapture log;
    EXPECT_FALSE(Keep(CreateObjectFromCode<CubemapArray>())->InitTexture(kEdge, kEdge, 1, kFormatRGBA8_UNorm, false));
    // One whole cube: 6 faces of 64 bytes, 384 in all. The upload below is given the size of a
    // single face, 64, and a cube count of 1.
    const std::vector<uint8_t> faces = Filled(kEdge * kEdge * 6, 0x77);
    // Goes to the device directly, since the class has already refused to make the texture. The
    // shifted ID stands for a texture the device has not seen, and it must still have no record
    // afterwards.
    m_Device->UploadTextureCubeArray(cube->GetTextureID() + 1000, faces.data(), kEdge * kEdge * 4, kEdge, 1, kFormatRGBA8_UNorm, 1, 0);
    EXPECT_EQ(nullptr, m_Device->GetTextureIdMap().GetResource(cube->GetTextureID() + 1000));
}

TEST_F(TextureKindsGLESTests, ARegionCopiedOnTheDeviceEqualsTheMirrorCopy)
{
    ASSERT_NE(0, GetGraphicsCaps().copyTextureSupport);
    Texture2D* textures[2];
    for (int i = 0; i < 2; ++i)
    {
        textures[i] = Keep(CreateObjectFromCode<Texture2D>());
        ASSERT_TRUE(textures[i]->InitTexture(8, 8, 4, 0, 1, 1, nullptr));
        uint8_t* pixels = textures[i]->GetSharedTextureData()->GetData();
        // The image has 256 bytes, and b * 3 + 1 taken modulo 256 gives each of them a different
        // value, so a copy shifted by even one byte cannot match. The destination starts as zeros.
        for (int b = 0; b < 8 * 8 * 4; ++b)
            pixels[b] = i == 0 ? uint8_t(b * 3 + 1) : 0;
        textures[i]->UploadTexture();
    }
    // Copies the 4 x 3 block at (2, 1) of the first texture to (3, 5) of the second. Rows 5 to 7
    // are written, so the block ends exactly on the last row of the 8 x 8 image.
    ASSERT_TRUE(CopyTexture(textures[0], 0, 0, 2, 1, 4, 3, textures[1], 0, 0, 3, 5));
    const std::vector<uint8_t> device = ReadBack(*textures[1], GL_TEXTURE_2D, -1);
    const uint8_t* mirror = textures[1]->GetSharedTextureData()->GetData();
    EXPECT_EQ(std::vector<uint8_t>(mirror, mirror + 8 * 8 * 4), device);
    // Two untouched images would be equal too, so this shows that something was copied. Byte 172
    // is the first of pixel (3, 5); it comes from source pixel (2, 1), byte 40, which holds 40 * 3
    // + 1 = 121.
    EXPECT_NE(0, mirror[(5 * 8 + 3) * 4]);
}

TEST_F(TextureKindsGLESTests, TexturesAreLabelledAndCopiesStayInsideFormatGroups)
{
    if (!GetGraphicsCaps().gles.hasDebugLabel)
        GTEST_SKIP() << "no debug labels";
    Texture2D* plain = Keep(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(plain->InitTextureFromGraphicsFormat(4, 4, kFormatRGBA8_UNorm, 0, 1, 1, nullptr));
    plain->SetName("plain");
    plain->UploadTexture();
    char label[32] = {};
    GLsizei length = 0;
    // Asks GL itself for the label, by the texture's GL name, rather than trusting anything the
    // device stores.
    m_Device->GetApi().GetObjectLabel(kLabelTexture, Entry(*plain)->name, sizeof(label), &length, label);
    EXPECT_STREQ("plain", label);

    // RGBA8 and RGBA8 sRGB share a group; ETC2 RGB8 (8-byte blocks) is another.
    Texture2D* srgb = Keep(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(srgb->InitTextureFromGraphicsFormat(4, 4, kFormatRGBA8_SRGB, 0, 1, 1, nullptr));
    srgb->UploadTexture();
    Texture2D* etc = Keep(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(etc->InitTexture(4, 4, 45, 0, 1, 1, nullptr)); // ETC2 RGB8
    etc->UploadTexture();
    // Begins after the uploads, so the counts below cover only messages from the two copies.
    TestLogCapture log;
    m_Device->CopyTexture(plain->GetTextureID(), srgb->GetTextureID());
    // Same group: the copy goes through silently, which also leaves the count at zero for the
    // refused copy that follows.
    EXPECT_EQ(0u, log.Count());
    m_Device->CopyTexture(plain->GetTextureID(), etc->GetTextureID());
    ASSERT_EQ(1u, log.Count());
    // A find result of 0 means the message begins with this text; more may follow it.
    EXPECT_EQ(0u, log.Messages()[0].find("Graphics.CopyTexture can only copy between same texture format groups")) << log.Messages()[0];
}

namespace
{
    // The plug-in callback is a plain function with no access to the fixture, so the test and the
    // callback share these file-level variables.
    std::vector<int> s_PluginEvents;
    uint8_t s_PluginTexels[4 * 4 * 4];
    bool s_PluginFills = true;

    // A plug-in's texture update: on the first event it hands over 4 x 4 RGBA texels.
    void PluginUpdate(int event, void* data)
    {
        // Recorded before the check on filling, so the event order can be tested even when no
        // texels are handed over.
        s_PluginEvents.push_back(event);
        if ((event == 7 || event == 9) && s_PluginFills)
        {
            // What goes into the start of data is the address of the texels, not the texels. The
            // buffer is static, so the address stays valid after the callback returns.
            void* texels = s_PluginTexels;
            std::memcpy(data, &texels, sizeof(texels));
        }
    }
}

TEST_F(TextureKindsGLESTests, APluginsTextureUpdateFillsLevelZeroBetweenItsTwoEvents)
{
    Texture2D* texture = Keep(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(texture->InitTextureFromGraphicsFormat(4, 4, kFormatRGBA8_UNorm, 0, 1, 1, nullptr));
    texture->UploadTexture();
    // The bytes run 1, 5, 9 up to 253, all different, so misplaced texels show.
    for (int i = 0; i < 64; ++i)
        s_PluginTexels[i] = uint8_t(i * 4 + 1);
    struct Case
    {
        uint8_t version;
        size_t textureOffset;
        bool fills;
        std::vector<int> events;
    };
    // Version 0 keeps the texture ID at byte 20 of the record and raises events 7 and 8; version 1
    // keeps it at byte 16 and raises 9 and 10. The second case hands over nothing, so the texels
    // left by the first must survive. The order therefore matters.
    const Case cases[] = {{0, 20, true, {7, 8}}, {1, 16, false, {9, 10}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.version));
        // Every field but the version and the texture ID stays zero.
        uint8_t record[48] = {};
        record[0] = c.version;
        const uint32_t id = texture->GetTextureID();
        std::memcpy(record + c.textureOffset, &id, sizeof(id));
        // The list is shared by both cases; without this the second would also see the first one's
        // events.
        s_PluginEvents.clear();
        s_PluginFills = c.fills;
        const std::vector<uint8_t> before = ReadBack(*texture, GL_TEXTURE_2D, -1);
        m_Device->IssuePluginCustomTextureUpdate(&PluginUpdate, record);
        EXPECT_EQ(c.events, s_PluginEvents);
        const std::vector<uint8_t> after = ReadBack(*texture, GL_TEXTURE_2D, -1);
        if (c.fills)
            EXPECT_EQ(std::vector<uint8_t>(s_PluginTexels, s_PluginTexels + 64), after);
        else
            EXPECT_EQ(before, after);
    }
    EXPECT_NE(nullptr, m_Device->GetNativeTexturePointer(texture->GetTextureID()));
    // The native pointer is the GL texture name itself widened to pointer size, not an address to
    // dereference.
    EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(Entry(*texture)->name)), m_Device->GetNativeTexturePointer(texture->GetTextureID()));
}

TEST_F(TextureKindsGLESTests, ASurfaceNameLabelsItsTextureAndAFramebufferOfOneLabelTakesIt)
{
    if (!GetGraphicsCaps().gles.hasDebugLabel)
        GTEST_SKIP() << "no debug labels";
    const TextureID texture = m_Device->AllocateTextureIDValue();
    RenderSurfaceBase* color = m_Device->CreateRenderSurfaceColor(texture, 4, 4, 1, 1, 2, kFormatRGBA8_UNorm, 0);
    ASSERT_NE(nullptr, color);
    m_Device->SetRenderSurfaceName(color, "target");
    const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(texture);
    ASSERT_NE(nullptr, entry);
    char label[32] = {};
    GLsizei length = 0;
    m_Device->GetApi().GetObjectLabel(kLabelTexture, entry->name, sizeof(label), &length, label);
    EXPECT_STREQ("target", label);

    RenderTargetSetup set;
    set.color[0] = color;
    set.colorCount = 1;
    // The set has a single colour surface, so the framebuffer made for it is expected to carry
    // that surface's label.
    const GLObjectRef framebuffer = m_Device->GetFrameBuffer()->GetOrCreate(set);
    char framebufferLabel[32] = {};
    m_Device->GetApi().GetObjectLabel(kLabelFramebuffer, framebuffer.name, sizeof(framebufferLabel), &length, framebufferLabel);
    EXPECT_STREQ("target", framebufferLabel);
    // The surface is not among the kept objects, so TearDown would not release it.
    m_Device->ReleaseRenderSurfaceData(&color);
}
