/*
 * Uploads pixel buffers into new GL textures and defers deleting them until a suitable context can
 * be made current. Creation validates the request, switches to the cache's context, packs or
 * swizzles rows if needed, uploads, and puts back the GL state it changed. A dying texture only
 * queues its name in the cache under the mutex; DeleteReleased later takes the queue and deletes
 * the names. Each texture retains its cache, so the cache and its context outlive every texture
 * made from them.
 */
#include "Platform/CoreVideo/CVOpenGLESTextureCache.h"

#include "Platform/EAGL/EAGLContext.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace
{
    // The cache's context current for a scope; the caller's comes back after.
    class CurrentContextScope
    {
    public:
        explicit CurrentContextScope(EAGLContext* context) : m_Previous(EAGLContext::currentContext())
        {
            // Switches only when needed, so a caller already on the cache's context pays for no
            // change.
            if (m_Previous != context)
                EAGLContext::setCurrentContext(context);
        }
        ~CurrentContextScope()
        {
            if (EAGLContext::currentContext() != m_Previous)
                EAGLContext::setCurrentContext(m_Previous);
        }
        // A copy would restore the previous context a second time, at the end of its own scope.
        CurrentContextScope(const CurrentContextScope&) = delete;
        CurrentContextScope& operator=(const CurrentContextScope&) = delete;

    private:
        EAGLContext* m_Previous;
    };

    // Needs a current context, since glGetString answers for that one. A null string counts as no
    // support.
    bool HasBGRAUpload()
    {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr;
    }

    // The rows tight (what GL_UNPACK_ALIGNMENT 1 reads), swapping red and blue when asked.
    std::vector<uint8_t> TightRows(const CVPixelBuffer& image, size_t bytesPerPixel, bool swapRedBlue)
    {
        // The source may pad its rows: 5 BGRA pixels in a 64-byte row shrink to 20 bytes here.
        const size_t rowBytes = image.width() * bytesPerPixel;
        std::vector<uint8_t> pixels(rowBytes * image.height());
        for (size_t y = 0; y < image.height(); ++y)
        {
            uint8_t* row = pixels.data() + y * rowBytes;
            std::memcpy(row, image.baseAddress() + y * image.bytesPerRow(), rowBytes);
            if (swapRedBlue)
                for (size_t x = 0; x < rowBytes; x += 4)
                    std::swap(row[x], row[x + 2]);
        }
        return pixels;
    }
}

CVOpenGLESTextureCache::CVOpenGLESTextureCache(EAGLContext* context) : m_Context(static_cast<EAGLContext*>(context->retain()))
{
}

CVOpenGLESTextureCache::~CVOpenGLESTextureCache()
{
    // The names need the context to be deleted, so this comes before its release. No texture can
    // still be alive, because each holds a reference to the cache.
    DeleteReleased();
    m_Context->release();
}

void CVOpenGLESTextureCache::DeleteReleased()
{
    std::vector<unsigned> names;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Takes the whole queue in one step, so the lock is not held during the GL calls and
        // textures released meanwhile wait for the next pass.
        names.swap(m_Released);
    }
    if (names.empty())
        return;
    CurrentContextScope scope(m_Context);
    glDeleteTextures(GLsizei(names.size()), names.data());
}

CVOpenGLESTexture::CVOpenGLESTexture(CVOpenGLESTextureCache* cache, unsigned target, unsigned name)
    : m_Cache(static_cast<CVOpenGLESTextureCache*>(cache->retain())), m_Target(target), m_Name(name)
{
}

// Makes no GL call, as the releasing thread may not have the cache's context current.
CVOpenGLESTexture::~CVOpenGLESTexture()
{
    {
        // The inner scope must end before the release below. That release may destroy the cache,
        // whose destructor locks this same mutex and then destroys it.
        std::lock_guard<std::mutex> lock(m_Cache->m_Mutex);
        m_Cache->m_Released.push_back(m_Name);
    }
    m_Cache->release();
}

CVReturn CVOpenGLESTextureCacheCreate(CFAllocatorRef, NSDictionary*, EAGLContext* context, NSDictionary*, CVOpenGLESTextureCache** out)
{
    *out = nullptr;
    if (context == nullptr)
        return kCVReturnInvalidArgument;
    *out = new CVOpenGLESTextureCache(context);
    return kCVReturnSuccess;
}

CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CFAllocatorRef, CVOpenGLESTextureCache* cache, CVImageBufferRef image, NSDictionary*,
    unsigned target, int internalFormat, int width, int height, unsigned format, unsigned type, size_t planeIndex, CVOpenGLESTexture** out)
{
    *out = nullptr;
    if (cache == nullptr || image == nullptr || target != GL_TEXTURE_2D || planeIndex != 0 || width != int(image->width())
        || height != int(image->height()))
        return kCVReturnInvalidArgument;
    // Just two pairings are accepted: BGRA bytes from a 32BGRA buffer, or one-channel half floats
    // from a DepthFloat16 buffer. GL_HALF_FLOAT and GL_HALF_FLOAT_OES are different numbers, so
    // both are tested.
    const bool bgra = format == GL_BGRA_EXT && type == GL_UNSIGNED_BYTE;
    const bool halfFloat = format == GL_RED && (type == GL_HALF_FLOAT || type == GL_HALF_FLOAT_OES);
    if ((bgra && image->pixelFormat() != kCVPixelFormatType_32BGRA) || (halfFloat && image->pixelFormat() != kCVPixelFormatType_DepthFloat16)
        || (!bgra && !halfFloat))
        return kCVReturnInvalidArgument;

    CurrentContextScope scope(cache->m_Context);
    // Drains errors left by earlier calls. Otherwise the check after the upload would blame this
    // texture for them.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // Upload as BGRA where the driver takes it (its extension wants BGRA as the internal format
    // too), else as RGBA with red and blue swapped.
    const bool bgraUpload = bgra && HasBGRAUpload();
    // Rows already tight and in the upload's order go up from the buffer itself.
    const size_t bytesPerPixel = bgra ? 4 : 2;
    const bool swapRedBlue = bgra && !bgraUpload;
    // Declared out here because pixels may point into it until glTexImage2D has read the data.
    std::vector<uint8_t> copy;
    const uint8_t* pixels = image->baseAddress();
    if (swapRedBlue || image->bytesPerRow() != image->width() * bytesPerPixel)
    {
        copy = TightRows(*image, bytesPerPixel, swapRedBlue);
        pixels = copy.data();
    }
    GLint uploadInternal = internalFormat;
    GLenum uploadFormat = format;
    if (bgra)
    {
        // For BGRA the caller's internalFormat is not used; the upload path decides it. Half
        // floats keep the caller's value.
        uploadInternal = bgraUpload ? GL_BGRA_EXT : GL_RGBA;
        uploadFormat = bgraUpload ? GL_BGRA_EXT : GL_RGBA;
    }

    GLint previous = 0, previousAlignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // GL's default minifying filter expects mipmaps. With only level 0 uploaded, the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tight. Three half floats take 6 bytes, which an alignment of 4 would step over as
    // 8, skewing each row after the first.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, uploadInternal, width, height, 0, uploadFormat, type, pixels);
    // Read before the state is restored, so it covers the texture's setup and upload alone.
    const GLenum error = glGetError();
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    if (error != GL_NO_ERROR)
    {
        // Deleted at once and not queued: the cache's context is still current and no texture
        // object owns the name yet.
        glDeleteTextures(1, &name);
        return kCVReturnError;
    }
    ++cache->m_TexturesMade;
    *out = new CVOpenGLESTexture(cache, target, name);
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCache* cache, uint64_t)
{
    if (cache != nullptr)
        cache->DeleteReleased();
}
