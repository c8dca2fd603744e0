#pragma once
// OpenGL ES textures made from pixel buffers. The platform maps the buffer's memory; here each
// texture is an upload of the buffer into a new GL texture of the cache's context (that
// context is made current for the call and the caller's is restored). 'BGRA' buffers asked for
// as GL_BGRA_EXT go up as BGRA where the driver has EXT_texture_format_BGRA8888 and are
// swizzled to RGBA on the way up where it has not; the texture samples the same either way.
// A released texture's GL name is deleted at the cache's next flush (or when the cache goes),
// on the thread that flushes. Main thread, or the thread that owns the context.

#include "Platform/CoreVideo/CVPixelBuffer.h"

#include <mutex>
#include <vector>

class EAGLContext;
class CVOpenGLESTexture;

class CVOpenGLESTextureCache : public NSObject
{
public:
    EAGLContext* context() const { return m_Context; }
    // Textures made so far (a count tests read).
    uint64_t texturesMade() const { return m_TexturesMade; }

private:
    friend class CVOpenGLESTexture;
    friend CVReturn CVOpenGLESTextureCacheCreate(CFAllocatorRef, NSDictionary*, EAGLContext*, NSDictionary*, CVOpenGLESTextureCache**);
    friend CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CFAllocatorRef, CVOpenGLESTextureCache*, CVImageBufferRef, NSDictionary*,
        unsigned, int, int, int, unsigned, unsigned, size_t, CVOpenGLESTexture**);
    friend void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCache*, uint64_t);
    explicit CVOpenGLESTextureCache(EAGLContext* context);
    ~CVOpenGLESTextureCache() override;
    void DeleteReleased();

    EAGLContext* m_Context; // retained
    std::mutex m_Mutex;
    std::vector<unsigned> m_Released; // GL names of released textures, deleted at the flush
    uint64_t m_TexturesMade = 0;
};

class CVOpenGLESTexture : public NSObject
{
public:
    unsigned name() const { return m_Name; }
    unsigned target() const { return m_Target; }

private:
    friend CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CFAllocatorRef, CVOpenGLESTextureCache*, CVImageBufferRef, NSDictionary*,
        unsigned, int, int, int, unsigned, unsigned, size_t, CVOpenGLESTexture**);
    CVOpenGLESTexture(CVOpenGLESTextureCache* cache, unsigned target, unsigned name);
    ~CVOpenGLESTexture() override;

    CVOpenGLESTextureCache* m_Cache; // retained
    unsigned m_Target;
    unsigned m_Name;
};

typedef CVOpenGLESTextureCache* CVOpenGLESTextureCacheRef;
typedef CVOpenGLESTexture* CVOpenGLESTextureRef;

// kCVReturnInvalidArgument for a null context.
CVReturn CVOpenGLESTextureCacheCreate(CFAllocatorRef allocator, NSDictionary* cacheAttributes, EAGLContext* context,
    NSDictionary* textureAttributes, CVOpenGLESTextureCache** out);
// A texture of width x height (the image's own size) from plane 0 of the image, with filters
// linear and edges clamped; the previous binding of target is restored. Refused with
// kCVReturnInvalidArgument (another size, plane, target or a format the buffer does not hold)
// or kCVReturnError (the driver refused it).
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(CFAllocatorRef allocator, CVOpenGLESTextureCache* cache, CVImageBufferRef image,
    NSDictionary* textureAttributes, unsigned target, int internalFormat, int width, int height, unsigned format, unsigned type,
    size_t planeIndex, CVOpenGLESTexture** out);
inline unsigned CVOpenGLESTextureGetName(CVOpenGLESTexture* texture) { return texture->name(); }
inline unsigned CVOpenGLESTextureGetTarget(CVOpenGLESTexture* texture) { return texture->target(); }
// Deletes the GL names of the textures released since the last flush. options: none exist.
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCache* cache, uint64_t options);
