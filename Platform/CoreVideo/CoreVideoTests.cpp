/*
 * Checks which formats and sizes pixel buffer creation accepts, and how a GL texture cache turns
 * those buffers into textures. The texture tests share a fixture that makes an OpenGL ES 3 context
 * current, or skips the test when there is none. Each one creates a cache and a buffer, makes a
 * texture from them, and releases all three before TearDown drops the context, since deleting GL
 * textures needs a current one. Colours are compared by reading the texture back through a
 * temporary framebuffer.
 */
#include "Platform/CoreVideo/CVOpenGLESTextureCache.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"

#include "Platform/EAGL/EAGLContext.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    TEST(CVPixelBufferTests, CreateRefusesFormatsAndSizesItCannotHold)
    {
        struct Case { size_t width, height; OSType format; CVReturn expected; size_t bytesPerRow; };
        // The refused cases each break one rule: the 420v one has a valid size, so its error can
        // only come from the format. Their bytesPerRow is not compared. Of the accepted ones, 64 *
        // 4 = 256 is already a multiple of 64 and gains no padding, while 33 * 2 = 66 grows to
        // 128.
        const Case cases[] = {
            { 64, 48, kCVPixelFormatType_32BGRA, kCVReturnSuccess, 256 },
            { 5, 3, kCVPixelFormatType_32BGRA, kCVReturnSuccess, 64 },     // rows padded to 64 bytes
            { 33, 2, kCVPixelFormatType_DepthFloat16, kCVReturnSuccess, 128 },
            { 0, 10, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize, 0 },
            { kCVPixelBufferMaxSide + 1, 1, kCVPixelFormatType_32BGRA, kCVReturnInvalidSize, 0 },
            { 4, 4, 0x34323076 /* '420v' */, kCVReturnInvalidPixelFormat, 0 },
        };
        for (const Case& c : cases)
        {
            // A non-null starting value shows that a refusal really writes null to the pointer
            // instead of leaving it as it was. It must not be dereferenced or released.
            CVPixelBuffer* buffer = reinterpret_cast<CVPixelBuffer*>(1);
            EXPECT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, c.width, c.height, c.format, nullptr, &buffer), c.expected) << c.width;
            if (c.expected != kCVReturnSuccess)
            {
                EXPECT_EQ(buffer, nullptr);
                continue;
            }
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(CVPixelBufferGetWidth(buffer), c.width);
            EXPECT_EQ(CVPixelBufferGetHeight(buffer), c.height);
            EXPECT_EQ(CVPixelBufferGetPixelFormatType(buffer), c.format);
            EXPECT_EQ(CVPixelBufferGetBytesPerRow(buffer), c.bytesPerRow);
            CFRelease(buffer);
        }
    }

    struct CVOpenGLESTextureCacheTests : ::testing::Test
    {
        // Runs once before the suite's first SetUp, so the choice of display is in place before
        // any context is made.
        static void SetUpTestSuite() { EAGLContext::hostUseSurfacelessDisplay(true); }
        void SetUp() override
        {
            m_Context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
            // Skipping from SetUp keeps the test body from running, but TearDown still runs, so
            // m_Context can be null there.
            if (m_Context == nullptr)
                GTEST_SKIP() << "no OpenGL ES 3 context";
            EAGLContext::setCurrentContext(m_Context);
        }
        void TearDown() override
        {
            // The context stops being current before the fixture gives up its reference.
            EAGLContext::setCurrentContext(nullptr);
            NSReleaseAndClear(m_Context);
        }

        // Level 0 of the texture as RGBA bytes through a frame buffer of its own.
        static std::vector<uint8_t> ReadRGBA(unsigned texture, int width, int height)
        {
            // Needs a current context. It leaves framebuffer 0 bound whatever was bound before, so
            // a caller with its own framebuffer has to bind it again.
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
            // A texture that cannot be a colour attachment gives an empty vector, which the
            // caller's size check turns into a failure. RGBA rows are multiples of 4 bytes, so the
            // default pack alignment adds no padding and width * height * 4 bytes are enough.
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
                glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            else
                pixels.clear();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            return pixels;
        }

        EAGLContext* m_Context = nullptr;
    };

    TEST_F(CVOpenGLESTextureCacheTests, BGRABufferBecomesATextureOfTheSameColoursAndTheBindingStays)
    {
        CVOpenGLESTextureCache* cache = nullptr;
        EXPECT_EQ(CVOpenGLESTextureCacheCreate(kCFAllocatorDefault, nullptr, nullptr, nullptr, &cache), kCVReturnInvalidArgument);
        ASSERT_EQ(CVOpenGLESTextureCacheCreate(kCFAllocatorDefault, nullptr, m_Context, nullptr, &cache), kCVReturnSuccess);

        // 5 x 3: rows of 20 bytes padded to 64, so a tight upload of the padded memory would skew.
        CVPixelBuffer* buffer = nullptr;
        ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 5, 3, kCVPixelFormatType_32BGRA, nullptr, &buffer), kCVReturnSuccess);
        for (size_t y = 0; y < 3; ++y)
            for (size_t x = 0; x < 5; ++x)
            {
                // Steps by bytesPerRow, not by width * 4: pixel (2, 1) sits at 64 + 8 = byte 72.
                // Blue follows x and green follows y, so a shifted column or row shows up as a
                // wrong colour.
                uint8_t* p = buffer->baseAddress() + y * buffer->bytesPerRow() + x * 4;
                p[0] = uint8_t(10 * x);      // blue
                p[1] = uint8_t(50 + 10 * y); // green
                p[2] = 200;                  // red
                p[3] = 255;
            }

        // A real texture is bound first, so creation that left its own texture bound, or reset the
        // binding to 0, would both be noticed below.
        GLuint bound = 0;
        glGenTextures(1, &bound);
        glBindTexture(GL_TEXTURE_2D, bound);
        CVOpenGLESTexture* texture = nullptr;
        ASSERT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(kCFAllocatorDefault, cache, buffer, nullptr, GL_TEXTURE_2D, GL_RGBA, 5, 3,
                      GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture),
            kCVReturnSuccess);
        GLint after = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
        EXPECT_EQ(GLuint(after), bound);
        EXPECT_EQ(cache->texturesMade(), 1u);

        const std::vector<uint8_t> rgba = ReadRGBA(CVOpenGLESTextureGetName(texture), 5, 3);
        // 5 * 3 pixels of 4 bytes; stops here if the read-back came back empty, before the loop
        // indexes into it.
        ASSERT_EQ(rgba.size(), 60u);
        for (size_t y = 0; y < 3; ++y)
            for (size_t x = 0; x < 5; ++x)
            {
                // The read-back rows are tight, so pixel (2, 1) is at (5 + 2) * 4 = byte 28. Red
                // now comes first: the 200 written at offset 2 is expected at offset 0, and blue
                // moves to offset 2.
                const uint8_t* p = &rgba[(y * 5 + x) * 4];
                EXPECT_EQ(p[0], 200) << x << "," << y;
                EXPECT_EQ(p[1], 50 + 10 * y);
                EXPECT_EQ(p[2], 10 * x);
            }

        // Another size or format than the buffer's is refused.
        CVOpenGLESTexture* refused = nullptr;
        EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(kCFAllocatorDefault, cache, buffer, nullptr, GL_TEXTURE_2D, GL_RGBA, 4, 3,
                      GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &refused),
            kCVReturnInvalidArgument);
        EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(kCFAllocatorDefault, cache, buffer, nullptr, GL_TEXTURE_2D, GL_R16F, 5, 3,
                      GL_RED, GL_HALF_FLOAT, 0, &refused),
            kCVReturnInvalidArgument);
        EXPECT_EQ(refused, nullptr);

        // A released texture's name goes at the flush.
        const GLuint name = CVOpenGLESTextureGetName(texture);
        CFRelease(texture);
        EXPECT_TRUE(glIsTexture(name));
        CVOpenGLESTextureCacheFlush(cache, 0);
        EXPECT_FALSE(glIsTexture(name));

        glDeleteTextures(1, &bound);
        CFRelease(buffer);
        CFRelease(cache);
    }

    TEST_F(CVOpenGLESTextureCacheTests, HalfFloatDepthBufferBecomesAOneChannelTexture)
    {
        CVOpenGLESTextureCache* cache = nullptr;
        ASSERT_EQ(CVOpenGLESTextureCacheCreate(kCFAllocatorDefault, nullptr, m_Context, nullptr, &cache), kCVReturnSuccess);
        CVPixelBuffer* buffer = nullptr;
        ASSERT_EQ(CVPixelBufferCreate(kCFAllocatorDefault, 4, 4, kCVPixelFormatType_DepthFloat16, nullptr, &buffer), kCVReturnSuccess);
        CVOpenGLESTexture* texture = nullptr;
        EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(kCFAllocatorDefault, cache, buffer, nullptr, GL_TEXTURE_2D, GL_R16F, 4, 4,
                      GL_RED, GL_HALF_FLOAT, 0, &texture),
            kCVReturnSuccess);
        // The creation check above lets the test go on after a failure, so this one has to stop it
        // before a null texture is used.
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(glIsTexture(CVOpenGLESTextureGetName(texture)));
        CFRelease(texture);
        CFRelease(buffer);
        // The cache deletes what is still waiting for a flush when it goes.
        CFRelease(cache);
    }
}
