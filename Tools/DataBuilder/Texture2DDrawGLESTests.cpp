// Builder textures drawn by the builder's unlit texture shader on the OpenGL ES device (the
// host's driver, a pbuffer context): an RGBA32 texture with pixels inline and one streamed from
// its resource file, drawn 1:1 with point filtering; every pixel is its texel. The images go to
// the test's temporary folder.
#include "Tools/DataBuilder/Texture2DWriter.h"

#include "Platform/EAGL/EAGLCapture.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/GLESDrawFixture.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    constexpr int kWidth = 8;
    constexpr int kHeight = 4;

    std::vector<uint8_t> Texels()
    {
        std::vector<uint8_t> texels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (uint8_t value : {uint8_t(x * 30 + 10), uint8_t(y * 60 + 5), uint8_t(255 - x * 20 - y * 7), uint8_t(255)})
                    texels.push_back(value);
        return texels;
    }

    int32_t PropertyID(const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return property.index;
    }

    struct Vertex
    {
        float x, y, z, u, v;
    };

    class Texture2DDrawGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;

            LoadUnlitTextureShader();
            if (HasFatalFailure())
                return;

            MakeTarget(kWidth, kHeight);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        }
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                for (Texture2D* texture : m_Textures)
                    Object::DestroyObject(texture);
                for (GfxBuffer* buffer : m_Buffers)
                    m_Device->DeleteBuffer(buffer);
                glDeleteFramebuffers(1, &m_Target);
                glDeleteRenderbuffers(1, &m_Color);
            }
            GLESDrawFixture::TearDown();
        }

        // The texture over the whole target, one pixel per texel.
        void Draw(const Texture2D& texture) { DrawSized(texture, kWidth, kHeight); }
        void DrawSized(const Texture2D& texture, int width, int height)
        {
            if (width != m_TargetWidth || height != m_TargetHeight)
                MakeTarget(width, height);
            m_Device->InvalidateState();
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glViewport(0, 0, width, height);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            Matrix4x4f identity;
            identity.SetIdentity();
            m_Device->SetViewMatrix(identity);
            m_Device->SetProjectionMatrix(identity);
            m_Device->UpdateViewProjectionMatrix();
            m_Device->SetWorldMatrix(identity);

            m_Material.SetTextureById(PropertyID("_MainTex"), int32_t(texture.GetTextureID()), 2, 0);
            m_Material.SetVector(PropertyID("_MainTex_ST"), Vector4f(1, 1, 0, 0), 0);
            m_Material.SetVector(PropertyID("_Color"), Vector4f(1, 1, 1, 1), 0);
            const int32_t key = int32_t(ComputeMaterialStateKey(m_Shader->GetShaderImpl()->statePropertyList, &m_Material, &GetDefaultPassContext().m_Properties));
            m_Pass->state.AddCacheEntry(key, &m_Material, &GetDefaultPassContext().m_Properties);
            m_Pass->ApplyPass(key, &m_Material, m_Context, m_Shader, nullptr);

            const std::vector<Vertex> vertices = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
            GfxBufferDesc desc;
            desc.size = uint32_t(vertices.size() * sizeof(Vertex));
            desc.target = kGfxBufferTargetVertex;
            desc.stride = sizeof(Vertex);
            GfxBuffer* buffer = m_Device->CreateBuffer(desc);
            m_Device->UpdateBuffer(buffer, vertices.data(), 0);
            m_Buffers.push_back(buffer);
            VertexChannelsInfo channels = {};
            channels.channels[0] = {0, 0, 0, 3};
            channels.channels[4] = {0, 12, 0, 2};
            VertexStreamSource source;
            source.buffer = buffer;
            source.stride = sizeof(Vertex);
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.vertexCount = 6;
            m_Device->DrawBuffers(nullptr, 2, &source, 1, &range, 1, m_Device->GetVertexDeclaration(channels));
        }

        // Every pixel of the target against the texels.
        void CheckEveryPixel(const std::vector<uint8_t>& texels, const char* png) { CheckEveryPixelSized(texels, kWidth, kHeight, png); }
        // Within tolerance per channel (0: exact).
        void CheckEveryPixelSized(const std::vector<uint8_t>& texels, int width, int height, const char* png, int tolerance = 0)
        {
            std::vector<uint8_t> pixels(size_t(width * height * 4));
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
            const std::string path = ::testing::TempDir() + png;
            EXPECT_TRUE(WriteCapturePNG(path.c_str(), pixels.data(), width, height, true)) << path;
            int wrong = 0;
            const auto differs = [&](size_t i) {
                for (size_t c = 0; c < 4; ++c)
                    if (std::abs(int(pixels[i + c]) - int(texels[i + c])) > tolerance)
                        return true;
                return false;
            };
            for (size_t i = 0; i < pixels.size(); i += 4)
                if (differs(i) && wrong++ < 5)
                    ADD_FAILURE() << png << " pixel " << (i / 4) % size_t(width) << ", " << (i / 4) / size_t(width) << ": " << int(pixels[i]) << " "
                                  << int(pixels[i + 1]) << " " << int(pixels[i + 2]) << " " << int(pixels[i + 3]) << " (want " << int(texels[i]) << " "
                                  << int(texels[i + 1]) << " " << int(texels[i + 2]) << " " << int(texels[i + 3]) << ")";
        }

        void MakeTarget(int width, int height)
        {
            glDeleteFramebuffers(1, &m_Target);
            glDeleteRenderbuffers(1, &m_Color);
            glGenRenderbuffers(1, &m_Color);
            glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glGenFramebuffers(1, &m_Target);
            glBindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
            m_TargetWidth = width;
            m_TargetHeight = height;
        }

        Texture2D* Add(Texture2DWriter& writer, bool streamed, const std::vector<uint8_t>& texels)
        {
            Texture2DDef def;
            def.name = streamed ? "streamed" : "inline";
            def.width = kWidth;
            def.height = kHeight;
            def.format = 4;
            def.filterMode = 0;
            def.wrapMode = 1;
            def.streamed = streamed;
            std::string error;
            Texture2D* texture = writer.AddTexture(def, texels, &error);
            EXPECT_NE(nullptr, texture) << error;
            if (texture != nullptr)
                m_Textures.push_back(texture);
            return texture;
        }

        ShaderPropertySheet m_Material{kMemShader};
        ShaderPassContext m_Context;
        void DrawsTheSoftwareDecode(int format, const std::vector<uint8_t>& blocks, const char* warning, const char* png, int nativeTolerance = 0);

        std::vector<Texture2D*> m_Textures;
        std::vector<GfxBuffer*> m_Buffers;
        GLuint m_Target = 0, m_Color = 0;
        int m_TargetWidth = 0, m_TargetHeight = 0;
        TestWatchdog m_Watchdog{"Texture2DDrawGLESTests"};
    };
}

TEST_F(Texture2DDrawGLESTests, InlineRGBA32DrawsEveryTexel)
{
    const std::vector<uint8_t> texels = Texels();
    Texture2DWriter writer((m_Scratch / "level0.resS").c_str());
    Texture2D* texture = Add(writer, false, texels);
    ASSERT_NE(nullptr, texture);
    texture->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(texture->IsUploaded());
    Draw(*texture);
    CheckEveryPixel(texels, "Texture2DDraw-inline.png");
}

TEST_F(Texture2DDrawGLESTests, StreamedRGBA32DrawsEveryTexel)
{
    const std::vector<uint8_t> texels = Texels();
    const std::string resource = m_Scratch / "level0.resS";
    Texture2DWriter writer(resource.c_str());
    Add(writer, true, std::vector<uint8_t>(texels.size(), 0)); // something before it in the file
    Texture2D* texture = Add(writer, true, texels);
    ASSERT_NE(nullptr, texture);
    ASSERT_TRUE(writer.WriteResourceFile(resource.c_str()));
    ASSERT_NE(0u, texture->GetStreamData().offset);
    texture->AwakeFromLoadThreaded();
    texture->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(texture->IsUploaded());
    Draw(*texture);
    CheckEveryPixel(texels, "Texture2DDraw-streamed.png");
}

namespace
{
    // Four ETC2 RGB blocks of arbitrary bytes (every 8 bytes are a valid block).
    std::vector<uint8_t> Etc2Blocks()
    {
        std::vector<uint8_t> blocks(32);
        uint32_t state = 12345;
        for (uint8_t& byte : blocks)
        {
            state = state * 1103515245u + 12345u;
            byte = uint8_t(state >> 16);
        }
        return blocks;
    }

    // Our software decode of the blocks, as RGBA32.
    std::vector<uint8_t> SoftwareDecode(const std::vector<uint8_t>& blocks, int format)
    {
        std::vector<uint8_t> pixels(kWidth * 2 * kHeight * 2 * 4); // 8 x 8
        EXPECT_TRUE(DecompressNativeTextureFormat(format, 4, 8, 8, blocks.data(), blocks.size(), 8, 8, pixels.data()));
        return pixels;
    }
}

namespace
{
    // Four ASTC 4x4 blocks of an 8 x 8 RGBA gradient, as Debian's astcenc 4.2 encodes it:
    //   astcenc -cl gradient.png gradient.astc 4x4 -medium   (pixel (x, y) = (37x + 11y,
    //   13x + 53y, 71x + 29y, 255) mod 256; the file's 16-byte header dropped)
    std::vector<uint8_t> Astc4x4Blocks()
    {
        return { 0x52, 0xf0, 0x16, 0xab, 0x1d, 0xd2, 0xe8, 0x67, 0xdb, 0xff, 0x81, 0xc0, 0xcf, 0xce, 0x66, 0x10,
                 0x52, 0x30, 0x27, 0x30, 0xc1, 0x11, 0x2f, 0x2e, 0x0e, 0xe2, 0x09, 0xa4, 0x77, 0x75, 0x0b, 0x12,
                 0x43, 0x50, 0x51, 0x90, 0xba, 0x51, 0x31, 0x74, 0xec, 0x85, 0x01, 0x67, 0x0e, 0x02, 0x2b, 0xd0,
                 0x52, 0x70, 0x11, 0xcd, 0x5a, 0x41, 0xd6, 0x94, 0x0e, 0xfe, 0x21, 0x64, 0x72, 0x39, 0x26, 0x11 };
    }
}

// An 8 x 8 texture of the blocks drawn 1:1, natively and with the device's sampling of the
// format faked off (the warning naming the format, then the same pixels): every pixel is our
// software decode of the blocks.
void Texture2DDrawGLESTests::DrawsTheSoftwareDecode(int format, const std::vector<uint8_t>& blocks, const char* warning, const char* png,
                                                     int nativeTolerance)
{
    const std::vector<uint8_t> expected = SoftwareDecode(blocks, format);
    for (bool fakedOff : {false, true})
    {
        SCOPED_TRACE(fakedOff ? "faked off" : "native");
        if (fakedOff)
            GetGraphicsCaps().formatCaps[GetGraphicsFormat(format, false)] &= ~uint32_t(kFormatUsageSample);
        Texture2DWriter writer((m_Scratch / "level0.resS").c_str());
        Texture2DDef def;
        def.name = png;
        def.width = def.height = 8;
        def.format = format;
        def.filterMode = 0;
        std::string error;
        Texture2D* texture = writer.AddTexture(def, blocks, &error);
        ASSERT_NE(nullptr, texture) << error;
        m_Textures.push_back(texture);
        ConsoleCapture console;
        texture->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_TRUE(texture->IsUploaded());
        const bool warned = console.Text().find(warning) != std::string::npos;
        EXPECT_EQ(fakedOff, warned) << console.Text();
        DrawSized(*texture, 8, 8);
        CheckEveryPixelSized(expected, 8, 8, (std::string(png) + (fakedOff ? "-software.png" : "-native.png")).c_str(), fakedOff ? 0 : nativeTolerance);
    }
}

TEST_F(Texture2DDrawGLESTests, ETC2DrawsOurSoftwareDecodeNativelyAndWithTheDeviceSupportFakedOff)
{
    DrawsTheSoftwareDecode(45, Etc2Blocks(), "WARNING: RGB Compressed ETC2 UNorm format is not supported, decompressing texture",
                           "Texture2DDraw-etc2");
}

TEST_F(Texture2DDrawGLESTests, ASTC4x4DrawsOurSoftwareDecodeNativelyAndWithTheDeviceSupportFakedOff)
{
    // The device's own decoder rounds the blocks' colours to 8 bits its own way: a few of its
    // channels are 1 off the reference decoder's. Faked off, the pixels are ours exactly.
    DrawsTheSoftwareDecode(48, Astc4x4Blocks(), "ASTC4X4 UNorm format is not supported, decompressing texture", "Texture2DDraw-astc4x4", 1);
}
