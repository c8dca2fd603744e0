// Texture conversion on the OpenGL ES device (the host's driver, a pbuffer context) with the
// builder's blit shaders found through the script mapper, as the player finds them in the
// built-in resources: each converted texel read back from the destination's GL texture equals
// the source texel it came from (2-D into another format, cube face 3 into face 2 of a cube and
// into element 9 of a cube-map array, every level of a destination with mips), and the
// temporary render texture is back in the pool.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/CopyTexture/CopyTexture.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ConvertTextureGLESTesting
{
    constexpr int kEdge = 8;

    // Texel t of element e: every byte differs between texels and elements.
    uint8_t TexelByte(int element, int texel, int channel) { return uint8_t(element * 41 + texel * 4 + channel * 7 + 3); }

    class ConvertTextureGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            for (ShaderDescription (*describe)() : {&DescribeBlitCopyShader, &DescribeConvertTextureShader})
            {
                const ShaderDescription description = describe();
                Shader* shader = WriteAndLoadShader(description, m_Scratch, m_Manager, (std::string(description.assetName.c_str()) + ".assets").c_str());
                ASSERT_NE(nullptr, shader);
                m_Objects.push_back(shader);
                m_Mapper->AddShader(shader->GetInstanceID(), description.name);
            }
        }
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
                GetRenderBufferManager().Cleanup();
                for (Object* object : m_Objects)
                    Object::DestroyObject(object);
                if (m_Mapper != nullptr)
                    Object::DestroyObject(m_Mapper);
            }
            GLESDrawFixture::TearDown();
        }
        template<class T>
        T* Keep(T* texture)
        {
            m_Objects.push_back(texture);
            return texture;
        }

        // Level mip of one face or layer (layer -1: a 2-D texture or a cube face by faceTarget).
        std::vector<uint8_t> ReadBack(const Texture& texture, GLenum faceTarget, int layer, int mip = 0)
        {
            const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(texture.GetTextureID());
            if (entry == nullptr)
                return {};
            const int width = std::max(1, texture.GetDataWidth() >> mip), height = std::max(1, texture.GetDataHeight() >> mip);
            std::vector<uint8_t> pixels(size_t(width * height * 4));
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            if (layer >= 0)
                glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, entry->name, mip, layer);
            else
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, faceTarget, entry->name, mip);
            EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            m_Device->InvalidateState();
            return pixels;
        }

        // An RGBA8 cube, every face's texels by TexelByte, uploaded.
        Cubemap* MakeSourceCube()
        {
            Cubemap* cube = Keep(CreateObjectFromCode<Cubemap>());
            EXPECT_TRUE(cube->InitTexture(kEdge, kEdge, kFormatRGBA8_UNorm, 0, nullptr, 1));
            SharedTextureData& store = *cube->GetSharedTextureData();
            for (int face = 0; face < 6; ++face)
                for (int b = 0; b < kEdge * kEdge * 4; ++b)
                    store.GetData()[face * store.GetImageSize() + b] = TexelByte(face, b / 4, b % 4);
            cube->GetSettingsForWriting().m_FilterMode = 0;
            cube->UploadTexture();
            return cube;
        }

        static std::vector<uint8_t> ElementTexels(int element)
        {
            std::vector<uint8_t> texels(kEdge * kEdge * 4);
            for (int b = 0; b < int(texels.size()); ++b)
                texels[b] = TexelByte(element, b / 4, b % 4);
            return texels;
        }

        void ExpectPoolEmpty() const
        {
            EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());
        }

        ScriptMapper* m_Mapper = nullptr;
        std::vector<Object*> m_Objects;
        TestWatchdog m_Watchdog{"ConvertTextureGLESTests"};
    };
}

using ConvertTextureGLESTesting::ConvertTextureGLESTests;

// RGBA8 into R8: the red byte of each texel, in place; nothing else logged.
TEST_F(ConvertTextureGLESTests, A2DTextureConvertsTexelForTexelIntoAnotherFormat)
{
    ASSERT_NE(0, GetGraphicsCaps().copyTextureSupport & 16);
    Texture2D* src = Keep(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(src->InitTexture(ConvertTextureGLESTesting::kEdge, ConvertTextureGLESTesting::kEdge, 4, 0, 1, 1, nullptr));
    const std::vector<uint8_t> texels = ElementTexels(0);
    std::copy(texels.begin(), texels.end(), src->GetSharedTextureData()->GetData());
    src->GetSettingsForWriting().m_FilterMode = 0;
    src->UploadTexture();
    Texture2D* dst = Keep(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(dst->InitTexture(ConvertTextureGLESTesting::kEdge, ConvertTextureGLESTesting::kEdge, 63, 0, 1, 1, nullptr));
    dst->UploadTexture();

    TestLogCapture log;
    ASSERT_TRUE(ConvertTexture(src, 0, dst, 0));
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    const std::vector<uint8_t> pixels = ReadBack(*dst, GL_TEXTURE_2D, -1);
    ASSERT_EQ(texels.size(), pixels.size());
    for (size_t t = 0; t < texels.size() / 4; ++t)
        ASSERT_EQ(int(texels[t * 4]), int(pixels[t * 4])) << "texel " << t;
    ExpectPoolEmpty();
}

// Face 3 of a cube lands on face 2 of another cube with its texels in place: each face is drawn
// along its own directions.
TEST_F(ConvertTextureGLESTests, ACubeFaceConvertsIntoAnotherCubesFace)
{
    Cubemap* src = MakeSourceCube();
    Cubemap* cube = Keep(CreateObjectFromCode<Cubemap>());
    ASSERT_TRUE(cube->InitTexture(ConvertTextureGLESTesting::kEdge, ConvertTextureGLESTesting::kEdge, kFormatRGBA8_UNorm, 0, nullptr, 1));
    std::fill_n(cube->GetSharedTextureData()->GetData(), cube->GetSharedTextureData()->GetImageSize() * 6, uint8_t(0));
    cube->UploadTexture();
    TestLogCapture log;
    ASSERT_TRUE(ConvertTexture(src, 3, cube, 2));
    EXPECT_EQ(ElementTexels(3), ReadBack(*cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2, -1));
    // The other faces of the destination are untouched.
    EXPECT_EQ(std::vector<uint8_t>(ConvertTextureGLESTesting::kEdge * ConvertTextureGLESTesting::kEdge * 4, 0), ReadBack(*cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, -1));
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    ExpectPoolEmpty();
}

// At ES 3.2 face 3 lands on element 9 (cube 1, face 3) of a cube-map array: only that face is
// drawn into the temporary cube.
TEST_F(ConvertTextureGLESTests, ACubeFaceConvertsIntoACubeArrayElement)
{
    RestartDevice(GfxRenderingAPI::kNone);
    ASSERT_FALSE(HasFatalFailure());
    if (!GetGraphicsCaps().hasCubeArrayTextures)
        GTEST_SKIP() << "this context has no cube-map arrays";
    Cubemap* src = MakeSourceCube();
    CubemapArray* cubes = Keep(CreateObjectFromCode<CubemapArray>());
    ASSERT_TRUE(cubes->InitTexture(ConvertTextureGLESTesting::kEdge, ConvertTextureGLESTesting::kEdge, 2, kFormatRGBA8_UNorm, false));
    cubes->UploadTexture();
    TestLogCapture log;
    ASSERT_TRUE(ConvertTexture(src, 3, cubes, 9));
    EXPECT_EQ(ElementTexels(3), ReadBack(*cubes, 0, 9));
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    ExpectPoolEmpty();
}

// A destination with mips gets every level of the converted texture: a one-colour source
// reads back as that colour down to the last level.
TEST_F(ConvertTextureGLESTests, EveryLevelOfADestinationWithMipsIsWritten)
{
    Texture2D* src = Keep(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(src->InitTexture(ConvertTextureGLESTesting::kEdge, ConvertTextureGLESTesting::kEdge, 4, 0, 1, 1, nullptr));
    const uint8_t colour[4] = {200, 40, 90, 255};
    for (int b = 0; b < ConvertTextureGLESTesting::kEdge * ConvertTextureGLESTesting::kEdge * 4; ++b)
        src->GetSharedTextureData()->GetData()[b] = colour[b % 4];
    src->UploadTexture();
    Texture2D* dst = Keep(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(dst->InitTexture(ConvertTextureGLESTesting::kEdge, ConvertTextureGLESTesting::kEdge, 4, Texture2D::kMipChain, 1, -1, nullptr));
    ASSERT_EQ(4, dst->GetMipmapCount());
    dst->UploadTexture();
    ASSERT_TRUE(ConvertTexture(src, 0, dst, 0));
    for (int mip = 0; mip < 4; ++mip)
    {
        const std::vector<uint8_t> pixels = ReadBack(*dst, GL_TEXTURE_2D, -1, mip);
        ASSERT_FALSE(pixels.empty());
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(int(colour[c]), int(pixels[c])) << "level " << mip << " channel " << c;
    }
    ExpectPoolEmpty();
}
