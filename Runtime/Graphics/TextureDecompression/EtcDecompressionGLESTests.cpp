// The ETC decoders against the host driver's own ETC2 decoding (Mesa, which samples these
// formats natively): random blocks, so every mode (individual, differential, T, H, planar, the
// punch-through variants and EAC alpha) turns up, drawn 1:1 with texelFetch and read back.
#include "Runtime/Graphics/TextureDecompression/EtcDecompression.h"

#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
    // A multiple of 4, giving 16 x 16 = 256 whole blocks per format, so edge clipping does not
    // come into play.
    constexpr int kSize = 64;

    // Compile status is not queried here; a shader that fails to compile shows up as the failed
    // link that SetUp asserts on.
    GLuint Compile(GLenum kind, const char* source)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    class EtcDecompressionGLESTests : public GLESContextFixture
    {
    protected:
        void SetUp() override
        {
            GLESContextFixture::SetUp();
            // A skip or fatal failure in the base SetUp only returns to this point, so it has to
            // be checked before any GL call.
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Program = glCreateProgram();
            // Vertex ids 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), one triangle
            // that covers the whole viewport without a vertex buffer.
            glAttachShader(m_Program, Compile(GL_VERTEX_SHADER, "#version 300 es\n"
                                                                "void main() {\n"
                                                                "  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                                                                "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
                                                                "}\n"));
            // Fetching by integer fragment position reads texel (x, y) into pixel (x, y) with no
            // filtering, so the first row read back is the first row of the data.
            glAttachShader(m_Program, Compile(GL_FRAGMENT_SHADER, "#version 300 es\n"
                                                                  "precision highp float;\n"
                                                                  "uniform highp sampler2D t;\n"
                                                                  "out vec4 colour;\n"
                                                                  "void main() { colour = texelFetch(t, ivec2(gl_FragCoord.xy), 0); }\n"));
            glLinkProgram(m_Program);
            GLint linked = 0;
            glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
            ASSERT_TRUE(linked);
            ASSERT_TRUE(m_Target.Create(kSize, kSize));
        }

        void TearDown() override
        {
            // gtest runs TearDown even after SetUp skipped or failed; a zero program means this
            // fixture made no GL objects of its own.
            if (m_Program != 0)
            {
                m_Target.Destroy();
                glDeleteProgram(m_Program);
            }
            GLESContextFixture::TearDown();
        }

        // The driver's decode of kSize x kSize pixels of blocks, rows in data order.
        std::vector<uint8_t> DriverDecode(GLenum format, const std::vector<uint8_t>& blocks)
        {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            // The default minifying filter expects mipmaps. With only level 0 supplied, the
            // texture would be incomplete without this.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            // GL rejects a byte count that does not match the format and size exactly, and the
            // error check that follows would report it.
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, kSize, kSize, 0, GLsizei(blocks.size()), blocks.data());
            EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
            glViewport(0, 0, kSize, kSize);
            glUseProgram(m_Program);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
            // Rows come back without padding, so pixel (x, y) starts at byte 4 * (kSize * y + x),
            // as in the decoders' output.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glDeleteTextures(1, &texture);
            return pixels;
        }

        GLuint m_Program = 0;
        GLESColorTarget m_Target;
    };

    // The fixed seed makes every run use the same blocks. The two 8-byte formats even receive
    // identical bytes, so the same data passes through both the opaque and the punch-through
    // rules.
    std::vector<uint8_t> RandomBlocks(size_t bytes, uint32_t seed)
    {
        std::mt19937 random(seed);
        std::vector<uint8_t> blocks(bytes);
        for (uint8_t& b : blocks)
            b = uint8_t(random());
        return blocks;
    }
}

TEST_F(EtcDecompressionGLESTests, DecodesAsTheDriverDoes)
{
    struct Case
    {
        const char* name;
        GLenum glFormat;
        int bytesPerBlock;
        void (*decode)(uint8_t*, const uint8_t*, int, int, int, int);
    };
    const Case cases[] = {
        { "ETC2 RGB", GL_COMPRESSED_RGB8_ETC2, 8, DecompressETCToRGBA32 },
        { "ETC2 RGB A1", GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8, DecompressETC2A1ToRGBA32 },
        { "ETC2 RGBA8", GL_COMPRESSED_RGBA8_ETC2_EAC, 16, DecompressETC2RGBA8ToRGBA32 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> blocks = RandomBlocks(size_t(kSize / 4) * (kSize / 4) * size_t(c.bytesPerBlock), 0xE7DEC);
        std::vector<uint8_t> ours(size_t(kSize) * kSize * 4);
        // Source and destination sizes are equal, so every texel of every block is compared.
        c.decode(ours.data(), blocks.data(), kSize, kSize, kSize, kSize);
        const std::vector<uint8_t> driver = DriverDecode(c.glFormat, blocks);
        int mismatches = 0;
        // All four bytes must match exactly, alpha included; there is no tolerance for rounding.
        for (size_t i = 0; i < ours.size(); i += 4)
            if (!std::equal(ours.begin() + long(i), ours.begin() + long(i) + 4, driver.begin() + long(i)))
            {
                // Only the first four mismatches are described, while the count goes on for the
                // final check. Byte offset 1032 is pixel 258, printed as 2,4.
                if (mismatches++ < 4)
                    ADD_FAILURE() << "pixel " << (i / 4) % kSize << "," << (i / 4) / kSize << ": ours " << int(ours[i]) << " " << int(ours[i + 1])
                                  << " " << int(ours[i + 2]) << " " << int(ours[i + 3]) << ", driver " << int(driver[i]) << " "
                                  << int(driver[i + 1]) << " " << int(driver[i + 2]) << " " << int(driver[i + 3]);
            }
        EXPECT_EQ(mismatches, 0);
        // The read-back is the texture, not a cleared target.
        EXPECT_GT(std::count_if(driver.begin(), driver.end(), [&](uint8_t v) { return v != driver[0]; }), long(driver.size() / 2));
    }
}
