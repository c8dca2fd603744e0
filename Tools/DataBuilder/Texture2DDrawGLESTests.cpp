// Builder textures drawn by the builder's unlit texture shader on the OpenGL ES device (the
// host's driver, a pbuffer context): an RGBA32 texture with pixels inline and one streamed from
// its resource file, drawn 1:1 with point filtering; every pixel is its texel. The images go to
// the test's temporary folder.
#include "Tools/DataBuilder/Texture2DWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    constexpr int kWidth = 8;
    constexpr int kHeight = 4;

    std::vector<uint8_t> Texels() { return GradientTexels(kWidth, kHeight); }

    class Texture2DDrawGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;

            LoadUnlitTextureShader();
        }
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                for (Texture2D* texture : m_Textures)
                    Object::DestroyObject(texture);
            }
            GLESDrawFixture::TearDown();
        }

        // The texture over the whole target, one pixel per texel.
        void Draw(const Texture2D& texture) { DrawSized(texture, kWidth, kHeight); }
        void DrawSized(const Texture2D& texture, int width, int height)
        {
            BeginTarget(width, height);
            ApplyUnlitTexture(texture);

            DrawTriangles(ClipSpaceQuad());
        }

        // Every pixel of the target against the texels.
        void CheckEveryPixel(const std::vector<uint8_t>& texels, const char* png) { CheckEveryPixelSized(texels, kWidth, kHeight, png); }
        // Within tolerance per channel (0: exact).
        void CheckEveryPixelSized(const std::vector<uint8_t>& texels, int width, int height, const char* png, int tolerance = 0)
        {
            ExpectPixels(ReadBackRGBA(width, height, png), texels, width, png, tolerance);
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

        void DrawsTheSoftwareDecode(int format, const std::vector<uint8_t>& blocks, const char* warning, const char* png, int nativeTolerance = 0);

        std::vector<Texture2D*> m_Textures;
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
        std::vector<uint8_t> pixels(8 * 8 * 4);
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
